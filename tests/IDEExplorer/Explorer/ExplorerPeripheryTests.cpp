// The explorer's language switch, its provider interfaces (entity insight and drag source) and
// its code hint commands, in the test host over the stand-in IDE. Each hint command is one undo
// step of the host's buffer; no insight operation reads members of a freed tree.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"
#include "IDEExplorer/EntityInsight/EntityInsightTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Editing/EditingHooks.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/PropLinks.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SortingOpts.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "Parser/KyxMetrics.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Dialogs.h"
#include "Editing/TextHost/Scripting.h"
#include "Wizards/KyxSorters.h"
#include "Wizards/ResStrWizards.h"
#include "Wizards/WithExtractors.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// A file that cannot be opened is a non-fatal failure here: the test goes on with empty bytes, so
// later failures in the same test may only be consequences of this one.
QByteArray ExplorerFixture(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return F.readAll();
}

// Actual equals the golden file Name; a mismatch leaves the actual text beside the build's
// screenshots ("<Name>.actual") for review.
void ExpectPeripheryGolden(const QString& Actual, const QString& Name, const std::string& Context = {}) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  // An absent golden file reads as empty text. Any non-empty Actual then fails and is written out
  // as "<Name>.actual", which is also how the content for a new golden file can be obtained.
  const QString Expected = F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
  EXPECT_EQ(Actual, Expected) << Name.toStdString() << " " << Context;
  if (Actual != Expected) {
    QFile Out(ScreenshotDir() + QStringLiteral("/") + Name + QStringLiteral(".actual"));
    if (Out.open(QIODevice::WriteOnly)) Out.write(Actual.toUtf8());
  }
}

