// The source indexer window over indexes of fixture folders: completion in the search box,
// the result tree with its marked matches, tabs, the status bar for every status, the reports
// and going to matches.
#include "SourceIndexerWindowTestSupport.h"

#include "Controls/Txtdsfrm.h"
#include "IDEExplorer/SourceIndexer/Window/AutoCompleteHelper.h"
#include "IDEExplorer/SourceIndexer/Window/IndexViewers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.HistoryManager.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kyx::test {
namespace {

QString Selected(QLineEdit* Edit) { return Edit->selectedText(); }

// The base fixture supplies Dir, Host, Frame and DataModule. A test writes its files first and
// then calls MakeScanned() for a filled index, or MakeFrame() for an empty one; Edit() and Type()
// dereference Frame, so they may be used only after that.
class IndexerFrame : public IndexerWindowFixture {
protected:
  void WriteStreams() {
    Dir.Write("Streams.pas", "unit Streams;\ntype TStream = class end;\n  TStrings = class end;\n");
  }
  // Files a.pas .. with Count files holding the word Shared and each its own word.
  void WriteShared(int Count) {
    for (int i = 0; i < Count; ++i)
      Dir.Write(QStringLiteral("f%1.pas").arg(i), QStringLiteral("Own%1\nShared x\n").arg(i).toUtf8());
  }
  QLineEdit* Edit() const { return Frame->SearchEdit()->lineEdit(); }
  void Type(const QString& Text) {
    // The keys go to the combo box one at a time, so the completion runs after each letter just as
    // it does for a user. toLatin1() turns a character outside Latin-1 into 0, so Text has to stay
    // within that set.
    for (QChar c : Text) QTest::keyClick(Frame->SearchEdit(), c.toLatin1());
  }
};

// --- completion -----------------------------------------------------------------------------

TEST_F(IndexerFrame, TypingCompletesFromTheIndexAndBackspaceDoesNot) {
  // The files must be on disk before MakeScanned(), because completion takes its words from the
  // finished index.
  WriteStreams();
  MakeScanned();
  Show();
  Frame->SearchEdit()->setFocus();
  // Both TStream and TStrings start with TStr; the one that sorts first is offered. The completed
  // part is left selected, so the next typed letter replaces it.
  Type(QStringLiteral("TStr"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("TStream"));
  EXPECT_EQ(Selected(Edit()), QStringLiteral("eam"));
  // Backspace removes only the selected "eam". Were the text completed again at once, "TStream"
  // would come straight back and the user could never shorten the text.
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Backspace);
  EXPECT_EQ(Edit()->text(), QStringLiteral("TStr"));
  EXPECT_FALSE(Edit()->hasSelectedText());
  // The text is now "TStri", which TStream no longer fits, so the completion moves on to TStrings
  // with "ngs" selected.
  Type(QStringLiteral("i"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("TStrings"));
  EXPECT_EQ(Selected(Edit()), QStringLiteral("ngs"));
  // A text no word starts with stays as typed.
  Edit()->setText(QString());
  Type(QStringLiteral("Zq"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("Zq"));
}

TEST_F(IndexerFrame, EnterSearchesAndMakesTheTabsCaption) {
  WriteStreams();
  MakeScanned();
  // QApplication::focusWidget() knows only the active window, so the tests that check the focus
  // show the window first.
  Show();
  Frame->SearchEdit()->setFocus();
  Type(QStringLiteral("TStr"));
  // Enter takes the whole completed text, not just the four typed letters: the match and the
  // caption below both say TStream.
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Return);
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 1);
  EXPECT_EQ(viewer->Matches(0)->SearchText(), QStringLiteral("TStream"));
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("TStream"));
  EXPECT_EQ(QApplication::focusWidget(), viewer);
  // Space searches too; Up asks the host for the editor.
  Frame->SearchEdit()->setFocus();
  Frame->SearchEdit()->setEditText(QStringLiteral("TStrings"));
  // The blank must act as a command and not reach the text; the check of currentText() below would
  // otherwise see a trailing blank. The search reuses the current tab, so the caption at index 0
  // changes instead of a second tab appearing.
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Space);
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("TStrings"));
  EXPECT_EQ(Frame->SearchEdit()->currentText(), QStringLiteral("TStrings"));
  Frame->SearchEdit()->setFocus();
  // Calls is compared as a whole list below, so whatever the searches above logged has to go
  // first.
  Host->Calls.clear();
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Up);
  EXPECT_EQ(Host->Calls, QStringList({"FocusEditor"}));
}

