// The library's main block: the option pages in the dialog's order (only the built ones
// registered), the message server, and the trace categories of the debug log.
#include "KyxInitialize.h"

#include "Caches/KnownModules.h"
#include "Caches/ModuleCaches.h"
#include "Editing/KyxHistories.h"
#include "Options/Kyx.Options.Form.h"
#include "ToolsApi/KyxD7MsgSrv.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "World/DebugLog.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kyx::test {
namespace addininitialize {

// Fixture that keeps process-wide state from leaking between cases. The option page registry and
// the message server are dropped on both sides of a test, and the trace masks that the tests
// overwrite go back to what they held before.
class AddinInitializeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dropping these before the test matters as well, because the registration count checked below
    // assumes a registry that no earlier test in the process has filled.
    FinalizeEnvOptionsRegistry();
    KyxMsgSrvShutDown();
  }
  void TearDown() override {
    FinalizeEnvOptionsRegistry();
    KyxMsgSrvShutDown();
    // TKyxInitialize::Execute sets these globals for the whole process, so without the restore
    // later tests would log under the add-in's mask.
    DebugLogCategories.store(FOldMask);
    ModuleCacheTraceCat.store(FOldModuleCache);
    KnownModulesTraceCat = FOldKnownModules;
    KyxHistoryTrace.store(FOldHistory);
  }

 private:
  // The initializers run when the fixture object is built, which gtest does anew for a test and
  // before SetUp, so they hold the values from before the test body.
  std::uint32_t FOldMask = DebugLogCategories.load();
  std::uint32_t FOldModuleCache = ModuleCacheTraceCat.load();
  std::uint32_t FOldKnownModules = KnownModulesTraceCat;
  std::uint32_t FOldHistory = KyxHistoryTrace.load();
};

TEST_F(AddinInitializeTest, TheOptionPagesComeInTheDialogsOrder) {
  const QStringList Expected = {
      "TKyxAboutForm",           "TKyxProjectOptionsFrame",        "TKyxDelphiGeneralOptionsForm",
      "TKyxDisplayOptionsForm",  "TKyxSearchOptionsForm",          "TKyxDocOptionsForm",
      "TKyxMetricsOptionsForm",  "TKyxCursorIndicatorOptionsForm", "TKyxPascalOptionsForm",
      "TKyxPascalEditingOptionsForm", "TKyxRedivedErivivoOptionsForm", "TKyxPascalPrefsForm",
      "TKyxSortOptionsFrame",    "TPascalCodeSnippetsForm",        "TKyxMethodPropertyOptionsForm",
      "TKyxBindingsForm",        "TKyxIndexerShortcutsForm",       "TKyxExplorerShortcutsForm",
      "TKyxHistoryOptionsForm",  "TKyxExcludedModulesForm",        "TResStrOptionsForm",
      "TKvStringScanOptionsForm", "TKyxUsageReportForm",           "TKyxDelphiRegistrationForm",
      "TKyxDebugOptionsFrame"};
  QStringList Names;
  QStringList Pending;
  for (const TKyxOptionPage& Page : KyxOptionPages()) {
    Names << QString::fromLatin1(Page.ClassName);
    if (Page.Pending()) {
      Pending << QString::fromLatin1(Page.ClassName);
      // PendingIn has to be set exactly when Pending() is true; the two branches check both
      // directions.
      EXPECT_NE(Page.PendingIn, nullptr) << Page.ClassName;
    } else {
      EXPECT_EQ(Page.PendingIn, nullptr) << Page.ClassName;
    }
  }
  EXPECT_EQ(Names, Expected);
  // An empty list means that the 25 expected pages are built; a page that goes back to pending is
  // named in the failure.
  EXPECT_EQ(Pending, QStringList());
}

TEST_F(AddinInitializeTest, InitializeRegistersTheBuiltPagesInOrderAndOnce) {
  TKyxInitialize::Initialize();
  TKyxInitialize::Initialize();  // a class registered already is not added again
  // The expected classes come from the same page table, so this checks the order of registration
  // and the absence of duplicates, not the table's content.
  std::vector<TOptionsFrameClass> Expected;
  for (const TKyxOptionPage& Page : KyxOptionPages())
    if (!Page.Pending()) Expected.push_back(Page.Class());
  // This has to stop the test on a mismatch, since the loop below indexes Expected by the
  // registry's count.
  ASSERT_EQ(EnvOptionsRegistry().Count(), int(Expected.size()));
  for (int I = 0; I < EnvOptionsRegistry().Count(); ++I) EXPECT_EQ(EnvOptionsRegistry().Forms(I), Expected[I]) << I;
}

TEST_F(AddinInitializeTest, TheTraceCategoryTable) {
  const std::vector<std::pair<QString, std::uint32_t>> Expected = {
      {"ModuleCacheTraceCat", 32},       {"OTADebugLogCategory", 128},      {"OTAProjectTrackerCategory", 256},
      {"ModuleExplorerTraceCat", 0x10000000}, {"KnownModulesTraceCat", 32}, {"TopModuleTrackerTrace", 4096},
      {"KyxModLinkTrace", 2},            {"KyxHistoryTrace", 32},           {"DebugLogCategories", 12}};
  std::vector<std::pair<QString, std::uint32_t>> Table;
  for (const TKyxTraceCategory& Category : KyxTraceCategories())
    Table.emplace_back(QString::fromLatin1(Category.Global), Category.Value);
  EXPECT_EQ(Table, Expected);
}

TEST_F(AddinInitializeTest, ExecuteMakesTheMessageServerAndSetsTheCategories) {
  // The globals start from values that differ from the expected ones (1 against 32, for example),
  // so the checks below show that Execute wrote them.
  DebugLogCategories.store(0xFFFFFFFF);
  ModuleCacheTraceCat.store(1);
  KnownModulesTraceCat = 1;
  KyxHistoryTrace.store(1);
  TKyxInitialize::Execute();
  EXPECT_NE(dynamic_cast<TKyxD7MessageServer*>(KyxMessageServer()), nullptr);
  EXPECT_EQ(DebugLogCategories.load(), 12u);
  EXPECT_EQ(ModuleCacheTraceCat.load(), 32u);
  EXPECT_EQ(KnownModulesTraceCat, 32u);
  EXPECT_EQ(KyxHistoryTrace.load(), 32u);
  EXPECT_GT(EnvOptionsRegistry().Count(), 0);
  // Only the wizard's and the command data module's start-up lines pass the mask.
  QStringList Logged;
  // The mask 12 is 4 + 8, so categories 4 and 8 pass and 32 does not, as 32 & 12 is 0. Category 0
  // shares no bit with the mask and is logged all the same. The hook holds a reference to the
  // local Logged, so it must be taken out before the test returns.
  SetDebugLogHook([&](const QString& Msg) { Logged << Msg; });
  OutputDebugStr(QStringLiteral("wizard"), 4);
  OutputDebugStr(QStringLiteral("data module"), 8);
  OutputDebugStr(QStringLiteral("module cache"), 32);
  OutputDebugStr(QStringLiteral("uncategorised"), 0);
  SetDebugLogHook({});
  EXPECT_EQ(Logged, QStringList({"wizard", "data module", "uncategorised"}));
}

}  // namespace addininitialize
}  // namespace kyx::test
