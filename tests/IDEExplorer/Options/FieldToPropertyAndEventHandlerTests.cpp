// The "Convert Field(s) to Property" dialog (its choices written back on OK and on Cancel, the
// defaults it remembers only when asked, the visibilities of the class kind, the engine's hook)
// and the "Win32 Eventhandlers" page (its properties copied by name, the enabling rule, the
// sample, the validation only while enabled, the excluded classes as one comma text).
#include "IDEExplorer/Options/FieldToPropertyOptionsFrm.h"
#include "IDEExplorer/Options/Kyx.MethodProperty.Options.Form.h"

#include "Controls/KindBtns.h"
#include "Controls/KvHintImages.h"
#include "Controls/VisibilitySelectors.h"
#include "Editing/ModuleEditors.Items.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/KyxMethodProps.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

// The source languages while a test runs (the page's checks and the dialog's visibilities ask
// the Pascal language).
class TLanguagesScope {
public:
  // Builds the languages only when there is no Pascal language yet and notes that in FOwn, so the
  // destructor tears down just what this scope built. A scope opened while the languages already
  // exist leaves them standing when it ends.
  TLanguagesScope() {
    if (!PascalLanguage) {
      InitializeSourceLanguages();
      FOwn = true;
    }
  }
  ~TLanguagesScope() {
    if (FOwn) FinalizeSourceLanguages();
  }

private:
  bool FOwn = false;
};

class FieldToPropertyDialog : public ::testing::Test {
protected:
  // The form state store outlives a dialog and carries its defaults to the next one. Emptying it
  // before and after a test keeps one test's remembered choices out of another.
  void SetUp() override { FinalizeFormStateStore(); }
  void TearDown() override { FinalizeFormStateStore(); }
  TLanguagesScope Languages;

  // The accesses set here do not decide what the dialog shows: WriteAccess is rwNone, yet a fresh
  // dialog checks rwField for writing, because it takes both accesses from its remembered
  // defaults. The two visibilities, in contrast, do show up in the selectors.
  static TFieldToPropertyOptions ProposedOptions() {
    TFieldToPropertyOptions options;
    options.Language = lanPascal;
    options.BaseClassKind = clClass;
    options.PropertyVisibility = scPublic;
    options.FieldVisibility = scPrivate;
    options.ReadAccess = rwField;
    options.WriteAccess = rwNone;
    return options;
  }
  // Runs the dialog on Options; Drive works the shown dialog and closes it.
  static bool Run(TFieldToPropertyOptions& Options, const std::function<void(TFieldToPropertyOptionsForm*)>& Drive,
                  const QString& Screenshot = {}) {
    bool result = false;
    // RunModal calls the first lambda, which blocks inside Execute while the dialog is open, and
    // gives the shown dialog to the second. Execute's answer therefore reaches result only after
    // Drive has closed the dialog.
    EXPECT_TRUE(test::RunModal([&] { result = TFieldToPropertyOptionsForm::Execute(Options); },
                               [&](QWidget* Dialog) {
                                 auto* form = qobject_cast<TFieldToPropertyOptionsForm*>(Dialog);
                                 // A failed ASSERT returns from this lambda alone, not from Run,
                                 // so Drive is never called with a null form.
                                 ASSERT_NE(form, nullptr);
                                 Drive(form);
                               },
                               Screenshot));
    return result;
  }
  // Gives an empty text when no state was stored, so a contains check fails with a readable
  // message instead of going through a null pointer.
  static QString StoredState() {
    TFormState* state = FormStateStore().FindState(QStringLiteral("TFieldToPropertyOptionsForm"));
    return state ? state->CustomState() : QString();
  }
};

