// The one object that answers the dialog requests of Kyx.Messaging with modal message boxes
// and menus. It shows nothing itself: the user interface hands it the functions that show a
// message box, a message box with a check box and a menu of choices, and creates it at
// start-up. Without a handler, or without the function a request needs, every request keeps
// its default answer.
#pragma once

#include "Platform/Vcl/Dialogs.h"
#include "World/Kyx.Messaging.h"

#include <functional>
#include <optional>

namespace kyx {

// Shows a modal message box with a check box captioned CheckMsg and preset from Cond, and
// answers how it was closed, leaving the box's final state in Cond; a non-empty FormCaption
// replaces the box's caption.
using TCondMessageDlgFunc = std::function<TModalResult(const QString& Msg, TMsgDlgType DlgType,
                                                       TMsgDlgButtons Buttons, bool& Cond,
                                                       const QString& FormCaption, const QString& CheckMsg)>;
// Offers the choices as a menu; answers whether one was chosen and sets Option to its value.
using TChoiceMenuFunc = std::function<bool(const TDialogChoices& Choices, int& Option)>;
// Opens the menu tree at the screen position; answers the chosen item's path, none when the
// menu was dismissed.
using TMenuChoiceFunc = std::function<std::optional<TMenuChoicePath>(const TMenuChoiceItems& Items, TPoint Position)>;

// Shows the input box with Caption and Prompt over Text; answers whether it was accepted and
// leaves the edited text in Text then.
using TInputQueryFunc = std::function<bool(const QString& Caption, const QString& Prompt, QString& Text)>;

// The input box as a QInputDialog run modally. Needs a QApplication.
bool ExecInputQuery(const QString& Caption, const QString& Prompt, QString& Text);

// The menu of a menu choice as a QMenu (object name "MenuChoice"; submenus for items with
// children, separators for items without a caption, hints as tool tips), run with exec() at
// the position: the choice is made when the call returns. Needs a QApplication.
std::optional<TMenuChoicePath> ExecMenuChoice(const TMenuChoiceItems& Items, TPoint Position);

class TDialogMessagingHandler {
public:
  // Subscribes the answer methods: error, information, confirm, confirm-cancel, question and
  // option choice, menu choice. A question with a check-box caption goes to ACondMessageDlg, one
  // without to AMessageDlg with the question's default button; an option choice goes to
  // AChoiceMenu, a menu choice to AMenuChoice, an input query to AInputQuery.
  explicit TDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg = {},
                                   TChoiceMenuFunc AChoiceMenu = {}, TMenuChoiceFunc AMenuChoice = {},
                                   TInputQueryFunc AInputQuery = {});
  TDialogMessagingHandler(const TDialogMessagingHandler&) = delete;
  TDialogMessagingHandler& operator=(const TDialogMessagingHandler&) = delete;
  // Unsubscribes them in the reverse order.
  ~TDialogMessagingHandler();

private:
  void ErrorMessage(TObject* Sender, TMessageBase& M);
  void InfoMessage(TObject* Sender, TMessageBase& M);
  void ConfirmMessage(TObject* Sender, TMessageBase& M);
  void ConfirmCancelMessage(TObject* Sender, TMessageBase& M);
  void QuestionMessage(TObject* Sender, TMessageBase& M);
  void OptionChoiceMessage(TObject* Sender, TMessageBase& M);
  void MenuChoiceMessage(TObject* Sender, TMessageBase& M);
  void InputQueryMessage(TObject* Sender, TMessageBase& M);

  TMessageDlgFunc FMessageDlg;
  TCondMessageDlgFunc FCondMessageDlg;
  TChoiceMenuFunc FChoiceMenu;
  TMenuChoiceFunc FMenuChoice;
  TInputQueryFunc FInputQuery;
};

// Start-up and shutdown of the unit: the user interface creates the one handler with its
// dialog functions, and frees it at shutdown. Creating it again replaces the old one.
void InitializeDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg = {},
                                      TChoiceMenuFunc AChoiceMenu = {}, TMenuChoiceFunc AMenuChoice = {},
                                      TInputQueryFunc AInputQuery = {});
void FinalizeDialogMessagingHandler();
// The handler while it exists, else nullptr.
TDialogMessagingHandler* DialogMessagingHandler();

}  // namespace kyx
