// The one object that answers the dialog requests of Kyx.Messaging with modal message boxes.
// It shows nothing itself: the user interface hands it the function that shows a message box
// (a TMessageDlgFunc) and creates it at start-up. Without a handler every request keeps its
// default answer.
#pragma once

#include "Platform/Vcl/Dialogs.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

class TDialogMessagingHandler {
public:
  // Subscribes the four answer methods: error, information, confirm, confirm-cancel.
  explicit TDialogMessagingHandler(TMessageDlgFunc AMessageDlg);
  TDialogMessagingHandler(const TDialogMessagingHandler&) = delete;
  TDialogMessagingHandler& operator=(const TDialogMessagingHandler&) = delete;
  // Unsubscribes them in the reverse order.
  ~TDialogMessagingHandler();

private:
  void ErrorMessage(TObject* Sender, TMessageBase& M);
  void InfoMessage(TObject* Sender, TMessageBase& M);
  void ConfirmMessage(TObject* Sender, TMessageBase& M);
  void ConfirmCancelMessage(TObject* Sender, TMessageBase& M);

  TMessageDlgFunc FMessageDlg;
};

// Start-up and shutdown of the unit: the user interface creates the one handler with its
// message box function, and frees it at shutdown. Creating it again replaces the old one.
void InitializeDialogMessagingHandler(TMessageDlgFunc AMessageDlg);
void FinalizeDialogMessagingHandler();
// The handler while it exists, else nullptr.
TDialogMessagingHandler* DialogMessagingHandler();

}  // namespace kyx
