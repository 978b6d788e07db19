/*
 * Exercises the global timer pool and the interval and one-shot components that register with it.
 * The fixture swaps the tick count for its own Now, so a test decides when time passes, and a Tick
 * walks the pool from the highest handle down, firing what is due. Enabling a component registers
 * a pool timer under a new handle; disabling or freeing the component marks that timer terminated,
 * and the next Tick deletes it. The pool is shared by the tests, so the fixture empties it before
 * and after each one.
 */
#include "World/Timers.h"

#include "World/DebugLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <memory>
#include <vector>

using namespace kyx;

namespace {

// Drives the global pool with a clock of its own: Advance moves the clock and ticks.
class TimerPoolTest : public ::testing::Test {
protected:
  // The pool must exist before Pool() dereferences it. RemoveAll marks the timers and Tick deletes
  // them; a timer left over would shift the handles the tests expect, which start at 9999 in an
  // empty pool.
  void SetUp() override {
    InitializeTimers();
    Now = 0;
    SetTickCountSource([this] { return Now; });
    Pool().RemoveAll();
    Pool().Tick();
    ASSERT_EQ(Pool().Count(), 0);
  }
  // Creates the pool again first, in case a test stopped between FinalizeTimers and
  // InitializeTimers. The clock source captures the fixture and a log hook may capture a test's
  // local variable, so neither may stay installed.
  void TearDown() override {
    InitializeTimers();
    Pool().RemoveAll();
    Pool().Tick();
    SetTickCountSource({});
    SetDebugLogHook({});
  }

  // The pointer is null between FinalizeTimers and InitializeTimers; a test in that state asks
  // TimerPool() itself.
  static TTimerPool& Pool() { return *TimerPool(); }

  // Moves the clock forward in ticks of the pool's precision, ticking after each step.
  void Advance(uint32_t Ms) {
    // Rounds up to whole steps: with a precision of 100, Advance(250) moves the clock by 300.
    for (uint32_t done = 0; done < Ms; done += DEFAULTPRECISION) {
      Now += DEFAULTPRECISION;
      Pool().Tick();
    }
  }

  uint32_t Now = 0;
};

// A component with a counter and the clock times at which it fired.
template <typename T>
struct Counted {
  // The handler captures this and reads the clock through the pointer when it fires, so the object
  // must stay where it was built and the clock must outlive it. The timer starts disabled, which
  // leaves the order of handles to the order in which a test enables its timers.
  Counted(uint32_t* Clock, int Interval) : Timer(std::make_unique<T>()) {
    Timer->SetInterval(Interval);
    Timer->OnTimer = [this, Clock](TTimerPoolComponent*) { FiredAt.push_back(*Clock); };
  }
  std::unique_ptr<T> Timer;
  std::vector<uint32_t> FiredAt;
};

}  // namespace

TEST_F(TimerPoolTest, HandlesCountDownFrom9999AndTerminatedTimersStillCount) {
  int owner = 0;
  EXPECT_EQ(Pool().Add(1000, {}, &owner), 9999);
  EXPECT_EQ(Pool().AddOneTime(1000, {}, &owner), 9998);
  EXPECT_EQ(Pool().LastHandle(), 9998);
  Pool().Remove(&owner, 9998);
  EXPECT_EQ(Pool().Add(1000, {}, &owner), 9997);  // 9998 is not deleted before the next tick
  Pool().Tick();
  // 9999 and 9997 are left; the tick deleted 9998.
  EXPECT_EQ(Pool().Count(), 2);
  EXPECT_EQ(Pool().FindTimer(9998), nullptr);
  Pool().RemoveAll();
  Pool().Tick();
  EXPECT_EQ(Pool().Count(), 0);
  // An empty pool starts numbering from 9999 again.
  EXPECT_EQ(Pool().Add(1000, {}, &owner), 9999);
  EXPECT_TRUE(Pool().Started());
}

TEST_F(TimerPoolTest, HandlesCountUpOnceTheLowestReachesZero) {
  int owner = 0;
  // Takes the handles 9999 down to 0. One lower would be -1, which a component reports when it has
  // no registration, so the next handle goes above the highest.
  for (int i = 0; i < 10000; ++i) Pool().Add(1000, {}, &owner);
  EXPECT_EQ(Pool().LastHandle(), 0);
  EXPECT_EQ(Pool().Add(1000, {}, &owner), 10000);
}

