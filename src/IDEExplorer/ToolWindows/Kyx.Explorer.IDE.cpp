/*
 * Keeps the explorer frame in step with the module in the active editor and hosts it in a dockable
 * IDE window. Tracker events reach the manager through its observer and end in
 * DispatchExplorerChange, which rebuilds the explorer or, during an update, leaves a flag for
 * EndUpdate. The window forwards show, hide and activate to the manager and hands it each new
 * frame through InternalInitFrame. The manager asserts that the top module tracker exists, so the
 * tracker must be there before Init runs. Frame and form are held weakly, hence the repeated null
 * tests after calls that can run other code.
 */
#include "IDEExplorer/ToolWindows/Kyx.Explorer.IDE.h"

#include "Caches/ModuleCaches.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "World/DebugLog.h"

#include <utility>

namespace kyx {

// === the manager ============================================================================

TExplorerManager::TExplorerManager(QObject* AOwner) : QObject(AOwner) {
  KYX_ASSERT(TopModuleTracker() != nullptr && TopModuleTracker()->ModuleLink() != nullptr,
             "The explorer manager needs the top module tracker and its module link");
  FOptsObserver = new TJarnexOptionsObserver(this);
  FOptsObserver->OnChange = [this](TJarnexOptChanges Changes) { JarnexOptionsChanged(Changes); };
  FTopModuleObserver = std::make_unique<TTopModuleObserver>();
  // The explorer hears the tracker before every other observer.
  TopModuleTracker()->BringToFront(FTopModuleObserver.get());
  // Tracking stays off until a frame arrives: ExplorerChanged or FormShow switches it on.
  SetTrackingTopModule(false);
  WireTopModuleObserver();
  TJarnexOptChanges All = TJarnexOptChanges::Range(mcContDispMode, mcSynchronization);
  All -= mcRefreshGUI;
  JarnexOptionsChanged(All);
}

TExplorerManager::~TExplorerManager() {
  // The options observer is a child object, freed by the QObject destructor after this class's
  // members are gone. Its handler captures this, so it is switched off before anything is torn
  // down.
  FOptsObserver->SetEnabled(false);
  // A frame that outlives the manager calls nothing of it when it goes.
  SetExplorer(nullptr);
  FTopModuleObserver.reset();
}

void TExplorerManager::WireTopModuleObserver() {
  TTopModuleObserver* O = FTopModuleObserver.get();
  O->OnChange = [this](TObject*) { TopModuleTrackerChange(); };
  O->OnModuleStateChange = [this](TObject*, TModuleInfoState State) { TopModuleTrackerStateChange(State); };
  O->OnEndEdit = [this](TObject*) { TopModuleTrackerEndEdit(); };
  O->OnModuleChanging = [this](TObject*) { TopModuleTrackerModuleChanging(); };
  O->OnModuleChanged = [this](TObject*) { TopModuleTrackerModuleChanged(); };
}

// --- batching -------------------------------------------------------------------------------

void TExplorerManager::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count never drops below zero. With two nested
  // BeginUpdate calls and three change requests, the first EndUpdate takes the count from 2 to 1
  // and does nothing; the second reaches 0 and rebuilds once.
  if (FUpdateCnt <= 0) return;
  --FUpdateCnt;
  if (FUpdateCnt == 0 && FExplorerChanged) {
    // Cleared before the rebuild, so that a request made in a new batch during the rebuild is kept
    // and not wiped afterwards.
    FExplorerChanged = false;
    DispatchExplorerChange();
  }
}

void TExplorerManager::DispatchExplorerChange() {
  if (IsUpdating()) {
    FExplorerChanged = true;
    return;
  }
  if (FExplorer) FExplorer->ExplorerChange(nullptr);
}

TKyxModuleLink* TExplorerManager::GetModuleLink() const {
  return TopModuleTracker() != nullptr ? TopModuleTracker()->ModuleLink() : nullptr;
}

// --- the explorer and its dock form ---------------------------------------------------------

