// The question dialog with a check box that lets the user turn the question off ("Don't ask
// me again"). The dialog stores nothing: the caller keeps the box's state in its own options.
#pragma once

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Dialogs.h"

#include <initializer_list>

class QDialog;
class QWidget;

namespace kyx {

// The object name of the dialog's check box.
inline constexpr char KCondCheckBoxName[] = "CondCheckBox";

// Builds the dialog without showing it (the caller owns it): the message dialog of Msg,
// DlgType and Buttons, laid out with the two buttons after the last requested one, from mbClose
// down, as hidden spares; the visible buttons right-aligned with 8-pixel gaps; the check box
// (KCondCheckBoxName) captioned CheckMsg, or "Don't ask me again" when it is empty, at the
// left edge, centred on the leftmost button (on the spares' row without buttons), ticked when
// Cond is true; FormCaption as the caption when it is not empty. A Buttons set leaving fewer
// than two spares raises EAssertionFailed.
QDialog* CreateCondMessageDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool Cond,
                                 const QString& FormCaption, const QString& CheckMsg, QWidget* Parent = nullptr);

// Shows that dialog modally; answers its modal result and leaves the check box's final state
// in Cond.
TModalResult CondMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, bool& Cond,
                            const QString& FormCaption = {}, const QString& CheckMsg = {});
// CondMessageDlg with Format(Msg, Args) as the message: the arguments' text is not formatted
// again.
TModalResult CondMsgDlgFmt(const QString& Msg, std::initializer_list<TVarRec> Args, TMsgDlgType DlgType,
                           TMsgDlgButtons Buttons, bool& Cond, const QString& FormCaption = {},
                           const QString& CheckMsg = {});

}  // namespace kyx
