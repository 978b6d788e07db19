// The module cache with its worker running for real: modules are parsed in the background and
// swapped in when the event loop is idle; stopping the cache while a parse runs.
#include "Caches/ModuleCaches.h"
#include "ModuleCacheTestSupport.h"
#include "World/DebugLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace kyx::test {
namespace {

// Runs the cache with a live worker thread and idle swapping, and checks what state and tree an
// entry ends with. The main thread stores texts, marks entries modified and runs the event loop;
// the worker parses, and a finished tree waits as ReparsedModule until an idle moment swaps it in.
// The gate shared by both threads holds a parse at a known point, so that an edit, a removal or a
// stop can be placed inside it. Waits have to run the event loop, because the cache's timers and
// idle swap stand still without it.
class RefreshThreadTest : public ModuleCacheFixture {
protected:
  void SetUp() override {
    // The base goes first: it saves ModCacheReparseDelay for TearDown to restore, so a 0 set
    // earlier would be saved as the old value. It also registers the explorer that the worker
    // needs once StartCache has run.
    ModuleCacheFixture::SetUp();
    ModCacheReparseDelay = 0;  // the timer pool's next tick
    StartCache(true, true);
  }

  bool WaitForState(TModuleInfo* Info, TModuleInfoState State) {
    return RunEventsUntil([&] { return Info->State() == State; });
  }
  // Waiting goes up on arrival and is not lowered when a parse leaves, so Count means arrivals
  // since the gate was reset, not parses held there now.
  bool WaitAtGate(int Count = 1) {
    return RunEventsUntil([&] { return ParseGate().WaitingCount() >= Count; });
  }
};

TEST_F(RefreshThreadTest, ANewModuleIsFetchedParsedAndSwappedIn) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("alpha\n\nbeta\n!error oops"));
  ASSERT_NE(Cache->Thread(), nullptr);
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  EXPECT_EQ(ItemNames(info->Module()), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
  ASSERT_EQ(info->Errors()->MsgCount(), 1);
  EXPECT_EQ(info->Errors()->Messages(0)->Message(), QStringLiteral("oops"));
  EXPECT_EQ(info->ReparsedModule(), nullptr);
  EXPECT_TRUE(info->Code().isEmpty());
  // The worker made the tree's position index with it.
  EXPECT_TRUE(info->PositionIndexed());
  EXPECT_EQ(info->LineColumnToItem(2, 0), info->Module()->Children(1));
  EXPECT_EQ(info->LineColumnToItem(1, 0), nullptr) << "a blank line of the module";
}

TEST_F(RefreshThreadTest, WithoutTheIdleHookAFinishedTreeWaitsUntilAClientForcesSynchronisation) {
  // Assigning a new cache would free the old one only after the new one was created, so the old
  // one goes first and the two never overlap.
  Cache.reset();
  StartCache(true, false);
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("background"));
  ASSERT_TRUE(WaitForState(info, msReparsed));
  RunEventsFor(10);
  EXPECT_EQ(info->State(), msReparsed);
  EXPECT_EQ(info->Module()->ChildCount(), 0);
  // The changed text tells the two outcomes apart: swapping in the waiting tree would show
  // "background", a fresh parse shows "at once".
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("at once"));
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("at once")}) << "parsed again, not the waiting tree";
  EXPECT_EQ(info->ReparsedModule(), nullptr);
}

TEST_F(RefreshThreadTest, AModifiedModuleIsReparsedAndItsNewTreeSwappedIn) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("one"));
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  // Holding the old tree also keeps its address in use, so the pointer comparison below cannot
  // mistake a new tree at a reused address for the old one.
  std::shared_ptr<TModuleItem> before = info->ModulePtr();
  QStringList states;
  TModuleObserver observer;
  observer.OnModuleStateChange = [&](TModuleInfo* Info) { states.append(ToString(Info->State())); };

  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("one\ntwo"));
  info->MarkModified();
  ASSERT_TRUE(RunEventsUntil([&] { return info->State() == msSynchronized && info->Module() != before.get(); }));
  EXPECT_EQ(ItemNames(info->Module()), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(ItemNames(before.get()), QStringList{QStringLiteral("one")}) << "the old tree lives for its holder";
  EXPECT_EQ(states.last(), QStringLiteral("msSynchronized"));
  EXPECT_TRUE(states.contains(QStringLiteral("msDelayModified")));
}

TEST_F(RefreshThreadTest, AModuleEditedWhileLockedIsParsedButSwappedOnlyAfterTheLockIsGone) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("old"));
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  TObject editor;
  info->Lock(&editor);
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("new"));
  info->MarkModified();
  // The lock holds back only the swap; fetching and parsing go on, which is why msReparsed is
  // reached while the editor still holds the entry.
  ASSERT_TRUE(WaitForState(info, msReparsed));
  RunEventsFor(20);  // idle moments pass
  EXPECT_EQ(info->State(), msReparsed);
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("old")});
  ASSERT_NE(info->ReparsedModule(), nullptr);
  info->Unlock(&editor);
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("new")});
}