TEST_F(IndexerFrame, NoCompletionWhileTheIndexIsEmpty) {
  // MakeFrame() runs no scan, so there are no words to complete from.
  MakeFrame();
  Show();
  Type(QStringLiteral("TStr"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("TStr"));
}

// A sorted lookup of fixed words.
class TWords : public TCompletionLookup {
public:
  explicit TWords(QStringList Words) : FWords(std::move(Words)) {}
  int Count() const override { return FWords.size(); }
  // Index must lie in 0 to Count() - 1; nothing is checked here.
  QString Item(int Index) const override { return FWords[Index]; }
  // This is a promise to the helper about the order of the words, not something TWords sees to: a
  // test passing several words has to pass them sorted without regard to case.
  bool Sorted() const override { return true; }
  bool CaseSensitive() const override { return false; }

private:
  QStringList FWords;
};

TEST(AutoCompleteHelper, CapitalLetterMovesOfTheSelectionStart) {
  QComboBox combo;
  combo.setEditable(true);
  TAutoCompleteHelper helper(&combo);
  const TWords words({QStringLiteral("TStringList")});
  combo.lineEdit()->setText(QStringLiteral("TSt"));
  combo.lineEdit()->setCursorPosition(3);
  // The key is handed over before it is in the edit, so the helper itself joins "TSt" and "r" into
  // "TStr", looks that up and writes the full word. The four typed characters stay unselected and
  // the other seven, "ingList", are selected.
  ASSERT_TRUE(helper.HandleKeyPress(QStringLiteral("r"), &words));
  EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("TStringList"));
  EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("ingList"));

  struct TCase {
    const char* Text;
    int SelStart;
    int SelLength;
    Qt::Key Key;
    bool Changed;
    int NewStart;
    int NewLength;  // -1: empty selection, caret at NewStart
  };
  // Only the start of a selection moves; its end stays put. In TStringList the capitals stand at
  // 0, 1 and 7 and the length is 11. From start 4 with 7 selected, Right goes to the L at 7 and
  // leaves 11 - 7 = 4 characters; Left from there goes to the S at 1 and leaves 10.
  const TCase cases[] = {
      {"TStringList", 4, 7, Qt::Key_Right, true, 7, 4},    // 'List'
      {"TStringList", 7, 4, Qt::Key_Left, true, 1, 10},    // 'StringList'
      {"TStringList", 7, 4, Qt::Key_Right, true, 11, -1},  // no capital after: to the end
      {"TStringList", 3, 0, Qt::Key_Right, true, 7, -1},   // empty selection: the caret moves
      {"TStringList", 9, 0, Qt::Key_Left, true, 7, -1},
      {"abcdef", 4, 2, Qt::Key_Left, true, 0, 6},          // no capital before: the text's start
      {"abcdef", 3, 0, Qt::Key_Left, true, 0, -1},
      {"abcdef", 0, 0, Qt::Key_Left, false, 0, -1},        // already at the start: not consumed
      {"abcdef", 6, 0, Qt::Key_Right, false, 6, -1},       // already at the end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.SelStart) + (c.Key == Qt::Key_Right ? " right" : " left"));
    QLineEdit* edit = combo.lineEdit();
    edit->setText(QString::fromLatin1(c.Text));
    // Setting the text dropped the selection of the previous row, so each row starts from exactly
    // the state it names.
    helper.SelectText(c.SelStart, c.SelLength);
    EXPECT_EQ(helper.HandleKeyDown(c.Key, Qt::AltModifier), c.Changed);
    // QLineEdit gives -1 as the selection start when nothing is selected, so the rows with an
    // empty selection are checked by the caret instead.
    if (c.NewLength < 0) {
      EXPECT_FALSE(edit->hasSelectedText());
      EXPECT_EQ(edit->cursorPosition(), c.NewStart);
    } else {
      EXPECT_EQ(edit->selectionStart(), c.NewStart);
      EXPECT_EQ(edit->selectedText().length(), c.NewLength);
    }
  }
  // Without Alt the keys are not the helper's.
  EXPECT_FALSE(helper.HandleKeyDown(Qt::Key_Right, Qt::NoModifier));
}

TEST_F(IndexerFrame, AltArrowsInTheSearchBoxAfterACompletion) {
  Dir.Write("List.pas", "TStringList\n");
  MakeScanned();
  Show();
  // The same moves as in the helper test, but with real key events through the frame: the
  // selection starts at 4 after the completion, at 7 after Alt+Right and at 1 after Alt+Left.
  Type(QStringLiteral("TStr"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("TStringList"));
  EXPECT_EQ(Selected(Edit()), QStringLiteral("ingList"));
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Selected(Edit()), QStringLiteral("List"));
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Selected(Edit()), QStringLiteral("StringList"));
}

// --- results --------------------------------------------------------------------------------

TEST_F(IndexerFrame, ALineWithThreeMatchesShowsItsCountAndThreeBoxes) {
  QByteArray text;
  for (int line = 1; line < 12; ++line) text += "// filler\n";
  text += "  Foo := Foo + Foo;\n";
  Dir.Write("Three.pas", text);
  MakeScanned();
  Show();
  Frame->SearchIdentifer(QStringLiteral("Foo"));
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 1);
  const QModelIndex file = viewer->Model()->index(0, 0);
  EXPECT_TRUE(viewer->isExpanded(file));
  ASSERT_EQ(viewer->Model()->rowCount(file), 1);
  // The model has two levels: files at the top and, below each file, one row per source line with
  // matches. Three matches on one line therefore give one row.
  const QModelIndex line = viewer->Model()->index(0, 0, file);
  // The line number is padded to six characters and the count of matches follows in brackets: "12"
  // and four blanks, then "[3]".
  EXPECT_EQ(viewer->CellText(line), QStringLiteral("12    [3]"));
  // The two blanks of indentation in the source show as a single leading blank.
  EXPECT_EQ(viewer->StaticText(line), QStringLiteral(" Foo := Foo + Foo;"));
  const QVector<QRect> boxes = viewer->MatchBoxes(line);
  // An ASSERT, because the comparisons below index boxes 0 to 2 and would read past the end if
  // there were fewer.
  ASSERT_EQ(boxes.size(), 3);
  // Each box covers "Foo" and 2 pixels on either side; they come left to right.
  const QFontMetrics metrics(viewer->font());
  for (const QRect& box : boxes) EXPECT_EQ(box.width(), metrics.horizontalAdvance(QStringLiteral("Foo")) + 4);
  EXPECT_LT(boxes[0].right(), boxes[1].left());
  EXPECT_LT(boxes[1].right(), boxes[2].left());
  EXPECT_EQ(viewer->CellText(file), QStringLiteral("Three.pas"));
  EXPECT_EQ(viewer->StaticText(file), QStringLiteral(" in ") + Dir.File(QStringLiteral("Three.pas")));
}

TEST_F(IndexerFrame, MarkingStopsAtTheFirstMatchOutsideTheShownText) {
  // The stored line keeps a tab that becomes a blank; a match whose column lies beyond the
  // shown text stops the marking.
  Dir.Write("Tab.pas", "\tBar\tBar\n");
  MakeScanned();
  Show();
  Frame->SearchIdentifer(QStringLiteral("Bar"));
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  const QModelIndex line = viewer->Model()->index(0, 0, viewer->Model()->index(0, 0));
  // A tab turns into exactly one blank, so the columns of the matches still fit the shown text:
  // the two words start at offsets 1 and 5 both in the file and here.
  EXPECT_EQ(viewer->StaticText(line), QStringLiteral(" Bar Bar"));
  EXPECT_EQ(viewer->CellText(line), QStringLiteral("1     [2]"));
  EXPECT_EQ(viewer->MatchBoxes(line).size(), 2);
}

