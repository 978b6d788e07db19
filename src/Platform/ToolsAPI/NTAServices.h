// The IDE's user interface as the add-in sees it: the main menu, the action list, the image
// list, dockable forms and the desktop file, and the lookups of IDE widgets by class name.
//
// What crosses here besides tools interfaces are Qt objects (menus, actions, widgets, images).
// IDE widgets carry the IDE's class name and its ancestors in the dynamic property
// "IDEClassNames" (space-separated, the class itself first: "TOTADockForm TDockableForm") and
// the unit-qualified type name of the class in "IDETypeName"; their object name is the IDE
// component's name.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QImage;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace kyx::ota {

// The dynamic properties of IDE widgets.
inline constexpr const char* IDEClassNamesProperty = "IDEClassNames";
inline constexpr const char* IDETypeNameProperty = "IDETypeName";

// The IDE class names of Object (the class itself first); empty for an object the IDE did not
// tag.
QStringList IDEClassNames(const QObject* Object);
// True when Object's class is ClassName or inherits it (compared without regard to case).
bool InheritsIDEClass(const QObject* Object, const QString& ClassName);
// The first parent of Object (walking up from its parent) whose class inherits ClassName; the
// walk ends without a result at a parent inheriting StopClass (when given). Null when none.
QObject* FindIDEParent(const QObject* Object, const QString& ClassName, const QString& StopClass = {});
// The first descendant of Root (depth first, in child order) whose class inherits ClassName
// and, when Name is given, whose object name is Name (without regard to case). Null when none.
QObject* FindIDEChild(const QObject* Root, const QString& ClassName, const QString& Name = {});

// An event of a host object with its sender (OnShow, OnHide, OnPopup).
using TOTANotifyEvent = std::function<void(QObject* Sender)>;

// The desktop file: one section per dockable form, named by its identifier.
class IKyxDesktopFile : public IInterface {
 public:
  static constexpr const char* IID = "IKyxDesktopFile";
  virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
  virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
  virtual std::int32_t ReadInteger(const QString& Section, const QString& Ident, std::int32_t Default) = 0;
  virtual void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value) = 0;
  virtual bool ReadBool(const QString& Section, const QString& Ident, bool Default) = 0;
  virtual void WriteBool(const QString& Section, const QString& Ident, bool Value) = 0;
};

// Makes a dockable form's frame as a child of Parent; the frame's owner is the dock form.
using TOTAFrameClass = std::function<QWidget*(QWidget* Parent)>;

// What the add-in registers for each of its tool windows: the IDE asks it for caption,
// identifier, frame class, menus and tool bars, makes the frame itself and reports it back.
class INTACustomDockableForm : public IInterface {
 public:
  static constexpr const char* IID = "INTACustomDockableForm";
  virtual QString GetCaption() = 0;
  virtual QString GetIdentifier() = 0;
  virtual TOTAFrameClass GetFrameClass() = 0;
  // The frame the IDE made (null when it could not make one).
  virtual void FrameCreated(QWidget* Frame) = 0;
  // The action and image lists of the form's menu and tool bar (null: none).
  virtual QObject* GetMenuActionList() = 0;
  virtual QObject* GetMenuImageList() = 0;
  virtual void CustomizePopupMenu(QMenu* PopupMenu) = 0;
  virtual QObject* GetToolBarActionList() = 0;
  virtual QObject* GetToolBarImageList() = 0;
  virtual void CustomizeToolBar(QToolBar* ToolBar) = 0;
  virtual void SaveWindowState(IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) = 0;
  virtual void LoadWindowState(IKyxDesktopFile& Desktop, const QString& Section) = 0;
  // The edit actions the form offers now (a set of bits), and running one.
  virtual std::int32_t GetEditState() = 0;
  virtual bool EditAction(std::int32_t Action) = 0;
};

