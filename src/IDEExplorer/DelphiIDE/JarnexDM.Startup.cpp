// The command data module's start-up and shut-down: the 32 numbered steps that bring up the
// trackers, the commands in the IDE, the settings and the keymap; the start-up timer with the
// first-run page and the report of new commands; the application events; the double-click
// message; the rule that keeps a command's key from firing outside the editor; saving; and the
// shut-down, which also takes back everything the module put into the IDE's windows.
//
// Each step k is announced with StartupStep(DataModuleStartupSequence, k) and counted in
// FStartupStepsDone when it ends, so that the destructor undoes exactly the steps done.
#include "IDEExplorer/DelphiIDE/JarnexDM.h"

#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Common/KvEngineDefs.h"
#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/KvSuperHints.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxDefaultKeybindings.h"
#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsStore.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "IDEExplorer/DelphiIDE/Kyx.ShortCuts.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "Platform/Windows/Registry.h"
#include "Platform/Windows/ShellApi.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/Kyx.Messaging.h"
#include "World/Timers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

namespace kyx {

namespace {

constexpr QStringView UsageGroupEditor = u"Editor";
constexpr QStringView JumpStartValueName = u"JumpStart";
constexpr int StartUpTimerInterval = 250;

// The key data of a key-down message whose key was pressed with Alt.
constexpr std::int32_t AltKeyData = 0x20000000;

// The warning of a keymap that the IDE's key-mapping order disables (a carriage return, no
// line feed, between its two sentences).
QString KeymapPriorityWarning() {
  return QStringLiteral("Kyx Keyboard Bindings must not be of higher priority than the Navigation ones!\r"
                        "Please adjust the order of Enhancement Modules in the KeyMapping options.");
}

void TraceStep(int Step) {
  OutputDebugStr(QStringLiteral("TJarnexDataModule.DataModuleCreate: pos %1").arg(Step), JarnexDMTrace);
}

// The registry key of the editor decorations' configuration.
QString DecorationsConfigKey() {
  return TJarnexDataModule::SettingsRootKey() + QStringLiteral("\\Editor\\") + TToolsAPIUtils::IDEName();
}

bool SameModifier(Qt::KeyboardModifiers Down, Qt::KeyboardModifier Modifier, TShortCut ShortCut, TShortCut Flag) {
  return Down.testFlag(Modifier) == ((ShortCut & Flag) != 0);
}

// The application events of the module: key presses while the editor has the focus.
class TJarnexAppEventsFilter final : public QObject {
public:
  explicit TJarnexAppEventsFilter(TJarnexDataModule& Module) : FModule(Module) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride) return false;
    if (!Watched->isWidgetType()) return false;
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Event->type() == QEvent::ShortcutOverride) {
      // A command's key goes on as a key press (run below), never as a shortcut of a menu.
      if (!FModule.AppEventsShortCutMatches(Key)) return false;
      Event->accept();
      return true;
    }
    bool Handled = false;
    GuardedCall([&] { Handled = FModule.AppEventsShortCut(Key); });
    return Handled;
  }

private:
  TJarnexDataModule& FModule;
};

}  // namespace

// ---- start-up -----------------------------------------------------------------------------

QString TJarnexDataModule::SettingsRootKey() { return JarnexBaseRegistryKey(JarnexVersion); }

QString TJarnexDataModule::SettingsIDESubKey() { return QStringLiteral("\\") + TToolsAPIUtils::IDEName(); }

std::function<QString()>& TJarnexDataModule::JumpStartPageFileName() {
  static std::function<QString()> Proc = [] { return JumpStartFileName(); };
  return Proc;
}

