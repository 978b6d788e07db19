/*
 * Answers dialog requests sent as messages. The handler subscribes one method per message class;
 * each casts the message to its class and calls the dialog function supplied for it, and those
 * whose request expects a reply write the result back with SetAnswer. A missing function means an
 * early return that leaves the request untouched. ExecInputQuery and ExecMenuChoice are Qt
 * implementations that fit two of the function types. A single global handler is created and freed
 * by the initialize and finalize functions.
 */
#include "World/Kyx.Messaging.Dialogs.h"

#include "Platform/Rtl/RtlExceptions.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QPoint>

#include <map>
#include <memory>

namespace kyx {

namespace {
std::unique_ptr<TDialogMessagingHandler> GDialogHandler;
}

// The functions are stored before the first subscription, so a request can be answered as soon as
// its method is subscribed. The subscriptions hold this object's address, which is why it must not
// be copied.
TDialogMessagingHandler::TDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg,
                                                 TChoiceMenuFunc AChoiceMenu, TMenuChoiceFunc AMenuChoice,
                                                 TInputQueryFunc AInputQuery)
    : FMessageDlg(std::move(AMessageDlg)),
      FCondMessageDlg(std::move(ACondMessageDlg)),
      FChoiceMenu(std::move(AChoiceMenu)),
      FMenuChoice(std::move(AMenuChoice)),
      FInputQuery(std::move(AInputQuery)) {
  TErrorDialogMessage::Subscribe(this, &TDialogMessagingHandler::ErrorMessage);
  TInfoDialogMessage::Subscribe(this, &TDialogMessagingHandler::InfoMessage);
  TConfirmDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmMessage);
  TConfirmCancelDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmCancelMessage);
  TQuestionDialogMessage::Subscribe(this, &TDialogMessagingHandler::QuestionMessage);
  TOptionChoiceDialogMessage::Subscribe(this, &TDialogMessagingHandler::OptionChoiceMessage);
  TMenuChoiceMessage::Subscribe(this, &TDialogMessagingHandler::MenuChoiceMessage);
  TInputQueryMessage::Subscribe(this, &TDialogMessagingHandler::InputQueryMessage);
}

// Each subscription made in the constructor needs its counterpart here; one left behind would let
// a message call into a destroyed handler. A new message class must therefore be added in both
// places.
TDialogMessagingHandler::~TDialogMessagingHandler() {
  TInputQueryMessage::Unsubscribe(this, &TDialogMessagingHandler::InputQueryMessage, false);
  TMenuChoiceMessage::Unsubscribe(this, &TDialogMessagingHandler::MenuChoiceMessage, false);
  TOptionChoiceDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::OptionChoiceMessage, false);
  TQuestionDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::QuestionMessage, false);
  TConfirmCancelDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ConfirmCancelMessage, false);
  TConfirmDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ConfirmMessage, false);
  TInfoDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::InfoMessage, false);
  TErrorDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ErrorMessage, false);
}

// The cast is unchecked. It holds because this method is subscribed to TErrorDialogMessage alone,
// and the other methods rely on the same pairing.
void TDialogMessagingHandler::ErrorMessage(TObject*, TMessageBase& M) {
  if (!FMessageDlg) return;
  FMessageDlg(static_cast<TErrorDialogMessage&>(M).MessageText(), mtError, TMsgDlgButtons{mbOK}, 0, mbOK);
}

void TDialogMessagingHandler::InfoMessage(TObject*, TMessageBase& M) {
  if (!FMessageDlg) return;
  FMessageDlg(static_cast<TInfoDialogMessage&>(M).MessageText(), mtInformation, TMsgDlgButtons{mbOK}, 0,
              mbOK);
}

void TDialogMessagingHandler::ConfirmMessage(TObject*, TMessageBase& M) {
  if (!FMessageDlg) return;
  auto& request = static_cast<TConfirmDialogMessage&>(M);
  // The answer preset by the sender picks the default button, so pressing Enter confirms what the
  // sender proposed.
  const TMsgDlgBtn defaultButton = request.Answer() ? mbYes : mbNo;
  const TModalResult result =
      FMessageDlg(request.MessageText(), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, defaultButton);
  // Anything other than Yes counts as a refusal.
  request.SetAnswer(result == mrYes);
}

void TDialogMessagingHandler::ConfirmCancelMessage(TObject*, TMessageBase& M) {
  if (!FMessageDlg) return;
  auto& request = static_cast<TConfirmCancelDialogMessage&>(M);
  // Unlike the plain confirmation, the default button is Yes whatever answer was preset.
  const TModalResult result = FMessageDlg(request.MessageText(), mtConfirmation,
                                          TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0, mbYes);
  switch (result) {
    case mrYes:
      request.SetAnswer(TYesNoCancel::Yes);
      break;
    case mrNo:
      request.SetAnswer(TYesNoCancel::No);
      break;
    case mrCancel:
      request.SetAnswer(TYesNoCancel::Cancel);
      break;
    // A result outside the three offered buttons raises an exception, and the request keeps the
    // answer it had.
    default:
      throw EProgrammerNotFound(QStringLiteral("incomplete case statement"));
  }
}

