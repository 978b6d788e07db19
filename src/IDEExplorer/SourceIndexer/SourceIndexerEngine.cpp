#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"

#include "Engine/CodeModelTypeInfo.h"
#include "Engine/DirectoryScanner.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/ThreadOrder.h"
#include "World/Timers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace kyx {

namespace {

// Progress is handed to the main thread at every 20th file.
constexpr int ProgressStep = 20;
// Inside a file the interruption flag is read before each slice of about this many units of
// plain text, and after this many Pascal tokens: a large file (several megabytes of tables)
// takes tens of milliseconds, an abort must not wait for its end.
constexpr qsizetype PlainSliceUnits = qsizetype(1) << 16;
constexpr unsigned PascalTokensPerCheck = 8192;
// Interval of the automatic-start timer.
constexpr int AutoScanInterval = 1000;

const TEnumInfo& IndexerProjectFilesInfo() {
  static const TEnumInfo info(QStringLiteral("TIndexerProjectFiles"),
                              {QStringLiteral("ipfNone"), QStringLiteral("ipfActiveProject"),
                               QStringLiteral("ipfProjectGroup")});
  return info;
}

const TEnumInfo& IndexerIDEPathInfo() {
  static const TEnumInfo info(QStringLiteral("TIndexerIDEPath"),
                              {QStringLiteral("iipProject"), QStringLiteral("iipAllProjects"),
                               QStringLiteral("iipLibrary"), QStringLiteral("iipBrowsingPath")});
  return info;
}

void RegisterSourceIndexerTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterEnumType<TSourceLanguageKind>(&SourceLanguageKindTypeInfo());
    RegisterEnumType<TIndexerProjectFiles>(&IndexerProjectFilesInfo());
    RegisterSetType<TIndexerIDEPath, 4>(&IndexerIDEPathInfo());
  });
}

// Entries of a ";"-separated list of folders: blank ones dropped, the others trimmed, with "/"
// for every "\".
QStringList SplitFolderList(const QString& Text) {
  QStringList result;
  for (const QString& part : Text.split(u';')) {
    if (Trim(part).isEmpty()) continue;
    QString folder = Trim(part);
    folder.replace(u'\\', u'/');
    result.append(folder);
  }
  return result;
}

// The folder of the running program, with a trailing delimiter.
QString ProgramFolder() {
  QString folder;
  if (QCoreApplication::instance() != nullptr) folder = QCoreApplication::applicationDirPath();
  if (folder.isEmpty()) folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return IncludeTrailingPathDelimiter(folder);
}

QString DescribeFailure(const std::exception_ptr& Failure) {
  try {
    std::rethrow_exception(Failure);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("Unknown failure");
  }
}

}  // namespace

// === TSourceIndexerScanOptions ==============================================================

TSourceIndexerScanOptions::TSourceIndexerScanOptions() : FSearchPath(ProgramFolder()) {
  RegisterSourceIndexerTypes();
  SetFileType(QStringLiteral("*.pas;*.inc;*.int;*.dpr"));
}

TSourceIndexerScanOptions::~TSourceIndexerScanOptions() = default;

void TSourceIndexerScanOptions::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TSourceIndexerScanOptions*>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  FAutoScan = source->FAutoScan;
  FAutoScanWithDebugger = source->FAutoScanWithDebugger;
  FCaseSensitive = source->FCaseSensitive;
  FExcludedPath = source->FExcludedPath;
  SetFileType(source->FFileType);
  FIDEPaths = source->FIDEPaths;
  FIncludeSubDirs = source->FIncludeSubDirs;
  FLanguageMode = source->FLanguageMode;
  FProjectFiles = source->FProjectFiles;
  FScanDelay = source->FScanDelay;
  FSearchPath = source->FSearchPath;
}

void TSourceIndexerScanOptions::SetFileType(const QString& Value) {
  FFileType = Value;
  QString text = Value;
  text.replace(u';', u',');
  TStringList masks;
  masks.SetCommaText(text);
  FExtensions.clear();
  for (int i = 0; i < masks.Count(); ++i) {
    QString mask = Trim(masks.Strings(i));
    if (mask.startsWith(u'*')) mask.remove(0, 1);
    if (mask.isEmpty() || mask == QStringLiteral(".*")) continue;
    FExtensions.append(mask);
  }
}