void TExplorerManager::SetExplorer(TKvExplorerForm* Value) {
  // Setting the same frame again does not repeat its set-up. For a different one, the old frame's
  // callback is removed first, because it captures this manager.
  if (Value == FExplorer.data()) return;
  if (FExplorer) FExplorer->OnDestroying = nullptr;
  FExplorer = Value;
  if (Value == nullptr) return;
  Value->OnDestroying = [this](TObject* Sender) { ExplorerDestroying(Sender); };
  ExplorerChanged();
}

void TExplorerManager::ExplorerDestroying(TObject* Sender) {
  // The QPointer would clear itself only in the frame's QObject destructor; this callback lets go
  // of the frame earlier. The comparison keeps a notice from another object from dropping the
  // current explorer.
  if (FExplorer && Sender == static_cast<TObject*>(FExplorer.data())) FExplorer = nullptr;
}

void TExplorerManager::ExplorerChanged() {
  if (!FExplorer) return;
  BeginUpdate();
  // Closes the update on the early return and on an exception as well. Done tells it that the
  // normal path has already called EndUpdate, which would otherwise count down twice.
  struct TEndUpdate {
    TExplorerManager* Manager;
    bool Done = false;
    ~TEndUpdate() {
      if (!Done) Manager->EndUpdate();
    }
  } Guard{this};
  JarnexOptionsChanged(TJarnexOptChanges{mcFont});
  // If tracking was off, this asks for a rebuild, which the open update postpones. A successful
  // forced synchronization below sets the same flag again, so both requests end in one rebuild.
  SetTrackingTopModule(true);
  if (!FExplorer) return;
  FExplorer->FixPopup();
  FExplorer->WakeUp();
  FExplorer->SetBlockVerifySplitters(false);
  FExplorer->ApplyLoadedSplitState();
  TKyxModuleLink* Link = GetModuleLink();
  if (Link != nullptr && Link->Synchronizer() != nullptr && !FExplorer->BlockSyncOnActivate()) {
    if (!Link->IsSynchronized() && Link->ForceSynchronization()) DispatchExplorerChange();
    Guard.Done = true;
    // The update is closed here and not by the guard, so that a pending rebuild runs before the
    // contents are checked. That rebuild may cost the frame, hence the test that follows.
    EndUpdate();
    if (FExplorer) FExplorer->CheckContentsVisibility();
  }
}

void TExplorerManager::SetForm(QWidget* Value) {
  // The pointer forgets a dock form the IDE destroyed.
  FForm = Value;
}

bool TExplorerManager::TrackingTopModule() const { return FTopModuleObserver && FTopModuleObserver->Enabled(); }

void TExplorerManager::SetTrackingTopModule(bool Value) {
  // Asking for the present state does nothing, so a repeated show does not cause another rebuild.
  if (!FTopModuleObserver || FTopModuleObserver->Enabled() == Value) return;
  FTopModuleObserver->SetEnabled(Value);
  // What the explorer missed while it did not follow.
  if (Value) DispatchExplorerChange();
}

void TExplorerManager::FormShow() {
  if (!FExplorer) return;
  SetTrackingTopModule(true);
  // Outside an update, switching tracking on has just rebuilt the explorer at once, and the frame
  // may have gone meanwhile.
  if (!FExplorer) return;
  FExplorer->FixPopup();
  FExplorer->WakeUp();
  FExplorer->SetBlockVerifySplitters(false);
  FExplorer->ApplyLoadedSplitState();
}

void TExplorerManager::FormHide() {
  // Tracking goes off before the frame hibernates, so that tracker events no longer rebuild it.
  SetTrackingTopModule(false);
  if (FExplorer) FExplorer->Hibernate();
}

void TExplorerManager::FormActivate() {
  if (!FExplorer) return;
  TKyxModuleLink* Link = GetModuleLink();
  if (Link == nullptr || Link->Synchronizer() == nullptr || FExplorer->BlockSyncOnActivate()) return;
  // ForceSynchronization runs only when the module is behind, and a rebuild follows only when it
  // answers true. The visibility check is made in either case.
  if (!Link->IsSynchronized() && Link->ForceSynchronization()) DispatchExplorerChange();
  if (FExplorer) FExplorer->CheckContentsVisibility();
}