TEST_F(IndexerFrame, OneOrTwoFilesExpandThreeStayCollapsed) {
  // With the two Pair files this gives one word for each case: Own1 is in one file, Pair in two
  // and Shared in three.
  WriteShared(3);
  Dir.Write("g.pas", "Pair\n");
  Dir.Write("h.pas", "Pair\n");
  MakeScanned();
  Show();
  struct TCase {
    const char* Word;
    int Files;
    bool Expanded;
  };
  for (const TCase& c : {TCase{"Own1", 1, true}, TCase{"Pair", 2, true}, TCase{"Shared", 3, false}}) {
    SCOPED_TRACE(c.Word);
    Frame->SearchIdentifer(QString::fromLatin1(c.Word));
    TSourceIndexerViewer* viewer = Frame->CurrentViewer();
    // The loop below takes one row per expected file, so a wrong count ends the test here rather
    // than passing invalid indexes on.
    ASSERT_EQ(viewer->MatchCount(), c.Files);
    for (int i = 0; i < c.Files; ++i) {
      const QModelIndex file = viewer->Model()->index(i, 0);
      EXPECT_EQ(viewer->isExpanded(file), c.Expanded);
      // A collapsed file has not been searched yet.
      EXPECT_EQ(viewer->Model()->ChildrenInitialized(i), c.Expanded);
    }
    // The first file is selected after a search whether or not the files are expanded, so the
    // keyboard has a row to start from.
    EXPECT_EQ(viewer->SelectedNode(), viewer->Model()->index(0, 0));
  }
}

TEST_F(IndexerFrame, AFileThatCannotBeReadShowsNoLines) {
  // It takes three files: with one or two, the search would expand them and read their lines
  // before the file is removed below.
  WriteShared(3);
  MakeScanned();
  Show();
  Frame->SearchIdentifer(QStringLiteral("Shared"));
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 3);
  // The match itself comes from the index and survives the removal. The lines are looked up only
  // when the row is expanded, and that is where the missing file shows.
  ASSERT_TRUE(QFile::remove(Dir.File(QStringLiteral("f1.pas"))));
  const QModelIndex gone = viewer->Model()->index(1, 0);
  viewer->expand(gone);
  EXPECT_EQ(viewer->Model()->rowCount(gone), 0);
  // With no children left to report, the view has nothing to offer for expanding on this row.
  EXPECT_FALSE(viewer->Model()->hasChildren(gone));
}

TEST_F(IndexerFrame, AnEntryChosenFromTheDropDownIsSearched) {
  WriteShared(2);
  MakeScanned();
  Show();
  // The history is reached through a global manager and not through the frame, so entries left by
  // other tests are cleared before the two known ones go in.
  TStrings& history = HistoryManager().GetHistory(QStringLiteral("IndexerSearchText"));
  history.Clear();
  history.Add(QStringLiteral("Own1"));
  history.Add(QStringLiteral("Own0"));
  Frame->SearchEdit()->setEditText(QStringLiteral("Own1"));
  // Opening the list fills it from the history, Own1 at index 0 and Own0 at index 1, and must not
  // disturb the text in the edit.
  Frame->SearchEdit()->showPopup();
  EXPECT_EQ(Frame->SearchEdit()->count(), 2);
  EXPECT_EQ(Frame->SearchEdit()->currentText(), QStringLiteral("Own1"));
  // The entry that was the text already searches nothing; another one is searched.
  Q_EMIT Frame->SearchEdit()->activated(0);
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 0);
  Frame->SearchEdit()->hidePopup();
  Frame->SearchEdit()->showPopup();
  Q_EMIT Frame->SearchEdit()->activated(1);
  Frame->SearchEdit()->hidePopup();
  ASSERT_EQ(Frame->CurrentViewer()->MatchCount(), 1);
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("Own0"));
  // The search put its text at the top of the history.
  EXPECT_EQ(history.Strings(0), QStringLiteral("Own0"));
}

TEST_F(IndexerFrame, TheWordAtTheCursorAndRefreshMatches) {
  WriteShared(1);
  MakeScanned();
  Host->Word = QStringLiteral("Shared");
  // The word comes from the host, here the one set in Host->Word, and is searched like a typed
  // one.
  Frame->SearchWordAtCursor();
  ASSERT_EQ(Frame->CurrentViewer()->MatchCount(), 1);
  // "Refresh matches" searches every tab again with its own text.
  Frame->CurrentViewer()->ClearMatches();
  DataModule->RefreshViewsAction->trigger();
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 1);
  // The end of a scan does so by itself.
  Dir.Write("later.pas", "Shared\n");
  // Nothing triggers the refresh action this time. The count can rise from 1 to 2 only if the
  // frame searches again when the scan ends.
  Frame->RefreshIndex();
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 2);
  Host->Word.clear();
  Frame->SearchWordAtCursor();  // nothing at the cursor: nothing searched
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 2);
}

TEST_F(IndexerFrame, TheMatchModeBoxHandsTheFocusToTheTree) {
  MakeFrame();
  Show();
  Frame->MatchModeCombo()->setFocus();
  QTest::keyClick(Frame->MatchModeCombo(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), Frame->CurrentViewer());
}

// --- tabs -----------------------------------------------------------------------------------

