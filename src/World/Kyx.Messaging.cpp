/*
 * Sends dialog requests as synchronous messages: each Execute builds its message on the stack,
 * lets the manager deliver it and reads the answer from the same object afterwards. Question,
 * option and input requests store a preset answer first, which stands unless a listener overwrites
 * it. The TMessageDlg functions fill in a TQuestion and go through
 * TQuestionDialogMessage::Execute.
 */
#include "World/Kyx.Messaging.h"

#include "World/TreePaths.h"

#include <algorithm>

namespace kyx {

// A named default counts only when it is among the buttons: mbYes named for OK and Cancel gives
// mbOK. The loop is the last resort and picks by enumerator order.
TMsgDlgBtn TQuestion::EffectiveDefaultButton() const {
  if (DefaultButton && Buttons.Contains(*DefaultButton)) return *DefaultButton;
  if (Buttons.Contains(mbOK)) return mbOK;
  if (Buttons.Contains(mbYes)) return mbYes;
  for (int b = mbYes; b <= mbClose; ++b)
    if (Buttons.Contains(TMsgDlgBtn(b))) return TMsgDlgBtn(b);
  return mbOK;
}

TQuestionAnswer TQuestionDialogMessage::Execute(TObject* Sender, const QString& AMessageText,
                                                const TQuestion& AQuestion) {
  TQuestionDialogMessage message(AMessageText, AQuestion);
  message.SetAnswer({MsgDlgButtonResult(AQuestion.EffectiveDefaultButton()), AQuestion.Checked});
  Manager().SendMessage(Sender, message);
  return message.Answer();
}

bool TMessageDlg::ConfirmOKCancel(TObject* Sender, const QString& AMessageText) {
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  return TQuestionDialogMessage::Execute(Sender, AMessageText, question).ModalResult == mrOk;
}

TModalResult TMessageDlg::WarningYesNoCancel(TObject* Sender, const QString& AMessageText) {
  TQuestion question;
  question.DlgType = mtWarning;
  question.Buttons = TMsgDlgButtons{mbYes, mbNo, mbCancel};
  question.DefaultButton = mbYes;
  return TQuestionDialogMessage::Execute(Sender, AMessageText, question).ModalResult;
}

TModalResult TMessageDlg::ConditionalQuestion(TObject* Sender, const QString& AMessageText, bool& Checked) {
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbYes, mbNo};
  question.DefaultButton = mbYes;
  question.CheckCaption = DontAskAgainCaption();
  question.Checked = Checked;
  const TQuestionAnswer answer = TQuestionDialogMessage::Execute(Sender, AMessageText, question);
  // The box is copied back whichever button closed the dialog, so a No can also turn the question
  // off.
  Checked = answer.Checked;
  return answer.ModalResult;
}

TChoiceAnswer TOptionChoiceDialogMessage::Execute(TObject* Sender, const TDialogChoices& AChoices) {
  TOptionChoiceDialogMessage message(QString(), AChoices);
  // Disabled entries are skipped: with option 1 disabled and 2 and 3 enabled, the preset is {true,
  // 2}.
  const auto first = std::find_if(AChoices.begin(), AChoices.end(), [](const TDialogChoice& C) { return C.Enabled; });
  message.SetAnswer(first == AChoices.end() ? TChoiceAnswer{} : TChoiceAnswer{true, first->Option});
  Manager().SendMessage(Sender, message);
  return message.Answer();
}

std::optional<TMenuChoicePath> TMenuChoiceMessage::Execute(TObject* Sender, const TMenuChoiceItems& AItems,
                                                          TPoint APosition) {
  TMenuChoiceMessage message(AItems, APosition);
  Manager().SendMessage(Sender, message);
  return message.Answer();
}

bool TInputQueryMessage::Execute(TObject* Sender, const QString& ACaption, const QString& APrompt, QString& Text) {
  TInputQueryMessage message(ACaption, APrompt);
  // The preset carries the current text to the listener; the caller's Text changes only on
  // acceptance.
  message.SetAnswer({false, Text});
  Manager().SendMessage(Sender, message);
  if (!message.Answer().Accepted) return false;
  Text = message.Answer().Text;
  return true;
}

const TMenuChoiceItem* MenuChoiceItemAt(const TMenuChoiceItems& Items, const TMenuChoicePath& Path) {
  return ItemAtPath(Items, Path);
}

}  // namespace kyx
