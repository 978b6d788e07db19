// The "Display" option page: every option round-trips through the page, the font, property
// access and OnCreate rules, the font size check and the stored font.
#include "IDEExplorer/Options/Kyx.Display.Options.Form.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <memory>

namespace kyx {
namespace {

// Moves option values between the options object and the display page and checks what arrives on
// the other side. The page publishes properties under the same names as the options, so one table
// of names and texts can set and read both through GetPropValue and SetPropValue. A test first
// changes JarnexOptions(), then calls LoadSettings, edits or validates the page, and applies it
// back. The options are shared by the whole program, so the fixture drops them before and after
// each test. The remaining tests cover rules between controls, such as a box that switches another
// one off.
struct TDisplayValueCase {
  const char* Name;
  const char* Value;  // differs from the default
};

// Each property of the page with a value other than its default, as the options store it.
const std::vector<TDisplayValueCase>& DisplayNonDefaultValues() {
  // The order of the rows counts: the names are compared one by one with the published properties
  // of the page, so a new property needs its row at the same position. Sets are written as text in
  // the form the property reader returns, without blanks.
  static const std::vector<TDisplayValueCase> cases{
      {"ContentsDisplayMode", "dmSorted"},
      {"ClassesDisplayOptions", "[cdShowModuleName,cdShowLocation,cdShowType]"},
      {"DefaultFont", "False"},
      {"DetailsDisplayOptions", "[ddShowVisibility,ddShowParams]"},
      {"DetailsSortMode", "moKindVisibility"},
      {"MemberSortOptions", "[dsoAccessLast,dsoMsgHandlersLast,dsoGroupDispatchMethods]"},
      {"ExclusiveAccessFilter", "True"},
      {"FavoritesToTop", "False"},
      {"Layout", "1"},
      {"ModuleSubItems", "[ckUses]"},
      {"SplitControls", "False"},
      {"SplitEventhandlers", "False"},
      // True would check "split event handlers" too; the OnCreate test applies True.
      {"SplitOnCreateHandler", "False"},
      {"HiddenToolBars", "[mtContentsTools,mtMemberFilters]"},
      {"ShowNestingLevel", "False"},
  };
  return cases;
}

// An unknown property fails the test at this point but does not end it; the caller goes on with
// the text as it is.
QString GetDisplayValue(TPublishedRef Obj, const char* Name) {
  QString text;
  EXPECT_TRUE(GetPropValue(Obj, QString::fromLatin1(Name), text)) << Name;
  return text;
}

class DisplayOptionsPage : public ::testing::Test {
protected:
  // Dropping the options lets JarnexOptions() start again from the defaults. The page is
  // initialized but not loaded, so that a test can change the options first and then call
  // LoadSettings itself.
  void SetUp() override {
    FinalizeJarnexOpts();
    Page.reset(TBaseFrame::Create<TKyxDisplayOptionsForm>());
    Page->Initialize();
  }
  // The page is destroyed before the options it reads and writes.
  void TearDown() override {
    Page.reset();
    FinalizeJarnexOpts();
  }
  // Validate reports a bad size by throwing, so returning at all counts as a failure. The message
  // quotes the text as typed: for abc it reads "abc" is not a valid font size.
  void ExpectInvalidSize(const QString& Text) {
    Page->FontSizeCombo()->setEditText(Text);
    try {
      Page->Validate();
      ADD_FAILURE() << "size " << Text.toStdString() << " passed";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("\"%1\" is not a valid font size").arg(Text));
    }
  }
  std::unique_ptr<TKyxDisplayOptionsForm> Page;
};

TEST_F(DisplayOptionsPage, PublishesExactlyTheOptionsInOrder) {
  QStringList names;
  // The names come from the class's published properties, not from a created control, so a
  // property that is added, removed or moved shows up here.
  for (const TPropInfo* prop : PublishedClassOf(Page->metaObject()).Properties()) names << prop->Name();
  QStringList expected;
  for (const TDisplayValueCase& c : DisplayNonDefaultValues()) expected << QString::fromLatin1(c.Name);
  EXPECT_EQ(names, expected);
}

TEST_F(DisplayOptionsPage, NonDefaultValuesRoundTripWithOneNotification) {
  const QString font = QFontDatabase::families().value(0);
  ASSERT_FALSE(font.isEmpty());
  for (const TDisplayValueCase& c : DisplayNonDefaultValues()) {
    // For this row the table does not promise a value other than the default, so the check that it
    // differs is left out.
    if (QByteArray(c.Name) != "SplitOnCreateHandler") {
      ASSERT_NE(GetDisplayValue(JarnexOptions(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
    }
    ASSERT_TRUE(SetPropValue(JarnexOptions(), QString::fromLatin1(c.Name), QString::fromLatin1(c.Value))) << c.Name;
  }
  JarnexOptions()->SetFontName(font);
  JarnexOptions()->SetFontSize(13);
  Page->LoadSettings();
  for (const TDisplayValueCase& c : DisplayNonDefaultValues()) {
    // The page leaves cdShowType to the options.
    const QString shown = QByteArray(c.Name) == "ClassesDisplayOptions" ? QStringLiteral("[cdShowModuleName,cdShowLocation]")
                                                                        : QString::fromLatin1(c.Value);
    EXPECT_EQ(GetDisplayValue(Page.get(), c.Name), shown) << c.Name;
  }
  EXPECT_EQ(Page->FontNameCombo()->currentText(), font);
  EXPECT_EQ(Page->FontSizeCombo()->currentText(), "13");

  // The changed options are thrown away while the page keeps what it loaded. Whatever is found in
  // the new options afterwards must have come from the page. The exception is cdShowType, which
  // the page does not hold: it has to survive from the new options' own defaults.
  FinalizeJarnexOpts();
  // The observer is created after the options were dropped and before apply, so it hears nothing
  // but the changes made by the page.
  TJarnexOptionsObserver observer;
  int heard = 0;
  observer.OnChange = [&heard](TJarnexOptChanges) { ++heard; };
  ASSERT_TRUE(Page->Validate());
  Page->ApplySettings();
  for (const TDisplayValueCase& c : DisplayNonDefaultValues())
    EXPECT_EQ(GetDisplayValue(JarnexOptions(), c.Name), QString::fromLatin1(c.Value)) << c.Name;
  EXPECT_EQ(JarnexOptions()->FontName(), font);
  EXPECT_EQ(JarnexOptions()->FontSize(), 13);
  // Fifteen properties and the font are written, yet observers must be told once, not once for
  // each value.
  EXPECT_EQ(heard, 1);
}

TEST_F(DisplayOptionsPage, TheDefaultFontStoresAnEmptyNameAndSizeEight) {
  JarnexOptions()->SetFontName(QFontDatabase::families().value(0));
  JarnexOptions()->SetFontSize(12);
  // The name and the size of 12 are set first, so there is something that the default font has to
  // override: the boxes must come up empty and disabled, and apply must replace the 12 by 8.
  JarnexOptions()->SetDefaultFont(true);
  JarnexOptions()->SetMemberSortOptions({dsoGroupClassMembers, dsoMsgHandlersLast});
  Page->LoadSettings();
  EXPECT_FALSE(Page->FontNameCombo()->isEnabled());
  EXPECT_FALSE(Page->FontSizeCombo()->isEnabled());
  EXPECT_TRUE(Page->FontSizeCombo()->currentText().isEmpty());
  EXPECT_TRUE(Page->Validate());  // an empty size with the default font passes
  Page->ApplySettings();
  EXPECT_EQ(JarnexOptions()->FontName(), "");
  EXPECT_EQ(JarnexOptions()->FontSize(), 8);
  // dsoGroupClassMembers was set before loading but is gone after apply: this option does not
  // survive the trip through the page, while dsoMsgHandlersLast does.
  EXPECT_EQ(JarnexOptions()->MemberSortOptions(), TDetailsSortOptions{dsoMsgHandlersLast});
  EXPECT_EQ(JarnexOptions()->ModuleSubItems(), (TCodeItems{ckModuleSection, ckUses}));
}

TEST_F(DisplayOptionsPage, TheCustomFontShowsTheOptionsFontOnAClick) {
  const QString font = QFontDatabase::families().value(0);
  JarnexOptions()->SetFontName(font);
  JarnexOptions()->SetFontSize(11);
  Page->LoadSettings();
  // The box starts unchecked, so this click chooses the custom font and fills both boxes from the
  // options. The second click goes back to the default font, which empties and disables them
  // again.
  Page->CustomFontBox()->click();
  EXPECT_TRUE(Page->FontNameCombo()->isEnabled());
  EXPECT_EQ(Page->FontNameCombo()->currentText(), font);
  EXPECT_EQ(Page->FontSizeCombo()->currentText(), "11");
  Page->CustomFontBox()->click();
  EXPECT_FALSE(Page->FontSizeCombo()->isEnabled());
  EXPECT_TRUE(Page->FontNameCombo()->currentText().isEmpty());
}

TEST_F(DisplayOptionsPage, ACustomSizeMustBeAPositiveNumber) {
  // The size is checked for a custom font only. With the default font the empty text in the list
  // below would pass.
  JarnexOptions()->SetDefaultFont(false);
  Page->LoadSettings();
  for (const QString& text : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("-3")})
    ExpectInvalidSize(text);
  Page->FontSizeCombo()->setEditText(QStringLiteral("9"));
  EXPECT_TRUE(Page->Validate());
}

TEST_F(DisplayOptionsPage, UncheckedToolBarBoxesHideEveryToolBar) {
  Page->LoadSettings();
  // The set is given to the page and not to the options, so the boxes must follow the property at
  // once, without a load.
  Page->SetHiddenToolBars(AllKyxToolbars);
  int toolBarBoxes = 0;
  for (QCheckBox* box : Page->findChildren<QCheckBox*>()) {
    // The boxes are found by the end of their caption. The count of 4 further down keeps the loop
    // from passing without having looked at a single box.
    if (box->text().endsWith(QLatin1String(" bar"))) {
      ++toolBarBoxes;
      EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
  }
  EXPECT_EQ(toolBarBoxes, 4);
  Page->ApplySettings();
  EXPECT_EQ(JarnexOptions()->HiddenToolbars(), AllKyxToolbars);
}

TEST_F(DisplayOptionsPage, PropertyAccessAndOnCreateRulesHoldAfterLoading) {
  // The two stored options contradict each other: OnCreate handlers are to be split although event
  // handlers are not. Loading settles it by checking the event handlers box as well, and apply
  // then stores both as true.
  JarnexOptions()->SetSplitEventHandlers(false);
  JarnexOptions()->SetSplitOnCreateHandler(true);
  JarnexOptions()->SetMemberSortOptions({dsoGroupAccess});
  Page->LoadSettings();
  EXPECT_TRUE(Page->SplitEventhandlersBox()->isChecked());
  EXPECT_TRUE(Page->SplitOnCreateBox()->isChecked());
  EXPECT_FALSE(Page->AccessLastBox()->isEnabled());
  Page->ApplySettings();
  EXPECT_TRUE(JarnexOptions()->SplitEventHandlers());
  EXPECT_TRUE(JarnexOptions()->SplitOnCreateHandler());

  // Clicks must keep the same rule from the other side: unchecking the event handlers takes the
  // OnCreate box with it.
  Page->SplitEventhandlersBox()->click();
  EXPECT_FALSE(Page->SplitOnCreateBox()->isChecked());
  Page->GroupAccessBox()->click();
  EXPECT_TRUE(Page->AccessLastBox()->isEnabled());
  // The box is checked while grouping by access is off. The next click turns the grouping on
  // again, which must also clear this check and not merely disable the box.
  Page->AccessLastBox()->click();
  Page->GroupAccessBox()->click();
  EXPECT_FALSE(Page->AccessLastBox()->isChecked());
}

TEST_F(DisplayOptionsPage, ShownInTheOptionsDialog) {
  test::TShownOptionsDialog shown(TKyxDisplayOptionsForm::Class(), QStringLiteral("Display"), QSize(900, 700));
  ASSERT_NE(shown.Page<TKyxDisplayOptionsForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxDisplayOptionsForm-defaults"));
}

}  // namespace
}  // namespace kyx
