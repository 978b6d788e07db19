#include "Wizards/TryFinallyWizards.h"

#include "Editing/EditingHooks.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MacroExp.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Surrounds.h"
#include "Engine/Tokenizers.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/ClassEx.h"
#include "World/ConfigStore.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/Kyx.Exceptions.h"

#include <QRegularExpression>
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

// Whether Text is one identifier (no qualification, no index, no dereference).
bool IsPlainIdent(const QString& Text) {
  if (Text.isEmpty() || !(Text[0] == u'_' || Text[0].isLetter())) return false;
  for (const QChar c : Text)
    if (!IsIdentChar(c)) return false;
  return true;
}

// The instance a construction line assigns: the text before the first ":=", trimmed; for an
// inline declaration only its name, before the type.
QString AssignedInstance(const QString& Line, bool InlineDeclaration) {
  const qsizetype assignment = Line.indexOf(QStringLiteral(":="));
  if (assignment < 0) return QString();
  QString instance = Line.left(assignment);
  if (InlineDeclaration) {
    const qsizetype colon = instance.indexOf(u':');
    if (colon >= 0) instance.truncate(colon);
  }
  return Trim(instance);
}

// The type an inline declaration line names before its ":=" ("L: TStringList := ..."); empty
// when it names none.
QString InlineDeclaredType(const QString& Line) {
  const qsizetype assignment = Line.indexOf(QStringLiteral(":="));
  const QString head = assignment < 0 ? Line : Line.left(assignment);
  const qsizetype colon = head.indexOf(u':');
  return colon < 0 ? QString() : Trim(head.mid(colon + 1));
}

