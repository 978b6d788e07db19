// The "Parameter Wizard" dialog: the parameter wizard on its own, as the editor of the
// parameter wizard data (editor type 900). The module editor opens it for Add Parameter and
// Parameter Wizard... and carries the result into the routine's code: the new parameter list
// and the renamed parameters.
#pragma once

#include "World/Editable.h"
#include "WizardForms/WizardDialogs.h"

namespace kyx {

class TKvParamWizardFrame;
class TParamWizardData;

class TKvParamWizardForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKvParamWizardForm(QWidget* AOwner = nullptr);
  ~TKvParamWizardForm() override;

  // Loads Data's parameters into the wizard (a list that does not parse is reported, "Cannot
  // run wizard: Unsupported syntax in parameter list.", and the answer is False), adds or
  // selects the parameter the operation names, and shows the dialog. On OK Data takes the new
  // list and the renamed parameters and the histories are recorded; otherwise Data stays as
  // it was. True on OK.
  static bool ExecuteEx(TParamWizardData& Data);
  // Loads Data into the dialog as ExecuteEx does before showing it; False when the list does
  // not parse (reported).
  bool LoadData(TParamWizardData& Data);
  // After OK: the wizard's list and renames into Data, then the histories.
  void StoreData(TParamWizardData& Data);
  // A new last row named after Data.NewParam, with Data.NewParamType.
  void AddParameter(TParamWizardData& Data);

  TKvParamWizardFrame* ParamWizard() const { return FParamWizard; }

protected:
  // The wizard's validation; a refusal keeps the dialog open.
  void CheckClose() override;

private:
  TKvParamWizardFrame* FParamWizard;
};

// The editor of the parameter wizard data. Part must be one (EInvalidCast otherwise).
class TParameterWizardEditor : public TKvEditor {
public:
  explicit TParameterWizardEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;

private:
  TParamWizardData* FData;
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeParamWizardForm();
void FinalizeParamWizardForm();

}  // namespace kyx