// The golden files are compared with LF line ends while the buffers hold CRLF. Text is taken by
// value, so the caller's string keeps its breaks.
QString PeripheryLfText(QString Text) { return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Fixture for the tests below. SetUp brings up the subsystems and one explorer, Open loads a text
// and remembers it in Original, the Select helpers choose a tree node and list rows, and Run
// executes a command on them. ExpectOneUndoStep then measures the result against Original. Options
// that outlive a test are saved in SetUp and written back in TearDown.
class ExplorerPeripheryTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    // The wizard registry (kept: the wizards below leave it again).
    InitModuleEditors();
    // The sorting options give the "Unsorted classes" hints.
    FOwnSortingOptions = PascalSortingOptions == nullptr;
    // The null test above has to come before this call: it records whether the options existed
    // already, and TearDown finalizes them only if they did not.
    InitializeSortingOptions();
    InitializeKyxSorters();
    InitializeResStrUtils();
    InitializeResStrWizards();
    InitializeWithExtractors();
    // These five options are shared beyond this fixture, so their values are taken before anything
    // is overwritten. TearDown puts them back, which keeps one test's settings out of the next.
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    // Saved although SetUp leaves it alone: the entity insight tests add or remove mtEntityInsight
    // in this set themselves and rely on TearDown to restore it.
    FSavedHidden = JarnexOptions()->HiddenToolbars();
    KyxMetricsOptions()->SetForceVisible(false);
    Host.SetUndoGrouping(true);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    CurrentEntityTrackerStartUp();
    Controller = std::make_shared<TRecordingController>();
    // The controller is registered before the explorer is created, so it is in place for whatever
    // the frame does from its construction on.
    SetEntityInsightController(Controller);
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    // The explorer goes first, while the controller, the trackers and the options it works with
    // still exist. The rest follows roughly in the reverse order of SetUp, with the base class
    // last.
    Explorer.reset();
    SetEntityInsightController(nullptr);
    Controller.reset();
    FinalizeEntityInsightAPI();
    CurrentEntityTrackerShutDown();
    // The options are restored after the explorer is gone, so it cannot react to the changes, and
    // before FinalizeKyxMetrics ends the metrics.
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    JarnexOptions()->SetHiddenToolbars(FSavedHidden);
    ResetAddinSubsystems();
    FinalizeWithExtractors();
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    FinalizeKyxSorters();
    if (FOwnSortingOptions) FinalizeSortingOptions();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  // Loads Text into a new buffer under the test directory and makes it the current module. The
  // parse is forced before the switch, so the explorer meets a module that is already parsed, and
  // the wait afterwards lets it follow. A test may call this repeatedly on the same explorer; the
  // window is shown only if it is not visible yet.
  std::shared_ptr<ota::IOTAEditBuffer> Open(const QString& FileName, const QByteArray& Text) {
    Buffer = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    // The baseline for ExpectOneUndoStep and for the checks that a command left the text alone. It
    // is the text as passed in, so a test that edits the buffer before its command has to compare
    // with a copy of its own.
    Original = Text;
    return Buffer;
  }
  // The fixture in a buffer of its own (Name: its file name).
  std::shared_ptr<ota::IOTAEditBuffer> OpenHints(const QString& Name = QStringLiteral("Hints.pas")) {
    return Open(Name, ExplorerFixture(QStringLiteral("Hints.pas")));
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  // Read from the host's buffer and not from the parsed tree, so an edit is visible here at once,
  // before any re-parse. The bytes are decoded as UTF-8.
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  void ExpectOneUndoStep() {
    // Undo is called exactly once. A command that wrote in two steps would leave the text half
    // restored and fail the comparison below.
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
  // The buffer changes the way the user types: one undoable insert at its start.
  void InsertAtStart(const char* Text) {
    // The insert goes in without a forced parse, so the module link is out of step with the buffer
    // afterwards. The test of the undetermined selection depends on that.
    Buffer->TopView()->SetCursorPos(ota::TOTAEditPos{1, 1});
    auto Writer = Buffer->CreateUndoableWriter();
    Writer->Insert(Text);
  }
  // The whole buffer replaced by Code in one undoable write, before any re-parse.
  void ReplaceAll(const QString& Code) {
    // DeleteTo is given a length in bytes, so the old text is measured as UTF-8. Counting
    // characters would leave a tail behind as soon as the text holds anything beyond ASCII.
    const QByteArray Old = QString::fromStdString(Host.BufferBytes(Buffer)).toUtf8();
    Buffer->TopView()->SetCursorPos(ota::TOTAEditPos{1, 1});
    auto Writer = Buffer->CreateUndoableWriter();
    // Deletion and insertion share one writer, which makes the replacement a single undoable
    // write.
    Writer->DeleteTo(static_cast<int32_t>(Old.size()));
    Writer->Insert(Code.toUtf8().constData());
  }

  // Searches depth first with a parent tested before its children, and returns the first match in
  // tree order, or null when nothing matches. The walk stops at the first hit, so of two nodes
  // with the same text the upper one wins.
  TTreeNode* NodeWhere(const std::function<bool(TTreeNode*)>& Match) const {
    TTreeNode* Found = nullptr;
    // Held in a std::function and captured by reference so that the lambda can call itself.
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Match(Node)) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  void Select(TTreeNode* Node) {
    Frame()->ContentsTree()->SetSelected(Node);
    // The change handler is called directly, so the details list belongs to the new node when this
    // returns. Callers read and select rows right afterwards.
    Frame()->ContentsTreeChange(Node);
  }
  void SelectNode(const QString& Text) {
    // The whole text must match, including case. On failure the tree's outline is printed, which
    // shows what the node is called instead.
    TTreeNode* Node = NodeWhere([&](TTreeNode* N) { return N->Text() == Text; });
    ASSERT_NE(Node, nullptr) << Text.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    Select(Node);
  }
  // Selects the node of the hint category Category (its text starts with it).
  void SelectCategory(const QString& Category) {
    TTreeNode* Node = NodeWhere([&](TTreeNode* N) {
      // Nodes that carry another kind of code item give null in the dynamic_cast and are passed
      // over. The category is compared as a whole and without regard to case.
      auto* M = dynamic_cast<TMessagesItem*>(static_cast<TCodeItem*>(N->Data()));
      return M && M->Category().compare(Category, Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(Node, nullptr) << Category.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    Select(Node);
  }
  // Selects the message rows whose texts contain one of Parts; all of them must exist.
  void SelectMessages(const QStringList& Parts) {
    // A hint category has to be selected first, usually through SelectCategory; without one there
    // are no messages to search.
    TMessagesItem* M = Frame()->GetSelectedMessages();
    ASSERT_NE(M, nullptr);
    TListView* L = Frame()->DetailsList();
    L->ClearSelection();
    for (const QString& Part : Parts) {
      int Row = -1;
      // Each part selects one row, the first message that contains it. The message index is used
      // as the row index below, so the list must show the messages in their own order with no
      // other rows between.
      for (int I = 0; I < M->MsgCount() && Row < 0; ++I)
        if (M->Messages(I)->Message().contains(Part)) Row = I;
      ASSERT_GE(Row, 0) << Part.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
      // Set in each pass, so the focus ends on the row of the last part: for 'Hello' and 'World'
      // both rows are selected and 'World' has the focus.
      L->SetItemFocused(L->Items().Item(Row));
    }
  }
  // Gives the row of the first member called Name, or -1. Entries without a code item are skipped
  // but still counted, so the result can be used as a list row.
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }
  void SelectRows(const QStringList& Names, const QString& Focus = QString()) {
    TListView* L = Frame()->DetailsList();
    L->ClearSelection();
    for (const QString& Name : Names) {
      const int Row = RowOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
    }
    // Without an explicit Focus the last name gets it: Run and Count put the focus on Count, while
    // the same names with Focus "Run" put it on Run. With no names and no Focus the selection is
    // just cleared.
    const QString F = Focus.isEmpty() && !Names.isEmpty() ? Names.back() : Focus;
    if (!F.isEmpty()) L->SetItemFocused(L->Items().Item(RowOf(F)));
  }
  void Run(const char* Action, bool Enabled = true) {
    TCustomAction* A = Frame()->FindAction(QLatin1StringView(Action));
    ASSERT_NE(A, nullptr) << Action;
    // The enabled states are worked out anew for the current selection. Without these three calls
    // Execute would go by the state left from an earlier selection.
    Frame()->UpdateContentsActions();
    Frame()->UpdateDetailsActions();
    Frame()->UpdateMainActions();
    // The result of Execute is checked against Enabled, so a command that stayed disabled fails
    // here by name and not later through an unchanged text.
    EXPECT_EQ(A->Execute(), Enabled) << Action << (Enabled ? " did not run" : " ran");
  }
  // Runs the explorer's entity insight hand-over now.
  void TickInsight() {
    // The list takes the focus first and the events are processed, because the focused list is
    // what makes the frame the controller's provider. Then the timer is enabled and given enough
    // time to fire.
    Frame()->DetailsList()->setFocus();
    QApplication::processEvents();
    Frame()->EntityInsightTimer()->SetEnabled(true);
    Advance(100);
  }
  static QStringList Names(const std::vector<TCodeItem*>& Items) {
    QStringList Result;
    for (const TCodeItem* Item : Items) Result << Item->Name();
    return Result;
  }
  // A null list counts as empty. The entries are untyped pointers and are taken to be live code
  // items, so a list from before a rebuild must be validated before it comes here.
  static QStringList Names(TList* List) {
    QStringList Result;
    for (int I = 0; List && I < List->Count(); ++I) Result << static_cast<TCodeItem*>(List->Get(I))->Name();
    return Result;
  }

  // Reset in TearDown and not left to the destructor, which runs only after the subsystems have
  // been finalized.
  std::unique_ptr<TExplorerTestHost> Explorer;
  // Shared with the insight registration. The tests read from it what the frame reported and which
  // provider is current.
  std::shared_ptr<TRecordingController> Controller;
  // The buffer opened last; the text and undo helpers work on this one.
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QByteArray Original;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  TKyxToolbars FSavedHidden;
  bool FOwnSortingOptions = false;
};

// --- language -------------------------------------------------------------------------------

TEST_F(ExplorerPeripheryTest, PascalCaptionsAndTheCommandsShownAndEnabled) {
  OpenHints();
  // Every command of the switch starts hidden and disabled, so that the switch alone shows it.
  const char* Switched[] = {"PastePrototypeAction", "LocalProcFilterAction", "AddLocalProcAction", "LocateImplAction",
                            "GotoReadMemberAction", "GotoWriteMemberAction", "DepgrafAction", "ModuleAnalyzerAction",
                            "RearrangeImplModeAction", "ImplementationLikeInterfaceAction", "NormalizeLocalsAction",
                            "NormalizeUsesClauseAction"};
  for (const char* Name : Switched) {
    // Hidden and disabled beforehand, so that a command found visible later can only have been
    // shown by the language switch.
    Frame()->FindAction(QLatin1StringView(Name))->SetVisible(false);
    Frame()->FindAction(QLatin1StringView(Name))->SetEnabled(false);
  }
  for (const char* Name : {"AddRecordAction", "ExtractRecordAction"}) {
    // The placeholder caption and the empty hint make sure that the texts checked below were set
    // by the switch and are not left from the start.
    Frame()->FindAction(QLatin1StringView(Name))->SetCaption(QStringLiteral("x"));
    Frame()->FindAction(QLatin1StringView(Name))->SetHint(QString());
  }
  Frame()->SetLanguage(nullptr);  // the default language: Pascal, unchanged, nothing happens
  // Called directly because setting an unchanged language does not start the switch.
  Frame()->LanguageChange(nullptr);
  for (const auto& [Name, Caption] : {std::pair{"AddRecordAction", "Add Record"}, {"ExtractRecordAction", "Extract Record"}}) {
    TCustomAction* A = Frame()->FindAction(QLatin1StringView(Name));
    EXPECT_EQ(A->Caption(), QLatin1StringView(Caption)) << Name;
    EXPECT_EQ(A->Hint(), A->Caption()) << Name;
  }
  struct TCase {
    const char* Name;
    bool Enabled;
  };
  // Enabled is the state expected after ApplyLanguageCommands, not after LanguageChange. Three of
  // the twelve are true: the two goto member commands and the rearrange mode.
  const TCase Cases[] = {{"PastePrototypeAction", false},   {"LocalProcFilterAction", false},
                         {"AddLocalProcAction", false},     {"LocateImplAction", false},
                         {"GotoReadMemberAction", true},    {"GotoWriteMemberAction", true},
                         {"DepgrafAction", false},          {"ModuleAnalyzerAction", false},
                         {"RearrangeImplModeAction", true}, {"ImplementationLikeInterfaceAction", false},
                         {"NormalizeLocalsAction", false},  {"NormalizeUsesClauseAction", false}};
  for (const TCase& C : Cases) EXPECT_TRUE(Frame()->FindAction(QLatin1StringView(C.Name))->isVisible()) << C.Name;
  // The member rules decide the enabled state once the list is filtered again; the switch
  // itself enables the three it names.
  for (const TCase& C : Cases) Frame()->FindAction(QLatin1StringView(C.Name))->SetEnabled(false);
  // All twelve were disabled just above, so the three that are enabled afterwards owe it to this
  // call, and the other nine show that it leaves them as they were.
  Frame()->ApplyLanguageCommands();
  for (const TCase& C : Cases) EXPECT_EQ(Frame()->FindAction(QLatin1StringView(C.Name))->isEnabled(), C.Enabled) << C.Name;
  const QMenu* Visibility = Frame()->VisibilityMenu();
  ASSERT_NE(Visibility, nullptr);
  EXPECT_EQ(Visibility->menuAction()->statusTip(),
            QStringLiteral("@Change visibility|Changes the visibility for the selected members\r"
                           "Pascal: visibility for (nested) types cannot be changed."));
  // The switch rebuilt the views: a container is shown again.
  EXPECT_NE(Frame()->CurContent(), ckNone);
}

// --- drag source ----------------------------------------------------------------------------

TEST_F(ExplorerPeripheryTest, DraggedEntitiesTable) {
  // TOuter holds a nested class and a field, so one selection in the list can mix an entry that
  // can be dragged with one that cannot.
  Open(QStringLiteral("Drag.pas"), "unit Drag;\r\ninterface\r\ntype\r\n  TOuter = class\r\n  public\r\n"
                                   "    type\r\n      TInner = class\r\n      end;\r\n  public\r\n    FField: Integer;\r\n  end;\r\n"
                                   "implementation\r\nend.\r\n");
  QString Module, Kind, Path;
  // The module node from the tree: an empty path.
  SelectNode(QStringLiteral("Module"));
  // The same two functions answer for the tree here and for the list further down; what they
  // return follows the control with the focus. The focus is therefore set, delivered by
  // processEvents and asserted before they are asked.
  Frame()->ContentsTree()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(WidgetHasFocus(Frame()->ContentsTree()));
  EXPECT_EQ(Frame()->GetDraggedEntityCount(), 1);
  ASSERT_TRUE(Frame()->GetDraggedEntity(0, Module, Kind, Path));
  EXPECT_EQ(Kind, QStringLiteral("ckModule"));
  EXPECT_EQ(Path, QString());
  EXPECT_EQ(Module, Frame()->GetModuleLink()->GetModuleID());
  // With a count of 1, index 1 is the first one past the end. It and -1 have to be refused by
  // returning false.
  EXPECT_FALSE(Frame()->GetDraggedEntity(1, Module, Kind, Path));
  EXPECT_FALSE(Frame()->GetDraggedEntity(-1, Module, Kind, Path));
  // The nested class and a field from the list: only the class is an entity.
  SelectNode(QStringLiteral("TOuter"));
  ASSERT_GE(RowOf(QStringLiteral("TInner")), 0) << Frame()->DetailsRows().join(u'|').toStdString();
  // The field is selected along with the class, yet index 0 below is TInner: the index counts the
  // draggable entities, not the selected rows.
  SelectRows({QStringLiteral("FField"), QStringLiteral("TInner")});
  Frame()->DetailsList()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(WidgetHasFocus(Frame()->DetailsList()));
  EXPECT_EQ(Frame()->GetDraggedEntityCount(), 1);
  ASSERT_TRUE(Frame()->GetDraggedEntity(0, Module, Kind, Path));
  EXPECT_EQ(Kind, QStringLiteral("ckClass"));
  // The path runs from the outermost class inwards, joined by "::", and does not contain the
  // module, which is returned separately.
  EXPECT_EQ(Path, QStringLiteral("TOuter::TInner"));
  EXPECT_FALSE(Frame()->GetDraggedEntity(1, Module, Kind, Path));
  EXPECT_FALSE(Frame()->GetDraggedEntity(-1, Module, Kind, Path));
  // A field alone: nothing to drag; the count is traced.
  SelectRows({QStringLiteral("FField")});
  QStringList Trace;
  // The hook holds a reference to the local Trace, so it has to be removed before the test ends.
  // The check between is an EXPECT, which does not return early and so cannot skip the removal.
  SetDebugLogHook([&Trace](const QString& Msg) { Trace << Msg; });
  EXPECT_EQ(Frame()->GetDraggedEntityCount(), 0);
  SetDebugLogHook(nullptr);
  EXPECT_TRUE(Trace.contains(QStringLiteral("GetDraggedEntityCount = 0"))) << Trace.join(u'|').toStdString();
  EXPECT_FALSE(Frame()->GetDraggedEntity(0, Module, Kind, Path));
}

// --- entity insight -------------------------------------------------------------------------

TEST_F(ExplorerPeripheryTest, LinkedInsightGoesToTheControllerFocusedMemberFirst) {
  // With mtEntityInsight among the hidden toolbars the frame has no bar of its own to fill and its
  // selection goes to the registered controller. Removing it from the set, as other tests do,
  // sends the selection to the frame's own host.
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() + mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run"), QStringLiteral("Count")}, QStringLiteral("Count"));
  // Selecting and opening may already have produced reports. Clearing them here makes the last
  // report the one of the tick below.
  Controller->Reports.clear();
  TickInsight();
  ASSERT_FALSE(Controller->Reports.empty());
  // R refers into Reports and is dangling once Reports is cleared further down, so it must not be
  // used after that.
  const TRecordingController::TReport& R = Controller->Reports.back();
  // The cast yields the address of the interface part, which can differ from the address of the
  // frame object itself.
  EXPECT_EQ(R.Provider, static_cast<IEntityInsightProvider*>(Frame()));
  // The list shows Run before Count, but Count has the focus and therefore comes first.
  EXPECT_EQ(Names(R.Items), (QStringList{QStringLiteral("Count"), QStringLiteral("Run")}));
  EXPECT_FALSE(R.Undetermined);
  // The focused list made the frame the controller's provider.
  EXPECT_EQ(Controller->Current.get(), static_cast<IEntityInsightProvider*>(Frame()));
  // The explorer's own bar got nothing.
  EXPECT_EQ(Frame()->EntityInsightHost()->Selection()->Count(), 0);
  // While the link is not synchronized the selection is read-only.
  InsertAtStart("// typed\r\n");
  ASSERT_FALSE(Frame()->GetModuleLink()->IsSynchronized());
  Controller->Reports.clear();
  // The timer is started by hand with a shorter wait than in TickInsight. The tick has to come
  // while the typed text is still unparsed; a longer wait could let the module catch up, and the
  // selection would no longer be undetermined.
  Frame()->EntityInsightTimer()->SetEnabled(true);
  Advance(60);
  ASSERT_FALSE(Controller->Reports.empty());
  EXPECT_TRUE(Controller->Reports.back().Undetermined);
}

TEST_F(ExplorerPeripheryTest, ATickAfterACacheSwapHandsTheMembersOfTheNewTree) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() + mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run")});
  // The buffer changes and the cache swaps a new tree in before the explorer hears of it.
  ReplaceAll(Text().replace(QStringLiteral("procedure Count;"), QStringLiteral("procedure Count; // kept")));
  // The forced parse puts a new tree into the cache without telling the explorer, whose list still
  // refers to items of the old one.
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  // Secures the premise of the test: if the frame had already refreshed itself, the tick below
  // would prove nothing.
  ASSERT_TRUE(Frame()->IsStale());
  Controller->Reports.clear();
  Frame()->DetailsList()->setFocus();
  QApplication::processEvents();
  Frame()->EntityInsightTimer()->SetEnabled(true);
  Advance(200);
  // The tick rebuilt from the new tree first (the rebuild clears the member selection).
  EXPECT_FALSE(Frame()->IsStale());
  SelectRows({QStringLiteral("Run")});
  Controller->Reports.clear();
  TickInsight();
  ASSERT_FALSE(Controller->Reports.empty());
  EXPECT_EQ(Names(Controller->Reports.back().Items), QStringList{QStringLiteral("Run")});
  for (TCodeItem* Item : Controller->Reports.back().Items) {
    // Follows the parents up to the root. An item of the old tree would end at a different module
    // object even though its name is the same.
    const TCodeItem* Root = Item;
    while (Root->ParentRef()) Root = Root->ParentRef();
    EXPECT_EQ(Root, Frame()->GetModuleLink()->GetModule()) << Item->Name().toStdString();
  }
}

TEST_F(ExplorerPeripheryTest, TheFrameWithdrawsAsProviderWhenItGoes) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() + mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run")});
  TickInsight();
  ASSERT_EQ(Controller->Current.get(), static_cast<IEntityInsightProvider*>(Frame()));
  // Frame() must not be called after this line, as the form it returns is gone. The controller has
  // to have dropped its provider by then, or it would keep a pointer to a destroyed frame.
  Explorer.reset();
  EXPECT_EQ(Controller->Current, nullptr);
}

TEST_F(ExplorerPeripheryTest, UnlinkedInsightGoesToTheFramesOwnHost) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() - mtEntityInsight);
  OpenHints();
  // This local hides the fixture's Host within the test.
  TEntityInsightHost* Host = Frame()->EntityInsightHost();
  ASSERT_NE(Host, nullptr);
  EXPECT_TRUE(Host->CompactMode());
  EXPECT_EQ(Host->Toolbar(), Frame()->EntityInsightBar());
  EXPECT_EQ(Host->Provider().get(), static_cast<IEntityInsightProvider*>(Frame()));
  EXPECT_TRUE(Frame()->EntityInsightBar()->isVisible());
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run"), QStringLiteral("Count")}, QStringLiteral("Count"));
  Controller->Reports.clear();
  TickInsight();
  // The controller is registered here too, so an empty report list shows that the selection was
  // routed to the frame's own host and was not sent to both.
  EXPECT_TRUE(Controller->Reports.empty());
  EXPECT_EQ(Names(Host->Selection()), (QStringList{QStringLiteral("Count"), QStringLiteral("Run")}));
  EXPECT_FALSE(Frame()->IsEntityInsightChild());
  SaveScreenshot(Explorer->Window(), QStringLiteral("TKvExplorerForm-insight"));
}

