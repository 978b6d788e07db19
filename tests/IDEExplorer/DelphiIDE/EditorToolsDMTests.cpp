// The editor tool commands on the stand-in host: the action list against its golden listing,
// the common frame (refusal and usage counts), the enabling rules on a fixture unit, the
// commands that reach the source indexer and the later subsystems, the batch of the
// rearrangement, the undo state and the pop-up positions.
#include "CommandModuleTestSupport.h"
#include "KeymapTestSupport.h"
#include "TopModuleTrackerTestSupport.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/JarnexEditors.h"
#include "Editing/KyxHistories.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ModuleItems.h"
#include "World/Kyx.Exceptions.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "IDEExplorer/DelphiIDE/KyxDefaultKeybindings.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "ToolsApi/UsageLogger.h"

#include <QFile>
#include <QKeyCombination>
#include <QEventLoop>
#include <QKeySequence>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kyx::test {
namespace {

// Lines (1-based) of tests/data/delphiide/EntitySignatures.pas.
constexpr int ToolsClassLine = 9;
// The field FCount of TOuter. Another member stands on the next line, which the navigation test
// needs for its step from 17 to 18 and back.
constexpr int ToolsFieldLine = 17;
// Inside a method body, where the commands for local variables and parameters are enabled.
constexpr int ToolsBodyLine = 49;
// Belongs to no item: the entity tracker reports cesNull here.
constexpr int ToolsBlankLine = 25;
// The class line of TPlain, which is also the target of the navigation test.
constexpr int ToolsPlainClassLine = 26;

// A data module whose frame answer the test sets.
using TFramedToolsModule = TFramedCommandModule<TEditorToolsDataModule>;

// A source indexer that records the commands it receives.
class TRecordingIndexer : public ISourceIndexerInterface {
public:
  // Boolean arguments are written as numbers, so a forward search reads "LocateNextMatch(1)" and a
  // backward one "LocateNextMatch(0)".
  QStringList Calls;
  // Answers that a real indexer is installed, so the object is not mistaken for the empty one.
  bool IsNull() override { return false; }
  void LocateNextMatch(bool Forward) override { Calls << QStringLiteral("LocateNextMatch(%1)").arg(Forward); }
  void SearchCurTokenInCurFile() override { Calls << QStringLiteral("SearchCurTokenInCurFile"); }
  void SearchIdentifier(const QString& Id) override { Calls << QStringLiteral("SearchIdentifier(%1)").arg(Id); }
  void SearchIdentifierInCurFile(const QString& Id) override {
    Calls << QStringLiteral("SearchIdentifierInCurFile(%1)").arg(Id);
  }
  void ShowIndexer(bool Search) override { Calls << QStringLiteral("ShowIndexer(%1)").arg(Search); }
};

// An explorer whose rearrange sort raises.
class TRaisingSortExplorer : public TNullExplorerSubsystem {
public:
  // Fetching the procedure succeeds and the exception comes only when it is called. The rearrange
  // command is thus interrupted while its batch is already open. Everything else is inherited from
  // the null explorer.
  TRearrangeSortProc RearrangeSortProc() override {
    return [](TCodeItem*, TList&, TList&, TRearrangeOptions&) -> bool { throw EKyxException(QStringLiteral("sort failed")); };
  }
};

// Replaces the call that shows a pop-up for as long as the module exists. The menu and its
// position are recorded and nothing opens, so a handler that shows a menu returns at once.
class EditorToolsDMTest : public CommandModuleTestBase<TFramedToolsModule> {
 protected:
  void BeforeModule() override {
    FSavedShow = TEditorToolsDataModule::PopupShowProc();
    // The recorder captures this fixture, so AfterModule has to put the saved procedure back
    // before the fixture is gone.
    TEditorToolsDataModule::PopupShowProc() = [this](QMenu* Menu, const QPoint& Pos) {
      ShownMenu = Menu;
      ShownAt = Pos;
      ++ShowCount;
    };
  }
  void AfterModule() override { TEditorToolsDataModule::PopupShowProc() = FSavedShow; }

  // A snapshot of every command by name. Two of them can be compared as a whole to show that a
  // call changed no command at all.
  std::map<QString, bool> EnabledStates() const {
    std::map<QString, bool> States;
    for (int I = 0; I < Module->KyxActions->ActionCount(); ++I) {
      TCustomAction* Action = Module->KyxActions->Actions(I);
      States[Action->objectName()] = Action->Enabled();
    }
    return States;
  }
  // The cast holds while the installed explorer is the null one or derives from it, as
  // TRaisingSortExplorer does. The reference is not to be kept over SetExplorer or
  // ResetAddinSubsystems, which replace the object.
  TNullExplorerSubsystem& Explorer() { return static_cast<TNullExplorerSubsystem&>(*AddinSubsystems().Explorer()); }

  QMenu* ShownMenu = nullptr;
  QPoint ShownAt;
  int ShowCount = 0;

