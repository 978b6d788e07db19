// The viewer's main window: the tree of paired declarations, the linked panes, navigation, the
// three modes and the commands, over fixture pairs in tests/data/diff.
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Diff/DiffAnalyzers.h"
#include "Diff/DiffModel.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Controls/KvShutters.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/AboutFrm.h"
#include "KvTarvo/CustDiffFrm.h"
#include "KvTarvo/DiffFrm.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/SelRefFrm.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/AppExceptions.h"
#include "KvTarvoTestSupport.h"
#include "World/ClassEx.h"
#include "World/FileUtil.h"
#include "World/IntLists32.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <memory>
#include <ostream>

using namespace kyx;
using namespace kyx::test;

namespace {

// The data field holds either a pointer to a part or a reserved number, so it is compared as an
// integer and never followed here. Zero marks a group. Whatever is neither zero nor one of the two
// reserved numbers is taken for a part.
QString DataKind(const TTreeNode* Node) {
  const auto data = reinterpret_cast<intptr_t>(Node->Data());
  if (data == cModuleNodeData) return QStringLiteral("module");
  if (data == cMessageNodeData) return QStringLiteral("message");
  if (data == 0) return QStringLiteral("group");
  return QStringLiteral("part");
}

// Writes the node before its children, so the lines read from top to bottom as a fully expanded
// tree does. A node on level 2 gets four blanks, which lets the tests check parentage by indent
// alone. Collapsed children are listed too, since the walk does not ask what is visible.
void DumpNode(const TTreeNode* Node, QStringList& Lines) {
  Lines << QString(Node->Level() * 2, u' ') +
               QStringLiteral("%1 image=%2 state=%3 %4")
                   .arg(Node->Text())
                   .arg(Node->ImageIndex())
                   .arg(Node->StateIndex())
                   .arg(DataKind(Node));
  for (int i = 0; i < Node->Count(); ++i) DumpNode(Node->Item(i), Lines);
}

// The tree, one node a line: indent, caption, image, state, kind of data.
QStringList TreeDump(TTreeViewEx* Tree) {
  QStringList lines;
  // The cast rests on this tree holding TTreeNode items at its top level. The level of such a node
  // must be 0 for the expected dumps to start without an indent.
  for (int i = 0; i < Tree->topLevelItemCount(); ++i) DumpNode(static_cast<TTreeNode*>(Tree->topLevelItem(i)), lines);
  return lines;
}

// Descends one caption per path step: "module/Classes/TShape" takes three rounds, the first over
// the top-level nodes. A caption that itself holds a slash cannot be reached, while
// "TOuter.TInner" is a single step because the dot does not split. Among equal captions the first
// sibling wins.
TTreeNode* FindNode(TTreeViewEx* Tree, const QString& Path) {
  const QStringList parts = Path.split(u'/');
  TTreeNode* node = nullptr;
  for (const QString& caption : parts) {
    TTreeNode* next = nullptr;
    const int count = node ? node->Count() : Tree->topLevelItemCount();
    for (int i = 0; i < count && !next; ++i) {
      auto* child = node ? node->Item(i) : static_cast<TTreeNode*>(Tree->topLevelItem(i));
      if (child->Text() == caption) next = child;
    }
    // One missing step ends the search with null, not with the deepest node found, so a caller
    // cannot mistake a parent for the node it asked for.
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

// The shown nodes whose caption the tree cuts: its column narrower than the node needs, or the
// node reaching past the tree's visible width.
QStringList CutNodes(TTreeViewEx* Tree) {
  QStringList cut;
  for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
    const QModelIndex index = Tree->indexFromItem(*it);
    const QRect rect = Tree->visualRect(index);
    if (!rect.isValid()) continue;  // under a collapsed node
    // The size hint is the width the caption wants, while the visual rectangle is what the column
    // leaves after the indent. Both are needed to tell a cut caption from a short one.
    const int needed = Tree->sizeHintForIndex(index).width();
    // The second test covers a column wider than the viewport. With x 40, a needed width of 180
    // and a viewport of 200 the node ends at 220 and counts as cut, even if its rectangle is 300
    // wide.
    if (rect.width() < needed || rect.x() + needed > Tree->viewport()->width())
      cut << QStringLiteral("%1 (%2 of %3, at %4 in %5)")
                 .arg((*it)->text(0))
                 .arg(rect.width())
                 .arg(needed)
                 .arg(rect.x())
                 .arg(Tree->viewport()->width());
  }
  return cut;
}

// Pane lines and display indexes as "index|text".
QStringList PaneLines(const TKvDifferenceViewer* Viewer) {
  QStringList lines;
  const QStringList text = Viewer->toPlainText().split(u'\n');
  // An empty document still has one block and splits into one empty string. Without this test an
  // empty pane would report one line. The negative line object tells it from a pane that really
  // shows a single blank line, whose index is 0 or more.
  if (Viewer->document()->blockCount() == 1 && text.value(0).isEmpty() && Viewer->LineObject(1) < 0) return lines;
  // LineObject counts lines from 1 and the split text from 0, hence the shift. An unchanged first
  // line "unit A;" comes out as "0|unit A;".
  for (int i = 0; i < text.size(); ++i) lines << QStringLiteral("%1|%2").arg(Viewer->LineObject(i + 1)).arg(text[i]);
  return lines;
}

// What a pair of texts gives under the line engine of Form with the display mapping.
std::pair<QStringList, QStringList> Expected(TDifferenceForm& Form, const TStrings& Left, const TStrings& Right) {
  // A second engine, independent of the one in the form, computes what the panes should show. The
  // tests then check the way from the texts to the panes and need no hand-written line lists.
  TStringsDifference engine;
  TStringsDifferenceSettings settings;
  // The settings are copied from the form before Compute, so that options such as ignoring case
  // affect the expectation exactly as they affect the form. With default settings the two could
  // disagree over lines that differ in case alone.
  Form.Difference()->GetSettings(settings);
  engine.SetSettings(settings);
  engine.SetLeft(Left);
  engine.SetRight(Right);
  engine.Compute();
  std::pair<QStringList, QStringList> result;
  for (int side = 0; side < 2; ++side) {
    const TStringList& output = side == 0 ? engine.LeftResult() : engine.RightResult();
    QStringList& lines = side == 0 ? result.first : result.second;
    // Each result line carries its kind in the object slot beside the text. Translating it with
    // DiffDisplayIndex gives the same "index|text" form as PaneLines, so the two lists can be
    // compared directly.
    for (int i = 0; i < output.Count(); ++i)
      lines << QStringLiteral("%1|%2").arg(DiffDisplayIndex(ObjectAsDiffLineKind(output.Objects(i)))).arg(output.Get(i));
  }
  return result;
}

// Gives each test a fresh window on top of process-wide state: the language mode, the parser, the
// option pages, the preferences and the clipboard service. What SetUp changes there has to be
// undone in TearDown, or the next test would start from the leftovers of this one.
class DifferenceFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The language mode is global, so its value is kept before being overwritten and put back as
    // the last step of TearDown.
    FSavedMode = DelphiLanguageMode.load();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeParser();
    FinalizeKvDiffViewers();
    InitializeDiffOptionPages();
    // The images, the parser and the option pages are set up before the form is constructed, and
    // TearDown releases them after it. Keep this nesting when adding a step.
    FImages = std::make_unique<TImagesDM>();
    SetClipboardService(nullptr);
    Form = std::make_unique<TDifferenceForm>();
    // A fixed size keeps the screenshots and the width-dependent checks from depending on a
    // default window size.
    Form->resize(943, 593);
  }
  void TearDown() override {
    // The form is destroyed by hand because the fixture's members live on until after TearDown.
    // Left to its destructor, the form would outlast the parser, the option pages and the
    // preferences released below.
    Form.reset();
    FImages.reset();
    FinalizeDiffOptionPages();
    FinalizeKvDiffViewers();
    FinalizeParser();
    FreePreferences();
    DelphiLanguageMode.store(FSavedMode);
  }

