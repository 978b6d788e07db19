// The Pascal "Editing" page: every option of the Pascal module editor options round-trips
// through the page (the hidden syntax-sensitive wrapping included), the IDE-settings and TODO
// rules after loading and on clicks, and the try-finally button's handler.
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "IDEExplorer/Options/Kyx.PascalEditing.Options.Form.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Caches/KnownModules.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/KindBtns.h"
#include "Controls/Kyx.Spin.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/Options/KnownModulesFrm.h"
#include "IDEExplorer/Options/KvTypePresetsFrm.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Every property of the page, in the page's order, with a value other than the default.
const std::vector<TPageValueCase>& EditingNonDefaultValues() {
  // The names must stand in the order in which the page publishes them, as one test compares the
  // two lists. The same rows are used to fill the options, to check the loaded page and to check
  // the options after apply.
  static const std::vector<TPageValueCase> cases{
      {"AddToDoItem", "False"},
      {"AutoIDESync", "True"},
      {"BlockIndention", "5"},
      {"CanAutoIDESync", "True"},
      {"CommentEntityText", "// ENTITY <!Location!>"},
      {"CommentText", "// selection"},
      {"DefaultRenameScope", "rsModule"},
      {"DeleteAccessMembers", "False"},
      {"ExtractMethodMode", "exmRemove"},
      {"InsertMembersSorted", "False"},
      {"InterfaceWizardStyle", "idsShowNever"},
      {"SelectLanguageToken", "True"},
      {"ToDoText", "// TODO: fill in"},
      {"UseTabs", "True"},
      {"WrapIndention", "7"},
      {"WrapMargin", "132"},
      {"WrapSyntaxSensitive", "False"},
      {"AccessMethodDelMode", "dmDelete"},
      {"AutoCompleteUsedUnits", "False"},
      {"PasteClassInsertsType", "False"},
  };
  return cases;
}

// Works on the shared editor options for Pascal and on the global hook of the try-finally wizard,
// and puts both back around each test.
class EditingOptionsPage : public ::testing::Test {
protected:
  // Frees options that may be left from before, so that they are created anew with their defaults.
  // The empty hook makes the try-finally button start without a handler.
  void SetUp() override {
    FreeModuleEditorOptions();
    InitializeJarnexEditors();
    TryFinallyWizardConfigHook() = nullptr;
  }
  // The hook is cleared because a test may have stored a lambda in it that refers to its own local
  // variables, which are gone by now.
  void TearDown() override {
    Page.reset();
    TryFinallyWizardConfigHook() = nullptr;
    FreeModuleEditorOptions();
    FinalizeJarnexEditors();
  }
  // Fetches the instance each time. A test may free the options halfway, and a pointer kept from
  // before would then dangle.
  TModuleEditorOptions* Options() { return TModuleEditorOptions::Instance(lanPascal); }
  // Not part of SetUp, since some tests must first prepare the options, the images or the stores.
  // It does not load the settings either.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxPascalEditingOptionsForm>());
    Page->Initialize();
  }
  std::unique_ptr<TKyxPascalEditingOptionsForm> Page;
};

TEST_F(EditingOptionsPage, PublishesExactlyTheTableInOrderUnderPascal) {
  MakePage();
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(EditingNonDefaultValues()));
  TOptionsFrameClass pageClass = TKyxPascalEditingOptionsForm::Class();
  EXPECT_EQ(pageClass->OptionsID(), "PascalEditing");
  EXPECT_EQ(pageClass->OptionsParent(), "Pascal");
  EXPECT_EQ(pageClass->Description(), "Editing");
  // The page must be bound to the same instance that the tests change, or the round trips would
  // compare unrelated objects.
  EXPECT_EQ(Page->Options(), Options());
}

