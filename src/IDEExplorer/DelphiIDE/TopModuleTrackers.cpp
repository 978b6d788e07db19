/*
 * Keeps one module link on the module in front in the IDE and passes the link's events on to
 * registered observers. The derived tracker turns IDE notifications into SwitchToModule calls,
 * which release the link at once and park the new name in FSwitchModule until the one-shot timer
 * runs DelayTimerTick. Inserted and closed views go through queued messages first, so they are
 * handled after the IDE's callback has returned. The tracker sits in a global slot and must be
 * installed before an observer is built; Init has to follow construction.
 */
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"

#include "Common/JarnexLog.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/KyxHistories.h"
#include "Caches/ModuleCaches.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Timers.h"

#include <QFileInfo>
#include <algorithm>

namespace kyx {

using namespace ota;

namespace {

// Returned by reference so that Init and the destructor can assign to it as well as read it.
TTopModuleTracker*& TrackerSlot() {
  static TTopModuleTracker* Slot = nullptr;
  return Slot;
}

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The name a module is tracked under: a project's ".dproj" stands for its ".dpr".
QString TrackedName(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return {};
  const QString Name = Module->FileName();
  // ".dproj" has six characters: "App.dproj" has nine, so the first three are kept and the result
  // is "App.dpr".
  if (Name.endsWith(QStringLiteral(".dproj"), Qt::CaseInsensitive)) return Name.left(Name.size() - 6) + QStringLiteral(".dpr");
  return TToolsAPIUtils::ModuleSourceName(Module);
}

}  // namespace

TTopModuleTracker* TopModuleTracker() { return TrackerSlot(); }

TTopModuleTracker::TTopModuleTracker() = default;

// Kept out of the constructor because CreateModuleLink and Initialize are virtual, and during base
// construction the calls would not reach the derived class.
void TTopModuleTracker::Init() {
  KYX_ASSERT(TrackerSlot() == nullptr, "A top-module tracker exists already");
  TrackerSlot() = this;
  FTimerOwner = std::make_unique<QObject>();
  FDelayTimer = new TOneShotTimer(FTimerOwner.get());
  FDelayTimer->OnTimer = [this](TTimerPoolComponent*) { DelayTimerTick(); };
  FModuleLink = CreateModuleLink();
  Initialize();
  WireLink();
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) {
    // Other option groups do not affect the delays, so they are ignored.
    if (Changes.Contains(mcSynchronization)) OptionsChanged(true);
  };
  // The observer reports changes only, so the current values are fetched once here; the timer
  // would otherwise start without the configured delay.
  OptionsChanged(true);
}

// The order matters. The slot is emptied first, so observers destroyed later find no tracker to
// unregister from. The link's events are detached before it is told that it is going, so its last
// actions cannot call back into this object.
TTopModuleTracker::~TTopModuleTracker() {
  // A tracker that never took the slot must not clear the entry of the one that did.
  if (TrackerSlot() == this) TrackerSlot() = nullptr;
  FObservers.Clear();
  // The link is null when Init failed before creating it.
  if (FModuleLink) {
    UnwireLink();
    if (FDelayTimer) FDelayTimer->SetEnabled(false);
    FModuleLink->Destroying();
  }
  // Deleting the receiver drops messages still queued, whose functors hold a plain pointer to this
  // tracker.
  FHandle.reset();
  FOptionsObserver.reset();
  FTimerOwner.reset();
  FModuleLink.reset();
}

QObject* TTopModuleTracker::Handle() {
  if (!FHandle) FHandle = std::make_unique<QObject>();
  return FHandle.get();
}

// Queued, so Perform runs from the event loop after the caller has returned, even when both are on
// the same thread.
void TTopModuleTracker::PostMessage(int Msg) {
  QMetaObject::invokeMethod(Handle(), [this, Msg] { Perform(Msg); }, Qt::QueuedConnection);
}

// Numbers outside the tracker's own range are answered with 0 and never reach WndProc.
int TTopModuleTracker::Perform(int Msg) {
  if (Msg < FirstTrackerMessage || Msg > LastTrackerMessage) return 0;
  int Result = 0;
  GuardedCall([&] { Result = WndProc(Msg); });
  return Result;
}

int TTopModuleTracker::WndProc(int) { return 0; }

