// The explorer frame in its test host over the stand-in IDE: start-up and shut-down, the
// rebuild chain, the member list, filters, enabling, layout and the tree kept alive across a
// re-parse.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/KvShutters.h"
#include "Editing/KyxHistories.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/KyxExplorerSubsystem.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "IDEExplorer/Explorer/VisibilityFilters.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "ToolsApi/OTAUtils.h"
#include "Options/Kyx.Options.Form.h"
#include "World/DebugLog.h"
#include "World/VersRes.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QMenu>
#include <QtTest/QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <mutex>

namespace kyx::test {
namespace {

using ota::host::THostFormModel;

// The expected text in tests/data/explorer/golden/<Name>; KYX_UPDATE_GOLDEN writes it instead.
::testing::AssertionResult FrameMatchesGolden(const QString& Name, const QString& Actual) {
  const QString Path = TestDataDir() + QStringLiteral("/explorer/golden/") + Name;
  // Any value counts, even an empty one. In this mode nothing is compared and the result is a
  // success, so a run with the variable set says nothing about the frame.
  if (qEnvironmentVariableIsSet("KYX_UPDATE_GOLDEN")) {
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly)) return ::testing::AssertionFailure() << "cannot write " << Path.toStdString();
    F.write(Actual.toUtf8());
    return ::testing::AssertionSuccess();
  }
  QFile F(Path);
  // A golden file that is not there fails the test and is not written on the fly, so a mistyped
  // name cannot pass.
  if (!F.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no golden file " << Path.toStdString();
  // The file is opened without text mode, so line ends are compared as they are stored. The actual
  // text uses bare line feeds, and a golden saved with carriage returns would differ in each line.
  const QString Expected = QString::fromUtf8(F.readAll());
  if (Expected == Actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Name.toStdString() << ": expected\n"
                                       << Expected.toStdString() << "actual\n"
                                       << Actual.toStdString();
}

// The form of TMainForm: the button is a control, its click and the form's create are wired.
THostFormModel MainFormModel() {
  THostFormModel Model;
  Model.Root = {QStringLiteral("MainForm"), QStringLiteral("TMainForm"), true, QStringLiteral("Application")};
  Model.Components = {{QStringLiteral("OkButton"), QStringLiteral("TButton"), true, QStringLiteral("MainForm")}};
  Model.MethodProperties[QStringLiteral("MainForm")] = {
      {QStringLiteral("OnCreate"), ota::mvRootMethod, QStringLiteral("FormCreate")}};
  Model.MethodProperties[QStringLiteral("OkButton")] = {
      {QStringLiteral("OnClick"), ota::mvRootMethod, QStringLiteral("OkButtonClick")}};
  // These are the names the two wired events above refer to. A handler added to an event needs its
  // name here as well to keep the model consistent.
  Model.Methods = {QStringLiteral("FormCreate"), QStringLiteral("OkButtonClick")};
  Model.ChildWindows = {QStringLiteral("TButton")};
  return Model;
}

// Each test gets a new explorer over known option values. The options outlive the fixture, so
// SetUp saves them and TearDown puts them back. Tests normally call OpenExplorer, pick a node with
// SelectNode and then read the rows; a few drop the ready-made explorer and build their own.
class ExplorerFrameTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // The metrics and the property links are set up before the options are read and before the
    // frame exists, and TearDown finishes them only after the frame is gone.
    InitializeKyxMetrics();
    InitializePropLinks();
    // The hook appends under a lock because a log line may come from a thread other than the one
    // that runs the test. It captures the fixture, so it has to be taken out before the fixture
    // dies.
    SetDebugLogHook([this](const QString& Msg) {
      std::lock_guard<std::mutex> Guard(FTraceMutex);
      FTrace << Msg;
    });
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedSort = JarnexOptions()->DetailsSortMode();
    FSavedLayout = JarnexOptions()->Layout();
    // Set before the explorer is created, so the frame starts with these values and does not have
    // to react to a change.
    KyxMetricsOptions()->SetForceVisible(false);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetDetailsSortMode(moCode);
    JarnexOptions()->SetLayout(0);
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    // The explorer goes first. A live frame answers option changes at once, as the layout test
    // shows, so restoring the options below would otherwise set off rebuilds in a frame about to
    // be destroyed.
    Explorer.reset();
    SetDebugLogHook({});
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetDetailsSortMode(FSavedSort);
    JarnexOptions()->SetLayout(FSavedLayout);
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  QStringList Trace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    // A copy made under the lock, so the caller can compare it while further lines are being
    // logged.
    return FTrace;
  }
  void ClearTrace() {
    std::lock_guard<std::mutex> Guard(FTraceMutex);
    FTrace.clear();
  }

  // tests/data/explorer/Explorer.pas open (its form in the designer when WithForm), the tracker
  // settled on it and the window shown.
  std::shared_ptr<ota::IOTAEditBuffer> OpenExplorer(bool WithForm = true, const QByteArray& Text = {}) {
    // An empty Text stands for the sample unit, so an empty unit cannot be opened through this
    // helper.
    QByteArray Bytes = Text;
    if (Bytes.isEmpty()) {
      QFile F(TestDataDir() + QStringLiteral("/explorer/Explorer.pas"));
      EXPECT_TRUE(F.open(QIODevice::ReadOnly));
      Bytes = F.readAll();
    }
    // The buffer is named Explorer.pas whatever text was passed. The test with the broken unit
    // therefore works on a file whose name does not match its unit clause.
    Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Explorer.pas")), Bytes.toStdString());
    // The form is attached before the module is synchronized and switched to, so the designer is
    // already there when the frame first builds its tree.
    if (WithForm) Host.Ui().AttachForm(Buffer, MainFormModel());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    return Buffer;
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }

  // Selects the first node of that text (depth first); fails the test when there is none.
  TTreeNode* SelectNode(const QString& Text) {
    TTreeNode* Found = nullptr;
    // Found is tested at each step, so the walk ends at the first match and a later node of the
    // same text is not reached. For a text that occurs twice, the upper node wins.
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Text) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    // EXPECT and not ASSERT, because an ASSERT needs a function returning void. Callers get null
    // after the failure and decide whether to go on.
    EXPECT_NE(Found, nullptr) << Text.toStdString();
    // The tests read the member rows straight after this call, so they rely on the selection
    // filling the list without a turn of the event loop.
    if (Found) Tree->SetSelected(Found);
    return Found;
  }
  // Replaces the selection. The focus goes to the row named first, which need not be the topmost;
  // an empty list only clears the selection. Rows that are filtered out have no index here, so
  // indexes depend on the current filters.
  void SelectRows(std::initializer_list<int> Rows) {
    TListView* List = Frame()->DetailsList();
    List->ClearSelection();
    for (int Row : Rows) List->Items().Item(Row)->SetSelected(true);
    if (Rows.size() > 0) List->SetItemFocused(List->Items().Item(*Rows.begin()));
  }
  // The callers use the result without a check, so the name has to be that of an action the frame
  // really has.
  TCustomAction* Action(const char* Name) const { return Frame()->FindAction(QLatin1StringView(Name)); }
  // Leading '>' marks are taken off before the comparison, so a row ">>Draw" counts as "Draw". The
  // match is a case-sensitive prefix: "Name" does not find "FName", which the filter tests depend
  // on.
  bool HasRowStarting(const QString& Prefix) const {
    for (QString Row : Frame()->DetailsRows()) {
      while (Row.startsWith(u'>')) Row.remove(0, 1);
      if (Row.startsWith(Prefix)) return true;
    }
    return false;
  }

  // Owned here and reset by TearDown. Tests may reset it early or replace it, so helpers go
  // through the pointer each time and keep no frame of their own.
  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;

private:
  std::mutex FTraceMutex;
  QStringList FTrace;
  // The initial values of the saved options are only placeholders until SetUp has read the real
  // ones.
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  TMemberOrder FSavedSort = moCode;
  int FSavedLayout = 0;
};

