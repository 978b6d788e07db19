// The source indexer without its window: the scan options, the scan on a worker thread with its
// two passes, the scan status with the automatic start, and the queries over the index.
//
// Threads: a scan runs on one TSourceIndexerThread. The worker fills an index object of its
// own; the engine (main thread) takes it over at the thread's termination notification and
// never reads it before, so a query during a scan returns at once with nothing. Progress
// reaches the main thread as a coalesced queued notification (never a blocking call), so
// destroying the engine during a scan only interrupts and joins the worker.
#pragma once

#include "Engine/IdentifierSearchMatches.h"
#include "IDEExplorer/SourceIndexer/SourceIndex.h"
#include "Platform/Rtl/Classes.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "World/DataTyp.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kyx {

class TIntervalTimer;
struct TTextSpan;

enum TScanStatus : uint8_t { ssEmpty, ssAutoScanCountdown, ssScanning, ssAborting, ssAborted, ssReady };

// The options of a scan, published for the window's settings.
class TSourceIndexerScanOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "SourceIndexerEngine")
  Q_PROPERTY(bool AutoScan READ AutoScan WRITE SetAutoScan)
  Q_PROPERTY(bool AutoScanWithDebugger READ AutoScanWithDebugger WRITE SetAutoScanWithDebugger)
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(QString ExcludedPath READ ExcludedPath WRITE SetExcludedPath)
  Q_PROPERTY(QString FileType READ FileType WRITE SetFileType)
  Q_PROPERTY(kyx::TIndexerIDEPaths IDEPaths READ IDEPaths WRITE SetIDEPaths)
  Q_PROPERTY(bool IncludeSubDirs READ IncludeSubDirs WRITE SetIncludeSubDirs)
  Q_PROPERTY(kyx::TSourceLanguageKind LanguageMode READ LanguageMode WRITE SetLanguageMode)
  Q_PROPERTY(kyx::TIndexerProjectFiles ProjectFiles READ ProjectFiles WRITE SetProjectFiles)
  Q_PROPERTY(int ScanDelay READ ScanDelay WRITE SetScanDelay)
  Q_PROPERTY(QString SearchPath READ SearchPath WRITE SetSearchPath)

public:
  // The defaults; SearchPath is the program's own folder with a trailing delimiter.
  TSourceIndexerScanOptions();
  ~TSourceIndexerScanOptions() override;
  const char* ClassName() const override { return "TSourceIndexerScanOptions"; }
  // Copies another options object property by property.
  void Assign(const TPersistent* Source) override;

  bool AutoScan() const { return FAutoScan; }
  void SetAutoScan(bool Value) { FAutoScan = Value; }
  bool AutoScanWithDebugger() const { return FAutoScanWithDebugger; }
  void SetAutoScanWithDebugger(bool Value) { FAutoScanWithDebugger = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  const QString& ExcludedPath() const { return FExcludedPath; }
  void SetExcludedPath(const QString& Value) { FExcludedPath = Value; }
  const QString& FileType() const { return FFileType; }
  // Also derives the extensions: ";" and "," and blanks separate masks (double quotes group),
  // one leading "*" is removed, empty masks and ".*" are dropped.
  void SetFileType(const QString& Value);
  TIndexerIDEPaths IDEPaths() const { return FIDEPaths; }
  void SetIDEPaths(TIndexerIDEPaths Value) { FIDEPaths = Value; }
  bool IncludeSubDirs() const { return FIncludeSubDirs; }
  void SetIncludeSubDirs(bool Value) { FIncludeSubDirs = Value; }
  TSourceLanguageKind LanguageMode() const { return FLanguageMode; }
  void SetLanguageMode(TSourceLanguageKind Value) { FLanguageMode = Value; }
  TIndexerProjectFiles ProjectFiles() const { return FProjectFiles; }
  void SetProjectFiles(TIndexerProjectFiles Value) { FProjectFiles = Value; }
  int ScanDelay() const { return FScanDelay; }
  // Kept within 0 .. 1000 seconds.
  void SetScanDelay(int Value);
  const QString& SearchPath() const { return FSearchPath; }
  void SetSearchPath(const QString& Value) { FSearchPath = Value; }

  const QStringList& Extensions() const { return FExtensions; }
  bool HasExtensions() const { return !FExtensions.isEmpty(); }
  // Whether the file's extension (from its last dot, dot included) is one of the extensions,
  // compared ignoring case.
  bool IsFileScanned(const QString& FileName) const;

private:
  bool FAutoScan = false;
  bool FAutoScanWithDebugger = false;
  bool FCaseSensitive = false;
  QString FExcludedPath;
  QStringList FExtensions;
  QString FFileType;
  TIndexerIDEPaths FIDEPaths;
  bool FIncludeSubDirs = true;
  TSourceLanguageKind FLanguageMode = lanUndefined;
  TIndexerProjectFiles FProjectFiles = ipfNone;
  int FScanDelay = 10;
  QString FSearchPath;
};

