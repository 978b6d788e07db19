// The explorer's member search bar in the test host over the stand-in IDE with the test clock:
// the key script over tests/data/explorer/Search.pas (Enter, Escape, Ctrl+End, Up and Down,
// a messages list), the completion history, the automatic clearing by the views and by the
// editor through the clear timer, the rearrange mode ended by typing, the module search node
// on entering the bar, and the shared search bar options through the edit's pop-up menu.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/Kyx.SearchBars.h"
#include "Editing/DisplCache.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/Kyx.Explorer.Filter.h"
#include "Engine/CodeItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/Explorer/ClassTreeBuilders.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"
#include "World/DebugLog.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace kyx::test {
namespace {

class ExplorerSearchBarTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    InitializeSearchBars();
    SetDebugLogHook([this](const QString& Msg) {
      std::lock_guard<std::mutex> Guard(FTraceMutex);
      FTrace << Msg;
    });
    TJarnexOptions* O = JarnexOptions();
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = O->ContentsDisplayMode();
    FSavedLayout = O->Layout();
    FSavedDefaultClass = O->SelectDefaultClass();
    FSavedAutoClear = O->AutoClearSearchBar();
    FSavedModuleSearch = O->AutoModuleSearch();
    KyxMetricsOptions()->SetForceVisible(false);
    O->SetContentsDisplayMode(dmCode);
    O->SetLayout(0);
    O->SetSelectDefaultClass(false);
    // Each test switches on what it looks at.
    O->SetAutoClearSearchBar({});
    O->SetAutoModuleSearch(false);
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    Explorer.reset();
    SetDebugLogHook({});
    TJarnexOptions* O = JarnexOptions();
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    O->SetContentsDisplayMode(FSavedMode);
    O->SetLayout(FSavedLayout);
    O->SetSelectDefaultClass(FSavedDefaultClass);
    O->SetAutoClearSearchBar(FSavedAutoClear);
    O->SetAutoModuleSearch(FSavedModuleSearch);
    FinalizeSearchBars();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  QStringList Trace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    return FTrace;
  }
  void ClearTrace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    FTrace.clear();
  }

  static QByteArray Fixture() {
    QFile F(TestDataDir() + QStringLiteral("/explorer/Search.pas"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return F.readAll();
  }
  // The 0-based line of the first line of the fixture that contains Needle.
  static int LineOf(const char* Needle) {
    const QStringList Lines = QString::fromUtf8(Fixture()).split(u'\n');
    for (int I = 0; I < Lines.size(); ++I)
      if (Lines[I].contains(QLatin1StringView(Needle))) return I;
    ADD_FAILURE() << "no line with " << Needle;
    return -1;
  }

  // Search.pas in the top editor, the explorer shown and active, the editor cursor on the
  // declaration of TSearchTarget (so that every re-filter keeps that class selected).
  void Open() {
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Search.pas")), Fixture().toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    Explorer->Show();
    Explorer->Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Explorer->Window()));
    MoveCursor(LineOf("TSearchTarget = class"));
    SelectNode(QStringLiteral("TSearchTarget"));
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  TAutoCompleteEdit* Edit() const { return Frame()->MemberSearchEdit(); }

  void MoveCursor(int Line, int Column = 4) {
    ota::TOTAEditPos Pos;
    Pos.Line = Line + 1;
    Pos.Col = Column + 1;
    Buffer->TopView()->SetCursorPos(Pos);
  }
  int CursorLine() const { return Buffer->TopView()->CursorPos().Line - 1; }
  bool EditorFocused() const { return Frame()->GetEditorInterface()->IsEditorFocused(); }

  TTreeNode* NodeOf(const QString& Text, const void* Data = nullptr) const {
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && (Data ? Node->Data() == Data : Node->Text() == Text)) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  void SelectNode(const QString& Text) {
    TTreeNode* Node = NodeOf(Text);
    ASSERT_NE(Node, nullptr) << Text.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    Frame()->ContentsTree()->SetSelected(Node);
  }
  QString SelectedNode() const {
    TTreeNode* Node = Frame()->ContentsTree()->Selected();
    return Node ? Node->Text() : QString();
  }
  QStringList Rows() const { return Frame()->DetailsRows(); }
  QList<int> SelectedRows() const {
    QList<int> Result;
    TListView* L = Frame()->DetailsList();
    for (int I = 0; I < L->Items().Count(); ++I)
      if (L->Items().Item(I)->Selected()) Result << I;
    return Result;
  }
  int FocusedRow() const {
    TListItem* Item = Frame()->DetailsList()->ItemFocused();
    return Item ? Item->Index() : -1;
  }
  bool ListFocused() const { return WidgetHasFocus(Frame()->DetailsList()); }
  // The bar with the keyboard and no row selected, as after typing.
  void FocusBar() {
    Frame()->DetailsList()->ClearSelection();
    // Back from the editor's window, as a click into the explorer would do it (the offscreen
    // platform activates only on request).
    Explorer->Window()->activateWindow();
    if (QApplication::activeWindow() != Explorer->Window()) QApplication::setActiveWindow(Explorer->Window());
    Edit()->setFocus();
    ASSERT_TRUE(Edit()->hasFocus());
  }
  void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { QTest::keyClick(Edit(), Key, Modifiers); }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;

private:
  std::mutex FTraceMutex;
  QStringList FTrace;
  bool FSavedForce = false;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  TSearchBarSources FSavedAutoClear;
  bool FSavedModuleSearch = true;
};