// Keeps the order and the duplicates of the lines, so comparing its result also proves that the
// steps ran in sequence and once each.
QStringList Matching(const QStringList& Lines, const QString& Prefix) {
  QStringList Result;
  for (const QString& L : Lines)
    if (L.startsWith(Prefix)) Result << L;
  return Result;
}

// --- start-up and shut-down -----------------------------------------------------------------

TEST_F(ExplorerFrameTest, StartUpAndShutDownTraceTheirSteps) {
  // The explorer made by SetUp is dropped first, so the trace holds the steps of one creation only
  // and the observer count below is taken with no explorer alive.
  Explorer.reset();
  ClearTrace();
  const size_t Observers = TopModuleTracker()->Observers().size();
  Explorer = std::make_unique<TExplorerTestHost>();
  QStringList Expected;
  // Creation logs positions 1 to 11, whereas destruction further down starts at 0 and so gives
  // twelve lines.
  for (int I = 1; I <= 11; ++I) Expected << QStringLiteral("ExplorerFrm.Create Pos %1").arg(I);
  EXPECT_EQ(Matching(Trace(), QStringLiteral("ExplorerFrm.Create Pos")), Expected);
  EXPECT_EQ(KvExplorerForm, Frame());
  EXPECT_TRUE(Frame()->PopupTimer()->Enabled());
  // Without a documentation frame the pane stays empty.
  const auto* Wizards = dynamic_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards());
  ASSERT_NE(Wizards, nullptr);
  EXPECT_TRUE(Wizards->Calls().contains(QStringLiteral("CreateDocumentationFrame")));
  EXPECT_TRUE(Frame()->DocPanel()->findChildren<QWidget*>().isEmpty());
  ClearTrace();
  TKvExplorerForm* F = Frame();
  // Destroy ends the frame's work but leaves the object in place, so the timers and the actions
  // can still be asked through F until the host is reset at the end.
  F->Destroy();
  Expected.clear();
  for (int I = 0; I <= 11; ++I) Expected << QStringLiteral("ExplorerForm.FormDestroy: pos %1").arg(I);
  EXPECT_EQ(Matching(Trace(), QStringLiteral("ExplorerForm.FormDestroy")), Expected);
  EXPECT_EQ(KvExplorerForm, nullptr);
  // A timer still running after this point would call into a frame that has already been taken
  // down, so each of the four has to be off.
  EXPECT_FALSE(F->PopupTimer()->Enabled());
  EXPECT_FALSE(F->NavigateTimer()->Enabled());
  EXPECT_FALSE(F->ClearMemberSearchTimer()->Enabled());
  EXPECT_FALSE(F->EntityInsightTimer()->Enabled());
  // Actions updated while destroying only note it.
  ClearTrace();
  F->UpdateContentsActions();
  // The whole trace is compared, not just the matching lines, so the call must leave after this
  // one note.
  EXPECT_EQ(Trace(), QStringList{QStringLiteral("UpdateContentsActions Entered while destroying")});
  Explorer.reset();
  // The host's observer went with it; the frame left none.
  EXPECT_EQ(TopModuleTracker()->Observers().size(), Observers);
}

TEST_F(ExplorerFrameTest, PreCheckedFilterActionFailsStartUp) {
  // No other frame may be around, so that the null check at the end speaks about the frame created
  // here.
  Explorer.reset();
  auto* F = TBaseFrame::Create<TKvExplorerForm>(nullptr);
  // Checked before InitSettings runs, which insists on filter actions starting unchecked. The try
  // block is used in place of EXPECT_THROW because the message has to name the offending action.
  F->FindAction(QStringLiteral("MethodFilterAction"))->SetChecked(true);
  try {
    F->InitSettings();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("MethodFilterAction is checked"))) << E.Message().toStdString();
  }
  // The frame was created without a parent and without a host, so the test owns it. Deleting it
  // also has to clear the global pointer although its start-up failed.
  delete F;
  EXPECT_EQ(KvExplorerForm, nullptr);
}

// --- the golden outline and rows ------------------------------------------------------------

TEST_F(ExplorerFrameTest, TreeAndRowsMatchTheirGoldens) {
  OpenExplorer();
  EXPECT_TRUE(FrameMatchesGolden(QStringLiteral("Explorer.frame.outline"), Frame()->ContentsOutline()));
  SelectNode(QStringLiteral("TOuter"));
  EXPECT_EQ(Frame()->CurContent(), ckClass);
  // The line feed at the end lets the golden file close with a complete line.
  EXPECT_TRUE(FrameMatchesGolden(QStringLiteral("Explorer.TOuter.rows"), Frame()->DetailsRows().join(u'\n') + u'\n'));
  Frame()->DetailsList()->SetItemFocused(Frame()->DetailsList()->Items().Item(0));
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-vertical"));
  // Only the option is set; the frame is expected to follow by itself. Exactly one of the two
  // splitters is visible in each layout.
  JarnexOptions()->SetLayout(1);
  EXPECT_EQ(Frame()->Layout(), 1);
  EXPECT_TRUE(Frame()->HSplitter()->isVisible());
  EXPECT_FALSE(Frame()->VSplitter()->isVisible());
  EXPECT_EQ(Action("LayoutAction")->ImageIndex(), 82);
  Explorer->Window()->resize(720, 480);
  // A short turn of the event loop lets the resize reach the child controls before the picture is
  // taken.
  QTest::qWait(1);
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-horizontal"));
}

TEST_F(ExplorerFrameTest, EmptyFrameShowsNoSourceFile) {
  // Shown without OpenExplorer, so no module was ever given to the frame and both lists have to
  // fall back on their texts for the empty state.
  Explorer->Show();
  EXPECT_EQ(Frame()->ContentsTree()->topLevelItemCount(), 0);
  EXPECT_EQ(Frame()->ContentsTree()->EmptyTreeText(), QStringLiteral("no source file"));
  EXPECT_EQ(Frame()->DetailsList()->EmptyListText(), QStringLiteral("members (none or all filtered)"));
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-empty"));
}

// --- filters --------------------------------------------------------------------------------

TEST_F(ExplorerFrameTest, UncheckingMethodsDropsTheirRowsWithOneRun) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  ASSERT_TRUE(HasRowStarting(QStringLiteral("Draw")));
  // Read after the selection, so that only the runs caused by the trigger count.
  const int Runs = Frame()->FilterRuns();
  // Triggering stands for the user's click and runs the filter. Setting the checked state from
  // code does not, which other tests use to change a filter without a run.
  Action("MethodFilterAction")->trigger();
  EXPECT_FALSE(Action("MethodFilterAction")->Checked());
  EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
  EXPECT_FALSE(HasRowStarting(QStringLiteral("Draw")));
  EXPECT_FALSE(HasRowStarting(QStringLiteral("Area")));
  EXPECT_TRUE(HasRowStarting(QStringLiteral("FName")));
  // The set is compared as a whole, so removing the methods must leave the other kinds untouched.
  EXPECT_EQ(Frame()->GetClassMemFilter(), (TCodeItems{ckField, ckProperty, ckEvent, ckResClause}));
  // The whole bar, with the visibility buttons at its end.
  Explorer->Window()->resize(1000, 640);
  QTest::qWait(1);
  SaveScreenshot(Frame()->MembersFilterBar(), QStringLiteral("TKvExplorerForm-filters"));
}

