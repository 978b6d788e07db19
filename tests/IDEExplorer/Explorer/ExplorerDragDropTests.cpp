// Drag and drop and in-place rename in the explorer, in the test host over the stand-in IDE:
// the drop rules as a table and on the frame's own tree, the drags of the views, each drop
// as one undo step of the host's buffer compared with a golden text and counted, and the
// renames of nodes and rows, with the posted tree rename that a rebuild makes stale.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/IntfCursor.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Dialogs.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "World/DebugLog.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>
#include <mutex>

namespace kyx::test {
namespace {

// Returns the raw bytes with their line ends as stored, because the undo checks compare the buffer
// byte for byte. The open check is non-fatal, since a fatal assertion cannot be used in a function
// that returns a value; a missing file fails the test and yields an empty array.
QByteArray DropFixture(const QString& Name = QStringLiteral("DragDrop.pas")) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return F.readAll();
}

// A missing golden file fails the check here and returns an empty string, so the comparison in the
// caller fails as well unless the actual text is empty too.
QString DropGolden(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return QString::fromUtf8(F.readAll());
}

// The text is taken by value, so the replacement works on a copy and the caller's string keeps its
// line ends. Just the CRLF pairs change: "a\r\nb\n" becomes "a\nb\n".
QString DropLfText(QString Text) { return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Actual equals the golden file Name; a mismatch leaves the actual text beside the screenshots.
void ExpectDropGolden(const QString& Actual, const QString& Name, const std::string& Context = {}) {
  // The golden is compared exactly, line ends included, so callers pass the buffer text through
  // DropLfText first.
  const QString Expected = DropGolden(Name);
  EXPECT_EQ(Actual, Expected) << Name.toStdString() << " " << Context;
  // The check above does not stop the function, so the test is already failed when the file is
  // written. A file that cannot be opened is therefore passed over silently.
  if (Actual != Expected) {
    QFile F(ScreenshotDir() + QStringLiteral("/") + Name + QStringLiteral(".actual"));
    if (F.open(QIODevice::WriteOnly)) F.write(Actual.toUtf8());
  }
}

// These names have to match the strings the tests pass to Count. SetUp defines them beforehand, so
// an operation that was not performed reads 0 and differs from the -1 that Count gives for an
// undefined name.
const char* const DropCountedOperations[] = {"Drag Drop Classes", "Drag Drop Members", "Interface Wizard",
                                         "RenameClassAction", "RenameMemberAction"};

// A test opens a unit with Open or OpenIn, selects the dragged item with SelectNode or SelectRows,
// and calls the frame's drag handlers directly with points from At or RowAt. The result is read
// with Text, compared with a golden file, and undone against Original. Buffer and Original belong
// to the unit opened last.
class ExplorerDragDropTest : public TopModuleTrackerTestBase {
protected:
  // The explorer is built last, after the options are set and the trackers, the logger and the log
  // hook are in place, so its construction already sees all of them.
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializePropLinks();
    InitializeEditable();
    RegisterScriptedEditors();
    TEditorScripts::Clear();
    // The options object outlives a single test, so its values are read before the fixed ones are
    // set below and are put back in TearDown. Without that, a test in hierarchy mode would leave
    // the mode to the next one.
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    // ExpectOneUndoStep calls Undo a single time for a whole drop or rename, which can write in
    // several places, so the grouping is turned on before a buffer is opened.
    Host.SetUndoGrouping(true);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    CurrentEntityTrackerStartUp();
    UsageLoggerStartUp();
    // FindOperation returns a negative number for an unknown name. Asking first avoids defining an
    // operation a second time if it already exists in the logger.
    for (const char* Op : DropCountedOperations)
      if (UsageLogger()->FindOperation(QLatin1StringView(Op)) < 0)
        UsageLogger()->DefineOperation(QStringLiteral("Explorer"), QLatin1StringView(Op), QString());
    // The hook captures this, so it must be removed before the fixture is destroyed. The lock lets
    // a message arrive on another thread while a test reads the list through Trace.
    SetDebugLogHook([this](const QString& Msg) {
      std::lock_guard<std::mutex> Guard(FTraceMutex);
      FTrace << Msg;
    });
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  // Goes back roughly in the reverse order of SetUp. The hook is cleared first because it points
  // into this fixture, and the explorer is destroyed before the logger, the trackers and the
  // editors it may use are shut down.
  void TearDown() override {
    SetDebugLogHook({});
    Explorer.reset();
    UsageLoggerShutDown();
    CurrentEntityTrackerShutDown();
    UnregisterScriptedEditors();
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    ResetAddinSubsystems();
    FinalizePropLinks();
    TopModuleTrackerTestBase::TearDown();
  }

  // The default text is the DragDrop fixture whatever the file name is, so "Drop0.pas" and
  // "Drop1.pas" hold the same unit. The assertion inside returns from this helper alone; the
  // calling test goes on.
  void Open(const QString& FileName = QStringLiteral("DragDrop.pas"), const QByteArray& Text = DropFixture()) {
    Buffer = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    // Read back from the host after the synchronization and not taken from the argument, so later
    // comparisons use exactly what the buffer held before the test changed it.
    Original = QByteArray::fromStdString(Host.BufferBytes(Buffer));
    Frame()->ContentsTree()->FullExpand();
  }
  // Opens the unit in a display mode, with the reference nodes shown.
  void OpenIn(TContentsDisplayMode Mode, const QString& FileName = QStringLiteral("DragDrop.pas")) {
    // The mode is set before the unit is opened, so the first tree is already built in it.
    JarnexOptions()->SetContentsDisplayMode(Mode);
    Open(FileName);
    // The two actions belong to the frame and are switched after the unit is open. The explicit
    // rebuild then creates the reference nodes, and since it makes new nodes the tree has to be
    // expanded again.
    Frame()->FindAction(QStringLiteral("ShowAncestorRefsAction"))->SetChecked(true);
    Frame()->FindAction(QStringLiteral("ShowInterfaceRefsAction"))->SetChecked(true);
    Frame()->RebuildContents();
    Frame()->ContentsTree()->FullExpand();
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  // The text keeps the line ends of the buffer. Comparisons with Original use it as it is,
  // comparisons with a golden go through DropLfText.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  // Undoes once and expects the opening text. Had the operation left two undo steps, the first
  // Undo would stop halfway and the texts would differ. On success the buffer is back at Original.
  void ExpectOneUndoStep(const std::string& Context = {}) {
    ASSERT_TRUE(Buffer->Undo()) << Context;
    EXPECT_EQ(Text(), QString::fromUtf8(Original)) << Context;
  }
  // Brings the parsed module and the tree up to date after the buffer changed. Node pointers taken
  // before this call must be looked up again, as the refresh may rebuild the tree.
  void Settle() {
    if (TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName())) Info->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
    Frame()->ContentsTree()->FullExpand();
  }
  // The -1 for an unknown operation keeps a misspelt name from passing a check that expects 0.
  int64_t Count(const char* Operation) const {
    const int Op = UsageLogger()->FindOperation(QLatin1StringView(Operation));
    return Op < 0 ? -1 : UsageLogger()->Entries(Op)->Total();
  }
  // Returns a copy made under the lock, so the caller can go through it while the hook keeps
  // appending.
  QStringList Trace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    return FTrace;
  }

  // The first node (depth first) with the text and, when given, under a parent of that text.
  TTreeNode* NodeOf(const QString& Text, const QString& ParentText = QString()) const {
    // The walk tests a node before its children and stops at the first match. An empty parent text
    // accepts every parent, so it cannot be used to ask for a top-level node. Example: in the
    // sorted tree "IShape" alone finds the first such node, while "IShape" under "TBox" finds the
    // reference below that class.
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Text && (ParentText.isEmpty() || (Node->Parent() && Node->Parent()->Text() == ParentText)))
        Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  // Like NodeOf, but a missing node fails the test and prints the tree's outline. The check does
  // not stop the caller, which still receives null and has to test for it before using the node.
  TTreeNode* Node(const QString& Text, const QString& ParentText = QString()) const {
    TTreeNode* N = NodeOf(Text, ParentText);
    EXPECT_NE(N, nullptr) << Text.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    return N;
  }
  // The change handler is called directly after the selection is set, so the frame has taken the
  // new node before the helper returns. Row helpers depend on this, as the list shows the members
  // of the selected container.
  void SelectNode(const QString& Text, const QString& ParentText = QString()) {
    TTreeNode* N = Node(Text, ParentText);
    ASSERT_NE(N, nullptr);
    Frame()->ContentsTree()->SetSelected(N);
    Frame()->ContentsTreeChange(N);
  }
  // The centre of the node in the tree's viewport.
  QPoint At(TTreeNode* N) const {
    // Scrolling has to happen before the rectangle is read, since the rectangle is in viewport
    // coordinates. For the same reason a point is valid only until the next call that scrolls the
    // tree.
    N->MakeVisible();
    return Frame()->ContentsTree()->visualItemRect(N).center();
  }
  QPoint At(const QString& Text, const QString& ParentText = QString()) const {
    // For a missing node Node has already failed the test; the point (-1, -1) lies outside the
    // viewport and so hits no node.
    TTreeNode* N = Node(Text, ParentText);
    return N ? At(N) : QPoint(-1, -1);
  }
  // Returns the first row whose code item has exactly this name, so for routines of the same name
  // the upper one wins. Rows without a code item are skipped, and -1 means that no row matches.
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }
  // The centre of a row in the list's own coordinates.
  QPoint RowAt(int Row) const {
    // The view reports the row in viewport coordinates, while the frame's list handlers expect
    // coordinates of the list itself. Mapping the centre adds the offset of the viewport, for
    // example the height of a header above the rows.
    TListView* L = Frame()->DetailsList();
    QAbstractItemView* V = L->View();
    const QRect R = V->visualRect(V->model()->index(Row, 0));
    return V->viewport()->mapTo(L, R.center());
  }
  // Replaces the selection and moves the focus to the given row, or to the last name if none is
  // given: {"FColor", "Grow"} selects both and focuses Grow. The focus matters because a
  // rearranging drop needs a focused member. With no names and no focus it just clears the
  // selection.
  void SelectRows(const QStringList& Names, const QString& Focus = QString()) {
    TListView* L = Frame()->DetailsList();
    L->ClearSelection();
    for (const QString& Name : Names) {
      // The index found in the display cache is used directly as the index of the list item, so
      // this works as long as both have the same rows in the same order.
      const int Row = RowOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
    }
    const QString F = Focus.isEmpty() && !Names.isEmpty() ? Names.back() : Focus;
    if (!F.isEmpty()) L->SetItemFocused(L->Items().Item(RowOf(F)));
  }
  // Calls the drop handler without a drag-over before it, so the handler has to judge the drop
  // itself. Source stands for the view the drag came from; passing some other widget plays a
  // foreign drag. The dragged item is whatever the tests selected beforehand.
  void DropOnTree(QObject* Source, const QString& Target, TShiftState Shift = {}, const QString& TargetParent = QString()) {
    const QPoint P = At(Target, TargetParent);
    Frame()->ContentsTreeDragDrop(Source, P.x(), P.y(), Shift);
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  // Replaced at each opening. A test that opens several units closes this buffer at the end of
  // each round, before the next one takes its place.
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  // The bytes right after opening, CRLF included. They are the reference both for an undone change
  // and for a refused operation that must leave the text alone.
  QByteArray Original;

private:
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  // Guards FTrace, which is appended to by the log hook and read by Trace.
  std::mutex FTraceMutex;
  QStringList FTrace;
};

// --- the drop rules as a table ------------------------------------------------------------------

TDropClassifierFacts DropPascalClassifier(TClassKind Kind) {
  // Needs the source languages to be initialized, because it reads DefaultLanguage without a
  // check. The fixture below sets them up and the table test asserts the pointer first.
  return DropClassifierFacts(DefaultLanguage->ClassifierKind(Kind));
}

// Builds the facts of a node that exists and has a source line. The caller must pass a class kind
// and an item kind that belong together, such as clClass with ckClass; nothing here compares them.
TDropNodeFacts DropClassNode(TClassKind Kind, TCodeItemKind ItemKind) {
  TDropNodeFacts F;
  F.Present = true;
  F.Kind = ItemKind;
  F.HasLine = true;
  F.Classifier = DropPascalClassifier(Kind);
  return F;
}

// The rules are a plain function of their input, so this fixture sets up the languages for the
// classifiers and needs neither a frame nor a buffer.
class ExplorerDropRules : public ::testing::Test {
protected:
  void SetUp() override { InitializeSourceLanguages(); }
  void TearDown() override { FinalizeSourceLanguages(); }
};

TEST_F(ExplorerDropRules, Table) {
  ASSERT_NE(DefaultLanguage, nullptr);
  const TDropNodeFacts Class = DropClassNode(clClass, ckClass);
  const TDropNodeFacts Intf = DropClassNode(clInterface, ckInterface);
  TDropNodeFacts Module;
  Module.Present = true;
  Module.Kind = ckModule;
  Module.HasLine = true;
  // HasLine is not set for the two reference nodes. The hierarchy case that drops a class onto
  // this node is still accepted, so a change of ancestor must not come to depend on the target's
  // line.
  TDropNodeFacts AncestorOfClasses;
  AncestorOfClasses.Present = true;
  AncestorOfClasses.Kind = ckCustom;
  AncestorOfClasses.CustomKind = xckAncestorRef;
  AncestorOfClasses.ClassesKind = clClass;
  AncestorOfClasses.Classifier = DropPascalClassifier(clClass);
  TDropNodeFacts IntfRef;
  IntfRef.Present = true;
  IntfRef.Kind = ckCustom;
  IntfRef.CustomKind = xckInterfaceRef;
  IntfRef.ClassesKind = clInterface;
  IntfRef.Classifier = DropPascalClassifier(clInterface);
  // A copy of the class facts that differs in the line alone, so a refusal in its cases can be
  // traced to that one fact.
  TDropNodeFacts NoLine = Class;
  NoLine.HasLine = false;
  const TShiftState None;
  const TShiftState Shift{ssShift};
  const TShiftState ShiftCtrl{ssShift, ssCtrl};

  // A refused case expects crDrag together with xdoNone. Moving members and changing an ancestor
  // are accepted with crDrag too, so the cursor by itself does not tell whether a drop is allowed,
  // and the three results are listed separately.
  struct TCase {
    const char* Name;
    TExplorerDropInput In;
    bool Accepted;
    TCursor Cursor;
    TExplorerDropOperation Operation;
  };
  // The base case is a drag between siblings with nesting levels kept, which code order accepts.
  // Cases then change a single fact or two to show which one decides.
  const auto Tree = [&](TContentsDisplayMode Mode, const TDropNodeFacts& S, const TDropNodeFacts& T) {
    TExplorerDropInput In;
    In.Source = xdsContentsTree;
    In.Mode = Mode;
    In.SourceNode = S;
    In.Target = T;
    In.HasSelectedNode = true;
    In.SameParent = true;
    In.KeepLevel = true;
    return In;
  };
  // The input is passed by value, so a change made for one case cannot reach another one, and the
  // whole case fits into the table.
  const auto With = [](TExplorerDropInput In, const std::function<void(TExplorerDropInput&)>& Change) {
    Change(In);
    return In;
  };
  // TargetIsSelected expresses the own container: the list shows the members of the selected node,
  // so a drop onto that node is a drop onto the class the rows come from.
  const auto Rows = [&](TShiftState S, bool OwnContainer) {
    TExplorerDropInput In;
    In.Source = xdsDetailsList;
    In.Target = Class;
    In.HasSelectedNode = true;
    In.TargetIsSelected = OwnContainer;
    In.Shift = S;
    return In;
  };
  // The only helper here that sets the view to the list. The source defaults to the list's own
  // rows, and the last parameter exists for the case that drags from the tree.
  const auto List = [](bool Rearrange, bool OverRow, bool Focused, TExplorerDragSource Source = xdsDetailsList) {
    TExplorerDropInput In;
    In.View = xdvDetailsList;
    In.Source = Source;
    In.RearrangeOn = Rearrange;
    In.OverRow = OverRow;
    In.HasFocusedMember = Focused;
    return In;
  };
  // Facts can depend on each other. With SameParent false alone the reorder is refused; with
  // KeepLevel false as well the same drop is accepted, because then the level no longer has to
  // match.
  const TCase Cases[] = {
      // dmCode: a sibling reorders; another level, no line, an ancestor reference, the own
      // subtree and the node itself are refused.
      {"code sibling", Tree(dmCode, Class, Class), true, crSizeNS, xdoReorder},
      {"code other level", With(Tree(dmCode, Class, Class), [](auto& I) { I.SameParent = false; }), false, crDrag, xdoNone},
      {"code other level, no nested types",
       With(Tree(dmCode, Class, Class), [](auto& I) { I.SameParent = false; I.KeepLevel = false; }), true, crSizeNS,
       xdoReorder},
      {"code no line", Tree(dmCode, NoLine, Class), false, crDrag, xdoNone},
      {"code onto no line", Tree(dmCode, Class, NoLine), false, crDrag, xdoNone},
      {"code onto ancestor ref", Tree(dmCode, Class, AncestorOfClasses), false, crDrag, xdoNone},
      {"code into own subtree", With(Tree(dmCode, Class, Class), [](auto& I) { I.TargetInsideSource = true; }), false,
       crDrag, xdoNone},
      {"code onto itself", With(Tree(dmCode, Class, Class), [](auto& I) { I.TargetIsSelected = true; }), false, crDrag,
       xdoNone},
      {"code onto the module", Tree(dmCode, Class, Module), false, crDrag, xdoNone},
      // The module node is never dragged.
      {"code module", Tree(dmCode, Module, Class), false, crDrag, xdoNone},
      {"sorted module", Tree(dmSorted, Module, Class), false, crDrag, xdoNone},
      {"hierarchy module", Tree(dmHierarchy, Module, Class), false, crDrag, xdoNone},
      // dmSorted: an interface onto a class adds support; a class onto a class is refused.
      {"sorted interface onto class", Tree(dmSorted, Intf, Class), true, crAddIntf, xdoInterfaceSupport},
      {"sorted interface ref onto class", Tree(dmSorted, IntfRef, Class), true, crAddIntf, xdoInterfaceSupport},
      {"sorted class onto class", Tree(dmSorted, Class, Class), false, crDrag, xdoNone},
      {"sorted interface onto interface", Tree(dmSorted, Intf, Intf), false, crDrag, xdoNone},
      {"sorted interface onto no line", Tree(dmSorted, Intf, NoLine), false, crDrag, xdoNone},
      // dmHierarchy: the same kind changes the ancestor, an interface onto a class adds
      // support, a class onto an interface is refused.
      {"hierarchy class onto class", Tree(dmHierarchy, Class, Class), true, crDrag, xdoChangeAncestor},
      {"hierarchy class onto ancestor ref", Tree(dmHierarchy, Class, AncestorOfClasses), true, crDrag, xdoChangeAncestor},
      {"hierarchy class onto its parent", With(Tree(dmHierarchy, Class, Class), [](auto& I) { I.TargetIsSourceParent = true; }),
       false, crDrag, xdoNone},
      {"hierarchy class into own subtree", With(Tree(dmHierarchy, Class, Class), [](auto& I) { I.TargetInsideSource = true; }),
       false, crDrag, xdoNone},
      {"hierarchy interface onto class", Tree(dmHierarchy, Intf, Class), true, crAddIntf, xdoInterfaceSupport},
      {"hierarchy interface ref onto class", Tree(dmHierarchy, IntfRef, Class), true, crAddIntf, xdoInterfaceSupport},
      {"hierarchy class onto interface", Tree(dmHierarchy, Class, Intf), false, crDrag, xdoNone},
      // Rows onto a container: Shift moves, Ctrl with it copies; onto their own container the
      // copy cursor shows even with Shift.
      {"rows copy", Rows(None, false), true, crDragCopy, xdoCopyMembers},
      {"rows move", Rows(Shift, false), true, crDrag, xdoMoveMembers},
      {"rows shift ctrl", Rows(ShiftCtrl, false), true, crDragCopy, xdoCopyMembers},
      {"rows own container", Rows(None, true), true, crDragCopy, xdoCopyMembers},
      {"rows own container with shift", Rows(Shift, true), true, crDragCopy, xdoCopyMembers},
      {"rows onto the module", With(Rows(None, false), [&](auto& I) { I.Target = Module; }), true, crDragCopy,
       xdoCopyMembers},
      {"rows onto a reference", With(Rows(None, false), [&](auto& I) { I.Target = AncestorOfClasses; }), false, crDrag,
       xdoNone},
      {"rows without a selected node", With(Rows(None, false), [](auto& I) { I.HasSelectedNode = false; }), false, crDrag,
       xdoNone},
      {"rows onto no node", With(Rows(None, false), [](auto& I) { I.Target = {}; }), false, crDrag, xdoNone},
      // Anything else is refused.
      {"foreign onto the tree", With(Tree(dmCode, Class, Class), [](auto& I) { I.Source = xdsOther; }), false, crDrag,
       xdoNone},
      // The list: its own rows in a rearrange mode, over a row, with a focused member.
      {"list rearrange", List(true, true, true), true, crDrag, xdoRearrangeMembers},
      {"list no rearrange", List(false, true, true), false, crDrag, xdoNone},
      {"list off the rows", List(true, false, true), false, crDrag, xdoNone},
      {"list no focus", List(true, true, false), false, crDrag, xdoNone},
      {"tree onto the list", List(true, true, true, xdsContentsTree), false, crDrag, xdoNone},
  };
  // The checks are non-fatal and carry the case name, so one run reports all the cases that
  // differ.
  for (const TCase& C : Cases) {
    const TExplorerDropDecision D = DecideExplorerDrop(C.In);
    EXPECT_EQ(D.Accepted, C.Accepted) << C.Name;
    EXPECT_EQ(D.Cursor, C.Cursor) << C.Name;
    EXPECT_EQ(D.Operation, C.Operation) << C.Name;
  }
}

// Tree and list share the basic conditions, but different designer capabilities bind them. A
// missing class rename stops just the tree, while a missing component or event handler rename
// stops just the list. Outside a designer class the handler flag has no effect.
TEST(ExplorerRenameRules, Table) {
  TInplaceRenameInput Base;
  Base.HasItem = true;
  Base.Synchronized = true;
  Base.Kind = ckClass;
  // Cases subtract the one capability they are about from this full set, so a refusal can come
  // from that capability alone.
  const TDesignerCapabilities All = TDesignerCapabilities::Range(dsgnSelectComponent, dsgnRenameClass);
  const struct {
    const char* Name;
    std::function<void(TInplaceRenameInput&)> Change;
    bool Tree;
    bool List;
  } Cases[] = {
      {"plain class", [](auto&) {}, true, true},
      {"no item", [](auto& I) { I.HasItem = false; }, false, false},
      {"not synchronized", [](auto& I) { I.Synchronized = false; }, false, false},
      {"badly formatted", [](auto& I) { I.BadlyFormatted = true; }, false, false},
      {"module", [](auto& I) { I.Kind = ckModule; }, false, false},
      {"uses", [](auto& I) { I.Kind = ckUses; }, false, false},
      {"variable", [](auto& I) { I.Kind = ckVar; }, false, false},
      {"field", [](auto& I) { I.Kind = ckField; }, true, true},
      {"designer class without class rename", [](auto& I) { I.DesignerClass = true; }, false, true},
      {"designer class with class rename", [](auto& I) { I.DesignerClass = true; I.Capabilities = {dsgnRenameClass}; }, true,
       true},
      {"component without component rename",
       [&](auto& I) { I.Kind = ckField; I.DesignerClass = true; I.Component = true; I.Capabilities = All - dsgnRenameComponent; },
       true, false},
      {"component with component rename",
       [&](auto& I) { I.Kind = ckField; I.DesignerClass = true; I.Component = true; I.Capabilities = All; }, true, true},
      {"handler without handler rename",
       [&](auto& I) { I.Kind = ckMethod; I.DesignerClass = true; I.EventHandler = true; I.Capabilities = All - dsgnRenameEventHandler; },
       true, false},
      {"handler outside a designer class", [](auto& I) { I.Kind = ckMethod; I.EventHandler = true; }, true, true},
  };
  for (const auto& C : Cases) {
    // Each case starts from a fresh copy of the base, a synchronized plain class that both views
    // may rename.
    TInplaceRenameInput In = Base;
    C.Change(In);
    EXPECT_EQ(TreeRenameAllowed(In), C.Tree) << C.Name;
    EXPECT_EQ(ListRenameAllowed(In), C.List) << C.Name;
  }
  // The first letter is replaced and no "T" is put in front: "XMain" becomes "TMain" and not
  // "TXMain". A name that already starts with a capital T stays as it is.
  EXPECT_EQ(DesignerClassName(QStringLiteral("TMain")), QStringLiteral("TMain"));
  EXPECT_EQ(DesignerClassName(QStringLiteral("tMain")), QStringLiteral("TMain"));
  EXPECT_EQ(DesignerClassName(QStringLiteral("XMain")), QStringLiteral("TMain"));
}

// --- the rules on the frame's tree --------------------------------------------------------------

TEST_F(ExplorerDragDropTest, TreeDecisionsOnTheUnit) {
  // Cases of the same mode have to stand next to each other, because the unit is opened again
  // whenever the mode changes from one case to the next. An empty parent text means any parent.
  const struct {
    TContentsDisplayMode Mode;
    const char* Source;
    const char* SourceParent;
    const char* Target;
    const char* TargetParent;
    bool Accepted;
    TCursor Cursor;
  } Cases[] = {
      {dmCode, "TSquare", "", "TBase", "", true, crSizeNS},
      {dmCode, "TCenter", "", "TRim", "", true, crSizeNS},
      // A nested class onto a class of another level.
      {dmCode, "TCenter", "", "TBase", "", false, crDrag},
      {dmCode, "TBase", "", "TCenter", "", false, crDrag},
      {dmCode, "Module", "", "TBase", "", false, crDrag},
      {dmSorted, "IShape", "", "TSquare", "", true, crAddIntf},
      {dmSorted, "TBase", "", "TSquare", "", false, crDrag},
      {dmSorted, "Module", "", "TSquare", "", false, crDrag},
      {dmHierarchy, "TSquare", "TComponent", "TBase", "TObject", true, crDrag},
      {dmHierarchy, "TSquare", "TComponent", "TObject", "", true, crDrag},
      // Onto its own parent (already its ancestor).
      {dmHierarchy, "TCircle", "TBase", "TBase", "TObject", false, crDrag},
      // Into its own subtree.
      {dmHierarchy, "TBase", "TObject", "TCircle", "TBase", false, crDrag},
      {dmHierarchy, "IShape", "IInterface", "TSquare", "TComponent", true, crAddIntf},
      {dmHierarchy, "TSquare", "TComponent", "IShape", "IInterface", false, crDrag},
      {dmHierarchy, "Module", "", "TSquare", "TComponent", false, crDrag},
  };
  TContentsDisplayMode Mode = dmCode;
  bool Opened = false;
  for (const auto& C : Cases) {
    if (!Opened || C.Mode != Mode) {
      if (Opened) {
        // The cases open the same file name each time, so the old buffer must be closed before the
        // unit is opened in the next mode.
        Host.CloseBuffer(Buffer);
        Advance(1000);
      }
      OpenIn(C.Mode);
      Mode = C.Mode;
      Opened = true;
    }
    // The decision gets no source node as an argument. It takes the selected node as the dragged
    // one, so the selection has to come first; the target point is computed after it because
    // selecting may scroll the tree.
    SelectNode(QLatin1StringView(C.Source), QLatin1StringView(C.SourceParent));
    const QPoint P = At(QLatin1StringView(C.Target), QLatin1StringView(C.TargetParent));
    const TExplorerDropDecision D = Frame()->ContentsTreeDragDecision(Frame()->ContentsTree(), P.x(), P.y(), {});
    const std::string Name = std::to_string(int(C.Mode)) + " " + C.Source + " onto " + C.Target;
    EXPECT_EQ(D.Accepted, C.Accepted) << Name << "\n" << Frame()->ContentsOutline().toStdString();
    EXPECT_EQ(D.Cursor, C.Cursor) << Name;
    // A foreign drag is never taken.
    EXPECT_FALSE(Frame()->ContentsTreeDragDecision(Frame()->MemberSearchEdit(), P.x(), P.y(), {}).Accepted) << Name;
  }
  // Asking for a decision must not edit anything. Buffer and Original are those of the last mode
  // opened, so the check covers the hierarchy cases.
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerDragDropTest, RowsOntoTheirOwnContainerShowTheCopyCursorAndCopy) {
  OpenIn(dmCode);
  SelectNode(QStringLiteral("TSquare"));
  SelectRows({QStringLiteral("FSide")});
  // The own container gives the copy cursor in both rounds. Elsewhere Shift means a move, as the
  // step onto TBase further down shows.
  for (const TShiftState Shift : {TShiftState{}, TShiftState{ssShift}}) {
    const QPoint P = At(QStringLiteral("TSquare"));
    const TExplorerDropDecision D = Frame()->ContentsTreeDragDecision(Frame()->DetailsList(), P.x(), P.y(), Shift);
    EXPECT_TRUE(D.Accepted);
    EXPECT_EQ(D.Cursor, crDragCopy) << Shift.Contains(ssShift);
    // Unlike the decision call above, the drag-over has effects: it sets the cursor and marks the
    // target node, which the next two checks read.
    EXPECT_TRUE(Frame()->ContentsTreeDragOver(Frame()->DetailsList(), P.x(), P.y(), Shift));
    EXPECT_EQ(Frame()->TreeDragCursor(), crDragCopy);
    // The node under the mouse is marked as the drop target.
    EXPECT_EQ(Frame()->ContentsTree()->DropTarget(), NodeOf(QStringLiteral("TSquare")));
  }
  // The cursor is assigned once, not at every move.
  const int Assigned = Frame()->TreeCursorAssignments();
  const QPoint P = At(QStringLiteral("TSquare"));
  // Three moves over the same node give the same cursor, so the counter must stand still. It goes
  // up by one when the drag reaches TBase with Shift held and the cursor turns from crDragCopy to
  // crDrag.
  for (int I = 0; I < 3; ++I) Frame()->ContentsTreeDragOver(Frame()->DetailsList(), P.x(), P.y(), {});
  EXPECT_EQ(Frame()->TreeCursorAssignments(), Assigned);
  const QPoint Other = At(QStringLiteral("TBase"));
  Frame()->ContentsTreeDragOver(Frame()->DetailsList(), Other.x(), Other.y(), {ssShift});
  EXPECT_EQ(Frame()->TreeDragCursor(), crDrag);
  EXPECT_EQ(Frame()->TreeCursorAssignments(), Assigned + 1);
  // Without Shift the drop copies the field into the same class.
  const QPoint Own = At(QStringLiteral("TSquare"));
  Frame()->ContentsTreeDragDrop(Frame()->DetailsList(), Own.x(), Own.y(), {});
  // A drop ends the drag, so the handler must clear the target mark and put the default cursor
  // back itself; no leave event follows in this test.
  EXPECT_EQ(Frame()->ContentsTree()->DropTarget(), nullptr);
  EXPECT_EQ(Frame()->TreeDragCursor(), crDefault);
  ExpectDropGolden(DropLfText(Text()), QStringLiteral("DragDrop.copy-own.pas"));
  // The drag-over calls before the drop are not counted, just the drop itself.
  EXPECT_EQ(Count("Drag Drop Classes"), 1);
  ExpectOneUndoStep();
}

// --- starting a drag ----------------------------------------------------------------------------

TEST_F(ExplorerDragDropTest, DragsStartPastTheThresholdOnlyWhileSynchronized) {
  OpenIn(dmCode);
  QStringList Started;
  QStringList Mime;
  // While this handler is set, a starting drag is reported here with its source and its data, and
  // the system drag is not run. The last part of the test removes the handler to reach the real
  // one.
  Frame()->OnStartDrag = [&](QObject* Source, const QMimeData& Data) {
    Started << Source->objectName();
    Mime << QString::fromUtf8(Data.data(TKvExplorerForm::ExplorerDragMimeType()));
  };
  // Qt delivers mouse events of an item view to its viewport, and the points from At are in
  // viewport coordinates as well.
  QWidget* Port = Frame()->ContentsTree()->viewport();
  const QPoint P = At(QStringLiteral("TSquare"));
  const int Threshold = QApplication::startDragDistance();
  // The short move goes half the threshold, so the threshold must be large enough for that to be a
  // real move. With a threshold of 10 the short move is 5 pixels and the long one in DragFrom is
  // 12.
  ASSERT_GE(Threshold, 4);
  // Short of the threshold: no drag.
  QTest::mousePress(Port, Qt::LeftButton, {}, P);
  EXPECT_EQ(Frame()->PendingDragSource(), Frame()->ContentsTree());
  // A move event names no button as its cause, but must list the left button as held, or the view
  // would not see it as part of a drag.
  QMouseEvent Short(QEvent::MouseMove, P + QPoint(Threshold / 2, 0), Port->mapToGlobal(P + QPoint(Threshold / 2, 0)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Port, &Short);
  QTest::mouseRelease(Port, Qt::LeftButton, {}, P + QPoint(Threshold / 2, 0));
  EXPECT_TRUE(Started.isEmpty()) << Threshold;
  EXPECT_EQ(Frame()->PendingDragSource(), nullptr);
  // Past it: the tree's drag, carrying the frame's type.
  const auto DragFrom = [&](QWidget* W, QPoint From) {
    // Apart in time: no double-click.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    // The press records the possible drag, the move past the threshold starts it, and the release
    // ends the gesture so that the next call begins without a pending source.
    QTest::mousePress(W, Qt::LeftButton, {}, From);
    QMouseEvent Move(QEvent::MouseMove, From + QPoint(Threshold + 2, 0), W->mapToGlobal(From + QPoint(Threshold + 2, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Move);
    QTest::mouseRelease(W, Qt::LeftButton, {}, From + QPoint(Threshold + 2, 0));
  };
  DragFrom(Port, P);
  EXPECT_EQ(Started, QStringList{QStringLiteral("ContentsTree")});
  EXPECT_EQ(Mime, QStringList{QStringLiteral("ContentsTree")});
  // The press on the node also selects it, which the drop rules need, since they take the selected
  // node as the dragged one.
  EXPECT_EQ(Frame()->ContentsTree()->Selected(), NodeOf(QStringLiteral("TSquare")));
  // Member rows of a class.
  SelectNode(QStringLiteral("TSquare"));
  QWidget* ListPort = Frame()->DetailsList()->View()->viewport();
  // Kept in viewport coordinates, unlike the result of RowAt, because the events are sent to the
  // viewport and not to the list.
  const QPoint Row = Frame()->DetailsList()->View()->visualRect(Frame()->DetailsList()->View()->model()->index(0, 0)).center();
  DragFrom(ListPort, Row);
  EXPECT_EQ(Started.size(), 2);
  EXPECT_EQ(Started.value(1), QStringLiteral("DetailsList"));
  // The module node is dragged, but no drop takes it.
  Started.clear();
  DragFrom(Port, At(QStringLiteral("Module")));
  EXPECT_EQ(Started, QStringList{QStringLiteral("ContentsTree")});
  const QPoint Base = At(QStringLiteral("TBase"));
  EXPECT_FALSE(Frame()->ContentsTreeDragDecision(Frame()->ContentsTree(), Base.x(), Base.y(), {}).Accepted);
  // A section node is not dragged.
  Started.clear();
  DragFrom(Port, At(QStringLiteral("implementation")));
  EXPECT_TRUE(Started.isEmpty());
  // A typed change not yet parsed: the link is not synchronized, nothing is dragged.
  Host.TypeText(Buffer, "{ typed }");
  // A precondition for the two drags below. Nothing may parse the typed text in between, or the
  // link would be synchronized again and the drags would start.
  ASSERT_FALSE(Frame()->GetModuleLink()->IsSynchronized());
  DragFrom(Port, At(QStringLiteral("TSquare")));
  DragFrom(ListPort, Row);
  EXPECT_TRUE(Started.isEmpty()) << Started.join(u',').toStdString();
  // The system drag itself (the offscreen platform ends it at once, dropping nothing).
  Settle();
  ASSERT_TRUE(Frame()->GetModuleLink()->IsSynchronized());
  Frame()->OnStartDrag = nullptr;
  // The typed comment is still in the buffer, so this text and not Original is the reference for
  // the check at the end.
  const QString Typed = Text();
  DragFrom(Frame()->ContentsTree()->viewport(), At(QStringLiteral("TSquare")));
  QApplication::processEvents();
  EXPECT_EQ(Frame()->PendingDragSource(), nullptr);
  EXPECT_EQ(Frame()->ContentsTree()->DropTarget(), nullptr);
  EXPECT_EQ(Frame()->TreeDragCursor(), crDefault);
  EXPECT_EQ(Text(), Typed);
}

// The views take drops now; files dropped on them still open, and foreign data is refused.
TEST_F(ExplorerDragDropTest, FilesDroppedOnTheViewsOpen) {
  OpenIn(dmCode);
  const QString File = Dir.Write(QStringLiteral("Dropped.pas"), "unit Dropped;\ninterface\nimplementation\nend.\n");
  QMimeData Files;
  Files.setUrls({QUrl::fromLocalFile(File)});
  // The text is deliberately the name of a node in the tree: matching content must not be enough
  // for a drag that does not carry the frame's own type.
  QMimeData Foreign;
  Foreign.setText(QStringLiteral("TSquare"));
  QWidget* Ports[] = {Frame()->ContentsTree()->viewport(), Frame()->DetailsList()->View()->viewport()};
  for (QWidget* Port : Ports) {
    const QPoint P(10, 10);
    QDragEnterEvent Enter(P, Qt::CopyAction, &Foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Port, &Enter);
    EXPECT_FALSE(Enter.isAccepted()) << Port->parent()->objectName().toStdString();
    // A second event object is needed because the accepted state is stored in the event, and the
    // first one holds the refusal.
    QDragEnterEvent FileEnter(P, Qt::CopyAction, &Files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Port, &FileEnter);
    EXPECT_TRUE(FileEnter.isAccepted());
  }
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame()->ContentsTree()->viewport(), &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  // An editor for the path shows that the drop really opened the file, while the unit already open
  // must keep its text.
  EXPECT_NE(ToolsAPIUtils().GetSourceEditor(File), nullptr);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerDragDropTest, AClickOnAReferenceIconGoesToTheReferencedType) {
  OpenIn(dmHierarchy);
  TTreeNode* Ref = Node(QStringLiteral("TComponent"));
  ASSERT_NE(Ref, nullptr);
  Ref->MakeVisible();
  const QRect R = Frame()->ContentsTree()->visualItemRect(Ref);
  // Without an icon the point two pixels from the left edge would lie on the text, and the first
  // half of this test would check the wrong area.
  ASSERT_GT(Frame()->ContentsTree()->iconSize().width(), 0);
  // On the icon: the reference's navigation, after the press; no drag.
  Frame()->ContentsTreeMouseDown(mbLeft, {}, R.left() + 2, R.center().y());
  EXPECT_EQ(Frame()->PendingDragSource(), nullptr);
  // The navigation is queued and not run inside the mouse handler, so the timer is still off here
  // and is on after the events have been processed.
  EXPECT_FALSE(Frame()->NavigateTimer()->Enabled());
  QApplication::processEvents();
  EXPECT_TRUE(Frame()->NavigateTimer()->Enabled());
  // Switched off by hand, so that the next check sees whether the click on the text turns it on
  // again.
  Frame()->NavigateTimer()->SetEnabled(false);
  // On the text: a class ancestor reference is neither navigated nor dragged.
  Frame()->ContentsTreeMouseDown(mbLeft, {}, R.right() - 2, R.center().y());
  QApplication::processEvents();
  EXPECT_FALSE(Frame()->NavigateTimer()->Enabled());
  EXPECT_EQ(Frame()->PendingDragSource(), nullptr);
  // An ancestor reference of interfaces is dragged.
  TTreeNode* IntfRef = Node(QStringLiteral("IInterface"));
  ASSERT_NE(IntfRef, nullptr);
  IntfRef->MakeVisible();
  const QRect IR = Frame()->ContentsTree()->visualItemRect(IntfRef);
  Frame()->ContentsTreeMouseDown(mbLeft, {}, IR.right() - 2, IR.center().y());
  EXPECT_EQ(Frame()->PendingDragSource(), Frame()->ContentsTree());
  // A rebuild before the queued click runs: nothing is navigated.
  Frame()->ContentsTreeMouseDown(mbLeft, {}, IR.left() + 2, IR.center().y());
  // The rebuild replaces the nodes while the click on the icon is still queued. When the click is
  // handled, its node is gone, so it has to be dropped and the timer must stay off.
  Frame()->RebuildContents();
  QApplication::processEvents();
  EXPECT_FALSE(Frame()->NavigateTimer()->Enabled());
}

// --- drops: each one undo step, counted ---------------------------------------------------------

TEST_F(ExplorerDragDropTest, TreeDropsTable) {
  // Each row is one kind of tree drop with its golden text. The two IShape rows differ in the
  // source: the first drags the interface itself, the second the reference to it below TBox.
  const struct {
    TContentsDisplayMode Mode;
    const char* Source;
    const char* SourceParent;
    const char* Target;
    const char* TargetParent;
    const char* Golden;
    int InterfaceWizard;
  } Cases[] = {
      {dmCode, "TSquare", "", "TBase", "", "DragDrop.reorder.pas", 0},
      {dmSorted, "IShape", "", "TSquare", "", "DragDrop.interface-class.pas", 1},
      {dmSorted, "IShape", "TBox", "TSquare", "", "DragDrop.interface-ref.pas", 1},
      {dmHierarchy, "TSquare", "TComponent", "TBase", "TObject", "DragDrop.ancestor.pas", 0},
  };
  int Index = 0;
  for (const auto& C : Cases) {
    // The counts are cleared for each case, so the expected value is 1 in every round and not a
    // running total.
    UsageLogger()->Reset();
    OpenIn(C.Mode, QStringLiteral("Drop%1.pas").arg(Index++));
    SelectNode(QLatin1StringView(C.Source), QLatin1StringView(C.SourceParent));
    // No answers are queued and Failures must stay empty, so these drops are expected to complete
    // without asking anything.
    TScriptedAnswerer Answerer;
    DropOnTree(Frame()->ContentsTree(), QLatin1StringView(C.Target), {}, QLatin1StringView(C.TargetParent));
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << C.Golden << ": " << Answerer.Failures().join(u'\n').toStdString();
    ExpectDropGolden(DropLfText(Text()), QLatin1StringView(C.Golden), C.Golden);
    EXPECT_EQ(Count("Drag Drop Classes"), 1) << C.Golden;
    // A drop that adds an interface is counted twice over, once as a class drop and once as the
    // wizard. Reordering and changing the ancestor leave the wizard's count at 0.
    EXPECT_EQ(Count("Interface Wizard"), C.InterfaceWizard) << C.Golden;
    // The dragged container is the selected one afterwards.
    // The class the drop changed is the selected one afterwards.
    if (TCodeItem* Selected = Frame()->GetSelectedContents()) {
      // For the two IShape cases the selection has gone from the dragged interface to the class
      // that received it. In the other two TSquare was itself the dragged node.
      EXPECT_EQ(Selected->Name(), QStringLiteral("TSquare")) << C.Golden;
    }
    ExpectOneUndoStep(C.Golden);
    Host.CloseBuffer(Buffer);
    Advance(1000);
  }
}

TEST_F(ExplorerDragDropTest, RefusedTreeDropsChangeNothing) {
  // In the sorted tree a class dropped onto a class is refused, which makes the first drop below a
  // refusal by the rules and not by a missing node.
  OpenIn(dmSorted);
  SelectNode(QStringLiteral("TBase"));
  DropOnTree(Frame()->ContentsTree(), QStringLiteral("TSquare"));
  // Onto no node at all, and a foreign source.
  Frame()->ContentsTreeDragDrop(Frame()->ContentsTree(), 2, Frame()->ContentsTree()->viewport()->height() - 2, {});
  DropOnTree(Frame()->MemberSearchEdit(), QStringLiteral("TSquare"));
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  EXPECT_EQ(Count("Drag Drop Classes"), 0);
}

TEST_F(ExplorerDragDropTest, MemberRowDropsTable) {
  // The modifier picks the operation: none copies, Shift moves, and Alt pastes prototypes after
  // its settings editor was accepted. Each case works on its own file name with the same text.
  const struct {
    TShiftState Shift;
    bool Prototype;
    const char* Golden;
  } Cases[] = {
      {{}, false, "DragDrop.copy-members.pas"},
      {{ssShift}, false, "DragDrop.move-members.pas"},
      {{ssAlt}, true, "DragDrop.paste-prototype.pas"},
  };
  int Index = 0;
  for (const auto& C : Cases) {
    UsageLogger()->Reset();
    OpenIn(dmCode, QStringLiteral("Rows%1.pas").arg(Index++));
    SelectNode(QStringLiteral("TCircle"));
    SelectRows({QStringLiteral("FColor"), QStringLiteral("Grow")});
    // Cases without Alt leave their script unused, so it has to be removed before the next round
    // queues its own. Otherwise the pending count in the third round would be wrong.
    TEditorScripts::Clear();
    // Plays the user in the settings editor: it chooses the option that clears the bodies, and
    // returning true accepts the settings.
    TEditorScripts::Add(etPastePrototypeSettings, [](TEditable& Part) {
      dynamic_cast<TPastePrototypeSettings&>(Part).SetOptions({ppoClearBody});
      return true;
    });
    TScriptedAnswerer Answerer;
    DropOnTree(Frame()->DetailsList(), QStringLiteral("TSquare"), C.Shift);
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << C.Golden << ": " << Answerer.Failures().join(u'\n').toStdString();
    // Shows whether the settings editor was opened. It takes its script, leaving 0, in the Alt
    // case; in the other two the script must still be waiting.
    EXPECT_EQ(TEditorScripts::Pending(), C.Prototype ? 0 : 1) << C.Golden;
    ExpectDropGolden(DropLfText(Text()), QLatin1StringView(C.Golden), C.Golden);
    EXPECT_EQ(Count("Drag Drop Classes"), 1) << C.Golden;
    ExpectOneUndoStep(C.Golden);
    Host.CloseBuffer(Buffer);
    Advance(1000);
  }
}

TEST_F(ExplorerDragDropTest, PastePrototypeDeclinedChangesNothing) {
  OpenIn(dmCode);
  SelectNode(QStringLiteral("TCircle"));
  SelectRows({QStringLiteral("Grow")});
  TEditorScripts::Clear();
  // Returning false stands for a cancelled settings editor.
  TEditorScripts::Add(etPastePrototypeSettings, [](TEditable&) { return false; });
  DropOnTree(Frame()->DetailsList(), QStringLiteral("TSquare"), {ssAlt});
  // The script was used, so the editor did open and the unchanged text comes from the declined
  // settings, not from a drop that failed to arrive.
  EXPECT_EQ(TEditorScripts::Pending(), 0);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerDragDropTest, ListDropsInEachRearrangeMode) {
  // The same drag of the same row is made in both modes; the golden files show which part of the
  // unit each mode rearranges.
  const struct {
    TExplorerRearrangeMode Mode;
    const char* Golden;
  } Cases[] = {{xrmInterface, "DragDrop.rearrange-interface.pas"},
               {xrmImplementation, "DragDrop.rearrange-implementation.pas"}};
  int Index = 0;
  for (const auto& C : Cases) {
    UsageLogger()->Reset();
    OpenIn(dmCode, QStringLiteral("Rearrange%1.pas").arg(Index++));
    SelectNode(QStringLiteral("TCircle"));
    Frame()->SetRearrangeMode(C.Mode);
    // Size (the last routine) before Grow (the first).
    SelectRows({QStringLiteral("Size")});
    // Taken after the selection, because selecting and focusing a row can scroll the list.
    const QPoint Target = RowAt(RowOf(QStringLiteral("Grow")));
    EXPECT_TRUE(Frame()->DetailsListDragOver(Frame()->DetailsList(), Target.x(), Target.y())) << C.Golden;
    EXPECT_EQ(Frame()->DetailsList()->DropTargetIndex(), RowOf(QStringLiteral("Grow"))) << C.Golden;
    if (C.Mode == xrmInterface) SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-droptarget"));
    TScriptedAnswerer Answerer;
    Frame()->DetailsListDragDrop(Frame()->DetailsList(), Target.x(), Target.y());
    // The drag ended: the row loses its mark.
    EXPECT_EQ(Frame()->DetailsList()->DropTargetIndex(), -1) << C.Golden;
    EXPECT_TRUE(Answerer.Failures().isEmpty()) << C.Golden << ": " << Answerer.Failures().join(u'\n').toStdString();
    ExpectDropGolden(DropLfText(Text()), QLatin1StringView(C.Golden), C.Golden);
    EXPECT_EQ(Count("Drag Drop Members"), 1) << C.Golden;
    ExpectOneUndoStep(C.Golden);
    // The explorer lives through the whole loop, so the mode would otherwise still be on when the
    // next unit is opened.
    Frame()->SetRearrangeMode(xrmDisabled);
    Host.CloseBuffer(Buffer);
    Advance(1000);
  }
}

TEST_F(ExplorerDragDropTest, ListDropsNeedARearrangeModeAndMoveNothingOntoItself) {
  OpenIn(dmCode);
  SelectNode(QStringLiteral("TCircle"));
  SelectRows({QStringLiteral("Size")});
  const QPoint Grow = RowAt(RowOf(QStringLiteral("Grow")));
  EXPECT_FALSE(Frame()->DetailsListDragOver(Frame()->DetailsList(), Grow.x(), Grow.y()));
  EXPECT_EQ(Frame()->DetailsList()->DropTargetIndex(), -1);
  // The drop is sent although the drag-over refused it. The handler has to check the mode again by
  // itself, and it neither edits nor counts.
  Frame()->DetailsListDragDrop(Frame()->DetailsList(), Grow.x(), Grow.y());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  EXPECT_EQ(Count("Drag Drop Members"), 0);
  Frame()->SetRearrangeMode(xrmInterface);
  SelectRows({QStringLiteral("Size")});
  // The tree's drag is no rearrange.
  const QPoint Size = RowAt(RowOf(QStringLiteral("Size")));
  EXPECT_FALSE(Frame()->DetailsListDragOver(Frame()->ContentsTree(), Size.x(), Size.y()));
  // The only dragged row onto itself: nothing left to move.
  Frame()->DetailsListDragDrop(Frame()->DetailsList(), Size.x(), Size.y());
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // The rearrange mode is on and the drop is accepted, so it is counted even though no member is
  // left to move. The refused drop earlier in the test was not.
  EXPECT_EQ(Count("Drag Drop Members"), 1);
  Frame()->SetRearrangeMode(xrmDisabled);
}

// --- in-place rename ------------------------------------------------------------------------------

TEST_F(ExplorerDragDropTest, TreeRenameThroughTheEditor) {
  OpenIn(dmCode);
  SelectNode(QStringLiteral("TSquare"));
  // Used to watch how editing treats shortcuts. Its shortcut must not be 0 at the start, or the
  // check for 0 during the edit would prove nothing.
  TCustomAction* Locate = Frame()->FindAction(QStringLiteral("LocateClassAction"));
  const TShortCut Enter = Locate->ShortCut();
  ASSERT_NE(Enter, 0);
  Frame()->RenameClassActionExecute();
  ASSERT_TRUE(Frame()->ContentsTree()->IsEditing());
  EXPECT_TRUE(Frame()->InplaceEditing());
  // Shortcuts are off while the edit box is open.
  EXPECT_EQ(Locate->ShortCut(), 0);
  QApplication::processEvents();
  QLineEdit* Editor = Frame()->ContentsTree()->EditorWidget();
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->text(), QStringLiteral("TSquare"));
  Editor->setText(QStringLiteral("TTile"));
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-rename"));
  // Taking the screenshot must not have ended the edit or replaced the box, since the key press
  // below goes through the Editor pointer fetched before it.
  ASSERT_TRUE(Frame()->ContentsTree()->IsEditing());
  ASSERT_EQ(Frame()->ContentsTree()->EditorWidget(), Editor);
  TScriptedAnswerer Answerer;
  // Up to four questions from the rename are answered with OK. How many are really asked is not
  // checked in this test.
  for (int I = 0; I < 4; ++I) Answerer.Answer(QString(), mrOk);
  QTest::keyClick(Editor, Qt::Key_Return);
  // The edit box closes after the key, then the posted rename runs.
  for (int I = 0; I < 20 && Frame()->TreeActionMessages() == 0; ++I) QApplication::processEvents();
  EXPECT_FALSE(Frame()->InplaceEditing());
  // Leaving the edit has to bring back the very shortcut that was saved before it began.
  EXPECT_EQ(Locate->ShortCut(), Enter);
  EXPECT_EQ(Frame()->TreeActionMessages(), 1);
  ExpectDropGolden(DropLfText(Text()), QStringLiteral("DragDrop.rename-class.pas"));
  EXPECT_EQ(Count("RenameClassAction"), 1);
  ExpectOneUndoStep();
}

TEST_F(ExplorerDragDropTest, TreeRenameEditTextAndUnchangedText) {
  OpenIn(dmCode);
  TTreeNode* Square = Node(QStringLiteral("TSquare"));
  ASSERT_NE(Square, nullptr);
  // The edit box shows the name without qualifiers.
  Square->SetText(QStringLiteral("DragDrop.TSquare"));
  QString Shown;
  // The second argument is an output: the node shows "DragDrop.TSquare" and the edit box gets
  // "TSquare".
  Frame()->ContentsTreeChangeEditText(Square, Shown);
  EXPECT_EQ(Shown, QStringLiteral("TSquare"));
  // The unchanged name: the node keeps its text, nothing is posted or counted.
  QString S = QStringLiteral("TSquare");
  // The text goes in as typed and comes back as what the node is to show. "TSquare" equals the
  // plain name of the item, so nothing is renamed and the qualified text of the node is returned.
  Frame()->ContentsTreeEdited(Square, S);
  EXPECT_EQ(S, QStringLiteral("DragDrop.TSquare"));
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TreeActionMessages(), 0);
  EXPECT_EQ(Count("RenameClassAction"), 0);
  // An invalid name raises and renames nothing.
  Square->SetText(QStringLiteral("TSquare"));
  S = QStringLiteral("1Square");
  // The exception must come before anything is posted; the events are processed afterwards to show
  // that no rename message was waiting.
  EXPECT_THROW(Frame()->ContentsTreeEdited(Square, S), EKvToolsException);
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TreeActionMessages(), 0);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // Not editable: the module node and a node while the link is not synchronized.
  bool Allow = true;
  // Allow starts as true here and as false in the next call, so both answers are shown to come
  // from the handler and not from the starting value.
  Frame()->ContentsTreeEditing(Node(QStringLiteral("Module")), Allow);
  EXPECT_FALSE(Allow);
  Allow = false;
  Frame()->ContentsTreeEditing(Square, Allow);
  EXPECT_TRUE(Allow);
  // Allowing the edit has put the frame into its editing state. Cancelling leaves it again, so the
  // last part tests the missing synchronization and not an edit still open.
  Frame()->ContentsTreeCancelEdit();
  EXPECT_FALSE(Frame()->InplaceEditing());
  Host.TypeText(Buffer, "{ typed }");
  Frame()->ContentsTreeEditing(Square, Allow);
  EXPECT_FALSE(Allow);
}

// A rename posted for a node, then the tree rebuilt before the message runs: the node of the
// new tree at that place is not renamed.
TEST_F(ExplorerDragDropTest, AStalePostedRenameIsDropped) {
  OpenIn(dmCode);
  TTreeNode* Square = Node(QStringLiteral("TSquare"));
  ASSERT_NE(Square, nullptr);
  QString S = QStringLiteral("TTile");
  // This only checks the name and posts the rename; the rename itself runs when events are
  // processed. The text is then set by hand, as the closing edit box would do.
  Frame()->ContentsTreeEdited(Square, S);
  Square->SetText(S);
  Frame()->RebuildContents();
  Frame()->ContentsTree()->FullExpand();
  QApplication::processEvents();
  // The message did arrive and was handled, but it was recognized as stale, so both counters stand
  // at 1 and the text is untouched. Square points into the old tree by now and is looked up again
  // below.
  EXPECT_EQ(Frame()->TreeActionMessages(), 1);
  EXPECT_EQ(Frame()->StaleTreeActions(), 1);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  EXPECT_NE(NodeOf(QStringLiteral("TSquare")), nullptr);
  EXPECT_EQ(NodeOf(QStringLiteral("TTile")), nullptr);
  // Without the rebuild the same post renames.
  Square = Node(QStringLiteral("TSquare"));
  S = QStringLiteral("TTile");
  Frame()->ContentsTreeEdited(Square, S);
  Square->SetText(S);
  TScriptedAnswerer Answerer;
  for (int I = 0; I < 4; ++I) Answerer.Answer(QString(), mrOk);
  QApplication::processEvents();
  // Still the one from the first part: this time the message found its node and renamed the class.
  EXPECT_EQ(Frame()->StaleTreeActions(), 1);
  ExpectDropGolden(DropLfText(Text()), QStringLiteral("DragDrop.rename-class.pas"));
}

TEST_F(ExplorerDragDropTest, ListRenameWithItsTraceLine) {
  OpenIn(dmCode);
  SelectNode(QStringLiteral("TCircle"));
  SelectRows({QStringLiteral("Grow")});
  Frame()->RenameMemberActionExecute();
  ASSERT_TRUE(Frame()->DetailsList()->IsEditing());
  EXPECT_TRUE(Frame()->InplaceEditing());
  QApplication::processEvents();
  QLineEdit* Editor = Frame()->DetailsList()->EditorWidget();
  ASSERT_NE(Editor, nullptr);
  // The plain name, not the row's description.
  EXPECT_EQ(Editor->text(), QStringLiteral("Grow"));
  // The blanks around the name are there on purpose. They are trimmed, as the trace line below
  // with "Enlarge" shows.
  Editor->setText(QStringLiteral("  Enlarge "));
  TScriptedAnswerer Answerer;
  for (int I = 0; I < 4; ++I) Answerer.Answer(QString(), mrOk);
  QTest::keyClick(Editor, Qt::Key_Return);
  // The close of the box needs a few rounds of the event loop, so the test waits for the end of
  // the editing state, but gives up after 20 rounds so that a box that stays open fails the check
  // and does not hang the run.
  for (int I = 0; I < 20 && Frame()->InplaceEditing(); ++I) QApplication::processEvents();
  EXPECT_FALSE(Frame()->InplaceEditing());
  ExpectDropGolden(DropLfText(Text()), QStringLiteral("DragDrop.rename-member.pas"));
  EXPECT_TRUE(Trace().contains(QStringLiteral("renaming item: \"Grow\" -> \"Enlarge\""))) << Trace().join(u'\n').toStdString();
  EXPECT_EQ(Count("RenameMemberAction"), 1);
  ExpectOneUndoStep();
  // An unchanged or invalid name renames nothing.
  Settle();
  SelectNode(QStringLiteral("TCircle"));
  SelectRows({QStringLiteral("Grow")});
  const int Row = RowOf(QStringLiteral("Grow"));
  QString S = QStringLiteral(" Grow ");
  // " Grow " is trimmed to "Grow", which is the present name, so nothing is renamed and the
  // trimmed text comes back.
  Frame()->DetailsListEdited(Frame()->DetailsList()->Items().Item(Row), S);
  EXPECT_EQ(S, QStringLiteral("Grow"));
  S = QStringLiteral("Gr ow");
  EXPECT_THROW(Frame()->DetailsListEdited(Frame()->DetailsList()->Items().Item(Row), S), EKvToolsException);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // The real rename brought the count to 1. The two calls since then add one more between them
  // although neither changes the text.
  EXPECT_EQ(Count("RenameMemberAction"), 2);
}

// Adds a unit with a form designer attached, so that the designer's capabilities take part in the
// rename rules.
class ExplorerDesignerRenameTest : public ExplorerDragDropTest {
protected:
  void OpenForm() {
    ota::host::THostFormModel Form;
    // The names have to agree with the unit text below: the root's class is TFormMain, and Button1
    // is declared there as a field. FCount appears in the text alone, so it is a field without a
    // component.
    Form.Root = {QStringLiteral("Main"), QStringLiteral("TFormMain"), true, QStringLiteral("Application")};
    Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Main")}};
    const QByteArray Unit = "unit FormUnit;\r\ninterface\r\nuses Forms, StdCtrls;\r\ntype\r\n  TFormMain = class(TForm)\r\n"
                            "    Button1: TButton;\r\n    FCount: Integer;\r\n  end;\r\nimplementation\r\nend.\r\n";
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("FormUnit.pas")), Unit.toStdString());
    // The form is attached before the unit is parsed and switched to, so the designer is already
    // there when the explorer takes up the module.
    Host.Ui().AttachForm(Buffer, Form);
    ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    Explorer->Show();
    Original = Unit;
  }
};

