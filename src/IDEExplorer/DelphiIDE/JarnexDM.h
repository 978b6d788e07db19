// The command data module inside the IDE: the command menus built from the commands' tags,
// the add-in's two entries in the IDE main menu (the explorer item and the command menu, in
// the View menu or on the menu bar), the command sub-menu of every editor context menu and
// the IDE integration options.
//
// A menu item is a QAction in a QMenu or on the menu bar; a group item is a TKyxMenuItem with
// a sub-menu of its own (owned by the item). An item's parent is the menu or bar that holds it.
#pragma once

#include "Common/Kyx.Common.Types.h"
#include "IDEExplorer/DelphiIDE/EditorToolsDM.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/ToolsAPI/ToolsAPI.h"
#include "Platform/Vcl/ActnList.h"
#include "ToolsApi/ActionProxies.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QMenuBar;

class QKeyEvent;

namespace kyx {

class TCustomImageList;
class THistoryNavigator;
class TKyxKeyBindings;
class TKyxKeyBindingsObserver;
class TMethodSampler;
class TOneShotTimer;
class TJarnexDataModule;

// Tags of the items that are not commands.
constexpr intptr_t KyxGroupItemTag = -1;
constexpr intptr_t KyxSeparatorItemTag = -2;

// A menu item of the command menus. Linked to an action (ActionRef), it shows the action's
// caption, icon, state and shortcut and, when chosen, executes the action with itself as the
// action's ActionComponent.
class TKyxMenuItem : public QAction {
  Q_OBJECT
public:
  explicit TKyxMenuItem(QObject* AOwner = nullptr);
  ~TKyxMenuItem() override;

  QAction* ActionRef() const { return FActionRef; }
  // Links the item to Value (not owned; nullptr unlinks).
  void SetActionRef(QAction* Value);

  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  // The item's sub-menu, made on first use and owned by the item.
  QMenu* SubMenu();
  bool HasSubMenu() const { return FSubMenu != nullptr; }
  // Updates the action of each command item of Menu (the sub-menu runs it as it opens).
  static void InitiateActions(QMenu* Menu);

private:
  void ActionChanged();
  void Chosen();

  QPointer<QAction> FActionRef;
  QPointer<QMenu> FSubMenu;
  intptr_t FTag = 0;
};

// The shortcut a command menu item shows for Action: the keymap's key for a command of the
// keymap, the action's own shortcut for any other.
QKeySequence MenuShortcut(const QAction* Action);
// Gives every command item of Menu, recursively, the keymap's active shortcut (none without one).
void RefreshShortcuts(QMenu* Menu, const TKyxKeyBindings* Keymap);

// The menu or bar that holds Item; nullptr when none does.
QWidget* MenuItemParent(const QAction* Item);
// Hides the leading, trailing and doubled separators of Menu and shows the others.
void RethinkMenuSeparators(QMenu* Menu);

// Caption 0 of the menu caption service: "Kyx Commands".
QString GetKyxCommandMenuCaption();

// The command sub-menu of an IDE editor window's context menu: one per window, a child of the
// window named "TEditorPopupMenuHandler".
// The handler takes over the OnPopup of the window's "EditorLocalMenu" and calls the previous
// handler from its own; its deletion puts the previous handler back.
class TEditorPopupMenuHandler : public QObject {
  Q_OBJECT
public:
  explicit TEditorPopupMenuHandler(QWidget* AOwner);
  ~TEditorPopupMenuHandler() override;

  // Creates the handler of EditWindow unless it has one; answers the window's handler.
  static TEditorPopupMenuHandler* CheckHandler(QWidget* EditWindow);
  // The window's handler: its child named "TEditorPopupMenuHandler", or nullptr.
  static TEditorPopupMenuHandler* GetHandler(QWidget* EditWindow);
  // Deletes every handler: each context menu gets its previous OnPopup back and loses the
  // command sub-menu.
  static void RemoveHandlers();
  // The IDE's action list, in its order.
  static QList<QAction*> IDEActionList();

  // The context menu that is hooked; nullptr for a window without one.
  QMenu* PopupMenu() const { return FPopupMenu; }
  // The command sub-menu inserted last; nullptr when none is.
  TKyxMenuItem* RefactoringMenu() const { return FRefactoringMenu; }