TEST_F(ExplorerFrameTest, ShowAllMembersSwitchesTheVisibleFiltersWithoutARun) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  const char* Visible[] = {"FieldFilterAction", "MethodFilterAction", "PropertyFilterAction", "EventFilterAction",
                           "AccessorsFilterAction", "ContainersFilterAction", "TypesFilterAction", "LocalProcFilterAction"};
  // The eight actions have to start checked, because the first call only switches them all off
  // when it finds them all on.
  for (const char* Name : Visible) ASSERT_TRUE(Action(Name)->Checked()) << Name;
  const int Runs = Frame()->FilterRuns();
  Frame()->actFilterAllMembersExecute(false);
  for (const char* Name : Visible) EXPECT_FALSE(Action(Name)->Checked()) << Name;
  // Eight actions have changed and the count of runs is still the same, so the changes were made
  // under the filter lock or without reaching the filter.
  EXPECT_EQ(Frame()->FilterRuns(), Runs);
  // Not all down: all go down.
  Frame()->actFilterAllMembersExecute(false);
  for (const char* Name : Visible) EXPECT_TRUE(Action(Name)->Checked()) << Name;
  // Ctrl inverts each.
  Action("FieldFilterAction")->SetChecked(false);
  // With the flag each action is turned round on its own. The field filter, just unchecked, comes
  // back on while the method filter goes off, a result that neither switching all on nor all off
  // could give.
  Frame()->actFilterAllMembersExecute(true);
  EXPECT_TRUE(Action("FieldFilterAction")->Checked());
  EXPECT_FALSE(Action("MethodFilterAction")->Checked());
  // Still the count from before the first call: neither the three switches nor the single
  // SetChecked ran the filter.
  EXPECT_EQ(Frame()->FilterRuns(), Runs);
  // The lock is counted, so a switch that forgot to release it would leave the filter dead for
  // later changes.
  EXPECT_EQ(Frame()->FilterLockCount(), 0);
}

TEST_F(ExplorerFrameTest, UnlockingTheFilterWithoutALockAsserts) {
  EXPECT_EQ(Frame()->FilterLockCount(), 0);
  // An unlock too many has to fail loudly and leave the count at 0. At -1 the next lock would only
  // bring it back to 0 and would not lock anything.
  EXPECT_THROW(Frame()->UnLockFilter(), EAssertionFailed);
  EXPECT_EQ(Frame()->FilterLockCount(), 0);
  // Locks nest: two of them give a count of 2, the first unlock leaves 1 and the filter stays
  // locked, and only the second frees it.
  Frame()->LockFilter();
  Frame()->LockFilter();
  Frame()->UnLockFilter();
  EXPECT_TRUE(Frame()->FilterLocked());
  Frame()->UnLockFilter();
  EXPECT_FALSE(Frame()->FilterLocked());
}

TEST_F(ExplorerFrameTest, SetClassMemFilterRunsOnce) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  const int Runs = Frame()->FilterRuns();
  // Setting the kinds changes several filter actions at once, yet the rows are to be filtered a
  // single time.
  Frame()->SetClassMemFilter({ckField});
  EXPECT_EQ(Frame()->FilterRuns(), Runs + 1);
  EXPECT_EQ(Frame()->GetClassMemFilter(), TCodeItems{ckField});
  EXPECT_FALSE(HasRowStarting(QStringLiteral("Name")));
}

// --- the rebuild chain ----------------------------------------------------------------------

TEST_F(ExplorerFrameTest, DefaultContainerOnlyForATreeThatWasEmpty) {
  OpenExplorer();
  // The rebuild of the module switch chose nothing: the first showing does that.
  EXPECT_EQ(Frame()->ContentsTree()->Selected(), nullptr);
  // Emptying the tree recreates the condition for the default choice: the rebuild looks at whether
  // there were nodes before it, not at whether something was selected.
  Frame()->ContentsTree()->Items().Clear();
  Frame()->RebuildContents();
  ASSERT_NE(Frame()->ContentsTree()->Selected(), nullptr);
  // The designer's form class, before the module's other types.
  EXPECT_EQ(Frame()->GetSelectedContents()->Name(), QStringLiteral("TMainForm"));
  // The tree is filled this time and merely has no selection. The rebuild must respect that, or a
  // user who cleared the selection would get one back after each re-parse.
  Frame()->ContentsTree()->SetSelected(nullptr);
  Frame()->RebuildContents();
  EXPECT_EQ(Frame()->ContentsTree()->Selected(), nullptr);
}

TEST_F(ExplorerFrameTest, ModuleWithoutTypeShowsOnlyItsParseErrors) {
  // The method without a name is there to make the parser report an error while the unit as a
  // whole still gives a tree.
  OpenExplorer(false, QByteArrayLiteral("unit Broken;\r\ninterface\r\ntype\r\n  TA = class\r\n    procedure ;\r\n"
                                        "  end;\r\nimplementation\r\nend.\r\n"));
  // Without at least one message the checks below would have nothing to show, so the test stops
  // here when the parser reports none.
  ASSERT_GT(Frame()->GetModuleLink()->GetErrors()->MsgCount(), 0);
  ASSERT_TRUE(Frame()->ContentsOutline().contains(QStringLiteral("Module [")));
  // The same tree without a module type: its parse errors only.
  Frame()->GetModule()->SetModuleType(mtNone);
  Frame()->RebuildContents();
  const QString Outline = Frame()->ContentsOutline();
  EXPECT_TRUE(Outline.startsWith(QStringLiteral("Parsing "))) << Outline.toStdString();
  // Children are indented in the outline, so a line that does not start with a blank is a
  // top-level node. Only those have to be parse messages; what hangs below them is not judged.
  for (const QString& Line : Outline.split(u'\n', Qt::SkipEmptyParts)) {
    if (!Line.startsWith(u' ')) {
      EXPECT_TRUE(Line.startsWith(QStringLiteral("Parsing "))) << Line.toStdString();
    }
  }
  EXPECT_FALSE(Outline.contains(QStringLiteral("Module Search")));
  EXPECT_FALSE(Outline.contains(QStringLiteral("TA [")));
}

TEST_F(ExplorerFrameTest, MetricsNodeOnlyWithHintsOrForced) {
  OpenExplorer(false);
  // Whether the sample unit yields hints is left open. The test works out the expected state from
  // the messages and children themselves and holds either way.
  const bool HasHints = Frame()->LiveMetrics()->MsgCount() > 0 || Frame()->LiveMetrics()->ChildCount() > 0;
  EXPECT_EQ(Frame()->ContentsOutline().contains(LiveMetricsCategory()), HasHints);
  KyxMetricsOptions()->SetForceVisible(true);
  Frame()->RebuildContents();
  // The line feed in front of the text demands an unindented line that is not the first one, so
  // the node is at the top level and stands below another.
  EXPECT_TRUE(Frame()->ContentsOutline().contains(QStringLiteral("\nRuvi Zizozez [")));
  if (!HasHints) {
    ASSERT_EQ(Frame()->LiveMetrics()->MsgCount(), 1);
    const TMessageDetails* M = Frame()->LiveMetrics()->Messages(0);
    EXPECT_EQ(M->Message(), QStringLiteral("No Ruvi Zizozez hints for this module"));
    EXPECT_EQ(M->LineNumber(), 1);
    EXPECT_EQ(M->Column(), 2);
    EXPECT_EQ(M->MessageType(), smtWarning);
  }
}

TEST_F(ExplorerFrameTest, SectionAndUsesNodesShowTheModule) {
  OpenExplorer();
  struct TRow {
    const char* Node;
    TCodeItemKind Content;
  };
  const TRow Rows[] = {{"interface", ckModule}, {"implementation", ckModule}, {"TPoint2", ckRecord}, {"IShape", ckInterface}};
  for (const TRow& Row : Rows) {
    // SelectNode has already reported the failure. Going on with this row would judge the content
    // left over from the previous node.
    if (!SelectNode(QLatin1StringView(Row.Node))) continue;
    EXPECT_EQ(Frame()->CurContent(), Row.Content) << Row.Node;
  }
  SelectNode(QStringLiteral("interface"));
  EXPECT_TRUE(HasRowStarting(QStringLiteral("Global")));
}

