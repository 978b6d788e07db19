/*
 * Turns drag events over a tree into timed scrolling: entering measures the hot zones, moves
 * choose one, and each timer tick makes a neighbouring visible node the top one. The measured row
 * height only sizes the zones here, since the step goes by node and not by pixels.
 */
#include "Controls/ASTreeView.h"

#include "World/Timers.h"

namespace kyx {

TAutoScrollTreeView::TAutoScrollTreeView(QWidget* Parent)
    : TAutoScrollView<TTreeViewEx>(Parent) {
  // The scrolling while dragging is the control's own.
  setAutoScroll(false);
}

TAutoScrollTreeView::~TAutoScrollTreeView() = default;

void TAutoScrollTreeView::AutoScrollStep() { AutoScrollTimerTimer(FScroller.Timer()); }

void TAutoScrollTreeView::DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TTreeViewEx::DragOver(Source, X, Y, State, Accept);
  if (Destroying()) return;
  FScroller.Track(State, QPoint(X, Y), topLevelItemCount() > 0, [this](const QPoint& P) { InitializeAutoScroll(P); });
}

void TAutoScrollTreeView::InitializeAutoScroll(const QPoint& P) {
  if (!FScroller.Enabled()) return;
  FScroller.Reset();
  TTreeNode* top = TopItem();
  if (!top) return;
  // A viewport of 30 pixels with rows of 20 leaves (30 - 20) / 2 = 5 pixels for each zone.
  FScroller.Measure(top->DisplayRect().height(), viewport()->width(), viewport()->height(), 1, 0);
  FScroller.Update(P, true);
}

void TAutoScrollTreeView::AutoScrollTimerTimer(QObject* Sender) {
  Q_UNUSED(Sender);
  TTreeNode* top = TopItem();
  if (!top || Destroying()) return;
  FScroller.Accelerate();
  if (FScroller.HotZone() == hzTop) {
    if (top->AbsoluteIndex() > 0)
      if (TTreeNode* prev = top->GetPrevVisible()) SetTopItem(prev);
  } else if (FScroller.HotZone() == hzBottom) {
    // Passing the index test does not guarantee a next visible node; without one the top node
    // stays.
    if (top->AbsoluteIndex() + VisibleCount() < Items().Count())
      if (TTreeNode* next = top->GetNextVisible()) SetTopItem(next);
  }
}

}  // namespace kyx