// Forwards the link's events to the observer handlers that are set. An event added here needs its
// counterpart in UnwireLink, or the link could call a tracker that is being destroyed.
void TTopModuleTracker::WireLink() {
  TKyxModuleLink* L = FModuleLink.get();
  L->OnBeginEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnBeginEdit) O->OnBeginEdit(O); }); };
  L->OnCancelEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnCancelEdit) O->OnCancelEdit(O); }); };
  L->OnEndEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnEndEdit) O->OnEndEdit(O); }); };
  L->OnChange = [this](TObject*) {
    Relay([](TTopModuleObserver* O) { if (O->OnChange) O->OnChange(O); });
    // Comes after the relay, so observers see the change itself before any language change that
    // follows from it.
    CheckLanguage();
  };
  L->OnModuleChanging = [this](TObject*) {
    Relay([](TTopModuleObserver* O) { if (O->OnModuleChanging) O->OnModuleChanging(O); });
  };
  L->OnModuleChanged = [this](TObject*) {
    Relay([](TTopModuleObserver* O) { if (O->OnModuleChanged) O->OnModuleChanged(O); });
    CheckLanguage();
  };
  L->OnModuleStateChange = [this](TObject*, TModuleInfoState State) {
    Relay([State](TTopModuleObserver* O) { if (O->OnModuleStateChange) O->OnModuleStateChange(O, State); });
  };
  // Does not relay directly: ModuleOpened has to move the link first.
  L->OnModuleOpened = [this](TObject*, const QString& FileName) { ModuleOpened(FileName); };
}

void TTopModuleTracker::UnwireLink() {
  TKyxModuleLink* L = FModuleLink.get();
  L->OnBeginEdit = nullptr;
  L->OnCancelEdit = nullptr;
  L->OnEndEdit = nullptr;
  L->OnChange = nullptr;
  L->OnModuleChanging = nullptr;
  L->OnModuleChanged = nullptr;
  L->OnModuleStateChange = nullptr;
  L->OnModuleOpened = nullptr;
}

// An empty name drops the pending switch and unlinks; the name already linked changes nothing; any
// other name is stored for the timer. The delay means that stepping quickly through several
// editors loads only the last one.
void TTopModuleTracker::SwitchToModule(const QString& AModule) {
  OutputDebugStr(QStringLiteral("SwitchToModule: ") + AModule, TopModuleTrackerTrace);
  if (AModule.isEmpty()) {
    FDelayTimer->SetEnabled(false);
    FSwitchModule.clear();
    UnlinkNow();
    return;
  }
  if (SameName(AModule, FModuleLink->GetModuleID())) {
    OutputDebugStrFmt(u"Avoided re-switch to %s", {AModule}, TopModuleTrackerTrace);
    return;
  }
  // Asking again for the name already waiting does not touch the timer, so repeated notifications
  // for one module do not enable it anew.
  if (FSwitchModule != AModule) FDelayTimer->SetEnabled(true);
  FSwitchModule = AModule;
  // The old module is let go now, not when the timer fires, so the link does not stay on it during
  // the delay.
  UnlinkNow();
}

void TTopModuleTracker::UnlinkNow() {
  // Unlinking would cancel an open edit batch and lose its writes: the link stays on its
  // module until the batch closes (the pending switch is consumed by its tick all the same).
  TEditSynchronizer* Sync = FModuleLink->Synchronizer();
  if (Sync && Sync->GetEditing()) return;
  FModuleLink->SetInfoID(0);
}

void TTopModuleTracker::DelayTimerTick() {
  FDelayTimer->SetEnabled(false);
  // The name is taken out before the link switches. A request raised by the link's events during
  // the switch is then stored as a new one and is not wiped afterwards.
  const QString Name = std::exchange(FSwitchModule, QString());
  OutputDebugStrFmt(u"Delayed switch to %s", {Name}, TopModuleTrackerTrace);
  FModuleLink->SwitchToModule(Name);
}

// Does the switch without waiting for the timer. When there is no top module, or the link is
// already on it, no name is pending and the tick is skipped.
void TTopModuleTracker::SyncWithTopModule() {
  SwitchToModule(GetTopModuleName());
  if (!FSwitchModule.isEmpty()) DelayTimerTick();
}

// Sets the name directly, bypassing the delay and the same-name check of SwitchToModule. Observers
// are told last, so they find the link already moved.
void TTopModuleTracker::ModuleOpened(const QString& FileName) {
  FSwitchModule = FileName;
  DelayTimerTick();
  Relay([&FileName](TTopModuleObserver* O) { if (O->OnModuleOpened) O->OnModuleOpened(O, FileName); });
}

void TTopModuleTracker::RegisterObserver(TTopModuleObserver* Observer) { FObservers.Register(Observer); }

void TTopModuleTracker::UnregisterObserver(TTopModuleObserver* Observer) { FObservers.Unregister(Observer); }

void TTopModuleTracker::BringToFront(TTopModuleObserver* Observer) { FObservers.BringToFront(Observer); }

void TTopModuleTracker::EditorActivated() {
  Relay([](TTopModuleObserver* O) { if (O->OnEditorActivated) O->OnEditorActivated(O); });
}

