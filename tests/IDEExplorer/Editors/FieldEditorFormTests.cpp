// The field dialog and its creational wizard page: the kind radios and the initializer rule,
// the refusals, the type suggestion and the "name:" shortcut, what OK writes, the documentation
// macros, the presets of the creational page with the close checks, and the screenshots.
#include "IDEExplorer/Editors/Kyx.FieldEditor.Form.h"

#include "Controls/ExtButtonedEdit.h"
#include "Controls/TypeSelFrm.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Frame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

namespace kyx::test {
namespace {

// Fixture for the field dialog. TWidget has a plain constructor Create, a virtual constructor
// CreateNew and a destructor; TChild overrides CreateNew. The creational tests depend on this
// text: Create and Destroy are what the presets pick, and the two forms of CreateNew lead to a
// question in one class and a refusal in the other. Changing the unit's constructors or their
// order changes those tests.
class FieldEditorTest : public EntityDialogTest {
protected:
  void SetUp() override {
    EntityDialogTest::SetUp();
    // The images and the creational page's factory are set up before a test makes a field dialog,
    // so the dialog can find both.
    Images = std::make_unique<TJarnexImagesDM>();
    InitializeCreationalWizardFrames();
    LinkText({"unit Widgets;", "interface", "uses Classes;", "type", "  TWidget = class", "  private",
              "    FCount: Integer;", "  public", "    constructor Create;", "    constructor CreateNew(A: Integer); virtual;",
              "    destructor Destroy; override;", "  end;", "  TChild = class(TWidget)", "  public",
              "    constructor CreateNew(A: Integer); override;", "  end;", "implementation",
              "constructor TWidget.Create;", "begin", "end;", "constructor TWidget.CreateNew(A: Integer);", "begin", "end;",
              "destructor TWidget.Destroy;", "begin", "end;", "constructor TChild.CreateNew(A: Integer);", "begin", "end;",
              "end."},
             QStringLiteral("Widgets.pas"));
    Widget = ClassNamed(QStringLiteral("TWidget"));
    Child = ClassNamed(QStringLiteral("TChild"));
    ASSERT_NE(Widget, nullptr);
    ASSERT_NE(Child, nullptr);
  }
  // Undoes SetUp from the dialog outwards: the entity editors go first, then the factory for the
  // creational page, then the images, and the base fixture last. The images thus outlive the forms
  // and pages that may show them.
  void TearDown() override {
    FinalizeEntityEditors();
    FinalizeCreationalWizardFrames();
    Images.reset();
    EntityDialogTest::TearDown();
  }

  // Makes a TFieldEditInfo and not a plain field, because this is the type that carries the
  // creational wizard data read back after OK. Without a Parent the field belongs to TWidget. It
  // starts out private, so a test that needs another visibility sets it in the dialog.
  std::unique_ptr<TFieldEditInfo> NewField(const QString& Name, const QString& Type, TClassItem* Parent = nullptr) {
    auto field = std::make_unique<TFieldEditInfo>(nullptr);
    field->SetName(Name);
    field->SetDataName(Type);
    field->SetParentRef(Parent ? Parent : Widget);
    field->SetVisibility(scPrivate);
    return field;
  }

  // Takes the base type TFieldItem, so a plain field can be edited as well as a TFieldEditInfo;
  // the test of the creational tab uses both. The result is true after an accepted dialog and
  // false after Cancel, and a dialog that fails to run is reported separately.
  bool Edit(TFieldItem& Item, const std::function<void(TFieldEditorForm*, TFieldEditorFrame*)>& Drive,
            const QString& Screenshot = {}) {
    bool result = false;
    EXPECT_TRUE(RunDialog<TFieldEditorForm>(
        [&] {
          TFieldEditor editor(&Item);
          result = editor.Execute();
        },
        [&](TFieldEditorForm* Form) { Drive(Form, Form->Frame()); }, Screenshot));
    return result;
  }