void TSourceIndexerScanOptions::SetScanDelay(int Value) { FScanDelay = std::clamp(Value, 0, 1000); }

bool TSourceIndexerScanOptions::IsFileScanned(const QString& FileName) const {
  const QString ext = ExtractFileExt(FileName);
  if (ext.isEmpty()) return false;
  for (const QString& e : FExtensions)
    if (SameText(e, ext)) return true;
  return false;
}

// === TSourceIndexerThread ===================================================================

TSourceIndexerThread::TSourceIndexerThread(const TSourceIndexerScanOptions& Options,
                                           std::shared_ptr<ISourceIndexerServices> Services,
                                           const QStringList& DirList, const QStringList& IDEDirList,
                                           const QStringList& ProjectFiles, const QStringList& ExcludedPaths)
    : FDirList(DirList),
      FIDEDirList(IDEDirList),
      FProjectFiles(ProjectFiles),
      FScanOptions(std::make_unique<TSourceIndexerScanOptions>()),
      FServices(std::move(Services)) {
  FScanOptions->Assign(&Options);
  PrepareExcludedPaths(ExcludedPaths);
}

TSourceIndexerThread::~TSourceIndexerThread() {
  // Nobody takes the index of a thread destroyed while it runs: it is not finished.
  FDiscardIndex = true;
  requestInterruption();
  Join();
}

void TSourceIndexerThread::Join() {
  wait();
  ThreadOrderAcquire(this);
  const std::lock_guard lock(FDoneLock);
}

void TSourceIndexerThread::ConnectJoinOrder() {
  // Runs on the worker as Qt ends it, after run() has returned.
  connect(this, &QThread::finished, this, [this] { ThreadOrderRelease(this); }, Qt::DirectConnection);
}

void TSourceIndexerThread::SetProgressReceiver(QObject* Receiver, TProgressEvent Handler) {
  FProgressReceiver = Receiver;
  FOnProgress = std::move(Handler);
}

void TSourceIndexerThread::run() {
  const std::lock_guard done(FDoneLock);
  // The host reads the thousands of files of a scan into one buffer of this thread.
  TFileReadBuffer readBuffer;
  try {
    Execute();
  } catch (...) {
    // Kept for the main thread, which reports it after the termination notification.
    FFatalError = DescribeFailure(std::current_exception());
  }
  // The words indexed so far make the index, also after an abort or a failure. The abort
  // command waits for it: what its queries can make themselves is left to them.
  try {
    if (FBuilder && !FDiscardIndex) FIndex = FBuilder->Finish(isInterruptionRequested());
  } catch (...) {
    if (FFatalError.isEmpty()) FFatalError = DescribeFailure(std::current_exception());
  }
  FBuilder.reset();
  if (!FIndex) FIndex = std::make_unique<TSourceIndex>(FScanOptions->CaseSensitive());
}

void TSourceIndexerThread::Execute() {
  FFileCount = 0;
  FBuilder = std::make_unique<TSourceIndexBuilder>(FScanOptions->CaseSensitive());
  ScanDirectories([this](const QString& FileName, int, bool& Cancel) { CountFiles(FileName, Cancel); });
  ScanProjectFiles([this](const QString& FileName, int, bool& Cancel) { CountFiles(FileName, Cancel); });
  if (isInterruptionRequested()) return;
  FBuilder->Reserve(FFileCount);
  ScanDirectories([this](const QString& FileName, int Attr, bool& Cancel) { BuildIndex(FileName, Attr, Cancel); });
  ScanProjectFiles([this](const QString& FileName, int Attr, bool& Cancel) { BuildIndex(FileName, Attr, Cancel); });
}

void TSourceIndexerThread::PrepareExcludedPaths(const QStringList& Paths) {
  for (QString path : Paths) {
    path.replace(u'\\', u'/');
    // Rooted: a drive letter (a colon anywhere), a network path or a path from the root.
    if (path.contains(u':') || path.startsWith(u'/')) {
      while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
      FExcludedList.append(path);
    } else {
      FExcludedSubPaths.append(path.toLower());
    }
  }
}

