// The parameter wizard: one formal parameter list edited row by row. Each row is the text of
// one parameter; its data is the parameter's index in the list as loaded (-1 for a row made
// here), so that renames stay traceable after rows were moved. The focused row is edited in
// the fields on the right (modifier, name, type, default value); modifier, type and default
// apply to every selected row. Commands add, insert, duplicate, delete, move, rename, cut, copy
// and paste rows; a type is suggested from the name. Closing validates the list, and the
// renamed parameters are handed to the caller, which carries them into the routine's code.
//
// The frame works on texts only: it is given a parameter list's text and hands one back.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "Engine/ParamLists.h"
#include "World/DataTyp.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;

namespace kyx {

class TAction;
class TActionList;
class TCustomAction;
class TDictionary;
class TListItem;
class TListViewEx;
class TParamDropDownEdit;
class TTypeNameEdit;

// Which editor field changed, for a change that applies to every selected row.
enum TMultipleSelectionParamAttribute : uint8_t { mspaModifier, mspaTypeName, mspaDefaultValue };

// The checks of a list before it is accepted, in this order: a name twice (letter case
// ignored), an optional parameter before a required one, a params parameter before the last,
// a this parameter after the first, an out parameter in an extension method. The first
// violation raises EKvToolsException.
void ValidateParamList(const TParamList& List);

class TKvParamWizardFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TKvParamWizardFrame(QWidget* AParent = nullptr);
  ~TKvParamWizardFrame() override;

  // The text of the list of all rows, in row order. Writing loads a list: a text that does
  // not parse, or holds attributes, raises EParamListError; OriginalParams is then empty and
  // the rows made before the failure stay.
  QString Parameters() const;
  void SetParameters(const QString& Value);
  QString OriginalParams() const { return FOriginalParams; }
  void SetOriginalParams(const QString& Value);
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value);
  bool ParamRenameEnabled() const { return FParamRenameEnabled; }
  void SetParamRenameEnabled(bool Value);
  // Propagation is wanted: enabled by the host, the box checked and a list loaded.
  bool RenameParams() const;
  void SetRenameParams(bool Value);

  // The editor fields.
  QString ParamName() const;
  void SetParamName(const QString& Value);
  QString DataName() const;
  // Closes the type drop-down, sets the text and, unless locked, saves the focused row.
  void SetDataName(const QString& Value);
  TParamSpecifier ParamSpec() const;
  void SetParamSpec(TParamSpecifier Value);
  QString DefaultValue() const;
  void SetDefaultValue(const QString& Value);

  // Validates the list; raises EKvToolsException with the first violation. A conflicting
  // rename also switches propagation off.
  void CloseQuery();
  // Adds old=new for every renamed parameter (Dictionary may be nullptr); a cyclic rename
  // unchecks the rename box and raises EKyxException, after clearing Dictionary.
  void GetRenamedParams(TDictionary* Dictionary);
  // Records the parameters in the histories (only while enabled and visible).
  void SaveState();
  // Marks the type names stale, so that they are rebuilt for this showing.
  void BeforeShowing();
  // A new last row named after ParamName (when it is a valid name, else "NewParam"), made
  // unique, with the type ParamTypeName when one is given.
  void AddNewParam(const QString& ParamName = QString(), const QString& ParamTypeName = QString());
  // Selects the row of that name (letter case ignored), if any, and focuses the name edit.
  void RenameParameter(const QString& ParamName);
  // Focuses Control when it is enabled and can take the focus; before the frame is shown, as
  // it is shown.
  void SetActiveControl(QWidget* Control);

  // The built list of the rows (only the selected rows when SelectedOnly); each row must
  // hold exactly one parameter. The caller owns it.
  std::unique_ptr<TParamList> BuildParamList(bool SelectedOnly) const;
  // Template itself when no row is named so (ASCII letter case ignored), else Template
  // followed by the first free number.
  QString UniqueParamName(const QString& Template) const;
  // The type suggested for the name in the name edit: the local-variable lookup, else the
  // Hungarian prefix, else the name as a class name; empty for an empty name.
  QString GetUserTypeName() const;
  // The suggestion command: sets the suggested type and, for Pascal strings, the modifier
  // const. An empty name changes nothing.
  void SuggestType();

  // Drag and drop inside the list: whether the focused row may be dropped on Row, and the
  // drop itself.
  bool CanDropOnRow(int Row) const;
  void DropOnRow(int Row);

  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  TParamDropDownEdit* ParamDropDownEdit() const { return FParamDropDownEdit; }
  TListViewEx* ParameterList() const { return FList; }
  QComboBox* ModifierCombo() const { return FSelParamSpec; }
  QLineEdit* DefaultEdit() const { return FEdtDefault; }
  QCheckBox* RenameBox() const { return FRenameBox; }
  QToolBar* Toolbar() const { return FToolbar; }
  QMenu* Popup() const { return FPopup; }
  TActionList* ActionList() const { return FActionList; }
  TAction* AddAction() const { return FAddAction; }
  TAction* InsertAction() const { return FInsertAction; }
  TAction* RenameAction() const { return FRenameAction; }
  TAction* DuplicateAction() const { return FDuplicateAction; }
  TAction* DeleteAction() const { return FDeleteAction; }
  TAction* MoveUpAction() const { return FMoveUpAction; }
  TAction* MoveDownAction() const { return FMoveDownAction; }
  TAction* FocusListAction() const { return FFocusListAction; }
  TAction* SuggestAction() const { return FSuggestAction; }
  TAction* CutAction() const { return FCutAction; }
  TAction* CopyAction() const { return FCopyAction; }
  TAction* PasteAction() const { return FPasteAction; }
  // Computes every action's enabled state (the action list does it when idle).
  void UpdateActionStates();

  // Fired after every change of the rows.
  TNotifyEvent OnParamsChange;