void TJarnexDataModule::DataModuleCreate() {
  KYX_ASSERT(FStartupStepsDone == 0 && !FStartupRunning, "The command data module started already");
  FStartupRunning = true;
  const auto Step = [](int K) { StartupStep(DataModuleStartupSequence, K); };
  const auto Done = [this](int K) {
    FStartupStepsDone = K;
    TraceStep(K);
  };

  // The components of the module: the explorer item's texts, the start-up timer, the
  // application events.
  KyxShowExplorerItem->setText(QStringLiteral("Corvane Quillion"));
  KyxShowExplorerItem->setToolTip(QStringLiteral("Corvane Explorer"));
  KyxActionsItem->setToolTip(QStringLiteral("Corvane Quillion Commands"));
  connect(KyxShowExplorerItem, &QAction::triggered, this, GuardedSlot([this] {
            if (ShowJarnexExplorerAction) ShowJarnexExplorerActionExecute(ShowJarnexExplorerAction);
          }));
  FStartUpTimer = new TOneShotTimer(this);
  FStartUpTimer->setObjectName(QStringLiteral("StartUpTimer"));
  FStartUpTimer->SetInterval(StartUpTimerInterval);
  FStartUpTimer->SetRetriggerable(true);
  FStartUpTimer->OnTimer = [this](TTimerPoolComponent*) { StartUpTimerTimer(); };
  if (qApp != nullptr) {
    FAppEvents = std::make_unique<TJarnexAppEventsFilter>(*this);
    qApp->installEventFilter(FAppEvents.get());
    if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
      FIdleConnection = connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, GuardedSlot([this] { AppEventsIdle(); }));
  }

  // 1. the top-module tracker (with it the notifier hub)
  Step(1);
  if (TopModuleTracker() == nullptr) {
    TopModuleTrackerStartUp();
    FOwnsTopModuleTracker = true;
  }
  Done(1);
  // 2. the current-entity tracker
  Step(2);
  if (CurrentEntityTracker() == nullptr) {
    CurrentEntityTrackerStartUp();
    FOwnsCurrentEntityTracker = true;
  }
  Done(2);
  // 3. the method sampler and the history navigator
  Step(3);
  FMethodSampler = std::make_unique<TMethodSampler>();
  FHistoryNavigator = std::make_unique<THistoryNavigator>();
  Done(3);
  // 4. two usage operations of the editor
  Step(4);
  if (TUsageLogger* Logger = UsageLogger()) {
    for (const QString& Operation : {QStringLiteral("Activate Editor Page"), QStringLiteral("Close Active Page")})
      if (Logger->FindOperation(Operation) < 0) Logger->DefineOperation(UsageGroupEditor.toString(), Operation, Operation);
  }
  Done(4);
  // 5. the hint window handler
  Step(5);
  if (HintHandler() == nullptr) {
    InitSuperHints();
    FOwnsSuperHints = HintHandler() != nullptr;
  }
  Done(5);
  // 6. the hidden window
  Step(6);
  FWindowHandle = std::make_unique<QObject>();
  FWindowHandle->setObjectName(QStringLiteral("TJarnexDataModule.WindowHandle"));
  Done(6);
  // 7. no accelerator recomputation until step 25
  Step(7);
  LockRethinkHotkeys();
  Done(7);
  // 8. the inherited creation: the menu caption service, the actions, the observers
  Step(8);
  TEditorToolsDataModule::Init();
  Done(8);
  // 9. the command menu's caption
  Step(9);
  KyxActionsItem->setText(GetKyxCommandMenuCaption());
  KyxActionsItem->SubMenu()->setTitle(KyxActionsItem->text());
  Done(9);
  // 10. the trace of the creation's time
  Step(10);
  OutputDebugStr(QStringLiteral("Enter DM Create: ") + QDateTime::currentDateTime().toString(Qt::ISODate), JarnexDMTrace);
  Done(10);
  // 11. the add-in's code-generation preferences
  Step(11);
  DefinePrefsAsKyxPreferences();
  Done(11);
  // 12. the proxy actions
  Step(12);
  CreateActionProxies();
  Done(12);
  // 13. the images of the commands and of the proxies
  Step(13);
  KyxActions->SetImages(IDEImageList);
  GetIDEActions()->SetImages(IDEImageList);
  Done(13);
  // 14. the proxies and their images into the IDE
  Step(14);
  MoveProxiesToIDE();
  Done(14);
  // 15. from here on the IDE's image list; the command list for the keymap
  Step(15);
  FSavedIDEImageList = IDEImageList;
  IDEImageList = ToolsAPIUtils().GetIDEImageList();
  FIDEImageListSet = IDEImageList;
  SetKyxActionList(KyxActions);
  FSetKyxActionList = true;
  Done(15);
  // 16. the explorer item's image in the IDE's image list
  Step(16);
  if (IDEImageList != nullptr && ShowJarnexExplorerAction->ImageIndex() >= 0) {
    const int Index = ShowJarnexExplorerAction->ImageIndex() + KyxImagesOffset();
    if (Index < IDEImageList->Count()) KyxShowExplorerItem->setIcon(IDEImageList->Icon(Index));
  }
  Done(16);
  // 17. the explorer item and the command menu into the IDE's main menu
  Step(17);
  InsertMainMenuItems();
  Done(17);
  // 18. the IDE integration options, then the command menu where they want it
  Step(18);
  SetIDEIntegrationOptions(std::make_unique<TDelphiIDEIntegrationOptions>(this));
  MoveActionsMenu();
  Done(18);
  // 19. the known-modules cache's IDE identifier: the short name without blanks ("BDS23")
  Step(19);
  if (KnownModulesCache != nullptr) {
    QString Id;
    for (const QChar C : TToolsAPIUtils::IDEName())
      if (C > QChar(u' ')) Id += C;
    KnownModulesCache->SetIDE_ID(Id);
  }
  Done(19);
  // 20. the use-units service object
  Step(20);
  InstallKyxUseUnitsServices();
  Done(20);
  // 21. every setting; a failure of the data-file copy, the global delegates or the snippets
  //     reaches the caller
  Step(21);
  FSettingsLoaded = TKyxSettingsStore::LoadKyxSettings(SettingsRootKey(), SettingsIDESubKey());
  Done(21);
  // 22. the forms' options
  Step(22);
  if (TJarnexOptions* Options = JarnexOptions()) {
    TBaseForm::SetFormsFollowIDE(Options->FormsFollowIDE());
    TBaseForm::SetSnapToDefaultButton(Options->SnapToDefaultButton());
  }
  Done(22);
  // 23. the editor decorations' configuration
  Step(23);
  AddinSubsystems().Decorations()->LoadConfiguration(DecorationsConfigKey());
  Done(23);
  // 24. saving at every apply of the options dialog, when the settings loaded
  Step(24);
  if (FSettingsLoaded) {
    EnvOptionsRegistry().OnAfterApply = [this](TObject* Sender) {
      SaveSettings(Sender);
      // A unit of a module type added on the dialog's pages is followed at once.
      if (TTopModuleTracker* Tracker = TopModuleTracker()) Tracker->ModuleTypesChanged();
    };
    FAfterApplyHooked = true;
  }
  Done(24);
  // 25. accelerators again (the last unlock recomputes)
  Step(25);
  UnlockRethinkHotkeys();
  Done(25);
  // 26. the known modules, when the cache keeps module information
  Step(26);
  if (TFileModuleCache* Cache = FileModuleCache(); Cache && Cache->PersistentModuleInfo() && KnownModulesCache)
    KnownModulesCache->Load();
  Done(26);
  // 27. the code item model of the module cache
  Step(27);
  SetCodeItemModel(std::make_unique<TModCacheCodeItemModel>());
  Done(27);
  // 28. the keymap and its IDE binding
  Step(28);
  InstallKyxKeyBindings();
  Done(28);
  // 29. the default shortcuts and the global commands
  Step(29);
  DefineDefaultKeybindings();
  Done(29);
  // 30. the start-up timer
  Step(30);
  FStartUpTimer->SetEnabled(true);
  Done(30);
  // 31. double-clicks in the editor
  Step(31);
  if (TKyxEditorHookManager* Hooks = EditorHookManager()) {
    Hooks->OnDblClick = [this](QWidget* Sender) { EditorDblClicked(Sender); };
    FOwnsDblClickHandler = true;
  }
  Done(31);
  // 32. the current editor
  Step(32);
  TopModuleObserverLanguageChanged(this);
  TopModuleTrackerModuleChanged(this);
  CheckInitialEditorDecorations();
  Done(32);
  FStartupRunning = false;
}

