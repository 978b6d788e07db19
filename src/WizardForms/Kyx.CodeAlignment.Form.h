// The "Align Statements" dialog of the code alignment wizard: one bold check box per token
// under "Positioning"; OK needs one checked ("No alignment selected"). The checked tokens are
// kept in the form state store between runs, with the window's placement.
#pragma once

#include "Common/Kyx.CodeAlignment.Types.h"
#include "WizardForms/WizardDialogs.h"

#include <QString>
#include <array>

class QCheckBox;
class QLabel;

namespace kyx {

class TCodeAlignmentForm : public TWizardDialog {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  // The distance of two boxes and of the buttons below the last box.
  static constexpr int BoxSpacing = 20;
  static constexpr int ButtonGap = 8;

  explicit TCodeAlignmentForm(QWidget* AOwner = nullptr);
  ~TCodeAlignmentForm() override;

  // Runs the dialog; on OK Tokens are the checked ones and the answer is True.
  static bool Execute(TCodeAlignmentTokens& Tokens);

  TCodeAlignmentTokens Alignments() const;
  void SetAlignments(TCodeAlignmentTokens Value);
  // The checked tokens by their enumeration ordinals ("0,2").
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QLabel* PositioningLbl() const { return FPositioningLbl; }
  QCheckBox* TokenBox(TCodeAlignmentToken Token) const { return FBoxes[Token]; }

  void done(int Result) override;

protected:
  // Raises "No alignment selected" when no box is checked.
  void CheckClose() override;

private:
  QLabel* FPositioningLbl;
  std::array<QCheckBox*, CodeAlignmentTokenCount> FBoxes{};
};

// Start-up: the dialog answers the wizard's dialog slot. Shutdown: the slot's default again.
void InitializeCodeAlignmentForm();
void FinalizeCodeAlignmentForm();

}  // namespace kyx