// --- the tracker's events -------------------------------------------------------------------

void TExplorerManager::TopModuleTrackerChange() { DispatchExplorerChange(); }

void TExplorerManager::TopModuleTrackerEndEdit() {
  if (!FExplorer) return;
  DispatchExplorerChange();
  // The explorer shows what the batch changed.
  if (FExplorer) FExplorer->LocateEditResult();
}

TExplorerModuleState* TExplorerManager::EnsureModuleState(TModuleInfo* Info) {
  if (Info == nullptr) return nullptr;
  if (auto* State = dynamic_cast<TExplorerModuleState*>(Info->Data())) return State;
  auto Fresh = std::make_unique<TExplorerModuleState>();
  // The plain pointer is taken before the move, since Info owns the state afterwards and Fresh is
  // empty. Callers borrow it and must not delete it.
  TExplorerModuleState* State = Fresh.get();
  Info->SetData(std::move(Fresh));
  return State;
}

void TExplorerManager::TopModuleTrackerModuleChanging() {
  if (!FExplorer) return;
  TKyxModuleLink* Link = GetModuleLink();
  // The link must still name the module being left here; its state is stored with that module's
  // entry, where TopModuleTrackerModuleChanged finds it on return.
  if (TModuleInfo* Info = Link != nullptr ? Link->ModuleInfo() : nullptr)
    FExplorer->SaveModuleState(EnsureModuleState(Info));
}

void TExplorerManager::TopModuleTrackerModuleChanged() {
  if (!FExplorer) return;
  TKyxModuleLink* Link = GetModuleLink();
  if (TModuleInfo* Info = Link != nullptr ? Link->ModuleInfo() : nullptr)
    FExplorer->LoadModuleState(EnsureModuleState(Info), Info->ModuleName());
  else
    FExplorer->LoadModuleState(nullptr, QString());
}

bool ExplorerSynchronizedIn(TModuleInfoState State) {
  return State == msSynchronized || State == msUnavailable || State == msDestroyed;
}

void TExplorerManager::TopModuleTrackerStateChange(TModuleInfoState State) {
  // Passes on the synchronized flag without asking for a rebuild.
  if (FExplorer) FExplorer->SetSynchronized(ExplorerSynchronizedIn(State));
}

// --- options --------------------------------------------------------------------------------

void TExplorerManager::JarnexOptionsChanged(TJarnexOptChanges Changes) {
  if (!FExplorer || !Changes.Contains(mcFont)) return;
  TKvExplorerForm::ApplyFontOptions(FExplorer, *JarnexOptions());
}

// === the window =============================================================================

namespace {

// The explorer's commands as the hooks hand them out: forwarded to the frame while it lives.
class TExplorerCommands final : public IKyxExplorer {
public:
  explicit TExplorerCommands(TKvExplorerForm* Frame) : FFrame(Frame) {}
  void FocusSearchBar() override {
    if (Live()) FFrame->FocusSearchBar();
  }
  void LocateEditorPosForceFocus() override {
    if (Live()) FFrame->LocateEditorPosForceFocus();
  }
  void SaveShortcuts() override {
    if (Live()) FFrame->SaveShortcuts();
  }
  void StartModuleSearch() override {
    if (Live()) FFrame->StartModuleSearch();
  }

private:
  // Both tests are needed: the QPointer becomes null only late in the frame's destruction, and
  // Destroying covers the time before that. The commands then do nothing.
  bool Live() const { return FFrame && !FFrame->Destroying(); }
  QPointer<TKvExplorerForm> FFrame;
};

}  // namespace

TDockableExplorer::TDockableExplorer() = default;

// The manager goes while the base class is still whole, because its destructor detaches from the
// frame.
TDockableExplorer::~TDockableExplorer() { FManager.reset(); }