TEST_F(ExplorerFrameTest, FailingBuilderLeavesNoLockBehind) {
  OpenExplorer();
  // The hook runs inside the rebuild, so the exception leaves from the middle of it, while the
  // locks and the tree's update block are held.
  Frame()->OnRebuildContentsHook = [] { throw EKvToolsException(QStringLiteral("builder failed")); };
  EXPECT_THROW(Frame()->RebuildContents(), EKvToolsException);
  // Each lock has to be released while the exception unwinds. One left behind would freeze the
  // tree or the member list for the rest of the session.
  EXPECT_FALSE(Frame()->ContentsLocked());
  EXPECT_FALSE(Frame()->DetailsLocked());
  EXPECT_FALSE(Frame()->ContentsTree()->Items().IsUpdating());
  EXPECT_TRUE(Frame()->ContentsTree()->updatesEnabled());
  Frame()->OnRebuildContentsHook = nullptr;
  // The flags alone do not prove recovery, so a normal rebuild has to fill the tree once the hook
  // is gone.
  Frame()->RebuildContents();
  EXPECT_TRUE(Frame()->ContentsOutline().contains(QStringLiteral("TOuter")));
}

TEST_F(ExplorerFrameTest, LocatingAnItemWithoutALineDoesNothing) {
  OpenExplorer();
  auto Field = TCodeItem::NewItem<TFieldItem>();
  // A line of -1 marks an item that has no place in the source, so there is nowhere to move the
  // cursor to.
  Field->SetLineNr(-1);
  const int History = KyxHistoryManager().Count();
  int Line = -1;
  int Column = -1;
  ASSERT_TRUE(Frame()->GetEditorInterface()->GetCursorPos(Line, Column));
  Frame()->LocateItem(Field.get(), false, true, true);
  // The history must not grow either, or going back would lead to an entry for a jump that never
  // happened.
  EXPECT_EQ(KyxHistoryManager().Count(), History);
  int Line2 = -1;
  int Column2 = -1;
  Frame()->GetEditorInterface()->GetCursorPos(Line2, Column2);
  EXPECT_EQ(Line2, Line);
  EXPECT_EQ(Column2, Column);
  // A member with a line moves the cursor there.
  SelectNode(QStringLiteral("TOuter"));
  // Uses row 0, which has to carry a code item; some rows have none, as the loops over the details
  // elsewhere allow for.
  Frame()->LocateItem(Frame()->Details().CodeItems(0), false, false, false);
  Frame()->GetEditorInterface()->GetCursorPos(Line2, Column2);
  EXPECT_EQ(Line2, Frame()->Details().CodeItems(0)->LineNr());
}

TEST_F(ExplorerFrameTest, StaleBookmarkIsDroppedAfterEveryRebuild) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  SelectRows({0, 1});
  Frame()->BookmarkMembers();
  // The counts are forced apart once: nothing is restored and the bookmark goes.
  Action("FieldFilterAction")->SetChecked(false);
  // The filter was changed from code and did not run by itself, so the rebuild is what first sees
  // fewer rows than there were when the bookmark was taken.
  Frame()->RebuildDetails(Frame()->GetSelectedContents());
  EXPECT_EQ(Frame()->DetailsList()->SelCount(), 0);
  EXPECT_FALSE(Frame()->HasMembersBookmark());
  Action("FieldFilterAction")->SetChecked(true);
  // With the fields back, the number of rows is again that of the bookmark. Had the bookmark
  // survived the rebuild before, the two rows would now be selected again.
  Frame()->RebuildDetails(Frame()->GetSelectedContents());
  EXPECT_EQ(Frame()->DetailsList()->SelCount(), 0);
  // With equal counts the bookmark is restored.
  SelectRows({0, 1});
  // Here the rows are the same before and after, so the bookmark taken on the way fits and both
  // rows are selected again.
  Frame()->FilterChange(nullptr);
  EXPECT_EQ(Frame()->DetailsList()->SelCount(), 2);
}

// --- content, designer, enabling ------------------------------------------------------------

TEST_F(ExplorerFrameTest, AddCommandsFollowTheContent) {
  OpenExplorer();
  // A row lists only the commands worth checking for that node; a command left out is simply not
  // judged.
  struct TRow {
    const char* Node;
    std::vector<std::pair<const char*, bool>> Visible;
  };
  const TRow Rows[] = {
      {"TOuter",
       {{"AddFieldAction", true}, {"AddMethodAction", true}, {"AddPropertyAction", true}, {"AddEventAction", true},
        {"AddProcAction", false}, {"AddIndexerAction", true}}},
      {"TPoint2", {{"AddFieldAction", true}, {"AddMethodAction", true}, {"AddProcAction", false}}},
      {"IShape", {{"AddFieldAction", false}, {"AddMethodAction", true}, {"AddPropertyAction", true}, {"AddIndexerAction", false}}},
      {"interface", {{"AddProcAction", true}, {"AddFieldAction", false}, {"AddMethodAction", false}}},
  };
  for (const TRow& Row : Rows) {
    if (!SelectNode(QLatin1StringView(Row.Node))) continue;
    for (const auto& [Name, Expected] : Row.Visible) EXPECT_EQ(Action(Name)->isVisible(), Expected) << Row.Node << " " << Name;
  }
}

TEST_F(ExplorerFrameTest, FormClassIsADesignerClass) {
  OpenExplorer();
  // The form attached to the buffer has TMainForm as its root class, which is what ties this node
  // to the designer.
  SelectNode(QStringLiteral("TMainForm"));
  EXPECT_EQ(Frame()->DesignerClassType(), mctTControl);
  // The designer owns the class of a form, so the commands that would edit, cut or delete it are
  // disabled, while its event commands and the two designer filters become available.
  EXPECT_FALSE(Action("EditClassAction")->Enabled());
  EXPECT_FALSE(Action("DeleteClassAction")->Enabled());
  EXPECT_FALSE(Action("CutClassAction")->Enabled());
  EXPECT_TRUE(Action("ShowEventInfoAction")->Enabled());
  EXPECT_TRUE(Action("ComponentFilterAction")->isVisible());
  EXPECT_TRUE(Action("EventHandlerFilterAction")->isVisible());
  // Going to an ordinary class has to take the designer state back, so that nothing of it sticks
  // to the next selection.
  SelectNode(QStringLiteral("TOuter"));
  EXPECT_EQ(Frame()->DesignerClassType(), mctNoComponent);
  EXPECT_TRUE(Action("EditClassAction")->Enabled());
  EXPECT_FALSE(Action("ComponentFilterAction")->isVisible());
}

TEST_F(ExplorerFrameTest, SelectedMembersAndTheModuleSearch) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  // Rows that are not neighbours show that the result follows the selected rows and does not fill
  // the gap between them.
  SelectRows({0, 2});
  std::vector<TCodeItem*> Members = Frame()->GetSelectedMembers(msmDefault, true);
  ASSERT_EQ(Members.size(), 2u);
  EXPECT_EQ(Members[0], Frame()->Details().CodeItems(0));
  EXPECT_EQ(Members[1], Frame()->Details().CodeItems(2));
  // Messages and references give nothing.
  SelectNode(QStringLiteral("Module Search"));
  ASSERT_EQ(Frame()->CurCustomKind(), xckSearchResults);
  EXPECT_TRUE(Frame()->GetSelectedMembers(msmDefault, true).empty());
  // Rows of two classes: refused with the flag, skipped without it.
  int First = -1;
  int Other = -1;
  for (int I = 0; I < Frame()->Details().Count(); ++I) {
    TCodeItem* Item = Frame()->Details().CodeItems(I);
    if (!Item || Item->Kind() != ckMethod) continue;
    if (First < 0)
      First = I;
    else if (Item->Parent() != Frame()->Details().CodeItems(First)->Parent() && Other < 0)
      Other = I;
  }
  ASSERT_GE(First, 0);
  ASSERT_GE(Other, 0);
  SelectRows({First, Other});
  // The second argument decides what happens to a mixed selection: with true it raises, with false
  // the rows of the other class are left out and one member remains. The mode for all entities
  // accepts both rows.
  EXPECT_THROW(Frame()->GetSelectedMembers(msmSingleParentMembers, true), EKvToolsException);
  EXPECT_EQ(Frame()->GetSelectedMembers(msmSingleParentMembers, false).size(), 1u);
  EXPECT_EQ(Frame()->GetSelectedMembers(msmAllEntities, true).size(), 2u);
}

