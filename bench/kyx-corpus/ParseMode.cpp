// MODE parse: each file is read into a module tree by the Delphi module explorer (Delphi 12
// mode, includes found from the file's own folder), and the tree is checked:
//   - every child's parent is the item it hangs under;
//   - each item's line is -1 or a line of the file its section belongs to (the module's file,
//     or the include file whose marker it stands under), and its end line is not before it;
//   - declaration, implementation and parent references point into the same tree.
// MODE dump FILE: prints that tree, one item a line, and the parse messages (see DumpModule).

#include "CorpusMode.h"

#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <algorithm>

namespace kyx::corpus {

namespace {

// Brings up what a parse needs, once per process.
void StartEngine() {
  static const bool started = [] {
    InitializeParser();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    return true;
  }();
  (void)started;
}

// The number of lines of Text as the tokenizer splits it: a line ends at LF, at CR LF and at a
// lone CR (classic Mac line ends).
int CountLines(const QString& Text) {
  TTokenizerLines lines;
  lines.SetTextShared(Text);
  return lines.Count();
}

// Checks a parsed tree. Items read from an include file carry lines of that file: the ones
// under its include-file item, and also those the grammar hangs elsewhere while reading it (a
// module section or a declaration after a block closed inside the file goes to the module).
// So an item under an include-file item must have a line of that file (or of the file whose
// directive opened it), and any other item a line of the module's file or of one of its
// include files.
class TTreeChecker {
public:
  TTreeChecker(const QString& ModuleFile, const QString& Text)
      : FModuleFolder(QFileInfo(ModuleFile).absolutePath()), FModuleLines(CountLines(Text)) {}

  // Empty when the tree is sound, else what is wrong with it.
  QString Check(TModuleItem* Module) {
    FModule = Module;
    FAnyFileLines = FModuleLines;
    CollectIncludes(Module);
    Walk(Module, FAnyFileLines);
    return FProblem;
  }

  int64_t ItemCount() const { return FItemCount; }

private:
  void CollectIncludes(TCodeItem* Item) {
    if (auto* include = dynamic_cast<TIncludeFileItem*>(Item)) {
      const int lines = IncludeLines(include);
      FAnyFileLines = lines < 0 || FAnyFileLines < 0 ? -1 : std::max(FAnyFileLines, lines);
    }
    for (int i = 0; i < Item->ChildCount(); ++i) CollectIncludes(Item->Children(i));
  }

  bool InTree(const TCodeItem* Item) const {
    while (Item->Parent()) Item = Item->Parent();
    return Item == FModule;
  }

  void Fail(const TCodeItem* Item, const QString& What) {
    if (!FProblem.isEmpty()) return;
    FProblem = QStringLiteral("broken invariant at %1 \"%2\" (line %3): %4")
                   .arg(CodeItemKindTypeInfo().NameOf(Item->Kind()), Item->Name())
                   .arg(Item->LineNr())
                   .arg(What);
  }

  // The number of lines of an include file; -1 when it cannot be read (lines unchecked).
  int IncludeLines(const TIncludeFileItem* Include) {
    QString name = Include->FileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QFileInfo(name).isAbsolute() ? name : QDir(FModuleFolder).filePath(name);
    return FileLineCount(path);
  }

  // Line counts of files, kept for the whole run while a file's size and time stay the same.
  static int FileLineCount(const QString& Path) {
    struct TEntry {
      qint64 Size;
      qint64 Time;
      int Lines;
    };
    static QHash<QString, TEntry> counts;
    const QFileInfo info(Path);
    if (!info.isFile()) return -1;
    const qint64 size = info.size();
    const qint64 time = info.lastModified().toMSecsSinceEpoch();
    const auto it = counts.constFind(Path);
    if (it != counts.constEnd() && it->Size == size && it->Time == time) return it->Lines;
    int lines = -1;
    try {
      lines = CountLines(LoadStringFromFile(Path));
    } catch (const std::exception&) {
    }
    counts.insert(Path, TEntry{size, time, lines});
    return lines;
  }