TEST_F(EditingOptionsPage, NonDefaultValuesRoundTrip) {
  test::SetNonDefaultValues(Options(), EditingNonDefaultValues());
  // The options take CanAutoIDESync from the host only, and AutoIDESync only after it.
  Options()->ThisIDECanSyncOptions();
  MakePage();
  Page->LoadSettings();
  test::ExpectValues(Page.get(), EditingNonDefaultValues());
  // isVisibleTo asks whether the box would appear if the page were shown, so the page need not be
  // on the screen. The hidden box still carries its value through load and apply.
  EXPECT_FALSE(Page->WrapSyntaxSensitiveBox()->isVisibleTo(Page.get()));

  // A fresh options object that can take the IDE's settings receives the page's values.
  FreeModuleEditorOptions();
  Options()->ThisIDECanSyncOptions();
  // Turned off on purpose: the True expected after apply can then have come from nowhere but the
  // page.
  Options()->SetAutoIDESync(false);
  Page->ApplySettings();
  test::ExpectValues(Options(), EditingNonDefaultValues());
}

TEST_F(EditingOptionsPage, WithoutIDESyncTheBoxIsOffAndTheOwnLayoutEditable) {
  MakePage();
  Page->AutoIDESyncBox()->setChecked(true);  // a stale state from before loading
  Page->LoadSettings();
  EXPECT_FALSE(Page->CanAutoIDESync());
  EXPECT_FALSE(Page->AutoIDESyncBox()->isEnabled());
  EXPECT_FALSE(Page->AutoIDESyncBox()->isChecked());
  EXPECT_TRUE(Page->BlockIndentionEdit()->isEnabled());
  EXPECT_TRUE(Page->UseTabsBox()->isEnabled());

  // The page cannot grant the IDE settings: its write is ignored by the options.
  Page->SetCanAutoIDESync(true);
  // Both settings are on in the page at this point, so apply really tries to write them and the
  // two checks below do not pass merely because nothing was sent.
  Page->AutoIDESyncBox()->setChecked(true);
  Page->ApplySettings();
  EXPECT_FALSE(Options()->CanAutoIDESync());
  EXPECT_FALSE(Options()->AutoIDESync());
}

TEST_F(EditingOptionsPage, UsingTheIDESettingsDisablesIndentionAndTabsOnly) {
  Options()->ThisIDECanSyncOptions();
  // The box must start unchecked for the first click to turn the IDE settings on and the second to
  // turn them off.
  Options()->SetAutoIDESync(false);
  MakePage();
  Page->LoadSettings();
  ASSERT_TRUE(Page->AutoIDESyncBox()->isEnabled());
  Page->AutoIDESyncBox()->click();
  EXPECT_FALSE(Page->BlockIndentionEdit()->isEnabled());
  EXPECT_FALSE(Page->UseTabsBox()->isEnabled());
  EXPECT_TRUE(Page->WrapMarginEdit()->isEnabled());
  EXPECT_TRUE(Page->WrapIndentionEdit()->isEnabled());
  Page->AutoIDESyncBox()->click();
  EXPECT_TRUE(Page->BlockIndentionEdit()->isEnabled());
  EXPECT_TRUE(Page->UseTabsBox()->isEnabled());

  // After loading a stored choice the same holds.
  Options()->SetAutoIDESync(true);
  Page->LoadSettings();
  EXPECT_TRUE(Page->AutoIDESyncBox()->isChecked());
  EXPECT_FALSE(Page->BlockIndentionEdit()->isEnabled());
  EXPECT_FALSE(Page->UseTabsBox()->isEnabled());
}

TEST_F(EditingOptionsPage, TheToDoTextFollowsItsBox) {
  Options()->SetAddToDoItem(false);
  MakePage();
  Page->LoadSettings();
  EXPECT_FALSE(Page->ToDoEdit()->isEnabled());
  Page->AddToDoBox()->click();
  EXPECT_TRUE(Page->ToDoEdit()->isEnabled());
  Page->AddToDoBox()->click();
  EXPECT_FALSE(Page->ToDoEdit()->isEnabled());
  // Switching the box on and off affects whether the text can be edited, not the text itself.
  EXPECT_EQ(Page->ToDoText(), TModuleEditorOptions::DefaultTODOText());
}

