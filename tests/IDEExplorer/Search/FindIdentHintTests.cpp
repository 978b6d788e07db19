// The hint feedback window of the identifier search over a searcher on a fixture buffer: its
// text and colour for each state, the anchor at the editor cursor, the hide timer, the defocus
// and the tracking it ends, the opacity.
#include "IdentSearchFeedbackTestSupport.h"

#include "Controls/DefocusTrackers.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/KyxAnalysisSubsystem.h"
#include "IDEExplorer/Search/FindIdentFrm.h"
#include "IDEExplorer/Search/FindMatchFrm.h"
#include "World/Timers.h"

#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

namespace kyx::test {
namespace {

// Tests share a single hint window, which is made on first access. TearDown frees it before the
// base fixture cleans up, so each test starts without a window and without its tracking.
class FindIdentHintTest : public IdentSearchFeedbackTest {
protected:
  void TearDown() override {
    FreeKyxHintWindow();
    IdentSearchFeedbackTest::TearDown();
  }
  // The access itself creates the window when there is none, so a test for its absence must ask
  // KyxHintWindowExists instead.
  TKyxPopupHintWindow& Hint() { return KyxHintWindow(); }
  void Show(TIdentifierSearcher& Searcher) {
    Hint().ShowIdentifierSearchStatus(Searcher);
    QApplication::processEvents();
  }
};

TEST_F(FindIdentHintTest, TheTextAndTheBackgroundFollowTheState) {
  LoadFooLines(3);
  const TColor eof = IdentifierSearchOptions().HintEOFColor();
  // Searching: the second of three, the hint colour, no state text.
  auto searcher = SearcherAt(1);
  Show(*searcher);
  EXPECT_EQ(Hint().HintText(), QStringLiteral("@Find identifier|Search: Foo\nOccurence 2 of 3"));
  // The part between "@" and "|" is the header, and what follows the bar is the details.
  EXPECT_EQ(Hint().Header(), QStringLiteral("Find identifier"));
  EXPECT_EQ(Hint().Details(), QStringLiteral("Search: Foo\nOccurence 2 of 3"));
  EXPECT_EQ(Hint().Color(), clNone);
  // The last match: the warning colour, the state text after a blank line.
  searcher = Press(true);
  searcher = Press(true);
  ASSERT_EQ(searcher->CurrentState(), issLast);
  Show(*searcher);
  EXPECT_EQ(Hint().HintText(),
            QStringLiteral("@Find identifier|Search: Foo\nOccurence 3 of 3\n\nLast match - no further matches found"));
  EXPECT_TRUE(Hint().Details().endsWith(QStringLiteral("\n\nLast match - no further matches found")));
  EXPECT_EQ(Hint().Color(), eof);
  SaveScreenshot(&Hint(), QStringLiteral("TKyxPopupHintWindow-last"));
  // The first match, backward.
  Editor.SetCursorPos(0, FooColumn);
  searcher = Press(false);
  ASSERT_EQ(searcher->CurrentState(), issFirst);
  Show(*searcher);
  EXPECT_EQ(Hint().HintText(),
            QStringLiteral("@Find identifier|Search: Foo\nOccurence 1 of 3\n\nFirst match - no further matches found"));
  EXPECT_EQ(Hint().Color(), eof);
  // No current match.
  TIdentifierSearcher loaded(&Editor, lanPascal);
  // Loading collects the matches without choosing a current one, so the position reads 0 while the
  // total is 1.
  loaded.LoadMatches(QStringLiteral("Bar1"));
  ResetIdentifierSearcher();
  Show(loaded);
  EXPECT_EQ(Hint().HintText(), QStringLiteral("@Find identifier|Search: Bar1\nOccurence 0 of 1"));
}

TEST_F(FindIdentHintTest, TheHintShowsBelowAndRightOfTheEditorCursor) {
  LoadFooLines(3);
  Editor.ScreenPos = QPoint(120, 200);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  EXPECT_TRUE(Hint().isVisible());
  // The offset is 16 pixels each way: 120 + 16 = 136 and 200 + 16 = 216.
  EXPECT_EQ(Hint().geometry().topLeft(), QPoint(136, 216));
  EXPECT_GT(Hint().width(), 0);
  // An editor that cannot tell: the mouse position.
  Editor.ScreenPos.reset();
  QCursor::setPos(QPoint(300, 310));
  // The position is read back, since a platform may not move the pointer as asked.
  const QPoint mouse = QCursor::pos();
  Show(*searcher);
  EXPECT_EQ(Hint().geometry().topLeft(), mouse + QPoint(16, 16));
}

TEST_F(FindIdentHintTest, TheHideTimerRunsAutoHideTimeAndHidesTheHint) {
  LoadFooLines(3);
  IdentifierSearchOptions().SetAutoHideTime(2500);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  EXPECT_EQ(Hint().HideTimer()->Interval(), 2500);
  EXPECT_TRUE(Hint().HideTimer()->Enabled());
  // Showing the hint also makes it the window tracked for a defocus.
  EXPECT_EQ(DefocusTrackedWindow(), &Hint());
  // The handler is called directly, which spares the test a wait of 2.5 seconds.
  Hint().HideTimer()->OnTimer(Hint().HideTimer());
  EXPECT_FALSE(Hint().isVisible());
  EXPECT_FALSE(Hint().HideTimer()->Enabled());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
}

TEST_F(FindIdentHintTest, ADefocusHidesTheHintAndEndsOnlyItsOwnTracking) {
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  Show(*searcher);
  ASSERT_EQ(DefocusTrackedWindow(), &Hint());
  TDefocusEvent defocus(WM_TRACKER_DEFOCUS);
  // sendEvent delivers synchronously, so the effects can be checked at once.
  QApplication::sendEvent(&Hint(), &defocus);
  EXPECT_FALSE(Hint().isVisible());
  EXPECT_FALSE(Hint().HideTimer()->Enabled()) << "the timer is stopped first";
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
  // Another window took the tracking over: hiding the hint leaves it alone.
  Show(*searcher);
  QWidget other;
  // Only one window is tracked at a time, so this call displaces the hint. Hiding the hint may end
  // the tracking only while the hint itself still holds it.
  StartDefocusTracking(&other, WM_TRACKER_DEFOCUS, QStringLiteral("Other"), nullptr);
  QApplication::sendEvent(&Hint(), &defocus);
  EXPECT_FALSE(Hint().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), &other);
  // Tracking is ended by the name it was started with.
  StopDefocusTracking(QStringLiteral("Other"));
  // A real press elsewhere, through the tracker.
  Show(*searcher);
  QWidget elsewhere;
  elsewhere.show();
  // No defocus event is sent by hand here; the tracker has to notice the press itself.
  QTest::mouseClick(&elsewhere, Qt::LeftButton);
  EXPECT_FALSE(Hint().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
}

TEST_F(FindIdentHintTest, TheFeedbackOpacityIsTheWindowsOpacity) {
  LoadFooLines(3);
  // Both passes use the same window, so the second one shows that a changed option is applied on
  // the next show. 255 gives 1.0, and 128 gives about 0.502.
  for (int opacity : {255, 128}) {
    IdentifierSearchOptions().SetFeedbackOpacity(opacity);
    auto searcher = SearcherAt(1);
    Show(*searcher);
    EXPECT_EQ(Hint().Opacity(), opacity);
    EXPECT_DOUBLE_EQ(Hint().windowOpacity(), opacity / 255.0);
  }
}

TEST_F(FindIdentHintTest, TheOneWindowIsMadeOnFirstUseAndFreedOnRequest) {
  // This has to come before any call of Hint or KyxHintWindow, since either would create the
  // window.
  EXPECT_FALSE(KyxHintWindowExists());
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  // The free function is used instead of the fixture's Show, so that the function itself creates
  // the window.
  ShowFindIdentifierStatus(*searcher);
  EXPECT_TRUE(KyxHintWindowExists());
  TKyxPopupHintWindow* first = &KyxHintWindow();
  ShowFindIdentifierStatus(*searcher);
  EXPECT_EQ(&KyxHintWindow(), first);
  FreeKyxHintWindow();
  EXPECT_FALSE(KyxHintWindowExists());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr) << "a freed window leaves no tracking behind";
}

TEST_F(FindIdentHintTest, TheAnalysisSubsystemShowsBothWindowsAndItsShutDownFreesThem) {
  LoadFooLines(3);
  auto searcher = SearcherAt(1);
  KyxAnalysisSubsystemStartUp();
  AddinSubsystems().Analysis()->ShowFindMatchStatus(*searcher);
  // The existence is asserted first, because IdentFindMatchForm would otherwise make a window
  // itself and hide a failure.
  ASSERT_TRUE(IdentFindMatchFormExists());
  EXPECT_TRUE(IdentFindMatchForm().isVisible());
  AddinSubsystems().Analysis()->ShowFindIdentifierStatus(*searcher);
  ASSERT_TRUE(KyxHintWindowExists());
  EXPECT_TRUE(KyxHintWindow().isVisible());
  EXPECT_EQ(DefocusTrackedWindow(), &KyxHintWindow()) << "the hint took the tracking over";
  // Both windows are open at this point, so the shutdown has to free them and also end the
  // tracking that the hint holds.
  KyxAnalysisSubsystemShutDown();
  EXPECT_FALSE(IdentFindMatchFormExists());
  EXPECT_FALSE(KyxHintWindowExists());
  EXPECT_EQ(DefocusTrackedWindow(), nullptr);
  // The match window is used here too, and this fixture's TearDown does not finalize the form
  // state store.
  FinalizeFormStateStore();
}

}  // namespace
}  // namespace kyx::test
