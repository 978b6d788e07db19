// The explorer and the editor in step, in the test host over the stand-in IDE with the test
// clock: the cursor following and its guards, the location panel, edit results of a module
// editor batch, the default container of a module; and the explorer's stored state: registry
// settings and shortcuts, the desktop, the tree state kept per module.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Common/RegUtils.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/KvShutters.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxHistories.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Parser/KyxMetrics.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Windows/Registry.h"
#include "World/DebugLog.h"
#include "World/Editable.h"
#include "support/RegistryDump.h"
#include "support/ScopedEnv.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace kyx::test {
namespace {

using ota::host::THostFormModel;

// Drives an explorer frame and a source editor inside a simulated IDE and checks that they stay in
// step. A test typically opens a Pascal buffer, moves the cursor, advances the test clock until
// the entity tracker takes a sample, and then reads the selection back from the frame. The
// navigation fixture saves the global options it changes, sets known values and restores them
// afterwards. The state fixture adds a registry file of its own, so a frame can be destroyed and
// made again to see what it stored. Golden texts that cannot be opened read as an empty string.
QString Golden(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}

class ExplorerNavigationTest : public TopModuleTrackerTestBase {
protected:
  // The order matters: the current options are saved before they are overwritten, and the fixed
  // values are in place before the tracker and the explorer host are created, so both start with
  // them.
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    // The hook captures this, so it has to be removed before the fixture goes. The lock allows a
    // message to be logged from another thread than the one that reads the trace.
    SetDebugLogHook([this](const QString& Msg) {
      std::lock_guard<std::mutex> Guard(FTraceMutex);
      FTrace << Msg;
    });
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedInterval = JarnexOptions()->EntityTrackInterval();
    FSavedAutoSync = JarnexOptions()->AutoSyncExplorer();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    FSavedDisplay = JarnexOptions()->ContentsDisplayOptions();
    KyxMetricsOptions()->SetForceVisible(false);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetEntityTrackInterval(200);
    JarnexOptions()->SetAutoSyncExplorer(true);
    JarnexOptions()->SetSelectDefaultClass(false);
    CurrentEntityTrackerStartUp();
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  // The host is destroyed first, while the tracker, the options and the metrics it works with
  // still exist. The hook is removed after both have shut down, so what they log on the way out
  // still finds a live fixture.
  void TearDown() override {
    Explorer.reset();
    CurrentEntityTrackerShutDown();
    SetDebugLogHook({});
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetEntityTrackInterval(FSavedInterval);
    JarnexOptions()->SetAutoSyncExplorer(FSavedAutoSync);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    JarnexOptions()->SetContentsDisplayOptions(FSavedDisplay);
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // Returns a copy made under the lock, so the caller can search it while further messages arrive.
  QStringList Trace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    return FTrace;
  }
  void ClearTrace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    FTrace.clear();
  }
  // Counts lines equal to Line as a whole; a line that merely contains it does not count.
  int TraceCount(const QString& Line) { return static_cast<int>(Trace().count(Line)); }

