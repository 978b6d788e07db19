// The add-in's utilities over the IDE's tools interfaces: services, the current buffer, view
// and module, reading buffer text in chunks and writing it back as one undoable step, column
// conversions between the IDE's byte columns and screen columns, project facts, the editor
// window's parts, actions and images handed to the IDE, and following the IDE's theme.
//
// The IDE's buffers hold UTF-8: every string handed out is decoded, every text written is
// encoded first.
#pragma once

#include "Common/Kyx.DelphiVersions.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Messaging.h"
#include "Platform/ToolsAPI/FormDesigner.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/Vcl/Forms.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>

class QMenu;
class QToolBar;
class QPoint;
class QWidget;

namespace kyx {

// What an IDE editor window shows.
enum TEditorWindowControlKind : std::uint8_t {
  ewcOther,
  ewcCodeEditor,
  ewcFormDesigner,
  ewcWelcomePage,
  ewcHistory,
  ewcCPUView,
};

class TActionList;
class TCustomImageList;
class TImageList;

// Base of notifiers that live as persistent objects: empty callbacks, service casts.
class TNotifierPersistent : public ota::IOTANotifier {
public:
  void* QueryInterface(const char* Id) override;
  // The IDE's INTAServices and IOTAServices; raise EIntfCastError when not offered.
  static std::shared_ptr<ota::INTAServices> GetNTAServices();
  static std::shared_ptr<ota::IOTAServices> GetOTAServices();
};

// A notifier that follows the IDE's theme changes. Made through Create, which registers it
// with the IDE's theming services once it is complete (Init); its destruction and the IDE's
// Destroyed remove the registration. The IDE holds a small forwarder, not this object: should
// the registration outlive it (the IDE could no longer be reached), the forwarder falls silent.
class TThemeNotifierPersistent : public TNotifierPersistent, public ota::INTAIDEThemingServicesNotifier {
public:
  template <class T, class... A>
  static std::unique_ptr<T> Create(A&&... Args) {
    auto Result = std::make_unique<T>(std::forward<A>(Args)...);
    Result->Init();  // raising: Result's destructor undoes what Init did
    return Result;
  }
  ~TThemeNotifierPersistent() override;

  void* QueryInterface(const char* Id) override;
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override { UnregisterTheming(); }
  void Modified() override {}
  void ChangedTheme() override {}
  void ChangingTheme() override {}

  // The IDE's theming services; null when not offered.
  static std::shared_ptr<ota::IOTAIDEThemingServices> GetThemingServices();
  // The registration id with the theming services; 0 when not registered.
  std::int32_t ThemingID() const { return FThemingID; }
  void RegisterTheming();
  void UnregisterTheming();

  // The second phase of the construction; the base registers the theming notifier.
  virtual void Init() { RegisterTheming(); }

protected:
  TThemeNotifierPersistent() = default;

private:
  class TThemingForwarder;

  std::int32_t FThemingID = 0;
  // The services the notifier was registered with, so that it is removed from the same ones.
  std::weak_ptr<ota::IOTAIDEThemingServices> FThemingServices;
  std::shared_ptr<TThemingForwarder> FForwarder;
};

// Watches a component: when the target is destroyed it forgets it and fires OnFrameDestroyed.
class TComponentNexus : public QObject, public TObject {
public:
  explicit TComponentNexus(QObject* AOwner = nullptr);
  ~TComponentNexus() override;

  QObject* Target() const { return FTarget; }
  void SetTarget(QObject* Value);
  TNotifyEvent OnFrameDestroyed;

private:
  void TargetDestroyed(QObject* Object);

  QObject* FTarget = nullptr;
  QMetaObject::Connection FWatch;
};

// The host of one frame in an IDE dock form: the IDE asks it for caption, identifier, frame
// class, menus and tool bars, makes the dock form and the frame itself and reports the frame
// back (FrameCreated). The host follows the IDE theme and hooks the dock form's show and hide
// events (and its activation) for its subclasses. Tool windows derive from TDockableFormPersistent<TFrame>, which
// supplies the frame class; each supplies at least GetIdentifier.
//
// Made through Create (two phases). The IDE holds the host by a reference that does not own it;
// an owner that registers it with the IDE removes the registration before the host dies.
class TCustomDockableFormPersistent : public TThemeNotifierPersistent, public ota::INTACustomDockableForm {
public:
  ~TCustomDockableFormPersistent() override;
  void* QueryInterface(const char* Id) override;
  // Theming registration, then the IDE's dock form class.
  void Init() override;