  // The assertion leaves this helper alone, not the calling test, so a wrong path is reported here
  // and the test goes on with the old selection.
  void Select(const QString& Path) {
    TTreeNode* node = FindNode(Form->TreeView(), Path);
    ASSERT_NE(node, nullptr) << Path.toStdString();
    // Clearing first means that choosing the node already selected still counts as a change of
    // selection. Tests that select the module again depend on that.
    Form->TreeView()->clearSelection();
    Form->TreeView()->setCurrentItem(node);
    Form->TreeView()->SetSelected(node);
  }
  TAction* Action(const char* Name) { return Form->Action(QString::fromLatin1(Name)); }
  // Shown and active, so that the window's shortcuts reach its actions.
  void ShowActive() {
    Form->show();
    QApplication::setActiveWindow(Form.get());
    Form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }

  // Members are destroyed in reverse order of declaration, which would free FImages before Form.
  // TearDown therefore resets them explicitly in the order needed, form first.
  std::unique_ptr<TDifferenceForm> Form;
  std::unique_ptr<TImagesDM> FImages;
  TDelphiLanguageMode FSavedMode{};
};

}  // namespace

// --- free functions ---------------------------------------------------------------------------

TEST(DifferenceFormFunctions, KindMappingAndBlockStarts) {
  // These indexes are the numbers in front of the bar in the PaneLines output, so the literal
  // "0|", "1", "2" and "4" in later tests rest on this mapping. Deleted is 3 and inserted is 2.
  EXPECT_EQ(DiffDisplayIndex(lkEqual), 0);
  EXPECT_EQ(DiffDisplayIndex(lkChanged), 1);
  EXPECT_EQ(DiffDisplayIndex(lkDeleted), 3);
  EXPECT_EQ(DiffDisplayIndex(lkInserted), 2);
  EXPECT_EQ(DiffDisplayIndex(lkFiller), 4);

  // A block starts where a line is not equal (0) and its kind differs from that of the line
  // before. In 0,1,1,0,2,2,3 this holds at 1 (0 to 1), at 4 (0 to 2) and at 6 (2 to 3). Two kinds
  // that touch are thus two blocks, and a difference on the very first line starts a block at 0.
  struct Case {
    std::vector<int> Kinds;
    std::vector<int> Starts;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0}, {}},
      {{1, 0, 0}, {0}},
      {{0, 1, 1, 0, 2, 2, 3}, {1, 4, 6}},
      {{0, 3, 4, 4, 0}, {1, 2}},
      {{2, 2, 2}, {0}},
  };
  for (const Case& c : cases) {
    TIntList starts;
    starts.SetSorted(true);
    // 99 occurs in no expected list, so a collector that appended to the list instead of replacing
    // its content would fail in each case, including the one with no lines.
    starts.Add(99);  // emptied first
    CollectDiffStarts(c.Kinds, starts);
    std::vector<int> got;
    for (int i = 0; i < starts.Count(); ++i) got.push_back(starts[i]);
    EXPECT_EQ(got, c.Starts);
  }
}

TEST(DifferenceFormFunctions, NavigationPositionsFromTheCaretLine) {
  TIntList starts;
  for (int v : {3, 10, 20}) starts.Add(v);
  struct Case {
    const char* What;
    int Caret;
    int Previous;
    int Next;
  } cases[] = {
      {"before the first block", 0, -1, 0},
      {"on the first block start", 3, -1, 1},
      {"inside the first block", 5, 0, 1},
      {"on a middle block start", 10, 0, 2},
      {"on the last block start", 20, 1, -1},
      {"after the last block", 30, 2, -1},
  };
  for (const Case& c : cases) {
    // 7 is no possible answer for three starts, so a result that the function forgot to set would
    // show up.
    int previous = 7;
    int next = 7;
    DiffNavigationPositions(starts, c.Caret, previous, next);
    EXPECT_EQ(previous, c.Previous) << c.What;
    EXPECT_EQ(next, c.Next) << c.What;
  }
  // With no blocks both directions must report none. The variables start at 0 here, which would
  // otherwise look like a valid first position.
  TIntList none;
  int previous = 0;
  int next = 0;
  DiffNavigationPositions(none, 0, previous, next);
  EXPECT_EQ(previous, -1);
  EXPECT_EQ(next, -1);
}

// One item has to come from each part. The left of the first part with the right of the second is
// preferred. When either of those is missing, the crossed pair is taken: without L1 the answer is
// c and b, the left of P2 and the right of P1.
TEST(DifferenceFormFunctions, SideChoiceOfTwoParts) {
  // Made-up addresses that serve as distinct labels. They work as long as the choice compares and
  // copies pointers and does not look into the items.
  TCodeItem* const a = reinterpret_cast<TCodeItem*>(0x10);  // P1 left
  TCodeItem* const b = reinterpret_cast<TCodeItem*>(0x20);  // P1 right
  TCodeItem* const c = reinterpret_cast<TCodeItem*>(0x30);  // P2 left
  TCodeItem* const d = reinterpret_cast<TCodeItem*>(0x40);  // P2 right
  struct Case {
    const char* What;
    TCodeItem *L1, *R1, *L2, *R2, *Left, *Right;
  } cases[] = {
      {"P1 without left item", nullptr, b, c, d, c, b},
      {"P1 without right item", a, nullptr, c, d, a, d},
      {"P2 without left item", a, b, nullptr, d, a, d},
      {"P2 left only", a, b, c, nullptr, c, b},
      {"both complete", a, b, c, d, a, d},
  };
  for (const Case& k : cases) {
    TCodeItem* left = nullptr;
    TCodeItem* right = nullptr;
    ChooseEntityPair(k.L1, k.R1, k.L2, k.R2, left, right);
    EXPECT_EQ(left, k.Left) << k.What;
    EXPECT_EQ(right, k.Right) << k.What;
  }
}

// --- structured runs ---------------------------------------------------------------------------

TEST_F(DifferenceFormTest, StructuredRunOfIdenticalFiles) {
  // By default identical classes are listed but their identical members are not, which is why
  // TOuter and TShape have no children below. State 1 stands on the identical nodes, while groups
  // carry -1 because they have no verdict of their own.
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("Identical.pas")));
  const QStringList expected{
      QStringLiteral("module image=0 state=1 module"),
      QStringLiteral("  Classes image=2 state=-1 group"),
      QStringLiteral("    TOuter image=3 state=1 part"),
      QStringLiteral("    TOuter.TInner image=3 state=1 part"),
      QStringLiteral("    TShape image=3 state=1 part"),
      QStringLiteral("  Delegates image=15 state=-1 group"),
      QStringLiteral("  modified procedures image=16 state=-1 group"),
  };
  EXPECT_EQ(TreeDump(Form->TreeView()), expected);

  DiffOptions()->SetShowIdenticalClasses(false);  // refreshes
  // Hiding identical classes takes out entries 2 to 4, the three classes. The group nodes stay
  // although nothing is left under them.
  EXPECT_EQ(TreeDump(Form->TreeView()), (QStringList{expected[0], expected[1], expected[5], expected[6]}));

  // The class option is still off here. Area is nevertheless expected at six blanks, level 3, so a
  // shown member brings its class back into the tree.
  DiffOptions()->SetShowIdenticalMembers(true);
  const QStringList all = TreeDump(Form->TreeView());
  EXPECT_TRUE(all.contains(QStringLiteral("      Area image=11 state=1 part"))) << all.join(u'\n').toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("    TNotify image=15 state=1 part")));
  EXPECT_TRUE(all.contains(QStringLiteral("    MakeShape image=16 state=1 part")));
}

