// The module analyzer window: the linked-module analyzer frame in an IDE tool window, with the
// IDE's analyzer context (the active project, its target, search path and platform, opening
// modules in the editor). The window re-opens the analysis whenever the active project
// changes, is modified or has been compiled successfully.
#pragma once

#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Context.h"
#include "IDEExplorer/ModuleAnalyzer/Window/Kyx.ModuleAnalyzer.Frame.h"
#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "ToolsApi/OTAUtils.h"

#include <QString>

#include <memory>

class QMenu;
class QObject;
class QToolBar;

namespace kyx {

// The analyzer context of the IDE: it answers from the active project.
class TDelphiIDEAnalyzerContext : public TModuleAnalyzerContext {
public:
  static std::unique_ptr<TModuleAnalyzerContext> Create();

  // The active project's source file; empty without one.
  QString CurrentProject() override;
  // The active project's target file; empty without one.
  QString CurrentTarget() override;
  // For the active project (its source named like ProjectFile with ".dpr") the IDE's search
  // path; for any other project the one of its ".dof" file.
  QString GetProjectSearchPath(const QString& ProjectFile) override;
  // Opens the file in an IDE source editor and shows it.
  void OpenModule(const QString& FileName) override;
  // The active project's platform; "Win32" without one.
  QString PlatformVar() override;
};

// Start-up and shut-down of the unit: every module analyzer frame made in between creates the
// IDE's context; the shut-down puts the default context back.
void KyxModuleAnalyzerIDEStartUp();
void KyxModuleAnalyzerIDEShutDown();

class TKyxModuleAnalyzerDockableForm : public TDockableFormPersistent<TKyxModuleAnalyzerFrame> {
public:
  TKyxModuleAnalyzerDockableForm();
  ~TKyxModuleAnalyzerDockableForm() override;
  // Theming and dock form class, then the IDE notifier.
  void Init() override;

  QString GetCaption() override;
  QString GetIdentifier() override;
  QObject* GetMenuActionList() override;
  QObject* GetMenuImageList() override;
  QObject* GetToolBarActionList() override;
  QObject* GetToolBarImageList() override;
  void CustomizePopupMenu(QMenu* PopupMenu) override;
  void CustomizeToolBar(QToolBar* ToolBar) override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

  // The IDE's notifications.
  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName);
  void AfterCompile(bool Succeeded);

  std::int32_t NotifierID() const { return FIDENotifier.NotifierID(); }
  TProjectNotifier* ProjectNotifier() const { return FProjects.ProjectNotifier(); }

protected:
  // The frame's settings only: the dock form's show and hide are not hooked.
  void InternalInitFrame() override;

private:
  // Closes the frame's project and opens the IDE's current one.
  void UpdateFrameSettings();

  TIDENotifierLink FIDENotifier;
  TActiveProjectTracker FProjects;
};

class TKyxModuleAnalyzerIDE : public TKyxDockableFormRegistrar<TKyxModuleAnalyzerDockableForm> {};

}  // namespace kyx