  // A file that cannot be opened is recorded as a failure but does not stop the test, which then
  // goes on with whatever the read returns.
  static QByteArray Fixture(const QString& Name = QStringLiteral("Navigate.pas")) {
    QFile F(TestDataDir() + QStringLiteral("/explorer/") + Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
    return F.readAll();
  }
  // The 0-based line of the first line of Text that contains Needle.
  static QStringList LinesOf(const QByteArray& Text) {
    // Splitting at the line feed and cutting a carriage return makes the indices equal for both
    // kinds of line end. Text that ends in a line break yields one more, empty, element.
    QStringList Lines = QString::fromUtf8(Text).split(u'\n');
    for (QString& L : Lines)
      if (L.endsWith(u'\r')) L.chop(1);
    return Lines;
  }
  // The first match wins and case counts, so a needle has to be specific enough. "    Count:
  // Integer;" with its leading blanks is an example. A missing needle records a failure and
  // answers -1.
  static int LineOf(const QByteArray& Text, const char* Needle) {
    const QStringList Lines = LinesOf(Text);
    for (int I = 0; I < Lines.size(); ++I)
      if (Lines[I].contains(QLatin1StringView(Needle))) return I;
    ADD_FAILURE() << "no line with " << Needle;
    return -1;
  }
  int NavLine(const char* Needle) const { return LineOf(Fixture(), Needle); }

  // Opens Text as FileName (relative to the test folder), settles the tracker on it and shows
  // the window.
  std::shared_ptr<ota::IOTAEditBuffer> Open(const QString& FileName, const QByteArray& Text,
                                            const THostFormModel* Form = nullptr) {
    // The form is attached before the module is parsed, and the parse is forced before the switch,
    // so the cache already has the tree when the explorer turns to this buffer. Advancing by 1000
    // then covers five tracker intervals of 200. The result is returned and not put into Buffer,
    // which is left to the caller.
    auto B = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    if (Form) Host.Ui().AttachForm(B, *Form);
    TModuleInfo* Info = Cache()->ReferToModuleInfo(B->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(B);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    return B;
  }
  std::shared_ptr<ota::IOTAEditBuffer> OpenNavigate() {
    Buffer = Open(QStringLiteral("Navigate.pas"), Fixture());
    return Buffer;
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }

  // The cursor at a 0-based line and column of the top view.
  void MoveCursor(int Line, int Column = 4) {
    ota::TOTAEditPos Pos;
    Pos.Line = Line + 1;
    Pos.Col = Column + 1;
    Buffer->TopView()->SetCursorPos(Pos);
  }
  std::pair<int, int> Cursor() const {
    const ota::TOTAEditPos Pos = Buffer->TopView()->CursorPos();
    return {Pos.Line - 1, Pos.Col - 1};
  }
  // One sample of the current-entity tracker (it reports a changed entity to the frame).
  void Sample() { Advance(static_cast<uint32_t>(JarnexOptions()->EntityTrackInterval()) + 1); }
  // Nothing of the frame holds the focus, as while the user types in the editor.
  static void FocusOutside() {
    if (QWidget* F = QApplication::focusWidget()) F->clearFocus();
  }
  // The focus is dropped and the cursor moved before time passes, so the one sample sees both.
  // MoveCursor without a Sample leaves the explorer at the previous entity.
  void FollowTo(int Line, int Column = 4) {
    FocusOutside();
    MoveCursor(Line, Column);
    Sample();
  }

  // Answers an empty string when nothing is selected, so a test can compare names without checking
  // for null first.
  QString SelectedContents() const {
    TCodeItem* Item = Frame()->GetSelectedContents();
    return Item ? Item->Name() : QString();
  }
  QString FocusedMember() const {
    TCodeItem* Item = Frame()->GetFocusedMember();
    return Item ? Item->Name() : QString();
  }
  QStringList SelectedMembers() const {
    // The names come in the order the frame reports them, which need not be the order in which
    // they were selected; compare sorted lists where that matters.
    QStringList Result;
    for (TCodeItem* Item : Frame()->GetSelectedMembers(msmAllEntities, false)) Result << Item->Name();
    return Result;
  }
  // Searches depth first, the item before its children, and compares names with regard to case.
  // When a name occurs more than once, the first in tree order is returned.
  TCodeItem* FindNamed(TCodeItem* Item, const QString& Name) const {
    if (!Item) return nullptr;
    if (Item->Name() == Name) return Item;
    for (int I = 0; I < Item->ChildCount(); ++I)
      if (TCodeItem* Found = FindNamed(Item->Children(I), Name)) return Found;
    return nullptr;
  }
  TCodeItem* Named(const QString& Name) const { return FindNamed(Frame()->GetModule(), Name); }
  // Searches the displayed tree by caption, unlike FindNamed, which searches the code items. The
  // lambda is held in a std::function so that it can call itself, and Found ends both loops at the
  // first hit. The pointer is good until the tree is rebuilt.
  TTreeNode* NodeOf(const QString& Text) const {
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Text) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  // This is the editor's own pending result, not a copy. Tests fill it and then call
  // LocateEditResult, which applies it.
  TEditResult* EditResult() const { return Frame()->GetModuleEditor()->EditResult(); }

  std::unique_ptr<TExplorerTestHost> Explorer;
  // The buffer that MoveCursor and Cursor work on, so it has to be set before either is called.
  // OpenNavigate sets it; a test that calls Open directly has to assign the result itself.
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;

private:
  // Guards FTrace, which the log hook appends to.
  std::mutex FTraceMutex;
  QStringList FTrace;
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  int FSavedInterval = 200;
  bool FSavedAutoSync = true;
  bool FSavedDefaultClass = false;
  TContentsDisplayOptions FSavedDisplay;
};

// --- unit routines --------------------------------------------------------------------------

TEST(ExplorerNavigationRoutines, ColumnAfterIndent) {
  // The column counts characters, so a tab is one: "\t\tBegin" gives 2. A line of blanks gives its
  // length, 3 for " \t ", while an empty line has no such column and gives -1.
  const struct {
    const char* Line;
    int Column;
  } Cases[] = {{"", -1}, {"    ", 4}, {"  x := 1;", 2}, {"\t\tBegin", 2}, {"end;", 0}, {" \t ", 3}};
  for (const auto& C : Cases) EXPECT_EQ(ColumnAfterIndent(QString::fromLatin1(C.Line)), C.Column) << C.Line;
}

TEST(ExplorerNavigationRoutines, EditResultFocusRanks) {
  // Events and properties tie on purpose: a result with both then focuses the one that was added
  // first, as the edit result test further down expects. Fields rank below them.
  EXPECT_EQ(EditResultFocusRank(ckEvent), EditResultFocusRank(ckProperty));
  EXPECT_EQ(EditResultFocusRank(ckResClause), 24);
  EXPECT_GT(EditResultFocusRank(ckProperty), EditResultFocusRank(ckField));
  EXPECT_EQ(EditResultFocusRank(ckMethod), static_cast<int>(ckMethod));
  EXPECT_EQ(MakeSimpleLink(QStringLiteral("Walk>>TNavigator")), QStringLiteral("<a>Walk>>TNavigator</a>"));
}

TEST(ExplorerNavigationRoutines, ElidedModuleNamesKeepTheFileName) {
  const QFontMetrics M(QApplication::font());
  const QString Long = QStringLiteral("/home/user/projects/customer/very long folder name/sources/forms/Navigate.pas");
  EXPECT_EQ(ElideModuleName(Long, M, 10000), Long);
  for (const int Chars : {60, 40, 25, 12, 1}) {
    // The width is measured with the font in use, so the test does not depend on the font of the
    // machine. At one character no elided path can fit, which leaves the bare file name as the
    // accepted answer even though it is too wide.
    const int Width = M.horizontalAdvance(QString(Chars, u'x'));
    const QString Short = ElideModuleName(Long, M, Width);
    EXPECT_TRUE(Short.endsWith(QStringLiteral("/Navigate.pas")) || Short == QStringLiteral("Navigate.pas"))
        << Short.toStdString();
    // It fits, unless the file name alone does not.
    if (Short != QStringLiteral("Navigate.pas")) {
      EXPECT_LE(M.horizontalAdvance(Short), Width) << Short.toStdString();
      EXPECT_TRUE(Short.contains(QStringLiteral("..."))) << Short.toStdString();
    }
  }
  // Windows paths keep their separators.
  const QString Win = QStringLiteral("C:\\Projects\\Customer\\A rather long folder\\Sources\\Main.pas");
  // With room for about 30 characters the middle has to be cut; the drive and the file name must
  // both survive, joined by backslashes.
  const QString Short = ElideModuleName(Win, M, M.horizontalAdvance(QString(30, u'x')));
  EXPECT_TRUE(Short.endsWith(QStringLiteral("\\Main.pas"))) << Short.toStdString();
  EXPECT_TRUE(Short.startsWith(QStringLiteral("C:\\"))) << Short.toStdString();
}

// --- cursor following -----------------------------------------------------------------------

TEST_F(ExplorerNavigationTest, FollowingSelectsTheContainerAndTheEnclosingMember) {
  OpenNavigate();
  // The cases run in order and share the frame, so a filter changed by one row holds for the rows
  // after it.
  const struct {
    const char* Line;
    const char* Container;
    const char* Member;
  } Cases[] = {
      // Local routines shown: the routine's own row.
      {"Inc(Count);", "TNavigator", "StepOnce"},
      // Hidden: the method that holds it.
      {nullptr, nullptr, nullptr},
      {"Inc(Count);", "TNavigator", "Walk"},
      // A method implementation: the class of its declaration and the declaration's row.
      {"Result := Count;", "TNavigator", "Distance"},
      {"procedure TFirst.Start;", "TFirst", "Start"},
      // A declaration inside the class.
      {"property Secret", "TNavigator", "Secret"},
  };
  for (const auto& C : Cases) {
    // The row of nulls is a step, not a case: it switches the local routines off and filters
    // again. "Inc(Count);" lies in StepOnce, a local routine of Walk, so the same line gives
    // StepOnce before this step and Walk after it.
    if (!C.Line) {
      Frame()->FindAction(QStringLiteral("LocalProcFilterAction"))->SetChecked(false);
      Frame()->FilterChange(nullptr);
      continue;
    }
    FollowTo(NavLine(C.Line));
    EXPECT_EQ(SelectedContents(), QLatin1StringView(C.Container)) << C.Line;
    EXPECT_EQ(FocusedMember(), QLatin1StringView(C.Member)) << C.Line;
    EXPECT_EQ(SelectedMembers(), QStringList{QLatin1StringView(C.Member)}) << C.Line;
  }
  // The following never takes the focus from the editor.
  EXPECT_FALSE(Frame()->IsActiveControlChild());
}

TEST_F(ExplorerNavigationTest, LocateEditorPositionLetsAFilteredMemberThroughWithOneRun) {
  OpenNavigate();
  // Starting in TFirst makes the later selection of TNavigator a proof that the explorer moved.
  FollowTo(NavLine("procedure TFirst.Start;"));
  // Hidden is a private method, so it is kept out twice: by the visibility filter, which admits
  // public, and by the member filter, which admits fields.
  Frame()->VisibilityController()->SetVisibilities(TVisibilities{scPublic});
  Frame()->SetClassMemFilter(TCodeItems{ckField});
  // The value is read back instead of reusing the set passed in, because the controller decides
  // what is in effect. The check below makes sure that private really is off.
  const TVisibilities Public = Frame()->VisibilityController()->Visibilities();
  ASSERT_FALSE(Public.Contains(scPrivate));
  // The automatic following keeps the filters and finds no row for the private method.
  FollowTo(NavLine("FSecret := 0;"));
  EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
  EXPECT_EQ(Frame()->VisibilityController()->Visibilities(), Public);
  EXPECT_EQ(Frame()->GetClassMemFilter(), TCodeItems{ckField});
  EXPECT_FALSE(SelectedMembers().contains(QStringLiteral("Hidden")));
  EXPECT_NE(FocusedMember(), QStringLiteral("Hidden"));
  // The command lets it through: private and methods added, one filter run.
  const int Runs = Frame()->FilterRuns();
  Frame()->FindAction(QStringLiteral("LocateEditorPosAction"))->Execute();
  EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
  EXPECT_TRUE(Frame()->VisibilityController()->Visibilities().Contains(scPrivate));
  EXPECT_TRUE(Frame()->GetClassMemFilter().Contains(ckMethod));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Hidden"));
  // The command moves the focus into the explorer, to the list.
  EXPECT_TRUE(WidgetHasFocus(Frame()->DetailsList()));
}

TEST_F(ExplorerNavigationTest, ForceFocusAndContainerPositionsFocusTheirView) {
  OpenNavigate();
  // The cursor is on the class heading, so there is a container to select but no member. That is
  // why the tree is expected to have the focus here, while a located member puts it in the list.
  MoveCursor(NavLine("TFirst = class"));
  FocusOutside();
  Frame()->LocateEditorPosForceFocus();
  EXPECT_EQ(SelectedContents(), QStringLiteral("TFirst"));
  EXPECT_TRUE(WidgetHasFocus(Frame()->ContentsTree()));
}

TEST_F(ExplorerNavigationTest, NothingIsFollowedWhileAGuardHolds) {
  // The metrics guard selects the live metrics node, so the metrics are made visible before the
  // module is opened and its tree built.
  KyxMetricsOptions()->SetForceVisible(true);
  OpenNavigate();
  const int Start = NavLine("procedure TFirst.Start;");
  const int Walk = NavLine("Inc(Count);");
  const struct {
    const char* Name;
    // Hold is called when its turn comes and returns a second function that undoes it, so one
    // guard at a time is in force.
    std::function<std::function<void()>()> Hold;  // holds the guard, answers its release
  } Guards[] = {
      {"modal dialog",
       [] {
         auto* Dialog = new QDialog;
         Dialog->setModal(true);
         Dialog->show();
         // The dialog has no parent, so the release function is what deletes it; that also ends
         // the modal state.
         return std::function<void()>([Dialog] { delete Dialog; });
       }},
      {"splitter drag",
       [this] {
         // A QSplitter's handle 0 is always hidden; handle 1 lies between the first and second
         // widget. Grabbing the mouse stands for a drag in progress.
         QSplitterHandle* Handle = Frame()->VSplitter()->handle(1);
         Handle->grabMouse();
         return std::function<void()>([Handle] { Handle->releaseMouse(); });
       }},
      {"open batch",
       [this] {
         TEditSynchronizer* Sync = Frame()->GetModuleEditor()->Synchronizer();
         Sync->BeginEdit(true, false);
         return std::function<void()>([Sync] { Sync->CancelEdit(); });
       }},
      {"metrics node",
       [this] {
         TTreeNode* Node = NodeOf(LiveMetricsCategory());
         EXPECT_NE(Node, nullptr);
         if (Node) Frame()->ContentsTree()->SetSelected(Node);
         // Released by choosing another node.
         return std::function<void()>([this] { Frame()->ContentsTree()->SetSelected(NodeOf(QStringLiteral("TFirst"))); });
       }},
      {"following off",
       [] {
         JarnexOptions()->SetAutoSyncExplorer(false);
         return std::function<void()>([] { JarnexOptions()->SetAutoSyncExplorer(true); });
       }},
  };
  for (const auto& G : Guards) {
    FollowTo(Start);
    ASSERT_EQ(SelectedContents(), QStringLiteral("TFirst")) << G.Name;
    const std::function<void()> Release = G.Hold();
    // Read after the guard is in place, because the metrics guard changes the selection itself.
    // For the other guards this is still TFirst.
    const QString Held = SelectedContents();
    FocusOutside();
    MoveCursor(Walk);
    Sample();
    EXPECT_EQ(SelectedContents(), Held) << G.Name;
    EXPECT_NE(FocusedMember(), QStringLiteral("Walk")) << G.Name;
    Release();
    // Once released, the next change is followed again.
    FollowTo(NavLine("Result := Count;"));
    // The release is checked with a line other than the one used while the guard held, so the
    // tracker has a changed entity to report.
    EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator")) << G.Name;
  }
}

TEST_F(ExplorerNavigationTest, HibernatingStopsTheFollowing) {
  OpenNavigate();
  EXPECT_TRUE(Frame()->AllowLocationSync());
  // Hibernating has to act in two places: the frame refuses to synchronize the location, and its
  // observer of the tracker is disabled. Waking up enables the observer again.
  Frame()->Hibernate();
  EXPECT_FALSE(Frame()->AllowLocationSync());
  EXPECT_FALSE(Frame()->EntityObserver()->Enabled());
  Frame()->WakeUp();
  EXPECT_TRUE(Frame()->EntityObserver()->Enabled());
}

// --- location panel -------------------------------------------------------------------------

TEST_F(ExplorerNavigationTest, LocationPanelByEntityState) {
  OpenNavigate();
  const QString Hint = QStringLiteral("Click to locate this entity - Double Click to Edit");
  // The entity information is handed to the frame directly instead of coming from the tracker, so
  // each state can be shown without finding a cursor position that produces it. The steps build on
  // one another: the undetermined state is expected to keep the caption set by the entity before
  // it.
  TCurrentEntityInfo Info;
  Info.ModuleName = Buffer->FileName();
  Info.State = cesEntity;
  Info.ItemPath = QStringLiteral("Walk>>TNavigator");
  Info.Signature = QStringLiteral("TNavigator.Walk");
  Info.Item = Named(QStringLiteral("Walk"));
  Frame()->CurrentEntityChange(Info);
  EXPECT_TRUE(Frame()->LocationLbl()->isEnabled());
  EXPECT_EQ(Frame()->LocationLbl()->text(), QStringLiteral("<a>Walk>>TNavigator</a>"));
  // The tooltip is the item path and the usage hint, joined by a carriage return.
  EXPECT_EQ(Frame()->LocationLbl()->toolTip(), QStringLiteral("Walk>>TNavigator\r") + Hint);
  EXPECT_EQ(Frame()->ModuleLbl()->toolTip(), Buffer->FileName());
  // Undetermined: disabled, the caption kept.
  Info.State = cesUndetermined;
  Frame()->CurrentEntityChange(Info);
  EXPECT_FALSE(Frame()->LocationLbl()->isEnabled());
  EXPECT_EQ(Frame()->LocationLbl()->text(), QStringLiteral("<a>Walk>>TNavigator</a>"));
  // Null: disabled, no hint, its own caption.
  Info.State = cesNull;
  Frame()->CurrentEntityChange(Info);
  EXPECT_FALSE(Frame()->LocationLbl()->isEnabled());
  EXPECT_EQ(Frame()->LocationLbl()->text(), QStringLiteral("no entity at this position"));
  EXPECT_TRUE(Frame()->LocationLbl()->toolTip().isEmpty());
  // Without a module both labels are empty.
  Info = TCurrentEntityInfo();
  Info.State = cesUndetermined;
  Frame()->CurrentEntityChange(Info);
  EXPECT_TRUE(Frame()->ModuleLbl()->text().isEmpty());
  EXPECT_TRUE(Frame()->ModuleLbl()->toolTip().isEmpty());
  EXPECT_TRUE(Frame()->LocationLbl()->text().isEmpty());
  const QStringList T = Trace();
  // The trace lets the two kinds of change be told apart: with a module the line ends in its file
  // name, without one it is the fixed line with X.
  EXPECT_TRUE(T.contains(QStringLiteral("Explorer::CurNTTChange (0) - ") + Buffer->FileName()));
  EXPECT_TRUE(T.contains(QStringLiteral("Explorer::CurNTTChange (X)")));
}

TEST_F(ExplorerNavigationTest, TheNavigationLogGetsFileAndSignature) {
  QTemporaryDir LogDir;
  const bool Saved = KyxHistoryOptions().LogNavigation();
  KyxHistoryOptions().SetLogNavigation(true);
  // The log is redirected into the temporary folder before the module is opened, so the navigation
  // that follows is written there.
  NavigationLogger().SetLogFileName(LogDir.filePath(QStringLiteral("navigation.log")));
  OpenNavigate();
  FollowTo(NavLine("Inc(Count);"));
  // Entries are buffered, so they have to be flushed before the file is read.
  NavigationLogger().FlushBuffer();
  // The option is restored before the assertions, because a failed ASSERT leaves the test at once
  // and would skip a restore placed after it.
  KyxHistoryOptions().SetLogNavigation(Saved);
  QFile F(LogDir.filePath(QStringLiteral("navigation.log")));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QString Log = QString::fromUtf8(F.readAll());
  const QString Signature = CurrentEntityTracker()->EntityInfo().Signature;
  ASSERT_FALSE(Signature.isEmpty());
  EXPECT_TRUE(Log.contains(QStringLiteral("Navigate.pas :: ") + Signature)) << Log.toStdString();
}

TEST_F(ExplorerNavigationTest, LocationPanelVisibilityFollowsTheOptions) {
  OpenNavigate();
  QWidget* Panel = Frame()->ModuleLbl()->parentWidget();
  // The panel is there as long as either of its labels is; with neither it disappears. The last
  // row adds cdDefaultFont, which affects the font and not the visibility.
  const struct {
    TContentsDisplayOptions Options;
    bool Module, Location, Panel;
  } Cases[] = {{{cdShowModuleName, cdShowLocation}, true, true, true},
               {{cdShowModuleName}, true, false, true},
               {{cdShowLocation}, false, true, true},
               {{}, false, false, false},
               {{cdShowLocation, cdDefaultFont}, false, true, true}};
  for (const auto& C : Cases) {
    JarnexOptions()->SetContentsDisplayOptions(C.Options);
    // Visibility is asked relative to the frame, so the answer does not depend on whether the
    // window around it is shown.
    EXPECT_EQ(Frame()->ModuleLbl()->isVisibleTo(Frame()), C.Module);
    EXPECT_EQ(Frame()->LocationLbl()->isVisibleTo(Frame()), C.Location);
    EXPECT_EQ(Panel->isVisibleTo(Frame()), C.Panel);
    if (C.Panel) {
      // The panel's text is bold unless the default font is asked for, so the last case expects a
      // plain font. A position of 0 means the panel sits at the top of its parent.
      EXPECT_EQ(Panel->font().bold(), !C.Options.Contains(cdDefaultFont));
      EXPECT_EQ(Panel->y(), 0);
    }
  }
}

TEST_F(ExplorerNavigationTest, LocationLabelClickLocatesAndDoubleClickEdits) {
  OpenNavigate();
  FollowTo(NavLine("procedure TFirst.Start;"));
  ASSERT_TRUE(Frame()->LocationLbl()->isEnabled());
  // The cursor moves on before the tracker samples it: a click follows it at once.
  MoveCursor(NavLine("Result := Count;"));
  QTest::mouseClick(Frame()->LocationLbl(), Qt::LeftButton);
  EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Distance"));
  // Not while no entity is named.
  TCurrentEntityInfo Info;
  Info.ModuleName = Buffer->FileName();
  Frame()->CurrentEntityChange(Info);
  MoveCursor(NavLine("procedure TFirst.Start;"));
  QTest::mouseClick(Frame()->LocationLbl(), Qt::LeftButton);
  EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
}

TEST_F(ExplorerNavigationTest, ScreenshotOfTheLocationPanel) {
  JarnexOptions()->SetContentsDisplayOptions({cdShowModuleName, cdShowLocation, cdShowType});
  // The deep folder makes the full path too long for a window 300 wide, so the label has to
  // shorten it. The result is stored in Buffer because FollowTo moves the cursor there.
  Buffer = Open(QStringLiteral("customer projects/2026 release/sources/navigation/forms/Navigate.pas"), Fixture());
  Explorer->Show(QSize(300, 520));
  FollowTo(NavLine("Inc(Count);"));
  QApplication::processEvents();
  const QString Shown = Frame()->ModuleLbl()->text();
  EXPECT_TRUE(Shown.endsWith(QStringLiteral("Navigate.pas"))) << Shown.toStdString();
  EXPECT_TRUE(Shown.contains(QStringLiteral("..."))) << Shown.toStdString();
  EXPECT_EQ(Frame()->ModuleLbl()->toolTip(), Buffer->FileName());
  EXPECT_TRUE(Frame()->LocationLbl()->text().startsWith(QStringLiteral("<a>")));
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-location"));
  // A wider window shows more of the name, and the whole of it when it fits.
  Explorer->Window()->resize(1600, 520);
  // The label chooses its text when it is laid out, so the pending resize has to be processed
  // before the text is read.
  QApplication::processEvents();
  EXPECT_EQ(Frame()->ModuleLbl()->text(), Buffer->FileName());
  // A long name never keeps the window from narrowing again.
  Explorer->Window()->resize(240, 520);
  QApplication::processEvents();
  // The width is checked on the frame because a label that demanded room for its full text would
  // hold the window at its previous size.
  EXPECT_LE(Frame()->width(), 240);
  EXPECT_TRUE(Frame()->ModuleLbl()->text().contains(QStringLiteral("...")));
}

// --- edit results ---------------------------------------------------------------------------

TEST_F(ExplorerNavigationTest, EditResultSelectsTheChangedMembersAndFocusesTheHighestRank) {
  OpenNavigate();
  TCodeItem* OnStep = Named(QStringLiteral("OnStep"));
  ASSERT_NE(OnStep, nullptr);
  // The tie between OnStep and Secret below depends on OnStep being an event and not a plain
  // property.
  ASSERT_EQ(OnStep->Kind(), ckEvent);
  const struct {
    // Lines gives the order of the AddMember calls, which matters when ranks are equal. Count and
    // Secret focus Secret in either order, since a property outranks a field; OnStep and Secret
    // rank the same, so whichever is added first gets the focus.
    std::vector<const char*> Lines;
    QStringList Selected;
    const char* Focused;
  } Cases[] = {
      {{"    Count: Integer;", "property Secret"}, {QStringLiteral("Count"), QStringLiteral("Secret")}, "Secret"},
      {{"property Secret", "    Count: Integer;"}, {QStringLiteral("Count"), QStringLiteral("Secret")}, "Secret"},
      {{"property OnStep", "property Secret"}, {QStringLiteral("Secret"), QStringLiteral("OnStep")}, "OnStep"},
      {{"property Secret", "property OnStep"}, {QStringLiteral("Secret"), QStringLiteral("OnStep")}, "Secret"},
      // A local routine's row, while local routines are shown.
      {{"procedure StepOnce;"}, {QStringLiteral("StepOnce")}, "StepOnce"},
  };
  for (const auto& C : Cases) {
    EditResult()->Clear();
    // The contents line picks the container and the member lines pick the rows within it. The
    // lines are looked up in the fixture and count from 0.
    EditResult()->SetContentsLine(NavLine("TNavigator = class"));
    for (const char* L : C.Lines) EditResult()->AddMember(NavLine(L));
    Frame()->LocateEditResult();
    EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
    // Both lists are sorted because the frame reports rows in its own order; the table is about
    // which rows are selected, and the focus is checked apart from that.
    QStringList Selected = SelectedMembers();
    QStringList Expected = C.Selected;
    Selected.sort();
    Expected.sort();
    EXPECT_EQ(Selected, Expected) << C.Focused;
    EXPECT_EQ(FocusedMember(), QLatin1StringView(C.Focused));
    // The result is consumed.
    EXPECT_TRUE(EditResult()->Mask().IsEmpty());
  }
}

TEST_F(ExplorerNavigationTest, EditResultTakesTheFocusFromTheSearchBar) {
  OpenNavigate();
  // In Qt a widget has the focus only while its window is active, so the test waits for the
  // activation before it relies on hasFocus.
  Explorer->Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Explorer->Window()));
  QWidget* Search = Frame()->MemberSearchEdit();
  Search->setFocus();
  ASSERT_TRUE(Search->hasFocus());
  // The result names a container and no member, yet the focus is expected in the member list. The
  // search edit must not keep it.
  EditResult()->SetContentsLine(NavLine("TNavigator = class"));
  Frame()->LocateEditResult();
  EXPECT_TRUE(WidgetHasFocus(Frame()->DetailsList()));
}

