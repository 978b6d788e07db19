// The "Delphi Editor" page in the stand-in IDE: its properties copied by name into the cursor
// indicator services and the editor decorator options, the calibration and search rules, the
// always disabled format-source box and the presets of the horizontal position.
#include "IDEExplorer/Options/Kyx.CursorIndicator.Options.Form.h"

#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/CursorIndicator/CursorIndicators.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <memory>

namespace kyx::test {
namespace {

// Checks the editor options page against two targets, the cursor indicator services and the editor
// decorator options. Both have to be initialized before a page is made, because MakePage loads its
// values from them at once. The tests change the page through its properties or its boxes, apply
// it and read the targets, or change a target and load the page again. Rules that enable or
// disable controls are checked after clicks as well as after values set by code.
class CursorIndicatorPage : public OTAUtilsTest {
protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    InitializeCursorIndicators();
    InitializeEditorDecorators();
  }
  void TearDown() override {
    // The page goes before the services it was loaded from, and these are finalized in the reverse
    // order of SetUp.
    Page.reset();
    FinalizeEditorDecorators();
    FinalizeCursorIndicators();
    OTAUtilsTest::TearDown();
  }
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxCursorIndicatorOptionsForm>());
    Page->Initialize();
    Page->LoadSettings();
  }
  std::unique_ptr<TKyxCursorIndicatorOptionsForm> Page;
};

TEST_F(CursorIndicatorPage, IsBelowGeneral) {
  TOptionsFrameClass pageClass = TKyxCursorIndicatorOptionsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxCursorIndicatorOptionsForm");
  EXPECT_EQ(pageClass->Description(), "Delphi Editor");
  EXPECT_EQ(pageClass->OptionsID(), "IDEEditor");
  EXPECT_EQ(pageClass->OptionsParent(), "General");
  // The published names are the link between the page and its targets: values are copied by equal
  // name, so renaming a property here without its counterpart would break the copy.
  EXPECT_EQ(PublishedNames(&TKyxCursorIndicatorOptionsForm::staticMetaObject),
            (QStringList{"AutoCalibrate", "AutoHideDockZones", "AutoToggleObjectInspector", "ConfirmFormatSource",
                         "EnhanceIDESearch", "IDESearchIdentLimit", "LeftOffset", "LineHeightCorrection",
                         "SearchOnCloseUp", "ShowIndicator", "ShowFocusedIndicator", "VisibleToolbars"}));
}

TEST_F(CursorIndicatorPage, CopiesEveryPropertyByName) {
  // Values are given as property texts. The two lists are kept apart because each one has to
  // arrive in a different target object.
  const std::vector<TPageValueCase> indicator = {{"AutoCalibrate", "False"},
                                                 {"LeftOffset", "12"},
                                                 {"LineHeightCorrection", "-3"},
                                                 {"ShowIndicator", "False"},
                                                 {"ShowFocusedIndicator", "False"}};
  const std::vector<TPageValueCase> decorator = {{"AutoHideDockZones", "False"},
                                                 {"AutoToggleObjectInspector", "False"},
                                                 {"ConfirmFormatSource", "False"},
                                                 {"EnhanceIDESearch", "False"},
                                                 {"IDESearchIdentLimit", "1500"},
                                                 {"SearchOnCloseUp", "False"},
                                                 {"VisibleToolbars", "[etkEntityInsightbar]"}};
  MakePage();
  SetNonDefaultValues(Page.get(), indicator);
  SetNonDefaultValues(Page.get(), decorator);
  Page->ApplySettings();
  ExpectValues(&CursorIndicatorServices(), indicator);
  ExpectValues(EditorDecoratorOptions(), decorator);
  // The second page starts from what the targets hold, so this covers the way back from them to
  // the page.
  MakePage();
  ExpectValues(Page.get(), indicator);
  ExpectValues(Page.get(), decorator);
}

