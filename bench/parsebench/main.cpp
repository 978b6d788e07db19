// parsebench: how long one full parse of a unit takes with the Delphi module explorer, the
// figure that decides whether re-parsing while the user types is felt.
//
//   parsebench [--runs N] [--metrics] FILE...
//   parsebench [--runs N] --series
//
// Each file is read once and parsed N times (default 20) by one explorer, as the module cache
// re-parses a unit; one line per file: "parsebench FILE lines=N bytes=N runs=N best_ms=X
// median_ms=Y MBps=Z metrics=off". With --metrics the live metrics are installed (every
// metric on, the default string filter), so the two lines show what they cost a parse. Without files it parses a 5,000-line unit and the largest unit of the
// Free Pascal sources, when they are installed. --series: see Series below.

#include "BenchSeries.h"
#include "Engine/ModuleExplorers.h"
#include "Parser/KyxMetrics.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const DefaultFiles[] = {
    "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pscanner.pp",    // about 5,300 lines
    "/usr/share/fpcsrc/3.2.2/packages/rtl-unicode/src/inc/cp936.pas",  // the largest unit, 4.7 MB
};

int Bench(const QString& FileName, int Runs, bool Metrics) {
  const QString text = kyx::LoadStringFromFile(FileName);
  kyx::TStringList lines;
  lines.SetText(text);
  std::unique_ptr<kyx::TModuleExplorer> explorer = kyx::ExplorerRegistry->CreateExplorer(kyx::lanPascal);
  explorer->Module()->SetFileName(QFileInfo(FileName).absoluteFilePath());
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    explorer->Refresh(&lines);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  const double bytes = double(QFileInfo(FileName).size());
  std::printf("parsebench %s lines=%d bytes=%.0f runs=%d best_ms=%.2f median_ms=%.2f MBps=%.1f metrics=%s\n",
              qUtf8Printable(FileName), lines.Count(), bytes, Runs, ms.front(), ms[ms.size() / 2],
              bytes / 1e6 / (ms[ms.size() / 2] / 1000.0), Metrics ? "on" : "off");
  std::fflush(stdout);
  return 0;
}

// A generated unit of about Lines lines: classes of ten methods, each implementation with a
// TODO comment, each class with one line of 150 columns (a long-line hint).
QString GeneratedUnit(int Lines) {
  QString intf = QStringLiteral("unit Generated;\n\ninterface\n\ntype\n");
  QString impl = QStringLiteral("implementation\n\n");
  int lines = 8;
  for (int c = 0; lines < Lines; ++c) {
    intf += QStringLiteral("  TGen%1 = class(TObject)\n  private\n    FValue: Integer;\n  public\n").arg(c);
    for (int m = 0; m < 10; ++m) {
      intf += QStringLiteral("    procedure Run%1(A: Integer);\n").arg(m);
      impl += QStringLiteral("procedure TGen%1.Run%2(A: Integer);\nbegin\n  // TODO: check %2\n  FValue := A + %2;\nend;\n\n")
                  .arg(c)
                  .arg(m);
    }
    intf += QStringLiteral("    // %1\n  end;\n\n").arg(QString(140, u'x'));
    lines += 17 + 60;
  }
  return intf + impl + QStringLiteral("end.\n");
}

// --series: generated units of 1,000 to 170,000 lines parsed without and then with the live
// metrics; per size the medians and what the metrics add, then the exponent of each series in
// the number of lines ("parse_exponent=X metrics_exponent=Y goal<=1.15").
int Series(int Runs) {
  const int sizes[] = {1000, 5000, 20000, 80000, 170000};
  std::vector<double> off, on;
  std::vector<int> lineCounts;
  for (bool metrics : {false, true}) {
    if (metrics) kyx::InitializeKyxMetrics();
    for (int size : sizes) {
      kyx::TStringList lines;
      lines.SetText(GeneratedUnit(size));
      std::unique_ptr<kyx::TModuleExplorer> explorer = kyx::ExplorerRegistry->CreateExplorer(kyx::lanPascal);
      explorer->Module()->SetFileName(QStringLiteral("/bench/Generated.pas"));
      std::vector<double> ms;
      const int runs = std::max(1, size >= 80000 ? Runs / 4 : Runs);
      for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        explorer->Refresh(&lines);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      (metrics ? on : off).push_back(ms[ms.size() / 2]);
      if (!metrics) lineCounts.push_back(lines.Count());
    }
    if (metrics) kyx::FinalizeKyxMetrics();
  }
  const auto exponent = [&](const std::vector<double>& Ms) {
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < Ms.size(); ++i) points.push_back({double(lineCounts[i]), Ms[i]});
    return kyx::bench::SeriesExponent(points);
  };
  for (size_t i = 0; i < off.size(); ++i)
    std::printf("parsebench series lines=%d median_ms=%.2f metrics_median_ms=%.2f metrics_add_ms=%.2f (%+.0f%%)\n",
                lineCounts[i], off[i], on[i], on[i] - off[i], off[i] > 0 ? 100.0 * (on[i] - off[i]) / off[i] : 0.0);
  const double e = exponent(on);
  std::printf("parsebench series parse_exponent=%.2f metrics_exponent=%.2f goal<=1.15 %s\n", exponent(off), e,
              e <= 1.15 ? "ok" : "over");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  bool metrics = false;
  bool series = false;
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--runs") && i + 1 < argc) {
      runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    } else if (arg == QLatin1String("--metrics")) {
      metrics = true;
    } else if (arg == QLatin1String("--series")) {
      series = true;
    } else {
      files << arg;
    }
  }
  if (series) {
    kyx::InitializeParser();
    const int result = Series(runs);
    kyx::FinalizeParser();
    return result;
  }
  if (files.isEmpty())
    for (const char* f : DefaultFiles)
      if (QFileInfo(QString::fromLatin1(f)).isFile()) files << QString::fromLatin1(f);
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: parsebench [--runs N] [--metrics] FILE...\n");
    return 3;
  }
  try {
    kyx::InitializeParser();
    if (metrics) kyx::InitializeKyxMetrics();
    for (const QString& f : files) Bench(f, runs, metrics);
    if (metrics) kyx::FinalizeKyxMetrics();
    kyx::FinalizeParser();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "parsebench: %s\n", e.what());
    return 1;
  }
  return 0;
}
