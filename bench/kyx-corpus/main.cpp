// kyx-corpus: runs one mode of the engine over every Pascal source file below the given
// paths and prints one summary line, so that builds can be compared side by side.
//
//   kyx-corpus MODE [--timeout S] [--shard K/N] PATH...
//
// --shard K/N takes the K-th of N equal shares of the files (every N-th file of the sorted
// list, from the K-th on), so that N runs side by side go over the whole tree once.
//
// Problems go to stderr, one line per file ("file: what happened"); the summary goes to
// stdout. Exit code: 0 when no file failed, 1 when some did, 2 when a file timed out, 3 for
// a bad command line.

#include "CorpusMode.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace kyx::corpus {

// Picks a mode by name, gathers the source files below the given paths and runs the mode over them
// one at a time, then prints one summary line. Main parses the command line, builds a sorted list
// without repeats, cuts out the shard and hands it to TRun. TRun works through the list on the
// calling thread while a second thread watches the clock; the two share the state of the current
// file and the totals under one mutex. The dump commands branch off early and use neither options
// nor TRun.
std::unique_ptr<TCorpusMode> CreateTokenizeMode();
std::unique_ptr<TCorpusMode> CreateUsesMode();
std::unique_ptr<TCorpusMode> CreatePreprocessMode();
std::unique_ptr<TCorpusMode> CreateParseMode();
std::unique_ptr<TCorpusMode> CreateDiffMode();
QString DumpModule(const QString& FileName, const QString& Text);
int DiffDumpMain(int argc, char** argv);