// The type a construction names: the text between the first ":=" and ".Create" ("TStringList"
// of "L := TStringList.Create(nil);"); empty when the line has no such part.
QString ConstructedTypeOf(const QString& Line) {
  const qsizetype assignment = Line.indexOf(QStringLiteral(":="));
  if (assignment < 0) return QString();
  static const QRegularExpression create(QStringLiteral("\\.\\s*Create\\b"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = create.match(Line, assignment + 2);
  if (!match.hasMatch()) return QString();
  return Trim(Line.mid(assignment + 2, match.capturedStart() - assignment - 2));
}

// A type name without its unit qualification and its generic arguments, for a look-up among
// the unit's own types.
QString BareTypeName(const QString& TypeName) {
  QString name = Trim(TypeName);
  if (const qsizetype open = name.indexOf(u'<'); open >= 0) name.truncate(open);
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);
  return Trim(name);
}

// Whether the unit declares TypeName as a record (whose variables are not freed).
bool IsUnitRecordType(const TModuleItem* Module, const QString& TypeName) {
  const QString bare = BareTypeName(TypeName);
  if (!Module || bare.isEmpty()) return false;
  int index = -1;
  return Module->FindTypeName(bare, TCodeItems{ckRecord}, index);
}

// The innermost routine implementation whose lines hold the 0-based line, searched among the
// children of Container.
TProcItem* ImplementationAround(TCodeItem* Container, int LineIndex) {
  for (int i = 0; Container && i < Container->ChildCount(); ++i) {
    auto* proc = dynamic_cast<TProcItem*>(Container->Children(i));
    if (!proc || proc->Impl() || proc->LineNr() < 0) continue;
    if (LineIndex >= proc->LineNr() && LineIndex <= proc->BodyEndLine()) return proc;
  }
  return nullptr;
}

// The local variables a routine body declares inline above the 0-based line Before ("var X:
// T;", "var X := T.Create;", "var A, B: T;"), by name with their types (for one without a type:
// the type its construction names).
void CollectInlineVariables(const TStrings& Code, int First, int Before, TStringList& Names) {
  if (First < 0 || Before <= First) return;
  QString text;
  for (int i = First; i < Before && i < Code.Count(); ++i) text += Code.Get(i) + u'\n';
  auto tokenizer = TPascalTokenizer::Create(text);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetUseErrorToken(true);
  TTokenKind kind = tokenizer->ReadToken();
  while (kind != tkNone) {
    if (!(kind == tkIdent && SameText(tokenizer->TokenView(), u"var"))) {
      kind = tokenizer->ReadToken();
      continue;
    }
    QStringList declared;
    for (kind = tokenizer->ReadToken(); kind == tkIdent; kind = tokenizer->ReadToken()) {
      declared << tokenizer->Token();
      kind = tokenizer->ReadToken();
      if (!(kind == tkSymbol && tokenizer->TokenView() == u",")) break;
    }
    QString type;
    if (kind == tkSymbol && tokenizer->TokenView() == u":") {
      for (kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
        if (kind == tkSymbol && (tokenizer->TokenView() == u";" || tokenizer->TokenView() == u":=")) break;
        type += tokenizer->Token();
      }
    }
    if (type.isEmpty() && kind == tkSymbol && tokenizer->TokenView() == u":=") {
      QString value;
      for (kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken()) {
        if (kind == tkSymbol && tokenizer->TokenView() == u";") break;
        value += tokenizer->Token();
      }
      type = ConstructedTypeOf(QStringLiteral("X:=") + value);
    }
    for (const QString& name : declared) Names.Add(name + u'=' + type);
  }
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
  int lineIndex = -1;
  if (FSelection.Top > 0) {
    lineIndex = FSelection.Top - 1;
    while (lineIndex > 0 && !HoldsCode(GetCodeLine(lineIndex))) --lineIndex;
    line = GetCodeLine(lineIndex);
  }
  // Inline declarations read as plain assignments.
  line = TrimLeft(line);
  const QString declaration = line;
  FInlineDeclaration = RemoveLeadingKeyword(line, QStringLiteral("var "));
  FInlineDeclaration = RemoveLeadingKeyword(line, QStringLiteral("const ")) || FInlineDeclaration;
  const bool declaresVariable = FInlineDeclaration && SameText(declaration.left(4), u"var ");

  // Only a line that constructs an instance, or allocates memory, for a local variable of the
  // routine gets its release: a field, the result or a parameter belongs to someone else, and
  // any other assignment (an integer, a reference handed over) is nothing to free.
  const bool construction = IsInstanceConstruction(line);
  const QString memory = construction ? QString() : AllocatedMemory(line);
  QString finallyCode = CaretMarker;
  if (construction) {
    const QString instance = AssignedInstance(line, FInlineDeclaration);
    if (IsOwnLocal(instance, lineIndex, ConstructedTypeOf(line), declaresVariable))
      finallyCode = DefaultFinallyCode(line);
  } else if (!memory.isEmpty()) {
    if (IsOwnLocal(memory, lineIndex, QString(), false)) finallyCode = MemoryRelease(memory);
  } else {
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

QString TTryFinallyWizard::AllocatedMemory(const QString& /*Line*/) const { return QString(); }

QString TTryFinallyWizard::MemoryRelease(const QString& /*Variable*/) const { return CaretMarker; }

bool TTryFinallyWizard::IsOwnLocal(const QString&, int, const QString&, bool) const { return false; }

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
  if (!Line.contains(QStringLiteral(":="))) return CaretMarker;
  // "L: TStringList := ..." of an inline declaration frees L, not its type annotation.
  const QString instance = AssignedInstance(Line, FInlineDeclaration);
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

QString TPascalTryFinallyWizard::AllocatedMemory(const QString& Line) const {
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Line);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetUseErrorToken(true);
  if (tokenizer->ReadToken() != tkIdent || !SameText(tokenizer->TokenView(), u"GetMem")) return QString();
  if (tokenizer->ReadToken() != tkSymbol || tokenizer->TokenView() != u"(") return QString();
  if (tokenizer->ReadToken() != tkIdent) return QString();
  const QString variable = tokenizer->Token();
  // The variable alone, not a field of it or what it points to.
  if (tokenizer->ReadToken() != tkSymbol || tokenizer->TokenView() != u",") return QString();
  return variable;
}

QString TPascalTryFinallyWizard::MemoryRelease(const QString& Variable) const {
  return QStringLiteral("FreeMem(") + Variable + QStringLiteral(");");
}

bool TPascalTryFinallyWizard::IsOwnLocal(const QString& Name, int LineIndex, const QString& ConstructedType,
                                         bool Declared) const {
  if (!IsPlainIdent(Name) || !Code() || LineIndex < 0) return false;
  TStringList code;
  code.AddStrings(*Code());
  std::unique_ptr<TDelphiModuleExplorer> explorer = TDelphiModuleExplorer::Create();
  TModuleItem* module = nullptr;
  TProcItem* routine = nullptr;
  try {
    explorer->Refresh(&code);
    module = explorer->Module();
    // The innermost routine: a local routine lies inside the lines of the one around it.
    for (TProcItem* inner = ImplementationAround(module, LineIndex); inner;) {
      routine = inner;
      explorer->RefreshLocalCode(routine, &code);
      inner = ImplementationAround(routine, LineIndex);
    }
  } catch (const Exception&) {
    // A text the parser cannot read owns nothing the wizard may free.
    return false;
  }
  QString type;
  bool local = false;
  if (Declared) {
    // The line itself declares the variable; its type, or the one it constructs.
    local = true;
    type = InlineDeclaredType(GetCodeLine(LineIndex).trimmed().mid(4));
  } else if (routine && LineIndex > routine->HeaderEndLine()) {
    for (int i = 0; i < routine->ChildCount() && !local; ++i) {
      const auto* field = dynamic_cast<const TFieldItem*>(routine->Children(i));
      if (!field || field->FieldKind() != fkInstance) continue;
      for (const QString& part : field->Name().split(u','))
        if (SameText(part.trimmed(), Name)) {
          local = true;
          type = field->DataName();
          break;
        }
    }
    TStringList inlineNames;
    CollectInlineVariables(code, routine->BeginLine(), LineIndex, inlineNames);
    // A later inline declaration of the name hides the one of the var section.
    for (int i = inlineNames.Count() - 1; i >= 0; --i)
      if (SameText(inlineNames.Names(i), Name)) {
        local = true;
        type = inlineNames.ValueFromIndex(i);
        break;
      }
  }
  if (!local) return false;
  return !IsUnitRecordType(module, type) && !IsUnitRecordType(module, ConstructedType);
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