bool TSourceIndexerThread::IsPathExcluded(const QString& Folder) const {
  if (isInterruptionRequested()) return true;
  for (const QString& excluded : FExcludedList)
    if (SameText(Folder, excluded)) return true;
  if (!FExcludedSubPaths.isEmpty()) {
    const QString lower = Folder.toLower();
    for (const QString& sub : FExcludedSubPaths)
      if (lower.contains(sub)) return true;
  }
  return false;
}

void TSourceIndexerThread::ScanDirectories(const THook& Hook) {
  TDirectoryScanner scanner;
  scanner.OnEmitFile = Hook;
  scanner.OnSkipSubDir = [this](const QString& Path, int, bool& Skip) { Skip = IsPathExcluded(Path); };
  scanner.SetIncludeSubDirs(FScanOptions->IncludeSubDirs());
  for (const QString& folder : FDirList) {
    if (isInterruptionRequested()) return;
    scanner.ScanDirectory(folder);
  }
  // The IDE folders: never excluded, never walked below their top level.
  TDirectoryScanner ideScanner;
  ideScanner.OnEmitFile = Hook;
  ideScanner.SetIncludeSubDirs(false);
  for (const QString& folder : FIDEDirList) {
    if (isInterruptionRequested()) return;
    ideScanner.ScanDirectory(folder);
  }
}

void TSourceIndexerThread::ScanProjectFiles(const THook& Hook) {
  for (const QString& file : FProjectFiles) {
    bool cancel = false;
    Hook(file, 0, cancel);
    if (cancel) return;
  }
}

void TSourceIndexerThread::CountFiles(const QString& FileName, bool& Cancel) {
  Cancel = isInterruptionRequested();
  if (!Cancel && FScanOptions->IsFileScanned(FileName)) ++FFileCount;
}

QByteArray TSourceIndexerThread::CanonicalName(const QString& FileName, int Attr) {
  const auto canonical = [](const QByteArray& Name) {
    char* resolved = ::realpath(Name.constData(), nullptr);
    if (resolved == nullptr) return Name;  // gone meanwhile: known by the name given
    QByteArray result(resolved);
    std::free(resolved);
    return result;
  };
  // A file listed by the folder walk that is no link: the canonical name of its folder, then
  // its own name. The folder's is looked up once per folder.
  const qsizetype slash = FileName.lastIndexOf(u'/');
  if ((Attr & faArchive) == 0 || (Attr & faSymLink) != 0 || slash < 0) return canonical(QFile::encodeName(FileName));
  const QStringView folder = QStringView(FileName).first(slash + 1);
  if (folder != FLastFolder) {
    FLastFolder = folder.toString();
    auto at = FCanonicalFolders.find(FLastFolder);
    if (at == FCanonicalFolders.end()) {
      QByteArray name = canonical(QFile::encodeName(FLastFolder));
      if (!name.endsWith('/')) name += '/';
      at = FCanonicalFolders.insert(FLastFolder, name);
    }
    FLastCanonicalFolder = at.value();
  }
  return FLastCanonicalFolder + QFile::encodeName(QStringView(FileName).sliced(slash + 1).toString());
}

