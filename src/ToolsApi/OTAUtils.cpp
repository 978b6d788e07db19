/*
 * Wraps the Delphi IDE's Open Tools API for the add-in: theming notifiers, a host for dockable
 * windows, and one shared object that reads and edits buffers, converts columns and finds the
 * IDE's editor widgets. The theme notifier registers a forwarder with the IDE; the dock host and
 * the shared object build on it and restyle when the theme changes. The dock host follows a frame
 * from creation through a queued set-up to its destruction. Editor text travels as UTF-8 bytes
 * with 32-bit offsets and becomes a QString at the edge. ToolsAPIUtils() makes the shared object
 * on first use, and OTAUtilsShutDown() destroys it.
 */
#include "ToolsApi/OTAUtils.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/KvStrUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <string>

namespace kyx {

using namespace ota;

namespace {

// The size of one read from an editor reader.
constexpr std::int32_t ReadChunk = 0x7C00;
// Doubles as "up to the end of the buffer" in reads and deletions, and as the highest offset that
// can be passed to the 32-bit reader calls.
constexpr std::int32_t MaxPos = std::numeric_limits<std::int32_t>::max();

// Filled by ToolsAPIUtils() after a complete Init and emptied by OTAUtilsShutDown(); references
// handed out before the shutdown dangle after it.
std::unique_ptr<TToolsAPIUtils> GToolsAPIUtils;

// The byte length of the UTF-8 sequence that starts with Lead.
int Utf8Length(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  if ((Lead & 0xE0) == 0xC0) return 2;
  if ((Lead & 0xF0) == 0xE0) return 3;
  if ((Lead & 0xF8) == 0xF0) return 4;
  // A continuation byte or an invalid lead counts as one byte, so a walk over damaged text still
  // moves forward and ends.
  return 1;
}

// The raw bytes of 0-based line LineNumber of View's buffer without its line break.
QByteArray RawLine(const std::shared_ptr<IOTAEditView>& View, std::int32_t LineNumber) {
  // The range reaches to the start of the next line, so it includes the break that the loop below
  // strips. A line outside the buffer gives an empty array.
  QByteArray Line = TToolsAPIUtils::GetRawEditorLines(View->Buffer(), LineNumber, LineNumber);
  while (!Line.isEmpty() && (Line.endsWith('\n') || Line.endsWith('\r'))) Line.chop(1);
  return Line;
}

}  // namespace

// --- TNotifierPersistent ---

void* TNotifierPersistent::QueryInterface(const char* Id) {
  // A void* carries no type, so the cast to the interface has to happen here, where the compiler
  // can still adjust the address to that base.
  if (SameInterfaceId(Id, IOTANotifier::IID) || SameInterfaceId(Id, IInterface::IID))
    return static_cast<IOTANotifier*>(this);
  return nullptr;
}

// Results of IDEService are tested for null where this code uses them, while those of
// IDEServiceCast are used directly, so swapping one for the other changes what the callers must
// handle.
std::shared_ptr<INTAServices> TNotifierPersistent::GetNTAServices() { return IDEServiceCast<INTAServices>(); }

std::shared_ptr<IOTAServices> TNotifierPersistent::GetOTAServices() { return IDEServiceCast<IOTAServices>(); }

// --- TThemeNotifierPersistent ---

// What the IDE holds of a theming notifier: it passes the calls on while the notifier lives.
class TThemeNotifierPersistent::TThemingForwarder final : public INTAIDEThemingServicesNotifier {
public:
  explicit TThemingForwarder(TThemeNotifierPersistent* Owner) : FOwner(Owner) {}
  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, INTAIDEThemingServicesNotifier::IID) || SameInterfaceId(Id, IOTANotifier::IID) ||
        SameInterfaceId(Id, IInterface::IID))
      return static_cast<INTAIDEThemingServicesNotifier*>(this);
    return nullptr;
  }
  void AfterSave() override {
    if (FOwner) FOwner->AfterSave();
  }
  void BeforeSave() override {
    if (FOwner) FOwner->BeforeSave();
  }
  void Destroyed() override {
    if (FOwner) FOwner->Destroyed();
  }
  void Modified() override {
    if (FOwner) FOwner->Modified();
  }
  void ChangingTheme() override {
    if (FOwner) FOwner->ChangingTheme();
  }
  void ChangedTheme() override {
    if (FOwner) FOwner->ChangedTheme();
  }

  // Not owning. The owner's destructor sets it to null, and from then on each forwarded call does
  // nothing, however long the IDE keeps the forwarder.
  TThemeNotifierPersistent* FOwner;
};

TThemeNotifierPersistent::~TThemeNotifierPersistent() {
  // Unregistering comes first so that the IDE stops calling. The forwarder is then cut off as
  // well, because the IDE may still hold a shared pointer to it after this object is gone.
  UnregisterTheming();
  if (FForwarder) FForwarder->FOwner = nullptr;
}

void* TThemeNotifierPersistent::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, INTAIDEThemingServicesNotifier::IID))
    return static_cast<INTAIDEThemingServicesNotifier*>(this);
  return TNotifierPersistent::QueryInterface(Id);
}

std::shared_ptr<IOTAIDEThemingServices> TThemeNotifierPersistent::GetThemingServices() {
  return IDEService<IOTAIDEThemingServices>();
}

// Registers at most once: an ID other than 0 means the notifier is already in place. Without a
// theming service nothing changes, so a later call can try again.
void TThemeNotifierPersistent::RegisterTheming() {
  if (FThemingID != 0) return;
  const auto Services = GetThemingServices();
  if (!Services) return;
  if (!FForwarder) FForwarder = std::make_shared<TThemingForwarder>(this);
  // A negative result counts as not registered: -1 becomes 0, which leaves the way open for
  // another attempt.
  FThemingID = std::max(0, Services->AddNotifier(FForwarder));
  // Held weakly, as the lock() in UnregisterTheming shows: the notifier can be removed from the
  // very service that took it, without keeping that service alive.
  if (FThemingID > 0) FThemingServices = Services;
}

// Can be called repeatedly; a second call finds the ID at 0 and returns. That matters because the
// destructor of TToolsAPIUtils calls it and the base destructor calls it again.
void TThemeNotifierPersistent::UnregisterTheming() {
  if (FThemingID <= 0) return;
  auto Services = FThemingServices.lock();
  if (!Services) Services = GetThemingServices();
  if (!Services) return;
  const std::int32_t Old = FThemingID;
  // The state is cleared before the service is called, so a nested call or an exception from
  // RemoveNotifier cannot lead to a second removal of the same ID.
  FThemingID = 0;
  FThemingServices.reset();
  Services->RemoveNotifier(Old);
}