// Reacts to a change in which files count as source. An unlinked tracker tries the top module
// again at once, as it may be accepted now; a linked one lets go if its module no longer
// qualifies.
void TTopModuleTracker::ModuleTypesChanged() {
  const TModuleInfo* Info = FModuleLink ? FModuleLink->ModuleInfo() : nullptr;
  if (!FModuleLink) return;
  if (Info == nullptr) {
    const QString Top = GetTopModuleName();
    if (Top.isEmpty()) return;
    FSwitchModule = Top;
    DelayTimerTick();
  } else if (ExplorerRegistry != nullptr && !ExplorerRegistry->IsSourceModule(Info->ModuleName())) {
    SwitchToModule(QString());
  }
}

// Without a module the last language is kept, so going from one Pascal unit through an unlinked
// moment to another Pascal unit raises no language change.
void TTopModuleTracker::CheckLanguage() {
  if (!FModuleLink || !FModuleLink->ModuleInfo()) return;
  TSourceLanguage* Language = FModuleLink->GetLanguage();
  const TSourceLanguageKind Kind = Language ? Language->LanguageKind() : lanUndefined;
  if (Kind == FCurLanguage) return;
  // Stored before the relay, so a nested call made by an observer sees no difference and does not
  // announce the change twice.
  FCurLanguage = Kind;
  OutputDebugStr(QStringLiteral("TopModuleTracker: LANGUAGE CHANGE: ") + SourceLanguageName(Kind), TopModuleTrackerTrace);
  Relay([](TTopModuleObserver* O) { if (O->OnLanguageChange) O->OnLanguageChange(O); });
}

// The interval is set only when it differs, which leaves the timer untouched when another
// synchronization option changed. The second delay goes to the global used by the module cache.
void TTopModuleTracker::OptionsChanged(bool) {
  const int Delay = JarnexOptions()->GeneralSyncDelay();
  if (FDelayTimer->Interval() != Delay) FDelayTimer->SetInterval(Delay);
  ModCacheReparseDelay = JarnexOptions()->ModifiedSyncDelay();
}

// --- the IDE tracker -------------------------------------------------------------------------

TDelphiTopModuleTracker::TDelphiTopModuleTracker() = default;

// Runs before the base destructor, so IDE events stop before the link is taken down. The handlers
// capture this and are cleared before the hub is let go; the hub is null if Initialize never ran.
TDelphiTopModuleTracker::~TDelphiTopModuleTracker() {
  if (FHub) {
    FHub->OnFileNotification = nullptr;
    FHub->OnViewActivated = nullptr;
    FHub->OnViewNotification = nullptr;
    FHub->OnModuleModified = nullptr;
    FHub->OnModuleSaved = nullptr;
  }
  FHub.reset();
}

std::unique_ptr<TKyxModuleLink> TDelphiTopModuleTracker::CreateModuleLink() {
  return std::make_unique<TDelphiModuleLink>();
}

QString TDelphiTopModuleTracker::GetTopModuleName() { return ToolsAPIUtils().GetCurUnitName(); }

void TDelphiTopModuleTracker::Initialize() {
  TTopModuleTracker::Initialize();
  FHub = TOTANotifications::Create();
  FHub->OnFileNotification = [this](TOTAFileNotification Code, const QString& FileName, bool&) {
    FileNotification(Code, FileName);
  };
  FHub->OnViewActivated = [this](const std::shared_ptr<IOTAEditView>& View) { ViewActivated(View); };
  FHub->OnViewNotification = [this](const std::shared_ptr<IOTAEditView>& View, ota::TOperation Operation) {
    ViewNotification(View, Operation);
  };
  FHub->OnModuleModified = [this](const std::shared_ptr<IOTAModule>& Module) { ModuleModified(Module); };
  FHub->OnModuleSaved = [this](const std::shared_ptr<IOTAModule>& Module) { ModuleSaved(Module); };
}

void TDelphiTopModuleTracker::FileNotification(TOTAFileNotification Code, const QString& FileName) {
  OutputDebugStr(QStringLiteral("File notification: ") + FileNotificationName(Code) + QStringLiteral(" ") + FileName,
                 TopModuleTrackerTrace);
  if (Code == ofnFileOpened) {
    // The opened file need not be the one in front, so the current editor decides and FileName is
    // used only for the trace. Without an editor the link is released.
    const auto Editor = ToolsAPIUtils().GetCurEditor();
    SwitchToModule(Editor ? Editor->FileName() : QString());
  } else if (Code == ofnFileClosing) {
    // Closing any other file leaves the link where it is.
    if (SameName(FileName, ModuleLink()->GetModuleID())) SwitchToModule(QString());
  }
}

