// An optional log destination for failed assertions, unhandled exceptions and the direct
// messages of a few units, with two targets that the debug key switches on:
//   "CSUseLogViewer"  the live viewer: the Qt logging category "kyx.codesite" at warning
//                     level (shown on standard error unless the logging rules hide it);
//   "CSUseLogFile"    a log file "KyxLog_<yyyyMMddhhmmsszzz>.csl" in the folder
//                     "My CodeSite Files/Logs" of the user's Documents folder: UTF-8 text,
//                     one entry per line (time, kind, text).
// Both are read as registry booleans (integer values, non-zero meaning on). Ordinary
// OutputDebugStr messages do not go here.
#pragma once

#include <QString>
#include <QStringView>
#include <exception>
#include <memory>

namespace kyx {

// Where the logger writes.
struct TCodeSiteDestination {
  bool ViewerActive = false;
  bool LogFileActive = false;
  QString LogFilePath;  // folder, with a trailing delimiter
  QString LogFileName;  // file name within it

  bool AnyActive() const { return ViewerActive || LogFileActive; }
  QString LogFileFullName() const { return LogFilePath + LogFileName; }
};

// The logger. Sending never raises, from any thread; a disabled logger or one without a
// destination sends nothing.
class TCodeSiteLogger {
public:
  bool Enabled() const;
  void SetEnabled(bool Value);
  // Not owned; nullptr detaches.
  TCodeSiteDestination* Destination() const;
  void SetDestination(TCodeSiteDestination* Value);

  void SendMsg(const QString& Msg) noexcept;
  void SendError(const QString& Msg) noexcept;
  // An exception as an error: a failed assertion with its assertion text, any other
  // exception as "<class>: <message>".
  void SendException(const std::exception& E) noexcept;

private:
  void Send(const QString& Kind, const QString& Msg) noexcept;

  bool FEnabled = false;
  TCodeSiteDestination* FDestination = nullptr;
};

// The names of the two switches under the debug key.
inline constexpr QStringView CSUseLogViewerValue = u"CSUseLogViewer";
inline constexpr QStringView CSUseLogFileValue = u"CSUseLogFile";
// Reads both switches of the debug key: each is off when the key or the value is missing or
// the value is not a number.
void ReadCodeSiteSwitches(bool& LogToViewer, bool& LogToFile);

// The one logger of the process.
TCodeSiteLogger& CodeSite();

// Unit start-up: a destination with both targets off and the log file named after the
// current local time; when the debug key exists, its two switches (where present) turn the
// targets on. The destination goes to the logger, which stays disabled.
void InitCodeSiteLogging();
// Called once by the add-in's start-up. Nothing happens unless a target is on; otherwise the
// logger is enabled and becomes the application's handler of unhandled exceptions
// (SetApplicationExceptionHandler): it logs each exception, then hands it to the handler it
// replaced.
void EnableCodeSite();
// Unit shutdown: the replaced exception handler comes back, the logger is disabled and the
// destination is freed and detached.
void FinalizeCodeSiteLogging();
// The destination of InitCodeSiteLogging, nullptr before it and after shutdown.
TCodeSiteDestination* CodeSiteDestination();

// Sends the standard assertion text "<message> (<file>, line <n>)" ("Assertion failed" for
// an empty message) to the logger as an error.
void CodeSiteAssert(const QString& Message, const QString& FileName, int LineNumber, const void* ErrorAddr);
// The assertion hook (SetAssertErrorProc) that EnableCodeSite installs: CodeSiteAssert.
void LogFailedAssertion(const QString& Message, const QString& FileName, int LineNumber);

}  // namespace kyx