 private:
  TEditorToolsDataModule::TPopupShowProc FSavedShow;
};

TEST_F(EditorToolsDMTest, ActionListEqualsTheGoldenListing) {
  QFile File(TestDataDir() + QStringLiteral("/delphiide/EditorToolsDM.actions.txt"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // The file is opened without text mode, so its lines must end in a bare line feed. A carriage
  // return would stay at the end of the hint and make every line differ.
  const QStringList Expected = QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QStringList Actual;
  for (int I = 0; I < Module->KyxActions->ActionCount(); ++I) {
    TCustomAction* A = Module->KyxActions->Actions(I);
    // One line per command with five fields parted by tabs: name, caption, tag, image and hint, in
    // list order.
    Actual << QStringList{A->objectName(), A->Caption(), QString::number(A->Tag()), QString::number(A->ImageIndex()),
                          A->Hint()}
                  .join(u'\t');
    EXPECT_EQ(A->Category(), QStringLiteral("Kyx")) << A->objectName().toStdString();
    // The next-match command is the only one with a shortcut of its own. For the others the keymap
    // supplies the keys, so a shortcut on the action would be a second source.
    if (A != Module->KyxNextIndexerMatchAction) {
      EXPECT_EQ(A->ShortCut(), 0) << A->objectName().toStdString();
    }
  }
  EXPECT_EQ(Module->KyxActions->ActionCount(), 98);
  // The sizes must agree before the loop below indexes both lists with one counter.
  ASSERT_EQ(Actual.size(), Expected.size());
  for (int I = 0; I < Expected.size(); ++I) EXPECT_EQ(Actual[I], Expected[I]) << "line " << I + 1;
  EXPECT_EQ(ShortCutToText(Module->KyxNextIndexerMatchAction->ShortCut()), QStringLiteral("Ctrl+Alt+F8"));
  EXPECT_EQ(Module->FindAction(QStringLiteral("KyxAddClassAction")), Module->KyxAddClassAction);
  EXPECT_EQ(EditorToolsDataModule(), Module.get());
}

TEST_F(EditorToolsDMTest, StartUpDefinesUsageOperationsAndPascalActions) {
  for (int I = 0; I < Module->KyxActions->ActionCount(); ++I) {
    // Each command is known to the usage logger under its object name. A negative index would mean
    // it was not defined, and Entries could not be asked for it.
    const int Index = UsageLogger()->FindOperation(Module->KyxActions->Actions(I)->objectName());
    ASSERT_GE(Index, 0);
    EXPECT_EQ(UsageLogger()->Entries(Index)->Group, QStringLiteral("Editor"));
  }
  QStringList Pascal;
  for (TCustomAction* A : Module->PascalActions()) Pascal << A->objectName();
  EXPECT_EQ(Pascal, (QStringList{"KyxSyncDeclImplAction", "KyxPastePrototypeAction", "KyxAddOperatorsAction",
                                 "KyxAddProcedureAction", "KyxNormalizeLocalsAction", "KyxNormalizeLocalsModuleAction",
                                 "KyxNormalizeUsesAction", "KyxNormalizeUsesAlternateAction"}));
  // The command is already among the Pascal actions, so defining it again must leave the eight as
  // they are.
  Module->DefinePascalAction(Module->KyxAddProcedureAction);
  EXPECT_EQ(Module->PascalActions().size(), 8u) << "no duplicates";
  EXPECT_TRUE(Module->CurrentClassifier() != nullptr);
  // No entity change has arrived yet, so the module still works with its default classifier.
  EXPECT_TRUE(Module->DefaultClassifier());
}

TEST_F(EditorToolsDMTest, DestroyingClearsTheGlobalOnlyWhenItPointsThere) {
  // Creating a second module moves the global pointer to it while the first is still alive. The
  // first one's destructor must therefore compare before it clears, or it would wipe out the
  // pointer to its successor.
  auto Second = TEditorToolsDataModule::Create();
  EXPECT_EQ(EditorToolsDataModule(), Second.get());
  Module.reset();
  EXPECT_EQ(EditorToolsDataModule(), Second.get()) << "another module's end leaves it";
  Second.reset();
  EXPECT_EQ(EditorToolsDataModule(), nullptr);
}

TEST_F(EditorToolsDMTest, EntityNavigationCommandsMoveTheCursorBetweenMembers) {
  const auto Buffer = OpenSettled();
  struct TCase {
    // A pointer to a data member names the command without a module at hand. It is applied to the
    // fixture's module in the loop, so the table can be built from constants.
    TAction* TFramedToolsModule::*Action;
    int From;
    int To;
  };
  const TCase Cases[] = {
      {&TFramedToolsModule::KyxNextEntityAction, ToolsFieldLine, ToolsFieldLine + 1},
      {&TFramedToolsModule::KyxPreviousEntityAction, ToolsFieldLine + 1, ToolsFieldLine},
  };
  for (const TCase& Case : Cases) {
    TAction* Action = (*Module).*Case.Action;
    SCOPED_TRACE(Action->objectName().toStdString());
    // Each case sets its own starting line and so does not depend on where the previous one ended.
    MoveCursor(Buffer, Case.From);
    EXPECT_TRUE(Action->Execute());
    EXPECT_EQ(Buffer->TopView()->CursorPos().Line, Case.To);
    EXPECT_EQ(UsesOf(Action->objectName()), 1);
  }
}

TEST_F(EditorToolsDMTest, ImportAssemblyNeedsTheCommandDataModule) {
  // Only the tools module exists in this fixture. The handler asserts that the command data module
  // is there and does not quietly do nothing.
  EXPECT_THROW(Module->KyxImportAssemblyActionExecute(nullptr), EAssertionFailed);
}

TEST_F(EditorToolsDMTest, CommonFrameCountsEachCommandUnderItsOwnName) {
  struct TCase {
    TAction* TFramedToolsModule::*Action;
    const char* Call;
  };
  const TCase Cases[] = {
      {&TFramedToolsModule::SyncJarnexExplorerAction, "ShowAndLocateEditorPosition"},
      {&TFramedToolsModule::KyxMemberSearchBarAction, "FocusMemberSearchBar"},
      {&TFramedToolsModule::KyxModuleSearchAction, "StartModuleSearch"},
  };
  for (const bool Executable : {true, false}) {
    for (const TCase& Case : Cases) {
      TAction* Action = (*Module).*Case.Action;
      SCOPED_TRACE(Action->objectName().toStdString() + (Executable ? " executable" : " refused"));
      // Both records are emptied in each round, so the expected counts are simply 1 or 0. The
      // reset clears counts but must keep the operations, since FindOperation is used right after
      // it.
      Explorer().ClearCalls();
      UsageLogger()->Reset();
      // The answer of the frame that the commands share. When it is false, the command must
      // neither reach the explorer nor be counted.
      Module->Executable = Executable;
      Action->Execute();
      EXPECT_EQ(Explorer().Calls(), Executable ? QStringList{QString::fromLatin1(Case.Call)} : QStringList{});
      EXPECT_EQ(UsesOf(Action->objectName()), Executable ? 1 : 0);
      const int Language = int(TopModuleTracker()->CurLanguage());
      // Uses are also kept per language, with the language's number as the index. The use must be
      // booked under the language current at the time of the call.
      EXPECT_EQ(UsageLogger()->Entries(UsageLogger()->FindOperation(Action->objectName()))->Count[Language],
                Executable ? 1 : 0);
    }
  }
}

TEST_F(EditorToolsDMTest, ExplorerOpenUnitAndLocateTypePassNoFrame) {
  // With the frame refusing, these three commands still get through, which shows that they do not
  // ask it.
  Module->Executable = false;
  Module->ShowJarnexExplorerAction->Execute();
  Module->KyxOpenUnitAction->Execute();
  Module->KyxLocateTypeAction->Execute();
  EXPECT_EQ(Explorer().Calls(), QStringList{"ShowAndLocateEditorPosition"});
  EXPECT_EQ(static_cast<TNullWizardSubsystem*>(AddinSubsystems().Wizards())->Calls(), QStringList{"OpenUnitDialog"});
  EXPECT_EQ(static_cast<TNullAnalysisSubsystem*>(AddinSubsystems().Analysis())->Calls(),
            QStringList{"LocateTypeDialog"});
  Module->Executable = true;
  Module->ShowJarnexExplorerAction->Execute();
  // They are not counted either, as the count is taken in the frame. Running the explorer command
  // again with the frame willing rules out that the refusal was the reason.
  for (const char* Name : {"ShowJarnexExplorerAction", "KyxOpenUnitAction", "KyxLocateTypeAction"})
    EXPECT_EQ(UsesOf(QString::fromLatin1(Name)), 0) << Name;
}

TEST_F(EditorToolsDMTest, IndexerCommandsReachTheInstalledIndexer) {
  auto Indexer = std::make_shared<TRecordingIndexer>();
  // The commands look the indexer up when they run, so it can be installed after the module has
  // been created.
  SetSourceIndexerInterface(Indexer);
  const std::pair<TAction* TFramedToolsModule::*, const char*> Cases[] = {
      {&TFramedToolsModule::KyxSourceIndexerAction, "ShowIndexer(1)"},
      {&TFramedToolsModule::KyxShowSourceIndexerAction, "ShowIndexer(0)"},
      {&TFramedToolsModule::KyxFindInFileAction, "SearchCurTokenInCurFile"},
      {&TFramedToolsModule::KyxNextIndexerMatchAction, "LocateNextMatch(1)"},
      {&TFramedToolsModule::KyxPrevIndexerMatchAction, "LocateNextMatch(0)"},
  };
  for (const auto& [Action, Call] : Cases) {
    // Cleared before each command, so the comparison also proves that the command makes exactly
    // one call.
    Indexer->Calls.clear();
    ((*Module).*Action)->Execute();
    EXPECT_EQ(Indexer->Calls, QStringList{QString::fromLatin1(Call)}) << Call;
  }
}

TEST_F(EditorToolsDMTest, NullSubsystemsAnswerAsIfNothingWereInstalled) {
  TList Intf;
  TList Impl;
  TRearrangeOptions Options;
  // The first pair of brackets fetches the procedure and the second calls it. False means that the
  // sort declines, which the rearrange command takes as nothing to do.
  EXPECT_FALSE(AddinSubsystems().Explorer()->RearrangeSortProc()(nullptr, Intf, Impl, Options));
  EXPECT_FALSE(AddinSubsystems().Wizards()->OpenUnitDialog());
  EXPECT_FALSE(AddinSubsystems().Analysis()->LocateTypeDialog(lanPascal));
  AddinSubsystems().Decorations()->ShowEventHandlerWindow();
  // The fetch is what gets recorded, so one entry is expected although the procedure was also
  // called.
  EXPECT_EQ(Explorer().Calls(), QStringList{"RearrangeSortProc"});
  EXPECT_EQ(static_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations())->Calls(),
            QStringList{"ShowEventHandlerWindow"});
  // Installing another explorer discards the null one together with its record. The cast below
  // shows that the new object is the one handed out.
  AddinSubsystems().SetExplorer(std::make_unique<TRaisingSortExplorer>());
  EXPECT_EQ(dynamic_cast<TRaisingSortExplorer*>(AddinSubsystems().Explorer()) != nullptr, true);
  ResetAddinSubsystems();
  EXPECT_TRUE(Explorer().Calls().isEmpty()) << "a fresh null after the reset";
}

TEST_F(EditorToolsDMTest, EnablingTableOnTheFixtureUnit) {
  const auto Buffer = OpenSettled();
  // The test drives the tracker itself by calling UpdateCurrentEntity after each move, so the
  // result does not hang on timing.
  TCurrentEntityTracker* Tracker = CurrentEntityTracker();
  // The columns: the item-bound and classifier-bound actions below, in this order.
  const std::vector<TAction* TFramedToolsModule::*> Columns = {
      &TFramedToolsModule::KyxAddFieldAction,         &TFramedToolsModule::KyxAddMethodAction,
      &TFramedToolsModule::KyxAddPropertyAction,      &TFramedToolsModule::KyxAddProcedureAction,
      &TFramedToolsModule::KyxConvertToFieldAction,   &TFramedToolsModule::KyxConvertToMethodAction,
      &TFramedToolsModule::KyxConvertToPropertyAction, &TFramedToolsModule::KyxAddLocalVarAction,
      &TFramedToolsModule::KyxSyncDeclImplAction,     &TFramedToolsModule::KyxCutEntityAction,
      &TFramedToolsModule::KyxAddParamAction,         &TFramedToolsModule::KyxRearrangeMembersAction,
      &TFramedToolsModule::KyxToggleFavoriteAction,   &TFramedToolsModule::KyxDefaultSortMembersAction,
      &TFramedToolsModule::KyxExtractMethodAction,    &TFramedToolsModule::KyxCreationalWizardAction,
      &TFramedToolsModule::KyxNormalizeLocalsAction,  &TFramedToolsModule::KyxAddExplainingVarAction,
      &TFramedToolsModule::KyxNormalizeLocalsModuleAction, &TFramedToolsModule::KyxApplyClassTemplateAction,
  };
  struct TRow {
    int Line;
    TCurrentEntityState State;
    // One answer per entry of Columns, in the same order. The loop indexes it without a check, so
    // a new column needs a value in each row.
    std::vector<bool> Enabled;
  };
  const TRow Rows[] = {
      // class line: add-member on, conversions off, item-bound on, routine commands off
      {ToolsClassLine, cesEntity, {1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1}},
      // method body: add local var and sync on
      {ToolsBodyLine, cesEntity, {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
      // field: converting to method and property
      {ToolsFieldLine, cesEntity, {1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1}},
      // outside every item: item-bound off, add procedure on
      {ToolsBlankLine, cesNull, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << "line " << Row.Line);
    MoveCursor(Buffer, Row.Line);
    Tracker->UpdateCurrentEntity();
    // The state is checked first, because a wrong entity would make all twenty answers below
    // misleading. On the blank line only KyxAddProcedureAction and KyxNormalizeLocalsModuleAction
    // stay on.
    ASSERT_EQ(Tracker->EntityInfo().State, Row.State);
    for (std::size_t I = 0; I < Columns.size(); ++I) {
      // KyxDefaultSortMembersAction is off in each row. The class and field rows differ only in
      // converting to a method or a property, which a field allows and a class does not.
      TAction* Action = (*Module).*Columns[I];
      EXPECT_EQ(Action->Enabled(), Row.Enabled[I]) << Action->objectName().toStdString();
    }
  }
  // One sample while the module is out of sync changes nothing.
  MoveCursor(Buffer, ToolsBodyLine);
  Tracker->UpdateCurrentEntity();
  const auto Before = EnabledStates();
  // An undetermined entity says nothing about the cursor's place. Acting on it would switch the
  // commands off and on again while the user types, so the handler has to leave every state as it
  // was.
  TCurrentEntityInfo Undetermined;
  Undetermined.State = cesUndetermined;
  Module->CurrentEntityChange(nullptr, Undetermined);
  EXPECT_EQ(EnabledStates(), Before);
}

TEST_F(EditorToolsDMTest, FirstChangeUpdatesEveryClassifierAction) {
  TCurrentEntityInfo Null;
  Null.State = cesNull;
  // Switched off by hand, so that only a refresh of the classifier's commands can switch it on
  // again. The same trick is repeated below to show that a second change with the same classifier
  // makes no refresh.
  Module->KyxAddProcedureAction->SetEnabled(false);
  ASSERT_TRUE(Module->KyxDefaultSortMembersAction->Enabled());
  Module->CurrentEntityChange(nullptr, Null);
  EXPECT_TRUE(Module->KyxAddProcedureAction->Enabled()) << "same classifier, first change";
  EXPECT_FALSE(Module->KyxDefaultSortMembersAction->Enabled());
  // The first change ends the default state. Until then an equal classifier is no reason to skip
  // the refresh, since the commands have not yet been set from it.
  EXPECT_FALSE(Module->DefaultClassifier());
  Module->KyxAddProcedureAction->SetEnabled(false);
  Module->CurrentEntityChange(nullptr, Null);
  EXPECT_FALSE(Module->KyxAddProcedureAction->Enabled()) << "same classifier later: left alone";
}

TEST_F(EditorToolsDMTest, LanguageChangeShowsPascalActionsAndNamesTheRecordCommand) {
  // Both things the handler sets are first put into the opposite state, so the checks cannot pass
  // on values left over from start-up.
  for (TCustomAction* A : Module->PascalActions()) A->SetVisible(false);
  Module->KyxAddStructAction->SetCaption(QStringLiteral("Add Struct"));
  Module->TopModuleObserverLanguageChanged(nullptr);
  EXPECT_EQ(Module->KyxAddStructAction->Caption(), QStringLiteral("Add Record"));
  for (TCustomAction* A : Module->PascalActions()) EXPECT_TRUE(A->Visible()) << A->objectName().toStdString();
}

TEST_F(EditorToolsDMTest, RearrangeClosesItsBatchWhenTheSortDeclinesOrRaises) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsPlainClassLine);
  const std::string Before = Host.BufferBytes(Buffer);
  // The null explorer's sort answers false, so the command has opened its batch and then finds
  // nothing to write.
  Module->KyxRearrangeMembersAction->Execute();
  EXPECT_EQ(Explorer().Calls(), QStringList{"RearrangeSortProc"});
  // A batch left open would hold back later updates of the synchronizer. It must be closed on this
  // path and also when the exception passes through below.
  EXPECT_FALSE(Link->Synchronizer()->Editing());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  AddinSubsystems().SetExplorer(std::make_unique<TRaisingSortExplorer>());
  // The exception has to reach the caller, not be swallowed in closing the batch. The text must
  // still be the original.
  EXPECT_THROW(Module->KyxRearrangeMembersActionExecute(nullptr), EKyxException);
  EXPECT_FALSE(Link->Synchronizer()->Editing());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

TEST_F(EditorToolsDMTest, ExtractMethodWithNothingSelectedShowsTheMessage) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsBodyLine);
  const std::string Before = Host.BufferBytes(Buffer);
  // Has to exist before the handler runs, because it takes the message that would otherwise be
  // shown to the user.
  TScriptedAnswerer Answerer;
  Module->KyxExtractMethodActionExecute(nullptr);
  ASSERT_EQ(Answerer.Messages().size(), 1);
  // Only the start of the message is checked, so its wording may change.
  EXPECT_TRUE(Answerer.Messages()[0].startsWith(QStringLiteral("Error: "))) << Answerer.Messages()[0].toStdString();
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

TEST_F(EditorToolsDMTest, DuplicateLinesThenUndoRestoresTheBytes) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsFieldLine);
  const std::string Before = Host.BufferBytes(Buffer);
  Module->KyxDuplicateLinesActionExecute(nullptr);
  const std::string After = Host.BufferBytes(Buffer);
  EXPECT_NE(After, Before);
  // The duplicate stands directly after the original, with the same indentation and the unit's own
  // CR LF line ends.
  EXPECT_NE(After.find("    FCount: Integer;\r\n    FCount: Integer;\r\n"), std::string::npos);
  // The undo command is normally refreshed from the list's update when the program is idle. No
  // events run here, so the refresh is called directly.
  Module->UpdateUndoState();
  EXPECT_TRUE(Module->KyxUndoLastAction->Enabled());
  Module->KyxUndoLastActionExecute(nullptr);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  // No refresh is called this time. The undo handler must switch its command off itself once there
  // is nothing left to undo.
  EXPECT_FALSE(Module->KyxUndoLastAction->Enabled());
}

