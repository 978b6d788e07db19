// The "Multi line surround wizard" dialog: the texts to put before and after each selected
// line, each with its own history, and whether the lines become string literals first. The
// module editor's multi-line surround command asks through it.
#pragma once

#include "WizardForms/WizardDialogs.h"

class QCheckBox;
class QComboBox;

namespace kyx {

class TComboHistory;
struct TSurroundTemplateData;

class TKvMultiLineSurroundTemplateForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvMultiLineSurroundTemplateForm(QWidget* AOwner = nullptr);
  ~TKvMultiLineSurroundTemplateForm() override;

  // Shows the dialog; on OK sets Data's prefix and postfix to the two texts as typed, the
  // multi-line style and CorrectQuotes from the check box, and commits both texts to their
  // histories. False on Cancel, Data and the histories untouched.
  static bool Execute(TSurroundTemplateData& Data);

  // Loads both histories; each combo box starts with its most recent entry.
  void LoadHistories();
  void StoreData(TSurroundTemplateData& Data) const;
  void CommitHistories();

  QComboBox* PrefixCombo() const { return FPrefixCombo; }
  QComboBox* SuffixCombo() const { return FSuffixCombo; }
  QCheckBox* ConvertBox() const { return FConvertBox; }

private:
  QComboBox* FPrefixCombo;
  QComboBox* FSuffixCombo;
  QCheckBox* FConvertBox;
  TComboHistory* FPrefixHistory;
  TComboHistory* FSuffixHistory;
};

// Start-up: the dialog answers the multi-line surround hook. Shutdown: the hook's default.
void InitializeMultiLineSurroundForm();
void FinalizeMultiLineSurroundForm();

}  // namespace kyx