TEST_F(IndexerFrame, TheOnlyTabClearsInsteadOfClosing) {
  WriteShared(1);
  MakeScanned();
  Frame->SearchIdentifer(QStringLiteral("Shared"));
  ASSERT_EQ(Frame->CurrentViewer()->MatchCount(), 1);
  // The frame keeps one tab at all times, so CurrentViewer() stays usable after the last close;
  // the tab only loses its matches, its caption and the text in the search box.
  Frame->CloseTab();
  EXPECT_EQ(Frame->TabCount(), 1);
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 0);
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("<empty>"));
  EXPECT_EQ(Frame->SearchEdit()->currentText(), QString());
  EXPECT_FALSE(Frame->PageControl()->tabBar()->isVisible());
}

TEST_F(IndexerFrame, ASingleFileTabIsMarkedAndSearchesItsFileWhenTheModeChanges) {
  Dir.Write("One.pas", "Alpha AlphaBeta\nBetaAlpha\n");
  MakeScanned();
  Show();
  // The blanks around the identifier are trimmed, as the caption shows, and the star marks a tab
  // limited to one file. The search opens a tab of its own beside the first, hence two tabs.
  Frame->SearchIdentInFile(Dir.File(QStringLiteral("One.pas")), QStringLiteral(" Alpha "));
  ASSERT_EQ(Frame->TabCount(), 2);
  EXPECT_TRUE(Frame->PageControl()->tabBar()->isVisible());
  EXPECT_EQ(Frame->PageControl()->tabText(1), QStringLiteral("Alpha *"));
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 1);
  const QModelIndex file = viewer->Model()->index(0, 0);
  EXPECT_EQ(viewer->Model()->rowCount(file), 1);  // exact: line 1 only
  // The index of the box is the value of the match mode, so its entries have to keep the order of
  // the enumeration. The change searches the tab again, still within One.pas.
  Frame->MatchModeCombo()->setCurrentIndex(iimContains);
  viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 1);
  EXPECT_EQ(viewer->Matches(0)->MatchMode(), iimContains);
  EXPECT_EQ(viewer->Model()->rowCount(viewer->Model()->index(0, 0)), 2);
  EXPECT_EQ(Frame->PageControl()->tabText(1), QStringLiteral("Alpha *"));
  // A file the host does not know makes no tab; nor does a blank identifier.
  Frame->SearchIdentInFile(Dir.File(QStringLiteral("Missing.pas")), QStringLiteral("Alpha"));
  Frame->SearchIdentInFile(Dir.File(QStringLiteral("One.pas")), QStringLiteral("  "));
  EXPECT_EQ(Frame->TabCount(), 2);
}

TEST_F(IndexerFrame, NewCloseOtherCloseAllAndDraggedTabs) {
  WriteShared(2);
  MakeScanned();
  Show();
  Frame->SearchIdentifer(QStringLiteral("Own0"));
  // A new tab becomes the active one, so each search below fills the tab just made. The order
  // after the three searches is Own0, Own1, Shared.
  DataModule->NewTabAction->trigger();
  EXPECT_EQ(Frame->TabCount(), 2);
  EXPECT_EQ(QApplication::focusWidget(), Frame->SearchEdit());
  Frame->SearchIdentifer(QStringLiteral("Own1"));
  DataModule->NewTabAction->trigger();
  Frame->SearchIdentifer(QStringLiteral("Shared"));
  ASSERT_EQ(Frame->TabCount(), 3);
  EXPECT_TRUE(DataModule->CloseOtherTabsAction->isEnabled());

  // Dragging the active tab onto the first one moves it there.
  QTabBar* bar = Frame->PageControl()->tabBar();
  // Both points are taken before the press, because the tabs change places while the drag is
  // running.
  const QPoint from = bar->tabRect(2).center();
  const QPoint to = bar->tabRect(0).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  // The way is covered in ten small moves, like a real drag, so that the bar passes over the tab
  // in between. Each event names the left button as held, since a move without a button is no
  // drag.
  for (int step = 1; step <= 10; ++step) {
    QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 10, bar->mapToGlobal(from + (to - from) * step / 10),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
  }
  QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("Shared"));
  // The frame's own list of tabs has to follow the order of the tab bar; otherwise a caption and
  // the viewer behind it would belong to different searches.
  EXPECT_EQ(Frame->Tab(0)->Caption(), QStringLiteral("Shared"));

  // Closing the active tab activates the one now at its place.
  Frame->PageControl()->setCurrentIndex(1);
  // After the drag the order is Shared, Own0, Own1. Closing Own0 at index 1 lets Own1 move from
  // index 2 to 1, and that is the tab that must be active.
  const QString next = Frame->PageControl()->tabText(2);
  DataModule->CloseTabAction->trigger();
  EXPECT_EQ(Frame->TabCount(), 2);
  EXPECT_EQ(Frame->PageControl()->tabText(Frame->PageControl()->currentIndex()), next);

  Frame->PageControl()->setCurrentIndex(1);
  // Of Shared and Own1 only the active Own1 remains, and with no other tab left the action turns
  // itself off.
  DataModule->CloseOtherTabsAction->trigger();
  ASSERT_EQ(Frame->TabCount(), 1);
  EXPECT_EQ(Frame->PageControl()->tabText(0), next);
  EXPECT_FALSE(DataModule->CloseOtherTabsAction->isEnabled());

  DataModule->NewTabAction->trigger();
  // Closing all ends like closing the only tab: one tab stays, without matches or caption.
  DataModule->CloseAllAction->trigger();
  ASSERT_EQ(Frame->TabCount(), 1);
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 0);
  EXPECT_EQ(Frame->PageControl()->tabText(0), QStringLiteral("<empty>"));
}

TEST_F(IndexerFrame, ADoubleClickOnTheTabStripClosesTheActiveTab) {
  MakeFrame();
  Show();
  // A second tab is needed, because a single one would be cleared and not closed. The new tab is
  // the active one, so the double click at index 1 lands on it.
  Frame->NewTab();
  ASSERT_EQ(Frame->TabCount(), 2);
  QTabBar* bar = Frame->PageControl()->tabBar();
  QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(Frame->TabCount(), 1);
}