TEST_F(EditorToolsDMTest, GlobalHistoryPopupPositions) {
  // Without an editor and without a control: at the mouse.
  Module->KyxGlobalHistoryActionExecute(nullptr);
  ASSERT_EQ(ShowCount, 1);
  EXPECT_EQ(ShownMenu, Module->GetGlobalHistoryPopup());
  EXPECT_EQ(ShownAt, QCursor::pos());
  Module->KyxPopupmenuActionExecute(nullptr);
  EXPECT_EQ(ShownMenu, Module->GetKyxPopupMenu());
  EXPECT_EQ(ShownAt, QCursor::pos()) << "the command pop-up without an editor: at the mouse";
  // From a tool button while the editor has no focus: below the button.
  QWidget Window;
  // Window owns the button and frees it at the end of the test.
  auto* Button = new TToolButton(&Window);
  Button->show();
  Button->setGeometry(10, 20, 30, 24);
  // The expected point is worked out on the screen, so the window is shown before the button's
  // position is asked for.
  Window.show();
  Module->KyxGlobalHistoryActionExecute(Button);
  EXPECT_EQ(ShownAt, Button->mapToGlobal(QPoint(0, Button->height())));
  // With the editor focused: at the cursor's screen position.
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsFieldLine);
  // The button is passed as sender again, but the focused editor now takes precedence over it.
  Host.Ui().FocusEditor();
  TPoint P{};
  ASSERT_TRUE(Module->GetEditorInterface()->IsEditorFocused());
  // The expected point is read from the same editor interface, so the test does not depend on
  // fonts or on the layout of the host's editor.
  ASSERT_TRUE(Module->GetEditorInterface()->GetCursorScreenPos(P));
  Module->KyxGlobalHistoryActionExecute(Button);
  EXPECT_EQ(ShownAt, QPoint(P.X, P.Y));
  // The command pop-up: at the editor cursor.
  Module->KyxPopupmenuActionExecute(nullptr);
  EXPECT_EQ(ShownMenu, Module->GetKyxPopupMenu());
  EXPECT_EQ(ShownAt, QPoint(P.X, P.Y));
}