// The worker of one scan: counts the files, then indexes them into an index of its own.
// Everything it is given is a copy; it reads the host's GetFileCode only.
class TSourceIndexerThread : public QThread {
  Q_OBJECT

public:
  // Progress: zero-based index of the file being indexed, files counted, its name.
  using TProgressEvent = std::function<void(int FileIndex, int FileCount, const QString& FileName)>;

  TSourceIndexerThread(const TSourceIndexerScanOptions& Options, std::shared_ptr<ISourceIndexerServices> Services,
                       const QStringList& DirList, const QStringList& IDEDirList, const QStringList& ProjectFiles,
                       const QStringList& ExcludedPaths);
  // Interrupts and joins the worker; an index it had not finished is dropped unfinished.
  ~TSourceIndexerThread() override;

  // Waits until the worker has ended; afterwards everything it wrote may be read, and the
  // thread may be destroyed.
  void Join();
  // Connects the worker's last step, after every other receiver of its finished signal: the
  // release of what Qt did on the worker up to then (the notifications of finished posted to
  // the other receivers included) to the thread that joins it (see World/ThreadOrder.h). Call
  // once, after the other connections to finished and before start.
  void ConnectJoinOrder();

  // Progress: the worker queues a call of Receiver's invokable "ProgressNotified" (no data
  // travels with it), which answers with DeliverProgress on the main thread; Handler then gets
  // the latest progress. Notifications not yet delivered are merged into one. Set before start.
  void SetProgressReceiver(QObject* Receiver, TProgressEvent Handler);
  void DeliverProgress();

  // After the thread has finished, to be taken by the main thread.
  std::unique_ptr<TSourceIndex> TakeIndex() { return std::move(FIndex); }
  const QStringList& ScanErrors() const { return FScanErrors; }
  // The message of a failure that ended the worker; empty when none.
  const QString& FatalError() const { return FFatalError; }
  int FileCount() const { return FFileCount.load(); }

  // Absolute excluded folders (without trailing delimiter) and relative ones (lower case).
  const QStringList& ExcludedList() const { return FExcludedList; }
  const QStringList& ExcludedSubPaths() const { return FExcludedSubPaths; }
  bool IsPathExcluded(const QString& Folder) const;

protected:
  void run() override;

private:
  using THook = std::function<void(const QString& FileName, int Attr, bool& Cancel)>;
  void Execute();
  void PrepareExcludedPaths(const QStringList& Paths);
  void ScanDirectories(const THook& Hook);
  void ScanProjectFiles(const THook& Hook);
  void CountFiles(const QString& FileName, bool& Cancel);
  void BuildIndex(const QString& FileName, int Attr, bool& Cancel);
  // The canonical name of a file, which tells whether two names are the same file. Attr: the
  // attributes the folder walk reported with it (none for a project file).
  QByteArray CanonicalName(const QString& FileName, int Attr);
  void DoProgress(int FileIndex, const QString& FileName);

  QStringList FDirList;
  QStringList FExcludedList;
  QStringList FExcludedSubPaths;
  std::atomic<int> FFileCount{0};
  QStringList FIDEDirList;
  QStringList FProjectFiles;
  QStringList FScanErrors;
  QString FFatalError;
  std::atomic<bool> FDiscardIndex{false};  // the thread is being destroyed
  QString FCode;  // the text of the file being indexed
  std::vector<TTextSpan> FWords;  // the words of FCode (plain text)
  std::unique_ptr<TSourceIndexerScanOptions> FScanOptions;
  std::shared_ptr<ISourceIndexerServices> FServices;
  std::unique_ptr<TSourceIndexBuilder> FBuilder;
  std::unique_ptr<TSourceIndex> FIndex;
  std::unordered_set<QByteArray> FSeenFiles;  // canonical names of the files indexed
  QHash<QString, QByteArray> FCanonicalFolders;  // folder as walked -> its canonical name + "/"
  QString FLastFolder;
  QByteArray FLastCanonicalFolder;
  QObject* FProgressReceiver = nullptr;
  TProgressEvent FOnProgress;
  std::mutex FProgressLock;
  int FProgressFileIndex = 0;
  QString FProgressFileName;
  bool FProgressPending = false;  // under FProgressLock
  // Taken by the worker as its last step and by Join: the hand-over of the worker's results
  // in a form that thread checkers see too.
  std::mutex FDoneLock;
};

