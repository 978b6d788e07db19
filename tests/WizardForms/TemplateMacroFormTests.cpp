// "Code Template Parameters" and "Multi line surround wizard": the rows and their queued first
// edit, Enter and Escape while a cell is edited, the single row that closes the dialog, the
// stored column width, the slots the dialogs fill, and the multi-line texts and histories.
#include "WizardForms/MultiLineSurroundFrm.h"
#include "WizardForms/TemplateFrm.h"
#include "TemplateDialogsTestSupport.h"
#include "WizardFormsTestSupport.h"

#include "Controls/KindBtns.h"
#include "Editing/EditingHooks.h"
#include "Platform/Rtl/Classes.h"
#include "Wizards/SurroundHandler.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest/QTest>

#include <memory>

namespace kyx::test {
namespace {

// The open cell editor of the form's list; nullptr when none.
QLineEdit* CellEditor(TKvTemplateMacroForm* Form) {
  // Looks up the widget of the current cell only, so moving the current cell changes which editor
  // is found. A widget that is not a QLineEdit also gives nullptr.
  return qobject_cast<QLineEdit*>(Form->List()->indexWidget(Form->List()->currentIndex()));
}

// Needs an item in each cell of the column: QTableWidget::item() returns nullptr for an unset
// cell, and the result is used unchecked.
QStringList RowTexts(const QTableWidget* List, int Column) {
  QStringList texts;
  for (int i = 0; i < List->rowCount(); ++i) texts << List->item(i, Column)->text();
  return texts;
}

class TemplateMacroForm : public TemplateFoldersTest {
protected:
  // Runs AskMacros on Macros; Drive works the dialog once its first edit has started.
  bool Ask(TStringList& Macros, const std::function<void(TKvTemplateMacroForm*)>& Drive,
           const QString& Screenshot = {}) {
    // Stays false unless AskMacros returns true, so a dialog that never ran counts as refused.
    bool result = false;
    const bool shown = RunModal([&] { result = TKvTemplateMacroForm::AskMacros(Macros); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKvTemplateMacroForm*>(Dialog);
                                  // ASSERT_ macros return from this lambda only. The test that
                                  // called Ask goes on, so it must still check the returned result
                                  // and the macros.
                                  ASSERT_NE(form, nullptr);
                                  // The first edit is queued and may not be open when the dialog
                                  // appears. Without this wait Drive could find no cell editor.
                                  ASSERT_TRUE(WaitFor([form] { return form->Editing(); })) << "no first edit";
                                  // Taken before Drive, so the picture shows the dialog with its
                                  // first cell still being edited.
                                  if (!Screenshot.isEmpty()) SaveScreenshot(form, Screenshot);
                                  Drive(form);
                                });
    // EXPECT rather than ASSERT, because ASSERT_ macros need a function returning void and this
    // one returns bool.
    EXPECT_TRUE(shown);
    return result;
  }
};

TEST_F(TemplateMacroForm, RowsInOrderAndTheFirstEditedAtOnce) {
  TStringList macros;
  // Three cases in one list: a plain description, a description that itself holds an equals sign,
  // and an empty one.
  macros.SetText(QStringLiteral("dllname=the library\nfunc=the routine=with equals\nextra="));
  const bool ok = Ask(
      macros,
      [](TKvTemplateMacroForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Code Template Parameters"));
        QTableWidget* list = Form->List();
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Parameter"));
        EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
        EXPECT_EQ(RowTexts(list, 0), (QStringList{"dllname", "func", "extra"}));
        // Each line is split at its first equals sign: "func=the routine=with equals" gives the
        // parameter "func" and the description "the routine=with equals".
        EXPECT_EQ(RowTexts(list, 1), (QStringList{"the library", "the routine=with equals", ""}));
        EXPECT_EQ(list->currentRow(), 0);
        // While a cell is edited the dialog has no default and no cancel button.
        EXPECT_FALSE(Form->OKBtn()->Default());
        EXPECT_FALSE(Form->CancelBtn()->Cancel());
        EXPECT_FALSE(Form->EditItemAction()->isEnabled());
        QLineEdit* editor = CellEditor(Form);
        ASSERT_NE(editor, nullptr);
        // The editor opens on the cell's text, here "dllname". Selecting it makes the typed keys
        // replace the name instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("kernel32"));
        // Enter ends the edit; with three rows the dialog stays.
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits because the edit need not be over when keyClick returns. The Escape case further
        // down is checked at once, without a wait.
        EXPECT_TRUE(WaitFor([Form] { return !Form->Editing(); }));
        // Lets queued events run first. A close that was still pending would otherwise be missed
        // by the visibility check that follows.
        QTest::qWait(20);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_TRUE(Form->OKBtn()->Default());
        EXPECT_TRUE(Form->CancelBtn()->Cancel());
        EXPECT_TRUE(Form->EditItemAction()->isEnabled());
        // Escape while editing drops the edit, not the dialog.
        list->setCurrentCell(1, 0);
        // F2 must start the edit synchronously, as Editing() is asserted with no wait in between.
        QTest::keyClick(list, Qt::Key_F2);
        ASSERT_TRUE(Form->Editing());
        // Fetched again for row 1, since the earlier pointer was the editor of row 0, whose edit
        // has ended.
        editor = CellEditor(Form);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("dropped"));
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(Form->Editing());
        QTest::qWait(20);
        EXPECT_TRUE(Form->isVisible());
        // The cell shows its parameter name again, so the typed "dropped" has not reached the
        // list.
        EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("func"));
        // "Edit item" edits the focused row.
        list->setCurrentCell(2, 0);
        Form->EditItemAction()->trigger();
        ASSERT_TRUE(Form->Editing());
        editor = CellEditor(Form);
        ASSERT_NE(editor, nullptr);
        // The editor is left open on purpose: clicking OK must take over its text, which the final
        // "extra=more" confirms.
        editor->setText(QStringLiteral("more"));
        Form->OKBtn()->click();
      },
      QStringLiteral("TKvTemplateMacroForm-editing"));
  ASSERT_TRUE(ok);
  // The text of column 0 becomes the value and replaces the description. Row 0 was typed over, row
  // 1 kept its own name after Escape and so gives "func=func", and row 2 took the text that was
  // still in the editor.
  EXPECT_EQ(macros.ToStringList(), (QStringList{"dllname=kernel32", "func=func", "extra=more"}));
}

