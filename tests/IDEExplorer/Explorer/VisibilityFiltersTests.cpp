// The visibility filter controller: compressed strict visibilities, reading and writing the
// set, hidden buttons, the language switch and the lock that makes one change of many.
#include "IDEExplorer/Explorer/VisibilityFilters.h"

#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;

// Runs the filter controller against five real actions, passed in the order default, private,
// protected, public, published. A set goes in through SetVisibilities and is judged twice: by
// which actions end up checked and by what Visibilities reads back. Changes counts the
// controller's notifications, so a test can tell a silent write from a reported one. The language
// tables must exist before the controller is made and outlive it, which fixes the order in SetUp
// and TearDown.
class VisibilityControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeSourceLanguages();
    Made = std::make_unique<TVisibilityFilterController>();
    for (auto& A : Owned) A = std::make_unique<TCustomAction>();
    Ctl().SetActions({Owned[0].get(), Owned[1].get(), Owned[2].get(), Owned[3].get(), Owned[4].get()});
    // Set after the actions are handed over, so Changes counts only notifications raised from here
    // on.
    Ctl().OnFilterChange = [this](TObject*) { ++Changes; };
  }
  void TearDown() override {
    // The controller goes first because it was built on the language tables that the next call
    // takes down.
    Made.reset();
    FinalizeSourceLanguages();
  }

  // The checked actions as "DPrRuPu" letters: D(efault) Pr(ivate) Pt (protected) Pu(blic) Pb (published).
  QStringList Checked() const {
    static const char* Names[] = {"default", "private", "protected", "public", "published"};
    QStringList Result;
    for (int I = 0; I < 5; ++I)
      if (Owned[size_t(I)]->Checked()) Result << QLatin1StringView(Names[I]);
    return Result;
  }

  // Declared before Made, so it is destroyed after it: the controller holds plain pointers to
  // these actions.
  std::array<std::unique_ptr<TCustomAction>, 5> Owned;
  // Made once the languages exist: it starts with the default language's buttons.
  std::unique_ptr<TVisibilityFilterController> Made;
  TVisibilityFilterController& Ctl() { return *Made; }
  int Changes = 0;
};

TEST_F(VisibilityControllerTest, ReadingCompressesAndExpands) {
  struct TRow {
    TVisibilities Written;
    QStringList Checked;
    TVisibilities Read;
  };
  // Five buttons stand for more visibilities than five, so what is read can be wider than what was
  // written. Writing strict protected and public checks "protected" and "public" and reads back
  // strict protected, protected, public and automated. Automated has no button and is in each
  // expected read, even that of the empty set.
  const TRow Rows[] = {
      {{scPrivate}, {"private"}, {scStrictPrivate, scPrivate, scAutomated}},
      {{scStrictPrivate}, {"private"}, {scStrictPrivate, scPrivate, scAutomated}},
      {{scStrictProtected, scPublic}, {"protected", "public"}, {scStrictProtected, scProtected, scPublic, scAutomated}},
      {{}, {}, {scAutomated}},
      {AllVisibilities, {"default", "private", "protected", "public", "published"}, AllVisibilities},
      {{scDefault, scPublished}, {"default", "published"}, {scDefault, scPublished, scAutomated}},
  };
  for (const TRow& Row : Rows) {
    Ctl().SetVisibilities(Row.Written);
    EXPECT_EQ(Checked(), Row.Checked);
    EXPECT_EQ(Ctl().Visibilities(), Row.Read);
    // Write then read round trips.
    const TVisibilities Read = Ctl().Visibilities();
    Ctl().SetVisibilities(Read);
    EXPECT_EQ(Ctl().Visibilities(), Read);
  }
}

TEST_F(VisibilityControllerTest, ActionsCarryHintsCaptionsAndImages) {
  EXPECT_EQ(Owned[0]->ImageIndex(), 128);
  EXPECT_EQ(Owned[1]->ImageIndex(), 130);
  EXPECT_EQ(Owned[2]->ImageIndex(), 132);
  EXPECT_EQ(Owned[3]->ImageIndex(), 133);
  EXPECT_EQ(Owned[4]->ImageIndex(), 134);
  EXPECT_EQ(Owned[1]->Caption(), QStringLiteral("Show private visibility"));
  EXPECT_EQ(Owned[4]->Hint(),
            QStringLiteral("@Show published visibility|Show published visibility or Ctrl+Shift+Click to show all "
                           "visibilities.\\N\\NPopup menu contains all visibility filters\\NFilter bar can be "
                           "customized to show all filters."));
  for (const auto& A : Owned) EXPECT_TRUE(A->isCheckable());
}