// --- TComponentNexus ---

TComponentNexus::TComponentNexus(QObject* AOwner) : QObject(AOwner) {}

// QObject would cut the connection too, but only after the members here, OnFrameDestroyed among
// them, are gone.
TComponentNexus::~TComponentNexus() { QObject::disconnect(FWatch); }

// Watches one object at a time; null just ends the watch. Setting the same object again returns
// early, which keeps the existing connection as the single one.
void TComponentNexus::SetTarget(QObject* Value) {
  if (Value == FTarget) return;
  QObject::disconnect(FWatch);
  FTarget = Value;
  if (FTarget != nullptr)
    FWatch = connect(FTarget, &QObject::destroyed, this, [this](QObject* Object) { TargetDestroyed(Object); });
}

// The signal comes from the QObject destructor, so Object is no longer a usable widget; its
// address serves for the comparison and nothing else.
void TComponentNexus::TargetDestroyed(QObject* Object) {
  if (Object != FTarget) return;
  QObject::disconnect(FWatch);
  // Cleared before the callback runs, so a handler may call SetTarget with a new object without
  // having it wiped afterwards.
  FTarget = nullptr;
  if (OnFrameDestroyed) OnFrameDestroyed(this);
}

// --- TCustomDockableFormPersistent ---

TCustomDockableFormPersistent::TCustomDockableFormPersistent() : FNexus(std::make_unique<TComponentNexus>()) {
  // Capturing this is sound because the host owns the nexus and drops it, handler included, in its
  // own destructor.
  FNexus->OnFrameDestroyed = [this](TObject*) { GuardedCall([this] { FrameDestroyed(); }); };
}

TCustomDockableFormPersistent::~TCustomDockableFormPersistent() {
  // A dock form that outlives its host keeps no handler that calls into it.
  RestoreFormHandlers();
  // The nexus is also the context object of the call queued in FrameCreated, so it goes while the
  // rest of the host is still whole.
  FNexus.reset();
}

void* TCustomDockableFormPersistent::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, INTACustomDockableForm::IID)) return static_cast<INTACustomDockableForm*>(this);
  return TThemeNotifierPersistent::QueryInterface(Id);
}

void TCustomDockableFormPersistent::Init() {
  TThemeNotifierPersistent::Init();
  InitDockFormClass();
}

std::shared_ptr<INTACustomDockableForm> TCustomDockableFormPersistent::AsDockableForm() {
  // An aliasing pointer without an owner: the host's owner frees it.
  return std::shared_ptr<INTACustomDockableForm>(std::shared_ptr<void>(), static_cast<INTACustomDockableForm*>(this));
}

// DockFormClass() returns a reference to the stored name, so a name set earlier through
// SetDockFormClass wins and is not derived again.
void TCustomDockableFormPersistent::InitDockFormClass() {
  QString& Known = DockFormClass();
  if (!Known.isEmpty()) return;
  // The IDE's dock forms carry their type name; the class name is its last part.
  const QString TypeName = QLatin1String(DockFormTypeName);
  // Without a dot lastIndexOf gives -1, and mid(0) keeps the whole name.
  SetDockFormClass(TypeName.mid(TypeName.lastIndexOf(QLatin1Char('.')) + 1));
}

void TCustomDockableFormPersistent::SetDockFormClass(const QString& Value) {
  DockFormClass() = Value;
  RegisterDockFormClass();
}

// Does nothing while theming is unavailable or off. ChangedTheme therefore calls it again, which
// makes up for a registration skipped at start.
void TCustomDockableFormPersistent::RegisterDockFormClass() {
  const QString& Known = DockFormClass();
  if (Known.isEmpty()) return;
  const auto Theming = GetThemingServices();
  if (Theming && Theming->IDEThemingEnabled()) Theming->RegisterFormClass(Known);
}

// FormChanged runs on a real change only, and that includes a change to null, so an override has
// to cope with having no form.
void TCustomDockableFormPersistent::SetForm(QWidget* Value) {
  if (Value == FForm) return;
  FForm = Value;
  FormChanged();
}

QWidget* TCustomDockableFormPersistent::GetParentForm(const QWidget* Frame) {
  return Frame != nullptr ? qobject_cast<QWidget*>(FindIDEParent(Frame, QStringLiteral("TDockableForm"))) : nullptr;
}

QWidget* TCustomDockableFormPersistent::GetTabDockHost(const QWidget* Form) {
  if (Form == nullptr) return nullptr;
  return qobject_cast<QWidget*>(FindIDEParent(Form, QStringLiteral("TTabDockHostForm"), QStringLiteral("TEditorDockPanel")));
}

// Finds the form on demand from the frame's parents, because the frame may not sit in its dock
// form yet when it is handed over. FForm turns null when the form is destroyed, and the next call
// then searches again.
bool TCustomDockableFormPersistent::TryGetForm() {
  if (FForm.isNull() && !FFrame.isNull()) SetForm(GetParentForm(FFrame));
  return !FForm.isNull();
}

// Shows the form if one can be found; otherwise creates it, or does nothing when DoCreate is
// false. A form just created gets no ShowForm call from here.
void TCustomDockableFormPersistent::InternalShow(bool DoCreate) {
  if (TryGetForm()) {
    if (auto* Dock = qobject_cast<IKyxDockForm*>(FForm.data())) Dock->ShowForm();
    // A form that sits as a tab of a tab dock host: its tab becomes the visible one.
    if (auto* TabHost = qobject_cast<IKyxTabDockHost*>(GetTabDockHost(FForm))) TabHost->ShowDockClient(FForm);
  } else if (DoCreate) {
    CreateDockableForm();
  }
}

void TCustomDockableFormPersistent::CreateDockableForm() {
  InitDockFormClass();
  QWidget* Made = GetNTAServices()->CreateDockableForm(AsDockableForm());
  // The IDE can hand over the frame through FrameCreated while it makes the form, and FrameCreated
  // clears FForm. Storing the form after the call keeps it from being lost.
  SetForm(Made);
  const auto Theming = GetThemingServices();
  if (Made != nullptr && Theming && Theming->IDEThemingEnabled()) Theming->ApplyTheme(Made);
}

