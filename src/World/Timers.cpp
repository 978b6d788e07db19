/*
 * Registers callbacks with a shared pool and runs them from one Qt timer's timeout. A component's
 * Reregister hands the pool a lambda, and Tick walks the collection, where FireOnExpire checks the
 * elapsed time and Trigger calls that lambda, which reaches OnTimer through TimerPoolTrigger.
 * Removal has two phases: timers are only marked terminated, and a later step of Tick deletes
 * them, so a handler can remove its own timer while it runs. FFinalized is shared by the pool
 * accessor and both trigger paths, and cuts them off at shutdown.
 */
#include "World/Timers.h"

#include "World/AppExceptions.h"

#include <QTimer>
#include <chrono>

namespace kyx {

namespace {

const QString STimerHandlesDoNotMatch = QStringLiteral("Timer pool handles do not match");

TTickCountSource& TickCountSource() {
  static TTickCountSource source;
  return source;
}

uint32_t SystemTickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; ElapsedTimeMS allows
  // for that.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::unique_ptr<TTimerPool>& PoolInstance() {
  static std::unique_ptr<TTimerPool> pool;
  return pool;
}

// Set at shutdown before the pool is freed: no trigger runs from then on.
bool FFinalized = false;

}  // namespace

uint32_t AccurateTimeMS() {
  const TTickCountSource& source = TickCountSource();
  return source ? source() : SystemTickCount();
}

// Start 4294967290 and Stop 10 give 10 + 4294967296 - 4294967290 = 16. The sum is done in double
// because it does not fit in 32 bits. A span of a full wrap or more comes out too short, since
// only one wrap can be seen.
double ElapsedTimeMS(uint32_t Start, uint32_t Stop) {
  if (Stop >= Start) return static_cast<double>(Stop - Start);
  return static_cast<double>(Stop) + 4294967296.0 - static_cast<double>(Start);
}

void SetTickCountSource(TTickCountSource Source) { TickCountSource() = std::move(Source); }

// --- pool timers --------------------------------------------------------------------

TPoolTimer::TPoolTimer(int AHandle, int AIntervalMS, TPoolTimerTrigger AOnTrigger, const void* AOwner)
    : FHandle(AHandle), FIntervalMS(AIntervalMS), FOnTrigger(std::move(AOnTrigger)), FOwner(AOwner) {}

void TPoolTimer::FireOnExpire() {}

void TPoolTimer::Start() {
  if (!FStarted) Restart();
}

void TPoolTimer::Restart() {
  if (FTerminated) return;
  FStartTimeMS = AccurateTimeMS();
  FStarted = true;
}

// The comparison is strict: with an interval of 1000, a tick at exactly 1000 ms does not fire, and
// the one at 1100 does.
bool TPoolTimer::Expired() const {
  return FStarted && ElapsedTimeMS(FStartTimeMS, AccurateTimeMS()) > static_cast<double>(FIntervalMS);
}

void TPoolTimer::Trigger() {
  if (FFinalized || !FOnTrigger) return;
  const TPoolTimerTrigger handler = FOnTrigger;  // the handler may outlive a change
  handler(this, FHandle);
}

void TIntervalPoolTimer::FireOnExpire() {
  if (!Expired()) return;
  // Restarting comes before the handler, so a Stop made by the handler lasts, and a handler that
  // raises does not leave the timer due again at the next tick.
  Restart();
  Trigger();
}

void TOneShotPoolTimer::FireOnExpire() {
  if (!Expired()) return;
  Stop();
  // The destructor runs on normal return and on an exception alike, so the timer is marked for
  // deletion either way.
  struct TTerminateAfter {
    TPoolTimer& Timer;
    ~TTerminateAfter() { Timer.Terminate(); }
  } terminate{*this};
  Trigger();
}

// NewHandle and FindTimer both rely on the sorted order set here.
TPoolTimerCollection::TPoolTimerCollection() {
  SetOwnesItems(true);
  SetDuplicates(dupError);
  SetCanSort(true);
  SetSorted(true);
}

int TPoolTimerCollection::Compare(void* Key1, void* Key2) const {
  const int h1 = static_cast<const TPoolTimer*>(Key1)->Handle();
  const int h2 = static_cast<const TPoolTimer*>(Key2)->Handle();
  return h1 < h2 ? -1 : (h1 > h2 ? 1 : 0);
}

// --- the pool -----------------------------------------------------------------------

TTimerPool::TTimerPool()
    : FPoolTimers(std::make_unique<TPoolTimerCollection>()),
      FPoolTimerKey(std::make_unique<TPoolTimer>(0, 0, TPoolTimerTrigger(), nullptr)) {}

TTimerPool::~TTimerPool() {
  // The Qt timer goes first, so no timeout can start a Tick on a collection being freed.
  if (FTimer) FTimer->stop();
  FTimer.reset();
  FPoolTimers.reset();
}

bool TTimerPool::Started() const { return FTimer && FTimer->isActive(); }

// Handles count down from 9999 to 0, then go up from the highest: with 0 and 9999 in use the next
// is 10000. They are never negative, which leaves -1 free to mean "not registered" in the
// components.
int TTimerPool::NewHandle() const {
  const int count = FPoolTimers->Count();
  if (count == 0) return 9999;
  // The collection is sorted by handle: its ends are the lowest and the highest.
  const int lowest = std::min(32000, FPoolTimers->Timers(0)->Handle());
  const int highest = std::max(0, FPoolTimers->Timers(count - 1)->Handle());
  return lowest <= 0 ? highest + 1 : lowest - 1;
}