  // Gives null when the form has no creational page or the page is of another class, so the tests
  // check the result before they use it.
  static TCreationalWizardFrame* Wizard(TFieldEditorForm* Form) {
    return dynamic_cast<TCreationalWizardFrame*>(Form->ExistingCreationalWizardFrame());
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  TClassItem* Widget = nullptr;
  TClassItem* Child = nullptr;
};

TEST_F(FieldEditorTest, TheConstantKindEmptiesTheTypeAndOwnsTheInitializer) {
  auto field = NewField(QStringLiteral("FLimit"), QStringLiteral("Integer"));
  EXPECT_TRUE(Edit(
      *field,
      [](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("Edit TWidget field"));
        EXPECT_EQ(Form->TabCaption(0), QStringLiteral("Field"));
        EXPECT_TRUE(Frame->KindButton(fkInstance)->isChecked());
        EXPECT_FALSE(Frame->InitializerEdit()->isEnabled());
        // Choosing the constant kind clears the type, here Integer, and turns the initializer on.
        // The radios exclude each other, so the instance kind is off afterwards.
        Frame->KindButton(fkConst)->click();
        EXPECT_TRUE(Frame->KindButton(fkConst)->isChecked());
        EXPECT_FALSE(Frame->KindButton(fkInstance)->isChecked());
        EXPECT_EQ(Frame->TypeSelector()->TypeName(), QString());
        EXPECT_TRUE(Frame->InitializerEdit()->isEnabled());
        Frame->InitializerEdit()->setText(QStringLiteral("42"));
        SaveScreenshot(Form, QStringLiteral("TFieldEditorForm-constant"));
        // Another kind: the initializer is off again and is not stored.
        Frame->KindButton(fkStatic)->click();
        EXPECT_FALSE(Frame->InitializerEdit()->isEnabled());
        // The type was emptied by the constant kind, so it has to be entered again. OK would
        // otherwise refuse the field as void.
        Frame->TypeSelector()->SetTypeName(QStringLiteral("Integer"));
        PressOk(Form);
      }));
  EXPECT_EQ(field->FieldKind(), fkStatic);
  // The 42 typed while the kind was constant is dropped, since the field was accepted as static.
  EXPECT_EQ(field->Initializer(), QString());
  EXPECT_EQ(field->DataName(), QStringLiteral("Integer"));
}

TEST_F(FieldEditorTest, AConstantKeepsItsInitializer) {
  auto field = NewField(QStringLiteral("Limit"), QStringLiteral("Integer"));
  EXPECT_TRUE(Edit(*field, [](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
    Frame->KindButton(fkConst)->click();
    Frame->InitializerEdit()->setText(QStringLiteral("42"));
    PressOk(Form);
  }));
  EXPECT_EQ(field->FieldKind(), fkConst);
  EXPECT_EQ(field->Initializer(), QStringLiteral("42"));
  // The counterpart of the static case: the constant keeps its 42, and the Integer it began with
  // is gone because the dialog left the type empty.
  EXPECT_EQ(field->DataName(), QString());
}

TEST_F(FieldEditorTest, RefusalsKeepTheDialogOpen) {
  struct TCase {
    TFieldKind Kind;
    const char* Type;
    const char* Initializer;
    TVisibility Visibility;
    const char* Error;
  };
  // The first row shows that an initializer of blanks and a tab counts as empty. An empty type is
  // refused for the instance and static kinds, but not for a constant, whose rows fail on the
  // initializer alone. The last row has a valid type and fails because an Integer field may not be
  // published.
  const TCase cases[] = {
      {fkConst, "", "  \t ", scPrivate, "Constant initializer cannot be empty"},
      {fkConst, "", "", scPrivate, "Constant initializer cannot be empty"},
      {fkInstance, "", "", scPrivate, "Void fields are not allowed"},
      {fkStatic, "", "", scPrivate, "Void fields are not allowed"},
      {fkInstance, "Integer", "", scPublished, "Publishing fields  of type Integer is not allowed"},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.Error);
    auto field = NewField(QStringLiteral("FValue"), QStringLiteral("Integer"));
    const int before = int(Errors().size());
    EXPECT_FALSE(Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
      // The kind is set before the type, because choosing the constant kind clears the type and
      // would undo a value entered earlier. The initializer's text is set for each kind, even
      // where its edit is disabled.
      Frame->KindButton(tc.Kind)->click();
      Frame->TypeSelector()->SetTypeName(QString::fromLatin1(tc.Type));
      Frame->InitializerEdit()->setText(QString::fromLatin1(tc.Initializer));
      Frame->VisibilityEnhancer()->SetVisibility(tc.Visibility);
      PressOk(Form);
      EXPECT_TRUE(Form->isVisible());
      const QStringList errors = Errors().mid(before);
      // Stops here if the number of errors is not one, so that the access to the first error below
      // stays in range.
      ASSERT_EQ(errors.size(), 1);
      // Compares just the first 20 characters of the expected text. For the constant rows that is
      // the words Constant initializer, so a change in the rest of a message would not be noticed
      // here.
      EXPECT_TRUE(errors[0].startsWith(QString::fromLatin1(tc.Error).left(20))) << errors[0].toStdString();
      Form->CancelBtn()->click();
    }));
    // After the refusal and Cancel the field has its first kind and type again, whatever the row
    // had put into the controls.
    EXPECT_EQ(field->FieldKind(), fkInstance);
    EXPECT_EQ(field->DataName(), QStringLiteral("Integer"));
  }
}