void TDialogMessagingHandler::QuestionMessage(TObject*, TMessageBase& M) {
  auto& request = static_cast<TQuestionDialogMessage&>(M);
  const TQuestion& question = request.Question();
  // The caption of the check box decides which function is used. When the one with a check box is
  // missing, the request keeps its default answer; it does not fall back to the plain box.
  if (!question.CheckCaption.isEmpty()) {
    if (!FCondMessageDlg) return;
    // The box changes this local copy, which goes into the answer together with the button. The
    // empty caption passed below leaves the box's own caption in place.
    bool checked = question.Checked;
    const TModalResult result = FCondMessageDlg(request.MessageText(), question.DlgType, question.Buttons, checked,
                                                QString(), question.CheckCaption);
    request.SetAnswer({result, checked});
  } else {
    if (!FMessageDlg) return;
    const TModalResult result = FMessageDlg(request.MessageText(), question.DlgType, question.Buttons, 0,
                                            question.EffectiveDefaultButton());
    // No check box was shown, so the preset state is returned unchanged.
    request.SetAnswer({result, question.Checked});
  }
}

void TDialogMessagingHandler::OptionChoiceMessage(TObject*, TMessageBase& M) {
  if (!FChoiceMenu) return;
  auto& request = static_cast<TOptionChoiceDialogMessage&>(M);
  int option = 0;
  const bool chosen = FChoiceMenu(request.Choices(), option);
  // The option is reset to 0 when nothing was chosen, so a value left behind by the menu function
  // does not reach the sender.
  request.SetAnswer({chosen, chosen ? option : 0});
}

void TDialogMessagingHandler::MenuChoiceMessage(TObject*, TMessageBase& M) {
  if (!FMenuChoice) return;
  auto& request = static_cast<TMenuChoiceMessage&>(M);
  // The result is passed on as it is; a dismissed menu replaces the answer with an empty one.
  request.SetAnswer(FMenuChoice(request.Items(), request.Position()));
}

void TDialogMessagingHandler::InputQueryMessage(TObject*, TMessageBase& M) {
  if (!FInputQuery) return;
  auto& request = static_cast<TInputQueryMessage&>(M);
  // The dialog edits a copy that starts with the request's default text. When the input is not
  // accepted, the answer keeps that default and the edits are dropped.
  QString text = request.Answer().Text;
  const bool accepted = FInputQuery(request.Caption(), request.Prompt(), text);
  request.SetAnswer({accepted, accepted ? text : request.Answer().Text});
}

bool ExecInputQuery(const QString& Caption, const QString& Prompt, QString& Text) {
  QInputDialog dialog;
  dialog.setObjectName(QStringLiteral("InputQuery"));
  dialog.setWindowTitle(Caption);
  dialog.setLabelText(Prompt);
  dialog.setTextValue(Text);
  // Text is written only after acceptance, so on cancel the caller's text stays as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  Text = dialog.textValue();
  return true;
}

namespace {

// Fills Menu recursively. Path is a shared stack holding the indexes from the root to the current
// item, and Paths receives a copy of it for each item that can be chosen.
void AddMenuItems(QMenu& Menu, const TMenuChoiceItems& Items, TMenuChoicePath& Path,
                  std::map<const QAction*, TMenuChoicePath>& Paths) {
  for (std::size_t i = 0; i < Items.size(); ++i) {
    const TMenuChoiceItem& item = Items[i];
    // Separators get no path but still use up an index. With "Cut", a separator and "More" at the
    // top level, the first child of "More" has the path 2, 0.
    if (item.Caption.isEmpty()) {
      Menu.addSeparator();
      continue;
    }
    Path.push_back(static_cast<int>(i));
    // An item with children only opens its submenu. Its action is not entered in Paths, so it
    // never counts as a choice.
    if (!item.Children.empty()) {
      QMenu* sub = Menu.addMenu(item.Caption);
      sub->setToolTipsVisible(true);
      sub->menuAction()->setEnabled(item.Enabled);
      sub->menuAction()->setToolTip(item.Hint);
      AddMenuItems(*sub, item.Children, Path, Paths);
    } else {
      QAction* action = Menu.addAction(item.Caption);
      action->setEnabled(item.Enabled);
      if (!item.Hint.isEmpty()) action->setToolTip(item.Hint);
      Paths[action] = Path;
    }
    // Undoes the push above, so that the next sibling starts again from the parent's path.
    Path.pop_back();
  }
}

}  // namespace

std::optional<TMenuChoicePath> ExecMenuChoice(const TMenuChoiceItems& Items, TPoint Position) {
  QMenu menu;
  menu.setObjectName(QStringLiteral("MenuChoice"));
  menu.setToolTipsVisible(true);
  std::map<const QAction*, TMenuChoicePath> paths;
  TMenuChoicePath path;
  AddMenuItems(menu, Items, path, paths);
  // QMenu::exec blocks until the menu closes and returns a null pointer when it is dismissed. No
  // path is recorded under null, so the lookup fails and the result is empty.
  const QAction* chosen = menu.exec(QPoint(Position.X, Position.Y));
  const auto found = paths.find(chosen);
  if (found == paths.end()) return std::nullopt;
  // The path is copied out before the local menu and map are destroyed.
  return found->second;
}

void InitializeDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg,
                                      TChoiceMenuFunc AChoiceMenu, TMenuChoiceFunc AMenuChoice,
                                      TInputQueryFunc AInputQuery) {
  // The old handler must go first. With the assignment alone, the new one would be built and
  // subscribed while the old one still was, and a request sent in between could be shown twice.
  GDialogHandler.reset();
  GDialogHandler = std::make_unique<TDialogMessagingHandler>(std::move(AMessageDlg), std::move(ACondMessageDlg),
                                                             std::move(AChoiceMenu), std::move(AMenuChoice),
                                                             std::move(AInputQuery));
}

// Requests sent afterwards get no answer from here and keep their defaults; pointers obtained from
// DialogMessagingHandler are no longer valid.
void FinalizeDialogMessagingHandler() { GDialogHandler.reset(); }

TDialogMessagingHandler* DialogMessagingHandler() { return GDialogHandler.get(); }

}  // namespace kyx