// --- the key script -------------------------------------------------------------------------

TEST_F(ExplorerSearchBarTest, TypingFiltersTheMembers) {
  Open();
  FocusBar();
  QTest::keyClicks(Edit(), QStringLiteral("Once"));
  EXPECT_EQ(Edit()->text(), QStringLiteral("Once"));
  EXPECT_EQ(Rows().size(), 1);
  ASSERT_EQ(Frame()->Details().Count(), 1);
  EXPECT_EQ(Frame()->Details().CodeItems(0)->Name(), QStringLiteral("LocateOnce"));
  EXPECT_EQ(SelectedNode(), QStringLiteral("TSearchTarget"));
  // Matching is without case and finds sub-strings by default.
  Edit()->setText(QStringLiteral("walk"));
  EXPECT_EQ(Rows().size(), 3);
  // Nothing matches: an empty list, and the bar keeps its text.
  Edit()->setText(QStringLiteral("nomatch"));
  EXPECT_EQ(Frame()->Details().Count(), 0);
  Edit()->clear();
  EXPECT_GT(Frame()->Details().Count(), 5);
  // Enter and Escape never become characters; other keys pass.
  for (const char16_t C : {u'\r', u'\x1b', u'a', u' '}) {
    QChar Key(C);
    Frame()->MemberSearchEditKeyPress(Key);
    EXPECT_EQ(Key.isNull(), C == u'\r' || C == u'\x1b') << int(C);
  }
}

TEST_F(ExplorerSearchBarTest, EnterOnOneMatchGoesToItsImplementationShiftEnterToItsDeclaration) {
  Open();
  const int Impl = LineOf("procedure TSearchTarget.LocateOnce;");
  const int Decl = LineOf("procedure LocateOnce;");
  const struct {
    const char* Name;
    Qt::KeyboardModifiers Modifiers;
    bool Implementation;
  } Cases[] = {{"Enter", Qt::NoModifier, true},
               {"Shift+Enter", Qt::ShiftModifier, false},
               {"Alt+Enter", Qt::AltModifier, false}};
  for (const auto& C : Cases) {
    MoveCursor(LineOf("TSearchTarget = class"));
    FocusBar();
    Edit()->setText(QStringLiteral("Once"));
    ASSERT_EQ(Frame()->Details().Count(), 1) << C.Name;
    Press(Qt::Key_Return, C.Modifiers);
    EXPECT_EQ(SelectedRows(), QList<int>{0}) << C.Name;
    EXPECT_TRUE(EditorFocused()) << C.Name;
    if (C.Implementation) {
      EXPECT_GT(CursorLine(), Impl) << C.Name;
      EXPECT_LE(CursorLine(), Impl + 2) << C.Name;
    } else {
      EXPECT_EQ(CursorLine(), Decl) << C.Name;
    }
    // Enter never reaches the edit as a character.
    EXPECT_EQ(Edit()->text(), QStringLiteral("Once")) << C.Name;
    Edit()->clear();
  }
}

