#include "FuzzEntries.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/Kyx.SimpleParser.Lexer.h"
#include "Engine/Kyx.UsesClause.Types.h"
#include "Engine/ModuleItems.h"
#include "Engine/ResStrUtils.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/ParseTreeChecks.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IniFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "UnitDeps/DepAnalyzers.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kyx::fuzz {

namespace {

// A broken promise of a reader: reported as an exception of no kind the system raises, so the
// fuzzer stops on it and the replay test fails.
void Require(bool Condition, const QString& What) {
  if (!Condition) throw std::logic_error(What.toStdString());
}

QByteArray Bytes(const uint8_t* Data, size_t Size) {
  return QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

// The text of a source file made of the input's bytes, decoded as files are (a byte-order
// mark selects UTF-8 or UTF-16, else UTF-8 when valid, else Windows-1252).
QString SourceText(const QByteArray& Bytes) { return DecodeTextFileBytes(Bytes); }

// An input that holds a module and the include file that every include directive of it
// reads: the bytes before the first NUL byte are the module; those after it, when there is
// one, the include file.
struct TSourceWithInclude {
  QString Module;
  QString Include;
  bool HasInclude = false;

  TSourceWithInclude(const uint8_t* Data, size_t Size) {
    const QByteArray all = Bytes(Data, Size);
    const qsizetype nul = all.indexOf('\0');
    if (nul < 0) {
      Module = SourceText(all);
      return;
    }
    Module = SourceText(all.left(nul));
    Include = SourceText(all.mid(nul + 1));
    HasInclude = true;
  }

  // Every name finds the one include file, as a file system would under one path: the file
  // cannot include itself again.
  bool ResolveInclude(QString& FileName, QString& Code) const {
    if (!HasInclude) return false;
    FileName = QStringLiteral("/fuzz/Include.inc");
    Code = Include;
    return true;
  }
};

// A folder of the process for the targets that read files; removed when the process ends.
const QString& WorkFolder() {
  static const std::unique_ptr<QTemporaryDir> folder = [] {
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kyx-fuzz-XXXXXX"));
    if (!dir->isValid()) throw std::runtime_error("cannot create a temporary folder");
    return dir;
  }();
  static const QString path = folder->path();
  return path;
}

// Writes the input as the file Name of the work folder and gives its path.
QString InputFile(const QString& Name, const uint8_t* Data, size_t Size) {
  const QString path = WorkFolder() + u'/' + Name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) != static_cast<qint64>(Size))
    throw std::runtime_error("cannot write the input file");
  return path;
}

// --- the targets --------------------------------------------------------------------------

// The Pascal tokenizer over the whole text, comments and directives included.
void FuzzTokenizer(const uint8_t* Data, size_t Size) {
  const QString text = SourceText(Bytes(Data, Size));
  const auto tokenizer = TPascalTokenizer::Create(text);
  for (;;) {
    TTokenKind kind;
    try {
      kind = tokenizer->ReadToken();
    } catch (const ETokenError&) {
      kind = tkError;  // the tokenizer stands behind the error token and reads on
    }
    if (kind == tkNone) break;
    Require(tokenizer->TokenStartLine() >= 1, QStringLiteral("token before the first line"));
  }
}

// The preprocessor of the Delphi 12 compiler; every include file reads the input's include
// text.
void FuzzPreprocessor(const uint8_t* Data, size_t Size) {
  const TSourceWithInclude input(Data, Size);
  TPascalPreprocessor preprocessor;
  preprocessor.Context()->SetCompilerVersion(dcmpDelphi12Win32);
  preprocessor.SetOnConditionError([](const QString&) {});
  preprocessor.SetOnResolveInclude([&input](QString& Name, QString& Code) { return input.ResolveInclude(Name, Code); });
  preprocessor.LoadCode(input.Module);
  preprocessor.Tokenizer()->SetCurrentFileName(QStringLiteral("/fuzz/Input.pas"));
  for (;;) {
    TTokenKind kind;
    try {
      kind = preprocessor.ReadToken();
    } catch (const ETokenError&) {
      kind = tkError;
    }
    if (kind == tkNone) break;
  }
}

// The uses-clause reader and its lexer: the tokens the lexer hands out, put together, are the
// whole text.
void FuzzUses(const uint8_t* Data, size_t Size) {
  const QString text = SourceText(Bytes(Data, Size));
  int expected = 0;
  bool mismatch = false;
  TmwPasLex lexer;
  lexer.OnToken = [&](TmwBasePasLex* L) {
    if (mismatch || L->TokenID() == ptNull) return;
    if (L->TokenPos() != expected || L->TokenLen() <= 0) {
      mismatch = true;
      return;
    }
    expected = L->RunPos();
  };
  TUsesInfoReader reader;
  reader.LoadSource(text, lexer);
  for (const TUnitSection section : {sInterface, sImplementation}) {
    const TUsesInfo* info = reader.GetTarget(section);
    Require(info != nullptr, QStringLiteral("no uses information"));
  }
  while (lexer.TokenID() != ptNull && !mismatch) lexer.Next();
  Require(!mismatch, QStringLiteral("a token does not continue the text"));
  const QStringView origin = lexer.Origin();
  Require(origin.data() == text.constData() || origin == QStringView(text), QStringLiteral("the lexer read another text"));
  Require(lexer.TokenPos() == text.size() && expected == text.size(), QStringLiteral("the tokens end before the text"));
}