TEST_F(ExplorerPeripheryTest, NavigationContextOfTheModuleAndOfAClass) {
  OpenHints();
  SelectNode(QStringLiteral("Module"));
  TList List;
  Frame()->GetNavigationContext(&List);
  // For the module node the context is its classes in the order of their declaration; for a class
  // node, below, it is the members of that class.
  EXPECT_EQ(Names(&List), (QStringList{QStringLiteral("TWrapped"), QStringLiteral("TUnsortedA"),
                                       QStringLiteral("TUnsortedB"), QStringLiteral("TUser")}));
  List.Clear();
  SelectNode(QStringLiteral("TUser"));
  Frame()->GetNavigationContext(&List);
  EXPECT_EQ(Names(&List), (QStringList{QStringLiteral("Run"), QStringLiteral("Count")}));
}

TEST_F(ExplorerPeripheryTest, AnEmptySelectionEndsSilently) {
  OpenHints();
  TList Empty;
  // EAbort is the exception that ends an operation without a message to the user. An empty list
  // and a null one have to end the same way.
  EXPECT_THROW(Frame()->ValidateSelection(&Empty), EAbort);
  EXPECT_THROW(Frame()->ValidateSelection(nullptr), EAbort);
}

// The insight bar's selection after a re-parse: BeforeEdit forces the synchronisation, the
// explorer rebuilds from the new tree and finds the members again by their signatures.
TEST_F(ExplorerPeripheryTest, InsightEditAfterAReparseActsOnTheMembersStillThere) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() - mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run"), QStringLiteral("Count")});
  TickInsight();
  TEntityInsightHost* Host = Frame()->EntityInsightHost();
  ASSERT_EQ(Host->Selection()->Count(), 2);
  // Kept only to compare addresses: BeforeEdit may replace the tree this belongs to, so the
  // pointer must not be dereferenced after that call.
  TModuleItem* Shown = Frame()->GetModule();
  // "Count" is renamed in the buffer; the bar's next edit comes before any rebuild.
  ReplaceAll(Text().replace(QStringLiteral("Count"), QStringLiteral("Tally")));
  Host->BeforeEdit();
  ASSERT_NE(Frame()->GetModuleLink()->GetModule(), Shown);
  // Run and Count were selected and Count is now called Tally. Run is found again by its
  // signature, Count is not, so one member remains and the edit can go ahead.
  TList* Selection = Host->ValidateSelection();
  EXPECT_EQ(Names(Selection), QStringList{QStringLiteral("Run")});
  EXPECT_EQ(Frame()->GetModule(), Frame()->GetModuleLink()->GetModule());
  // The edit goes to the module editor with the member of the new tree.
  auto* Visibility = Host->FindAttribute<TKyxVisibilityAttribute>();
  ASSERT_NE(Visibility, nullptr);
  // The visibility actions are brought in line with the validated selection before one of them is
  // executed.
  Visibility->UpdateActions();
  bool Chosen = false;
  for (int I = 0; I < Visibility->ActionList()->ActionCount(); ++I)
    if (TCustomAction* Item = Visibility->ActionList()->Actions(I); Item->Caption() == QStringLiteral("private")) {
      Item->Execute();
      Chosen = true;
    }
  // Separates a missing "private" action from an edit that went wrong, which the text check below
  // reports.
  ASSERT_TRUE(Chosen);
  EXPECT_TRUE(Text().contains(QStringLiteral("  private\r\n    procedure Run;"))) << Text().toStdString();
}

