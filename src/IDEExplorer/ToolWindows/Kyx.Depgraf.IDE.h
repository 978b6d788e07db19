// The unit dependencies window: the dependency analyzer frame in an IDE tool window, with what
// only the IDE knows: opening files in the editor, a new dependency project preset from the
// active project's compiler options, the unsaved text of open units (the answer to the
// analyzer's TProvideCodeMessage), and a refresh of the frame's settings when the active
// project changes or is modified.
#pragma once

#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "ToolsApi/OTAUtils.h"
#include "UnitDepsWidgets/Kyx.Depgraf.Frame.h"

#include <QString>

#include <cstdint>

class QMenu;
class QObject;
class QToolBar;

namespace kyx {

class TMessageBase;
class TObject;
class TProjectContext;

// The IDE's services of the dependency analyzer.
class TKyxAnalyzerServices : public IDependencyAnalyzerServices {
public:
  // Opens the file in an IDE source editor and shows it.
  void OpenFile(const QString& FileName) override;
  // Fills the context from the active project: its source as root file, the newest compiler,
  // the switches and lists of the active configuration ("DCC_" options) or, for a project
  // without configurations, of the old option names with the fixed namespace list. Without an
  // active project the context stays as it is. A switch value outside 0..255 raises
  // ERangeError.
  void PresetNewProject(TProjectContext* Context) override;
};

class TDockableDepgraf : public TDockableFormPersistent<TDepgrafFrame> {
public:
  TDockableDepgraf();
  ~TDockableDepgraf() override;
  // Theming and dock form class, then the IDE notifier and the message subscription.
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

  void FileNotification(ota::TOTAFileNotification Code, const QString& FileName);
  std::int32_t NotifierID() const { return FIDENotifier.NotifierID(); }
  TProjectNotifier* ProjectNotifier() const { return FProjects.ProjectNotifier(); }

protected:
  // The frame's services and settings; no show and hide hooks.
  void InternalInitFrame() override;

private:
  void MessageProvideCode(TObject* Sender, TMessageBase& M);
  void UpdateFrameSettings();

  int FMsgID = 0;
  TIDENotifierLink FIDENotifier;
  TActiveProjectTracker FProjects;
};

// The registrar; it has no unregister operation of its own (the framework's frees the window).
class TKyxUnitDeps : public TKyxDockableFormRegistrar<TDockableDepgraf> {};

}  // namespace kyx