// A dock form the IDE made ("TOTADockForm TDockableForm"): its single-handler show, hide and
// destroy events, and showing it. OnDestroy runs once when the form is destroyed, before its
// frame goes.
class IKyxDockForm {
 public:
  virtual ~IKyxDockForm();
  virtual TOTANotifyEvent OnShow() const = 0;
  virtual void SetOnShow(TOTANotifyEvent Handler) = 0;
  virtual TOTANotifyEvent OnHide() const = 0;
  virtual void SetOnHide(TOTANotifyEvent Handler) = 0;
  virtual TOTANotifyEvent OnDestroy() const = 0;
  virtual void SetOnDestroy(TOTANotifyEvent Handler) = 0;
  // Fired when the form becomes the active one: its tab is made the current tab of its tab
  // dock host, or its own window is activated.
  virtual TOTANotifyEvent OnActivate() const = 0;
  virtual void SetOnActivate(TOTANotifyEvent Handler) = 0;
  // Brings the form up: a hidden or closed form becomes visible again.
  virtual void ShowForm() = 0;
};

// A tab dock host ("TTabDockHostForm"): holds dock forms as tabs.
class IKyxTabDockHost {
 public:
  virtual ~IKyxTabDockHost();
  // Makes Client's tab the visible one; nothing for a client the host does not hold.
  virtual void ShowDockClient(QWidget* Client) = 0;
};

// An action of the IDE's own ("ViewToggleFormCommand"): its execute handler is a single handler
// that triggering the action runs; the add-in may read, replace and restore it. Found with
// qobject_cast on the action.
class IKyxAction {
 public:
  virtual ~IKyxAction();
  virtual TOTANotifyEvent OnExecute() const = 0;
  virtual void SetOnExecute(TOTANotifyEvent Handler) = 0;
};

// The state of the IDE's action list.
enum TActionListState : std::int32_t { asNormal = 0, asSuspended = 1 };

// The IDE's action list: its own actions and those the add-in added.
class INTAActionList : public IInterface {
 public:
  static constexpr const char* IID = "INTAActionList";
  virtual std::int32_t ActionCount() = 0;
  virtual QAction* Actions(std::int32_t Index) = 0;
  // The action named Name (its object name, without regard to case), or null.
  virtual QAction* FindAction(const QString& Name) = 0;
  virtual QString ActionCategory(QAction* Action) = 0;
  // Whether Action is a custom action (one with a category, image and shortcut of its own).
  virtual bool IsCustomAction(QAction* Action) = 0;
  virtual TActionListState State() = 0;
  // Takes an action the add-in added out of the list; nothing for an unknown one.
  virtual void RemoveAction(QAction* Action) = 0;
};

// The IDE's image list.
class INTAImageList : public IInterface {
 public:
  static constexpr const char* IID = "INTAImageList";
  virtual std::int32_t ImageCount() = 0;
  // A copy of image Index; a null image out of range.
  virtual QImage Image(std::int32_t Index) = 0;
};

// The IDE's user interface services.
class INTAServices : public IInterface {
 public:
  static constexpr const char* IID = "INTAServices";
  // The main window's menu bar.
  virtual QMenuBar* MainMenu() = 0;
  // Recomputes the main menu's accelerators.
  virtual void RethinkHotkeys() = 0;
  virtual std::shared_ptr<INTAActionList> ActionList() = 0;
  virtual std::shared_ptr<INTAImageList> ImageList() = 0;
  // Adds Action to the action list and, when MenuItem is given, inserts MenuItem into the main
  // menu after (InsertAfter) or before the item named Name. With no name and no menu item only
  // the action is added. False when refused (no action, or no item named Name).
  virtual bool AddActionMenu(const QString& Name, QAction* Action, QAction* MenuItem, bool InsertAfter = true,
                             bool IsMultiSelect = false) = 0;
  // Adds copies of Images to the image list under Name; answers the index of the first new
  // image (-1 when none was given).
  virtual std::int32_t AddImages(const QList<QImage>& Images, const QString& Name) = 0;
  virtual void RegisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) = 0;
  // Releases the registration and destroys the dock form made for it, frame included.
  virtual void UnregisterDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) = 0;
  // Makes a dock form for Form (registered or not): asks its frame class, makes the frame and
  // reports it with FrameCreated. Answers the dock form (an IKyxDockForm), null when refused.
  virtual QWidget* CreateDockableForm(const std::shared_ptr<INTACustomDockableForm>& Form) = 0;
};

}  // namespace kyx::ota

Q_DECLARE_INTERFACE(kyx::ota::IKyxDockForm, "kyx.ota.IKyxDockForm")
Q_DECLARE_INTERFACE(kyx::ota::IKyxTabDockHost, "kyx.ota.IKyxTabDockHost")
Q_DECLARE_INTERFACE(kyx::ota::IKyxAction, "kyx.ota.IKyxAction")