TEST_F(FieldEditorTest, APublishedClassFieldPasses) {
  auto field = NewField(QStringLiteral("FList"), QStringLiteral("TStringList"));
  EXPECT_TRUE(Edit(*field, [](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
    // The counterpart of the refused Integer field: with the class type TStringList the same
    // visibility is accepted and stored.
    Frame->VisibilityEnhancer()->SetVisibility(scPublished);
    PressOk(Form);
  }));
  EXPECT_EQ(field->Visibility(), scPublished);
}

TEST_F(FieldEditorTest, TheTypeSuggestionAndTheNameShortcut) {
  auto field = NewField(QStringLiteral("FField"), QStringLiteral("Integer"));
  EXPECT_TRUE(Edit(*field, [](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
    // Not while the name edit lacks the focus.
    Frame->TypeSelector()->setFocus();
    Frame->NameEdit()->setText(QStringLiteral("FOther:"));
    EXPECT_EQ(Frame->NameEdit()->text(), QStringLiteral("FOther:"));
    Form->activateWindow();
    Frame->NameEdit()->setFocus();
    QApplication::processEvents();
    // The shortcut works just while the name edit has the focus, as the step before showed, where
    // the colon stayed in the text. If the window system does not grant the focus, the test stops
    // here instead of failing on the results below.
    ASSERT_TRUE(Frame->NameEdit()->hasFocus());
    // The colon ends the name and asks for a type. From the text with a blank and a colon, the
    // name is left as FCustomer without either, and the type is made by putting T in place of the
    // F, giving TCustomer.
    Frame->NameEdit()->setText(QStringLiteral("FCustomer :"));
    EXPECT_EQ(Frame->NameEdit()->text(), QStringLiteral("FCustomer"));
    EXPECT_EQ(Frame->TypeSelector()->TypeName(), QStringLiteral("TCustomer"));
    // The wizard button on an empty name proposes the bare class prefix.
    Frame->NameEdit()->setText(QString());
    // With no name there is nothing to put after the T. The earlier TCustomer is replaced too, so
    // the button overwrites a type that is already there.
    Frame->TypeSelector()->InvokeWizard();
    EXPECT_EQ(Frame->TypeSelector()->TypeName(), QStringLiteral("T"));
    // Puts back a usable name and type after the empty-name step, so that OK has valid values to
    // store.
    Frame->NameEdit()->setText(QStringLiteral("FCustomer"));
    Frame->TypeSelector()->SetTypeName(QStringLiteral("TCustomer"));
    PressOk(Form);
  }));
  EXPECT_EQ(field->Name(), QStringLiteral("FCustomer"));
  EXPECT_EQ(field->DataName(), QStringLiteral("TCustomer"));
}