// The menu's entries, separators as "-".
QStringList ToolsMenuTexts(const QMenu* Menu) {
  // Entries are listed by their visible text, where the "&" marks the key letter, as in "&0
  // TOuter::Paint( )".
  QStringList Texts;
  for (const QAction* Item : Menu->actions()) Texts << (Item->isSeparator() ? QStringLiteral("-") : Item->text());
  return Texts;
}

// Every item is a method of TOuter with the parameter text "( )". Only the file and the name
// differ, so the menu's treatment of the file stands out.
std::unique_ptr<TKyxHistoryItem> ToolsHistoryItem(const QString& FileName, const QString& Name) {
  auto Item = std::make_unique<TKyxHistoryItem>();
  Item->SetFileName(FileName);
  Item->SetName(Name);
  Item->SetContainer(QStringLiteral("TOuter"));
  Item->SetKind(ckMethod);
  Item->SetCallParams(QStringLiteral("( )"));
  return Item;
}

TEST_F(EditorToolsDMTest, GlobalHistoryPopupIsRebuiltFromTheNavigationHistory) {
  const bool SavedAutoValidate = KyxHistoryOptions().AutoValidate();
  // Switched off because Other.pas is named here but never written. The setting is shared, so the
  // old value is put back at the end.
  KyxHistoryOptions().SetAutoValidate(false);
  // No history yet, no editor.
  Module->KyxGlobalHistoryActionExecute(nullptr);
  ASSERT_EQ(ShowCount, 1);
  // An empty history still gives a menu with one line that says so, and no commands for clearing
  // or validating.
  EXPECT_EQ(ToolsMenuTexts(ShownMenu), QStringList{QStringLiteral("no history available yet")});

  const auto Buffer = OpenSettled();
  // Added in the order Draw, Load, Paint and expected in reverse. Load belongs to another file
  // than the one in the editor, so only its line ends in "(Other.pas)".
  KyxHistoryManager().AddHistoryItem(ToolsHistoryItem(Buffer->FileName(), QStringLiteral("Draw")));
  KyxHistoryManager().AddHistoryItem(ToolsHistoryItem(Dir.File(QStringLiteral("Other.pas")), QStringLiteral("Load")));
  KyxHistoryManager().AddHistoryItem(ToolsHistoryItem(Buffer->FileName(), QStringLiteral("Paint")));
  MoveCursor(Buffer, ToolsFieldLine);
  Host.Ui().FocusEditor();
  const QStringList Expected{QStringLiteral("&0 TOuter::Paint( )"), QStringLiteral("&1 TOuter::Load( )  (Other.pas)"),
                             QStringLiteral("&2 TOuter::Draw( )"), QStringLiteral("-"),
                             QStringLiteral("Clear history"), QStringLiteral("Validate history")};
  Module->KyxGlobalHistoryActionExecute(nullptr);
  ASSERT_EQ(ShowCount, 2);
  // The same menu object is used for every showing and only its entries are replaced.
  EXPECT_EQ(ShownMenu, Module->GetGlobalHistoryPopup());
  EXPECT_EQ(ToolsMenuTexts(ShownMenu), Expected) << "newest first; another file's entries name their file";
  TPoint P{};
  ASSERT_TRUE(Module->GetEditorInterface()->GetCursorScreenPos(P));
  EXPECT_EQ(ShownAt, QPoint(P.X, P.Y));
  // A second showing replaces the entries instead of adding to them.
  Module->KyxGlobalHistoryActionExecute(nullptr);
  EXPECT_EQ(ToolsMenuTexts(ShownMenu), Expected);
  // "Clear history" empties the history; the next showing says so.
  ShownMenu->actions().at(4)->trigger();
  // Entry 4 is "Clear history": three items at 0 to 2 and the separator at 3 come before it. The
  // open menu need not change, as the next showing rebuilds it.
  EXPECT_EQ(KyxHistoryManager().Count(), 0);
  Module->KyxGlobalHistoryActionExecute(nullptr);
  EXPECT_EQ(ToolsMenuTexts(ShownMenu), QStringList{QStringLiteral("no history available yet")});
  KyxHistoryOptions().SetAutoValidate(SavedAutoValidate);
}

