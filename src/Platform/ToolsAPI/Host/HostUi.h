// The stand-in IDE's user interface: the main window with its named menus, the action list,
// the image list, the dockable form registrations and their dock forms, the desktop file.
// Tests reach it through TToolsAPIHost::Ui() (drivers and inspection); the add-in through
// INTAServices.
//
// Decisions of this host:
// - The main menu's top-level menus are named as the IDE names them ("FileMenu", "EditMenu",
//   "SearchMenu", "ViewsMenu" holding "ViewDesktopsMenu", "ProjectMenu", "RunMenu",
//   "ToolsMenu", "HelpMenu"); a menu's QMenu and its menu action carry the name.
// - The action list holds the host's own actions (made by the host, with a category, a custom
//   flag and an execution counter) and the add-in's (through QPointer: a freed action drops
//   out). An add-in action's category is its dynamic property "Category" when set.
// - A dock form is made for a dockable form on CreateDockableForm: caption, identifier, frame
//   class, the frame (a child of the dock form), FrameCreated, then the menu and tool bar
//   callbacks. One dock form per dockable form: a second CreateDockableForm shows the first.
// - The desktop file is an ini file with one section per registered dockable form, named by
//   its identifier; the host writes there "Visible" (whether the form's dock form is shown).
//   Loading a desktop makes the dock form of each form saved as shown (a dock form that exists
//   is destroyed with its frame first, as the IDE restoring a desktop does) and hides the
//   others, then calls each form's LoadWindowState.
// - The host's own actions run a single execute handler (IKyxAction): by default the host's
//   own, which counts the execution. "ViewToggleFormCommand" switches the current edit window
//   between the code editor and the form designer of a unit that has a form.
// - Edit windows: the main one (number 0) and those a driver opens on a buffer, each with a
//   view of its own on the buffer. The current edit window is the one of the top view.
#pragma once

#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/KeyboardServices.h"

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class QMenu;

namespace kyx::ota::host {

struct THostCore;
class TServicesRoot;
class THostDockForm;
class THostEditWindow;
class THostEditorDockPanel;
class THostKeyboard;
class THostMessageView;
class THostTabDockHost;

// The execute handler the host installs in its own actions (told apart from the add-in's).
struct THostHandler {
  std::function<void(QObject*)> Run;
  void operator()(QObject* Sender) const { Run(Sender); }
};

// An action of the host's own: triggering it runs its single execute handler.
class THostAction final : public QAction, public IKyxAction {
  Q_OBJECT
  Q_INTERFACES(kyx::ota::IKyxAction)

 public:
  THostAction(const std::shared_ptr<THostCore>& Core, const QString& Name, QObject* Parent);
  TOTANotifyEvent OnExecute() const override { return FOnExecute; }
  void SetOnExecute(TOTANotifyEvent Handler) override { FOnExecute = std::move(Handler); }
  // Whether the execute handler is the host's own (also after the add-in restored it).
  bool HostHandler() const { return FOnExecute.target<THostHandler>() != nullptr; }

 private:
  std::weak_ptr<THostCore> FCore;
  TOTANotifyEvent FOnExecute;
};

// The IDE's main window ("TAppBuilder"): its menu bar and the editor dock panel.
class THostMainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  THostMainWindow();
  // The top-level menu named Name (without regard to case), or null.
  QMenu* TopMenu(const QString& Name) const;
  THostEditorDockPanel* EditorDockPanel() const { return FEditorDockPanel; }

 private:
  THostEditorDockPanel* FEditorDockPanel = nullptr;
};

class THostUi {
 public:
  explicit THostUi(const std::shared_ptr<THostCore>& Core);
  ~THostUi();
  THostUi(const THostUi&) = delete;
  THostUi& operator=(const THostUi&) = delete;

  // Main window and menus.
  THostMainWindow* MainWindow();
  // Builds the menu bar again: every top-level menu, without "ViewsMenu" and/or "ToolsMenu".
  // Items the add-in put into the old bar are dropped with it.
  void BuildMainMenu(bool WithViewsMenu = true, bool WithToolsMenu = true);

  // Counts Menu (a top-level menu a host program added to the menu bar) and its items as the
  // host's own: they are no leftovers of the add-in.
  void MarkHostMenu(QMenu* Menu);