TEST_F(RefreshThreadTest, ATreeOfASnapshotThatWasOvertakenDuringTheParseIsDropped) {
  // The item "first" is made before the gate line, so the overtaken parse really has something
  // that could leak into the entry.
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("first\n@block"));
  ASSERT_TRUE(WaitAtGate());
  ASSERT_EQ(info->State(), msParsing);
  // Whatever the observer is shown, the first snapshot's tree never reaches the entry.
  bool sawFirst = false;
  TModuleObserver observer;
  observer.OnModuleStateChange = [&](TModuleInfo* Info) {
    for (const TModuleItem* tree : {Info->Module(), Info->ReparsedModule()})
      if (tree && ItemNames(tree).contains(QStringLiteral("first"))) sawFirst = true;
  };
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("second"));
  // The entry must be marked while the parse is still held. After the release, the first tree
  // could be finished and swapped in before the edit counted.
  info->MarkModified();
  ParseGate().Release();
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("second")});
  EXPECT_FALSE(sawFirst);
  // One parse for the dropped snapshot and one for the new text; the gate stays open, so nothing
  // holds the second.
  EXPECT_EQ(ParseGate().Parses.load(), 2);
}

TEST_F(RefreshThreadTest, StoppingWhileAParseRunsCutsItShortAndLeavesTheTreeAlone) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("first\n@block\nlast"));
  ASSERT_TRUE(WaitAtGate());
  // Keeps the entry alive past Cache.reset(), so that its msDestroyed state can still be read at
  // the end.
  TRefHolder<TModuleInfo> holder(info);
  TModuleItem* tree = info->Module();
  Cache->Terminate();
  EXPECT_EQ(Cache->Thread(), nullptr) << "the worker ended within the stop wait";
  EXPECT_TRUE(ParseGate().StoppedAtGate.load());
  // The explorer returned at the gate without reaching "last", and the cut-off parse neither moves
  // the state on nor leaves a tree to swap in.
  EXPECT_EQ(info->State(), msParsing);
  EXPECT_EQ(info->Module(), tree);
  EXPECT_EQ(info->ReparsedModule(), nullptr);
  Cache.reset();
  EXPECT_EQ(info->State(), msDestroyed);
}

TEST_F(RefreshThreadTest, FreeingTheCacheWhileAParseRunsJoinsTheWorkerFirst) {
  Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("@block"));
  ASSERT_TRUE(WaitAtGate());
  Cache.reset();  // ASan and TSan watch the worker's last steps
  // Nobody opens the gate in this test, so a stop request is the only way out of the parse.
  EXPECT_TRUE(ParseGate().StoppedAtGate.load());
  EXPECT_EQ(TTestModuleInfo::Freed().load(), 1);
  EXPECT_EQ(TTestModuleInfo::FreedOffMainThread().load(), 0);
}

TEST_F(RefreshThreadTest, AWorkerThatOutlivesTheStopWaitIsJoinedBeforeAnythingItUsesGoes) {
  Texts->StopWaitMS = 1;
  // Unlike "@block", "@hold" does not pass on a stop request, so the 1 ms wait runs out with the
  // worker still parsing.
  Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("x\n@hold\ny"));
  ASSERT_TRUE(WaitAtGate());
  Cache->Terminate();
  EXPECT_NE(Cache->Thread(), nullptr) << "still parsing: kept, not killed, not forgotten";
  // Cache.reset() blocks the main thread until the parse ends, so another thread has to open the
  // gate. The pause gives the reset time to start waiting first.
  std::thread opener([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ParseGate().Release();
  });
  Cache.reset();  // waits for the worker; ASan and TSan watch its last steps
  opener.join();
  EXPECT_EQ(TTestModuleInfo::Freed().load(), 1);
  EXPECT_EQ(TTestModuleInfo::FreedOffMainThread().load(), 0);
}

TEST_F(RefreshThreadTest, AnEntryRemovedDuringItsParseIsFreedOnTheMainThread) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("x\n@block"));
  ASSERT_TRUE(WaitAtGate());
  info->SetData(std::make_unique<TObject>());
  // The cache lets go of the entry here. Once the gate opens info may dangle, so the rest of the
  // test reads only the static counters.
  Cache->Clear();
  EXPECT_EQ(TTestModuleInfo::Freed().load(), 0) << "the worker still holds it";
  ParseGate().Release();
  ASSERT_TRUE(RunEventsUntil([] { return TTestModuleInfo::Freed().load() == 1; }));
  EXPECT_EQ(TTestModuleInfo::FreedOffMainThread().load(), 0);
}

