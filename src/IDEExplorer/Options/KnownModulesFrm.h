// The "Known modules" dialog: the library units the known-modules cache has collected, each
// with a check box (unchecked modules are disabled), and the package units that the used-unit
// completion must not suggest. Nothing changes until the dialog is closed with OK.
#pragma once

#include "Controls/ActionStates.h"
#include "Controls/FormEx.h"

#include <QString>
#include <array>

class QMenu;
class QPushButton;

namespace kyx {

class TActionList;
class TCustomAction;
class TKindButton;
class TKvHintImage;
class TListItem;
class TListViewEx;

class TKyxKnownModulesForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  explicit TKyxKnownModulesForm(QWidget* AOwner = nullptr);
  ~TKyxKnownModulesForm() override;

  // Shows the dialog modally (no owner) and saves the modules when it is closed with OK;
  // whether it was.
  static bool Execute();

  // One row per known module of both languages, then one per excluded package module; sorted.
  void LoadModules();
  // Known module rows set their module's Disabled to "not checked"; the unchecked package
  // module rows become the cache's excluded package modules.
  void SaveModules();

  // "SortColumn=", "Descending=" and one "Column_<index>=<width>" line per column. Reading
  // keeps every value that is missing or unusable (a sort column other than 0 or 1, a
  // negative width), then sorts.
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  int SortColumn() const { return FSortColumn; }
  bool SortDescending() const { return FSortDescending; }
  // A click on column Column's header: the same column again reverses the direction, another
  // one sorts ascending by it.
  void ColumnClick(int Column);
  void Sort();
  bool InplaceEditing() const { return FInplaceEditing; }
  // Whether the row is an excluded package module (it has no known module).
  static bool IsPackageRow(const TListItem* Item);

  TListViewEx* ListView() const { return FListView; }
  TActionList* ActionList() const { return FActionList; }
  TCustomAction* EnableAction() const { return FEnableAction; }
  TCustomAction* DisableAction() const { return FDisableAction; }
  TCustomAction* ExcludePkgModuleAction() const { return FExcludePkgModuleAction; }
  TCustomAction* RenameAction() const { return FRenameAction; }
  TCustomAction* DeleteAction() const { return FDeleteAction; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* PkgModulesBtn() const { return FPkgModulesBtn; }
  QMenu* Popup() const { return FPopup; }
  QMenu* PkgsPopup() const { return FPkgsPopup; }
  // The pictures: sort arrows (ascending, descending), package and source file.
  int SortImage(bool Descending) const { return FImgSort[Descending ? 1 : 0]; }
  int PackageImage() const { return FImgPackage; }
  int SourceFileImage() const { return FImgSourcefile; }

  // Enables the rename and remove actions while the focused row is a package module row.
  void ActionListUpdate();

  void done(int Result) override;

protected:
  void InitImages() override;

private:
  void BuildControls();
  void CheckSelected(bool Checked);
  void ExcludePackageModule();
  void RenamePackageModule();
  void DeletePackageModule();
  void SetInplaceEditing(bool Value);
  void UpdateColumnImages();
  void UpdateRowImages();
  int ListViewCompare(const TListItem* Item1, const TListItem* Item2) const;

  TListViewEx* FListView = nullptr;
  TActionList* FActionList = nullptr;
  TCustomAction* FEnableAction = nullptr;
  TCustomAction* FDisableAction = nullptr;
  TCustomAction* FExcludePkgModuleAction = nullptr;
  TCustomAction* FRenameAction = nullptr;
  TCustomAction* FDeleteAction = nullptr;
  TKindButton* FOKBtn = nullptr;
  TKindButton* FCancelBtn = nullptr;
  QPushButton* FPkgModulesBtn = nullptr;
  TKvHintImage* FEnableHint = nullptr;
  TKvHintImage* FPackagesHint = nullptr;
  QMenu* FPopup = nullptr;
  QMenu* FPkgsPopup = nullptr;

  TActionListStatus FActionState;
  bool FInplaceEditing = false;
  TModalFormState FModalState;
  bool FSortDescending = false;
  int FSortColumn = 0;
  std::array<int, 2> FImgSort = {-1, -1};
  int FImgPackage = -1;
  int FImgSourcefile = -1;
};

}  // namespace kyx