TEST_F(ExplorerSearchBarTest, EnterPassesOverAFirstRowWithoutTheText) {
  Open();
  SelectNode(QStringLiteral("Module Search"));
  ASSERT_TRUE(Frame()->IsSearchResultsSelected());
  FocusBar();
  Edit()->setText(QStringLiteral("Unrel"));
  // The class heads its match.
  ASSERT_EQ(Rows(), QStringList({QStringLiteral("TOther"), QStringLiteral(">Unrelated( );")}));
  EXPECT_TRUE(Frame()->IsFirstItemIgnored());
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{1});
  EXPECT_EQ(FocusedRow(), 1);
  const int Impl = LineOf("procedure TOther.Unrelated;");
  EXPECT_GT(CursorLine(), Impl);
  EXPECT_LE(CursorLine(), Impl + 2);
  EXPECT_TRUE(EditorFocused());
}

TEST_F(ExplorerSearchBarTest, EnterOnSeveralMatchesMovesToTheList) {
  Open();
  // A class's own members: the first row is a match.
  FocusBar();
  Edit()->setText(QStringLiteral("Walk"));
  ASSERT_EQ(Frame()->Details().Count(), 3);
  EXPECT_FALSE(Frame()->IsFirstItemIgnored());
  const int Before = CursorLine();
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{0});
  EXPECT_TRUE(ListFocused());
  EXPECT_FALSE(EditorFocused());
  EXPECT_EQ(CursorLine(), Before);
  // The module search: the class heads the matches, the second row is chosen.
  SelectNode(QStringLiteral("Module Search"));
  FocusBar();
  Edit()->setText(QStringLiteral("Walk"));
  ASSERT_EQ(Frame()->Details().Count(), 4) << Rows().join(u'|').toStdString();
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{1});
  EXPECT_TRUE(ListFocused());
  // A row selected already stays selected.
  Frame()->DetailsList()->ClearSelection();
  Frame()->DetailsList()->Items().Item(3)->SetSelected(true);
  Edit()->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{3});
  EXPECT_TRUE(ListFocused());
}

TEST_F(ExplorerSearchBarTest, EscapeClearsTheTextThenSelectsTheEditorsEntity) {
  Open();
  MoveCursor(LineOf("procedure TOther.Unrelated;") + 2);
  for (const bool MethodsShown : {true, false}) {
    SelectNode(QStringLiteral("Module Search"));
    if (!MethodsShown) Frame()->SetClassMemFilter(Frame()->GetClassMemFilter() - ckMethod);
    FocusBar();
    Edit()->setText(QStringLiteral("Walk"));
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Edit()->text().isEmpty()) << MethodsShown;
    // The first Escape only clears: the module search stays.
    EXPECT_TRUE(Frame()->IsSearchResultsSelected()) << MethodsShown;
    Press(Qt::Key_Escape);
    EXPECT_EQ(SelectedNode(), QStringLiteral("TOther")) << MethodsShown;
    EXPECT_TRUE(ListFocused()) << MethodsShown;
    // The filters are left alone: a hidden member stays hidden.
    EXPECT_EQ(Frame()->GetClassMemFilter().Contains(ckMethod), MethodsShown);
    const TCodeItem* Focused = Frame()->GetFocusedMember();
    if (MethodsShown) {
      ASSERT_NE(Focused, nullptr);
      EXPECT_EQ(Focused->Name(), QStringLiteral("Unrelated"));
    } else {
      EXPECT_EQ(Focused, nullptr);
    }
  }
  // Escape with a modifier is not the bar's.
  FocusBar();
  Edit()->setText(QStringLiteral("Walk"));
  Press(Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_EQ(Edit()->text(), QStringLiteral("Walk"));
}