  void EditorPopupMenuPopup(QObject* Sender);
  void InsertRefactoringMenu(QMenu* Popup);
  void RemoveRefactoringMenu();
  // Gives every item of the sub-menu, recursively, its command's active keymap shortcut.
  void RefactoringsPopupItemClick();

  static QString GetKyxCommandMenuCaption() { return kyx::GetKyxCommandMenuCaption(); }
  // A new item owned by Owner, linked to Action, with ActionRef = Action, appended to Root.
  // A missing action is an internal error and adds nothing (nullptr).
  static TKyxMenuItem* InsertKyxMenuItem(QObject* Owner, QMenu* Root, QAction* Action);
  // Builds the command menu of Actions (the actions with category "Kyx", grouped by tag)
  // under Root; the items are owned by Owner.
  static void InsertKyxRefactoringMenu(QObject* Owner, const QList<QAction*>& Actions, QMenu* Root);
  static void InsertKyxRefactoringMenu(QObject* Owner, TActionList* Actions, QMenu* Root);

private:
  QPointer<QMenu> FPopupMenu;
  QPointer<TKyxMenuItem> FRefactoringMenu;
  std::function<void(QObject*)> FSaveEditorPopupMenuPopup;
  bool FHooked = false;
};

// The IDE integration options, persisted by their published properties.
class TDelphiIDEIntegrationOptions : public TIDEIntegrationOptions {
public:
  explicit TDelphiIDEIntegrationOptions(TJarnexDataModule* AOwner = nullptr);
  const char* ClassName() const override { return "TDelphiIDEIntegrationOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  QString MainMenuCaption() const { return FMainMenuCaption; }
  // Trimmed; blanks give "Ky&x". Passed on to the owner.
  void SetMainMenuCaption(const QString& Value);
  bool RegisterAsDeskTop() const { return FRegisterAsDeskTop; }
  void SetRegisterAsDeskTop(bool Value) { FRegisterAsDeskTop = Value; }
  // The process-wide ScrollEditorViewsToCenter.
  bool ScrollViewsToCenter() const;
  void SetScrollViewsToCenter(bool Value);
  TAutoUnElideMode GetUnElideMode() const override { return FUnElideMode; }
  void SetUnElideMode(TAutoUnElideMode Value) override { FUnElideMode = Value; }
  bool UseMainMenu() const { return FUseMainMenu; }
  // Asks the owner to move the command menu where Value says.
  void SetUseMainMenu(bool Value);

  TJarnexDataModule* Owner() const { return FOwner; }
  void ClearOwner() { FOwner = nullptr; }

private:
  QString FMainMenuCaption;
  TJarnexDataModule* FOwner = nullptr;
  bool FRegisterAsDeskTop = true;
  TAutoUnElideMode FUnElideMode = aueCursor;
  bool FUseMainMenu = true;
};

// The default caption of the command menu on the menu bar.
QString DefaultMainMenuCaption();

// Ties a proxy action in the IDE's action list to its command: every linked property but the
// image index, which is the command's moved by the offset of the add-in's images in the IDE's
// image list (the owner's KyxImagesOffset; -1 stays -1).
class TIDEActionProxy : public TActionProxy {
public:
  using TActionProxy::TActionProxy;

protected:
  void InitLinkedProps() override;
  void ActionUpdate(TCustomAction* ProxyAction) override;
};

// The IDE commands of the command data module, in the order they join the action list after
// the editor tool commands.
#define KYX_IDE_COMMAND_ACTIONS(X) \
  X(KyxFindComponentRefsAction) \
  X(KyxLiveDocAction) \
  X(KyxResourceStringAction) \
  X(KyxModuleStringWizard) \
  X(KyxMultiFileStringWizardAction) \
  X(KyxCloseAllAction) \
  X(KyxDepgrafAction) \
  X(KyxModuleAnalyzerAction) \
  X(KyxAcceleratorWizardAction) \
  X(KyxShortcutWizardAction) \
  X(KyxEditorSearchBarAction) \
  X(KyxWithConverterAction) \
  X(KyxHideNonVisualsAction) \
  X(KyxShowNonVisualsAction) \
  X(KyxPackageClassesReportAction) \
  X(KyxComponentNameAction) \
  X(KyxSyncEditAction)

// The command data module in the IDE.
class TJarnexDataModule : public TEditorToolsDataModule {
  Q_OBJECT
public:
  explicit TJarnexDataModule(QObject* AOwner = nullptr);
  ~TJarnexDataModule() override;

