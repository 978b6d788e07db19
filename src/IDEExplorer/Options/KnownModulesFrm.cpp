/*
 * Shows the cache's known modules and excluded package modules as rows of one check list and
 * writes the check marks back on OK. The constructor builds the controls, restores the saved form
 * state and then loads the rows, so that they are sorted by the restored column. A row's data
 * pointer links it to its known module; a row without one is a package module, and that test
 * decides sorting, images, renaming, removing and saving. Edits change rows only: Execute calls
 * SaveModules after the dialog has closed with mrOk, while done stores the form state whatever the
 * result.
 */
#include "IDEExplorer/Options/KnownModulesFrm.h"

#include "Caches/KnownModules.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/KindBtns.h"
#include "Controls/KvHintImages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/KvStrUtils.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kyx {

namespace {

// Fills the path column of package rows. ListViewCompare reads that cell from both rows it
// compares, so a package row must have it too.
const QString SPackageModule = QStringLiteral("package module");
const QString SNewModule = QStringLiteral("module");
// The two sort keys of the custom form state. CustomFormState writes them and SetCustomFormState
// looks them up, so a renamed key loses the values already saved.
const QString SSortColumn = QStringLiteral("SortColumn");
const QString SDescending = QStringLiteral("Descending");

// A push button that shows and runs an action.
QPushButton* ActionButton(TCustomAction* Action, QWidget* Parent) {
  auto* button = new QPushButton(Action->Caption(), Parent);
  button->setToolTip(Action->Hint());
  button->setEnabled(Action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, Action, [Action] { Action->trigger(); });
  // Later changes of the action's caption and enabled state reach the button; the tool tip is
  // taken just once, above. With the button as context object, the connection ends when the button
  // is destroyed.
  QObject::connect(Action, &QAction::changed, button, [button, Action] {
    button->setEnabled(Action->isEnabled());
    button->setText(Action->Caption());
  });
  return button;
}

// Execute is moved into the action's handler, so whatever it captures must live as long as the
// action. A ShortCut of 0 means none.
TCustomAction* NewAction(TActionList* List, const QString& Caption, const QString& Hint, TShortCut ShortCut,
                         std::function<void()> Execute) {
  auto* action = new TAction(List);
  action->SetCaption(Caption);
  action->SetHint(Hint);
  action->SetShortCut(ShortCut);
  action->OnExecute = [Execute = std::move(Execute)](TObject*) { Execute(); };
  return action;
}

// A two-part hint icon: header, "|", details.
TKvHintImage* HintIcon(const QString& Header, const QString& Details, QWidget* Parent) {
  auto* icon = new TKvHintImage(Parent);
  icon->setToolTip(QStringLiteral("@") + Header + QStringLiteral("|") + Details);
  return icon;
}

}  // namespace

// BuildControls has to run first: FActionList and FListView are null until then, and the later
// steps use both.
TKyxKnownModulesForm::TKyxKnownModulesForm(QWidget* AOwner) : TFormEx(AOwner), FModalState(this) {
  BuildControls();
  FActionState.SetActionList(FActionList);
  // The fixed size is the fallback for when no saved form state is found.
  if (!FormStateStore().GetFormState(this)) resize(560, 340);
  FormStateStore().GetCustomFormState(this);
  LoadModules();
  UpdateColumnImages();
  ActionListUpdate();
}

TKyxKnownModulesForm::~TKyxKnownModulesForm() = default;