// The module compares the whole text of both units, so a comment that belongs to no class still
// marks it as changed (state 2).
TEST_F(DifferenceFormTest, CommentOutsideClassesChangesTheModuleOnly) {
  Form->Run(vmStructured, DiffFixture(QStringLiteral("UnitCommentA.pas")), DiffFixture(QStringLiteral("UnitCommentB.pas")));
  const QStringList dump = TreeDump(Form->TreeView());
  ASSERT_FALSE(dump.isEmpty());
  EXPECT_EQ(dump[0], QStringLiteral("module image=0 state=2 module"));
  Select(QStringLiteral("module"));
  int changed = 0;
  // "0|" is the prefix of an equal line, so this counts the lines of the left pane that differ in
  // some way, fillers included. The check below wants exactly one.
  for (const QString& line : PaneLines(Form->LeftViewer())) changed += line.startsWith(u"0|") ? 0 : 1;
  EXPECT_EQ(changed, 1) << PaneLines(Form->LeftViewer()).join(u'\n').toStdString();
  const auto expected = Expected(*Form, Form->Analyzer().LeftText(), Form->Analyzer().RightText());
  EXPECT_EQ(PaneLines(Form->LeftViewer()), expected.first);
  EXPECT_EQ(PaneLines(Form->RightViewer()), expected.second);
}

// Walks the whole tree by selecting node after node, so it covers the path from a selection to the
// panes for each part, not just for one chosen member.
TEST_F(DifferenceFormTest, EveryMemberNodeShowsItsPartAlignedAndGroupsShowNothing) {
  DiffOptions()->SetShowIdenticalMembers(true);
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  int checked = 0;
  // The lambda calls itself, which needs a named type: a variable declared auto could not be used
  // inside its own initializer. It captures itself by reference, so it must not outlive this test.
  std::function<void(TTreeNode*)> visit = [&](TTreeNode* Node) {
    // A positive value is taken as a pointer to a part. This relies on the reserved numbers for
    // the module and message nodes not being positive; otherwise the cast would turn a tag into a
    // pointer.
    auto* part = reinterpret_cast<intptr_t>(Node->Data()) > 0 ? static_cast<TDiffPart*>(Node->Data()) : nullptr;
    Form->TreeView()->clearSelection();
    Form->TreeView()->setCurrentItem(Node);
    Form->TreeView()->SetSelected(Node);
    if (part) {
      TStringList left;
      TStringList right;
      // A member may exist on one side only. Its list then stays empty, and the engine fills the
      // gap so that both panes keep the same number of lines.
      if (part->Left()) part->WriteLeft(left);
      if (part->Right()) part->WriteRight(right);
      const auto expected = Expected(*Form, left, right);
      EXPECT_EQ(PaneLines(Form->LeftViewer()), expected.first) << Node->Text().toStdString();
      EXPECT_EQ(PaneLines(Form->RightViewer()), expected.second) << Node->Text().toStdString();
      ++checked;
    } else if (DataKind(Node) == QStringLiteral("group")) {
      EXPECT_TRUE(PaneLines(Form->LeftViewer()).isEmpty()) << Node->Text().toStdString();
      EXPECT_TRUE(PaneLines(Form->RightViewer()).isEmpty());
    }
    // The children follow after the checks on their parent, because visiting a child moves the
    // selection and thereby replaces the content of the panes.
    for (int i = 0; i < Node->Count(); ++i) visit(Node->Item(i));
  };
  visit(FindNode(Form->TreeView(), QStringLiteral("module")));
  // Guards against passing with nothing compared: if the tree lost its parts, the loop would run
  // without a single check on the panes.
  EXPECT_GE(checked, 8);
}

TEST_F(DifferenceFormTest, ScreenshotOfAChangedMember) {
  Form->show();
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  Select(QStringLiteral("module/Classes/TShape/Draw"));
  QStringList kinds;
  // Taking the text before the first bar leaves the kind alone, even when the source line contains
  // a bar itself.
  for (const QString& line : PaneLines(Form->LeftViewer())) kinds << line.section(u'|', 0, 0);
  EXPECT_TRUE(kinds.contains(QStringLiteral("1")));
  EXPECT_TRUE(kinds.contains(QStringLiteral("4")));  // the fillers facing inserted lines
  QStringList rightKinds;
  for (const QString& line : PaneLines(Form->RightViewer())) rightKinds << line.section(u'|', 0, 0);
  // Inserted lines have no counterpart on the left, so kind 2 is looked for on the right and the
  // fillers (4) facing them on the left.
  EXPECT_TRUE(rightKinds.contains(QStringLiteral("2")));
  SaveScreenshot(Form->MainWindow(), QStringLiteral("TDifferenceForm-structured"));
}

// --- file mode ------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, FileModeKeepsThePanesWhenTheModuleIsSelectedAgain) {
  Form->show();
  Form->Run(vmFile, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  // File mode parses no declarations, so the module node stands alone and has no state image (-1).
  // The language label says plain text even though both files are Pascal sources.
  EXPECT_EQ(TreeDump(Form->TreeView()), QStringList{QStringLiteral("module image=0 state=-1 module")});
  EXPECT_EQ(Form->LanguageModeLbl()->text(), QStringLiteral("Language: Plain text"));
  const QStringList before = PaneLines(Form->LeftViewer());
  TStringList left;
  TStringList right;
  // The files are read again here, apart from the form, so the expectation does not lean on the
  // lines the form has loaded.
  LoadStringsFromFile(left, DiffFixture(QStringLiteral("Base.pas")));
  LoadStringsFromFile(right, DiffFixture(QStringLiteral("DrawEdited.pas")));
  EXPECT_EQ(before, Expected(*Form, left, right).first);
  // Dropping the selection and choosing the module again runs the selection handling a second
  // time. In structured mode that fills the panes from the selected node; in file mode it has to
  // leave the line comparison standing.
  Form->TreeView()->clearSelection();
  Select(QStringLiteral("module"));
  EXPECT_EQ(PaneLines(Form->LeftViewer()), before);
  SaveScreenshot(Form->MainWindow(), QStringLiteral("TDifferenceForm-file"));
}

