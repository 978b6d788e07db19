/*
 * Lets the user tick operators and reports them as indexes into the operator table. The
 * constructor stores each index in its list item, and CheckedOperators reads the indexes back for
 * both the closing check and Execute. Installing the hook makes the dialog reachable without its
 * callers knowing the class.
 */
#include "WizardForms/DelphiOperatorsFrm.h"

#include "Editing/EditingHooks.h"
#include "Engine/DelphiOperators.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

TDelphiOperatorsForm::TDelphiOperatorsForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setWindowTitle(QStringLiteral("Create Operators"));
  FOperatorList = new QListWidget(this);
  FOperatorList->setObjectName(QStringLiteral("OperatorList"));
  const auto& table = DelphiOperatorDefinitions();
  for (size_t i = 0; i < table.size(); ++i) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 ( %2 )").arg(table[i].Name, table[i].Symbol), FOperatorList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // The index travels with the item, so the result depends on neither the caption nor the row.
    item->setData(Qt::UserRole, int(i));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FOperatorList, 1);
  AddButtonRow(layout);
  RestorePlacement(300, 480);
}

TDelphiOperatorsForm::~TDelphiOperatorsForm() = default;

bool TDelphiOperatorsForm::Execute(TIntList& Operators) {
  std::unique_ptr<TDelphiOperatorsForm> form(TBaseForm::Create<TDelphiOperatorsForm>());
  if (form->exec() != mrOk) return false;
  // Indexes are appended: entries already in Operators stay, and a cancelled dialog leaves the
  // list untouched.
  form->CheckedOperators(Operators);
  return true;
}

void TDelphiOperatorsForm::CheckedOperators(TIntList& Operators) const {
  for (int i = 0; i < FOperatorList->count(); ++i) {
    const QListWidgetItem* item = FOperatorList->item(i);
    if (item->checkState() == Qt::Checked) Operators.Add(item->data(Qt::UserRole).toInt());
  }
}

void TDelphiOperatorsForm::CheckClose() {
  TIntList checked;
  CheckedOperators(checked);
  if (checked.Count() == 0) throw EKvToolsException(QStringLiteral("No operator selected."));
}

void InitializeDelphiOperatorsForm() {
  EditingHooks().DelphiOperatorsForm = [](TClassItem*, TIntList& Operators) {
    return TDelphiOperatorsForm::Execute(Operators);
  };
}

// The default is taken from a fresh TEditingHooks, so no earlier value has to be remembered.
void FinalizeDelphiOperatorsForm() { EditingHooks().DelphiOperatorsForm = TEditingHooks().DelphiOperatorsForm; }

}  // namespace kyx