TEST_F(ExplorerSearchBarTest, CtrlEndSelectsTheLastRowUpAndDownTheFirst) {
  Open();
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool ModuleSearch;
    int Row;
  } Cases[] = {
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, false, 2},
      {"Down", Qt::Key_Down, Qt::NoModifier, false, 0},
      {"Up", Qt::Key_Up, Qt::NoModifier, false, 0},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, false, 0},
      {"Ctrl+End in the module search", Qt::Key_End, Qt::ControlModifier, true, 3},
      // The class heading the matches is passed over.
      {"Down in the module search", Qt::Key_Down, Qt::NoModifier, true, 1},
      {"Up in the module search", Qt::Key_Up, Qt::NoModifier, true, 1},
  };
  for (const auto& C : Cases) {
    SelectNode(C.ModuleSearch ? QStringLiteral("Module Search") : QStringLiteral("TSearchTarget"));
    FocusBar();
    Edit()->setText(QStringLiteral("Walk"));
    ASSERT_EQ(Frame()->Details().Count(), C.ModuleSearch ? 4 : 3) << C.Name;
    Edit()->setFocus();
    Frame()->DetailsList()->ClearSelection();
    Press(C.Key, C.Modifiers);
    EXPECT_EQ(SelectedRows(), QList<int>{C.Row}) << C.Name;
    EXPECT_EQ(FocusedRow(), C.Row) << C.Name;
    EXPECT_TRUE(ListFocused()) << C.Name;
    EXPECT_EQ(Edit()->text(), QStringLiteral("Walk")) << C.Name;
    // Every one of them keeps the text in the history.
    ASSERT_GT(Edit()->Lookup().Count(), 0) << C.Name;
    EXPECT_EQ(Edit()->Lookup().Get(0), QStringLiteral("Walk")) << C.Name;
  }
  // A selected row stays selected.
  SelectNode(QStringLiteral("TSearchTarget"));
  Edit()->setText(QStringLiteral("Walk"));
  Frame()->DetailsList()->Items().Item(1)->SetSelected(true);
  Edit()->setFocus();
  Press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(SelectedRows(), QList<int>{1});
  // End alone moves the edit's cursor only.
  FocusBar();
  Edit()->setCursorPosition(0);
  Press(Qt::Key_End);
  EXPECT_TRUE(SelectedRows().isEmpty());
  EXPECT_TRUE(Edit()->hasFocus());
  EXPECT_EQ(Edit()->cursorPosition(), 4);
}

TEST_F(ExplorerSearchBarTest, EnterOverAMessagesListReadsTheRowsThemselves) {
  KyxMetricsOptions()->SetForceVisible(true);
  Open();
  TMessagesItem* Metrics = Frame()->LiveMetrics();
  ASSERT_NE(Metrics, nullptr);
  // The hint category of the fixture's two with statements.
  TTreeNode* Category = nullptr;
  const TMessagesItem* Messages = nullptr;
  for (int I = 0; I < Metrics->ChildCount() && !Category; ++I) {
    const auto* Child = dynamic_cast<const TMessagesItem*>(Metrics->Children(I));
    if (Child && Child->Category() == QStringLiteral("with statements")) {
      Messages = Child;
      Category = NodeOf(QString(), Child);
    }
  }
  ASSERT_NE(Category, nullptr) << Frame()->ContentsOutline().toStdString();
  Frame()->ContentsTree()->SetSelected(Category);
  ASSERT_EQ(Frame()->CurContent(), ckError);
  ASSERT_EQ(Messages->MsgCount(), 2);
  ASSERT_EQ(Frame()->Details().Count(), 2);
  // Message rows have no item: only their names say what they are.
  EXPECT_EQ(Frame()->Details().CodeItems(0), nullptr);

  // A text of none of the messages: the first row is passed over.
  FocusBar();
  Edit()->setText(QStringLiteral("zzz"));
  // The search text does not filter messages.
  ASSERT_EQ(Frame()->Details().Count(), 2);
  EXPECT_TRUE(Frame()->IsFirstItemIgnored());
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{1});
  // The second message is the one candidate: the editor goes to its line.
  EXPECT_EQ(CursorLine(), Messages->Messages(1)->LineNumber() - 1);
  EXPECT_EQ(CursorLine(), LineOf("procedure TOther.Unrelated;") + 2);
  EXPECT_TRUE(EditorFocused());
  // The first message's own text: the first row is a match.
  const QString First = Messages->Messages(0)->Message();
  FocusBar();
  Edit()->setText(First.left(5));
  EXPECT_FALSE(Frame()->IsFirstItemIgnored());
  Press(Qt::Key_Return);
  EXPECT_EQ(SelectedRows(), QList<int>{0});
}

