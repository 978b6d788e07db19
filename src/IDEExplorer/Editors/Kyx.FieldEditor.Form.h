// The field dialog "Edit Class Field": the editor of field items (editor type 22), with the
// documentation and creational wizard tabs.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TFieldEditorFrame;
class TFieldItem;

class TFieldEditorForm : public TBaseEditorForm {
  Q_OBJECT
public:
  explicit TFieldEditorForm(QWidget* AOwner = nullptr);
  ~TFieldEditorForm() override;

  TFieldItem* Field() const;
  TFieldEditorFrame* Frame();

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
};

class TFieldEditor : public TBaseEditor<TFieldEditorForm> {
public:
  // Part must be a TFieldItem (EInvalidCast otherwise).
  explicit TFieldEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeFieldEditorForm();
void FinalizeFieldEditorForm();

}  // namespace kyx