// The matching lines of one file of an index query; the text comes from the host services.
class TIndexerSearchMatches : public TIdentifierSearchMatches {
public:
  explicit TIndexerSearchMatches(const QString& FileName);
  ~TIndexerSearchMatches() override;
  const QString& FileName() const { return FFileName; }

protected:
  QString LoadFileSource() override;

private:
  QString FFileName;
};

// Whether a tracer (a debugger) is attached to this process: a non-zero TracerPid in
// /proc/self/status.
bool IsDebuggerAttached();

// The index, the scan status and the scan control that the source indexer window owns.
// Main thread only.
class TSourceIndexerEngine : public QObject {
  Q_OBJECT

public:
  explicit TSourceIndexerEngine(QObject* Parent = nullptr);
  // A running scan is interrupted and joined first.
  ~TSourceIndexerEngine() override;

  TSourceIndexerScanOptions& ScanOptions() { return *FScanOptions; }
  TScanStatus ScanStatus() const { return FScanStatus; }
  // A scan runs (from its start to its termination notification).
  bool Refreshing() const { return FRefreshing; }
  bool Scanning() const { return FThread != nullptr; }
  // The current index: empty from the start of a scan until it ends.
  const TSourceIndex& Index() const { return *FIndex; }
  // One line "%s - %s" (file name, failure) per file that could not be read.
  const QStringList& ScanErrors() const { return FScanErrors; }
  // The text of the window's message panel: countdown, progress or the end of a scan.
  const QString& MessageText() const { return FMessageText; }
  // Countdown of the automatic start, in milliseconds.
  int AutoStartCountDown() const { return FAutoStartCountDown; }

  // The refresh command: starts a scan. Raises EKvToolsException when there is nothing to
  // scan; does nothing while a scan runs.
  void Refresh() { StartScan(false); }
  // The abort command: stops a running scan, or a running countdown of the automatic start.
  void Abort();
  // The window wakes up: the first time with a real host, the automatic start is considered.
  void WakeUp();
  // One tick of the automatic-start timer (every 1000 ms during a countdown).
  void AutoScanTimerTick();

  // The index query: one entry per file, in result order; nothing during a scan or for an
  // empty text.
  std::vector<std::unique_ptr<TIndexerSearchMatches>> Search(const QString& S, TIdentifierMatchMode Mode) const;
  // The single-occurrence report's lines for the host's current module; empty when the host
  // names none.
  std::vector<QString> SingleOccurrenceReport() const;

  // The message panel's text changed / the status changed / a scan ended (the window searches
  // its tabs again).
  std::function<void(const QString& Text)> OnMessage;
  std::function<void(TScanStatus Status)> OnStatusChange;
  std::function<void()> OnScanEnd;
  // Whether a debugger is attached; tests put their own answer here.
  std::function<bool()> DebuggerPresent = IsDebuggerAttached;

private:
  // The worker's progress notification (queued by name, see TSourceIndexerThread).
  Q_INVOKABLE void ProgressNotified();
  void StartScan(bool ByTimer);
  void SetScanStatus(TScanStatus Value);
  void SetMessageText(const QString& Value);
  void ThreadTerminated(TSourceIndexerThread* Thread);
  void ShowProgress(int FileIndex, int FileCount, const QString& FileName);
  QString SearchPathText(bool IDEFoldersScanned) const;

  int FAutoStartCountDown = 0;
  std::unique_ptr<TIntervalTimer> FAutoScanTimer;
  bool FCheckedAutoScan = false;
  std::unique_ptr<TSourceIndex> FIndex;
  bool FIDEFoldersScanned = false;
  QString FMessageText;
  bool FRefreshing = false;
  QStringList FScanErrors;
  std::unique_ptr<TSourceIndexerScanOptions> FScanOptions;
  TScanStatus FScanStatus = ssEmpty;
  uint32_t FStartTime = 0;
  std::unique_ptr<TSourceIndexerThread> FThread;
  TSourceLanguageKind FScanLanguage = lanUndefined;
};

}  // namespace kyx
