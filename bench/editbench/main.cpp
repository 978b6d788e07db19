// editbench: milliseconds per "Add Method", "Add Field" and "Rename Method" command through
// the headless text host on a large unit, the batch's re-parse included, so that a command can
// be compared with a keystroke, and of one parse of the unit to compare them with.
//
//   editbench [--runs N] [FILE CLASS]
//
// CLASS is the class's name (TCustomGrid) or text of its heading line (TPascalScanner = class);
// the class's full declaration is taken, not a forward declaration before it.
//
// The unit is linked once; each run puts the cursor on the class's heading and runs the
// command (the dialogs answer "accepted, unchanged"), then the next run adds the next member.
// The rename renames the class's method with the most calls in the class's methods (the scope
// question answered with its proposal, the class), back and forth; when that rename is refused,
// the method with the next most calls.
// The sort rearranges the class's members and their implementations by name, ascending and
// descending in turn, as the sort command does (the directives question answered OK).
// One line per command: "editbench FILE lines=N command=C runs=N best_ms=X median_ms=Y", C one
// of AddMethod, AddField, RenameMethod, Parse and Sort; then Add Method and the rename in parse
// times: "editbench FILE addmethod_per_parse best=X median=Y goal<=1.5 ok|over rename_per_parse
// best=X median=Y goal<=1.5 ok|over" ("rename_per_parse none" when no rename was measured); the Sort line adds
// "parse_times=Z", its median over the median of a parse (the goal is at most 3). A rename or
// sort that the class refuses at once is told on stderr and left out.
// Without arguments it uses the 5,000-line unit of the parser benchmark and its TPascalScanner,
// and for the sort (and a parse to compare it with) the 6,000-line parse-tree builder of the
// Lazarus code formatter.

#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SortingOpts.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "Wizards/KyxSorters.h"
#include "World/ClassEx.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The best and median milliseconds of the last Add Method, the last method rename (0: none
// measured) and of the last parse.
double AddMethodBest = 0, AddMethodMedian = 0, RenameBest = 0, RenameMedian = 0, ParseBest = 0, ParseMedian = 0;

const char* const DefaultFile = "/usr/share/fpcsrc/3.2.2/packages/fcl-passrc/src/pscanner.pp";
const char* const DefaultClass = "TPascalScanner = class";
const char* const DefaultSortFile = "/usr/lib/lazarus/2.2.6/components/jcf2/Parse/BuildParseTree.pas";
const char* const DefaultSortClass = "TBuildParseTree = class(";

// The class given as its name ("TCustomGrid") or as text of its heading line ("TCustomGrid =
// class"): the class item with a body of that name, not a forward declaration (TFoo = class;)
// that stands before it, nor a class of another name whose heading line holds the text.
kyx::TClassItem* ClassAtHeading(kyx::TTextModuleLink& Link, const QString& ClassHeading) {
  static const QRegularExpression firstName(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_.]*)"));
  const QString name = firstName.match(ClassHeading).captured(1);
  const bool nameOnly = ClassHeading.trimmed() == name;
  kyx::TClassItem* shortForm = nullptr;
  std::vector<kyx::TCodeItem*> pending{Link.Module().get()};
  while (!pending.empty()) {
    kyx::TCodeItem* item = pending.back();
    pending.pop_back();
    auto* c = dynamic_cast<kyx::TClassItem*>(item);
    if (c && c->LineNr() >= 0 && c->LineNr() < Link.Buffer()->Count() && !c->Stub() &&
        c->Name().compare(name, Qt::CaseInsensitive) == 0 &&
        (nameOnly || Link.Buffer()->Strings(c->LineNr()).contains(ClassHeading))) {
      if (c->Normalized()) return c;
      if (!shortForm) shortForm = c;
    }
    for (int i = item->ChildCount(); i-- > 0;) pending.push_back(item->Children(i));
  }
  return shortForm;
}