TEST_F(RefreshThreadTest, AStopRequestWakesAWaitingWorker) {
  // Well below the worker's idle sleep: only the wake-up lets it end within this wait.
  Texts->StopWaitMS = IdleSleepDelay / 2;
  Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("x"));
  RunEventsFor(5);  // the worker finds nothing to do and waits
  Cache->Terminate();
  EXPECT_EQ(Cache->Thread(), nullptr);
}

TEST_F(RefreshThreadTest, AParseThatFailsLeavesTheEntryParsingAndTheWorkerGoesOn) {
  TModuleInfo* bad = Texts->AddText(QStringLiteral("bad.pas"), QStringLiteral("@throw"));
  // The state alone could be seen before the explorer has started; the parse count shows that it
  // was entered.
  ASSERT_TRUE(RunEventsUntil([&] { return ParseGate().Parses.load() >= 1 && bad->State() == msParsing; }));
  TModuleInfo* good = Texts->AddText(QStringLiteral("good.pas"), QStringLiteral("fine"));
  ASSERT_TRUE(WaitForState(good, msSynchronized));
  EXPECT_EQ(bad->State(), msParsing);
  Texts->SetText(QStringLiteral("bad.pas"), QStringLiteral("mended"));
  bad->MarkModified();
  ASSERT_TRUE(WaitForState(bad, msSynchronized));
  EXPECT_EQ(ItemNames(bad->Module()), QStringList{QStringLiteral("mended")});
}

TEST_F(RefreshThreadTest, APassThatKeepsFailingIsLoggedOncePerModuleAndCauseAndLeavesTheWorkerIdle) {
  std::mutex mutex;
  QStringList failures;
  // The hook can be called on the worker while the test reads the list, so both sides take the
  // mutex, and logged() hands out a copy.
  SetDebugLogHook([&](const QString& Msg) {
    if (!Msg.contains(QLatin1String("re-parsing"))) return;
    std::lock_guard<std::mutex> lock(mutex);
    failures.append(Msg);
  });
  auto logged = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return failures;
  };
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("old tree"));
  ASSERT_TRUE(WaitForState(info, msSynchronized));
  const int before = ParseGate().Parses.load();

  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("@throw"));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    info->MarkModified();
    // Each attempt is awaited before the next mark, since marks in quick succession could share
    // one parse. With before at 1, the attempts end at counts 2, 3 and 4, and b.pas brings 5.
    ASSERT_TRUE(RunEventsUntil([&] { return ParseGate().Parses.load() == before + attempt && info->State() == msParsing; }))
        << "attempt " << attempt;
  }
  TModuleInfo* other = Texts->AddText(QStringLiteral("b.pas"), QStringLiteral("@throw"));
  ASSERT_TRUE(RunEventsUntil([&] { return ParseGate().Parses.load() == before + 4 && other->State() == msParsing; }));
  RunEventsFor(20);

  EXPECT_EQ(ParseGate().Parses.load(), before + 4) << "a failed pass is not retried on its own";
  // Four failed passes give two messages: the three of a.pas have the same cause and are logged
  // once, while b.pas gets its own.
  EXPECT_EQ(logged(), (QStringList{QStringLiteral("Module cache: re-parsing a.pas failed: Exception: explorer failure"),
                                   QStringLiteral("Module cache: re-parsing b.pas failed: Exception: explorer failure")}));
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("old tree")}) << "the old tree is still served";
  // The hook refers to this test's local mutex and list, so it must be gone before they are.
  SetDebugLogHook({});
}

TEST_F(RefreshThreadTest, ManyModulesEditedTogetherAllEndSynchronised) {
  std::vector<TModuleInfo*> infos;
  for (int i = 0; i < 8; ++i)
    infos.push_back(Texts->AddText(QStringLiteral("m%1.pas").arg(i), QStringLiteral("v0 %1").arg(i)));
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < 8; ++i) {
      Texts->SetText(QStringLiteral("m%1.pas").arg(i), QStringLiteral("v%1 %2").arg(round).arg(i));
      infos[static_cast<size_t>(i)]->MarkModified();
      // Entries 0, 3 and 6 are moved to the front, so the queue order changes while work is
      // pending.
      if (i % 3 == 0) Cache->BringToFront(infos[static_cast<size_t>(i)]);
    }
    // Too short to count on every parse being done, so later edits can overtake earlier ones.
    RunEventsFor(3);
  }
  ASSERT_TRUE(RunEventsUntil([&] {
    return std::all_of(infos.begin(), infos.end(), [](TModuleInfo* I) { return I->State() == msSynchronized; });
  }));
  // Only the last round's text may remain: entry 5 must hold the single item "v3 5".
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ItemNames(infos[static_cast<size_t>(i)]->Module()), QStringList{QStringLiteral("v3 %1").arg(i)});
}

}  // namespace
}  // namespace kyx::test