TEST_F(TimerPoolTest, RemoveIgnoresOtherOwnersAndUnknownHandles) {
  // The owners serve as two distinct addresses; their values play no part.
  int owner = 0, stranger = 0;
  const int h = Pool().Add(100, {}, &owner);
  Pool().Remove(&stranger, h);
  Pool().Remove(&owner, 12345);
  // No tick has run since the removal calls, so the timer can still be found and its flag tells
  // whether a call took effect.
  EXPECT_FALSE(Pool().FindTimer(h)->Terminated());
  Pool().Remove(&owner, h);
  EXPECT_TRUE(Pool().FindTimer(h)->Terminated());
}

TEST_F(TimerPoolTest, AnIntervalTimerFiresAfterMoreThanItsIntervalAndCountsFromThen) {
  Counted<TIntervalTimer> t(&Now, 1000);
  t.Timer->SetEnabled(true);
  // At 1000 the elapsed time equals the interval, which is not enough; the step to 1100 fires.
  // Counting restarts there, so 2100 is again exactly 1000 and 2200 fires.
  Advance(2300);
  EXPECT_EQ(t.FiredAt, (std::vector<uint32_t>{1100, 2200}));
}

TEST_F(TimerPoolTest, AOneShotTimerFiresOnceAndStaysEnabled) {
  Counted<TOneShotTimer> t(&Now, 300);
  t.Timer->SetEnabled(true);
  Advance(1000);
  EXPECT_EQ(t.FiredAt, (std::vector<uint32_t>{400}));
  EXPECT_TRUE(t.Timer->Enabled());
  EXPECT_EQ(Pool().Count(), 0);  // its pool timer was deleted at the next tick
  // Enabling a retriggerable one-shot again re-arms it.
  t.Timer->SetEnabled(true);
  // Armed again at 1000, it has waited exactly 300 at 1300 and fires at 1400.
  Advance(1000);
  EXPECT_EQ(t.FiredAt, (std::vector<uint32_t>{400, 1400}));
}

TEST_F(TimerPoolTest, EnablingAgainRestartsOnlyARetriggerableOneShot) {
  Counted<TOneShotTimer> re(&Now, 1000);
  Counted<TOneShotTimer> once(&Now, 1000);
  once.Timer->SetRetriggerable(false);
  re.Timer->SetEnabled(true);
  once.Timer->SetEnabled(true);
  Advance(500);
  // At 500 the retriggerable timer starts over and fires at 1600, the first step past 1500. The
  // other keeps its start at 0 and fires at 1100.
  re.Timer->SetEnabled(true);
  once.Timer->SetEnabled(true);
  Advance(2000);
  EXPECT_EQ(re.FiredAt, (std::vector<uint32_t>{1600}));
  EXPECT_EQ(once.FiredAt, (std::vector<uint32_t>{1100}));
  // Fired, still enabled: enabling changes nothing until it is disabled first.
  once.Timer->SetEnabled(true);
  Advance(2000);
  EXPECT_EQ(once.FiredAt.size(), 1u);
  // Disabling clears the way for a new start at 4500; 1100 more is the shortest advance that
  // passes the interval of 1000.
  once.Timer->SetEnabled(false);
  once.Timer->SetEnabled(true);
  Advance(1100);
  EXPECT_EQ(once.FiredAt.size(), 2u);
}

TEST_F(TimerPoolTest, ChangingTheIntervalReregisters) {
  Counted<TIntervalTimer> t(&Now, 1000);
  t.Timer->SetEnabled(true);
  const int first = t.Timer->Handle();
  Advance(500);
  t.Timer->SetInterval(200);
  // The old registration keeps its handle until the next tick, so the new one must get another.
  EXPECT_NE(t.Timer->Handle(), first);
  // The 500 already waited are lost: counting starts at 500 with the new interval, 700 is exactly
  // 200 and 800 fires.
  Advance(300);
  EXPECT_EQ(t.FiredAt, (std::vector<uint32_t>{800}));
  t.Timer->SetEnabled(false);
  EXPECT_EQ(t.Timer->Handle(), -1);
  Advance(1000);
  EXPECT_EQ(t.FiredAt.size(), 1u);
}

