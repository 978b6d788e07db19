// The "Edit Delegate" dialog: the editor of procedural types (editor type 27). The module
// editor hands it a copy of the type and writes the copy back after OK.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TDelegateEditorFrame;
class TDelegateItem;

class TDelegateEditorForm : public TBaseEditorForm {
  Q_OBJECT
  // The page's state ("Parameters"), kept with the window state.
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TDelegateEditorForm(QWidget* AOwner = nullptr);
  ~TDelegateEditorForm() override;

  TDelegateItem* Delegate() const;
  void SetDelegate(TDelegateItem* Value);
  TDelegateEditorFrame* Frame();

  QString CustomFormState();
  void SetCustomFormState(const QString& Value);

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
  void LoadState() override;
  void SaveState() override;
};

class TDelegateEditor : public TBaseEditor<TDelegateEditorForm> {
public:
  // Part must be a TDelegateItem (EInvalidCast otherwise).
  explicit TDelegateEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeDelegateEditorForm();
void FinalizeDelegateEditorForm();

}  // namespace kyx