// ---- the editor windows ---------------------------------------------------------------------

void TJarnexDataModule::WireTopModuleObserver() {
  TEditorToolsDataModule::WireTopModuleObserver();
  TTopModuleObserver* Observer = TopModuleObserver();
  Observer->OnModuleChanged = [this](TObject* Sender) { TopModuleTrackerModuleChanged(Sender); };
  Observer->OnEditorActivated = [this](TObject* Sender) { TopModuleTrackerModuleChanged(Sender); };
}

void TJarnexDataModule::TopModuleObserverLanguageChanged(TObject* Sender) {
  TEditorToolsDataModule::TopModuleObserverLanguageChanged(Sender);
  const TTopModuleTracker* Tracker = TopModuleTracker();
  OutputDebugStr(QStringLiteral("TJarnexDataModule.TopModuleObserverLanguageChanged: %1")
                     .arg(int(Tracker ? Tracker->CurLanguage() : lanUndefined)),
                 JarnexDMTrace);
}

void TJarnexDataModule::TopModuleTrackerModuleChanged(TObject*) {
  // Only a module in its start-up or started decorates (and so takes the decorations back).
  if (!FStartupRunning && FStartupStepsDone == 0) return;
  TKyxModuleLink* Link = GetModuleLink();
  if (Link != nullptr && Link->ModuleInfo() != nullptr) CheckEditorDecoration(nullptr);
}

