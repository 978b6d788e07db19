// "Create Operators": the operator table as a check list, the refusal of an empty choice, the
// chosen table indexes in list order, and "Add Operators" through the hook.
#include "WizardForms/DelphiOperatorsFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/EditingHooks.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/DelphiOperators.h"
#include "World/IntLists32.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QListWidget>

namespace kyx::test {
namespace {

// The list entry of the operator named Name.
QListWidgetItem* EntryOf(TDelphiOperatorsForm* Form, const QString& Name) {
  QListWidget* list = Form->OperatorList();
  // Entry texts read "Name ( Symbol )", so the search includes the " (": "Equal" finds "Equal (
  // ... )" and not an entry whose longer name merely begins with it.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().startsWith(Name + QStringLiteral(" ("))) return list->item(i);
  // ADD_FAILURE records the failure without leaving the function, so the nullptr still goes back
  // to the caller.
  ADD_FAILURE() << "no entry " << Name.toStdString();
  return nullptr;
}

// Gives the position of Name in the operator table, the same number the dialog hands out, so
// expectations need no fixed indexes. The comparison is case-sensitive, and -1 means that the
// table has no such name.
int TableIndex(const QString& Name) {
  const auto& table = DelphiOperatorDefinitions();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].Name == Name) return int(i);
  return -1;
}

// Copies the list into a QList so that one EXPECT_EQ compares count, values and order together.
QList<int> Values(const TIntList& List) {
  QList<int> values;
  for (int i = 0; i < List.Count(); ++i) values << List[i];
  return values;
}

using DelphiOperatorsForm = JarnexMemberEditorTest;

TEST_F(DelphiOperatorsForm, OKNeedsAnOperatorAndGivesTheCheckedIndexesInListOrder) {
  TCapturedErrors errors;
  TIntList operators;
  bool ok = false;
  // The first callback opens the dialog and the second drives it while Execute is still waiting. A
  // failed ASSERT in the second leaves that lambda alone, not the test body.
  RunModal([&] { ok = TDelphiOperatorsForm::Execute(operators); },
           [&](QWidget* Dialog) {
             auto* form = qobject_cast<TDelphiOperatorsForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->windowTitle(), QStringLiteral("Create Operators"));
             const auto& table = DelphiOperatorDefinitions();
             // The count is fatal because the loop below indexes both the list and the table up to
             // it. A table of another length needs both 35s changed.
             ASSERT_EQ(form->OperatorList()->count(), 35);
             for (int i = 0; i < 35; ++i) {
               const QListWidgetItem* item = form->OperatorList()->item(i);
               EXPECT_EQ(item->text(), QStringLiteral("%1 ( %2 )").arg(table[size_t(i)].Name, table[size_t(i)].Symbol));
               // Each entry carries its table index as user data, here equal to its row.
               EXPECT_EQ(item->data(Qt::UserRole).toInt(), i);
               EXPECT_EQ(item->checkState(), Qt::Unchecked);
             }
             // Nothing is checked yet, so OK has to report the error and leave the dialog open.
             // Taking the message out here lets the empty Messages at the end show that the second
             // OK raised none.
             form->OKBtn()->click();
             EXPECT_TRUE(form->isVisible());
             EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No operator selected.")});
             // Checked in the opposite order of the list.
             EntryOf(form, QStringLiteral("NotEqual"))->setCheckState(Qt::Checked);
             EntryOf(form, QStringLiteral("Implicit"))->setCheckState(Qt::Checked);
             form->OKBtn()->click();
           },
           QStringLiteral("TDelphiOperatorsForm"));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(errors.Messages.isEmpty());
  // Guards the meaning of the next check: NotEqual was ticked first, so a result with Implicit in
  // front proves list order only if Implicit also stands first in the table.
  ASSERT_LT(TableIndex(QStringLiteral("Implicit")), TableIndex(QStringLiteral("NotEqual")));
  EXPECT_EQ(Values(operators), (QList<int>{TableIndex(QStringLiteral("Implicit")), TableIndex(QStringLiteral("NotEqual"))}));

  // Cancel adds nothing.
  TIntList cancelled;
  // ok is still true from the first run, so the later EXPECT_FALSE shows that Cancel really gave
  // false.
  RunModal([&] { ok = TDelphiOperatorsForm::Execute(cancelled); },
           [](QWidget* Dialog) {
             auto* form = qobject_cast<TDelphiOperatorsForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             // With an entry ticked, an empty result can come only from Cancel and not from an
             // empty choice.
             EntryOf(form, QStringLiteral("Add"))->setCheckState(Qt::Checked);
             form->CancelBtn()->click();
           });
  EXPECT_FALSE(ok);
  EXPECT_EQ(cancelled.Count(), 0);
}

TEST_F(DelphiOperatorsForm, AddOperatorsWritesTheOperatorsCheckedInTheDialog) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("both");
  // Wraps the editor command in RunModal, since the command blocks in the dialog until the
  // callback has ticked Equal and Implicit and clicked OK.
  golden.RunCommand = [](const std::function<void()>& Command) {
    RunModal(Command, [](QWidget* Dialog) {
      auto* form = qobject_cast<TDelphiOperatorsForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      EntryOf(form, QStringLiteral("Equal"))->setCheckState(Qt::Checked);
      EntryOf(form, QStringLiteral("Implicit"))->setCheckState(Qt::Checked);
      form->OKBtn()->click();
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    // The form has to be installed as the editing hook before AddOperatorsAtCurLine asks for
    // operators, otherwise the default hook would cancel and no dialog would open.
    InitializeDelphiOperatorsForm();
    PutCursor(L, QStringLiteral("Amount: Integer;"));
    L.Editor()->AddOperatorsAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("types/operators.pas"), golden));
  // Removes the form from the hook again, so later tests do not meet a modal dialog. The direct
  // call below runs outside RunModal, where nothing would answer one.
  FinalizeDelphiOperatorsForm();
  TIntList none;
  EXPECT_FALSE(EditingHooks().DelphiOperatorsForm(nullptr, none)) << "the default hook cancels again";
}

}  // namespace
}  // namespace kyx::test
