#include "Common/JarnexLog.h"

#include "Common/RegUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/LogStrms.h"
#include "World/PropInfo.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace kyx {

namespace {

std::mutex& OptionsLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TDebugOptions>& OptionsInstance() {
  static std::unique_ptr<TDebugOptions> instance;
  return instance;
}

}  // namespace

TDebugOptions::TDebugOptions()
    : FLogFileName(IncludeTrailingPathDelimiter(GetShellFolderPath(CSIDL_PERSONAL)) +
                   QStringLiteral("jarnexlog.txt")) {}

TDebugOptions::~TDebugOptions() = default;

QString TDebugOptions::RegKeyName() { return KyxProductRegistryKey() + QStringLiteral("\\Debug"); }

void TDebugOptions::LoadSettings() {
  TRegistry reg;
  if (reg.OpenKeyReadOnly(RegKeyName())) LoadInstanceFromRegistry(this, reg);
}

void TDebugOptions::WriteToLogFile(const QString& Msg) {
  if (FWriteToLog && !FLogFileName.isEmpty()) LogLineInFile(FLogFileName, Msg);
}

TDebugOptions& DebugOptions() {
  {
    std::lock_guard<std::mutex> guard(OptionsLock());
    if (OptionsInstance()) return *OptionsInstance();
  }
  // Loaded outside the lock: loading may report and so log, and logging may ask for the
  // options. Of two threads that load at once, the first to finish wins.
  auto options = std::make_unique<TDebugOptions>();
  options->LoadSettings();
  // The first message may come from a worker thread; the options belong to the main thread,
  // which frees them.
  if (QCoreApplication* app = QCoreApplication::instance()) options->moveToThread(app->thread());
  std::lock_guard<std::mutex> guard(OptionsLock());
  if (!OptionsInstance()) OptionsInstance() = std::move(options);
  return *OptionsInstance();
}

void InitializeJarnexLog() {
  SetDebugLogHook([](const QString& Msg) { DebugOptions().WriteToLogFile(Msg); });
}

void FinalizeJarnexLog() {
  // Once the hook is replaced no thread is inside it, so the options can go.
  SetDebugLogHook({});
  std::lock_guard<std::mutex> guard(OptionsLock());
  OptionsInstance().reset();
}

}  // namespace kyx