void TKyxKnownModulesForm::BuildControls() {
  setWindowTitle(QStringLiteral("Known modules"));
  setMinimumSize(501, 301);

  FListView = new TListViewEx(this);
  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetCheckboxes(true);
  FListView->SetMultiSelect(true);
  FListView->SetRowSelect(true);
  TListColumn* name = FListView->Columns().Add();
  name->SetCaption(QStringLiteral("Module name"));
  name->SetWidth(125);
  TListColumn* path = FListView->Columns().Add();
  path->SetCaption(QStringLiteral("Path"));
  path->SetWidth(281);

  FActionList = new TActionList(this);
  // Enable and Disable work on the selected rows, rename and remove on the focused row alone. With
  // several rows selected the two can differ.
  FEnableAction = NewAction(FActionList, QStringLiteral("Enable"), QStringLiteral("Enable selected modules"),
                            ShortCut(VK_INSERT, {}), [this] { CheckSelected(true); });
  FDisableAction = NewAction(FActionList, QStringLiteral("Disable"), QStringLiteral("Disable selected modules"),
                             ShortCut(VK_DELETE, {}), [this] { CheckSelected(false); });
  FExcludePkgModuleAction =
      NewAction(FActionList, QStringLiteral("Exclude package module"),
                QStringLiteral("Exclude module contained by an installed package"), 0, [this] { ExcludePackageModule(); });
  FRenameAction = NewAction(FActionList, QStringLiteral("Rename package module"), {}, ShortCut(VK_F2, {}),
                            [this] { RenamePackageModule(); });
  FDeleteAction = NewAction(FActionList, QStringLiteral("Remove excluded package module"), {},
                            ShortCut(VK_DELETE, TShiftState{ssCtrl}), [this] { DeletePackageModule(); });

  // Both menus hold the same action objects, so one setEnabled in ActionListUpdate takes effect in
  // each of them.
  FPopup = new QMenu(this);
  FPopup->setObjectName(QStringLiteral("Popup"));
  FPopup->addAction(FEnableAction);
  FPopup->addAction(FDisableAction);
  FPopup->addSeparator();
  FPopup->addAction(FExcludePkgModuleAction);
  FPopup->addAction(FRenameAction);
  FPopup->addAction(FDeleteAction);
  FPkgsPopup = new QMenu(this);
  FPkgsPopup->setObjectName(QStringLiteral("PkgsPopup"));
  FPkgsPopup->addAction(FExcludePkgModuleAction);
  FPkgsPopup->addAction(FRenameAction);
  FPkgsPopup->addAction(FDeleteAction);
  FListView->ReportView()->setContextMenuPolicy(Qt::CustomContextMenu);
  // Qt reports the position of a scroll area's context menu in viewport coordinates, so the
  // viewport must map it; mapping by the view itself could shift the menu by the header's height.
  connect(FListView->ReportView(), &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint& Pos) {
            FPopup->popup(FListView->ReportView()->viewport()->mapToGlobal(Pos));
          }));

  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  QPushButton* enableBtn = ActionButton(FEnableAction, this);
  enableBtn->setObjectName(QStringLiteral("EnableBtn"));
  QPushButton* disableBtn = ActionButton(FDisableAction, this);
  disableBtn->setObjectName(QStringLiteral("DisableBtn"));
  FOKBtn = new TKindButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FPkgModulesBtn = new QPushButton(QStringLiteral("Packages..."), this);
  FPkgModulesBtn->setObjectName(QStringLiteral("PkgModulesBtn"));
  FPkgModulesBtn->setAutoDefault(false);
  connect(FPkgModulesBtn, &QPushButton::clicked, this, GuardedSlot([this] {
            // The point (0, height) is the button's lower left corner, so the menu drops down from
            // it.
            FPkgsPopup->popup(FPkgModulesBtn->mapToGlobal(QPoint(0, FPkgModulesBtn->height())));
          }));
  // Without this, a focused button of a dialog becomes the one that Enter presses; Enter on a
  // focused Cancel would then discard the changes.
  for (QPushButton* button : {static_cast<QPushButton*>(FCancelBtn), enableBtn, disableBtn})
    button->setAutoDefault(false);

  FEnableHint = HintIcon(QStringLiteral("Enable / disable module"),
                         QStringLiteral("Unchecked modules are excluded from features using known modules, such as "
                                        "auto complete of used units."),
                         this);
  FPackagesHint = HintIcon(QStringLiteral("Excluded package modules..."),
                           QStringLiteral("Package modules are excluded from auto complete of used units. Add a "
                                          "package module by its unit name, without file extension and path."),
                           this);

  auto* enableRow = new QHBoxLayout;
  enableRow->addWidget(enableBtn, 1);
  enableRow->addWidget(FEnableHint);
  auto* packagesRow = new QHBoxLayout;
  packagesRow->addWidget(FPkgModulesBtn, 1);
  packagesRow->addWidget(FPackagesHint);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  buttons->addSpacing(12);
  buttons->addLayout(enableRow);
  buttons->addWidget(disableBtn);
  buttons->addSpacing(12);
  buttons->addLayout(packagesRow);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FListView, 1);
  layout->addLayout(buttons);

  FListView->OnColumnClick = [this](TObject*, int Column) { ColumnClick(Column); };
  // Only package rows may be edited, since a known module's caption is just the file name of its
  // cached path. The editing state is entered here, before the editor takes over the keys.
  FListView->OnEditing = [this](TObject*, TListItem* Item, bool& AllowEdit) {
    AllowEdit = IsPackageRow(Item);
    if (AllowEdit) SetInplaceEditing(true);
  };
  // Runs when an edit is accepted and may still change the text: "  Foo " is stored as "Foo", and
  // a text of blanks falls back to the old caption. This and OnCancelEdit are the two ways out of
  // the editing state.
  FListView->OnEdited = [this](TObject*, TListItem* Item, QString& S) {
    S = S.trimmed();
    if (S.isEmpty()) S = Item->Caption();  // a package module keeps a name
    SetInplaceEditing(false);
  };
  FListView->OnCancelEdit = [this](TObject*) { SetInplaceEditing(false); };
  FListView->OnSelectItem = [this](TObject*, TListItem*, bool) { ActionListUpdate(); };
  // The focused row can change while the selection stays as it is, so OnSelectItem alone would
  // leave the rename and remove actions out of date.
  connect(FListView->SelectionModel(), &QItemSelectionModel::currentChanged, this,
          GuardedSlot([this] { ActionListUpdate(); }));
}

