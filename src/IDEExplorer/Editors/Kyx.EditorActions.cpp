/*
 * Keeps a button showing the state of an action and turns clicks into executions of it. ShowAction
 * copies the state once when linked, then after every change or toggle of the action and after
 * each click.
 */
#include "IDEExplorer/Editors/Kyx.EditorActions.h"

#include "Platform/Vcl/ActnList.h"

#include <QAbstractButton>
#include <QPointer>

namespace kyx {

namespace {

void ShowAction(QAbstractButton* Button, TCustomAction* Action) {
  const bool blocked = Button->blockSignals(true);
  Button->setText(Action->Caption());
  Button->setEnabled(Action->Enabled());
  // A button that is not checkable ignores setChecked, so this comes first.
  Button->setCheckable(true);
  Button->setChecked(Action->Checked());
  Button->blockSignals(blocked);
}

}  // namespace

void LinkButtonToAction(QAbstractButton* Button, TCustomAction* Action) {
  if (!Button || !Action) return;
  ShowAction(Button, Action);
  QPointer<QAbstractButton> button(Button);
  QPointer<TCustomAction> action(Action);
  QObject::connect(Action, &QAction::changed, Button, [button, action] {
    if (button && action) ShowAction(button, action);
  });
  QObject::connect(Action, &QAction::toggled, Button, [button, action] {
    if (button && action) ShowAction(button, action);
  });
  QObject::connect(Button, &QAbstractButton::clicked, Action, [button, action] {
    if (!action || !action->Enabled()) return;
    action->Execute();
    // Executing may destroy either object, so both guarded pointers are tested again.
    if (button && action) ShowAction(button, action);
  });
}

}  // namespace kyx
