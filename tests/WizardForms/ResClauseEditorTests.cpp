// The method resolution clause editor: the interfaces offered (the class's own first), the
// interface methods filled on drop-down, the implementing methods offered, the method kind
// rules, the checks of OK and what it writes, and the one shared form with its lifetime.
#include "WizardForms/ResClauseEdt.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QRadioButton>

namespace kyx::test {
namespace {

// Runs the dialog for method resolution clauses on copies of clauses from a linked unit and checks
// what OK writes into the copy. The earlier tests hand a copy to the shared form and work that
// form from a callback while it is modal; the last two reach the same dialog through the clause's
// own Edit method and through the module editor. The form outlives a single run, so TearDown
// finalizes the editor, which frees the form before the next test begins. Values are checked after
// the modal call, and error messages are taken out during it.
class ResClauseEditor : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    // The second unit is cached before the main one is linked, so its contents are already known
    // when the main unit is worked on.
    CacheFixtureUnits({QStringLiteral("wizardforms/known_intfs.pas")});
    Link(QStringLiteral("wizardforms/clauses.pas"));
  }
  void TearDown() override {
    // Also runs in tests that finalized the editor themselves or never made the form; finalizing
    // again does no harm.
    FinalizeResClauseEditor();
    JarnexMemberEditorTest::TearDown();
  }
  // A working copy of the clause Name of ClassName, as the member editor edits it.
  std::unique_ptr<TResClauseItem> WorkCopy(const QString& ClassName, const QString& Name) {
    auto* clause = dynamic_cast<TResClauseItem*>(Member(*CurrentLink(), ClassName, Name));
    EXPECT_NE(clause, nullptr);
    auto work = std::make_unique<TResClauseItem>();
    // An empty clause is returned instead of null, so the callers can use the pointer without a
    // check; the failed lookup is already recorded by then.
    if (!clause) return work;
    // The dialog writes into this copy, so the clause in the linked unit keeps its name and still
    // counts as taken when names are checked for conflicts.
    work->Assign(clause);
    // The copy is no member of the class, so it is pointed at the class explicitly. The dialog
    // needs that class for its title and for the methods it offers.
    work->SetParentRef(Member(*CurrentLink(), ClassName, QString()));
    return work;
  }
  // Runs the shared form on Clause; Drive works it and closes it.
  bool Run(TResClauseItem& Clause, const std::function<void(TKvResClauseEditorForm*)>& Drive,
           const QString& Screenshot = {}) {
    bool result = false;
    const bool shown = RunModal(
        [&] {
          // The clause has to be set before every run, because the form forgets it when the run
          // ends. The form keeps a plain pointer, so the clause must live until Execute returns.
          ResClauseEditorForm()->SetResClause(&Clause);
          result = ResClauseEditorForm()->Execute();
        },
        [&](QWidget* Dialog) {
          auto* form = qobject_cast<TKvResClauseEditorForm*>(Dialog);
          ASSERT_NE(form, nullptr);
          Drive(form);
        },
        Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
};

TEST_F(ResClauseEditor, TheClauseIsShownWithTheClassesInterfacesFirst) {
  auto work = WorkCopy(QStringLiteral("TImpl"), QStringLiteral("IFoo.Bar"));
  // A visibility that the dialog does not offer. It is shown as default, and Cancel must not write
  // that default back over it.
  work->SetVisibility(scAutomated);
  EXPECT_FALSE(Run(
      *work,
      [](TKvResClauseEditorForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit TImpl Method Resolution Clause"));
        const QStringList interfaces = Entries(Form->InterfaceCombo());
        // The four expected names are the class's own IBar and IFoo plus IKnownA and IDispKnown.
        // The check stops the test here if the list is too short to be compared.
        ASSERT_GE(interfaces.size(), 4) << interfaces.join(u',').toStdString();
        EXPECT_EQ(interfaces.mid(0, 2), (QStringList{QStringLiteral("IBar"), QStringLiteral("IFoo")}));
        EXPECT_TRUE(interfaces.contains(QStringLiteral("IKnownA")));
        EXPECT_TRUE(interfaces.contains(QStringLiteral("IDispKnown")));
        // An interface the class implements stands at the front and must not turn up a second time
        // among the other known ones.
        EXPECT_EQ(interfaces.count(QStringLiteral("IFoo")), 1);
        EXPECT_EQ(Form->InterfaceCombo()->currentText(), QStringLiteral("IFoo"));
        EXPECT_EQ(Form->IntfMethodCombo()->currentText(), QStringLiteral("Bar"));
        EXPECT_EQ(Form->ImplMethodCombo()->currentText(), QStringLiteral("DoBar"));
        // Private and strict private methods and constructors are not offered.
        EXPECT_EQ(Entries(Form->ImplMethodCombo()), (QStringList{QStringLiteral("DoCount"), QStringLiteral("DoBar")}));
        EXPECT_TRUE(Form->ProcedureRadio()->isChecked());
        EXPECT_FALSE(Entries(Form->VisibilityCombo()).contains(QStringLiteral("automated")));
        EXPECT_EQ(Form->VisibilityPicker()->Visibility(), scDefault) << "automated shows as default";
        EXPECT_EQ(Form->focusWidget(), Form->InterfaceCombo());
        Form->CancelBtn()->click();
      },
      QStringLiteral("TKvResClauseEditorForm")));
  EXPECT_EQ(work->Name(), QStringLiteral("IFoo.Bar"));
  EXPECT_EQ(work->Visibility(), scAutomated) << "Cancel writes nothing";
  // The form lives on after the run, while the copy is destroyed with this test. Dropping both
  // references keeps the form from holding pointers to items that are gone.
  EXPECT_EQ(ResClauseEditorForm()->ResClause(), nullptr) << "the clause is forgotten";
  EXPECT_EQ(ResClauseEditorForm()->BaseClassRef(), nullptr);
}

TEST_F(ResClauseEditor, TheMethodKindFollowsTheChosenMethods) {
  auto work = WorkCopy(QStringLiteral("TImpl"), QStringLiteral("IFoo.Bar"));
  EXPECT_TRUE(Run(*work, [](TKvResClauseEditorForm* Form) {
    EXPECT_EQ(Form->IntfMethodCombo()->count(), 0) << "filled on drop-down";
    // Opening the popup is what fills the list, so showPopup has to come before the entries are
    // read; it is closed again at once so that the dialog can be worked further.
    Form->IntfMethodCombo()->showPopup();
    Form->IntfMethodCombo()->hidePopup();
    EXPECT_EQ(Entries(Form->IntfMethodCombo()), (QStringList{QStringLiteral("Bar"), QStringLiteral("Count")}));
    Form->IntfMethodCombo()->setCurrentIndex(1);
    // Qt sends textActivated for a choice made by the user, not for setCurrentIndex, so the signal
    // is sent by hand to run the dialog's reaction.
    Q_EMIT Form->IntfMethodCombo()->textActivated(QStringLiteral("Count"));
    EXPECT_TRUE(Form->FunctionRadio()->isChecked());
    EXPECT_EQ(Form->MethodKind(), mkFunction);
    // A name the class does not have leaves the kind.
    Form->ImplMethodCombo()->setEditText(QStringLiteral("Unknown"));
    EXPECT_EQ(Form->MethodKind(), mkFunction);
    // From here the kind follows the implementing method: DoBar turns the function chosen through
    // Count into a procedure, and DoCount turns it back, which is the state that OK writes.
    Form->ImplMethodCombo()->setEditText(QStringLiteral("DoBar"));
    EXPECT_TRUE(Form->ProcedureRadio()->isChecked()) << "the implementing method's kind";
    EXPECT_EQ(Form->MethodKind(), mkProcedure);
    Form->ImplMethodCombo()->setEditText(QStringLiteral("DoCount"));
    EXPECT_EQ(Form->MethodKind(), mkFunction);
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(work->Name(), QStringLiteral("IFoo.Count"));
  EXPECT_EQ(work->ImplMethod(), QStringLiteral("DoCount"));
  EXPECT_EQ(work->MethodKind(), mkFunction);
}

TEST_F(ResClauseEditor, OKCleansTheNamesAndChecksThem) {
  auto work = WorkCopy(QStringLiteral("TImpl"), QStringLiteral("IFoo.Bar"));
  TCapturedErrors errors;
  QStringList refused;
  EXPECT_TRUE(Run(*work, [&](TKvResClauseEditorForm* Form) {
    // A private method is not offered but may be typed; an invalid name is refused.
    Form->ImplMethodCombo()->setEditText(QStringLiteral("1Secret"));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    // Taken out while the dialog is still open, so that the check after the run sees nothing but
    // messages from the second OK.
    refused = errors.Take();
    Form->InterfaceCombo()->setEditText(QStringLiteral(" IFoo "));
    Form->IntfMethodCombo()->setEditText(QStringLiteral(" Bar\t"));
    // White space is removed inside a name too, not just at its ends: " Sec\tret " becomes
    // "Secret".
    Form->ImplMethodCombo()->setEditText(QStringLiteral(" Sec\tret "));
    Form->OKBtn()->click();
  }));
  EXPECT_EQ(refused, QStringList{QStringLiteral("\"1Secret\" is not a valid identifier")});
  EXPECT_TRUE(errors.Messages.isEmpty());
  // The name is put together from the two cleaned fields: " IFoo " and " Bar\t" give "IFoo.Bar".
  EXPECT_EQ(work->Name(), QStringLiteral("IFoo.Bar"));
  EXPECT_EQ(work->ImplMethod(), QStringLiteral("Secret"));
}

TEST_F(ResClauseEditor, AConflictingNameKeepsTheDialogOpen) {
  // A new clause of TImpl may not take the name of the one it has.
  auto work = WorkCopy(QStringLiteral("TImpl"), QStringLiteral("IFoo.Bar"));
  // Renaming the copy makes it stand for a second clause, while the class still holds IFoo.Bar.
  // The conflict then arises from what is typed in the dialog.
  work->SetName(QStringLiteral("IBar.Calc"));
  TCapturedErrors errors;
  QStringList refused;
  QString shownImpl;
  EXPECT_TRUE(Run(*work, [&](TKvResClauseEditorForm* Form) {
    // The trailing blank matters: "Bar " equals the taken name only after cleaning, so a refusal
    // proves that names are cleaned before they are compared.
    Form->IntfMethodCombo()->setEditText(QStringLiteral("Bar "));
    Form->InterfaceCombo()->setEditText(QStringLiteral("IFoo"));
    Form->OKBtn()->click();
    EXPECT_TRUE(Form->isVisible());
    refused = errors.Take();
    // Read after the refused OK, to see that the cleaned text was put back into the field even
    // though nothing was accepted.
    shownImpl = Form->IntfMethodCombo()->currentText();
    Form->IntfMethodCombo()->setEditText(QStringLiteral("Count"));
    Form->OKBtn()->click();
  }));
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused[0].contains(QStringLiteral("IFoo.Bar"))) << refused[0].toStdString();
  EXPECT_EQ(shownImpl, QStringLiteral("Bar")) << "the cleaned text is shown";
  EXPECT_EQ(work->Name(), QStringLiteral("IFoo.Count"));
}

TEST_F(ResClauseEditor, TheSharedFormServesEveryClauseAndGoesOnceAtShutdown) {
  int index = 0;
  TKvEditorClass scripted = EditorFactory->GetEditor(etResClauseItem, index);
  // An editor already registered for clauses is taken out, so that the lookups below find the real
  // one; it is registered again at the end for the tests that follow.
  if (scripted) EditorFactory->UnregisterEditor(scripted);
  InitializeResClauseEditor();
  EXPECT_EQ(EditorFactory->GetEditorDef(etResClauseItem)->ClassName(), QStringLiteral("TResClauseEditor"));
  TOtherEditable other;
  EXPECT_THROW(TResClauseEditor editor(&other), EInvalidCast);
  // The constructor refuses the wrong object before it asks for the form, so a failed cast leaves
  // nothing to free.
  EXPECT_FALSE(ResClauseEditorFormMade()) << "no form for a refused object";

  QStringList captions;
  QList<QWidget*> forms;
  const auto edit = [&](TResClauseItem& Clause) {
    bool result = false;
    // Goes through Edit, which finds the registered editor class, instead of calling the form
    // directly as Run does.
    RunModal([&] { result = Clause.Edit(); },
             [&](QWidget* Dialog) {
               auto* form = qobject_cast<TKvResClauseEditorForm*>(Dialog);
               ASSERT_NE(form, nullptr);
               captions << form->windowTitle();
               forms << form;
               form->OKBtn()->click();
             });
    return result;
  };
  auto first = WorkCopy(QStringLiteral("TImpl"), QStringLiteral("IFoo.Bar"));
  // A clause of another class, so the second caption proves that the shared form was loaded afresh
  // and does not show the first clause's data.
  auto second = WorkCopy(QStringLiteral("TOther"), QStringLiteral("IFoo.Count"));
  EXPECT_TRUE(edit(*first));
  EXPECT_TRUE(edit(*second));
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Edit TImpl Method Resolution Clause"),
                                   QStringLiteral("Edit TOther Method Resolution Clause")}));
  ASSERT_EQ(forms.size(), 2);
  EXPECT_EQ(forms[0], forms[1]) << "one shared form";
  EXPECT_EQ(second->ImplMethod(), QStringLiteral("GetCount"));
  EXPECT_EQ(second->MethodKind(), mkFunction);

  // A QPointer turns null when its object is destroyed, so the deletion can be checked safely. The
  // plain pointers in forms would dangle after the next steps.
  const QPointer<QWidget> shared = forms[0];
  ASSERT_TRUE(ResClauseEditorFormMade());
  FinalizeResClauseEditor();
  EXPECT_FALSE(ResClauseEditorFormMade());
  EXPECT_TRUE(shared.isNull()) << "freed at shutdown";
  // With the clause editor unregistered, the lookup falls back to the general editor class.
  EXPECT_EQ(EditorFactory->GetEditorDef(etResClauseItem)->ClassName(), QStringLiteral("TKvEditor"));
  FinalizeResClauseEditor();  // a second shutdown frees nothing twice
  if (scripted) EditorFactory->RegisterEditor(scripted);
}

// "Edit Entity" on a clause, through the real editor: the implementing method typed in the
// dialog is written.
TEST_F(ResClauseEditor, EditingAClauseWritesWhatTheDialogChanged) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("clause");
  golden.RealEditor = EditorClassOf<TResClauseEditor>();
  golden.Options = [](TModuleEditorOptions& Options) { Options.SetAutoCompleteUsedUnits(false); };
  QString caption;
  // Editing the clause opens the modal dialog, so the whole command runs inside RunModal and is
  // completed by the OK click in the callback.
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = qobject_cast<TKvResClauseEditorForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      caption = form->windowTitle();
      form->ImplMethodCombo()->setEditText(QStringLiteral(" Go "));
      form->OKBtn()->click();
    });
  };
  golden.Command = [](TTextModuleLink& L) {
    // The clause is looked up in the link handed to the command, not in the fixture's current one,
    // since that is the module whose editor does the editing.
    TCodeItem* clause = Member(L, QStringLiteral("TWorker"), QStringLiteral("IWork.Run"));
    ASSERT_NE(clause, nullptr);
    L.Editor()->EditItem(clause);
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("changes/edges.pas"), golden));
  // The caption stays empty if the dialog never opened, so this also proves that the command went
  // through the form.
  EXPECT_EQ(caption, QStringLiteral("Edit TWorker Method Resolution Clause"));
}

}  // namespace
}  // namespace kyx::test