  // Brings the window up, making its dock form when there is none.
  void Show() { InternalShow(true); }
  // Brings up an existing dock form; never makes one.
  void ForceVisible() { InternalShow(false); }
  // Finds the dock form from the frame when the host holds none yet; True when it has one.
  bool TryGetForm();
  // Asks the IDE to make the dock form for this host.
  void CreateDockableForm();

  // The first IDE dock form ("TDockableForm") in Frame's parent chain; null when none.
  static QWidget* GetParentForm(const QWidget* Frame);
  // The first tab dock host ("TTabDockHostForm") in Form's parent chain; null when there is
  // none or the walk meets the editor's dock panel ("TEditorDockPanel") first.
  static QWidget* GetTabDockHost(const QWidget* Form);

  QWidget* Form() const { return FForm; }
  QWidget* FrameWidget() const { return FFrame; }
  // This host as the IDE takes it: a reference that does not own it.
  std::shared_ptr<ota::INTACustomDockableForm> AsDockableForm();

  // The IDE's callbacks.
  QString GetCaption() override { return QString(); }
  QString GetIdentifier() override = 0;
  void FrameCreated(QWidget* AFrame) override;
  QObject* GetMenuActionList() override { return nullptr; }
  QObject* GetMenuImageList() override { return nullptr; }
  void CustomizePopupMenu(QMenu* /*PopupMenu*/) override {}
  QObject* GetToolBarActionList() override { return nullptr; }
  QObject* GetToolBarImageList() override { return nullptr; }
  void CustomizeToolBar(QToolBar* /*ToolBar*/) override {}
  void SaveWindowState(ota::IKyxDesktopFile& /*Desktop*/, const QString& /*Section*/, bool /*IsProject*/) override {}
  void LoadWindowState(ota::IKyxDesktopFile& /*Desktop*/, const QString& /*Section*/) override {}
  std::int32_t GetEditState() override { return 0; }
  bool EditAction(std::int32_t /*Action*/) override { return false; }

  // The IDE changed its theme: the dock form class is registered and the style applied again.
  void ChangedTheme() override;

  // The IDE's dock form class: its unit-qualified type name and the class name registered for
  // theming.
  static constexpr const char* DockFormTypeName = "OTADockableForm.TOTADockForm";

protected:
  TCustomDockableFormPersistent();

  // The host's class variable of the dock form class (one per frame class): the class name
  // found, empty until then.
  virtual QString& DockFormClass() const = 0;
  // Finds the dock form class once and registers it for theming.
  void InitDockFormClass();
  // Keeps the dock form class and registers it for theming.
  void SetDockFormClass(const QString& Value);
  // Registers the dock form class with the theming services when it is known and theming is on.
  void RegisterDockFormClass();

  void SetForm(QWidget* Value);

  // Hooks for subclasses.
  // Applies the IDE theme to the form and the frame when theming is on.
  virtual void ApplyStyle();
  // The dock form reference changed.
  virtual void FormChanged() {}
  // The frame is going: the base puts the dock form's own show and hide handlers back.
  virtual void InternalFinitFrame();
  // The dock form was activated (its tab made the current one); hooked with show and hide.
  virtual void InternalFormActivate() {}
  virtual void InternalFormHide() {}
  virtual void InternalFormShow() {}
  // The frame arrived: the base puts the host's show and hide handlers on the dock form.
  virtual void InternalInitFrame();
  virtual void InternalShow(bool DoCreate);

private:
  void InitFrame();
  void FrameDestroyed();
  void RestoreFormHandlers();

