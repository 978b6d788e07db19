// The Pascal sorting page: every sorting option round-trips, the wrap width as typed, the
// sorting hints rule, the option sets that hold exactly the boxes shown, and one
// notification per apply.
#include "IDEExplorer/Options/Kyx.Sort.Options.Frame.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Controls/Kyx.Spin.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Serves both as the list of published names, whose order is compared with the page's, and as the
// values for the round trip. A new property therefore needs a row at its own position, with a
// value that differs from the default.
const std::vector<TPageValueCase>& SortNonDefaultValues() {
  static const std::vector<TPageValueCase> cases{
      {"AlignVarsInColumns", "True"},
      {"ClassImplSortMode", "moKindVisibility"},
      {"ClassImplSortOptions", "[dsoAccessLast,dsoGroupClassMembers]"},
      {"ClassIntfSortMode", "moName"},
      {"ClassIntfSortOptions", "[dsoMsgHandlersLast]"},
      {"CustomUsesWrapWidth", "True"},
      {"ForceSingleLineUses", "True"},
      {"GroupAndSortUsesClause", "True"},
      {"ModuleImplSortMode", "moVisibility"},
      {"ModuleIntfSortMode", "moCode"},
      {"RegionPosition", "rspRegionsBottom"},
      {"SortingHints", "[shShowHints,shDesignerClass,shRecords,shModule]"},
      {"SortInRegions", "True"},
      {"UsesWrapWidth", "132"},
      {"VarNormalizeMode", "vnmCombineVars"},
      {"VarSortMode", "vsmTypeName"},
  };
  return cases;
}

// PascalSortingOptions is a global that the page reads and writes, so it is created before the
// page and finalized after the page is gone.
class SortOptionsPage : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeSortingOptions();
    Page.reset(TBaseFrame::Create<TKyxSortOptionsFrame>());
    Page->Initialize();
  }
  void TearDown() override {
    Page.reset();
    FinalizeSortingOptions();
  }
  std::unique_ptr<TKyxSortOptionsFrame> Page;
};

TEST_F(SortOptionsPage, PublishesExactlyTheTableInOrderUnderPascal) {
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(SortNonDefaultValues()));
  EXPECT_EQ(TKyxSortOptionsFrame::Class()->OptionsID(), "PascalSorting");
  EXPECT_EQ(TKyxSortOptionsFrame::Class()->OptionsParent(), "Pascal");
}

TEST_F(SortOptionsPage, NonDefaultValuesRoundTripWithOneNotification) {
  test::SetNonDefaultValues(PascalSortingOptions, SortNonDefaultValues());
  Page->LoadSettings();
  test::ExpectValues(Page.get(), SortNonDefaultValues());
  // Replaces the options with fresh defaults while the page keeps the loaded values. Without this
  // step the options would still hold the expected values, and the final check would pass even if
  // ApplySettings wrote nothing.
  FinalizeSortingOptions();
  InitializeSortingOptions();
  // Created after the options are set up again, so it hears only what the apply below causes.
  TSortingOptionsObserver observer;
  int heard = 0;
  observer.OnChange = [&heard](TSourceLanguageKind) { ++heard; };
  Page->ApplySettings();
  test::ExpectValues(PascalSortingOptions, SortNonDefaultValues());
  // All 16 values in the table differ from the defaults, yet observers hear of them once.
  EXPECT_EQ(heard, 1);
}

TEST_F(SortOptionsPage, TheWrapWidthIsReadAsTypedAndClampedByTheOptions) {
  struct TWidthCase {
    const char* Typed;
    int Stored;
  };
  // Numbers outside the range move to its nearest end: 10 becomes 20 and 5000 becomes 999. Text
  // that is not a number leaves the stored width of 120 alone.
  const TWidthCase cases[] = {{"10", 20}, {"5000", 999}, {"abc", 120}, {"", 120}, {"64", 64}};
  for (const TWidthCase& c : cases) {
    // Sets a known width for each case. Without it "abc" would fall back to the 999 left by the
    // case before, not to 120.
    PascalSortingOptions->SetUsesWrapWidth(120);
    Page->LoadSettings();
    // Sets the text as a user would type it; a numeric setter could not produce "abc" or an empty
    // field.
    Page->UsesWrapWidthEdit()->setText(QString::fromLatin1(c.Typed));
    Page->ApplySettings();
    EXPECT_EQ(PascalSortingOptions->UsesWrapWidth(), c.Stored) << c.Typed;
  }
}

