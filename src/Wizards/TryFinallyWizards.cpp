#include "Wizards/TryFinallyWizards.h"

#include "Editing/EditingHooks.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MacroExp.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ClassEx.h"
#include "World/ConfigStore.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"

#include <QStringView>

namespace kyx {

namespace {

// The settings version whose shared data folder holds the rules file.
constexpr int RulesVersion = 15;

const QString CaretMarker = QStringLiteral(">|<");
const QString InstanceMacro = QStringLiteral("__instance__");
const QString CodeKey = QStringLiteral("Code");
const QString DefaultDestructionCode = QStringLiteral("__instance__.Free;");

// Whether a line holds a character above the blank.
bool HoldsCode(QStringView Line) {
  for (const QChar c : Line)
    if (c.unicode() > 32) return true;
  return false;
}

// Identifier characters (digits, "_" and letters) form one class, all others the other.
bool IsIdentChar(QChar C) { return C == u'_' || C.isLetterOrNumber(); }

// Line without Keyword ("var " or "const ", compared without regard to case) at its start;
// True when it was there.
bool RemoveLeadingKeyword(QString& Line, const QString& Keyword) {
  if (!Line.startsWith(Keyword, Qt::CaseInsensitive)) return false;
  Line.remove(0, Keyword.size());
  return true;
}

// The code of a snippet of the wizard's type: the Pascal store's when the stores and the type
// exist, else the built-in text.
QString SnippetCode(const QString& Name, const QString& Default) {
  if (!CodeSnippetStoresExist()) return Default;
  const TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
  if (!store.ContainsSnippetType(TryFinallySnippetType())) return Default;
  return store.GetSnippetCode(TryFinallySnippetType(), Name);
}

}  // namespace

QString DefaultTrySnippetCode() { return QStringLiteral("try"); }

QString DefaultFinallySnippetCode() { return QStringLiteral("finally\r\n\t<!FinallyCode!>\r\nend;"); }

// --- TTryFinallyWizard ---------------------------------------------------------------------------

TTryFinallyWizard::TTryFinallyWizard(const TStrings* ACode, TSourceLanguageKind ALanguage, const TRect& ASelection)
    : FCode(ACode), FLanguage(ALanguage), FSelection(ASelection) {}

TTryFinallyWizard::~TTryFinallyWizard() = default;

void TTryFinallyWizard::Run(TSurroundTemplateData& Data) {
  // The preceding line: the first one above the selection that holds more than blanks; the
  // module's first line when all above are blank; nothing above the first line.
  QString line;
  if (FSelection.Top > 0) {
    int index = FSelection.Top - 1;
    while (index > 0 && !HoldsCode(GetCodeLine(index))) --index;
    line = GetCodeLine(index);
  }
  // Inline declarations read as plain assignments.
  line = TrimLeft(line);
  FInlineDeclaration = RemoveLeadingKeyword(line, QStringLiteral("var "));
  FInlineDeclaration = RemoveLeadingKeyword(line, QStringLiteral("const ")) || FInlineDeclaration;

  // Only a line that constructs an instance gets its destruction: any other assignment
  // (an integer, a reference handed over) is no instance to free.
  const bool construction = IsInstanceConstruction(line);
  QString finallyCode = construction ? DefaultFinallyCode(line) : CaretMarker;
  if (!construction) {
    TStringList pairs;
    LoadTryWizardWordList(pairs);
    for (int i = 0; i < pairs.Count(); ++i) {
      QString replaced = line;
      if (ReplaceWord(pairs.Names(i), pairs.ValueFromIndex(i), replaced)) {
        finallyCode = replaced;
        break;
      }
    }
  }
  FInlineDeclaration = false;
  finallyCode = Trim(finallyCode);
  if (finallyCode.isEmpty()) finallyCode = CaretMarker;

  Data.IndentLevel = 1;
  // Only the marker: the user types the statement there, so the cursor goes to it.
  Data.CursorInSelection = finallyCode != CaretMarker;
  AssignSnippets(Data, finallyCode);
}

QString TTryFinallyWizard::IniFileName() {
  const QString folder = GetCorvaneSharedDir(RulesVersion);
  // Without a shared folder the name would point into the current folder.
  if (folder.isEmpty()) return QString();
  return IncludeTrailingPathDelimiter(folder) + QString::fromUtf16(TryFinallyWizardFileName);
}

void TTryFinallyWizard::EditWizardWordList() {
  {
    const TStringList noCode;
    const TPascalTryFinallyWizard wizard(&noCode, TRect{});
    TStringList pairs;
    wizard.LoadTryWizardWordList(pairs);
  }
  const QString fileName = IniFileName();
  const int code = ShellOpen(fileName);
  if (code <= 32) throw EKvToolsException(fileName + QStringLiteral(":\r\n") + ShellExecuteErrorMsg(code));
}

QString TTryFinallyWizard::WordPairSection() const { return SourceLanguageName(FLanguage) + QStringLiteral(".TryWizard"); }

QString TTryFinallyWizard::DestructionSection() const { return WordPairSection() + QStringLiteral(".Destruction"); }

void TTryFinallyWizard::LoadTryWizardWordList(TStrings& List) const {
  const QString fileName = IniFileName();
  if (fileName.isEmpty())
    throw EIniFileException(QStringLiteral("The shared data folder for the try-finally wizard's rules is unknown"));
  TUtf8IniFile ini(fileName);
  const QString section = WordPairSection();
  ini.ReadSectionValues(section, List);
  if (List.Count() > 0) return;
  AssignDefaultTryWizardList(List);
  for (int i = 0; i < List.Count(); ++i) ini.WriteString(section, List.Names(i), List.ValueFromIndex(i));
  ini.UpdateFile();
}

QString TTryFinallyWizard::DestructionCode() const {
  const QString fileName = IniFileName();
  if (fileName.isEmpty())
    throw EIniFileException(QStringLiteral("The shared data folder for the try-finally wizard's rules is unknown"));
  TUtf8IniFile ini(fileName);
  const QString section = DestructionSection();
  const QString code = ini.ReadString(section, CodeKey, QString());
  if (!code.isEmpty()) return code;
  ini.WriteString(section, CodeKey, DefaultDestructionCode);
  ini.UpdateFile();
  return DefaultDestructionCode;
}

bool TTryFinallyWizard::ContainsWord(const QString& Word, const QString& Line, int& Index) const {
  Index = 0;
  if (Word.isEmpty()) return false;
  // A search without regard to case keeps the indexes of the line (an upper-cased copy may
  // change its length).
  const TSourceLanguage* language = TSourceLanguage::Instance(FLanguage);
  const Qt::CaseSensitivity sensitivity = language && language->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const qsizetype length = Word.size();
  qsizetype from = 0;
  while (from <= Line.size() - length) {
    const qsizetype at = Line.indexOf(Word, from, sensitivity);
    if (at < 0) return false;
    const qsizetype end = at + length;  // just after the occurrence
    const bool startsWord = at == 0 || IsIdentChar(Line[at - 1]) != IsIdentChar(Line[at]);
    const bool endsWord = end == Line.size() || IsIdentChar(Line[end]) != IsIdentChar(Line[end - 1]);
    if (startsWord && endsWord) {
      Index = static_cast<int>(at) + 1;
      return true;
    }
    from = end;
  }
  return false;
}

bool TTryFinallyWizard::IsWordBoundery(const QString& Line, int Index1, int Index2) {
  const auto inside = [&Line](int Index) { return Index >= 1 && Index <= Line.size(); };
  if (!inside(Index1) || !inside(Index2)) return true;
  return IsIdentChar(Line[Index1 - 1]) != IsIdentChar(Line[Index2 - 1]);
}

bool TTryFinallyWizard::ReplaceWord(const QString& Word, const QString& Partner, QString& Line) const {
  int index = 0;
  if (!ContainsWord(Word, Line, index)) return false;
  Line.replace(index - 1, Word.size(), Partner);
  return true;
}

QString TTryFinallyWizard::GetCodeLine(int Index) const {
  if (!FCode || Index < 0 || Index >= FCode->Count()) return QString();
  return FCode->Get(Index);
}

TModuleEditorOptions* TTryFinallyWizard::Options() const { return TModuleEditorOptions::Instance(FLanguage); }

QString TTryFinallyWizard::DefaultFinallyCode(const QString& /*Line*/) const { return CaretMarker; }

bool TTryFinallyWizard::IsInstanceConstruction(const QString& /*Line*/) const { return false; }

// --- TPascalTryFinallyWizard ---------------------------------------------------------------------

TPascalTryFinallyWizard::TPascalTryFinallyWizard(const TStrings* ACode, const TRect& ASelection)
    : TTryFinallyWizard(ACode, lanPascal, ASelection) {}

void TPascalTryFinallyWizard::AssignDefaultTryWizardList(TStrings& List) const {
  for (const char16_t* pair : {u"BeginUpdate=EndUpdate", u"Inc=Dec", u"Dec=Inc", u"Lock=Unlock", u"True=False",
                               u"False=True", u"Open=Close", u"crHourGlass=crDefault"})
    List.Add(QString::fromUtf16(pair));
}

void TPascalTryFinallyWizard::AssignSnippets(TSurroundTemplateData& Data, const QString& FinallyCode) const {
  Data.Prefix = SnippetCode(TrySnippetName(), DefaultTrySnippetCode());
  TStringList macros;
  macros.Add(TryFinallyCodeMacro() + u'=' + FinallyCode);
  TStringList lines;
  lines.SetText(ExpandMacros(SnippetCode(FinallySnippetName(), DefaultFinallySnippetCode()), macros));
  // A leading tab is one block indent.
  const TModuleEditorOptions* options = Options();
  OptimalFillStrings(lines, options->BlockIndention(), options->UseTabs());
  Data.Postfix = TrimRight(lines.Text());
}

QString TPascalTryFinallyWizard::DefaultFinallyCode(const QString& Line) const {
  const qsizetype assignment = Line.indexOf(QStringLiteral(":="));
  if (assignment < 0) return CaretMarker;
  QString instance = Line.left(assignment);
  // "L: TStringList := ..." of an inline declaration frees L, not its type annotation.
  if (FInlineDeclaration) {
    const qsizetype colon = instance.indexOf(u':');
    if (colon >= 0) instance.truncate(colon);
  }
  instance = Trim(instance);
  // One pass: an instance text holding the placeholder is not expanded again.
  return DestructionCode().replace(InstanceMacro, instance, Qt::CaseInsensitive);
}

bool TPascalTryFinallyWizard::IsInstanceConstruction(const QString& Line) const {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Line);
  tokenizer->SetUseErrorToken(true);
  TTokenKind kind = tokenizer->ReadToken();
  while (kind != tkNone && !tokenizer->IsSymbolToken(u":=")) kind = tokenizer->ReadToken();
  if (kind == tkNone) return false;
  for (kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    if (kind == tkIdent && SameText(tokenizer->TokenView(), u"Create"))
      return tokenizer->PrevTokenKind() == tkSymbol && tokenizer->PrevToken() == u".";
  return false;
}

// --- start-up ------------------------------------------------------------------------------------

namespace {

void DefineTryFinallySnippets() {
  if (!CodeSnippetStoresExist()) return;
  TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(lanPascal);
  if (store.ContainsSnippetType(TryFinallySnippetType())) return;
  TCodeSnippetType* type = store.DefineSnippetType(TryFinallySnippetType());
  type->SetMacros({TryFinallyCodeMacro()});
  type->AddPredefinedSnippet(TrySnippetName(), DefaultTrySnippetCode());
  type->AddPredefinedSnippet(FinallySnippetName(), DefaultFinallySnippetCode());
}

}  // namespace

void InitializeTryFinallyWizards() {
  DefineTryFinallySnippets();
  EditingHooks().TryFinallyWizard = [](const TStrings& Code, const TRect& Selection, TSurroundTemplateData& Data) {
    TPascalTryFinallyWizard wizard(&Code, Selection);
    wizard.Run(Data);
    return true;
  };
}

void FinalizeTryFinallyWizards() {
  EditingHooks().TryFinallyWizard = [](const TStrings&, const TRect&, TSurroundTemplateData&) { return false; };
}

}  // namespace kyx
