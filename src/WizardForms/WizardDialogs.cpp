/*
 * Gives the wizard dialogs their buttons, their closing rule and their stored placement. The base
 * constructor makes the buttons, a derived constructor places them with AddButtonRow and finishes
 * with RestorePlacement, and done runs CheckClose before anything is saved or closed.
 */
#include "WizardForms/WizardDialogs.h"

#include "Controls/KindBtns.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"

#include <QBoxLayout>
#include <QHBoxLayout>

namespace kyx {

TWizardDialog::TWizardDialog(QWidget* AOwner) : TFormEx(AOwner) {
  FOKBtn = new TKindButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
}

TWizardDialog::~TWizardDialog() = default;

void TWizardDialog::RestorePlacement(int Width, int Height) {
  if (!FormStateStore().GetFormState(this)) resize(Width, Height);
}

void TWizardDialog::AddButtonRow(QBoxLayout* Layout) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  Layout->addLayout(buttons);
}

void TWizardDialog::done(int Result) {
  if (Result == mrOk) {
    // Stays False when CheckClose throws, because GuardedCall handles the exception and returns
    // here.
    bool accepted = false;
    GuardedCall([&] {
      CheckClose();
      accepted = true;
    });
    if (!accepted) {
      SetModalResult(mrNone);
      return;
    }
  }
  // A maximized or minimized window is not saved, so the earlier normal placement remains stored.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

}  // namespace kyx
