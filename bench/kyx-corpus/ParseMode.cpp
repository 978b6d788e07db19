// MODE parse: each file is read into a module tree by the Delphi module explorer (Delphi 12
// mode, includes found from the file's own folder), and the tree is checked (TParseTreeCheck:
// parents, lines within the files read, references inside the tree).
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
#include "Parser/ParseTreeChecks.h"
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

// The number of lines of a file, kept for the whole run while its size and time stay the
// same; -1 when it cannot be read.
int FileLineCount(const QString& Path) {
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
    lines = TTokenizerLines::CountLines(LoadStringFromFile(Path));
  } catch (const std::exception&) {
  }
  counts.insert(Path, TEntry{size, time, lines});
  return lines;
}

// The tree check of a module file: include files are found from the module's folder.
TParseTreeCheck FileTreeCheck(const QString& ModuleFile, const QString& Text) {
  const QString folder = QFileInfo(ModuleFile).absolutePath();
  return TParseTreeCheck(TTokenizerLines::CountLines(Text), [folder](const TIncludeFileItem* Include) {
    QString name = Include->FileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return FileLineCount(QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name));
  });
}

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
    TParseTreeCheck checker = FileTreeCheck(FileName, Text);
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
