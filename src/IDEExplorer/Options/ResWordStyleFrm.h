// The "Format Reserved Words" dialog: the style in which the reserved-word wizard rewrites
// reserved words, with a sample that shows the style chosen, and whether to ask again. It is
// the editor of the wizard's options object (editor type 412).
#pragma once

#include "WizardForms/WizardDialogs.h"
#include "Wizards/SampleWizards.h"
#include "World/Editable.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace kyx {

class TReservedWordStyleForm : public TWizardDialog {
  Q_OBJECT
  Q_PROPERTY(bool DontAskMeAgain READ DontAskMeAgain WRITE SetDontAskMeAgain)
  Q_PROPERTY(kyx::TReservedWordStyle ReservedWordStyle READ ReservedWordStyle WRITE SetReservedWordStyle)
public:
  // The sample the dialog starts with.
  static constexpr const char* SampleText = "FUNCTION BEGIN IF THEN ELSE END";

  explicit TReservedWordStyleForm(QWidget* AOwner = nullptr);
  ~TReservedWordStyleForm() override;

  // Options into the dialog by property name; on OK the dialog back into Options. True on OK.
  static bool Execute(TResWordFmtOptions& Options);

  bool DontAskMeAgain() const;
  void SetDontAskMeAgain(bool Value);
  TReservedWordStyle ReservedWordStyle() const { return FReservedWordStyle; }
  void SetReservedWordStyle(TReservedWordStyle Value);

  // The sample reformatted in the current style (a click on the style group).
  void StyleGroupClick();

  QRadioButton* StyleRadio(TReservedWordStyle Style) const { return FStyleRadios[Style]; }
  QGroupBox* StyleGroup() const { return FStyleGroup; }
  QLineEdit* SampleEdit() const { return FSample; }
  QCheckBox* DontAskMeAgainBox() const { return FDontAskMeAgain; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Each radio shows checked exactly when the field holds its style.
  void UpdateRadios();

  TReservedWordStyle FReservedWordStyle = rwsLower;
  QRadioButton* FStyleRadios[3] = {};
  QGroupBox* FStyleGroup;
  QLineEdit* FSample;
  QCheckBox* FDontAskMeAgain;
};

// The editor of the wizard's options object: runs the dialog on it.
class TResWordOptionsEditor : public TKvEditor {
public:
  explicit TResWordOptionsEditor(TEditable* Part);
  static uint16_t EditorType() { return etResWordFmtOptions; }
  bool Execute() override;

private:
  TResWordFmtOptions* FInstance;
};

// Unit start-up: registers the editor with the editor factory; the shut-down unregisters it.
void InitializeResWordStyleFrm();
void FinalizeResWordStyleFrm();

}  // namespace kyx
