// The "Rename in Scope" dialog: the replacement of an identifier and the scope to replace it
// in, chosen among the items from the reference item up through its logical parents, or the
// selected text. The rename-local command reaches it through its hook.
#pragma once

#include "WizardForms/WizardDialogs.h"

class QCheckBox;
class QComboBox;

namespace kyx {

class TCodeItem;
class TComboHistory;
class TKyxRenameLocalData;

class TKyxRenameLocalForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TKyxRenameLocalForm(QWidget* AOwner = nullptr);
  ~TKyxRenameLocalForm() override;

  // Shows the dialog for Data; on OK writes the text (with a selection scope), the
  // replacement, the chosen scope and the two options into Data and adds the replacement to
  // the history "RenameLocal". True on OK; otherwise Data and the history stay as they were.
  static bool Execute(TKyxRenameLocalData& Data);

  void LoadData(TKyxRenameLocalData& Data);
  void StoreData(TKyxRenameLocalData& Data) const;

  QComboBox* TextCombo() const { return FTextCombo; }
  QComboBox* ReplaceCombo() const { return FReplaceCombo; }
  QComboBox* ScopeList() const { return FScopeList; }
  QCheckBox* IncludePrologBox() const { return FIncludeProlog; }
  QCheckBox* PlainTextBox() const { return FPlainText; }
  // The items of the scope list's entries, in order.
  TCodeItem* ScopeItem(int Index) const;

protected:
  // With a reference item: the text (with a selection scope) and the replacement must be
  // valid identifiers of its language or reserved words.
  void CheckClose() override;

private:
  void BuildScopeList(TCodeItem* RefItem);
  void AddScope(const QString& Caption, TCodeItem* Item);

  TKyxRenameLocalData* FData = nullptr;
  QComboBox* FTextCombo;
  QComboBox* FReplaceCombo;
  QComboBox* FScopeList;
  QCheckBox* FIncludeProlog;
  QCheckBox* FPlainText;
  TComboHistory* FReplaceHistory;
};

// Start-up: the dialog answers the rename-local hook. Shutdown: the hook's default again.
void InitializeRenameLocalForm();
void FinalizeRenameLocalForm();

}  // namespace kyx