protected:
  void InitImages() override;
  void changeEvent(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // Focuses the name edit of a row just made, its name selected.
  void FocusNewName();
  struct TLock;
  friend struct TLock;
  bool Locked() const { return FLockCnt > 0; }
  void CreateActions();
  void BuildLayout();
  TAction* NewAction(const QString& Name, const QString& Caption, const QString& Hint, const QString& ShortCut,
                     std::function<void()> Handler);

  void SelectItem(TListItem* Item);
  void ListStateChanged();
  void LoadParamInEditor(const QString& Text);
  void ClearParamEditor();
  void EnableEditor(bool Enable);
  void SaveParameter();
  void HandleMultipleSelectionParamAttribute(TMultipleSelectionParamAttribute Attribute);
  void ModifierChange();
  void TypeChange();
  void DefaultChange();
  void NameEditChange();
  void ParamDropDownSelectParameter(const QString& Text);
  void UpdateRenameBox();
  void DoParamsChange();
  bool IsValidParamName(const QString& Name) const;
  QString NewParamText(const QString& Template);
  // The name of the parameter in the row's text; empty when it does not hold one.
  QString RowParamName(const TListItem* Item) const;
  bool ListFocused() const;

  void AddActionExecute();
  void InsertActionExecute();
  void RenameActionExecute();
  void DuplicateActionExecute();
  void DeleteActionExecute();
  void MoveUpActionExecute();
  void MoveDownActionExecute();
  void CopyActionExecute();
  void CutActionExecute();
  void PasteActionExecute();

  TSourceLanguageKind FLanguage = lanUndefined;
  int FLockCnt = 0;
  QString FOriginalParams;
  std::unique_ptr<TParam> FParameter;
  bool FParamRenameEnabled = true;
  QPointer<QWidget> FPendingFocus;

  TListViewEx* FList = nullptr;
  QToolBar* FToolbar = nullptr;
  QCheckBox* FRenameBox = nullptr;
  QMenu* FPopup = nullptr;
  QLabel* FLblName = nullptr;
  QLabel* FLblModifier = nullptr;
  QLabel* FLblType = nullptr;
  QLabel* FLblDefault = nullptr;
  QLabel* FLblParameter = nullptr;
  QComboBox* FSelParamSpec = nullptr;
  QLineEdit* FEdtDefault = nullptr;
  TParamDropDownEdit* FParamDropDownEdit = nullptr;
  TTypeNameEdit* FTypeSelector = nullptr;

  TActionList* FActionList = nullptr;
  TAction* FAddAction = nullptr;
  TAction* FInsertAction = nullptr;
  TAction* FRenameAction = nullptr;
  TAction* FDuplicateAction = nullptr;
  TAction* FDeleteAction = nullptr;
  TAction* FMoveUpAction = nullptr;
  TAction* FMoveDownAction = nullptr;
  TAction* FFocusListAction = nullptr;
  TAction* FSuggestAction = nullptr;
  TAction* FCutAction = nullptr;
  TAction* FCopyAction = nullptr;
  TAction* FPasteAction = nullptr;
};

}  // namespace kyx
