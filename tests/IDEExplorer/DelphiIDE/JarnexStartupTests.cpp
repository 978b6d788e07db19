// The command data module's start-up and shut-down on the stand-in host: the 32 steps and
// their rollback, the start-up timer (first-run page, report of new commands, keymap observer),
// saving only after a good load, the Alt+double-click command, the shortcut rule of
// IsCommandExecutable and the application events, and a shut-down that leaves nothing in
// the host.
#include "KyxCommandNames.h"
#include "KyxModuleCacheTestSupport.h"

#include "Caches/KnownModules.h"
#include "Controls/KvSuperHints.h"
#include "Editing/KyxHistories.h"
#include "Engine/CodeItemModels.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/KyxD7MsgSrv.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"
#include "support/RegistryDump.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace jarnexstartup {

// The command data module with the IDE commands that the editor tools lack (appended after
// them, as the IDE commands are), so that the keymap's defaults find every command.
class TStartupModule : public TJarnexDataModule {
protected:
  void InitializeActions() override {
    TJarnexDataModule::InitializeActions();
    for (const auto& [Name, Caption] : KyxCommandNames()) {
      if (FindAction(QString::fromLatin1(Name)) != nullptr) continue;
      auto* Action = new TAction(KyxActions);
      Action->setObjectName(QString::fromLatin1(Name));
      Action->SetCaption(QString::fromUtf8(Caption));
      Action->SetCategory(QStringLiteral("Kyx"));
    }
  }
};

// A wizard subsystem whose snippets cannot be loaded (a step of the settings store that
// reaches the caller).
class TFailingSnippets : public TNullWizardSubsystem {
public:
  void LoadSnippets(TSourceLanguageKind) override { throw EKvToolsException(QStringLiteral("snippets unreadable")); }
};

// An analysis subsystem whose search bar options cannot be read: the load answers False.
class TFailingSearchBar : public TNullAnalysisSubsystem {
public:
  void LoadSearchBarOptions(TRegistry&) override { throw EKvToolsException(QStringLiteral("search bar unreadable")); }
};

class JarnexStartupTest : public KyxModuleCacheTest {
protected:
  void SetUp() override {
    KyxModuleCacheTest::SetUp();
    for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    SetTickCountSource([this] { return FTicks; });
    InitializeKyxHistories();
    InitializeDelphiModLinks();
    FSavedDelay = JarnexOptions()->GeneralSyncDelay();
    JarnexOptions()->SetGeneralSyncDelay(200);
    Cache();
    ResetAddinSubsystems();
    ClearFailingStartupStep();
    UsageLoggerStartUp();
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    KeyBindingsStartUp();
    EditorHooksStartUp();
    SetKyxMessageServer(std::make_unique<TKyxD7MessageServer>());
    FSavedPage = TJarnexDataModule::JumpStartPageFileName();
    TJarnexDataModule::JumpStartPageFileName() = [this] { return PageFile(); };
    FSavedHandler = SetApplicationExceptionHandler(
        [this](const std::exception& E) { HandledErrors << QString::fromUtf8(E.what()); });
    Shell = std::make_unique<TShellOpenRecorder>();
  }

  void TearDown() override {
    Module.reset();
    Shell.reset();
    SetApplicationExceptionHandler(FSavedHandler);
    TJarnexDataModule::JumpStartPageFileName() = FSavedPage;
    ClearFailingStartupStep();
    SetKyxMessageServer(nullptr);
    EditorHooksShutDown();
    KeyBindingsShutDown();
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
    UsageLoggerShutDown();
    FinalizeEnvOptionsRegistry();
    SetIDEIntegrationOptions(nullptr);
    FreeCodeItemModel();
    CurrentEntityTrackerShutDown();
    TopModuleTrackerShutDown();
    FinalizeDelphiModLinks();
    FinalizeKyxModLinks();
    FinalizeKyxHistories();
    JarnexOptions()->SetGeneralSyncDelay(FSavedDelay);
    SetTickCountSource({});
    ResetAddinSubsystems();
    KyxModuleCacheTest::TearDown();
  }

