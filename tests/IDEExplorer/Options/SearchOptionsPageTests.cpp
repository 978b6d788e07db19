// The "Searching" page: its properties copied by name from the global and the identifier search
// options, the two search bar boxes by hand (observers told only of a change), the feedback
// rule and the sample's colours, the bookmark combo and the highlight colour dialog.
#include "IDEExplorer/Options/Kyx.Search.Options.Form.h"

#include "Controls/Kyx.SearchBars.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Platform/Vcl/Graphics.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace kyx {
namespace {

// The page writes to three separate targets: the global options, the identifier search options and
// the search bar options. The global options outlive a test, so the two values it may change are
// saved and put back, while the other two are set up afresh for each test. Changes counts the
// notifications that the observer receives from the search bar options.
class SearchOptionsPage : public ::testing::Test {
protected:
  void SetUp() override {
    ResetIdentifierSearcher();
    InitializeSearchBars();
    FSavedClear = JarnexOptions()->AutoClearSearchBar();
    FSavedModuleSearch = JarnexOptions()->AutoModuleSearch();
    // Created after InitializeSearchBars and released before FinalizeSearchBars, so the observer
    // lives only while the search bars are initialised.
    Observer = std::make_unique<TSearchBarOptionsObserver>();
    Observer->OnChange = [this](TObject*) { ++Changes; };
  }
  void TearDown() override {
    Page.reset();
    Observer.reset();
    FinalizeSearchBars();
    StopIdentifierSearcher();
    JarnexOptions()->SetAutoClearSearchBar(FSavedClear);
    JarnexOptions()->SetAutoModuleSearch(FSavedModuleSearch);
  }
  // The page has no parent, so the unique_ptr owns it. A second call replaces the page, and the
  // new one can show only what was really stored, not what was left in the old controls.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxSearchOptionsForm>());
    Page->Initialize();
    Page->LoadSettings();
  }
  static QColor SampleColor(QLabel* Sample, QPalette::ColorRole Role) { return Sample->palette().color(Role); }

  std::unique_ptr<TKyxSearchOptionsForm> Page;
  std::unique_ptr<TSearchBarOptionsObserver> Observer;
  int Changes = 0;

private:
  TSearchBarSources FSavedClear;
  bool FSavedModuleSearch = true;
};

TEST_F(SearchOptionsPage, IsBelowGeneral) {
  TOptionsFrameClass pageClass = TKyxSearchOptionsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxSearchOptionsForm");
  EXPECT_EQ(pageClass->Description(), "Searching");
  EXPECT_EQ(pageClass->OptionsID(), "Searching");
  EXPECT_EQ(pageClass->OptionsParent(), "General");
  // The whole list is compared, order included, so a property that is added, removed or moved has
  // to be changed here as well.
  EXPECT_EQ(test::PublishedNames(&TKyxSearchOptionsForm::staticMetaObject),
            (QStringList{"AutoClearSearchBar", "AutoHideTime", "AutoModuleSearch", "AutoPositionWindow",
                         "CaseSensitive", "ContextSize", "FeedbackAnchor", "HintEOFColor", "WindowEOFColor",
                         "InitialBookmark", "PlainText", "FeedbackOpacity", "FeedbackStyle"}));
}

// Values go from page to options and then from the options to a new page, so a property copied in
// only one direction fails in one of the two halves.
TEST_F(SearchOptionsPage, CopiesEveryPropertyByName) {
  const std::vector<test::TPageValueCase> jarnex = {{"AutoClearSearchBar", "[sbsDetails]"},
                                                    {"AutoModuleSearch", "False"}};
  // Values are given as text, colours as decimal numbers: 255 is 0x0000FF, and 65280 is 0x00FF00.
  // The two tables are kept apart because each is checked against a different options object.
  const std::vector<test::TPageValueCase> search = {
      {"AutoHideTime", "1500"},          {"AutoPositionWindow", "False"}, {"CaseSensitive", "True"},
      {"ContextSize", "4"},              {"FeedbackAnchor", "wapBottomRight"}, {"HintEOFColor", "255"},
      {"WindowEOFColor", "65280"},       {"InitialBookmark", "3"},       {"PlainText", "False"},
      {"FeedbackOpacity", "100"},        {"FeedbackStyle", "sfsHint"}};
  MakePage();
  test::SetNonDefaultValues(Page.get(), jarnex);
  test::SetNonDefaultValues(Page.get(), search);
  Page->ApplySettings();
  test::ExpectValues(JarnexOptions(), jarnex);
  test::ExpectValues(&IdentifierSearchOptions(), search);
  MakePage();
  test::ExpectValues(Page.get(), jarnex);
  test::ExpectValues(Page.get(), search);
}

