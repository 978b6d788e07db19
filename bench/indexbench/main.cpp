// indexbench: the source indexer's scan and queries over a large source tree.
//
//   indexbench                          runs over /usr/share/fpcsrc/3.2.2: the default file types
//                                       and with "*.pp" added, plain text and Pascal, without and
//                                       with case sensitivity
//   indexbench [--pascal] [--case-sensitive] PATH...
//                                       one run over those folders (null host, default file types)
//   ... --query TEXT [--mode exact|starts|contains|ends]
//                                       prints the full name of each file of the result, one a
//                                       line, in result order, and nothing else on stdout
//
// Each run ends with one line "indexbench mode=... case=... files=N bytes=N words=N postings=N
// seconds=S MBps=X bytes_per_byte=X exact_p99_us=X".
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace kyx;

namespace {

// Scanned only when the command line names no folder; main checks first that it is a directory.
const QString DefaultTree = QStringLiteral("/usr/share/fpcsrc/3.2.2");
// File masks separated by semicolons, so main can widen the list by appending ";*.pp".
const QString DefaultFileType = QStringLiteral("*.pas;*.inc;*.int;*.dpr");

// Settings of one scan, handed to an engine by Configure. AbortLatency and DestructionLatency take
// the same record, so their fresh engines scan what the measured run scanned.
struct TRun {
  QString FileType = DefaultFileType;
  bool Pascal = false;
  bool CaseSensitive = false;
  QStringList Paths;
};

// Peak resident memory of the process in kB, or 0 when the status file can't be opened or has no
// such line. The mark belongs to the whole process and doesn't fall, so in a series of runs a
// later figure can still show the peak of an earlier one.
long PeakRssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  // The prefix is 6 characters long, so mid(6) leaves the padded number and its unit: "VmHWM:
  // 20480 kB" gives 20480.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// Serves the event loop until the scan has ended.
void WaitForScan(TSourceIndexerEngine& Engine) {
  while (Engine.Refreshing()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asks again after serving events, because the scan may have ended in them; sleeping then
    // would add up to the measured time.
    if (Engine.Refreshing()) QThread::usleep(200);
  }
}

// Every caller runs this before Refresh, so that the scan starts with these options.
void Configure(TSourceIndexerEngine& Engine, const TRun& Run) {
  TSourceIndexerScanOptions& options = Engine.ScanOptions();
  options.SetFileType(Run.FileType);
  options.SetLanguageMode(Run.Pascal ? lanPascal : lanUndefined);
  options.SetCaseSensitive(Run.CaseSensitive);
  options.SetSearchPath(Run.Paths.join(u';'));
}

// Value at fraction P of the sorted samples, rounded to the nearest index, without interpolation;
// 0 for no samples. With 1000 samples and P = 0.99, 0.99 * 999 + 0.5 = 989.51 picks index 989;
// with 21 samples and P = 0.5 it is index 10, the middle one. Values is a copy, so sorting leaves
// the caller's order alone.
double Percentile(std::vector<double> Values, double P) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const auto at = static_cast<size_t>(P * static_cast<double>(Values.size() - 1) + 0.5);
  return Values[std::min(at, Values.size() - 1)];
}

// Microseconds of one search with its entries; Count receives the number of entries.
double TimeSearch(const TSourceIndexerEngine& Engine, const QString& Text, TIdentifierMatchMode Mode, size_t& Count) {
  QElapsedTimer t;
  t.start();
  const auto entries = Engine.Search(Text, Mode);
  // Read while the entries are still alive, so freeing them is not part of the figure.
  const double us = static_cast<double>(t.nsecsElapsed()) / 1000.0;
  Count = entries.size();
  return us;
}

