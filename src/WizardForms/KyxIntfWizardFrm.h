// The interface wizard's dialog ("Kyx :: Interface Wizard"): the map of the pasted interface,
// one row per member that needs a decision, and the options (visibility of new members, when
// the dialog shows). Whatever closes it, the options shown are written back. Its editor serves
// the wizard's options object (editor type 904).
#pragma once

#include "WizardForms/WizardDialogs.h"
#include "World/Editable.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;

namespace kyx {

class TCodeItem;
class TKyxInterfaceWizardOptions;
class TListViewEx;
class TVisibilityEnhancer;

class TKyxInterfaceWizardForm : public TWizardDialog {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TKyxInterfaceWizardForm(QWidget* AOwner = nullptr);
  ~TKyxInterfaceWizardForm() override;

  // Shows the map and the options of Options; the options shown are written back however the
  // dialog closes. True on OK.
  bool Execute(TKyxInterfaceWizardOptions& Options);
  // Loads the rows and the options without showing the dialog.
  void Load(TKyxInterfaceWizardOptions& Options);
  // Writes the options shown to Options.
  void Save(TKyxInterfaceWizardOptions& Options) const;

  // "OptionsCollapsed" and "Column_%d", one value a line.
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  // Collapsing hides the options group; the form's height changes by the group's height,
  // within the screen's work area and not below the minimum height.
  bool OptionsCollapsed() const { return FOptionsCollapsed; }
  void SetOptionsCollapsed(bool Value);

  QLabel* CaptionLabel() const { return FCaptionLabel; }
  TListViewEx* ListView() const { return FListView; }
  QComboBox* VisibilityCombo() const { return FVisibilityCombo; }
  TVisibilityEnhancer* VisibilityPicker() const { return FVisibilityPicker; }
  QComboBox* StyleCombo() const { return FStyleCombo; }
  QGroupBox* OptionsGroup() const { return FOptionsGroup; }
  QToolButton* OptionsToggle() const { return FOptionsToggle; }

  // A member as a row shows it: a method with its parameter types in parentheses, an array
  // property with its index types in brackets.
  static QString MemberText(const TCodeItem* Item);

protected:
  void DoShow() override;

private:
  void InitImages();

  QLabel* FCaptionLabel;
  TListViewEx* FListView;
  QGroupBox* FOptionsGroup;
  QToolButton* FOptionsToggle;
  QComboBox* FVisibilityCombo;
  TVisibilityEnhancer* FVisibilityPicker;
  QComboBox* FStyleCombo;
  bool FOptionsCollapsed = false;
  int FImgUnmapped = -1;
  int FImgCorrect = -1;
  int FImgIncorrect = -1;
};

// The editor of the wizard's options: runs the dialog.
class TInterfaceWizardOptionsEditor : public TKvEditor {
public:
  explicit TInterfaceWizardOptionsEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;

private:
  TKyxInterfaceWizardOptions* FOptions;
};

// Unit start-up: registers the editor; the shut-down unregisters it.
void InitializeKyxIntfWizardFrm();
void FinalizeKyxIntfWizardFrm();

}  // namespace kyx
