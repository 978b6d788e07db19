// The "Ruvi Zizozez" page: its properties copied by name under the options' update, a metric
// disabled exactly when its box is unchecked, the threshold ranges, and the reparse request that
// marks the cached modules modified once.
#include "IDEExplorer/Options/Kyx.Metrics.Options.Form.h"

#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "Controls/Kyx.Spin.h"
#include "IDEExplorer/Options/OptionPageRoundTrip.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QTest>
#include <memory>

namespace kyx {
namespace {

// Checks that the metrics page and the global metrics options agree in both directions: MakePage
// loads the options into a new page, and ApplySettings writes the page back. Each test starts from
// freshly initialized options, and the page is freed before they are finalized. The derived
// MetricsReparse fixture adds a module cache, to see which modules the page marks as modified when
// it is applied.
class MetricsOptionsPage : public ::testing::Test {
protected:
  void SetUp() override { InitializeKyxMetrics(); }
  void TearDown() override {
    Page.reset();
    FinalizeKyxMetrics();
  }
  // Replaces an existing page, so a second call shows what the options hold and nothing left in
  // the old controls. Initialize comes before LoadSettings.
  void MakePage() {
    Page.reset(TBaseFrame::Create<TKyxMetricsOptionsForm>());
    Page->Initialize();
    Page->LoadSettings();
  }
  std::unique_ptr<TKyxMetricsOptionsForm> Page;
};

TEST_F(MetricsOptionsPage, IsBelowGeneral) {
  TOptionsFrameClass pageClass = TKyxMetricsOptionsForm::Class();
  EXPECT_EQ(pageClass->ClassName(), "TKyxMetricsOptionsForm");
  EXPECT_EQ(pageClass->Description(), "Ruvi Zizozez");
  EXPECT_EQ(pageClass->OptionsID(), "LiveMetrics");
  EXPECT_EQ(pageClass->OptionsParent(), "General");
  // The list is compared in order, so moving a published property fails the test just like adding
  // one.
  EXPECT_EQ(test::PublishedNames(&TKyxMetricsOptionsForm::staticMetaObject),
            (QStringList{"DisabledMetrics", "ForceVisible", "LongMethod", "LongLine", "LongParams", "NestedProcs"}));
}

// Values go from the page to the options and from there to a new page. A metric's box shows the
// opposite of the stored set: mtLongParams is in DisabledMetrics, so its box is unchecked, while
// mtLongMethods is not in it and stays checked.
TEST_F(MetricsOptionsPage, CopiesEveryPropertyByNameUnderTheUpdate) {
  const std::vector<test::TPageValueCase> cases = {{"DisabledMetrics", "[mtLongParams,mtWithStatements]"},
                                                   {"ForceVisible", "False"},
                                                   {"LongMethod", "80"},
                                                   {"LongLine", "136"},
                                                   {"LongParams", "9"},
                                                   {"NestedProcs", "1"}};
  MakePage();
  test::SetNonDefaultValues(Page.get(), cases);
  Page->ApplySettings();
  test::ExpectValues(KyxMetricsOptions(), cases);
  // An update left open would keep the count above 0.
  EXPECT_EQ(KyxMetricsOptions()->UpdateCount(), 0);
  MakePage();
  test::ExpectValues(Page.get(), cases);
  EXPECT_FALSE(Page->MetricBox(mtLongParams)->isChecked());
  EXPECT_TRUE(Page->MetricBox(mtLongMethods)->isChecked());
}

TEST_F(MetricsOptionsPage, EveryBoxUncheckedDisablesAllTwelve) {
  MakePage();
  // Metrics are numbered from 0 without gaps, so the loop index can be cast to reach each box.
  for (int metric = 0; metric < TKyxMetricsOptionsForm::MetricCount; ++metric)
    Page->MetricBox(static_cast<TKyxMetric>(metric))->setChecked(false);
  Page->ApplySettings();
  EXPECT_EQ(KyxMetricsOptions()->DisabledMetrics(), AllKyxMetrics);
  EXPECT_TRUE(KyxMetricsOptions()->EnabledMetrics().IsEmpty());
}

// The lower limit holds in two places: the edit turns 0 into 1, and so does the options' own
// setter, which also covers values that do not come from the page. Five digits are just enough for
// 99999.
TEST_F(MetricsOptionsPage, AThresholdOfZeroCannotBeEntered) {
  MakePage();
  TKyxSpinEdit* edit = Page->LongMethodEdit();
  EXPECT_EQ(edit->MinValue(), 1);
  EXPECT_EQ(edit->MaxValue(), 99999);
  EXPECT_EQ(edit->maxLength(), 5);
  edit->SetValue(0);
  EXPECT_EQ(Page->LongMethod(), 1);
  KyxMetricsOptions()->SetLongMethod(0);
  EXPECT_EQ(KyxMetricsOptions()->LongMethod(), 1);
}

class MetricsReparse : public MetricsOptionsPage {
protected:
  // Saves both debug switches before turning them off, as they are global and outlive the test.
  // The cache class is defined after that, so the cache runs with both off.
  void SetUp() override {
    MetricsOptionsPage::SetUp();
    FCreateThread = DebugOptions().CreateThread();
    FAppEvents = DebugOptions().AppEvents();
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    TModuleCache::DefineModuleCacheClass(&TModuleCache::CreateCache<TModuleCache>);
  }
  // Undoes SetUp in reverse: the caches go while the switches are still off, and the metrics
  // options go last.
  void TearDown() override {
    FinalizeModuleCaches();
    TModuleCache::DefineModuleCacheClass(nullptr);
    DebugOptions().SetCreateThread(FCreateThread);
    DebugOptions().SetAppEvents(FAppEvents);
    MetricsOptionsPage::TearDown();
  }
  // Gives all modules a known state, so that ModifiedCount afterwards counts only what the next
  // ApplySettings marked.
  void SettleAll() {
    for (int i = 0; i < ModuleCache()->Count(); ++i) ModuleCache()->Modules(i)->SetState(msSynchronized);
  }
  int ModifiedCount() const {
    int count = 0;
    for (int i = 0; i < ModuleCache()->Count(); ++i)
      if (ModuleCache()->Modules(i)->State() == msDelayModified) ++count;
    return count;
  }

private:
  bool FCreateThread = false;
  bool FAppEvents = false;
};

TEST_F(MetricsReparse, TheReparseBoxMarksEveryCachedModuleOnce) {
  {
    // The inner block releases the lock before the page is applied.
    TModuleCacheLock lock(ModuleCache());
    for (int id = 1; id <= 3; ++id) ModuleCache()->AddModuleInfo(new TModuleInfo(id));
  }
  ASSERT_EQ(ModuleCache()->Count(), 3);
  SettleAll();
  MakePage();
  EXPECT_FALSE(Page->ReparseBox()->isChecked());
  Page->ReparseBox()->setChecked(true);
  Page->ApplySettings();
  EXPECT_EQ(ModifiedCount(), 3);
  // The request is used up by applying it. The second ApplySettings therefore finds the box
  // unchecked and marks 0 modules instead of 3.
  EXPECT_FALSE(Page->ReparseBox()->isChecked());
  SettleAll();
  Page->ApplySettings();
  EXPECT_EQ(ModifiedCount(), 0);
}

TEST_F(MetricsOptionsPage, InTheOptionsDialog) {
  test::TShownOptionsDialog shown(TKyxMetricsOptionsForm::Class(), QStringLiteral("LiveMetrics"), QSize(900, 600));
  // Valid only until Close, which frees the dialog; the result is therefore read from the options.
  auto* page = shown.Page<TKyxMetricsOptionsForm>();
  ASSERT_NE(page, nullptr);
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxMetricsOptionsForm"));
  page->MetricBox(mtMagicNumbers)->setChecked(false);
  shown.Close(mrOk);
  EXPECT_TRUE(KyxMetricsOptions()->DisabledMetrics().Contains(mtMagicNumbers));
}

}  // namespace
}  // namespace kyx