// Takes over a new frame, or lets go of the old one when AFrame is null. The form is dropped too,
// since the new frame may sit in another one, and TryGetForm looks it up again during the queued
// set-up.
void TCustomDockableFormPersistent::FrameCreated(QWidget* AFrame) {
  SetForm(nullptr);
  FFrame = AFrame;
  FNexus->SetTarget(AFrame);
  // A set-up still queued for an earlier frame is void from now on.
  FPendingInitFrame = 0;
  if (AFrame == nullptr) return;
  // Not inside the IDE's call: on a later turn, and not at all once the host is gone. It runs
  // once, for this frame only: the IDE may replace the frame before the turn comes (a desktop
  // load does) or destroy it.
  const std::uint64_t Ticket = ++FLastInitFrameTicket;
  FPendingInitFrame = Ticket;
  // A raw pointer could match a new widget made at the same address; this one turns null when its
  // frame is destroyed.
  const QPointer<QWidget> Frame = AFrame;
  QueueGuardedCall(FNexus.get(), [this, Ticket, Frame] {
    // Say frame A gets ticket 1 and frame B replaces it with ticket 2 before the turn comes. The
    // call for A finds 2 pending and returns; the call for B matches and runs.
    if (Ticket != FPendingInitFrame || Frame.isNull() || Frame != FFrame) return;
    // Cleared before the set-up, so a FrameCreated call made from within InitFrame can store a new
    // ticket that is not overwritten here.
    FPendingInitFrame = 0;
    InitFrame();
  });
}

// The form is looked up first because the next two steps need it: one hooks its handlers, the
// other applies the theme to it. Both cope with a form that was not found.
void TCustomDockableFormPersistent::InitFrame() {
  TryGetForm();
  InternalInitFrame();
  ApplyStyle();
}

// Wraps the dock form's show, hide and activate handlers in ones that also call this host. The
// form's own handlers are kept in the FOrg fields, so they still run and can be put back later.
void TCustomDockableFormPersistent::InternalInitFrame() {
  auto* Dock = qobject_cast<IKyxDockForm*>(FForm.data());
  if (Dock == nullptr || FHookedForm == FForm) return;
  // There is room for one set of saved handlers, so a form hooked earlier gets its own back before
  // the fields are overwritten.
  RestoreFormHandlers();
  FHookedForm = FForm;
  FOrgFormShow = Dock->OnShow();
  FOrgFormHide = Dock->OnHide();
  FOrgFormActivate = Dock->OnActivate();
  Dock->SetOnShow([this](QObject* Sender) {
    if (FOrgFormShow) FOrgFormShow(Sender);
    InternalFormShow();
  });
  // On hiding, the host's step runs before the form's own handler; on showing and activating it
  // runs after. Hiding thus mirrors showing.
  Dock->SetOnHide([this](QObject* Sender) {
    InternalFormHide();
    if (FOrgFormHide) FOrgFormHide(Sender);
  });
  // The form's activation (its tab made the current one) is the window's activation step.
  Dock->SetOnActivate([this](QObject* Sender) {
    if (FOrgFormActivate) FOrgFormActivate(Sender);
    InternalFormActivate();
  });
}

// Undoes InternalInitFrame. It may run more than once: after the first call FHookedForm is null,
// and a second call finds nothing to restore.
void TCustomDockableFormPersistent::RestoreFormHandlers() {
  // A form being destroyed answers no interface any more; its handlers go with it.
  if (auto* Dock = qobject_cast<IKyxDockForm*>(FHookedForm.data())) {
    Dock->SetOnShow(std::move(FOrgFormShow));
    Dock->SetOnHide(std::move(FOrgFormHide));
    Dock->SetOnActivate(std::move(FOrgFormActivate));
  }
  FHookedForm = nullptr;
  // Reset explicitly, because a moved-from function object has an unspecified state, and nothing
  // was moved at all if the form was already gone.
  FOrgFormShow = nullptr;
  FOrgFormHide = nullptr;
  FOrgFormActivate = nullptr;
}

void TCustomDockableFormPersistent::InternalFinitFrame() { RestoreFormHandlers(); }

// Reached through the nexus when the frame is destroyed. The pending ticket is voided first, then
// the handlers go back to the form, and only then are form and frame let go.
void TCustomDockableFormPersistent::FrameDestroyed() {
  FPendingInitFrame = 0;
  InternalFinitFrame();
  SetForm(nullptr);
  FFrame = nullptr;
}

void TCustomDockableFormPersistent::ApplyStyle() {
  const auto Theming = GetThemingServices();
  if (!Theming || !Theming->IDEThemingEnabled()) return;
  if (!FForm.isNull()) Theming->ApplyTheme(FForm);
  if (!FFrame.isNull()) Theming->ApplyTheme(FFrame);
}

void TCustomDockableFormPersistent::ChangedTheme() {
  TThemeNotifierPersistent::ChangedTheme();
  RegisterDockFormClass();
  ApplyStyle();
}

// --- TToolsAPIUtils: life and theming ---

TToolsAPIUtils::TToolsAPIUtils() = default;

// Each flag is set right after its own subscription, so if a later step throws, the destructor
// undoes just the subscriptions that were made.
void TToolsAPIUtils::Init() {
  TThemeNotifierPersistent::Init();
  UpdateCurrentStyle();
  TMessageManager& Manager = TMessageManager::DefaultManager();
  Manager.SubscribeToMessage(typeid(TApplyThemeMessage), this, &TToolsAPIUtils::ApplyThemeMessage);
  FApplyThemeSubscribed = true;
  Manager.SubscribeToMessage(typeid(TRegisterFormMessage), this, &TToolsAPIUtils::RegisterFormMessage);
  FRegisterFormSubscribed = true;
}

TToolsAPIUtils::~TToolsAPIUtils() {
  TMessageManager& Manager = TMessageManager::DefaultManager();
  if (FRegisterFormSubscribed)
    Manager.Unsubscribe(typeid(TRegisterFormMessage), this, &TToolsAPIUtils::RegisterFormMessage);
  if (FApplyThemeSubscribed) Manager.Unsubscribe(typeid(TApplyThemeMessage), this, &TToolsAPIUtils::ApplyThemeMessage);
  // Done here and not left to the base destructor, so that the IDE can no longer report a theme
  // change once this class's own part is being torn down.
  UnregisterTheming();
}

void TToolsAPIUtils::ChangedTheme() { UpdateCurrentStyle(); }

// With theming unavailable or switched off, the style set last stays in force.
void TToolsAPIUtils::UpdateCurrentStyle() {
  const auto Theming = GetThemingServices();
  // The add-in draws with its own instance of the style of the IDE's active theme (light or
  // dark), and the application's outlines show on a dark palette.
  if (Theming && Theming->IDEThemingEnabled()) {
    const TCustomStyleServices* Style = IDEStyleServicesOfTheme(Theming->ActiveThemeName());
    TKyxStyle::SetCurrentStyle(Style);
    FollowIDEStyleInApplication(true, Style);
  }
}

void TToolsAPIUtils::ApplyTheme(QObject* Component) const {
  if (Component == nullptr) return;
  const auto Theming = GetThemingServices();
  if (Theming && Theming->IDEThemingEnabled()) Theming->ApplyTheme(Component);
}