TEST_F(SearchOptionsPage, NoFeedbackWindowDisablesItsControlsAndGreysTheSample) {
  MakePage();
  // The expectations that follow hold only for this starting style, so the test stops here if the
  // default is another one.
  ASSERT_EQ(Page->FeedbackStyle(), sfsContext);
  EXPECT_TRUE(Page->ContextSizeEdit()->isEnabled());
  EXPECT_TRUE(SampleColor(Page->SamplePanel(), QPalette::Window) == ColorToQColor(clInfoBk));
  EXPECT_TRUE(Page->SamplePanel()->font().bold());
  // The style's enum value is used as the combo's row number, so the rows have to stay in the
  // order of the enum.
  Page->FeedbackStyleCombo()->setCurrentIndex(sfsNone);
  for (QWidget* control : std::initializer_list<QWidget*>{Page->ContextSizeEdit(), Page->AutoPositionBox(),
                                                          Page->FeedbackAnchorCombo(), Page->HighlightColorButton(),
                                                          Page->AutoHideTimeEdit(), Page->OpacityEdit()})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(SampleColor(Page->SamplePanel(), QPalette::Window), ColorToQColor(clBtnFace));
  EXPECT_EQ(SampleColor(Page->SamplePanel(), QPalette::WindowText), ColorToQColor(clGray));
  EXPECT_FALSE(Page->SamplePanel()->font().bold());
  // The hint style shows its highlight colour behind info text.
  Page->SetHintEOFColor(0x0000FF);
  Page->FeedbackStyleCombo()->setCurrentIndex(sfsHint);
  EXPECT_EQ(SampleColor(Page->SamplePanel(), QPalette::Window), ColorToQColor(0x0000FF));
  EXPECT_TRUE(Page->HighlightColorButton()->isEnabled());
  // The colour button is enabled for the hint style, but the context size is not, so the controls
  // do not simply switch on and off together.
  EXPECT_FALSE(Page->ContextSizeEdit()->isEnabled());
}

TEST_F(SearchOptionsPage, WithAutoPositioningTheAnchorIsDisabledForEveryStyle) {
  MakePage();
  Page->AutoPositionBox()->setChecked(true);
  for (TSearchFeedbackStyle style : {sfsContext, sfsHint, sfsNone}) {
    // Each style change runs the enabling rule again; the anchor must stay disabled even for the
    // styles that would otherwise allow it.
    Page->SetFeedbackStyle(style);
    EXPECT_FALSE(Page->FeedbackAnchorCombo()->isEnabled()) << int(style);
  }
  Page->SetFeedbackStyle(sfsContext);
  // The box is checked at this point, so the click clears it and the anchor comes back for the
  // context style.
  Page->AutoPositionBox()->click();
  EXPECT_TRUE(Page->FeedbackAnchorCombo()->isEnabled());
}

TEST_F(SearchOptionsPage, AStoredBookmarkOutsideTheRangeShowsNoneAndIsStoredAsMinusOne) {
  IdentifierSearchOptions().SetInitialBookmark(12);
  // If the setter refuses or limits the value, there is no stored value outside the range to test,
  // so the test is skipped, not failed.
  if (IdentifierSearchOptions().InitialBookmark() != 12) GTEST_SKIP() << "the options keep the bookmark in range";
  MakePage();
  EXPECT_EQ(Page->InitialBookmarkCombo()->currentText(), "none");
  // With 11 entries, "none" among them, there is no row for bookmark 12. Applying then replaces
  // the 12 with -1, though the user has touched nothing.
  EXPECT_EQ(Page->InitialBookmarkCombo()->count(), 11);
  Page->ApplySettings();
  EXPECT_EQ(IdentifierSearchOptions().InitialBookmark(), -1);
}