// --- navigation -------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, NextDifferenceStopsAtTheLastAndF7DoesTheSame) {
  ShowActive();
  Form->Run(vmFile, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  // A reference to the list kept by the form, not a copy, so it would follow any new run. The
  // assertion below protects the access to starts[1].
  const TIntList& starts = Form->DiffStarts();
  ASSERT_GE(starts.Count(), 2);
  // Showing moved to the first block.
  EXPECT_EQ(Form->LeftViewer()->CaretY(), starts[0] + 1);
  // The caret stands on the first block and the search looks strictly before it, so there is
  // nothing to go back to.
  EXPECT_FALSE(Action("actPrevDiff")->isEnabled());
  // The shortcuts are sent as key presses to the pane, so this also checks that the editor does
  // not swallow F7 or Ctrl+Down before the window's actions see them.
  Form->LeftViewer()->setFocus();
  QTest::keyClick(Form->LeftViewer(), Qt::Key_F7);
  EXPECT_EQ(Form->LeftViewer()->CaretY(), starts[1] + 1);
  // Moving the caret in the left pane scrolls the right one along, so both show the same rows side
  // by side.
  EXPECT_EQ(Form->RightViewer()->TopLine(), Form->LeftViewer()->TopLine());
  QTest::keyClick(Form->LeftViewer(), Qt::Key_F7, Qt::ShiftModifier);
  EXPECT_EQ(Form->LeftViewer()->CaretY(), starts[0] + 1);
  // The caret is back on block 0, so one step fewer than there are blocks reaches the last one:
  // with four blocks, three presses.
  for (int i = 1; i < starts.Count(); ++i) QTest::keyClick(Form->LeftViewer(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Form->LeftViewer()->CaretY(), starts[starts.Count() - 1] + 1);
  EXPECT_FALSE(Action("actNextDiff")->isEnabled());
  EXPECT_TRUE(Action("actPrevDiff")->isEnabled());
  // Called directly, since the disabled action would not get this far. With no next block the
  // caret must stay where it is and not wrap round to the first.
  Form->GotoNextDifference();
  EXPECT_EQ(Form->LeftViewer()->CaretY(), starts[starts.Count() - 1] + 1);
}

TEST_F(DifferenceFormTest, AFirstBlockOnLineOneIsPassedOver) {
  TempDir dir;
  const QString left = dir.Write(QStringLiteral("a.txt"), "one\ntwo\nthree\nfour\nfive\nsix\n");
  const QString right = dir.Write(QStringLiteral("b.txt"), "ONE!\ntwo\nthree\nfour\nfive\nsix changed\n");
  Form->Run(vmFile, left, right);
  ASSERT_EQ(Form->DiffStarts().Count(), 2);
  EXPECT_EQ(Form->DiffStarts()[0], 0);
  EXPECT_EQ(Form->LeftViewer()->CaretY(), Form->DiffStarts()[1] + 1);
}

// --- scroll link ------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, ScrollLinkFollowsWithoutEchoing) {
  Form->show();
  TempDir dir;
  QByteArray left;
  QByteArray right;
  // Enough lines to make row 120 a reachable top line. The left lines are some 200 characters
  // longer than the right ones, so only the left pane can scroll far sideways.
  for (int i = 0; i < 300; ++i) {
    left += QByteArray("line ") + QByteArray::number(i) + QByteArray(200, 'x') + '\n';
    right += QByteArray("line ") + QByteArray::number(i) + '\n';
  }
  Form->Run(vmFile, dir.Write(QStringLiteral("l.txt"), left), dir.Write(QStringLiteral("r.txt"), right));
  Form->LeftViewer()->SetTopLine(120);
  // Lets pending events run before looking at the other pane, so that a late scroll back to the
  // first pane would also be noticed.
  QApplication::processEvents();
  EXPECT_EQ(Form->RightViewer()->TopLine(), 120);
  Form->LeftViewer()->SetLeftChar(150);
  QApplication::processEvents();
  // The right pane clamps to its short lines; the left pane stays where it was put.
  EXPECT_LT(Form->RightViewer()->LeftChar(), 150);
  // If the right pane sent its clamped position back, the left pane would be pulled below 150.
  // That makes this the check on echoing, while the line before shows that the clamp really took
  // place.
  EXPECT_EQ(Form->LeftViewer()->LeftChar(), 150);
}

// --- class mode -------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, SwitchingToClassModeAsksForClasses) {
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  // No entities have been chosen yet, so the tree holds a single prompt node instead of a result.
  // Its data is zero, and the dump lists it as a group.
  Form->SetMode(vmClass);
  EXPECT_EQ(TreeDump(Form->TreeView()),
            QStringList{QStringLiteral("Please, select classes to compare image=2 state=-1 group")});
  EXPECT_EQ(Form->LeftClassLbl()->text(), QStringLiteral("Select classes and Refresh (F5)"));
  EXPECT_EQ(Form->RightClassLbl()->text(), QStringLiteral("Select classes and Refresh (F5)"));
  EXPECT_TRUE(Action("actClassDiff")->isChecked());
  // Leaving class mode has to clear the prompts from the labels as well, since they make sense in
  // that mode only.
  Form->SetMode(vmStructured);
  EXPECT_TRUE(Form->LeftClassLbl()->text().isEmpty());
}

TEST_F(DifferenceFormTest, TwoMembersOfDifferentClassesAreCompared) {
  ShowActive();
  // Shows the members whether or not they changed, so that both nodes looked up below exist in the
  // tree.
  DiffOptions()->SetShowIdenticalMembers(true);
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  TTreeNode* run = FindNode(Form->TreeView(), QStringLiteral("module/Classes/TOuter.TInner/Run"));
  TTreeNode* go = FindNode(Form->TreeView(), QStringLiteral("module/Classes/TOuter/Go"));
  ASSERT_TRUE(run && go);
  Form->TreeView()->clearSelection();
  Form->TreeView()->setCurrentItem(run);
  run->setSelected(true);
  go->setSelected(true);  // a different parent: Ctrl selection keeps siblings only
  EXPECT_EQ(Form->TreeView()->SelectionCount(), 1);
  // Select both directly, as the dialog-free command path takes any two selected nodes.
  {
    // With the tree's signals blocked, the rule that trims a selection to siblings is not applied
    // and the second node stays selected. The block ends the suspension before anything else
    // touches the tree.
    const QSignalBlocker blocker(Form->TreeView());
    go->setSelected(true);
  }
  ASSERT_EQ(Form->TreeView()->SelectionCount(), 2);
  // The form was not told of the silent selection, so the enabled state of its actions has to be
  // brought up to date by hand before the shortcut can work.
  Form->UpdateActions();
  EXPECT_TRUE(Action("actSelectDiffEntities")->isEnabled());
  TExceptionRecorder errors;
  Form->TreeView()->setFocus();
  QTest::keyClick(Form->TreeView(), Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
  EXPECT_EQ(Form->Mode(), vmClass);
  const QStringList dump = TreeDump(Form->TreeView());
  // Two lines are expected: the pair itself and the one member below it. The assertion must stop
  // the test here, because the code below reaches for the first child of the first node.
  ASSERT_EQ(dump.size(), 2) << dump.join(u'\n').toStdString();
  EXPECT_TRUE(dump[0].contains(QStringLiteral(" image=2 state=2 part"))) << dump[0].toStdString();
  TTreeNode* member = static_cast<TTreeNode*>(Form->TreeView()->topLevelItem(0))->Item(0);
  // After the comparison the member is the selected node, not the class above it, so the panes
  // show the two methods that were asked for.
  EXPECT_EQ(Form->TreeView()->Selected(), member);
  SaveScreenshot(Form->MainWindow(), QStringLiteral("TDifferenceForm-class"));
}

// Each refusal must raise one message and leave both the mode and the tree as they were. The
// checks on the selection therefore have to come before the switch to class mode.
TEST_F(DifferenceFormTest, EntityCommandsRefuseAndChangeNothing) {
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("Visibility.pas")));
  const QStringList before = TreeDump(Form->TreeView());
  TExceptionRecorder errors;
  // A lone group passes the count but cannot be compared, which gives the first message. No node
  // and three nodes both fail on the count and share the second message.
  struct Case {
    QStringList Paths;
    QString Message;
  } cases[] = {
      {{QStringLiteral("module/Classes")}, QStringLiteral("cannot compare these entities")},
      {{}, QStringLiteral("Operation requires two entities to be selected")},
      {{QStringLiteral("module/Classes/TOuter"), QStringLiteral("module/Classes/TOuter.TInner"),
        QStringLiteral("module/Classes/TShape")},
       QStringLiteral("Operation requires two entities to be selected")},
  };
  for (const Case& c : cases) {
    errors.Messages.clear();
    Form->TreeView()->clearSelection();
    {
      // Blocked so that the nodes stay selected exactly as listed, without the tree's own
      // selection rule stepping in.
      const QSignalBlocker blocker(Form->TreeView());
      for (const QString& path : c.Paths) FindNode(Form->TreeView(), path)->setSelected(true);
    }
    Form->UpdateActions();
    // The action looks at the number of nodes only. It is enabled for the single group too, and
    // the command itself has to turn that node down.
    EXPECT_EQ(Action("actSelectDiffEntities")->isEnabled(), c.Paths.size() == 1 || c.Paths.size() == 2);
    // The call is made even where the action is disabled. GuardedCall hands the exception to the
    // recorder, so the test can compare the message text.
    GuardedCall([&] { Form->CompareSelectedEntities(); });
    EXPECT_EQ(errors.Messages, QStringList{c.Message});
    EXPECT_EQ(Form->Mode(), vmStructured);
    EXPECT_EQ(TreeDump(Form->TreeView()), before);
  }
  errors.Messages.clear();
  // Two entities are given as arguments here, bypassing the selection. A missing right side is
  // refused with a message of its own.
  GuardedCall([&] { Form->CompareEntities(Form->Analyzer().Classes(0)->Left(), nullptr); });
  EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Requires an entity from each file")});
  EXPECT_EQ(TreeDump(Form->TreeView()), before);
}

