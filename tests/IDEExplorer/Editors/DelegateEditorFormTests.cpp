// The "Edit Delegate" dialog: the method kind follows the return type and back, an item of
// kind mkMethod keeps its kind, the kind list by language mode with a loaded method reference
// always kept, the refusal of a void function, what OK writes, the "Parameters" state, the
// documentation macros and the screenshot.
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"

#include "Controls/TypeSelFrm.h"
#include "EntityDialogTestSupport.h"
#include "Engine/MemberItems.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kyx::test {
namespace {

// Each test builds a TDelegateItem in memory, opens it in the real dialog through Edit, works the
// frame's controls in a callback and then inspects the item. Checks inside the callback see the
// live state of the frame; checks after Edit see what OK wrote or what a cancelled dialog left
// alone. The callbacks end by closing the dialog, with PressOk or the cancel button. The macro
// test goes without Edit and attaches its item to the shared form instance directly.
class DelegateEditorTest : public EntityDialogTest {
protected:
  // Result is stored as the item's data name and is left empty for a procedure. The caller owns
  // the item and must keep it alive while the dialog works on it, since the editor gets only a
  // plain pointer.
  static std::unique_ptr<TDelegateItem> NewDelegate(const QString& Name, TMethodKind Kind, const QString& Result,
                                                    const QString& Params, TCodeItemKind DelegateKind = ckDelegate) {
    auto item = std::make_unique<TDelegateItem>();
    item->SetName(Name);
    item->SetMethodKind(Kind);
    item->SetDataName(Result);
    item->SetParameters(Params);
    item->SetDelegateKind(DelegateKind);
    return item;
  }

