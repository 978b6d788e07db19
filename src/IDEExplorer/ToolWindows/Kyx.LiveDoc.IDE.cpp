/*
 * Hosts the live documentation frame in a dockable IDE window and switches its entity tracking
 * with the visibility of the dock form. InternalInitFrame puts three handlers on the form and
 * keeps the ones it found; RestoreFormHandlers gives those back when the frame or the window goes.
 */
#include "IDEExplorer/ToolWindows/Kyx.LiveDoc.IDE.h"

#include <QWidget>

#include <utility>

namespace kyx {

// The handlers on the form capture this, so they must be off before the window is gone.
TLiveDocDockableForm::~TLiveDocDockableForm() { RestoreFormHandlers(); }

QString TLiveDocDockableForm::GetCaption() { return QStringLiteral("Kyx Live Documentation"); }

QString TLiveDocDockableForm::GetIdentifier() { return QStringLiteral("KyxLiveDoc"); }

void TLiveDocDockableForm::InternalInitFrame() {
  // Replaces the framework's hooks: the inherited operation is not called.
  if (Frame() == nullptr) return;
  Frame()->InitSettings();
  // A form that is already hooked is skipped. Hooking it twice would save this window's own
  // handlers as the originals and lose the real ones.
  if (auto* Dock = qobject_cast<ota::IKyxDockForm*>(Form()); Dock != nullptr && FHookedForm != Form()) {
    // There is room for one set of saved handlers, so a previous form gets its own back before
    // they are overwritten.
    RestoreFormHandlers();
    FHookedForm = Form();
    FOrgFormShow = Dock->OnShow();
    FOrgFormHide = Dock->OnHide();
    FOrgFormDestroy = Dock->OnDestroy();
    Dock->SetOnShow([this](QObject* Sender) { FormShow(Sender); });
    Dock->SetOnHide([this](QObject* Sender) { FormHide(Sender); });
    Dock->SetOnDestroy([this](QObject* Sender) { FormDestroy(Sender); });
  }
  Frame()->SetTrackingEntity(true);
}

void TLiveDocDockableForm::InternalFinitFrame() {
  RestoreFormHandlers();
  TDockableFormPersistent::InternalFinitFrame();
}

void TLiveDocDockableForm::RestoreFormHandlers() {
  // A form being destroyed answers no interface any more; its handlers go with it.
  if (auto* Dock = qobject_cast<ota::IKyxDockForm*>(FHookedForm.data())) {
    Dock->SetOnShow(std::move(FOrgFormShow));
    Dock->SetOnHide(std::move(FOrgFormHide));
    Dock->SetOnDestroy(std::move(FOrgFormDestroy));
  }
  // With the fields cleared, a second call finds no form and does nothing, so InternalFinitFrame
  // and the destructor may both call this.
  FHookedForm = nullptr;
  FOrgFormShow = nullptr;
  FOrgFormHide = nullptr;
  FOrgFormDestroy = nullptr;
}

void TLiveDocDockableForm::FormShow(QObject*) {
  if (Frame() != nullptr) Frame()->SetTrackingEntity(true);
}

void TLiveDocDockableForm::FormHide(QObject*) {
  if (Frame() != nullptr) Frame()->SetTrackingEntity(false);
}

void TLiveDocDockableForm::FormDestroy(QObject*) {
  if (Frame() != nullptr) Frame()->SetTrackingEntity(false);
}

void TLiveDocDockableForm::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() != nullptr) Frame()->LoadWindowState(nullptr, Section);
}

void TLiveDocDockableForm::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() != nullptr) Frame()->SaveWindowState(nullptr, Section);
}

}  // namespace kyx