// --- copying ------------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, CopyNamesAndFullNames) {
  ShowActive();
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  Select(QStringLiteral("module/Classes/TShape/Draw"));
  Action("actCopyFullName")->trigger();
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("TShape.Draw"));
  {
    const QSignalBlocker blocker(Form->TreeView());
    // TShape joins Draw, which is still selected. Blocking the signals keeps the mixed selection
    // of a class and its own member from being trimmed.
    FindNode(Form->TreeView(), QStringLiteral("module/Classes/TShape"))->setSelected(true);
  }
  Form->UpdateActions();
  Action("actCopyName")->trigger();
  // One name a line: two parts after the split mean one line break between the names and none at
  // the end.
  EXPECT_EQ(Clipboard().GetText().split(u'\n').size(), 2);

  TExceptionRecorder errors;
  Form->TreeView()->clearSelection();
  // A known text is put in first, so the last check of this section can prove that the refused
  // copy left the clipboard alone.
  Clipboard().SetText(QStringLiteral("kept"));
  Form->UpdateActions();
  EXPECT_FALSE(Action("actCopyFullName")->isEnabled());
  GuardedCall([&] { Form->CopyFullNames(); });
  EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Nothing selected to copy")});
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("kept"));

  // Ctrl+C: the name from the tree, the selected text from a pane.
  Select(QStringLiteral("module/Classes/TShape/Draw"));
  Form->TreeView()->setFocus();
  // The same shortcut does different work depending on the focus, so the focus is set before each
  // key press. From the tree it gives the short name "Draw", not "TShape.Draw".
  QTest::keyClick(Form->TreeView(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard().GetText(), QStringLiteral("Draw"));
  Form->LeftViewer()->setFocus();
  QTest::keyClick(Form->LeftViewer(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Form->LeftViewer(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(Clipboard().GetText().contains(QStringLiteral("procedure"))) << Clipboard().GetText().toStdString();
}

// --- busy state and loading --------------------------------------------------------------------------

TEST_F(DifferenceFormTest, BusyAndLoading) {
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  EXPECT_NE(Form->TreeView()->Selected(), nullptr);  // EndBusy selected the first node
  // While the form is busy, a change of selection must not reload the panes. Clearing comes before
  // the snapshot, so any effect of the clearing is already part of it.
  Form->BeginBusy();
  Form->TreeView()->clearSelection();
  const QStringList shown = PaneLines(Form->LeftViewer());
  Select(QStringLiteral("module/Classes/TShape/Draw"));
  EXPECT_EQ(PaneLines(Form->LeftViewer()), shown);
  Form->TreeView()->clearSelection();
  // The selection is empty at this point, and leaving the busy state fills it with the first node.
  // Without the clearing above, Draw would still be selected and this rule would not be tested.
  Form->EndBusy();
  EXPECT_EQ(Form->TreeView()->Selected(), Form->TreeView()->Items().GetFirstNode());

  // A file deleted after a run keeps the lines loaded before.
  TempDir dir;
  const QString left = dir.Write(QStringLiteral("a.txt"), "one\ntwo\n");
  const QString right = dir.Write(QStringLiteral("b.txt"), "one\nzwei\n");
  Form->Run(vmFile, left, right);
  const QStringList before = PaneLines(Form->RightViewer());
  // The refresh cannot read the right file any more. It falls back on the lines from the run
  // before, which is why the snapshot is taken before the removal.
  QFile::remove(right);
  Form->Refresh();
  EXPECT_EQ(PaneLines(Form->RightViewer()), before);

  // An empty name ends the run silently.
  EXPECT_THROW(Form->Run(vmFile, left, QString()), EAbort);
  TExceptionRecorder errors;
  GuardedCall([&] { Form->Run(vmFile, left, QString()); });
  // Nothing recorded or the plain abort text are both accepted. A message complaining about the
  // empty name would fail.
  EXPECT_TRUE(errors.Messages.isEmpty() || errors.Messages == QStringList{QStringLiteral("Operation aborted")});
}

// --- shell ------------------------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, OpenInIDEHandsOnlyPlainDocumentsToTheShell) {
  TempDir dir;
  const QString pas = dir.Write(QStringLiteral("a.pas"), "unit a;\n");
  const QString script = dir.Write(QStringLiteral("run.sh"), "#!/bin/sh\n");
  // The execute permission is set on purpose: the script has to be refused by the command, not
  // merely for lack of a permission. The launcher file, by contrast, gets no execute permission
  // and must be refused as well.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString launcher = dir.Write(QStringLiteral("x.desktop"), "[Desktop Entry]\n");
  TShellOpenRecorder shell;
  TExceptionRecorder errors;
  for (const QString& name : {pas, script, launcher}) {
    // The right side stays the same plain document, so the outcome of the action depends on the
    // left name alone.
    Form->SetFileNames(name, pas);
    Action("actOpenLeft")->trigger();
  }
  EXPECT_EQ(shell.Targets(), QStringList{pas});
  // One message for the script and one for the launcher. The refusals are reported to the user and
  // not passed over in silence.
  EXPECT_EQ(errors.Messages.size(), 2);
  // A folder is turned down by the same rule, although it is neither a script nor a launcher.
  EXPECT_FALSE(IsSafeToShellOpen(dir.Path()));

  errors.Messages.clear();
  // The folder exists but holds no manual, so the command has to find out for itself that the file
  // is missing. The setting is static and outlives this form, hence the reset to empty further
  // down.
  TDifferenceForm::SetManualFolder(dir.Path());
  Action("actUserManual")->trigger();
  EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("The specified file was not found.")});
  TDifferenceForm::SetManualFolder({});
  // Still the one target from before: the missing manual was not handed to the shell.
  EXPECT_EQ(shell.Targets().size(), 1);
}

