#include "World/DebugLog.h"

#include <QLoggingCategory>
#include <atomic>
#include <mutex>

namespace kyx {

Q_LOGGING_CATEGORY(lcDebugOutput, "kyx.debugoutput", QtWarningMsg)

std::atomic<uint32_t> DebugLogCategories{0xFFFFFFFFu};
std::atomic<bool> BlockDebugOutput{false};

namespace {

// Made on first use and never freed at exit, so that a message logged while the process ends
// still finds them; FreeDebugLogState frees them for a module that is unloaded.
template <typename T>
T& LazyGlobal(std::atomic<T*>& Slot) {
  T* value = Slot.load(std::memory_order_acquire);
  if (value != nullptr) return *value;
  auto* made = new T();
  if (Slot.compare_exchange_strong(value, made, std::memory_order_acq_rel)) return *made;
  delete made;  // another thread made it first
  return *value;
}

std::atomic<std::recursive_mutex*> GOutputLock{nullptr};
std::atomic<TDebugLogHook*> GCurrentHook{nullptr};

// One message at a time, process-wide. Recursive, so that a hook may log or replace itself.
std::recursive_mutex& OutputLock() { return LazyGlobal(GOutputLock); }

TDebugLogHook& CurrentHook() { return LazyGlobal(GCurrentHook); }

// Set while this thread runs the hook: a message the hook logs goes to the debugger output
// only, so a failing hook cannot call itself without end.
thread_local bool InHook = false;

void DebuggerOutput(const QString& Msg) noexcept {
  try {
    qCDebug(lcDebugOutput).noquote() << Msg;
  } catch (...) {
    // The logger itself: nothing may leave it and there is nowhere else to report.
  }
}

}  // namespace

void SetDebugLogHook(TDebugLogHook Hook) {
  std::lock_guard<std::recursive_mutex> guard(OutputLock());
  CurrentHook() = std::move(Hook);
}

void FreeDebugLogState() {
  {
    std::lock_guard<std::recursive_mutex> guard(OutputLock());
    if (CurrentHook()) return;
  }
  delete GCurrentHook.exchange(nullptr, std::memory_order_acq_rel);
  delete GOutputLock.exchange(nullptr, std::memory_order_acq_rel);
}

bool OutputDebugStr(const QString& Msg, uint32_t Category) {
  if (BlockDebugOutput.load(std::memory_order_relaxed)) return true;
  if (Category != 0 && (Category & DebugLogCategories.load(std::memory_order_relaxed)) == 0) return true;
  try {
    std::lock_guard<std::recursive_mutex> guard(OutputLock());
    if (!InHook && CurrentHook()) {
      struct TInHookScope {
        TInHookScope() { InHook = true; }
        ~TInHookScope() { InHook = false; }
      } inHook;
      try {
        // A copy, so that a hook that replaces itself is not destroyed while it runs.
        const TDebugLogHook hook = CurrentHook();
        hook(Msg);
      } catch (const std::exception& e) {
        DebuggerOutput(QStringLiteral("Debug log hook failed: ") + QString::fromUtf8(e.what()));
      } catch (...) {
        DebuggerOutput(QStringLiteral("Debug log hook failed"));
      }
    }
    DebuggerOutput(Msg);
  } catch (...) {
    // Locking failed (resources exhausted): the message is lost, the caller goes on.
  }
  return true;
}

bool OutputDebugStrFmt(QStringView Msg, std::initializer_list<TVarRec> Args, uint32_t Category) {
  QString text;
  try {
    text = Format(Msg, Args);
  } catch (...) {
    text = Msg.toString();
  }
  return OutputDebugStr(text, Category);
}

}  // namespace kyx
