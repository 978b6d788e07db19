/*
 * Connects the class page to the dialog shell and the editor factory. Constructing the editor
 * hands the part to the cached form, whose SetCodeItem leads to LoadSettings here and on into the
 * page; clearing the object passes nullptr down the same way.
 */
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"

#include "Engine/ClassItems.h"
#include "IDEExplorer/Editors/Kyx.ClassEditor.Frame.h"

namespace kyx {

TClassEditorForm::TClassEditorForm(QWidget* AOwner) : TBaseEditorForm(AOwner) {
  setObjectName(QStringLiteral("ClassEditorForm"));
  setWindowTitle(QStringLiteral("Edit class"));
  resize(385, 269);
}

TClassEditorForm::~TClassEditorForm() = default;

TClassItem* TClassEditorForm::ClassItem() const { return dynamic_cast<TClassItem*>(CodeItem()); }

void TClassEditorForm::SetClassItem(TClassItem* Value) { SetCodeItem(Value); }

// The cast holds because CreateEditorFrame makes no other page class.
TClassEditorFrame* TClassEditorForm::Frame() { return static_cast<TClassEditorFrame*>(EditorFrame()); }

TBaseEditorFrame* TClassEditorForm::CreateEditorFrame(QWidget* Parent) {
  return TBaseFrame::Create<TClassEditorFrame>(Parent);
}

void TClassEditorForm::ClearSettings() { Frame()->SetClassItem(nullptr); }

void TClassEditorForm::LoadSettings() {
  Frame()->SetClassItem(ClassItem());
  LoadDocumentation();
}

// Needs the item still set, as the page uses it to tell whether its text lists interfaces.
void TClassEditorForm::SaveState() { Frame()->SaveState(); }

TClassEditor::TClassEditor(TEditable* Part) : TBaseEditor(Part) { Instance()->SetClassItem(PartAs<TClassItem>(Part)); }

uint16_t TClassEditor::EditorType() { return etClassItem; }

void InitializeClassEditorForm() {
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TClassEditor>()});
}

void FinalizeClassEditorForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TClassEditor>()});
}

}  // namespace kyx
