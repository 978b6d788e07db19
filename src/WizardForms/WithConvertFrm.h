// The "Convert with statement" dialog of the with-statement converter: the options, the local
// variable (name, type, initializer), the qualifier put on the clipboard and a live preview of
// the converted code between three grey lines of context on each side.
//
// Kept between runs in the form state store (a dictionary of the form's custom state): one
// Boolean per option ("wcoRemoveWith" ... "wcoSurroundWithBlock"; an option the statement did
// not offer keeps its stored value) and "VarName"; the window's placement too.
#pragma once

#include "WizardForms/WizardDialogs.h"
#include "Wizards/WithExtractors.h"
#include "World/Dictionaries.h"
#include "World/FormStates.h"

#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace kyx {

class TTypeNameEdit;

class TKyxWithConverterForm : public TWizardDialog, public IFormStateSupport {
  Q_OBJECT
public:
  explicit TKyxWithConverterForm(QWidget* AOwner = nullptr);
  ~TKyxWithConverterForm() override;

  // Runs the dialog over the wizard; on OK its settings go to the wizard and the answer is
  // True.
  static bool Execute(TWithStatementConverterWizard& Wizard);

  // Shows the wizard's proposal with the stored settings applied.
  void LoadFromWizard(TWithStatementConverterWizard& Wizard);
  // The checked options.
  TWithConversionOptions Options() const;

  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override;
  void SetCustomFormStateAsDictionary(TDictionary& Dictionary) override;

  QCheckBox* OptionBox(TWithConversionOption Option) const { return FBoxes[Option]; }
  QGroupBox* OptionsGroup() const { return FOptionsGroup; }
  QGroupBox* VariableGroup() const { return FVariableGroup; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  TTypeNameEdit* TypeEdit() const { return FTypeEdit; }
  QLineEdit* InitializerEdit() const { return FInitializerEdit; }
  QLineEdit* ClipboardEdit() const { return FClipboardEdit; }
  QTextEdit* Preview() const { return FPreview; }
  // How many times the preview was built.
  int PreviewBuilds() const { return FPreviewBuilds; }

  // Old replaced by New in Text as whole identifiers (letter case ignored); strings and
  // comments stay.
  static QString ReplaceIdent(const QString& Text, const QString& Old, const QString& New);
  // The suggested type of a variable name: the local-variable lookup, else the Hungarian
  // prefix lookup, else the name (first letter upper case with camel-case state fields)
  // behind the class prefix.
  static QString SuggestTypeName(const QString& Name);

  void done(int Result) override;

protected:
  // With "Create Variable", the name must be an identifier not declared in the routine.
  void CheckClose() override;

private:
  void OptionChanged();
  void CreateVarChanged();
  void NameChanged(const QString& Value);
  void TypeChanged(const QString& Value);
  void InitializerChanged(const QString& Value);
  void EnableVariableEdits();
  void UpdatePreview();

  TWithStatementConverterWizard* FWizard = nullptr;
  std::array<QCheckBox*, WithConversionOptionCount> FBoxes{};
  QGroupBox* FOptionsGroup;
  QGroupBox* FVariableGroup;
  QLineEdit* FNameEdit;
  TTypeNameEdit* FTypeEdit;
  QLineEdit* FInitializerEdit;
  QLineEdit* FClipboardEdit;
  QTextEdit* FPreview;
  TDictionary FStored;
  QString FOldName;
  QString FOldType;
  TWithConversionOptions FAvailable;
  int FPreviewBuilds = 0;
  bool FLoading = false;
};

// Start-up: the dialog answers the converter's dialog slot. Shutdown: the slot's default.
void InitializeWithConvertFrm();
void FinalizeWithConvertFrm();

}  // namespace kyx
