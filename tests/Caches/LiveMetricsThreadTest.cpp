// The live metrics on the module cache's worker: the Delphi explorer re-parses units in the
// background with the metrics handler installed while the main thread keeps changing the
// metrics options and the resource-string scan filter (run under ThreadSanitizer by the cache
// tests' own build).
#include "Caches/ModuleCaches.h"
#include "Engine/ResStrUtils.h"
#include "ModuleCacheTestSupport.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/KyxMetrics.h"
#include "Parser/PascalExplorers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <vector>

namespace kyx::test {
namespace {

class LiveMetricsThreadTest : public ModuleCacheFixture {
protected:
  void SetUp() override {
    ModuleCacheFixture::SetUp();
    // The Delphi explorer and its options in place of the line explorer.
    ExplorerRegistry->UnregisterExplorerOptions(OptionsClassOf<TLineOptions>());
    ExplorerRegistry->UnregisterExplorer(ExplorerClassOf<TLineExplorer>());
    InitializeDelphiExplorers();
    InitializePascalExplorers();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    InitializeResStrUtils();
    InitializeKyxMetrics();
    ModCacheReparseDelay = 0;
    StartCache(true, true);
  }
  void TearDown() override {
    Cache.reset();  // the worker is joined before what it reads goes
    FinalizeKyxMetrics();
    FinalizeResStrUtils();
    QFile::remove(TResStrOptions::SharedSettingsFileName());
    FinalizePascalExplorers();
    FinalizeDelphiExplorers();
    ModuleCacheFixture::TearDown();
  }

  static QString UnitText(int Module, int Round) {
    return QStringLiteral(
               "unit M%1;\ninterface\nimplementation\n"
               "procedure P(A, B, C, D, E, F: Integer);\nbegin\n"
               "  // TODO: round %2\n"
               "  with A do;\n"
               "  A := 42 + %2;\n"
               "  S := 'some text';\n"
               "  Assert(S <> 'asserted text');\n"
               "  Run(procedure begin end);\n"
               "end;\nend.\n")
        .arg(Module)
        .arg(Round + 2);
  }

  static QStringList MessageTexts(const TMessagesItem* Hints) {
    QStringList result;
    for (int i = 0; i < Hints->MsgCount(); ++i) result << Hints->Messages(i)->Message();
    return result;
  }
};

TEST_F(LiveMetricsThreadTest, OptionsAndScanFilterChangedWhileTheWorkerReparses) {
  constexpr int ModuleCount = 4;
  std::vector<TModuleInfo*> infos;
  for (int i = 0; i < ModuleCount; ++i)
    infos.push_back(Texts->AddText(QStringLiteral("m%1.pas").arg(i), UnitText(i, 0)));

  for (int round = 1; round <= 25; ++round) {
    // The option page's way: the whole change between BeginUpdate and EndUpdate.
    {
      TKyxMetricsOptionsUpdate update(*KyxMetricsOptions());
      KyxMetricsOptions()->SetLongParams(round % 2 ? 3 : 6);
      KyxMetricsOptions()->SetDisabledMetrics(round % 3 == 0 ? TKyxMetrics{mtMagicNumbers, mtTODOItems}
                                                             : TKyxMetrics{});
      KyxMetricsOptions()->SetLongLine(40 + round);
    }
    {
      TStringScanFilter::Lock();
      TStringScanFilter& filter = ResStrOptions().ScanFilter();
      filter.SetMinStringLength(1 + round % 4);
      filter.SetUseLineFilter(round % 2 == 0);
      filter.SetLineFilter(round % 2 ? QStringLiteral("assert") : QStringLiteral("assert|never"));
      TStringScanFilter::Unlock();
    }
    for (int i = 0; i < ModuleCount; ++i) {
      Texts->SetText(QStringLiteral("m%1.pas").arg(i), UnitText(i, round));
      infos[static_cast<size_t>(i)]->MarkModified();
    }
    RunEventsFor(2);
  }

  // The final settings, then one more edit: every module ends parsed with them.
  {
    TKyxMetricsOptionsUpdate update(*KyxMetricsOptions());
    KyxMetricsOptions()->SetDisabledMetrics(TKyxMetrics{});
    KyxMetricsOptions()->SetLongParams(6);
    KyxMetricsOptions()->SetLongLine(128);
  }
  TStringScanFilter::Lock();
  ResStrOptions().ScanFilter().SetUseLineFilter(true);
  ResStrOptions().ScanFilter().SetLineFilter(QStringLiteral("assert"));
  ResStrOptions().ScanFilter().SetMinStringLength(2);
  TStringScanFilter::Unlock();
  for (int i = 0; i < ModuleCount; ++i) {
    Texts->SetText(QStringLiteral("m%1.pas").arg(i), UnitText(i, 100));
    infos[static_cast<size_t>(i)]->MarkModified();
  }
  ASSERT_TRUE(RunEventsUntil([&] {
    return std::all_of(infos.begin(), infos.end(), [](TModuleInfo* I) { return I->State() == msSynchronized; });
  }));
  for (int i = 0; i < ModuleCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MessageTexts(infos[static_cast<size_t>(i)]->MetricsHints()),
              (QStringList{QStringLiteral("TODO: round 102 (P)"), QStringLiteral("with A (P)"),
                           QStringLiteral("42 in P"), QStringLiteral("102 in P"), QStringLiteral("'some text' in P"),
                           QStringLiteral("Anonymous method"), QStringLiteral("6 params in P")}))
        << MessageTexts(infos[static_cast<size_t>(i)]->Errors()).join(u'|').toStdString();
  }
}

}  // namespace
}  // namespace kyx::test