// The form outlives exec, so SaveModules can still read the rows after the dialog has closed. Any
// result but mrOk drops the form with its rows unsaved.
bool TKyxKnownModulesForm::Execute() {
  std::unique_ptr<TKyxKnownModulesForm> form(TBaseForm::Create<TKyxKnownModulesForm>());
  if (form->exec() != mrOk) return false;
  form->SaveModules();
  return true;
}

// The data pointer is the only mark of a row's kind. LoadModules sets it for known modules; code
// that adds a package row must leave it unset. A null item counts as no package row, so callers
// can pass ItemFocused() unchecked.
bool TKyxKnownModulesForm::IsPackageRow(const TListItem* Item) { return Item && !Item->Data(); }

// Rows and columns get their images again at the end, because they may have been filled while the
// indexes were still -1 or belonged to another list. Without an image list the indexes stay as
// they were.
void TKyxKnownModulesForm::InitImages() {
  TCustomImageList* images = GetImageList(16);
  FListView->SetSmallImages(images);
  if (images) {
    // Index 0 is the ascending arrow and index 1 the descending one, as SortImage and
    // UpdateColumnImages expect.
    FImgSort[0] = LoadImage(images, 54);
    FImgSort[1] = LoadImage(images, 53);
    FImgPackage = LoadImage(images, QStringLiteral("Package"));
    FImgSourcefile = LoadImage(images, QStringLiteral("Source File"));
  }
  UpdateRowImages();
  UpdateColumnImages();
}

void TKyxKnownModulesForm::UpdateRowImages() {
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    item->SetImageIndex(IsPackageRow(item) ? FImgPackage : FImgSourcefile);
  }
}

// Rebuilds the list from the cache and so drops unsaved check marks and package rows. Without a
// cache the list ends up empty.
void TKyxKnownModulesForm::LoadModules() {
  TWaitCursorGuard wait;
  FListView->BeginUpdate();
  try {
    FListView->Items().Clear();
    if (KnownModulesCache) {
      for (TSourceLanguageKind language : {lanUndefined, lanPascal})
        for (int i = 0; i < KnownModulesCache->ModuleCount(language); ++i) {
          TKnownModule* module = KnownModulesCache->Modules(language, i);
          TListItem* item = FListView->Items().Add();
          // The full name is split over the two columns: "C:\Lib\Foo.pas" gives the caption
          // "Foo.pas" and the path "C:\Lib".
          item->SetCaption(ExtractFileName(module->Name()));
          item->SubItems().Add(ExtractFileDir(module->Name()));
          item->SetChecked(!module->Disabled());
          item->SetImageIndex(FImgSourcefile);
          // The row borrows the cache's module object and does not own it. SaveModules
          // dereferences the pointer, so the module must still exist when the dialog closes.
          item->SetData(module);
        }
      const TStrings& excluded = KnownModulesCache->ExcludedPackageModules();
      for (int i = 0; i < excluded.Count(); ++i) {
        TListItem* item = FListView->Items().Add();
        item->SetCaption(excluded[i]);
        item->SubItems().Add(SPackageModule);
        // Unchecked means excluded, the same reading as for known modules; SaveModules collects
        // the package rows that are still unchecked.
        item->SetChecked(false);
        item->SetImageIndex(FImgPackage);
      }
    }
    Sort();
  } catch (...) {
    // Balances BeginUpdate before the exception goes on; otherwise the list would stay in its
    // update state.
    FListView->EndUpdate();
    throw;
  }
  FListView->EndUpdate();
}