TEST_F(TimerPoolTest, HandlersThatChangeTimersDuringATickFireNothingTwice) {
  Counted<TIntervalTimer> a(&Now, 100), b(&Now, 100), c(&Now, 100);
  std::unique_ptr<TOneShotTimer> added;
  for (auto* t : {&a, &b, &c}) t->Timer->SetEnabled(true);
  // a has the highest handle and fires first: it disables b, itself, and registers a new
  // timer (which takes the lowest handle, in front of all others).
  a.Timer->OnTimer = [&](TTimerPoolComponent*) {
    a.FiredAt.push_back(Now);
    b.Timer->SetEnabled(false);
    a.Timer->SetEnabled(false);
    added = std::make_unique<TOneShotTimer>();
    added->SetInterval(0);
    added->SetEnabled(true);
  };
  c.Timer->OnTimer = [&](TTimerPoolComponent*) {
    c.FiredAt.push_back(Now);
    c.Timer->SetEnabled(false);
    c.Timer->SetEnabled(true);  // re-registers in the middle of the walk
  };
  // All three are due at 200. Disabled before its turn, b stays silent, and the new registration
  // of c has waited 0 in this tick, so it does not fire again.
  Advance(200);
  EXPECT_EQ(a.FiredAt, (std::vector<uint32_t>{200}));
  EXPECT_TRUE(b.FiredAt.empty());
  EXPECT_EQ(c.FiredAt, (std::vector<uint32_t>{200}));
}

TEST_F(TimerPoolTest, AHandlerMayFreeItsOwnComponent) {
  // A plain pointer, because the handler deletes the component and a smart pointer would delete it
  // a second time.
  auto* t = new TOneShotTimer();
  int fired = 0;
  t->SetInterval(100);
  t->OnTimer = [&](TTimerPoolComponent* Sender) {
    // Counts before the delete, since the handler and its captures are stored in the component
    // that goes away.
    ++fired;
    delete Sender;
  };
  t->SetEnabled(true);
  Advance(500);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Pool().Count(), 0);
}

TEST_F(TimerPoolTest, DestroyingAComponentRemovesItsRegistration) {
  QObject owner;
  auto* t = new TIntervalTimer(&owner);
  int fired = 0;
  t->SetInterval(100);
  t->OnTimer = [&](TTimerPoolComponent*) { ++fired; };
  t->SetEnabled(true);
  const int handle = t->Handle();
  delete t;
  // Destruction marks the pool timer, which stays findable until Advance ticks.
  EXPECT_TRUE(Pool().FindTimer(handle)->Terminated());
  Advance(500);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(Pool().Count(), 0);
  // A component freed by its owner is removed the same way.
  auto* owned = new TIntervalTimer(&owner);
  owned->SetEnabled(true);
  EXPECT_EQ(Pool().Count(), 1);
}

TEST_F(TimerPoolTest, ATickCountThatWrapsStillMeasuresTheElapsedTime) {
  // Unsigned subtraction carries over the wrap: 1 - 0xFFFFFFFF is 2 modulo 2^32.
  EXPECT_EQ(ElapsedTimeMS(0xFFFFFFFFu, 1), 2.0);
  EXPECT_EQ(ElapsedTimeMS(5, 5), 0.0);
  EXPECT_EQ(ElapsedTimeMS(5, 1005), 1000.0);
  // Starts 256 before the wrap, so the third step of 100 takes the clock to 44. Firing is due 1100
  // after the start, at 844, which is also what the unsigned sum in the expectation gives.
  Now = 0xFFFFFF00u;
  Counted<TOneShotTimer> t(&Now, 1000);
  t.Timer->SetEnabled(true);
  Advance(1000);
  EXPECT_TRUE(t.FiredAt.empty());
  Advance(100);
  EXPECT_EQ(t.FiredAt, (std::vector<uint32_t>{0xFFFFFF00u + 1100}));
}

