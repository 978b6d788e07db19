#include "Common/CodeSiteInit.h"

#include "Common/JarnexLog.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/LogStrms.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <mutex>

namespace kyx {

Q_LOGGING_CATEGORY(lcCodeSite, "kyx.codesite", QtWarningMsg)

namespace {

const QString SAssertionFailed = QStringLiteral("Assertion failed");
const QString SAssertError = QStringLiteral("%s (%s, line %d)");

// Guards the logger's state and the unit's globals.
std::mutex& CodeSiteLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TCodeSiteDestination>& DestinationInstance() {
  static std::unique_ptr<TCodeSiteDestination> instance;
  return instance;
}

// The exception handler that EnableCodeSite replaced, and whether it did.
struct TInstalledHandler {
  bool Installed = false;
  TExceptionEvent Previous;
};
TInstalledHandler& InstalledHandler() {
  static TInstalledHandler installed;
  return installed;
}

QString OneLine(const QString& Text) {
  QString s = Text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}

// Reads a registry boolean; false when missing or of another type.
bool ReadSwitch(TRegistry& Reg, const QString& Name) {
  try {
    return Reg.ValueExists(Name) && Reg.ReadBool(Name);
  } catch (const ERegistryException&) {
    return false;
  }
}

}  // namespace

void ReadCodeSiteSwitches(bool& LogToViewer, bool& LogToFile) {
  LogToViewer = false;
  LogToFile = false;
  try {
    TRegistry reg;
    if (reg.OpenKeyReadOnly(TDebugOptions::RegKeyName())) {
      LogToViewer = ReadSwitch(reg, CSUseLogViewerValue.toString());
      LogToFile = ReadSwitch(reg, CSUseLogFileValue.toString());
    }
  } catch (const ERegistryException&) {
    // An unreadable registry leaves both switches off.
  }
}

// --- the logger ---------------------------------------------------------------------

bool TCodeSiteLogger::Enabled() const {
  std::lock_guard<std::mutex> guard(CodeSiteLock());
  return FEnabled;
}

void TCodeSiteLogger::SetEnabled(bool Value) {
  std::lock_guard<std::mutex> guard(CodeSiteLock());
  FEnabled = Value;
}

TCodeSiteDestination* TCodeSiteLogger::Destination() const {
  std::lock_guard<std::mutex> guard(CodeSiteLock());
  return FDestination;
}

void TCodeSiteLogger::SetDestination(TCodeSiteDestination* Value) {
  std::lock_guard<std::mutex> guard(CodeSiteLock());
  FDestination = Value;
}

void TCodeSiteLogger::SendMsg(const QString& Msg) noexcept { Send(QStringLiteral("Message"), Msg); }

void TCodeSiteLogger::SendError(const QString& Msg) noexcept { Send(QStringLiteral("Error"), Msg); }

void TCodeSiteLogger::SendException(const std::exception& E) noexcept {
  try {
    if (const auto* a = dynamic_cast<const EAssertionFailed*>(&E)) {
      // With the assertion hook installed, the failure was logged when it was raised.
      if (AssertErrorProc() != LogFailedAssertion) CodeSiteAssert(a->AssertMessage(), a->File(), a->Line(), nullptr);
      return;
    }
    SendError(ExceptionClassName(E) + QStringLiteral(": ") + ExceptionMessage(E));
  } catch (...) {
    // A log destination: nothing may leave it and there is nowhere else to report.
  }
}

void TCodeSiteLogger::Send(const QString& Kind, const QString& Msg) noexcept {
  try {
    // The whole entry under the lock: entries of two threads never mix, and the destination
    // cannot be freed while it is written to.
    std::lock_guard<std::mutex> guard(CodeSiteLock());
    if (!FEnabled || !FDestination) return;
    const QString text = OneLine(Msg);
    if (FDestination->ViewerActive) qCWarning(lcCodeSite).noquote() << Kind << text;
    if (FDestination->LogFileActive) {
      QDir().mkpath(FDestination->LogFilePath);
      LogLineInFile(FDestination->LogFileFullName(),
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u' ' + Kind +
                        u' ' + text);
    }
  } catch (...) {
    // A log destination that fails loses the entry; the caller goes on.
  }
}

TCodeSiteLogger& CodeSite() {
  static TCodeSiteLogger logger;
  return logger;
}

// --- the unit -----------------------------------------------------------------------

void InitCodeSiteLogging() {
  auto destination = std::make_unique<TCodeSiteDestination>();
  destination->LogFilePath = IncludeTrailingPathDelimiter(GetShellFolderPath(CSIDL_PERSONAL)) +
                             QStringLiteral("My CodeSite Files/Logs/");
  destination->LogFileName = QStringLiteral("KyxLog_") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                             QStringLiteral(".csl");
  ReadCodeSiteSwitches(destination->ViewerActive, destination->LogFileActive);
  CodeSite().SetEnabled(false);
  CodeSite().SetDestination(destination.get());
  DestinationInstance() = std::move(destination);
}

void EnableCodeSite() {
  const TCodeSiteDestination* destination = DestinationInstance().get();
  if (!destination || !destination->AnyActive() || InstalledHandler().Installed) return;
  CodeSite().SetEnabled(true);
  // The previous handler is held here and in the new one: the new one passes exceptions on.
  auto previous = std::make_shared<TExceptionEvent>();
  *previous = SetApplicationExceptionHandler([previous](const std::exception& E) {
    CodeSite().SendException(E);
    if (*previous)
      (*previous)(E);
    else
      DefaultHandleException(E);
  });
  InstalledHandler().Installed = true;
  InstalledHandler().Previous = *previous;
  // Failed assertions are logged where they are raised, also those caught further down.
  SetAssertErrorProc(LogFailedAssertion);
}

void FinalizeCodeSiteLogging() {
  if (InstalledHandler().Installed) {
    if (AssertErrorProc() == LogFailedAssertion) SetAssertErrorProc(nullptr);
    SetApplicationExceptionHandler(InstalledHandler().Previous);
    InstalledHandler() = TInstalledHandler();
  }
  CodeSite().SetEnabled(false);
  CodeSite().SetDestination(nullptr);
  DestinationInstance().reset();
}

TCodeSiteDestination* CodeSiteDestination() { return DestinationInstance().get(); }

void LogFailedAssertion(const QString& Message, const QString& FileName, int LineNumber) {
  CodeSiteAssert(Message, FileName, LineNumber, nullptr);
}

void CodeSiteAssert(const QString& Message, const QString& FileName, int LineNumber, const void* /*ErrorAddr*/) {
  CodeSite().SendError(Format(SAssertError, {Message.isEmpty() ? SAssertionFailed : Message, FileName, LineNumber}));
}

}  // namespace kyx
