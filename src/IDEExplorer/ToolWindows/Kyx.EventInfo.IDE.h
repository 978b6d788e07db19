// The event handler window: the event handler view in an IDE tool window, its pop-up menu
// holding the view's commands; it has no tool bar.
#pragma once

#include "IDEExplorer/Kyx.EventInfo.Frame.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "ToolsApi/OTAUtils.h"

#include <QString>

class QMenu;
class QObject;

namespace kyx {

class TEventInfoDockableForm : public TDockableFormPersistent<TEventInfoFrame> {
public:
  QString GetCaption() override;
  QString GetIdentifier() override;
  QObject* GetMenuActionList() override;
  QObject* GetMenuImageList() override;
  void CustomizePopupMenu(QMenu* PopupMenu) override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

protected:
  // The frame's settings only: the dock form's show and hide are not hooked.
  void InternalInitFrame() override;
};

class TKyxEventInfoIDE : public TKyxDockableFormRegistrar<TEventInfoDockableForm> {};

}  // namespace kyx
