/*
 * Runs an explorer frame in a window of its own and feeds it the events of a top module observer.
 * Changes pass through TrackerChange, which holds them back during an edit batch and while the
 * frame hibernates. Before the top module changes, the frame's tree state is saved into that
 * module's data object; afterwards the state of the new module is loaded. Showing and hiding the
 * window reach the frame through the event filter. The observer's callbacks capture the host, so
 * the destructor takes the observer down first.
 */
#include "ExplorerTestHost.h"

#include "Caches/ModuleCaches.h"
#include "Common/RegUtils.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "Platform/ToolsAPI/ToolsAPI.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "Platform/Windows/Registry.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace kyx::test {

namespace {

// The explorer's dock form as the host sees it for desktops: its window states are the frame's.
class TExplorerDesktopForm final : public ota::INTACustomDockableForm {
public:
  // Holds the frame weakly: the host's services may keep this form longer than the frame lives,
  // and the window state calls then do nothing.
  explicit TExplorerDesktopForm(QPointer<TKvExplorerForm> AFrame) : FFrame(std::move(AFrame)) {}
  void* QueryInterface(const char* Id) override {
    using namespace ota;
    return SameInterfaceId(Id, INTACustomDockableForm::IID) || SameInterfaceId(Id, IInterface::IID) ? this : nullptr;
  }
  QString GetCaption() override { return QStringLiteral("Kyx Explorer"); }
  QString GetIdentifier() override { return QStringLiteral("KyxExplorerTestWindow"); }
  // The factory makes only an empty widget, as the real frame lives in the test window and not in
  // the dock form.
  ota::TOTAFrameClass GetFrameClass() override {
    return [](QWidget* Parent) -> QWidget* { return new QWidget(Parent); };
  }
  void FrameCreated(QWidget*) override {}
  QObject* GetMenuActionList() override { return nullptr; }
  QObject* GetMenuImageList() override { return nullptr; }
  void CustomizePopupMenu(QMenu*) override {}
  QObject* GetToolBarActionList() override { return nullptr; }
  QObject* GetToolBarImageList() override { return nullptr; }
  void CustomizeToolBar(QToolBar*) override {}
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override {
    if (FFrame) FFrame->SaveWindowState(Desktop, Section, IsProject);
  }
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override {
    if (FFrame) FFrame->LoadWindowState(Desktop, Section);
  }
  std::int32_t GetEditState() override { return 0; }
  bool EditAction(std::int32_t) override { return false; }

private:
  QPointer<TKvExplorerForm> FFrame;
};

}  // namespace

TExplorerTestHost::TExplorerTestHost(bool FreshSettings) {
  if (FreshSettings) {
    TRegistry R;
    // Done before the frame exists, so that InitSettings finds no stored values.
    R.DeleteKey(KyxProductRegistryKey() + QStringLiteral("\\Explorer"));
  }
  FImages = std::make_unique<TJarnexImagesDM>();
  FWindow = std::make_unique<QWidget>();
  FWindow->setObjectName(QStringLiteral("ExplorerTestWindow"));
  FWindow->setWindowTitle(QStringLiteral("Kyx Explorer"));
  auto* Layout = new QVBoxLayout(FWindow.get());
  Layout->setContentsMargins(0, 0, 0, 0);
  FFrame = TBaseFrame::Create<TKvExplorerForm>(FWindow.get());
  Layout->addWidget(FFrame);
  FFrame->InitSettings();
  // Linked after InitSettings, so no tracker event reaches a frame that hasn't been started.
  FObserver = std::make_unique<TTopModuleObserver>();
  FObserver->OnChange = [this](TObject*) { TrackerChange(); };
  FObserver->OnBeginEdit = [this](TObject*) { BeginUpdate(); };
  // EndUpdate comes first because it makes the collected change; only then does the tree match the
  // edited code. In nested batches the result is located at the outermost end, when FUpdating is
  // back at 0.
  FObserver->OnEndEdit = [this](TObject*) {
    EndUpdate();
    // The batch's outcome, once the explorer shows the changed code.
    if (FUpdating == 0 && FFrame && !FFrame->Hibernating()) FFrame->LocateEditResult();
  };
  FObserver->OnModuleChanging = [this](TObject*) { ModuleChanging(); };
  FObserver->OnModuleChanged = [this](TObject*) { ModuleChanged(); };
  // A cancelled batch is closed like a finished one, but there is no edit result to locate.
  FObserver->OnCancelEdit = [this](TObject*) { EndUpdate(); };
  // As the explorer's manager does: the frame hears whether its module is synchronized.
  FObserver->OnModuleStateChange = [this](TObject*, TModuleInfoState) {
    if (FFrame && TopModuleTracker() && TopModuleTracker()->ModuleLink())
      FFrame->SetSynchronized(TopModuleTracker()->ModuleLink()->IsSynchronized());
  };
  FWindow->installEventFilter(this);
  FFrame->SetBlockSplitterChecks(false);
}