// --- message node, groups and member order ---------------------------------------------------------

TEST_F(DifferenceFormTest, MessageNodeShowsTheMostSevereLevel) {
  TempDir dir;
  const QString clean = dir.Write(QStringLiteral("clean.pas"), "unit B;\ninterface\nimplementation\nend.\n");
  const QString broken = dir.Write(
      QStringLiteral("broken.pas"),
      "unit B;\ninterface\ntype\n  TBad = class\n    property Count: Integer read ;\n  end;\nimplementation\nend.\n");
  // Overloads whose signatures differ on both sides cannot be told apart: a hint to both sides.
  const char* overloads =
      "unit O;\ninterface\ntype\n  TShape = class\n    procedure Draw(%1); overload;\n"
      "    procedure Draw(%2); overload;\n  end;\nimplementation\nprocedure TShape.Draw(%1);\nbegin\nend;\n"
      "procedure TShape.Draw(%2);\nbegin\nend;\nend.\n";
  const QString overloadsLeft = dir.Write(
      QStringLiteral("ol.pas"),
      QString::fromLatin1(overloads).arg(QStringLiteral("Canvas: TObject"), QStringLiteral("Canvas: TObject; X: Integer")).toUtf8());
  const QString overloadsRight = dir.Write(
      QStringLiteral("or.pas"),
      QString::fromLatin1(overloads).arg(QStringLiteral("A: Integer"), QStringLiteral("B: string")).toUtf8());
  struct Case {
    const char* What;
    QString Left;
    QString Right;
    // The exact dump line expected right under the module. Its first word, such as "Errors", also
    // serves as the last step of the path used to select the node. States 5 and 7 are the two
    // severities checked here.
    QString MessageLine;
  } cases[] = {
      {"a parse error on the left", broken, clean, QStringLiteral("  Errors image=-1 state=5 message")},
      {"overloads that cannot be matched", overloadsLeft, overloadsRight,
       QStringLiteral("  Hints image=-1 state=7 message")},
  };
  for (const Case& c : cases) {
    Form->Run(vmStructured, c.Left, c.Right);
    const QStringList dump = TreeDump(Form->TreeView());
    ASSERT_GE(dump.size(), 2) << c.What;
    // Index 1 means that the message node is the first child of the module, ahead of the Classes
    // group.
    EXPECT_EQ(dump[1], c.MessageLine) << c.What << "\n" << dump.join(u'\n').toStdString();
    // The message node shows the two message lists.
    Select(QStringLiteral("module/") + c.MessageLine.trimmed().section(u' ', 0, 0));
    // The messages of the two sides go through the same line comparison as source text. A side
    // without messages is padded with fillers facing those of the other.
    const auto expected = Expected(*Form, Form->Analyzer().LeftMessages(), Form->Analyzer().RightMessages());
    EXPECT_EQ(PaneLines(Form->LeftViewer()), expected.first) << c.What;
    EXPECT_EQ(PaneLines(Form->RightViewer()), expected.second) << c.What;
    // Two empty lists would match each other, so this makes sure that there were messages to
    // compare.
    EXPECT_FALSE(expected.first.isEmpty()) << c.What;
  }
  // Clean parses give no message node.
  Form->Run(vmStructured, clean, clean);
  // A unit without delegates or procedures gets no groups for them, while Classes is there even
  // when empty. With identical files that do contain such declarations, the groups remain.
  EXPECT_EQ(TreeDump(Form->TreeView()).join(u'\n'),
            QStringLiteral("module image=0 state=1 module\n  Classes image=2 state=-1 group"));
}

TEST_F(DifferenceFormTest, ChangedDelegatesAndProceduresShowWhileIdenticalOnesHide) {
  TempDir dir;
  // %1 changes the result type of TTwo and %2 the body of Changed, while TOne and Same read alike
  // on both sides. Each group thus has one changed and one identical entry.
  const char* unit =
      "unit G;\ninterface\ntype\n  TOne = procedure(A: Integer);\n  TTwo = function: %1;\n"
      "procedure Same;\nprocedure Changed;\nimplementation\nprocedure Same;\nbegin\nend;\n"
      "procedure Changed;\nbegin\n  %2\nend;\nend.\n";
  const QString left = dir.Write(QStringLiteral("l.pas"),
                                 QString::fromLatin1(unit).arg(QStringLiteral("Integer"), QStringLiteral("Same;")).toUtf8());
  const QString right = dir.Write(QStringLiteral("r.pas"),
                                  QString::fromLatin1(unit).arg(QStringLiteral("string"), QStringLiteral("Beep;")).toUtf8());
  Form->Run(vmStructured, left, right);
  EXPECT_EQ(TreeDump(Form->TreeView()).join(u'\n'), (QStringList{
                                            QStringLiteral("module image=0 state=2 module"),
                                            QStringLiteral("  Classes image=2 state=-1 group"),
                                            QStringLiteral("  Delegates image=15 state=-1 group"),
                                            QStringLiteral("    TTwo image=15 state=2 part"),
                                            QStringLiteral("  modified procedures image=16 state=-1 group"),
                                            QStringLiteral("    Changed image=16 state=2 part"),
                                        }.join(u'\n')));
  DiffOptions()->SetShowIdenticalMembers(true);
  const QStringList all = TreeDump(Form->TreeView());
  // Skips the module and the Classes group, which the first check has covered. The entries come
  // sorted by name: Changed stands before Same, although the unit declares Same first.
  EXPECT_EQ(all.mid(2), (QStringList{
                            QStringLiteral("  Delegates image=15 state=-1 group"),
                            QStringLiteral("    TOne image=15 state=1 part"),
                            QStringLiteral("    TTwo image=15 state=2 part"),
                            QStringLiteral("  modified procedures image=16 state=-1 group"),
                            QStringLiteral("    Changed image=16 state=2 part"),
                            QStringLiteral("    Same image=16 state=1 part"),
                        }))
      << all.join(u'\n').toStdString();
}

// Checks that a new sort option rearranges the members already shown, without another Run.
TEST_F(DifferenceFormTest, MembersAreReSortedByTheSortOption) {
  DiffOptions()->SetShowIdenticalMembers(true);
  auto members = [this] {
    QStringList captions;
    TTreeNode* shape = FindNode(Form->TreeView(), QStringLiteral("module/Classes/TShape"));
    // A readable marker in place of an empty list: if the class is missing, the failed comparison
    // says so, and the null node is not touched.
    if (!shape) return QStringList{QStringLiteral("<no TShape>")};
    for (int i = 0; i < shape->Count(); ++i) captions << shape->Item(i)->Text();
    return captions;
  };
  DiffOptions()->SetSortMembersOnType(false);
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  EXPECT_EQ(members(), (QStringList{QStringLiteral("Area"), QStringLiteral("Draw"), QStringLiteral("FName"),
                                    QStringLiteral("Name")}));
  // Sorting by type moves FName to the front. Area and Draw, which share an image, stay together
  // in order of name, and Name keeps its place at the end.
  DiffOptions()->SetSortMembersOnType(true);  // refreshes
  EXPECT_EQ(members(), (QStringList{QStringLiteral("FName"), QStringLiteral("Area"), QStringLiteral("Draw"),
                                    QStringLiteral("Name")}));
}