TEST_F(ExplorerDesignerRenameTest, ADesignedClassNameStartsWithT) {
  OpenForm();
  TTreeNode* Form = Node(QStringLiteral("TFormMain"));
  ASSERT_NE(Form, nullptr);
  // A precondition: without this capability the tree refuses to edit a designed class, and the
  // rest of the test would check nothing.
  ASSERT_TRUE(Frame()->GetDsgnInterface()->Capabilities().Contains(dsgnRenameClass));
  bool Allow = false;
  Frame()->ContentsTreeEditing(Form, Allow);
  EXPECT_TRUE(Allow);
  Frame()->ContentsTreeCancelEdit();
  const struct {
    const char* Typed;
    const char* Result;
  } Cases[] = {{"TMain", "TMain"}, {"tMain", "TMain"}, {"XMain", "TMain"}};
  for (const auto& C : Cases) {
    QString S = QLatin1StringView(C.Typed);
    const int Posted = Frame()->TreeActionMessages();
    Frame()->ContentsTreeEdited(Form, S);
    // The handler corrects the name in place, so the caller gets the text the node is to show:
    // "XMain" comes back as "TMain".
    EXPECT_EQ(S, QLatin1StringView(C.Result)) << C.Typed;
    // The node keeps its text here: the posted rename finds the node by its new text only,
    // so it is dropped and nothing is renamed in the loop.
    QApplication::processEvents();
    EXPECT_EQ(Frame()->TreeActionMessages(), Posted + 1) << C.Typed;
  }
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // The empty name is refused before the "T" rule.
  QString Empty;
  EXPECT_THROW(Frame()->ContentsTreeEdited(Form, Empty), EKvToolsException);
  // The refused empty name must not have posted anything, so the count stays the same after the
  // events are processed.
  const int Posted = Frame()->TreeActionMessages();
  QApplication::processEvents();
  EXPECT_EQ(Frame()->TreeActionMessages(), Posted);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
  // As the edit box ends: the node takes the text, the posted rename renames the class.
  QString S = QStringLiteral("tMain");
  Frame()->ContentsTreeEdited(Form, S);
  Form->SetText(S);
  TScriptedAnswerer Answerer;
  for (int I = 0; I < 4; ++I) Answerer.Answer(QString(), mrOk);
  QApplication::processEvents();
  // The three come from the loop above, one for each typed name. The last rename adds none,
  // because its node had taken the new text before the message ran.
  EXPECT_EQ(Frame()->StaleTreeActions(), 3);
  EXPECT_TRUE(Text().contains(QStringLiteral("TMain = class(TForm)"))) << Text().toStdString();
  EXPECT_FALSE(Text().contains(QStringLiteral("TFormMain"))) << Text().toStdString();
  ExpectOneUndoStep();
}

