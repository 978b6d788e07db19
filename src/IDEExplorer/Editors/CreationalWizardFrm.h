// The "Creational Wizard" dialog: the construction and destruction code of all fields and
// properties of one class at once. One target constructor and destructor for the class, and
// per member its initialization code, its finalization code and whether its value comes from a
// new constructor parameter (name and modifier). The list order is the order of the code in
// the constructor; the destructor takes the reverse order.
//
// Rows: caption the member's name, data its TCreationalWizardMember, four sub-items:
// construction code, destruction code, parameter name (empty: no parameter) and the
// parameter's modifier word; the last two are not shown as columns. A row with any of the
// first three is marked ("Selected"). A declaration of several fields gets a row, and a wizard
// member, for each of its names.
//
// The commands' shortcuts work only while the member list has the focus, so Ctrl+C, Ctrl+V
// and Del keep their meaning in the edits.
//
// It is the editor of the creational wizard data (editor type 902).
#pragma once

#include "Engine/ParamLists.h"
#include "WizardForms/WizardDialogs.h"
#include "World/Editable.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;

namespace kyx {

class TCreationalWizardData;
class TCreationalWizardMember;
class TExtButtonedEdit;
class TListItem;
class TListViewEx;
class TMethodItem;

class TKyxCreationalWizardForm : public TWizardDialog {
  Q_OBJECT
  // One line per list column: "Column_<index>=<width>".
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
public:
  // The order a member removed from the list gets: after every listed member.
  static constexpr int KRemovedOrder = 0x3FFFFFFF;
  // The sub-items of a row.
  enum TRowField { rfConstruction = 0, rfDestruction = 1, rfParamName = 2, rfParamSpec = 3 };

  explicit TKyxCreationalWizardForm(QWidget* AOwner = nullptr);
  ~TKyxCreationalWizardForm() override;

  // A new dialog over Data, shown modally and freed; on OK the result is written into Data.
  static bool Execute(TCreationalWizardData* Data);

  TCreationalWizardData* WizardData() const { return FWizardData; }
  // Loads Data (once per dialog: the class's fields and properties are added to it).
  void SetWizardData(TCreationalWizardData* Value);
  // The rows in list order into the data, then the data's sort on order.
  void AssignWizardData();

  QString CustomFormState() const;
  void SetCustomFormState(const QString& Value);

  QString ConstructorCode() const;
  QString DestructorCode() const;
  QString ParamName() const;
  TParamSpecifier ParamSpec() const;
  bool ConstructorParam() const;
  // The member of the current row (the first selected one); nullptr for none.
  TCreationalWizardMember* CurMember() const;
  TMethodItem* TargetConstructor() const;
  TMethodItem* TargetDestructor() const;

  // The commands, as the tool bar and the list's menu run them.
  void Composition();
  void Aggregate();
  void Owned();
  void AssignDefaultValue();
  void AssignAllDefaultValues();
  void ResetMember();
  void ResetAllMembers();
  void MoveUp();
  void MoveDown();
  void RemoveFromList();
  // Moves the current row to the row at Target (one further when moving down).
  void MoveCurrentTo(int Target);
  // The enabled state of every command from the current row and targets.
  void UpdateActions();

  TListViewEx* MemberList() const { return FMembers; }
  QComboBox* ConstructorSelector() const { return FSelConstructor; }
  QComboBox* DestructorSelector() const { return FSelDestructor; }
  QLineEdit* ParamNameEdit() const { return FEdtParamName; }
  QComboBox* ParamSpecSelector() const { return FSelParamSpec; }
  QCheckBox* ConstructorParamBox() const { return FChkConstructorParam; }
  TExtButtonedEdit* ConstructorCodeEdit() const { return FEdtConstructorCode; }
  TExtButtonedEdit* DestructorCodeEdit() const { return FEdtDestructorCode; }
  QToolBar* ToolBar() const { return FToolBar; }
  QMenu* MembersMenu() const { return FMenu; }
  QAction* CompositionAction() const { return FActComposition; }
  QAction* AggregateAction() const { return FActAggregate; }
  QAction* OwnedAction() const { return FActOwned; }
  QAction* DefaultValueAction() const { return FActDefaultValue; }
  QAction* AllDefaultValuesAction() const { return FActAllDefaultValues; }
  QAction* ResetAction() const { return FActReset; }
  QAction* ResetAllAction() const { return FActResetAll; }
  QAction* MoveUpAction() const { return FActMoveUp; }
  QAction* MoveDownAction() const { return FActMoveDown; }
  QAction* RemoveAction() const { return FActRemove; }

