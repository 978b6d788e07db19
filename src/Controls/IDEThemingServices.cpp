/*
 * Carries out theming requests that arrive over the message manager. The constructor subscribes
 * one handler for themes and one for form classes; both count their requests and keep what tests
 * and the host can ask for. UpdateCurrentStyle is static and separate: it picks the style whose
 * palette later theme messages hand out.
 */
#include "Controls/IDEThemingServices.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Themes.h"

#include <QWidget>

namespace kyx {

TIDEThemingServices::TIDEThemingServices(QObject* AOwner) : QObject(AOwner) {
  TMessageManager& manager = TMessageManager::DefaultManager();
  FApplyId = manager.SubscribeToMessage(typeid(TApplyThemeMessage),
                                        [this](TObject* Sender, TMessageBase& M) { ApplyThemeMessage(Sender, M); });
  FRegisterId = manager.SubscribeToMessage(
      typeid(TRegisterFormMessage), [this](TObject* Sender, TMessageBase& M) { RegisterFormMessage(Sender, M); });
}

// Both handlers capture this object, so they must be unsubscribed before it goes.
TIDEThemingServices::~TIDEThemingServices() {
  TMessageManager& manager = TMessageManager::DefaultManager();
  manager.Unsubscribe(typeid(TApplyThemeMessage), FApplyId);
  manager.Unsubscribe(typeid(TRegisterFormMessage), FRegisterId);
}

void TIDEThemingServices::UpdateCurrentStyle(bool ThemingEnabled) {
  TKyxStyle::SetCurrentStyle(ThemingEnabled ? IDEStyleServices() : StyleServices());
  FollowIDEStyleInApplication(ThemingEnabled);
}

void TIDEThemingServices::ApplyThemeMessage(TObject*, TMessageBase& M) {
  ++FApplyThemeCount;
  // The cast relies on the subscription having been made for this message type.
  QObject* component = static_cast<TApplyThemeMessage&>(M).Value();
  FLastThemed = component;
  auto* widget = qobject_cast<QWidget*>(component);
  if (!widget) return;
  // The palette reaches every child that sets none of its own.
  widget->setPalette(TKyxStyle::GetCurrentStyle()->Palette());
  // A child widget does not fill its background by default, so the palette's window colour would
  // not show without this.
  widget->setAutoFillBackground(true);
}

void TIDEThemingServices::RegisterFormMessage(TObject*, TMessageBase& M) {
  // Counts repeats too, while the list takes a class once: two requests for one class give a count
  // of 2 and one entry.
  ++FRegisterFormCount;
  const TCustomFormClass formClass = static_cast<TRegisterFormMessage&>(M).Value();
  if (!FRegisteredFormClasses.contains(formClass)) FRegisteredFormClasses.append(formClass);
}

}  // namespace kyx
