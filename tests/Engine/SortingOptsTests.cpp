// Sorting options: initial values, notification rules with locking, the clamped wrap width,
// observers and the registry round trip.
#include "Engine/SortingOpts.h"

#include "Platform/Windows/Registry.h"

#include <gtest/gtest.h>

#include <QList>

namespace kyx::test {
namespace {

// Gives each test freshly initialized sorting options and takes them down afterwards, so settings
// changed by one test don't reach the next. Tests change values through the setters, then look at
// the getters or at a TChangeCounter, whose observer logs the language of each notification.
// Options and dispatcher are globals that finalizing tears down, so a test that finalizes midway
// initializes again before it ends, leaving TearDown something to finalize.
class SortingOptsTest : public ::testing::Test {
protected:
  void SetUp() override { InitializeSortingOptions(); }
  void TearDown() override { FinalizeSortingOptions(); }
};

// Counts the changes an observer hears of.
struct TChangeCounter {
  TChangeCounter() {
    // The handler captures this, so a counter must stay at one address; tests that control its
    // lifetime hold it by unique_ptr instead of moving it. Tests never register a new counter
    // themselves: they rely on the observer doing so when constructed.
    Observer.OnChange = [this](TSourceLanguageKind L) { Heard << L; };
  }
  TSortingOptionsObserver Observer;
  QList<TSourceLanguageKind> Heard;
};

TEST_F(SortingOptsTest, StartsWithTheDocumentedDefaults) {
  // Asking for lanUndefined yields the Pascal options object itself, not a separate neutral one.
  TPascalSortingOptions* o = SortingOptions(lanUndefined);
  ASSERT_EQ(o, PascalSortingOptions);
  EXPECT_EQ(o->Language(), lanPascal);
  EXPECT_EQ(o->RegionPosition(), rspRegionsTop);
  EXPECT_FALSE(o->SortInRegions());
  EXPECT_EQ(o->ClassImplSortMode(), moKind);
  EXPECT_EQ(o->ClassIntfSortMode(), moVisibilityKind);
  EXPECT_EQ(o->ModuleImplSortMode(), moCode);
  EXPECT_EQ(o->ModuleIntfSortMode(), moName);
  EXPECT_TRUE(o->ClassImplSortOptions().IsEmpty());
  EXPECT_EQ(o->SortingHints(), TKyxSortingHints{shShowHints});
  EXPECT_TRUE(o->ShowSortingHints());
  EXPECT_FALSE(o->ShowRecordHints());
  EXPECT_EQ(o->UsesWrapWidth(), 80);
  EXPECT_EQ(o->VarNormalizeMode(), vnmSplitVars);
  EXPECT_EQ(o->VarSortMode(), vsmVarName);
}

TEST_F(SortingOptsTest, NotifyingSettersTellObserversOnlyOfRealChanges) {
  TChangeCounter counter;
  TPascalSortingOptions* o = PascalSortingOptions;
  // moVisibilityKind is the value this option starts with, so the setter has no difference to
  // announce.
  o->SetClassIntfSortMode(moVisibilityKind);  // unchanged
  EXPECT_TRUE(counter.Heard.isEmpty());
  o->SetClassIntfSortMode(moName);
  EXPECT_EQ(counter.Heard, (QList<TSourceLanguageKind>{lanPascal}));
  o->SetRegionPosition(rspRegionsBottom);
  EXPECT_EQ(counter.Heard.size(), 2);
  // Properties that do not notify.
  o->SetSortInRegions(true);
  o->SetAlignVarsInColumns(true);
  o->SetVarSortMode(vsmTypeName);
  EXPECT_EQ(counter.Heard.size(), 2);
}

TEST_F(SortingOptsTest, ChangesInsideALockAreAnnouncedOnceAtTheLastUnlock) {
  TChangeCounter counter;
  TPascalSortingOptions* o = PascalSortingOptions;
  // Locks nest: after two Lock calls the first Unlock still leaves the options locked and the
  // pending changes unannounced. The second one sends a single notification for both setters.
  o->Lock();
  o->Lock();
  o->SetClassIntfSortMode(moName);
  o->SetModuleImplSortMode(moKind);
  o->Unlock();
  EXPECT_TRUE(counter.Heard.isEmpty());
  EXPECT_TRUE(o->IsLocked());
  o->Unlock();
  EXPECT_EQ(counter.Heard.size(), 1);
  // A lock without a change announces nothing.
  o->Lock();
  o->Unlock();
  EXPECT_EQ(counter.Heard.size(), 1);
}

TEST_F(SortingOptsTest, UsesWrapWidthIsClampedWithoutNotification) {
  TChangeCounter counter;
  struct Case {
    int Set, Read;
  };
  // The range is 20 to 999 inclusive: 5 and -7 read back as 20, 1000 as 999, while both limits and
  // their inner neighbours stay as set.
  for (Case c : {Case{5, 20}, Case{20, 20}, Case{21, 21}, Case{100, 100}, Case{998, 998}, Case{999, 999},
                 Case{1000, 999}, Case{-7, 20}}) {
    PascalSortingOptions->SetUsesWrapWidth(c.Set);
    EXPECT_EQ(PascalSortingOptions->UsesWrapWidth(), c.Read) << c.Set;
  }
  EXPECT_TRUE(counter.Heard.isEmpty());
}

TEST_F(SortingOptsTest, DisabledObserversAreSkippedAndObserversRegisterOnce) {
  TChangeCounter enabled;
  TChangeCounter disabled;
  disabled.Observer.SetEnabled(false);
  // If this second registration were kept as another entry, one change would be heard twice and
  // the count below would be 2.
  SortingEventDispatcher->RegisterObserver(&enabled.Observer);  // already registered
  PascalSortingOptions->SetModuleIntfSortMode(moCode);
  EXPECT_EQ(enabled.Heard.size(), 1);
  EXPECT_TRUE(disabled.Heard.isEmpty());
}

TEST_F(SortingOptsTest, AnObserverMayOutliveTheDispatcher) {
  auto counter = std::make_unique<TChangeCounter>();
  // Finalizes while the counter is still alive, so its observer is left without the dispatcher it
  // registered with.
  FinalizeSortingOptions();
  InitializeSortingOptions();
  PascalSortingOptions->SetModuleIntfSortMode(moCode);  // the new dispatcher does not know it
  EXPECT_TRUE(counter->Heard.isEmpty());
  FinalizeSortingOptions();
  counter.reset();  // no dispatcher to unregister from
  InitializeSortingOptions();
  EXPECT_EQ(SortingEventDispatcher != nullptr, true);
}

TEST_F(SortingOptsTest, AnObserverThatRemovesAnotherDuringANotificationDoesNotTouchIt) {
  auto second = std::make_unique<TChangeCounter>();
  TSortingOptionsObserver first;
  // Destroys the other observer from within the running notification, so the dispatcher must cope
  // with its list changing while it notifies.
  first.OnChange = [&](TSourceLanguageKind) { second.reset(); };
  // first was registered after second: let second come later by re-registering it.
  SortingEventDispatcher->UnregisterObserver(&second->Observer);
  SortingEventDispatcher->RegisterObserver(&second->Observer);
  PascalSortingOptions->SetModuleIntfSortMode(moCode);
  // A null pointer proves that the first observer's handler ran.
  EXPECT_EQ(second, nullptr);
}

TEST_F(SortingOptsTest, RegistryRoundTripNotifiesOnceForSeveralChanges) {
  TPascalSortingOptions* o = PascalSortingOptions;
  o->SetClassIntfSortMode(moKindVisibility);
  o->SetClassImplSortOptions(TDetailsSortOptions{dsoGroupAccess, dsoMsgHandlersLast});
  o->SetUsesWrapWidth(120);
  o->SetSortingHints(TKyxSortingHints{shShowHints, shRecords});
  {
    // The inner scope ends the writing TRegistry before another one opens the same key for
    // reading.
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Software/KyxTest/Sorting"), true));
    o->SaveToRegistry(r);
    // The mode is stored as its enumerator's name, so renaming an enumerator would affect settings
    // already saved.
    EXPECT_EQ(r.ReadString(QStringLiteral("ClassIntfSortMode")), QStringLiteral("moKindVisibility"));
  }
  // Starting over drops the values held in memory, so those checked below must come from the
  // registry.
  FinalizeSortingOptions();
  InitializeSortingOptions();
  // Created only after the restart, because an observer of the previous dispatcher would hear
  // nothing from the new one.
  TChangeCounter counter;
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Software/KyxTest/Sorting")));
  PascalSortingOptions->LoadFromRegistry(r);
  EXPECT_EQ(counter.Heard.size(), 1);
  EXPECT_EQ(PascalSortingOptions->ClassIntfSortMode(), moKindVisibility);
  EXPECT_EQ(PascalSortingOptions->ClassImplSortOptions(), (TDetailsSortOptions{dsoGroupAccess, dsoMsgHandlersLast}));
  EXPECT_EQ(PascalSortingOptions->UsesWrapWidth(), 120);
  EXPECT_TRUE(PascalSortingOptions->ShowRecordHints());
  // Loading the same values again changes nothing and tells nobody.
  PascalSortingOptions->LoadFromRegistry(r);
  EXPECT_EQ(counter.Heard.size(), 1);
}

}  // namespace
}  // namespace kyx::test