TEST_F(ExplorerFrameTest, SortOrderMenuCarriesItsTagsAndChecksTheCurrent) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  const QList<QAction*> Items = Frame()->MembersOrderByPopup()->actions();
  ASSERT_EQ(Items.size(), 6);
  const char* Captions[] = {"Code", "Name", "Visibility, Name", "Kind, Name", "Visibility, Kind, Name",
                            "Kind, Visibility, Name"};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(Items[I]->text(), QLatin1StringView(Captions[I]));
    // Each menu entry carries its sort order as a number equal to its position, so inserting an
    // entry in the middle would shift the orders behind the later captions.
    EXPECT_EQ(Items[I]->data().toInt(), I);
  }
  Items[1]->trigger();
  EXPECT_EQ(JarnexOptions()->DetailsSortMode(), moName);
  // Triggering an entry changes the option; this call is what brings the check marks into line
  // with it.
  Frame()->DetailsSortingItemClick();
  EXPECT_TRUE(Items[1]->isChecked());
  EXPECT_FALSE(Items[0]->isChecked());
  // Sorted by name, the rows are in name order.
  QStringList Names;
  for (int I = 0; I < Frame()->Details().Count(); ++I) Names << Frame()->Details().Rows(I)->Name;
  QStringList Sorted = Names;
  // Upper and lower case are treated alike, as in Pascal identifiers.
  std::sort(Sorted.begin(), Sorted.end(), [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(Names.first(), Sorted.first());
  // popup returns at once, unlike exec, which would wait for the user and block the test. The menu
  // is hidden by hand afterwards.
  Frame()->MembersOrderByPopup()->popup(Frame()->mapToGlobal(QPoint(40, 200)));
  QTest::qWait(1);
  SaveScreenshot(Frame()->MembersOrderByPopup(), QStringLiteral("TKvExplorerForm-sortmenu"));
  Frame()->MembersOrderByPopup()->hide();
}

TEST_F(ExplorerFrameTest, OptionsReactionRunsItsStepsInOrder) {
  QStringList Effects;
  Frame()->OnOptionsEffect = [&](const QString& E) { Effects << E; };
  // Passes nearly the whole range of changes in one call, so each step must run once and in its
  // place. The filter appears twice because sorting and the designer ask for it separately.
  Frame()->JarnexOptionsChanged(TJarnexOptChanges::Range(mcContDispMode, mcSynchronization) - mcRefreshGUI);
  EXPECT_EQ(Effects, (QStringList{"tree type images", "hierarchy mode", "rebuild contents", "filter (sorting)",
                                  "image columns", "location panel", "filter (designer)", "toolbars", "filter layout",
                                  "refresh enabled", "layout", "doc pane", "font"}));
  Effects.clear();
  // A single change runs only its own steps, but the refresh of the enabled state follows in each
  // case tried here.
  Frame()->JarnexOptionsChanged({mcDetDispOpts});
  EXPECT_EQ(Effects, (QStringList{"image columns", "refresh enabled"}));
  Effects.clear();
  Frame()->JarnexOptionsChanged({mcContDispMode});
  EXPECT_EQ(Effects, (QStringList{"hierarchy mode", "rebuild contents", "refresh enabled"}));
  // Hierarchy mode restores collapsed nodes and shows the ancestor references command.
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  // The mask says what a rebuild brings back. Collapsed nodes are restored in hierarchy mode only,
  // while the selection is still restored after the mode is left.
  EXPECT_TRUE(Frame()->TreeState()->RestoreMask().Contains(trCollapsed));
  EXPECT_TRUE(Action("ShowAncestorRefsAction")->isVisible());
  JarnexOptions()->SetContentsDisplayMode(dmSorted);
  EXPECT_FALSE(Frame()->TreeState()->RestoreMask().Contains(trCollapsed));
  EXPECT_FALSE(Action("ShowAncestorRefsAction")->isVisible());
  EXPECT_TRUE(Frame()->TreeState()->RestoreMask().Contains(trSelected));
}

TEST_F(ExplorerFrameTest, InplaceEditingSuspendsTheShortcuts) {
  TCustomAction* Locate = Action("LocateClassAction");
  const TShortCut Enter = ShortCut(VK_RETURN, {});
  ASSERT_EQ(Locate->ShortCut(), Enter);
  // A second shortcut, set by the test, shows that the suspension is not limited to the Enter key
  // of one action.
  Action("RefreshAction")->SetShortCut(ShortCut(VK_INSERT, {}));
  Frame()->SetInplaceEditing(true);
  EXPECT_TRUE(Frame()->InplaceEditing());
  // A shortcut of 0 means none, so while a name is edited in place Enter and Insert reach the
  // editor and do not start a command.
  EXPECT_EQ(Locate->ShortCut(), 0);
  EXPECT_EQ(Action("RefreshAction")->ShortCut(), 0);
  // A second start changes nothing.
  Frame()->SetInplaceEditing(true);
  // Ending after two starts has to bring the keys back. Had the second start saved the shortcuts
  // again, it would have stored the zeros and the originals would be lost.
  Frame()->SetInplaceEditing(false);
  EXPECT_EQ(Locate->ShortCut(), Enter);
  EXPECT_EQ(Action("RefreshAction")->ShortCut(), ShortCut(VK_INSERT, {}));
  // Ending once more without a start must not touch the shortcuts either.
  Frame()->SetInplaceEditing(false);
  EXPECT_EQ(Locate->ShortCut(), Enter);
}

TEST_F(ExplorerFrameTest, EnvironmentOptionsCaptionNamesTheAddin) {
  // The form data is shared by the whole process, so the caption is saved and put back. The check
  // between is an EXPECT, so a failure still reaches the line that restores it.
  const QString Saved = EnvOptionsRegistry().FormData().Caption;
  InitEnvOptions();
  EXPECT_EQ(EnvOptionsRegistry().FormData().Caption, VersionResource().FileDescription() + QStringLiteral(" properties"));
  EnvOptionsRegistry().FormData().Caption = Saved;
}

TEST_F(ExplorerFrameTest, ToolbarsAreAddressedByTheirValue) {
  EXPECT_EQ(Frame()->ToolbarOf(mtContentsTools), Frame()->ContentsToolbar());
  EXPECT_EQ(Frame()->ToolbarOf(mtMemberTools), Frame()->MembersToolBar());
  EXPECT_EQ(Frame()->ToolbarOf(mtMemberFilters), Frame()->MembersFilterBar());
  EXPECT_EQ(Frame()->ToolbarOf(mtEntityInsight), Frame()->EntityInsightBar());
  try {
    // A value outside the known toolbars raises and does not return null, so a caller need not
    // check the result.
    Frame()->ToolbarOf(static_cast<TKyxToolbar>(7));
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("unhandled TKyxToolbar value"));
  }
  EXPECT_FALSE(Frame()->IsEntityInsightChild());
}

TEST_F(ExplorerFrameTest, HibernationFollowsTheWindow) {
  OpenExplorer();
  EXPECT_FALSE(Frame()->Hibernating());
  // Hiding puts the frame to sleep. The buffer is then changed and parsed again, and the count of
  // changes must stay, since no work is done for a window nobody sees.
  Explorer->Hide();
  EXPECT_TRUE(Frame()->Hibernating());
  const int Changes = Explorer->Changes();
  Host.TypeText(Buffer, "// typed\r\n");
  Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization();
  EXPECT_EQ(Explorer->Changes(), Changes);
  Explorer->Show();
  EXPECT_FALSE(Frame()->Hibernating());
  // The missed change is made up for on showing, which leaves the frame on the current tree.
  EXPECT_GT(Explorer->Changes(), Changes);
  EXPECT_FALSE(Frame()->IsStale());
}

// --- the tree across a re-parse -------------------------------------------------------------