TEST_F(ExplorerNavigationTest, EditResultSelectsTheModuleWithBitFour) {
  OpenNavigate();
  // Starts with a class selected, so that the module being selected afterwards is a change made by
  // the result.
  FollowTo(NavLine("Inc(Count);"));
  EditResult()->SelectModule();
  Frame()->LocateEditResult();
  ASSERT_NE(Frame()->GetSelectedContents(), nullptr);
  EXPECT_EQ(Frame()->GetSelectedContents()->Kind(), ckModule);
}

TEST_F(ExplorerNavigationTest, EditResultPutsTheEditorWhereItSays) {
  const QByteArray Text = Fixture();
  OpenNavigate();
  const int Indented = LineOf(Text, "Inc(Count);");
  // Two of the lines are found through their neighbours: Blanks is the line above "Result :=
  // Count;" and Empty the one above "procedure StepOnce;". The assertion pins Blanks to four
  // spaces, because the expected column 4 depends on it.
  const int Blanks = LineOf(Text, "Result := Count;") - 1;
  const int Empty = LineOf(Text, "procedure StepOnce;") - 1;
  ASSERT_EQ(LinesOf(Text)[Blanks], QStringLiteral("    "));
  // Column -1 asks for the place after the indent: 4 for the indented line, 0 for the empty one.
  // For four blanks it is 4, the end of the line. A column of 0 or more is taken as given, and -5
  // ends up at 0.
  const struct {
    const char* Name;
    int Line;
    int Column;
    int CursorColumn;
  } Cases[] = {
      {"indented, column -1", Indented, -1, 4},
      {"empty line, column -1", Empty, -1, 0},
      // A line of blanks: at its end, never past it.
      {"blanks only, column -1", Blanks, -1, 4},
      {"explicit column", Indented, 6, 6},
      {"column below -1", Indented, -5, 0},
  };
  for (const auto& C : Cases) {
    MoveCursor(0, 0);
    EditResult()->Clear();
    EditResult()->SetEditorLines(C.Line, C.Line, C.Column);
    Frame()->LocateEditResult();
    EXPECT_EQ(Cursor(), std::make_pair(C.Line, C.CursorColumn)) << C.Name;
  }
}

