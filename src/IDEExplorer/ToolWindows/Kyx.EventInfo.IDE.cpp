/*
 * Hosts the event handler view in a dockable IDE window and passes the framework's calls on to the
 * frame. The pop-up menu is filled from the frame's own action list, and window state goes through
 * the base class first and then to the frame. The frame may be missing, so each use tests for it.
 */
#include "IDEExplorer/ToolWindows/Kyx.EventInfo.IDE.h"

#include "IDEExplorer/ToolWindows/Kyx.ToolWindows.Support.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

namespace kyx {

QString TEventInfoDockableForm::GetCaption() { return QStringLiteral("Event handlers"); }

QString TEventInfoDockableForm::GetIdentifier() { return QStringLiteral("KyxEventHandlerView"); }

QObject* TEventInfoDockableForm::GetMenuActionList() { return Frame() != nullptr ? Frame()->PopupActionList() : nullptr; }

QObject* TEventInfoDockableForm::GetMenuImageList() {
  return Frame() != nullptr ? static_cast<QObject*>(Frame()->PopupActionList()->Images()) : nullptr;
}

void TEventInfoDockableForm::CustomizePopupMenu(QMenu* PopupMenu) { AddActionListToMenu(GetMenuActionList(), PopupMenu); }

void TEventInfoDockableForm::InternalInitFrame() {
  if (Frame() != nullptr) Frame()->InitSettings();
}

void TEventInfoDockableForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() == nullptr) return;
  // The frame works with an ini-style view of the desktop file, so the adapter wraps Desktop for
  // this one call.
  TDesktopIniFile Ini(Desktop);
  Frame()->LoadWindowState(Ini, Section);
}

void TEventInfoDockableForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() == nullptr) return;
  TDesktopIniFile Ini(Desktop);
  Frame()->SaveWindowState(Ini, Section);
}

}  // namespace kyx
