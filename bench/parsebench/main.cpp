// parsebench: how long one full parse of a unit takes with the Delphi module explorer, the
// figure that decides whether re-parsing while the user types is felt.
//
//   parsebench [--runs N] [--metrics] FILE...
//
// Each file is read once and parsed N times (default 20) by one explorer, as the module cache
// re-parses a unit; one line per file: "parsebench FILE lines=N bytes=N runs=N best_ms=X
// median_ms=Y MBps=Z metrics=off". With --metrics the live metrics are installed (every
// metric on, the default string filter), so the two lines show what they cost a parse. Without files it parses a 5,000-line unit and the largest unit of the
// Free Pascal sources, when they are installed.

#include "Engine/ModuleExplorers.h"
#include "Parser/KyxMetrics.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  bool metrics = false;
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--runs") && i + 1 < argc) {
      runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    } else if (arg == QLatin1String("--metrics")) {
      metrics = true;
    } else {
      files << arg;
    }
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