void TDelphiTopModuleTracker::ViewActivated(const std::shared_ptr<IOTAEditView>& View) {
  const auto Buffer = View ? View->Buffer() : nullptr;
  OutputDebugStr(QStringLiteral("View activated: ") + (Buffer ? Buffer->FileName() : QString()), TopModuleTrackerTrace);
  // A missing view or buffer gives an empty name and so unlinks. The observers hear of the
  // activation afterwards, when the switch is already pending.
  SwitchToModule(Buffer ? Buffer->FileName() : QString());
  EditorActivated();
}

// Posts messages instead of acting at once, so the rest is done when the IDE has left its
// notification. Every operation other than an insert is treated as a close.
void TDelphiTopModuleTracker::ViewNotification(const std::shared_ptr<IOTAEditView>& View, ota::TOperation Operation) {
  if (Operation == ota::opInsert) {
    if (!View) return;
    // Done for the inserted view now and once more in WMViewInserted for whichever view is current
    // by then.
    if (IDEIntegrationOptions()->GetUnElideMode() == aueModule) TToolsAPIUtils::UnElideAllBlocks(View);
    PostMessage(WM_VIEWINSERTED);
  } else {
    PostMessage(WM_MODULECLOSED);
  }
}

int TDelphiTopModuleTracker::WndProc(int Msg) {
  switch (Msg) {
    case WM_MODULECLOSED:
      WMModuleClosed();
      return 0;
    case WM_VIEWINSERTED:
      return WMViewInserted();
    default:
      return TTopModuleTracker::WndProc(Msg);
  }
}

void TDelphiTopModuleTracker::WMModuleClosed() {
  // By the time the queued message runs, the IDE's view state is up to date. If a view is left,
  // its own activation picks the module, so only the closing of the last one unlinks.
  if (ToolsAPIUtils().GetCurView()) return;
  OutputDebugStr(QStringLiteral("Last view: CurEditor reset to nil"), TopModuleTrackerTrace);
  SwitchToModule(QString());
}

int TDelphiTopModuleTracker::WMViewInserted() {
  if (IDEIntegrationOptions()->GetUnElideMode() == aueModule) TToolsAPIUtils::UnElideAllBlocks(ToolsAPIUtils().GetCurView());
  return 1;
}

// Remembers where the last edit took place. A module without an editor or a visible view has no
// position to record and is passed over.
void TDelphiTopModuleTracker::ModuleModified(const std::shared_ptr<IOTAModule>& Module) {
  const QString FileName = TrackedName(Module);
  const auto Buffer = TToolsAPIUtils::LookupModuleEditor(Module);
  const auto View = Buffer ? Buffer->TopView() : nullptr;
  if (!View) return;
  const int CursorLine = View->CursorPos().Line;
  NavigationLogger().LogLineFmt(QStringLiteral("Module modified: %s line %d"), {FileName, CursorLine});
  KyxHistoryManager().LastEditPosition()->CaptureFilePos(FileName, View->TopPos().Line - 1, CursorLine - 1);
}

void TDelphiTopModuleTracker::ModuleSaved(const std::shared_ptr<IOTAModule>& Module) {
  const QString FileName = TrackedName(Module);
  OutputDebugStr(QStringLiteral("Module saved: ") + FileName, TopModuleTrackerTrace);
  // Because TrackedName maps a ".dproj" to its ".dpr", saving a project also synchronizes the link
  // when it is on the project source.
  if (SameName(FileName, ModuleLink()->GetModuleID())) ModuleLink()->ForceSynchronization();
}

// --- observers and start-up ------------------------------------------------------------------

TTopModuleObserver::TTopModuleObserver() {
  // The tracker must exist first, since registration happens here and is not made up for later.
  KYX_ASSERT(TopModuleTracker() != nullptr, "No top-module tracker");
  TopModuleTracker()->RegisterObserver(this);
}

TTopModuleObserver::~TTopModuleObserver() {
  FEnabled = false;
  // The tracker may already be gone at shutdown; its destructor cleared the slot and the observer
  // list, so nothing is left to undo.
  if (TTopModuleTracker* Tracker = TopModuleTracker()) Tracker->UnregisterObserver(this);
}

// The unique_ptr keeps ownership until Init has succeeded. After that the tracker is reached
// through the global slot and lives until TopModuleTrackerShutDown deletes it.
TTopModuleTracker* InstallTopModuleTracker(std::unique_ptr<TTopModuleTracker> Tracker) {
  KYX_ASSERT(TopModuleTracker() == nullptr, "A top-module tracker exists already");
  Tracker->Init();  // on failure the destructor undoes what Init did
  return Tracker.release();
}

void TopModuleTrackerStartUp() { InstallTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>()); }

// The destructor empties the slot, so a second call, or one without a tracker, deletes a null
// pointer and does nothing.
void TopModuleTrackerShutDown() { delete TopModuleTracker(); }

}  // namespace kyx
