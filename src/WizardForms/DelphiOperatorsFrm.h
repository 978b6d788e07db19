// The "Create Operators" dialog: the class operators to add to a record, checked in a list of
// the operator table. The add-operators command reaches it through its hook.
#pragma once

#include "WizardForms/WizardDialogs.h"

class QListWidget;

namespace kyx {

class TIntList;

class TDelphiOperatorsForm : public TWizardDialog {
  Q_OBJECT
public:
  explicit TDelphiOperatorsForm(QWidget* AOwner = nullptr);
  ~TDelphiOperatorsForm() override;

  // Shows the dialog; on OK adds the table index of every checked entry to Operators, in
  // list order. True on OK.
  static bool Execute(TIntList& Operators);

  // One entry per operator of DelphiOperatorDefinitions(), "<name> ( <symbol> )", carrying
  // its table index.
  QListWidget* OperatorList() const { return FOperatorList; }
  // The table indexes of the checked entries, in list order.
  void CheckedOperators(TIntList& Operators) const;

protected:
  // Raises "No operator selected." when no entry is checked.
  void CheckClose() override;

private:
  QListWidget* FOperatorList;
};

// Start-up: the dialog answers the operators hook. Shutdown: the hook's default again.
void InitializeDelphiOperatorsForm();
void FinalizeDelphiOperatorsForm();

}  // namespace kyx
