#include "World/Kyx.Messaging.Dialogs.h"

#include "Platform/Rtl/RtlExceptions.h"

#include <memory>

namespace kyx {

namespace {
std::unique_ptr<TDialogMessagingHandler> GDialogHandler;
}

TDialogMessagingHandler::TDialogMessagingHandler(TMessageDlgFunc AMessageDlg)
    : FMessageDlg(std::move(AMessageDlg)) {
  TErrorDialogMessage::Subscribe(this, &TDialogMessagingHandler::ErrorMessage);
  TInfoDialogMessage::Subscribe(this, &TDialogMessagingHandler::InfoMessage);
  TConfirmDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmMessage);
  TConfirmCancelDialogMessage::Subscribe(this, &TDialogMessagingHandler::ConfirmCancelMessage);
}

TDialogMessagingHandler::~TDialogMessagingHandler() {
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

void InitializeDialogMessagingHandler(TMessageDlgFunc AMessageDlg) {
  GDialogHandler.reset();
  GDialogHandler = std::make_unique<TDialogMessagingHandler>(std::move(AMessageDlg));
}

void FinalizeDialogMessagingHandler() { GDialogHandler.reset(); }

TDialogMessagingHandler* DialogMessagingHandler() { return GDialogHandler.get(); }

}  // namespace kyx
