// A list view that scrolls by itself while a drag rests near its top or bottom edge, faster
// the longer it rests there (report style only).
#pragma once

#include "Controls/AutoScroll.h"
#include "Controls/ComCtrlsEx.h"

namespace kyx {

class TAutoScrollListView : public TListViewEx {
  Q_OBJECT
public:
  explicit TAutoScrollListView(QWidget* Parent = nullptr);
  ~TAutoScrollListView() override;

  // After the properties were set: MinAutoScrollInterval is at most AutoScrollInterval.
  void Loaded();

  bool AutoScrollEnabled() const { return FScroller.Enabled(); }
  void SetAutoScrollEnabled(bool Value) { FScroller.SetEnabled(Value); }
  int AutoScrollInterval() const { return FScroller.Interval(); }
  void SetAutoScrollInterval(int Value) { FScroller.SetInterval(Value); }
  int MinAutoScrollInterval() const { return FScroller.MinInterval(); }
  void SetMinAutoScrollInterval(int Value) { FScroller.SetMinInterval(Value); }
  TIntervalTimer* AutoScrollTimer() const { return FScroller.Timer(); }
  THotZone HotZone() const { return FScroller.HotZone(); }
  QRect TopHotZone() const { return FScroller.TopHotZone(); }
  QRect BottomHotZone() const { return FScroller.BottomHotZone(); }
  int ScrollStep() const { return FScroller.ScrollStep(); }

  // One scroll step (the timer's handler): one row up or down.
  void AutoScrollTimerTimer(QObject* Sender);

  void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) override;

private:
  void InitializeAutoScroll(const QPoint& P);

  TAutoScroller FScroller;
};

}  // namespace kyx
