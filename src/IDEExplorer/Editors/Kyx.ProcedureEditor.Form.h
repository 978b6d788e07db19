// The "Edit Procedure" dialog: the editor of a unit's routines (editor type 20). The module
// editor hands it a working copy (as a rule a TProcedureInfoItem, which also collects the
// renamed parameters) and writes the routine back after OK.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TProcData;
class TProcedureEditorFrame;

class TProcedureEditorForm : public TBaseEditorForm {
  Q_OBJECT
  // The page's state ("ParamWizard"), kept with the window state.
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TProcedureEditorForm(QWidget* AOwner = nullptr);
  ~TProcedureEditorForm() override;

  TProcData* Proc() const;
  void SetProc(TProcData* Value);
  TProcedureEditorFrame* Frame();

  QString CustomFormState();
  void SetCustomFormState(const QString& Value);

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
  void LoadState() override;
  void SaveState() override;
  void DoShow() override;
};

class TProcedureEditor : public TBaseEditor<TProcedureEditorForm> {
public:
  // Part must be a TProcData (EInvalidCast otherwise).
  explicit TProcedureEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeProcedureEditorForm();
void FinalizeProcedureEditorForm();

}  // namespace kyx
