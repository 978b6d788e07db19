// The history page: the history options and the general options' bookmarks round-trip, the
// delegate kinds, the bookmark combos, the sampling rule and the filter panels' hints.
#include "IDEExplorer/Options/Kyx.History.Options.Form.h"
#include "Controls/CodeItemFltr.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "Controls/Kyx.Spin.h"
#include "Editing/KyxHistories.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "OptionsModel/JarnexOpts.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <memory>

namespace kyx {
namespace {

using test::TPageValueCase;

// Lists the page's properties in published order, each with a value other than its default. The
// filter names all three delegate kinds because the page applies them together, so one alone would
// come back as three. It leaves out ckMethod for a like reason: applying that kind adds
// ckMethodImpl.
const std::vector<TPageValueCase>& HistoryNonDefaultValues() {
  static const std::vector<TPageValueCase> cases{
      {"AutoValidate", "False"},
      {"DropDownCount", "24"},
      {"ExpirationDays", "90"},
      {"Filter", "[ckDelegate,ckFunctionPointer,ckMethodReference,ckClass,ckRecord,ckField,ckProperty]"},
      {"HistoryLimit", "500"},
      {"OriginalPositionBookmark", "0"},
      {"ResultPositionBookmark", "-1"},
      {"ExtractMethodBookmark", "3"},
      {"AddMethodBookmark", "4"},
      {"AddSampledMethods", "False"},
      {"SamplingThreshold", "30"},
  };
  return cases;
}

// The history singletons made afresh: the options at their defaults.
void ResetHistoryOptions() {
  // Replaces the singletons, so a reference taken from KyxHistoryOptions() before this call must
  // not be used after it. The tests ask for the options again each time.
  FinalizeKyxHistories();
  InitializeKyxHistories();
}

class HistoryOptionsPage : public ::testing::Test {
protected:
  void SetUp() override {
    FinalizeJarnexOpts();
    ResetHistoryOptions();
    Page.reset(TBaseFrame::Create<TKyxHistoryOptionsForm>());
    Page->Initialize();
  }
  void TearDown() override {
    // The page goes before the option objects it works with.
    Page.reset();
    FinalizeKyxHistories();
    FinalizeJarnexOpts();
  }
  // The history options where the property is theirs, else the general options.
  static TPublishedRef OwnerOf(const char* Name) {
    QString text;
    // The lookup itself decides: GetPropValue answers false for a name the history options do not
    // publish, and the general options are taken instead. The text read is not used.
    if (GetPropValue(&KyxHistoryOptions(), QString::fromLatin1(Name), text)) return &KyxHistoryOptions();
    return JarnexOptions();
  }
  TJarnexImagesDM Images;
  std::unique_ptr<TKyxHistoryOptionsForm> Page;
};

TEST_F(HistoryOptionsPage, PublishesExactlyTheTableInOrder) {
  EXPECT_EQ(test::PublishedNames(Page->metaObject()), test::CaseNames(HistoryNonDefaultValues()));
}

TEST_F(HistoryOptionsPage, NonDefaultValuesRoundTripToBothOptionObjects) {
  // One row at a time, since neighbouring rows may belong to different objects.
  for (const TPageValueCase& c : HistoryNonDefaultValues()) test::SetNonDefaultValues(OwnerOf(c.Name), {c});
  Page->LoadSettings();
  test::ExpectValues(Page.get(), HistoryNonDefaultValues());
  // Both option objects return to their defaults while the page keeps its values, so what is found
  // after applying must have come from the page.
  ResetHistoryOptions();
  FinalizeJarnexOpts();
  Page->ApplySettings();
  for (const TPageValueCase& c : HistoryNonDefaultValues()) test::ExpectValues(OwnerOf(c.Name), {c});
}

TEST_F(HistoryOptionsPage, OneDelegateButtonStandsForTheThreeDelegateKinds) {
  Page->LoadSettings();
  Page->ClassFilter()->SetItems({ckDelegate});
  Page->ApplySettings();
  EXPECT_EQ(KyxHistoryOptions().Filter(), (TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}));

  // A method reference alone checks "delegate" and nothing else; applied, it brings the trio.
  KyxHistoryOptions().SetFilter({ckMethodReference});
  Page->LoadSettings();
  EXPECT_EQ(Page->ClassFilter()->Items(), TCodeItems{ckDelegate});
  EXPECT_EQ(Page->MemberFilter()->Items(), TCodeItems{});
  Page->ApplySettings();
  EXPECT_EQ(KyxHistoryOptions().Filter(), (TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}));

  // ckMethod widens in the same way: its one button stands for the method and its implementation,
  // so applying adds ckMethodImpl beside the three delegate kinds.
  KyxHistoryOptions().SetFilter({ckMethodReference, ckMethod});
  Page->LoadSettings();
  EXPECT_TRUE(Page->ClassFilter()->Buttons(ckDelegate)->Down());
  EXPECT_TRUE(Page->MemberFilter()->Buttons(ckMethod)->Down());
  Page->ApplySettings();
  EXPECT_EQ(KyxHistoryOptions().Filter(),
            (TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckMethod, ckMethodImpl}));
}