TEST_F(FieldToPropertyDialog, AFreshDialogOffersFieldAccessAndTheRecordsVisibilities) {
  TFieldToPropertyOptions options = ProposedOptions();
  EXPECT_TRUE(Run(
      options,
      [](TFieldToPropertyOptionsForm* form) {
        EXPECT_EQ(form->windowTitle(), "Convert Field(s) to Property");
        // Reading cannot be switched off, while writing can, which gives a read-only property.
        EXPECT_FALSE(form->ReadRadio(rwNone)->isEnabled());
        EXPECT_TRUE(form->ReadRadio(rwField)->isChecked());
        EXPECT_TRUE(form->WriteRadio(rwField)->isChecked());
        EXPECT_TRUE(form->WriteRadio(rwNone)->isEnabled());
        EXPECT_FALSE(form->RedivedErivivoBox()->isChecked());
        EXPECT_FALSE(form->MakeDefaultBox()->isChecked());
        EXPECT_EQ(form->PropVisibilityEnhancer()->Visibility(), scPublic);
        EXPECT_EQ(form->FieldVisibilityEnhancer()->Visibility(), scPrivate);
        EXPECT_EQ(form->FieldVisibilityHint()->toolTip(),
                  "@Field visibility|The default field visibility is taken from \"state field visibility\" as "
                  "defined on\\N\\LKyx | Properties | [Language] | New Entities");
        EXPECT_TRUE(form->OKBtn()->isDefault());
        form->OKBtn()->click();
      },
      QStringLiteral("TFieldToPropertyOptionsForm")));
  // OK writes the dialog's choices back into the caller's record: WriteAccess went in as rwNone
  // and comes out as rwField.
  EXPECT_EQ(options.ReadAccess, rwField);
  EXPECT_EQ(options.WriteAccess, rwField);
  EXPECT_FALSE(options.RedivedErivivoRenamedField);
  EXPECT_EQ(options.PropertyVisibility, scPublic);
  EXPECT_EQ(options.FieldVisibility, scPrivate);
}

TEST_F(FieldToPropertyDialog, AChoiceWithoutMakeDefaultKeepsTheStoredDefaults) {
  TFieldToPropertyOptions options = ProposedOptions();
  EXPECT_TRUE(Run(options, [](TFieldToPropertyOptionsForm* form) {
    form->ReadRadio(rwMethod)->click();
    form->WriteRadio(rwNone)->click();
    form->RedivedErivivoBox()->setChecked(true);
    form->OKBtn()->click();
  }));
  EXPECT_EQ(options.ReadAccess, rwMethod);
  EXPECT_EQ(options.WriteAccess, rwNone);
  EXPECT_TRUE(options.RedivedErivivoRenamedField);
  // Closing the dialog stores a state even when the default box is not checked, but with the
  // defaults the dialog started from. The text still says rwField for both accesses, although this
  // run chose rwMethod and rwNone.
  EXPECT_TRUE(StoredState().contains("pascal-read=rwField")) << StoredState().toStdString();
  EXPECT_TRUE(StoredState().contains("pascal-write=rwField")) << StoredState().toStdString();
  // A new record together with a new dialog leaves the form state store as the one way a choice
  // could travel from the first run to the second.
  TFieldToPropertyOptions next = ProposedOptions();
  EXPECT_TRUE(Run(next, [](TFieldToPropertyOptionsForm* form) {
    EXPECT_TRUE(form->ReadRadio(rwField)->isChecked());
    EXPECT_TRUE(form->WriteRadio(rwField)->isChecked());
    EXPECT_FALSE(form->RedivedErivivoBox()->isChecked());
    form->OKBtn()->click();
  }));
}

TEST_F(FieldToPropertyDialog, MakeDefaultStoresTheChoiceForTheNextDialog) {
  TFieldToPropertyOptions options = ProposedOptions();
  EXPECT_TRUE(Run(options, [](TFieldToPropertyOptionsForm* form) {
    form->ReadRadio(rwMethod)->click();
    form->WriteRadio(rwNone)->click();
    form->RedivedErivivoBox()->setChecked(true);
    form->MakeDefaultBox()->setChecked(true);
    form->OKBtn()->click();
  }));
  // With the default box checked, the same choices replace the defaults in the stored text, one
  // "pascal-..." entry for each access, written with the name of the enum value.
  EXPECT_TRUE(StoredState().contains("pascal-read=rwMethod")) << StoredState().toStdString();
  EXPECT_TRUE(StoredState().contains("pascal-write=rwNone")) << StoredState().toStdString();
  TFieldToPropertyOptions next = ProposedOptions();
  EXPECT_TRUE(Run(next, [](TFieldToPropertyOptionsForm* form) {
    // The proposed record still asks for rwField, so rwMethod here can only have been read from
    // the stored state.
    EXPECT_EQ(form->DefaultPascalReadAccess(), rwMethod);
    EXPECT_TRUE(form->ReadRadio(rwMethod)->isChecked());
    EXPECT_TRUE(form->WriteRadio(rwNone)->isChecked());
    EXPECT_TRUE(form->RedivedErivivoBox()->isChecked());
    form->OKBtn()->click();
  }));
  EXPECT_EQ(next.ReadAccess, rwMethod);
}

