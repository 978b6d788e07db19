/*
 * Gives exceptions that nothing else caught one place to end. HandleCurrentException turns the
 * exception being handled into a std::exception and passes it to ApplicationHandleException, which
 * calls the installed handler or, when none is set, DefaultHandleException. TStepFailures collects
 * failures first and sends them down the same path later. The entry points are noexcept, so they
 * catch what reporting itself raises.
 */
#include "World/AppExceptions.h"

#include "Platform/Rtl/SharedProcs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

namespace kyx {

namespace {

TSharedProc<TExceptionEvent>& CurrentHandler() {
  static TSharedProc<TExceptionEvent> handler;
  return handler;
}

}  // namespace

QString ExceptionClassName(const std::exception& E) {
  if (const auto* e = dynamic_cast<const Exception*>(&E)) return QString::fromLatin1(e->ClassName());
  return QStringLiteral("std::exception");
}

// The text of a foreign std::exception is taken as UTF-8.
QString ExceptionMessage(const std::exception& E) {
  if (const auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
  return QString::fromUtf8(E.what());
}

TExceptionEvent SetApplicationExceptionHandler(TExceptionEvent Handler) {
  return CurrentHandler().Set(std::move(Handler));
}

void DefaultHandleException(const std::exception& E) noexcept {
  // Tested before anything else, so an abort is neither logged nor shown.
  if (dynamic_cast<const EAbort*>(&E)) return;
  try {
    const QString message = ExceptionMessage(E);
    OutputDebugStr(QStringLiteral("Exception %1: %2").arg(ExceptionClassName(E), message), 0);
    TMessageDlg::Error(nullptr, message);
  } catch (...) {
    OutputDebugStr(QStringLiteral("The report of an exception failed"), 0);
  }
}

void ApplicationHandleException(const std::exception& E) noexcept {
  try {
    // A local copy is called, so a handler that installs another one does not replace the function
    // it is running in.
    const TExceptionEvent handler = CurrentHandler().Get();
    if (handler)
      handler(E);
    else
      DefaultHandleException(E);
  } catch (const std::exception& failure) {
    OutputDebugStr(QStringLiteral("The exception handler raised %1: %2")
                       .arg(ExceptionClassName(failure), ExceptionMessage(failure)),
                   0);
  } catch (...) {
    OutputDebugStr(QStringLiteral("The exception handler raised an unknown exception"), 0);
  }
}

void HandleCurrentException() noexcept {
  try {
    // Rethrows to recover the type. Outside a catch block there is nothing to rethrow and the
    // program would terminate.
    throw;
  } catch (const std::exception& e) {
    ApplicationHandleException(e);
  } catch (...) {
    try {
      ApplicationHandleException(Exception(QStringLiteral("Unknown exception")));
    } catch (...) {
      // This is the last handler: nothing may leave it and there is nowhere else to report.
    }
  }
}

void TStepFailures::NoteCurrentException() noexcept {
  try {
    QString message;
    try {
      throw;
    } catch (const std::exception& E) {
      message = ExceptionMessage(E);
    } catch (...) {
      message = QStringLiteral("Unknown exception");
    }
    // Only the text is compared, so two failures of different classes with the same message count
    // as one.
    for (const auto& [noted, failure] : FFailures)
      if (noted == message) return;
    // The inner catch has ended here, so current_exception is again the caller's exception.
    FFailures.emplace_back(message, std::current_exception());
  } catch (...) {
    HandleCurrentException();  // no room to note it: reported at once
  }
}

void TStepFailures::Report() noexcept {
  std::vector<std::pair<QString, std::exception_ptr>> failures;
  // Emptied before reporting, so the destructor's call does not repeat what was reported, and a
  // failure noted meanwhile goes into a fresh list.
  failures.swap(FFailures);
  for (const auto& failure : failures) {
    try {
      // Makes the stored exception the current one, as HandleCurrentException requires.
      std::rethrow_exception(failure.second);
    } catch (...) {
      HandleCurrentException();
    }
  }
}

QString CurrentExceptionText() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& E) {
      return ExceptionClassName(E) + QStringLiteral(": ") + ExceptionMessage(E);
    } catch (...) {
      return QStringLiteral("Unknown exception");
    }
  } catch (...) {
    // Building the text failed (memory exhausted): the empty text, which needs no memory.
    return QString();
  }
}
void InitializeAppExceptions() { SetHandleExceptionHook(&HandleCurrentException); }

void FinalizeAppExceptions() { SetHandleExceptionHook(nullptr); }

}  // namespace kyx
