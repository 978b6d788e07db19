// MODE diff: each file is analysed by the structured difference analyzer against itself and
// against a copy cut off at its middle line (both sides of every part written out each time).
//   parts      the parts of the analyses of the files against themselves (classes, their
//              members, procedural types and routines)
//   selfdiffs  files whose analysis against themselves has a part that is not identical, or
//              whose reduced module texts differ
// MODE diffdump LEFT RIGHT: prints the analysis of the two files as stable text (see DumpDiff).

#include "CorpusMode.h"

#include "Diff/DiffAnalyzers.h"
#include "Diff/DiffModel.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/ClassEx.h"

#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>

namespace kyx::corpus {

namespace {

// Brings up what a parse needs, once per process.
void StartDiffEngine() {
  static const bool started = [] {
    InitializeParser();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    return true;
  }();
  (void)started;
}

void SetSide(TModuleItem* Module, TStringList& Source, const QString& FileName, const QString& Text) {
  // Include files are looked up from the module's folder.
  Module->SetFileName(FileName.isEmpty() ? QString() : QFileInfo(FileName).absoluteFilePath());
  Source.SetText(Text);
}

// What the viewer does when each part is selected: both sides written out.
int64_t WriteAllParts(const TCustomDiffAnalyzer& Analyzer) {
  int64_t lines = 0;
  ForEachDiffPart(Analyzer, [&](const TDiffPart* Part) {
    TStringList left, right;
    Part->WriteLeft(left);
    Part->WriteRight(right);
    lines += left.Count() + right.Count();
  });
  return lines;
}

class TDiffMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("diff"); }
  QStringList CounterNames() const override { return {QStringLiteral("parts"), QStringLiteral("selfdiffs")}; }
  bool ShowsRate() const override { return false; }

  void Process(const QString& FileName, const QString& Text, TCounters& Counters, QString& Problem) override {
    StartDiffEngine();
    // A fresh analyzer for each file, so that no file's result depends on the one before.
    TDiffAnalyzer analyzer;
    SetSide(analyzer.LeftModule(), analyzer.LeftSource(), FileName, Text);
    SetSide(analyzer.RightModule(), analyzer.RightSource(), FileName, Text);
    analyzer.Analyze();
    int64_t parts = 0;
    int64_t changed = 0;
    QString first;
    ForEachDiffPart(analyzer, [&](const TDiffPart* Part) {
      ++parts;
      if (Part->Status() == dsIdentical) return;
      if (changed++ == 0)
        first = QStringLiteral("%1 %2").arg(Part->Caption(), DiffStatusTypeInfo().NameOf(Part->Status()));
    });
    Counters[QStringLiteral("parts")] += parts;
    WriteAllParts(analyzer);
    if (changed > 0 || !analyzer.RestIdentical()) {
      Counters[QStringLiteral("selfdiffs")] += 1;
      Problem = changed > 0 ? QStringLiteral("differs from itself: %1 parts, first %2").arg(changed).arg(first)
                            : QStringLiteral("differs from itself: the reduced texts differ");
    }
    // The same file against its first half.
    const QStringList lines = analyzer.LeftSource().ToStringList();
    analyzer.RightSource().SetStringList(lines.mid(0, lines.size() / 2));
    analyzer.Analyze();
    WriteAllParts(analyzer);
  }
};

QString PartLine(const TDiffPart* Part, int Level) {
  return QString(Level * 2, QLatin1Char(' ')) + QStringLiteral("%1 %2 %3\n").arg(CodeItemKindTypeInfo().NameOf(Part->Kind()),
                                                                                DiffStatusTypeInfo().NameOf(Part->Status()),
                                                                                Part->Caption());
}

void DumpLines(const QString& Title, const TStrings& Lines, QString& Out) {
  Out += Title + QLatin1Char('\n');
  for (int i = 0; i < Lines.Count(); ++i) Out += Lines.Get(i) + QLatin1Char('\n');
}

}  // namespace

std::unique_ptr<TCorpusMode> CreateDiffMode() { return std::make_unique<TDiffMode>(); }

// The analysis of two files as text: the parts (kind, status, caption), the reduced texts'
// identity, the message lines of both sides and both reduced texts.
QString DumpDiff(const QString& LeftFile, const QString& LeftText, const QString& RightFile, const QString& RightText) {
  StartDiffEngine();
  TDiffAnalyzer analyzer;
  SetSide(analyzer.LeftModule(), analyzer.LeftSource(), LeftFile, LeftText);
  SetSide(analyzer.RightModule(), analyzer.RightSource(), RightFile, RightText);
  analyzer.Analyze();
  QString out = QStringLiteral("classes:\n");
  for (int i = 0; i < analyzer.ClassCount(); ++i) {
    const TDiffClass* cls = analyzer.Classes(i);
    out += PartLine(cls, 1);
    for (int m = 0; m < cls->Members().Count(); ++m) out += PartLine(cls->Members().Parts(m), 2);
  }
  out += QStringLiteral("delegates:\n");
  for (int i = 0; i < analyzer.DelegateCount(); ++i) out += PartLine(analyzer.Delegates(i), 1);
  out += QStringLiteral("procedures:\n");
  for (int i = 0; i < analyzer.ProcCount(); ++i) out += PartLine(analyzer.Procs(i), 1);
  out += QStringLiteral("RestIdentical=%1\n").arg(analyzer.RestIdentical() ? QStringLiteral("True") : QStringLiteral("False"));
  out += QStringLiteral("MessageLevel=%1\n").arg(analyzer.MessageLevel());
  DumpLines(QStringLiteral("left messages:"), analyzer.LeftMessages(), out);
  DumpLines(QStringLiteral("right messages:"), analyzer.RightMessages(), out);
  DumpLines(QStringLiteral("left text:"), analyzer.LeftText(), out);
  DumpLines(QStringLiteral("right text:"), analyzer.RightText(), out);
  return out;
}

// kyx-corpus diffdump LEFT RIGHT: the dump on stdout; exit 1 when a file cannot be read or
// analysed, 3 for a bad command line.
int DiffDumpMain(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kyx-corpus diffdump LEFT RIGHT\n");
    return 3;
  }
  const QString left = QString::fromLocal8Bit(argv[2]);
  const QString right = QString::fromLocal8Bit(argv[3]);
  for (const QString& file : {left, right})
    if (!QFileInfo(file).isFile()) {
      std::fprintf(stderr, "kyx-corpus: %s: no such file\n", qUtf8Printable(file));
      return 3;
    }
  try {
    std::fputs(qUtf8Printable(DumpDiff(left, LoadStringFromFile(left), right, LoadStringFromFile(right))), stdout);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kyx-corpus: %s\n", e.what());
    return 1;
  }
}

}  // namespace kyx::corpus
