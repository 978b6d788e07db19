// depbench: analyses the unit dependencies of one root file over a source tree and prints how
// long it took. The search path is every folder below the tree that holds Pascal sources.
//
//   depbench [root-file [tree]] [--runs N] [--define NAME ...]
//
// Without arguments it analyses the Lazarus IDE (ide/lazarus.pp) over the Lazarus sources of
// the package lazarus-src-2.2. Each run is a whole analysis (TUnitDependencyAnalyzer::Refresh);
// the figures of the fastest run and the median are printed, then the time of one global cycle
// analysis.
#include "UnitDeps/DepAnalyzers.h"
#include "World/Kyx.Messaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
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
  std::fprintf(stderr, "usage: depbench [root-file [tree]] [--runs N] [--define NAME ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList positional;
  QStringList defines;
  int runs = 5;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
      runs = std::max(1, args[++i].toInt());
    } else if (args[i] == QStringLiteral("--define") && i + 1 < args.size()) {
      defines << args[++i];
    } else if (args[i].startsWith(QStringLiteral("--"))) {
      return Usage();
    } else {
      positional << args[i];
    }
  }
  if (positional.size() > 2) return Usage();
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