// --- history --------------------------------------------------------------------------------

TEST_F(ExplorerSearchBarTest, TheHistoryKeepsThirtyTextsMostRecentFirst) {
  Open();
  TStrings& History = Edit()->Lookup();
  for (int I = 1; I <= 31; ++I) {
    Edit()->setText(QStringLiteral("Text%1").arg(I));
    Frame()->PushSearchHistory();
  }
  ASSERT_EQ(History.Count(), 30);
  EXPECT_EQ(History.Get(0), QStringLiteral("Text31"));
  EXPECT_EQ(History.Get(29), QStringLiteral("Text2"));
  // A repeated text moves to the top; nothing is added.
  Edit()->setText(QStringLiteral("Text10"));
  Frame()->PushSearchHistory();
  EXPECT_EQ(History.Count(), 30);
  EXPECT_EQ(History.Get(0), QStringLiteral("Text10"));
  EXPECT_EQ(History.Get(1), QStringLiteral("Text31"));
  EXPECT_EQ(History.IndexOf(QStringLiteral("Text10")), 0);
  // The first entry again changes nothing; an empty text is never kept.
  Frame()->PushSearchHistory();
  Edit()->clear();
  Frame()->PushSearchHistory();
  EXPECT_EQ(History.Count(), 30);
  EXPECT_EQ(History.Get(0), QStringLiteral("Text10"));
  // Leaving the bar keeps its text; the completion offers it on typing.
  FocusBar();
  Edit()->setText(QStringLiteral("Distance"));
  Frame()->DetailsList()->setFocus();
  EXPECT_EQ(History.Get(0), QStringLiteral("Distance"));
  const QStringList T = Trace();
  EXPECT_TRUE(T.contains(QStringLiteral("MemberSearchEditEnter")));
  EXPECT_TRUE(T.contains(QStringLiteral("MemberSearchEditExit")));
  Edit()->clear();
  Edit()->setFocus();
  QTest::keyClicks(Edit(), QStringLiteral("Dis"));
  EXPECT_TRUE(Edit()->text().startsWith(QStringLiteral("Distance"), Qt::CaseInsensitive)) << Edit()->text().toStdString();
}

// --- automatic clearing ---------------------------------------------------------------------

TEST_F(ExplorerSearchBarTest, AutoClearTable) {
  Open();
  enum TSource { Frm, Tree, List };
  const struct {
    const char* Name;
    TSource Source;
    TSearchBarSources Option;
    bool ModuleSearch;
    bool Cleared;
  } Cases[] = {
      {"frame, no option", Frm, {}, false, true},
      {"list without sbsDetails", List, {sbsContents, sbsEditor}, false, false},
      {"list with sbsDetails", List, {sbsDetails}, false, true},
      {"tree without sbsContents", Tree, {sbsDetails, sbsEditor}, false, false},
      {"tree with sbsContents", Tree, {sbsContents}, false, true},
      {"tree with sbsContents on the module search", Tree, {sbsContents}, true, false},
      {"list with sbsDetails on the module search", List, {sbsDetails}, true, true},
  };
  for (const auto& C : Cases) {
    JarnexOptions()->SetAutoClearSearchBar(C.Option);
    SelectNode(C.ModuleSearch ? QStringLiteral("Module Search") : QStringLiteral("TSearchTarget"));
    Edit()->setText(QStringLiteral("Walk"));
    QObject* Source = C.Source == Frm    ? static_cast<QObject*>(Frame())
                      : C.Source == Tree ? static_cast<QObject*>(Frame()->ContentsTree())
                                         : static_cast<QObject*>(Frame()->DetailsList());
    Frame()->AutoClearMemberSearchBar(Source);
    EXPECT_EQ(Edit()->text().isEmpty(), C.Cleared) << C.Name;
    // Cleared, the list shows every member again.
    EXPECT_EQ(Frame()->Details().Count() > 4, C.Cleared) << C.Name;
  }
}