void TToolsAPIUtils::RegisterFormClass(TCustomFormClass FormClass) const {
  const auto Theming = GetThemingServices();
  if (!FormClass || !Theming || !Theming->IDEThemingEnabled()) return;
  // The IDE knows a form class by its name, without this program's namespace.
  QString Name = QString::fromLatin1(FormClass->className());
  // "kyx::TSomeForm" becomes "TSomeForm": the last colon is at index 4, so the name starts at 5.
  // Without a colon the index is -1 and the whole name stays.
  Name = Name.mid(Name.lastIndexOf(QLatin1Char(':')) + 1);
  Theming->RegisterFormClass(Name);
}

// The cast is unchecked. It relies on Init subscribing this handler for TApplyThemeMessage alone.
void TToolsAPIUtils::ApplyThemeMessage(TObject*, TMessageBase& M) {
  ApplyTheme(static_cast<TApplyThemeMessage&>(M).Value());
}

// As with ApplyThemeMessage, the unchecked cast holds because of the type given in the
// subscription.
void TToolsAPIUtils::RegisterFormMessage(TObject*, TMessageBase& M) {
  RegisterFormClass(static_cast<TRegisterFormMessage&>(M).Value());
}

// If Init throws, the shared pointer stays empty, so the exception reaches the caller and the next
// call starts afresh.
TToolsAPIUtils& ToolsAPIUtils() {
  // Made here rather than through Create: the object becomes the singleton only once Init
  // went through.
  if (!GToolsAPIUtils) {
    auto Made = std::make_unique<TToolsAPIUtils>();
    Made->Init();  // raising: Made's destructor undoes what Init did
    GToolsAPIUtils = std::move(Made);
  }
  return *GToolsAPIUtils;
}

void OTAUtilsStartUp(TDelphiIDEVersion IDEVersion) { SetLocalDelphiIDEVersion(IDEVersion); }

void OTAUtilsShutDown() {
  // The shared object goes first: its destructor unregisters the theming notifier, so no theme
  // change can switch the style following on again after the next line has stopped it.
  GToolsAPIUtils.reset();
  StopFollowingIDEStyle();
}

// --- services and projects ---

std::shared_ptr<IOTAModuleServices> TToolsAPIUtils::GetModuleServices() const {
  return IDEServiceCast<IOTAModuleServices>();
}

std::shared_ptr<IOTAEditorServices> TToolsAPIUtils::GetEditorServices() const {
  return IDEServiceCast<IOTAEditorServices>();
}

std::shared_ptr<IOTAActionServices> TToolsAPIUtils::GetActionServices() const {
  return IDEServiceCast<IOTAActionServices>();
}

std::shared_ptr<IOTAProjectFileStorage> TToolsAPIUtils::GetOTAProjectFileStorage() const {
  return IDEService<IOTAProjectFileStorage>();
}

std::shared_ptr<INTAActionList> TToolsAPIUtils::GetIDEActionList() const { return GetNTAServices()->ActionList(); }

// Returns this object's own copy of the IDE's image list, brought up to date on each call. The
// caller must not delete it. The order is kept, so an index into the IDE's list is valid in the
// copy as well.
TCustomImageList* TToolsAPIUtils::GetIDEImageList() {
  if (!FIDEImageList) FIDEImageList = std::make_unique<TImageList>();
  const auto Images = GetNTAServices()->ImageList();
  const std::int32_t Count = Images ? Images->ImageCount() : 0;
  // The IDE's list only grows; should it be shorter, the copy is made anew.
  if (Count < FIDEImageList->Count()) FIDEImageList->Clear();
  // Starts at the copy's size, so only new images are converted: with 120 in the copy and 125 in
  // the IDE, indexes 120 to 124 are added.
  for (std::int32_t I = FIDEImageList->Count(); I < Count; ++I)
    FIDEImageList->Add(QIcon(QPixmap::fromImage(Images->Image(I))));
  return FIDEImageList.get();
}

std::shared_ptr<IOTAProjectGroup> TToolsAPIUtils::GetProjectGroup() const {
  const auto Modules = IDEService<IOTAModuleServices>();
  return Modules ? Modules->MainProjectGroup() : nullptr;
}

std::shared_ptr<IOTAProject> TToolsAPIUtils::GetActiveProject() const {
  const auto Group = GetProjectGroup();
  return Group ? Group->ActiveProject() : nullptr;
}

QString TToolsAPIUtils::GetActiveProjectName() const {
  const auto Project = GetActiveProject();
  return Project ? Project->FileName() : QString();
}

QString TToolsAPIUtils::ProjectSourceName(const std::shared_ptr<IOTAProject>& Project) {
  if (!Project) return {};
  const QString Extension = Project->ApplicationType() == QStringLiteral("Package") ? QStringLiteral(".dpk")
                                                                                    : QStringLiteral(".dpr");
  // App.dproj becomes App.dpr, or App.dpk when the application type is "Package".
  return ChangeFileExt(Project->FileName(), Extension);
}

QString TToolsAPIUtils::GetActiveProjectSourceName() const { return ProjectSourceName(GetActiveProject()); }

QString TToolsAPIUtils::GetProjectSearchPath(const std::shared_ptr<IOTAProject>& Project) {
  if (!Project) return {};
  const auto Configuration = Project->ActiveConfiguration();
  // The true asks for inherited values too, so paths set in a parent configuration are part of the
  // result.
  return Configuration ? Configuration->GetValue(QStringLiteral("DCC_UnitSearchPath"), true) : QString();
}

// Falls back to Win32 without an active project, so that macros and library paths can still be
// resolved.
QString TToolsAPIUtils::CurrentPlatform() const {
  const auto Project = GetActiveProject();
  return Project ? Project->CurrentPlatform() : QStringLiteral("Win32");
}

// The IDE expands its own macros first; a %Platform% left over is then replaced in any letter
// case. With no active project "%platform%\Release" becomes "Win32\Release".
QString TToolsAPIUtils::ExpandRootMacro(const QString& Value) const {
  QString Result = GetOTAServices()->ExpandRootMacro(Value);
  return Result.replace(QStringLiteral("%Platform%"), CurrentPlatform(), Qt::CaseInsensitive);
}

// Follows the platform of the active project, so the result can change between calls. If no IDE
// version was set, ideBDS23 is assumed.
QString TToolsAPIUtils::GetLibraryPath() const {
  return ReadDelphiIDELibraryPath(LocalIDEVersion.value_or(ideBDS23), libSearchPath, CurrentPlatform());
}

