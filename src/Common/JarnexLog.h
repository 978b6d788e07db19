// The debug options of the product, the log hook that copies debug messages into the log
// file, and the category bits of the product's areas.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace kyx {

// Category bits of DebugLogCategories.
inline constexpr uint32_t ExplorerFormTrace = 1;
inline constexpr uint32_t JarnexFormTrace = 2;
inline constexpr uint32_t ExpertTrace = 4;
inline constexpr uint32_t JarnexDMTrace = 8;
inline constexpr uint32_t MeasuringTrace = 16;
inline constexpr uint32_t ModuleCacheTrace = 32;
inline constexpr uint32_t KeyBindingsTrace = 64;
inline constexpr uint32_t OTANotifierTrace = 128;
inline constexpr uint32_t OTAProjectTrackerTrace = 256;
inline constexpr uint32_t ModuleExplorerTrace = 512;

// Switches for the log file and some background machinery, read once from the registry key
// "<product key>\Debug" (one string value per property; nothing in the system writes them).
class TDebugOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool BkGndParsing READ BkGndParsing WRITE SetBkGndParsing)
  Q_PROPERTY(bool CreateThread READ CreateThread WRITE SetCreateThread)
  Q_PROPERTY(QString LogFileName READ LogFileName WRITE SetLogFileName)
  Q_PROPERTY(bool WriteToLog READ WriteToLog WRITE SetWriteToLog)
  Q_PROPERTY(bool AppEvents READ AppEvents WRITE SetAppEvents)
  Q_PROPERTY(bool FileSyncCheck READ FileSyncCheck WRITE SetFileSyncCheck)
  Q_PROPERTY(bool CheckTimeStamps READ CheckTimeStamps WRITE SetCheckTimeStamps)

public:
  // The defaults: everything on except WriteToLog; the log file "jarnexlog.txt" in the
  // user's Documents folder.
  TDebugOptions();
  ~TDebugOptions() override;

  // Loads the properties from the debug key when it exists (read only).
  void LoadSettings();
  // The debug key below HKEY_CURRENT_USER.
  static QString RegKeyName();
  // Appends Msg as a line to the log file when WriteToLog is on and a file is named.
  // Raises EFileStreamError when the file cannot be written.
  void WriteToLogFile(const QString& Msg);

  // The module cache parses modules not yet parsed in the background.
  bool BkGndParsing() const { return FBkGndParsing; }
  void SetBkGndParsing(bool Value) { FBkGndParsing = Value; }
  // The module cache creates its background refresh thread.
  bool CreateThread() const { return FCreateThread; }
  void SetCreateThread(bool Value) { FCreateThread = Value; }
  const QString& LogFileName() const { return FLogFileName; }
  void SetLogFileName(const QString& Value) { FLogFileName = Value; }
  bool WriteToLog() const { return FWriteToLog; }
  void SetWriteToLog(bool Value) { FWriteToLog = Value; }
  // The module cache hooks the application's events.
  bool AppEvents() const { return FAppEvents; }
  void SetAppEvents(bool Value) { FAppEvents = Value; }
  // The file module cache's timer checks files on disk for changes.
  bool FileSyncCheck() const { return FFileSyncCheck; }
  void SetFileSyncCheck(bool Value) { FFileSyncCheck = Value; }
  // The file module cache compares the time stamps of parsed files.
  bool CheckTimeStamps() const { return FCheckTimeStamps; }
  void SetCheckTimeStamps(bool Value) { FCheckTimeStamps = Value; }

private:
  bool FBkGndParsing = true;
  bool FCreateThread = true;
  QString FLogFileName;
  bool FWriteToLog = false;
  bool FAppEvents = true;
  bool FFileSyncCheck = true;
  bool FCheckTimeStamps = true;
};

// The options, created (defaults, then LoadSettings) on first use from any thread; the
// same object until FinalizeJarnexLog.
TDebugOptions& DebugOptions();

// Start-up: installs the log hook that hands every debug message to
// DebugOptions().WriteToLogFile. Shutdown: restores the hook that does nothing and frees the
// options.
void InitializeJarnexLog();
void FinalizeJarnexLog();

}  // namespace kyx