namespace {

// The modes of the command line.
struct TModeEntry {
  const char* Name;
  // A plain function pointer, so that only the mode asked for is ever built.
  std::unique_ptr<TCorpusMode> (*Create)();
};
// Serves both the lookup in Main and the list in the usage text; a new mode needs an entry here
// and its factory declared above.
const TModeEntry Modes[] = {
    {"tokenize", CreateTokenizeMode},
    {"uses", CreateUsesMode},
    {"preprocess", CreatePreprocessMode},
    {"parse", CreateParseMode},
    {"diff", CreateDiffMode},
};

constexpr int ExitFailed = 1;
constexpr int ExitTimeout = 2;
constexpr int ExitUsage = 3;

const QStringList SourceExtensions = {QStringLiteral("pas"), QStringLiteral("pp"), QStringLiteral("p"),
                                      QStringLiteral("dpr"), QStringLiteral("dpk"), QStringLiteral("lpr"),
                                      QStringLiteral("inc")};

bool IsSourceFile(const QString& FileName) {
  // The suffix is what follows the last dot, so "a.b.PAS" gives "PAS" and matches "pas".
  const QString suffix = QFileInfo(FileName).suffix();
  for (const QString& ext : SourceExtensions)
    if (suffix.compare(ext, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void PrintUsage(std::FILE* Out) {
  QString modes;
  for (const TModeEntry& m : Modes) modes += (modes.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(m.Name);
  std::fprintf(Out,
               "usage: kyx-corpus MODE [--timeout S] [--shard K/N] PATH...\n"
               "       kyx-corpus dump FILE\n"
               "       kyx-corpus diffdump LEFT RIGHT\n"
               "  MODE     one of: %s\n"
               "  PATH     a file, or a folder searched recursively for .pas .pp .p .dpr .dpk .lpr .inc\n"
               "  --timeout S  seconds one file may take (default 10)\n"
               "  --shard K/N  only every N-th file of the sorted list, from the K-th on (1 <= K <= N)\n"
               "  dump     prints the code item tree of FILE and its parse messages\n"
               "  diffdump prints the structured difference analysis of LEFT against RIGHT\n",
               qUtf8Printable(modes));
}

// What the summary line reports; guarded by TRun::Lock while the watchdog runs.
struct TTotals {
  int64_t Files = 0;
  int64_t Bytes = 0;
  int64_t Failed = 0;
  double Seconds = 0;
  TCounters Counters;
};

// Runs one mode over a list of files with a time limit for each. The mode is held by reference and
// must outlive the run.
class TRun {
public:
  TRun(TCorpusMode& Mode, double Timeout) : FMode(Mode), FTimeout(Timeout) {}

  int Execute(const QStringList& Files) {
    std::thread watchdog([this] { Watch(); });
    for (const QString& file : Files) ProcessFile(file);
    {
      // The flag is set under the lock that Watch holds when it tests it, so the watchdog cannot
      // report a timeout once the last file is done.
      std::lock_guard<std::mutex> lock(FLock);
      FDone = true;
    }
    FWake.notify_all();
    watchdog.join();
    // The watchdog has been joined, so the totals can be read without the lock. A timeout does not
    // get this far, because Watch ends the process itself; hence the 0.
    PrintSummary(FTotals, 0);
    return FTotals.Failed == 0 ? 0 : ExitFailed;
  }

private:
  // Reads and processes one file. The lock is taken only to publish or book state, not during the
  // reading or the processing, since the watchdog needs it to check the time.
  void ProcessFile(const QString& FileName) {
    const int64_t size = QFileInfo(FileName).size();
    {
      std::lock_guard<std::mutex> lock(FLock);
      FCurrent = FileName;
      FCurrentSize = size;
      // The time limit runs from here and so covers the reading too, while the reported seconds
      // start only at FProcessStart.
      FCurrentStart = std::chrono::steady_clock::now();
      FBusy = true;
    }
    TCounters counters;
    QString problem;
    bool failed = false;
    double seconds = 0;
    QString text;
    try {
      text = LoadStringFromFile(FileName);
    } catch (const std::exception& e) {
      failed = true;
      problem = QStringLiteral("cannot read: ") + QString::fromUtf8(e.what());
    }
    if (!failed) {
      const auto start = std::chrono::steady_clock::now();
      {
        std::lock_guard<std::mutex> lock(FLock);
        FProcessStart = start;
        FProcessing = true;
      }
      try {
        FMode.Process(FileName, text, counters, problem);
      } catch (const std::exception& e) {
        failed = true;
        // Replaces whatever problem text the mode had set before it threw.
        problem = QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what());
      } catch (...) {
        failed = true;
        problem = QStringLiteral("unexpected exception of unknown type");
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::lock_guard<std::mutex> lock(FLock);
    FBusy = false;
    FProcessing = false;
    ++FTotals.Files;
    FTotals.Bytes += size;
    FTotals.Seconds += seconds;
    if (failed) {
      ++FTotals.Failed;
    } else {
      // Counters go into the totals only when the file succeeded; what a mode counted before
      // throwing is dropped.
      for (const auto& [name, value] : counters) FTotals.Counters[name] += value;
    }
    // A mode may report a problem without throwing. The line is printed, but the file does not
    // count as failed and the exit code stays 0.
    if (!problem.isEmpty()) {
      std::fprintf(stderr, "%s: %s\n", qUtf8Printable(FileName), qUtf8Printable(problem));
      std::fflush(stderr);
    }
  }

  // Ends the program when one file takes longer than the timeout.
  void Watch() {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FDone) {
      // Nothing wakes this wait when a file starts, so it polls: a timeout is noticed about 50 ms
      // late at most, unless the lock is held elsewhere.
      FWake.wait_for(lock, std::chrono::milliseconds(50));
      if (FDone || !FBusy) continue;
      const auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - FCurrentStart).count() <= FTimeout) continue;
      // The stuck file is added to a copy of the totals, with its size and the processing time so
      // far. It shows up under timeouts, not under failed.
      TTotals totals = FTotals;
      ++totals.Files;
      totals.Bytes += FCurrentSize;
      if (FProcessing) totals.Seconds += std::chrono::duration<double>(now - FProcessStart).count();
      std::fprintf(stderr, "%s: timed out after %g s\n", qUtf8Printable(FCurrent), FTimeout);
      std::fflush(stderr);
      PrintSummary(totals, 1);
      // Ends the process without running destructors, as the main thread is still inside the file.
      // The lock stays held until then, so that thread cannot book the file or print a second
      // summary. Output is flushed beforehand because _Exit need not do it.
      std::_Exit(ExitTimeout);
    }
  }

  void PrintSummary(const TTotals& Totals, int Timeouts) const {
    QString line = QStringLiteral("kyx-corpus %1 files=%2 bytes=%3")
                       .arg(FMode.Name())
                       .arg(Totals.Files)
                       .arg(Totals.Bytes);
    for (const QString& name : FMode.CounterNames()) {
      const auto it = Totals.Counters.find(name);
      // A counter that no file has touched is printed as 0, so a mode's summary has the same
      // fields in every run.
      line += QStringLiteral(" %1=%2").arg(name).arg(it == Totals.Counters.end() ? 0 : it->second);
    }
    // Megabytes are 10^6 bytes: 50,000,000 bytes in 2 s give 25.0. With no time measured the rate
    // is 0.
    const double mbps = Totals.Seconds > 0 ? double(Totals.Bytes) / 1e6 / Totals.Seconds : 0.0;
    line += QStringLiteral(" failed=%1 timeouts=%2 seconds=%3")
                .arg(Totals.Failed)
                .arg(Timeouts)
                .arg(Totals.Seconds, 0, 'f', 3);
    if (FMode.ShowsRate()) line += QStringLiteral(" MBps=%1").arg(mbps, 0, 'f', 1);
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
  }

  TCorpusMode& FMode;
  const double FTimeout;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FDone = false;
  bool FBusy = false;
  // True only while the mode itself runs; tells Watch whether FProcessStart belongs to the current
  // file.
  bool FProcessing = false;
  QString FCurrent;
  int64_t FCurrentSize = 0;
  std::chrono::steady_clock::time_point FCurrentStart;
  std::chrono::steady_clock::time_point FProcessStart;
  TTotals FTotals;
};

// kyx-corpus dump FILE: the tree and the messages on stdout; exit 1 when the file cannot be
// read or parsed.
int Dump(int argc, char** argv) {
  if (argc != 3) {
    PrintUsage(stderr);
    return ExitUsage;
  }
  const QString fileName = QString::fromLocal8Bit(argv[2]);
  if (!QFileInfo(fileName).isFile()) {
    std::fprintf(stderr, "kyx-corpus: %s: no such file\n", qUtf8Printable(fileName));
    return ExitUsage;
  }
  try {
    const QString text = LoadStringFromFile(fileName);
    // The whole dump is built before anything is written, so a failed parse leaves stdout empty.
    std::fputs(qUtf8Printable(DumpModule(fileName, text)), stdout);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(fileName), e.what());
    return ExitFailed;
  }
}

int Main(int argc, char** argv) {
  if (argc >= 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc < 3) {
    PrintUsage(stderr);
    return ExitUsage;
  }
  const QString modeName = QString::fromLocal8Bit(argv[1]);
  if (modeName == QLatin1String("dump")) return Dump(argc, argv);
  if (modeName == QLatin1String("diffdump")) return DiffDumpMain(argc, argv);
  std::unique_ptr<TCorpusMode> mode;
  for (const TModeEntry& m : Modes)
    if (modeName == QLatin1String(m.Name)) mode = m.Create();
  if (!mode) {
    std::fprintf(stderr, "kyx-corpus: unknown mode \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return ExitUsage;
  }
  double timeout = 10;
  int shard = 1;
  int shards = 1;
  QStringList paths;
  for (int i = 2; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--timeout")) {
      bool ok = false;
      timeout = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).toDouble(&ok) : 0;
      // A missing value leaves ok false. The negated comparison also turns away NaN, which a plain
      // "timeout <= 0" would let through.
      if (!ok || !(timeout > 0)) {
        std::fprintf(stderr, "kyx-corpus: --timeout needs a number of seconds above 0\n");
        return ExitUsage;
      }
      ++i;
    } else if (arg == QLatin1String("--shard")) {
      const QStringList parts = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]).split(u'/') : QStringList();
      bool okK = false;
      bool okN = false;
      // Anything but two parts, such as "2" or "1/2/3", leaves both flags false and is refused
      // below.
      if (parts.size() == 2) {
        shard = parts[0].toInt(&okK);
        shards = parts[1].toInt(&okN);
      }
      if (!okK || !okN || shards < 1 || shard < 1 || shard > shards) {
        std::fprintf(stderr, "kyx-corpus: --shard needs K/N with 1 <= K <= N\n");
        return ExitUsage;
      }
      ++i;
    } else {
      // An unknown option lands here as well and is normally refused later as a path that does not
      // exist.
      paths << arg;
    }
  }
  if (paths.isEmpty()) {
    PrintUsage(stderr);
    return ExitUsage;
  }
  QStringList files;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (info.isDir()) {
      QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString file = it.next();
        if (IsSourceFile(file)) files << file;
      }
    } else if (info.isFile()) {
      // A file named directly is taken whatever its extension; the filter applies only to folder
      // searches.
      files << path;
    } else {
      std::fprintf(stderr, "kyx-corpus: %s: no such file or folder\n", qUtf8Printable(path));
      return ExitUsage;
    }
  }
  std::sort(files.begin(), files.end());
  // unique drops only neighbours, so the sort must come first. Paths are compared as text: one
  // file reached by two spellings stays in twice.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (shards > 1) {
    QStringList share;
    // With 7 files and shard 2/3 this takes indexes 1 and 4, while shard 1/3 takes 0, 3 and 6. The
    // shares are disjoint only if each run sees the same sorted list.
    for (qsizetype i = shard - 1; i < files.size(); i += shards) share << files[i];
    files = share;
  }
  TRun run(*mode, timeout);
  return run.Execute(files);
}

}  // namespace
}  // namespace kyx::corpus

int main(int argc, char** argv) {
  // Catches what is thrown outside the handling of a single file, for example while the mode is
  // created.
  try {
    return kyx::corpus::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kyx-corpus: %s\n", e.what());
    return kyx::corpus::ExitFailed;
  }
}
