#include "World/Kyx.Messaging.Dialogs.h"

#include "Platform/Rtl/RtlExceptions.h"

#include <memory>

namespace kyx {

namespace {
std::unique_ptr<TDialogMessagingHandler> GDialogHandler;
}

TDialogMessagingHandler::TDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg,
                                                 TChoiceMenuFunc AChoiceMenu)
    : FMessageDlg(std::move(AMessageDlg)),
      FCondMessageDlg(std::move(ACondMessageDlg)),
      FChoiceMenu(std::move(AChoiceMenu)) {
  TErrorDialogMessage::Subscribe(this, &TDialogMessagingHandler::ErrorMessage);
  TInfoDialogMessage::Subscribe(this, &TDialogMessagingHandler::InfoMessage);
  TConfirmDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmMessage);
  TConfirmCancelDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmCancelMessage);
  TQuestionDialogMessage::Subscribe(this, &TDialogMessagingHandler::QuestionMessage);
  TOptionChoiceDialogMessage::Subscribe(this, &TDialogMessagingHandler::OptionChoiceMessage);
}

TDialogMessagingHandler::~TDialogMessagingHandler() {
  TOptionChoiceDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::OptionChoiceMessage, false);
  TQuestionDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::QuestionMessage, false);
  TConfirmCancelDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ConfirmCancelMessage, false);
  TConfirmDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ConfirmMessage, false);
  TInfoDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::InfoMessage, false);
  TErrorDialogMessage::Unsubscribe(this, &TDialogMessagingHandler::ErrorMessage, false);
}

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
  const TMsgDlgBtn defaultButton = request.Answer() ? mbYes : mbNo;
  const TModalResult result =
      FMessageDlg(request.MessageText(), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, defaultButton);
  request.SetAnswer(result == mrYes);
}

void TDialogMessagingHandler::ConfirmCancelMessage(TObject*, TMessageBase& M) {
  if (!FMessageDlg) return;
  auto& request = static_cast<TConfirmCancelDialogMessage&>(M);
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
    default:
      throw EProgrammerNotFound(QStringLiteral("incomplete case statement"));
  }
}

void TDialogMessagingHandler::QuestionMessage(TObject*, TMessageBase& M) {
  auto& request = static_cast<TQuestionDialogMessage&>(M);
  const TQuestion& question = request.Question();
  if (!question.CheckCaption.isEmpty()) {
    if (!FCondMessageDlg) return;
    bool checked = question.Checked;
    const TModalResult result = FCondMessageDlg(request.MessageText(), question.DlgType, question.Buttons, checked,
                                                QString(), question.CheckCaption);
    request.SetAnswer({result, checked});
  } else {
    if (!FMessageDlg) return;
    const TModalResult result = FMessageDlg(request.MessageText(), question.DlgType, question.Buttons, 0,
                                            question.EffectiveDefaultButton());
    request.SetAnswer({result, question.Checked});
  }
}

void TDialogMessagingHandler::OptionChoiceMessage(TObject*, TMessageBase& M) {
  if (!FChoiceMenu) return;
  auto& request = static_cast<TOptionChoiceDialogMessage&>(M);
  int option = 0;
  const bool chosen = FChoiceMenu(request.Choices(), option);
  request.SetAnswer({chosen, chosen ? option : 0});
}

void InitializeDialogMessagingHandler(TMessageDlgFunc AMessageDlg, TCondMessageDlgFunc ACondMessageDlg,
                                      TChoiceMenuFunc AChoiceMenu) {
  GDialogHandler.reset();
  GDialogHandler = std::make_unique<TDialogMessagingHandler>(std::move(AMessageDlg), std::move(ACondMessageDlg),
                                                             std::move(AChoiceMenu));
}

void FinalizeDialogMessagingHandler() { GDialogHandler.reset(); }

TDialogMessagingHandler* DialogMessagingHandler() { return GDialogHandler.get(); }

}  // namespace kyx
