// The application's handler of exceptions that nothing else caught. Code that must not let
// an exception cross the event loop (timer events, queued calls, thread entries) catches it
// and hands it here.
//
// The default handling drops the silent abort (EAbort), logs every other exception with
// OutputDebugStr (category 0) as "Exception <class>: <message>" and reports its message to
// the user through the message bus (TErrorDialogMessage). A handler installed in its place
// (the log destination of CodeSiteInit does so) may pass exceptions on to the one before it.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace kyx {

using TExceptionEvent = std::function<void(const std::exception& E)>;

// Installs Handler in place of the current one (an empty function restores the default
// handling) and returns the one it replaces.
TExceptionEvent SetApplicationExceptionHandler(TExceptionEvent Handler);
// Hands E to the installed handler. Never raises: what the handler raises is logged.
void ApplicationHandleException(const std::exception& E) noexcept;
// Inside a catch block: hands the exception being handled on (an exception of another type
// as an Exception "Unknown exception").
void HandleCurrentException() noexcept;
// The default handling described above.
void DefaultHandleException(const std::exception& E) noexcept;

// Inside a catch block: "<class>: <message>" of the exception being handled, "Unknown
// exception" for one of another type. Never raises.
QString CurrentExceptionText() noexcept;
// Steps that each run on their own, as the parts of a save at shut-down: a step that fails does
// not stop the others, and each distinct failure (by its message) is reported once, when
// Report is called or the object goes. Nothing leaves it.
class TStepFailures {
 public:
  TStepFailures() = default;
  TStepFailures(const TStepFailures&) = delete;
  TStepFailures& operator=(const TStepFailures&) = delete;
  ~TStepFailures() { Report(); }

  template <typename F>
  void Run(F&& Step) noexcept {
    try {
      std::forward<F>(Step)();
    } catch (...) {
      NoteCurrentException();
    }
  }
  // Inside a catch block: notes the exception being handled.
  void NoteCurrentException() noexcept;
  // Hands each distinct failure noted to HandleCurrentException, in the order noted.
  void Report() noexcept;
  bool Empty() const noexcept { return FFailures.empty(); }

 private:
  std::vector<std::pair<QString, std::exception_ptr>> FFailures;
};

// --- the guard of slots, event overrides, timer ticks and queued calls -------------------
// No exception crosses the event loop: each body runs through the guard, which hands what it
// raises to ApplicationHandleException (EAbort stays silent, the rest is reported once).

// Runs Body now.
template <typename F>
void GuardedCall(F&& Body) noexcept {
  try {
    std::forward<F>(Body)();
  } catch (...) {
    HandleCurrentException();
  }
}

// Queues a guarded call of Body on Context's thread; dropped when Context is destroyed first.
template <typename F>
void QueueGuardedCall(QObject* Context, F&& Body) {
  QMetaObject::invokeMethod(
      Context, [body = std::forward<F>(Body)]() mutable { GuardedCall(body); }, Qt::QueuedConnection);
}

// A slot for connect(): calls Body with the signal's arguments through the guard. Takes only
// the arguments Body accepts, so Qt passes a signal's leading arguments as for any functor.
template <typename F>
class TGuardedSlot {
public:
  explicit TGuardedSlot(F Body) : FBody(std::move(Body)) {}
  template <typename... Args>
    requires std::invocable<F&, Args...>
  void operator()(Args&&... A) const {
    GuardedCall([&] { FBody(std::forward<Args>(A)...); });
  }

private:
  mutable F FBody;
};

template <typename F>
TGuardedSlot<F> GuardedSlot(F Body) {
  return TGuardedSlot<F>(std::move(Body));
}

// Start-up: makes the Platform stand-ins (an action's OnExecute run from a Qt signal) hand
// their exceptions to this handler. Shutdown takes the hook away again.
void InitializeAppExceptions();
void FinalizeAppExceptions();

// The class name of an exception for logs: Exception::ClassName, else "std::exception".
QString ExceptionClassName(const std::exception& E);
// Its message: Exception::Message, else what().
QString ExceptionMessage(const std::exception& E);

}  // namespace kyx
