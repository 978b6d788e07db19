#include "World/DebugLog.h"

#include "Platform/Rtl/NeverDestroyed.h"

#include <QLoggingCategory>
#include <mutex>

namespace kyx {

Q_LOGGING_CATEGORY(lcDebugOutput, "kyx.debugoutput", QtWarningMsg)

std::atomic<uint32_t> DebugLogCategories{0xFFFFFFFFu};
std::atomic<bool> BlockDebugOutput{false};

namespace {

// One message at a time, process-wide. Recursive, so that a hook may log or replace itself.
// Never destroyed, so that a message logged while the process ends still finds it.
std::recursive_mutex& OutputLock() { return NeverDestroyed<std::recursive_mutex>(); }

// The installed hook (the shut-down of the log hook's unit installs the empty one again).
TDebugLogHook& CurrentHook() { return NeverDestroyed<TDebugLogHook>(); }

// Whether a hook is installed; read without the lock by the formatting call, which skips the
// work of a message that nobody would receive.
std::atomic<bool> HookInstalled{false};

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
  HookInstalled.store(static_cast<bool>(CurrentHook()), std::memory_order_relaxed);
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
  if (BlockDebugOutput.load(std::memory_order_relaxed)) return true;
  if (Category != 0 && (Category & DebugLogCategories.load(std::memory_order_relaxed)) == 0) return true;
  // With no hook and the debugger output off the message goes nowhere: it is not made.
  if (!HookInstalled.load(std::memory_order_relaxed) && !lcDebugOutput().isDebugEnabled()) return true;
  QString text;
  try {
    text = Format(Msg, Args);
  } catch (...) {
    text = Msg.toString();
  }
  return OutputDebugStr(text, Category);
}

}  // namespace kyx