// The editor's insight view comes back with the list it was handed: the same, found anew.
TEST_F(ExplorerPeripheryTest, TheControllersListIsValidatedAgainstTheNewTree) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() + mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run"), QStringLiteral("Count")}, QStringLiteral("Run"));
  Controller->Reports.clear();
  TickInsight();
  ASSERT_FALSE(Controller->Reports.empty());
  TList List;
  // Copies the raw item pointers as they were reported. After the re-parse below they belong to
  // the old tree, which is why they go through ValidateSelection before they are read again.
  for (TCodeItem* Item : Controller->Reports.back().Items) List.Add(Item);
  ASSERT_EQ(List.Count(), 2);
  ReplaceAll(Text().replace(QStringLiteral("Count"), QStringLiteral("Tally")));
  // BeforeEdit brings the cache in step: the frame's tree is the old one until it validates.
  Frame()->BeforeEdit();
  ASSERT_TRUE(Frame()->IsStale());
  // Validation rebuilds the frame from the new tree and changes List in place: of two entries, Run
  // stays and now points into the new tree, while the renamed Count is dropped.
  Frame()->ValidateSelection(&List);
  EXPECT_FALSE(Frame()->IsStale());
  ASSERT_EQ(Names(&List), QStringList{QStringLiteral("Run")});
  const TCodeItem* Root = static_cast<TCodeItem*>(List.Get(0));
  while (Root->ParentRef()) Root = Root->ParentRef();
  EXPECT_EQ(Root, Frame()->GetModuleLink()->GetModule());
}