// The Delphi module explorer with the include files served from the input.
class TFuzzExplorer final : public TDelphiModuleExplorer {
public:
  static std::unique_ptr<TFuzzExplorer> Create(const TSourceWithInclude& Input) {
    return CreateExplorer(std::unique_ptr<TFuzzExplorer>(new TFuzzExplorer(Input)));
  }
  bool ResolveInclude(QString& FileName, QString& IncludeCode) override {
    return FInput.ResolveInclude(FileName, IncludeCode);
  }

private:
  explicit TFuzzExplorer(const TSourceWithInclude& Input) : FInput(Input) {}
  const TSourceWithInclude& FInput;
};

// A full parse, then the tree check of the corpus tool.
void FuzzExplorer(const uint8_t* Data, size_t Size) {
  const TSourceWithInclude input(Data, Size);
  const std::unique_ptr<TFuzzExplorer> explorer = TFuzzExplorer::Create(input);
  explorer->Module()->SetFileName(QStringLiteral("/fuzz/Input.pas"));
  explorer->Refresh(input.Module);
  const int includeLines = input.HasInclude ? TTokenizerLines::CountLines(input.Include) : -1;
  TParseTreeCheck check(TTokenizerLines::CountLines(input.Module), [includeLines](const TIncludeFileItem*) { return includeLines; });
  const QString problem = check.Check(explorer->Module());
  Require(problem.isEmpty(), problem);
}

// The XML reader; what it built is written again.
void FuzzXml(const uint8_t* Data, size_t Size) {
  QByteArray bytes = Bytes(Data, Size);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TXMLDocument doc;
  TXMLReader reader;
  try {
    reader.LoadFromStream(buffer, doc);
  } catch (const Exception&) {
    return;
  }
  (void)TXMLFiler::SaveToString(doc);
}

// The ini file reader: every section and every value is read.
void FuzzIni(const uint8_t* Data, size_t Size) {
  TMemIniFile ini(InputFile(QStringLiteral("input.ini"), Data, Size));
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    TStringList keys;
    ini.ReadSection(sections.Get(i), keys);
    for (int k = 0; k < keys.Count(); ++k) (void)ini.ReadString(sections.Get(i), keys.Get(k), QString());
    TStringList values;
    ini.ReadSectionValues(sections.Get(i), values);
  }
  TStringList lines;
  ini.GetStrings(lines);
}

// The registry file reader: every key of both roots with every value.
void FuzzRegistry(const uint8_t* Data, size_t Size) {
  TRegistry registry(CreateRegistryStore(InputFile(QStringLiteral("input.kvreg"), Data, Size)));
  for (const TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    registry.SetRootKey(root);
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
      const QString path = pending.takeLast();
      if (!registry.OpenKeyReadOnly(u'\\' + path)) continue;
      TStringList names;
      registry.GetValueNames(&names);
      for (int i = 0; i < names.Count(); ++i) {
        const QString name = names.Get(i);
        (void)registry.GetDataSize(name);
        switch (registry.GetDataType(name)) {
          case rdString:
          case rdExpandString: (void)registry.ReadString(name); break;
          case rdInteger: (void)registry.ReadInteger(name); break;
          case rdBinary: (void)registry.ReadBinaryData(name); break;
          default: break;
        }
      }
      TStringList keys;
      registry.GetKeyNames(&keys);
      for (int i = 0; i < keys.Count(); ++i) pending.append(path.isEmpty() ? keys.Get(i) : path + u'\\' + keys.Get(i));
      registry.CloseKey();
    }
  }
}

// The dependency project file, then the copy prepared for a scan.
void FuzzDepProject(const uint8_t* Data, size_t Size) {
  TProjectContext project;
  try {
    project.LoadFromFile(InputFile(QStringLiteral("input.kvdep"), Data, Size));
    project.Normalize();
  } catch (const Exception&) {
  }
}

// The string scan engine with the default options.
void FuzzStrScan(const uint8_t* Data, size_t Size) {
  const QString text = SourceText(Bytes(Data, Size));
  TStringTokenList list;
  try {
    CollectResStrings(list, text);
  } catch (const EConvertError&) {
    // A string literal that is not closed: the scan's answer to such a file.
  }
}

}  // namespace

const std::vector<TFuzzTarget>& FuzzTargets() {
  static const std::vector<TFuzzTarget> targets = {
      {"tokenizer", FuzzTokenizer}, {"preprocessor", FuzzPreprocessor}, {"uses", FuzzUses},
      {"explorer", FuzzExplorer},   {"xml", FuzzXml},                   {"ini", FuzzIni},
      {"registry", FuzzRegistry},   {"kvdep", FuzzDepProject},          {"strscan", FuzzStrScan},
  };
  return targets;
}

const TFuzzTarget* FindFuzzTarget(const char* Name) {
  for (const TFuzzTarget& t : FuzzTargets())
    if (std::strcmp(t.Name, Name) == 0) return &t;
  return nullptr;
}

void StartFuzzing() {
  static const bool started = [] {
    // The registry and the settings of the process stay in the work folder: no input reaches
    // the user's own files.
    qputenv("KYX_REGISTRY_FILE", (WorkFolder() + QStringLiteral("/registry.kvreg")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (WorkFolder() + QStringLiteral("/config")).toLocal8Bit());
    InitializeParser();
    InitializeResStrUtils();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    return true;
  }();
  (void)started;
}

}  // namespace kyx::fuzz
