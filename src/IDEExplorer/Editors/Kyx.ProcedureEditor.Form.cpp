/*
 * Ties the general editor dialog to a routine: the base form holds the code item, and this class
 * hands it to the TProcedureEditorFrame that does the editing. The page's state passes as text
 * between that frame and the form state store. The editor is registered with the factory under
 * etProcData.
 */
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"

#include "Engine/ProcItems.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Frame.h"
#include "World/FormStates.h"

namespace kyx {

TProcedureEditorForm::TProcedureEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("ProcedureEditorForm"));
  setWindowTitle(QStringLiteral("Edit Procedure"));
}

TProcedureEditorForm::~TProcedureEditorForm() = default;

TProcData* TProcedureEditorForm::Proc() const { return dynamic_cast<TProcData*>(CodeItem()); }

void TProcedureEditorForm::SetProc(TProcData* Value) { SetCodeItem(Value); }

// The unchecked cast relies on CreateEditorFrame making exactly this frame class.
TProcedureEditorFrame* TProcedureEditorForm::Frame() { return static_cast<TProcedureEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TProcedureEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TProcedureEditorFrame>(Parent);
}

// Detaches the item; the frame then ignores Validate and ApplySettings.
void TProcedureEditorForm::ClearSettings() { Frame()->SetProc(nullptr); }

void TProcedureEditorForm::LoadSettings() {
  Frame()->SetProc(Proc());
  LoadDocumentation();
}

QString TProcedureEditorForm::CustomFormState() { return Frame()->GetCustomFormState(); }

void TProcedureEditorForm::SetCustomFormState(const QString& Value) { Frame()->SetCustomFormState(Value); }

// When the store reports no state, an empty text is applied, which shows the wizard instead of
// leaving it as it was.
void TProcedureEditorForm::LoadState() {
  if (!FormStateStore().GetCustomFormState(this, StateName())) SetCustomFormState(QString());
}

void TProcedureEditorForm::DoShow() {
  Frame()->BeforeShowing();
  TBaseEditorForm::DoShow();
}

void TProcedureEditorForm::SaveState() { FormStateStore().SaveCustomFormState(this, StateName()); }

TProcedureEditor::TProcedureEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetProc(PartAs<TProcData>(Part)); }

uint16_t TProcedureEditor::EditorType() { return etProcData; }

void InitializeProcedureEditorForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TProcedureEditor>()});
}

void FinalizeProcedureEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TProcedureEditor>()});
}

}  // namespace kyx
