// The "General" option page: every option round-trips through the page, apply is one
// notification, the menu caption rule and the delay labels.
#include "Controls/KvTips.h"
#include "Controls/Kyx.Base.Form.h"
#include "IDEExplorer/Options/Kyx.DelphiGeneral.Options.Form.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <memory>

namespace kyx {
namespace {

// The IDE host's options: the menu position, desktop registration and centred scrolling
// beside the base's unfold mode.
class TTestIDEOptions : public TIDEIntegrationOptions {
public:
  const TPublishedClass& PublishedClass() const override {
    // Built once, on the first call, and shared by all instances. The base class's table is passed
    // as the parent, so UnElideMode is found through it and only the four properties added by this
    // class are listed. The entries hold pointers to members, not to an object, which is why one
    // table can serve each new set of options a test installs.
    static const std::unique_ptr<TPublishedClass> table = [] {
      using T = TTestIDEOptions;
      auto t = std::make_unique<TPublishedClass>(QStringLiteral("TTestIDEOptions"), QStringLiteral("Test"),
                                                 &TIDEIntegrationOptions::PublishedTable());
      t->Add(PublishedProperty(QStringLiteral("MainMenuCaption"), &T::MainMenuCaption, &T::SetMainMenuCaption));
      t->Add(PublishedProperty(QStringLiteral("RegisterAsDeskTop"), &T::RegisterAsDeskTop, &T::SetRegisterAsDeskTop));
      t->Add(PublishedProperty(QStringLiteral("ScrollViewsToCenter"), &T::ScrollViewsToCenter,
                               &T::SetScrollViewsToCenter));
      t->Add(PublishedProperty(QStringLiteral("UseMainMenu"), &T::UseMainMenu, &T::SetUseMainMenu));
      return t;
    }();
    return *table;
  }
  TAutoUnElideMode GetUnElideMode() const override { return FUnElideMode; }
  void SetUnElideMode(TAutoUnElideMode Value) override { FUnElideMode = Value; }
  QString MainMenuCaption() const { return FMainMenuCaption; }
  void SetMainMenuCaption(const QString& Value) { FMainMenuCaption = Value; }
  bool RegisterAsDeskTop() const { return FRegisterAsDeskTop; }
  void SetRegisterAsDeskTop(bool Value) { FRegisterAsDeskTop = Value; }
  bool ScrollViewsToCenter() const { return FScrollViewsToCenter; }
  void SetScrollViewsToCenter(bool Value) { FScrollViewsToCenter = Value; }
  bool UseMainMenu() const { return FUseMainMenu; }
  void SetUseMainMenu(bool Value) { FUseMainMenu = Value; }

private:
  // Stored here because the base class keeps no mode: it reports aueDisabled and ignores a new
  // value, so UnElideMode could not make a round trip on it.
  TAutoUnElideMode FUnElideMode = aueCursor;
  QString FMainMenuCaption = QStringLiteral("Ky&x");
  bool FRegisterAsDeskTop = true;
  bool FScrollViewsToCenter = false;
  bool FUseMainMenu = true;
};

// Names the object that holds an option. The tests replace those objects while running, so the
// table keeps this tag and Target looks up the present object at each use.
enum TTarget { toJarnex, toIDE, toTips };

// A null Value is meant for a Boolean whose default need not be known here; ValueOf then takes the
// opposite of what the option holds.
struct TValueCase {
  const char* Name;
  TTarget Target;
  const char* Value;  // differs from the default
};

// Serves two tests: the names in their order are the page's expected published properties, and the
// values feed the round trip. A new option on the page therefore needs a row here at the same
// position, with a value that is not its default.
const std::vector<TValueCase>& NonDefaultValues() {
  static const std::vector<TValueCase> cases{
      {"AutoSyncExplorer", toJarnex, "False"},
      {"UnElideMode", toIDE, "aueModule"},
      {"DesignerRestrictions", toJarnex, "[drDeleteMethod,drEditMethod]"},
      {"EntityTrackInterval", toJarnex, "1460"},
      {"FormsFollowIDE", toJarnex, "True"},
      {"GeneralSyncDelay", toJarnex, "750"},
      {"LoadEditorFiles", toJarnex, "False"},
      {"LoadProjectFiles", toJarnex, "True"},
      {"MainMenuCaption", toIDE, "&Tools of Kyx"},
      {"MessageTip", toTips, nullptr},
      {"ModifiedSyncDelay", toJarnex, "50"},
      {"PersistentModuleInfo", toJarnex, nullptr},
      {"RegisterAsDeskTop", toIDE, "False"},
      {"ScrollToDoc", toJarnex, "False"},
      {"ScrollViewsToCenter", toIDE, "True"},
      {"SelectDefaultClass", toJarnex, nullptr},
      {"SnapToDefaultButton", toJarnex, nullptr},
      {"SurroundMRUSize", toJarnex, "7"},
      {"TipsAtStartup", toTips, nullptr},
      {"UseMainMenu", toIDE, "False"},
      {"UsePackageInfo", toJarnex, "False"},
  };
  return cases;
}

class GeneralOptionsPage : public ::testing::Test {
protected:
  void SetUp() override {
    // Dropping the general options and the tips store makes the test begin with default values.
    // The page is created last, when the objects it will load from are in place.
    FinalizeJarnexOpts();
    FinalizeTipsStore();
    SetIDEIntegrationOptions(std::make_unique<TTestIDEOptions>());
    // Applying the page changes these two static switches of the base form, which would otherwise
    // stay changed for later tests in the same process.
    FSavedFollow = TBaseForm::FormsFollowIDE();
    FSavedSnap = TBaseForm::SnapToDefaultButton();
    Page.reset(TBaseFrame::Create<TKyxDelphiGeneralOptionsForm>());
    Page->Initialize();
  }
  void TearDown() override {
    Page.reset();
    FinalizeJarnexOpts();
    FinalizeTipsStore();
    TBaseForm::SetFormsFollowIDE(FSavedFollow);
    TBaseForm::SetSnapToDefaultButton(FSavedSnap);
  }
  // The cases cover the three enumerators; the null at the end is only for a value outside the
  // enum.
  static TPublishedRef Target(TTarget Which) {
    switch (Which) {
      case toJarnex: return JarnexOptions();
      case toIDE: return IDEIntegrationOptions();
      case toTips: return &TipsStore();
    }
    return nullptr;
  }
  // An unknown property is reported under its name and gives an empty text, so the calling test
  // goes on to its remaining rows.
  static QString Get(TPublishedRef Obj, const char* Name) {
    QString text;
    EXPECT_TRUE(GetPropValue(Obj, QString::fromLatin1(Name), text)) << Name;
    return text;
  }
  // The case's value, or for a Boolean without one the opposite of the current value.
  static QString ValueOf(const TValueCase& Case) {
    // For a row without a value the answer depends on the present state: an option at "True" gives
    // "False". Asked again after that value was set, it would give "True", so a caller has to keep
    // the first answer.
    if (Case.Value) return QString::fromLatin1(Case.Value);
    return Get(Target(Case.Target), Case.Name) == QLatin1String("True") ? QStringLiteral("False")
                                                                       : QStringLiteral("True");
  }