TEST_F(EditorToolsDMTest, NavigateToRelatedClassScrollsToTheTypeAndIgnoresUnknownOnes) {
  const auto Buffer = OpenSettled();
  // Starts one line above TPlain, so that the cursor has to move for the check to pass.
  MoveCursor(Buffer, ToolsBlankLine);
  Module->NavigateToRelatedClass(Link->GetModuleID(), QStringLiteral("TPlain"), ckClass);
  const ota::TOTAEditPos Pos = Buffer->TopView()->CursorPos();
  EXPECT_EQ(Pos.Line, 26);
  // The type's line also becomes the first one in view. Otherwise a target near the bottom edge
  // would leave the class out of sight.
  EXPECT_EQ(Buffer->TopView()->TopPos().Line, 26);
  Module->NavigateToRelatedClass(Link->GetModuleID(), QStringLiteral("TUnknown"), ckClass);
  // A name that the module does not contain is passed over without an exception, and the cursor
  // stays on the line of the last hit.
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line, 26);
}

TEST_F(EditorToolsDMTest, NavigateToRelatedClassOpensAnotherUnit) {
  OpenSettled();
  // Write returns the full path, which serves as the module's ID in the call below.
  const QString Other = Dir.Write(QStringLiteral("OtherUnit.pas"),
                                  QByteArray("unit OtherUnit;\r\n\r\ninterface\r\n\r\ntype\r\n  TFar = class\r\n  end;\r\n"
                                             "\r\nimplementation\r\n\r\nend.\r\n"));
  Module->NavigateToRelatedClass(Other, QStringLiteral("TFar"), ckClass);
  // Read anew from the tracker, because the jump makes another unit the current one. The fixture's
  // Link stands for the unit opened first.
  TKyxModuleLink* Now = TopModuleTracker()->ModuleLink();
  // File names are compared without regard to case.
  EXPECT_EQ(Now->GetModuleID().compare(Other, Qt::CaseInsensitive), 0) << Now->GetModuleID().toStdString();
  int Line = 0;
  int Column = 0;
  ASSERT_TRUE(Now->EditorInterface()->GetCursorPos(Line, Column));
  EXPECT_EQ(Line, 5) << "the code model counts lines from 0: TFar stands on line 6";
}