TEST_F(FieldEditorTest, AutomatedIsNeverOffered) {
  auto field = NewField(QStringLiteral("FValue"), QStringLiteral("Integer"));
  // Works on the shared form without running it. The form outlives the field made here, so the
  // field is taken off it at the end.
  TFieldEditorForm* form = TFieldEditor::Instance();
  form->SetCodeItem(field.get());
  EXPECT_FALSE(form->Frame()->VisibilityEnhancer()->Available().Contains(scAutomated));
  EXPECT_TRUE(form->Frame()->VisibilityEnhancer()->Available().Contains(scPublished));
  form->SetCodeItem(nullptr);
}

TEST_F(FieldEditorTest, TheDocumentationMacros) {
  auto field = NewField(QStringLiteral("FValue"), QStringLiteral("Integer"));
  TFieldEditorForm* form = TFieldEditor::Instance();
  form->SetCodeItem(field.get());
  TFieldEditorFrame* frame = form->Frame();
  // Changes just the control: the field itself is still private. The macro is expected to give
  // protected, so the visibility is read from the dialog as it stands and not from the item.
  frame->VisibilityEnhancer()->SetVisibility(scProtected);
  const std::pair<const char*, QString> cases[] = {{"classname", QStringLiteral("TWidget")},
                                                    {"MemberName", QStringLiteral("FValue")},
                                                    {"typename", QStringLiteral("Integer")},
                                                    {"parameters", QString()},
                                                    {"VISIBILITY", QStringLiteral("protected")},
                                                    {"modulename", field->ModuleFileName()}};
  for (const auto& [macro, expected] : cases) {
    SCOPED_TRACE(macro);
    // A start value that no row expects, so the empty result for parameters proves that the macro
    // was answered.
    QString value = QStringLiteral("x");
    EXPECT_TRUE(frame->ResolveDocMacro(QString::fromLatin1(macro), value));
    EXPECT_EQ(value, expected);
  }
  QString value;
  EXPECT_FALSE(frame->ResolveDocMacro(QStringLiteral("author"), value));
  form->SetCodeItem(nullptr);
  // With the item taken off, even a macro that was answered before is refused.
  EXPECT_FALSE(frame->ResolveDocMacro(QStringLiteral("classname"), value));
}

// --- the creational wizard page -----------------------------------------------------------------

TEST_F(FieldEditorTest, TheCreationalTabIsThereOnlyWhenThePageApplies) {
  // A plain TFieldItem of type Integer has the tabs 0 and 1. The TFieldEditInfo of type
  // TStringList below gets a third one at index 2, the index by which the following tests select
  // the creational page.
  TFieldItem plain;
  plain.SetName(QStringLiteral("FPlain"));
  plain.SetDataName(QStringLiteral("Integer"));
  plain.SetParentRef(Widget);
  EXPECT_FALSE(Edit(plain, [](TFieldEditorForm* Form, TFieldEditorFrame*) {
    EXPECT_EQ(Form->LastTabIndex(), 1);
    Form->CancelBtn()->click();
  }));
  auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"));
  EXPECT_FALSE(Edit(*field, [](TFieldEditorForm* Form, TFieldEditorFrame*) {
    EXPECT_EQ(Form->LastTabIndex(), 2);
    EXPECT_EQ(Form->TabCaption(2), QStringLiteral("Creational Wizard"));
    Form->CancelBtn()->click();
  }));
}

