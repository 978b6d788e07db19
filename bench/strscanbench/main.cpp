// strscanbench: the string scanner's work on large units of many distinct literals, the case
// where a search of the literals found so far per literal would make the scan quadratic.
//
//   strscanbench [--runs N] [--sizes MB,MB,...]
//
// For each size (default 1, 2, 4 and 8 MB) a unit of that size is generated, one distinct
// literal a statement, and timed (the best of N runs, default 3) through what KyxStrScan does
// with a file (the scan that collects and counts the literals) and what the resource-string
// wizard does besides (identifiers for every literal, and the conversion of the unit's text).
// One line per size: "strscanbench mb=N bytes=N literals=N scan_s=X assign_s=Y convert_s=Z",
// then the exponent of each time in the size:
// "strscanbench series scan_exponent=X assign_exponent=Y convert_exponent=Z goal<=1.15 ok|over".

#include "BenchSeries.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SourceLanguages.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace kyx;

// A unit of about Bytes characters: routines of 20 statements, each passing a literal of its
// own (the words differ, so do the identifiers made of them).
QString GeneratedUnit(qsizetype Bytes, int& Literals) {
  QString text = QStringLiteral("unit Generated;\n\ninterface\n\nprocedure Say(const S: string);\n\nimplementation\n\n"
                                "procedure Say(const S: string);\nbegin\nend;\n\n");
  text.reserve(Bytes + 4096);
  Literals = 0;
  for (int routine = 0; text.size() < Bytes; ++routine) {
    text += QStringLiteral("procedure Routine%1;\nbegin\n").arg(routine);
    for (int i = 0; i < 20; ++i, ++Literals)
      text += QStringLiteral("  Say('Message %1 of routine %2 says hello');\n").arg(Literals).arg(routine);
    text += QStringLiteral("end;\n\n");
  }
  text += QStringLiteral("end.\n");
  return text;
}

double BestSeconds(int Runs, const std::function<void()>& Setup, const std::function<void()>& Work) {
  double best = 1e300;
  for (int i = 0; i < Runs; ++i) {
    Setup();
    const auto start = std::chrono::steady_clock::now();
    Work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

int Run(int Runs, const std::vector<int>& SizesMb) {
  std::vector<std::pair<double, double>> scan, assign, convert;
  for (const int mb : SizesMb) {
    int literals = 0;
    const QString code = GeneratedUnit(qsizetype(mb) * 1024 * 1024, literals);
    TStringTokenList list;
    const double scanS =
        BestSeconds(Runs, [&] { list.Clear(); }, [&] { CollectResStrings(list, code); });
    if (list.Count() != literals) {
      std::fprintf(stderr, "strscanbench: %d literals collected of %d\n", list.Count(), literals);
      return 1;
    }
    const double assignS = BestSeconds(Runs, [] {}, [&] { list.AssignIdentifiers(); });
    QString converted;
    int nrConverted = 0, nrMarked = 0;
    const double convertS = BestSeconds(
        Runs, [&] { converted = code; nrConverted = nrMarked = 0; }, [&] { ConvertToResStrings(list, converted, nrConverted, nrMarked); });
    if (nrConverted != literals) {
      std::fprintf(stderr, "strscanbench: %d literals converted of %d\n", nrConverted, literals);
      return 1;
    }
    std::printf("strscanbench mb=%d bytes=%lld literals=%d scan_s=%.3f assign_s=%.3f convert_s=%.3f\n", mb,
                static_cast<long long>(code.size()), literals, scanS, assignS, convertS);
    std::fflush(stdout);
    scan.push_back({double(code.size()), scanS});
    assign.push_back({double(code.size()), assignS});
    convert.push_back({double(code.size()), convertS});
  }
  const double worst = std::max({bench::SeriesExponent(scan), bench::SeriesExponent(assign), bench::SeriesExponent(convert)});
  std::printf("strscanbench series scan_exponent=%.2f assign_exponent=%.2f convert_exponent=%.2f goal<=1.15 %s\n",
              bench::SeriesExponent(scan), bench::SeriesExponent(assign), bench::SeriesExponent(convert),
              worst <= 1.15 ? "ok" : "over");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The options' first start writes their settings file: into a folder of the bench's own.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  qputenv("KYX_REGISTRY_FILE", home.filePath(QStringLiteral("registry.kvreg")).toUtf8());
  QCoreApplication app(argc, argv);
  int runs = 3;
  std::vector<int> sizes = {1, 2, 4, 8};
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
      runs = std::max(1, args[++i].toInt());
    } else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
      sizes.clear();
      for (const QString& size : args[++i].split(u',', Qt::SkipEmptyParts)) sizes.push_back(std::max(1, size.toInt()));
    } else {
      std::fprintf(stderr, "usage: strscanbench [--runs N] [--sizes MB,MB,...]\n");
      return 2;
    }
  }
  int result = 1;
  InitializeSourceLanguages();
  InitializeResStrUtils();
  try {
    result = Run(runs, sizes);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "strscanbench: %s\n", E.what());
  }
  FinalizeResStrUtils();
  FinalizeSourceLanguages();
  return result;
}
