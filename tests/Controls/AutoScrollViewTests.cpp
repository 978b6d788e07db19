// The list and tree views that scroll by themselves while a drag rests near their edges: the
// hot zones reached through synthetic drag events, the timer's acceleration and the steps.
#include "TreeViewTestSupport.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "World/Timers.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTreeView>

#include <algorithm>

using namespace kyx;
using namespace kyx::test;

namespace {

// Sends a drag event of Type at Pos (viewport coordinates) to Viewport; whether it was accepted.
bool SendDrag(QWidget* Viewport, QEvent::Type Type, const QPoint& Pos) {
  // Qt hands drag events only to widgets that accept drops, so without this the synthetic event
  // would not reach the viewport's handlers.
  Viewport->setAcceptDrops(true);
  // The data can live on the stack because sendEvent returns only after the event has been
  // handled.
  QMimeData mime;
  mime.setText(QStringLiteral("member"));
  // A leave event carries neither a position nor data, so Pos is not used for it.
  if (Type == QEvent::DragLeave) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(Viewport, &leave);
    return leave.isAccepted();
  }
  if (Type == QEvent::DragEnter) {
    QDragEnterEvent enter(Pos, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(Viewport, &enter);
    return enter.isAccepted();
  }
  QDragMoveEvent move(Pos, Qt::MoveAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Viewport, &move);
  return move.isAccepted();
}

using TTreeDlg = TTreeDialog<TAutoScrollTreeView>;

// A tree of Count top-level nodes that takes the drag (the platform sends no moves after a
// refused entry).
void FillTree(TTreeDlg& D, int Count) {
  for (int i = 0; i < Count; ++i) D.Tree->Items().Add(nullptr, QStringLiteral("node %1").arg(i));
  // Accepting is needed even where a test looks only at scrolling: after a refused entry the later
  // moves would not arrive.
  D.Tree->OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& Accept) { Accept = true; };
}