void TJarnexDataModule::CheckEditorDecoration(QWidget* EditWindow) {
  if (EditWindow == nullptr && !BorlandIDEServices.expired()) EditWindow = ToolsAPIUtils().GetEditorWindow();
  if (EditWindow == nullptr) return;
  CheckEditorHook(EditWindow);
  AddinSubsystems().Decorations()->CheckEditorWindow(EditWindow);
  TEditorPopupMenuHandler::CheckHandler(EditWindow);
  TopModuleObserverLanguageChanged(this);
}

void TJarnexDataModule::CheckInitialEditorDecorations() {
  // The edit windows of the IDE's screen, also one that a host shows inside its main window.
  for (QWidget* Window : QApplication::allWidgets()) {
    const QStringList Classes = ota::IDEClassNames(Window);
    if (!Classes.isEmpty() && Classes.front().compare(QLatin1String("TEditWindow"), Qt::CaseInsensitive) == 0)
      CheckEditorDecoration(Window);
  }
}

QMenu* TJarnexDataModule::CreateGlobalHistoryPopup() {
  QWidget* EditWindow = !BorlandIDEServices.expired() ? ToolsAPIUtils().GetEditorWindow() : nullptr;
  return new QMenu(EditWindow);
}

// ---- the hidden window and the double-click -------------------------------------------------

void TJarnexDataModule::PostMessage(int Msg) {
  if (!FWindowHandle) return;
  QueueGuardedCall(this, [this, Msg] { WndProc(Msg); });
}

void TJarnexDataModule::WndProc(int Msg) {
  if (!FWindowHandle) return;
  if (Msg == WM_EDITORDBLCLICK) GuardedCall([this] { WMEditorDblClick(); });
}

void TJarnexDataModule::EditorDblClicked(QWidget* Sender) {
  if (Sender != nullptr && Sender->objectName() == QLatin1String("Editor")) PostMessage(WM_EDITORDBLCLICK);
}

void TJarnexDataModule::WMEditorDblClick() {
  const auto Platform = IDEService<ota::IKyxHostPlatform>();
  const Qt::KeyboardModifiers Down = Platform ? Platform->KeysDown() : Qt::NoModifier;
  if (!Down.testFlag(Qt::ControlModifier) && Down.testFlag(Qt::AltModifier) && !Down.testFlag(Qt::ShiftModifier) &&
      KyxKeyBindingsExists())
    KyxKeyBindings()->InvokeDblClickAction();
}

// ---- the start-up timer ---------------------------------------------------------------------