  // Constructs and starts a module as Create does: a start-up that raises frees it.
  static std::unique_ptr<TStartupModule> Start() {
    auto Made = std::make_unique<TStartupModule>();
    Made->Init();
    return Made;
  }
  // Moves the test clock by Ms and runs one tick of the timer pool.
  void Advance(uint32_t Ms) {
    FTicks += Ms;
    TimerPool()->Tick();
  }
  QString PageFile() const { return Dir.File(QStringLiteral("KyxJumpStart.html")); }
  // The texts of the tool messages in the group "Kyx".
  QStringList KyxMessages() const {
    QStringList Texts;
    for (const auto& Message : Host.Messages())
      if (Message.Group.compare(QLatin1String("Kyx"), Qt::CaseInsensitive) == 0) Texts << Message.Text;
    return Texts;
  }
  QStringList KeyboardBindings() const {
    QStringList Result;
    for (const QString& Line : Host.Leftovers())
      if (Line.startsWith(QLatin1String("keyboard binding"))) Result << Line;
    return Result;
  }
  ota::host::THostKeyboard& Keyboard() { return Host.Ui().Keyboard(); }
  // What the host holds before the module starts: the fixture's own registrations (the
  // utilities' theming notifier, the module cache's notifiers). The edit window exists, as in
  // the IDE once a unit is open.
  QStringList HostBaseline() {
    Host.Ui().EditWindow();
    return Host.Leftovers();
  }
  int Uses(const QString& Operation) const {
    const int Index = UsageLogger()->FindOperation(Operation);
    return Index < 0 ? -1 : int(UsageLogger()->Entries(Index)->Total());
  }

  std::unique_ptr<TStartupModule> Module;
  std::unique_ptr<TShellOpenRecorder> Shell;
  QStringList HandledErrors;

private:
  uint32_t FTicks = 1000;
  int FSavedDelay = 200;
  std::function<QString()> FSavedPage;
  TExceptionEvent FSavedHandler;
};

TEST_F(JarnexStartupTest, StartUpBringsTheCommandsIntoTheIDEAndShutDownTakesEverythingBack) {
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  const QStringList Baseline = HostBaseline();
  Module = Start();
  EXPECT_EQ(Module->StartupStepsDone(), 32);
  EXPECT_TRUE(Module->SettingsLoaded());
  // The trackers, the commands in the IDE and the process-wide lists.
  ASSERT_NE(TopModuleTracker(), nullptr);
  EXPECT_NE(CurrentEntityTracker(), nullptr);
  EXPECT_EQ(KyxActionList(), Module->KyxActions);
  EXPECT_NE(Host.Ui().FindAction(QStringLiteral("KyxDuplicateLinesAction")), nullptr);
  EXPECT_EQ(Module->KyxActionsItem->text(), QStringLiteral("Ky&x"));
  EXPECT_EQ(Module->KyxShowExplorerItem->text(), QStringLiteral("Corvane Quillion"));
  EXPECT_EQ(KnownModulesCache->IDE_ID(), QStringLiteral("BDS23"));
  EXPECT_NE(CodeItemModel(), nullptr);
  EXPECT_TRUE(KyxKeyBindingsExists());
  EXPECT_TRUE(Module->StartUpTimer()->Enabled());
  EXPECT_NE(Module->WindowHandle(), nullptr);
  const QStringList Decorations = static_cast<TNullDecorationSubsystem*>(AddinSubsystems().Decorations())->Calls();
  EXPECT_TRUE(Decorations.contains(QStringLiteral("LoadConfiguration"))) << Decorations.join(u',').toStdString();
  EXPECT_TRUE(Decorations.contains(QStringLiteral("CheckEditorWindow"))) << Decorations.join(u',').toStdString();
  // The open edit window got its pop-up handler and its double-click marker.
  QWidget* EditWindow = Host.Ui().EditWindow();
  EXPECT_NE(TEditorPopupMenuHandler::GetHandler(EditWindow), nullptr);
  EXPECT_NE(EditWindow->findChild<TKyxEditorHook*>(), nullptr);
  EXPECT_EQ(EditorHookManager()->OnDblClick != nullptr, true);
  Advance(300);
  EXPECT_EQ(KeyboardBindings().size(), 1) << Host.Leftovers().join(u'\n').toStdString();
  EXPECT_FALSE(Module->KyxActionsItem->SubMenu()->actions().isEmpty()) << "the command sub-menu is built";
  EXPECT_NE(Module->KeyBindingsObserver(), nullptr);
  EXPECT_TRUE(EditorHookManager()->Enabled());

  Module.reset();
  EXPECT_EQ(Host.Leftovers(), Baseline);
  EXPECT_EQ(TopModuleTracker(), nullptr);
  EXPECT_EQ(CurrentEntityTracker(), nullptr);
  EXPECT_EQ(KyxActionList(), nullptr);
  EXPECT_FALSE(KyxKeyBindingsExists());
  EXPECT_EQ(CodeItemModel(), nullptr);
  EXPECT_EQ(HintHandler(), nullptr);
  EXPECT_TRUE(EditorHookManager()->Hooks().empty());
  EXPECT_FALSE(EditorHookManager()->OnDblClick);
  EXPECT_FALSE(EnvOptionsRegistry().OnAfterApply);
  // The settings were saved: the keymap and the options.
  TRegistry Reg;
  EXPECT_TRUE(Reg.KeyExists(QStringLiteral("\\") + TJarnexDataModule::SettingsRootKey() + QStringLiteral("\\KeyBindingsEx\\BDS 23")));
  EXPECT_TRUE(Reg.KeyExists(QStringLiteral("\\") + TJarnexDataModule::SettingsRootKey() + QStringLiteral("\\Options")));
}