TEST_F(ExplorerNavigationTest, EditResultTopLineTakesTheProlog) {
  QByteArray Text = Fixture();
  // The inserted comment stands directly above the implementation and so becomes its prolog. It
  // moves the lines after it down by one, which is why the positions below are looked up in Text
  // and not with NavLine.
  Text.replace("function TNavigator.Distance: Integer;", "{ How far it walked. }\r\nfunction TNavigator.Distance: Integer;");
  Buffer = Open(QStringLiteral("Navigate.pas"), Text);
  const int Decl = LineOf(Text, "function TNavigator.Distance");
  TCodeItem* Impl = Frame()->GetModule()->LineNrToItem(Decl);
  // The item's own line has to be the function heading and not the comment, or the difference of
  // one line expected below would prove nothing.
  ASSERT_NE(Impl, nullptr);
  ASSERT_TRUE(Impl->HasProlog());
  ASSERT_EQ(Impl->LineNr(), Decl);
  const int Last = static_cast<int>(LinesOf(Text).size()) - 1;
  EditResult()->SetEditorLines(Decl, Last - 1, 0);
  Frame()->LocateEditResult();
  // TopPos counts from 1 and Decl from 0. If the heading were at index 50, the comment would be at
  // 49 and that line is expected at the top.
  EXPECT_EQ(Buffer->TopView()->TopPos().Line - 1, Decl - 1);
  // Without a prolog the top line stays.
  EditResult()->Clear();
  const int Walk = LineOf(Text, "procedure TNavigator.Walk");
  EditResult()->SetEditorLines(Walk, Last - 1, 0);
  Frame()->LocateEditResult();
  EXPECT_EQ(Buffer->TopView()->TopPos().Line - 1, Walk);
}

