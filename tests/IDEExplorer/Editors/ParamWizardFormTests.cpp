// The "Parameter Wizard" dialog: a list that does not parse, Cancel, OK with renames, a cyclic
// rename refused on the first OK, the add and rename operations, the editor of type 900; and
// Add Parameter and Parameter Wizard... run in the text host with the real dialog.
#include "IDEExplorer/Editors/Kyx.ParamWizard.Form.h"

#include "../../World/MessageRecorder.h"
#include "Controls/KindBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "ParamWizardTestSupport.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/ActnList.h"
#include "World/Dictionaries.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace kyx::test {
namespace {

// Drives the dialog directly on a TParamWizardData, with no text host around it. The tests read
// the outcome from that data object and from the per-language histories after the dialog has
// closed.
class ParamWizardFormTest : public ParamWizardEnvironment {
protected:
  // Runs the dialog on Data with Drive; the dialog's answer.
  bool Run(TParamWizardData& Data, const std::function<void(TKvParamWizardForm&)>& Drive, const QString& Shot = {}) {
    bool result = false;
    // ExecuteEx blocks until the dialog closes, so Drive has to run from the second callback and
    // must itself click OK or Cancel. The ASSERT_NE there leaves only the callback, not the test.
    const bool shown = RunModal([&] { result = TKvParamWizardForm::ExecuteEx(Data); },
                                [&](QWidget* Dialog) {
                                  auto* form = dynamic_cast<TKvParamWizardForm*>(Dialog);
                                  ASSERT_NE(form, nullptr);
                                  Drive(*form);
                                },
                                Shot);
    // Checked apart from the result, since a dialog that never appeared would otherwise look the
    // same as one that was cancelled: both give false.
    EXPECT_TRUE(shown);
    return result;
  }
  // Enters a name by keystrokes into the row that is currently selected. selectAll makes the first
  // key replace the old name instead of adding to it, and CloseUp shuts the drop-down list before
  // the caller goes on to click a button.
  static void TypeName(TKvParamWizardForm& Form, const QString& Name) {
    TParamDropDownEdit* edit = Form.ParamWizard()->ParamDropDownEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, Name);
    edit->CloseUp();
    QApplication::processEvents();
  }

  // A member, so that it is constructed before the test body opens a dialog and destroyed only
  // after the body has ended.
  TJarnexImagesDM Images;
};

// Calls ExecuteEx without Run, because no dialog may open here and so there is nothing to drive.
// One text has an unclosed bracket, the other an attribute; both must come back unchanged.
TEST_F(ParamWizardFormTest, AListThatDoesNotParseIsReportedAndTheDialogNotShown) {
  TMessageRecorder<TErrorDialogMessage> errors;
  for (const char* text : {"A: Integer; (", "[Ref] A: Integer"}) {
    TParamWizardData data(QString::fromLatin1(text), lanPascal);
    EXPECT_FALSE(TKvParamWizardForm::ExecuteEx(data)) << text;
    EXPECT_EQ(data.Params, QString::fromLatin1(text));
  }
  // An ASSERT, because at(0) below needs an element. The messages are in call order, so index 0
  // belongs to the unclosed bracket.
  ASSERT_EQ(errors.Texts().size(), 2);
  EXPECT_EQ(errors.Texts().at(0), QStringLiteral("Cannot run wizard: Unsupported syntax in parameter list.\r\nA: Integer; ("));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ParamWizardFormTest, CancelLeavesTheDataAndTheHistoriesAsTheyWere) {
  TParamWizardData data(QStringLiteral("Items: TStrings"), lanPascal);
  data.Operation = pwoRenameParam;
  // For pwoRenameParam this is the existing name of the row to select at the start, not the name
  // it will get. TypeName relies on that selection.
  data.NewParam = QStringLiteral("Items");
  EXPECT_FALSE(Run(data, [](TKvParamWizardForm& Form) {
    TypeName(Form, QStringLiteral("List"));
    // Proves that the edit reached the row. Without it, the checks after Cancel would also pass if
    // nothing had been typed.
    EXPECT_EQ(Rows(*Form.ParamWizard()), QStringList{"List: TStrings"});
    Form.CancelBtn()->click();
  }));
  EXPECT_EQ(data.Params, QStringLiteral("Items: TStrings"));
  EXPECT_EQ(data.Renamed()->Count(), 0);
  EXPECT_EQ(ParamsHistory(lanPascal).Count(), 0);
  EXPECT_EQ(LocalVarLookUp(lanPascal).Count(), 0);
  EXPECT_EQ(TypeNameHistory(lanPascal).Count(), 0);
}