TEST_F(ExplorerSearchBarTest, TheViewsClearTheBarOnKeysAndLeftClicks) {
  Open();
  JarnexOptions()->SetAutoClearSearchBar({sbsContents, sbsDetails});
  QWidget* TreePort = Frame()->ContentsTree()->viewport();
  QWidget* ListPort = Frame()->DetailsList()->ReportView()->viewport();
  const QPoint Inside(5, 5);
  const struct {
    const char* Name;
    std::function<void()> Act;
    bool Cleared;
  } Cases[] = {
      {"tree key", [this] { uint16_t K = 'A'; Frame()->ContentsTreeKeyDown(K, {}); }, true},
      {"tree key with Ctrl", [this] { uint16_t K = 'A'; Frame()->ContentsTreeKeyDown(K, TShiftState{ssCtrl}); }, true},
      {"list key", [this] { uint16_t K = 'A'; Frame()->DetailsListKeyDown(K, {}); }, true},
      {"list key with Shift", [this] { uint16_t K = 'A'; Frame()->DetailsListKeyDown(K, TShiftState{ssShift}); }, false},
      {"tree left click", [&] { QTest::mouseClick(TreePort, Qt::LeftButton, Qt::NoModifier, Inside); }, true},
      {"list left click", [&] { QTest::mouseClick(ListPort, Qt::LeftButton, Qt::NoModifier, Inside); }, true},
      {"list right click", [&] { QTest::mouseClick(ListPort, Qt::RightButton, Qt::NoModifier, Inside); }, false},
      {"list Ctrl+click", [&] { QTest::mouseClick(ListPort, Qt::LeftButton, Qt::ControlModifier, Inside); }, false},
  };
  for (const auto& C : Cases) {
    SelectNode(QStringLiteral("TSearchTarget"));
    Edit()->setText(QStringLiteral("Walk"));
    C.Act();
    EXPECT_EQ(Edit()->text().isEmpty(), C.Cleared) << C.Name;
  }
}

TEST_F(ExplorerSearchBarTest, GoingBackToTheEditorClearsAtTheNextTick) {
  Open();
  TTimerPoolComponent* Timer = Frame()->ClearMemberSearchTimer();
  for (const bool EditorOption : {true, false}) {
    JarnexOptions()->SetAutoClearSearchBar(EditorOption ? TSearchBarSources{sbsEditor} : TSearchBarSources{});
    FocusBar();
    ClearTrace();
    Edit()->setText(QStringLiteral("Walk"));
    // The timer runs only while a clearing is pending.
    EXPECT_EQ(Timer->Enabled(), EditorOption);
    EXPECT_EQ(Trace().contains(QStringLiteral("ClearMemberSearchTimer.Enabled = True")), EditorOption);
    // While the bar has the keyboard, the ticks leave the text.
    Advance(150);
    EXPECT_EQ(Edit()->text(), QStringLiteral("Walk"));
    Frame()->GetEditorInterface()->FocusEditor();
    ASSERT_TRUE(EditorFocused());
    Advance(101);
    EXPECT_EQ(Edit()->text().isEmpty(), EditorOption) << EditorOption;
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(Trace().contains(QStringLiteral("ClearMemberSearchTimer.Enabled = False")), EditorOption);
    Edit()->clear();
  }
  // The option taken away while the timer runs: the next tick stops it and keeps the text.
  JarnexOptions()->SetAutoClearSearchBar({sbsEditor});
  FocusBar();
  Edit()->setText(QStringLiteral("Walk"));
  ASSERT_TRUE(Timer->Enabled());
  JarnexOptions()->SetAutoClearSearchBar({});
  Frame()->GetEditorInterface()->FocusEditor();
  Advance(101);
  EXPECT_EQ(Edit()->text(), QStringLiteral("Walk"));
  EXPECT_FALSE(Timer->Enabled());
  // An emptied bar stops the timer at once.
  JarnexOptions()->SetAutoClearSearchBar({sbsEditor});
  Edit()->setText(QStringLiteral("Walk2"));
  ASSERT_TRUE(Timer->Enabled());
  Edit()->clear();
  EXPECT_FALSE(Timer->Enabled());
}

// --- rearrange modes, module search, focus --------------------------------------------------

