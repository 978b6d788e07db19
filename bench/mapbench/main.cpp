// mapbench: writes a synthetic detailed linker map of about 100 MB to a temporary folder
// (segment lines naming tens of thousands of units, public symbols, line-number blocks, then
// a block of bound resource files) and reads it with the module analyzer's ExtractModules.
// Run without arguments; the last line reads
//   mapbench bytes=N modules=N seconds=S MBps=X
// with the figures of the fastest of three reads.
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kyx;

namespace {

constexpr qint64 cTargetBytes = 100ll * 1024 * 1024;
constexpr int cUnitCount = 40000;
constexpr int cResourceCount = 200;

// Writes the map; returns its size in bytes, or -1 when it cannot be written.
qint64 WriteMap(const QString& Folder, const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return -1;
  QByteArray block;
  auto flush = [&] {
    file.write(block);
    block.clear();
  };
  block += "\r\n Start         Length     Name                   Class\r\n"
           " 0001:00401000 00123456H .text                   CODE\r\n\r\n\r\n"
           "Detailed map of segments\r\n\r\n";
  static const char* const segments[] = {"C=CODE     S=.text    G=(none)", "C=ICODE    S=.itext   G=(none)",
                                         "C=DATA     S=.data    G=DGROUP", "C=BSS      S=.bss     G=DGROUP"};
  for (const char* segment : segments) {
    for (int u = 0; u < cUnitCount; ++u) {
      block += QByteArray(" 0001:") + QByteArray::number(u * 64, 16).rightJustified(8, '0') + ' ' +
               QByteArray::number(64, 16).rightJustified(8, '0') + ' ' + segment + "   M=Unit" +
               QByteArray::number(u) + " ALIGN=4\r\n";
      if (block.size() > (1 << 20)) flush();
    }
  }
  block += "\r\n\r\n  Address             Publics by Name\r\n\r\n";
  // Line-number blocks until the map is large enough; none of these lines names a module.
  int unit = 0;
  while (file.size() + block.size() < cTargetBytes) {
    block += "\r\nLine numbers for Unit" + QByteArray::number(unit) + "(Unit" + QByteArray::number(unit) +
             ".pas) segment .text\r\n\r\n";
    for (int line = 0; line < 20; ++line)
      block += "   " + QByteArray::number(line * 4 + 10) + " 0001:0000A1B0    " + QByteArray::number(line * 4 + 11) +
               " 0001:0000A1B4    " + QByteArray::number(line * 4 + 12) + " 0001:0000A1BC    " +
               QByteArray::number(line * 4 + 13) + " 0001:0000A1C4\r\n";
    unit = (unit + 1) % cUnitCount;
    if (block.size() > (1 << 20)) flush();
  }
  block += "\r\nBound resource files\r\n\r\n";
  for (int r = 0; r < cResourceCount; ++r) {
    const QByteArray name = (r % 2 ? "Form" : "Res") + QByteArray::number(r) + (r % 2 ? ".dfm" : ".res");
    if (r % 4 < 2) {  // half of them exist
      QFile resource(Folder + u'/' + QString::fromLatin1(name));
      if (resource.open(QIODevice::WriteOnly)) resource.write("x");
    }
    block += name + "\r\n";
  }
  flush();
  return file.size();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "mapbench: cannot create a temporary folder\n");
    return 1;
  }
  const QString mapFile = dir.filePath(QStringLiteral("Bench.map"));
  const qint64 bytes = WriteMap(dir.path(), mapFile);
  if (bytes <= 0) {
    std::fprintf(stderr, "mapbench: cannot write %s\n", qPrintable(mapFile));
    return 1;
  }
  TModuleAnalyzerEngine engine;
  double best = 0;
  int modules = 0;
  for (int run = 0; run < 3; ++run) {
    TMapModuleList list;
    QElapsedTimer timer;
    timer.start();
    engine.ExtractModules(mapFile, list);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("run %d: %.3f s, %d modules\n", run + 1, seconds, list.Count());
    if (run == 0 || seconds < best) best = seconds;
    modules = list.Count();
  }
  std::printf("mapbench bytes=%lld modules=%d seconds=%.3f MBps=%.1f\n", static_cast<long long>(bytes), modules, best,
              bytes / (1024.0 * 1024.0) / std::max(best, 1e-9));
  return 0;
}
