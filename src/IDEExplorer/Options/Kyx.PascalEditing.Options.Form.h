// The Pascal "Editing" page: the editing page over the Pascal module editor options, with the
// Pascal options for property access methods, used units and pasted classes, and the button
// that opens the known modules.
#pragma once

#include "IDEExplorer/Options/Kyx.Editing.Options.Form.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kyx {

class TKyxPascalEditingOptionsForm : public TKyxEditingOptionsForm {
  Q_OBJECT
  Q_PROPERTY(kyx::TAccessMethodDelMode AccessMethodDelMode READ AccessMethodDelMode WRITE SetAccessMethodDelMode)
  Q_PROPERTY(bool AutoCompleteUsedUnits READ AutoCompleteUsedUnits WRITE SetAutoCompleteUsedUnits)
  Q_PROPERTY(bool PasteClassInsertsType READ PasteClassInsertsType WRITE SetPasteClassInsertsType)

public:
  explicit TKyxPascalEditingOptionsForm(QWidget* AParent = nullptr);
  ~TKyxPascalEditingOptionsForm() override;

  // The class object of the page ("Editing", "PascalEditing" below "Pascal").
  static TOptionsFrameClass Class();

  TSourceLanguageKind Language() const override { return lanPascal; }

  TAccessMethodDelMode AccessMethodDelMode() const;
  void SetAccessMethodDelMode(TAccessMethodDelMode Value);
  bool AutoCompleteUsedUnits() const;
  void SetAutoCompleteUsedUnits(bool Value);
  bool PasteClassInsertsType() const;
  void SetPasteClassInsertsType(bool Value);

  QPushButton* KnownModulesBtn() const { return FKnownModulesBtn; }

private:
  QComboBox* FAccessMethodDelMode = nullptr;
  QCheckBox* FAutoCompleteUsedUnits = nullptr;
  QCheckBox* FPasteClassInsertsType = nullptr;
  QPushButton* FKnownModulesBtn = nullptr;
};

}  // namespace kyx
