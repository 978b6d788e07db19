#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace kyx::test {

TExplorerTestHost::TExplorerTestHost() {
  FImages = std::make_unique<TJarnexImagesDM>();
  FWindow = std::make_unique<QWidget>();
  FWindow->setObjectName(QStringLiteral("ExplorerTestWindow"));
  FWindow->setWindowTitle(QStringLiteral("Kyx Explorer"));
  auto* Layout = new QVBoxLayout(FWindow.get());
  Layout->setContentsMargins(0, 0, 0, 0);
  FFrame = TBaseFrame::Create<TKvExplorerForm>(FWindow.get());
  Layout->addWidget(FFrame);
  FFrame->InitSettings();
  FObserver = std::make_unique<TTopModuleObserver>();
  FObserver->OnChange = [this](TObject*) { TrackerChange(); };
  FObserver->OnBeginEdit = [this](TObject*) { BeginUpdate(); };
  FObserver->OnEndEdit = [this](TObject*) { EndUpdate(); };
  FObserver->OnCancelEdit = [this](TObject*) { EndUpdate(); };
  FWindow->installEventFilter(this);
  FFrame->SetBlockSplitterChecks(false);
}

TExplorerTestHost::~TExplorerTestHost() {
  FObserver.reset();
  if (FWindow) FWindow->removeEventFilter(this);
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
  if (FUpdating > 0) --FUpdating;
  if (FUpdating == 0 && FPending) {
    FPending = false;
    TrackerChange();
  }
}

void TExplorerTestHost::TrackerChange() {
  if (!FFrame) return;
  if (FUpdating > 0 || FFrame->Hibernating()) {
    FPending = FUpdating > 0;
    return;
  }
  ++FChanges;
  FFrame->ExplorerChange(nullptr);
}

bool TExplorerTestHost::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FWindow.get() && FFrame) {
    if (Event->type() == QEvent::Show) {
      FFrame->WakeUp();
      // Following the top module again: the frame catches up.
      TrackerChange();
    } else if (Event->type() == QEvent::Hide) {
      FFrame->Hibernate();
    }
  }
  return QObject::eventFilter(Watched, Event);
}

}  // namespace kyx::test
