/*
 * Binds the generic editor dialog to the page for procedural types and registers the editor with
 * the editor factory. The base form holds the code item; LoadSettings passes it to the page and
 * then loads the documentation, and ClearSettings passes null so that the page forgets the item.
 * The page's state text travels through the form state store under StateName().
 */
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"

#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Frame.h"
#include "World/FormStates.h"

namespace kyx {

TDelegateEditorForm::TDelegateEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("DelegateEditorForm"));
  setWindowTitle(QStringLiteral("Edit Delegate"));
}

TDelegateEditorForm::~TDelegateEditorForm() = default;

// Null when the held item is no TDelegateItem; LoadSettings then leaves the page without an item.
TDelegateItem* TDelegateEditorForm::Delegate() const { return dynamic_cast<TDelegateItem*>(CodeItem()); }

void TDelegateEditorForm::SetDelegate(TDelegateItem* Value) { SetCodeItem(Value); }

// The unchecked cast relies on CreateEditorFrame making a TDelegateEditorFrame.
TDelegateEditorFrame* TDelegateEditorForm::Frame() { return static_cast<TDelegateEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TDelegateEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TDelegateEditorFrame>(Parent);
}

void TDelegateEditorForm::ClearSettings() { Frame()->SetDelegate(nullptr); }

void TDelegateEditorForm::LoadSettings() {
  Frame()->SetDelegate(Delegate());
  LoadDocumentation();
}

QString TDelegateEditorForm::CustomFormState() { return Frame()->GetCustomFormState(); }

void TDelegateEditorForm::SetCustomFormState(const QString& Value) { Frame()->SetCustomFormState(Value); }

void TDelegateEditorForm::LoadState() {
  // Without a stored state the page gets an empty text, so it falls back to its default.
  if (!FormStateStore().GetCustomFormState(this, StateName())) SetCustomFormState(QString());
}

void TDelegateEditorForm::SaveState() { FormStateStore().SaveCustomFormState(this, StateName()); }

TDelegateEditor::TDelegateEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetDelegate(PartAs<TDelegateItem>(Part)); }

uint16_t TDelegateEditor::EditorType() { return etDelegateItem; }

void InitializeDelegateEditorForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TDelegateEditor>()});
}

void FinalizeDelegateEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TDelegateEditor>()});
}

}  // namespace kyx