TEST_F(EditingOptionsPage, TheTryFinallyButtonRunsTheWizardsHandler) {
  MakePage();
  Page->show();
  EXPECT_FALSE(Page->TryFinallyBtn()->isEnabled());
  int runs = 0;
  // The lambda holds a reference to the local counter, so it must not be called after this test
  // has ended; TearDown removes it.
  TryFinallyWizardConfigHook() = [&runs] { ++runs; };
  // The hook was set while the page was already showing. Hiding and showing it again gives the
  // page the occasion to look at the hook anew and enable the button.
  Page->hide();
  Page->show();
  ASSERT_TRUE(Page->TryFinallyBtn()->isEnabled());
  Page->TryFinallyBtn()->click();
  EXPECT_EQ(runs, 1);
}

TEST_F(EditingOptionsPage, TheButtonsEditTheTypePresetsAndTheKnownModules) {
  TJarnexImagesDM images;
  // Both stores have to exist before the buttons are clicked, as the dialogs edit them.
  InitializeTypePresets();
  InitializeKnownModules();
  MakePage();
  // The click does not return while the dialog is open, so the work inside the dialog is handed
  // over as a second function. The result tells whether a dialog came up at all.
  const bool presetsShown = test::RunModal([this] { Page->TypePresetsBtn()->click(); }, [](QWidget* Dialog) {
    auto* form = qobject_cast<TKvTypePresetsForm*>(Dialog);
    ASSERT_NE(form, nullptr);
    form->Memo()->setPlainText(QStringLiteral("Integer\nTMyRecord\n"));
    form->OKBtn()->click();
  });
  EXPECT_TRUE(presetsShown);
  // A reference into the store, so it may not be used after FinalizeTypePresets below. The two
  // lines typed into the memo become two entries, and the line break at the end adds no third one.
  const TStringList& presets = TypePresetStore->GetPresets(lanPascal);
  ASSERT_EQ(presets.Count(), 2);
  EXPECT_EQ(presets[1], "TMyRecord");

  const bool modulesShown = test::RunModal([this] { Page->KnownModulesBtn()->click(); }, [](QWidget* Dialog) {
    auto* form = qobject_cast<TKyxKnownModulesForm*>(Dialog);
    ASSERT_NE(form, nullptr);
    // For this dialog it is enough that the button opens the right form; Cancel leaves the known
    // modules as they were.
    form->CancelBtn()->click();
  });
  EXPECT_TRUE(modulesShown);
  FinalizeKnownModules();
  FinalizeTypePresets();
}

TEST_F(EditingOptionsPage, ShownInTheOptionsDialog) {
  Options()->SetAddToDoItem(false);
  test::TShownOptionsDialog shown(TKyxPascalEditingOptionsForm::Class(), QStringLiteral("PascalEditing"),
                                  QSize(980, 620));
  ASSERT_NE(shown.Page<TKyxPascalEditingOptionsForm>(), nullptr);
  // The TODO template is shown whole, even while its box is off.
  const QLineEdit* toDo = shown.Page<TKyxPascalEditingOptionsForm>()->ToDoEdit();
  EXPECT_FALSE(toDo->text().isEmpty());
  const int frame = toDo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, toDo);
  // The room for the text is the contents width less the frame on both sides and 4 pixels more.
  // With a width of 300 and a frame of 2 that leaves 292, and the text may not be wider than this.
  EXPECT_GE(toDo->contentsRect().width() - 2 * frame - 4, toDo->fontMetrics().horizontalAdvance(toDo->text()))
      << toDo->text().toStdString();
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxPascalEditingOptionsForm-noToDo"));
  // Changed in the page alone. The options must show 100 once the dialog is closed with OK, which
  // proves that OK applies the page.
  shown.Page<TKyxPascalEditingOptionsForm>()->SetWrapMargin(100);
  shown.Close(mrOk);
  EXPECT_EQ(Options()->WrapMargin(), 100);
}

}  // namespace
}  // namespace kyx