TEST_F(ExplorerSearchBarTest, TypingSwitchesARearrangeModeOff) {
  Open();
  for (const TExplorerRearrangeMode Mode : {xrmInterface, xrmImplementation}) {
    SelectNode(QStringLiteral("TSearchTarget"));
    Frame()->SetRearrangeModeDirect(Mode);
    Frame()->FilterChange(nullptr);
    ASSERT_EQ(Frame()->GetCurrentFilter()->RearrangeMode(), Mode);
    const int Runs = Frame()->FilterRuns();
    Edit()->setText(QStringLiteral("Walk"));
    EXPECT_EQ(Frame()->GetCurrentFilter()->RearrangeMode(), xrmDisabled) << int(Mode);
    EXPECT_FALSE(Frame()->FindAction(QStringLiteral("RearrangeModeAction"))->Checked());
    EXPECT_FALSE(Frame()->FindAction(QStringLiteral("MoveUpAction"))->Visible());
    // One re-filter, with the text.
    EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
    EXPECT_EQ(Frame()->Details().Count(), 3);
    Edit()->clear();
  }
  // An emptied bar leaves the mode on.
  Edit()->setText(QStringLiteral("Walk"));
  Frame()->SetRearrangeModeDirect(xrmInterface);
  Edit()->clear();
  EXPECT_EQ(Frame()->GetCurrentFilter()->RearrangeMode(), xrmInterface);
}

TEST_F(ExplorerSearchBarTest, EnteringTheEmptyBarStartsTheModuleSearch) {
  Open();
  JarnexOptions()->SetAutoModuleSearch(true);
  Frame()->DetailsList()->setFocus();
  ASSERT_EQ(SelectedNode(), QStringLiteral("TSearchTarget"));
  Edit()->setFocus();
  EXPECT_EQ(SelectedNode(), QStringLiteral("Module Search"));
  EXPECT_TRUE(Frame()->IsSearchResultsSelected());
  EXPECT_EQ(Frame()->CurCustomKind(), xckSearchResults);
  // Entering again while it is selected changes nothing.
  Frame()->DetailsList()->setFocus();
  const int Generation = Frame()->Generation();
  const int Runs = Frame()->FilterRuns();
  Edit()->setFocus();
  EXPECT_FALSE(Frame()->SelectSearchResults());
  EXPECT_EQ(SelectedNode(), QStringLiteral("Module Search"));
  EXPECT_EQ(Frame()->Generation(), Generation);
  EXPECT_EQ(Frame()->FilterRuns(), Runs);
  // With a text, or without the option, the selection stays.
  MoveCursor(LineOf("TOther = class"));
  for (const bool Option : {true, false}) {
    SelectNode(QStringLiteral("TOther"));
    Frame()->DetailsList()->setFocus();
    JarnexOptions()->SetAutoModuleSearch(Option);
    if (Option) Edit()->setText(QStringLiteral("Un"));
    Edit()->setFocus();
    EXPECT_EQ(SelectedNode(), QStringLiteral("TOther")) << Option;
    Edit()->clear();
  }
}

TEST_F(ExplorerSearchBarTest, FocusAndStartModuleSearch) {
  Open();
  Frame()->DetailsList()->setFocus();
  Frame()->FindAction(QStringLiteral("FocusSearchBarAction"))->Execute();
  EXPECT_TRUE(Edit()->hasFocus());
  EXPECT_EQ(SelectedNode(), QStringLiteral("TSearchTarget"));
  Frame()->DetailsList()->setFocus();
  Frame()->StartModuleSearch();
  EXPECT_TRUE(Edit()->hasFocus());
  EXPECT_TRUE(Frame()->IsSearchResultsSelected());
  // A tree without the node: nothing to select.
  Frame()->ContentsTree()->Items().Clear();
  EXPECT_FALSE(Frame()->SelectSearchResults());
  EXPECT_FALSE(Frame()->IsSearchResultsSelected());
}

// --- the shared options ---------------------------------------------------------------------