TEST_F(HistoryOptionsPage, BookmarksOutsideTheRangeShowNone) {
  struct TBookmarkCase {
    int Stored;
    const char* Shown;
    int Applied;
  };
  // Valid bookmarks run from 0 to 9. A stored 10 or -5 shows "none" and is applied as -1, so
  // merely loading and applying the page turns an out-of-range number into the regular value for
  // no bookmark.
  const TBookmarkCase cases[] = {{10, "none", -1}, {-5, "none", -1}, {-1, "none", -1}, {0, "#0", 0}, {9, "#9", 9}};
  for (const TBookmarkCase& c : cases) {
    JarnexOptions()->SetAddMethodBookmark(c.Stored);
    Page->LoadSettings();
    EXPECT_EQ(Page->AddMethodBookmarkCombo()->currentText(), QString::fromLatin1(c.Shown)) << c.Stored;
    Page->ApplySettings();
    EXPECT_EQ(JarnexOptions()->AddMethodBookmark(), c.Applied) << c.Stored;
  }
  // "none" and the ten numbers make eleven entries, and the drop-down is tall enough to show them
  // all without scrolling.
  EXPECT_EQ(Page->AddMethodBookmarkCombo()->count(), 11);
  EXPECT_EQ(Page->AddMethodBookmarkCombo()->maxVisibleItems(), 11);
}

TEST_F(HistoryOptionsPage, TheThresholdFollowsSamplingAndKeepsItsValue) {
  KyxHistoryOptions().SetSamplingThreshold(12);
  Page->LoadSettings();
  EXPECT_TRUE(Page->SamplingThresholdEdit()->isEnabled());
  // Sampling is on by default, so this click turns it off. The edit is only disabled, not cleared,
  // and the threshold of 12 is still applied.
  Page->AddSampledMethodsBox()->click();
  EXPECT_FALSE(Page->SamplingThresholdEdit()->isEnabled());
  Page->ApplySettings();
  EXPECT_FALSE(KyxHistoryOptions().AddSampledMethods());
  EXPECT_EQ(KyxHistoryOptions().SamplingThreshold(), 12);

  // Loaded with sampling off the edit starts disabled; a negative threshold shows 5.
  Page->SetSamplingThreshold(-3);
  EXPECT_EQ(Page->SamplingThresholdEdit()->text(), "5");
  EXPECT_FALSE(Page->SamplingThresholdEdit()->isEnabled());
}

TEST_F(HistoryOptionsPage, ThePanelsOfferTheirKindsAndDropAShowPrefix) {
  EXPECT_EQ(Page->ClassFilter()->VisibleItems(), TKyxHistoryOptionsForm::ClassFilterKinds());
  EXPECT_EQ(Page->MemberFilter()->VisibleItems(), TKyxHistoryOptionsForm::MemberFilterKinds());
  // The hints are changed by Initialize, which the fixture's page has already been through, so a
  // page that has not been initialized is needed to plant them first.
  std::unique_ptr<TKyxHistoryOptionsForm> fresh(TBaseFrame::Create<TKyxHistoryOptionsForm>());
  // The leading word is dropped whatever its case, leaving "Classes". In "Fields to show" it is
  // not at the front, so that hint stays whole.
  fresh->ClassFilter()->Buttons(ckClass)->SetHint(QStringLiteral("SHOW Classes"));
  fresh->MemberFilter()->Buttons(ckField)->SetHint(QStringLiteral("Fields to show"));
  const QString twoPart = fresh->MemberFilter()->Buttons(ckMethod)->Hint();
  fresh->Initialize();
  EXPECT_EQ(fresh->ClassFilter()->Buttons(ckClass)->Hint(), "Classes");
  EXPECT_EQ(fresh->MemberFilter()->Buttons(ckField)->Hint(), "Fields to show");
  EXPECT_EQ(fresh->MemberFilter()->Buttons(ckMethod)->Hint(), twoPart);
}

TEST_F(HistoryOptionsPage, ShownInTheOptionsDialog) {
  // The dialog creates a page of its own, so the fixture's is dropped first.
  Page.reset();
  KyxHistoryOptions().SetFilter({ckClass, ckInterface, ckMethod, ckProperty});
  test::TShownOptionsDialog shown(TKyxHistoryOptionsForm::Class(), QStringLiteral("History"), QSize(980, 560));
  ASSERT_NE(shown.Page<TKyxHistoryOptionsForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxHistoryOptionsForm-classesAndMethods"));
  // Changes the page alone; closing the dialog with mrOk is what carries the 300 into the history
  // options.
  shown.Page<TKyxHistoryOptionsForm>()->SetHistoryLimit(300);
  shown.Close(mrOk);
  EXPECT_EQ(KyxHistoryOptions().HistoryLimit(), 300);
}

}  // namespace
}  // namespace kyx