TEST_F(ExplorerNavigationTest, EditResultBookmarkNavigatesAndClearsTheResult) {
  OpenNavigate();
  THistoryNavigator Navigator;
  MoveCursor(0, 0);
  EditResult()->SetBookmark(std::make_unique<TKyxHistoryItem>(Buffer->FileName(), Named(QStringLiteral("Distance"))));
  EditResult()->SetContentsLine(NavLine("TFirst = class"));
  EditResult()->SetEditorLines(0, 0, 0);
  Frame()->LocateEditResult();
  EXPECT_EQ(EditResult()->Bookmark(), nullptr);
  EXPECT_TRUE(EditResult()->Mask().IsEmpty());
  // The history entry was shown; the rest of the result was dropped with it.
  EXPECT_NE(Cursor().first, 0);
  EXPECT_NE(SelectedContents(), QStringLiteral("TFirst"));
}

TEST_F(ExplorerNavigationTest, TheCentredSwitchIsRestoredWhenAStepRaises) {
  OpenNavigate();
  for (const bool Force : {false, true}) {
    // This switch is global and read by the editor navigation, so each pass starts with a known
    // value.
    ScrollEditorViewsToCenter = false;
    EditResult()->Clear();
    EditResult()->SetForceNavigateCentered(Force);
    EditResult()->SetContentsLine(NavLine("TFirst = class"));
    bool CenteredWhenRaised = false;
    // Asking for the module happens in the middle of applying the result, so throwing here
    // interrupts it after the switch was set. The lambda records the switch first: true in the
    // forced pass, false in the other.
    EditResult()->OnGetModule = [&CenteredWhenRaised]() -> TModuleItem* {
      CenteredWhenRaised = ScrollEditorViewsToCenter;
      throw EKvToolsException(QStringLiteral("no module"));
    };
    EXPECT_THROW(Frame()->LocateEditResult(), EKvToolsException);
    EXPECT_EQ(CenteredWhenRaised, Force);
    EXPECT_FALSE(ScrollEditorViewsToCenter);
    // The handler refers to a variable of this loop pass and would dangle if it stayed assigned.
    EditResult()->OnGetModule = nullptr;
    EditResult()->SetForceNavigateCentered(false);
    EditResult()->Clear();
  }
}

TEST_F(ExplorerNavigationTest, AResultForAStalePinRebuildsFirstAndSelectsTheNewRow) {
  OpenNavigate();
  // Generation is compared later to prove that the tree was rebuilt and not just marked as
  // current.
  const int Generation = Frame()->Generation();
  // The buffer changes and the cache swaps the new tree in; the explorer's rebuild waits.
  Explorer->BeginUpdate();
  MoveCursor(NavLine("procedure Walk(Steps"), 0);
  // The text goes in at column 0 of the line with Walk's declaration, so the new field lands above
  // it in the class and the lines that follow move down by one. The lines of the result are
  // therefore looked up in the changed text.
  Host.TypeText(Buffer, "    Added: Integer;\r\n");
  const QByteArray Text = QByteArray::fromStdString(Host.BufferBytes(Buffer));
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  ASSERT_TRUE(Frame()->IsStale());
  EditResult()->SetContentsLine(LineOf(Text, "TNavigator = class"));
  EditResult()->AddMember(LineOf(Text, "Added: Integer;"));
  // The update begun above is still open, so nothing else has rebuilt the tree: the call has to do
  // that itself before it can find a row for the new field.
  Frame()->LocateEditResult();
  EXPECT_FALSE(Frame()->IsStale());
  EXPECT_GT(Frame()->Generation(), Generation);
  EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("Added"));
  Explorer->EndUpdate();
}

TEST_F(ExplorerNavigationTest, AFieldAddedInOneBatchIsSelectedAfterTheRebuild) {
  InitializeEditable();
  RegisterScriptedEditors();
  // Scripts left by an earlier test would otherwise answer the editors of this one.
  TEditorScripts::Clear();
  OpenNavigate();
  TScriptedAnswerer Answerer;
  auto* Editor = dynamic_cast<TJarnexEditor*>(Frame()->GetModuleEditor());
  ASSERT_NE(Editor, nullptr);
  auto* C = dynamic_cast<TClassItem*>(Named(QStringLiteral("TNavigator")));
  ASSERT_NE(C, nullptr);
  // The user works on the class: it is selected in the explorer, the cursor in the editor.
  FollowTo(NavLine("TNavigator = class"), 2);
  ASSERT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
  // Taken after FollowTo, so it is the place where the user would be when the command starts.
  const auto Before = Cursor();
  const int Generation = Frame()->Generation();
  // This runs a real command of the module editor, which changes the source and applies its own
  // edit result. The test neither fills the result nor calls LocateEditResult.
  EXPECT_TRUE(Editor->AddField(C, QStringLiteral("FSpeed")));
  UnregisterScriptedEditors();
  // The explorer rebuilt for the changed code before the result was applied: the new row is
  // selected and focused.
  EXPECT_GT(Frame()->Generation(), Generation);
  EXPECT_FALSE(Frame()->IsStale());
  EXPECT_EQ(SelectedContents(), QStringLiteral("TNavigator"));
  EXPECT_EQ(FocusedMember(), QStringLiteral("FSpeed"));
  EXPECT_EQ(SelectedMembers(), QStringList{QStringLiteral("FSpeed")});
  TCodeItem* Field = Named(QStringLiteral("FSpeed"));
  ASSERT_NE(Field, nullptr);
  const QString Source = QString::fromStdString(Host.BufferBytes(Buffer));
  EXPECT_TRUE(Source.contains(QStringLiteral("FSpeed"))) << Source.toStdString();
  // The field command names no editor line: the cursor stays where the user left it.
  EXPECT_EQ(Cursor(), Before);
  EXPECT_TRUE(EditResult()->Mask().IsEmpty());
  EXPECT_TRUE(Answerer.Failures().isEmpty()) << Answerer.Failures().join(u'\n').toStdString();
}

