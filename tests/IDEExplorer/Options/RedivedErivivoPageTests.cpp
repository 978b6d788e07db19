// The RedivedErivivo page: every rename option on it round-trips through the page, the option it
// does not show keeps its value, the combos map their rows to the options' ordinals, and the
// page in the options dialog applies on OK only.
#include "Editing/JarnexEditors.h"
#include "IDEExplorer/Options/Kyx.RedivedErivivo.Options.Form.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Every property of the page, in the page's order, with a value other than the default.
const std::vector<TPageValueCase>& RedivedErivivoNonDefaultValues() {
  // RenameDefaultNames is left out on purpose of the comparison: the page does not publish it, and
  // these rows must equal the page's published names in order.
  static const std::vector<TPageValueCase> cases{
      {"IncludeProlog", "False"},
      {"MethodRenameScope", "mrsModule"},
      {"RenameClassInUnit", "False"},
      {"RenameFieldInMethods", "False"},
      {"RenameFieldInPropAccess", "False"},
      {"ParamRenameMode", "prmEnabled"},
      {"PlainText", "False"},
      {"PropertyRenameScope", "mrsNone"},
  };
  return cases;
}

class RedivedErivivoPage : public ::testing::Test {
protected:
  void SetUp() override {
    // The options are one shared object, so they are reset both before and after each test to keep
    // changes from leaking into the next.
    ResetKyxRedivedErivivoOptions();
    Page.reset(TBaseFrame::Create<TKyxRedivedErivivoOptionsForm>());
    // Does not load settings. Each test first puts the options into the state it needs and then
    // calls LoadSettings itself.
    Page->Initialize();
  }
  void TearDown() override {
    Page.reset();
    ResetKyxRedivedErivivoOptions();
  }
  std::unique_ptr<TKyxRedivedErivivoOptionsForm> Page;
};

TEST_F(RedivedErivivoPage, PublishesExactlyTheTableInOrderUnderPascal) {
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(RedivedErivivoNonDefaultValues()));
  TOptionsFrameClass pageClass = TKyxRedivedErivivoOptionsForm::Class();
  EXPECT_EQ(pageClass->OptionsID(), "PascalRedivedErivivo");
  EXPECT_EQ(pageClass->OptionsParent(), "Pascal");
  EXPECT_EQ(pageClass->Description(), "RedivedErivivo");
  // The page must edit the shared options object itself, because the tests compare the page's
  // effect through that accessor.
  EXPECT_EQ(TKyxRedivedErivivoOptionsForm::Options(), KyxRedivedErivivoOptions());
}

TEST_F(RedivedErivivoPage, NonDefaultValuesRoundTripAndTheUnshownOptionIsKept) {
  test::SetNonDefaultValues(KyxRedivedErivivoOptions(), RedivedErivivoNonDefaultValues());
  Page->LoadSettings();
  test::ExpectValues(Page.get(), RedivedErivivoNonDefaultValues());

  // Fresh options receive the page's values; the one the page does not show stays as it is.
  ResetKyxRedivedErivivoOptions();
  // Has to follow the reset, which would otherwise overwrite it. The page still holds the values
  // loaded earlier, since the reset changes only the options.
  KyxRedivedErivivoOptions()->SetRenameDefaultNames(false);
  Page->ApplySettings();
  test::ExpectValues(KyxRedivedErivivoOptions(), RedivedErivivoNonDefaultValues());
  EXPECT_FALSE(KyxRedivedErivivoOptions()->RenameDefaultNames());

  // And loading the defaults back shows them all again.
  ResetKyxRedivedErivivoOptions();
  Page->LoadSettings();
  EXPECT_TRUE(Page->IncludePrologBox()->isChecked());
  EXPECT_EQ(Page->MethodRenameScope(), mrsClass);
  EXPECT_EQ(Page->PropertyRenameScope(), mrsClass);
  EXPECT_EQ(Page->ParamRenameMode(), prmAsk);
}