void TSourceIndexerThread::BuildIndex(const QString& FileName, int Attr, bool& Cancel) {
  Cancel = isInterruptionRequested();
  if (Cancel || !FScanOptions->IsFileScanned(FileName)) return;
  // The same file reached twice (the same folder listed twice, a link to it): its canonical
  // name is already known. Names differing only in case are different files here.
  if (!FSeenFiles.insert(CanonicalName(FileName, Attr)).second) return;

  const int fileIndex = FBuilder->AddFile(FileName);
  if (fileIndex % ProgressStep == 0) DoProgress(fileIndex, FileName);
  try {
    // The text's string is kept from file to file, so that a host can reuse its memory.
    FServices->GetFileCode(FileName, FCode);
    // Interrupted half way, the file keeps the words indexed so far.
    if (FScanOptions->LanguageMode() == lanPascal) {
      const std::unique_ptr<TKvBaseTokenizer> tokenizer = CreateIdentifierSearchTokenizer(lanPascal, FCode);
      unsigned tokens = 0;
      for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
        if (kind == tkIdent || kind == tkNumber) FBuilder->AddWord(tokenizer->TokenView());
        if (++tokens % PascalTokensPerCheck == 0 && isInterruptionRequested()) {
          Cancel = true;
          return;
        }
      }
    } else {
      // The words the plain-text tokenizer would yield, without a token per symbol. No word
      // holds a line break, so slices that end after one yield the words of the whole text.
      TTokenizerLines::CheckSize(FCode.size());
      const QStringView code(FCode);
      for (qsizetype from = 0; from < code.size();) {
        if (isInterruptionRequested()) {
          Cancel = true;
          return;
        }
        qsizetype to = code.size();
        if (to - from > PlainSliceUnits) {
          const qsizetype lineBreak = code.indexOf(u'\n', from + PlainSliceUnits);
          if (lineBreak >= 0) to = lineBreak + 1;
        }
        const QStringView slice = code.sliced(from, to - from);
        TPlainTextTokenizer::ScanWords(slice, FWords);
        for (const TTextSpan& word : FWords) FBuilder->AddWord(slice.sliced(word.Start, word.Length));
        from = to;
      }
    }
  } catch (const Exception& e) {
    // A file that cannot be read or tokenized: the index lacks its words. Any other failure
    // is unexpected and ends the scan (run).
    FBuilder->DropCurrentFileWords();
    FScanErrors.append(FileName + QStringLiteral(" - ") + e.Message());
  }
}

void TSourceIndexerThread::DoProgress(int FileIndex, const QString& FileName) {
  if (!FOnProgress || FProgressReceiver == nullptr) return;
  {
    std::lock_guard lock(FProgressLock);
    FProgressFileIndex = FileIndex;
    FProgressFileName = FileName;
    if (FProgressPending) return;  // the notification on its way shows the latest values
    FProgressPending = true;
  }
  // Queued by name: only the poke crosses in Qt's event queue; the values cross under
  // FProgressLock, in a form that thread checkers see too.
  QMetaObject::invokeMethod(FProgressReceiver, "ProgressNotified", Qt::QueuedConnection);
}

void TSourceIndexerThread::DeliverProgress() {
  int fileIndex = 0;
  QString fileName;
  {
    std::lock_guard lock(FProgressLock);
    if (!FProgressPending) return;  // a late notification of an earlier scan
    FProgressPending = false;
    fileIndex = FProgressFileIndex;
    fileName = FProgressFileName;
  }
  FOnProgress(fileIndex, FFileCount.load(), fileName);
}

// === TIndexerSearchMatches ==================================================================

TIndexerSearchMatches::TIndexerSearchMatches(const QString& FileName) : FFileName(FileName) {}

TIndexerSearchMatches::~TIndexerSearchMatches() = default;

QString TIndexerSearchMatches::LoadFileSource() {
  QString code;
  IndexerServices()->GetFileCode(FFileName, code);
  return code;
}

// === debugger ===============================================================================

bool IsDebuggerAttached() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toLongLong() != 0;
  return false;
}

// === TSourceIndexerEngine ===================================================================

TSourceIndexerEngine::TSourceIndexerEngine(QObject* Parent)
    : QObject(Parent),
      FAutoScanTimer(std::make_unique<TIntervalTimer>()),
      FIndex(std::make_unique<TSourceIndex>(false)),
      FScanOptions(std::make_unique<TSourceIndexerScanOptions>()) {
  FAutoScanTimer->SetInterval(AutoScanInterval);
  FAutoScanTimer->OnTimer = [this](TTimerPoolComponent*) { AutoScanTimerTick(); };
}

TSourceIndexerEngine::~TSourceIndexerEngine() {
  FAutoScanTimer->OnTimer = nullptr;
  FAutoScanTimer->SetEnabled(false);
  // Interrupt and join: the worker never waits for the main thread, so this cannot deadlock.
  // Its queued notifications die with this object.
  FThread.reset();
}

