// The module string dialog ("Convert strings"): the distinct literals of a unit with their
// identifiers. Per literal the user chooses a resourcestring, a constant, a "do not localize"
// mark, a custom mark, or excludes it; identifiers are renamed in place; the editor follows
// the selected literal. Convert writes the shown rows back into the list and drops the rest,
// so what the list shows is exactly what the wizard converts. The editor factory opens it for
// the module string wrapper (editor type 127).
#pragma once

#include "Controls/ActionStates.h"
#include "Controls/FormEx.h"
#include "Engine/ResStrUtils.h"
#include "World/Editable.h"

#include <QString>
#include <array>
#include <deque>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;

namespace kyx {

class TActionList;
class TCustomAction;
class TKindButton;
class TListItem;
class TListViewEx;
class TOneShotTimer;
class TSizingPanel;

class TKvIdentEditForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  // The interval after which the editor follows the focused row when several are selected.
  static constexpr int TrackInterval = 750;

  explicit TKvIdentEditForm(QWidget* AOwner = nullptr);
  ~TKvIdentEditForm() override;

  // Runs the dialog on List. Convert: Result 0, the rows written back (GetItems), True. The
  // rescan answer: Result 1, True. Anything else: False.
  static bool Execute(TStringTokenList& List, TEditorInterface* EditorInterface, uint8_t& Result);

  // The scroll actions are visible only with an editor.
  void SetEditorInterface(TEditorInterface* Value);
  void SetStringTokens(TStringTokenList* Value);
  // Every entry of the list passing the filter as a row, sorted.
  void UpdateListView();
  // Each row's entry takes the row's identifier and conversion; the entries without a row are
  // deleted from the list.
  void GetItems();

  const QString& Filter() const { return FFilter; }
  void SetFilter(const QString& Value);
  int SortColumn() const { return FSortColumn; }
  bool Descending() const { return FDescending; }
  // Clicking a column header: the sorted column toggles the direction, another one is sorted
  // ascending.
  void ColumnClick(int Column);
  // The order of two rows by the sort column and direction.
  int ListViewCompare(const TListItem* Item1, const TListItem* Item2) const;

  // The conversion of a row, kept with the row.
  TSectionType RowConversion(const TListItem* Item) const;
  // The index of a row's entry in the list.
  int RowIndex(const TListItem* Item) const;
  // The selected rows get Value, with their identifier prefix swapped.
  void SetIdentType(TSectionType Value);
  // The next conversion of the row (resourcestring, const, unlocalized, custom mark, and
  // round), with the prefix swap.
  void CycleConversion(TListItem* Item);
  // Every row's identifier made anew from its literal with the current options.
  void RecomputeIdentifiers();
  // The options dialog at the scan filter page, then the question that fits what changed.
  void OptionsClick();
  // Whether the options page of the scan filter is registered (the button is enabled then).
  static bool ScanFilterPageRegistered();
  void UpdateScopeLbl();
  void UpdateActions();

  // Following the editor: the row's line selected and scrolled to show ScrollOffset lines
  // above it.
  void FollowRow(const TListItem* Item);
  // The track timer's work: follow the focused row.
  void TrackTimerFired();
  void BeginListLock() { ++FListLock; }
  // The last release follows the focused row.
  void EndListLock();

  bool Editing() const { return FEditing; }
  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  void done(int Result) override;
  bool IsShortCut(TShortCut ShortCut) override;

