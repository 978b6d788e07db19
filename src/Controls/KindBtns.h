// The OK, Cancel, Yes, No, Close ... buttons of the dialogs: a push button whose Kind sets
// caption, default or cancel role and modal result at once.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Dialogs.h"

#include <QPushButton>

namespace kyx {

enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TKindButton : public QPushButton, public TObject {
  Q_OBJECT
public:
  // A plain button 81 wide, of kind bkCustom.
  explicit TKindButton(QWidget* Parent = nullptr);
  ~TKindButton() override;

  TBitBtnKind Kind() const { return FKind; }
  // For every kind but bkCustom: Default, Cancel, Caption and ModalResult of the kind. Nothing
  // while the form is being loaded or when the kind is unchanged.
  void SetKind(TBitBtnKind Value);

  // The button Escape answers with (its modal result).
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return isDefault(); }
  void SetDefault(bool Value) { setDefault(Value); }
  QString Caption() const { return text(); }
  void SetCaption(const QString& Value) { setText(Value); }
  // A click with a modal result ends the modal dialog the button is on with that result.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }

  // While set (the form is being read), SetKind does nothing.
  void SetLoading(bool Value) { FLoading = Value; }

  // The caption and modal result of a kind ("" and mrNone for bkCustom).
  static QString KindCaption(TBitBtnKind Kind);
  static TModalResult KindModalResult(TBitBtnKind Kind);

private:
  void Clicked();

  TBitBtnKind FKind = bkCustom;
  bool FCancel = false;
  bool FLoading = false;
  TModalResult FModalResult = mrNone;
};

}  // namespace kyx