TEST_F(IndexerFrame, ThePositionMenuPutsTheTabsAtItsSide) {
  MakeFrame();
  QMenu* position = Frame->TabsPopup()->findChild<QMenu*>(QStringLiteral("PositionMenu"));
  ASSERT_NE(position, nullptr);
  ASSERT_EQ(position->actions().size(), 4);
  // The order follows the values of TTabPosition, which are also the positions of the menu items
  // and the data they carry; all three have to change together.
  const QTabWidget::TabPosition sides[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East};
  // Counting down means North is reached by a change from South and is not just the state a
  // QTabWidget starts in.
  for (int tag = 3; tag >= 0; --tag) {
    QAction* item = position->actions()[tag];
    EXPECT_EQ(item->data().toInt(), tag);
    item->trigger();
    EXPECT_EQ(Frame->TabPosition(), TTabPosition(tag));
    EXPECT_EQ(Frame->PageControl()->tabPosition(), sides[tag]);
  }
}

// --- going to matches -----------------------------------------------------------------------

class IndexerGoTo : public IndexerFrame {
protected:
  void SetUp() override {
    IndexerFrame::SetUp();
    Dir.Write("a.pas", "Target\n\n  Target;\n");
    Dir.Write("b.pas", "x\nTarget\n");
    MakeScanned();
    Show();
    Frame->SearchIdentifer(QStringLiteral("Target"));
    Viewer = Frame->CurrentViewer();
    ASSERT_EQ(Viewer->MatchCount(), 2);
    // The tests compare the whole call log, so the log starts empty.
    Host->Calls.clear();
  }
  QModelIndex Line(int File, int Row) const { return Viewer->Model()->index(Row, 0, Viewer->Model()->index(File, 0)); }
  // visualRect() is relative to the viewport, so the mouse events built from this point go to
  // Viewer->viewport() and not to the viewer.
  QPoint Center(const QModelIndex& Index) const { return Viewer->visualRect(Index).center(); }
  // Belongs to the current tab of the frame; do not use it after that tab is closed.
  TSourceIndexerViewer* Viewer = nullptr;
};

TEST_F(IndexerGoTo, ClickSpaceEnterAndCtrlDoubleClick) {
  // The host is given line and column counted from 0, so the third line, indented by two, arrives
  // as "2 2".
  QTest::mouseClick(Viewer->viewport(), Qt::LeftButton, {}, Center(Line(0, 1)));
  EXPECT_EQ(Host->Calls, QStringList({"ShowFilePos a.pas 2 2", "ForceVisible"}));
  Host->Calls.clear();
  Viewer->SelectNode(Line(1, 0));
  QTest::keyClick(Viewer, Qt::Key_Space);
  EXPECT_EQ(Host->Calls, QStringList({"ShowFilePos b.pas 1 0", "ForceVisible"}));
  Host->Calls.clear();
  // Enter opens the same place as Space but without the ForceVisible call.
  QTest::keyClick(Viewer, Qt::Key_Return);
  EXPECT_EQ(Host->Calls, QStringList({"ShowFilePos b.pas 1 0"}));
  Host->Calls.clear();
  // A file row has no position of its own, so the host is asked for the file alone.
  Viewer->SelectNode(Viewer->Model()->index(0, 0));
  QTest::keyClick(Viewer, Qt::Key_Return);
  EXPECT_EQ(Host->Calls, QStringList({"ShowFile a.pas"}));
  Host->Calls.clear();
  // Ctrl+double click locates only; the press before it navigated.
  QTest::mouseDClick(Viewer->viewport(), Qt::LeftButton, Qt::ControlModifier, Center(Line(0, 0)));
  ASSERT_FALSE(Host->Calls.isEmpty());
  // QTest sends a full click before the double click, and that click logs calls too, so only the
  // last call is judged.
  EXPECT_EQ(Host->Calls.last(), QStringLiteral("ShowFilePos a.pas 0 0"));
  Host->Calls.clear();
  QTest::mouseDClick(Viewer->viewport(), Qt::LeftButton, {}, Center(Line(0, 0)));
  ASSERT_GE(Host->Calls.size(), 2);
  // For the same reason only the last two calls are compared; without Ctrl the double click ends
  // with ForceVisible.
  EXPECT_EQ(Host->Calls.mid(Host->Calls.size() - 2), QStringList({"ShowFilePos a.pas 0 0", "ForceVisible"}));
  // A double click on a file row only folds it.
  Host->Calls.clear();
  const QModelIndex file = Viewer->Model()->index(1, 0);
  const bool expanded = Viewer->isExpanded(file);
  QTest::mouseDClick(Viewer->viewport(), Qt::LeftButton, {}, Center(file));
  // Compared with the state before instead of a fixed value: the fold must turn over exactly once
  // even though two presses arrive.
  EXPECT_NE(Viewer->isExpanded(file), expanded);
  EXPECT_EQ(Host->Calls.filter(QStringLiteral("ShowFilePos")), QStringList());
}

TEST_F(IndexerGoTo, LocateNextMatchBothWays) {
  // Everything is folded, so stepping through the matches has to load and open the files on its
  // own.
  Viewer->collapseAll();
  Viewer->SelectNode(Viewer->Model()->index(0, 0));
  Frame->LocateNextMatch(true);
  Frame->LocateNextMatch(true);
  Frame->LocateNextMatch(true);
  EXPECT_EQ(Host->Calls, QStringList({"ShowFilePos a.pas 0 0", "ShowFilePos a.pas 2 2", "ShowFilePos b.pas 1 0"}));
  EXPECT_TRUE(Viewer->isExpanded(Viewer->Model()->index(1, 0)));
  Host->Calls.clear();
  // The last match is selected now. The search does not wrap round to a.pas and tells the host
  // nothing.
  Frame->LocateNextMatch(true);  // none left
  EXPECT_TRUE(Host->Calls.isEmpty());
  // Going back enters a.pas at its last match, not its first, and does not stop on the file rows.
  Frame->LocateNextMatch(false);
  Frame->LocateNextMatch(false);
  EXPECT_EQ(Host->Calls, QStringList({"ShowFilePos a.pas 2 2", "ShowFilePos a.pas 0 0"}));
  Host->Calls.clear();
  Frame->LocateNextMatch(false);
  EXPECT_TRUE(Host->Calls.isEmpty());
  // At the first match the step back changes nothing, and the selection stays on the line instead
  // of moving up to the file row.
  EXPECT_EQ(Viewer->SelectedNode(), Line(0, 0));
}

