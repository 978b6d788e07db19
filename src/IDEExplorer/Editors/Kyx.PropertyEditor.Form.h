// The property dialog "Edit Property": the editor of property items (editor type 24), with its
// "&Presets" split button, the documentation tab and the creational wizard tab.
#pragma once

#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

class QToolButton;

namespace kyx {

class TPropertyEditorFrame;
class TPropertyItem;

class TPropertyEditorForm : public TBaseEditorForm {
  Q_OBJECT
  // The page's own state: always empty.
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TPropertyEditorForm(QWidget* AOwner = nullptr);
  ~TPropertyEditorForm() override;

  TPropertyItem* Prop() const;
  TPropertyEditorFrame* Frame();
  QToolButton* PresetsBtn() const { return FPresetsBtn; }
  void PresetsBtnClick();

  QString CustomFormState() { return QString(); }
  void SetCustomFormState(const QString&) {}

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  void ClearSettings() override;
  void LoadSettings() override;
  void LoadState() override;
  void SaveState() override;

private:
  QToolButton* FPresetsBtn;
};

class TPropertyEditor : public TBaseEditor<TPropertyEditorForm> {
public:
  // Part must be a TPropertyItem (EInvalidCast otherwise).
  explicit TPropertyEditor(TEditable* Part);
  static uint16_t EditorType();
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializePropertyEditorForm();
void FinalizePropertyEditorForm();

}  // namespace kyx
