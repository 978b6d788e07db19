// The "Code Snippets" page shows the Pascal snippet store; the "Format Reserved Words" dialog
// shows and returns the wizard's options, its sample follows the style, Cancel changes nothing,
// and its editor serves the options object.
#include "IDEExplorer/Options/PascalSnippetsFrm.h"
#include "IDEExplorer/Options/ResWordStyleFrm.h"

#include "Controls/ComCtrlsEx.TreeView.h"
#include "Engine/CodeSnippets.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "WizardForms/CodeSnippetTypeFrm.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

// The stores have to be initialised before a snippet type can be defined in one. The getter type
// receives exactly one predefined snippet, which the test later looks for in the tree and counts
// again after the dialog has closed.
class PascalCodeSnippetsPage : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeCodeSnippets();
    TCodeSnippetType* getter = CodeSnippetStores().SnippetStore(lanPascal).DefineSnippetType(PropertyGetterSnippetType());
    getter->AddPredefinedSnippet(QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;"));
  }
  void TearDown() override { FinalizeCodeSnippets(); }
};

TEST_F(PascalCodeSnippetsPage, ShowsThePascalStoreBelowPascal) {
  TOptionsFrameClass pageClass = TPascalCodeSnippetsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TPascalCodeSnippetsForm");
  EXPECT_EQ(pageClass->Description(), "Code Snippets");
  EXPECT_EQ(pageClass->OptionsParent(), "Pascal");
  // The ID is the parent's name followed directly by the description, without a space: "Pascal"
  // and "Code Snippets".
  EXPECT_EQ(pageClass->OptionsID(), "PascalCode Snippets");

  test::TShownOptionsDialog shown(pageClass, pageClass->OptionsID(), QSize(900, 560));
  auto* page = shown.Page<TPascalCodeSnippetsForm>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->CodeSnippetsFrame()->StoreLanguage(), lanPascal);
  TCodeSnippetType* getter = CodeSnippetStores().SnippetStore(lanPascal).SnippetTypeByName(PropertyGetterSnippetType());
  // Nodes are looked up by the store's own objects, so the tree has to show the Pascal store
  // itself and not merely entries with the same names.
  ASSERT_NE(page->CodeSnippetsFrame()->TypeNode(getter), nullptr);
  ASSERT_NE(page->CodeSnippetsFrame()->SnippetNode(getter->Snippets(0)), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TPascalCodeSnippetsForm"));
  shown.Close(mrOk);
  // Confirming the dialog without an edit must neither drop the snippet nor store it a second
  // time.
  EXPECT_EQ(getter->Count(), 1);
}

// Languages and editor factory are globals that may already exist when a test starts. The two
// flags record which of them this fixture created, and TearDown finalizes only those.
class ReservedWordStyleDialog : public ::testing::Test {
protected:
  void SetUp() override {
    if (!PascalLanguage) {
      InitializeSourceLanguages();
      FOwnLanguages = true;
    }
    // The Delphi explorers give the language its reserved words.
    InitializeDelphiExplorers();
    // Has to be read before InitializeEditable, after which EditorFactory is set and no longer
    // tells who created it.
    FOwnFactory = !EditorFactory;
    if (FOwnFactory) InitializeEditable();
    InitializeResWordStyleFrm();
  }
  // Undoes SetUp in reverse order: the editor is unregistered while the factory still exists, and
  // the explorers go before the languages they supply with reserved words.
  void TearDown() override {
    FinalizeResWordStyleFrm();
    if (FOwnFactory) FinalizeEditable();
    FinalizeDelphiExplorers();
    if (FOwnLanguages) FinalizeSourceLanguages();
  }
  bool FOwnLanguages = false;
  bool FOwnFactory = false;
};

