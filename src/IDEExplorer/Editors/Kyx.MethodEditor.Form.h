// The "Edit Method" dialog (editor type 23): adds a method to a class-like type, edits one or
// sets up the method that Extract Method creates, on the module editor's working copy (a
// TMethodInfoItem). Its "&Presets" button, left of OK, drops down the dialog's presets.
//
// The dialog remembers, besides its place, whether the parameter wizard was shown (the custom
// state "ParamWizard"; "ShowOptions" and "Implementation" are stored for the record only).
#pragma once

#include "Editing/EventInfos.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"

#include <QString>

class QToolButton;

namespace kyx {

class TMethodEditorFrame;

class TMethodEditorForm : public TBaseEditorForm {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TMethodEditorForm(QWidget* AOwner = nullptr);
  ~TMethodEditorForm() override;

  TMethodInfoItem* Method() const;
  TMethodEditorFrame* MethodFrame();
  QToolButton* PresetsBtn() const { return FPresetsBtn; }
  // Runs the presets menu under the presets button.
  void PresetsBtnClick();

  QString CustomFormState();
  void SetCustomFormState(const QString& Value);

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override;
  // The parameters panel recomputes its height first.
  void AdjustFormSize() override;
  // The page loads the method, then the documentation page its documentation.
  void LoadSettings() override;
  // The stored custom state ("TMethodEditorForm"); without one the defaults.
  void LoadState() override;
  void SaveState() override;

private:
  QToolButton* FPresetsBtn;
};

// The editor of the method working copy: Part must be a TMethodInfoItem (EInvalidCast
// otherwise); the copy is loaded into the cached dialog.
class TMethodEditor : public TBaseEditor<TMethodEditorForm> {
public:
  explicit TMethodEditor(TEditable* Part);
  static uint16_t EditorType() { return etMethodItem; }
};

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeMethodEditor();
void FinalizeMethodEditor();

}  // namespace kyx
