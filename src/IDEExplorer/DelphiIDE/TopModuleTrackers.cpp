#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"

#include "Common/JarnexLog.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/KyxHistories.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Timers.h"

#include <QFileInfo>
#include <algorithm>

namespace kyx {

using namespace ota;

namespace {

TTopModuleTracker*& TrackerSlot() {
  static TTopModuleTracker* Slot = nullptr;
  return Slot;
}

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The name a module is tracked under: a project's ".dproj" stands for its ".dpr".
QString TrackedName(const std::shared_ptr<IOTAModule>& Module) {
  if (!Module) return {};
  const QString Name = Module->FileName();
  if (Name.endsWith(QStringLiteral(".dproj"), Qt::CaseInsensitive)) return Name.left(Name.size() - 6) + QStringLiteral(".dpr");
  return TToolsAPIUtils::ModuleSourceName(Module);
}

}  // namespace

TTopModuleTracker* TopModuleTracker() { return TrackerSlot(); }

template <class F>
void TTopModuleTracker::Relay(F&& Fire) {
  const std::vector<TTopModuleObserver*> Snapshot = FObservers;
  for (TTopModuleObserver* Observer : Snapshot) {
    if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) continue;
    if (Observer->Enabled()) Fire(Observer);
  }
}

TTopModuleTracker::TTopModuleTracker() {
  KYX_ASSERT(TrackerSlot() == nullptr, "A top-module tracker exists already");
  TrackerSlot() = this;
}

void TTopModuleTracker::Init() {
  FTimerOwner = std::make_unique<QObject>();
  FDelayTimer = new TOneShotTimer(FTimerOwner.get());
  FDelayTimer->OnTimer = [this](TTimerPoolComponent*) { DelayTimerTick(); };
  FModuleLink = CreateModuleLink();
  Initialize();
  WireLink();
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) {
    if (Changes.Contains(mcSynchronization)) OptionsChanged(true);
  };
  OptionsChanged(true);
}

TTopModuleTracker::~TTopModuleTracker() {
  if (TrackerSlot() == this) TrackerSlot() = nullptr;
  FObservers.clear();
  if (FModuleLink) {
    UnwireLink();
    if (FDelayTimer) FDelayTimer->SetEnabled(false);
    FModuleLink->Destroying();
  }
  FHandle.reset();
  FOptionsObserver.reset();
  FTimerOwner.reset();
  FModuleLink.reset();
}

QObject* TTopModuleTracker::Handle() {
  if (!FHandle) FHandle = std::make_unique<QObject>();
  return FHandle.get();
}

