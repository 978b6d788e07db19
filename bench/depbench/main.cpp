// depbench: analyses the unit dependencies of one root file over a source tree and prints how
// long it took. The search path is every folder below the tree that holds Pascal sources.
//
//   depbench [root-file [tree]] [--runs N] [--define NAME ...] [--wide-uses N]
//   depbench --wide-series [--runs N]
//
// Without arguments it analyses the Lazarus IDE (ide/lazarus.pp) over the Lazarus sources of
// the package lazarus-src-2.2. Each run is a whole analysis (TUnitDependencyAnalyzer::Refresh);
// the figures of the fastest run and the median are printed, then the time of one global cycle
// analysis.
//
// One more row times a generated unit whose uses clause names --wide-uses N units (200,000
// unless given; 0 leaves the row out), in a shuffled order, none of them found: the analysis
// of that unit against one full parse of the same file with the Delphi module explorer, with
// the goal that the analysis takes at most three times the parse:
//   "depbench wide_uses names=N bytes=N analyze_ms=X parse_ms=Y ratio=Z goal<=3 ok|over"
// --wide-series prints only that row for 1,000 to 200,000 names and the exponent of the analysis
// time in the number of names.
#include "BenchSeries.h"
#include "Engine/ModuleExplorers.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "UnitDeps/DepAnalyzers.h"
#include "World/Kyx.Messaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace kyx;

namespace {

// The Lazarus sources of the Debian package, newest version first.
QString DefaultTree() {
  const QStringList versions = QDir(QStringLiteral("/usr/lib/lazarus")).entryList({QStringLiteral("2.2*")}, QDir::Dirs, QDir::Name | QDir::Reversed);
  return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/lazarus/") + versions.first();
}

// Every folder below Tree (Tree included) that holds a Pascal unit or include file.
QStringList SourceFolders(const QString& Tree) {
  QStringList folders;
  QDirIterator it(Tree, {QStringLiteral("*.pas"), QStringLiteral("*.pp"), QStringLiteral("*.inc")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString folder = QFileInfo(it.next()).absolutePath();
    if (folders.isEmpty() || folders.last() != folder) folders << folder;
  }
  folders.removeDuplicates();
  folders.sort();
  return folders;
}

int Usage() {
  std::fprintf(stderr, "usage: depbench [root-file [tree]] [--runs N] [--define NAME ...] [--wide-uses N] | --wide-series\n");
  return 2;
}

double MillisecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// A unit whose interface uses clause names Count units, 8 names a line, in an order shuffled
// with a fixed seed (names added in sorted order would spare a sorted list its moves).
QByteArray WideUsesUnit(int Count) {
  std::vector<int> order(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) order[size_t(i)] = i;
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (int i = Count - 1; i > 0; --i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    std::swap(order[size_t(i)], order[size_t((state >> 33) % uint64_t(i + 1))]);
  }
  QByteArray text = "unit WideUses;\r\n\r\ninterface\r\n\r\nuses";
  for (int i = 0; i < Count; ++i) {
    text += i % 8 == 0 ? "\r\n  " : " ";
    text += "Unit" + QByteArray::number(order[size_t(i)]) + (i + 1 < Count ? "," : ";");
  }
  text += "\r\n\r\nimplementation\r\n\r\nend.\r\n";
  return text;
}

// The best of Runs runs of Body, in milliseconds.
template <class F>
double BestOf(int Runs, F&& Body) {
  double best = 0;
  for (int run = 0; run < Runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Body();
    const double ms = MillisecondsSince(start);
    if (run == 0 || ms < best) best = ms;
  }
  return best;
}

int WideUsesRow(int Count, int Runs, double* Ratio = nullptr, double* AnalyzeMs = nullptr);

// --wide-series: the wide uses row for 1,000 to 200,000 names, then the exponent of the
// analysis time in the number of names ("analyze_exponent=X goal<=1.15").
int WideSeries(int Runs) {
  std::vector<std::pair<double, double>> series;
  for (int count : {1000, 5000, 20000, 80000, 200000}) {
    double ratio = 0, ms = 0;
    if (WideUsesRow(count, Runs, &ratio, &ms) != 0) return 1;
    series.push_back({double(count), ms});
  }
  const double exponent = kyx::bench::SeriesExponent(series);
  std::printf("depbench wide_series analyze_exponent=%.2f goal<=1.15 %s\n", exponent, exponent <= 1.15 ? "ok" : "over");
  return 0;
}

int WideUsesRow(int Count, int Runs, double* Ratio, double* AnalyzeMs) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("WideUses.pas"));
  const QByteArray bytes = WideUsesUnit(Count);
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "depbench: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  TUnitDependencyAnalyzer analyzer;
  analyzer.ProjectContext()->SetRootFile(file);
  const double analyzeMs = BestOf(Runs, [&] { analyzer.Refresh(); });
  const int names = analyzer.Root() ? analyzer.Root()->IntfDep()->Count() : 0;

