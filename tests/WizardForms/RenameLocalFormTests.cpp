// "Rename in Scope": the scope list built from the reference item, the text field with and
// without a selection scope, the checks of OK, what OK and Cancel write, and the dialog run
// through the rename-local hook on a headless module.
#include "WizardForms/RenameLocalFrm.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/EditingHooks.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "Engine/RenameLocalFrm.h"
#include "World/Kyx.HistoryManager.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>

namespace kyx::test {
namespace {

// Runs the rename dialog over parsed Pascal source and checks what comes back in the data object
// handed to it. A test links the source, finds a method implementation and runs the dialog through
// a helper whose callback sets the controls and clicks a button; the data and the history are
// checked once the modal call has returned. The history list under the key RenameLocal outlives a
// single test, so it is cleared on both sides of it. The last two tests go through the editor
// command, which reaches the dialog after InitializeRenameLocalForm has installed it in the
// editing hooks.
const QString RenameFixture = QStringLiteral("locals/rename_scope.pas");

// The scopes of a local of TCounter.Add: the method (through its declaration), its class and
// the unit, each by the display name of its kind.
QStringList ExpectedScopes() {
  // The kind's name comes from the engine, so the expectation follows its wording. Both arguments
  // go into one arg call, which fills the markers in a single pass; a percent sign in the first
  // cannot be taken for a marker.
  const auto entry = [](TCodeItemKind Kind, const char* Name) {
    return QStringLiteral("%1:: %2").arg(CodeItemDisplayName(Kind, lanPascal), QLatin1String(Name));
  };
  // The order runs from the innermost scope outwards, and the tests pick scopes by this position:
  // 0 is the method, 1 the class, 2 the unit.
  return {entry(ckMethod, "Add"), entry(ckClass, "TCounter"), entry(ckModule, "RenameScope")};
}

class RenameLocalForm : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    // The tests compare the whole history list, so an entry left over from an earlier run would
    // make them fail.
    HistoryManager().GetHistory(QStringLiteral("RenameLocal")).Clear();
  }
  void TearDown() override {
    HistoryManager().GetHistory(QStringLiteral("RenameLocal")).Clear();
    PascalEditorTest::TearDown();
  }
  // The implementation of TCounter.Add in the fixture.
  TProcItem* AddImplementation() {
    // The source has to be linked before FindItem can find anything of it. The lookup gives the
    // declaration, and GetProcImpl leads from there to the body. Failures are recorded with EXPECT
    // because ASSERT cannot be used in a function that returns a value; the callers therefore
    // check the result for null themselves.
    Link(RenameFixture);
    auto* decl = dynamic_cast<TProcItem*>(FindItem(QStringLiteral("Add")));
    EXPECT_NE(decl, nullptr);
    TProcItem* impl = decl ? decl->GetProcImpl() : nullptr;
    // Getting the declaration itself back counts as having no implementation. The check also fails
    // when both pointers are null.
    EXPECT_NE(impl, decl) << "no implementation of Add";
    return impl;
  }
  // Runs the dialog on Data; Drive works it and closes it.
  bool Run(TKyxRenameLocalData& Data, const std::function<void(TKyxRenameLocalForm*)>& Drive,
           const QString& Screenshot = {}) {
    bool result = false;
    // Execute blocks until the dialog closes, so the controls are worked from the second callback
    // while the first is still running. The result stays false if Execute never returns a value.
    const bool shown = RunModal([&] { result = TKyxRenameLocalForm::Execute(Data); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKyxRenameLocalForm*>(Dialog);
                                  // ASSERT leaves the lambda alone, not Run, so a dialog of
                                  // another type is reported here and Drive is skipped.
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
  QStringList History() { return HistoryManager().GetHistory(QStringLiteral("RenameLocal")).ToStringList(); }
};

TEST_F(RenameLocalForm, ALocalOfAMethodImplementationListsTheMethodItsClassAndTheUnit) {
  TProcItem* impl = AddImplementation();
  ASSERT_NE(impl, nullptr);
  ASSERT_NE(impl->Decl(), nullptr);
  // The third argument is the default scope. Passing the module makes the last of the three
  // entries the preselected one.
  TKyxRenameLocalData data(impl, QStringLiteral("Value"), CurrentLink()->Module().get());
  const bool ok = Run(data, [&](TKyxRenameLocalForm* Form) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Rename in Scope"));
    EXPECT_EQ(Entries(Form->ScopeList()), ExpectedScopes());
    EXPECT_EQ(Form->ScopeItem(0), impl->Decl()) << "the implementation is listed through its declaration";
    EXPECT_TRUE(Form->ScopeList()->isEnabled());
    // The default scope (the module here) is preselected.
    EXPECT_EQ(Form->ScopeList()->currentIndex(), 2);
    // Without a selection the text is disabled and shows the input.
    EXPECT_FALSE(Form->TextCombo()->isEnabled());
    // The text is shown in the edit field while the list behind it stays empty: currentText gives
    // "Value" although count is 0.
    EXPECT_EQ(Form->TextCombo()->currentText(), QStringLiteral("Value"));
    EXPECT_EQ(Form->TextCombo()->count(), 0);
    EXPECT_EQ(Form->ReplaceCombo()->currentText(), QStringLiteral("Value"));
    // Entry 1 differs from the preselected entry 2, so finding TCounter in the data afterwards
    // proves that the choice was written and not the default.
    Form->ScopeList()->setCurrentIndex(1);
    Form->ReplaceCombo()->setEditText(QStringLiteral("Sum"));
    Form->PlainTextBox()->setChecked(true);
    Form->IncludePrologBox()->setChecked(true);
    Form->OKBtn()->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.Replace(), QStringLiteral("Sum"));
  EXPECT_EQ(data.Input(), QStringLiteral("Value"));
  ASSERT_NE(data.SelectedScope(), nullptr);
  EXPECT_EQ(data.SelectedScope()->Name(), QStringLiteral("TCounter"));
  EXPECT_TRUE(data.PlainText());
  EXPECT_TRUE(data.IncludeProlog());
  // The replacement is what goes into the history; the old name "Value" does not.
  EXPECT_EQ(History(), QStringList{QStringLiteral("Sum")});
}

TEST_F(RenameLocalForm, TheFirstEntryOrNoReferenceChoosesTheReferenceItem) {
  TProcItem* impl = AddImplementation();
  ASSERT_NE(impl, nullptr);
  TKyxRenameLocalData data(impl, QStringLiteral("Value"), nullptr);
  EXPECT_TRUE(Run(data, [](TKyxRenameLocalForm* Form) {
    EXPECT_EQ(Form->ScopeList()->currentIndex(), 0) << "no default scope: the first entry";
    Form->ReplaceCombo()->setEditText(QStringLiteral("Sum"));
    Form->OKBtn()->click();
  }));
  // The first entry is listed through the declaration, yet the data receives the reference item
  // that was passed in, which here is the implementation.
  EXPECT_EQ(data.SelectedScope(), impl);

  // Without a reference item the list is empty and disabled, and nothing is checked.
  TKyxRenameLocalData none(nullptr, QStringLiteral("x"), nullptr);
  TCapturedErrors errors;
  EXPECT_TRUE(Run(none, [](TKyxRenameLocalForm* Form) {
    EXPECT_EQ(Form->ScopeList()->count(), 0);
    EXPECT_FALSE(Form->ScopeList()->isEnabled());
    // "1 2" is no identifier and would be refused if there were a scope to rename in. OK closing
    // the dialog without a message shows that the check is skipped.
    Form->ReplaceCombo()->setEditText(QStringLiteral("1 2"));
    Form->OKBtn()->click();
  }));
  EXPECT_TRUE(errors.Messages.isEmpty());
  EXPECT_EQ(none.SelectedScope(), nullptr);
}

TEST_F(RenameLocalForm, ASelectionScopeChecksTheTextAndTheReplacementOnOK) {
  TProcItem* impl = AddImplementation();
  ASSERT_NE(impl, nullptr);
  TKyxRenameLocalData data(impl, QString(), impl);
  // With a selection the preselected entry is "Selected text" at the end of the list, even though
  // the constructor was given the method as its default scope.
  data.SetHasSelection(true);
  data.Selection()->Identifiers()->Add(QStringLiteral("Value"));
  data.Selection()->Identifiers()->Add(QStringLiteral("Step"));
  // The prolog option is set but not allowed. The dialog has to show the box unchecked and
  // disabled, and OK then writes false over the true set here.
  data.SetPrologEnabled(false);
  data.SetIncludeProlog(true);
  TCapturedErrors errors;
  struct TRefusal {
    QString Text;
    QString Replace;
    QString Error;
  };
  // One field is wrong in each row, so the message tells which field was checked: the first two
  // rows fail on the text, the third on the replacement, whose text "Value" is valid.
  const TRefusal refusals[] = {
      {QString(), QStringLiteral("Sum"), QStringLiteral("\"\" is not a valid identifier")},
      {QStringLiteral("1Value"), QStringLiteral("Sum"), QStringLiteral("\"1Value\" is not a valid identifier")},
      {QStringLiteral("Value"), QStringLiteral("Total Sum"), QStringLiteral("\"Total Sum\" is not a valid identifier")},
  };
  const bool ok = Run(
      data,
      [&](TKyxRenameLocalForm* Form) {
        EXPECT_TRUE(Form->TextCombo()->isEnabled());
        EXPECT_EQ(Entries(Form->TextCombo()), (QStringList{QStringLiteral("Value"), QStringLiteral("Step")}));
        EXPECT_EQ(Form->TextCombo()->currentText(), QString());
        EXPECT_EQ(Form->TextCombo()->lineEdit()->placeholderText(), QStringLiteral("<select available identifier>"));
        EXPECT_EQ(Form->ScopeList()->itemText(Form->ScopeList()->count() - 1), QStringLiteral("Selected text"));
        EXPECT_EQ(Form->ScopeList()->currentIndex(), Form->ScopeList()->count() - 1);
        EXPECT_EQ(Form->ScopeItem(Form->ScopeList()->currentIndex()), data.Selection());
        EXPECT_FALSE(Form->IncludePrologBox()->isEnabled());
        EXPECT_FALSE(Form->IncludePrologBox()->isChecked());
        for (const TRefusal& r : refusals) {
          Form->TextCombo()->setEditText(r.Text);
          Form->ReplaceCombo()->setEditText(r.Replace);
          // A refused OK leaves the dialog open, which lets the loop try the next row on the same
          // form.
          Form->OKBtn()->click();
          EXPECT_TRUE(Form->isVisible()) << r.Error.toStdString();
          // Take also empties the captured list. Each row therefore sees its own message alone,
          // and the final check that no messages are left covers the accepted OK.
          EXPECT_EQ(errors.Take(), QStringList{r.Error});
        }
        // Reserved words pass, as text and as replacement.
        Form->TextCombo()->setEditText(QStringLiteral("begin"));
        Form->ReplaceCombo()->setEditText(QStringLiteral("end"));
        Form->OKBtn()->click();
      },
      QStringLiteral("TKyxRenameLocalForm-selection"));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(errors.Messages.isEmpty());
  EXPECT_EQ(data.Input(), QStringLiteral("begin"));
  EXPECT_EQ(data.Replace(), QStringLiteral("end"));
  EXPECT_EQ(data.SelectedScope(), data.Selection());
  EXPECT_FALSE(data.IncludeProlog());
  EXPECT_EQ(History(), QStringList{QStringLiteral("end")});
}

TEST_F(RenameLocalForm, CancelLeavesTheDataAndTheHistoryAlone) {
  TProcItem* impl = AddImplementation();
  ASSERT_NE(impl, nullptr);
  // An entry made beforehand separates two things: the history fills the drop-down list, while the
  // edit field still starts with the name to be renamed.
  HistoryManager().GetHistory(QStringLiteral("RenameLocal")).Add(QStringLiteral("Earlier"));
  TKyxRenameLocalData data(impl, QStringLiteral("Value"), impl);
  // Set to true so that unchecking the box before Cancel would show up in the data if it were
  // written.
  data.SetPlainText(true);
  const bool ok = Run(data, [](TKyxRenameLocalForm* Form) {
    EXPECT_EQ(Entries(Form->ReplaceCombo()), QStringList{QStringLiteral("Earlier")}) << "the history is offered";
    EXPECT_EQ(Form->ReplaceCombo()->currentText(), QStringLiteral("Value"));
    EXPECT_TRUE(Form->PlainTextBox()->isChecked());
    Form->ReplaceCombo()->setEditText(QStringLiteral("Sum"));
    Form->PlainTextBox()->setChecked(false);
    Form->ScopeList()->setCurrentIndex(2);
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  // The data never receives the "Value" the dialog showed as its replacement, nor the preselected
  // scope; both are written by OK alone.
  EXPECT_EQ(data.Replace(), QString());
  EXPECT_EQ(data.SelectedScope(), nullptr);
  EXPECT_TRUE(data.PlainText());
  EXPECT_EQ(History(), QStringList{QStringLiteral("Earlier")});
}

TEST_F(RenameLocalForm, TheRenameCommandRunsTheDialogThroughItsHook) {
  QStringList scopes;
  TGoldenCase golden;
  golden.Name = QStringLiteral("method");
  // The command opens a modal dialog and blocks in it, so it has to be run inside RunModal, whose
  // callback can then work the dialog and let the command finish.
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = qobject_cast<TKyxRenameLocalForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      scopes = Entries(form->ScopeList());
      form->ScopeList()->setCurrentIndex(0);
      form->ReplaceCombo()->setEditText(QStringLiteral("Sum"));
      form->OKBtn()->click();
    });
  };
  golden.Command = [this](TTextModuleLink& Link) {
    // The hook must be installed before the command runs, and the cursor must stand on the local,
    // since the command takes the name to rename from there.
    InitializeRenameLocalForm();
    CursorAt(QStringLiteral("Value := Step"));
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).RenameLocalAtCurLine();
  };
  EXPECT_TRUE(RunGolden(RenameFixture, golden));
  EXPECT_EQ(scopes, ExpectedScopes());
  FinalizeRenameLocalForm();
  // After finalizing, the hook answers false for any caller, as the command would see on Cancel.
  TKyxRenameLocalData data(nullptr, QStringLiteral("x"), nullptr);
  EXPECT_FALSE(EditingHooks().RenameLocalForm(data)) << "the default hook cancels again";
}

// A real unit: a local renamed in its method through the dialog changes that method's lines
// alone, and the unit still parses with the method in place.
TEST_F(RenameLocalForm, ALocalOfARealUnitIsRenamedInItsMethodOnly) {
  QFile file(QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/contnrs.pp"));
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the Free Pascal sources are not installed";
  // Splitting at line feeds makes an index in this list a line of the unit, so the text before and
  // after can be compared index by index.
  const QStringList before = QString::fromUtf8(file.readAll()).split(u'\n');
  LinkText(before, QStringLiteral("contnrs.pp"));
  // indexOf compares whole lines, so the heading must match exactly. A missing line gives -1,
  // which the check below turns into a failure.
  const int heading = int(before.indexOf(
      QStringLiteral("Function TFPObjectList.FindInstanceOf(AClass: TClass; AExact: Boolean; AStartAt : Integer): Integer;")));
  ASSERT_GT(heading, 0);
  // This is the first line after the heading that consists of "end;" and nothing else. An indented
  // "end;" of an inner block does not match, so the search stops at the end of the method.
  const int last = int(before.indexOf(QStringLiteral("end;"), heading));
  ASSERT_GT(last, heading);
  InitializeRenameLocalForm();
  CurrentLink()->EditorInterface()->SetCursor(heading + 4, 2);  // "  I:=AStartAt;"
  QStringList scopes;
  RunModal([&] { Editor().RenameLocalAtCurLine(); },
           [&](QWidget* Dialog) {
             auto* form = qobject_cast<TKyxRenameLocalForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             scopes = Entries(form->ScopeList());
             EXPECT_EQ(form->TextCombo()->currentText(), QStringLiteral("I"));
             form->ScopeList()->setCurrentIndex(0);
             form->ReplaceCombo()->setEditText(QStringLiteral("Idx"));
             form->OKBtn()->click();
           });
  ASSERT_FALSE(scopes.isEmpty());
  EXPECT_EQ(scopes[0], QStringLiteral("%1:: FindInstanceOf").arg(CodeItemDisplayName(ckMethod, lanPascal)));
  const QStringList after = Lines();
  ASSERT_EQ(after.size(), before.size());
  const QRegularExpression oldName(QStringLiteral("\\bI\\b"), QRegularExpression::CaseInsensitiveOption);
  int changed = 0;
  for (int i = 0; i < before.size(); ++i) {
    // The heading counts as outside and must stay as it was, while the closing "end;" belongs to
    // the checked range.
    if (i <= heading || i > last) {
      EXPECT_EQ(after[i], before[i]) << "line " << i + 1 << " outside the method";
      continue;
    }
    EXPECT_FALSE(after[i].contains(oldName)) << after[i].toStdString();
    if (after[i] != before[i]) ++changed;
    // Undoing the rename must give the old line: "  Idx:=AStartAt;" turns back into "
    // I:=AStartAt;". The comparison ignores case, since a local written as "i" also comes back as
    // "I".
    QString back = after[i];
    EXPECT_EQ(back.replace(QStringLiteral("Idx"), QStringLiteral("I")).compare(before[i], Qt::CaseInsensitive), 0)
        << "only the name changed on line " << i + 1;
  }
  // Counts changed lines, not occurrences: a line that uses the local twice adds one.
  EXPECT_EQ(changed, 10);
  // The items have to be rebuilt from the changed text first; otherwise FindItem could answer from
  // the parse made before the rename.
  CurrentLink()->Reparse();
  EXPECT_NE(FindItem(QStringLiteral("FindInstanceOf")), nullptr);
}

}  // namespace
}  // namespace kyx::test