// The exclusion list is built anew from the rows and replaces the cache's list as a whole, so a
// removed row disappears from it without further bookkeeping.
void TKyxKnownModulesForm::SaveModules() {
  if (!KnownModulesCache) return;
  TWaitCursorGuard wait;
  TStringList excluded;
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    const TListItem* item = FListView->Items()[i];
    if (IsPackageRow(item)) {
      // Checking a package row therefore lifts its exclusion: with "Foo" unchecked and "Bar"
      // checked, just "Foo" is handed to the cache.
      if (!item->Checked()) excluded.Add(item->Caption());
    } else {
      static_cast<TKnownModule*>(item->Data())->SetDisabled(!item->Checked());
    }
  }
  KnownModulesCache->SetExcludedPackageModules(excluded);
}

// Returns a negative, zero or positive value for the list's sort. The other column breaks ties, so
// equal file names are ordered by path. Package rows share one path text and are thus ordered by
// name in either case.
int TKyxKnownModulesForm::ListViewCompare(const TListItem* Item1, const TListItem* Item2) const {
  const bool package1 = IsPackageRow(Item1), package2 = IsPackageRow(Item2);
  // Returns before the direction is applied, so package rows stay below the known modules in both
  // directions. Sorted descending by name, A.pas, B.pas and the package module Zed come out as
  // B.pas, A.pas, Zed.
  if (package1 != package2) return package1 ? 1 : -1;
  const QString name1 = Item1->Caption(), name2 = Item2->Caption();
  const QString path1 = Item1->SubItems().Strings(0), path2 = Item2->SubItems().Strings(0);
  int result = 0;
  if (FSortColumn == 1) {
    result = CompareText(path1, path2);
    if (result == 0) result = CompareText(name1, name2);
  } else {
    result = CompareText(name1, name2);
    if (result == 0) result = CompareText(path1, path2);
  }
  return FSortDescending ? -result : result;
}

void TKyxKnownModulesForm::Sort() {
  FListView->Items().CustomSort([this](TListItem* A, TListItem* B) { return ListViewCompare(A, B); });
}

void TKyxKnownModulesForm::ColumnClick(int Column) {
  if (Column < 0 || Column >= FListView->Columns().Count()) return;
  // Starting from the name column ascending, a click on column 0 gives descending, and a click on
  // column 1 then gives ascending by path.
  if (Column == FSortColumn) {
    FSortDescending = !FSortDescending;
  } else {
    FSortColumn = Column;
    FSortDescending = false;
  }
  Sort();
  UpdateColumnImages();
}

// Must follow each change of FSortColumn, FSortDescending or the sort images, since the header
// does not track them itself. Columns other than the sort column get -1, no image.
void TKyxKnownModulesForm::UpdateColumnImages() {
  for (int i = 0; i < FListView->Columns().Count(); ++i)
    FListView->Columns()[i]->SetImageIndex(i == FSortColumn ? FImgSort[FSortDescending ? 1 : 0] : -1);
  FListView->SetSortColumn(FSortColumn, FSortDescending);
  FListView->SetSelectedColumn(FSortColumn);
}

void TKyxKnownModulesForm::CheckSelected(bool Checked) {
  TWaitCursorGuard wait;
  FListView->BeginUpdate();
  for (int i = 0; i < FListView->Items().Count(); ++i) {
    TListItem* item = FListView->Items()[i];
    // Applies to package rows as well, where checking means that the module is no longer excluded.
    if (item->Selected()) item->SetChecked(Checked);
  }
  FListView->EndUpdate();
}