TEST_F(ExplorerPeripheryTest, InsightEditAfterAReparseThatRemovedEveryMemberIsTrapped) {
  JarnexOptions()->SetHiddenToolbars(JarnexOptions()->HiddenToolbars() - mtEntityInsight);
  OpenHints();
  SelectNode(QStringLiteral("TUser"));
  SelectRows({QStringLiteral("Run"), QStringLiteral("Count")});
  TickInsight();
  TEntityInsightHost* Host = Frame()->EntityInsightHost();
  ASSERT_EQ(Host->Selection()->Count(), 2);
  ReplaceAll(Text().replace(QStringLiteral("Count"), QStringLiteral("Tally")).replace(QStringLiteral("Run"), QStringLiteral("Walk")));
  // Taken after the renaming, because that text, and not Original, is what the refused edit has to
  // leave untouched.
  const QString Before = Text();
  Host->BeforeEdit();
  try {
    // Both members were renamed, so nothing can be found again. A normal return counts as a
    // failure, and an exception of another type is not caught here and fails the test as well.
    Host->ValidateSelection();
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Trapped invalid Vadudo Zadiruv selection"));
  }
  EXPECT_EQ(Text(), Before);
}

// --- code hint commands ---------------------------------------------------------------------

struct THintCase {
  // One row of HintCommandsTable: the category to select, the messages in it, the name of the
  // action to run and the golden file with the text expected afterwards. Without messages the
  // command runs on the category as a whole.
  const char* Category;
  QStringList Messages;  // the rows selected (parts of their texts)
  const char* Action;
  const char* Golden;
};