TEST_F(ExplorerDesignerRenameTest, AComponentRowIsRenamedWhenTheDesignerCan) {
  OpenForm();
  SelectNode(QStringLiteral("TFormMain"));
  ASSERT_TRUE(Frame()->IsDesignerClass());
  // Button1 is a component of the form and needs the designer's component rename; FCount is an
  // ordinary field of the same class.
  for (const char* Row : {"Button1", "FCount"}) {
    SelectRows({QLatin1StringView(Row)});
    bool Allow = false;
    // The focused item is the row just selected, because SelectRows focuses the last name it was
    // given. The edit is cancelled before the next row is tried.
    Frame()->DetailsListEditing(Frame()->DetailsList()->ItemFocused(), Allow);
    EXPECT_TRUE(Allow) << Row;
    Frame()->DetailsListCancelEdit();
  }
}

// --- installed units --------------------------------------------------------------------------------

// Reordering the classes of installed units with include files and conditional code: either
// exactly the two declarations change places (the classes and their members otherwise stay,
// one undo step restores the text) or the drop refuses and the text stays. And copying two
// member rows of a class onto the next class: that class gains two members, no other changes.
TEST_F(ExplorerDragDropTest, ReorderOnInstalledUnitsChangesExactlyOrRefuses) {
  const char* Units[] = {"/usr/lib/lazarus/2.2.6/lcl/buttons.pp", "/usr/lib/lazarus/2.2.6/lcl/menus.pp",
                         "/usr/lib/lazarus/2.2.6/lcl/extdlgs.pas"};
  int Tried = 0;
  int Moved = 0;
  int Copied = 0;
  for (const char* U : Units) {
    QFile F{QLatin1StringView(U)};
    // A unit that is not installed is passed over. If none of the three can be read, nothing is
    // tried and the test is skipped at the end.
    if (!F.open(QIODevice::ReadOnly)) continue;
    const QByteArray Source = F.readAll();
    const QFileInfo Info{QLatin1StringView(U)};
    const QString Folder = Info.dir().dirName();
    // The include files are copied to the same place relative to the unit: one in a subfolder
    // "include" lands in "include" below the copied folder. A relative include path in the source
    // then still finds its file.
    QDirIterator It(Info.absolutePath(), {QStringLiteral("*.inc")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Path = It.next();
      QFile Part(Path);
      if (Part.open(QIODevice::ReadOnly)) Dir.Write(Folder + u'/' + Info.dir().relativeFilePath(Path), Part.readAll());
    }
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    Buffer = Host.OpenBuffer(Dir.File(Folder + u'/' + Info.completeBaseName() + QStringLiteral(".pas")), Source.toStdString());
    TModuleInfo* ModuleInfo = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(ModuleInfo && ModuleInfo->ForceSynchronization()) << U;
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    Original = QByteArray::fromStdString(Host.BufferBytes(Buffer));
    // The module's classes (name and member count) in source order.
    const auto Classes = [&] {
      // Each entry is the name and the number of members, such as "TItem/3". Classes without
      // children are left out, and nested ones follow the class that contains them.
      QStringList Names;
      const std::function<void(TCodeItem*)> Walk = [&](TCodeItem* Item) {
        int Members = 0;
        for (int I = 0; I < Item->ChildCount(); ++I) Members += MemberKinds.Contains(Item->Children(I)->Kind());
        if (ClassKinds.Contains(Item->Kind()) && Item->ChildCount() > 0)
          Names << Item->Name() + QStringLiteral("/%1").arg(Members);
        for (int I = 0; I < Item->ChildCount(); ++I) Walk(Item->Children(I));
      };
      Walk(Frame()->GetModule());
      return Names;
    };
    const QStringList Before = Classes();
    Frame()->ContentsTree()->FullExpand();
    // Pairs of neighbouring class nodes of the same parent, the first dragged onto the second.
    std::vector<std::pair<QString, QString>> Pairs;
    // Visits one list of siblings at a time and then the children of each, so a pair always has
    // the same parent, as a reorder in code order requires. Nodes without a code item, and classes
    // without children, form no pair but are still searched below.
    const std::function<void(const std::vector<TTreeNode*>&)> Collect = [&](const std::vector<TTreeNode*>& Siblings) {
      for (std::size_t I = 0; I < Siblings.size(); ++I) {
        if (I + 1 < Siblings.size()) {
          auto* A = static_cast<TCodeItem*>(Siblings[I]->Data());
          auto* B = static_cast<TCodeItem*>(Siblings[I + 1]->Data());
          if (A && B && ClassKinds.Contains(A->Kind()) && ClassKinds.Contains(B->Kind()) && A->ChildCount() > 0 &&
              B->ChildCount() > 0)
            Pairs.emplace_back(Siblings[I]->Text(), Siblings[I + 1]->Text());
        }
        std::vector<TTreeNode*> Children;
        for (int C = 0; C < Siblings[I]->Count(); ++C) Children.push_back(Siblings[I]->Item(C));
        Collect(Children);
      }
    };
    std::vector<TTreeNode*> Top;
    for (int I = 0; I < Frame()->ContentsTree()->topLevelItemCount(); ++I)
      Top.push_back(static_cast<TTreeNode*>(Frame()->ContentsTree()->topLevelItem(I)));
    Collect(Top);
    // At most four pairs of each unit are tried, which keeps the run short on units with many
    // classes.
    for (std::size_t P = 0; P < std::min<std::size_t>(Pairs.size(), 4); ++P) {
      // The pairs hold node texts and not node pointers, because Settle may rebuild the tree after
      // each drop and the nodes are looked up afresh by SelectNode and DropOnTree.
      const auto& [A, B] = Pairs[P];
      ++Tried;
      SelectNode(A);
      TScriptedAnswerer Answerer;
      for (int K = 0; K < 4; ++K) Answerer.Answer(QString(), mrOk);
      try {
        DropOnTree(Frame()->ContentsTree(), B);
      } catch (const std::exception&) {
        // A refusal: the text must be untouched.
      }
      // Without a change there is nothing to undo, so a refusal goes straight on to the next pair.
      // Both a silent refusal and an exception end here.
      if (Text() == QString::fromUtf8(Original)) continue;
      ++Moved;
      Settle();
      // Sorted, the lists must be equal: no class was lost or doubled and none gained or lost a
      // member. The order is then checked separately on the unsorted list.
      QStringList After = Classes();
      QStringList Sorted = After;
      QStringList SortedBefore = Before;
      Sorted.sort();
      SortedBefore.sort();
      EXPECT_EQ(Sorted, SortedBefore) << U << " moving " << A.toStdString() << " onto " << B.toStdString();
      // B now comes before A.
      const auto IndexOf = [&](const QStringList& L, const QString& Name) {
        for (int I = 0; I < L.size(); ++I)
          if (L[I].startsWith(Name + u'/')) return I;
        return -1;
      };
      EXPECT_LT(IndexOf(After, B), IndexOf(After, A)) << U << " " << After.join(u' ').toStdString();
      // These two are fatal because the next pair starts from this buffer. If the undo failed, all
      // later comparisons would be made against the wrong text.
      ASSERT_TRUE(Buffer->Undo());
      ASSERT_EQ(Text(), QString::fromUtf8(Original)) << U << " undoing " << A.toStdString();
      Settle();
    }
    if (!Pairs.empty()) {
      const auto& [A, B] = Pairs.front();
      SelectNode(A);
      // Takes the first two well-formed members shown in the list. If the class has fewer, the
      // copy is left out for this unit and not counted as tried.
      QStringList Names;
      TDisplayCache& D = Frame()->Details();
      for (int I = 0; I < D.Count() && Names.size() < 2; ++I)
        if (TCodeItem* M = D.CodeItems(I); M && MemberKinds.Contains(M->Kind()) && !M->BadFormat()) Names << M->Name();
      if (Names.size() == 2) {
        ++Tried;
        SelectRows(Names);
        TScriptedAnswerer Answerer;
        for (int K = 0; K < 4; ++K) Answerer.Answer(QString(), mrOk);
        try {
          DropOnTree(Frame()->DetailsList(), B);
        } catch (const std::exception&) {
        }
        if (Text() != QString::fromUtf8(Original)) {
          ++Copied;
          Settle();
          const QStringList After = Classes();
          // Fatal, because the loop below uses the index of one list for both.
          ASSERT_EQ(After.size(), Before.size()) << U;
          for (int I = 0; I < Before.size(); ++I) {
            const QString Name = Before[I].section(u'/', 0, 0);
            const int Was = Before[I].section(u'/', 1).toInt();
            const int Now = After[I].section(u'/', 1).toInt();
            EXPECT_EQ(After[I].section(u'/', 0, 0), Name) << U;
            // If B was "TItem/3" it must now be "TItem/5", while every other class keeps its
            // number. The names are compared position by position, so the order of the classes
            // must not change either.
            EXPECT_EQ(Now, Name == B ? Was + 2 : Was) << U << " copying into " << B.toStdString() << ": " << Name.toStdString();
          }
          ASSERT_TRUE(Buffer->Undo());
          ASSERT_EQ(Text(), QString::fromUtf8(Original)) << U << " undoing the copy";
          Settle();
        }
      }
    }
    Host.CloseBuffer(Buffer);
    Advance(1000);
  }
  if (Tried == 0) GTEST_SKIP() << "the Free Pascal and Lazarus sources are not installed";
  // Single refusals are fine, but over all the units at least one reorder and one copy must have
  // gone through. Otherwise a drop handler that refuses everything would pass this test.
  EXPECT_GT(Moved, 0);
  EXPECT_GT(Copied, 0);
  // The totals go into the test report, where they show how much of the run was really exercised
  // on this machine.
  RecordProperty("copied", Copied);
  RecordProperty("moved", Moved);
  RecordProperty("tried", Tried);
}

}  // namespace
}  // namespace kyx::test