// --- default container ----------------------------------------------------------------------

TEST_F(ExplorerNavigationTest, DefaultContainerTable) {
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  // The rows show the order of preference. The form's class wins although TOther is declared
  // first; without a form the first class wins over the interface and record above it; then comes
  // the first record; a unit with just procedures falls back to the module.
  const struct {
    const char* Name;
    const char* Text;
    bool WithForm;
    const char* Selected;  // nullptr: the module
  } Cases[] = {
      {"form", "unit FormUnit;\r\ninterface\r\nuses Forms;\r\ntype\r\n  TOther = class\r\n  end;\r\n"
               "  TForm1 = class(TForm)\r\n  end;\r\nimplementation\r\nend.\r\n", true, "TForm1"},
      {"classes", "unit Classy;\r\ninterface\r\ntype\r\n  IFoo = interface\r\n  end;\r\n  TRec = record\r\n  end;\r\n"
                  "  TFoo = class\r\n  end;\r\nimplementation\r\nend.\r\n", false, "TFoo"},
      {"records", "unit Recs;\r\ninterface\r\ntype\r\n  TFirstRec = record\r\n    A: Integer;\r\n  end;\r\n"
                  "  TSecondRec = record\r\n  end;\r\nimplementation\r\nend.\r\n", false, "TFirstRec"},
      {"procedures", "unit Procs;\r\ninterface\r\nprocedure DoIt;\r\nimplementation\r\nprocedure DoIt;\r\nbegin\r\nend;\r\n"
                     "end.\r\n", false, nullptr},
  };
  for (const auto& C : Cases) {
    Buffer = Open(QString::fromLatin1(C.Name) + QStringLiteral(".pas"), QByteArray(C.Text), C.WithForm ? &Form : nullptr);
    // With nothing selected, the container found afterwards must come from SelectDefaultContainer
    // and not from the selection made on opening.
    Frame()->ContentsTree()->SetSelected(nullptr);
    EXPECT_TRUE(Frame()->SelectDefaultContainer()) << C.Name;
    ASSERT_NE(Frame()->GetSelectedContents(), nullptr) << C.Name;
    if (C.Selected)
      EXPECT_EQ(SelectedContents(), QLatin1StringView(C.Selected)) << C.Name;
    else
      EXPECT_EQ(Frame()->GetSelectedContents()->Kind(), ckModule) << C.Name;
  }
}

TEST_F(ExplorerNavigationTest, FirstShowingSelectsTheDefaultContainerOnce) {
  // The fixture turns this option off, so it has to be on before the module is opened for the
  // first time.
  JarnexOptions()->SetSelectDefaultClass(true);
  const QByteArray Other = "unit Other;\r\ninterface\r\ntype\r\n  TOne = class\r\n  end;\r\nimplementation\r\nend.\r\n";
  ClearTrace();
  OpenNavigate();
  EXPECT_EQ(TraceCount(QStringLiteral("::Selecting default class")), 1);
  EXPECT_EQ(TraceCount(QStringLiteral("::After Locate Selected Contents")), 1);
  EXPECT_EQ(SelectedContents(), QStringLiteral("TFirst"));
  // Located in the editor: the cursor went to the class.
  EXPECT_EQ(Cursor().first, NavLine("TFirst = class"));
  // Open leaves Buffer alone, so Buffer and A are both still the first module, and MoveCursor
  // below acts on it even while the other one is shown.
  const auto A = Buffer;
  Open(QStringLiteral("Other.pas"), Other);
  EXPECT_EQ(TraceCount(QStringLiteral("::Selecting default class")), 2);
  // Back to the first module with its cursor on line 0: no second default selection.
  MoveCursor(0, 0);
  Host.SwitchTo(A);
  Advance(1000);
  EXPECT_EQ(TraceCount(QStringLiteral("::Selecting default class")), 2);
  const QStringList T = Trace();
  EXPECT_TRUE(T.contains(QStringLiteral("<< START Loading Module State")));
  EXPECT_TRUE(T.contains(QStringLiteral("<< END Loading Module State")));
}

TEST_F(ExplorerNavigationTest, WithoutAContainerThePendingNameIsSelectedAtTheNextChange) {
  JarnexOptions()->SetSelectDefaultClass(true);
  OpenNavigate();
  MoveCursor(0, 0);
  TExplorerModuleState State;
  // Emptying the tree leaves no container to select. Loading a fresh state then uses up its first
  // showing and keeps the module ID as a pending request; the next explorer change fulfils it with
  // TFirst and clears the ID.
  Frame()->ContentsTree()->Items().Clear();
  const QString ModuleID = Frame()->GetModuleLink()->GetModuleID();
  Frame()->LoadModuleState(&State, ModuleID);
  EXPECT_FALSE(State.InitialShowing());
  EXPECT_EQ(Frame()->DefaultSelectModule(), ModuleID);
  Frame()->ExplorerChange(nullptr);
  EXPECT_TRUE(Frame()->DefaultSelectModule().isEmpty());
  EXPECT_EQ(SelectedContents(), QStringLiteral("TFirst"));
  // Without a state only the pending name goes.
  Frame()->LoadModuleState(nullptr, QString());
  EXPECT_TRUE(Frame()->DefaultSelectModule().isEmpty());
}

// --- keyboard and scrolling -----------------------------------------------------------------

TEST_F(ExplorerNavigationTest, EscapeInTheViewsFocusesTheEditor) {
  OpenNavigate();
  const bool Saved = JarnexOptions()->EscapeFocussesEditor();
  // The loop covers both option values with both views, the tree as 0 and the list as 1. The focus
  // is taken away each time, so an editor that has it afterwards got it from this key press.
  for (const bool Option : {true, false}) {
    JarnexOptions()->SetEscapeFocussesEditor(Option);
    for (int View = 0; View < 2; ++View) {
      FocusOutside();
      ASSERT_FALSE(Frame()->GetEditorInterface()->IsEditorFocused());
      uint16_t Key = 27;
      if (View == 0)
        Frame()->ContentsTreeKeyDown(Key, {});
      else
        Frame()->DetailsListKeyDown(Key, {});
      // The view never reacts to Escape; the editor gets the focus only with the option.
      EXPECT_EQ(Key, 0) << View;
      EXPECT_EQ(Frame()->GetEditorInterface()->IsEditorFocused(), Option) << View;
    }
    // One key stroke also brings a key press and a key up event, which are swallowed too, whatever
    // the option says.
    uint16_t Up = 27;
    Frame()->SuppressEscapeKeyUp(Up);
    EXPECT_EQ(Up, 0);
    QChar Press(27);
    Frame()->SuppressEscapeKeyPress(Press);
    EXPECT_TRUE(Press.isNull());
  }
  JarnexOptions()->SetEscapeFocussesEditor(Saved);
  // Other keys pass.
  uint16_t Key = 'A';
  Frame()->DetailsListKeyDown(Key, {});
  EXPECT_EQ(Key, 'A');
}

TEST_F(ExplorerNavigationTest, TheEndOfAScrollQueuesOneMessage) {
  OpenNavigate();
  const int Before = Frame()->ControlScrollMessages();
  // Two scroll events go in and one message is expected to come out. The counter is read before
  // and after the event loop runs, which shows that the work is done later and not within the
  // handler.
  Frame()->ControlScrollHandler(Frame()->DetailsList(), 5);
  Frame()->ControlScrollHandler(Frame()->DetailsList(), 8);
  // Queued, not run inside the handler.
  EXPECT_EQ(Frame()->ControlScrollMessages(), Before);
  QApplication::processEvents();
  EXPECT_EQ(Frame()->ControlScrollMessages(), Before + 1);
  EXPECT_FALSE(Frame()->BlockSyncOnActivate());
  EXPECT_TRUE(WidgetHasFocus(Frame()->DetailsList()));
  // Ignored while the contents are locked.
  Frame()->LockContents();
  Frame()->ControlScrollHandler(Frame()->ContentsTree(), 8);
  // The lock is lifted before the events are processed. The count can stay the same only if the
  // handler refused the event when it came, not because the contents were still locked later.
  Frame()->UnLockContents();
  QApplication::processEvents();
  EXPECT_EQ(Frame()->ControlScrollMessages(), Before + 1);
}

