// The "Paste Prototype" dialog: the settings with which copied members are pasted as new
// declarations. The editor factory runs it for the paste prototype settings (editor type 903).
#pragma once

#include "Controls/VisibilitySelectors.h"
#include "World/Editable.h"
#include "WizardForms/WizardDialogs.h"

#include <QComboBox>

class QCheckBox;

namespace kyx {

class TPastePrototypeSettings;

// A visibility combo box whose first entry, "<unchanged>", stands for no visibility: a
// visibility picker drives the entries after it.
class TUnchangedVisibilityCombo : public QComboBox, public IItemsTarget {
  Q_OBJECT
public:
  explicit TUnchangedVisibilityCombo(QWidget* Parent = nullptr);
  // -1 while "<unchanged>" is selected.
  int GetItemIndex() const override { return currentIndex() - 1; }
  TPickerItems GetItems() const override;
  void SetItems(const TPickerItems& Items) override;
  // -1 selects "<unchanged>".
  void SetItemIndex(int Index) override { setCurrentIndex(Index + 1); }
};

class TKyxPastePrototypeForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKyxPastePrototypeForm(QWidget* AOwner = nullptr);
  ~TKyxPastePrototypeForm() override;

  // Shows the dialog for the settings' language with "<unchanged>" selected and the options
  // of the settings; on OK writes the options and the visibility (ppoForceVisibility and the
  // visibility for any entry but "<unchanged>", scDefault for it). True on OK; otherwise the
  // settings stay as they were.
  static bool Execute(TPastePrototypeSettings& Settings);

  void LoadSettings(const TPastePrototypeSettings& Settings);
  void StoreSettings(TPastePrototypeSettings& Settings) const;

  TUnchangedVisibilityCombo* VisibilityCombo() const { return FVisibilityCombo; }
  TVisibilityEnhancer* VisibilityPicker() const { return FVisibilityPicker; }
  QCheckBox* ClearBodyBox() const { return FClearBody; }
  QCheckBox* CallInheritedBox() const { return FCallInherited; }
  QCheckBox* OverrideVirtualsBox() const { return FOverrideVirtuals; }
  QCheckBox* OverridePropertiesBox() const { return FOverrideProperties; }

private:
  TUnchangedVisibilityCombo* FVisibilityCombo;
  TVisibilityEnhancer* FVisibilityPicker;
  QCheckBox* FClearBody;
  QCheckBox* FCallInherited;
  QCheckBox* FOverrideVirtuals;
  QCheckBox* FOverrideProperties;
};

// The editor of the paste prototype settings.
class TPastePrototypeEditor : public TKvEditor {
public:
  // Part must be paste prototype settings (EInvalidCast otherwise).
  explicit TPastePrototypeEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;

private:
  TPastePrototypeSettings* FSettings;
};

// Start-up: the editor is registered for its type. Shutdown: unregistered.
void InitializePastePrototypeForm();
void FinalizePastePrototypeForm();

}  // namespace kyx