TEST_F(TimerPoolTest, ATriggerWithAnotherHandleRaises) {
  TIntervalTimer t;
  t.SetEnabled(true);
  try {
    // The handle is compared with the component's own, so a wrong one raises even though no pool
    // timer is passed.
    t.TimerPoolTrigger(nullptr, t.Handle() + 1);
    FAIL() << "no exception";
  } catch (const ETimerError& e) {
    EXPECT_EQ(e.Message(), "Timer pool handles do not match");
  }
}

TEST_F(TimerPoolTest, AnExceptionInAHandlerIsLoggedAndThePoolGoesOn) {
  QStringList log;
  SetDebugLogHook([&log](const QString& Msg) { log << Msg; });
  Counted<TIntervalTimer> bad(&Now, 100), good(&Now, 100);
  bad.Timer->OnTimer = [](TTimerPoolComponent*) { throw EConvertError(QStringLiteral("bad value")); };
  auto* oneShot = new TOneShotTimer();
  oneShot->SetInterval(100);
  oneShot->OnTimer = [](TTimerPoolComponent*) { throw std::runtime_error("boom"); };
  std::unique_ptr<TOneShotTimer> keep(oneShot);
  bad.Timer->SetEnabled(true);
  good.Timer->SetEnabled(true);
  oneShot->SetEnabled(true);
  // An interval of 100 fires at 200, 400 and 600, which gives three calls for each interval timer.
  // The good one has a lower handle than the bad one and is reached after the exception in each of
  // those ticks.
  EXPECT_NO_THROW(Advance(600));
  EXPECT_EQ(good.FiredAt.size(), 3u);
  ASSERT_FALSE(log.isEmpty());
  // The bad timer was enabled first, so its message comes ahead of the one-shot's.
  EXPECT_EQ(log.first(), "Exception EConvertError: bad value");
  EXPECT_EQ(log.count("Exception EConvertError: bad value"), 3);
  // The one-shot that raised is terminated all the same.
  EXPECT_EQ(log.count("Exception std::exception: boom"), 1);
  EXPECT_EQ(Pool().FindTimer(oneShot->Handle()), nullptr);
}

TEST_F(TimerPoolTest, ANestedTickDoesNothing) {
  QStringList events;
  TIntervalTimer outer;
  TOneShotTimer shot;
  outer.SetInterval(100);
  shot.SetInterval(100);
  outer.OnTimer = [&](TTimerPoolComponent*) {
    events << "outer begins";
    // The shot is due in this same tick; if the nested call walked the pool, "shot" would appear
    // between the two outer events.
    Pool().Tick();  // as a nested event loop would
    events << "outer ends";
  };
  shot.OnTimer = [&](TTimerPoolComponent*) { events << "shot"; };
  outer.SetEnabled(true);  // the higher handle: fires first
  shot.SetEnabled(true);
  Advance(200);
  EXPECT_EQ(events, (QStringList{"outer begins", "outer ends", "shot"}));
}

TEST_F(TimerPoolTest, TheQtTimerDrivesThePool) {
  Counted<TOneShotTimer> t(&Now, 50);
  t.Timer->SetEnabled(true);
  Now += 1000;  // due at the pool's next tick
  // Tick is not called here: the event loop has to run the pool's own timer. The deadline ends the
  // wait after 30 seconds if it never does.
  QDeadlineTimer deadline(30000);
  while (t.FiredAt.empty() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(t.FiredAt.size(), 1u);
}

TEST_F(TimerPoolTest, AfterShutdownNothingTriggersAndComponentsGoQuietly) {
  int fired = 0;
  // Built by hand and not added to the pool, so Trigger can be called directly in both states.
  TPoolTimer standalone(1, 0, [&](TPoolTimer*, int) { ++fired; }, nullptr);
  auto component = std::make_unique<TIntervalTimer>();
  component->SetEnabled(true);
  FinalizeTimers();
  EXPECT_EQ(TimerPool(), nullptr);
  standalone.Trigger();
  EXPECT_EQ(fired, 0);
  component.reset();  // no pool to remove from: nothing happens
  // With a pool present again, the same timer object calls its handler.
  InitializeTimers();
  standalone.Trigger();
  EXPECT_EQ(fired, 1);
}