QString TToolsAPIUtils::GetBrowsingPath() const {
  return ReadDelphiIDELibraryPath(LocalIDEVersion.value_or(ideBDS23), libBrowsingPath, CurrentPlatform());
}

QString TToolsAPIUtils::IDEName() { return DelphiIDEShortName(LocalDelphiIDEVersion()); }

// --- buffers, views, modules ---

std::shared_ptr<IOTAEditBuffer> TToolsAPIUtils::GetCurEditor() const {
  const auto Editors = IDEService<IOTAEditorServices>();
  if (!Editors) return nullptr;
  auto Result = Editors->TopBuffer();
  if (!Result) return nullptr;
  const auto Modules = IDEService<IOTAModuleServices>();
  const auto Current = Modules ? Modules->CurrentModule() : nullptr;
  if (Current) {
    // The top buffer need not belong to the current module. If the top buffer is from Unit1 while
    // Unit2 is current, the editor of Unit2 is returned, which may be null. The comparison uses
    // module names, as the buffer may be a secondary file of its module.
    const auto Own = Modules->FindModule(Result->FileName());
    // A buffer that belongs to no known module is compared by its own file name.
    const QString OwnName = Own ? Own->FileName() : Result->FileName();
    if (!SameText(Current->FileName(), OwnName)) Result = LookupModuleEditor(Current);
  }
  return Result;
}

std::shared_ptr<IOTAEditView> TToolsAPIUtils::GetCurView() const {
  const auto Editor = GetCurEditor();
  return Editor ? Editor->TopView() : nullptr;
}

QString TToolsAPIUtils::GetCurUnitName() const {
  const auto Editor = GetCurEditor();
  return Editor ? Editor->FileName() : QString();
}

// Picks the module's source buffer: the first .pas or .cs one, or else the last text buffer. Files
// .inc, .pas and .txt give the .pas, while .cpp and .h give the .h. Null when no file of the
// module has a text buffer.
std::shared_ptr<IOTAEditBuffer> TToolsAPIUtils::LookupModuleEditor(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return nullptr;
  std::shared_ptr<IOTAEditBuffer> Result;
  const std::int32_t Count = Module->ModuleFileCount();
  for (std::int32_t I = 0; I < Count; ++I) {
    const auto Buffer = Supports<IOTAEditBuffer>(Module->ModuleFileEditors(I));
    if (!Buffer) continue;
    Result = Buffer;
    const QString Extension = ExtractFileExt(Buffer->FileName());
    if (SameText(Extension, QStringLiteral(".pas")) || SameText(Extension, QStringLiteral(".cs"))) break;
  }
  return Result;
}

QString TToolsAPIUtils::ModuleSourceName(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return {};
  const auto Editor = LookupModuleEditor(Module);
  return Editor ? Editor->FileName() : Module->FileName();
}

std::shared_ptr<IOTAFormEditor> TToolsAPIUtils::GetCurFormEditor() const {
  const auto Modules = IDEService<IOTAModuleServices>();
  return GetModuleFormEditor(Modules ? Modules->CurrentModule() : nullptr);
}

std::shared_ptr<IOTAFormEditor> TToolsAPIUtils::GetModuleFormEditor(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return nullptr;
  const std::int32_t Count = Module->ModuleFileCount();
  for (std::int32_t I = 0; I < Count; ++I)
    if (auto Form = Supports<IOTAFormEditor>(Module->ModuleFileEditors(I))) return Form;
  return nullptr;
}

// Searches the buffers that are already open and opens nothing. FileName has to equal the buffer's
// full name apart from letter case.
std::shared_ptr<IOTAEditBuffer> TToolsAPIUtils::GetSourceEditor(const QString& FileName) const {
  const auto Editors = IDEService<IOTAEditorServices>();
  const auto Iterator = Editors ? Editors->GetEditBufferIterator() : nullptr;
  if (!Iterator) return nullptr;
  const std::int32_t Count = Iterator->Count();
  for (std::int32_t I = 0; I < Count; ++I) {
    auto Buffer = Iterator->EditBuffers(I);
    if (Buffer && SameText(Buffer->FileName(), FileName)) return Buffer;
  }
  return nullptr;
}

std::shared_ptr<IOTAEditBuffer> TToolsAPIUtils::OpenSourceEditor(const QString& FileName) const {
  auto Result = GetSourceEditor(FileName);
  // The IDE is asked to open the file only if it exists on disk. The buffer is then searched for
  // again, and the result stays null if none turned up.
  if (!Result && QFileInfo(FileName).isFile()) {
    GetActionServices()->OpenFile(FileName);
    Result = GetSourceEditor(FileName);
  }
  if (Result) {
    Result->Show();
    if (const auto View = Result->TopView()) FocusEditorView(View);
  }
  return Result;
}

// --- reading and writing ---

QString TToolsAPIUtils::EditorBufAsString(const std::shared_ptr<IOTAEditBuffer>& Editor) {
  if (!Editor) return {};
  auto Reader = Editor->CreateReader();
  if (!Reader) return {};
  QByteArray Bytes;
  std::int32_t Position = 0;
  std::int32_t Count = 0;
  do {
    // Growing the array may move it, so data() is fetched anew for each read. A full chunk means
    // there may be more: a text of exactly 31744 bytes takes a second read that returns 0 and ends
    // the loop.
    Bytes.resize(static_cast<qsizetype>(Position) + ReadChunk);
    Count = Reader->GetText(Position, Bytes.data() + Position, ReadChunk);
    // A count outside the chunk would make Position point at bytes that were never filled, or past
    // the array.
    if (Count < 0 || Count > ReadChunk) throw EKvToolsException(QStringLiteral("Unexpected result from editor"));
    Position += Count;
  } while (Count == ReadChunk);
  // Cuts off the unused part of the last chunk.
  Bytes.truncate(Position);
  Reader.reset();
  return DecodeStringFromEditor(Bytes);
}

