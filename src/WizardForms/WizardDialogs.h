// The base of the wizards' small dialogs: OK closes only when the dialog's close check passes
// (a refusal goes to the application's exception handler, which shows its message, and the
// dialog stays open as the user left it); every close stores the window's placement in the
// form state store, from which a new dialog takes it.
#pragma once

#include "Controls/FormEx.h"

class QBoxLayout;

namespace kyx {

class TKindButton;

class TWizardDialog : public TFormEx {
  Q_OBJECT
public:
  explicit TWizardDialog(QWidget* AOwner = nullptr);
  ~TWizardDialog() override;

  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }

  void done(int Result) override;

protected:
  // Raises when OK may not close the dialog; nothing here.
  virtual void CheckClose() {}
  // The stored placement, or Width x Height when none is stored (call at the end of the
  // constructor).
  void RestorePlacement(int Width, int Height);
  // The row of the OK and Cancel buttons, right-aligned, added to Layout.
  void AddButtonRow(QBoxLayout* Layout);

private:
  TKindButton* FOKBtn;
  TKindButton* FCancelBtn;
};

}  // namespace kyx
