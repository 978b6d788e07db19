/*
 * Binds the module analyzer frame to the IDE. Start-up swaps the factory pointer, so that frames
 * made afterwards get a context which reads the active project. The window itself listens through
 * two members: the IDE notifier brings file notifications and compile results, and the project
 * tracker calls back on project changes. Both routes end in UpdateFrameSettings, which closes the
 * frame's project and opens the default one again. The notifier is attached in Init and let go in
 * the destructor.
 */
#include "IDEExplorer/ToolWindows/Kyx.ModuleAnalyzer.IDE.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QFileInfo>

namespace kyx {

// === TDelphiIDEAnalyzerContext ==============================================================

std::unique_ptr<TModuleAnalyzerContext> TDelphiIDEAnalyzerContext::Create() {
  return std::make_unique<TDelphiIDEAnalyzerContext>();
}

QString TDelphiIDEAnalyzerContext::CurrentProject() {
  return TToolsAPIUtils::ProjectSourceName(ToolsAPIUtils().GetActiveProject());
}

QString TDelphiIDEAnalyzerContext::CurrentTarget() {
  const auto Project = ToolsAPIUtils().GetActiveProject();
  // A missing project and a project without options give the same result, an empty name.
  if (!Project) return {};
  const auto Options = Project->ProjectOptions();
  return Options ? Options->TargetName() : QString();
}

QString TDelphiIDEAnalyzerContext::GetProjectSearchPath(const QString& ProjectFile) {
  if (const auto Project = ToolsAPIUtils().GetActiveProject()) {
    const QFileInfo Info(ProjectFile);
    // The extension is replaced before comparing: "C:/Work/App.dof" becomes "C:/Work/App.dpr".
    // completeBaseName drops only the last suffix, so "App.Test.dof" becomes "App.Test.dpr".
    const QString AsDpr = Info.path() + u'/' + Info.completeBaseName() + QStringLiteral(".dpr");
    if (TToolsAPIUtils::ProjectSourceName(Project).compare(AsDpr, Qt::CaseInsensitive) == 0)
      return TToolsAPIUtils::GetProjectSearchPath(Project);
  }
  return TModuleAnalyzerContext::GetProjectSearchPath(ProjectFile);
}

void TDelphiIDEAnalyzerContext::OpenModule(const QString& FileName) { ToolsAPIUtils().OpenSourceEditor(FileName); }

QString TDelphiIDEAnalyzerContext::PlatformVar() { return ToolsAPIUtils().CurrentPlatform(); }

void KyxModuleAnalyzerIDEStartUp() { ModuleAnalyzerContextClass = &TDelphiIDEAnalyzerContext::Create; }

void KyxModuleAnalyzerIDEShutDown() { ModuleAnalyzerContextClass = &TModuleAnalyzerContext::Create; }

// === the window =============================================================================

TKyxModuleAnalyzerDockableForm::TKyxModuleAnalyzerDockableForm() : FProjects([this] { UpdateFrameSettings(); }) {}

TKyxModuleAnalyzerDockableForm::~TKyxModuleAnalyzerDockableForm() {
  // The callbacks hold a plain pointer to this window, so they must be gone before the members
  // are. FProjects is destroyed ahead of FIDENotifier, and a late file notification would
  // otherwise reach a dead tracker.
  FIDENotifier.Unregister();
  FProjects.ReleaseNotifier();
}

void TKyxModuleAnalyzerDockableForm::Init() {
  TDockableFormPersistent::Init();
  FIDENotifier.Register([this](ota::TOTAFileNotification Code, const QString& FileName) { FileNotification(Code, FileName); },
                        [this](bool Succeeded) { AfterCompile(Succeeded); });
}

QString TKyxModuleAnalyzerDockableForm::GetCaption() { return QStringLiteral("Module Analyzer"); }

QString TKyxModuleAnalyzerDockableForm::GetIdentifier() { return QStringLiteral("KyxModuleAnalyzerView"); }

QObject* TKyxModuleAnalyzerDockableForm::GetMenuActionList() { return Frame() != nullptr ? Frame()->ActionList1() : nullptr; }

QObject* TKyxModuleAnalyzerDockableForm::GetMenuImageList() {
  return Frame() != nullptr ? static_cast<QObject*>(Frame()->ActionList1()->Images()) : nullptr;
}

QObject* TKyxModuleAnalyzerDockableForm::GetToolBarActionList() { return GetMenuActionList(); }

QObject* TKyxModuleAnalyzerDockableForm::GetToolBarImageList() { return GetMenuImageList(); }

void TKyxModuleAnalyzerDockableForm::CustomizePopupMenu(QMenu* PopupMenu) {
  AddActionListToMenu(GetMenuActionList(), PopupMenu);
}

void TKyxModuleAnalyzerDockableForm::CustomizeToolBar(QToolBar* ToolBar) {
  AddActionListToToolBar(GetToolBarActionList(), ToolBar);
}

void TKyxModuleAnalyzerDockableForm::InternalInitFrame() {
  if (Frame() != nullptr) Frame()->InitSettings();
}

void TKyxModuleAnalyzerDockableForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() != nullptr) Frame()->LoadWindowState();
}

void TKyxModuleAnalyzerDockableForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() != nullptr) Frame()->SaveWindowState();
}

void TKyxModuleAnalyzerDockableForm::FileNotification(ota::TOTAFileNotification Code, const QString&) {
  // The notification only passes the change on to the tracker; the reload comes through the
  // callback given to it in the constructor.
  if (Code == ota::ofnActiveProjectChanged) FProjects.NotifyProjectChanged();
}

void TKyxModuleAnalyzerDockableForm::AfterCompile(bool Succeeded) {
  // After a failed compile the analysis on display stays as it is.
  if (Succeeded) UpdateFrameSettings();
}

void TKyxModuleAnalyzerDockableForm::UpdateFrameSettings() {
  // The tracker or the notifier can call while the window has no frame.
  if (Frame() == nullptr) return;
  Frame()->CloseProject();
  Frame()->OpenDefaultProject();
}

}  // namespace kyx
