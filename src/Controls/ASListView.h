// A list view that scrolls by itself while a drag rests near its top or bottom edge, faster
// the longer it rests there (report style only).
#pragma once

#include "Controls/AutoScroll.h"
#include "Controls/ComCtrlsEx.h"

namespace kyx {

class TAutoScrollListView : public TAutoScrollView<TListViewEx> {
  Q_OBJECT
public:
  explicit TAutoScrollListView(QWidget* Parent = nullptr);
  ~TAutoScrollListView() override;

  // One scroll step (the timer's handler): one row up or down.
  void AutoScrollTimerTimer(QObject* Sender);

  void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) override;

protected:
  void AutoScrollStep() override;

private:
  void InitializeAutoScroll(const QPoint& P);
};

}  // namespace kyx