TEST_F(ExplorerPeripheryTest, HintCommandsTable) {
  const THintCase Cases[] = {
      {"Wrapped declarations", {QStringLiteral("Wrapped")}, "UnwrapDeclarationAction", "Hints.unwrap.pas"},
      {"Void class sections", {QStringLiteral("private")}, "ClassInterfaceHintsAction", "Hints.void-sections.pas"},
      {"Unsorted classes", {QStringLiteral("TUnsortedB")}, "SortingHintsAction", "Hints.sort-selected.pas"},
      {"Unsorted classes", {}, "SortUnsortedClassesAction", "Hints.sort-unsorted.pas"},
      {"Hard coded strings",
       {QStringLiteral("'Hello'"), QStringLiteral("'World'")},
       "MarkUnlocalizedAction",
       "Hints.unlocalized.pas"},
      {"Hard coded strings", {QStringLiteral("'World'")}, "ResourceStringAction", "Hints.resourcestring.pas"},
      {"Magic numbers", {QStringLiteral("5 in")}, "StringToConstAction", "Hints.const-5.pas"},
      {"with statements", {QStringLiteral("with L")}, "ConvertWithAction", "Hints.convert-with.pas"},
  };
  int Index = 0;
  for (const THintCase& C : Cases) {
    SCOPED_TRACE(C.Golden);
    // Each case gets a file name of its own, from Hints1.pas to Hints8.pas, and with it a fresh
    // buffer and module. An edit made by one case therefore cannot reach the next.
    OpenHints(QStringLiteral("Hints%1.pas").arg(++Index));
    SelectCategory(QLatin1StringView(C.Category));
    if (!C.Messages.isEmpty()) SelectMessages(C.Messages);
    Run(C.Action);
    ExpectPeripheryGolden(PeripheryLfText(Text()), QLatin1StringView(C.Golden));
    // The rows were deselected before the edit.
    if (Text() != QString::fromUtf8(Original)) ExpectOneUndoStep();
  }
}

TEST_F(ExplorerPeripheryTest, SortUnsortedClassesFromAClassNodeDoesNothing) {
  OpenHints();
  SelectNode(QStringLiteral("TUnsortedA"));
  // Called on the frame and not through Run, so the enabled state of the action plays no part and
  // the method itself has to ignore a node that is not a hint category.
  Frame()->SortUnsortedClasses(false);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerPeripheryTest, HintCommandsActOnlyForTheirCategory) {
  OpenHints();
  SelectCategory(QStringLiteral("Magic numbers"));
  SelectMessages({QStringLiteral("5 in")});
  // The handlers are called through member pointers, past the enabled check in Run. Each has to
  // recognise for itself that the selected category is not its own. One comparison after the loop
  // is enough, since an edit by any of the five would show in the text.
  for (auto Command : std::initializer_list<void (TKvExplorerForm::*)()>{
           &TKvExplorerForm::UnwrapDeclarationActionExecute, &TKvExplorerForm::ClassInterfaceHintsActionExecute,
           &TKvExplorerForm::SortingHintsActionExecute, &TKvExplorerForm::ConvertWithActionExecute,
           &TKvExplorerForm::MarkUnlocalizedActionExecute})
    (Frame()->*Command)();
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerPeripheryTest, ConvertWithOnLineTwoScrollsToTheFirstLine) {
  Open(QStringLiteral("WithTop.pas"), "program WithTop; uses Classes; procedure P; var L: TStringList; begin\r\n"
                                      "  with L do Clear; end;\r\nbegin end.\r\n");
  SelectCategory(QStringLiteral("with statements"));
  SelectMessages({QStringLiteral("with")});
  TMessagesItem* M = Frame()->GetSelectedMessages();
  ASSERT_NE(M, nullptr);
  // Makes sure that the hint lies close enough to the top: scrolling to a few lines above it could
  // ask for a line number below 1.
  EXPECT_LE(M->Messages(0)->LineNumber(), 3);
  EXPECT_NO_THROW(Run("ConvertWithAction"));
  EXPECT_EQ(Buffer->TopView()->TopPos().Line, 1);
  EXPECT_NE(Text(), QString::fromUtf8(Original));
}