  void Walk(TCodeItem* Item, int FileLines) {
    ++FItemCount;
    const int line = Item->LineNr();
    if (line != -1 && (line < 0 || (FileLines >= 0 && line > FileLines)))
      Fail(Item, QStringLiteral("line outside the file (%1 lines)").arg(FileLines));
    if (line >= 0 && Item->EndLine() < line) Fail(Item, QStringLiteral("end line %1 before the line").arg(Item->EndLine()));
    if (TCodeItem* ref = Item->ParentRef(); ref && !InTree(ref)) Fail(Item, QStringLiteral("parent reference outside the tree"));
    if (auto* proc = dynamic_cast<TProcItem*>(Item)) {
      if (proc->Decl() && !InTree(proc->Decl())) Fail(Item, QStringLiteral("declaration outside the tree"));
      if (proc->Impl() && !InTree(proc->Impl())) Fail(Item, QStringLiteral("implementation outside the tree"));
    }
    int childLines = FileLines;
    if (auto* include = dynamic_cast<TIncludeFileItem*>(Item)) {
      // A declaration that begins before the include directive and goes on in the file ("T =
      // {$I body.inc}") is made after the file was entered: it keeps the line of the file
      // that holds the directive.
      const int lines = IncludeLines(include);
      childLines = lines < 0 || FileLines < 0 ? -1 : std::max(lines, FileLines);
    }
    for (int i = 0; i < Item->ChildCount(); ++i) {
      TCodeItem* child = Item->Children(i);
      if (child->Parent() != Item) Fail(child, QStringLiteral("parent is not the item it hangs under"));
      Walk(child, childLines);
    }
  }

  QString FModuleFolder;
  int FModuleLines;
  int FAnyFileLines = 0;
  TModuleItem* FModule = nullptr;
  int64_t FItemCount = 0;
  QString FProblem;
};

std::unique_ptr<TModuleExplorer> ParseFile(const QString& FileName, const QString& Text) {
  StartEngine();
  std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(lanPascal);
  explorer->Module()->SetFileName(QFileInfo(FileName).absoluteFilePath());
  explorer->Refresh(Text);
  return explorer;
}

bool HasError(const TMessagesItem* Messages) {
  for (int i = 0; i < Messages->MsgCount(); ++i)
    if (Messages->Messages(i)->MessageType() == smtError) return true;
  return false;
}

class TParseMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("parse"); }
  QStringList CounterNames() const override { return {QStringLiteral("items"), QStringLiteral("errors")}; }

  void Process(const QString& FileName, const QString& Text, TCounters& Counters, QString& Problem) override {
    const std::unique_ptr<TModuleExplorer> explorer = ParseFile(FileName, Text);
    TTreeChecker checker(FileName, Text);
    const QString broken = checker.Check(explorer->Module());
    if (!broken.isEmpty()) throw Exception(broken);
    Counters[QStringLiteral("items")] += checker.ItemCount();
    if (HasError(explorer->Errors())) {
      Counters[QStringLiteral("errors")] += 1;
      const TMessageDetails* first = nullptr;
      for (int i = 0; i < explorer->Errors()->MsgCount() && !first; ++i)
        if (explorer->Errors()->Messages(i)->MessageType() == smtError) first = explorer->Errors()->Messages(i);
      Problem = QStringLiteral("error at line %1, column %2: %3")
                    .arg(first->LineNumber())
                    .arg(first->Column())
                    .arg(first->Message());
    }
  }
};

void DumpItem(const TCodeItem* Item, int Level, QString& Out) {
  const QString name = Item->Name().isEmpty() ? QStringLiteral("-") : Item->Name();
  Out += QString(Level * 2, QLatin1Char(' '));
  Out += QStringLiteral("%1 %2 [%3-%4] %5\n")
             .arg(CodeItemKindTypeInfo().NameOf(Item->Kind()), name)
             .arg(Item->LineNr())
             .arg(Item->EndLine())
             .arg(VisibilityTypeInfo().NameOf(Item->Visibility()));
  for (int i = 0; i < Item->ChildCount(); ++i) DumpItem(Item->Children(i), Level + 1, Out);
}

}  // namespace

std::unique_ptr<TCorpusMode> CreateParseMode() { return std::make_unique<TParseMode>(); }

QString DumpModule(const QString& FileName, const QString& Text) {
  const std::unique_ptr<TModuleExplorer> explorer = ParseFile(FileName, Text);
  QString out;
  DumpItem(explorer->Module(), 0, out);
  out += QStringLiteral("messages:\n");
  const TMessagesItem* messages = explorer->Errors();
  for (int i = 0; i < messages->MsgCount(); ++i) {
    const TMessageDetails* m = messages->Messages(i);
    out += QStringLiteral("%1 %2:%3 %4\n")
               .arg(SourceMessageTypeTypeInfo().NameOf(m->MessageType()))
               .arg(m->LineNumber())
               .arg(m->Column())
               .arg(m->Message());
  }
  return out;
}

}  // namespace kyx::corpus
