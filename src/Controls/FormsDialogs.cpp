/*
 * Plugs the windowed dialogs into the message bus at start-up, takes them out at shutdown, and
 * holds the pop-up menu that is one of them.
 */
#include "Controls/FormsDialogs.h"

#include "Controls/CondMsgDlg.h"
#include "World/Kyx.Messaging.Dialogs.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace kyx {

void InitializeFormsDialogs() {
  InitializeDialogMessagingHandler(MessageDlg, CondMessageDlg, PopupChoiceMenu, ExecMenuChoice, ExecInputQuery);
}

void FinalizeFormsDialogs() { FinalizeDialogMessagingHandler(); }

bool PopupChoiceMenu(const TDialogChoices& Choices, int& Option) {
  QMenu menu;
  menu.setObjectName(QStringLiteral("ChoiceMenu"));
  for (const TDialogChoice& choice : Choices) {
    QAction* action = menu.addAction(choice.Caption);
    action->setData(choice.Option);
    action->setEnabled(choice.Enabled);
  }
  // exec blocks until the menu closes. A choice may itself carry the value 0, so callers tell a
  // dismissal by the result and not by Option.
  const QAction* chosen = menu.exec(QCursor::pos());
  Option = chosen ? chosen->data().toInt() : 0;
  return chosen != nullptr;
}

}  // namespace kyx
