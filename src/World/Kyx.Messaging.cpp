#include "World/Kyx.Messaging.h"

#include <algorithm>

namespace kyx {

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

TChoiceAnswer TOptionChoiceDialogMessage::Execute(TObject* Sender, const TDialogChoices& AChoices) {
  TOptionChoiceDialogMessage message(QString(), AChoices);
  const auto first = std::find_if(AChoices.begin(), AChoices.end(), [](const TDialogChoice& C) { return C.Enabled; });
  message.SetAnswer(first == AChoices.end() ? TChoiceAnswer{} : TChoiceAnswer{true, first->Option});
  Manager().SendMessage(Sender, message);
  return message.Answer();
}

}  // namespace kyx
