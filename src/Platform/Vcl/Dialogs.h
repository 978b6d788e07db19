// Vocabulary of the modal message dialog: dialog kinds, buttons and modal results, and the
// shape of the function that shows such a dialog. The dialog itself belongs to the user
// interface, which supplies a TMessageDlgFunc; code below it only passes requests on.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QString>
#include <cstdint>
#include <functional>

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

}  // namespace kyx