  InitializeParser();
  double parseMs = 0;
  {
    TStringList lines;
    lines.SetText(QString::fromUtf8(bytes));
    std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(lanPascal);
    explorer->Module()->SetFileName(file);
    parseMs = BestOf(Runs, [&] { explorer->Refresh(&lines); });
  }
  FinalizeParser();
  const double ratio = parseMs > 0 ? analyzeMs / parseMs : 0;
  if (Ratio) *Ratio = ratio;
  if (AnalyzeMs) *AnalyzeMs = analyzeMs;
  std::printf("depbench wide_uses names=%d bytes=%lld analyze_ms=%.1f parse_ms=%.1f ratio=%.2f goal<=3 %s\n", names,
              static_cast<long long>(bytes.size()), analyzeMs, parseMs, ratio, ratio <= 3 ? "ok" : "over");
  std::fflush(stdout);
  return names == Count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList positional;
  QStringList defines;
  int runs = 5;
  int wideUses = 200000;
  bool wideSeries = false;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
      runs = std::max(1, args[++i].toInt());
    } else if (args[i] == QStringLiteral("--wide-uses") && i + 1 < args.size()) {
      wideUses = std::max(0, args[++i].toInt());
    } else if (args[i] == QStringLiteral("--wide-series")) {
      wideSeries = true;
    } else if (args[i] == QStringLiteral("--define") && i + 1 < args.size()) {
      defines << args[++i];
    } else if (args[i].startsWith(QStringLiteral("--"))) {
      return Usage();
    } else {
      positional << args[i];
    }
  }
  if (positional.size() > 2) return Usage();
  if (wideSeries) return WideSeries(std::min(runs, 3));
  if (wideUses > 0 && WideUsesRow(wideUses, std::min(runs, 3)) != 0) return 1;
  const QString tree = positional.size() > 1 ? positional[1] : DefaultTree();
  const QString root = !positional.isEmpty() ? positional[0] : tree + QStringLiteral("/ide/lazarus.pp");
  if (tree.isEmpty() || !QFileInfo(root).isFile()) {
    std::fprintf(stderr, "depbench: no root file (install lazarus-src-2.2 or name one): %s\n", qPrintable(root));
    return 1;
  }

  // Scan errors are reported through the message bus; a console program prints them.
  int scanErrors = 0;
  const int subscription = TErrorDialogMessage::Subscribe([&](TObject*, TMessageBase& M) {
    if (++scanErrors <= 10) std::fprintf(stderr, "scan error: %s\n", qPrintable(static_cast<TErrorDialogMessage&>(M).MessageText()));
  });

  const QStringList folders = SourceFolders(tree);
  TUnitDependencyAnalyzer analyzer;
  TProjectContext* project = analyzer.ProjectContext();
  project->SetRootFile(root);
  project->SetSearchPath(folders.join(u';'));
  project->CompilerContext()->SetDefines(defines.join(u';'));

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    analyzer.Refresh();
    times.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const double best = sorted.front();
  const double median = sorted[sorted.size() / 2];
  const int units = analyzer.UnitCount();
  const int found = units - analyzer.NotFound();

  QElapsedTimer cycleTimer;
  cycleTimer.start();
  analyzer.AnalyzeCycleInformation();
  const double cycleMs = cycleTimer.nsecsElapsed() / 1e6;
  int cyclic = 0;
  for (int i = 0; i < units; ++i)
    if (analyzer.Units(i)->IsCyclic()) ++cyclic;

  std::printf("root=%s folders=%lld\n", qPrintable(root), static_cast<long long>(folders.size()));
  std::printf("units=%d found=%d notfound=%d errors=%d scanerrors=%d runs=%d\n", units, found, analyzer.NotFound(),
              analyzer.Errors(), scanErrors / runs, runs);
  std::printf("best=%.1f ms median=%.1f ms units/s=%.0f (found units scanned/s=%.0f)\n", best, median,
              units / (best / 1000.0), found / (best / 1000.0));
  std::printf("cycles: %d cyclic units, global cycle analysis %.1f ms\n", cyclic, cycleMs);
  TErrorDialogMessage::Unsubscribe(subscription, true);
  return 0;
}
