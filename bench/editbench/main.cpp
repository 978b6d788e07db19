// editbench: milliseconds per "Add Method", "Add Field" and "Rename Method" command through
// the headless text host on a large unit, the batch's re-parse included, so that a command can
// be compared with a keystroke, and of one parse of the unit to compare them with.
//
//   editbench [--runs N] [FILE CLASS]
//
// The unit is linked once; each run puts the cursor on the class's heading and runs the
// command (the dialogs answer "accepted, unchanged"), then the next run adds the next member.
// The rename renames the class's method with the most calls in the class's methods (the scope
// question answered with its proposal, the class), back and forth.
// One line per command: "editbench FILE lines=N command=C runs=N best_ms=X median_ms=Y", C one
// of AddMethod, AddField, RenameMethod and Parse.
// Without arguments it uses the 5,000-line unit of the parser benchmark and its TPascalScanner.

#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/CodeSnippets.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SortingOpts.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/Editable.h"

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

void Report(const QString& FileName, int Lines, const char* Command, std::vector<double>& Ms) {
  std::sort(Ms.begin(), Ms.end());
  std::printf("editbench %s lines=%d command=%s runs=%d best_ms=%.2f median_ms=%.2f\n", qUtf8Printable(FileName),
              Lines, Command, static_cast<int>(Ms.size()), Ms.front(), Ms[Ms.size() / 2]);
  std::fflush(stdout);
}

// The class whose heading line holds ClassHeading.
kyx::TClassItem* ClassAtHeading(kyx::TTextModuleLink& Link, const QString& ClassHeading) {
  std::vector<kyx::TCodeItem*> pending{Link.Module().get()};
  while (!pending.empty()) {
    kyx::TCodeItem* item = pending.back();
    pending.pop_back();
    auto* c = dynamic_cast<kyx::TClassItem*>(item);
    if (c && c->LineNr() >= 0 && Link.Buffer()->Strings(c->LineNr()).contains(ClassHeading)) return c;
    for (int i = 0; i < item->ChildCount(); ++i) pending.push_back(item->Children(i));
  }
  return nullptr;
}

// The method of C whose name occurs most often in C's method implementations.
QString MostCalledMethod(kyx::TTextModuleLink& Link, kyx::TClassItem* C) {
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
  QString best;
  int most = -1;
  for (int i = 0; i < C->ChildCount(); ++i)
    if (auto found = counts.find(C->Children(i)->Name().toLower()); found != counts.end() && found->second > most) {
      most = found->second;
      best = C->Children(i)->Name();
    }
  return best;
}

int BenchRename(kyx::TTextModuleLink& Link, const QString& FileName, const QString& ClassHeading, int Runs) {
  kyx::TClassItem* c = ClassAtHeading(Link, ClassHeading);
  const QString name = c ? MostCalledMethod(Link, c) : QString();
  if (name.isEmpty()) {
    std::fprintf(stderr, "editbench: no method to rename in %s\n", qUtf8Printable(ClassHeading));
    return 2;
  }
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
    Link.Editor()->RenameItem(method, from, to);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(FileName, Link.Buffer()->Count(), "RenameMethod", ms);
  return 0;
}

void BenchParse(kyx::TTextModuleLink& Link, const QString& FileName, int Runs) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Link.Reparse();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(FileName, Link.Buffer()->Count(), "Parse", ms);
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
    // New bodies are written from the code snippets: the built-in ones, as the add-in defines
    // them.
    kyx::InitializeCodeSnippets();
    DefineMethodBodySnippets();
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
      if (result == 0) result = BenchRename(link, file, heading, runs);
      if (result == 0) BenchParse(link, file, runs);
    }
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