int Bench(kyx::TTextModuleLink& Link, const QString& FileName, const QString& ClassHeading, kyx::TCodeItemKind Kind,
          int Runs) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    // The heading of the newest parse: the previous run moved the lines.
    const kyx::TClassItem* c = ClassAtHeading(Link, ClassHeading);
    if (!c) {
      std::fprintf(stderr, "editbench: no class declaration %s\n", qUtf8Printable(ClassHeading));
      return 2;
    }
    const int line = c->LineNr();
    Link.EditorInterface()->SetCursor(line, 2);
    const auto start = std::chrono::steady_clock::now();
    Link.Editor()->AddMemberAtCurLine(Kind);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  if (Kind == kyx::ckMethod) {
    AddMethodBest = ms.front();
    AddMethodMedian = ms[ms.size() / 2];
  }
  std::printf("editbench %s lines=%d command=%s runs=%d best_ms=%.2f median_ms=%.2f\n", qUtf8Printable(FileName),
              Link.Buffer()->Count(), Kind == kyx::ckMethod ? "AddMethod" : "AddField", Runs, ms.front(),
              ms[ms.size() / 2]);
  std::fflush(stdout);
  return 0;
}

void Report(const QString& FileName, int Lines, const char* Command, std::vector<double>& Ms) {
  std::sort(Ms.begin(), Ms.end());
  std::printf("editbench %s lines=%d command=%s runs=%d best_ms=%.2f median_ms=%.2f\n", qUtf8Printable(FileName),
              Lines, Command, static_cast<int>(Ms.size()), Ms.front(), Ms[Ms.size() / 2]);
  std::fflush(stdout);
}

// The methods of C by how often their names occur in C's method implementations, most first
// (the earlier one of equal counts first).
QStringList MethodsByCalls(kyx::TTextModuleLink& Link, kyx::TClassItem* C) {
  std::map<QString, int> counts;
  for (int i = 0; i < C->ChildCount(); ++i)
    if (C->Children(i)->Kind() == kyx::ckMethod && !C->Children(i)->Name().contains(u'<'))
      counts[C->Children(i)->Name().toLower()] = 0;
  kyx::TCodeItemList impls;
  C->CollectMethodImplementations(impls);
  const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
  for (kyx::TCodeItem* impl : impls) {
    auto* proc = dynamic_cast<kyx::TProcItem*>(impl);
    if (!proc || proc->LineNr() < 0) continue;
    for (int l = proc->LineNr(); l <= proc->BodyEndLine() && l < Link.Buffer()->Count(); ++l)
      for (auto it = word.globalMatch(Link.Buffer()->Strings(l)); it.hasNext();)
        if (auto found = counts.find(it.next().captured().toLower()); found != counts.end()) ++found->second;
  }
  std::vector<std::pair<int, QString>> ranked;
  for (int i = 0; i < C->ChildCount(); ++i)
    if (auto found = counts.find(C->Children(i)->Name().toLower()); found != counts.end()) {
      ranked.emplace_back(found->second, C->Children(i)->Name());
      counts.erase(found);
    }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
  QStringList result;
  for (const auto& entry : ranked) result << entry.second;
  return result;
}