QByteArray TToolsAPIUtils::GetRawEditorChars(const std::shared_ptr<IOTAEditBuffer>& Editor, std::int32_t StartPos,
                                             std::int32_t EndPos) {
  // The two positions treat -1 differently: as StartPos it is an invalid position and gives an
  // empty result, as EndPos it means reading to the end of the buffer.
  if (!Editor || StartPos == -1) return {};
  auto Reader = Editor->CreateReader();
  if (!Reader) return {};
  // Computed in 64 bits so that the difference and the later sums cannot overflow. An EndPos
  // before StartPos gives a negative rest, and the loop does not run.
  std::int64_t Rest = EndPos == -1 ? MaxPos : static_cast<std::int64_t>(EndPos) - StartPos;
  QByteArray Bytes;
  std::int64_t Position = 0;
  while (Rest > 0) {
    const auto Chunk = static_cast<std::int32_t>(std::min<std::int64_t>(ReadChunk, Rest));
    const std::int64_t At = StartPos + Position;
    // The reader takes a 32-bit offset, so reading stops where the next one would no longer fit.
    if (At > MaxPos) break;
    Bytes.resize(static_cast<qsizetype>(Position + Chunk));
    const std::int32_t Count = Reader->GetText(static_cast<std::int32_t>(At), Bytes.data() + Position, Chunk);
    if (Count < 0 || Count > Chunk)
      throw EKvToolsException(QStringLiteral("Unexpected result from editor%1").arg(Count));
    Position += Count;
    // A short read marks the end of the buffer, an exhausted rest the end of the range. Positions
    // 100 to 40100 give a first read of 31744 bytes and a second of 8256.
    if (Count < Chunk || Rest - Count <= 0) break;
    Rest -= Count;
  }
  Bytes.truncate(static_cast<qsizetype>(Position));
  return Bytes;
}

QByteArray TToolsAPIUtils::GetRawEditorLines(const std::shared_ptr<IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                             std::int32_t EndLine) {
  // Both lines are 0-based and included in the result. The top view is needed to turn lines into
  // byte positions, so a buffer without a view gives nothing.
  if (!Editor || StartLine < 0 || EndLine < 0) return {};
  const auto View = Editor->TopView();
  if (!View) return {};
  const std::int32_t LastRow = Editor->GetLinesInBuffer();
  if (StartLine > LastRow - 1) return {};
  const std::int32_t StartPos = View->CharPosToPos({0, StartLine + 1});
  if (StartPos == -1) return {};
  std::int32_t EndPos = MaxPos;
  if (EndLine < LastRow - 1) EndPos = View->CharPosToPos({0, EndLine + 2});
  return GetRawEditorChars(Editor, StartPos, EndPos);
}

QString TToolsAPIUtils::GetEditorLines(const std::shared_ptr<IOTAEditBuffer>& Editor, std::int32_t StartLine,
                                       std::int32_t EndLine) {
  return DecodeStringFromEditor(GetRawEditorLines(Editor, StartLine, EndLine));
}

void TToolsAPIUtils::StringToEditor(const std::shared_ptr<IOTAEditBuffer>& Editor, const QString& Value) {
  if (!Editor) return;
  auto Writer = Editor->CreateUndoableWriter();
  if (!Writer) return;
  // The writer starts at the beginning of the buffer, so this removes the whole old text.
  Writer->DeleteTo(MaxPos);
  QStringView Text(Value);
  // Drops one final CRLF and no more: "a\r\n\r\n" is written as "a\r\n", and a lone "\n" at the
  // end stays.
  if (Text.endsWith(QStringLiteral("\r\n"))) Text.chop(2);
  // The encoded bytes are a temporary that lives until Insert returns, so the pointer is valid for
  // the call.
  Writer->Insert(EncodeStringForEditor(Text.toString()).constData());
}

QByteArray TToolsAPIUtils::EncodeStringForEditor(const QString& Value) { return Value.toUtf8(); }

QString TToolsAPIUtils::DecodeStringFromEditor(const QByteArray& Value) { return QString::fromUtf8(Value); }

void TToolsAPIUtils::CheckEditorLineBreaks(const std::shared_ptr<IOTAEditBuffer>& Editor) {
  if (!Editor) return;
  const QString Text = EditorBufAsString(Editor);
  if (!TextContainsBadLinebreaks(Text)) return;
  // The writer counts bytes, not UTF-16 units, so the breaks are located in the encoded text.
  const QByteArray Bytes = EncodeStringForEditor(Text);
  {
    // The scope ends the writer's life before the buffer is marked as modified.
    auto Writer = Editor->CreateUndoableWriter();
    if (!Writer) return;
    // Only the missing half of each break is inserted: everything else stays as it is.
    for (qsizetype I = 0; I < Bytes.size(); ++I) {
      // Positions given to CopyTo refer to the old text, so earlier insertions do not shift them.
      // In "a\nb\rc" the "\n" at 1 gives CopyTo(1) and a "\r", the "\r" at 3 gives CopyTo(4) and a
      // "\n"; the result is "a\r\nb\r\nc".
      if (Bytes[I] == '\r') {
        if (I + 1 < Bytes.size() && Bytes[I + 1] == '\n') {
          // Steps over the second half of a complete break, which would otherwise be taken for a
          // lone "\n".
          ++I;
          continue;
        }
        Writer->CopyTo(static_cast<std::int32_t>(I + 1));
        Writer->Insert("\n");
      } else if (Bytes[I] == '\n') {
        Writer->CopyTo(static_cast<std::int32_t>(I));
        Writer->Insert("\r");
      }
    }
  }
  Editor->MarkModified();
}

// Returns 0 when there is no buffer or its date is not valid, so callers can take 0 as "unknown".
std::int32_t TToolsAPIUtils::GetEditorTimeStamp(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  if (!Buffer) return 0;
  const QDateTime Date = Buffer->GetCurrentDate();
  if (!Date.isValid()) return 0;
  return DateTimeToFileDate(Date.toSecsSinceEpoch());
}

// Reads the first tab stop as a 1-based column: "9 17" gives 8 and "5" gives 4. An empty text, a
// stop below 2 or a number too large for an int gives BlockIndent.
std::int32_t TabWidthFromTabStops(const QString& TabStops, std::int32_t BlockIndent) {
  const QString Stops = TabStops.trimmed();
  qsizetype End = 0;
  while (End < Stops.size() && Stops[End] >= QLatin1Char('0') && Stops[End] <= QLatin1Char('9')) ++End;
  bool Ok = false;
  const int Value = Stops.left(End).toInt(&Ok);
  return Ok && Value >= 2 ? Value - 1 : BlockIndent;
}

std::int32_t TToolsAPIUtils::GetTabWidth(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Options = Buffer ? Buffer->BufferOptions() : nullptr;
  if (!Options) return 0;
  return TabWidthFromTabStops(Options->TabStops(), Options->BlockIndent());
}

// --- column conversions ---

