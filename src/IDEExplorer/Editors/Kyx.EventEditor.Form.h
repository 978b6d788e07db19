// The event dialog: the editor of the event working item (editor type 33). The module editor
// generates the event's field, accessors and dispatch method from what it writes.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

namespace kyx {

class TEventEditorFrame;
class TEventInfoItem;

class TEventEditorForm : public TBaseEditorForm {
  Q_OBJECT
  // The page's state ("DispatchMethod"), kept with the window state.
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TEventEditorForm(QWidget* AOwner = nullptr);
  ~TEventEditorForm() override;

  TEventInfoItem* Event() const;
  void SetEvent(TEventInfoItem* Value);
  TEventEditorFrame* Frame();

  QString CustomFormState();
  void SetCustomFormState(const QString& Value);

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
  void LoadState() override;
  void SaveState() override;
};

class TEventEditor : public TBaseEditor<TEventEditorForm> {
public:
  // Part must be a TEventInfoItem (EInvalidCast otherwise).
  explicit TEventEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeEventEditorForm();
void FinalizeEventEditorForm();

}  // namespace kyx