void TTopModuleTracker::WireLink() {
  TKyxModuleLink* L = FModuleLink.get();
  L->OnBeginEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnBeginEdit) O->OnBeginEdit(O); }); };
  L->OnCancelEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnCancelEdit) O->OnCancelEdit(O); }); };
  L->OnEndEdit = [this](TObject*) { Relay([](TTopModuleObserver* O) { if (O->OnEndEdit) O->OnEndEdit(O); }); };
  L->OnChange = [this](TObject*) {
    Relay([](TTopModuleObserver* O) { if (O->OnChange) O->OnChange(O); });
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

void TTopModuleTracker::SwitchToModule(const QString& AModule) {
  if (AModule.isEmpty()) {
    FDelayTimer->SetEnabled(false);
    FSwitchModule.clear();
    UnlinkNow();
    return;
  }
  if (SameName(AModule, FModuleLink->GetModuleID())) return;
  if (FSwitchModule != AModule) FDelayTimer->SetEnabled(true);
  FSwitchModule = AModule;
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
  const QString Name = std::exchange(FSwitchModule, QString());
  FModuleLink->SwitchToModule(Name);
}

void TTopModuleTracker::SyncWithTopModule() {
  SwitchToModule(GetTopModuleName());
  if (!FSwitchModule.isEmpty()) DelayTimerTick();
}

void TTopModuleTracker::ModuleOpened(const QString& FileName) {
  FSwitchModule = FileName;
  DelayTimerTick();
  Relay([&FileName](TTopModuleObserver* O) { if (O->OnModuleOpened) O->OnModuleOpened(O, FileName); });
}

void TTopModuleTracker::RegisterObserver(TTopModuleObserver* Observer) {
  if (std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) FObservers.push_back(Observer);
}

void TTopModuleTracker::UnregisterObserver(TTopModuleObserver* Observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

void TTopModuleTracker::BringToFront(TTopModuleObserver* Observer) {
  const auto Found = std::find(FObservers.begin(), FObservers.end(), Observer);
  if (Found == FObservers.end()) return;
  FObservers.erase(Found);
  FObservers.insert(FObservers.begin(), Observer);
}

void TTopModuleTracker::EditorActivated() {
  Relay([](TTopModuleObserver* O) { if (O->OnEditorActivated) O->OnEditorActivated(O); });
}

void TTopModuleTracker::CheckLanguage() {
  if (!FModuleLink || !FModuleLink->ModuleInfo()) return;
  TSourceLanguage* Language = FModuleLink->GetLanguage();
  const TSourceLanguageKind Kind = Language ? Language->LanguageKind() : lanUndefined;
  if (Kind == FCurLanguage) return;
  FCurLanguage = Kind;
  Relay([](TTopModuleObserver* O) { if (O->OnLanguageChange) O->OnLanguageChange(O); });
}

void TTopModuleTracker::OptionsChanged(bool) {
  const int Delay = JarnexOptions()->GeneralSyncDelay();
  if (FDelayTimer->Interval() != Delay) FDelayTimer->SetInterval(Delay);
  ModCacheReparseDelay = JarnexOptions()->ModifiedSyncDelay();
}

// --- the IDE tracker -------------------------------------------------------------------------

TDelphiTopModuleTracker::TDelphiTopModuleTracker() { Init(); }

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
  if (Code == ofnFileOpened) {
    const auto Editor = ToolsAPIUtils().GetCurEditor();
    SwitchToModule(Editor ? Editor->FileName() : QString());
  } else if (Code == ofnFileClosing) {
    if (SameName(FileName, ModuleLink()->GetModuleID())) SwitchToModule(QString());
  }
}

void TDelphiTopModuleTracker::ViewActivated(const std::shared_ptr<IOTAEditView>& View) {
  const auto Buffer = View ? View->Buffer() : nullptr;
  SwitchToModule(Buffer ? Buffer->FileName() : QString());
  EditorActivated();
}

void TDelphiTopModuleTracker::ViewNotification(const std::shared_ptr<IOTAEditView>& View, ota::TOperation Operation) {
  if (Operation == ota::opInsert) {
    if (!View) return;
    if (IDEIntegrationOptions()->GetUnElideMode() == aueModule) TToolsAPIUtils::UnElideAllBlocks(View);
    QMetaObject::invokeMethod(Handle(), [this] { WMViewInserted(); }, Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(Handle(), [this] { WMModuleClosed(); }, Qt::QueuedConnection);
  }
}

void TDelphiTopModuleTracker::WMModuleClosed() {
  if (!ToolsAPIUtils().GetCurView()) SwitchToModule(QString());
}

int TDelphiTopModuleTracker::WMViewInserted() {
  if (IDEIntegrationOptions()->GetUnElideMode() == aueModule) TToolsAPIUtils::UnElideAllBlocks(ToolsAPIUtils().GetCurView());
  return 1;
}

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
  if (SameName(TrackedName(Module), ModuleLink()->GetModuleID())) ModuleLink()->ForceSynchronization();
}

// --- observers and start-up ------------------------------------------------------------------

TTopModuleObserver::TTopModuleObserver() {
  KYX_ASSERT(TopModuleTracker() != nullptr, "No top-module tracker");
  TopModuleTracker()->RegisterObserver(this);
}

TTopModuleObserver::~TTopModuleObserver() {
  FEnabled = false;
  if (TTopModuleTracker* Tracker = TopModuleTracker()) Tracker->UnregisterObserver(this);
}

void TopModuleTrackerStartUp() {
  KYX_ASSERT(TopModuleTracker() == nullptr, "A top-module tracker exists already");
  new TDelphiTopModuleTracker();
}

void TopModuleTrackerShutDown() { delete TopModuleTracker(); }

}  // namespace kyx