  std::unique_ptr<TKyxDelphiGeneralOptionsForm> Page;
  bool FSavedFollow = false;
  bool FSavedSnap = false;
};

TEST_F(GeneralOptionsPage, PublishesExactlyTheOptionsInOrder) {
  const TPublishedClass& cls = PublishedClassOf(Page->metaObject());
  QStringList names;
  for (const TPropInfo* prop : cls.Properties()) names << prop->Name();
  QStringList expected;
  for (const TValueCase& c : NonDefaultValues()) expected << QString::fromLatin1(c.Name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(TKyxDelphiGeneralOptionsForm::Class()->Description(), "General");
  EXPECT_EQ(TKyxDelphiGeneralOptionsForm::Class()->ClassName(), "TKyxDelphiGeneralOptionsForm");
}

TEST_F(GeneralOptionsPage, NonDefaultValuesRoundTripWithOneNotification) {
  QMap<QString, QString> wanted;
  for (const TValueCase& c : NonDefaultValues()) {
    const QString value = ValueOf(c);
    // A value equal to the default would survive the round trip even if the page copied nothing,
    // so the test stops here instead of passing for no reason.
    ASSERT_NE(Get(Target(c.Target), c.Name), value) << c.Name << " is a default already";
    ASSERT_TRUE(SetPropValue(Target(c.Target), QString::fromLatin1(c.Name), value)) << c.Name;
    // Kept by name because the option objects are thrown away before the second half, and ValueOf
    // must not be asked again once a value is set.
    wanted.insert(QString::fromLatin1(c.Name), value);
  }
  Page->LoadSettings();
  for (const TValueCase& c : NonDefaultValues()) EXPECT_EQ(Get(Page.get(), c.Name), wanted[c.Name]) << c.Name;

  // Fresh objects with their defaults take the page's values.
  FinalizeJarnexOpts();
  FinalizeTipsStore();
  SetIDEIntegrationOptions(std::make_unique<TTestIDEOptions>());
  // Created after the options were replaced, so it hears none of the assignments made while
  // preparing the test.
  TJarnexOptionsObserver observer;
  QList<TJarnexOptChanges> heard;
  observer.OnChange = [&heard](TJarnexOptChanges Changes) { heard << Changes; };
  ASSERT_TRUE(Page->Validate());
  Page->ApplySettings();
  for (const TValueCase& c : NonDefaultValues()) EXPECT_EQ(Get(Target(c.Target), c.Name), wanted[c.Name]) << c.Name;
  // Fourteen rows of the table belong to the general options, yet applying them together must be
  // heard as a single change.
  EXPECT_EQ(heard.size(), 1);
  EXPECT_TRUE(TBaseForm::FormsFollowIDE());
  EXPECT_EQ(TBaseForm::SnapToDefaultButton(), JarnexOptions()->SnapToDefaultButton());
}

TEST_F(GeneralOptionsPage, FormPlacementSwitchesFollowTheOptionsAfterApply) {
  // The two switches get opposite values in both rounds, so a page that mixed them up would be
  // caught.
  for (bool value : {true, false}) {
    JarnexOptions()->SetFormsFollowIDE(value);
    JarnexOptions()->SetSnapToDefaultButton(!value);
    Page->LoadSettings();
    Page->ApplySettings();
    EXPECT_EQ(TBaseForm::FormsFollowIDE(), value);
    EXPECT_EQ(TBaseForm::SnapToDefaultButton(), !value);
  }
}

TEST_F(GeneralOptionsPage, TheBaseIDEOptionsLeaveTheMenuOptionsAlone) {
  // The base options do not publish the menu properties. Loading thus leaves the caption "Mine" on
  // the page, and applying has to pass over those options without an exception.
  SetIDEIntegrationOptions(std::make_unique<TIDEIntegrationOptions>());
  Page->SetMainMenuCaption(QStringLiteral("Mine"));
  Page->LoadSettings();
  EXPECT_EQ(Page->MainMenuCaption(), "Mine");
  EXPECT_EQ(Page->UnElideMode(), aueDisabled);
  Page->SetUnElideMode(aueModule);
  EXPECT_TRUE(Page->Validate());
  EXPECT_NO_THROW(Page->ApplySettings());
  // The page asked for aueModule, but the base class ignores a new mode and goes on reporting
  // aueDisabled.
  EXPECT_EQ(IDEIntegrationOptions()->GetUnElideMode(), aueDisabled);
}

TEST_F(GeneralOptionsPage, ABlankMenuCaptionIsRefusedOnlyForTheMainMenu) {
  Page->LoadSettings();
  Page->SetUseMainMenu(true);
  Page->MainMenuCaptionEdit()->setText(QStringLiteral("   "));
  try {
    Page->Validate();
    ADD_FAILURE() << "a blank caption passed";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "Menu caption is required");
  }
  // Validating also tidies the edit: the blanks around "Ky&x" are removed in the control itself,
  // not just for the check.
  Page->MainMenuCaptionEdit()->setText(QStringLiteral("  Ky&x  "));
  EXPECT_TRUE(Page->Validate());
  EXPECT_EQ(Page->MainMenuCaptionEdit()->text(), "Ky&x");

  Page->SetUseMainMenu(false);
  EXPECT_TRUE(Page->ViewsMenuRadio()->isChecked());
  // With the views menu chosen the caption is not used, so the same blanks are neither refused nor
  // trimmed.
  Page->MainMenuCaptionEdit()->setText(QStringLiteral("   "));
  EXPECT_TRUE(Page->Validate());
  EXPECT_EQ(Page->MainMenuCaptionEdit()->text(), "   ");
}

TEST_F(GeneralOptionsPage, TrackBarsKeepTheirRangesAndLabelTheirValues) {
  Page->LoadSettings();
  struct TBarCase {
    QSlider* Bar;
    QLabel* Label;
    int Min, Max, Line, Page, Tick;
  };
  // The bars count in milliseconds. The single step of each bar equals its minimum, so one step up
  // from the lowest value doubles it, as in 50 to 100.
  for (const TBarCase& c : {TBarCase{Page->ModifiedDelayBar(), Page->ModifiedDelayLabel(), 50, 10000, 50, 250, 500},
                            TBarCase{Page->GeneralDelayBar(), Page->GeneralDelayLabel(), 50, 2000, 50, 250, 100},
                            TBarCase{Page->TrackIntervalBar(), Page->TrackIntervalLabel(), 20, 2000, 20, 100, 100}}) {
    EXPECT_EQ(c.Bar->minimum(), c.Min);
    EXPECT_EQ(c.Bar->maximum(), c.Max);
    EXPECT_EQ(c.Bar->singleStep(), c.Line);
    EXPECT_EQ(c.Bar->pageStep(), c.Page);
    EXPECT_EQ(c.Bar->tickInterval(), c.Tick);
  }
  // The labels show seconds with two decimals: the default of 2500 reads "2.50 sec." and the
  // minimum of 50 reads "0.05 sec.".
  EXPECT_EQ(Page->ModifiedDelayLabel()->text(), "2.50 sec.");
  // Moves the slider as a user's action would, and the label has to follow without a load.
  Page->ModifiedDelayBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Page->ModifiedDelayLabel()->text(), "0.05 sec.");
  Page->ApplySettings();
  EXPECT_EQ(JarnexOptions()->ModifiedSyncDelay(), 50);
  Page->TrackIntervalBar()->setValue(2000);
  EXPECT_EQ(Page->TrackIntervalLabel()->text(), "2.00 sec.");