  // Action list.
  // Adds an action of the host's own; it counts its executions.
  QAction* AddHostAction(const QString& Name, const QString& Category, bool Custom = true, bool Enabled = true);
  // "ViewToggleFormCommand" (there from the start): adds it when it is not there (an IDE that
  // makes it late), or takes it out of the action list.
  QAction* AddToggleFormAction();
  void RemoveHostAction(const QString& Name);
  QAction* FindAction(const QString& Name) const;
  std::int32_t ActionExecutions(const QString& Name) const;
  void SetActionListState(TActionListState State) { FState = State; }
  TActionListState ActionListState() const { return FState; }

  // Image list: the images and the name each was added under ("" for the host's own).
  std::int32_t ImageCount() const { return static_cast<std::int32_t>(FImages.size()); }
  QImage Image(std::int32_t Index) const;
  QString ImageName(std::int32_t Index) const;

  // Dockable forms.
  // The registered identifiers, in registration order.
  QStringList DockableFormIdentifiers() const;
  // The dock form made for the dockable form with Identifier, or null.
  THostDockForm* DockForm(const QString& Identifier) const;
  // The caption of the registered dockable form with Identifier ("" when none).
  QString DockableFormCaption(const QString& Identifier);
  // Shows the registered dockable form with Identifier as the user choosing it from a menu
  // does: its dock form is made when there is none. False when none is registered.
  bool ShowDockableForm(const QString& Identifier);
  // A new tab dock host ("TTabDockHostForm"), owned by the host.
  THostTabDockHost* NewTabDockHost(const QString& Name);
  // The user runs edit action Action (a bit number of the edit state) in the dock form of
  // Identifier: the form is asked for its edit state and, when the action's bit is set, runs
  // it. False when it did not run.
  bool DockFormEditAction(const QString& Identifier, std::int32_t Action);
  // Destroys a dock form as the user closing its window for good does (frame included).
  void DestroyDockForm(const QString& Identifier);
  // Desktop save and load: each registered dockable form's SaveWindowState / LoadWindowState
  // with its section. False when the file cannot be written or read.
  bool SaveDesktop(const QString& FileName, bool IsProject = false);
  bool LoadDesktop(const QString& FileName);

  // Services side.
  QMenuBar* MenuBar();
  bool AddActionMenu(const QString& Name, QAction* Action, QAction* MenuItem, bool InsertAfter);
  std::int32_t AddImages(const QList<QImage>& Images, const QString& Name);
  std::int32_t ActionCount() const { return static_cast<std::int32_t>(FActions.size()); }
  QAction* Action(std::int32_t Index) const;
  QString ActionCategory(const QAction* Action) const;
  bool IsCustomAction(const QAction* Action) const;
  void RemoveAction(QAction* Action);
  void RegisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form);
  void UnregisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form);
  QWidget* CreateDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form);

  // Edit window, keyboard, tool window.
  THostKeyboard& Keyboard() { return *FKeyboard; }
  // The main edit window (made on first use).
  THostEditWindow* EditWindow();
  // Opens another edit window with a new view of Buffer, which becomes the top view
  // (ViewNotification(opInsert), ViewActivated). Null for a buffer that is not open.
  THostEditWindow* OpenEditWindow(const std::shared_ptr<IOTAEditBuffer>& Buffer);
  // Closes an edit window the driver opened, with its views (ViewNotification(opRemove)); a
  // buffer left without a view gets one in the main window. The main window is refused.
  bool CloseEditWindow(THostEditWindow* Window);
  // The open edit windows, the main one first.
  QList<THostEditWindow*> EditWindows() const;
  // The edit window of the top view (the main one when there is none).
  THostEditWindow* CurrentEditWindow();
  // The edit window of View when View is open, else null.
  QWidget* EditWindowOf(const IOTAEditView* View);
  // Gives the focus to the edit control of Window (the current edit window when null); the
  // window becomes the active window and its view the top view.
  void FocusEditor(THostEditWindow* Window = nullptr);
  // Gives the focus to the tool window, the message view (made on first use), showing the
  // message groups as they are now.
  THostMessageView* FocusToolWindow();
  THostMessageView* MessageView();

  // Gives Buffer's module a form ("<unit>.dfm"): its form editor becomes the module's second
  // file editor. Null for a buffer that is not open.
  std::shared_ptr<THostFormEditor> AttachForm(const std::shared_ptr<IOTAEditBuffer>& Buffer, THostFormModel Model);

  // Theming, splash screen, About box and packages.
  THostIDEState& IDE() { return *FIDE; }

  // What the add-in left in the host's user interface, one line each.
  QStringList Leftovers() const;
  // A closing IDE: the dock forms go, the registrations are released.
  void ShutDown();

 private:
  // The host's handler of "ViewToggleFormCommand".
  void ToggleFormUnit();

  struct TActionEntry {
    QPointer<QAction> Action;
    QString Category;
    bool Custom = true;
    bool AddIn = false;
    std::int32_t Executions = 0;
  };
  struct TDockEntry {
    std::shared_ptr<INTACustomDockableForm> Registered;  // null for a form made unregistered
    const INTACustomDockableForm* Form = nullptr;
    QString Identifier;
    QPointer<THostDockForm> Dock;
  };

  // Remembers the menu items the host made (to tell the add-in's apart).
  void MarkHostItems(QMenu* Menu);
  TDockEntry* EntryOf(const INTACustomDockableForm* Form);
  // Calls Call for each registered dockable form with the desktop file and its section; Save
  // writes the file afterwards.
  bool WalkDesktop(const QString& FileName, bool Save,
                   const std::function<void(INTACustomDockableForm&, IKyxDesktopFile&, const QString&)>& Call);
  void Fail(const QString& Text) const;

  std::weak_ptr<THostCore> FCore;
  std::unique_ptr<THostMainWindow> FMainWindow;
  QSet<const QAction*> FHostItems;
  std::unique_ptr<QObject> FActionOwner;
  std::vector<TActionEntry> FActions;
  TActionListState FState = asNormal;
  std::vector<QImage> FImages;
  QStringList FImageNames;
  std::vector<TDockEntry> FDocks;
  std::vector<std::unique_ptr<THostTabDockHost>> FTabHosts;
  std::unique_ptr<THostKeyboard> FKeyboard;
  std::vector<std::unique_ptr<THostEditWindow>> FEditWindows;  // by number; null once closed
  std::unique_ptr<THostMessageView> FMessageView;
  std::unique_ptr<THostIDEState> FIDE;
};