void TJarnexDataModule::StartUpTimerTimer() {
  // 1. the first-run page
  CheckJumpStart();
  // 2. the new commands
  CheckNewKeybindings();
  // 3. the command sub-menu
  InstallMenuCommands();
  // 4. the keymap observer
  if (!FKeyBindingsObserver) {
    FKeyBindingsObserver = std::make_unique<TKyxKeyBindingsObserver>();
    FKeyBindingsObserver->OnChange = [this](TObject* Sender) { KeybindingsChange(Sender); };
  }
  KeybindingsChange(this);
  // 5. a binding that the IDE's key-mapping order disables
  if (KyxKeyBindingsExists() && KyxKeyBindings()->TemporaryDisabled()) {
    TQuestion Warning;
    Warning.DlgType = mtWarning;
    Warning.Buttons = TMsgDlgButtons{mbOK};
    TQuestionDialogMessage::Execute(this, KeymapPriorityWarning(), Warning);
  }
}

void TJarnexDataModule::CheckJumpStart() {
  {
    TRegistry Registry;
    if (Registry.OpenKeyReadOnly(SettingsRootKey()) && Registry.ValueExists(JumpStartValueName.toString())) return;
  }
  const QString Page = JumpStartPageFileName() ? JumpStartPageFileName()() : QString();
  if (Page.isEmpty() || !QFileInfo(Page).isFile()) return;
  TRegistry Registry;
  if (!Registry.OpenKey(SettingsRootKey(), true)) return;
  Registry.WriteString(JumpStartValueName.toString(), QStringLiteral("1"));
  ShellOpen(Page);
}

void TJarnexDataModule::CheckNewKeybindings() {
  if (!KyxKeyBindingsExists()) return;
  TKyxKeyBindings* Keymap = KyxKeyBindings();
  if (!Keymap->HasNewActions()) {
    Keymap->InitBindings();
    return;
  }
  QStringList Assigned;
  QStringList Unassigned;
  Keymap->BeginUpdate();
  try {
    for (int I = 0; I < Keymap->Count(); ++I) {
      TKyxActionData* Data = Keymap->ActionData(I);
      if (!Data->IsNew()) continue;
      if (Data->DefaultShortcut() != 0) {
        Keymap->ApplyDefaultShortcut(I);
        Assigned << ShortcutToTextEx(Data->DefaultShortcut()) + QStringLiteral("  ->  ") + Data->Caption();
      } else {
        Unassigned << Data->Caption();
      }
    }
  } catch (...) {
    Keymap->EndUpdate();
    throw;
  }
  Keymap->EndUpdate();
  TKyxMessageServer* Server = KyxMessageServer();
  const auto Report = [Server](const QString& Header, const QStringList& Lines) {
    if (Lines.isEmpty() || Server == nullptr) return;
    Server->AddMessage(QString(), Header, 1, 1);
    for (const QString& Line : Lines) Server->AddMessage(QString(), Line, 1, 1);
  };
  Report(QStringLiteral("Default key bindings assigned to (new) commands:"), Assigned);
  Report(QStringLiteral("New commands available for key bindings (no key binding assigned):"), Unassigned);
  if ((!Assigned.isEmpty() || !Unassigned.isEmpty()) && Server != nullptr) {
    Server->AddMessage(QString(), QStringLiteral("Use Properties|Key bindings tab to change key bindings"), 1, 1);
    Server->ShowMessages();
  }
}

void TJarnexDataModule::KeybindingsChange(TObject*) {
  if (TKyxEditorHookManager* Hooks = EditorHookManager())
    Hooks->SetEnabled(KyxKeyBindingsExists() && !KyxKeyBindings()->DblClickAction().isEmpty());
  // The command menu shows the keys the keymap binds now.
  if (KyxActionsItem && KyxKeyBindingsExists()) RefreshShortcuts(KyxActionsItem->SubMenu(), KyxKeyBindings());
}

// ---- application events ---------------------------------------------------------------------

bool TJarnexDataModule::AppEventsShortCutMatches(QKeyEvent* Event) const {
  if (Event == nullptr || KyxActions == nullptr || !KyxKeyBindingsExists() || !KyxKeyBindings()->Enabled()) return false;
  if (!TToolsAPIUtils::IsEditorFocused()) return false;
  const TShortCut Key = KeyEventToShortCut(*Event);
  if (Key == 0) return false;
  for (int I = 0; I < KyxActions->ActionCount(); ++I)
    if (KyxActions->Actions(I)->ShortCut() == Key) return true;
  return false;
}