TEST_F(CursorIndicatorPage, TheCalibrationRule) {
  MakePage();
  // The click below toggles the box, so it switches calibration off only if it is on at the start.
  ASSERT_TRUE(Page->AutoCalibrate());
  EXPECT_FALSE(Page->LineHeightCorrectionEdit()->isEnabled());
  Page->AutoCalibrateBox()->click();
  EXPECT_TRUE(Page->LineHeightCorrectionEdit()->isEnabled());
  // The rule has to hold for a value set by code too, and not just for a click.
  Page->SetAutoCalibrate(true);
  EXPECT_FALSE(Page->LineHeightCorrectionEdit()->isEnabled());
}

TEST_F(CursorIndicatorPage, WithoutTheEnhancementTheCloseUpBoxAndTheLimitAreDisabled) {
  MakePage();
  EXPECT_TRUE(Page->EnhanceIDESearchBox()->isEnabled());
  EXPECT_TRUE(Page->SearchOnCloseUpBox()->isEnabled());
  Page->EnhanceIDESearchBox()->click();
  EXPECT_FALSE(Page->SearchOnCloseUpBox()->isEnabled());
  EXPECT_FALSE(Page->IdentLimitEdit()->isEnabled());
  // After loading too.
  EditorDecoratorOptions()->SetEnhanceIDESearch(false);
  // Checking the box by hand makes page and stored option differ, so the disabled limit afterwards
  // must come from LoadSettings.
  Page->EnhanceIDESearchBox()->setChecked(true);
  Page->LoadSettings();
  EXPECT_FALSE(Page->IdentLimitEdit()->isEnabled());
  // This box is disabled whatever the search option says.
  EXPECT_FALSE(Page->ConfirmFormatSourceBox()->isEnabled());
}

TEST_F(CursorIndicatorPage, RightMostWithAThirtyPixelGutterGivesTwentyNine) {
  // The gutter settings are made before the page exists, so that it finds them in place.
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), true);
  Host.SetEnvironmentOption(QStringLiteral("GutterWidth"), 30);
  MakePage();
  QComboBox* presets = Page->PresetCombo();
  EXPECT_EQ(presets->currentText(), "<Select preset>");
  const struct {
    const char* Preset;
    // With a gutter of 30 pixels the expected offsets are 30 - 1 = 29 at the far right and 30 - 4
    // = 26 for the right aligned preset; both left presets give 0.
    int Offset;
  } cases[] = {{"Right most", 29}, {"Left most", 0}, {"Right aligned with gutter", 26}, {"Left aligned with gutter", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Preset);
    // 40 is none of the expected results, so an offset that was simply left unchanged is noticed,
    // also for the presets that give 0.
    Page->SetLeftOffset(40);
    const int index = presets->findText(QString::fromLatin1(c.Preset));
    // Index 0 is the "<Select preset>" entry and -1 means not found; neither is a preset.
    ASSERT_GT(index, 0);
    presets->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    Q_EMIT presets->activated(index);
    EXPECT_EQ(Page->LeftOffset(), c.Offset);
    // The combo box works like a menu: after a choice it returns to its prompt, and the offset is
    // what remains.
    EXPECT_EQ(presets->currentIndex(), 0);
  }
  Page->ApplySettings();
  // The last case, "Left aligned with gutter", left 0 in the page, and that is what gets applied.
  EXPECT_EQ(CursorIndicatorServices().LeftOffset(), 0);
}

TEST_F(CursorIndicatorPage, InTheOptionsDialog) {
  TShownOptionsDialog shown(TKyxCursorIndicatorOptionsForm::Class(), QStringLiteral("IDEEditor"), QSize(960, 600));
  auto* page = shown.Page<TKyxCursorIndicatorOptionsForm>();
  ASSERT_NE(page, nullptr);
  SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxCursorIndicatorOptionsForm"));
  page->ToolbarBox(etkStandardTools)->setChecked(false);
  shown.Close(mrOk);
  // Taking away the standard tools leaves the insight bar as the one visible toolbar, so both were
  // set before and OK has applied the change.
  EXPECT_EQ(EditorDecoratorOptions()->VisibleToolbars(), TEditorToolbarKinds{etkEntityInsightbar});
}

}  // namespace
}  // namespace kyx::test