// --- options, split, font ------------------------------------------------------------------------------

TEST_F(DifferenceFormTest, OptionsSetTheScaledFontAndRefresh) {
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  // Name and size are set as one change, so the form takes over both together when the update
  // ends.
  DiffOptions()->BeginUpdate();
  DiffOptions()->SetMainFontName(QStringLiteral("DejaVu Sans"));
  DiffOptions()->SetMainFontSize(12);
  DiffOptions()->EndUpdate();
  EXPECT_EQ(Form->font().family(), QStringLiteral("DejaVu Sans"));
  // Points become pixels through the screen's resolution, 72 points to the inch: at 96 dots an
  // inch, 12 points give 12 * 96 / 72 = 16 pixels.
  EXPECT_EQ(Form->font().pixelSize(), int(std::lround(12 * Form->logicalDpiY() / 72.0)));

  // Files gone with nothing loaded: the refresh stops silently.
  TExceptionRecorder errors;
  TempDir dir;
  const QString left = dir.Write(QStringLiteral("a.pas"), "unit a;\nend.\n");
  // Drops the loaded lines as well. Otherwise the refresh could fall back on them, as it does
  // after a file is deleted, and the case of having nothing to show would not arise.
  Form->ClearDifference(true);
  Form->SetFileNames(left, dir.Path() + QStringLiteral("/missing.pas"));
  // Changing an option is what starts the refresh here. The missing right file must lead to no
  // message and leave the tree empty.
  DiffOptions()->SetMainFontSize(10);
  EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
  EXPECT_EQ(Form->TreeView()->topLevelItemCount(), 0);
}

// The ratio is what the form remembers, and the widths are worked out from it after each change of
// the available space. Only a move of the splitter by the user sets a new ratio.
TEST_F(DifferenceFormTest, SplitRatioFollowsTheSplitterAndKeepsOnResize) {
  // Narrower than the test screen, so that it can grow inside it.
  Form->resize(640, 593);
  Form->show();
  QApplication::processEvents();
  auto widths = [this] {
    // value gives 0 for a missing entry, so a splitter without two panes fails the checks instead
    // of reading past the list.
    const QList<int> sizes = Form->SplViewer()->sizes();
    return std::pair<int, int>{sizes.value(0), sizes.value(1)};
  };
  // Shown: half and half.
  auto [l0, r0] = widths();
  // One pixel of tolerance, because an odd width cannot be split into equal halves.
  EXPECT_LE(std::abs(l0 - r0), 1) << l0 << " " << r0;
  // The user moves the splitter to a quarter.
  const int total = l0 + r0;
  Form->SplViewer()->setSizes({total / 4, total - total / 4});
  // Setting the sizes from code does not emit splitterMoved, so the signal is sent by hand to
  // stand in for a drag. Without it the form would keep its ratio of one half.
  Q_EMIT Form->SplViewer()->splitterMoved(total / 4, 1);
  EXPECT_NEAR(Form->SplitRatio(), 0.25, 0.01);
  // A wider window keeps the quarter (as wide as the screen lets it be).
  Form->resize(std::min(1200, QApplication::primaryScreen()->availableGeometry().width() - 8), 593);
  QApplication::processEvents();
  auto [l1, r1] = widths();
  // Makes sure that the window really grew. On a screen too small for that, the ratio check below
  // would prove nothing.
  EXPECT_GT(l1 + r1, total);
  // Exact, not approximate: the left width must be the rounded share of the total. With a ratio of
  // 0.25 and 801 pixels that is 200.
  EXPECT_EQ(l1, int(std::lround((l1 + r1) * Form->SplitRatio())));
  // So does a wider tree (the panes' area narrows).
  Form->Shutter()->setSizes({400, 800});
  QApplication::processEvents();
  auto [l2, r2] = widths();
  EXPECT_LT(l2 + r2, l1 + r1);
  EXPECT_EQ(l2, int(std::lround((l2 + r2) * Form->SplitRatio())));
}

// --- entity buttons, the file dialog, the options dialog, the web --------------------------------------

namespace {

// Clicks Button of the form and, in the entity dialog it opens, chooses Entity (none: cancels)
// with the dialog's button ButtonName.
void ChooseEntity(QToolButton* Button, const QString& Entity, const char* ButtonName) {
  // The click does not return until the dialog is closed, so the second function has to work the
  // dialog while the first is still waiting. The assertions inside leave that function only, not
  // the test.
  const bool ran = RunModal([&] { Button->click(); },
                            [&](QWidget* Dialog) {
                              auto* dialog = qobject_cast<TKvTarvoSelectEntityForm*>(Dialog);
                              ASSERT_NE(dialog, nullptr);
                              if (!Entity.isEmpty()) {
                                TCodeItem* item = FindNamed(dialog->Module(), Entity);
                                ASSERT_NE(item, nullptr) << Entity.toStdString();
                                // Selects the item as the user would before pressing the button.
                                // When cancelling, no item is chosen and the previous choice of
                                // the form is what counts.
                                dialog->SelectItem(item);
                              }
                              QTest::mouseClick(Dialog->findChild<QPushButton*>(QString::fromLatin1(ButtonName)),
                                                Qt::LeftButton);
                            });
  EXPECT_TRUE(ran);
}

// A bar counts as highlighted when it has the tooltip colour and also stands out from its parent.
// The second condition matters under a colour scheme where the two are the same, since a plain bar
// would pass the first.
bool Highlighted(const QWidget* Bar) {
  return Bar->palette().color(QPalette::Window) == Bar->palette().color(QPalette::ToolTipBase) &&
         Bar->palette().color(QPalette::Window) != Bar->parentWidget()->palette().color(QPalette::Window);
}

}  // namespace