// Step k raises: the start-up ends with that exception, the host holds nothing of the
// module and no setting was written. One row has step 21 raise from the settings store's
// own steps (the snippets), which reach the caller.
TEST_F(JarnexStartupTest, AStepThatRaisesRollsTheStartUpBack) {
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  const QStringList Baseline = HostBaseline();
  struct TRow {
    int Step;
    bool FromSettingsStore;
  };
  std::vector<TRow> Rows;
  for (int K = 1; K <= 32; ++K) Rows.push_back({K, false});
  Rows.push_back({21, true});
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << "step " << Row.Step << (Row.FromSettingsStore ? " (settings store)" : ""));
    const QStringList Before = RegistryDump();
    if (Row.FromSettingsStore)
      AddinSubsystems().SetWizards(std::make_unique<TFailingSnippets>());
    else
      SetFailingStartupStep(QLatin1String(DataModuleStartupSequence), Row.Step);
    std::unique_ptr<TStartupModule> Failed;
    EXPECT_THROW(Failed = Start(), EKvToolsException);
    EXPECT_EQ(Failed, nullptr);
    EXPECT_EQ(Host.Leftovers(), Baseline);
    EXPECT_EQ(RegistryDump(), Before);
    EXPECT_EQ(TopModuleTracker(), nullptr);
    EXPECT_EQ(CurrentEntityTracker(), nullptr);
    EXPECT_EQ(KyxActionList(), nullptr);
    EXPECT_FALSE(KyxKeyBindingsExists());
    EXPECT_EQ(CodeItemModel(), nullptr);
    EXPECT_EQ(HintHandler(), nullptr);
    EXPECT_EQ(EditorToolsDataModule(), nullptr);
    EXPECT_TRUE(EditorHookManager()->Hooks().empty());
    EXPECT_FALSE(EditorHookManager()->OnDblClick);
    EXPECT_FALSE(EnvOptionsRegistry().OnAfterApply);
    ClearFailingStartupStep();
    ResetAddinSubsystems();
    // Nothing of the failed start is left to run later.
    Advance(1000);
    QCoreApplication::processEvents();
  }
  // A start after all those failures goes through.
  Module = Start();
  EXPECT_EQ(Module->StartupStepsDone(), 32);
}

TEST_F(JarnexStartupTest, FailedSettingsLoadSavesNothingAtApplyOrDestruction) {
  struct TRow {
    const char* Name;
    bool LoadFails;
  };
  for (const TRow& Row : {TRow{"load fails", true}, TRow{"load succeeds", false}}) {
    SCOPED_TRACE(Row.Name);
    {
      TRegistry Reg;
      Reg.DeleteKey(QStringLiteral("\\Software"));
    }
    if (Row.LoadFails) {
      // Stored search bar options that cannot be read.
      TRegistry Reg;
      ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\") + TJarnexDataModule::SettingsRootKey() + QStringLiteral("\\SearchBar"), true));
      AddinSubsystems().SetAnalysis(std::make_unique<TFailingSearchBar>());
    }
    const QStringList Before = RegistryDump();
    Module = Start();
    EXPECT_EQ(Module->SettingsLoaded(), !Row.LoadFails);
    EXPECT_EQ(bool(EnvOptionsRegistry().OnAfterApply), !Row.LoadFails);
    // The options dialog's apply, and the handler called directly.
    if (EnvOptionsRegistry().OnAfterApply) EnvOptionsRegistry().OnAfterApply(nullptr);
    Module->SaveSettings(nullptr);
    Module.reset();
    if (Row.LoadFails) {
      EXPECT_EQ(RegistryDump(), Before);
      EXPECT_EQ(HandledErrors.size(), 1) << HandledErrors.join(u'\n').toStdString();
    } else {
      EXPECT_NE(RegistryDump(), Before);
    }
    HandledErrors.clear();
    ResetAddinSubsystems();
  }
}