TEST_F(ParamWizardFormTest, OKHandsBackTheListTheRenamesAndRecordsTheHistories) {
  TParamWizardData data(QStringLiteral("Items: TStrings; Count: Integer"), lanPascal);
  data.Operation = pwoRenameParam;
  // Lower case on purpose: the row is found regardless of case, while the key in Renamed keeps the
  // spelling of the list, "Items".
  data.NewParam = QStringLiteral("items");
  QString caption;
  EXPECT_TRUE(Run(data, [&](TKvParamWizardForm& Form) {
    caption = Form.windowTitle();
    EXPECT_EQ(Form.ParamWizard()->ParamName(), QStringLiteral("Items")) << "the row to rename is selected";
    EXPECT_TRUE(Form.ParamWizard()->ParamDropDownEdit()->hasFocus());
    EXPECT_EQ(Form.ParamWizard()->RenameBox()->text(), QStringLiteral("Propagate &Renamed parameters"));
    TypeName(Form, QStringLiteral("List"));
    Form.OKBtn()->click();
  }));
  EXPECT_EQ(caption, QStringLiteral("Parameter Wizard"));
  EXPECT_EQ(data.Params, QStringLiteral("List: TStrings; Count: Integer"));
  EXPECT_EQ(data.Renamed()->Count(), 1);
  EXPECT_EQ(data.Renamed()->Values(QStringLiteral("Items")), QStringLiteral("List"));
  // Index 0 holds the last parameter of the list, not the first.
  EXPECT_EQ(ParamsHistory(lanPascal).Get(0), QStringLiteral("Count: Integer"));
  EXPECT_EQ(LocalVarLookUp(lanPascal).Values(QStringLiteral("List")), QStringLiteral("TStrings"));
}

// A becomes B while the old B becomes C, so the new name of one row is the original name of
// another. The first OK reports this, clears the rename box and stays open; the second OK then
// succeeds because no renames are to be propagated.
TEST_F(ParamWizardFormTest, ACyclicRenameKeepsTheDialogOpenOnceThenPassesWithoutPropagation) {
  TMessageRecorder<TErrorDialogMessage> errors;
  TParamWizardData data(QStringLiteral("A: Integer; B: Integer"), lanPascal);
  bool stayedOpen = false;
  EXPECT_TRUE(Run(data, [&](TKvParamWizardForm& Form) {
    TKvParamWizardFrame* wizard = Form.ParamWizard();
    // Rows are picked by index, since after the first rename both are called B for a moment.
    SelectRows(*wizard, {0});
    wizard->SetParamName(QStringLiteral("B"));
    SelectRows(*wizard, {1});
    wizard->SetParamName(QStringLiteral("C"));
    Form.OKBtn()->click();
    // Lets a pending close take effect, so that isVisible tells whether the dialog really stayed
    // open.
    QApplication::processEvents();
    stayedOpen = Form.isVisible();
    EXPECT_FALSE(wizard->RenameBox()->isChecked());
    Form.OKBtn()->click();
  }));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_TRUE(errors.Texts().first().startsWith(QStringLiteral("Cannot handle cyclic renamed parameter names")));
  // Neighbouring parameters of the same type are written as one group, hence "B, C: Integer" and
  // not two declarations.
  EXPECT_EQ(data.Params, QStringLiteral("B, C: Integer"));
  EXPECT_EQ(data.Renamed()->Count(), 0) << "nothing is carried into the code";
}

TEST_F(ParamWizardFormTest, AddParameterAppendsAUniqueRowWithTheGivenType) {
  struct TAddCase {
    const char* Params;
    const char* NewParam;
    const char* NewParamType;
    const char* Row;
  };
  // In turn: "Value" is taken, so a number is appended and it becomes "Value1"; an empty type
  // still yields a typed row, here Integer; a text that is no identifier is replaced by "NewParam"
  // while its type Double is kept.
  const TAddCase cases[] = {
      {"Value: string", "Value", "Integer", "Value1: Integer"},
      {"A: Integer", "Value", "", "Value: Integer"},
      {"A: Integer", "not a name", "Double", "NewParam: Double"},
  };
  for (const TAddCase& c : cases) {
    SCOPED_TRACE(c.NewParam);
    TParamWizardData data(QString::fromLatin1(c.Params), lanPascal);
    data.Operation = pwoAddParam;
    data.NewParam = QString::fromLatin1(c.NewParam);
    data.NewParamType = QString::fromLatin1(c.NewParamType);
    data.EnableRename = false;
    QStringList rows;
    // Starts as true so that the check below fails if the callback never ran.
    bool renameBoxEnabled = true;
    EXPECT_TRUE(Run(data, [&](TKvParamWizardForm& Form) {
      rows = Rows(*Form.ParamWizard());
      renameBoxEnabled = Form.ParamWizard()->RenameBox()->isEnabled();
      Form.OKBtn()->click();
    }));
    // Guards rows.last() against an empty list; a failure here also skips the remaining cases.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last(), QString::fromLatin1(c.Row));
    EXPECT_FALSE(renameBoxEnabled) << "renames are not wanted";
  }
}