// A module editor that records the operations the handlers call instead of running them.
class TRecordingToolsEditor : public TJarnexEditor {
public:
  using TJarnexEditor::TJarnexEditor;
  // Static because the editor is made by the link's factory, where the test has no hand in
  // creating it. The list outlives a test, so TearDown empties it.
  static QStringList& Calls() {
    static QStringList Recorded;
    return Recorded;
  }
  // The module editor itself.
  void ToggleCommentSelection() override { Calls() << QStringLiteral("ToggleCommentSelection"); }
  void DefaultSortSelectedClass() override { Calls() << QStringLiteral("DefaultSortSelectedClass"); }
  // The argument goes into the record, so a handler that calls the right operation with the wrong
  // flag is caught too.
  void DefaultSortAllClasses(bool IncludeModule) override {
    Calls() << QStringLiteral("DefaultSortAllClasses(%1)").arg(IncludeModule);
  }
  void AddParameter() override { Calls() << QStringLiteral("AddParameter"); }
  // IClassModuleEditor.
  void AddClassAtCurLine(TClassKind Kind) override { Calls() << QStringLiteral("AddClassAtCurLine(%1)").arg(int(Kind)); }
  void AddDescendantAtCurLine() override { Calls() << QStringLiteral("AddDescendantAtCurLine"); }
  void AddDelegateAtCurLine() override { Calls() << QStringLiteral("AddDelegateAtCurLine"); }
  void AddIndexerAtCurLine() override { Calls() << QStringLiteral("AddIndexerAtCurLine"); }
  // IRefactoringModuleEditor.
  void AddLocalVar() override { Calls() << QStringLiteral("AddLocalVar"); }
  void ConvertMemberAtCurLine(TCodeItemKind Kind) override {
    Calls() << QStringLiteral("ConvertMemberAtCurLine(%1)").arg(int(Kind));
  }
  void ExtractProperty() override { Calls() << QStringLiteral("ExtractProperty"); }
  // IPascalModuleEditor.
  void SyncImplDecl() override { Calls() << QStringLiteral("SyncImplDecl"); }
  void AddProcedureAtCurLine() override { Calls() << QStringLiteral("AddProcedureAtCurLine"); }
  void NormalizeUsesClauseAtCursor(bool Alternate) override {
    Calls() << QStringLiteral("NormalizeUsesClauseAtCursor(%1)").arg(Alternate);
  }
};

// The tool module over a link whose module editor records.
class EditorToolsRecordingTest : public EditorToolsDMTest {
 protected:
  void SetUp() override {
    // Set before the base fixture starts, so that any link made from then on gets the recording
    // editor. TearDown restores the usual factory only after the base has ended.
    ModLinkEditorFactory() = [](TKyxModuleLink* L) {
      return std::make_unique<TRecordingToolsEditor>(L->GetModule(), nullptr);
    };
    EditorToolsDMTest::SetUp();
  }
  void TearDown() override {
    EditorToolsDMTest::TearDown();
    ResetModLinkEditorFactory();
    TRecordingToolsEditor::Calls().clear();
  }
};