// A cancelled dialog still changes the caller's record, so a caller has to go by the answer, not
// by unchanged options, to tell Cancel from OK.
TEST_F(FieldToPropertyDialog, CancelWritesTheChoicesAndAnswersFalse) {
  TFieldToPropertyOptions options = ProposedOptions();
  EXPECT_FALSE(Run(options, [](TFieldToPropertyOptionsForm* form) {
    form->ReadRadio(rwMethod)->click();
    form->WriteRadio(rwMethod)->click();
    form->FieldVisibilityEnhancer()->SetVisibility(scProtected);
    form->MakeDefaultBox()->setChecked(true);
    form->CancelBtn()->click();
  }));
  EXPECT_EQ(options.ReadAccess, rwMethod);
  EXPECT_EQ(options.WriteAccess, rwMethod);
  EXPECT_EQ(options.FieldVisibility, scProtected);
  // The close stores the defaults the user asked for, whatever the answer.
  EXPECT_TRUE(StoredState().contains("pascal-write=rwMethod")) << StoredState().toStdString();
}

// Each entry of the stored text is read on its own. A missing access or a name the dialog does not
// take, such as "bogus", becomes rwField, while its neighbour keeps its stored value: the second
// case gives rwField for reading and rwNone for writing. A state without the RedivedErivivoField
// entry checks the box, unlike the fresh dialog in the first test, which leaves it unchecked.
TEST_F(FieldToPropertyDialog, StoredStateWithMissingOrStrangeNamesTakesTheTableDefaults) {
  const struct {
    const char* State;
    TRWAccess Read;
    TRWAccess Write;
    bool Replace;
  } cases[] = {
      {"pascal-read=rwMethod\r\n", rwMethod, rwField, true},
      {"pascal-write=rwNone\r\nRedivedErivivoField=False\r\n", rwField, rwNone, false},
      {"pascal-read=rwCustom\r\npascal-write=bogus\r\n", rwField, rwField, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.State);
    FinalizeFormStateStore();
    // The first form serves only to create an entry in the emptied store. Its custom text is then
    // replaced by the case's, and the second form is the one that reads it.
    TFieldToPropertyOptionsForm first;
    FormStateStore().SaveFormState(&first);
    // FindState may be used without a null check here because SaveFormState has just made the
    // entry.
    FormStateStore().FindState(QStringLiteral("TFieldToPropertyOptionsForm"))->SetCustomState(QString::fromLatin1(c.State));
    TFieldToPropertyOptionsForm form;
    form.SetClassContext(ProposedOptions());
    EXPECT_EQ(form.ReadAccess(), c.Read);
    EXPECT_EQ(form.WriteAccess(), c.Write);
    EXPECT_EQ(form.RedivedErivivoBox()->isChecked(), c.Replace);
  }
}

// For a record the protected visibility is not offered and public is. The property and the field
// selector must offer the same set, since both follow the one class kind.
TEST_F(FieldToPropertyDialog, OnlyTheBaseClassKindsVisibilitiesAreOffered) {
  TFieldToPropertyOptions options = ProposedOptions();
  options.BaseClassKind = clRecord;
  TFieldToPropertyOptionsForm form;
  form.SetClassContext(options);
  EXPECT_FALSE(form.PropVisibilityEnhancer()->Available().Contains(scProtected));
  EXPECT_TRUE(form.PropVisibilityEnhancer()->Available().Contains(scPublic));
  EXPECT_EQ(form.PropVisibilityEnhancer()->Available(), form.FieldVisibilityEnhancer()->Available());
}

TEST_F(FieldToPropertyDialog, TheUnitStartUpInstallsTheHookAndTheShutDownEmptiesIt) {
  // The hook is a global. Finalizing empties it, so the value found at the start is put back at
  // the end for whatever runs later.
  const TFieldToPropertyOptionsHook saved = FieldToPropertyOptionsHook;
  InitializeFieldToPropertyOptionsForm();
  using THookProc = bool (*)(TFieldToPropertyOptions&);
  // target returns null unless the std::function holds exactly this function pointer type, so a
  // lambda wrapped around GetFieldToPropertyOptions would fail here although it could be called
  // just as well.
  const THookProc* hook = FieldToPropertyOptionsHook.target<THookProc>();
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(*hook, &GetFieldToPropertyOptions);
  TFieldToPropertyOptions options = ProposedOptions();
  // Starts as true so that the false expected below has to come from the hook itself.
  bool answer = true;
  EXPECT_TRUE(test::RunModal([&] { answer = FieldToPropertyOptionsHook(options); },
                             [](QWidget* Dialog) {
                               auto* form = qobject_cast<TFieldToPropertyOptionsForm*>(Dialog);
                               ASSERT_NE(form, nullptr);
                               form->WriteRadio(rwNone)->click();
                               // Rejecting the form acts like its Cancel button: the hook answers
                               // false, yet the changed write access is still copied into the
                               // options.
                               form->reject();
                             }));
  EXPECT_FALSE(answer);
  EXPECT_EQ(options.WriteAccess, rwNone);
  FinalizeFieldToPropertyOptionsForm();
  EXPECT_FALSE(FieldToPropertyOptionsHook);
  FieldToPropertyOptionsHook = saved;
}

