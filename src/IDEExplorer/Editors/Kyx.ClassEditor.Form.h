// The class dialog: the editor of a class-like type's heading (editor type 21). The module
// editor hands it a copy of the type whose ParentRef is the real type's parent and rewrites
// the heading from the copy after OK.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TClassEditorFrame;
class TClassItem;

class TClassEditorForm : public TBaseEditorForm {
  Q_OBJECT
public:
  explicit TClassEditorForm(QWidget* AOwner = nullptr);
  ~TClassEditorForm() override;

  TClassItem* ClassItem() const;
  void SetClassItem(TClassItem* Value);
  TClassEditorFrame* Frame();

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
  // The interface text into "InterfaceSupport", after OK and after Cancel alike.
  void SaveState() override;
};

class TClassEditor : public TBaseEditor<TClassEditorForm> {
public:
  // Part must be a TClassItem (EInvalidCast otherwise).
  explicit TClassEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeClassEditorForm();
void FinalizeClassEditorForm();

}  // namespace kyx