TEST_F(VisibilityControllerTest, OneChangePerWriteAndNoneWhenEqual) {
  Ctl().SetVisibilities({scPublic});
  EXPECT_EQ(Changes, 1);
  // Automated is part of every read in the table above, so adding it to public leaves the set
  // equal and Changes stays at 1.
  Ctl().SetVisibilities({scPublic, scAutomated});
  EXPECT_EQ(Changes, 1);
  Ctl().Lock();
  Ctl().SetVisibilities({scPrivate});
  // Two writes under one lock give a single notification at the unlock, 1 to 2, and the later
  // write wins: only "protected" is checked.
  Ctl().SetVisibilities({scProtected});
  EXPECT_EQ(Changes, 1);
  Ctl().UnLock();
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Checked(), QStringList{"protected"});
  // An executed action fires unless locked; an unlock without a lock does nothing.
  Ctl().ActionExecute(Owned[0].get());
  EXPECT_EQ(Changes, 3);
  Ctl().Lock();
  Ctl().ActionExecute(Owned[0].get());
  EXPECT_EQ(Changes, 3);
  Ctl().UnLock();
  EXPECT_EQ(Changes, 4);
  // One unlock too many must neither notify nor leave the lock count below zero, which Locked
  // would show.
  Ctl().UnLock();
  EXPECT_FALSE(Ctl().Locked());
  EXPECT_EQ(Changes, 4);
}

TEST_F(VisibilityControllerTest, HiddenButtonsAreAdmitted) {
  Ctl().SetVisibilities({scPublic});
  // Private and protected lose their buttons. A user can no longer switch them on, so reading
  // admits them with their strict partners although their actions are unchecked. Default and
  // published keep their buttons, are unchecked and so stay out.
  Ctl().SetVisibleButtons({scPublic, scPublished, scDefault});
  EXPECT_FALSE(Owned[1]->isVisible());
  EXPECT_FALSE(Owned[2]->isVisible());
  EXPECT_TRUE(Owned[3]->isVisible());
  EXPECT_TRUE(Owned[1]->Checked() == false);
  EXPECT_EQ(Ctl().Visibilities(),
            (TVisibilities{scStrictPrivate, scPrivate, scStrictProtected, scProtected, scPublic, scAutomated}));
  EXPECT_EQ(Ctl().VisibleButtons(), (TVisibilities{scPublic, scPublished, scDefault}));
  // Showing a plain visibility shows its strict partner in the stored set too.
  Ctl().SetVisibleButtons({scPrivate});
  EXPECT_EQ(Ctl().VisibleButtons(), (TVisibilities{scStrictPrivate, scPrivate}));
  EXPECT_TRUE(Owned[1]->isVisible());
  EXPECT_FALSE(Owned[3]->isVisible());
}

TEST_F(VisibilityControllerTest, EnabledSwitchesAllFive) {
  Ctl().SetEnabled(false);
  for (const auto& A : Owned) EXPECT_FALSE(A->Enabled());
  Ctl().SetEnabled(true);
  for (const auto& A : Owned) EXPECT_TRUE(A->Enabled());
}

TEST_F(VisibilityControllerTest, LanguageChangeKeepsTheSet) {
  Ctl().SetVisibilities({scPrivate, scPublished});
  const TVisibilities Before = Ctl().Visibilities();
  // Without Pascal the compressed set reads empty, yet the checks stay on the actions, so
  // returning to Pascal yields the same set as before.
  Ctl().SetLanguage(lanUndefined);
  EXPECT_EQ(Ctl().CompressedVisibilities(), TVisibilities{});
  EXPECT_EQ(Checked(), (QStringList{"private", "published"}));
  Ctl().SetLanguage(lanPascal);
  EXPECT_EQ(Ctl().Visibilities(), Before);
  EXPECT_EQ(Checked(), (QStringList{"private", "published"}));
}

TEST_F(VisibilityControllerTest, ExpandingOutsidePascalAssertsAndKeepsTheValue) {
  TVisibilities Value{scPrivate};
  Ctl().ExpandVisibilities(Value);
  // Expansion alone adds just the strict partner; automated, which Visibilities reports, is not
  // added here.
  EXPECT_EQ(Value, (TVisibilities{scStrictPrivate, scPrivate}));
  Ctl().SetLanguage(lanUndefined);
  TVisibilities Other{scProtected};
  // The assertion must come before the argument is touched, so the caller's set still holds
  // protected alone.
  EXPECT_THROW(Ctl().ExpandVisibilities(Other), EAssertionFailed);
  EXPECT_EQ(Other, TVisibilities{scProtected});
}

}  // namespace