  TListViewEx* ListView() const { return FListView; }
  QLineEdit* FilterEdit() const { return FFilterEdit; }
  TSizingPanel* FilterPanel() const { return FFilterPanel; }
  QToolBar* ToolBar() const { return FToolBar; }
  QMenu* PopupMenu() const { return FPopup; }
  QLabel* ScopeLbl() const { return FScopeLbl; }
  // What a conversion can change besides the text: shown below the list.
  QLabel* NoteLbl() const { return FNoteLbl; }
  TKindButton* ConvertBtn() const { return FConvertBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* OptionsBtn() const { return FOptionsBtn; }
  TOneShotTimer* TrackTimer() const { return FTrackTimer; }
  TActionList* ActionList() const { return FActionList; }
  TCustomAction* MakeResStrAction() const { return FMakeResStrAction; }
  TCustomAction* MakeConstAction() const { return FMakeConstAction; }
  TCustomAction* UnlocalizeAction() const { return FUnlocalizeAction; }
  TCustomAction* CustomMarkAction() const { return FCustomMarkAction; }
  TCustomAction* RenameAction() const { return FRenameAction; }
  TCustomAction* ExcludeAction() const { return FExcludeAction; }
  TCustomAction* SelectAllAction() const { return FSelectAllAction; }
  TCustomAction* ScrollUpAction() const { return FScrollUpAction; }
  TCustomAction* ScrollDownAction() const { return FScrollDownAction; }

protected:
  void InitImages() override;

private:
  struct TRowData {
    int Index;
    TSectionType Conversion;
  };
  void BuildControls();
  void Sort();
  void UpdateColumnImages();
  void SetRowConversion(TListItem* Item, TSectionType Value);
  void RowStateChanged();
  void RenameFocused();
  void ExcludeRows();
  void SetEditing(bool Value);
  // The first row whose identifier another row above it has (without regard to case).
  bool CheckDuplicates();
  TRowData* Row(const TListItem* Item) const;

  TActionListStatus FActionListState;
  TModalFormState FModalState;
  int FSortColumn = 2;
  bool FDescending = false;
  bool FEditing = false;
  TEditorInterface* FEditorInterface = nullptr;
  QString FFilter;
  int FListLock = 0;
  bool FScanFilterChanged = false;
  TStringTokenList* FStringTokens = nullptr;
  TOneShotTimer* FTrackTimer = nullptr;
  std::array<int, 4> FImgConversion{-1, -1, -1, -1};
  std::array<int, 2> FImgSortIndex{-1, -1};
  std::deque<TRowData> FRows;

  TListViewEx* FListView = nullptr;
  QToolBar* FToolBar = nullptr;
  TSizingPanel* FFilterPanel = nullptr;
  QLineEdit* FFilterEdit = nullptr;
  QLabel* FScopeLbl = nullptr;
  QLabel* FNoteLbl = nullptr;
  TKindButton* FConvertBtn = nullptr;
  TKindButton* FCancelBtn = nullptr;
  QPushButton* FOptionsBtn = nullptr;
  QMenu* FPopup = nullptr;
  TActionList* FActionList = nullptr;
  TCustomAction* FMakeResStrAction = nullptr;
  TCustomAction* FMakeConstAction = nullptr;
  TCustomAction* FUnlocalizeAction = nullptr;
  TCustomAction* FCustomMarkAction = nullptr;
  TCustomAction* FRenameAction = nullptr;
  TCustomAction* FExcludeAction = nullptr;
  TCustomAction* FSelectAllAction = nullptr;
  TCustomAction* FScrollUpAction = nullptr;
  TCustomAction* FScrollDownAction = nullptr;
};

// The editor of the module string wrapper (editor type 127).
class TStringIdentTypesWrapperEditor : public TKvEditor {
public:
  // Part must be a module string wrapper (EInvalidCast otherwise).
  explicit TStringIdentTypesWrapperEditor(TEditable* Part);
  static uint16_t EditorType() { return TStringIdentTypesWrapper::StringIdentTypesEditorType; }
  bool Execute() override;

private:
  TStringIdentTypesWrapper* FItems;
};

// Start-up: the module string editor is registered and the target-scope dialog goes into the
// single-string wizards' scope slot. Shutdown: both undone.
void InitializeStringWizardForms();
void FinalizeStringWizardForms();

}  // namespace kyx