  // Constructs and runs the start-up; when the start-up raises, the module is freed (its
  // destructor undoes the steps done) and the exception goes on.
  static std::unique_ptr<TJarnexDataModule> Create(QObject* AOwner = nullptr);

  // The explorer item and the command menu of the IDE main menu.
  TKyxMenuItem* KyxShowExplorerItem = nullptr;
  TKyxMenuItem* KyxActionsItem = nullptr;

  // Puts both items before "ViewDesktopsMenu" of the first "ViewsMenu", or appends them to the
  // main menu's first menu when that fails.
  void InsertMainMenuItems();
  // Moves the command menu onto the menu bar (UseMainMenu of the options) or right after the
  // explorer item, then recomputes the accelerators.
  void MoveActionsMenu();
  // True when the command menu and the explorer item stand in different menus.
  bool GetUseMainMenu() const;
  void SetUseMainMenu(bool Value);
  // Gives the command menu on the menu bar the options' caption.
  void SetMainMenuCaption();
  void LockRethinkHotkeys();
  void UnlockRethinkHotkeys();
  void RethinkHotkeys();
  // The list of the proxy actions, made on first use (without owner; freed with the module).
  TActionList* GetIDEActions();
  // Frees the proxy actions: they leave the IDE's action list.
  void FreeIDEActions();
  // One proxy action in IDEActions per command of KyxActions, in list order.
  void CreateActionProxies();
  // Moves the proxy actions and the commands' images into the IDE; sets KyxImagesOffset.
  void MoveProxiesToIDE();
  // The index of the first of the add-in's images in the IDE's image list.
  std::int32_t KyxImagesOffset() const { return FKyxImagesOffset; }

  // Builds the command menu under KyxActionsItem from Actions; without them, from the IDE's
  // action list.
  void InstallMenuCommands(const QList<QAction*>& Actions);
  void InstallMenuCommands();
  // A new pop-up holding the command menu of the IDE's action list.
  QMenu* CreateKyxPopupMenu() override;

  // The installed TDelphiIDEIntegrationOptions; nullptr when other options (or none) are
  // installed, and the placement then follows the options' values after construction.
  static TDelphiIDEIntegrationOptions* IntegrationOptions();

  // ---- start-up and shut-down (JarnexDM.Startup.cpp) ------------------------------------------
  // The start-up sequence, numbered 1 to 32 (Create runs it). When a step raises, the steps
  // done stay for the destructor to undo, and the exception goes on. The inherited Init alone
  // is step 8.
  void DataModuleCreate();
  // How many steps of the start-up ran to their end (32 after a complete start-up).
  int StartupStepsDone() const { return FStartupStepsDone; }
  bool SettingsLoaded() const { return FSettingsLoaded; }

  // The handler of the options dialog's apply, also run at destruction: saves every setting,
  // the keymap and the editor decorations' configuration, only when the settings loaded.
  void SaveSettings(TObject* Sender);
  // From now on nothing is saved, neither at apply nor at destruction: the add-in's start-up
  // failed after this module started, so the stored settings must stay as they are.
  void DiscardSettings();
  // The product key of the settings version, and the IDE sub-key ("\BDS 23").
  static QString SettingsRootKey();
  static QString SettingsIDESubKey();

  // The decorations of an edit window (nullptr: the current one): the double-click hook, the
  // editor decorations' check, the pop-up handler, the Pascal-only commands.
  void CheckEditorDecoration(QWidget* EditWindow = nullptr);
  // CheckEditorDecoration for every window of class "TEditWindow" (also one a host shows
  // inside its main window).
  void CheckInitialEditorDecorations();
  void TopModuleTrackerModuleChanged(TObject* Sender);
  void TopModuleObserverLanguageChanged(TObject* Sender) override;

