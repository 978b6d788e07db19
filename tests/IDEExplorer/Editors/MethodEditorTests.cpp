// The "Edit Method" dialog over method working copies: what each control does to the others
// while loading and on a click, the checks of OK, what OK writes back, the documentation
// macros and the dialog's presets.
#include "IDEExplorer/Editors/Kyx.MethodEditor.Form.h"

#include "Controls/KindBtns.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EventInfos.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/DelphiOperators.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/Editors/DlgPresetStores.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.Parameter.Frame.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Dictionaries.h"
#include "World/Kyx.Exceptions.h"
#include "support/ExceptionMessages.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace methodeditortests {

// Loads method working copies into one cached dialog and checks how its controls, its validation
// and its write-back behave. Most tests make a copy with NewMethod, show it with Load, work the
// controls and then call Accept or Refusal, the two ends of pressing OK. The page is reused, so
// what an earlier Load or click left behind is part of several tests. This small unit supplies the
// parents: the class TFoo, the record TRec for operators and the interface IRunner. Its method
// Twice is there to clash with a new method's name.
const QStringList MethodUnit{
    QStringLiteral("unit methods;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TFoo = class"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Alpha;"),
    QStringLiteral("    function Twice(A: Integer): Integer;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TRec = record"),
    QStringLiteral("    X: Integer;"),
    QStringLiteral("  end;"),
    QStringLiteral("  IRunner = interface"),
    QStringLiteral("    procedure Stop;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TFoo.Alpha;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("function TFoo.Twice(A: Integer): Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

class MethodEditorTest : public PascalEditorTest {
protected:
  // The unit is linked before the lookups, as TFoo and TRec are items of the parsed unit. A failed
  // assertion here keeps the test body from running with null parents.
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeEntityEditors();
    LinkText(MethodUnit, QStringLiteral("methods.pas"));
    Foo = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFoo")));
    ASSERT_NE(Foo, nullptr);
    Rec = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TRec")));
    ASSERT_NE(Rec, nullptr);
  }
  void TearDown() override {
    // The form is cached while the working copies belong to the test bodies, so the form has to
    // drop its item before the editors are finalized. Form is null in tests that never opened the
    // dialog.
    if (Form) Form->SetCodeItem(nullptr);
    FinalizeEntityEditors();
    PascalEditorTest::TearDown();
  }

  // A new method of TFoo, as Add Method prepares it.
  std::unique_ptr<TMethodInfoItem> NewMethod(const QString& Name = QStringLiteral("Beta"),
                                             TMethodEditMode Mode = memAddMethod, TCodeItem* Parent = nullptr) {
    // Without a Parent the method goes to TFoo. It starts public, sorted and with the default
    // body, so tests need to set only what they are about. The caller owns the copy and must keep
    // it alive while the form shows it.
    auto method = std::make_unique<TMethodInfoItem>(Mode, mimSorted);
    method->SetParentRef(Parent ? Parent : Foo);
    method->SetName(Name);
    method->SetVisibility(scPublic);
    method->SetImplementationSnippet(QStringLiteral("Default method body"));
    return method;
  }
  // Loads the method into the cached dialog.
  TMethodEditorFrame* Load(TMethodInfoItem* Method) {
    // A further Load puts the next method into the same form, so state of the method before is
    // still there when loading starts.
    Form = TEditorInstance<TMethodEditorForm>::GetInstance();
    Form->SetCodeItem(Method);
    return Form->MethodFrame();
  }
  // OK's checks and the writing back, as the dialog runs them.
  static void Accept(TMethodEditorFrame* Frame) {
    // Validate reports a refusal by throwing, so ApplySettings is not reached and the working copy
    // stays as it was.
    Frame->Validate();
    Frame->ApplySettings();
  }
  static QString Refusal(TMethodEditorFrame* Frame) {
    // Runs the checks alone and returns the text of the exception, so nothing is written back.
    return MessageOf<EKvToolsException>([Frame] { Frame->Validate(); });
  }
  static int OperatorIndex(const QString& Name) {
    // The index found here is the one the operator menu and OperatorPresetClick use. An unknown
    // name fails the test but returns 0, so the caller can go on without indexing outside the
    // table.
    for (int i = 0; i < DelphiOperatorCount; ++i)
      if (DelphiOperatorDefinitions()[i].Name == Name) return i;
    ADD_FAILURE() << "no operator " << Name.toStdString();
    return 0;
  }

  // Foo and Rec point into the linked unit and are not owned by the fixture.
  TClassItem* Foo = nullptr;
  TClassItem* Rec = nullptr;
  // Set by Load, or by a test that opens the dialog itself, and needed by TearDown to release the
  // item.
  TMethodEditorForm* Form = nullptr;
};

// --- kinds and their defaults -------------------------------------------------------------------

TEST_F(MethodEditorTest, ConstructorAndDestructorOfANewMethodTakeTheirNamesAndBindings) {
  auto method = NewMethod();
  // Starting from private makes the later public visibility the work of the click and not a
  // leftover of NewMethod.
  method->SetVisibility(scPrivate);
  method->SetParameters(QStringLiteral("A: Integer"));
  TMethodEditorFrame* page = Load(method.get());
  page->ConstructorRadio()->click();
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Create"));
  EXPECT_EQ(page->Visibility(), scPublic);
  EXPECT_EQ(page->Parameters(), QStringLiteral("A: Integer")) << "a constructor keeps its parameters";
  // The destructor click follows the constructor click on the same page, so it has to replace the
  // name "Create", clear the parameters and choose the override binding.
  page->DestructorRadio()->click();
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Destroy"));
  EXPECT_EQ(page->Parameters(), QString());
  EXPECT_TRUE(page->BindOverride()->isChecked());
  // Up to here only the controls have changed; Accept carries their values into the method.
  Accept(page);
  EXPECT_EQ(method->Name(), QStringLiteral("Destroy"));
  EXPECT_EQ(method->MethodKind(), mkDestructor);
  EXPECT_EQ(method->BindingKind(), bkOverride);
  EXPECT_EQ(method->Visibility(), scPublic);
}

TEST_F(MethodEditorTest, ALoadedConstructorOrDestructorKeepsItsOwnValues) {
  struct TCase {
    TMethodKind Kind;
    const char* Name;
    const char* Parameters;
    TVisibility Visibility;
  };
  // Names, parameters and visibilities are chosen to differ from what a click on the kind would
  // propose, such as "Make" instead of "Create".
  for (const TCase& c : {TCase{mkConstructor, "Make", "AOwner: TObject", scProtected},
                         TCase{mkDestructor, "Finish", "", scPrivate}}) {
    SCOPED_TRACE(c.Name);
    // The page shows a function first, so loading changes the kind.
    auto before = NewMethod(QStringLiteral("Other"));
    before->SetMethodKind(mkFunction);
    before->SetDataName(QStringLiteral("Integer"));
    Load(before.get());
    // Edit mode stands for a method that already exists, whose values must survive the change of
    // kind during loading.
    auto method = NewMethod(QString::fromLatin1(c.Name), memEditMethod);
    method->SetMethodKind(c.Kind);
    method->SetParameters(QString::fromLatin1(c.Parameters));
    method->SetVisibility(c.Visibility);
    TMethodEditorFrame* page = Load(method.get());
    EXPECT_EQ(page->GetMethodName(), QString::fromLatin1(c.Name));
    EXPECT_EQ(page->Parameters(), QString::fromLatin1(c.Parameters));
    EXPECT_EQ(page->Visibility(), c.Visibility);
    EXPECT_EQ(page->MethodKind(), c.Kind);
    // A click on the destructor radio would have checked override; loading has to leave the
    // method's own static binding.
    EXPECT_TRUE(page->BindStatic()->isChecked());
  }
}

TEST_F(MethodEditorTest, LoadedMethodsKeepTheirOwnValuesWhateverTheHandlersDo) {
  struct TCase {
    const char* Name;
    std::function<void(TMethodInfoItem&)> Setup;
    std::function<void(TMethodEditorFrame*)> Check;
  };
  // Setup describes the method and Check what the page must show for it. Setup is applied twice,
  // once to the loaded copy and once to a fresh item that serves as the expected result.
  const TCase cases[] = {
      {"message handler",
       [](TMethodInfoItem& M) {
         M.SetBindingKind(bkMessage);
         M.SetDataName(QStringLiteral("WM_SIZE"));
         M.SetParameters(QStringLiteral("var Msg: TWMSize"));
         M.SetVisibility(scPrivate);
       },
       [](TMethodEditorFrame* P) {
         EXPECT_TRUE(P->BindMessage()->isChecked());
         EXPECT_EQ(P->MsgIdentifier()->text(), QStringLiteral("WM_SIZE"));
         EXPECT_EQ(P->Parameters(), QStringLiteral("var Msg: TWMSize"));
         EXPECT_EQ(P->Visibility(), scPrivate);
         EXPECT_TRUE(P->ProcedureRadio()->isChecked());
       }},
      {"function",
       [](TMethodInfoItem& M) {
         M.SetMethodKind(mkFunction);
         M.SetDataName(QStringLiteral("TStrings"));
         M.SetParameters(QStringLiteral("const S: string"));
       },
       [](TMethodEditorFrame* P) {
         EXPECT_TRUE(P->FunctionRadio()->isChecked());
         EXPECT_EQ(P->DataName(), QStringLiteral("TStrings"));
         EXPECT_EQ(P->Parameters(), QStringLiteral("const S: string"));
       }},
      {"abstract virtual",
       [](TMethodInfoItem& M) {
         M.SetBindingKind(bkVirtual);
         M.SetIsAbstract(true);
         M.SetVisibility(scProtected);
       },
       [](TMethodEditorFrame* P) {
         EXPECT_TRUE(P->BindVirtual()->isChecked());
         EXPECT_TRUE(P->IsAbstract());
         EXPECT_EQ(P->Visibility(), scProtected);
         EXPECT_FALSE(P->ImplementationCombo()->isEnabled()) << "no body";
       }},
  };
  // Each one after a run that showed something else: a message handler, then a function.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto before = NewMethod(QStringLiteral("WMPaint"));
    TMethodEditorFrame* page = Load(before.get());
    // Leaves the page in its message state, with other defaults and disabled kinds, so the next
    // load has to undo all of that.
    page->BindMessage()->click();
    auto method = NewMethod(QStringLiteral("Loaded"), memEditMethod);
    c.Setup(*method);
    page = Load(method.get());
    c.Check(page);
    Accept(page);
    // This item never passes through the dialog. If loading and accepting change nothing, the
    // method still equals it.
    TMethodInfoItem expected(memEditMethod, mimSorted);
    expected.SetParentRef(Foo);
    // The same starting visibility as in NewMethod, since the function case does not set one.
    expected.SetVisibility(scPublic);
    c.Setup(expected);
    EXPECT_EQ(method->DataName(), expected.DataName());
    EXPECT_EQ(method->Parameters(), expected.Parameters());
    EXPECT_EQ(method->Visibility(), expected.Visibility());
    EXPECT_EQ(method->BindingKind(), expected.BindingKind());
    EXPECT_EQ(method->IsAbstract(), expected.IsAbstract());
  }
}

TEST_F(MethodEditorTest, AClassConstructorKeepsItsVisibilityWhateverTheRunBefore) {
  // A run that leaves "Class Method" unchecked.
  auto plain = NewMethod(QStringLiteral("Plain"));
  TMethodEditorFrame* page = Load(plain.get());
  EXPECT_FALSE(page->ClassMethodBox()->isChecked());
  // Constructor and destructor are handled alike. Loading either one checks the "Class Method"
  // box, which a user's click would answer by making the method strict private.
  for (TMethodKind kind : {mkConstructor, mkDestructor}) {
    auto method = NewMethod(QStringLiteral("ClassInit"), memEditMethod);
    method->SetMethodKind(kind);
    method->SetIsClassMethod(true);
    method->SetVisibility(scPublic);
    page = Load(method.get());
    EXPECT_TRUE(page->ClassMethodBox()->isChecked());
    EXPECT_EQ(page->Visibility(), scPublic) << "loaded, not strict private";
    Accept(page);
    // The value has to hold after the write-back too, not just on the page.
    EXPECT_EQ(method->Visibility(), scPublic);
    EXPECT_TRUE(method->IsClassMethod());
    // And the next one with the box still unchecked.
    Load(plain.get());
  }
}

TEST_F(MethodEditorTest, TheTypeMakesProcedureOrFunction) {
  auto method = NewMethod();
  TMethodEditorFrame* page = Load(method.get());
  ASSERT_TRUE(page->ProcedureRadio()->isChecked());
  // Changing the text is enough to switch the kind: a type makes a function, and an empty type
  // makes a procedure again.
  page->TypeSelector()->setText(QStringLiteral("Integer"));
  EXPECT_TRUE(page->FunctionRadio()->isChecked());
  page->TypeSelector()->setText(QString());
  EXPECT_TRUE(page->ProcedureRadio()->isChecked());
  // Here the kind comes first and the type follows, as a function needs one.
  page->FunctionRadio()->click();
  EXPECT_EQ(page->DataName(), QStringLiteral("Integer")) << "a function without type gets Integer";
  // The word void counts as no type at all, so the box is emptied and the kind falls back to
  // procedure.
  page->TypeSelector()->setText(QStringLiteral("void"));
  EXPECT_EQ(page->DataName(), QString());
  EXPECT_TRUE(page->ProcedureRadio()->isChecked());
  // Back to a function by the type alone, so that Accept has both kind and type to store.
  page->TypeSelector()->setText(QStringLiteral("string"));
  Accept(page);
  EXPECT_EQ(method->MethodKind(), mkFunction);
  EXPECT_EQ(method->DataName(), QStringLiteral("string"));
}

TEST_F(MethodEditorTest, AMessageHandlerProposesItsIdentifierAndStoresIt) {
  // The identifier is derived from this name: WMPaint becomes WM_PAINT.
  auto method = NewMethod(QStringLiteral("WMPaint"));
  TMethodEditorFrame* page = Load(method.get());
  page->BindMessage()->click();
  // A message handler has to be a procedure, so the kinds cannot be changed while the binding is
  // chosen.
  for (QRadioButton* kind : {page->ConstructorRadio(), page->DestructorRadio(), page->OperatorRadio(),
                             page->ProcedureRadio(), page->FunctionRadio()})
    EXPECT_FALSE(kind->isEnabled()) << kind->objectName().toStdString();
  EXPECT_EQ(page->TypeLabel()->text(), QStringLiteral("Message &Identifier"));
  // The label's shortcut must lead to the field that is in view, so the buddy changes along with
  // the caption.
  EXPECT_EQ(page->TypeLabel()->buddy(), page->MsgIdentifier());
  // isHidden tells whether a control was hidden itself. isVisible would be false for every control
  // here, as the form is not shown yet.
  EXPECT_FALSE(page->MsgIdentifier()->isHidden());
  EXPECT_TRUE(page->TypeSelector()->isHidden());
  EXPECT_EQ(page->Parameters(), QStringLiteral("var Message: TMessage"));
  // NewMethod made it public, so protected is the choice of the message binding.
  EXPECT_EQ(page->Visibility(), scProtected);
  EXPECT_EQ(page->MsgIdentifier()->text(), QStringLiteral("WM_PAINT"));
  QString typeName;
  // The macro is known, so the call succeeds, but its value is empty although DataName is about to
  // hold the identifier.
  EXPECT_TRUE(page->ResolveDocMacro(QStringLiteral("TypeName"), typeName));
  EXPECT_EQ(typeName, QString()) << "no type for a message handler";
  Form->show();
  SaveScreenshot(Form, QStringLiteral("TMethodEditorForm-message"));
  Form->hide();
  Accept(page);
  EXPECT_EQ(method->DataName(), QStringLiteral("WM_PAINT"));
  EXPECT_EQ(method->BindingKind(), bkMessage);
  EXPECT_EQ(method->MethodKind(), mkProcedure);
  EXPECT_EQ(method->Visibility(), scProtected);
  // Back to another binding: the type label gets its caption back.
  page->BindVirtual()->click();
  // Choosing another binding has to undo what the message binding did to the label and to the kind
  // buttons.
  EXPECT_EQ(page->TypeLabel()->text(), QStringLiteral("&Type"));
  EXPECT_TRUE(page->ProcedureRadio()->isEnabled());
}

TEST_F(MethodEditorTest, AClassConstructorHasNoParametersAndAStaticBinding) {
  auto method = NewMethod();
  TMethodEditorFrame* page = Load(method.get());
  page->SetParameters(QStringLiteral("A: Integer"));
  page->ConstructorRadio()->click();
  // Virtual is chosen before the class box, so the click on the box has to put the binding back to
  // static, besides clearing the parameters and the visibility.
  page->BindVirtual()->click();
  page->ClassMethodBox()->click();
  EXPECT_EQ(page->Parameters(), QString());
  EXPECT_TRUE(page->BindStatic()->isChecked());
  EXPECT_EQ(page->Visibility(), scStrictPrivate);
  // Parameters set after the box was checked are not cleared again; Validate is what stops them.
  page->SetParameters(QStringLiteral("A: Integer"));
  EXPECT_EQ(Refusal(page), QStringLiteral("Class Constructors cannot have parameters"));
}

TEST_F(MethodEditorTest, OKRefusesWhatTheLanguageDoesNotAllow) {
  struct TCase {
    const char* Expected;
    std::function<void(TMethodEditorFrame*)> Drive;
  };
  // Each Drive brings the page into a state that its handlers would mostly prevent, so that the
  // check in Validate itself is reached.
  const TCase cases[] = {
      {"Class Constructors must be non-virtual",
       [](TMethodEditorFrame* P) {
         P->ConstructorRadio()->click();
         P->ClassMethodBox()->click();
         // The order is the reverse of the test above: with virtual clicked after the class box,
         // no later handler corrects it and Validate has to refuse.
         P->BindVirtual()->click();
       }},
      {"Class Destructors cannot have parameters",
       [](TMethodEditorFrame* P) {
         P->DestructorRadio()->click();
         P->ClassMethodBox()->click();
         P->SetParameters(QStringLiteral("A: Integer"));
       }},
      // The message binding unchecks "Class Method": only a page that skipped the handler
      // reaches the check.
      {"Class Destructors cannot be a message handler",
       [](TMethodEditorFrame* P) {
         P->DestructorRadio()->click();
         P->ClassMethodBox()->click();
         const QSignalBlocker blocker(P->BindMessage());
         P->BindMessage()->setChecked(true);
       }},
      {"Functions cannot be void",
       [](TMethodEditorFrame* P) {
         P->FunctionRadio()->click();
         // Clearing the type would normally switch the kind back to procedure. With the signals
         // blocked the page stays a function without a type.
         const QSignalBlocker blocker(P->TypeSelector());
         P->TypeSelector()->clear();
       }},
      {"\"1st\" is not a valid identifier", [](TMethodEditorFrame* P) { P->SetMethodName(QStringLiteral("1st")); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    // A fresh method for each case, so one refused state is not carried into the next.
    auto method = NewMethod();
    TMethodEditorFrame* page = Load(method.get());
    c.Drive(page);
    EXPECT_EQ(Refusal(page), QString::fromUtf8(c.Expected));
  }
}

// --- operators --------------------------------------------------------------------------------

TEST_F(MethodEditorTest, AnOperatorFromTheMenuFillsWhatIsEmpty) {
  // The parent is the record, as the test needs a type that offers operators.
  auto method = NewMethod(QStringLiteral("Beta"), memAddMethod, Rec);
  TMethodEditorFrame* page = Load(method.get());
  const TDelphiOperatorData& add = DelphiOperatorDefinitions()[OperatorIndex(QStringLiteral("Add"))];
  // This is the slot the menu entries lead to, called with the position in the operator table.
  page->OperatorPresetClick(OperatorIndex(QStringLiteral("Add")));
  EXPECT_TRUE(page->OperatorRadio()->isChecked());
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Add"));
  // Parameters and result type are compared with what the table builds for TRec, so the test does
  // not depend on their wording.
  EXPECT_EQ(page->Parameters(), add.Parameters(QStringLiteral("TRec")));
  EXPECT_EQ(page->DataName(), add.ResultType(QStringLiteral("TRec")));
  EXPECT_TRUE(page->ClassMethodBox()->isChecked());
  // Add needs no overload mark, in contrast to the conversion further down.
  EXPECT_FALSE(page->OverloadBox()->isChecked());
  EXPECT_FALSE(page->BindVirtual()->isEnabled()) << "an operator binds statically";
  // With parameters: only name and result type change; a conversion checks "Overload".
  page->SetParameters(QStringLiteral("Value: Integer"));
  const TDelphiOperatorData& implicit = DelphiOperatorDefinitions()[OperatorIndex(QStringLiteral("Implicit"))];
  page->OperatorPresetClick(OperatorIndex(QStringLiteral("Implicit")));
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Implicit"));
  // The user's parameters stay, while the name and the result type follow the new operator.
  EXPECT_EQ(page->Parameters(), QStringLiteral("Value: Integer"));
  EXPECT_EQ(page->DataName(), implicit.ResultType(QStringLiteral("TRec")));
  EXPECT_TRUE(page->OverloadBox()->isChecked());
}

TEST_F(MethodEditorTest, TheOperatorMenuListsTheTableWithTwoPartHints) {
  auto method = NewMethod(QStringLiteral("Beta"), memAddMethod, Rec);
  TMethodEditorFrame* page = Load(method.get());
  const QList<QAction*> items = page->OperatorPresetsPopup()->actions();
  // One entry for each row in the same order, because the position of an entry is the index of its
  // operator.
  ASSERT_EQ(items.size(), DelphiOperatorCount);
  for (int i = 0; i < DelphiOperatorCount; ++i) {
    const TDelphiOperatorData& op = DelphiOperatorDefinitions()[i];
    EXPECT_EQ(items[i]->text(), op.Name);
    // The hint has a title before the bar and a description after it. The title holds the name and
    // the symbol, and the description is made for a type called "type".
    EXPECT_EQ(items[i]->toolTip(), QStringLiteral("@%1 ( %2 )|%3").arg(op.Name, op.Symbol, op.ShortDescription(QStringLiteral("type"))));
  }
  EXPECT_TRUE(page->OperatorPresetsBtn()->toolTip().startsWith(QStringLiteral("@operator presets|Click to select")));
  // A record offers operators: the button drops the menu down.
  EXPECT_TRUE(page->OperatorRadio()->isEnabled());
  ASSERT_TRUE(page->OperatorPresetsBtn()->isEnabled());
  Form->show();
  page->OperatorPresetsBtn()->click();
  // The menu is still open when click() returns, so it can be checked and closed here without a
  // timer.
  ASSERT_TRUE(page->OperatorPresetsPopup()->isVisible());
  SaveScreenshot(page->OperatorPresetsPopup(), QStringLiteral("TMethodEditorFrame-operators"));
  // Closed before the form is hidden, so no popup is left open for the tests that follow.
  page->OperatorPresetsPopup()->close();
  Form->hide();
}

// --- names ------------------------------------------------------------------------------------

TEST_F(MethodEditorTest, ANameOfAnotherParameterListAsksAboutOverload) {
  struct TCase {
    const char* Name;
    TModalResult Answer;
    bool Refused;
    bool Marked;
  };
  // Yes goes on and marks the method, No goes on without a mark, and Cancel stops the check.
  for (const TCase& c : {TCase{"yes", mrYes, false, true}, TCase{"no", mrNo, false, false},
                         TCase{"cancel", mrCancel, true, false}}) {
    SCOPED_TRACE(c.Name);
    auto method = NewMethod(QStringLiteral("Beta"));
    TMethodEditorFrame* page = Load(method.get());
    // TFoo already has Twice with the parameter A: Integer; the new method has none, so the lists
    // differ and the question comes up.
    page->SetMethodName(QStringLiteral("Twice"));
    // The answer must be ready before Validate runs, as the question is asked inside it.
    Answerer().Answer(QStringLiteral("Mark (existing) methods as overload?"), c.Answer);
    bool aborted = false;
    try {
      page->Validate();
    } catch (const EAbort&) {
      aborted = true;
    }
    EXPECT_EQ(aborted, c.Refused);
    // value() gives an empty string when the position is out of range, so with no message recorded
    // the comparison fails instead of reading outside the list.
    EXPECT_EQ(Answerer().Messages().value(Answerer().Messages().size() - 1),
              QStringLiteral("Confirm: A procedure named Twice with a different parameter list\r\nalready exists. "
                             "Mark (existing) methods as overload?"));
    // The mark has to arrive both in the working copy and in the check box.
    EXPECT_EQ(method->MarkOverload(), c.Marked);
    EXPECT_EQ(page->OverloadBox()->isChecked(), c.Marked);
  }
}

TEST_F(MethodEditorTest, AConversionOperatorOfTheSameNameIsMarkedWithoutAQuestion) {
  // The handler is called directly, without a dialog, so its decisions can be seen apart from
  // Validate.
  methodeditor::TEditorMethodDuplicateHandler handler(false);
  TMethodItem op;
  op.SetMethodKind(mkOperator);
  handler.HandleDuplicate(&op, QString(), prnDuplicateNonOverload, QStringLiteral("Implicit"));
  EXPECT_TRUE(handler.MarkOverload());
  // The same handler is used again: the mark set for Implicit has to be cleared by a call that
  // does not need it.
  handler.HandleDuplicate(&op, QString(), prnDuplicateNonOverload, QStringLiteral("Add"));
  EXPECT_FALSE(handler.MarkOverload());
  EXPECT_TRUE(Answerer().Messages().isEmpty());
  // A true duplicate is an error for operators as well; only a differing parameter list is open to
  // marking.
  EXPECT_EQ(MessageOf<EKvToolsException>([&] { handler.HandleDuplicate(&op, QString(), prnDuplicate, QStringLiteral("FA")); }),
            QStringLiteral("\"FA\" already exists"));
}

// --- modes ------------------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheInsertionListNamesTheMemberAtTheCursorOnlyWhenThereIsOne) {
  // An item of the linked unit serves as the member at the cursor.
  TCodeItem* alpha = FindItem(QStringLiteral("Alpha"));
  ASSERT_NE(alpha, nullptr);
  auto method = NewMethod();
  method->SetInsertionMode(mimAfterCurrent);
  method->SetMemberAtCurLine(alpha);
  TMethodEditorFrame* page = Load(method.get());
  QStringList items;
  for (int i = 0; i < page->InsertionModeCombo()->count(); ++i) items << page->InsertionModeCombo()->itemText(i);
  // Two entries are fixed, and the other two exist only with a member and carry its name.
  EXPECT_EQ(items, (QStringList{QStringLiteral("Inserted sorted"), QStringLiteral("Append"),
                                QStringLiteral("After method: Alpha"), QStringLiteral("Before method: Alpha")}));
  EXPECT_EQ(page->InsertionMode(), mimAfterCurrent);
  EXPECT_TRUE(page->InsertionModeCombo()->isEnabled());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Add TFoo method"));
  auto plain = NewMethod();
  // Asks for a place before the current member without giving one. The list then has just its two
  // fixed entries, and the page falls back to sorted.
  plain->SetInsertionMode(mimBeforeCurrent);
  page = Load(plain.get());
  EXPECT_EQ(page->InsertionModeCombo()->count(), 2);
  EXPECT_EQ(page->InsertionModeCombo()->currentText(), QStringLiteral("Inserted sorted"));
  Accept(page);
  // The fallback is stored on OK, so the method no longer asks for a position that does not exist.
  EXPECT_EQ(plain->InsertionMode(), mimSorted);
}

TEST_F(MethodEditorTest, ExtractAndEditModes) {
  auto extract = NewMethod(QStringLiteral("NewMethod"), memExtractMethod);
  extract->SetExtractMethodMode(exmComment);
  TMethodEditorFrame* page = Load(extract.get());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Extract TFoo method"));
  // The extract controls take the place of the body controls: old code is moved, so there is no
  // snippet to choose and no to-do to add.
  EXPECT_FALSE(page->ExtractMethodCombo()->isHidden());
  EXPECT_FALSE(page->ExtractMethodLbl()->isHidden());
  EXPECT_TRUE(page->ImplementationCombo()->isHidden());
  EXPECT_TRUE(page->AddTodoItemBox()->isHidden());
  EXPECT_TRUE(page->InsertionModeCombo()->isEnabled());
  EXPECT_EQ(page->ExtractMethodCombo()->currentText(), QStringLiteral("Comment with (* *)"));
  Form->show();
  SaveScreenshot(Form, QStringLiteral("TMethodEditorForm-extract"));
  Form->hide();
  page->ExtractMethodCombo()->setCurrentIndex(exmRemove);
  // The change from comment to remove must reach the method, not just the combo.
  Accept(page);
  EXPECT_EQ(extract->ExtractMethodMode(), exmRemove);

  // An existing method keeps its place in the unit, so the insertion list is disabled, and the
  // body controls have to come back on the reused page.
  auto edit = NewMethod(QStringLiteral("Alpha"), memEditMethod);
  page = Load(edit.get());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit TFoo method"));
  EXPECT_FALSE(page->InsertionModeCombo()->isEnabled());
  EXPECT_TRUE(page->ExtractMethodCombo()->isHidden());
  EXPECT_FALSE(page->ImplementationCombo()->isHidden());
  // Renaming parameters makes sense here because the method already has a body that uses them.
  EXPECT_TRUE(page->ParamWizard()->ParamRenameEnabled());
}

TEST_F(MethodEditorTest, Delphi7HasNeitherInlineNorFinal) {
  // The language object is shared by all tests, so its mode is saved here and put back at the end.
  // The checks in between do not return early, so the restoring line is reached.
  const TDelphiLanguageMode mode = PascalLanguage->LanguageMode();
  auto method = NewMethod();
  TMethodEditorFrame* page = Load(method.get());
  EXPECT_TRUE(page->InlineBox()->isEnabled());
  EXPECT_TRUE(page->FinalBox()->isEnabled());
  PascalLanguage->SetLanguageMode(dlmDelphi7Win32);
  // The method is loaded again after the change of mode, and the boxes are checked against the
  // state this load gives them.
  page = Load(method.get());
  EXPECT_FALSE(page->InlineBox()->isEnabled());
  EXPECT_FALSE(page->FinalBox()->isEnabled());
  PascalLanguage->SetLanguageMode(mode);
}

TEST_F(MethodEditorTest, TheBodySnippetAndTheToDoItem) {
  auto method = NewMethod();
  // Empties the snippet that NewMethod sets, so that the page has to find the default by itself.
  method->SetImplementationSnippet(QString());
  method->SetAddToDoItem(true);
  TMethodEditorFrame* page = Load(method.get());
  EXPECT_EQ(page->ImplementationSnippet(), QStringLiteral("Default method body")) << "a new body gets the default";
  EXPECT_TRUE(page->AddTodoItem());
  // An abstract method has no body. The click therefore also switches off the snippet and the
  // to-do, and it moves the binding to virtual.
  page->AbstractBox()->click();
  EXPECT_TRUE(page->BindVirtual()->isChecked()) << "abstract makes it virtual";
  EXPECT_FALSE(page->ImplementationCombo()->isEnabled());
  EXPECT_FALSE(page->AddTodoItem()) << "no body, no to-do";
  EXPECT_FALSE(page->InsertionModeCombo()->isEnabled());
  Accept(page);
  EXPECT_TRUE(method->IsAbstract());
  // The to-do was requested at the start, so the write-back has to clear it in the method as well.
  EXPECT_FALSE(method->AddToDoItem());
}

// --- documentation macros and DispID ------------------------------------------------------------

TEST_F(MethodEditorTest, TheDocumentationMacros) {
  auto method = NewMethod(QStringLiteral("Beta"));
  method->SetMethodKind(mkFunction);
  method->SetDataName(QStringLiteral("Boolean"));
  method->SetParameters(QStringLiteral("const S: string"));
  method->SetVisibility(scProtected);
  TMethodEditorFrame* page = Load(method.get());
  struct TCase {
    const char* Macro;
    const char* Value;
  };
  // The macro names are written in different cases on purpose, since they are matched without
  // regard to case.
  for (const TCase& c : {TCase{"classname", "TFoo"}, TCase{"MemberName", "Beta"}, TCase{"PARAMETERS", "const S: string"},
                         TCase{"typename", "Boolean"}, TCase{"visibility", "protected"},
                         TCase{"modulename", "methods.pas"}}) {
    SCOPED_TRACE(c.Macro);
    QString value;
    ASSERT_TRUE(page->ResolveDocMacro(QString::fromLatin1(c.Macro), value));
    // The module name may come with a path in front, so just its end is compared, ignoring case.
    if (QStringLiteral("modulename") == QLatin1String(c.Macro))
      EXPECT_TRUE(value.endsWith(QString::fromLatin1(c.Value), Qt::CaseInsensitive)) << value.toStdString();
    else
      EXPECT_EQ(value, QString::fromLatin1(c.Value));
  }
  QString value;
  // An unknown macro gives false, which is different from a known one with an empty value.
  EXPECT_FALSE(page->ResolveDocMacro(QStringLiteral("location"), value));
  // Both the form and the frame are released, after which even a known macro can no longer be
  // resolved.
  Form->SetCodeItem(nullptr);
  page->SetMethod(nullptr);
  EXPECT_FALSE(page->ResolveDocMacro(QStringLiteral("membername"), value)) << "no method loaded";
}

TEST_F(MethodEditorTest, DispIDOnlyForAutomatedOrInterfaceMethods) {
  TCodeItem* runner = FindItem(QStringLiteral("IRunner"));
  ASSERT_NE(runner, nullptr);
  struct TCase {
    const char* Name;
    TCodeItem* Parent;
    TVisibility Visibility;
    bool Enabled;
  };
  // A public class method has no DispID. Automated visibility allows one in a class, and an
  // interface allows one with its default visibility.
  for (const TCase& c : {TCase{"public", Foo, scPublic, false}, TCase{"automated", Foo, scAutomated, true},
                         TCase{"interface", runner, scDefault, true}}) {
    SCOPED_TRACE(c.Name);
    auto method = NewMethod(QStringLiteral("Beta"), memAddMethod, c.Parent);
    method->SetVisibility(c.Visibility);
    // The method holds 12 in each case; where the box is disabled the page still answers with an
    // empty string, so the stored value does not get through.
    method->SetDispID(QStringLiteral("12"));
    TMethodEditorFrame* page = Load(method.get());
    EXPECT_EQ(page->DispIDEdit()->isEnabled(), c.Enabled);
    EXPECT_EQ(page->GetDispID(), c.Enabled ? QStringLiteral("12") : QString());
  }
}

// --- presets ----------------------------------------------------------------------------------

TEST_F(MethodEditorTest, PresetsReadAndSetTheDialog) {
  auto method = NewMethod();
  method->SetParameters(QStringLiteral("A: Integer"));
  TMethodEditorFrame* page = Load(method.get());
  // The target is the link between the presets code and the page: it reads the controls into a
  // dictionary and sets them from one.
  TMethodEditorPresetTarget target(page, Form->PresetsBtn());
  EXPECT_EQ(target.PresetType(), QStringLiteral("method-dialog"));
  EXPECT_EQ(target.Language(), lanPascal);
  EXPECT_EQ(target.PopupControl(), Form->PresetsBtn());
  TDictionary read;
  target.GetAvailableAttributes(read);
  // The method's name is not among the attributes read. An empty return type is still listed, and
  // the Boolean values are written as words.
  EXPECT_EQ(read.Text(), QStringLiteral("parameters=A: Integer\r\nmethodkind=procedure\r\nreturntype=\r\nvisibility=public\r\n"
                                        "binding=static\r\nabstract=False\r\nclass-method=False\r\n"));

  // The default preset.
  TDictionary notify;
  notify.SetText(QStringLiteral("description=TNotifyEvent handler\nparameters=Sender: TObject\nmethodkind=procedure"));
  // Only the attributes named in the dictionary are applied, so Beta survives a preset that has no
  // name.
  target.ApplyPresets(notify);
  EXPECT_EQ(page->Parameters(), QStringLiteral("Sender: TObject"));
  EXPECT_TRUE(page->ProcedureRadio()->isChecked());
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Beta")) << "a preset without name keeps it";

  // A full one.
  TDictionary full;
  // Mixes good values with awkward ones: the visibility is in capitals, the class-method value is
  // no Boolean, and the last key is unknown and must do no harm.
  full.SetText(QStringLiteral("name=Run\nmethodkind=function\nbinding=dynamic\nreturntype=Boolean\nvisibility=PROTECTED\n"
                              "abstract=True\nclass-method=nonsense\nunknown=1"));
  target.ApplyPresets(full);
  EXPECT_EQ(page->GetMethodName(), QStringLiteral("Run"));
  EXPECT_TRUE(page->FunctionRadio()->isChecked());
  // Abstract would turn a static method virtual, but here dynamic stays, as it already allows an
  // abstract method.
  EXPECT_TRUE(page->BindDynamic()->isChecked());
  EXPECT_EQ(page->DataName(), QStringLiteral("Boolean"));
  EXPECT_EQ(page->Visibility(), scProtected);
  EXPECT_TRUE(page->IsAbstract());
  EXPECT_FALSE(page->IsClassMethod()) << "an unreadable value keeps the box";

  // An empty visibility selects the default; a binding leaves an operator alone.
  TDictionary empty;
  // A key with an empty value is not the same as a missing key: it resets the visibility to the
  // default.
  empty.SetText(QStringLiteral("visibility="));
  target.ApplyPresets(empty);
  EXPECT_EQ(page->Visibility(), scDefault);
  // An operator is always bound statically, so the virtual binding that follows has no effect.
  page->OperatorPresetClick(OperatorIndex(QStringLiteral("Add")));
  TDictionary bind;
  bind.SetText(QStringLiteral("binding=virtual"));
  target.ApplyPresets(bind);
  EXPECT_TRUE(page->BindStatic()->isChecked());
}

TEST_F(MethodEditorTest, ABadPresetsFileIsReportedAndLeftAlone) {
  const QString fileName = TDialogPresetStore::PresetsFileName();
  // Writes the default file first; its content is then replaced by one whose root element is not
  // the expected one.
  TDialogPresetStore::CreateDefaultPresets();
  const QByteArray bad = "<!DOCTYPE kv-dialog-presets>\r\n<templates/>\r\n";
  {
    // The block closes the file, which puts the bytes on disk before the dialog reads them.
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bad);
  }
  auto method = NewMethod();
  Load(method.get());
  // The button's guard hands the refusal to the application's handler: an error box, no menu.
  Form->PresetsBtn()->click();
  // No popup may be open, since the menu is not built from a file that was refused.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(Answerer().Messages().contains(QStringLiteral("Error: \"%1\" is not a valid presets file").arg(fileName)))
      << Answerer().Messages().join(u'|').toStdString();
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte for byte, so a repaired or rewritten file would be noticed.
  EXPECT_EQ(file.readAll(), bad);
  // Closed before it is removed, as Windows does not delete an open file.
  file.close();
  QFile::remove(fileName);
}

TEST_F(MethodEditorTest, TheParameterWizardStateIsRemembered) {
  auto method = NewMethod();
  TMethodEditorFrame* page = Load(method.get());
  EXPECT_TRUE(page->ParamWizard()->ShowWizard()) << "no stored state: shown";
  // Three options are stored, one to a line; this test varies just the first.
  EXPECT_EQ(Form->CustomFormState(), QStringLiteral("ParamWizard=True\r\nShowOptions=True\r\nImplementation=True\r\n"));
  // Only the value False hides the wizard. An empty value, an unreadable one and a missing key
  // each show it again, even though the first round has just hidden it.
  for (const char* text : {"ParamWizard=False", "ParamWizard=", "ParamWizard=maybe", "Other=1"}) {
    SCOPED_TRACE(text);
    Form->SetCustomFormState(QString::fromLatin1(text));
    EXPECT_EQ(page->ParamWizard()->ShowWizard(), QString::fromLatin1(text) == QLatin1String("ParamWizard=False") ? false : true);
  }
}

// --- the dialog -------------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheDialogRunsThroughTheEditorFactory) {
  // The editor takes method working copies only; a class item is refused in the constructor,
  // before a dialog exists.
  EXPECT_THROW(TMethodEditor editor(Foo), EInvalidCast);
  auto method = NewMethod();
  // The real dialog in place of the scripted editor of its number.
  int index = 0;
  // The factory is changed by hand here. Both editors answer for etMethodItem, so the scripted one
  // has to leave before the real one is registered, and it is put back as soon as the dialog has
  // closed.
  TKvEditorClass scripted = EditorFactory->GetEditor(etMethodItem, index);
  if (scripted) EditorFactory->UnregisterEditor(scripted);
  EditorFactory->RegisterEditor(EditorClassOf<TMethodEditor>());
  bool ok = false;
  // RunModal tells whether the dialog was driven, while ok holds what Edit returned; the two are
  // checked separately.
  const bool driven = RunModal([&] { ok = method->Edit(); },
                               [&](QWidget* Dialog) {
                                 auto* form = dynamic_cast<TMethodEditorForm*>(Dialog);
                                 ASSERT_NE(form, nullptr);
                                 // Handing the form to the fixture lets TearDown release the
                                 // method from it.
                                 Form = form;
                                 EXPECT_EQ(form->windowTitle(), QStringLiteral("Add TFoo method"));
                                 EXPECT_EQ(form->PresetsBtn()->text(), QStringLiteral("&Presets"));
                                 EXPECT_EQ(form->PresetsBtn()->width(), 81);
                                 EXPECT_LT(form->PresetsBtn()->x(), form->OKBtn()->x());
                                 // The blanks around the name test the trimming on OK: "  Gamma "
                                 // has to be stored as "Gamma".
                                 form->MethodFrame()->NameEdit()->setText(QStringLiteral("  Gamma "));
                                 form->OKBtn()->click();
                               },
                               QStringLiteral("TMethodEditorForm-add"));
  EditorFactory->UnregisterEditor(EditorClassOf<TMethodEditor>());
  if (scripted) EditorFactory->RegisterEditor(scripted);
  EXPECT_TRUE(driven);
  EXPECT_TRUE(ok);
  EXPECT_EQ(method->Name(), QStringLiteral("Gamma")) << "trimmed";
  EXPECT_EQ(method->ImplementationSnippet(), QStringLiteral("Default method body"));
}

}  // namespace methodeditortests
}  // namespace kyx::test
