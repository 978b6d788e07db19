// The IDE's theming services as the add-in sees them: handing the IDE's style to TKyxStyle
// when the IDE's theming is on, and carrying out the apply-theme and register-form messages
// (the component's widgets get the current style's palette). The host (and tests) create one.
#pragma once

#include "Platform/Vcl/Forms.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace kyx {

class TObject;
class TMessageBase;

class TIDEThemingServices : public QObject {
  Q_OBJECT
public:
  // Subscribes to TApplyThemeMessage and TRegisterFormMessage.
  explicit TIDEThemingServices(QObject* AOwner = nullptr);
  ~TIDEThemingServices() override;

  // With the IDE's theming on, the IDE style becomes the current style; off, the system style.
  // The application follows: rich text takes its links' colour from the style, and on a dark
  // palette the outlines of check boxes, radio buttons and framed lists are drawn light.
  static void UpdateCurrentStyle(bool ThemingEnabled);

  // What was asked of the services so far.
  int ApplyThemeCount() const { return FApplyThemeCount; }
  int RegisterFormCount() const { return FRegisterFormCount; }
  QObject* LastThemed() const { return FLastThemed; }
  const QList<TCustomFormClass>& RegisteredFormClasses() const { return FRegisteredFormClasses; }

private:
  void ApplyThemeMessage(TObject* Sender, TMessageBase& M);
  void RegisterFormMessage(TObject* Sender, TMessageBase& M);

  int FApplyId = 0;
  int FRegisterId = 0;
  int FApplyThemeCount = 0;
  int FRegisterFormCount = 0;
  QPointer<QObject> FLastThemed;
  QList<TCustomFormClass> FRegisteredFormClasses;
};

}  // namespace kyx