  QPointer<QWidget> FForm;
  QPointer<QWidget> FFrame;
  std::unique_ptr<TComponentNexus> FNexus;
  // The ticket of the one postponed frame set-up that may still run (0: none). Each frame the
  // IDE reports gets a new one, so a set-up queued for an earlier frame, or for a frame gone
  // since, does nothing; a set-up that ran clears it.
  std::uint64_t FPendingInitFrame = 0;
  std::uint64_t FLastInitFrameTicket = 0;
  // The dock form whose handlers the host replaced, and the handlers it had.
  QPointer<QWidget> FHookedForm;
  ota::TOTANotifyEvent FOrgFormShow;
  ota::TOTANotifyEvent FOrgFormHide;
  ota::TOTANotifyEvent FOrgFormActivate;
};

// The host of frames of class TFrame (a widget made with its parent). A subclass may hand the
// IDE another factory by overriding GetFrameClass.
template <class TFrame>
class TDockableFormPersistent : public TCustomDockableFormPersistent {
public:
  // The frame built in the dock form: its constructor, then the construction steps a frame of
  // the controls kit takes after it (Init: its theme, its images).
  ota::TOTAFrameClass GetFrameClass() override {
    return [](QWidget* Parent) -> QWidget* {
      auto* Frame = new TFrame(Parent);
      if constexpr (requires(TFrame& F) { F.Init(); }) Frame->Init();
      return Frame;
    };
  }
  TFrame* Frame() const { return static_cast<TFrame*>(FrameWidget()); }

protected:
  QString& DockFormClass() const override { return FDockFormClass; }

private:
  static inline QString FDockFormClass;
};

// The utility object; one per process, reached through ToolsAPIUtils().
class TToolsAPIUtils : public TThemeNotifierPersistent {
public:
  // Two-phase construction: the constructor touches nothing; Init registers the theming
  // notifier, takes the IDE's style and subscribes to the theming messages, and the destructor
  // undoes each step done.
  TToolsAPIUtils();
  void Init() override;
  ~TToolsAPIUtils() override;

  // The IDE changed its theme: the current style is read again.
  void ChangedTheme() override;
  // When the IDE's theming is on, its style becomes the current style.
  void UpdateCurrentStyle();
  // When the IDE's theming services exist and theming is on: the IDE themes Component /
  // registers the form class for theming; else nothing.
  void ApplyTheme(QObject* Component) const;
  void RegisterFormClass(TCustomFormClass FormClass) const;

  // Services; the first three raise EIntfCastError when not offered.
  std::shared_ptr<ota::IOTAModuleServices> GetModuleServices() const;
  std::shared_ptr<ota::IOTAEditorServices> GetEditorServices() const;
  std::shared_ptr<ota::IOTAActionServices> GetActionServices() const;
  std::shared_ptr<ota::IOTAProjectFileStorage> GetOTAProjectFileStorage() const;
  // The IDE's action list; raises EIntfCastError without the IDE's user interface services.
  std::shared_ptr<ota::INTAActionList> GetIDEActionList() const;
  // The add-in's copy of the IDE's image list: its count and pictures are the IDE's, brought
  // up to date on each call. Owned by this object.
  TCustomImageList* GetIDEImageList();

  // Projects.
  std::shared_ptr<ota::IOTAProject> GetActiveProject() const;
  QString GetActiveProjectName() const;
  static QString ProjectSourceName(const std::shared_ptr<ota::IOTAProject>& Project);
  QString GetActiveProjectSourceName() const;
  std::shared_ptr<ota::IOTAProjectGroup> GetProjectGroup() const;
  static QString GetProjectSearchPath(const std::shared_ptr<ota::IOTAProject>& Project);
  QString CurrentPlatform() const;
  QString ExpandRootMacro(const QString& Value) const;
  QString GetLibraryPath() const;
  QString GetBrowsingPath() const;
  static QString IDEName();

  // Buffers, views, modules.
  std::shared_ptr<ota::IOTAEditBuffer> GetCurEditor() const;
  std::shared_ptr<ota::IOTAEditView> GetCurView() const;
  QString GetCurUnitName() const;
  static std::shared_ptr<ota::IOTAEditBuffer> LookupModuleEditor(const std::shared_ptr<ota::IOTAModule>& Module);
  static QString ModuleSourceName(const std::shared_ptr<ota::IOTAModule>& Module);
  std::shared_ptr<ota::IOTAFormEditor> GetCurFormEditor() const;
  static std::shared_ptr<ota::IOTAFormEditor> GetModuleFormEditor(const std::shared_ptr<ota::IOTAModule>& Module);
  std::shared_ptr<ota::IOTAEditBuffer> GetSourceEditor(const QString& FileName) const;
  std::shared_ptr<ota::IOTAEditBuffer> OpenSourceEditor(const QString& FileName) const;