// A dialog with an auto-scrolling report list of Rows rows.
struct TListDlg {
  // The dialog owns the layout and the list through Qt's parent links, so List is a plain pointer
  // that dies with it.
  std::unique_ptr<QDialog> Dialog{new QDialog};
  TAutoScrollListView* List = nullptr;
  explicit TListDlg(int Rows) {
    auto* layout = new QVBoxLayout(Dialog.get());
    List = new TAutoScrollListView(Dialog.get());
    // Report style together with a column gives the list a header, which the expected top zone
    // takes into account.
    List->SetViewStyle(vsReport);
    List->Columns().Add()->SetCaption(QStringLiteral("Name"));
    layout->addWidget(List);
    for (int r = 0; r < Rows; ++r) List->Items().Add()->SetCaption(QStringLiteral("row %1").arg(r));
    List->OnDragOver = [](QObject*, QObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    Dialog->resize(240, 300);
  }
  bool Show() {
    Dialog->show();
    // Row rectangles and viewport sizes are settled only once the window is laid out and shown, so
    // tests call Show before they measure.
    return QTest::qWaitForWindowExposed(Dialog.get());
  }
  QWidget* Viewport() const { return List->View()->viewport(); }
  // A point of the list's own coordinates, as the view's viewport sees it.
  QPoint FromList(int Y) const { return Viewport()->mapFrom(List, QPoint(20, Y)); }
};

// One handler call makes one scroll step and shortens the interval, down to the minimum. The test
// calls the handler itself, so the results don't depend on the clock.
TEST(TAutoScrollTreeView, IntervalsAccelerateAndEachStepScrollsOneNode) {
  TTreeDlg d(false);
  FillTree(d, 100);
  ASSERT_TRUE(d.Show());
  const int h = d.Viewport()->height();
  // Two pixels above the lower edge is inside the bottom zone, which is one row high in a tree of
  // this size.
  SendDrag(d.Viewport(), QEvent::DragEnter, QPoint(20, h - 2));
  ASSERT_EQ(d.Tree->HotZone(), hzBottom);
  TIntervalTimer* timer = d.Tree->AutoScrollTimer();
  EXPECT_TRUE(timer->Enabled());
  // The values before the first step are recorded too, so both lists hold six entries after five
  // calls.
  QList<int> intervals{timer->Interval()};
  QList<int> tops{d.Tree->TopItem()->AbsoluteIndex()};
  for (int i = 0; i < 5; ++i) {
    d.Tree->AutoScrollTimerTimer(timer);
    intervals << timer->Interval();
    tops << d.Tree->TopItem()->AbsoluteIndex();
  }
  // Each step keeps three quarters, rounded down: 250 gives 187, then 140, then 105. The next
  // would be 78, which is raised to the minimum of 100 and stays there.
  EXPECT_EQ(intervals, (QList<int>{250, 187, 140, 105, 100, 100}));
  EXPECT_EQ(tops, (QList<int>{0, 1, 2, 3, 4, 5}));
  // Up again in the top zone, which starts over at AutoScrollInterval.
  SendDrag(d.Viewport(), QEvent::DragMove, QPoint(20, 1));
  ASSERT_EQ(d.Tree->HotZone(), hzTop);
  // The interval had shrunk to 100, so 250 shows that changing from one zone to the other restarts
  // the acceleration.
  EXPECT_EQ(timer->Interval(), 250);
  d.Tree->AutoScrollTimerTimer(timer);
  // The five steps down left node 5 on top; one step up makes it node 4.
  EXPECT_EQ(d.Tree->TopItem()->AbsoluteIndex(), 4);
}

// A zone is one row high, but at most half of what one row leaves of the viewport, and not below
// 0. With rows of 20, a viewport of 200 gives min(90, 20) = 20, one of 30 gives 5 and one of 10
// gives 0.
TEST(TAutoScrollTreeView, ZonesFollowTheRowHeight) {
  TTreeDlg d(false);
  FillTree(d, 40);
  ASSERT_TRUE(d.Show());
  QWidget* vp = d.Viewport();
  // An entry in the middle comes first, so the zones are read after a drag has begun and while no
  // zone is hit.
  SendDrag(vp, QEvent::DragEnter, QPoint(20, vp->height() / 2));
  const int step = d.Tree->TopItem()->DisplayRect().height();
  const int zone = std::max(0, std::min((vp->height() - step) / 2, step));
  EXPECT_EQ(d.Tree->ScrollStep(), step);
  EXPECT_EQ(d.Tree->TopHotZone(), QRect(0, 0, vp->width(), zone));
  EXPECT_EQ(d.Tree->BottomHotZone(), QRect(0, vp->height() - zone, vp->width(), zone));
  EXPECT_EQ(d.Tree->HotZone(), hzNone);
  EXPECT_FALSE(d.Tree->AutoScrollTimer()->Enabled());

  struct Case {
    int Y;
    THotZone Zone;
  };
  // The rows stand on both sides of each border. With a height of 200 and a zone of 20, Y 0 and 19
  // are in the top zone, 20 and 179 in none, 180 and 199 in the bottom one. Their order also takes
  // the timer from running to stopped and back to running.
  const Case cases[] = {{0, hzTop}, {zone - 1, hzTop}, {zone, hzNone}, {vp->height() - zone - 1, hzNone},
                        {vp->height() - zone, hzBottom}, {vp->height() - 1, hzBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Y);
    SendDrag(vp, QEvent::DragMove, QPoint(20, c.Y));
    EXPECT_EQ(d.Tree->HotZone(), c.Zone);
    EXPECT_EQ(d.Tree->AutoScrollTimer()->Enabled(), c.Zone != hzNone) << "leaving a zone stops the timer";
  }
  // The last row left the drag in the bottom zone; this moves it to the top one and confirms a
  // running timer, so that the stop on leaving means something.
  SendDrag(vp, QEvent::DragMove, QPoint(20, 1));
  ASSERT_TRUE(d.Tree->AutoScrollTimer()->Enabled());
  SendDrag(vp, QEvent::DragLeave, QPoint());
  EXPECT_EQ(d.Tree->HotZone(), hzNone);
  EXPECT_FALSE(d.Tree->AutoScrollTimer()->Enabled()) << "leaving the control stops the timer";

  // Switched off: a drag arms nothing.
  d.Tree->SetAutoScrollEnabled(false);
  // Y 1 armed the top zone a moment ago, so the switch alone accounts for the difference.
  SendDrag(vp, QEvent::DragEnter, QPoint(20, 1));
  EXPECT_EQ(d.Tree->HotZone(), hzNone);
}

// The handler records each drag state and answers with the captured variable, so the test can
// change the answer between two events.
TEST(TAutoScrollTreeView, OnDragOverDecidesAcceptance) {
  TTreeDlg d(false);
  FillTree(d, 3);
  ASSERT_TRUE(d.Show());
  QList<TDragState> states;
  bool accept = true;
  d.Tree->OnDragOver = [&](QObject*, QObject*, int, int, TDragState State, bool& Accept) {
    states << State;
    Accept = accept;
  };
  EXPECT_TRUE(SendDrag(d.Viewport(), QEvent::DragEnter, QPoint(5, 5))) << "the view itself refuses the data";
  // The refusal is tried on a move, after an accepted entry, because a refused entry would end the
  // drag before a move came.
  accept = false;
  EXPECT_FALSE(SendDrag(d.Viewport(), QEvent::DragMove, QPoint(5, 6)));
  SendDrag(d.Viewport(), QEvent::DragLeave, QPoint());
  // Leaving is reported to the handler as well, as a state of its own.
  EXPECT_EQ(states, (QList<TDragState>{dsDragEnter, dsDragMove, dsDragLeave}));
}

// The last node has a collapsed child, which follows it in the tree but is not displayed. A step
// down from there must neither go to that child nor open its parent.
TEST(TAutoScrollTreeView, BottomZoneWithTheLastNodeOnTopScrollsNothing) {
  TTreeDlg d(false);
  FillTree(d, 5);
  // Fetched before the child is added, when index 4 is the last of five top-level nodes.
  TTreeNode* last = d.Tree->Items().Item(4);
  d.Tree->Items().AddChild(last, QStringLiteral("hidden child"));
  ASSERT_TRUE(d.Show());
  // Measured on the shown tree. With rows of 20 the viewport is made 20 * 19 / 10 = 38 high; what
  // the control needs around its viewport is added, because setFixedHeight sizes the whole
  // control.
  const int step = d.Tree->TopItem()->DisplayRect().height();
  // Less than two rows high: the last node can be the top one.
  d.Tree->setFixedHeight(step * 19 / 10 + d.Tree->height() - d.Viewport()->height());
  // Lets the new height take effect before the top node is set, since the scroll range depends on
  // it.
  QApplication::processEvents();
  d.Tree->SetTopItem(last);
  QApplication::processEvents();
  ASSERT_EQ(d.Tree->TopItem(), last);
  // In a viewport of 38 with rows of 20 the zone is (38 - 20) / 2 = 9 high, so its last pixel line
  // still arms the timer.
  SendDrag(d.Viewport(), QEvent::DragEnter, QPoint(20, d.Viewport()->height() - 1));
  ASSERT_EQ(d.Tree->HotZone(), hzBottom);
  EXPECT_NO_THROW(d.Tree->AutoScrollTimerTimer(d.Tree->AutoScrollTimer()));
  EXPECT_EQ(d.Tree->TopItem(), last);
  EXPECT_FALSE(last->Expanded());
}

TEST(TAutoScrollTreeView, EmptyTreeNeverArms) {
  TTreeDlg d(false);
  // A count of 0 still installs the accepting handler, so the missing zone comes from the lack of
  // nodes and not from a refused drag.
  FillTree(d, 0);
  ASSERT_TRUE(d.Show());
  SendDrag(d.Viewport(), QEvent::DragEnter, QPoint(20, 1));
  SendDrag(d.Viewport(), QEvent::DragMove, QPoint(20, 0));
  EXPECT_EQ(d.Tree->HotZone(), hzNone);
  // The handler must cope with a tree that has no top node, and here with a null sender too.
  EXPECT_NO_THROW(d.Tree->AutoScrollTimerTimer(nullptr));
}

// Both setters raise small values to 50. The rule that the minimum may not exceed the interval is
// applied by Loaded, so the test calls it after setting the pair.
TEST(TAutoScrollViews, IntervalProperties) {
  TAutoScrollTreeView tree;
  TAutoScrollListView list;
  EXPECT_TRUE(tree.AutoScrollEnabled());
  EXPECT_EQ(tree.AutoScrollInterval(), 250);
  EXPECT_EQ(tree.MinAutoScrollInterval(), 100);
  EXPECT_FALSE(tree.AutoScrollTimer()->Enabled());
  // 10 is raised to 50, and so is the negative minimum below.
  tree.SetAutoScrollInterval(10);
  EXPECT_EQ(tree.AutoScrollInterval(), 50);
  tree.SetMinAutoScrollInterval(-5);
  EXPECT_EQ(tree.MinAutoScrollInterval(), 50);
  tree.SetAutoScrollInterval(200);
  tree.SetMinAutoScrollInterval(400);
  tree.Loaded();
  EXPECT_EQ(tree.MinAutoScrollInterval(), 200) << "lowered to AutoScrollInterval";
  tree.SetMinAutoScrollInterval(80);
  tree.Loaded();
  EXPECT_EQ(tree.MinAutoScrollInterval(), 80) << "a smaller one stays";

  list.SetAutoScrollInterval(10);
  EXPECT_EQ(list.AutoScrollInterval(), 50);
  list.SetMinAutoScrollInterval(300);
  list.Loaded();
  // The interval was raised from 10 to 50, and Loaded then lowers the minimum from 300 to that
  // same 50.
  EXPECT_EQ(list.MinAutoScrollInterval(), 50);
}

// Only the report style has zones. Their position is given in the list's own coordinates, header
// included, which is why the points go through FromList.
TEST(TAutoScrollListView, Zones) {
  struct Case {
    const char* Name;
    int Height;  // the list's height; 0: as laid out
    TViewStyle Style;
  };
  const Case cases[] = {{"report list", 0, vsReport}, {"list less than two rows high", -1, vsReport},
                        {"list style", 0, vsList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TListDlg d(60);
    d.List->SetViewStyle(c.Style);
    ASSERT_TRUE(d.Show());
    const int step = d.List->TopItem()->DisplayRect().height();
    // A negative Height is a marker: the real height can be worked out only now that a row has
    // been measured.
    if (c.Height < 0) {
      // Makes the inner height two pixels less than two rows, plus the frame around it. With rows
      // of 20 that is 38, and (38 - 40) / 2 = -1 is raised to a zone of 0.
      d.List->setFixedHeight(2 * step - 2 + d.List->height() - d.List->contentsRect().height());
      QApplication::processEvents();
    }
    const int client = d.List->contentsRect().height();
    // In the short list this is the first line below the top zone: with an inner height of 38, 38
    // / 2 + 1 = 20, while the zone covers 0 to 19. In the tall list it is simply the middle.
    SendDrag(d.Viewport(), QEvent::DragEnter, d.FromList(client / 2 + 1));
    if (c.Style != vsReport) {
      EXPECT_EQ(d.List->HotZone(), hzNone);
      EXPECT_TRUE(d.List->TopHotZone().isEmpty()) << "never measured";
      SendDrag(d.Viewport(), QEvent::DragMove, QPoint(5, 1));
      EXPECT_FALSE(d.List->AutoScrollTimer()->Enabled()) << "never arms";
      continue;
    }
    // Two rows are taken off, one of them for the header. With an inner height of 280 and rows of
    // 20 the zone is min(120, 20) = 20, so the top zone covers 0 to 39 and the bottom one 260 to
    // 279.
    const int zone = std::max(0, std::min((client - 2 * step) / 2, step));
    if (c.Height < 0) {
      EXPECT_EQ(zone, 0);
    }
    EXPECT_EQ(d.List->TopHotZone(), QRect(0, 0, d.List->width(), step + zone)) << "the first row covers the header";
    EXPECT_EQ(d.List->BottomHotZone(), QRect(0, client - zone, d.List->width(), zone));
    // The last line of the top zone, which exists even when zone is 0, since the first row's
    // height is always part of it.
    SendDrag(d.Viewport(), QEvent::DragMove, d.FromList(step + zone - 1));
    EXPECT_EQ(d.List->HotZone(), hzTop);
    SendDrag(d.Viewport(), QEvent::DragMove, d.FromList(client - 1));
    // With a zone of 0 the bottom rectangle is empty, so moving there leaves the top zone without
    // entering another, and the timer has to stop.
    EXPECT_EQ(d.List->HotZone(), zone > 0 ? hzBottom : hzNone);
    EXPECT_EQ(d.List->AutoScrollTimer()->Enabled(), zone > 0);
  }
}

TEST(TAutoScrollListView, StepsScrollOneRow) {
  TListDlg d(60);
  ASSERT_TRUE(d.Show());
  const int client = d.List->contentsRect().height();
  // Enters between the zones, so the following move is what arms the timer.
  SendDrag(d.Viewport(), QEvent::DragEnter, d.FromList(client / 2));
  // The top zone with the first row shown: nothing to scroll, but the timer runs on.
  SendDrag(d.Viewport(), QEvent::DragMove, d.FromList(1));
  ASSERT_EQ(d.List->HotZone(), hzTop);
  d.List->AutoScrollTimerTimer(d.List->AutoScrollTimer());
  EXPECT_EQ(d.List->TopItem()->Index(), 0);
  // Leaving the timer on at the end of the list means that a step without effect doesn't end the
  // auto-scroll; leaving the zone does.
  EXPECT_TRUE(d.List->AutoScrollTimer()->Enabled());
  SendDrag(d.Viewport(), QEvent::DragMove, d.FromList(client - 1));
  ASSERT_EQ(d.List->HotZone(), hzBottom);
  for (int i = 1; i <= 3; ++i) {
    d.List->AutoScrollTimerTimer(d.List->AutoScrollTimer());
    EXPECT_EQ(d.List->TopItem()->Index(), i);
  }
  SendDrag(d.Viewport(), QEvent::DragMove, d.FromList(1));
  // The three steps down ended at row 3, so one step up gives row 2.
  d.List->AutoScrollTimerTimer(d.List->AutoScrollTimer());
  EXPECT_EQ(d.List->TopItem()->Index(), 2);
  SendDrag(d.Viewport(), QEvent::DragLeave, QPoint());
  EXPECT_FALSE(d.List->AutoScrollTimer()->Enabled());
}

}  // namespace