// A sample of handlers, several per interface the rows name: each calls exactly its row's
// operation with its row's argument, once, and counts one use.
TEST_F(EditorToolsRecordingTest, HandlersCallExactlyTheOperationOfTheirRow) {
  using THandler = void (TEditorToolsDataModule::*)(TObject*);
  struct Case {
    const char* Action;
    // The handler is called directly and not through its action. Enabling therefore plays no part:
    // KyxConvertToFieldAction would be off on the field line used here, yet its handler can be
    // checked.
    THandler Handler;
    QString Call;
  };
  const Case Cases[] = {
      {"KyxCommentSelectionAction", &TEditorToolsDataModule::KyxCommentSelectionActionExecute,
       QStringLiteral("ToggleCommentSelection")},
      {"KyxDefaultSortClassAction", &TEditorToolsDataModule::KyxDefaultSortClassActionExecute,
       QStringLiteral("DefaultSortSelectedClass")},
      {"KyxDefaultSortAllClassesAction", &TEditorToolsDataModule::KyxDefaultSortAllClassesActionExecute,
       QStringLiteral("DefaultSortAllClasses(0)")},
      {"KyxAddParamAction", &TEditorToolsDataModule::KyxAddParamActionExecute, QStringLiteral("AddParameter")},
      {"KyxAddClassAction", &TEditorToolsDataModule::KyxAddClassActionExecute,
       QStringLiteral("AddClassAtCurLine(%1)").arg(int(clClass))},
      {"KyxAddInterfaceAction", &TEditorToolsDataModule::KyxAddInterfaceActionExecute,
       QStringLiteral("AddClassAtCurLine(%1)").arg(int(clInterface))},
      {"KyxAddStructAction", &TEditorToolsDataModule::KyxAddStructActionExecute,
       QStringLiteral("AddClassAtCurLine(%1)").arg(int(clRecord))},
      {"KyxAddDescendantAction", &TEditorToolsDataModule::KyxAddDescendantActionExecute,
       QStringLiteral("AddDescendantAtCurLine")},
      {"KyxAddDelegateAction", &TEditorToolsDataModule::KyxAddDelegateActionExecute,
       QStringLiteral("AddDelegateAtCurLine")},
      {"KyxAddIndexerAction", &TEditorToolsDataModule::KyxAddIndexerActionExecute, QStringLiteral("AddIndexerAtCurLine")},
      {"KyxAddLocalVarAction", &TEditorToolsDataModule::KyxAddLocalVarActionExecute, QStringLiteral("AddLocalVar")},
      {"KyxConvertToFieldAction", &TEditorToolsDataModule::KyxConvertToFieldActionExecute,
       QStringLiteral("ConvertMemberAtCurLine(%1)").arg(int(ckField))},
      {"KyxConvertToMethodAction", &TEditorToolsDataModule::KyxConvertToMethodActionExecute,
       QStringLiteral("ConvertMemberAtCurLine(%1)").arg(int(ckMethod))},
      {"KyxConvertToPropertyAction", &TEditorToolsDataModule::KyxConvertToPropertyActionExecute,
       QStringLiteral("ConvertMemberAtCurLine(%1)").arg(int(ckProperty))},
      {"KyxExtractPropertyAction", &TEditorToolsDataModule::KyxExtractPropertyActionExecute,
       QStringLiteral("ExtractProperty")},
      {"KyxSyncDeclImplAction", &TEditorToolsDataModule::KyxSyncDeclImplActionExecute, QStringLiteral("SyncImplDecl")},
      {"KyxAddProcedureAction", &TEditorToolsDataModule::KyxAddProcedureActionExecute,
       QStringLiteral("AddProcedureAtCurLine")},
      {"KyxNormalizeUsesAction", &TEditorToolsDataModule::KyxNormalizeUsesActionExecute,
       QStringLiteral("NormalizeUsesClauseAtCursor(0)")},
      {"KyxNormalizeUsesAlternateAction", &TEditorToolsDataModule::KyxNormalizeUsesAlternateActionExecute,
       QStringLiteral("NormalizeUsesClauseAtCursor(1)")},
  };
  const auto Buffer = OpenSettled();
  // Makes sure that the factory took effect. With the ordinary editor the handlers would change
  // the text and the record would stay empty.
  ASSERT_NE(dynamic_cast<TRecordingToolsEditor*>(Link->ModuleEditor()), nullptr);
  MoveCursor(Buffer, ToolsFieldLine);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Action);
    TRecordingToolsEditor::Calls().clear();
    // The counts add up over the test, so each case compares with the count just before its call.
    const int UsesBefore = UsesOf(QString::fromLatin1(C.Action));
    (Module.get()->*C.Handler)(nullptr);
    // The record was emptied before the call, so a second operation or a repeated one fails here
    // as well.
    EXPECT_EQ(TRecordingToolsEditor::Calls(), QStringList{C.Call});
    EXPECT_EQ(UsesOf(QString::fromLatin1(C.Action)), UsesBefore + 1);
  }
}

TEST_F(EditorToolsDMTest, ClassTemplateAndRelatedClassesNeedAClassAtTheCursor) {
  const auto Buffer = OpenSettled();
  // The cast relies on the null wizards still being installed, and this test replaces no
  // subsystem.
  auto& Wizards = static_cast<TNullWizardSubsystem&>(*AddinSubsystems().Wizards());
  MoveCursor(Buffer, ToolsBlankLine);
  // The handlers are called directly so that the exception reaches the test. It must come before
  // any subsystem is asked, which the two empty records below confirm.
  EXPECT_THROW(Module->KyxApplyClassTemplateActionExecute(nullptr), EKvToolsException);
  EXPECT_THROW(Module->KyxRelatedClassesActionExecute(nullptr), EKvToolsException);
  EXPECT_TRUE(Wizards.Calls().isEmpty()) << "no pop-up outside a class";
  EXPECT_TRUE(Explorer().Calls().isEmpty());
  MoveCursor(Buffer, ToolsPlainClassLine);
  Module->KyxApplyClassTemplateAction->Execute();
  EXPECT_EQ(Wizards.Calls(), QStringList{"ShowClassTemplatePopup"});
  Module->KyxRelatedClassesAction->Execute();
  EXPECT_EQ(Explorer().Calls(), QStringList{"ShowRelatedClasses"});
  // The link's module and its editor interface must agree on the file's name after the commands
  // have run.
  EXPECT_EQ(Link->GetModule()->FileName(), Link->EditorInterface()->ModuleName());
}

TEST_F(EditorToolsDMTest, StartUpRegistersTheMenuCaptionService) {
  // The fixture's module is given up first, since the service is registered while a module starts
  // up. A new one is then made with the services already running.
  Module.reset();
  KyxServicesStartUp();
  Module = std::make_unique<TFramedToolsModule>();
  Module->Init();
  // Exactly one service: the services were just started and nothing but the module's Init has
  // added to them.
  EXPECT_EQ(KyxToolServices()->ServiceCount(), 1);
  EXPECT_NE(GetKyxService<IKyxMenuCaptionServices>(), nullptr);
  // The module goes before the services it registered with. Module is then left empty for the
  // fixture's end.
  Module.reset();
  KyxServicesShutDown();
}