// --- the event handler page --------------------------------------------------------------------

class EventHandlerPage : public ::testing::Test {
protected:
  // A page takes its values at LoadSettings, so a test that changes Options after this call has to
  // load again before the page shows the change. Initialize comes before the first load.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxMethodPropertyOptionsForm>());
    Page->Initialize();
    Page->LoadSettings();
  }
  TLanguagesScope Languages;
  // Serves as the current Win32 method property options during a test: pages load from it and
  // apply to it without being handed it.
  TMethodPropertyOptions Options;
  // Declared last and therefore destroyed first, while the options and the languages it works with
  // still exist.
  std::unique_ptr<TKyxMethodPropertyOptionsForm> Page;
};

TEST_F(EventHandlerPage, IsBelowPascal) {
  TOptionsFrameClass pageClass = TKyxMethodPropertyOptionsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxMethodPropertyOptionsForm");
  EXPECT_EQ(pageClass->Description(), "Win32 Eventhandlers");
  EXPECT_EQ(pageClass->OptionsID(), "MethodProperty");
  EXPECT_EQ(pageClass->OptionsParent(), "Pascal");
  // Compares two lists, so a property published in another position fails the test just as a
  // missing one does.
  EXPECT_EQ(test::PublishedNames(&TKyxMethodPropertyOptionsForm::staticMetaObject),
            (QStringList{"AddToDoItem", "ConcatStr", "ExcludedClasses", "ImplementationSorted", "RedivedErivivo",
                         "InterfaceSorted", "OnCreateAsCtor", "ReplaceEnabled"}));
}

TEST_F(EventHandlerPage, CopiesEveryPropertyByName) {
  const std::vector<test::TPageValueCase> cases = {
      {"AddToDoItem", "True"},          {"ConcatStr", "_"},          {"ExcludedClasses", "TButton,TEdit"},
      {"ImplementationSorted", "False"}, {"RedivedErivivo", "False"}, {"InterfaceSorted", "False"},
      {"OnCreateAsCtor", "False"},      {"ReplaceEnabled", "False"}};
  MakePage();
  test::SetNonDefaultValues(&Options, cases);
  // MakePage has already loaded the defaults, so a second load is needed to bring the new values
  // onto the page.
  Page->LoadSettings();
  test::ExpectValues(Page.get(), cases);
  // The defaults again, loaded; the page's other values applied back.
  Options.SetAddToDoItem(false);
  // Each option is set to something other than its case value. Without that, a property
  // ApplySettings forgot would still hold the value from the first half and pass unnoticed.
  Options.SetConcatStr(QString());
  Options.SetExcludedClasses(QString());
  Options.SetImplementationSorted(true);
  Options.SetRedivedErivivo(true);
  Options.SetInterfaceSorted(true);
  Options.SetOnCreateAsCtor(true);
  Options.SetReplaceEnabled(true);
  Page->LoadSettings();
  // Written to the page alone; the options receive these values only through ApplySettings.
  test::SetNonDefaultValues(Page.get(), cases);
  Page->ApplySettings();
  test::ExpectValues(&Options, cases);
}

TEST_F(EventHandlerPage, TheEnableBoxGovernsTheOtherBoxesAndTheConcatenation) {
  MakePage();
  ASSERT_TRUE(Page->ReplaceEnabledBox()->isChecked());
  for (QCheckBox* box : Page->DependentBoxes()) EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  // The box starts checked, so one click turns replacing off. The dependent boxes and the
  // concatenation edit follow at once, while the memo of excluded classes stays usable.
  Page->ReplaceEnabledBox()->click();
  for (QCheckBox* box : Page->DependentBoxes()) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  EXPECT_FALSE(Page->ConcatEdit()->isEnabled());
  EXPECT_TRUE(Page->ExcludedClassesMemo()->isEnabled());
  // Loading a disabled editor applies the rule too.
  Options.SetReplaceEnabled(true);
  // Unchecks the box on the page while the option stays true. Loading has to check it again and
  // enable the edit along with it.
  Page->ReplaceEnabledBox()->setChecked(false);
  Page->LoadSettings();
  EXPECT_TRUE(Page->ConcatEdit()->isEnabled());
}

