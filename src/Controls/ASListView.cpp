/*
 * Turns drag events over a report-style list into timed scrolling. Entering measures the hot zones
 * from the top row, moves choose the zone, and the scroller's timer comes back through
 * AutoScrollStep to scroll by one row height.
 */
#include "Controls/ASListView.h"

#include "World/Timers.h"

#include <QListView>
#include <QTreeView>

namespace kyx {

TAutoScrollListView::TAutoScrollListView(QWidget* Parent)
    : TAutoScrollView<TListViewEx>(Parent) {
  // The scrolling while dragging is the control's own.
  ReportView()->setAutoScroll(false);
  ListFlowView()->setAutoScroll(false);
}

TAutoScrollListView::~TAutoScrollListView() = default;

void TAutoScrollListView::AutoScrollStep() { AutoScrollTimerTimer(FScroller.Timer()); }

void TAutoScrollListView::DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TListViewEx::DragOver(Source, X, Y, State, Accept);
  if (Destroying()) return;
  FScroller.Track(State, QPoint(X, Y), Items().Count() > 0, [this](const QPoint& P) { InitializeAutoScroll(P); });
}

void TAutoScrollListView::InitializeAutoScroll(const QPoint& P) {
  if (!FScroller.Enabled() || ViewStyle() != vsReport) return;
  // Comes before the test for a top row, so that an empty list also ends with the timer stopped.
  FScroller.Reset();
  TListItem* top = TopItem();
  if (!top) return;
  // With rows of 20 pixels and a height of 200, the top zone covers 0 to 39 and the bottom zone
  // 180 to 199.
  const int step = top->DisplayRect().height();
  // The first row's height above the top zone covers the column header.
  FScroller.Measure(step, width(), contentsRect().height(), 2, step);
  FScroller.Update(P, true);
}

void TAutoScrollListView::AutoScrollTimerTimer(QObject* Sender) {
  Q_UNUSED(Sender);
  TListItem* top = TopItem();
  if (!top || Destroying()) return;
  FScroller.Accelerate();
  if (FScroller.HotZone() == hzTop) {
    if (top->Index() > 0) Scroll(0, -FScroller.ScrollStep());
  } else if (FScroller.HotZone() == hzBottom) {
    // Stops once the last row is in view: top index 5 with 10 visible rows of 15 gives 15 < 15.
    if (top->Index() + VisibleRowCount() < Items().Count()) Scroll(0, FScroller.ScrollStep());
  }
}

}  // namespace kyx