TEST_F(IndexerGoTo, CollapseAllPassesTheSelectionToTheFile) {
  Viewer->SelectNode(Line(1, 0));
  // The selected line vanishes with its file's children, so the selection moves to the parent row,
  // which is still visible.
  DataModule->CollapseAllAction->trigger();
  EXPECT_EQ(Viewer->SelectedNode(), Viewer->Model()->index(1, 0));
  EXPECT_FALSE(Viewer->isExpanded(Viewer->Model()->index(1, 0)));
  DataModule->ExpandAllAction->trigger();
  EXPECT_TRUE(Viewer->isExpanded(Viewer->Model()->index(0, 0)));
}

TEST_F(IndexerGoTo, ALetterTypedInTheTreeStartsANewSearchText) {
  Viewer->setFocus();
  // The typed letter replaces the old search text and the caret ends up behind it, so that further
  // letters continue the new word.
  QTest::keyClick(Viewer, Qt::Key_Q);
  EXPECT_EQ(Frame->SearchEdit()->currentText(), QStringLiteral("q"));
  EXPECT_EQ(Frame->SearchEdit()->lineEdit()->cursorPosition(), 1);
  EXPECT_EQ(QApplication::focusWidget(), Frame->SearchEdit());
}

TEST_F(IndexerGoTo, SearchBoxKeysReachTheHost) {
  Frame->SearchEdit()->setFocus();
  // Escape is passed to the host, while Down stays inside the window and moves to the tree.
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Escape);
  EXPECT_EQ(Host->Calls, QStringList({"FocusEditor"}));
  QTest::keyClick(Frame->SearchEdit(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), Viewer);
}

// --- reports --------------------------------------------------------------------------------

TEST_F(IndexerFrame, TheMatchReportGoesToAFile) {
  Dir.Write("r1.pas", "  Needle\x01x;\nnone\n\tNeedle Needle\n");
  Dir.Write("r2.pas", "Needle\n");
  MakeScanned();
  Frame->SearchIdentifer(QStringLiteral("Needle"));
  // Chosen after the scan, so the report does not take part in the index it describes.
  const QString file = Dir.File(QStringLiteral("report.txt"));
  // The report takes its destination and file name from the frame's dialog object, so they are
  // filled in before the action is triggered.
  Frame->TextOutDialog().Destination = tdFile;
  Frame->TextOutDialog().FileName = file;
  DataModule->ReportAction->trigger();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Carriage returns are dropped so that either kind of line end compares equal. The split leaves
  // an empty last item behind the final line break, which is removed below.
  QStringList lines = QString::fromUtf8(written.readAll()).remove(u'\r').split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // Each file is followed by its lines: a tab, the line number padded to six characters, a blank
  // and the text without its indentation.
  EXPECT_EQ(lines, QStringList({Dir.File(QStringLiteral("r1.pas")), QStringLiteral("\t1      Needle x;"),
                                QStringLiteral("\t3      Needle Needle"), Dir.File(QStringLiteral("r2.pas")),
                                QStringLiteral("\t1      Needle")}));
}

TEST_F(IndexerFrame, TheSingleOccurrenceReportOfTheCurrentModule) {
  // Common is in both files and so falls out of the report; Lonely and Alone occur once in the
  // whole index.
  Dir.Write("mine.pas", "Lonely Common Alone\n");
  Dir.Write("other.pas", "Common\n");
  MakeScanned();
  const QString file = Dir.File(QStringLiteral("single.txt"));
  Frame->TextOutDialog().Destination = tdFile;
  Frame->TextOutDialog().FileName = file;
  DataModule->SingleOccurenceAction->trigger();  // no current module: nothing
  EXPECT_FALSE(QFile::exists(file));
  Host->CurModule = Dir.File(QStringLiteral("mine.pas"));
  DataModule->SingleOccurenceAction->trigger();
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(written.readAll()).remove(u'\r').split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // The words come in the order of the text, Lonely before Alone, and not in alphabetical order.
  EXPECT_EQ(lines, QStringList({"Lonely  in  " + Host->CurModule, "Alone  in  " + Host->CurModule}));
}

// --- status ---------------------------------------------------------------------------------

// Holds the worker before it reads a file until the test lets it go. Standard mutexes, which
// the thread checker sees (Qt's wait conditions unlock their mutex unseen).
class TGate {
public:
  // FReached is set before blocking, so the test can tell that the worker has arrived. The
  // condition is checked on entry and after every wake-up: once the gate is open, later reads pass
  // without stopping, and a spurious wake-up does not let the worker through.
  void Wait() {
    std::unique_lock lock(FMutex);
    FReached = true;
    FCondition.wait(lock, [this] { return FOpen; });
  }
  // The flag changes under the mutex. Without it the change could fall between the worker's check
  // of FOpen and its going to sleep, and the notification would be lost. The lock is released
  // before notifying, so the woken thread can take it at once.
  void Open() {
    {
      std::lock_guard lock(FMutex);
      FOpen = true;
    }
    FCondition.notify_all();
  }
  // May be called while the worker is held, because waiting on the condition releases the mutex.
  bool Reached() {
    std::lock_guard lock(FMutex);
    return FReached;
  }

private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  bool FReached = false;
  bool FOpen = false;
};