TEST_F(EventHandlerPage, TheSampleJoinsButtonTheStringAndClick) {
  MakePage();
  EXPECT_EQ(Page->SampleEdit()->text(), "ButtonClick");
  // Typed key by key into an empty edit, so the sample must follow the typing without a load or an
  // apply: "Button" + "_" + "Click".
  QTest::keyClicks(Page->ConcatEdit(), QStringLiteral("_"));
  EXPECT_EQ(Page->SampleEdit()->text(), "Button_Click");
  EXPECT_TRUE(Page->SampleEdit()->isReadOnly());
}

TEST_F(EventHandlerPage, AnInvalidConcatenationFailsOnlyWhileEnabled) {
  MakePage();
  // A dot cannot stand inside a Pascal identifier, so "Button.Click" would be no name for a
  // handler.
  Page->ConcatEdit()->setText(QStringLiteral("."));
  try {
    Page->Validate();
    // Reached only when Validate returns normally; without it a missing exception would let the
    // test pass.
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& e) {
    EXPECT_EQ(e.Message(), "Invalid event handler concatenation string \".\"");
  }
  // The same dot is still in the edit and now passes, because the string is checked only while
  // replacing is on. Switched on again, "_On" is accepted.
  Page->ReplaceEnabledBox()->setChecked(false);
  EXPECT_TRUE(Page->Validate());
  Page->ReplaceEnabledBox()->setChecked(true);
  Page->ConcatEdit()->setText(QStringLiteral("_On"));
  EXPECT_TRUE(Page->Validate());
}

TEST_F(EventHandlerPage, ExcludedClassesOnLinesBecomeOneCommaText) {
  MakePage();
  // Applying trims the spaces around each name and drops blank lines, so five pieces of text, two
  // of them empty, become three names joined by commas. Loading goes the other way and puts each
  // name on its own line.
  Page->ExcludedClassesMemo()->setPlainText(QStringLiteral("TButton\n  TEdit  \n\nTMyFrame\n"));
  Page->ApplySettings();
  EXPECT_EQ(Options.ExcludedClasses(), "TButton,TEdit,TMyFrame");
  Options.SetExcludedClasses(QStringLiteral("TA,TB"));
  Page->LoadSettings();
  EXPECT_EQ(Page->ExcludedClassesMemo()->toPlainText(), "TA\nTB");
}

TEST_F(EventHandlerPage, WithoutTheOptionsNothingIsCopied) {
  // Made here rather than by MakePage, which would load from the options before they are taken
  // away.
  std::unique_ptr<TKyxMethodPropertyOptionsForm> page(TBaseFrame::Create<TKyxMethodPropertyOptionsForm>());
  // With no current options, loading and applying must both come through without an object to copy
  // from or to. The pointer is set back to the fixture's options right afterwards.
  SetWin32MethodPropertyOptions(nullptr);
  page->LoadSettings();
  page->ApplySettings();
  SetWin32MethodPropertyOptions(&Options);
  EXPECT_EQ(page->SampleEdit()->text(), "ButtonClick");
}

TEST_F(EventHandlerPage, InTheOptionsDialog) {
  // Set before the dialog is built, so that the page it creates loads these classes.
  Options.SetExcludedClasses(QStringLiteral("TDataModule,TFrame"));
  test::TShownOptionsDialog shown(TKyxMethodPropertyOptionsForm::Class(), QStringLiteral("MethodProperty"),
                                  QSize(900, 560));
  auto* page = shown.Page<TKyxMethodPropertyOptionsForm>();
  ASSERT_NE(page, nullptr);
  page->ConcatEdit()->setText(QStringLiteral("_"));
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxMethodPropertyOptionsForm"));
  // Closing with mrOk makes the dialog apply its page, which is how the underscore reaches the
  // options.
  shown.Close(mrOk);
  EXPECT_EQ(Options.ConcatStr(), "_");
}

}  // namespace
}  // namespace kyx