TEST_F(FieldEditorTest, CompositionCreatesAndFrees) {
  auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"));
  // The expected code is taken from the wizard's own rules, so the test does not fix its wording.
  // It is checked not to be empty, because an empty text would also match a page on which the
  // preset did nothing.
  const QString construction =
      TKyxCreationalWizard::MemberConstructionCode(lanPascal, QStringLiteral("FItems"), QStringLiteral("TStringList"));
  EXPECT_FALSE(construction.isEmpty());
  EXPECT_TRUE(Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame*) {
    Form->SetSelectedTabIndex(2);
    TCreationalWizardFrame* wizard = Wizard(Form);
    ASSERT_NE(wizard, nullptr);
    // Index 0 stands for no constructor, which is why the code edit is disabled until a preset or
    // the user picks one.
    EXPECT_EQ(wizard->ConstructorBox()->currentIndex(), 0);
    EXPECT_FALSE(wizard->ConstructorCodeEdit()->isEnabled());
    // Composition means that the class creates the object and frees it: the preset picks the first
    // constructor and the destructor, fills in code for both, and leaves the parameter off, since
    // nothing is handed in from outside.
    wizard->CompositionItem()->trigger();
    EXPECT_EQ(wizard->ConstructorBox()->currentIndex(), 1);
    EXPECT_EQ(wizard->DestructorCombo()->currentIndex(), 1);
    EXPECT_EQ(wizard->TargetConstructor()->Name(), QStringLiteral("Create"));
    EXPECT_EQ(wizard->TargetDestructor()->Name(), QStringLiteral("Destroy"));
    EXPECT_EQ(wizard->ConstructorCode(), construction);
    EXPECT_EQ(wizard->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
    EXPECT_FALSE(wizard->ConstructorParamBox()->isChecked());
    SaveScreenshot(Form, QStringLiteral("TFieldEditorForm-creational"));
    PressOk(Form);
  }));
  // Read after the dialog has closed, so these checks show what OK wrote into the field and not
  // what the page displayed.
  TCreationalWizardData* data = field->WizardData();
  EXPECT_EQ(data->TargetConstructor()->Name(), QStringLiteral("Create"));
  EXPECT_EQ(data->TargetDestructor()->Name(), QStringLiteral("Destroy"));
  // There has to be exactly one member before the lines below may read Members(0).
  ASSERT_EQ(data->Count(), 1);
  EXPECT_EQ(data->Members(0)->ConstructorCode(), construction);
  EXPECT_EQ(data->Members(0)->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
  EXPECT_EQ(data->Members(0)->ParamName(), QString());
  EXPECT_EQ(data->Members(0)->Name(), QStringLiteral("FItems"));
}

TEST_F(FieldEditorTest, AggregateTakesAConstructorParameter) {
  auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"));
  EXPECT_TRUE(Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame*) {
    Form->SetSelectedTabIndex(2);
    TCreationalWizardFrame* wizard = Wizard(Form);
    ASSERT_NE(wizard, nullptr);
    // With Aggregate the object comes in from outside. The parameter name is the field's name with
    // A in place of F, so FItems gives AItems and the code assigns one to the other. No destructor
    // is chosen, since the class does not free what it was given.
    wizard->AggregateItem()->trigger();
    EXPECT_TRUE(wizard->ConstructorParamBox()->isChecked());
    EXPECT_TRUE(wizard->ParamNameEdit()->isEnabled());
    EXPECT_EQ(wizard->ParamName(), QStringLiteral("AItems"));
    EXPECT_EQ(wizard->ConstructorCode(), QStringLiteral("FItems := AItems;"));
    EXPECT_EQ(wizard->DestructorCombo()->currentIndex(), 0);
    EXPECT_EQ(wizard->DestructorCode(), QString());
    EXPECT_FALSE(wizard->DestructorCodeEdit()->isEnabled());
    SaveScreenshot(wizard, QStringLiteral("TCreationalWizardFrame-aggregate"));
    // Editing the parameter name re-suggests the code.
    wizard->ParamNameEdit()->clear();
    // Typed with key events, since it is the user's editing of the name that makes the page
    // suggest the code again. After AList the assignment follows the new name.
    QTest::keyClicks(wizard->ParamNameEdit(), QStringLiteral("AList"));
    EXPECT_EQ(wizard->ConstructorCode(), QStringLiteral("FItems := AList;"));
    PressOk(Form);
  }));
  TCreationalWizardData* data = field->WizardData();
  // Index 0 in the destructor list is stored as a null target, so users of the data must be ready
  // for one.
  EXPECT_EQ(data->TargetDestructor(), nullptr);
  EXPECT_EQ(data->Members(0)->ParamName(), QStringLiteral("AList"));
  EXPECT_EQ(data->Members(0)->ConstructorCode(), QStringLiteral("FItems := AList;"));
}