int BenchRename(kyx::TTextModuleLink& Link, const QString& FileName, const QString& ClassHeading, int Runs) {
  kyx::TClassItem* c = ClassAtHeading(Link, ClassHeading);
  QStringList candidates = c ? MethodsByCalls(Link, c) : QStringList();
  if (candidates.isEmpty()) {
    std::fprintf(stderr, "editbench: no method to rename in %s\n", qUtf8Printable(ClassHeading));
    return 2;
  }
  QString name = candidates.takeFirst();
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    // Each run renames the method of the newest parse, back and forth.
    c = ClassAtHeading(Link, ClassHeading);
    const QString from = i % 2 == 0 ? name : name + QStringLiteral("Kx");
    const QString to = i % 2 == 0 ? name + QStringLiteral("Kx") : name;
    int index = -1;
    if (!c || !c->FindChild(from, {kyx::ckMethod}, index)) {
      std::fprintf(stderr, "editbench: method %s not found\n", qUtf8Printable(from));
      return 2;
    }
    kyx::TCodeItem* method = c->Children(index);
    const auto start = std::chrono::steady_clock::now();
    try {
      Link.Editor()->RenameItem(method, from, to);
    } catch (const kyx::EKvToolsException& E) {
      // A refused rename changes nothing: before the first rename the next method is tried.
      if (i > 0) {
        std::fprintf(stderr, "editbench: the rename was refused: %s\n", qUtf8Printable(E.Message()));
        return 2;
      }
      if (candidates.isEmpty()) {
        std::fprintf(stderr, "editbench: no rename measured, every method's rename was refused, the last: %s\n",
                     qUtf8Printable(E.Message()));
        return 0;
      }
      std::fprintf(stderr, "editbench: renaming the next method, the rename was refused: %s\n",
                   qUtf8Printable(E.Message()));
      name = candidates.takeFirst();
      --i;
      continue;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(FileName, Link.Buffer()->Count(), "RenameMethod", ms);
  RenameBest = ms.front();
  RenameMedian = ms[ms.size() / 2];
  return 0;
}

bool ByNameUp(kyx::TCodeItem*, kyx::TList& Intf, kyx::TList& Impl, kyx::TRearrangeOptions& Options) {
  Intf.Sort(kyx::CodeItemNameSort);
  Impl.Sort(kyx::CodeItemNameSort);
  Options = kyx::TRearrangeOptions{kyx::reInterface, kyx::reImplementation};
  return true;
}

bool ByNameDown(kyx::TCodeItem* Parent, kyx::TList& Intf, kyx::TList& Impl, kyx::TRearrangeOptions& Options) {
  ByNameUp(Parent, Intf, Impl, Options);
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  for (int i = 0, j = Impl.Count() - 1; i < j; ++i, --j) Impl.Exchange(i, j);
  return true;
}

int BenchSort(kyx::TTextModuleLink& Link, const QString& FileName, const QString& ClassHeading, int Runs,
              double ParseMs) {
  // The question about compiler directives in the class gets its default answer, OK.
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    kyx::TClassItem* c = ClassAtHeading(Link, ClassHeading);
    if (!c) {
      std::fprintf(stderr, "editbench: no class at %s\n", qUtf8Printable(ClassHeading));
      return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
      dynamic_cast<kyx::TPascalModuleEditor&>(*Link.Editor()).Rearrange(c, i % 2 == 0 ? ByNameUp : ByNameDown);
    } catch (const kyx::EKvToolsException& E) {
      // Refused before its first change (a class the sort cannot rearrange): nothing to measure.
      if (i == 0) {
        std::fprintf(stderr, "editbench: no sort measured, the sort was refused: %s\n", qUtf8Printable(E.Message()));
        return 0;
      }
      std::fprintf(stderr, "editbench: the sort was refused: %s\n", qUtf8Printable(E.Message()));
      return 2;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("editbench %s lines=%d command=Sort runs=%d best_ms=%.2f median_ms=%.2f parse_times=%.2f\n",
              qUtf8Printable(FileName), Link.Buffer()->Count(), Runs, ms.front(), ms[ms.size() / 2],
              ParseMs > 0 ? ms[ms.size() / 2] / ParseMs : 0.0);
  std::fflush(stdout);
  return 0;
}

double BenchParse(kyx::TTextModuleLink& Link, const QString& FileName, int Runs) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Link.Reparse();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(FileName, Link.Buffer()->Count(), "Parse", ms);
  ParseBest = ms.front();
  ParseMedian = ms[ms.size() / 2];
  return ms[ms.size() / 2];
}

// The built-in snippet of a new method's body.
void DefineMethodBodySnippets() {
  kyx::TCodeSnippetStore& store = kyx::CodeSnippetStores().SnippetStore(kyx::lanPascal);
  kyx::TCodeSnippetType* methods = store.DefineSnippetType(kyx::MethodImplementationSnippetType());
  methods->SetMacros({QStringLiteral("Classname"), QStringLiteral("TrimmedClassName"), QStringLiteral("MemberName"),
                      QStringLiteral("CallParams"), QStringLiteral("ReturnType"), QStringLiteral("CallInheritedMethod"),
                      QStringLiteral("DefaultMethodBody")});
  methods->AddPredefinedSnippet(QStringLiteral("Default method body"), QStringLiteral("<!DefaultMethodBody!>"));
  methods->AddPredefinedSnippet(QStringLiteral("Call inherited / base method"), QStringLiteral("<!CallInheritedMethod!>"));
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
    std::fprintf(stderr, "usage: editbench [--runs N] [FILE CLASS]\n");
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
    kyx::InitializeKyxSorters();
    // New bodies are written from the code snippets: the built-in ones, as the add-in defines
    // them.
    kyx::InitializeCodeSnippets();
    DefineMethodBodySnippets();
    kyx::ResetEditingOptions();
    // The link's file name picks the parser: a ".pp" unit is linked as ".pas".
    const auto linkUnit = [](const QString& File) {
      const QFileInfo info(File);
      auto link = std::make_unique<kyx::TTextModuleLink>(
          info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".pas"),
          [](kyx::TModuleItem* Module, kyx::TEditSynchronizer* Synchronizer) {
            return std::unique_ptr<kyx::TModuleEditor>(std::make_unique<kyx::TJarnexEditor>(Module, Synchronizer));
          });
      kyx::TStringList lines;
      lines.SetText(kyx::LoadStringFromFile(File));
      link->LoadLines(lines.ToStringList());
      return link;
    };
    double parseMs = 0;
    {
      const std::unique_ptr<kyx::TTextModuleLink> link = linkUnit(file);
      result = Bench(*link, file, heading, kyx::ckMethod, runs);
      if (result == 0) result = Bench(*link, file, heading, kyx::ckField, runs);
      if (result == 0) result = BenchRename(*link, file, heading, runs);
      if (result == 0) {
        parseMs = BenchParse(*link, file, runs);
        // Add Method and the method rename (their re-parses included) in parse times, best
        // against best and median against median; the goal of each is at most 1.5.
        const double best = ParseBest > 0 ? AddMethodBest / ParseBest : 0;
        const double median = ParseMedian > 0 ? AddMethodMedian / ParseMedian : 0;
        QString rename = QStringLiteral("rename_per_parse none");
        if (RenameBest > 0 && ParseBest > 0 && ParseMedian > 0) {
          const double renameBest = RenameBest / ParseBest;
          const double renameMedian = RenameMedian / ParseMedian;
          rename = QString::asprintf("rename_per_parse best=%.2f median=%.2f goal<=1.5 %s", renameBest, renameMedian,
                                     std::min(renameBest, renameMedian) <= 1.5 ? "ok" : "over");
        }
        std::printf("editbench %s addmethod_per_parse best=%.2f median=%.2f goal<=1.5 %s %s\n", qUtf8Printable(file), best,
                    median, std::min(best, median) <= 1.5 ? "ok" : "over", qUtf8Printable(rename));
      }
      if (result == 0 && !args.isEmpty()) result = BenchSort(*link, file, heading, runs, parseMs);
    }
    // Without arguments the sort takes a unit of its own (the default class holds nested types,
    // which no sort rearranges): the Lazarus code formatter's parse-tree builder, one class
    // with some three hundred methods, when it is installed.
    if (result == 0 && args.isEmpty()) {
      const QString sortFile = QString::fromLatin1(DefaultSortFile);
      if (QFileInfo(sortFile).isFile()) {
        const std::unique_ptr<kyx::TTextModuleLink> link = linkUnit(sortFile);
        const double sortParseMs = BenchParse(*link, sortFile, runs);
        result = BenchSort(*link, sortFile, QString::fromLatin1(DefaultSortClass), runs, sortParseMs);
      } else {
        std::fprintf(stderr, "editbench: %s not found, no sort measured\n", DefaultSortFile);
      }
    }
    kyx::FinalizeKyxSorters();
    kyx::FinalizeCodeSnippets();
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