TEST_F(ExplorerSearchBarTest, ThePopupsOptionSwitchesRefilterTheList) {
  Open();
  auto* Menu = Edit()->findChild<TSearchEditPopupMenu*>();
  ASSERT_NE(Menu, nullptr);
  Edit()->setText(QStringLiteral("walk"));
  ASSERT_EQ(Frame()->Details().Count(), 3);
  ASSERT_TRUE(Menu->DoPopup());
  EXPECT_FALSE(Menu->CaseSensitiveItem()->isChecked());
  Menu->CaseSensitiveItem()->trigger();
  ASSERT_TRUE(SearchBarOptions()->CaseSensitive());
  ASSERT_EQ(Frame()->Details().Count(), 1);
  EXPECT_EQ(Frame()->Details().CodeItems(0)->Name(), QStringLiteral("Sidewalk"));
  ASSERT_TRUE(Menu->DoPopup());
  EXPECT_TRUE(Menu->CaseSensitiveItem()->isChecked());
  Menu->CaseSensitiveItem()->trigger();
  EXPECT_EQ(Frame()->Details().Count(), 3);
  // Without sub-strings only the names that start with the text.
  Menu->SubStringItem()->trigger();
  ASSERT_FALSE(SearchBarOptions()->SubStrings());
  EXPECT_EQ(Frame()->Details().Count(), 2);
  Menu->SubStringItem()->trigger();
  EXPECT_EQ(Frame()->Details().Count(), 3);
}

TEST_F(ExplorerSearchBarTest, TheBarsPopupNeitherLeavesNorEntersIt) {
  Open();
  JarnexOptions()->SetAutoModuleSearch(true);
  FocusBar();
  // Entering the empty bar chose the module search; the user picks a class again.
  SelectNode(QStringLiteral("TOther"));
  ClearTrace();
  auto* Menu = Edit()->findChild<TSearchEditPopupMenu*>();
  ASSERT_NE(Menu, nullptr);
  ASSERT_TRUE(Menu->Popup(Edit()->mapToGlobal(QPoint(5, 5))));
  ASSERT_TRUE(QTest::qWaitFor([Menu] { return Menu->isVisible(); }));
  // The window keeps the bar as its focused control for when the menu closes.
  EXPECT_EQ(Explorer->Window()->focusWidget(), Edit());
  EXPECT_FALSE(Trace().contains(QStringLiteral("MemberSearchEditExit")));
  Menu->close();
  QApplication::processEvents();
  EXPECT_FALSE(Trace().contains(QStringLiteral("MemberSearchEditEnter")));
  EXPECT_EQ(SelectedNode(), QStringLiteral("TOther"));
}

TEST_F(ExplorerSearchBarTest, TheFrameLetsGoOfTheOptionsAndTheBarWhenItGoes) {
  const int Before = SearchBarOptionsMulticaster()->Count();
  Explorer.reset();
  const int Without = SearchBarOptionsMulticaster()->Count();
  EXPECT_EQ(Without, Before - 1);
  Explorer = std::make_unique<TExplorerTestHost>();
  EXPECT_EQ(SearchBarOptionsMulticaster()->Count(), Before);
  // Going with the keyboard in the bar and a pending clear: no handler runs on the way out.
  Open();
  JarnexOptions()->SetAutoClearSearchBar({sbsEditor});
  FocusBar();
  Edit()->setText(QStringLiteral("Walk"));
  ClearTrace();
  Explorer.reset();
  EXPECT_EQ(SearchBarOptionsMulticaster()->Count(), Without);
  EXPECT_FALSE(Trace().contains(QStringLiteral("MemberSearchEditExit")));
  // An option change afterwards reaches no frame.
  SearchBarOptions()->SetCaseSensitive(!SearchBarOptions()->CaseSensitive());
  SearchBarOptions()->SetCaseSensitive(!SearchBarOptions()->CaseSensitive());
  Advance(200);
}

TEST_F(ExplorerSearchBarTest, Screenshot) {
  Open();
  FocusBar();
  QTest::keyClicks(Edit(), QStringLiteral("Walk"));
  ASSERT_EQ(Frame()->Details().Count(), 3);
  Frame()->DetailsList()->Items().Item(0)->SetSelected(true);
  Frame()->DetailsList()->SetItemFocused(Frame()->DetailsList()->Items().Item(0));
  QApplication::processEvents();
  EXPECT_FALSE(SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-search")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