TEST_F(IndexerFrame, TheStatusBarForEveryStatus) {
  WriteShared(2);
  TGate gate;
  // The hook runs on the worker's thread and holds the gate by reference, so the gate has to live
  // until the worker has finished with it.
  Host->BeforeRead = [&gate](const QString&) { gate.Wait(); };
  MakeFrame();
  Show();
  struct TExpected {
    TScanStatus Status;
    const char* Word;
    bool Raised;
    const char* Text;
    bool ShownWithAutoHide;
  };
  // The table is indexed by status, so its rows must keep the order of the enumeration. A row in
  // the wrong place fails the first assertion in check().
  const TExpected table[] = {
      {ssEmpty, " No index", false, "No index available. Click \"Options\" to build index", false},
      {ssAutoScanCountdown, " Cancel", true, "Counting down for auto scan...", true},
      {ssScanning, " Cancel", true, "Scanning...", true},
      {ssAborting, " Aborting", false, "Aborting...", true},
      {ssAborted, " Aborted", false, "Partial index available\nEnter search string...", false},
      {ssReady, " Ready", false, "Enter search string...", false},
  };
  // The assertion inside returns from the lambda only, so the test goes on to the next status
  // after a failure.
  auto check = [&](const TExpected& e) {
    SCOPED_TRACE(e.Word);
    ASSERT_EQ(Frame->ScanStatus(), e.Status);
    EXPECT_EQ(Frame->StatePanel()->text(), QString::fromLatin1(e.Word));
    EXPECT_EQ(Frame->StatePanel()->frameShadow(), e.Raised ? QFrame::Raised : QFrame::Sunken);
    EXPECT_EQ(Frame->CurrentViewer()->EmptyText(), QString::fromUtf8(e.Text));
    // The setting is switched off again below, so each check leaves the bar visible for the next
    // one. With it on, the bar shows only while there is a countdown, a scan or an abort to
    // follow.
    Frame->SetAutoHideStatusbar(true);
    EXPECT_EQ(Frame->StatusBar()->isVisible(), e.ShownWithAutoHide);
    Frame->SetAutoHideStatusbar(false);
    EXPECT_TRUE(Frame->StatusBar()->isVisible());
    EXPECT_EQ(DataModule->AbortAction->isEnabled(), e.Status == ssAutoScanCountdown || e.Status == ssScanning);
  };
  check(table[ssEmpty]);
  Frame->Engine().ScanOptions().SetAutoScan(true);
  // With automatic scanning on, waking the frame starts the countdown and not yet the scan, so the
  // gate is not touched here.
  Frame->WakeUp();
  check(table[ssAutoScanCountdown]);
  SaveScreenshot(Window.get(), QStringLiteral("TSourceIndexerFrame-countdown"));
  // Stopping the countdown leads back to the empty state and not to Aborted, because no scan had
  // begun.
  Frame->AbortScan();
  check(table[ssEmpty]);
  Frame->RefreshIndex();
  // The loop below polls with qWait(), which keeps the event loop running, and gives up after ten
  // seconds so that a worker that never arrives cannot hang the test.
  QElapsedTimer waited;
  waited.start();
  while (!gate.Reached() && waited.elapsed() < 10000) QTest::qWait(5);
  // One more turn of the event loop lets pending updates reach the status bar before it is
  // checked.
  QTest::qWait(20);
  check(table[ssScanning]);
  SaveScreenshot(Window.get(), QStringLiteral("TSourceIndexerFrame-scanning"));
  Frame->StatePanel()->setFocus();
  QTest::mouseClick(Frame->StatePanel(), Qt::LeftButton);  // a click aborts
  // The worker is still held at the gate and cannot react to the abort, which makes this passing
  // state last long enough to be checked.
  check(table[ssAborting]);
  gate.Open();
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  check(table[ssAborted]);
  // The worker calls this hook, so it is taken away only after the scan has ended.
  Host->BeforeRead = nullptr;
  Frame->RefreshIndex();
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  check(table[ssReady]);
}

TEST_F(IndexerFrame, TheErrorPanelsHintWithTwelveErrors) {
  // The number is padded to two digits, e00.pas to e11.pas, so that the names sort in numerical
  // order.
  for (int i = 0; i < 12; ++i) Dir.Write(QStringLiteral("e%1.pas").arg(i, 2, 10, QChar(u'0')), "x\n");
  Dir.Write("good.pas", "Fine\n");
  Host->BeforeRead = [](const QString& FileName) {
    // Only the last part of the path is tested, since the folder's own name is not under the
    // test's control. good.pas is read normally.
    if (FileName.section(u'/', -1).startsWith(u'e')) throw EKvToolsException("unreadable");
  };
  MakeScanned();
  const QStringList& errors = Frame->Engine().ScanErrors();
  ASSERT_EQ(errors.size(), 12);
  // The hint lists the first ten errors and then gives the total, 12, not the two left over.
  QString expected = QStringLiteral("@Scan errors|") + errors.mid(0, 10).join(u'\n') +
                     QStringLiteral("\nMore errors... total 12.");
  EXPECT_EQ(Frame->ErrorHint(), expected);
  EXPECT_EQ(Frame->ErrorPanel()->toolTip(), expected);
  EXPECT_EQ(DataModule->ShowErrorsAction->Hint(), expected);
  EXPECT_EQ(Frame->ErrorPanel()->frameShadow(), QFrame::Raised);
  EXPECT_FALSE(Frame->ErrorPanel()->pixmap().isNull());
  EXPECT_TRUE(DataModule->ShowErrorsAction->isVisible());
  // The error report lists them all.
  const QString file = Dir.File(QStringLiteral("errors.txt"));
  Frame->TextOutDialog().Destination = tdFile;
  Frame->TextOutDialog().FileName = file;
  // A click on the panel writes the report to the file preset above.
  QTest::mouseClick(Frame->ErrorPanel(), Qt::LeftButton);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(written.readAll()).remove(u'\r').split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  EXPECT_EQ(lines, errors);
}