TEST_F(ExplorerNavigationTest, GotoModuleSelectsTheModule) {
  OpenNavigate();
  FollowTo(NavLine("Inc(Count);"));
  Frame()->FindAction(QStringLiteral("SelectModuleAction"))->Execute();
  ASSERT_NE(Frame()->GetSelectedContents(), nullptr);
  EXPECT_EQ(Frame()->GetSelectedContents()->Kind(), ckModule);
}

// --- stored state ---------------------------------------------------------------------------

class ExplorerStateTest : public ExplorerNavigationTest {
protected:
  void SetUp() override {
    // The registry file is chosen before the base SetUp runs, since that creates the frame and the
    // frame loads its settings. In TearDown the base goes first for the matching reason: a frame
    // saves its settings when destroyed, and they have to land in this file.
    ASSERT_TRUE(FRegistryDir.isValid());
    FRegistry = std::make_unique<ScopedEnv>("KYX_REGISTRY_FILE",
                                            FRegistryDir.filePath(QStringLiteral("registry.kvreg")).toUtf8());
    ExplorerNavigationTest::SetUp();
  }
  void TearDown() override {
    ExplorerNavigationTest::TearDown();
    FRegistry.reset();
  }
  // Destroys the frame (it saves its settings), runs Between and makes a new frame that loads
  // them.
  void Recreate(const std::function<void()>& Between = {}) {
    // Between runs while no frame exists, so what it writes is not overwritten by the old frame's
    // save and is there when the new one loads. Pointers and form states taken from the old frame
    // must not be used afterwards.
    Explorer.reset();
    if (Between) Between();
    Explorer = std::make_unique<TExplorerTestHost>(false);
  }
  static QString Key() { return KyxProductRegistryKey() + QStringLiteral("\\Explorer"); }
  static void WriteValue(const QString& SubKey, const QString& Name, const QString& Value) {
    TRegistry R;
    // SubKey is appended as it is, so it has to be empty or start with a backslash. The key is
    // created when missing.
    ASSERT_TRUE(R.OpenKey(Key() + SubKey, true));
    R.WriteString(Name, Value);
  }

private:
  QTemporaryDir FRegistryDir;
  std::unique_ptr<ScopedEnv> FRegistry;
};

TEST_F(ExplorerStateTest, SettingsSurviveTheFrame) {
  TExplorerFormState Before(Frame());
  Frame()->SetClassMemFilter(TCodeItems{ckField, ckProperty});
  Before.SetHideAccessors(true);
  Before.SetHideRegions(true);
  Before.SetShowAncestors(false);
  Before.SetShowContainedRegions(true);
  Before.SetShowTypes(false);
  Before.SetShowAutomatedFilter(true);
  Before.SetVisibilityFilter(TVisibilities{scPublic, scPublished});
  Before.SetWarnExcludeModule(false);
  Frame()->SetTipsHeight(77);
  // Copied now because Before works on the frame that Recreate destroys. The effective set is
  // compared, not the one passed to SetVisibilityFilter.
  const TVisibilities Visibilities = Before.VisibilityFilter();
  Recreate();
  TExplorerFormState After(Frame());
  EXPECT_EQ(Frame()->GetClassMemFilter(), (TCodeItems{ckField, ckProperty}));
  EXPECT_TRUE(After.HideAccessors());
  EXPECT_TRUE(After.HideRegions());
  // HideComponents and ShowContainers were not touched above; they are checked so that a setting
  // stored under the wrong name would show up.
  EXPECT_FALSE(After.HideComponents());
  EXPECT_FALSE(After.ShowAncestors());
  EXPECT_TRUE(After.ShowContainedRegions());
  EXPECT_FALSE(After.ShowTypes());
  EXPECT_TRUE(After.ShowContainers());
  EXPECT_TRUE(Frame()->ShowAutomatedFilter());
  EXPECT_EQ(After.VisibilityFilter(), Visibilities);
  EXPECT_FALSE(After.VisibilityFilter().Contains(scPrivate));
  EXPECT_TRUE(After.VisibilityFilter().Contains(scPublished));
  EXPECT_FALSE(Frame()->WarnExcludeModule());
  EXPECT_EQ(Frame()->TipsHeight(), 77);
}

TEST_F(ExplorerStateTest, TheVisibilityFilterIsStoredAsCheckedWhateverIsSelected) {
  const QByteArray Text = "unit Shapes;\r\ninterface\r\ntype\r\n  TShape = class\r\n  private\r\n    FA: Integer;\r\n"
                          "  public\r\n    B: Integer;\r\n  end;\r\n  IShape = interface\r\n    procedure Draw;\r\n  end;\r\n"
                          "  TPoint = record\r\n    X: Integer;\r\n  end;\r\nimplementation\r\nend.\r\n";
  Buffer = Open(QStringLiteral("Shapes.pas"), Text);
  Frame()->ContentsTree()->SetSelected(NodeOf(QStringLiteral("TShape")));
  Frame()->VisibilityController()->SetVisibilities(TVisibilities{scPublic});
  // A container whose kind hides some visibility buttons: the controller then admits those.
  bool Widened = false;
  // Looks for a container that makes the controller admit private although just public was
  // checked. From then on the effective visibilities differ from the user's choice, and the frame
  // is destroyed in exactly that condition.
  for (const char* Name : {"IShape", "TPoint", "Shapes"}) {
    Frame()->ContentsTree()->SetSelected(NodeOf(QLatin1StringView(Name)));
    if (Frame()->VisibilityController()->Visibilities().Contains(scPrivate)) {
      Widened = true;
      break;
    }
  }
  // Without such a container the rest of the test could not tell the checked filter from the
  // widened one.
  ASSERT_TRUE(Widened);
  Recreate();
  Buffer = Open(QStringLiteral("Shapes.pas"), Text);
  // Back at a class, which shows the stored choice itself: public on and private still off.
  Frame()->ContentsTree()->SetSelected(NodeOf(QStringLiteral("TShape")));
  EXPECT_FALSE(Frame()->VisibilityController()->Visibilities().Contains(scPrivate));
  EXPECT_TRUE(Frame()->VisibilityController()->Visibilities().Contains(scPublic));
}

TEST_F(ExplorerStateTest, LoadingRunsTheFilterOnce) {
  TExplorerFormState(Frame()).SetVisibilityFilter(TVisibilities{scPublic});
  Recreate();
  OpenNavigate();
  const int Runs = Frame()->FilterRuns();
  // Loading sets several filters, each of which could trigger a run of its own. A single run means
  // they are gathered first; a module is open, so there is something to filter.
  Frame()->LoadState();
  EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
}