TEST_F(SearchOptionsPage, TheColourDialogSetsTheChosenStylesColourAndCancelKeepsIt) {
  MakePage();
  const int window = Page->WindowEOFColor();
  const int hint = Page->HintEOFColor();
  EXPECT_TRUE(test::RunModal([&] { Page->HighlightColorClick(); },
                             [&](QWidget* Dialog) {
                               auto* dialog = qobject_cast<QColorDialog*>(Dialog);
                               ASSERT_NE(dialog, nullptr);
                               // The page is in its default context style, so the dialog has to
                               // open with the window colour and not with the hint colour.
                               EXPECT_EQ(dialog->currentColor(), ColorToQColor(window));
                               // A native dialog would not be built of Qt widgets that the test
                               // could find and drive.
                               EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
                               dialog->setCurrentColor(QColor(1, 2, 3));
                               // The colour was changed first, so an unchanged page after this
                               // shows that the result of the dialog is respected.
                               dialog->reject();
                             }));
  EXPECT_EQ(Page->WindowEOFColor(), window);
  EXPECT_TRUE(test::RunModal([&] { Page->HighlightColorClick(); },
                             [&](QWidget* Dialog) {
                               auto* dialog = qobject_cast<QColorDialog*>(Dialog);
                               ASSERT_NE(dialog, nullptr);
                               dialog->setCurrentColor(QColor(1, 2, 3));
                               dialog->accept();
                             }));
  EXPECT_EQ(Page->WindowEOFColor(), QColorToColor(QColor(1, 2, 3)));
  EXPECT_EQ(Page->HintEOFColor(), hint);
  // In the context style the chosen colour is the sample's text colour, while the hint style uses
  // its colour for the background.
  EXPECT_EQ(SampleColor(Page->SamplePanel(), QPalette::WindowText), QColor(1, 2, 3));
  // No feedback: no dialog.
  Page->SetFeedbackStyle(sfsNone);
  // Called without RunModal: a dialog opened here would wait for an answer that nobody gives.
  Page->HighlightColorClick();
  EXPECT_EQ(Page->WindowEOFColor(), QColorToColor(QColor(1, 2, 3)));
}

TEST_F(SearchOptionsPage, TheSearchBarBoxesTellTheObserversOnlyOfAChange) {
  MakePage();
  EXPECT_FALSE(Page->SBCaseSensitiveBox()->isChecked());
  EXPECT_TRUE(Page->SubStringsBox()->isChecked());
  Page->ApplySettings();
  // Changes is never set back, so the expected counts add up: 0 for an apply without a change,
  // then 1, then 2.
  EXPECT_EQ(Changes, 0);
  Page->SBCaseSensitiveBox()->setChecked(true);
  Page->ApplySettings();
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(SearchBarOptions()->CaseSensitive());
  Page->SubStringsBox()->setChecked(false);
  // The case box is still checked from before but no longer differs from the stored option, so
  // only the second box accounts for this notification.
  Page->ApplySettings();
  EXPECT_EQ(Changes, 2);
  EXPECT_FALSE(SearchBarOptions()->SubStrings());
}

TEST_F(SearchOptionsPage, InTheOptionsDialog) {
  test::TShownOptionsDialog shown(TKyxSearchOptionsForm::Class(), QStringLiteral("Searching"), QSize(960, 600));
  auto* page = shown.Page<TKyxSearchOptionsForm>();
  ASSERT_NE(page, nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxSearchOptionsForm"));
  page->SetContextSize(3);
  // OK applies the page, so the new context size has to reach the shared options without a call to
  // ApplySettings from the test.
  shown.Close(mrOk);
  EXPECT_EQ(IdentifierSearchOptions().ContextSize(), 3);
}

}  // namespace
}  // namespace kyx
