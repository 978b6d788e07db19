// The live documentation window: the live documentation frame in an IDE tool window, following
// the current code entity only while the window is shown.
//
// The window puts its own show, hide and destroy handlers on the dock form (replacing what is
// there, not chaining it) and keeps the handlers it found: they go back when the frame goes or
// the window is destroyed, whichever comes first, so the form never keeps a handler of a freed
// window.
#pragma once

#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"
#include "IDEExplorer/ToolWindows/KyxToolWindows.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "ToolsApi/OTAUtils.h"

#include <QPointer>
#include <QString>

class QObject;
class QWidget;

namespace kyx {

class TLiveDocDockableForm : public TDockableFormPersistent<TLiveDocFrame> {
public:
  ~TLiveDocDockableForm() override;

  QString GetCaption() override;
  QString GetIdentifier() override;
  void LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) override;
  void SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) override;

  // The dock form's events.
  void FormShow(QObject* Sender);
  void FormHide(QObject* Sender);
  void FormDestroy(QObject* Sender);

protected:
  // The frame's settings, the window's handlers on the dock form, then tracking on.
  void InternalInitFrame() override;
  // The dock form's own handlers back.
  void InternalFinitFrame() override;

private:
  void RestoreFormHandlers();

  QPointer<QWidget> FHookedForm;
  ota::TOTANotifyEvent FOrgFormShow;
  ota::TOTANotifyEvent FOrgFormHide;
  ota::TOTANotifyEvent FOrgFormDestroy;
};

class TKyxLiveDocIDE : public TKyxDockableFormRegistrar<TLiveDocDockableForm> {};

}  // namespace kyx