  // The captions of the ranges name the unit as the value labels do.
  QStringList ranges;
  // Looks through all labels of the page for those speaking of seconds and leaves out the three
  // that show a current value. What remains are the captions at the two ends of each bar.
  for (QLabel* label : Page->findChildren<QLabel*>()) {
    const QString text = label->text();
    if (!text.contains(QStringLiteral("sec"))) continue;
    EXPECT_TRUE(text.endsWith(QStringLiteral(" sec."))) << text.toStdString();
    if (label != Page->ModifiedDelayLabel() && label != Page->GeneralDelayLabel() &&
        label != Page->TrackIntervalLabel())
      ranges << text;
  }
  ranges.sort();
  // The sort compares text, not numbers, so "10 sec." stands before "2 sec.". The six entries are
  // the limits 20, 50, 50, 10000, 2000 and 2000 in seconds.
  EXPECT_EQ(ranges, QStringList({"0.02 sec.", "0.05 sec.", "0.05 sec.", "10 sec.", "2 sec.", "2 sec."}));
}

TEST_F(GeneralOptionsPage, ShownInTheOptionsDialog) {
  // The dialog builds its own page from the class; the fixture's page takes no part here.
  test::TShownOptionsDialog shown(TKyxDelphiGeneralOptionsForm::Class(), QStringLiteral("General"), QSize(900, 700));
  ASSERT_NE(shown.Page<TKyxDelphiGeneralOptionsForm>(), nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxDelphiGeneralOptionsForm-defaults"));
}

}  // namespace
}  // namespace kyx