bool TJarnexDataModule::AppEventsShortCut(QKeyEvent* Event) {
  if (!AppEventsShortCutMatches(Event)) return false;
  return KyxActions->IsShortCut(KeyEventToShortCut(*Event));
}

void TJarnexDataModule::AppEventsIdle() {
  const auto Services = TToolsAPIUtils::GetNTAServices();
  const auto List = Services ? Services->ActionList() : nullptr;
  if (List && List->State() != ota::asNormal) OutputDebugStr(QStringLiteral("IDEActionList is suspended"), 0);
}

// ---- whether a command may run --------------------------------------------------------------

bool TJarnexDataModule::DecideCommandExecutable(QObject* Sender, int& Step) {
  auto* Item = qobject_cast<TKyxMenuItem*>(Sender);
  Step = 2;
  if (Item == nullptr) return true;
  Step = 3;
  if (TToolsAPIUtils::IsEditorFocused()) return true;
  Step = 4;
  const TShortCut Key = KeySequenceToShortCut(Item->shortcut());
  auto* Action = qobject_cast<TCustomAction*>(Item->ActionRef());
  if (Key == 0 || Action == nullptr) return true;
  if (KyxKeyBindingsExists() && KyxKeyBindings()->IsGlobalAction(Action)) return true;
  Step = 5;
  const auto Platform = IDEService<ota::IKyxHostPlatform>();
  if (!Platform) return true;
  const QKeyCombination Combination = ShortCutToKeyCombination(Key);
  const Qt::KeyboardModifiers Down = Platform->KeysDown();
  const bool Pressed = Platform->IsKeyDown(std::int32_t(Combination.key())) &&
                       SameModifier(Down, Qt::ShiftModifier, Key, scShift) &&
                       SameModifier(Down, Qt::ControlModifier, Key, scCtrl) &&
                       SameModifier(Down, Qt::AltModifier, Key, scAlt);
  if (!Pressed) return true;  // the item was chosen with the mouse
  Step = 6;
  const uint16_t VirtualKey = Key & 0xFF;
  if (VirtualKey == VK_UP || VirtualKey == VK_DOWN)
    Platform->DesignerKeyDown(std::int32_t(Combination.key()), (Key & scAlt) != 0 ? AltKeyData : 0);
  return false;
}

bool TJarnexDataModule::IsCommandExecutable(TObject* Sender) {
  QObject* Component = dynamic_cast<QObject*>(Sender);
  if (auto* Action = dynamic_cast<TCustomAction*>(Sender); Action != nullptr && Action->ActionComponent() != nullptr)
    Component = Action->ActionComponent();
  int Step = 0;
  const bool Result = DecideCommandExecutable(Component, Step);
  OutputDebugStr(QStringLiteral("IsCommandExecutable: %1 (%2) = %3, step %4")
                     .arg(Component ? Component->objectName() : QStringLiteral("nil"),
                          Component ? QLatin1String(Component->metaObject()->className()) : QLatin1String("nil"),
                          Result ? QStringLiteral("True") : QStringLiteral("False"))
                     .arg(Step),
                 JarnexDMTrace);
  return Result;
}

// ---- saving and shut-down -------------------------------------------------------------------

void TJarnexDataModule::SaveSettings(TObject*) {
  if (!FSettingsLoaded) return;
  // Each part on its own: one that cannot be written (a damaged registry file, a full disk)
  // is reported and the others are still saved; the parts that fail alike are reported once.
  // The registry file is written once, after all of them.
  TStepFailures failures;
  TRegistryBatch batch;
  failures.Run([&] { TKyxSettingsStore::SaveKyxSettings(SettingsRootKey(), SettingsIDESubKey(), &failures); });
  failures.Run([&] { SaveBindings(); });
  failures.Run([&] { AddinSubsystems().Decorations()->SaveConfiguration(DecorationsConfigKey()); });
  failures.Run([&] { batch.Commit(); });
}

