// "Align Statements": the eleven bold token boxes in enumeration order, 20 pixels apart with
// the buttons 8 pixels below; OK refused with none checked; the checked tokens kept for the
// next run; and "Align Code" through the dialog installed in the wizard's slot.
#include "WizardForms/Kyx.CodeAlignment.Form.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/JarnexTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Wizards/Kyx.CodeAlignment.Wizard.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

namespace kyx::test {
namespace {

using CodeAlignmentForm = JarnexMemberEditorTest;

// Both runs go through the same tokens variable: Execute fills it when OK closes the dialog, and
// the second run starts from what the first one left there. RunModal takes the call that opens the
// dialog and the lambda that works it, so ok and tokens are checked only after RunModal is back.
TEST_F(CodeAlignmentForm, ShowsTheBoldTokenBoxesAndKeepsTheChoiceForTheNextRun) {
  TCapturedErrors errors;
  TCodeAlignmentTokens tokens;
  bool ok = false;
  RunModal([&] { ok = TCodeAlignmentForm::Execute(tokens); },
           [&](QWidget* Dialog) {
             auto* form = qobject_cast<TCodeAlignmentForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->windowTitle(), QStringLiteral("Align Statements"));
             EXPECT_EQ(form->PositioningLbl()->text(), QStringLiteral("Positioning"));
             // The loop number serves as enumerator, as index into the caption table and as
             // expected Tag, so a box created out of enumeration order fails here.
             for (int t = 0; t < CodeAlignmentTokenCount; ++t) {
               const QCheckBox* box = form->TokenBox(static_cast<TCodeAlignmentToken>(t));
               ASSERT_NE(box, nullptr);
               EXPECT_EQ(box->text(), CodeAlignmentTokens[t].toString());
               EXPECT_TRUE(box->font().bold());
               EXPECT_EQ(box->property("Tag").toInt(), t);
               EXPECT_FALSE(box->isChecked());
               if (t > 0) {
                 EXPECT_EQ(box->y() - form->TokenBox(static_cast<TCodeAlignmentToken>(t - 1))->y(),
                           TCodeAlignmentForm::BoxSpacing);
               }
             }
             const QCheckBox* last = form->TokenBox(catWrite);
             // QRect::bottom() is the last row inside the box, hence the + 1. A box at y 200 with
             // height 17 has bottom 216, so the gap counts from 217.
             EXPECT_EQ(form->OKBtn()->y(), last->geometry().bottom() + 1 + TCodeAlignmentForm::ButtonGap);
             EXPECT_EQ(form->CancelBtn()->y(), form->OKBtn()->y());
             form->OKBtn()->click();
             EXPECT_TRUE(form->isVisible());
             EXPECT_EQ(errors.Take(), QStringList{QStringLiteral("No alignment selected")});
             form->TokenBox(catEquals)->setChecked(true);
             form->TokenBox(catColon)->setChecked(true);
             form->OKBtn()->click();
           },
           QStringLiteral("TCodeAlignmentForm"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(tokens, (TCodeAlignmentTokens{catColon, catEquals}));

  // Reopened: the boxes checked last are checked again; Cancel answers False.
  RunModal([&] { ok = TCodeAlignmentForm::Execute(tokens); },
           [](QWidget* Dialog) {
             auto* form = qobject_cast<TCodeAlignmentForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->Alignments(), (TCodeAlignmentTokens{catColon, catEquals}));
             form->CancelBtn()->click();
           });
  // The first run left ok at true, so false here can only come from the cancelled run.
  EXPECT_FALSE(ok);
}

TEST_F(CodeAlignmentForm, AlignCodeRunsTheDialogFromTheWizardsSlot) {
  InitializeCodeAlignmentWizard();
  InitializeCodeAlignmentForm();
  TTextModuleLink& link = LinkText({QStringLiteral("  A: Integer;"), QStringLiteral("  Bbb: Integer;")});
  // The selection runs from the start of the first line to column 5 of the second, just behind "
  // Bbb", so both lines take part.
  link.EditorInterface()->SetSelRect(TRect{0, 0, 5, 1});
  RunModal([&] { link.Editor()->RunWizard(CodeAlignmentWizardName); },
           [](QWidget* Dialog) {
             auto* form = qobject_cast<TCodeAlignmentForm*>(Dialog);
             ASSERT_NE(form, nullptr);
             form->SetAlignments({catColon});
             form->OKBtn()->click();
           });
  // The colons stand at columns 3 and 5. The first line gets two blanks before its colon, and the
  // second, already the widest, stays as it is.
  EXPECT_EQ(link.Buffer()->ToStringList(), (QStringList{QStringLiteral("  A  : Integer;"), QStringLiteral("  Bbb: Integer;")}));
  // Taken down in the reverse order of the two Initialize calls above.
  FinalizeCodeAlignmentForm();
  FinalizeCodeAlignmentWizard();
}

}  // namespace
}  // namespace kyx::test