TEST_F(IndexerFrame, TheEnablingOfTheCommandsDuringAScan) {
  WriteShared(2);
  // Gives the scan one error, so that there is something for ShowErrorsAction to show afterwards.
  Dir.Write("bad.pas", "x\n");
  TGate gate;
  Host->Type = siBorlandIDE;
  Host->BeforeRead = [&gate](const QString& FileName) {
    gate.Wait();
    if (FileName.endsWith(QStringLiteral("bad.pas"))) throw EKvToolsException("unreadable");
  };
  MakeFrame();
  // Set before the scan so that the search has a text to work with and the last checks can see
  // whether it survived.
  Frame->SearchEdit()->setEditText(QStringLiteral("Shared"));
  Frame->RefreshIndex();
  QElapsedTimer waited;
  waited.start();
  while (!gate.Reached() && waited.elapsed() < 10000) QTest::qWait(5);
  struct TRow {
    TAction* Action;
    bool DuringScan;
    bool AfterScan;
  };
  const TRow rows[] = {
      {DataModule->WordAtCursorAction, false, true}, {DataModule->RefreshAction, false, true},
      {DataModule->OptionsAction, false, true},      {DataModule->RefreshViewsAction, false, true},
      {DataModule->ShowErrorsAction, false, true},   {DataModule->SearchAction, false, true},
      {DataModule->AbortAction, true, false},
  };
  // Called directly, so the states are up to date here without waiting for the application to
  // refresh them.
  Frame->UpdateActions();
  for (const TRow& row : rows) EXPECT_EQ(row.Action->isEnabled(), row.DuringScan) << row.Action->objectName().toStdString();
  // A search asked for during the scan does nothing.
  Frame->ExecuteSearch();
  EXPECT_EQ(Frame->CurrentViewer()->MatchCount(), 0);
  gate.Open();
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  Frame->UpdateActions();
  for (const TRow& row : rows) EXPECT_EQ(row.Action->isEnabled(), row.AfterScan) << row.Action->objectName().toStdString();
  // The search text outlives the scan; the list of the box is emptied.
  EXPECT_EQ(Frame->SearchEdit()->currentText(), QStringLiteral("Shared"));
  EXPECT_EQ(Frame->SearchEdit()->count(), 0);
}

TEST_F(IndexerFrame, DestroyingTheFrameDuringAScanReturnsPromptly) {
  // Together with the pause of 2 ms per read, 200 files would take at least 400 ms one after
  // another, which leaves time to destroy the frame in the middle of the scan.
  for (int i = 0; i < 200; ++i) Dir.Write(QStringLiteral("m%1.pas").arg(i), "Alpha Beta Gamma\n");
  // Atomic because the worker counts while the test reads. The hook refers to this local, so no
  // read may happen after the test returns.
  std::atomic<int> reads{0};
  Host->BeforeRead = [&reads](const QString&) {
    ++reads;
    QThread::msleep(2);
  };
  MakeFrame();
  Frame->RefreshIndex();
  QElapsedTimer waited;
  waited.start();
  while (reads.load() == 0 && waited.elapsed() < 10000) QTest::qWait(1);
  QElapsedTimer timer;
  timer.start();
  // Destroying the frame has to stop the scan. The count below 200 shows that it was cut short and
  // not simply waited for.
  Frame.reset();
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_LT(reads.load(), 200);
}

TEST_F(IndexerFrame, TheGeneralOptionsFontReachesTheTrees) {
  MakeFrame();
  TJarnexOptions* options = JarnexOptions();
  // The options are global, so both values are kept and put back at the end; other tests would
  // otherwise run with a font of 24 points.
  const bool defaultFont = options->DefaultFont();
  const int size = options->FontSize();
  const int height = Frame->CurrentViewer()->NodeHeight();
  options->SetFontSize(24);
  options->SetDefaultFont(false);
  EXPECT_EQ(Frame->CurrentViewer()->font().pointSize(), 24);
  EXPECT_GT(Frame->CurrentViewer()->NodeHeight(), height);
  // A tab made after the change must take the font as well, not only those that were there.
  Frame->NewTab();
  EXPECT_EQ(Frame->CurrentViewer()->font().pointSize(), 24);
  // The size is still 24 at this point; the default font overrules it, and the row height returns
  // to the first value.
  options->SetDefaultFont(true);
  EXPECT_EQ(Frame->CurrentViewer()->NodeHeight(), height);
  options->SetFontSize(size);
  options->SetDefaultFont(defaultFont);
}

// --- screenshots ----------------------------------------------------------------------------

TEST_F(IndexerFrame, ScreenshotsOfTheResultsAndTheEmptyWindow) {
  // The files are written only after the first picture, so that one shows the window with no
  // index.
  MakeFrame();
  Frame->SetAutoHideStatusbar(false);
  SaveScreenshot(Window.get(), QStringLiteral("TSourceIndexerFrame-empty"));
  Dir.Write("Classes.pas",
            "unit Classes;\ninterface\ntype\n  TStream = class(TObject)\n  public\n"
            "    function CopyFrom(Source: TStream; Count: Int64): Int64;\n  end;\n"
            "  THandleStream = class(TStream)\n  end;\nimplementation\nend.\n");
  Dir.Write("Streams.pas", "unit Streams;\nuses Classes;\nvar S: TStream;\nbegin\n  S := TStream.Create;\nend.\n");
  Dir.Write("Other.pas", "unit Other;\nvar T: TStream;\nend.\n");
  Frame->RefreshIndex();
  ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
  Frame->SearchIdentifer(QStringLiteral("Classes"));
  Frame->NewTab();
  Frame->SearchIdentifer(QStringLiteral("TStream"));
  TSourceIndexerViewer* viewer = Frame->CurrentViewer();
  ASSERT_EQ(viewer->MatchCount(), 3);
  // TStream is found in three files, which therefore stay folded. One is opened by hand and
  // another selected, so the picture has both marked lines and a selected row.
  viewer->expand(viewer->Model()->index(0, 0));
  viewer->SelectNode(viewer->Model()->index(1, 0));
  SaveScreenshot(Window.get(), QStringLiteral("TSourceIndexerFrame-results"));
}

}  // namespace
}  // namespace kyx::test
