// What the auto-scrolling list and tree views share: the hot zones at the top and bottom of
// the client area, the pooled timer that scrolls while a drag rests in one, and its
// acceleration. The control measures the zones and does the scrolling itself.
#pragma once

#include "Platform/Vcl/Controls.h"

#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kyx {

class TIntervalTimer;

enum THotZone : uint8_t { hzNone, hzTop, hzBottom };

class TAutoScroller {
public:
  // Step is one scroll step (the timer's handler); Owner owns the timer.
  TAutoScroller(QObject* Owner, std::function<void()> Step);
  ~TAutoScroller();
  TAutoScroller(const TAutoScroller&) = delete;
  TAutoScroller& operator=(const TAutoScroller&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  int Interval() const { return FInterval; }
  // Values below 50 become 50.
  void SetInterval(int Value);
  int MinInterval() const { return FMinInterval; }
  // Values below 50 become 50.
  void SetMinInterval(int Value);
  TIntervalTimer* Timer() const { return FTimer; }
  THotZone HotZone() const { return FHotZone; }
  int ScrollStep() const { return FScrollStep; }
  QRect TopHotZone() const { return FTopHotZone; }
  QRect BottomHotZone() const { return FBottomHotZone; }

  // The drag's state at P (client coordinates): on entry Initialize measures the zones, on
  // leaving the timer stops, a move follows the zones. Nothing while not Enabled.
  void Track(TDragState State, const QPoint& P, bool HasItems, const std::function<void(const QPoint&)>& Initialize);
  // Sets the zones for rows of Step pixels in a client area of Width x ClientHeight: each
  // zone is (ClientHeight - ReservedRows * Step) div 2 high, at most one row, at least 0; the
  // top zone is TopExtra pixels higher.
  void Measure(int Step, int Width, int ClientHeight, int ReservedRows, int TopExtra);
  // The zone that holds P, or none; nothing when the control has no items.
  void Update(const QPoint& P, bool HasItems);
  void ChangeHotZone(THotZone Value);
  // Stops the timer; no zone is hot.
  void Reset();
  // Shortens the timer's interval for the next step: down to Interval at once, then by a
  // quarter each step down to MinInterval.
  void Accelerate();
  // MinInterval is at most Interval.
  void Loaded();

private:
  bool FEnabled = true;
  int FInterval = 250;
  TIntervalTimer* FTimer;
  QRect FBottomHotZone;
  THotZone FHotZone = hzNone;
  int FMinInterval = 100;
  int FScrollStep = 0;
  QRect FTopHotZone;
};

// The auto-scrolling properties over a list or tree view TBase; the control measures the
// zones on a drag's entry and does one scroll step in AutoScrollStep.
template <class TBase>
class TAutoScrollView : public TBase {
public:
  explicit TAutoScrollView(QWidget* Parent) : TBase(Parent), FScroller(this, [this] { AutoScrollStep(); }) {}

  // After the properties were set: MinAutoScrollInterval is at most AutoScrollInterval.
  void Loaded() { FScroller.Loaded(); }

  bool AutoScrollEnabled() const { return FScroller.Enabled(); }
  void SetAutoScrollEnabled(bool Value) { FScroller.SetEnabled(Value); }
  int AutoScrollInterval() const { return FScroller.Interval(); }
  // Values below 50 become 50.
  void SetAutoScrollInterval(int Value) { FScroller.SetInterval(Value); }
  int MinAutoScrollInterval() const { return FScroller.MinInterval(); }
  // Values below 50 become 50.
  void SetMinAutoScrollInterval(int Value) { FScroller.SetMinInterval(Value); }
  TIntervalTimer* AutoScrollTimer() const { return FScroller.Timer(); }
  THotZone HotZone() const { return FScroller.HotZone(); }
  QRect TopHotZone() const { return FScroller.TopHotZone(); }
  QRect BottomHotZone() const { return FScroller.BottomHotZone(); }
  int ScrollStep() const { return FScroller.ScrollStep(); }

protected:
  // One scroll step, on the timer.
  virtual void AutoScrollStep() = 0;

  TAutoScroller FScroller;
};

}  // namespace kyx