TEST_F(ExplorerFrameTest, ViewsReadThePinnedTreeUntilTheRebuild) {
  OpenExplorer();
  SelectNode(QStringLiteral("TOuter"));
  SelectRows({0, 1});
  // The selection is remembered by its key, because the items behind the nodes are replaced by the
  // rebuild and a pointer could not be compared.
  const QString SelectedKey = Frame()->TreeState()->KeyOfNode(Frame()->ContentsTree()->Selected());
  const int Generation = Frame()->Generation();
  // After the rebuild this pointer is only compared and never followed, as the frame has let go of
  // the old tree by then.
  TModuleItem* Old = Frame()->GetModule();
  // The buffer changes and the cache swaps a new tree in while the host is in an update.
  Explorer->BeginUpdate();
  Host.TypeText(Buffer, "// typed\r\n");
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  // The tracker tells of the new tree through its queued message.
  QCoreApplication::processEvents();
  // Stale means that the cache already holds a newer tree than the one the frame has pinned. The
  // update block keeps the frame from rebuilding, and the pin keeps the old items alive for the
  // rows that still refer to them.
  ASSERT_TRUE(Frame()->IsStale());
  EXPECT_EQ(Frame()->GetModule(), Old);
  // Paint, tip and type-ahead read the old, pinned tree.
  (void)Frame()->DetailsList()->grab();
  (void)Frame()->ContentsTree()->grab();
  const QString Tip = Frame()->DetailsListInfoTip(0, false);
  EXPECT_FALSE(Tip.isEmpty());
  // Types the first two letters of a name that is in the list, so some row has to be found, though
  // not necessarily row 1.
  EXPECT_GE(Frame()->DetailsListDataFind(Frame()->Details().Rows(1)->Name.left(2), 0, true), 0);
  EXPECT_EQ(Frame()->GetSelectedMembers(msmDefault, false).size(), 2u);
  // Closing the update lets the postponed rebuild run, which moves the pin to the new tree and
  // raises the generation.
  Explorer->EndUpdate();
  EXPECT_FALSE(Frame()->IsStale());
  EXPECT_GT(Frame()->Generation(), Generation);
  EXPECT_EQ(Frame()->TreeState()->KeyOfNode(Frame()->ContentsTree()->Selected()), SelectedKey);
  TModuleItem* New = Frame()->GetModule();
  // The new tree was built while the old one was still pinned, so the two cannot share an address
  // and the comparison is reliable.
  EXPECT_NE(New, Old);
  for (int I = 0; I < Frame()->Details().Count(); ++I) {
    TCodeItem* Item = Frame()->Details().CodeItems(I);
    if (!Item) continue;
    // Follows the parents up to the top. An item that ends anywhere but at the new module would be
    // a row still pointing into the old tree.
    TCodeItem* Root = Item;
    while (Root->Parent()) Root = Root->Parent();
    EXPECT_EQ(Root, New) << I;
  }
  (void)Frame()->DetailsList()->grab();
  // A tick of the insight timer over a stale pin refreshes first.
  Explorer->BeginUpdate();
  Host.TypeText(Buffer, "// again\r\n");
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  QCoreApplication::processEvents();
  ASSERT_TRUE(Frame()->IsStale());
  // The handler is called directly, so the test need not wait for the interval. It refreshes even
  // though the update block is still open, because the insight reads items that must belong to the
  // current tree.
  Frame()->EntityInsightTimer()->OnTimer(Frame()->EntityInsightTimer());
  EXPECT_FALSE(Frame()->IsStale());
  Explorer->EndUpdate();
}

// --- rebuilding only what changed -----------------------------------------------------------

// Root/Relative, or Relative below one of Root's folders (a versioned install); empty when
// missing.
QString InstalledUnit(const QString& Root, const QString& Relative) {
  if (QFileInfo(Root + u'/' + Relative).isFile()) return Root + u'/' + Relative;
  // The folders are gone through in name order, so among several installed versions the first by
  // name is taken.
  for (const QString& Sub : QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (QFileInfo(Root + u'/' + Sub + u'/' + Relative).isFile()) return Root + u'/' + Sub + u'/' + Relative;
  return QString();
}

// Everything the contents tree shows and keeps: per node (depth first) its level, text,
// images, bold state, expansion, editability and the item behind it; then the selected, the
// current and the top node and both scroll positions; then the member rows.
QString TreeSnapshot(TKvExplorerForm* Frame) {
  TTreeViewEx* Tree = Frame->ContentsTree();
  QString Result;
  // Numbers the nodes in the order of the walk. The last lines of the snapshot name nodes by this
  // number, which lets two different trees be compared where pointers would always differ.
  QHash<const QTreeWidgetItem*, int> Order;
  const std::function<void(TTreeNode*, int)> Walk = [&](TTreeNode* Node, int Level) {
    // The size is taken before the insertion, so the first node gets 0.
    Order.insert(Node, int(Order.size()));
    QString Item = QStringLiteral("-");
    if (const auto* Code = static_cast<const TCodeItem*>(Node->Data())) {
      // The item's class, name and line are included, so a node that looks right but still points
      // to an item of an earlier parse shows up as a difference.
      Item = QString::fromLatin1(Code->ClassName()) + u':' + Code->Name() + u':' + QString::number(Code->LineNr());
      if (const auto* Messages = dynamic_cast<const TMessagesItem*>(Code))
        Item += u':' + Messages->Category() + u':' + QString::number(Messages->MsgCount());
    }
    Result += QStringLiteral("%1%2 [%3/%4]%5%6%7 %8\n")
                  .arg(QString(Level * 2, u' '), Node->Text())
                  .arg(Node->ImageIndex())
                  .arg(Node->SelectedIndex())
                  .arg(Node->Bold() ? QStringLiteral(" bold") : QString())
                  .arg(Node->isExpanded() ? QStringLiteral(" open") : QString())
                  .arg(Node->flags().testFlag(Qt::ItemIsEditable) ? QStringLiteral(" edit") : QString())
                  .arg(Item);
    for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I), Level + 1);
  };
  for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)), 0);
  // Gives -1 when there is no such node and -2 for a node the walk did not meet, so the two cases
  // stay apart in the text.
  const auto Place = [&](const QTreeWidgetItem* Node) { return Node ? Order.value(Node, -2) : -1; };
  Result += QStringLiteral("selected %1 current %2 top %3 scroll %4,%5\n")
                .arg(Place(Tree->Selected()))
                .arg(Place(Tree->currentItem()))
                .arg(Place(Tree->TopItem()))
                .arg(Tree->verticalScrollBar()->value())
                .arg(Tree->horizontalScrollBar()->value());
  Result += Frame->DetailsRows().join(u'\n');
  return Result;
}

// Units of the Lazarus and Free Pascal sources that are installed, and the explorer's own.
QStringList RebuildUnits() {
  // The explorer's own unit is the fixed part of the list. The installed sources are added only
  // where they are found, so the coverage grows with the machine and the test does not depend on
  // them.
  QStringList Units{TestDataDir() + QStringLiteral("/explorer/Explorer.pas")};
  Units << InstalledUnit(QStringLiteral("/usr/lib/lazarus"), QStringLiteral("lcl/comctrls.pp"));
  for (const char* Fpc : {"packages/fcl-passrc/src/pastree.pp", "packages/fcl-base/src/custapp.pp"})
    Units << InstalledUnit(QStringLiteral("/usr/share/fpcsrc"), QString::fromLatin1(Fpc));
  // InstalledUnit answers with an empty string for a source that is not installed; those are taken
  // out so the test does not try to open them.
  Units.removeAll(QString());
  return Units;
}

// Edits of a unit's text as the user makes them between two pauses.
struct TTextEdit {
  // The name is shown in the trace of a failure and is also the key by which
  // TypingKeepsTheNodesThatStay finds its edit, so renaming one means changing both places.
  const char* Name;
  std::function<QString(const QString&)> Apply;
};