  // Whether the row carries the "Selected" mark.
  static bool RowMarked(const TListItem* Row);

protected:
  // Refuses constructor parameters for a designer method or a constructor that is not static.
  void CheckClose() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  QAction* NewAction(const char* Name, const char* Caption, const char* Hint, const QKeySequence& Key,
                     const char* Image, void (TKyxCreationalWizardForm::*Run)());
  void LoadWizardData();
  void LoadMember(TListItem* Row);
  void CommitMember();
  void ConstructorParamClick();
  void ParamNameChanged();
  void SuggestConstructionCode();
  void SuggestDestructionCode();
  void ComboChange(QComboBox* Combo);
  void EnsureConstructor();
  void EnsureDestructor();
  void RefreshStates();
  void Finish();
  TListItem* CurRow() const;
  QList<TListItem*> SelectedRows() const;
  TCreationalWizardMember* RowMember(const TListItem* Row) const;
  QString FieldParamName(const TCreationalWizardMember* Member) const;
  QString UniqueParamName(const QString& Name, const TListItem* Except) const;
  QString ConstructionRule(const TCreationalWizardMember* Member) const;
  QString DestructionRule(const TCreationalWizardMember* Member) const;
  QString DefaultValueRule(const TCreationalWizardMember* Member) const;
  TParamSpecifier ModifierRule(const TCreationalWizardMember* Member) const;
  void RunGuarded(void (TKyxCreationalWizardForm::*Run)());

  TCreationalWizardData* FWizardData = nullptr;
  TSourceLanguageKind FLanguageKind = lanPascal;
  int FLockCnt = 0;
  int FImgIncluded = -1;
  int FImgExcluded = -1;
  int FConstructorIndex = -1;
  int FDestructorIndex = -1;

  QComboBox* FSelConstructor;
  QComboBox* FSelDestructor;
  QLabel* FLblMembers;
  QToolBar* FToolBar;
  TListViewEx* FMembers;
  QMenu* FMenu;
  QLineEdit* FEdtParamName;
  QComboBox* FSelParamSpec;
  QCheckBox* FChkConstructorParam;
  TExtButtonedEdit* FEdtConstructorCode;
  TExtButtonedEdit* FEdtDestructorCode;
  QPushButton* FBtnCustomize;
  QAction* FActComposition;
  QAction* FActAggregate;
  QAction* FActOwned;
  QAction* FActDefaultValue;
  QAction* FActAllDefaultValues;
  QAction* FActReset;
  QAction* FActResetAll;
  QAction* FActMoveUp;
  QAction* FActMoveDown;
  QAction* FActRemove;
};

class TCreationalWizardEditor : public TKvEditor {
public:
  // Part must be a TCreationalWizardData (EInvalidCast otherwise).
  explicit TCreationalWizardEditor(TEditable* Part);
  static uint16_t EditorType();
  bool Execute() override;

private:
  TCreationalWizardData* FData;
};

inline constexpr char SVirtualCtorParams[] = "Virtual constructors cannot have additonal parameters";
inline constexpr char SDesignerCtorParams[] = "Designer methods cannot have additonal parameters";
inline constexpr char SDuplicateCtorParam[] = "Duplicate parameter name %1 not allowed";

// Start-up: the editor is registered with the editor factory. Shutdown: unregistered.
void InitializeCreationalWizardForm();
void FinalizeCreationalWizardForm();

}  // namespace kyx
