// Vocabulary of the modal message dialog: dialog kinds, buttons and modal results, and the
// shape of the function that shows such a dialog. Code below the user interface only passes
// requests on; the user interface supplies a TMessageDlgFunc, for which the VCL-like message
// dialog below is at hand (the widgets are declared only, so this header stays a value header).
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QPushButton;
class QWidget;

namespace kyx {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : uint8_t {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn, 16>;

// How a modal dialog was closed.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// Shows a modal message box with the text, kind and buttons, DefaultButton focused, and
// returns how it was closed (mrCancel when it was closed without a button).
using TMessageDlgFunc = std::function<TModalResult(const QString& Msg, TMsgDlgType DlgType,
                                                   TMsgDlgButtons Buttons, int HelpCtx,
                                                   TMsgDlgBtn DefaultButton)>;

// --- the VCL-like message dialog -----------------------------------------------------------

// The object names of the dialog's buttons, by button: "Yes", "No", "OK", "Cancel", "Abort",
// "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help", "Close".
QString MsgDlgButtonName(TMsgDlgBtn Button);
// The modal result a button closes the dialog with (mrNone for mbHelp, which does not close it).
TModalResult MsgDlgButtonResult(TMsgDlgBtn Button);

// A new message dialog (not shown; the caller owns it): the kind's standard icon and caption
// ("Warning", "Error", "Information", "Confirm"; the application's name for mtCustom), the
// message wrapped at half the screen's width, and the buttons of Buttons in the enumeration's
// order, of one size, centred in a row below, each named by MsgDlgButtonName and closing the
// dialog with its modal result; the dialog grows with the number of buttons. The parts are
// placed without a layout, so a caller may move, hide or add controls before showing it. The
// default button is OK, else Yes, else Retry; Escape and the window's close box answer the
// result of the visible Cancel, else No, else OK button (mrCancel when none of them is shown).
QDialog* CreateMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                             QWidget* Parent = nullptr);
// The dialog's button for Button (found by its name), or nullptr when it has none.
QPushButton* MessageDialogButton(const QDialog* Dialog, TMsgDlgBtn Button);
// Makes DefaultButton the dialog's default button and gives it the focus; nothing when the
// dialog has no such button.
void SetMessageDialogDefault(QDialog* Dialog, TMsgDlgBtn DefaultButton);
// Shows such a dialog modally, DefaultButton as its default button when it is one of Buttons,
// and answers its modal result. A TMessageDlgFunc (HelpCtx is not used: there is no help file).
TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                        TMsgDlgBtn DefaultButton);

}  // namespace kyx
