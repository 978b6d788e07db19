// The context feedback window of the identifier search over a searcher on a fixture buffer:
// the window of matches around the current one, the occurrence texts and colours, the layout
// and its anchor corner, the placement inside the work area, the commands, the custom state,
// and the jump of a row click.
#include "IdentSearchFeedbackTestSupport.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/DefocusTrackers.h"
#include "Controls/Kyx.ListView.Helper.h"
#include "IDEExplorer/Search/FindIdentFrm.h"
#include "IDEExplorer/Search/FindMatchFrm.h"
#include "Options/Kyx.Options.Form.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Themes.h"
#include "World/Timers.h"

#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

namespace kyx::test {
namespace {

// The options page the context window opens, in place of the real one.
class TStubSearchingPage : public TOptionsFrame {
public:
  using TOptionsFrame::TOptionsFrame;
};
// Registered and unregistered by the one test that opens the options dialog. The registry gets its
// address, so it lives at namespace scope and not inside the test.
const TOptionsFrameClassOf<TStubSearchingPage> StubSearchingPage("TStubSearchingPage", "Searching", "Searching");

// Tests share one context window, made on first access through Form and filled by Show from a
// searcher. Closing it writes its state to the form state store, so TearDown frees the window
// first, then finalizes the store, and leaves the base fixture for last. A test may also free the
// window midway; the next call of Form then makes a new one.
class FindMatchTest : public IdentSearchFeedbackTest {
protected:
  void TearDown() override {
    FreeIdentFindMatchForm();
    FinalizeFormStateStore();
    IdentSearchFeedbackTest::TearDown();
  }
  TIdentFindMatchForm& Form() { return IdentFindMatchForm(); }
  void Show(TIdentifierSearcher& Searcher) {
    // The form takes its rows, texts, size and place from the searcher and the current options, so
    // a test sets the options before it calls Show.
    Form().ShowIdentifierSearchStatus(Searcher);
    QApplication::processEvents();
  }
  // The "#" column of the rows.
  QStringList Numbers() {
    QStringList result;
    TListItems& items = Form().ListView()->Items();
    for (int i = 0; i < items.Count(); ++i) result << items[i]->Caption();
    return result;
  }
  // The "#" of the row that carries the marker and the selection; "" when none.
  QString MarkedRow() {
    QString result;
    TListItems& items = Form().ListView()->Items();
    for (int i = 0; i < items.Count(); ++i)
      if (items[i]->ImageIndex() >= 0) {
        // An image index of zero or above means a marker. A second marked row fails here, and so
        // does a marked row that is not selected.
        EXPECT_TRUE(result.isEmpty()) << "one marked row";
        EXPECT_EQ(items[i]->ImageIndex(), Form().ImgSelected());
        EXPECT_TRUE(items[i]->Selected());
        result = items[i]->Caption();
      }
    return result;
  }
};

TEST_F(FindMatchTest, TheRowsAreTheMatchesAroundTheCurrentOneWithinTheEnds) {
  struct TCase {
    int ContextSize;
    int Count;
    int Current;
    QStringList Rows;
  };
  // Current counts from zero, Rows from one. A context of 2 asks for 2 + 1 + 2 = 5 rows. Near an
  // end the window of rows shifts instead of shrinking: current 0 gives 1 to 5, and current 9
  // gives 6 to 10. It shrinks only when there are too few matches: a context of 5 asks for 11
  // rows, but 4 matches give 4.
  const TCase cases[] = {
      {2, 10, 0, {"1", "2", "3", "4", "5"}},
      {2, 10, 9, {"6", "7", "8", "9", "10"}},
      {2, 10, 4, {"3", "4", "5", "6", "7"}},
      {2, 10, 1, {"1", "2", "3", "4", "5"}},
      {2, 3, 1, {"1", "2", "3"}},
      {1, 10, 5, {"5", "6", "7"}},
      {5, 4, 3, {"1", "2", "3", "4"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "context " << c.ContextSize << ", " << c.Count << " matches, current " << c.Current);
    ResetIdentifierSearcher();
    // The context size has to be in place before Show builds the rows.
    IdentifierSearchOptions().SetContextSize(c.ContextSize);
    LoadFooLines(c.Count);
    auto searcher = SearcherAt(c.Current);
    Show(*searcher);
    EXPECT_EQ(Numbers(), c.Rows);
    EXPECT_EQ(MarkedRow(), QString::number(c.Current + 1));
    EXPECT_TRUE(Form().ListView()->isVisible());
    // Every row shows: the list is as high as its rows.
    QTreeView* view = Form().ListView()->ReportView();
    // The rectangle of the last row is in viewport coordinates, so its bottom edge compares
    // directly with the viewport height.
    const QRect last = view->visualRect(view->model()->index(int(c.Rows.size()) - 1, 0));
    EXPECT_LE(last.bottom(), view->viewport()->height());
    EXPECT_GE(view->viewport()->height() - last.bottom(), 0);
    // At most 8 pixels may stay free below the last row, so a list that is too high fails as well
    // as one that cuts rows off.
    EXPECT_LE(view->viewport()->height() - last.bottom(), 8);
  }
}

TEST_F(FindMatchTest, ARowHoldsTheLineTheTrimmedSourceAndTheColumnAsItsData) {
  Buffer.Add(QStringLiteral("unit U;"));
  Buffer.Add(QStringLiteral("    Foo := 1; Foo := 2;"));
  Buffer.Add(QStringLiteral("\tx := Foo;"));
  auto searcher = std::make_unique<TIdentifierSearcher>(&Editor, lanPascal);
  // Line and column count from zero: this is the first Foo, on the line that the list shows as 2.
  Editor.SetCursorPos(1, 4);
  searcher->FindIdentifier(true, false);
  Show(*searcher);
  TListItems& items = Form().ListView()->Items();
  // One row per occurrence, two on one line.
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items[0]->SubItems().List(), QStringList({"2", "Foo := 1; Foo := 2;"}));
  // The data pointer carries the column as a plain number and must not be dereferenced. The column
  // belongs to the untrimmed line: four blanks put the first Foo at 4.
  EXPECT_EQ(reinterpret_cast<intptr_t>(items[0]->Data()), 4);
  EXPECT_EQ(items[1]->SubItems().List(), QStringList({"2", "Foo := 1; Foo := 2;"}));
  // "Foo := 1; " is ten characters long, so the second Foo starts at 4 + 10 = 14.
  EXPECT_EQ(reinterpret_cast<intptr_t>(items[1]->Data()), 14);
  EXPECT_EQ(items[2]->SubItems().List(), QStringList({"3", "x := Foo;"}));
  // The tab is trimmed from the shown text but still counts as one character here: tab, "x",
  // blank, ":=" and blank put Foo at 6.
  EXPECT_EQ(reinterpret_cast<intptr_t>(items[2]->Data()), 6);
  // Column 2 is the source text, after the number and the line. Its width has to stay between 250
  // and 400 pixels.
  const int source = Form().ListView()->Columns()[2]->Width();
  EXPECT_GE(source, 250);
  EXPECT_LE(source, 400);
}

TEST_F(FindMatchTest, ContextSizeZeroHidesTheListAndDisablesShowContext) {
  IdentifierSearchOptions().SetContextSize(0);
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  EXPECT_FALSE(Form().ContextVisible());
  EXPECT_FALSE(Form().ContextPanel()->isVisible());
  // The menu is not opened here, so its items have to be brought up to date by hand before they
  // are read.
  Form().UpdatePopupItems();
  EXPECT_FALSE(Form().ShowContextItem()->isEnabled());
  // The position is still reported when no rows are listed.
  EXPECT_EQ(Form().OccurencesLbl()->text(), QStringLiteral("2 of 3"));
  // The window ends at the context panel.
  EXPECT_LE(Form().height(), Form().ContextPanel()->y() + 2);
}

TEST_F(FindMatchTest, WithoutACurrentMatchTheListIsEmptyAndReads0Of3) {
  LoadFooLines(3);
  TIdentifierSearcher searcher(&Editor, lanPascal);
  // This fills the matches without choosing one, which leaves CurrentMatch at -1. With no match to
  // centre on there are no rows, though the total of 3 is still known.
  searcher.LoadMatches(QStringLiteral("Foo"));
  ASSERT_EQ(searcher.CurrentMatch(), -1);
  Show(searcher);
  EXPECT_EQ(Form().ListView()->Items().Count(), 0);
  EXPECT_EQ(Form().OccurencesLbl()->text(), QStringLiteral("0 of 3"));
  EXPECT_EQ(Form().SearchLbl()->text(), QStringLiteral("Foo"));
  // An empty list is as high as its header.
  EXPECT_EQ(Form().ListView()->height(), TListViewHelper::GetHeaderHeight(*Form().ListView()));
}

TEST_F(FindMatchTest, TheOccurrenceTextAndColourFollowTheStateAndTheStyle) {
  LoadFooLines(3);
  struct TCase {
    const char* Name;
    bool IDEStyle;
    QString Text;
    TColor Color;
  };
  const TColor eof = IdentifierSearchOptions().WindowEOFColor();
  // issSearching, then the last match (issLast), then backward from the first (issFirst).
  const TCase cases[] = {
      {"searching", false, "3 of 3", clWindowText},
      {"last", false, "Last match - no further matches found", eof},
      {"first", false, "First match - no further matches found", eof},
      {"searching, IDE style", true, "3 of 3", clWindowText},
      {"last, IDE style", true, "Last match - no further matches found", clHighlightText},
      {"first, IDE style", true, "First match - no further matches found", clHighlightText},
  };
  for (int i = 0; i < 6; ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    ResetIdentifierSearcher();
    // The IDE style replaces the configured end colour by clHighlightText; the colour while
    // searching is the same in both styles.
    TKyxStyle::SetCurrentStyle(c.IDEStyle ? IDEStyleServices() : StyleServices());
    // Index 2 is already the last of three matches, but the state is still searching until another
    // press fails to get further.
    std::unique_ptr<TIdentifierSearcher> searcher = SearcherAt(2);
    // One press forward from the last match is enough for issLast.
    if (i % 3 == 1) searcher = Press(true);
    if (i % 3 == 2) {
      // The cursor goes back to the first match, so that the backward press finds nothing before
      // it.
      Editor.SetCursorPos(0, FooColumn);
      searcher = Press(false);
    }
    Show(*searcher);
    EXPECT_EQ(Form().OccurencesLbl()->text(), c.Text);
    EXPECT_EQ(Form().OccurencesColor(), c.Color);
    // OccurencesColor holds the colour before the style maps it, while the label's palette holds
    // the mapped one. The mapping depends on the current style, so it is computed inside the loop.
    EXPECT_EQ(Form().OccurencesLbl()->palette().color(QPalette::WindowText),
              ColorToQColor(TKyxStyle::MapSystemColor(c.Color)));
  }
  // The current style is not part of the fixture, so it is reset here and does not reach the tests
  // that follow.
  TKyxStyle::SetCurrentStyle(nullptr);
}

TEST_F(FindMatchTest, TheAnchorCornerStaysWhenTheWindowChangesSize) {
  LoadFooLines(10);
  // With automatic positioning off, the anchor alone decides where the window goes when its size
  // changes.
  IdentifierSearchOptions().SetAutoPositionWindow(false);
  // Collapsing with the bottom-left anchor: the bottom edge stays, the window gets lower.
  IdentifierSearchOptions().SetFeedbackAnchor(wapBottomLeft);
  auto searcher = SearcherAt(4);
  Show(*searcher);
  // The frame geometry includes the window's border, so the edges compared are the ones seen on
  // screen.
  const QRect expanded = Form().frameGeometry();
  Form().SetContextCollapsed(true);
  const QRect collapsed = Form().frameGeometry();
  EXPECT_LT(collapsed.height(), expanded.height());
  // The bottom edge stays while the height shrinks, so it is the top edge that moves down.
  EXPECT_EQ(collapsed.bottom(), expanded.bottom());
  EXPECT_EQ(collapsed.left(), expanded.left());
  // Widening with the top-right anchor: the right edge stays.
  IdentifierSearchOptions().SetFeedbackAnchor(wapTopRight);
  // The window is still collapsed here and therefore narrow; expanding it has to grow to the left.
  const QRect narrow = Form().frameGeometry();
  Form().SetContextCollapsed(false);
  const QRect wide = Form().frameGeometry();
  EXPECT_GT(wide.width(), narrow.width());
  EXPECT_EQ(wide.right(), narrow.right());
  EXPECT_EQ(wide.top(), narrow.top());
  // The top-left anchor keeps the top-left corner.
  IdentifierSearchOptions().SetFeedbackAnchor(wapTopLeft);
  Form().SetContextCollapsed(true);
  // The window was expanded just before, so the corner to keep is that of the wide rectangle.
  EXPECT_EQ(Form().frameGeometry().topLeft(), wide.topLeft());
}

TEST_F(FindMatchTest, TheWindowFollowsTheCursorInsideTheWorkAreaOrKeepsItsPlace) {
  LoadFooLines(10);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The available geometry leaves out areas such as taskbars, which the window must not cover.
  const QRect work = screen->availableGeometry();
  struct TCase {
    const char* Name;
    QPoint Cursor;
  };
  // The first cursor leaves room for the window below and to the right. The other two are so close
  // to an edge that the usual offset would push the window out of the work area.
  const TCase cases[] = {
      {"top left", work.topLeft() + QPoint(50, 60)},
      {"bottom right corner", work.bottomRight()},
      {"right edge", QPoint(work.right() - 5, work.top() + 40)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Editor.ScreenPos = c.Cursor;
    auto searcher = SearcherAt(3);
    Show(*searcher);
    const QRect frame = Form().frameGeometry();
    EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The exact offset of 16 pixels is required only where the window fits at that place.
    // Elsewhere it is enough that the window was moved inside.
    if (work.contains(QRect(c.Cursor + QPoint(16, 16), frame.size()))) {
      EXPECT_EQ(frame.topLeft(), c.Cursor + QPoint(16, 16));
    }
  }
  // Without automatic positioning the window stays where it is.
  IdentifierSearchOptions().SetAutoPositionWindow(false);
  Form().move(work.topLeft() + QPoint(100, 120));
  // The position is read back after the move, so the comparison holds even if the platform
  // adjusted it.
  const QPoint kept = Form().pos();
  // The new cursor is well away from the window, so following it would show up as a changed
  // position.
  Editor.ScreenPos = work.topLeft() + QPoint(300, 300);
  auto searcher = SearcherAt(5);
  Show(*searcher);
  EXPECT_EQ(Form().pos(), kept);
}

TEST_F(FindMatchTest, TheFeedbackOpacityIsTheWindowsOpacity) {
  LoadFooLines(3);
  // The same window is shown twice, so the second value has to replace the first one. 128 of 255
  // is about 0.502 for Qt.
  for (int opacity : {255, 128}) {
    IdentifierSearchOptions().SetFeedbackOpacity(opacity);
    auto searcher = SearcherAt(1);
    Show(*searcher);
    EXPECT_EQ(Form().Opacity(), opacity);
    EXPECT_DOUBLE_EQ(Form().windowOpacity(), opacity / 255.0);
  }
}

TEST_F(FindMatchTest, TheCollapsedListAndTheHeadersComeBackWithTheNextWindow) {
  LoadFooLines(5);
  auto searcher = SearcherAt(2);
  Show(*searcher);
  EXPECT_FALSE(Form().ContextCollapsed());
  EXPECT_TRUE(Form().ContextHeader());
  // Both settings are changed from their defaults, so the values found in the next window can only
  // come from the stored state.
  Form().SetContextCollapsed(true);
  Form().SetContextHeader(false);
  // Closing writes the custom state, so this has to come before the lookup in the store and before
  // the window is freed.
  Form().CloseWindow();
  EXPECT_FALSE(Form().isVisible());
  const TFormState* state = FormStateStore().FindState(QStringLiteral("TIdentFindMatchForm"));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->CustomState().contains(QStringLiteral("ContextCollapsed=True"))) << state->CustomState().toStdString();
  EXPECT_TRUE(state->CustomState().contains(QStringLiteral("ContextHeader=False"))) << state->CustomState().toStdString();
  FreeIdentFindMatchForm();
  EXPECT_FALSE(IdentFindMatchFormExists());
  // This access makes the new window. The stored settings are already in force before it is shown
  // for the first time.
  EXPECT_TRUE(Form().ContextCollapsed());
  EXPECT_FALSE(Form().ContextHeader());
  Show(*searcher);
  // Showing a match must not expand the list again.
  EXPECT_FALSE(Form().ContextPanel()->isVisible());
  Form().UpdatePopupItems();
  EXPECT_FALSE(Form().ShowContextItem()->isChecked());
  EXPECT_FALSE(Form().ShowHeadersItem()->isChecked());
}

TEST_F(FindMatchTest, ARowClickJumpsToThatMatchAndClosesTheWindow) {
  LoadFooLines(5);
  auto searcher = SearcherAt(2);
  Show(*searcher);
  QTreeView* view = Form().ListView()->ReportView();
  ASSERT_NE(view, nullptr);
  // The rectangle is that of the first row, in viewport coordinates, which is why the click goes
  // to the viewport.
  const QRect row = view->visualRect(view->model()->index(0, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(Context->Jumps, QStringList({"ShowSearchMatch(\"\", 0, 10, 3)"}));
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(FindMatchTest, TheOptionCommandsToggleTheSearchOptions) {
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  TIdentifierSearchOptions& options = IdentifierSearchOptions();
  // The start values are read and not assumed, so the test checks only that each command inverts
  // its option.
  const bool caseSensitive = options.CaseSensitive();
  const bool plainText = options.PlainText();
  Form().UpdatePopupItems();
  EXPECT_EQ(Form().CaseSensitiveItem()->isChecked(), caseSensitive);
  EXPECT_EQ(Form().PlainTextItem()->isChecked(), plainText);
  Form().CaseSensitiveItem()->trigger();
  EXPECT_EQ(options.CaseSensitive(), !caseSensitive);
  Form().PlainTextItem()->trigger();
  EXPECT_EQ(options.PlainText(), !plainText);
  // The check marks are read again after a refresh, which takes them from the changed options.
  Form().UpdatePopupItems();
  EXPECT_EQ(Form().CaseSensitiveItem()->isChecked(), !caseSensitive);
  EXPECT_EQ(Form().PlainTextItem()->isChecked(), !plainText);
  // The list is expanded at first, so triggering the item collapses it; the next command hides the
  // headers in the same way.
  Form().ShowContextItem()->trigger();
  EXPECT_TRUE(Form().ContextCollapsed());
  Form().ShowHeadersItem()->trigger();
  EXPECT_FALSE(Form().ContextHeader());
  // Commands triggered directly leave the window open. The options button behaves differently, as
  // a later test shows.
  EXPECT_TRUE(Form().isVisible());
  Form().CloseItem()->trigger();
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(FindMatchTest, AdvancedOptionsClosesTheWindowAndOpensTheSearchingPage) {
  // The page has to be known before the dialog opens, or there is nothing for it to select.
  EnvOptionsRegistry().RegisterFrame(&StubSearchingPage);
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  bool onSearching = false;
  // Both flags start opposite to the expected result, so the test fails if the dialog never
  // appears.
  bool windowShown = true;
  const bool ran = RunModal([&] { Form().AdvancedOptionsItem()->trigger(); },
                            [&](QWidget* Dialog) {
                              // Read while the dialog is open, to show that the window was closed
                              // before and not afterwards.
                              windowShown = Form().isVisible();
                              auto* shell = qobject_cast<TOptionsShellForm*>(Dialog);
                              ASSERT_NE(shell, nullptr);
                              onSearching = dynamic_cast<TStubSearchingPage*>(shell->CurrentOptionsForm()) != nullptr;
                              // Rejecting the dialog ends the modal call, which otherwise would
                              // not return.
                              shell->reject();
                            });
  EnvOptionsRegistry().UnregisterFrame(&StubSearchingPage);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(windowShown);
  EXPECT_TRUE(onSearching);
}

TEST_F(FindMatchTest, EscapeTheTimerAndADefocusCloseTheWindowAndEndItsTracking) {
  LoadFooLines(3);
  IdentifierSearchOptions().SetAutoHideTime(1234);
  auto searcher = SearcherAt(1);
  // Escape.
  Show(*searcher);
  // Showing starts the tracking but only sets the timer's interval. The hint window differs: its
  // timer runs from the moment it is shown.
  EXPECT_EQ(DefocusTrackedWindow(), &Form());
  EXPECT_EQ(Form().HideTimer()->Interval(), 1234);
  EXPECT_FALSE(Form().HideTimer()->Enabled()) << "the timer runs only after the user left an activated window";
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes straight to the form, so the test does not depend on which window has the focus.
  QApplication::sendEvent(&Form(), &escape);
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
  // The defocus message.
  Show(*searcher);
  TDefocusEvent defocus(WM_TRACKER_DEFOCUS);
  QApplication::sendEvent(&Form(), &defocus);
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
  // The timer, while another window holds the tracking: that one keeps it.
  Show(*searcher);
  QWidget other;
  // This displaces the form as the tracked window. Closing the form afterwards must not end a
  // tracking that is no longer its own.
  StartDefocusTracking(&other, WM_TRACKER_DEFOCUS, QStringLiteral("Other"), nullptr);
  // The handler is called directly, although the timer itself has not been started.
  Form().HideTimer()->OnTimer(Form().HideTimer());
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), &other);
  StopDefocusTracking(QStringLiteral("Other"));
}

TEST_F(FindMatchTest, ACommandFromTheOptionsButtonClosesTheWindow) {
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  const bool caseSensitive = IdentifierSearchOptions().CaseSensitive();
  bool trackedWhileMenuOpen = true;
  // OptionsBtnClick does not return while the menu is open, so the work on the menu is queued
  // beforehand and runs inside the menu's event loop. The locals captured by reference are still
  // alive then.
  QTimer::singleShot(0, &Form(), [&] {
    trackedWhileMenuOpen = DefocusTrackedWindow() != nullptr;
    EXPECT_TRUE(Form().Popup()->isVisible());
    Form().CaseSensitiveItem()->trigger();
    // Triggering an action from code does not close the menu, and OptionsBtnClick returns only
    // once the menu is gone.
    Form().Popup()->close();
  });
  Form().OptionsBtnClick();
  EXPECT_FALSE(trackedWhileMenuOpen) << "the menu stops the tracking first";
  EXPECT_EQ(IdentifierSearchOptions().CaseSensitive(), !caseSensitive);
  // Compare the test above, where the same command without the button left the window open.
  EXPECT_FALSE(Form().isVisible());
  // A menu closed without a command leaves the window open.
  Show(*searcher);
  // The menu is closed with no command chosen, which is the only difference from the first half.
  QTimer::singleShot(0, &Form(), [&] { Form().Popup()->close(); });
  Form().OptionsBtnClick();
  EXPECT_TRUE(Form().isVisible());
}

TEST_F(FindMatchTest, TheHeaderDragsTheWindow) {
  LoadFooLines(3);
  // Without this the window would be placed at the editor cursor when shown, and not only by the
  // drag.
  IdentifierSearchOptions().SetAutoPositionWindow(false);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  Form().move(200, 150);
  const QPoint start = Form().pos();
  QWidget* header = Form().HeaderPnl();
  const QPoint grip(6, 6);
  const QPoint global = header->mapToGlobal(grip);
  // Qt separates the button that caused an event from the buttons held. The press has the left
  // button in both, the move has no cause but the button held, and the release has a cause and
  // nothing held.
  QMouseEvent press(QEvent::MouseButtonPress, grip, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(header, &press);
  QMouseEvent move(QEvent::MouseMove, grip + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(header, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, grip + QPoint(30, 20), global + QPoint(30, 20), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(header, &release);
  // The window moves by as much as the pointer did on screen, 30 to the right and 20 down.
  EXPECT_EQ(Form().pos(), start + QPoint(30, 20));
}

TEST_F(FindMatchTest, AnActivatedWindowStartsItsTimerWhenTheUserLeavesIt) {
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  QApplication::setActiveWindow(&Form());
  QApplication::processEvents();
  if (!Form().isActiveWindow()) GTEST_SKIP() << "the platform does not activate windows";
  // Activation alone must not start the timer, or the window could vanish while it is in use.
  EXPECT_FALSE(Form().HideTimer()->Enabled());
  // Without the tracking (the options menu stops it) leaving the window does not close it at
  // once: the timer does, AutoHideTime ms later.
  StopDefocusTracking(QStringLiteral("TIdentFindMatchForm"));
  QWidget other;
  other.show();
  // Activating another window is what makes the form inactive, and that starts the timer.
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(Form().HideTimer()->Enabled());
  // Calling the handler stands in for the elapsed time.
  Form().HideTimer()->OnTimer(Form().HideTimer());
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(FindMatchTest, Screenshots) {
  LoadFooLines(10);
  auto searcher = SearcherAt(4);
  Show(*searcher);
  // A short wait lets the window finish painting before the picture is taken.
  QTest::qWait(20);
  SaveScreenshot(&Form(), QStringLiteral("TIdentFindMatchForm-context"));
  // Five rows show that the picture has a full window of matches around the fifth one, with
  // neither end in the way.
  EXPECT_EQ(Form().ListView()->Items().Count(), 5);
  Form().SetContextCollapsed(true);
  QApplication::processEvents();
  SaveScreenshot(&Form(), QStringLiteral("TIdentFindMatchForm-collapsed"));
}

}  // namespace
}  // namespace kyx::test