// Works on the first line that equals Line apart from case and surrounding blanks. When there is
// none the text comes back unchanged. Inserted may hold several lines.
QString InsertAfterLine(const QString& Text, const QString& Line, const QString& Inserted) {
  QStringList Lines = Text.split(QStringLiteral("\n"));
  for (int I = 0; I < Lines.size(); ++I)
    if (Lines[I].trimmed().compare(Line, Qt::CaseInsensitive) == 0) {
      Lines.insert(I + 1, Inserted);
      break;
    }
  return Lines.join(QStringLiteral("\n"));
}

const std::vector<TTextEdit>& TextEdits() {
  // One static list for the whole run, so iterators from separate calls belong together. The first
  // entry has to remain the line typed in the implementation, because one test takes it with
  // front().
  static const std::vector<TTextEdit> Edits{
      {"a line typed in the implementation",
       [](const QString& T) { return InsertAfterLine(T, QStringLiteral("implementation"), QStringLiteral("{ typed }")); }},
      {"a class added",
       [](const QString& T) {
         return InsertAfterLine(T, QStringLiteral("type"), QStringLiteral("  TAddedByTyping = class(TObject)\n  end;"));
       }},
      {"a class renamed",
       [](const QString& T) {
         // Group 2 is the name, so "  TFoo = class(TBar)" becomes "  TFooRenamed = class(TBar)".
         // Only the first class with a bracket after the keyword is renamed, and uses of the name
         // elsewhere stay, much as when a user is halfway through a renaming.
         static const QRegularExpression Decl(QStringLiteral(R"(^(\s*)(T\w+)(\s*=\s*class\s*\())"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
         QString Result = T;
         const QRegularExpressionMatch M = Decl.match(T);
         if (M.hasMatch()) Result.replace(M.capturedStart(2), M.capturedLength(2), M.captured(2) + QStringLiteral("Renamed"));
         return Result;
       }},
      {"the unit cut off after three fifths of its lines",
       [](const QString& T) {
         const QStringList Lines = T.split(QStringLiteral("\n"));
         // Multiplied before it is divided, so the integer division loses little: 100 lines keep
         // 60, and 7 lines keep 4. The cut leaves declarations open on purpose.
         return QStringList(Lines.mid(0, Lines.size() * 3 / 5)).join(QStringLiteral("\n"));
       }},
  };
  return Edits;
}

class ExplorerPartialRebuildTest : public ExplorerFrameTest {
protected:
  void ShowText(const QString& Text) {
    // Replaces the whole text, then parses, then lets the tracker's queued message arrive. The
    // explicit change at the end makes sure the tree has been brought up to date when the function
    // returns.
    TToolsAPIUtils::StringToEditor(Buffer, Text);
    ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
    QCoreApplication::processEvents();
    Frame()->ExplorerChange(nullptr);
  }
  // The nodes of the tree, depth first.
  std::vector<TTreeNode*> Nodes() const {
    // The pointers are good only as long as the tree keeps its nodes; after a clear they must not
    // be followed.
    std::vector<TTreeNode*> Result;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      Result.push_back(Node);
      for (int I = 0; I < Node->Count(); ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount(); ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Result;
  }
  // Shows Before from an empty tree, collapses every third node with children, selects a node
  // two thirds down and scrolls a node half way down to the top; then shows After, laid over
  // the nodes or, Afresh, into a tree cleared first as a full rebuild does.
  QString Rebuilt(const QString& Before, const QString& After, bool Afresh) {
    // Both runs start from an empty tree, so nothing of the previous run can colour the result of
    // this one.
    Frame()->ContentsTree()->Items().Clear();
    ShowText(Before);
    const std::vector<TTreeNode*> All = Nodes();
    int WithChildren = 0;
    // The counter moves only for nodes with children, because the first condition guards it. The
    // second, fifth, eighth and so on are collapsed.
    for (TTreeNode* Node : All)
      if (Node->Count() > 0 && WithChildren++ % 3 == 1) Node->Collapse(false);
    if (!All.empty()) {
      // Laid out first, so that the top node lands where it is asked to on the first show too.
      Frame()->ContentsTree()->doItemsLayout();
      // With 12 nodes, number 8 is selected and number 6 goes to the top, counted from 0. Having
      // these at different places shows which of them a rebuild fails to restore.
      Frame()->ContentsTree()->SetSelected(All[All.size() * 2 / 3]);
      Frame()->ContentsTree()->SetTopItem(All[All.size() / 2]);
    }
    // A position other than 0, so that losing it shows in the snapshot. The scroll bar limits it
    // to its own range.
    Frame()->ContentsTree()->horizontalScrollBar()->setValue(3);
    // Cleared from inside the rebuild and not before ShowText. A tree emptied earlier would have
    // lost its selection and collapsed nodes, and the rebuild would pick the default container.
    if (Afresh) Frame()->OnRebuildContentsHook = [this] { Frame()->ContentsTree()->Items().Clear(); };
    ShowText(After);
    Frame()->OnRebuildContentsHook = nullptr;
    return TreeSnapshot(Frame());
  }
};

TEST_F(ExplorerPartialRebuildTest, RebuildingOnlyWhatChangedGivesTheTreeOfAFullRebuild) {
  OpenExplorer(false);
  // A small window makes the tree scroll, without which the top node and the scroll positions
  // would not tell anything.
  Explorer->Window()->resize(360, 300);
  // The window's layout follows the new size before the first tree is shown.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  for (const QString& File : RebuildUnits()) {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << File.toStdString();
    // The edits split the text at line feeds, so the carriage returns are taken out first.
    const QString Text = QString::fromUtf8(F.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const TContentsDisplayMode Mode : {dmCode, dmHierarchy}) {
      JarnexOptions()->SetContentsDisplayMode(Mode);
      for (const TTextEdit& Edit : TextEdits()) {
        SCOPED_TRACE(File.toStdString() + " mode " + std::to_string(int(Mode)) + ": " + Edit.Name);
        const QString After = Edit.Apply(Text);
        // An edit that finds nothing to change would make the comparison below pass without
        // testing a rebuild.
        ASSERT_NE(After, Text);
        const QString Partial = Rebuilt(Text, After, false);
        const QString Full = Rebuilt(Text, After, true);
        // Compared as standard strings, for which the test library prints a line by line
        // difference.
        EXPECT_EQ(Partial.toStdString(), Full.toStdString());
        // Guards against two snapshots that agree only because both trees are empty.
        EXPECT_GT(Partial.count(u'\n'), 3);
      }
    }
  }
}

// A rebuild keeps the collapsed nodes collapsed without expanding them on the way (every
// change of a node's state costs the view a layout of the whole tree): the only changes of
// state during it are those of the nodes whose state differs afterwards.
TEST_F(ExplorerPartialRebuildTest, ARebuildChangesTheStateOfNoNodeThatKeepsIt) {
  OpenExplorer(false);
  QFile F(TestDataDir() + QStringLiteral("/explorer/Explorer.pas"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(F.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  JarnexOptions()->SetContentsDisplayMode(dmHierarchy);
  ShowText(Text);
  int Collapsed = 0;
  for (TTreeNode* Node : Nodes())
    if (Node->Count() > 0) {
      // Collapsed before the signals are connected, so these changes are not counted.
      Node->Collapse(false);
      ++Collapsed;
    }
  ASSERT_GT(Collapsed, 2);
  const QString Before = TreeSnapshot(Frame());
  int Changes = 0;
  TTreeViewEx* Tree = Frame()->ContentsTree();
  const auto Expanded = QObject::connect(Tree, &QTreeWidget::itemExpanded, [&Changes] { ++Changes; });
  const auto CollapsedAgain = QObject::connect(Tree, &QTreeWidget::itemCollapsed, [&Changes] { ++Changes; });
  ShowText(TextEdits().front().Apply(Text));
  // The handlers hold a reference to a local counter and must not outlive this function.
  QObject::disconnect(Expanded);
  QObject::disconnect(CollapsedAgain);
  EXPECT_EQ(Changes, 0);
  // Counting no signals is not enough, since a rebuild that lost the collapsed state silently
  // would also give 0. The snapshot shows that the nodes are still as they were.
  EXPECT_EQ(TreeSnapshot(Frame()).toStdString(), Before.toStdString());
}

// A rebuild after typing keeps the nodes whose text and image stay: a mark put on every node
// before it is still on them afterwards (a tree cleared and filled anew has no mark anywhere),
// and only the nodes of a class added are new.
TEST_F(ExplorerPartialRebuildTest, TypingKeepsTheNodesThatStay) {
  OpenExplorer(false);
  QFile F(TestDataDir() + QStringLiteral("/explorer/Explorer.pas"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(F.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // A data role used by this test alone, so the mark does not overwrite anything the nodes store
  // for display.
  constexpr int MarkRole = Qt::UserRole + 77;
  struct TCase {
    const char* Edit;
    TContentsDisplayMode Mode;
    int NewNodes;  // the nodes without the mark afterwards
  };
  const TCase Cases[] = {
      {"a line typed in the implementation", dmCode, 0},
      {"a line typed in the implementation", dmHierarchy, 0},
      {"a class added", dmCode, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Edit) + " mode " + std::to_string(int(Case.Mode)));
    JarnexOptions()->SetContentsDisplayMode(Case.Mode);
    const auto Edit = std::find_if(TextEdits().begin(), TextEdits().end(),
                                   [&](const TTextEdit& E) { return std::string(E.Name) == Case.Edit; });
    ASSERT_NE(Edit, TextEdits().end());
    // A fresh tree for each case, so that marks from the case before cannot be taken for nodes
    // that were kept.
    Frame()->ContentsTree()->Items().Clear();
    ShowText(Text);
    const std::vector<TTreeNode*> Before = Nodes();
    ASSERT_GT(Before.size(), 10u);
    for (TTreeNode* Node : Before) Node->setData(0, MarkRole, true);
    ShowText(Edit->Apply(Text));
    const std::vector<TTreeNode*> After = Nodes();
    int Unmarked = 0;
    for (TTreeNode* Node : After)
      if (!Node->data(0, MarkRole).toBool()) ++Unmarked;
    // The marks show which nodes are new, the total shows that none was lost. Together they say
    // that the old nodes stayed and only the expected ones were added.
    EXPECT_EQ(Unmarked, Case.NewNodes);
    EXPECT_EQ(After.size(), Before.size() + size_t(Case.NewNodes));
  }
}

TEST(ExplorerSubsystem, StartUpInstallsItAndShutDownPutsTheNullBack) {
  // Starts from the default set, since another test may have left a subsystem installed.
  ResetAddinSubsystems();
  EXPECT_EQ(dynamic_cast<TKyxExplorerSubsystem*>(AddinSubsystems().Explorer()), nullptr);
  KyxExplorerSubsystemStartUp();
  auto* Installed = dynamic_cast<TKyxExplorerSubsystem*>(AddinSubsystems().Explorer());
  ASSERT_NE(Installed, nullptr);
  Installed->ShowExplorer();
  EXPECT_EQ(Installed->Calls(), QStringList{QStringLiteral("ShowExplorer")});
  KyxExplorerSubsystemShutDown();
  EXPECT_EQ(dynamic_cast<TKyxExplorerSubsystem*>(AddinSubsystems().Explorer()), nullptr);
  // After shut-down the slot holds an object that does nothing and not a null pointer, so callers
  // can keep using it without a check.
  EXPECT_NE(dynamic_cast<TNullExplorerSubsystem*>(AddinSubsystems().Explorer()), nullptr);
}

// --- pure decisions -------------------------------------------------------------------------

TEST(ExplorerSplitters, ExtentTable) {
  struct TRow {
    int M, S, C, Current;
    // Empty when the splitter is not to be moved at all, which the first two rows expect as soon
    // as M reaches C.
    std::optional<int> Extent;
  };
  const TRow Rows[] = {
      {30, 8, 30, 100, std::nullopt},   // m = c
      {30, 8, 20, 100, std::nullopt},   // m > c
      {30, 8, 400, 100, 100},           // fits
      {30, 8, 400, 10, 30},             // below the minimum
      {30, 8, 400, 390, 362},           // beyond c - m - s
      {30, 8, 68, 50, 30},              // c = 2m + s: half of the rest
      {30, 8, 60, 50, 26},              // c < 2m + s
      {30, 8, 31, 50, 11},              //
      {30, 40, 35, 50, 1},              // never below 1
      {30, 8, 69, 50, 31},              // just above 2m + s
  };
  // Worked from the table: with 30, 8 and 400 the extent lies between 30 and 400 - 30 - 8 = 362,
  // so 10 becomes 30 and 390 becomes 362. With 60 there is no room for two minimums and the rest
  // is halved, (60 - 8) / 2 = 26; with 31 it is 23 / 2, cut to 11.
  for (const TRow& Row : Rows)
    EXPECT_EQ(VerifiedSplitterExtent(Row.M, Row.S, Row.C, Row.Current), Row.Extent)
        << Row.M << " " << Row.S << " " << Row.C << " " << Row.Current;
}

TEST(ExplorerInfoTip, Table) {
  struct TRow {
    const char* Text;
    bool Fits;
    QString Declaration;
    QString Tip;
  };
  const QString Long = QStringLiteral("procedure DoSomethingRatherLong(const AFirstParameter: string; ASecond: Integer; "
                                      "var AThird: TStringList);");
  const TRow Rows[] = {
      {"Run;", true, QStringLiteral("procedure Run;"), QString()},
      {"run;", true, QStringLiteral("procedure Run;"), QString()},
      {"Run( );", true, QStringLiteral("procedure Run;"), QString()},
      {"Run;", false, QStringLiteral("procedure Run;"), QStringLiteral("procedure Run;")},
      {"Value: Integer", true, QStringLiteral("property Value: Integer read FValue;"),
       QStringLiteral("property Value: Integer read FValue;")},
      {"X", true, Long,
       QStringLiteral("procedure DoSomethingRatherLong(const AFirstParameter: string; ASecond: Integer;\nvar AThird: "
                      "TStringList);")},
  };
  // No tip appears when the text fits and already says what the declaration says, apart from case
  // and blanks. A text that is cut off, or a declaration that adds something such as a read
  // clause, brings the full declaration, broken at a blank when it is long.
  for (const TRow& Row : Rows) EXPECT_EQ(MemberInfoTip(QLatin1StringView(Row.Text), Row.Fits, Row.Declaration), Row.Tip) << Row.Text;
  // Two long declarations in one text force several breaks, so the limit is checked beyond the
  // first line.
  for (const QString& Line : MemberInfoTip(QString(), false, Long + u' ' + Long).split(u'\n')) EXPECT_LE(Line.size(), 82);
}

TEST(ExplorerTypeAhead, Table) {
  const QStringList Names = {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Bravo"), QStringLiteral("Alps")};
  struct TRow {
    const char* Text;
    int Start;
    bool Wrap;
    int Found;
  };
  // The start row itself is included, so "AL" from 3 finds row 3. A start of 4 lies just past the
  // end: with wrapping "alp" goes on at the top and finds row 0. "be" from 2 finds row 1 only when
  // it may wrap, and an empty text finds nothing.
  const TRow Rows[] = {
      {"al", 0, false, 0}, {"al", 1, false, 3}, {"AL", 3, false, 3}, {"alp", 4, true, 0},
      {"be", 2, true, 1},  {"be", 2, false, -1}, {"x", 0, true, -1},  {"", 0, true, -1},
      {"br", 0, false, 2},
  };
  for (const TRow& Row : Rows)
    EXPECT_EQ(FindRowByPrefix(Names, QLatin1StringView(Row.Text), Row.Start, Row.Wrap), Row.Found)
        << Row.Text << " " << Row.Start << " " << Row.Wrap;
  // Wrapping over an empty list has to end with -1 and must not look for a row that does not
  // exist.
  EXPECT_EQ(FindRowByPrefix({}, QStringLiteral("a"), 0, true), -1);
}

}  // namespace
}  // namespace kyx::test