// Milliseconds from the abort command (after Wait ms of scanning) to the end of the scan.
double AbortLatency(const TRun& Run, int Wait) {
  TSourceIndexerEngine engine;
  Configure(engine, Run);
  engine.Refresh();
  // Sleeps without serving the event loop; events are served only in WaitForScan, inside the
  // measured span.
  QThread::msleep(Wait);
  QElapsedTimer t;
  t.start();
  engine.Abort();
  WaitForScan(engine);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Milliseconds to destroy an engine Wait ms into a scan.
double DestructionLatency(const TRun& Run, int Wait) {
  // Held by pointer so that the destructor can be run, and timed, at a chosen moment.
  auto engine = std::make_unique<TSourceIndexerEngine>();
  Configure(*engine, Run);
  engine->Refresh();
  QThread::msleep(Wait);
  QElapsedTimer t;
  t.start();
  engine.reset();
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  // Serves events still pending after the destruction; the time has been taken already, so this
  // doesn't count.
  QCoreApplication::processEvents();
  return ms;
}

// Scans once, then measures queries on the finished index. Details adds the indented report and
// three more scans for the abort and destruction figures; the summary line is printed either way.
int RunBenchmark(const TRun& Run, bool Details) {
  TSourceIndexerEngine engine;
  Configure(engine, Run);
  // Stays -1 until the first "Scanning file" message, whose time marks the end of the counting
  // phase.
  qint64 countingNs = -1;
  QElapsedTimer clock;
  // Set before Refresh so that the first message isn't missed; later ones leave the recorded time
  // unchanged.
  engine.OnMessage = [&](const QString& Text) {
    if (countingNs < 0 && Text.startsWith(QStringLiteral("Scanning file"))) countingNs = clock.nsecsElapsed();
  };
  clock.start();
  engine.Refresh();
  WaitForScan(engine);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const TSourceIndex& index = engine.Index();
  qint64 bytes = 0;
  // Starts below zero so that even an empty file can become the largest; of equal sizes the first
  // stays.
  qint64 largestSize = -1;
  QString largest;
  // Sizes are read after the clock, so these file system calls don't lengthen the scan time.
  for (const QString& file : index.Files()) {
    const qint64 size = QFileInfo(file).size();
    bytes += size;
    if (size > largestSize) {
      largestSize = size;
      largest = file;
    }
  }
  const double mbps = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
  const double bytesPerByte = bytes > 0 ? static_cast<double>(index.ByteSize()) / static_cast<double>(bytes) : 0;

  // Exact queries for random words of the index.
  std::vector<double> exact;
  // An empty index would give the distribution the invalid range 0 to -1; the percentile is then
  // 0.
  if (index.WordCount() > 0) {
    // The fixed seed repeats the same picks for an index with the same number of words, which
    // keeps runs comparable.
    std::mt19937 random(127);
    std::uniform_int_distribution<int> pick(0, index.WordCount() - 1);
    for (int i = 0; i < 1000; ++i) {
      size_t count = 0;
      // The word is converted to a string before TimeSearch starts its timer.
      exact.push_back(TimeSearch(engine, index.Word(pick(random)).toString(), iimExact, count));
    }
  }
  const double exactP99 = Percentile(exact, 0.99);

  if (Details) {
    // Without any "Scanning file" message the whole time counts as counting and indexing shows 0.
    const double countingS = countingNs < 0 ? seconds : static_cast<double>(countingNs) / 1e9;
    std::printf("  scan %.3f s (counting %.3f s, indexing %.3f s), %.0f files/s, %.1f MB/s\n", seconds, countingS,
                seconds - countingS, seconds > 0 ? index.FileCount() / seconds : 0.0, mbps);
    std::printf("  %d words, %zu postings, index %zu bytes (%.3f bytes per source byte), peak RSS %ld MB\n",
                index.WordCount(), index.PostingCount(), index.ByteSize(), bytesPerByte, PeakRssKb() / 1024);
    std::printf("  exact: p50 %.1f us, p99 %.1f us (1000 random words, with entries)\n", Percentile(exact, 0.5),
                exactP99);
    const std::pair<const char*, TIdentifierMatchMode> queries[] = {
        {"Get", iimStartsWidth}, {"T", iimStartsWidth}, {"List", iimContains}, {"Item", iimEndsWith}};
    // Indexed by the match mode, so the order must follow the enumerator values.
    const char* modeNames[] = {"exact", "starts with", "contains", "ends with"};
    for (const auto& [text, mode] : queries) {
      std::vector<double> times;
      size_t count = 0;
      for (int i = 0; i < 21; ++i) times.push_back(TimeSearch(engine, QString::fromLatin1(text), mode, count));
      // The best run is the figure to trust on a busy machine.
      std::printf("  %s \"%s\": %.3f ms median of 21, best %.3f ms, %zu files\n", modeNames[mode], text,
                  Percentile(times, 0.5) / 1000.0, Percentile(times, 0.0) / 1000.0, count);
    }
    // Empty when the index holds no files.
    if (!largest.isEmpty()) {
      TIndexerSearchMatches matches(largest);
      matches.SetSearchText(QStringLiteral("end"));
      matches.SetLanguage(Run.Pascal ? lanPascal : lanUndefined);
      QElapsedTimer t;
      t.start();
      const int lines = matches.Count();
      std::printf("  line search \"end\" in the largest file (%s, %lld bytes): %.2f ms, %d lines\n",
                  qPrintable(largest), largestSize, static_cast<double>(t.nsecsElapsed()) / 1e6, lines);
    }
    // An aborted scan still finishes the index of the files read so far: the later the abort,
    // the more there is to sort.
    const double abortEarly = AbortLatency(Run, 300);
    const double abortLate = AbortLatency(Run, 1000);
    std::printf("  abort latency: %.2f ms (after 300 ms; %.2f ms after 1000 ms); destruction mid-scan: %.2f ms\n",
                abortEarly, abortLate, DestructionLatency(Run, 300));
  }
  std::printf("indexbench mode=%s case=%d files=%d bytes=%lld words=%d postings=%zu seconds=%.3f MBps=%.1f "
              "bytes_per_byte=%.3f exact_p99_us=%.1f\n",
              Run.Pascal ? "pascal" : "plain", Run.CaseSensitive ? 1 : 0, index.FileCount(),
              static_cast<long long>(bytes), index.WordCount(), index.PostingCount(), seconds, mbps, bytesPerByte,
              exactP99);
  // Shows each run's lines at once even when stdout is a pipe or a file.
  std::fflush(stdout);
  return 0;
}

// Writes to stderr, so stdout stays free for results, and returns the exit code for a bad command
// line.
int Usage() {
  std::fprintf(stderr,
               "usage: indexbench [--pascal] [--case-sensitive] [PATH...] [--query TEXT [--mode "
               "exact|starts|contains|ends]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TRun run;
  QString query;
  bool hasQuery = false;
  TIdentifierMatchMode mode = iimExact;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QStringLiteral("--pascal")) {
      run.Pascal = true;
    } else if (arg == QStringLiteral("--case-sensitive")) {
      run.CaseSensitive = true;
    } else if (arg == QStringLiteral("--query")) {
      // Takes the next argument as it is, even one that starts with dashes: "--query --pascal"
      // searches for "--pascal".
      if (++i >= args.size()) return Usage();
      query = args[i];
      hasQuery = true;
    } else if (arg == QStringLiteral("--mode")) {
      if (++i >= args.size()) return Usage();
      const QStringList modes{"exact", "starts", "contains", "ends"};
      const auto at = modes.indexOf(args[i]);
      if (at < 0) return Usage();
      // The position in the list becomes the enumerator ("contains" is 2), so both orders must
      // agree.
      mode = static_cast<TIdentifierMatchMode>(at);
    } else if (arg.startsWith(QStringLiteral("--"))) {
      return Usage();
    } else {
      run.Paths.append(arg);
    }
  }
  if (hasQuery) {
    // A query has no default tree; it needs at least one folder.
    if (run.Paths.isEmpty()) return Usage();
    TSourceIndexerEngine engine;
    Configure(engine, run);
    try {
      engine.Refresh();
    } catch (const Exception& e) {
      std::fprintf(stderr, "indexbench: %s\n", qPrintable(e.Message()));
      return 1;
    }
    WaitForScan(engine);
    const TSourceIndex& index = engine.Index();
    // The query yields file numbers, which the index turns into full names.
    for (const int32_t file : index.QueryFiles(query, mode)) std::printf("%s\n", qPrintable(index.FileName(file)));
    return 0;
  }
  if (!run.Paths.isEmpty()) return RunBenchmark(run, true);
  if (!QFileInfo(DefaultTree).isDir()) {
    std::fprintf(stderr, "indexbench: %s not found (package fpc-source-3.2.2)\n", qPrintable(DefaultTree));
    return 1;
  }
  // Two file type lists, two languages and two case settings make eight runs, with case changing
  // fastest. Each run's engine is gone before the next begins.
  for (const QString& fileType : {DefaultFileType, DefaultFileType + QStringLiteral(";*.pp")})
    for (const bool pascal : {false, true})
      for (const bool caseSensitive : {false, true}) {
        TRun each;
        each.FileType = fileType;
        each.Pascal = pascal;
        each.CaseSensitive = caseSensitive;
        each.Paths = {DefaultTree};
        std::printf("FileType %s, %s, %s\n", qPrintable(fileType), pascal ? "Pascal" : "plain text",
                    caseSensitive ? "case-sensitive" : "case-insensitive");
        RunBenchmark(each, true);
      }
  return 0;
}
