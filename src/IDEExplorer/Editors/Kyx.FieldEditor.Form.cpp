/*
 * Hosts the field page in the shared editor dialog and joins it to the creational wizard tab. The
 * editor hands its part to the form as the code item, LoadSettings gives it to the page, and
 * ClearSettings takes it away from page and wizard.
 */
#include "IDEExplorer/Editors/Kyx.FieldEditor.Form.h"

#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Frame.h"

namespace kyx {

TFieldEditorForm::TFieldEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("FieldEditorForm"));
  setWindowTitle(QStringLiteral("Edit Class Field"));
  setProperty("HelpContext", 28);
}

TFieldEditorForm::~TFieldEditorForm() = default;

TFieldItem* TFieldEditorForm::Field() const { return dynamic_cast<TFieldItem*>(CodeItem()); }

TFieldEditorFrame* TFieldEditorForm::Frame() { return static_cast<TFieldEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TFieldEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TFieldEditorFrame>(Parent);
}

void TFieldEditorForm::ClearSettings() {
  Frame()->SetField(nullptr);
  // The cast gives null when there is no wizard frame, and then only the page is cleared.
  if (auto* wizard = dynamic_cast<TCreationalWizardFrame*>(ExistingCreationalWizardFrame())) wizard->SetWizardData(nullptr);
}

void TFieldEditorForm::LoadSettings() {
  // The wizard must be set before the field, because SetField ends by passing the field's wizard
  // data to it.
  Frame()->SetCreationalWizard(dynamic_cast<TCreationalWizardFrame*>(CreationalWizardFrame()));
  Frame()->SetField(Field());
  LoadDocumentation();
}

TFieldEditor::TFieldEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetCodeItem(PartAs<TFieldItem>(Part)); }

uint16_t TFieldEditor::EditorType() { return etFieldItem; }

void InitializeFieldEditorForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TFieldEditor>()});
}

void FinalizeFieldEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TFieldEditor>()});
}

}  // namespace kyx