int TTimerPool::AddTimer(std::unique_ptr<TPoolTimer> Timer) {
  // Created on first registration; it then keeps ticking even with no timers left, until the pool
  // is destroyed.
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(static_cast<int>(FPrecision));
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { Tick(); });
    FTimer->start();
  }
  TPoolTimer* timer = Timer.get();
  FPoolTimers->Add(timer);
  Timer.release();  // the collection owns it now
  FLastHandle = timer->Handle();
  timer->Start();
  return FLastHandle;
}

int TTimerPool::Add(int Interval, TPoolTimerTrigger TriggerProc, const void* Owner) {
  return AddTimer(std::make_unique<TIntervalPoolTimer>(NewHandle(), Interval, std::move(TriggerProc), Owner));
}

int TTimerPool::AddOneTime(int Interval, TPoolTimerTrigger TriggerProc, const void* Owner) {
  return AddTimer(std::make_unique<TOneShotPoolTimer>(NewHandle(), Interval, std::move(TriggerProc), Owner));
}

TPoolTimer* TTimerPool::FindTimer(int Handle) const {
  // The key is a scratch timer that is never added to the collection; only its handle matters to
  // Compare.
  FPoolTimerKey->FHandle = Handle;
  int index;
  return FPoolTimers->Find(FPoolTimerKey.get(), index) ? FPoolTimers->Timers(index) : nullptr;
}

void TTimerPool::Remove(const void* Owner, int Handle) {
  TPoolTimer* timer = FindTimer(Handle);
  // The owner check matters because handles are reused. If one-shot 9998 fired and was deleted
  // while 9999 remains, the next registration gets 9998 again, and the first component still holds
  // that number.
  if (!timer || !timer->IsAllocatedBy(Owner)) return;
  timer->Stop();
  timer->Terminate();
}

void TTimerPool::RemoveAll() {
  for (int i = 0; i < FPoolTimers->Count(); ++i) {
    FPoolTimers->Timers(i)->Stop();
    FPoolTimers->Timers(i)->Terminate();
  }
}

void TTimerPool::Tick() {
  // A nested tick could delete a terminated timer whose FireOnExpire is still on the stack.
  if (FInTick) return;
  struct TTickScope {
    bool& InTick;
    explicit TTickScope(bool& AInTick) : InTick(AInTick) { InTick = true; }
    ~TTickScope() { InTick = false; }
  } scope(FInTick);

  int i = FPoolTimers->Count() - 1;
  while (i >= 0) {
    TPoolTimer* timer = FPoolTimers->Timers(i);
    if (timer->Terminated()) {
      FPoolTimers->Delete(i);
    } else {
      try {
        timer->FireOnExpire();
      } catch (...) {
        // Never across the event loop: the application's handler reports it, the walk goes on.
        HandleCurrentException();
      }
    }
    // A timer that fired is not due again, so starting over from the (new) last index when
    // the collection shrank never fires anything twice.
    i = std::min(i - 1, FPoolTimers->Count() - 1);
  }
}

void InitializeTimers() {
  FFinalized = false;
  if (!PoolInstance()) PoolInstance() = std::make_unique<TTimerPool>();
}

void FinalizeTimers() {
  // Set before the reset, so a component destroyed from here on gets nullptr from TimerPool()
  // instead of creating a new pool.
  FFinalized = true;
  PoolInstance().reset();
}

TTimerPool* TimerPool() {
  if (FFinalized) return nullptr;
  if (!PoolInstance()) PoolInstance() = std::make_unique<TTimerPool>();
  return PoolInstance().get();
}

// --- components ---------------------------------------------------------------------

TTimerPoolComponent::TTimerPoolComponent(QObject* AOwner) : QObject(AOwner) {}

// The registered lambda holds this component's address, so the registration must be terminated
// before the component is gone.
TTimerPoolComponent::~TTimerPoolComponent() {
  if (FHandle == -1) return;
  if (TTimerPool* pool = TimerPool()) pool->Remove(this, FHandle);
}

void TTimerPoolComponent::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateTimer();
}

// While enabled, this replaces the registration, so the countdown starts over; a one-shot that has
// fired but is still enabled is armed again.
void TTimerPoolComponent::SetInterval(int Value) {
  FInterval = Value;
  UpdateTimer();
}

void TTimerPoolComponent::TimerPoolTrigger(TPoolTimer* /*Sender*/, int AHandle) {
  if (AHandle != FHandle) throw ETimerError(STimerHandlesDoNotMatch);
  if (FFinalized || !OnTimer) return;
  const auto handler = OnTimer;  // the handler may replace OnTimer or free this component
  handler(this);
}

void TTimerPoolComponent::Reregister(int (TTimerPool::*Register)(int, TPoolTimerTrigger, const void*)) {
  TTimerPool* pool = TimerPool();
  if (FHandle != -1 && pool) pool->Remove(this, FHandle);
  // Cleared first, so the handle stays -1 when the component is disabled or there is no pool. The
  // old timer remains in the collection until a tick deletes it, so the new one gets a different
  // handle.
  FHandle = -1;
  if (FEnabled && pool)
    FHandle = (pool->*Register)(
        FInterval, [this](TPoolTimer* Sender, int AHandle) { TimerPoolTrigger(Sender, AHandle); }, this);
}

void TIntervalTimer::UpdateTimer() { Reregister(&TTimerPool::Add); }

TOneShotTimer::TOneShotTimer(QObject* AOwner) : TTimerPoolComponent(AOwner) {}

void TOneShotTimer::SetEnabled(bool Value) {
  if (!Value) {
    FEnabled = false;
    UpdateTimer();
  } else if (!FEnabled || FRetriggerable) {
    FEnabled = true;
    UpdateTimer();
  }
}

void TOneShotTimer::UpdateTimer() { Reregister(&TTimerPool::AddOneTime); }

}  // namespace kyx