TEST_F(FieldEditorTest, OwnedAssignDefaultValueAndReset) {
  auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"));
  EXPECT_FALSE(Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame*) {
    Form->SetSelectedTabIndex(2);
    TCreationalWizardFrame* wizard = Wizard(Form);
    ASSERT_NE(wizard, nullptr);
    // Owned concerns the freeing side: it picks the destructor and fills in the code that frees
    // the field.
    wizard->OwnedItem()->trigger();
    EXPECT_EQ(wizard->DestructorCombo()->currentIndex(), 1);
    EXPECT_EQ(wizard->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
    // Owned replaces an edited code.
    wizard->DestructorCodeEdit()->setText(QStringLiteral("FItems.Free;"));
    wizard->OwnedItem()->trigger();
    EXPECT_EQ(wizard->DestructorCode(), QStringLiteral("FreeAndNil(FItems);"));
    // A field has no default value of its own: the rules' default-value code.
    wizard->DefaultValueItem()->trigger();
    EXPECT_EQ(wizard->ConstructorBox()->currentIndex(), 1);
    EXPECT_EQ(wizard->ConstructorCode(), TKyxCreationalWizard::MemberDefaultValueCode(lanPascal, QStringLiteral("FItems"),
                                                                                       QStringLiteral("TStringList")));
    // The default value needs no parameter. The destructor that Owned had picked is dropped again,
    // so this preset replaces the earlier choice and does not add to it.
    EXPECT_FALSE(wizard->ConstructorParamBox()->isChecked());
    EXPECT_EQ(wizard->DestructorCombo()->currentIndex(), 0);
    // Reset empties both code edits and disables them, which is the state of a page with neither a
    // constructor nor a destructor chosen.
    wizard->ResetItem()->trigger();
    EXPECT_EQ(wizard->ConstructorCode(), QString());
    EXPECT_EQ(wizard->DestructorCode(), QString());
    EXPECT_FALSE(wizard->ConstructorCodeEdit()->isEnabled());
    EXPECT_FALSE(wizard->DestructorCodeEdit()->isEnabled());
    Form->CancelBtn()->click();
  }));
}

