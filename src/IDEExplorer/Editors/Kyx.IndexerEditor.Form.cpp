/*
 * Runs a modal dialog over one indexer item and makes it reachable through the editor factory. The
 * editor object holds the item and passes it to the static Execute, which builds a form, binds the
 * item and hands over to the base class's modal run. The form itself keeps no settings: loading
 * and clearing just pass the item, or null, to the frame.
 */
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Form.h"

#include "Editing/EventInfos.h"
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Frame.h"

#include <memory>

namespace kyx {

TIndexerEditorForm::TIndexerEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("IndexerEditorForm"));
  setWindowTitle(QStringLiteral("Indexer"));
}

TIndexerEditorForm::~TIndexerEditorForm() = default;

bool TIndexerEditorForm::Execute(TIndexerTemplateInfo* Indexer) {
  std::unique_ptr<TIndexerEditorForm> form(TBaseForm::Create<TIndexerEditorForm>());
  form->FormCreate();
  form->SetIndexer(Indexer);
  // The qualified name is needed because the static Execute hides the inherited one.
  return form->TBaseEditorForm::Execute();
}

TIndexerTemplateInfo* TIndexerEditorForm::Indexer() const { return dynamic_cast<TIndexerTemplateInfo*>(CodeItem()); }

void TIndexerEditorForm::SetIndexer(TIndexerTemplateInfo* Value) { SetCodeItem(Value); }

TIndexerEditorFrame* TIndexerEditorForm::Frame() { return static_cast<TIndexerEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TIndexerEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TIndexerEditorFrame>(Parent);
}

void TIndexerEditorForm::ClearSettings() { Frame()->SetIndexer(nullptr); }

void TIndexerEditorForm::LoadSettings() {
  Frame()->SetIndexer(Indexer());
  // Read after SetIndexer, which builds the title from the class name.
  setWindowTitle(Frame()->Title());
  LoadDocumentation();
}

// The cast gives null for a null Part as well as for another type, so both end in the exception.
TIndexerEditor::TIndexerEditor(TEditable* Part) : TKvEditor(Part), FIndexer(dynamic_cast<TIndexerTemplateInfo*>(Part)) {
  if (!FIndexer) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

uint16_t TIndexerEditor::EditorType() { return etIndexerTemplateInfo; }

bool TIndexerEditor::Execute() { return TIndexerEditorForm::Execute(FIndexer); }

void InitializeIndexerEditorForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TIndexerEditor>()});
}

void FinalizeIndexerEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TIndexerEditor>()});
}

}  // namespace kyx