  // Reading and writing buffers. Reader answers out of range raise EKvToolsException
  // "Unexpected result from editor" (followed by the count for byte ranges).
  static QString EditorBufAsString(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  static QByteArray GetRawEditorChars(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartPos,
                                      std::int32_t EndPos);
  static QByteArray GetRawEditorLines(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                      std::int32_t EndLine);
  static QString GetEditorLines(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                std::int32_t EndLine);
  static void StringToEditor(const std::shared_ptr<ota::IOTAEditBuffer>& Editor, const QString& Value);
  static QByteArray EncodeStringForEditor(const QString& Value);
  static QString DecodeStringFromEditor(const QByteArray& Value);
  // Turns every lone LF and lone CR of the buffer into CR LF in one undoable step and marks
  // the editor modified; nothing when the buffer holds only CR LF. The file is not touched.
  static void CheckEditorLineBreaks(const std::shared_ptr<ota::IOTAEditBuffer>& Editor);
  static std::int32_t GetEditorTimeStamp(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer);
  static std::int32_t GetTabWidth(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer);

  // Column conversions; View must not be null (EAssertionFailed).
  static std::int32_t ByteIndexToVirtualCharIndex(const std::shared_ptr<ota::IOTAEditView>& View,
                                                  std::int32_t LineNumber, std::int32_t ByteIndex);
  static ota::TOTAEditPos VirtualPosToEditPos(const std::shared_ptr<ota::IOTAEditView>& View, std::int32_t LineNumber,
                                              std::int32_t CharIndex);

  static QString GetSelectedText(const std::shared_ptr<ota::IOTAEditView>& View);
  static QString WordAtCurPos(const std::shared_ptr<ota::IOTAEditView>& View);
  std::int32_t GetEditorGutterWidth() const;
  void ShowObjectInspector() const;
  static void UnElideAllBlocks(const std::shared_ptr<ota::IOTAEditView>& View);

  // The editor window. A view without an edit window is an internal error (EAssertionFailed).
  // The edit control ("TEditControl") of View's edit window; null for no view.
  static QWidget* GetViewEditControl(const std::shared_ptr<ota::IOTAEditView>& View);
  QWidget* GetCurEditControl() const;
  // The edit window of the current view; null without a view.
  QWidget* GetEditorWindow() const;
  // The window's pop-up menu "EditorLocalMenu"; null when it has none.
  static QMenu* GetEditorPopupMenu(QWidget* EditWindow);
  // What the window's "EditorPanel" shows last.
  static TEditorWindowControlKind GetActiveEditorWindowControl(QWidget* EditorWindow);
  // True when the focused widget, or one of its parents, is an edit control inside
  // "EditorPanel".
  static bool IsEditorFocused();
  // Focuses View's edit control when it can take the focus.
  static void FocusEditorView(const std::shared_ptr<ota::IOTAEditView>& View);
  // Below the caret by one text line and 2 pixels right, clamped to the edit control, in
  // screen coordinates; False when the control is missing or unfocused or has no caret.
  static bool GetCursorScreenPosition(const std::shared_ptr<ota::IOTAEditView>& View, QPoint& P);
  // Clicks the current edit control's "SyncButton"; raises EKvToolsException "Cannot editor
  // Sync Edit command." when there is none.
  void StartSyncEdit() const;

  // Actions and images handed to the IDE.
  // Adds the list's images to the IDE's image list under "KyxQuillion." + the list's name;
  // the index of the first one added, 0 (nothing added) for no list or an empty one.
  std::int32_t MoveImagesToIDE(TCustomImageList* ImageList) const;
  // Moves the list's images to the IDE, gives the list the IDE's image list and adds every
  // action to the IDE's action list; the image offset of MoveImagesToIDE.
  std::int32_t MoveActionsToIDE(TActionList* ActionList);

private:
  void ApplyThemeMessage(TObject* Sender, TMessageBase& M);
  void RegisterFormMessage(TObject* Sender, TMessageBase& M);

  bool FApplyThemeSubscribed = false;
  bool FRegisterFormSubscribed = false;
  std::unique_ptr<TImageList> FIDEImageList;
};

// The tab width of a tab stops text: the first stop's number (leading blanks dropped, digits up
// to the first non-digit) minus one when it is 2 or more, else BlockIndent.
std::int32_t TabWidthFromTabStops(const QString& TabStops, std::int32_t BlockIndent);

// The utility object, made on first use.
TToolsAPIUtils& ToolsAPIUtils();

// Start-up and shut-down of the unit: the start-up sets the IDE version the add-in runs in (the
// one the library was built for), the shut-down frees the utility object.
void OTAUtilsStartUp(TDelphiIDEVersion IDEVersion = HighBDSIDE);
void OTAUtilsShutDown();

}  // namespace kyx