TEST_F(FieldEditorTest, RenamingAfterAPresetWarnsOnce) {
  struct TCase {
    TModalResult Answer;
    bool Closes;
  };
  // No means that the settings need no check and the dialog closes at once. Yes and Cancel both
  // keep it open, but Yes also turns to the creational page.
  for (const TCase& tc : {TCase{mrNo, true}, TCase{mrYes, false}, TCase{mrCancel, false}}) {
    SCOPED_TRACE(int(tc.Answer));
    auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"));
    const bool accepted = Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame* Frame) {
      Form->SetSelectedTabIndex(2);
      TCreationalWizardFrame* wizard = Wizard(Form);
      ASSERT_NE(wizard, nullptr);
      wizard->CompositionItem()->trigger();
      Form->SetSelectedTabIndex(0);
      // The preset was made for FItems. Renaming the field afterwards is what causes the warning,
      // because the code on the creational page was suggested for the old name.
      Frame->NameEdit()->setText(QStringLiteral("FList"));
      // Messages pile up over the three rounds, so the count before OK is noted and later compared
      // with one more.
      const int before = int(Answerer().Messages().size());
      Answerer().Answer(QStringLiteral("Member was changed since defining creational wizard settings."), tc.Answer);
      PressOk(Form);
      const QStringList messages = Answerer().Messages().mid(before);
      ASSERT_EQ(messages.size(), 1);
      EXPECT_TRUE(messages[0].contains(QStringLiteral("Check creational wizard settings?")));
      EXPECT_EQ(Form->isVisible(), !tc.Closes);
      // After No the dialog has already closed, so there is no second OK to press.
      if (tc.Closes) return;
      if (tc.Answer == mrYes) {
        EXPECT_EQ(Form->SelectedTabIndex(), 2) << "Yes shows the creational page";
      }
      // The next OK does not warn again.
      PressOk(Form);
      // The count has not moved since the first warning, and no second answer was queued for this
      // press.
      EXPECT_EQ(Answerer().Messages().size(), before + 1);
      EXPECT_FALSE(Form->isVisible());
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(field->Name(), QStringLiteral("FList"));
    // The member in the wizard data follows the new name in each round, including those where the
    // user did not go back to correct the settings.
    EXPECT_EQ(field->WizardData()->Members(0)->Name(), QStringLiteral("FList"));
  }
}

TEST_F(FieldEditorTest, ParametersOfVirtualConstructors) {
  struct TCase {
    bool OfChild;
    TModalResult Answer;  // mrNone: no question
    const char* Error;    // nullptr: none
    bool Accepted;
  };
  // TWidget introduces the virtual CreateNew, so adding a parameter to it leads to a question, and
  // the answer decides whether the dialog is accepted. TChild overrides the constructor, where a
  // parameter would break the match with the inherited one, so the dialog refuses with an error
  // and asks nothing.
  const TCase cases[] = {
      {false, mrOk, nullptr, true},
      {false, mrCancel, nullptr, false},
      {true, mrNone, SVirtualConstructorsNoParams, false},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(int(tc.Answer));
    auto field = NewField(QStringLiteral("FItems"), QStringLiteral("TStringList"), tc.OfChild ? Child : Widget);
    const int errorsBefore = int(Errors().size());
    const bool accepted = Edit(*field, [&](TFieldEditorForm* Form, TFieldEditorFrame*) {
      Form->SetSelectedTabIndex(2);
      TCreationalWizardFrame* wizard = Wizard(Form);
      ASSERT_NE(wizard, nullptr);
      const int at = wizard->ConstructorBox()->findText(QStringLiteral("CreateNew"), Qt::MatchContains);
      // Rules out both -1, when no entry contains CreateNew, and 0, the entry for no constructor.
      ASSERT_GT(at, 0);
      wizard->ConstructorBox()->setCurrentIndex(at);
      // Setting the index from code does not emit activated, which Qt keeps for a choice made by
      // the user. The test emits it by hand so that the page reacts as to a real choice.
      Q_EMIT wizard->ConstructorBox()->activated(at);
      wizard->ConstructorParamBox()->click();
      ASSERT_TRUE(wizard->ConstructorParamBox()->isChecked());
      // For the row with mrNone no answer is queued, as no question is expected there.
      if (tc.Answer != mrNone) Answerer().Answer(QStringLiteral("Selected constructor is virtual."), tc.Answer);
      PressOk(Form);
      if (tc.Error) {
        EXPECT_EQ(Errors().mid(errorsBefore), QStringList{QString::fromLatin1(tc.Error)});
      }
      // In both rows that are not accepted the dialog must still be open after OK, and it is
      // closed with Cancel so that the run can end and Edit returns false.
      if (!tc.Accepted) {
        EXPECT_TRUE(Form->isVisible());
        Form->CancelBtn()->click();
      }
    });
    EXPECT_EQ(accepted, tc.Accepted);
  }
}

}  // namespace
}  // namespace kyx::test