// With no operation set and no edit made, OK must write the list back exactly, including the
// modifiers and the default value.
TEST_F(ParamWizardFormTest, ScreenshotWithThreeRows) {
  TParamWizardData data(QStringLiteral("const AName: string; var Count: Integer; Flag: Boolean = False"), lanPascal);
  QSize size;
  EXPECT_TRUE(Run(
      data,
      [&](TKvParamWizardForm& Form) {
        size = Form.size();
        Form.OKBtn()->click();
      },
      QStringLiteral("TKvParamWizardForm-three-rows")));
  EXPECT_EQ(data.Params, QStringLiteral("const AName: string; var Count: Integer; Flag: Boolean = False"));
  EXPECT_GE(size.width(), 549);
}

TEST_F(ParamWizardFormTest, TheEditorOfType900RunsTheDialog) {
  // Remembers whether the factory was created here, so that the end of the test finalizes only
  // what it set up itself.
  const bool made = !EditorFactory;
  if (made) InitializeEditable();
  InitializeParamWizardForm();
  int index = -1;
  TKvEditorClass editor = EditorFactory->GetEditor(etParameterWizard, index);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->ClassName(), QStringLiteral("TParameterWizardEditor"));
  TParamWizardData data(QStringLiteral("A: Integer"), lanPascal);
  bool ok = false;
  EXPECT_TRUE(RunModal([&] { ok = data.Edit(); },
                       [](QWidget* Dialog) {
                         auto* form = dynamic_cast<TKvParamWizardForm*>(Dialog);
                         ASSERT_NE(form, nullptr);
                         // The added row gets the default name and the type Integer, which is why
                         // the result joins it to A as "A, NewParam: Integer".
                         form->ParamWizard()->AddAction()->Execute();
                         form->OKBtn()->click();
                       }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.Params, QStringLiteral("A, NewParam: Integer"));
  TParamWizardData* none = nullptr;
  EXPECT_THROW(TParameterWizardEditor editor(none), EInvalidCast);
  // Removes the registration, so the lookup returns null. This has to come before
  // FinalizeEditable, as the lookup still uses the factory.
  FinalizeParamWizardForm();
  EXPECT_EQ(EditorFactory->GetEditor(etParameterWizard, index), nullptr);
  if (made) FinalizeEditable();
}

// --- the commands in the text host with the real dialog ---------------------------------------

class ParamWizardGolden : public PascalTypeLookupTest {
protected:
  // The histories outlive a single test, so they are cleared on both sides: names recorded
  // elsewhere cannot influence these runs, nor the other way round.
  void SetUp() override {
    PascalTypeLookupTest::SetUp();
    ClearParamWizardHistories();
  }
  void TearDown() override {
    ClearParamWizardHistories();
    PascalTypeLookupTest::TearDown();
  }
  TJarnexImagesDM Images;
};

TEST_F(ParamWizardGolden, AddParameterOpensTheDialogWithTheDetectedTypeAndWritesTheChosenModifier) {
  QStringList rowsShown;
  TGoldenCase golden;
  golden.Name = QStringLiteral("add");
  golden.RealEditor = EditorClassOf<TParameterWizardEditor>();
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = dynamic_cast<TKvParamWizardForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      TKvParamWizardFrame* wizard = form->ParamWizard();
      rowsShown = Rows(*wizard);
      const int constIndex = wizard->ModifierCombo()->findText(QStringLiteral("const"));
      wizard->ModifierCombo()->setCurrentIndex(constIndex);
      // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
      // signal is sent by hand to make the wizard take over the modifier.
      Q_EMIT wizard->ModifierCombo()->activated(constIndex);
      form->OKBtn()->click();
    });
  };
  golden.Command = [this](TTextModuleLink& Link) {
    // Places the cursor within Title, the identifier from which the new row takes its name and its
    // type string.
    CursorAt(QStringLiteral("Title := 'Items'"), 1);
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).AddParameter();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/param_wizard.pas"), golden));
  EXPECT_EQ(rowsShown, (QStringList{"Items: TStrings", "Title: string"})) << "a new last row of the detected type";
  EXPECT_TRUE(TEditorScripts::Runs().empty()) << "the scripted editor did not run";
}

TEST_F(ParamWizardGolden, ParameterWizardRenamesTheParameterInTheRoutinesCode) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("rename");
  golden.RealEditor = EditorClassOf<TParameterWizardEditor>();
  golden.RunCommand = [&](const std::function<void()>& Command) {
    RunModal(Command, [&](QWidget* Dialog) {
      auto* form = dynamic_cast<TKvParamWizardForm*>(Dialog);
      ASSERT_NE(form, nullptr);
      // The command itself must have selected the parameter under the cursor; the typing below
      // renames whichever row is current.
      EXPECT_EQ(form->ParamWizard()->ParamName(), QStringLiteral("Items"));
      TParamDropDownEdit* edit = form->ParamWizard()->ParamDropDownEdit();
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QStringLiteral("List"));
      edit->CloseUp();
      form->OKBtn()->click();
    });
  };
  golden.Command = [this](TTextModuleLink& Link) {
    // "Result := " is ten characters long, so offset 10 reaches the start of Items.
    CursorAt(QStringLiteral("Result := Items"), 10);
    dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).RenameParamAtCurLine();
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("locals/param_wizard.pas"), golden));
}

}  // namespace
}  // namespace kyx::test