  // The hidden window: messages posted to it run on a later turn of the event loop, and not at
  // all once the module (their context) is gone or the window was released.
  static constexpr int WM_EDITORDBLCLICK = 1024;
  QObject* WindowHandle() const { return FWindowHandle.get(); }
  void PostMessage(int Msg);
  void WndProc(int Msg);
  // The editor hook's double-click: message 1024 when Sender is the edit control ("Editor").
  void EditorDblClicked(QWidget* Sender);
  // Message 1024: with Alt down and Ctrl and Shift up, the keymap's double-click command.
  void WMEditorDblClick();

  // The start-up timer (250 ms, enabled at the end of the start-up) and its tick.
  TOneShotTimer* StartUpTimer() const { return FStartUpTimer; }
  void StartUpTimerTimer();
  // Opens the first-run page once: "JumpStart" = "1" under the settings root.
  void CheckJumpStart();
  // Reports the commands without a stored key (new ones) in the message view, then installs
  // the keymap's IDE binding.
  void CheckNewKeybindings();
  // The keymap changed: the double-click hook follows the double-click command.
  void KeybindingsChange(TObject* Sender);
  TKyxKeyBindingsObserver* KeyBindingsObserver() const { return FKeyBindingsObserver.get(); }

  // The application events: a key press while the editor has the focus that is the shortcut
  // of a command runs it (True: the key was handled); the idle trace.
  bool AppEventsShortCut(QKeyEvent* Event);
  // Whether Event is such a key: the keymap enabled, the editor focused, a command's shortcut.
  bool AppEventsShortCutMatches(QKeyEvent* Event) const;
  void AppEventsIdle();

  // The first-run page; tests replace it (the default is the page beside the library).
  static std::function<QString()>& JumpStartPageFileName();

protected:
  bool IsCommandExecutable(TObject* Sender) override;
  void WireTopModuleObserver() override;
  // The history pop-up, owned by the current editor window (none: unowned); the inherited
  // destruction deletes it, so it never outlives the module in the window.
  QMenu* CreateGlobalHistoryPopup() override;

public:
  // The IDE commands (JarnexDM.Commands.cpp): the actions, made by InitializeActions after the
  // editor tool commands, and their handlers. Each handler but those of the two non-visual
  // commands first passes CanExecuteCommand.
#define KYX_DECLARE_IDE_COMMAND(Name) TAction* Name = nullptr;
  KYX_IDE_COMMAND_ACTIONS(KYX_DECLARE_IDE_COMMAND)
#undef KYX_DECLARE_IDE_COMMAND
#define KYX_DECLARE_IDE_HANDLER(Name) void Name##Execute(TObject* Sender);
  KYX_IDE_COMMAND_ACTIONS(KYX_DECLARE_IDE_HANDLER)
#undef KYX_DECLARE_IDE_HANDLER

  // The file names of the buffers shown in a view, other than the active editor's unit, with
  // the extension ".pas" or ".cs", from the last buffer to the first.
  static QStringList OtherSourceFiles();
  // Closes the modules of OtherSourceFiles without force: a modified one goes to the IDE's save
  // question and stays open when the user cancels.
  static void CloseOtherFiles();
  // Selects the routine at the cursor as a rectangle, starts the IDE's sync edit, lets the
  // application process its messages and puts the cursor back. EKvToolsException "No entity
  // found at this position" when there is no code item at the cursor.
  void SyncEditMethod();
  // The report of the loaded packages' types through the text report factory: a header line,
  // then package, unit and class name per type, tab-separated. Nothing when no destination is
  // chosen.
  static void PackageClassesReport();
  // The title of that report.
  static QString PackageClassesReportTitle() { return QStringLiteral("Classes contained by loaded packages"); }

protected:
  // The editor tool commands' preparation, then the IDE commands: made, wired, captions from the
  // command table for the six "@" commands, and the Pascal-only ones.
  void InitializeActions() override;
  // The .NET import: the dialog, then the generated file opened or reloaded.
  void DoImportAssembly() override;

private:
  void CreateIDECommands();
  // Runs a code wizard of the top module link's module editor by class name.
  void RunCodeWizard(const QString& WizardClassName);

private:
  void DataModuleDestroy();
  // The options dialog's apply no longer saves (when this module hooked it).
  void UnhookAfterApply();
  // The step of IsCommandExecutable that decided, for the trace.
  bool DecideCommandExecutable(QObject* Sender, int& Step);