TEST_F(ExplorerStateTest, TheKeyListingIsTheGoldenOne) {
  Frame()->SaveState();
  QStringList Lines;
  DumpRegistryKey(HKEY_CURRENT_USER, Key(), Lines);
  // Removes the key path and the separator after it, so the listing starts at the value name, as
  // in "Splitter=0", and does not depend on the product's key.
  for (QString& L : Lines) L.remove(0, Key().size() + 1);
  const QString Actual = Lines.join(u'\n') + u'\n';
  // With this variable set, the file is rewritten from the current output before it is compared,
  // so the comparison then checks the write and not the content. Look at the changed file before
  // keeping it.
  if (qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN")) {
    QFile F(TestDataDir() + QStringLiteral("/explorer/golden/ExplorerState.txt"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Actual.toUtf8());
  }
  EXPECT_EQ(Actual, Golden(QStringLiteral("ExplorerState.txt")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("Splitter=0")));
}

TEST_F(ExplorerStateTest, SplitterIsIgnoredAndBadValuesAreSkipped) {
  const int Tips = Frame()->TipsHeight();
  // The values are written between two frames. "Maybe" and "tall" cannot be read as their types,
  // so the new frame keeps its own values. The splitter's 250 is a proper number and still must
  // not be taken over.
  Recreate([] {
    WriteValue({}, QStringLiteral("Splitter"), QStringLiteral("250"));
    WriteValue({}, QStringLiteral("ShowTypes"), QStringLiteral("Maybe"));
    WriteValue({}, QStringLiteral("TipsHeight"), QStringLiteral("tall"));
    WriteValue({}, QStringLiteral("HideRegions"), QStringLiteral("true"));
    WriteValue({}, QStringLiteral("MemberFilter"), QStringLiteral("[ckMethod,ckEvent]"));
  });
  TExplorerFormState State(Frame());
  EXPECT_EQ(State.Splitter(), 0);
  EXPECT_TRUE(State.ShowTypes());
  EXPECT_EQ(Frame()->TipsHeight(), Tips);
  // Identifiers read without regard to case.
  EXPECT_TRUE(State.HideRegions());
  EXPECT_EQ(Frame()->GetClassMemFilter(), (TCodeItems{ckMethod, ckEvent}));
  Frame()->SaveState();
  TRegistry R;
  ASSERT_TRUE(R.OpenKeyReadOnly(Key()));
  // Saving replaces the 250 written above by 0.
  EXPECT_EQ(R.ReadString(QStringLiteral("Splitter")), QStringLiteral("0"));
}

TEST_F(ExplorerStateTest, ShortcutsLoadFromTheExKeysWithFallback) {
  const QString CtrlR = GetShortcutStorageStr(ShortCut('R', {ssCtrl}));
  const QString CtrlL = GetShortcutStorageStr(ShortCut('L', {ssCtrl, ssShift}));
  const QString CtrlK = GetShortcutStorageStr(ShortCut('K', {ssCtrl}));
  // Read before Recreate, because the action belongs to the frame that is about to be destroyed.
  const TShortCut Locate = Frame()->FindAction(QStringLiteral("LocateEditorPosAction"))->ShortCut();
  Recreate([&] {
    // The main list: its "Ex" key wins over the old one.
    WriteValue(QStringLiteral("\\MainShortcutsEx"), QStringLiteral("SelectModuleAction"), CtrlR);
    WriteValue(QStringLiteral("\\MainShortcuts"), QStringLiteral("SelectModuleAction"), CtrlK);
    // The contents list only has the old key.
    WriteValue(QStringLiteral("\\ContentsShortcuts"), QStringLiteral("AddClassAction"), CtrlL);
    // A value that is no shortcut leaves the action as it is.
    WriteValue(QStringLiteral("\\DetailsShortcutsEx"), QStringLiteral("LocateEditorPosAction"), QStringLiteral("no key"));
  });
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("SelectModuleAction"))->ShortCut(), ShortCut('R', {ssCtrl}));
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("AddClassAction"))->ShortCut(), ShortCut('L', {ssCtrl, ssShift}));
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("LocateEditorPosAction"))->ShortCut(), Locate);
}

TEST_F(ExplorerStateTest, TheDesktopRoundTrip) {
  OpenNavigate();
  Explorer->RegisterDesktopForm();
  // Layout 1 and a closed splitter are set before saving; both are changed again before loading,
  // so that finding them afterwards proves they came from the file.
  JarnexOptions()->SetLayout(1);
  QApplication::processEvents();
  Frame()->SetSplit(140);
  Frame()->HSplitter()->SetIsClosed(true);
  // The split is read back instead of assuming 140, since the frame may settle on another size.
  const int Split = Frame()->GetSplit();
  QTemporaryDir D;
  const QString File = D.filePath(QStringLiteral("project.dsk"));
  ClearTrace();
  ASSERT_TRUE(Host.Ui().SaveDesktop(File));
  EXPECT_TRUE(Trace().contains(QStringLiteral("Explorer.SaveWindowState.Enter")));
  EXPECT_TRUE(Trace().contains(QStringLiteral("Explorer.SaveWindowState.Exit")));
  JarnexOptions()->SetLayout(0);
  Frame()->VSplitter()->SetIsClosed(false);
  ASSERT_EQ(Frame()->Layout(), 0);
  ASSERT_TRUE(Host.Ui().LoadDesktop(File));
  EXPECT_TRUE(Trace().contains(QStringLiteral("Explorer.LoadWindowState.Enter")));
  EXPECT_TRUE(Trace().contains(QStringLiteral("Explorer.LoadWindowState.Exit")));
  EXPECT_EQ(Frame()->Layout(), 1);
  EXPECT_EQ(JarnexOptions()->Layout(), 1);
  EXPECT_TRUE(Frame()->HSplitter()->IsClosed());
  // The split is kept for the next showing and applied then, once.
  EXPECT_EQ(Frame()->LoadedSplit(), Split);
  // Hiding and showing is what applies the pending split. LoadedSplit going back to 0 means that
  // nothing is pending any more.
  Explorer->Hide();
  Explorer->Show();
  EXPECT_EQ(Frame()->LoadedSplit(), 0);
  EXPECT_EQ(Frame()->GetSplit(), Split);
}

TEST_F(ExplorerStateTest, HierarchyCollapsesAModulesClassesAgainAfterASwitch) {
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  const auto A = OpenNavigate();
  // Both modules show a node with the caption TObject. That makes it possible to see whether the
  // collapsed state is kept for a module or just by caption.
  TTreeNode* Node = NodeOf(QStringLiteral("TObject"));
  ASSERT_NE(Node, nullptr) << Frame()->ContentsOutline().toStdString();
  ASSERT_GT(Node->Count(), 0);
  Node->Collapse(false);
  Open(QStringLiteral("Other.pas"),
       "unit Other;\r\ninterface\r\ntype\r\n  TOne = class(TObject)\r\n  end;\r\nimplementation\r\nend.\r\n");
  // The other module's own node is not collapsed by the first module's state.
  TTreeNode* OtherNode = NodeOf(QStringLiteral("TObject"));
  ASSERT_NE(OtherNode, nullptr) << Frame()->ContentsOutline().toStdString();
  ASSERT_GT(OtherNode->Count(), 0);
  EXPECT_TRUE(OtherNode->Expanded());
  Host.SwitchTo(A);
  Advance(1000);
  // The node is looked up again because the tree was filled anew by the switches; the earlier
  // pointer must not be used.
  Node = NodeOf(QStringLiteral("TObject"));
  ASSERT_NE(Node, nullptr);
  EXPECT_FALSE(Node->Expanded());
  // The state hangs on the module's cache entry, which is why it outlasts the tree nodes.
  auto* State = dynamic_cast<TExplorerModuleState*>(Cache()->ReferToModuleInfo(A->FileName())->Data());
  ASSERT_NE(State, nullptr);
  EXPECT_FALSE(State->Collapsed().isEmpty());
}

// A data object that is not an explorer state, so a dynamic_cast to TExplorerModuleState gives
// null.
class TForeignData : public TObject {};

TEST_F(ExplorerStateTest, AnEntryWithAnotherDataObjectGetsAFreshModuleState) {
  const auto A = OpenNavigate();
  TModuleInfo* Info = Cache()->ReferToModuleInfo(A->FileName());
  // Replaces the state that opening the module had attached. The entry takes over ownership of the
  // object, and EnsureModuleState then has to notice the other type and attach a new state in its
  // place.
  Info->SetData(std::make_unique<TForeignData>());
  TExplorerModuleState* State = TExplorerTestHost::EnsureModuleState(Info);
  ASSERT_NE(State, nullptr);
  EXPECT_EQ(Info->Data(), State);
  EXPECT_TRUE(State->InitialShowing());
  // The same one the next time.
  EXPECT_EQ(TExplorerTestHost::EnsureModuleState(Info), State);
  // Through a module switch as well.
  Info->SetData(std::make_unique<TForeignData>());
  Open(QStringLiteral("Other.pas"), "unit Other;\r\ninterface\r\nimplementation\r\nend.\r\n");
  EXPECT_NE(dynamic_cast<TExplorerModuleState*>(Info->Data()), nullptr);
}

}  // namespace
}  // namespace kyx::test
