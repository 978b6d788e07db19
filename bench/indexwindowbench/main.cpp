// indexwindowbench: the source indexer's window over a large index.
//
//   indexwindowbench            over /usr/share/fpcsrc/3.2.2 (the engine's default file types)
//   indexwindowbench PATH...    over those folders
//
// After one scan it measures: showing the result of the starts-with query "T" in a tab, from
// the query to the tree's root count; expanding file entries of that result (each reads and
// searches its file through the host); a completion lookup of the search box per keystroke
// while identifiers of the index are typed; and the match report of that result (every file
// of it read and searched, the lines kept in memory). Last line: "indexwindowbench files=N
// show_ms=X expand_ms_p50=X complete_us_p99=X report_s=X".
#include "IDEExplorer/SourceIndexer/SourceIndex.h"
#include "IDEExplorer/SourceIndexer/Window/AutoCompleteHelper.h"
#include "IDEExplorer/SourceIndexer/Window/IndexViewers.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kyx;

namespace {

double Percentile(std::vector<double> Values, double P) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const auto at = static_cast<size_t>(P * static_cast<double>(Values.size() - 1) + 0.5);
  return Values[std::min(at, Values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList paths;
  for (int i = 1; i < argc; ++i) paths << QString::fromLocal8Bit(argv[i]);
  if (paths.isEmpty()) paths << QStringLiteral("/usr/share/fpcsrc/3.2.2");

  TdmSourceIndexer dm;
  std::unique_ptr<TSourceIndexerFrame> frame(TBaseFrame::Create<TSourceIndexerFrame>(nullptr, &dm));
  frame->resize(800, 600);
  frame->show();
  frame->Engine().ScanOptions().SetSearchPath(paths.join(u';'));
  frame->RefreshIndex();
  while (frame->Engine().Refreshing()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (frame->Engine().Refreshing()) QThread::usleep(200);
  }
  const TSourceIndex& index = frame->Engine().Index();
  std::printf("indexed %d files, %d words\n", index.FileCount(), index.WordCount());

  // Showing the result of "T" (starts with).
  frame->SetMatchMode(iimStartsWidth);
  frame->SearchEdit()->setEditText(QStringLiteral("T"));
  QElapsedTimer timer;
  timer.start();
  frame->ExecuteSearch();
  TSourceIndexerViewer* viewer = frame->CurrentViewer();
  const int roots = viewer->Model()->RootCount();
  const double showMs = double(timer.nsecsElapsed()) / 1e6;
  QApplication::processEvents();
  std::printf("show: %d files in %.2f ms\n", roots, showMs);

  // Expanding entries spread over the result.
  std::vector<double> expandMs;
  const int samples = std::min(roots, 300);
  for (int i = 0; i < samples; ++i) {
    const int row = int((long long)i * roots / std::max(samples, 1));
    const QModelIndex file = viewer->Model()->index(row, 0);
    if (viewer->isExpanded(file)) continue;
    timer.restart();
    viewer->expand(file);
    expandMs.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("expand: %zu entries p50 %.3f ms p99 %.3f ms\n", expandMs.size(), Percentile(expandMs, 0.5),
              Percentile(expandMs, 0.99));

  // Typing identifiers of the index into the search box, one completion lookup per keystroke.
  QComboBox combo;
  combo.setEditable(true);
  TAutoCompleteHelper helper(&combo);
  const TIndexWordLookup lookup(index);
  std::vector<double> completeUs;
  const int words = index.WordCount();
  const int typed = std::min(words, 2000);
  for (int i = 0; i < typed; ++i) {
    const QString word = index.Word(int((long long)i * words / std::max(typed, 1))).toString();
    combo.lineEdit()->clear();
    for (int k = 0; k < std::min<int>(word.size(), 12); ++k) {
      timer.restart();
      helper.HandleKeyPress(QString(word[k]), &lookup);
      completeUs.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
  }
  std::printf("complete: %zu keystrokes p50 %.2f us p99 %.2f us\n", completeUs.size(), Percentile(completeUs, 0.5),
              Percentile(completeUs, 0.99));

  // The match report of the whole result.
  timer.restart();
  const QStringList report = frame->MatchReportLines();
  const double reportS = double(timer.nsecsElapsed()) / 1e9;
  std::printf("report: %lld lines in %.2f s\n", (long long)report.size(), reportS);

  std::printf("indexwindowbench files=%d show_ms=%.2f expand_ms_p50=%.3f complete_us_p99=%.2f report_s=%.2f\n",
              index.FileCount(), showMs, Percentile(expandMs, 0.5), Percentile(completeUs, 0.99), reportS);
  frame.reset();
  return 0;
}