TEST_F(RedivedErivivoPage, TheComboRowsStoreTheirOptions) {
  // Pairs a visible row text with the enum name that must be stored. Combo is a pointer to the
  // page's getter and not to a combo box, so the table does not need a page object.
  struct TComboRowCase {
    const char* Property;
    QComboBox* (TKyxRedivedErivivoOptionsForm::*Combo)() const;
    const char* Row;
    const char* Stored;
  };
  const TComboRowCase cases[] = {
      {"MethodRenameScope", &TKyxRedivedErivivoOptionsForm::MethodRenameScopeCombo, "Disabled", "mrsNone"},
      {"MethodRenameScope", &TKyxRedivedErivivoOptionsForm::MethodRenameScopeCombo, "Rename in Class", "mrsClass"},
      {"MethodRenameScope", &TKyxRedivedErivivoOptionsForm::MethodRenameScopeCombo, "Rename in Module", "mrsModule"},
      {"PropertyRenameScope", &TKyxRedivedErivivoOptionsForm::PropertyRenameScopeCombo, "Disabled", "mrsNone"},
      {"PropertyRenameScope", &TKyxRedivedErivivoOptionsForm::PropertyRenameScopeCombo, "Rename in Module",
       "mrsModule"},
      {"ParamRenameMode", &TKyxRedivedErivivoOptionsForm::ParamRenameModeCombo, "Ask me", "prmAsk"},
      {"ParamRenameMode", &TKyxRedivedErivivoOptionsForm::ParamRenameModeCombo, "Disabled", "prmDisabled"},
      {"ParamRenameMode", &TKyxRedivedErivivoOptionsForm::ParamRenameModeCombo, "Enabled", "prmEnabled"},
  };
  for (const TComboRowCase& c : cases) {
    // Every row starts from default options and a freshly loaded page, so a choice made for one
    // row does not carry over.
    ResetKyxRedivedErivivoOptions();
    Page->LoadSettings();
    // The raw pointer is needed because unique_ptr has no operator for calling through a member
    // pointer.
    QComboBox* combo = (Page.get()->*c.Combo)();
    const int row = combo->findText(QString::fromLatin1(c.Row));
    // findText gives -1 when no row has this text, and setCurrentIndex would accept that and
    // simply clear the selection. Rows are found by text, so the table does not fix their
    // positions.
    ASSERT_GE(row, 0) << c.Property << ": " << c.Row;
    combo->setCurrentIndex(row);
    Page->ApplySettings();
    // Read back from the options and not from the page, so the mapping is checked through
    // ApplySettings.
    EXPECT_EQ(test::PublishedText(KyxRedivedErivivoOptions(), c.Property), QString::fromLatin1(c.Stored))
        << c.Property << ": " << c.Row;
  }
}

TEST_F(RedivedErivivoPage, ShownInTheOptionsDialogAppliesOnOKOnly) {
  // The dialog brings its own page, so the fixture's one is dropped.
  Page.reset();
  KyxRedivedErivivoOptions()->SetPropertyRenameScope(mrsModule);
  KyxRedivedErivivoOptions()->SetPlainText(false);
  {
    // Lives in its own block, so the cancelled dialog is gone before the second one is built.
    test::TShownOptionsDialog shown(TKyxRedivedErivivoOptionsForm::Class(), QStringLiteral("PascalRedivedErivivo"),
                                    QSize(800, 560));
    auto* page = shown.Page<TKyxRedivedErivivoOptionsForm>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PropertyRenameScopeCombo()->currentText(), "Rename in Module");
    EXPECT_FALSE(page->PlainTextBox()->isChecked());
    test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxRedivedErivivoOptionsForm-moduleScopeNoPlainText"));
    // PlainText was loaded as false, so the click checks the box. Cancel must drop this change,
    // and the option stays false.
    page->PlainTextBox()->click();
    shown.Close(mrCancel);
  }
  EXPECT_FALSE(KyxRedivedErivivoOptions()->PlainText());

  test::TShownOptionsDialog shown(TKyxRedivedErivivoOptionsForm::Class(), QStringLiteral("PascalRedivedErivivo"),
                                  QSize(800, 560));
  auto* page = shown.Page<TKyxRedivedErivivoOptionsForm>();
  ASSERT_NE(page, nullptr);
  // The cancelled click was not stored, so this page loads false again and one click makes it
  // true.
  page->PlainTextBox()->click();
  page->SetMethodRenameScope(mrsNone);
  shown.Close(mrOk);
  EXPECT_TRUE(KyxRedivedErivivoOptions()->PlainText());
  EXPECT_EQ(KyxRedivedErivivoOptions()->MethodRenameScope(), mrsNone);
  // Not touched on this page: the scope set at the start of the test must survive being loaded and
  // applied.
  EXPECT_EQ(KyxRedivedErivivoOptions()->PropertyRenameScope(), mrsModule);
}

}  // namespace
}  // namespace kyx