void TSourceIndexerEngine::SetMessageText(const QString& Value) {
  FMessageText = Value;
  if (OnMessage) OnMessage(Value);
}

void TSourceIndexerEngine::SetScanStatus(TScanStatus Value) {
  if (Value == FScanStatus) return;
  const TScanStatus old = FScanStatus;
  FScanStatus = Value;
  if (old == ssAutoScanCountdown) {
    FAutoScanTimer->SetEnabled(false);
    FAutoStartCountDown = 0;
    SetMessageText(QString());
  }
  if (Value == ssAutoScanCountdown) {
    FAutoStartCountDown = FScanOptions->ScanDelay() * AutoScanInterval;
    FAutoScanTimer->SetEnabled(true);
  }
  if (OnStatusChange) OnStatusChange(Value);
}

void TSourceIndexerEngine::StartScan(bool ByTimer) {
  if (FRefreshing || FThread) return;
  FRefreshing = true;
  try {
    FAutoScanTimer->SetEnabled(false);
    const TSourceIndexerScanOptions& options = *FScanOptions;
    if (!options.HasExtensions()) throw EKvToolsException(QStringLiteral("No (valid) file type mask defined"));
    std::shared_ptr<ISourceIndexerServices> services = IndexerServices();
    TStringList ideFolders;
    if (!options.IDEPaths().IsEmpty()) services->GetIDEPaths(options.IDEPaths(), ideFolders);
    QStringList ideDirList;
    for (int i = 0; i < ideFolders.Count(); ++i) {
      QString folder = ideFolders.Strings(i);
      folder.replace(u'\\', u'/');
      ideDirList.append(folder);
    }
    const QStringList dirList = SplitFolderList(options.SearchPath());
    const QStringList excluded = SplitFolderList(options.ExcludedPath());
    QStringList projectFiles;
    if (options.ProjectFiles() != ipfNone) {
      TStringList files;
      services->GetProjectFiles(files, options.ProjectFiles());
      for (int i = 0; i < files.Count(); ++i)
        if (services->FileExists(files.Strings(i))) projectFiles.append(files.Strings(i));
    }
    if (ideDirList.isEmpty() && dirList.isEmpty() && projectFiles.isEmpty())
      throw EKvToolsException(QStringLiteral("Empty index scan filter - No files defined"));

    // The host's texts for the worker are taken here, on the main thread.
    services->BeginScan();
    SetScanStatus(ssScanning);
    FIndex = std::make_unique<TSourceIndex>(options.CaseSensitive());
    FScanErrors.clear();
    FIDEFoldersScanned = !ideDirList.isEmpty();
    FScanLanguage = options.LanguageMode();
    FStartTime = AccurateTimeMS();

    FThread = std::make_unique<TSourceIndexerThread>(options, services, dirList, ideDirList, projectFiles, excluded);
    FThread->SetProgressReceiver(this, [this](int FileIndex, int FileCount, const QString& FileName) {
      ShowProgress(FileIndex, FileCount, FileName);
    });
    TSourceIndexerThread* thread = FThread.get();
    connect(thread, &QThread::finished, this, [this, thread] { ThreadTerminated(thread); }, Qt::QueuedConnection);
    thread->ConnectJoinOrder();
    thread->start();
  } catch (...) {
    FRefreshing = false;
    FThread.reset();
    if (FScanStatus == ssAutoScanCountdown)
      SetScanStatus(ssEmpty);
    else if (FScanStatus == ssScanning)
      SetScanStatus(ssAborted);
    if (!ByTimer) throw;
  }
}

void TSourceIndexerEngine::ProgressNotified() {
  if (FThread) FThread->DeliverProgress();
}

void TSourceIndexerEngine::ShowProgress(int FileIndex, int FileCount, const QString& FileName) {
  if (!FThread) return;
  SetMessageText(Format(u"Scanning file %d of %d (%s)", {FileIndex, FileCount, FileName}));
}

