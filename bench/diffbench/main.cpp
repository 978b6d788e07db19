// diffbench: how long the line difference engine takes to align two texts, and how many lines
// its greedy alignment leaves non-equal compared with a minimal difference.
//
//   diffbench [--runs N] [--save DIR]   the three built-in pairs
//   diffbench [--runs N] LEFT RIGHT     the two files only
//
// Each text is aligned with four settings: the engine's defaults (5, 15), the viewer's windows
// (2, 100) with IgnoreCase and IgnoreTrailBlanks, (2, 100) with all three flags, and the
// dialogs' largest windows (1000, 2500). Each Compute runs N times (default 7); "ms" is the
// fastest run. For two files every setting prints one line:
//   diffbench E=%d R=%d case=%d lead=%d trail=%d lines=%d nonequal=%d comparisons=%d ms=%.3f
// where lines is the output length and nonequal 2 x changed + deleted + inserted lines.
//
// The built-in pairs, each skipped when its source is not installed:
//   A  the Free Pascal XML DOM unit against its fork in the Lazarus utilities;
//   B  the Lazarus virtual tree unit against a seeded mutation of it made here (edited and
//      re-indented method bodies, moved methods, a renamed class, an inserted and a deleted
//      block of more than 100 lines, changed comments);
//   C  about 6,700 generated lines of "end;" and blank lines with scattered changes.
// For the pairs the lines also give lines/s (input lines of both sides per second) and the
// non-equal lines divided by the changed lines of "diff --minimal" and of
// "git diff --no-index --histogram" for the same two files, when those programs are present.
// --save DIR keeps the generated texts of pairs B and C in DIR (else a temporary folder), so that
// they can be given to "diffbench LEFT RIGHT".
//
// Pairs A and B also go through the structured pipeline, one line each:
//   diffbench structured pair=%s parts=%d analyze_best_ms=%.3f analyze_median_ms=%.3f
//             select_all_ms=%.3f peak_rss_mb=%.1f
// analyze: parsing both units, pairing, reducing both texts and comparing them (TDiffAnalyzer);
// select_all: for every part, both sides written and aligned by the line difference engine with
// the viewer's settings, as the viewer does when a part is selected; peak_rss_mb: the process's
// peak resident memory so far (VmHWM).
//
// Pair B's outputs with the viewer's settings are also loaded into the viewer's two difference
// panes (offscreen, side by side in one window), line kinds mapped to display indexes as the
// main window does, and the window grabbed once; "ms" of the fastest and the median run:
//   diffbench panes pair=B lines=%d load_best_ms=%.3f load_median_ms=%.3f
// Only the run without files makes a GUI application (on the offscreen platform unless
// QT_QPA_PLATFORM names another); "diffbench LEFT RIGHT" needs no display.
#include "Diff/DiffAnalyzers.h"
#include "Diff/StrDiff.h"
#include "Engine/ModuleItems.h"
#include "KvTarvo/KvDiffViewers.h"
#include "Engine/SourceLanguages.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "World/ClassEx.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QWidget>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace kyx;