TEST_F(SortOptionsPage, HiddenHintsKeepTheirBoxesAndStoreThem) {
  PascalSortingOptions->SetSortingHints({shShowHints, shDesignerClass, shRecords, shModule});
  Page->LoadSettings();
  EXPECT_TRUE(Page->DesignerClassBox()->isEnabled());
  // Disabled and checked at once: the box cannot be changed in this state, but its value is still
  // shown and still stored on apply.
  EXPECT_FALSE(Page->ModuleHintsBox()->isEnabled());
  EXPECT_TRUE(Page->ModuleHintsBox()->isChecked());
  EXPECT_FALSE(Page->TypesClassBox()->isEnabled());
  Page->ShowHintsBox()->click();
  for (QCheckBox* box : {Page->DesignerClassBox(), Page->DirectiveClassBox(), Page->RecordsBox()})
    EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
  EXPECT_TRUE(Page->DesignerClassBox()->isChecked());
  EXPECT_TRUE(Page->RecordsBox()->isChecked());
  Page->ApplySettings();
  // Of the four hints set at the start only shShowHints is gone, so the disabled boxes were
  // written by their check marks.
  EXPECT_EQ(PascalSortingOptions->SortingHints(), (TKyxSortingHints{shDesignerClass, shRecords, shModule}));

  // Loaded without hints, the three boxes start disabled.
  Page->LoadSettings();
  EXPECT_FALSE(Page->RecordsBox()->isEnabled());
}

// dsoGroupAccess has no box in either set and is dropped on apply. The first set therefore shrinks
// to dsoAccessLast, and the second, which also loses dsoGroupDispatchMethods, ends up empty.
TEST_F(SortOptionsPage, SortOptionsHoldOnlyTheMembersShown) {
  PascalSortingOptions->SetClassImplSortOptions({dsoGroupAccess, dsoAccessLast});
  PascalSortingOptions->SetClassIntfSortOptions({dsoGroupAccess, dsoGroupDispatchMethods});
  Page->LoadSettings();
  Page->ApplySettings();
  EXPECT_EQ(PascalSortingOptions->ClassImplSortOptions(), TDetailsSortOptions{dsoAccessLast});
  EXPECT_EQ(PascalSortingOptions->ClassIntfSortOptions(), TDetailsSortOptions{});
}

// Unlike the option sets, a single mode that the page cannot show is not replaced: loading and
// applying without a choice returns moKindVisibility unchanged.
TEST_F(SortOptionsPage, AModuleOrderWithoutARowIsKept) {
  PascalSortingOptions->SetModuleIntfSortMode(moKindVisibility);
  Page->LoadSettings();
  Page->ApplySettings();
  EXPECT_EQ(PascalSortingOptions->ModuleIntfSortMode(), moKindVisibility);
}

TEST_F(SortOptionsPage, ShownInTheOptionsDialog) {
  // Removes the fixture's page first, so the one created by the dialog is the only page working on
  // the global options.
  Page.reset();
  test::TShownOptionsDialog shown(TKyxSortOptionsFrame::Class(), QStringLiteral("PascalSorting"), QSize(1000, 640));
  ASSERT_NE(shown.Page<TKyxSortOptionsFrame>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxSortOptionsFrame-defaults"));
  shown.Page<TKyxSortOptionsFrame>()->SetVarSortMode(vsmUnsorted);
  shown.Close(mrOk);
  EXPECT_EQ(PascalSortingOptions->VarSortMode(), vsmUnsorted);
}

}  // namespace
}  // namespace kyx