  int FStartupStepsDone = 0;
  bool FStartupRunning = false;
  bool FSettingsLoaded = false;
  bool FOwnsTopModuleTracker = false;
  bool FOwnsCurrentEntityTracker = false;
  bool FOwnsSuperHints = false;
  bool FAfterApplyHooked = false;
  bool FOwnsDblClickHandler = false;
  bool FSetKyxActionList = false;
  TCustomImageList* FSavedIDEImageList = nullptr;
  TCustomImageList* FIDEImageListSet = nullptr;
  std::unique_ptr<TMethodSampler> FMethodSampler;
  std::unique_ptr<THistoryNavigator> FHistoryNavigator;
  std::unique_ptr<TKyxKeyBindingsObserver> FKeyBindingsObserver;
  std::unique_ptr<QObject> FWindowHandle;
  TOneShotTimer* FStartUpTimer = nullptr;
  std::unique_ptr<QObject> FAppEvents;  // the application event filter
  QMetaObject::Connection FIdleConnection;

  QMenuBar* MainMenu() const;

  int FRethinkLock = 0;
  TActionList* FIDEActions = nullptr;
  std::int32_t FKyxImagesOffset = 0;
};

// ---- use-units service -------------------------------------------------------------------------

class TOTAIDENotifier;

// The IDE side of the use-unit dialog and of the include resolver: the active unit and platform,
// the files of the projects, the folders of the search paths, opening a file. Installed as the
// global UseUnitsServices by InstallKyxUseUnitsServices and taken away again by
// ReleaseKyxUseUnitsServices, both on the main thread.
//
// The IDE answers on the main thread only, but the parser's worker thread asks for the search
// paths too. The folders are therefore computed on the main thread (when the object starts, at
// every main-thread call and whenever the active project changes) and kept as an immutable
// copy; a call from another thread answers from the last copy without reaching the IDE. The
// other operations reach the IDE and belong to the main thread.
class TKyxUseUnitsServices : public IKyxUseUnitsServices, public std::enable_shared_from_this<TKyxUseUnitsServices> {
public:
  // The folders of each kind of search path, each list made absolute, with a trailing
  // delimiter and without duplicates.
  struct TSearchFolders {
    QStringList ProjectPath;
    QStringList LibraryPath;
    QStringList BrowsingPath;
  };

  // Constructs and runs Init; when Init raises, what it registered is removed and the
  // exception goes on.
  static std::shared_ptr<TKyxUseUnitsServices> Create();
  TKyxUseUnitsServices();
  ~TKyxUseUnitsServices() override;
  // Follows the active project through an IDE notifier and computes the folders. The object
  // must be held by a shared_ptr (Create makes it so).
  void Init();
  // Removes the IDE notifier; afterwards the folders are no longer recomputed on a project
  // change. Idempotent; main thread.
  void Done();

  QString GetCurrentModuleName() override;
  QString GetPlatform() override;
  void GetProjectFiles(TStrings* List, TUseUnitProjectFiles ProjectFiles) override;
  void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) override;
  void OpenFile(const QString& FileName) override;

  // Computes the folders again from the IDE (main thread only; elsewhere nothing happens).
  void UpdateSearchFolders();
  // The folders last computed; never null.
  std::shared_ptr<const TSearchFolders> SearchFolders() const;
  // True while the IDE notifier is registered.
  bool Following() const { return FIDENotifier != nullptr; }

private:
  bool OnMainThread() const;
  // The folders of the IDE's paths; the project's only when WithProject.
  static TSearchFolders ComputeSearchFolders(bool WithProject);
  void SetSearchFolders(TSearchFolders Folders);
  void IDEFileNotification(ota::TOTAFileNotification Code, const QString& FileName);

  std::thread::id FMainThread;
  mutable std::mutex FSearchFoldersLock;
  std::shared_ptr<const TSearchFolders> FSearchFolders;
  TOTAIDENotifier* FIDENotifier = nullptr;  // held by the IDE while registered
};

// Makes a TKyxUseUnitsServices and installs it as UseUnitsServices (a previous one of this kind
// is released first).
void InstallKyxUseUnitsServices();
// Stops the installed TKyxUseUnitsServices following the IDE and clears UseUnitsServices when it
// still holds it. A worker that still holds the object keeps it until it lets go. Main thread.
void ReleaseKyxUseUnitsServices();

}  // namespace kyx