TExplorerTestHost::~TExplorerTestHost() {
  FObserver.reset();
  if (FDesktopForm)
    if (const auto NTA = IDEService<ota::INTAServices>()) NTA->UnregisterDockableForm(FDesktopForm);
  // Taken off before the frame and the window go, so that a hide event during the teardown no
  // longer calls Hibernate.
  if (FWindow) FWindow->removeEventFilter(this);
  // The frame goes before the window that is its parent. FFrame is a QPointer and turns null with
  // it.
  if (FFrame) FFrame->Destroy();
  FWindow.reset();
  FImages.reset();
}

void TExplorerTestHost::Show(QSize Size) {
  FWindow->resize(Size);
  FWindow->show();
  (void)QTest::qWaitForWindowExposed(FWindow.get());
}

void TExplorerTestHost::Hide() { FWindow->hide(); }

void TExplorerTestHost::EndUpdate() {
  // An end without a begin is ignored, so the count can't go below zero. For begin, begin, change,
  // end, end the change is made once, at the second end.
  if (FUpdating > 0) --FUpdating;
  if (FUpdating == 0 && FPending) {
    FPending = false;
    TrackerChange();
  }
}

TExplorerModuleState* TExplorerTestHost::EnsureModuleState(TModuleInfo* Info) {
  if (!Info) return nullptr;
  // The cast gives null both for missing data and for a data object of another type; either way a
  // new state is put in. Info owns it, and the returned pointer is only borrowed.
  auto* State = dynamic_cast<TExplorerModuleState*>(Info->Data());
  if (!State) {
    auto Fresh = std::make_unique<TExplorerModuleState>();
    State = Fresh.get();
    Info->SetData(std::move(Fresh));
  }
  return State;
}

void TExplorerTestHost::ModuleChanging() {
  if (!FFrame || !TopModuleTracker()) return;
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  // Runs while the link still gives the module being left, so the state is stored with the right
  // entry.
  if (TModuleInfo* Info = Link ? Link->ModuleInfo() : nullptr) FFrame->SaveModuleState(EnsureModuleState(Info));
}

void TExplorerTestHost::ModuleChanged() {
  if (!FFrame || !TopModuleTracker()) return;
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  TModuleInfo* Info = Link ? Link->ModuleInfo() : nullptr;
  if (Info)
    FFrame->LoadModuleState(EnsureModuleState(Info), Link->GetModuleID());
  else
    FFrame->LoadModuleState(nullptr, QString());
  FFrame->SetSynchronized(Link && Link->IsSynchronized());
}

void TExplorerTestHost::RegisterDesktopForm() {
  if (FDesktopForm) return;
  FDesktopForm = std::make_shared<TExplorerDesktopForm>(FFrame);
  if (const auto NTA = IDEService<ota::INTAServices>()) NTA->RegisterDockableForm(FDesktopForm);
}

void TExplorerTestHost::TrackerChange() {
  if (!FFrame) return;
  if (FUpdating > 0 || FFrame->Hibernating()) {
    // Inside a batch the change is remembered for its end. For a frame that only hibernates it is
    // dropped, because the show event makes a change of its own.
    FPending = FUpdating > 0;
    return;
  }
  ++FChanges;
  FFrame->ExplorerChange(nullptr);
}

bool TExplorerTestHost::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWindow.get() && FFrame) {
    if (Event->type() == QEvent::Show) {
      // WakeUp has to come before TrackerChange, which turns a hibernating frame away.
      FFrame->WakeUp();
      FFrame->ApplyLoadedSplitState();
      // Following the top module again: the frame catches up.
      TrackerChange();
    } else if (Event->type() == QEvent::Hide) {
      FFrame->Hibernate();
    }
  }
  // The event is only watched: the base's answer goes back, so the window still handles its own
  // show and hide.
  return QObject::eventFilter(Watched, Event);
}

}  // namespace kyx::test
