// The target-scope dialog of the single-string wizards ("Convert"): shows the literal, number
// or expression with its proposed identifier and lets the user choose where the declaration
// goes: the unit's interface or implementation part, the enclosing routine, or another file.
#pragma once

#include "Engine/ResStrUtils.h"
#include "WizardForms/WizardDialogs.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace kyx {

class TComboHistory;

class TKvResStrScopeForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvResStrScopeForm(QWidget* AOwner = nullptr);
  ~TKvResStrScopeForm() override;

  // Runs the dialog on Data: caption by the target, label by the token kind, the data's
  // scopes enabled and its scope selected (limited to the enabled ones). On OK identifier,
  // scope and file name go back into Data and the answer is True.
  static bool Execute(TResStrScopeData& Data);

  void LoadData(const TResStrScopeData& Data);
  void StoreData(TResStrScopeData& Data) const;

  // The scopes that may be chosen (external file with its browse button).
  TIdentifierScopes EnabledScopes() const { return FEnabledScopes; }
  void SetEnabledScopes(TIdentifierScopes Value);
  // The checked radio button, read in the order external file, local, module interface;
  // none of those means the module implementation.
  TIdentifierScope Scope() const;
  void SetScope(TIdentifierScope Value);

  // The open dialog of the browse button, set up for the current file name: its name
  // selected and, when its folder exists, that folder shown.
  void PrepareOpenDialog(QFileDialog& Dialog) const;
  // What an accepted open dialog does: the external file is chosen and FileName taken.
  void FileChosen(const QString& FileName);

  QLabel* TokenLbl() const { return FTokenLbl; }
  QLineEdit* TokenEdit() const { return FTokenEdit; }
  QLineEdit* IdentEdit() const { return FIdentEdit; }
  QRadioButton* IntfRadio() const { return FIntfRadio; }
  QRadioButton* ImplRadio() const { return FImplRadio; }
  QRadioButton* LocalRadio() const { return FLocalRadio; }
  QRadioButton* FileRadio() const { return FFileRadio; }
  QComboBox* FileEdit() const { return FFileEdit; }
  QToolButton* BrowseBtn() const { return FBrowseBtn; }

protected:
  // The identifier must be a valid variable name; the external file must exist. The file
  // name then goes into the history.
  void CheckClose() override;
  void InitImages() override;

private:
  TComboHistory* FileHistory();
  void UpdateFileBox();
  void Browse();

  TIdentifierScopes FEnabledScopes = AllIdentifierScopes;
  TComboHistory* FFileHistory = nullptr;
  QLabel* FTokenLbl;
  QLineEdit* FTokenEdit;
  QLineEdit* FIdentEdit;
  QRadioButton* FIntfRadio;
  QRadioButton* FImplRadio;
  QRadioButton* FLocalRadio;
  QRadioButton* FFileRadio;
  QComboBox* FFileEdit;
  QToolButton* FBrowseBtn;
};

// Start-up: the single-string wizards run this dialog; shutdown: their default again.
void InitializeResStrScopeForm();
void FinalizeResStrScopeForm();

}  // namespace kyx