TEST_F(JarnexStartupTest, TheFirstRunPageIsOpenedOnceAndOnlyWhenItExists) {
  const QString Root = QStringLiteral("\\") + TJarnexDataModule::SettingsRootKey();
  const auto JumpStart = [&]() {
    TRegistry Reg;
    return Reg.OpenKeyReadOnly(Root) && Reg.ValueExists(QStringLiteral("JumpStart")) ? Reg.ReadString(QStringLiteral("JumpStart"))
                                                                                     : QStringLiteral("<none>");
  };
  Module = Start();
  // Without the page: nothing written, nothing opened.
  Module->CheckJumpStart();
  EXPECT_EQ(JumpStart(), QStringLiteral("<none>"));
  EXPECT_TRUE(Shell->Targets().isEmpty());
  // With it: the value and the page, once; the timer's run finds the value.
  Dir.Write(QStringLiteral("KyxJumpStart.html"), QByteArray("<html></html>"));
  Module->CheckJumpStart();
  EXPECT_EQ(JumpStart(), QStringLiteral("1"));
  EXPECT_EQ(Shell->Targets(), QStringList{PageFile()});
  Advance(300);
  Module->CheckJumpStart();
  EXPECT_EQ(Shell->Targets(), QStringList{PageFile()});
}

TEST_F(JarnexStartupTest, TheStartUpTimerOpensTheFirstRunPage) {
  Dir.Write(QStringLiteral("KyxJumpStart.html"), QByteArray("<html></html>"));
  Module = Start();
  EXPECT_TRUE(Shell->Targets().isEmpty()) << "not before the timer";
  Advance(300);
  EXPECT_EQ(Shell->Targets(), QStringList{PageFile()});
}