// Follows the full round: choose the left entity, see the right side still asked for, cancel once,
// then choose the right one and compare. The order matters, because each step relies on the labels
// left by the one before.
TEST_F(DifferenceFormTest, ClassButtonsChooseTheEntitiesOfEachSide) {
  Form->show();
  TExceptionRecorder errors;
  Form->Run(vmStructured, DiffFixture(QStringLiteral("Base.pas")), DiffFixture(QStringLiteral("DrawEdited.pas")));
  EXPECT_FALSE(Highlighted(Form->LeftBookmarkEdit()));
  EXPECT_TRUE(Form->LeftClassBtn()->toolTip().startsWith(u'@'));

  // The left button switches to class mode (which parses) and chooses the left entity.
  ChooseEntity(Form->LeftClassBtn(), QStringLiteral("TShape"), "btnOK");
  EXPECT_EQ(Form->Mode(), vmClass);
  EXPECT_EQ(Form->LeftClassLbl()->text(), QStringLiteral("TShape"));
  EXPECT_EQ(Form->RightClassLbl()->text(), QStringLiteral("Select classes and Refresh (F5)"));
  EXPECT_FALSE(Highlighted(Form->LeftBookmarkEdit()));
  // Only the side still waiting for its class is highlighted, which shows the user where to go on.
  EXPECT_TRUE(Highlighted(Form->RightBookmarkEdit()));
  EXPECT_EQ(CutNodes(Form->TreeView()), QStringList{});
  SaveScreenshot(Form->MainWindow(), QStringLiteral("TDifferenceForm-class-waiting"));
  // OK alone does not compare yet.
  EXPECT_EQ(TreeDump(Form->TreeView()),
            QStringList{QStringLiteral("Please, select classes to compare image=2 state=-1 group")});

  // Cancel changes nothing.
  ChooseEntity(Form->RightClassBtn(), {}, "btnCancel");
  EXPECT_EQ(Form->RightClassLbl()->text(), QStringLiteral("Select classes and Refresh (F5)"));

  // "Select & Refresh" on the right compares the two.
  ChooseEntity(Form->RightClassBtn(), QStringLiteral("TShape"), "btnYes");
  EXPECT_EQ(Form->RightClassLbl()->text(), QStringLiteral("TShape"));
  EXPECT_FALSE(Highlighted(Form->RightBookmarkEdit()));
  const QStringList dump = TreeDump(Form->TreeView());
  ASSERT_FALSE(dump.isEmpty());
  // The class has state 1 although Draw below it has state 2: a change in the body of a method
  // marks the method and not the class node.
  EXPECT_EQ(dump[0], QStringLiteral("TShape image=2 state=1 part")) << dump.join(u'\n').toStdString();
  EXPECT_TRUE(dump.contains(QStringLiteral("  Draw image=11 state=2 part"))) << dump.join(u'\n').toStdString();
  EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
  Select(QStringLiteral("TShape/Draw"));
  // Collapsed and expanded again, the class shows its members' names whole.
  TTreeNode* shape = FindNode(Form->TreeView(), QStringLiteral("TShape"));
  ASSERT_NE(shape, nullptr);
  // Folding and unfolding makes the tree lay out its column anew. The events have to run in
  // between, so that the widths measured afterwards are the final ones.
  shape->Collapse(true);
  QApplication::processEvents();
  shape->Expand(true);
  QApplication::processEvents();
  EXPECT_EQ(CutNodes(Form->TreeView()), QStringList{});
  SaveScreenshot(Form->MainWindow(), QStringLiteral("TDifferenceForm-class-entities"));

  // Back in structured mode the bars are empty and plain.
  Form->SetMode(vmStructured);
  EXPECT_TRUE(Form->LeftClassLbl()->text().isEmpty());
  EXPECT_FALSE(Highlighted(Form->RightBookmarkEdit()));
}

TEST_F(DifferenceFormTest, OpenFilesRunsTheModeAndFilesOfTheDialog) {
  const QString left = DiffFixture(QStringLiteral("Base.pas"));
  const QString right = DiffFixture(QStringLiteral("DrawEdited.pas"));
  Form->Run(vmStructured, left, right);
  const QStringList before = TreeDump(Form->TreeView());
  // Triggers the command and passes the typed dialog to Drive. Drive has to close the dialog
  // itself, by Cancel or OK, or the modal call would not come to its end.
  auto open = [&](const std::function<void(TCustomDiffForm&)>& Drive) {
    EXPECT_TRUE(RunModal([&] { Action("actOpen")->trigger(); },
                         [&](QWidget* Dialog) {
                           auto* dialog = qobject_cast<TCustomDiffForm*>(Dialog);
                           ASSERT_NE(dialog, nullptr);
                           Drive(*dialog);
                         }));
  };
  // Cancelled: nothing changes.
  open([&](TCustomDiffForm& D) {
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Difference for Files"));
    EXPECT_EQ(D.FileLeft(), left);
    EXPECT_EQ(D.FileRight(), right);
    EXPECT_EQ(D.ModeCombo()->count(), 3);
    EXPECT_EQ(D.ModeCombo()->itemText(2), QStringLiteral("Class Difference"));
    EXPECT_EQ(D.Mode(), vmStructured);
    // Changed just before cancelling, so that an unchanged mode in the form proves that the
    // dialog's choice was thrown away.
    D.SetMode(vmFile);
    D.CancelBtn()->click();
  });
  EXPECT_EQ(Form->Mode(), vmStructured);
  EXPECT_EQ(TreeDump(Form->TreeView()), before);

  // Confirmed: the engine takes the dialog's settings and the dialog's mode runs.
  open([&](TCustomDiffForm& D) {
    // Swapping the two files gives names that exist and yet differ from the current ones, so the
    // checks below can tell that both sides were taken from the dialog.
    D.SetFileLeft(right);
    D.SetFileRight(left);
    D.SetMode(vmFile);
    D.IgnoreCaseBox()->setChecked(false);
    D.OKBtn()->click();
  });
  EXPECT_EQ(Form->Mode(), vmFile);
  EXPECT_EQ(Form->LeftFileName(), right);
  EXPECT_EQ(Form->RightFileName(), left);
  // The tick box was cleared in the dialog, so this shows that its settings reach the form's
  // engine and not just the dialog's own fields.
  EXPECT_FALSE(Form->Difference()->IgnoreCase());
  EXPECT_EQ(TreeDump(Form->TreeView()), QStringList{QStringLiteral("module image=0 state=-1 module")});
  EXPECT_FALSE(Form->DiffStarts().Count() == 0);
}

TEST_F(DifferenceFormTest, PropertiesAndAboutOpenTheirPages) {
  struct Case {
    const char* Action;
    const char* PageClass;
  } cases[] = {{"actOptions", "kyx::TDiffOptionsFormEx"}, {"actAbout", "kyx::TAboutForm"}};
  for (const Case& c : cases) {
    // Stays empty when the dialog has no current page, and the comparison at the end then fails.
    QString shown;
    EXPECT_TRUE(RunModal([&] { Action(c.Action)->trigger(); },
                         [&](QWidget* Dialog) {
                           auto* dialog = qobject_cast<TOptionsShellForm*>(Dialog);
                           ASSERT_NE(dialog, nullptr);
                           // The class name of the live object identifies the page, so the test
                           // does not depend on captions. The namespace is part of that name.
                           if (QWidget* page = dialog->CurrentOptionsForm())
                             shown = QString::fromLatin1(page->metaObject()->className());
                           // Closes the dialog without applying anything, which also lets the
                           // waiting trigger return.
                           dialog->reject();
                         }))
        << c.Action;
    EXPECT_EQ(shown, QString::fromLatin1(c.PageClass)) << c.Action;
  }
}

TEST_F(DifferenceFormTest, HomePageAndSupportMailGoThroughTheShell) {
  TShellOpenRecorder shell;
  TExceptionRecorder errors;
  Action("actHomePage")->trigger();
  Action("actContactSupport")->trigger();
  // The assertion stops the test if a target is missing, because the next lines read both by
  // index.
  ASSERT_EQ(shell.Targets().size(), 2);
  EXPECT_EQ(shell.Targets()[0], QString::fromUtf16(KvTarvoHomePage));
  EXPECT_TRUE(shell.Targets()[1].startsWith(QStringLiteral("mailto:"))) << shell.Targets()[1].toStdString();
  EXPECT_TRUE(errors.Messages.isEmpty());
  // A shell that cannot open them: each command says so.
  shell.SetAnswer(SE_ERR_NOASSOC);
  Action("actHomePage")->trigger();
  Action("actContactSupport")->trigger();
  ASSERT_EQ(errors.Messages.size(), 2);
  // The web command puts its own sentence first, so only the start is compared. The mail command
  // reports the bare shell error text, which can be compared whole.
  EXPECT_TRUE(errors.Messages[0].startsWith(QStringLiteral("Unable to reach web page."))) << errors.Messages[0].toStdString();
  EXPECT_EQ(errors.Messages[1], ShellExecuteErrorMsg(SE_ERR_NOASSOC));
}