namespace {

const TStringsDifferenceSettings BenchSettings[] = {
    {5, 15, false, false, false},       // the engine's defaults
    {2, 100, true, false, true},        // the viewer's
    {2, 100, true, true, true},         // all three flags
    {1000, 2500, false, false, false},  // the dialogs' maxima
};

struct TRunFigures {
  int Lines = 0;
  int NonEqual = 0;
  int64_t Comparisons = 0;
  double BestMs = 0;
  double MedianMs = 0;
};

TRunFigures Measure(TStringsDifference& Diff, const TStringsDifferenceSettings& Settings, int Runs) {
  Diff.SetSettings(Settings);
  std::vector<double> ms;
  for (int r = 0; r < Runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    Diff.Compute();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  TRunFigures f;
  f.BestMs = ms.front();
  f.MedianMs = ms[ms.size() / 2];
  f.Lines = Diff.LeftResult().Count();
  f.Comparisons = Diff.LineComparisons();
  for (const TStringList* result : {&Diff.LeftResult(), &Diff.RightResult()})
    for (int k = 0; k < result->Count(); ++k) {
      const TDiffLineKind kind = ObjectAsDiffLineKind(result->Objects(k));
      if (kind == lkChanged || kind == lkDeleted || kind == lkInserted) ++f.NonEqual;
    }
  return f;
}

// Root/Relative, or Relative below one of Root's folders (a versioned install), or empty.
QString FindInstalled(const QString& Root, const QString& Relative) {
  if (QFileInfo(Root + "/" + Relative).isFile()) return Root + "/" + Relative;
  for (const QString& sub : QDir(Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (QFileInfo(Root + "/" + sub + "/" + Relative).isFile()) return Root + "/" + sub + "/" + Relative;
  return QString();
}

// The changed lines (deleted plus inserted) another tool finds between two files; -1 when the
// tool is missing or fails. Only lines inside hunks count, so file headers are never taken
// for changes.
int64_t ToolChangedLines(const QString& Program, const QStringList& Arguments, bool UnifiedFormat) {
  const QString exe = QStandardPaths::findExecutable(Program);
  if (exe.isEmpty()) return -1;
  QProcess process;
  process.start(exe, Arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
    return -1;
  int64_t count = 0;
  bool inHunk = !UnifiedFormat;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
    if (UnifiedFormat && line.startsWith("@@")) {
      inHunk = true;
      continue;
    }
    if (!inHunk || line.isEmpty()) continue;
    const char c = line.at(0);
    if (UnifiedFormat ? (c == '+' || c == '-') : (c == '<' || c == '>')) ++count;
  }
  return count;
}

QString Ratio(int NonEqual, int64_t ToolLines) {
  if (ToolLines < 0) return QStringLiteral("n/a");
  if (ToolLines == 0) return NonEqual == 0 ? QStringLiteral("1.000") : QStringLiteral("inf");
  return QString::number(double(NonEqual) / double(ToolLines), 'f', 3);
}

void LoadPair(TStringsDifference& Diff, const QString& Left, const QString& Right) {
  LoadStringsFromFile(Diff.Left(), Left);
  LoadStringsFromFile(Diff.Right(), Right);
}

// The four settings on two files, one line each in the fixed format.
void BenchFiles(const QString& Left, const QString& Right, int Runs) {
  TStringsDifference diff;
  LoadPair(diff, Left, Right);
  for (const TStringsDifferenceSettings& s : BenchSettings) {
    const TRunFigures f = Measure(diff, s, Runs);
    std::printf("diffbench E=%d R=%d case=%d lead=%d trail=%d lines=%d nonequal=%d comparisons=%lld ms=%.3f\n",
                s.EqualWindow, s.ResyncWindow, int(s.IgnoreCase), int(s.IgnoreLeadBlanks), int(s.IgnoreTrailBlanks),
                f.Lines, f.NonEqual, static_cast<long long>(f.Comparisons), f.BestMs);
    std::fflush(stdout);
  }
}

// The four settings on one built-in pair, with the comparison against the other tools.
void BenchPair(const char* Name, const QString& Left, const QString& Right, int Runs) {
  TStringsDifference diff;
  LoadPair(diff, Left, Right);
  const int64_t minimal = ToolChangedLines(QStringLiteral("diff"), {QStringLiteral("--minimal"), QStringLiteral("-a"), Left, Right}, false);
  const int64_t histogram =
      ToolChangedLines(QStringLiteral("git"),
                       {QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--histogram"),
                        QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"), QStringLiteral("--text"),
                        QStringLiteral("-U0"), QStringLiteral("--"), Left, Right},
                       true);
  std::printf("diffbench pair=%s left=%d right=%d diff_minimal=%lld git_histogram=%lld\n", Name, diff.Left().Count(),
              diff.Right().Count(), static_cast<long long>(minimal), static_cast<long long>(histogram));
  const double inputLines = double(diff.Left().Count()) + double(diff.Right().Count());
  for (const TStringsDifferenceSettings& s : BenchSettings) {
    const TRunFigures f = Measure(diff, s, Runs);
    std::printf("diffbench pair=%s E=%d R=%d case=%d lead=%d trail=%d lines=%d nonequal=%d comparisons=%lld "
                "best_ms=%.3f median_ms=%.3f lines_per_s=%.0f vs_minimal=%s vs_histogram=%s\n",
                Name, s.EqualWindow, s.ResyncWindow, int(s.IgnoreCase), int(s.IgnoreLeadBlanks), int(s.IgnoreTrailBlanks),
                f.Lines, f.NonEqual, static_cast<long long>(f.Comparisons), f.BestMs, f.MedianMs,
                inputLines / (f.BestMs / 1000.0), qUtf8Printable(Ratio(f.NonEqual, minimal)),
                qUtf8Printable(Ratio(f.NonEqual, histogram)));
    std::fflush(stdout);
  }
}

// The peak resident memory of the process in MB (VmHWM of /proc/self/status); 0 when unknown.
double PeakRssMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The structured pipeline on one pair: the analysis, then every part selected once.
void BenchStructured(const char* Name, const QString& Left, const QString& Right, int Runs) {
  static const bool started = [] {
    InitializeParser();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    return true;
  }();
  (void)started;
  TDiffAnalyzer analyzer;
  analyzer.LeftModule()->SetFileName(QFileInfo(Left).absoluteFilePath());
  analyzer.RightModule()->SetFileName(QFileInfo(Right).absoluteFilePath());
  std::vector<double> ms;
  for (int r = 0; r < Runs; ++r) {
    LoadStringsFromFile(analyzer.LeftSource(), Left);
    LoadStringsFromFile(analyzer.RightSource(), Right);
    const auto start = std::chrono::steady_clock::now();
    analyzer.Analyze();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  int parts = 0;
  TStringsDifference diff;
  diff.SetSettings(BenchSettings[1]);
  const auto start = std::chrono::steady_clock::now();
  ForEachDiffPart(analyzer, [&](const TDiffPart* Part) {
    ++parts;
    diff.Left().Clear();
    diff.Right().Clear();
    Part->WriteLeft(diff.Left());
    Part->WriteRight(diff.Right());
    diff.Compute();
  });
  const double selectMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("diffbench structured pair=%s parts=%d analyze_best_ms=%.3f analyze_median_ms=%.3f select_all_ms=%.3f "
              "peak_rss_mb=%.1f\n",
              Name, parts, ms.front(), ms[ms.size() / 2], selectMs, PeakRssMb());
  std::fflush(stdout);
}

// Both outputs of a pair loaded into two panes and the window holding them grabbed once.
void BenchPanes(const char* Name, const QString& Left, const QString& Right, int Runs) {
  TStringsDifference diff;
  LoadPair(diff, Left, Right);
  diff.SetSettings(BenchSettings[1]);
  diff.Compute();
  // The engine's kinds as display indexes, as the main window maps them.
  static const uintptr_t DisplayIndex[] = {0, 1, 3, 2, 4};
  for (TStringList* result : {&diff.LeftResult(), &diff.RightResult()})
    for (int k = 0; k < result->Count(); ++k)
      result->SetObjects(k, reinterpret_cast<TObject*>(DisplayIndex[ObjectAsDiffLineKind(result->Objects(k)) % 5]));

  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* leftPane = new TKvDifferenceViewer(&window);
  auto* rightPane = new TKvDifferenceViewer(&window);
  for (TKvDifferenceViewer* pane : {leftPane, rightPane}) {
    pane->InstallHighlighter();
    layout->addWidget(pane);
  }
  window.resize(1400, 900);
  window.show();
  QApplication::processEvents();
  TStringList empty;
  std::vector<double> ms;
  for (int r = 0; r < Runs; ++r) {
    leftPane->LoadLines(empty);
    rightPane->LoadLines(empty);
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    leftPane->LoadLines(diff.LeftResult());
    rightPane->LoadLines(diff.RightResult());
    const QPixmap picture = window.grab();
    QApplication::processEvents();  // work a load may have left for the event loop counts too
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (picture.isNull()) std::fprintf(stderr, "diffbench: the grab gave no picture\n");
  }
  std::sort(ms.begin(), ms.end());
  std::printf("diffbench panes pair=%s lines=%d load_best_ms=%.3f load_median_ms=%.3f\n", Name,
              diff.LeftResult().Count(), ms.front(), ms[ms.size() / 2]);
  std::fflush(stdout);
  FinalizeKvDiffViewers();
}

// A small deterministic generator (the same numbers on every platform and build).
class TSeededRandom {
public:
  explicit TSeededRandom(uint64_t Seed) : FState(Seed) {}
  // A number in 0 .. Bound - 1.
  int Below(int Bound) {
    FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((FState >> 33) % uint64_t(std::max(Bound, 1)));
  }

private:
  uint64_t FState;
};

// The mutation of pair B: the text cut into segments at the method implementations, then
// edited, re-indented and moved segment by segment, a class renamed throughout, comments
// changed, and one block of 120 lines inserted and one of 130 deleted.
QStringList MutateUnit(const QStringList& Original) {
  TSeededRandom random(20261217);
  static const QRegularExpression methodStart(
      QStringLiteral("^(procedure|function|constructor|destructor|class procedure|class function)\\s+T\\w+\\.\\w+"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression classDecl(QStringLiteral("^\\s+(T\\w+)\\s*=\\s*class\\s*\\("));

  int implementation = 0;
  while (implementation < Original.size() && Original[implementation].trimmed().compare(QStringLiteral("implementation"), Qt::CaseInsensitive) != 0)
    ++implementation;
  std::vector<int> starts;
  for (int k = implementation; k < Original.size(); ++k)
    if (methodStart.match(Original[k]).hasMatch()) starts.push_back(k);
  if (starts.size() < 50) return Original;  // not the unit this is made for: leave it as it is

  std::vector<QStringList> segments;
  segments.push_back(Original.mid(0, starts.front()));
  for (size_t s = 0; s < starts.size(); ++s) {
    const int end = s + 1 < starts.size() ? starts[s + 1] : int(Original.size());
    segments.push_back(Original.mid(starts[s], end - starts[s]));
  }
  const int methods = int(segments.size()) - 1;

  // Edited bodies: a statement changed, one added and one removed in 40 methods.
  for (int n = 0; n < 40; ++n) {
    QStringList& seg = segments[size_t(1 + random.Below(methods))];
    if (seg.size() < 8) continue;
    const int line = 2 + random.Below(int(seg.size()) - 4);
    seg[line].replace(QStringLiteral(":="), QStringLiteral(":= 1 +"));
    seg[line].replace(QStringLiteral("then"), QStringLiteral("then {edited}"));
    seg.insert(line + 1, QStringLiteral("  Inc(FChangeCount);"));
    seg.removeAt(2 + random.Below(int(seg.size()) - 4));
  }
  // Re-indented bodies: every line of 25 methods two blanks further in.
  for (int n = 0; n < 25; ++n) {
    QStringList& seg = segments[size_t(1 + random.Below(methods))];
    for (int k = 1; k < seg.size(); ++k)
      if (!seg[k].isEmpty()) seg[k].prepend(QStringLiteral("  "));
  }
  // Moved methods: six methods taken out and put back elsewhere.
  for (int n = 0; n < 6; ++n) {
    const size_t from = size_t(1 + random.Below(methods));
    QStringList moved = segments[from];
    segments.erase(segments.begin() + std::ptrdiff_t(from));
    segments.insert(segments.begin() + std::ptrdiff_t(1 + random.Below(methods - 1)), moved);
  }

  QStringList text;
  for (const QStringList& seg : segments) text += seg;

  // A renamed class: the first declared class that the text names at least 20 times.
  for (const QString& line : Original) {
    const QRegularExpressionMatch m = classDecl.match(line);
    if (!m.hasMatch()) continue;
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(m.captured(1)));
    int uses = 0;
    for (const QString& l : text) uses += l.contains(word) ? 1 : 0;
    if (uses < 20) continue;
    const QString renamed = m.captured(1) + QStringLiteral("Ex");
    for (QString& l : text) l.replace(word, renamed);
    break;
  }
  // Changed comments: every fifth line comment gets new words.
  int comments = 0;
  for (QString& l : text) {
    const qsizetype at = l.indexOf(QStringLiteral("//"));
    if (at < 0) continue;
    if (++comments % 5 == 0) l = l.left(at) + QStringLiteral("// revised: ") + l.mid(at + 2).trimmed().toLower();
  }
  // One block of 130 lines deleted and one of 120 new lines inserted elsewhere.
  const int deleteAt = int(text.size()) / 3 + random.Below(int(text.size()) / 10);
  text.remove(deleteAt, 130);
  const int insertAt = (int(text.size()) * 2) / 3 + random.Below(int(text.size()) / 10);
  QStringList block;
  block << QString() << QStringLiteral("procedure TBaseVirtualTree.RecountVisibleNodes;") << QStringLiteral("var")
        << QStringLiteral("  Run: PVirtualNode;") << QStringLiteral("  Count: Cardinal;") << QStringLiteral("begin")
        << QStringLiteral("  Count := 0;");
  while (block.size() < 119)
    block << QStringLiteral("  if Run^.Index = %1 then").arg(block.size())
          << QStringLiteral("    Inc(Count, %1);").arg(random.Below(100));
  block << QStringLiteral("end;");
  for (int k = 0; k < block.size(); ++k) text.insert(insertAt + k, block[k]);
  return text;
}

// Pair C: "end;" and blank lines in random order, and a copy with scattered changes.
void EndLines(QStringList& Left, QStringList& Right) {
  TSeededRandom random(6700);
  static const char* const pattern[] = {"end;", "", "  end;", "end;", "", "    end;"};
  for (int k = 0; k < 6700; ++k) Left << QString::fromLatin1(pattern[random.Below(int(std::size(pattern)))]);
  for (int k = 0; k < Left.size(); ++k) {
    switch (random.Below(60)) {
      case 0:
        Right << QStringLiteral("end; // %1").arg(k);
        break;
      case 1:
        Right << QStringLiteral("  Exit;") << Left[k];
        break;
      case 2:
        break;  // deleted
      default:
        Right << Left[k];
    }
  }
}

bool WriteLines(const QString& FileName, const QStringList& Lines) {
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = (Lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  return file.write(bytes) == bytes.size();
}

int BenchPairs(int Runs, const QString& SaveDir) {
  QTemporaryDir temp;
  if (SaveDir.isEmpty() && !temp.isValid()) {
    std::fprintf(stderr, "diffbench: no temporary folder\n");
    return 1;
  }
  if (!SaveDir.isEmpty() && !QDir().mkpath(SaveDir)) {
    std::fprintf(stderr, "diffbench: cannot create %s\n", qUtf8Printable(SaveDir));
    return 1;
  }
  const QDir generated(SaveDir.isEmpty() ? temp.path() : SaveDir);
  const QString domLeft = FindInstalled(QStringLiteral("/usr/share/fpcsrc"), QStringLiteral("packages/fcl-xml/src/dom.pp"));
  const QString domRight = FindInstalled(QStringLiteral("/usr/lib/lazarus"), QStringLiteral("components/lazutils/laz2_dom.pas"));
  if (domLeft.isEmpty() || domRight.isEmpty())
    std::printf("diffbench pair=A skipped: the Free Pascal or Lazarus sources are not installed\n");
  else {
    BenchPair("A", domLeft, domRight, Runs);
    BenchStructured("A", domLeft, domRight, Runs);
  }

  const QString tree = FindInstalled(QStringLiteral("/usr/lib/lazarus"), QStringLiteral("components/virtualtreeview/laz.virtualtrees.pas"));
  if (tree.isEmpty()) {
    std::printf("diffbench pair=B skipped: the Lazarus sources are not installed\n");
  } else {
    TStringList original;
    LoadStringsFromFile(original, tree);
    const QString mutated = generated.filePath(QStringLiteral("laz.virtualtrees.mutated.pas"));
    if (!WriteLines(mutated, MutateUnit(original.ToStringList())))
      std::printf("diffbench pair=B skipped: cannot write %s\n", qUtf8Printable(mutated));
    else {
      BenchPair("B", tree, mutated, Runs);
      BenchStructured("B", tree, mutated, Runs);
      BenchPanes("B", tree, mutated, Runs);
    }
  }

  QStringList left, right;
  EndLines(left, right);
  const QString endLeft = generated.filePath(QStringLiteral("ends.left.pas")),
                endRight = generated.filePath(QStringLiteral("ends.right.pas"));
  if (!WriteLines(endLeft, left) || !WriteLines(endRight, right))
    std::printf("diffbench pair=C skipped: cannot write the generated files\n");
  else
    BenchPair("C", endLeft, endRight, Runs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  QString saveDir;
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--runs") && i + 1 < argc)
      runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else if (arg == QLatin1String("--save") && i + 1 < argc)
      saveDir = QString::fromLocal8Bit(argv[++i]);
    else
      files << arg;
  }
  if (!files.isEmpty() && files.size() != 2) {
    std::fprintf(stderr, "usage: diffbench [--runs N] [--save DIR] | [--runs N] LEFT RIGHT\n");
    return 3;
  }
  try {
    if (files.size() == 2) {
      BenchFiles(files[0], files[1], runs);
      return 0;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return BenchPairs(runs, saveDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "diffbench: %s\n", e.what());
    return 1;
  }
}