TEST_F(ReservedWordStyleDialog, ShowsTheStyleAndTheSampleFollowsAClickOnTheGroup) {
  TResWordFmtOptions options;
  options.SetReservedWordStyle(rwsUpper);
  options.SetDontAskMeAgain(false);
  const bool shown = test::RunModal(
      [&] { EXPECT_TRUE(options.Edit()); },
      [&](QWidget* Dialog) {
        auto* form = qobject_cast<TReservedWordStyleForm*>(Dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Format Reserved Words");
        EXPECT_TRUE(form->StyleRadio(rwsUpper)->isChecked());
        EXPECT_FALSE(form->StyleRadio(rwsLower)->isChecked());
        EXPECT_EQ(form->SampleEdit()->text(), "FUNCTION BEGIN IF THEN ELSE END");
        EXPECT_TRUE(form->SampleEdit()->isReadOnly());
        QRadioButton* lower = form->StyleRadio(rwsLower);
        // Aims near the left edge at half height, where the radio button's indicator is, because a
        // click on the empty part of the widget need not select it.
        QTest::mouseClick(lower, Qt::LeftButton, {}, QPoint(8, lower->height() / 2));
        EXPECT_EQ(form->ReservedWordStyle(), rwsLower);
        // Hits the group box itself, four pixels in from its top right corner and away from the
        // radio buttons. The sample is checked only after this click.
        QTest::mouseClick(form->StyleGroup(), Qt::LeftButton, {}, QPoint(form->StyleGroup()->width() - 4, 4));
        EXPECT_EQ(form->SampleEdit()->text(), "function begin if then else end");
        form->StyleRadio(rwsFirstCapital)->click();
        // Calls the group's handler directly, as a shorter way to the same update of the sample
        // that the mouse click caused above.
        form->StyleGroupClick();
        EXPECT_EQ(form->SampleEdit()->text(), "Function Begin If Then Else End");
        form->DontAskMeAgainBox()->setChecked(true);
        test::SaveScreenshot(form, QStringLiteral("TReservedWordStyleForm"));
        form->OKBtn()->click();
      });
  EXPECT_TRUE(shown);
  EXPECT_EQ(options.ReservedWordStyle(), rwsFirstCapital);
  EXPECT_TRUE(options.DontAskMeAgain());
}

TEST_F(ReservedWordStyleDialog, CancelKeepsTheOptions) {
  TResWordFmtOptions options;
  options.SetReservedWordStyle(rwsUpper);
  options.SetDontAskMeAgain(false);
  const bool shown = test::RunModal(
      [&] { EXPECT_FALSE(options.Edit()); },
      [&](QWidget* Dialog) {
        auto* form = qobject_cast<TReservedWordStyleForm*>(Dialog);
        ASSERT_NE(form, nullptr);
        form->StyleRadio(rwsLower)->click();
        // Both settings are changed before Cancel, so a form that wrote either of them straight to
        // the options would be caught.
        form->DontAskMeAgainBox()->setChecked(true);
        form->CancelBtn()->click();
      });
  EXPECT_TRUE(shown);
  EXPECT_EQ(options.ReservedWordStyle(), rwsUpper);
  EXPECT_FALSE(options.DontAskMeAgain());
}

TEST_F(ReservedWordStyleDialog, TheEditorIsRegisteredOnlyBetweenStartAndShutDown) {
  TResWordFmtOptions options;
  int index = -1;
  ASSERT_NE(EditorFactory->GetEditor(etResWordFmtOptions, index), nullptr);
  EXPECT_EQ(EditorFactory->GetEditor(etResWordFmtOptions, index)->ClassName(), "TResWordOptionsEditor");
  FinalizeResWordStyleFrm();
  index = -1;
  // GetEditor returns null for an unregistered type, whereas GetEditorDef in the rename scope
  // tests gives a default editor.
  EXPECT_EQ(EditorFactory->GetEditor(etResWordFmtOptions, index), nullptr);
  // Restores the registration, so that TearDown's finalizer finds the same state as after every
  // other test.
  InitializeResWordStyleFrm();
}

}  // namespace
}  // namespace kyx
