// The "Convert Field(s) to Property" dialog: the read and write access of the properties made
// from fields, the visibilities of each new property and of its renamed field, and whether the
// renamed field's old name is replaced in code. The access choices (of Pascal) and the replace
// switch are remembered as the next dialog's defaults when "Make default" is checked, in the
// dialog's custom form state. The editing engine reaches the dialog through its
// FieldToPropertyOptionsHook, which the unit start-up points at GetFieldToPropertyOptions.
#pragma once

#include "Common/KvEngineDefs.h"
#include "WizardForms/WizardDialogs.h"
#include "World/DataTyp.h"
#include "World/FormStates.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kyx {

class TKvHintImage;
class TVisibilityEnhancer;
struct TFieldToPropertyOptions;

class TFieldToPropertyOptionsForm : public TWizardDialog, public IFormStateSupport {
  Q_OBJECT
public:
  // The names of the custom form state.
  static constexpr const char* PascalReadKey = "pascal-read";
  static constexpr const char* PascalWriteKey = "pascal-write";
  static constexpr const char* RedivedErivivoKey = "RedivedErivivoField";

  explicit TFieldToPropertyOptionsForm(QWidget* AOwner = nullptr);
  ~TFieldToPropertyOptionsForm() override;

  // Shows the dialog on Options; whatever the answer, the shown accesses, visibilities and
  // replace switch go back into Options. True when OK was pressed.
  static bool Execute(TFieldToPropertyOptions& Options);

  // The language, the visibilities the base class kind supports and the record's choices;
  // the accesses and the replace switch start from the defaults.
  void SetClassContext(const TFieldToPropertyOptions& Options);
  // The shown choices into Options.
  void GetOptions(TFieldToPropertyOptions& Options) const;

  // "Field" gives rwField, "Method" rwMethod, otherwise rwNone.
  TRWAccess ReadAccess() const;
  TRWAccess WriteAccess() const;

  TRWAccess DefaultPascalReadAccess() const { return FDefaultPascalReadAccess; }
  TRWAccess DefaultPascalWriteAccess() const { return FDefaultPascalWriteAccess; }
  bool DefaultIRField() const { return FDefaultIRField; }

  QRadioButton* ReadRadio(TRWAccess Access) const { return FReadRadios[Access]; }
  QRadioButton* WriteRadio(TRWAccess Access) const { return FWriteRadios[Access]; }
  QComboBox* PropertyVisibilityCombo() const { return FPropertyVisibility; }
  QComboBox* FieldVisibilityCombo() const { return FFieldVisibility; }
  TKvHintImage* FieldVisibilityHint() const { return FFieldVisibilityHint; }
  QCheckBox* RedivedErivivoBox() const { return FRedivedErivivo; }
  QCheckBox* MakeDefaultBox() const { return FMakeDefault; }

  TVisibilityEnhancer* PropVisibilityEnhancer();
  TVisibilityEnhancer* FieldVisibilityEnhancer();

  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override;
  void SetCustomFormStateAsDictionary(TDictionary& Dictionary) override;

  // Every close also stores the custom form state.
  void done(int Result) override;

private:
  static void SelectAccess(QRadioButton* const (&Radios)[3], TRWAccessEx Access);
  static TRWAccess CheckedAccess(QRadioButton* const (&Radios)[3]);

  TRWAccess FDefaultPascalReadAccess = rwField;
  TRWAccess FDefaultPascalWriteAccess = rwField;
  TSourceLanguageKind FLanguageKind = lanPascal;
  bool FDefaultIRField = false;
  TVisibilityEnhancer* FPropVisibilityEnhancer = nullptr;
  TVisibilityEnhancer* FFieldVisibilityEnhancer = nullptr;

  QRadioButton* FReadRadios[3] = {};
  QRadioButton* FWriteRadios[3] = {};
  QComboBox* FPropertyVisibility;
  QComboBox* FFieldVisibility;
  TKvHintImage* FFieldVisibilityHint;
  QCheckBox* FRedivedErivivo;
  QCheckBox* FMakeDefault;
};

// The engine's hook: runs the dialog on Options.
bool GetFieldToPropertyOptions(TFieldToPropertyOptions& Options);

// Unit start-up: points FieldToPropertyOptionsHook at the dialog; the shut-down empties it.
void InitializeFieldToPropertyOptionsForm();
void FinalizeFieldToPropertyOptionsForm();

}  // namespace kyx
