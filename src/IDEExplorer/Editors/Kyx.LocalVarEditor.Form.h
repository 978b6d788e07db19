// The local variable dialog: the name (or a comma-separated list of names), the type, an
// optional initial value and the declaration style (local var, inline var, inline const) of a
// variable that a refactoring adds or changes: Add Local Var, editing one, and Add Explaining
// Var (with replacing all occurrences of the expression).
//
// The module editor reaches it through EditLocalVarDataHook, which the add-in's start-up sets
// to _EditLocalVarData and its shutdown empties. The form is shared: made on first use, freed
// by the shutdown. The chosen scope and the replace-all check are kept with the window state.
#pragma once

#include "Controls/FormEx.h"
#include "Editing/ModuleEditors.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kyx {

class TAction;
class TActionList;
class TKindButton;
class TTypeNameEdit;

class TKvLocalVarEditorForm : public TFormEx {
  Q_OBJECT
  Q_PROPERTY(bool ReplaceAllExpressions READ ReplaceAllExpressions WRITE SetReplaceAllExpressions)
  Q_PROPERTY(int VariableScope READ VariableScopeValue WRITE SetVariableScopeValue)
public:
  explicit TKvLocalVarEditorForm(QWidget* AOwner = nullptr);
  ~TKvLocalVarEditorForm() override;

  // The creation steps after Init: the stored bounds and the two kept properties.
  void FormCreate();
  // Loads a copy of Value.
  void SetLocalVar(const TLocalVarData& Value);
  const TLocalVarData& LocalVar() const { return FLocalVar; }
  // Shows the dialog; on OK the working record takes the result and the histories are
  // recorded. True on OK.
  bool Execute();

  QString LocalVarName() const;
  void SetLocalVarName(const QString& Value);
  QString DataName() const;
  void SetDataName(const QString& Value);
  QString Initializer() const;
  void SetInitializer(const QString& Value);
  bool ReplaceAllExpressions() const;
  void SetReplaceAllExpressions(bool Value);
  TLocalVarEditScope VariableScope() const { return FVariableScope; }
  void SetVariableScope(TLocalVarEditScope Value);
  // The scope the result takes: the chosen one from Delphi 10.3 on, else Local.
  TLocalVarEditScope EffectiveScope() const;
  int VariableScopeValue() const { return int(FVariableScope); }
  void SetVariableScopeValue(int Value);

  // The type the wizard button proposes for the name: the one it had before, a Hungarian
  // prefix's type, else the name behind the class prefix.
  QString GetUserTypeName() const;

  QLabel* NameLabel() const { return FNameLabel; }
  QComboBox* NameEdit() const { return FNameEdit; }
  TTypeNameEdit* TypeSelector() const { return FTypeSelector; }
  QRadioButton* LocalVarButton() const { return FLocalVarButton; }
  QRadioButton* InlineVarButton() const { return FInlineVarButton; }
  QRadioButton* InlineConstButton() const { return FInlineConstButton; }
  QCheckBox* InitializerBox() const { return FInitializerBox; }
  QLineEdit* InitializerEdit() const { return FInitializerEdit; }
  QCheckBox* ReplaceAllExpressionsBox() const { return FReplaceAllExpressionsBox; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }

  void done(int Result) override;

protected:
  void DoShow() override;

private:
  void CheckClose();
  void InitializerChange();
  void NameEditChange();
  void UpdateScopeActions();

  TLocalVarData FLocalVar;
  TLocalVarEditScope FVariableScope = TLocalVarEditScope::Local;

  QLabel* FNameLabel;
  QComboBox* FNameEdit;
  QLabel* FTypeLabel;
  TTypeNameEdit* FTypeSelector;
  QRadioButton* FLocalVarButton;
  QRadioButton* FInlineVarButton;
  QRadioButton* FInlineConstButton;
  QCheckBox* FInitializerBox;
  QLineEdit* FInitializerEdit;
  QCheckBox* FReplaceAllExpressionsBox;
  TKindButton* FOKBtn;
  TKindButton* FCancelBtn;
  TActionList* FActionList;
  TAction* FActLocalVar;
  TAction* FActInlineVar;
  TAction* FActInlineConst;
};

// The shared form, made on first use.
TKvLocalVarEditorForm* KvLocalVarEditorForm();
// The hook: Value into the shared form, the dialog shown; on OK the result back into Value.
bool _EditLocalVarData(TLocalVarData& Value);

inline constexpr char SNameAndTypeRequired[] = "Identifier name and type name must be defined";
inline constexpr char SInitializerRequired[] = "Initializer cannot be empty";

// Start-up: the hook is set. Shutdown: the hook is emptied and the shared form freed.
void InitializeLocalVarEditorForm();
void FinalizeLocalVarEditorForm();

}  // namespace kyx