void TDockableExplorer::Init() {
  TDockableFormPersistent::Init();
  // Until this point FManager is null, which is why the form hooks below test it.
  FManager = std::make_unique<TExplorerManager>();
}

QString TDockableExplorer::GetCaption() { return QStringLiteral("Kyx      "); }

QString TDockableExplorer::GetIdentifier() { return QStringLiteral("KyxQuillion"); }

void TDockableExplorer::FormChanged() {
  TDockableFormPersistent::FormChanged();
  if (FManager) FManager->SetForm(Form());
}

void TDockableExplorer::InternalFormActivate() {
  if (FManager) FManager->FormActivate();
}

void TDockableExplorer::InternalFormHide() {
  if (FManager) FManager->FormHide();
}

void TDockableExplorer::InternalFormShow() {
  if (FManager) FManager->FormShow();
}

void TDockableExplorer::InternalInitFrame() {
  TDockableFormPersistent::InternalInitFrame();
  TKvExplorerForm* Explorer = Frame();
  // Each frame is set up once: the postponed set-up finds a frame ShowExplorer set up already.
  if (Explorer == nullptr || FSetUpFrame == Explorer) return;
  // Marked before the work, so a nested call does not start the set-up again. The weak pointer
  // turns null with its frame, so a later frame at the same address still counts as new.
  FSetUpFrame = Explorer;
  Explorer->InitSettings();
  if (!FManager) return;
  // The settings come first, because this call runs the whole of ExplorerChanged on the frame.
  FManager->SetExplorer(Explorer);
  FManager->SetForm(Form());
}

void TDockableExplorer::SetUpFrameNow() {
  if (Frame() == nullptr || FSetUpFrame == Frame()) return;
  // The dock form is looked up first, since InternalInitFrame passes Form() to the manager.
  TryGetForm();
  InternalInitFrame();
  ApplyStyle();
}

void TDockableExplorer::InternalShow(bool DoCreate) {
  TDockableFormPersistent::InternalShow(DoCreate);
  // A frame the IDE has just made is set up now, not on the next turn: the caller goes on with
  // it (ShowExplorer hands out its commands).
  SetUpFrameNow();
  // Showing means visible: a dock form the IDE made hidden comes up.
  if (auto* Dock = qobject_cast<ota::IKyxDockForm*>(Form()); Dock != nullptr && DoCreate && !Form()->isVisible())
    Dock->ShowForm();
  // Comes after the set-up, so that a new frame already has tracking on when the tracker reports
  // the current module.
  if (TTopModuleTracker* Tracker = TopModuleTracker()) Tracker->SyncWithTopModule();
}

void TDockableExplorer::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() == nullptr) return;
  // A desktop load makes the frame anew and hands it its state at once: the frame is set up
  // first, so that its own start-up does not override what the desktop says.
  SetUpFrameNow();
  if (Frame() != nullptr) Frame()->LoadWindowState(Desktop, Section);
}

void TDockableExplorer::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() != nullptr) Frame()->SaveWindowState(Desktop, Section, IsProject);
}

std::shared_ptr<IKyxExplorer> TDockableExplorer::ShowExplorer() {
  InternalShow(true);
  if (Frame() == nullptr) return nullptr;
  // The commands that follow move the focus into the explorer: its window comes to the front
  // (a floating one too).
  Frame()->window()->activateWindow();
  return std::make_shared<TExplorerCommands>(Frame());
}

// === the hooks ==============================================================================

void KyxExplorerIDEStartUp() {
  ShowExplorer = []() -> std::shared_ptr<IKyxExplorer> {
    // The window is looked up at each call and not captured, so the hook holds no pointer to a
    // window that was freed.
    TDockableExplorer* Window = TKyxExplorer::Window();
    return Window != nullptr ? Window->ShowExplorer() : nullptr;
  };
  ForceExplorerVisible = [] {
    if (TDockableExplorer* Window = TKyxExplorer::Window()) Window->ForceVisible();
  };
}

void KyxExplorerIDEShutDown() {
  ShowExplorer = nullptr;
  ForceExplorerVisible = nullptr;
}

}  // namespace kyx