// The keymap installed over the command list: the commands' default keys in the editor.
class EditorToolsKeysTest : public EditorToolsDMTest {
 protected:
  void SetUp() override {
    EditorToolsDMTest::SetUp();
    // Bindings saved in the registry would take the place of the defaults, so the stored keys are
    // removed before the keymap starts.
    TRegistry Registry;
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindingsEx")));
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindings")));
    Registry.DeleteKey(EnhancementsKey());
    // The IDE commands of the command data module complete the list the keymap knows.
    for (const auto& [Name, Caption] : KyxCommandNames()) {
      // Commands the module already has are left alone, as a second action of the same name would
      // make the lookup by name ambiguous. The added ones have no handler and only complete the
      // list.
      if (Module->FindAction(QString::fromLatin1(Name))) continue;
      auto* Action = new TAction(Module->KyxActions);
      Action->setObjectName(QString::fromLatin1(Name));
      Action->SetCaption(QString::fromUtf8(Caption));
      Action->SetCategory(QStringLiteral("Kyx"));
    }
    // The keymap reads its commands from this list, so it is set before KeyBindingsStartUp.
    // TearDown goes the other way: the bindings end first, then the list is withdrawn, and only
    // then does the module that owns the actions go.
    SetKyxActionList(Module->KyxActions);
    BorlandIDEServices = Host.Services();
    KeyBindingsStartUp();
    DefineDefaultKeybindings();
    for (const char* Name : {"KyxDuplicateLinesAction", "KyxUndoLastAction", "KyxExtractMethodAction"})
      KyxKeyBindings()->ApplyDefaultShortcut(KyxKeyBindings()->FindAction(QString::fromLatin1(Name)));
    // Comes last, because it hands the shortcuts assigned so far to the host's keyboard. A
    // shortcut changed afterwards needs another call, as the extract-method test shows.
    KyxKeyBindings()->InitBindings();
  }
  void TearDown() override {
    KeyBindingsShutDown();
    SetKyxActionList(nullptr);
    EditorToolsDMTest::TearDown();
  }
  static ota::TOTAShortCut Key(Qt::KeyboardModifiers Modifiers, Qt::Key K) {
    // The host's key codes are Qt's: the key and its modifiers combined into one number.
    return QKeyCombination(Modifiers, K).toCombined();
  }
  static constexpr Qt::KeyboardModifiers ShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
};

TEST_F(EditorToolsKeysTest, DuplicateLinesIsOneUndoStepAndUndoRestoresTheBytes) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsFieldLine);
  Host.Ui().FocusEditor();
  const std::string Before = Host.BufferBytes(Buffer);
  // The counter runs on from the opening of the buffer, so only the difference is of use.
  const int Steps = Host.Counter(QStringLiteral("undo steps"));
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(Key(ShiftCtrlAlt, Qt::Key_D)), ota::host::TKeyDispatch::Handled);
  std::string Expected = Before;
  const std::string Line = "    FCount: Integer;\r\n";
  // Putting the line in before its first occurrence gives the same bytes as repeating it after
  // itself, so the whole buffer can be compared and not just a part of it.
  Expected.insert(Expected.find(Line), Line);
  EXPECT_EQ(Host.BufferBytes(Buffer), Expected);
  // One step only, so a single undo takes back the entire command.
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  EXPECT_EQ(UsesOf(QStringLiteral("KyxDuplicateLinesAction")), 1);
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(Key(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Z)),
            ota::host::TKeyDispatch::Handled);
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  EXPECT_FALSE(Module->KyxUndoLastAction->Enabled());
  // Disabled, the command does not run again: its update comes first.
  EXPECT_FALSE(Module->KyxUndoLastAction->Execute());
  // The refused call must not be counted, so the number still stands at the one use made by key.
  EXPECT_EQ(UsesOf(QStringLiteral("KyxUndoLastAction")), 1);
}

TEST_F(EditorToolsKeysTest, ExtractMethodWithNothingSelectedLeavesTheText) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsBodyLine);
  Host.Ui().FocusEditor();
  const std::string Before = Host.BufferBytes(Buffer);
  TScriptedAnswerer Answerer;
  const TCustomAction* Action = Module->KyxExtractMethodAction;
  // The command has no default key: the keymap gives it one.
  const int Index = KyxKeyBindings()->FindAction(Action->objectName());
  // The new shortcut is Shift+Ctrl+Alt+E. It is only stored here, and InitBindings below makes the
  // host listen to it.
  KyxKeyBindings()->SetActionShortCut(Index, ShortCut('E', TShiftState{ssShift, ssCtrl, ssAlt}));
  KyxKeyBindings()->InitBindings();
  const QKeySequence Keys = ShortCutToKeySequence(KyxKeyBindings()->ActionShortCut(Index));
  ASSERT_FALSE(Keys.isEmpty());
  // The key is read back from the bindings and turned into Qt's form, so the test presses what the
  // keymap holds and not what it was told.
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(Keys[0].toCombined()), ota::host::TKeyDispatch::Handled);
  ASSERT_EQ(Answerer.Messages().size(), 1);
  EXPECT_TRUE(Answerer.Messages()[0].startsWith(QStringLiteral("Error: ")));
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

TEST_F(EditorToolsDMTest, TheListUpdateFollowsTheSynchronizerWhenIdle) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, ToolsFieldLine);
  Module->KyxUndoLastAction->SetEnabled(false);
  Module->KyxDuplicateLinesActionExecute(nullptr);
  // The duplicate handler does not touch the undo command. It stays off until the list's own
  // update runs.
  EXPECT_FALSE(Module->KyxUndoLastAction->Enabled());
  QEventLoop Loop;
  // Runs the event loop for 30 milliseconds, long enough to become idle. The action list is then
  // updated and must take the undo state from the synchronizer without being asked.
  QTimer::singleShot(30, &Loop, &QEventLoop::quit);
  Loop.exec();
  EXPECT_TRUE(Module->KyxUndoLastAction->Enabled());
}

}  // namespace
}  // namespace kyx::test