// Adds a row without data, which makes it a package row, and opens its caption for editing at
// once. The list is not sorted here, so the row keeps its place until the next Sort. Cancelling
// the edit leaves the row there, named "module".
void TKyxKnownModulesForm::ExcludePackageModule() {
  TListItem* item = FListView->Items().Add();
  item->SetCaption(SNewModule);
  item->SubItems().Add(SPackageModule);
  item->SetImageIndex(FImgPackage);
  // The row must be current and in view before EditCaption opens the editor on it.
  FListView->SetItemIndex(item->Index());
  item->MakeVisible();
  FListView->View()->setFocus();
  item->EditCaption();
  ActionListUpdate();
}

void TKyxKnownModulesForm::RenamePackageModule() {
  TListItem* item = FListView->ItemFocused();
  // Tested here too, so the method does nothing for a known module row or without a focused row,
  // whatever state the action is in.
  if (!IsPackageRow(item)) return;
  FListView->View()->setFocus();
  item->EditCaption();
}

void TKyxKnownModulesForm::DeletePackageModule() {
  TListItem* item = FListView->ItemFocused();
  if (!IsPackageRow(item)) return;
  item->Delete();
  // The focus may have moved to a row of the other kind, or to none.
  ActionListUpdate();
}

void TKyxKnownModulesForm::ActionListUpdate() {
  const bool package = IsPackageRow(FListView->ItemFocused());
  FRenameAction->setEnabled(package);
  FDeleteAction->setEnabled(package);
}

// Saving and restoring must come in pairs. The early return ensures this when the same value is
// set twice, so a saved state is not overwritten by a second save.
void TKyxKnownModulesForm::SetInplaceEditing(bool Value) {
  if (FInplaceEditing == Value) return;
  FInplaceEditing = Value;
  if (Value) {
    // Delete, Insert and F2 are shortcuts of the actions; while a caption is being edited these
    // keys belong to the editor.
    FActionState.SaveShortcuts(true);
    FModalState.SaveState(true);
  } else {
    FActionState.RestoreShortcuts();
    FModalState.RestoreState();
  }
}

// Gives one key=value line per setting, for instance "SortColumn=0" or "Column_0=125".
// SetCustomFormState reads the same keys.
QString TKyxKnownModulesForm::CustomFormState() const {
  QStringList lines;
  lines << QStringLiteral("%1=%2").arg(SSortColumn).arg(FSortColumn);
  lines << QStringLiteral("%1=%2").arg(SDescending, BoolToStr(FSortDescending));
  for (int i = 0; i < FListView->Columns().Count(); ++i)
    lines << QStringLiteral("Column_%1=%2").arg(i).arg(FListView->Columns()[i]->Width());
  return lines.join(QStringLiteral("\r\n"));
}

void TKyxKnownModulesForm::SetCustomFormState(const QString& Value) {
  TStringList lines;
  lines.SetText(Value);
  for (int i = 0; i < FListView->Columns().Count(); ++i) {
    int width = 0;
    // "Column_1=300" widens the path column to 300, while a missing line, "Column_1=abc" or
    // "Column_1=-5" leaves the current width.
    if (TryStrToInt(lines.Values(QStringLiteral("Column_%1").arg(i)), width) && width >= 0)
      FListView->Columns()[i]->SetWidth(width);
  }
  int column = 0;
  // Only the two columns made in BuildControls are accepted. ListViewCompare would take another
  // number for the name column, and no header would show the arrow.
  if (TryStrToInt(lines.Values(SSortColumn), column) && (column == 0 || column == 1)) FSortColumn = column;
  try {
    // A missing or unreadable value throws before the assignment, so FSortDescending keeps its old
    // value.
    FSortDescending = StrToBool(lines.Values(SDescending));
  } catch (const EConvertError&) {
    // Not a boolean: the direction stays.
  }
  Sort();
  UpdateColumnImages();
}

// Runs for OK and Cancel alike, so sort order and column widths are kept even when the module
// changes are dropped.
void TKyxKnownModulesForm::done(int Result) {
  FormStateStore().SaveFormState(this);
  FormStateStore().SaveCustomFormState(this);
  TFormEx::done(Result);
}

}  // namespace kyx