void TJarnexDataModule::DiscardSettings() {
  FSettingsLoaded = false;
  UnhookAfterApply();
}

void TJarnexDataModule::UnhookAfterApply() {
  if (!FAfterApplyHooked) return;
  EnvOptionsRegistry().OnAfterApply = nullptr;
  FAfterApplyHooked = false;
}

TJarnexDataModule::~TJarnexDataModule() {
  // Nothing leaves a destructor: what fails is reported and the shut-down goes on.
  try {
    DataModuleDestroy();
  } catch (...) {
    HandleCurrentException();
  }
}

void TJarnexDataModule::DataModuleDestroy() {
  const int StepsDone = FStartupStepsDone;
  // Settings are written only by a module that started completely and loaded them.
  const bool Save = StepsDone == 32 && FSettingsLoaded;
  if (!Save) FSettingsLoaded = false;

  // Nothing of the module runs from here on: the timer, the application events, the
  // double-click handler, the options dialog's apply.
  delete FStartUpTimer;
  FStartUpTimer = nullptr;
  if (FIdleConnection) disconnect(FIdleConnection);
  if (FAppEvents && qApp != nullptr) qApp->removeEventFilter(FAppEvents.get());
  FAppEvents.reset();
  if (FOwnsDblClickHandler) {
    if (TKyxEditorHookManager* Hooks = EditorHookManager()) Hooks->OnDblClick = nullptr;
    FOwnsDblClickHandler = false;
  }
  UnhookAfterApply();

  // 1. the proxy actions (they leave the IDE's action list), the sampler, the navigator, the
  //    keymap observer
  FreeIDEActions();
  FMethodSampler.reset();
  FHistoryNavigator.reset();
  FKeyBindingsObserver.reset();
  // 2. the hidden window: posted messages find no window
  FWindowHandle.reset();
  // 3. the IDE integration options live on without their owner
  if (TDelphiIDEIntegrationOptions* Options = IntegrationOptions(); Options && Options->Owner() == this)
    Options->ClearOwner();
  // 4. the keymap and its IDE binding; stored keys stay as they are unless the module saves
  if (StepsDone >= 28) {
    if (Save)
      RemoveKyxKeyBindings();
    else
      DiscardKyxKeyBindings();
  }
  // 5. the code item model
  if (StepsDone >= 27) FreeCodeItemModel();
  // The use-units service follows the IDE through a notifier: it goes with the module.
  if (StepsDone >= 20) ReleaseKyxUseUnitsServices();
  // 6. the module cache stops
  if (StepsDone >= 1) TerminateModuleCache();
  // 7. the settings
  if (Save) SaveSettings(this);

  // What the module put into the IDE's edit windows and the application: the pop-up handlers,
  // the double-click markers, the hint handler.
  TEditorPopupMenuHandler::RemoveHandlers();
  if (StepsDone >= 1)
    if (TKyxEditorHookManager* Hooks = EditorHookManager()) Hooks->RemoveAllHooks();
  if (FOwnsSuperHints) {
    FinalizeSuperHints();
    FOwnsSuperHints = false;
  }
  // The process-wide lists that point into this module.
  if (FSetKyxActionList) {
    if (KyxActionList() == KyxActions) SetKyxActionList(nullptr);
    FSetKyxActionList = false;
  }
  if (FIDEImageListSet != nullptr && IDEImageList == FIDEImageListSet) IDEImageList = FSavedIDEImageList;
  FIDEImageListSet = nullptr;
  // 8. the global (cleared with the inherited part's own)
  // The trackers this module made go before the inherited part: its observers then find no
  // tracker to leave.
  if (FOwnsCurrentEntityTracker) {
    CurrentEntityTrackerShutDown();
    FOwnsCurrentEntityTracker = false;
  }
  if (FOwnsTopModuleTracker) {
    TopModuleTrackerShutDown();
    FOwnsTopModuleTracker = false;
  }
  FStartupStepsDone = 0;
  // 9. the inherited destruction runs after this destructor.
}

}  // namespace kyx