// INTAServices of the root, with its action list and image list, the keyboard services, the
// edit windows and the host platform.
class THostNTAServices final : public INTAServices,
                               public INTAActionList,
                               public INTAImageList,
                               public IOTAKeyboardServices,
                               public INTAEditWindowServices,
                               public IKyxHostPlatform {
 public:
  explicit THostNTAServices(TServicesRoot& Root) : FRoot(Root), FIDEServices(Root) {}
  void* QueryInterface(const char* Id) override;
  // The root's answer for the services of the user interface; null for other ids.
  void* QueryUiService(const char* Id);

  QMenuBar* MainMenu() override;
  void RethinkHotkeys() override;
  std::shared_ptr<INTAActionList> ActionList() override;
  std::shared_ptr<INTAImageList> ImageList() override;
  bool AddActionMenu(const QString& Name, QAction* Action, QAction* MenuItem, bool InsertAfter, bool IsMultiSelect) override;
  std::int32_t AddImages(const QList<QImage>& Images, const QString& Name) override;
  void RegisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) override;
  void UnregisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) override;
  QWidget* CreateDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) override;

  std::int32_t ActionCount() override;
  QAction* Actions(std::int32_t Index) override;
  QAction* FindAction(const QString& Name) override;
  QString ActionCategory(QAction* Action) override;
  bool IsCustomAction(QAction* Action) override;
  TActionListState State() override;
  void RemoveAction(QAction* Action) override;

  std::int32_t ImageCount() override;
  QImage Image(std::int32_t Index) override;

  std::int32_t AddKeyboardBinding(const std::shared_ptr<IOTAKeyboardBinding>& Binding) override;
  void RemoveKeyboardBinding(std::int32_t Index) override;
  QWidget* EditWindowOf(const std::shared_ptr<IOTAEditView>& View) override;
  Qt::KeyboardModifiers KeysDown() override;
  bool IsKeyDown(std::int32_t Key) override;
  bool DesignerKeyDown(std::int32_t Key, std::int32_t KeyData) override;
  void SendKey(TOTAShortCut Key) override;
  QString ExecutableFolder() override;
  bool Interactive() override;

 private:
  // The host's interface when the call may go on.
  THostUi* Enter(const char* Entry);

  TServicesRoot& FRoot;
  THostIDEServices FIDEServices;
};

}  // namespace kyx::ota::host
