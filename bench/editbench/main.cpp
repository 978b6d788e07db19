// editbench: milliseconds per "Add Method" and "Add Field" command through the headless text
// host on a large unit, the batch's re-parse included, so that a command can be compared with
// a keystroke.
//
//   editbench [--runs N] [FILE CLASS]
//
// The unit is linked once; each run puts the cursor on the class's heading and runs the
// command (the dialogs answer "accepted, unchanged"), then the next run adds the next member.
// One line per command: "editbench FILE lines=N command=C runs=N best_ms=X median_ms=Y".
// Without arguments it uses the 5,000-line unit of the parser benchmark and its TPascalScanner.

#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodePreferences.h"
#include "Engine/SortingOpts.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Editable.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const char* const DefaultFile = "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pscanner.pp";
const char* const DefaultClass = "TPascalScanner = class";

int Bench(kyx::TTextModuleLink& Link, const QString& FileName, const QString& ClassHeading, kyx::TCodeItemKind Kind,
          int Runs) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    int line = -1;
    for (int l = 0; l < Link.Buffer()->Count() && line < 0; ++l)
      if (Link.Buffer()->Strings(l).contains(ClassHeading)) line = l;
    if (line < 0) {
      std::fprintf(stderr, "editbench: no line holds %s\n", qUtf8Printable(ClassHeading));
      return 2;
    }
    Link.EditorInterface()->SetCursor(line, 2);
    const auto start = std::chrono::steady_clock::now();
    Link.Editor()->AddMemberAtCurLine(Kind);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("editbench %s lines=%d command=%s runs=%d best_ms=%.2f median_ms=%.2f\n", qUtf8Printable(FileName),
              Link.Buffer()->Count(), Kind == kyx::ckMethod ? "AddMethod" : "AddField", Runs, ms.front(),
              ms[ms.size() / 2]);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  QStringList args;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--runs") && i + 1 < argc)
      runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    else
      args << arg;
  }
  const QString file = args.size() >= 1 ? args[0] : QString::fromLatin1(DefaultFile);
  const QString heading = args.size() >= 2 ? args[1] : QString::fromLatin1(DefaultClass);
  if (!QFileInfo(file).isFile()) {
    std::fprintf(stderr, "usage: editbench [--runs N] [FILE CLASSHEADING]\n");
    return 3;
  }
  int result = 0;
  try {
    kyx::InitializeParser();
    kyx::InitPreferences();
    kyx::InitializeSortingOptions();
    kyx::InitializeEditable();
    kyx::InitModuleEditors();
    kyx::InitializePascalEditors();
    kyx::InitializeJarnexEditors();
    kyx::ResetEditingOptions();
    {
      // The link's file name picks the parser: a ".pp" unit is linked as ".pas".
      const QFileInfo info(file);
      kyx::TTextModuleLink link(info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".pas"),
                                [](kyx::TModuleItem* Module, kyx::TEditSynchronizer* Synchronizer) {
                                  return std::unique_ptr<kyx::TModuleEditor>(
                                      std::make_unique<kyx::TJarnexEditor>(Module, Synchronizer));
                                });
      kyx::TStringList lines;
      lines.SetText(kyx::LoadStringFromFile(file));
      link.LoadLines(lines.ToStringList());
      result = Bench(link, file, heading, kyx::ckMethod, runs);
      if (result == 0) result = Bench(link, file, heading, kyx::ckField, runs);
    }
    kyx::FinalizeJarnexEditors();
    kyx::FinalizePascalEditors();
    kyx::FinalizeModuleEditors();
    kyx::FinalizeEditable();
    kyx::FinalizeSortingOptions();
    kyx::FinalizeParser();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "editbench: %s\n", e.what());
    return 1;
  }
  return result;
}