  // Edits Item in the dialog; Drive works it.
  bool Edit(TDelegateItem& Item, const std::function<void(TDelegateEditorForm*, TDelegateEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    // Written from inside the first lambda, through the reference capture, once Execute returns.
    // It stays false if Execute is never reached.
    bool result = false;
    // Two outcomes are kept apart: this expectation is about the dialog having run at all, while
    // the returned value tells whether it was accepted. A cancelled dialog is therefore a good run
    // with a false result.
    EXPECT_TRUE(RunDialog<TDelegateEditorForm>(
        [&] {
          TDelegateEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TDelegateEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  // Collects the texts in combo order, so a comparison with an expected list checks order and
  // wording as well as content.
  static QStringList KindTexts(TDelegateEditorFrame* Frame) {
    QStringList texts;
    for (int i = 0; i < Frame->DelegateKindCombo()->count(); ++i) texts << Frame->DelegateKindCombo()->itemText(i);
    return texts;
  }
};

// The steps build on each other: every edit starts from the type and kind the one before left
// behind. The last state, a Boolean function with stdcall, is what OK has to write.
TEST_F(DelegateEditorTest, TheMethodKindFollowsTheReturnTypeAndBack) {
  auto item = NewDelegate(QStringLiteral("TOnRun"), mkProcedure, QString(), QStringLiteral("Sender: TObject"));
  const bool accepted = Edit(*item, [](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit Delegate"));
    EXPECT_EQ(Form->TabCaption(0), QStringLiteral("Delegate"));
    EXPECT_TRUE(Frame->ProcedureButton()->isChecked());
    EXPECT_FALSE(Frame->TypeSelector()->WizardVisible());
    // "f&unction" on an empty type fills in Integer.
    Frame->FunctionButton()->click();
    EXPECT_EQ(Frame->DataName(), QStringLiteral("Integer"));
    EXPECT_TRUE(Frame->FunctionButton()->isChecked());
    EXPECT_FALSE(Frame->ProcedureButton()->isChecked());
    // "p&rocedure" empties it.
    Frame->ProcedureButton()->click();
    EXPECT_EQ(Frame->DataName(), QString());
    EXPECT_EQ(Frame->MethodKind(), mkProcedure);
    // Typing a type makes a function; typing void empties the type and makes a procedure.
    Frame->TypeSelector()->setText(QStringLiteral("string"));
    EXPECT_EQ(Frame->MethodKind(), mkFunction);
    EXPECT_TRUE(Frame->FunctionButton()->isChecked());
    Frame->TypeSelector()->setText(QStringLiteral("void"));
    EXPECT_EQ(Frame->DataName(), QString());
    EXPECT_EQ(Frame->MethodKind(), mkProcedure);
    EXPECT_TRUE(Frame->ProcedureButton()->isChecked());
    // A function with stdcall.
    Frame->TypeSelector()->setText(QStringLiteral("Boolean"));
    // findText gives -1 for a missing text, which would clear the selection, so the ccStdCall
    // check after the dialog also depends on the entry being in the list.
    Frame->CallConventionSelector()->setCurrentIndex(Frame->CallConventionSelector()->findText(QStringLiteral("stdcall")));
    PressOk(Form);
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(item->MethodKind(), mkFunction);
  EXPECT_EQ(item->DataName(), QStringLiteral("Boolean"));
  EXPECT_EQ(item->CallConvention(), ccStdCall);
  // Parameters and delegate kind were not touched in the dialog, so these two checks show that OK
  // carries loaded values through unchanged.
  EXPECT_EQ(item->Parameters(), QStringLiteral("Sender: TObject"));
  EXPECT_EQ(item->DelegateKind(), ckDelegate);
}

TEST_F(DelegateEditorTest, AMethodKindItemKeepsItsKind) {
  auto item = NewDelegate(QStringLiteral("TOnRun"), mkMethod, QStringLiteral("Integer"), QString());
  EXPECT_TRUE(Edit(*item, [](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
    EXPECT_FALSE(Frame->ProcedureButton()->isChecked());
    EXPECT_FALSE(Frame->FunctionButton()->isChecked());
    // For the other kinds an empty type would give mkProcedure and the name typed next mkFunction.
    // Here neither edit may move the kind.
    Frame->TypeSelector()->setText(QString());
    EXPECT_EQ(Frame->MethodKind(), mkMethod);
    // This type is still in the field when OK is pressed, yet the item ends with an empty data
    // name, because mkMethod is not mkFunction.
    Frame->TypeSelector()->setText(QStringLiteral("string"));
    EXPECT_EQ(Frame->MethodKind(), mkMethod);
    PressOk(Form);
  }));
  EXPECT_EQ(item->MethodKind(), mkMethod);
  // Only a function keeps a result type.
  EXPECT_EQ(item->DataName(), QString());
}

TEST_F(DelegateEditorTest, TheKindListFollowsTheLanguageModeAndKeepsTheLoadedKind) {
  // One row is one run of the dialog: Mode and Loaded are the input, Offered is the expected combo
  // list and Written the kind expected in the item after OK.
  struct TCase {
    TDelphiLanguageMode Mode;
    TCodeItemKind Loaded;
    QStringList Offered;
    // The kind chosen before OK (none: as loaded).
    std::optional<TCodeItemKind> Choose;
    TCodeItemKind Written;
  };
  const QStringList all{"Delegate (method pointer)", "Plain function pointer", "Method reference"};
  const QStringList two{"Delegate (method pointer)", "Plain function pointer"};
  const TCase cases[] = {
      {dlmDelphi12Win32, ckDelegate, all, ckMethodReference, ckMethodReference},
      {dlmDelphi12Win32, ckFunctionPointer, all, std::nullopt, ckFunctionPointer},
      {dlmDelphi7Win32, ckDelegate, two, ckFunctionPointer, ckFunctionPointer},
      // The mend: a method reference read in an older mode is offered and kept.
      {dlmDelphi7Win32, ckMethodReference, all, std::nullopt, ckMethodReference},
  };
  for (const TCase& tc : cases) {
    // Packs both inputs into one number for the failure message: a mode with ordinal 3 and a kind
    // with ordinal 12 would show as 312.
    SCOPED_TRACE(int(tc.Mode) * 100 + int(tc.Loaded));
    // The mode is global state rather than a property of the item, so it has to be stored before
    // Edit opens the dialog.
    DelphiLanguageMode.store(tc.Mode);
    auto item = NewDelegate(QStringLiteral("TRun"), mkProcedure, QString(), QString(), tc.Loaded);
    EXPECT_TRUE(Edit(*item, [&](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
      EXPECT_EQ(KindTexts(Frame), tc.Offered);
      EXPECT_EQ(Frame->DelegateKind(), tc.Loaded);
      // Without a choice the loaded kind must survive OK. The last row loads ckMethodReference,
      // finds all three texts on offer and gets ckMethodReference back.
      if (tc.Choose) Frame->SetDelegateKind(*tc.Choose);
      PressOk(Form);
    }));
    EXPECT_EQ(item->DelegateKind(), tc.Written);
  }
}

TEST_F(DelegateEditorTest, AVoidFunctionIsRefusedAndTheDialogStaysOpen) {
  auto item = NewDelegate(QStringLiteral("TOnRun"), mkFunction, QStringLiteral("Integer"), QString());
  EXPECT_FALSE(Edit(*item, [this](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
    // Blanks as the type of a function: trimming does not turn it into a procedure.
    Frame->TypeSelector()->setText(QStringLiteral("  "));
    // An empty type would have switched to mkProcedure. Two blanks do not, so OK meets a function
    // whose type has no visible text, which is the case the error is for.
    EXPECT_EQ(Frame->MethodKind(), mkFunction);
    Frame->EventNameEdit()->setText(QStringLiteral("  TOnWalk "));
    PressOk(Form);
    // The refused OK leaves the form open, so the Cancel click below is what ends the dialog and
    // makes Edit return false.
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Errors(), QStringList{"Functions cannot be void"});
    EXPECT_EQ(Frame->EventName(), QStringLiteral("TOnWalk")) << "the name is trimmed";
    Form->CancelBtn()->click();
  }));
  // The name was edited too, but a refused OK followed by Cancel writes nothing: all three loaded
  // values must still be there.
  EXPECT_EQ(item->Name(), QStringLiteral("TOnRun"));
  EXPECT_EQ(item->DataName(), QStringLiteral("Integer"));
  EXPECT_EQ(item->MethodKind(), mkFunction);
}

TEST_F(DelegateEditorTest, AnInvalidNameOrACancelledParameterQuestionKeepsTheDialogOpen) {
  struct TCase {
    const char* Name;
    const char* Params;
    // The error shown (none: a silent refusal after the cancelled question).
    const char* Error;
  };
  // The first row fails on the name, which starts with a digit. The second has a valid name, but
  // its parameter list ends in a semicolon, which brings up the question.
  const TCase cases[] = {
      {"1Run", "", "\"1Run\" is not a valid identifier"},
      {"TRun", "A: Integer;", nullptr},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Name);
    auto item = NewDelegate(QStringLiteral("TOnRun"), mkProcedure, QString(), QString());
    // The answer must be registered before the dialog opens, because the question comes up while
    // PressOk is still running.
    if (!tc.Error) Answerer().Answer(QStringLiteral("Remove illegal final"), mrCancel);
    // Errors pile up over the loop. The first row adds one, so the second starts with before = 1
    // and mid(1) must be empty for a silent refusal.
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*item, [&](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
      // With the wizard hidden, the parameters are entered as raw text in the combo's line edit,
      // so the trailing semicolon reaches the check as typed.
      Frame->ParamWizard()->SetShowWizard(false);
      Frame->EventNameEdit()->setText(QString::fromLatin1(tc.Name));
      Frame->ParamWizard()->ParametersEdit()->lineEdit()->setText(QString::fromLatin1(tc.Params));
      PressOk(Form);
      EXPECT_TRUE(Form->isVisible());
      EXPECT_EQ(Errors().mid(before), tc.Error ? QStringList{QString::fromLatin1(tc.Error)} : QStringList());
      Form->CancelBtn()->click();
    }));
    EXPECT_EQ(item->Name(), QStringLiteral("TOnRun"));
    EXPECT_EQ(item->Parameters(), QString());
  }
}

TEST_F(DelegateEditorTest, TheParameterWizardStateIsKeptAsMinusOneOrZero) {
  auto item = NewDelegate(QStringLiteral("TOnRun"), mkProcedure, QString(), QStringLiteral("A: Integer"));
  // A first run without stored state shows the wizard.
  EXPECT_FALSE(Edit(*item, [](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
    EXPECT_TRUE(Frame->ParamWizard()->ShowWizard());
    Frame->ParamWizard()->SetShowWizard(false);
    // The dialog is cancelled on purpose: the wizard state has to be stored even when the item is
    // not.
    Form->CancelBtn()->click();
  }));
  // The same pointer is read again after the second run, so the stored state must be updated in
  // place and not replaced by a new object.
  TFormState* state = FormStateStore().FindState(QStringLiteral("TDelegateEditorForm"));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->CustomState(), QStringLiteral("Parameters=0"));
  EXPECT_FALSE(Edit(*item, [](TDelegateEditorForm* Form, TDelegateEditorFrame* Frame) {
    EXPECT_FALSE(Frame->ParamWizard()->ShowWizard());
    Frame->ParamWizard()->SetShowWizard(true);
    Form->CancelBtn()->click();
  }));
  EXPECT_EQ(state->CustomState(), QStringLiteral("Parameters=-1"));
  // Reading: an unreadable value or none means shown.
  TDelegateEditorFrame* frame = TDelegateEditor::Instance()->Frame();
  // "Parameters=0" comes first and hides the wizard, so the unreadable value after it has to bring
  // the wizard back rather than leave it as it was. "Other=0" shows that a zero under another key
  // does not count.
  for (const char* text : {"Parameters=0", "Parameters=maybe", "", "Other=0", "Parameters=-1"}) {
    SCOPED_TRACE(text);
    frame->SetCustomFormState(QString::fromLatin1(text));
    // The QByteArray makes this a comparison of contents; two plain char pointers would be
    // compared by address. Only the first text expects a hidden wizard.
    EXPECT_EQ(frame->ParamWizard()->ShowWizard(), QByteArray(text) != "Parameters=0");
  }
}

TEST_F(DelegateEditorTest, TheDocumentationMacros) {
  auto item = NewDelegate(QStringLiteral("TOnRun"), mkFunction, QStringLiteral("Boolean"), QStringLiteral("A: Integer"));
  TDelegateEditorForm* form = TDelegateEditor::Instance();
  // Attaches the item without running the dialog. The form is a shared instance and the item dies
  // with this test, so the pointer is taken back at the end with SetDelegate(nullptr).
  form->SetDelegate(item.get());
  TDelegateEditorFrame* frame = form->Frame();
  struct TCase {
    const char* Macro;
    const char* Value;
  };
  // The mixed spellings, such as TYPENAME and MemberName, show that letter case does not matter. A
  // delegate has no class or module name here, yet both macros count as known and give an empty
  // text.
  const TCase cases[] = {{"classname", ""},           {"MemberName", "TOnRun"}, {"parameters", "A: Integer"},
                         {"TYPENAME", "Boolean"},     {"visibility", "public"}, {"modulename", ""}};
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Macro);
    // Starts as a question mark so that an empty result proves the macro wrote the value, instead
    // of leaving it untouched.
    QString value = QStringLiteral("?");
    EXPECT_TRUE(frame->ResolveDocMacro(QString::fromLatin1(tc.Macro), value));
    EXPECT_EQ(value, QString::fromLatin1(tc.Value));
  }
  QString value;
  // An unknown macro is told apart by the false return, not by an empty value, since known macros
  // may be empty too.
  EXPECT_FALSE(frame->ResolveDocMacro(QStringLiteral("author"), value));
  form->SetDelegate(nullptr);
}

TEST_F(DelegateEditorTest, Screenshot) {
  auto item = NewDelegate(QStringLiteral("TCompare"), mkFunction, QStringLiteral("Integer"),
                          QStringLiteral("const Left, Right: string"));
  item->SetCallConvention(ccStdCall);
  // Nothing is edited before OK, so this also shows that a complete function is accepted as
  // loaded. The last argument names the picture.
  EXPECT_TRUE(Edit(
      *item, [](TDelegateEditorForm* Form, TDelegateEditorFrame*) { PressOk(Form); },
      QStringLiteral("TDelegateEditorForm-function")));
}

}  // namespace
}  // namespace kyx::test