TEST_F(TemplateMacroForm, FinishingTheOnlyRowsEditClosesWithOK) {
  TStringList macros;
  macros.Add(QStringLiteral("name=the name"));
  const bool ok = Ask(macros, [](TKvTemplateMacroForm* Form) {
    QLineEdit* editor = CellEditor(Form);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("value"));
    // With a single row, Return both ends the edit and accepts the dialog, so no button is clicked
    // here. The three-row test shows the same key leaving the dialog open.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([Form] { return !Form->isVisible(); })) << "the dialog stayed open";
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(macros.ToStringList(), QStringList{"name=value"});
}

TEST_F(TemplateMacroForm, EscapeOnTheOnlyRowKeepsTheDialogAndCancelChangesNothing) {
  TStringList macros;
  macros.Add(QStringLiteral("name=the name"));
  const bool ok = Ask(macros, [](TKvTemplateMacroForm* Form) {
    QLineEdit* editor = CellEditor(Form);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("value"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Gives a queued close the chance to run, so that the visibility check would notice one.
    QTest::qWait(20);
    EXPECT_TRUE(Form->isVisible());
    // Escape ended only the edit, so the dialog still has to be closed by its own button.
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  // The description is still there: neither the proposed name nor the typed "value" was written
  // back on Cancel.
  EXPECT_EQ(macros.ToStringList(), QStringList{"name=the name"});
}

TEST_F(TemplateMacroForm, TheColumnWidthSurvivesAReopening) {
  TStringList macros;
  macros.Add(QStringLiteral("a=first"));
  macros.Add(QStringLiteral("b=second"));
  ASSERT_TRUE(Ask(macros, [](TKvTemplateMacroForm* Form) {
    Form->List()->setColumnWidth(0, 217);
    EXPECT_EQ(Form->CustomFormState(), QStringLiteral("Column0=217"));
    Form->OKBtn()->click();
  }));
  // A second form that is only created, never shown: the stored width must already be in place
  // after Create.
  std::unique_ptr<TKvTemplateMacroForm> again(TBaseForm::Create<TKvTemplateMacroForm>());
  EXPECT_EQ(again->List()->columnWidth(0), 217);
  // An unusable stored value keeps the width.
  again->SetCustomFormState(QStringLiteral("Column0=wide"));
  EXPECT_EQ(again->List()->columnWidth(0), 217);
}

// A parameter longer than the column widens it; a shorter one leaves the column as it is.
TEST_F(TemplateMacroForm, TheParameterColumnHoldsTheLongestParameter) {
  std::unique_ptr<TKvTemplateMacroForm> form(TBaseForm::Create<TKvTemplateMacroForm>());
  form->resize(600, 300);
  TStringList macros;
  macros.Add(QStringLiteral("a=first"));
  form->SetMacros(macros);
  // The baseline, measured with a one-letter parameter.
  const int narrow = form->List()->columnWidth(0);
  macros.Add(QStringLiteral("AVeryLongParameterValueThatNeedsMoreRoomThanTheColumn=second"));
  form->SetMacros(macros);
  // Measured with the list's own font, so the expected width follows whatever font the test
  // machine uses.
  const int need = form->List()->fontMetrics().horizontalAdvance(
      QStringLiteral("AVeryLongParameterValueThatNeedsMoreRoomThanTheColumn"));
  EXPECT_GE(form->List()->columnWidth(0), need);
  // Guards the check above: if the column had been wide enough from the start, that check would
  // pass without any widening.
  EXPECT_GT(form->List()->columnWidth(0), narrow);
}

TEST_F(TemplateMacroForm, EditItemNeedsAFocusedRowAndGetValuesNeedsMatchingRows) {
  std::unique_ptr<TKvTemplateMacroForm> form(TBaseForm::Create<TKvTemplateMacroForm>());
  // With no macros there is no row to focus, so the action must be disabled.
  form->SetMacros(TStringList());
  EXPECT_FALSE(form->EditItemAction()->isEnabled());
  TStringList macros;
  macros.Add(QStringLiteral("x=y"));
  form->SetMacros(macros);
  form->List()->setCurrentCell(0, 0);
  EXPECT_TRUE(form->EditItemAction()->isEnabled());
  TStringList other;
  other.Add(QStringLiteral("x=y"));
  other.Add(QStringLiteral("z=w"));
  // The form holds one row and this list two. The mismatch must throw instead of pairing values
  // with the wrong lines.
  EXPECT_THROW(form->GetValues(other), EAssertionFailed);
}

TEST_F(TemplateMacroForm, TheStartUpAnswersTheSurroundHandlersQuestion) {
  // From here TemplateParametersProc opens the dialog. The test calls it through that slot, not
  // through AskMacros, to check the connection itself.
  InitializeTemplateMacroForm();
  TStringList macros;
  macros.Add(QStringLiteral("dllname=dllname"));
  bool result = false;
  const bool shown = RunModal([&] { result = TemplateParametersProc(macros); },
                              [](QWidget* Dialog) {
                                auto* form = qobject_cast<TKvTemplateMacroForm*>(Dialog);
                                ASSERT_NE(form, nullptr);
                                ASSERT_TRUE(WaitFor([form] { return form->Editing(); }));
                                CellEditor(form)->setText(QStringLiteral("user32"));
                                QTest::keyClick(CellEditor(form), Qt::Key_Return);
                                WaitFor([form] { return !form->isVisible(); });
                              });
  // These checks are EXPECTs so that a failure still reaches the Finalize call below and the slot
  // is not left filled for later tests.
  EXPECT_TRUE(shown);
  EXPECT_TRUE(result);
  EXPECT_EQ(macros.ToStringList(), QStringList{"dllname=user32"});
  // Must come before the next call of the slot, which would otherwise open a modal dialog that
  // nothing drives.
  FinalizeTemplateMacroForm();
  // The default accepts the proposals without a window.
  macros.SetText(QStringLiteral("a=a"));
  EXPECT_TRUE(TemplateParametersProc(macros));
  EXPECT_EQ(macros.ToStringList(), QStringList{"a=a"});
}

// --- "Multi line surround wizard" ----------------------------------------------------------------

class MultiLineSurroundForm : public TemplateFoldersTest {
protected:
  // Asks the manager at each use, so no reference is kept across the base fixture's finalizing of
  // the histories.
  static TStrings& History(const char* Name) { return HistoryManager().GetHistory(QString::fromLatin1(Name)); }
  bool Run(TSurroundTemplateData& Data, const std::function<void(TKvMultiLineSurroundTemplateForm*)>& Drive,
           const QString& Screenshot = {}) {
    bool result = false;
    // Goes through the editing hook, which shows this dialog only after the
    // InitializeMultiLineSurroundForm call in SetUp.
    const bool shown = RunModal([&] { result = EditingHooks().MultiLineSurroundDialog(Data); },
                                [&](QWidget* Dialog) {
                                  auto* form = qobject_cast<TKvMultiLineSurroundTemplateForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(form);
                                },
                                Screenshot);
    EXPECT_TRUE(shown);
    return result;
  }
  // The base runs first, so the histories are emptied before the dialog is connected. TearDown
  // undoes the two steps in reverse order.
  void SetUp() override {
    TemplateFoldersTest::SetUp();
    InitializeMultiLineSurroundForm();
  }
  void TearDown() override {
    FinalizeMultiLineSurroundForm();
    TemplateFoldersTest::TearDown();
  }
};

TEST_F(MultiLineSurroundForm, OKGivesTheTextsAsTypedAndCommitsBothHistories) {
  // Each line of the text is one history entry. Entry 0, "Add('", is the one the combo box must
  // show on opening.
  History("MultiLinePrefix").SetText(QStringLiteral("Add('\nSQL.Add('"));
  History("MultiLineSuffix").SetText(QStringLiteral("');"));
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  const bool ok = Run(
      data,
      [](TKvMultiLineSurroundTemplateForm* Form) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Multi line surround wizard"));
        EXPECT_EQ(Entries(Form->PrefixCombo()), (QStringList{"Add('", "SQL.Add('"}));
        EXPECT_EQ(Form->PrefixCombo()->currentText(), QStringLiteral("Add('"));
        EXPECT_EQ(Form->SuffixCombo()->currentText(), QStringLiteral("');"));
        EXPECT_EQ(Form->ConvertBox()->text(), QStringLiteral("&Convert existing lines to string"));
        Form->PrefixCombo()->setCurrentText(QStringLiteral("Log('<!token!>"));
        Form->SuffixCombo()->setCurrentText(QStringLiteral("' + sLineBreak);"));
        Form->ConvertBox()->setChecked(true);
        Form->OKBtn()->click();
      },
      QStringLiteral("TKvMultiLineSurroundTemplateForm"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(data.Prefix, QStringLiteral("Log('<!token!>")) << "the texts are not expanded";
  EXPECT_EQ(data.Postfix, QStringLiteral("' + sLineBreak);"));
  // No control was set for the style: accepting the dialog is what turns it into stsMultiLine.
  EXPECT_EQ(data.Style, stsMultiLine);
  EXPECT_TRUE(data.CorrectQuotes);
  // The accepted text must go in at index 0, ahead of the seeded "Add('".
  EXPECT_EQ(History("MultiLinePrefix").Get(0), QStringLiteral("Log('<!token!>"));
  EXPECT_EQ(History("MultiLineSuffix").Get(0), QStringLiteral("' + sLineBreak);"));
}

TEST_F(MultiLineSurroundForm, CancelLeavesTheDataAndTheHistories) {
  TSurroundTemplateData data;
  InitSurroundTemplateData(data);
  const bool ok = Run(data, [](TKvMultiLineSurroundTemplateForm* Form) {
    // The base fixture emptied the histories and nothing was seeded, so the list and the edit text
    // both start empty.
    EXPECT_EQ(Form->PrefixCombo()->count(), 0);
    EXPECT_TRUE(Form->PrefixCombo()->currentText().isEmpty());
    Form->PrefixCombo()->setCurrentText(QStringLiteral("x"));
    Form->CancelBtn()->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(data.Prefix.isEmpty());
  EXPECT_EQ(data.Style, stsDefault);
  // The typed "x" must not reach the history, which is written on OK only.
  EXPECT_EQ(History("MultiLinePrefix").Count(), 0);
  // TearDown calls this again after the test, so finalizing twice must do no harm.
  FinalizeMultiLineSurroundForm();
  EXPECT_FALSE(EditingHooks().MultiLineSurroundDialog(data)) << "the default refuses";
}

}  // namespace
}  // namespace kyx::test