TEST_F(JarnexStartupTest, TheNewCommandsReportOnAFreshRegistryEqualsTheGolden) {
  // An edit window exists: the message view is shown at once.
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  Host.Ui().EditWindow();
  Module = Start();
  EXPECT_TRUE(KyxMessages().isEmpty()) << "nothing before the timer";
  EXPECT_TRUE(KeyboardBindings().isEmpty());
  Advance(300);
  QFile File(TestDataDir() + QStringLiteral("/delphiide/NewCommandsReport.txt"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  const QStringList Expected = QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const QStringList Actual = KyxMessages();
  EXPECT_EQ(Actual.size(), 1 + 59 + 1 + 56 + 1);
  ASSERT_EQ(Actual.size(), Expected.size()) << Actual.join(u'\n').toStdString();
  for (int I = 0; I < Expected.size(); ++I) EXPECT_EQ(Actual[I], Expected[I]) << "line " << I + 1;
  EXPECT_TRUE(Actual.contains(QStringLiteral("Shift+Ctrl+Alt+D  ->  Duplicate Lines")));
  for (const auto& Message : Host.Messages()) {
    EXPECT_TRUE(Message.FileName.isEmpty());
  }
  EXPECT_EQ(Host.ShownMessageGroups(), QStringList{QStringLiteral("Kyx")});
  EXPECT_EQ(KeyboardBindings().size(), 1);
  // The defaults are the keys now.
  const int Index = KyxKeyBindings()->FindAction(QStringLiteral("KyxDuplicateLinesAction"));
  EXPECT_EQ(ShortCutToText(KyxKeyBindings()->ActionShortCut(Index)), QStringLiteral("Shift+Ctrl+Alt+D"));

  // A second start finds every command stored: no line, only the binding.
  Module.reset();
  EXPECT_TRUE(KeyboardBindings().isEmpty());
  const int Lines = int(KyxMessages().size());
  Module = Start();
  Advance(300);
  EXPECT_EQ(KyxMessages().size(), Lines);
  EXPECT_EQ(KeyboardBindings().size(), 1);
}

TEST_F(JarnexStartupTest, AltDoubleClickInTheEditorRunsTheDoubleClickCommand) {
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  Host.Ui().EditWindow();
  Module = Start();
  Advance(300);
  auto& Explorer = static_cast<TNullExplorerSubsystem&>(*AddinSubsystems().Explorer());
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  Host.Ui().FocusEditor();
  struct TRow {
    const char* Name;
    Qt::KeyboardModifiers Keys;
    int Runs;
  };
  int Runs = 0;
  for (const TRow& Row : {TRow{"Alt", Qt::AltModifier, 1}, TRow{"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier, 0},
                          TRow{"Shift+Alt", Qt::ShiftModifier | Qt::AltModifier, 0}, TRow{"no key", Qt::NoModifier, 0}}) {
    SCOPED_TRACE(Row.Name);
    Explorer.ClearCalls();
    Keyboard().SetKeysDown(Row.Keys);
    QTest::mouseDClick(Editor, Qt::LeftButton, Qt::NoModifier, Editor->rect().center());
    EXPECT_TRUE(Explorer.Calls().isEmpty()) << "the command runs from the posted message";
    QCoreApplication::processEvents();
    Runs += Row.Runs;
    EXPECT_EQ(Explorer.Calls().size(), Row.Runs);
    EXPECT_EQ(Uses(QStringLiteral("SyncJarnexExplorerAction")), Runs);
  }
  // A message posted before the module goes is dropped with it.
  Keyboard().SetKeysDown(Qt::AltModifier);
  Explorer.ClearCalls();
  QTest::mouseDClick(Editor, Qt::LeftButton, Qt::NoModifier, Editor->rect().center());
  Module.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Explorer.Calls().isEmpty());
}

// The rule that keeps a command's key from firing outside the editor, with the keys down as
// the host platform reports them.
TEST_F(JarnexStartupTest, IsCommandExecutableFollowsSenderFocusAndKeysDown) {
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  Host.Ui().EditWindow();
  Module = Start();
  const TShortCut DuplicateKey = TextToShortCut(QStringLiteral("Shift+Ctrl+Alt+D"));
  const TShortCut AltUp = TextToShortCut(QStringLiteral("Alt+Up"));
  const TShortCut CtrlDown = TextToShortCut(QStringLiteral("Ctrl+Down"));
  enum TSender { sAction, sItem, sActionOfItem };
  struct TRow {
    const char* Name;
    TSender Sender;
    const char* Command;  // the item's action; "" for an item without one
    TShortCut Key;
    bool EditorFocused;
    bool Pressed;  // the item's key and exactly its modifiers are down
    bool Designer;
    bool Expected;
    const char* DesignerKey;  // what the designer received, "" for nothing
  };
  const TRow Rows[] = {
      {"plain sender", sAction, "KyxDuplicateLinesAction", DuplicateKey, false, true, false, true, ""},
      {"menu item, editor focused", sItem, "KyxDuplicateLinesAction", DuplicateKey, true, true, false, true, ""},
      {"global command", sItem, "ShowJarnexExplorerAction", DuplicateKey, false, true, false, true, ""},
      {"item without shortcut", sItem, "KyxDuplicateLinesAction", 0, false, true, false, true, ""},
      {"item without action", sItem, "", DuplicateKey, false, true, false, true, ""},
      {"non-global, keys down", sItem, "KyxDuplicateLinesAction", DuplicateKey, false, true, false, false, ""},
      {"another command's action started by the item", sActionOfItem, "KyxDuplicateLinesAction", DuplicateKey, false, true,
       false, false, ""},
      {"non-global, keys up (mouse)", sItem, "KyxDuplicateLinesAction", DuplicateKey, false, false, false, true, ""},
      {"Alt+Up to the designer", sItem, "KyxNavigateUpAction", AltUp, false, true, true, false, "Up 0x20000000"},
      {"Ctrl+Down to the designer", sItem, "KyxNavigateDownAction", CtrlDown, false, true, true, false, "Down 0x00000000"},
      {"Alt+Up without a designer", sItem, "KyxNavigateUpAction", AltUp, false, true, false, false, ""},
      {"not an arrow, designer active", sItem, "KyxDuplicateLinesAction", DuplicateKey, false, true, true, false, ""},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    if (Row.EditorFocused) {
      Host.Ui().FocusEditor();
    } else if (QWidget* Focused = QApplication::focusWidget()) {
      Focused->clearFocus();
    }
    ASSERT_EQ(TToolsAPIUtils::IsEditorFocused(), Row.EditorFocused);
    const QKeyCombination Combination = ShortCutToKeyCombination(Row.Key);
    Keyboard().SetKeysDown(Row.Pressed ? Combination.keyboardModifiers() : Qt::NoModifier);
    Keyboard().SetKeyDown(Row.Pressed ? std::int32_t(Combination.key()) : 0);
    Keyboard().SetDesignerActive(Row.Designer);
    const int DesignerKeys = int(Keyboard().DesignerKeys().size());
    TAction* Action = Module->FindAction(QString::fromLatin1(Row.Command));
    TKyxMenuItem Item;
    Item.setObjectName(QStringLiteral("Item"));
    Item.SetActionRef(Action);
    Item.setShortcut(Row.Key ? ShortCutToKeySequence(Row.Key) : QKeySequence());
    bool Result = false;
    switch (Row.Sender) {
      case sAction: Result = Module->CanExecuteCommand(Action, nullptr); break;
      case sItem:
      case sActionOfItem: {
        // A command's handler is told its action; the item that started it is the action's
        // ActionComponent (another command's action for an item without one).
        TAction* Started = Row.Sender == sActionOfItem || Action == nullptr ? Module->KyxAddClassAction : Action;
        Started->SetActionComponent(&Item);
        Result = Module->CanExecuteCommand(Started, nullptr);
        Started->SetActionComponent(nullptr);
        break;
      }
    }
    EXPECT_EQ(Result, Row.Expected);
    const QStringList Sent = Keyboard().DesignerKeys().mid(DesignerKeys);
    if (*Row.DesignerKey == '\0')
      EXPECT_TRUE(Sent.isEmpty()) << Sent.join(u',').toStdString();
    else
      EXPECT_EQ(Sent, QStringList{QString::fromLatin1(Row.DesignerKey)});
    Keyboard().SetKeysDown(Qt::NoModifier);
    Keyboard().SetKeyDown(0);
    Keyboard().SetDesignerActive(false);
  }
}

// A command's key pressed while the editor has the focus runs the command once, through the
// application events; with the focus elsewhere the key goes on.
TEST_F(JarnexStartupTest, ACommandKeyInTheEditorRunsTheCommandOnce) {
  const auto Buffer = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  Host.Ui().EditWindow();
  Module = Start();
  Advance(300);
  QWidget* Editor = Host.Ui().EditWindow()->EditControl();
  Host.Ui().FocusEditor();
  QCoreApplication::processEvents();
  ASSERT_TRUE(TToolsAPIUtils::IsEditorFocused());
  const TShortCut Key = TextToShortCut(QStringLiteral("Shift+Ctrl+Alt+D"));
  ASSERT_EQ(Module->KyxDuplicateLinesAction->ShortCut(), Key) << "the keymap gave the command its default";
  const QKeyCombination Combination = ShortCutToKeyCombination(Key);
  QKeyEvent Press(QEvent::KeyPress, Combination.key(), Combination.keyboardModifiers());
  EXPECT_TRUE(Module->AppEventsShortCutMatches(&Press));
  const int Before = Uses(QStringLiteral("KyxDuplicateLinesAction"));
  const int JournalBefore = int(Host.Journal().size());
  QTest::keyClick(Editor, Combination.key(), Combination.keyboardModifiers());
  EXPECT_EQ(Uses(QStringLiteral("KyxDuplicateLinesAction")), Before + 1);
  // The key went no further: the host's key path never saw it.
  for (const QString& Line : Host.Journal().mid(JournalBefore)) EXPECT_FALSE(Line.startsWith(QLatin1String("Key "))) << Line.toStdString();
  // A key no command has, and a disabled keymap, go on.
  QKeyEvent Other(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_FALSE(Module->AppEventsShortCutMatches(&Other));
  KyxKeyBindings()->SetEnabled(false);
  EXPECT_FALSE(Module->AppEventsShortCutMatches(&Press));
}

}  // namespace jarnexstartup
}  // namespace kyx::test
