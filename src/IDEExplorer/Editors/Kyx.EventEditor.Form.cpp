/*
 * Hosts the event page in the shared editor dialog and carries the edited item and the page's
 * saved state between the two. The editor object hands its part to the form, which keeps it as the
 * base class's code item; LoadSettings passes it on to the page, where values are read, checked
 * and written back.
 */
#include "IDEExplorer/Editors/Kyx.EventEditor.Form.h"

#include "Editing/EventInfos.h"
#include "IDEExplorer/Editors/Kyx.EventEditor.Frame.h"
#include "World/FormStates.h"

namespace kyx {

TEventEditorForm::TEventEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("EventEditorForm"));
  setWindowTitle(QStringLiteral("Create Event"));
}

TEventEditorForm::~TEventEditorForm() = default;

// A code item of another type gives null here, just as none at all does, and the page takes null
// as nothing to edit.
TEventInfoItem* TEventEditorForm::Event() const { return dynamic_cast<TEventInfoItem*>(CodeItem()); }

void TEventEditorForm::SetEvent(TEventInfoItem* Value) { SetCodeItem(Value); }

TEventEditorFrame* TEventEditorForm::Frame() { return static_cast<TEventEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TEventEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TEventEditorFrame>(Parent);
}

// Detaches the page from its item; from then on the page's Validate and ApplySettings return at
// once.
void TEventEditorForm::ClearSettings() { Frame()->SetEvent(nullptr); }

void TEventEditorForm::LoadSettings() {
  Frame()->SetEvent(Event());
  setWindowTitle(Frame()->Caption());
  LoadDocumentation();
}

QString TEventEditorForm::CustomFormState() { return Frame()->GetCustomFormState(); }

void TEventEditorForm::SetCustomFormState(const QString& Value) { Frame()->SetCustomFormState(Value); }

void TEventEditorForm::LoadState() {
  if (!FormStateStore().GetCustomFormState(this, StateName())) SetCustomFormState(QString());
}

void TEventEditorForm::SaveState() { FormStateStore().SaveCustomFormState(this, StateName()); }

TEventEditor::TEventEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetEvent(PartAs<TEventInfoItem>(Part)); }

uint16_t TEventEditor::EditorType() { return etEventInfoItem; }

void InitializeEventEditorForm() {
  // Without an editor factory nothing is registered and no error is raised.
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TEventEditor>()});
}

void FinalizeEventEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TEventEditor>()});
}

}  // namespace kyx