std::int32_t TToolsAPIUtils::ByteIndexToVirtualCharIndex(const std::shared_ptr<IOTAEditView>& View,
                                                         std::int32_t LineNumber, std::int32_t ByteIndex) {
  KYX_ASSERT(View != nullptr, "ByteIndexToVirtualCharIndex without a view");
  // A tab already counts as one character in the walk, so just the remaining columns of its width
  // are added.
  const std::int32_t TabExtra = GetTabWidth(View->Buffer()) - 1;
  const QByteArray Line = RawLine(View, LineNumber);
  std::int32_t Count = 0;
  std::int32_t Delta = 0;
  bool Leading = true;
  bool TabSeen = false;
  bool MultiByte = false;
  // Walks whole characters up to ByteIndex, counting UTF-16 units. An index inside a multi-byte
  // character takes in all of it, and one past the end of the line stops at the end.
  for (qsizetype Offset = 0; Offset < Line.size() && Offset < ByteIndex;) {
    const int Length = Utf8Length(static_cast<unsigned char>(Line[Offset]));
    // Tabs are widened only at the very start of the line; any other character, a space included,
    // ends that run.
    if (Line[Offset] == '\t' && Leading) {
      Delta += TabExtra;
      TabSeen = true;
    } else {
      Leading = false;
    }
    if (Length > 1) MultiByte = true;
    // A character outside the basic plane takes two UTF-16 units.
    Count += Length == 4 ? 2 : 1;
    Offset += Length;
  }
  // With a tab width of 4, "\täb" and ByteIndex 3 give Count 2 and Delta 3, so 5, the column of
  // "b". A line with leading tabs but no multi-byte character up to ByteIndex is left to the
  // view's own conversion.
  if (MultiByte || !TabSeen) return Count + Delta;
  TOTAEditPos EditPos;
  View->ConvertCharToEdit({Count, LineNumber + 1}, EditPos);
  // Edit columns start at 1, the result at 0.
  return EditPos.Col - 1;
}

TOTAEditPos TToolsAPIUtils::VirtualPosToEditPos(const std::shared_ptr<IOTAEditView>& View, std::int32_t LineNumber,
                                                std::int32_t CharIndex) {
  TOTAEditPos Result;
  Result.Line = std::max(0, LineNumber) + 1;
  Result.Col = std::max(0, CharIndex) + 1;
  KYX_ASSERT(View != nullptr, "VirtualPosToEditPos without a view");
  const std::int32_t TabExtra = GetTabWidth(View->Buffer()) - 1;
  const QByteArray Line = RawLine(View, LineNumber);
  std::int32_t Walked = 0;
  std::int32_t Delta = 0;
  qsizetype Offset = 0;
  bool Leading = true;
  bool MultiByte = false;
  // Goes on until the virtual column is reached or the line ends, with leading tabs widened as in
  // ByteIndexToVirtualCharIndex.
  while (Offset < Line.size() && Walked + Delta < CharIndex) {
    const int Length = Utf8Length(static_cast<unsigned char>(Line[Offset]));
    if (Line[Offset] == '\t' && Leading)
      Delta += TabExtra;
    else
      Leading = false;
    if (Length > 1) MultiByte = true;
    Offset += Length;
    ++Walked;
  }
  // Here the column counts bytes. With a tab width of 4, "\täb" and CharIndex 5 stop at Offset 3
  // with Delta 3, which gives column 7, as "ä" takes two. Without multi-byte characters the preset
  // CharIndex + 1 already fits.
  if (MultiByte) Result.Col = static_cast<std::int32_t>(Offset) + 1 + Delta;
  return Result;
}

// --- view helpers ---

QString TToolsAPIUtils::GetSelectedText(const std::shared_ptr<IOTAEditView>& View) {
  if (!View) return {};
  QString Result;
  const auto Block = View->Block();
  if (Block && Block->IsValid()) Result = Block->Text();
  // Covers a missing, an invalid and an empty selection alike: the word at the cursor takes its
  // place.
  if (Result.isEmpty()) Result = WordAtCurPos(View);
  return Result;
}

