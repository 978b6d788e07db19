/*
 * Hosts the analyzer frame as the central widget and wraps it with menus, shortcuts and saved
 * state. The constructor creates the frame first, because the menus, the image list and the
 * settings calls all work on it. Window state is read back during construction, while the frame's
 * own settings wait for the first show event. Closing asks the frame first and then saves both.
 */
#include "Depgraf.Form.h"

#include "Depgraf.About.Form.h"
#include "Depgraf.Images.DM.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"
#include "World/FormStates.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <memory>

namespace kyx {

QString TDepgrafForm::FormsRegistryKey() { return TDepgrafFrame::RegistryRootKey() + QStringLiteral("\\Forms"); }

TDepgrafForm::TDepgrafForm(QWidget* AParent) : QMainWindow(AParent) {
  setObjectName(QStringLiteral("DepgrafForm"));
  setWindowTitle(QStringLiteral("Kyx Unit Dependency Analyzer"));
  resize(1000, 640);
  FFrame = TBaseFrame::Create<TDepgrafFrame>(this);
  setCentralWidget(FFrame);
  actExit = new QAction(QStringLiteral("Exit"), this);
  actExit->setObjectName(QStringLiteral("actExit"));
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  actAbout = new QAction(QStringLiteral("About"), this);
  actAbout->setObjectName(QStringLiteral("actAbout"));
  connect(actAbout, &QAction::triggered, this, &TDepgrafForm::ShowAbout);
  CreateMenus();
  // The store has to be filled from the registry before it can give this window its state. Both
  // steps follow resize(), so a stored size can replace the 1000 by 640 default.
  FormStateStore().LoadFromRegPath(FormsRegistryKey());
  FormStateStore().GetFormState(this);
  imgMain = NewDepgrafImageList(16, this);
  imgMain->setObjectName(QStringLiteral("imgMain"));
  FFrame->SetImageList(imgMain);
  FFrame->InitSettings();
}

TDepgrafForm::~TDepgrafForm() = default;

void TDepgrafForm::CreateMenus() {
  TDepgrafFrame* f = FFrame;
  // The shortcuts and menu entries use the frame's own QAction objects, not copies, so a change to
  // an action, such as disabling it, shows in the menu as well.
  f->actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  f->actOpenInIDE->setShortcut(QKeySequence(Qt::Key_F10));
  f->actOptions->setShortcut(QKeySequence(Qt::Key_F11));
  f->actAnalyze->setShortcut(QKeySequence(Qt::Key_F5));
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({f->actNew, f->actOpen, f->actSave, f->actSaveAs});
  file->addSeparator();
  file->addAction(f->actOpenInIDE);
  file->addSeparator();
  file->addAction(actExit);
  QMenu* project = menuBar()->addMenu(QStringLiteral("&Project"));
  project->addActions({f->actOptions, f->actAnalyze});
  project->addSeparator();
  project->addAction(f->actLDPExport);
  QMenu* report = menuBar()->addMenu(QStringLiteral("&Report"));
  report->addActions({f->actUsesReport, f->actCyclesReport});
  QMenu* details = menuBar()->addMenu(QStringLiteral("&Details"));
  details->addActions({f->actViewDetails, f->actViewList});
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(actAbout);
}

void TDepgrafForm::ShowAbout() {
  // The dialog has this window as its parent, yet the unique_ptr deletes it as soon as exec()
  // returns. Deleting a child removes it from its parent, so it is not deleted twice, and about
  // boxes do not pile up.
  std::unique_ptr<TVornAboutForm> about(TBaseForm::Create<TVornAboutForm>(this));
  about->exec();
}

void TDepgrafForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Show events come again whenever the window is hidden and reshown; the flag limits loading to
  // the first one. It is set before LoadSettings, so a show event raised during loading cannot
  // start a second load.
  if (FSettingsLoaded) return;
  FSettingsLoaded = true;
  FFrame->LoadSettings();
}

void TDepgrafForm::closeEvent(QCloseEvent* Event) {
  // The Exit action calls close() and so passes through here too. When the frame refuses, the
  // event is ignored, the window stays open and nothing is saved.
  if (!FFrame->CanClose()) {
    Event->ignore();
    return;
  }
  FFrame->SaveSettings();
  // SaveFormState puts the window's state into the store, and SaveToRegPath then writes the store
  // out. In the other order the registry would miss the state just taken.
  FormStateStore().SaveFormState(this);
  FormStateStore().SaveToRegPath(FormsRegistryKey());
  Event->accept();
}

}  // namespace kyx