QString TSourceIndexerEngine::SearchPathText(bool IDEFoldersScanned) const {
  const TIndexerIDEPaths paths = FScanOptions->IDEPaths();
  if (!paths.IsEmpty() && IDEFoldersScanned) {
    QStringList names;
    if (paths.Contains(iipLibrary)) names.append(QStringLiteral("Library"));
    if (paths.Contains(iipProject)) names.append(QStringLiteral("Project"));
    if (paths.Contains(iipAllProjects)) names.append(QStringLiteral("All Projects"));
    return QStringLiteral("[") + names.join(u',') + QStringLiteral("] ") + FScanOptions->SearchPath();
  }
  return QStringLiteral(" ") + FScanOptions->SearchPath();
}

void TSourceIndexerEngine::ThreadTerminated(TSourceIndexerThread* Thread) {
  bool aborted = true;
  QString fatalError;
  if (FThread && FThread.get() == Thread) {
    FThread->Join();
    // Terminated by the abort command (the thread's own flag reads False once it has ended).
    aborted = FScanStatus == ssAborting;
    FIndex = FThread->TakeIndex();
    FScanErrors = FThread->ScanErrors();
    fatalError = FThread->FatalError();
    FThread.reset();
    const QString mode = FScanLanguage == lanPascal ? QStringLiteral("Pascal") : QStringLiteral("Plain text");
    const auto elapsed = static_cast<int>(ElapsedTimeMS(FStartTime, AccurateTimeMS()));
    SetMessageText(Format(u"%d files, %d words [%s] %s (%d ms)",
                          {FIndex->FileCount(), FIndex->WordCount(), mode, SearchPathText(FIDEFoldersScanned), elapsed}));
  }
  SetScanStatus(aborted ? ssAborted : ssReady);
  FRefreshing = false;
  if (!fatalError.isEmpty())
    TMessageDlg::Error(nullptr, QStringLiteral("Fatal Source Indexer error") + QChar(u'\n') + fatalError);
  if (OnScanEnd) OnScanEnd();
}

void TSourceIndexerEngine::Abort() {
  if (FThread) {
    SetScanStatus(ssAborting);
    FThread->requestInterruption();
  } else if (FScanStatus == ssAutoScanCountdown) {
    SetScanStatus(ssEmpty);
  }
}

void TSourceIndexerEngine::WakeUp() {
  if (FCheckedAutoScan) return;
  if (IndexerServices()->HostType() == siNullHost) return;
  FCheckedAutoScan = true;
  if (FScanOptions->AutoScan() && FScanStatus == ssEmpty &&
      (FScanOptions->AutoScanWithDebugger() || !(DebuggerPresent && DebuggerPresent())))
    SetScanStatus(ssAutoScanCountdown);
}

void TSourceIndexerEngine::AutoScanTimerTick() {
  if (FScanStatus != ssAutoScanCountdown) return;
  FAutoStartCountDown -= AutoScanInterval;
  if (FAutoStartCountDown > 0)
    SetMessageText(Format(u"Starting auto scan in %d seconds", {FAutoStartCountDown / 1000}));
  else
    StartScan(true);
}

std::vector<std::unique_ptr<TIndexerSearchMatches>> TSourceIndexerEngine::Search(const QString& S,
                                                                                  TIdentifierMatchMode Mode) const {
  std::vector<std::unique_ptr<TIndexerSearchMatches>> result;
  if (FRefreshing || S.isEmpty()) return result;
  const std::vector<int32_t> files = FIndex->QueryFiles(S, Mode);
  result.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    auto entry = std::make_unique<TIndexerSearchMatches>(FIndex->FileName(files[i]));
    entry->SetSearchText(S);
    entry->SetMatchMode(Mode);
    entry->SetCaseSensitive(FIndex->CaseSensitive());
    entry->SetLanguage(FScanLanguage);
    result.push_back(std::move(entry));
  }
  return result;
}

std::vector<QString> TSourceIndexerEngine::SingleOccurrenceReport() const {
  if (FRefreshing) return {};
  const QString module = IndexerServices()->GetCurModuleName();
  if (module.isEmpty()) return {};
  return FIndex->SingleOccurrenceLines(module);
}

}  // namespace kyx