QString TToolsAPIUtils::WordAtCurPos(const std::shared_ptr<IOTAEditView>& View) {
  if (!View) return {};
  TOTACharPos CharPos;
  if (!View->ConvertEditToChar(View->CursorPos(), CharPos)) return {};
  QString Line = GetEditorLines(View->Buffer(), CharPos.Line - 1, CharPos.Line - 1);
  while (Line.endsWith(QLatin1Char('\n')) || Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
  // Turns the 0-based index into a 1-based position and limits it to the line. In "foo" with the
  // cursor at index 10 the position is 3, the last character.
  int Pos = std::min<int>(static_cast<int>(Line.size()), CharPos.CharIndex + 1);
  QString Ident;
  if (!ExtractIdentAtPos(Line, Pos, Ident)) return {};
  return Ident;
}

std::int32_t TToolsAPIUtils::GetEditorGutterWidth() const {
  const auto Services = IDEService<IOTAServices>();
  const auto Options = Services ? Services->GetEnvironmentOptions() : nullptr;
  if (!Options) return 0;
  // A hidden gutter takes no room, whatever width is set in the options.
  if (Options->GetOptionValue(QStringLiteral("VisibleGutter")).toInt() == 0) return 0;
  return Options->GetOptionValue(QStringLiteral("GutterWidth")).toInt();
}

void TToolsAPIUtils::ShowObjectInspector() const {
  const auto Actions = Supports<IOTAEditActions>(GetCurView());
  if (Actions) Actions->ShowObjectInspector();
}

void TToolsAPIUtils::UnElideAllBlocks(const std::shared_ptr<IOTAEditView>& View) {
  const auto Actions = Supports<IOTAElideActions>(View);
  if (Actions) Actions->UnElideAllBlocks();
}

// --- the editor window ---

namespace {

// The edit window ("TEditWindow") of View, also one docked inside another window; an internal
// error when the IDE shows View in none.
QWidget* EditWindowOfView(const std::shared_ptr<IOTAEditView>& View) {
  const auto Windows = IDEService<INTAEditWindowServices>();
  QWidget* Window = Windows ? Windows->EditWindowOf(View) : nullptr;
  KYX_ASSERT(Window != nullptr, "a view without an edit window");
  return Window;
}

// Whether Widget is an edit control: a widget of the IDE class "TEditControl".
bool IsEditControl(const QObject* Object) {
  return Object != nullptr && Object->isWidgetType() && InheritsIDEClass(Object, QStringLiteral("TEditControl"));
}

}  // namespace

// Returns null for a null View or a window without an edit control. A view that has no window
// raises an internal error instead, through EditWindowOfView.
QWidget* TToolsAPIUtils::GetViewEditControl(const std::shared_ptr<IOTAEditView>& View) {
  if (!View) return nullptr;
  QWidget* Form = EditWindowOfView(View);
  for (QWidget* Child : Form->findChildren<QWidget*>())
    if (IsEditControl(Child)) return Child;
  return nullptr;
}

QWidget* TToolsAPIUtils::GetCurEditControl() const { return GetViewEditControl(GetCurView()); }

QWidget* TToolsAPIUtils::GetEditorWindow() const {
  const auto View = GetCurView();
  return View ? EditWindowOfView(View) : nullptr;
}

QMenu* TToolsAPIUtils::GetEditorPopupMenu(QWidget* EditWindow) {
  if (EditWindow == nullptr) return nullptr;
  // The menu is known by its object name, and the cast turns an object of another type into null.
  return qobject_cast<QMenu*>(EditWindow->findChild<QObject*>(QStringLiteral("EditorLocalMenu")));
}

TEditorWindowControlKind TToolsAPIUtils::GetActiveEditorWindowControl(QWidget* EditorWindow) {
  if (EditorWindow == nullptr) return ewcOther;
  const auto* Panel = EditorWindow->findChild<QWidget*>(QStringLiteral("EditorPanel"));
  if (Panel == nullptr) return ewcOther;
  // Qt moves a raised widget to the end of its parent's children, so the last widget child is the
  // one on top, that is, the visible page of the panel.
  const QWidget* Last = nullptr;
  for (const QObject* Child : Panel->children())
    if (Child->isWidgetType()) Last = static_cast<const QWidget*>(Child);
  if (Last == nullptr) return ewcOther;
  const QStringList Classes = IDEClassNames(Last);
  // Only the first reported class name is compared with the table; a name that is not listed there
  // gives ewcOther.
  const QString ClassName = Classes.isEmpty() ? QString() : Classes.front();
  static const struct {
    const char* ClassName;
    TEditorWindowControlKind Kind;
  } Kinds[] = {{"TEditControl", ewcCodeEditor},
               {"TEditorFormDesigner", ewcFormDesigner},
               {"TWelcomePageFrame", ewcWelcomePage},
               {"TFileHistoryFrame", ewcHistory},
               {"TDisassemblyView", ewcCPUView}};
  for (const auto& Entry : Kinds)
    if (SameText(ClassName, QString::fromLatin1(Entry.ClassName))) return Entry.Kind;
  return ewcOther;
}

bool TToolsAPIUtils::IsEditorFocused() {
  // The focus may sit in a child of the edit control, hence the walk upwards. The control must
  // also lie inside "EditorPanel", so that edit controls used elsewhere in the IDE do not count.
  for (const QWidget* Widget = QApplication::focusWidget(); Widget != nullptr; Widget = Widget->parentWidget()) {
    if (!IsEditControl(Widget)) continue;
    for (const QWidget* Parent = Widget->parentWidget(); Parent != nullptr; Parent = Parent->parentWidget())
      if (SameText(Parent->objectName(), QStringLiteral("EditorPanel"))) return true;
  }
  return false;
}

void TToolsAPIUtils::FocusEditorView(const std::shared_ptr<IOTAEditView>& View) {
  QWidget* Control = GetViewEditControl(View);
  // A control that cannot take the focus ends the call here, before its window is brought forward
  // for nothing.
  if (Control == nullptr || !Control->isEnabled() || Control->focusPolicy() == Qt::NoFocus) return;
  QWidget* Window = Control->window();
  Window->show();
  Window->activateWindow();
  // Platforms without a window manager (offscreen) activate only on request.
  if (QApplication::activeWindow() != Window) QApplication::setActiveWindow(Window);
  // Comes after the activation, because keyboard input reaches a widget only once its window is
  // active.
  Control->setFocus(Qt::OtherFocusReason);
}

// Gives a screen point just below the caret. It succeeds only while the view's control has the
// focus, and P is left untouched when the result is false.
bool TToolsAPIUtils::GetCursorScreenPosition(const std::shared_ptr<IOTAEditView>& View, QPoint& P) {
  QWidget* Control = GetViewEditControl(View);
  if (Control == nullptr || !Control->hasFocus()) return false;
  const auto* Caret = qobject_cast<IKyxEditControl*>(Control);
  if (Caret == nullptr) return false;
  const QFontMetrics Metrics(Caret->EditorFont());
  // A caret at (10, 20) with a font height of 15 and a leading of 1 gives (12, 36): two pixels to
  // the right and one text line down.
  QPoint Pos = Caret->CaretPosition() + QPoint(2, Metrics.height() + Metrics.leading());
  const QRect Client = Control->rect();
  // A caret scrolled out of sight yields a point on the control's edge, so the result stays within
  // the control.
  Pos.setX(std::clamp(Pos.x(), Client.left(), Client.right()));
  Pos.setY(std::clamp(Pos.y(), Client.top(), Client.bottom()));
  P = Control->mapToGlobal(Pos);
  return true;
}

// Clicks the editor's own button, which is sought by name below the parent of the edit control. A
// missing editor, parent or button ends in the same exception.
void TToolsAPIUtils::StartSyncEdit() const {
  QWidget* Control = GetCurEditControl();
  QWidget* Panel = Control ? Control->parentWidget() : nullptr;
  auto* Button = Panel ? qobject_cast<QAbstractButton*>(Panel->findChild<QObject*>(QStringLiteral("SyncButton"))) : nullptr;
  if (Button == nullptr) throw EKvToolsException(QStringLiteral("Cannot editor Sync Edit command."));
  Button->click();
}

// --- actions and images ---

std::int32_t TToolsAPIUtils::MoveImagesToIDE(TCustomImageList* ImageList) const {
  // Nothing to move also gives 0, so a result of 0 does not prove that images were added.
  if (ImageList == nullptr || ImageList->Count() == 0) return 0;
  QList<QImage> Images;
  for (int I = 0; I < ImageList->Count(); ++I) Images << ImageList->Pixmap(I).toImage();
  return GetNTAServices()->AddImages(Images, QStringLiteral("KyxQuillion.") + ImageList->objectName());
}

// Hands the actions and their images over to the IDE and returns the index the images start at.
// The actions' image indexes are not changed here: with an offset of 120, image 3 of the old list
// is now image 123.
std::int32_t TToolsAPIUtils::MoveActionsToIDE(TActionList* ActionList) {
  if (ActionList == nullptr) return 0;
  const std::int32_t Offset = MoveImagesToIDE(ActionList->Images());
  // Has to follow the move: GetIDEImageList refreshes its copy, which then contains the images
  // just added.
  ActionList->SetImages(GetIDEImageList());
  // The pointers are collected first, so a change to ActionList while the IDE takes over the
  // actions cannot make the second loop skip one.
  std::vector<TCustomAction*> Actions;
  for (int I = 0; I < ActionList->ActionCount(); ++I) Actions.push_back(ActionList->Actions(I));
  const auto Services = GetNTAServices();
  for (TCustomAction* Action : Actions) {
    // The IDE reads an action's category from this property.
    Action->setProperty("Category", Action->Category());
    Services->AddActionMenu(QString(), Action, nullptr);
  }
  return Offset;
}

}  // namespace kyx
