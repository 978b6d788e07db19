/*
 * Decides when and how fast a view scrolls during a drag. Track passes entry to the view's
 * Initialize, which calls Measure and Update; moves go straight to Update. A change of hot zone
 * restarts or stops the timer, and its ticks run Step, from which the view calls Accelerate.
 */
#include "Controls/AutoScroll.h"

#include "World/Timers.h"

#include <algorithm>

namespace kyx {

namespace {
constexpr int MinimumInterval = 50;
}

TAutoScroller::TAutoScroller(QObject* Owner, std::function<void()> Step) : FTimer(new TIntervalTimer(Owner)) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [Step = std::move(Step)](TTimerPoolComponent*) { Step(); };
}

// The scroller is a member of the view, so this runs before the view's QObject base deletes the
// timer.
TAutoScroller::~TAutoScroller() {
  // The owner frees the timer; it must not call back into a control being destroyed.
  FTimer->SetEnabled(false);
  FTimer->OnTimer = nullptr;
}

void TAutoScroller::SetInterval(int Value) { FInterval = std::max(Value, MinimumInterval); }

void TAutoScroller::SetMinInterval(int Value) { FMinInterval = std::max(Value, MinimumInterval); }

void TAutoScroller::Track(TDragState State, const QPoint& P, bool HasItems,
                          const std::function<void(const QPoint&)>& Initialize) {
  if (!FEnabled) return;
  switch (State) {
    case dsDragEnter:
      Initialize(P);
      break;
    case dsDragLeave:
      Reset();
      break;
    case dsDragMove:
      Update(P, HasItems);
      break;
  }
}

void TAutoScroller::Measure(int Step, int Width, int ClientHeight, int ReservedRows, int TopExtra) {
  FScrollStep = Step;
  // With rows of 20 and two reserved, a height of 100 gives 30, cut to 20; 50 gives 5; 30 gives a
  // negative value, raised to 0.
  const int zone = std::max(0, std::min((ClientHeight - ReservedRows * Step) / 2, Step));
  FTopHotZone = QRect(0, 0, Width, TopExtra + zone);
  FBottomHotZone = QRect(0, ClientHeight - zone, Width, zone);
}

void TAutoScroller::Update(const QPoint& P, bool HasItems) {
  if (!HasItems) return;
  if (FTopHotZone.contains(P))
    ChangeHotZone(hzTop);
  else if (FBottomHotZone.contains(P))
    ChangeHotZone(hzBottom);
  else
    ChangeHotZone(hzNone);
}

void TAutoScroller::ChangeHotZone(THotZone Value) {
  // Moves within one zone must not restart the timer, or the acceleration would be lost.
  if (Value == FHotZone) return;
  Reset();
  FHotZone = Value;
  if (Value == hzNone) return;
  FTimer->SetInterval(FInterval);
  FTimer->SetEnabled(true);
}

void TAutoScroller::Reset() {
  FTimer->SetEnabled(false);
  FHotZone = hzNone;
}

void TAutoScroller::Accelerate() {
  // With the defaults the interval runs 250, 187, 140, 105, 100 and then stays.
  const int current = FTimer->Interval();
  if (FInterval < current)
    FTimer->SetInterval(FInterval);
  else if (FMinInterval < current)
    FTimer->SetInterval(std::max(current * 3 / 4, FMinInterval));
}

// Both intervals are at least 50, so the lower bound in SetMinInterval cannot lift the result
// above FInterval.
void TAutoScroller::Loaded() { SetMinInterval(std::min(FMinInterval, FInterval)); }

}  // namespace kyx
