// The indexer dialog: the editor of the indexer working item (editor type 35). Unlike the
// other entity dialogs it is no cached form: every run makes a new dialog (with a new template
// store) and frees it. The module editor writes the property, its accessors and the chosen
// template's code from what the dialog wrote into the item.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TIndexerEditorFrame;
class TIndexerTemplateInfo;

class TIndexerEditorForm : public TBaseEditorForm {
  Q_OBJECT
public:
  explicit TIndexerEditorForm(QWidget* AOwner = nullptr);
  ~TIndexerEditorForm() override;

  // A new dialog for Indexer, shown modally and freed; whether OK was pressed.
  static bool Execute(TIndexerTemplateInfo* Indexer);

  TIndexerTemplateInfo* Indexer() const;
  void SetIndexer(TIndexerTemplateInfo* Value);
  TIndexerEditorFrame* Frame();

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
};

class TIndexerEditor : public TKvEditor {
public:
  // Part must be a TIndexerTemplateInfo (EInvalidCast otherwise).
  explicit TIndexerEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;

private:
  TIndexerTemplateInfo* FIndexer;
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeIndexerEditorForm();
void FinalizeIndexerEditorForm();

}  // namespace kyx