TEST_F(ExplorerPeripheryTest, RepairLineBreaksMakesEveryBreakCrLfInOneStep) {
  // Holds the three kinds of break: LF, CRLF and a lone CR. The existing CRLF must come out
  // unchanged and not doubled.
  const QByteArray Mixed = "unit Breaks;\ninterface\r\nimplementation\rend.\n";
  Open(QStringLiteral("Breaks.pas"), Mixed);
  SelectNode(QStringLiteral("Module"));
  Frame()->RepairLineBreaksActionExecute();
  EXPECT_EQ(QByteArray::fromStdString(Host.BufferBytes(Buffer)),
            QByteArray("unit Breaks;\r\ninterface\r\nimplementation\r\nend.\r\n"));
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("RepairLineBreaksAction"))->Hint(),
            QStringLiteral("@Repair Line breaks|Converts all line breaks to 0xD 0xA (CRLF) sequences."));
  // Three of the four breaks were changed, at separate places, and still a single undo has to
  // bring back the mixed text.
  ExpectOneUndoStep();
}

// The hint commands on installed units with include files and conditional code: each either
// leaves the text alone or changes it so that the unit declares the same items (sections
// aside), and one undo step restores it.
TEST_F(ExplorerPeripheryTest, HintCommandsOnInstalledUnitsKeepTheirDeclarations) {
  const char* Units[] = {"/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/eventlog.pp",
                         "/usr/share/fpcsrc/3.2.2/packages/fcl-process/src/process.pp",
                         "/usr/lib/lazarus/2.2.6/lcl/extctrls.pp"};
  const struct {
    const char* Category;
    void (TKvExplorerForm::*Command)();
  } Commands[] = {{"Wrapped declarations", &TKvExplorerForm::UnwrapDeclarationActionExecute},
                  {"Void class sections", &TKvExplorerForm::ClassInterfaceHintsActionExecute},
                  {"Hard coded strings", &TKvExplorerForm::MarkUnlocalizedActionExecute},
                  {"Unsorted classes", &TKvExplorerForm::SortingHintsActionExecute}};
  // The declared items as "kind name" lines, sorted; sections left out.
  const auto Declared = [this] {
    // The lines are sorted because some commands move members about, and equal lines are all kept,
    // so a lost overload would still show. The kind is part of the line, so an item that keeps its
    // name but changes its kind shows as well.
    QStringList Lines;
    const std::function<void(TCodeItem*)> Walk = [&](TCodeItem* Item) {
      for (int I = 0; I < Item->ChildCount(); ++I) {
        TCodeItem* Child = Item->Children(I);
        if (Child->Kind() != ckVisibility && Child->Kind() != ckCodeSection)
          Lines << QStringLiteral("%1 %2").arg(int(Child->Kind())).arg(Child->Name());
        // The walk goes on into the children of a left out section too; otherwise the members
        // below it would be missing from the comparison.
        Walk(Child);
      }
    };
    Walk(Frame()->GetModule());
    Lines.sort();
    return Lines;
  };
  // Brings the cache and then the explorer in step with the buffer. It is needed after each change
  // of the text, since Declared and the search for category nodes read the frame's tree.
  const auto Settle = [this] {
    Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
  };
  int Changed = 0;
  for (const char* File : Units) {
    const QString Path0 = QString::fromLatin1(File);
    QFile F(Path0);
    // A unit that is not installed is skipped, so the test also runs on machines without these
    // sources.
    if (!F.open(QIODevice::ReadOnly)) continue;
    const QByteArray Source = F.readAll();
    const QFileInfo Info(Path0);
    const QString Folder = Info.dir().dirName();
    QDirIterator It(Info.absolutePath(), {QStringLiteral("*.inc")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Path = It.next();
      QFile Part(Path);
      // The include files keep their place relative to the unit, so a file unix/x.inc below a
      // folder src is written to src/unix/x.inc. They have to exist before Open, which parses the
      // unit at once.
      if (Part.open(QIODevice::ReadOnly)) Dir.Write(Folder + u'/' + Info.dir().relativeFilePath(Path), Part.readAll());
    }
    Open(Folder + u'/' + Info.completeBaseName() + QStringLiteral(".pas"), Source);
    // Replaces the baseline set by Open with the bytes the buffer really holds, so that a
    // difference between file and buffer does not count as an edit.
    Original = QByteArray::fromStdString(Host.BufferBytes(Buffer));
    const QStringList Before = Declared();
    for (const auto& C : Commands) {
      SCOPED_TRACE(std::string(File) + " " + C.Category);
      TTreeNode* Node = NodeWhere([&](TTreeNode* N) {
        auto* M = dynamic_cast<TMessagesItem*>(static_cast<TCodeItem*>(N->Data()));
        return M && M->Category().compare(QLatin1StringView(C.Category), Qt::CaseInsensitive) == 0;
      });
      // Not each unit has hints in each category; without the node there is nothing for the
      // command to work on.
      if (!Node) continue;
      Select(Node);
      TListView* L = Frame()->DetailsList();
      L->ClearSelection();
      // At most five rows are selected: a list of three gives three, a list of forty gives the
      // first five.
      for (int I = 0; I < std::min(L->Items().Count(), 5); ++I) L->Items().Item(I)->SetSelected(true);
      // Queues four OK answers, so a command that opens a dialog gets its reply and does not wait
      // for a user. It is made anew for each command, so unused answers do not carry over.
      TScriptedAnswerer Answerer;
      for (int A = 0; A < 4; ++A) Answerer.Answer(QString(), mrOk);
      try {
        (Frame()->*C.Command)();
      } catch (const std::exception&) {
        // A refusal: the text must be untouched.
      }
      // Reached after an exception as well. A command that refused without an edit ends here,
      // while one that changed the text before it threw still has to pass the checks below.
      if (Text() == QString::fromUtf8(Original)) continue;
      ++Changed;
      Settle();
      EXPECT_EQ(Declared(), Before);
      // Fatal, unlike the check above: the next command works on the same buffer and needs the
      // original text back.
      ASSERT_TRUE(Buffer->Undo());
      ASSERT_EQ(Text(), QString::fromUtf8(Original));
      // The undo changed the text again, so the tree has to follow before the next category is
      // looked up in it.
      Settle();
    }
  }
  // An edit is demanded only where the first unit is installed. It keeps the loop from passing on
  // a machine with the sources when no command did anything.
  if (QFile::exists(QString::fromLatin1(Units[0]))) {
    EXPECT_GT(Changed, 0);
  }
}

TEST_F(ExplorerPeripheryTest, ChangeVisibilityToPrivateTakesTheDeclarationsOfOneFormOnly) {
  ota::host::THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")}};
  Form.Methods = {QStringLiteral("Button1Click"), QStringLiteral("Unwired"), QStringLiteral("Lost")};
  // Only Button1Click is tied to an event. Unwired and Lost are methods of the form without such a
  // tie, which is what the hint category selected below collects.
  Form.MethodProperties[QStringLiteral("Button1")] = {
      {QStringLiteral("OnClick"), ota::mvRootMethod, QStringLiteral("Button1Click")}};
  const QByteArray Unit =
      "unit FormUnit;\r\ninterface\r\nuses Forms, StdCtrls;\r\ntype\r\n  TForm1 = class(TForm)\r\n"
      "    Button1: TButton;\r\n    procedure Button1Click(Sender: TObject);\r\n    procedure Unwired(Sender: TObject);\r\n"
      "    procedure Lost(Sender: TObject);\r\n  end;\r\n\r\n  TForm2 = class(TForm)\r\n    procedure Other(Sender: TObject);\r\n  end;\r\n"
      "implementation\r\nprocedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\nend;\r\n"
      "procedure TForm1.Unwired(Sender: TObject);\r\nbegin\r\nend;\r\n"
      "procedure TForm1.Lost(Sender: TObject);\r\nbegin\r\nend;\r\n"
      "procedure TForm2.Other(Sender: TObject);\r\nbegin\r\nend;\r\nend.\r\n";
  // Open is not used here because the form has to be attached between the opening of the buffer
  // and the first parse.
  Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("FormUnit.pas")), Unit.toStdString());
  Host.Ui().AttachForm(Buffer, Form);
  ASSERT_TRUE(Cache()->ReferToModuleInfo(Buffer->FileName())->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  Explorer->Show();
  Original = Unit;
  SelectCategory(QStringLiteral("Unused event handlers"));
  TMessagesItem* M = Frame()->GetSelectedMessages();
  ASSERT_NE(M, nullptr);
  // A stale row of the other form, as a re-categorised hint list could hold: never mixed in.
  M->AddMessage(QStringLiteral("Other is unwired"), 13, 5, smtInfo)->SetCategory(M->Category());
  Frame()->RebuildDetails(M);
  // The rows point at the implementations; every row is selected.
  TListView* L = Frame()->DetailsList();
  L->ClearSelection();
  // Selects rows of both forms at once. The golden file shows which declarations the command may
  // then move.
  for (int I = 0; I < M->MsgCount(); ++I) L->Items().Item(I)->SetSelected(true);
  Run("UnwiredEventhandlersAction");
  ExpectPeripheryGolden(PeripheryLfText(Text()), QStringLiteral("Hints.unwired-private.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerPeripheryTest, HintCategoryScreenshot) {
  OpenHints();
  SelectCategory(QStringLiteral("Hard coded strings"));
  SelectMessages({QStringLiteral("'Hello'")});
  Frame()->UpdateContentsActions();
  Frame()->UpdateDetailsActions();
  QMenu* Popup = Frame()->DetailsPopup();
  ASSERT_NE(Popup, nullptr);
  // The popup handler is called directly to prepare the menu, so its outline can be checked before
  // the menu is on the screen.
  Frame()->DetailsPopupPopup();
  const QString Outline = TKvExplorerForm::MenuOutline(Popup);
  EXPECT_TRUE(Outline.contains(QStringLiteral("Mark as Unlocalized"))) << Outline.toStdString();
  QWidget* Window = Explorer->Window();
  Window->resize(520, 760);
  QApplication::processEvents();
  // Right of the rows, so that the messages stay in view.
  Popup->popup(Frame()->DetailsList()->mapToGlobal(QPoint(250, 30)));
  QApplication::processEvents();
  // Large enough for the window and for the popup with a margin: at a window width of 520 a popup
  // 300 wide leaves 520, one 500 wide gives 540.
  QPixmap Picture(std::max(Window->width(), Popup->width() + 40), std::max(Window->height(), Popup->height() + 60));
  Picture.fill(Qt::white);
  {
    QPainter Painter(&Picture);
    // The popup is a window of its own and does not appear in the grab of the explorer. The two
    // are therefore grabbed separately and drawn into one picture.
    Painter.drawPixmap(0, 0, Window->grab());
    QPoint At = Window->mapFromGlobal(Popup->pos());
    // Moves the popup so that it lies wholly inside the picture: at a width of 520 and a popup 300
    // wide, x ends between 0 and 220. The margins added to the picture's size keep the upper bound
    // above zero, as std::clamp needs a lower bound that does not exceed the upper one.
    At.setX(std::clamp(At.x(), 0, Picture.width() - Popup->width()));
    At.setY(std::clamp(At.y(), 0, Picture.height() - Popup->height()));
    Painter.drawPixmap(At, Popup->grab());
  }
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("TKvExplorerForm-hints")).isEmpty());
  Popup->hide();
}

}  // namespace
}  // namespace kyx::test
