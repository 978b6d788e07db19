// One process-wide timer pool: a single Qt timer on the main thread ticks every 100 ms and
// fires the registered pool timers whose time has come; timer components register with it
// instead of owning a timer each.
//
// Everything runs on the main thread: registration, removal and firing. The pool has no lock.
#pragma once

#include "Platform/Rtl/SysUtils.h"
#include "World/Containr.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace kyx {

KYX_EXCEPTION_CLASS(ETimerError, Exception)

// Tick interval of the pool in milliseconds.
inline constexpr uint32_t DEFAULTPRECISION = 100;

// The millisecond tick count (32-bit, wrapping) of the current tick source.
uint32_t AccurateTimeMS();
// Stop - Start, across one wrap of the tick counter when Stop is below Start.
double ElapsedTimeMS(uint32_t Start, uint32_t Stop);

// Where AccurateTimeMS takes its ticks from; an empty function restores the system's
// monotonic clock. Tests install a clock of their own and drive TTimerPool::Tick by hand.
using TTickCountSource = std::function<uint32_t()>;
void SetTickCountSource(TTickCountSource Source);

class TPoolTimer;
// A pool timer's handler: the timer and its handle.
using TPoolTimerTrigger = std::function<void(TPoolTimer* Sender, int Handle)>;

// One registration with the pool.
class TPoolTimer : public TObject {
public:
  // Owner identifies who registered the timer (IsAllocatedBy); it is never dereferenced.
  TPoolTimer(int AHandle, int AIntervalMS, TPoolTimerTrigger AOnTrigger, const void* AOwner);

  // Fires the timer when it is due. Does nothing in the base.
  virtual void FireOnExpire();

  // Restarts only when not started.
  void Start();
  // Ignored once terminated: takes the current tick as start and marks started.
  void Restart();
  void Stop() { FStarted = false; }
  // Marks the timer for deletion at the next tick.
  void Terminate() { FTerminated = true; }
  // Started, and strictly more than the interval has passed since the start.
  bool Expired() const;
  // Calls the handler with this timer and its handle, unless the pool is shutting down or
  // there is no handler.
  void Trigger();
  bool IsAllocatedBy(const void* Owner) const { return FOwner == Owner; }

  int Handle() const { return FHandle; }
  int IntervalMS() const { return FIntervalMS; }
  bool Started() const { return FStarted; }
  uint32_t StartTimeMS() const { return FStartTimeMS; }
  bool Terminated() const { return FTerminated; }

private:
  friend class TTimerPool;  // sets the handle of its search key

  int FHandle;
  int FIntervalMS;
  TPoolTimerTrigger FOnTrigger;
  const void* FOwner;
  bool FStarted = false;
  uint32_t FStartTimeMS = 0;
  bool FTerminated = false;
};

// A repeating timer: when due it restarts (the next period counts from now) and triggers.
class TIntervalPoolTimer : public TPoolTimer {
public:
  using TPoolTimer::TPoolTimer;
  void FireOnExpire() override;
};

// A one-shot timer: when due it stops, triggers and terminates, also when the handler raises.
class TOneShotPoolTimer : public TPoolTimer {
public:
  using TPoolTimer::TPoolTimer;
  void FireOnExpire() override;
};

// The pool's timers, owned and kept sorted by handle.
class TPoolTimerCollection : public TKyxCollection {
public:
  TPoolTimerCollection();
  const char* ClassName() const override { return "TPoolTimerCollection"; }
  int Compare(void* Key1, void* Key2) const override;
  TPoolTimer* Timers(int Index) const { return static_cast<TPoolTimer*>(Items(Index)); }
};

class TTimerPool : public TObject {
public:
  TTimerPool();
  ~TTimerPool() override;

  // Register a repeating (Add) or one-shot (AddOneTime) timer with a new handle, started now.
  // The first registration starts the pool's Qt timer.
  int Add(int Interval, TPoolTimerTrigger TriggerProc, const void* Owner);
  int AddOneTime(int Interval, TPoolTimerTrigger TriggerProc, const void* Owner);
  // Stops and terminates the timer of that handle when Owner registered it; it is deleted
  // at the next tick. Unknown handles and other owners' timers are ignored.
  void Remove(const void* Owner, int Handle);
  // Stops and terminates every timer.
  void RemoveAll();

  // One tick: from the highest handle down, deletes terminated timers and fires the others
  // that are due. An exception raised by a handler goes to the application's handler
  // (ApplicationHandleException) and the walk goes on. A tick
  // that a handler starts (through a nested event loop) does nothing.
  void Tick();

  int Count() const { return FPoolTimers->Count(); }
  int LastHandle() const { return FLastHandle; }
  uint32_t Precision() const { return FPrecision; }
  // The Qt timer exists and runs.
  bool Started() const;
  // The timer of that handle, nullptr when there is none.
  TPoolTimer* FindTimer(int Handle) const;

private:
  int NewHandle() const;
  int AddTimer(std::unique_ptr<TPoolTimer> Timer);

  int FLastHandle = 0;
  std::unique_ptr<TPoolTimerCollection> FPoolTimers;
  uint32_t FPrecision = DEFAULTPRECISION;
  std::unique_ptr<QTimer> FTimer;
  std::unique_ptr<TPoolTimer> FPoolTimerKey;
  bool FInTick = false;
};

// Start-up and shutdown of the unit: the pool is created by InitializeTimers (or on first
// use) and freed by FinalizeTimers, which first stops every trigger. After FinalizeTimers,
// TimerPool() is nullptr until InitializeTimers runs again.
void InitializeTimers();
void FinalizeTimers();
TTimerPool* TimerPool();

// Base of the timer components: a registration with the pool that follows Enabled and
// Interval. The owner (a QObject parent) frees the component; destroying it removes its
// registration.
class TTimerPoolComponent : public QObject {
public:
  explicit TTimerPoolComponent(QObject* AOwner = nullptr);
  ~TTimerPoolComponent() override;

  int Handle() const { return FHandle; }
  TTimerPool* TimerPool() const { return kyx::TimerPool(); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  int Interval() const { return FInterval; }
  void SetInterval(int Value);

  // Raises ETimerError "Timer pool handles do not match" when AHandle is not this
  // component's handle; otherwise calls OnTimer unless the pool is shutting down.
  virtual void TimerPoolTrigger(TPoolTimer* Sender, int AHandle);

  std::function<void(TTimerPoolComponent* Sender)> OnTimer;

protected:
  // Replaces the registration: removes the current one and, when enabled, registers anew.
  virtual void UpdateTimer() = 0;
  // The common part of UpdateTimer; Register adds the new registration to the pool.
  void Reregister(int (TTimerPool::*Register)(int, TPoolTimerTrigger, const void*));

  bool FEnabled = false;
  int FHandle = -1;
  int FInterval = 1000;
};

// A repeating timer component.
class TIntervalTimer : public TTimerPoolComponent {
public:
  using TTimerPoolComponent::TTimerPoolComponent;

protected:
  void UpdateTimer() override;
};

// A one-shot timer component. It stays enabled after it fired; enabling it again re-arms it
// when it is retriggerable (and restarts a running countdown); a non-retriggerable one must
// be disabled first.
class TOneShotTimer : public TTimerPoolComponent {
public:
  explicit TOneShotTimer(QObject* AOwner = nullptr);

  void SetEnabled(bool Value) override;
  bool Retriggerable() const { return FRetriggerable; }
  void SetRetriggerable(bool Value) { FRetriggerable = Value; }

protected:
  void UpdateTimer() override;

private:
  bool FRetriggerable = true;
};

}  // namespace kyx
