/*
 * Guesses names and types of parameters from the argument texts of a call, and splits an
 * assignment into its two sides. TPascalValueParamParser cuts the texts out of the code; a
 * detector's BuildParamList takes such a list and makes one parameter of each text.
 * TCustomPascalParamDetector walks the expression and knows the locals, while TPascalParamDetector
 * adds lookups in the context items and the module's types. The detector's methods share one
 * tokenizer and hand its current token on to each other, so the order of their reads matters.
 * TPascalAssignmentAnalyzer works apart from them with its own tokenizer.
 */
#include "Parser/PascalParamDetectors.h"

#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"

#include <QStringList>

namespace kyx {

namespace {

// A call with this many arguments or more is taken for no call: the parser gives up on it.
constexpr int MaxValueParams = 10;
// The ParentRef chain of a well-formed tree is short; this only bounds a broken one.
constexpr int MaxContextDepth = 1000;

// Words that end the left side of a statement: it is no assignment.
const char* const LValueBadIdents[] = {
    "array",    "asm",       "begin",          "case",       "class",  "const",          "constructor",
    "destructor", "dispinterface", "do",       "downto",     "exports", "file",          "finalization",
    "function", "goto",      "if",             "implementation", "in", "initialization", "inline",
    "interface", "label",    "library",        "mod",        "object", "of",             "out",
    "packed",   "procedure", "program",        "property",   "raise",  "record",         "repeat",
    "resourcestring", "sealed", "set",         "static",     "then",   "threadvar",      "to",
    "try",      "type",      "unit",           "unsafe",     "until",  "uses",           "var",
    "while",    "xor",       "is",             "else",       "end",    "except",         "finally"};

// Words that make a right-hand side invalid. The operators "in", "mod" and "xor" are not among
// them: they stand inside expressions (X := A mod B).
const char* const RExpressionBadIdents[] = {
    "array",    "asm",       "begin",          "case",       "class",  "const",          "constructor",
    "destructor", "dispinterface", "do",       "downto",     "exports", "file",          "finalization",
    "function", "goto",      "if",             "implementation", "initialization", "inline",
    "interface", "label",    "library",        "object",     "of",     "out",            "packed",
    "procedure", "program",  "property",       "raise",      "record", "repeat",         "resourcestring",
    "sealed",   "set",       "static",         "then",       "threadvar", "to",          "try",
    "type",     "unit",      "unsafe",         "until",      "uses",   "var",            "while",
    "for"};

// Words that end a right-hand expression as ";" does.
const char* const RExpressionEndIdents[] = {"end", "else", "finally", "except"};

// An index on a value of one of these types, as in Lines[0], is taken for a string without looking
// the type up.
const char* const StringListTypes[] = {"TStrings", "TStringList", "IStringList"};

// The case rule is set before the words are sorted, so that the order of the list and later
// lookups agree on it.
template <size_t N>
void FillWords(TStringList& List, const char* const (&Words)[N]) {
  List.SetCaseSensitive(false);
  for (const char* w : Words) List.Add(QString::fromLatin1(w));
  List.SetSorted(true);
}

template <size_t N>
bool IsOneOf(QStringView Word, const char* const (&Words)[N]) {
  for (const char* w : Words)
    if (SameText(Word, QString::fromLatin1(w))) return true;
  return false;
}

bool IsSymbol(const TKvBaseTokenizer& Tokenizer, QStringView Symbol) {
  return Tokenizer.TokenKind() == tkSymbol && Tokenizer.TokenView() == Symbol;
}

// Reads up to the Close symbol that matches the Open symbol just read. False at the end of
// the text or at an error token, so every caller's loop ends.
bool SkipBracketedTokens(TKvBaseTokenizer& Tokenizer, QStringView Open, QStringView Close) {
  // Only the given pair is counted: after the first "(" of "(A(1), B)" the level goes 2, 1, 0.
  // Brackets of another kind pass as plain tokens.
  int level = 1;
  for (;;) {
    const TTokenKind kind = Tokenizer.ReadToken();
    if (kind == tkNone || kind == tkError) return false;
    if (kind != tkSymbol) continue;
    if (Tokenizer.TokenView() == Open) {
      ++level;
    } else if (Tokenizer.TokenView() == Close) {
      if (--level == 0) return true;
    }
  }
}

// The kinds of the items whose name is a type that the detector can use: procedural types,
// enumerations, types kept as text and the class-like types.
bool IsDetectableTypeKind(TCodeItemKind Kind) {
  switch (Kind) {
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference:
    case ckEnum:
    case ckUnhandledType:
      return true;
    default:
      // The class-like kinds are tested as a range, so this depends on their being neighbours in
      // the enumeration.
      return Kind >= FirstClassKind && Kind <= LastClassKind;
  }
}

// The same kinds as in IsDetectableTypeKind, as a set for the search in the module. The two must
// be changed together, or a type would be accepted by one route and missed by the other.
TCodeItems DetectableTypeKinds() {
  TCodeItems kinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};
  return kinds + TCodeItems::Range(FirstClassKind, LastClassKind);
}

QString StringTypeName() { return PascalDataTypeStr(dtString); }
QString BooleanTypeName() { return PascalDataTypeStr(dtBoolean); }
QString ExtendedTypeName() { return PascalDataTypeStr(dtExtended); }

}  // namespace

// --- TPascalValueParamParser ----------------------------------------------------------------

TPascalValueParamParser::TPascalValueParamParser()
    : FParams(std::make_unique<TStringList>()), FTokenizerHelper(std::make_unique<TPascalTokenizerHelper>(nullptr)) {
  TPreprocessedPascalTokenizer* tokenizer = FTokenizerHelper->Tokenizer();
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetUseErrorToken(true);
}

TPascalValueParamParser::~TPascalValueParamParser() = default;

// StartLineNumber and StartColumn count from 0, the tokenizer from 1. The result is left in
// FParams, which is emptied first and stays empty when no argument list is found.
void TPascalValueParamParser::ExtractParamsAtCurLine(const TStrings* Code, int StartLineNumber, int StartColumn) {
  FParams->Clear();
  if (!Code || StartLineNumber < 0 || StartLineNumber >= Code->Count() || StartColumn < 0) return;
  TPreprocessedPascalTokenizer& tokenizer = *FTokenizerHelper->Tokenizer();
  tokenizer.ClearConditionState();
  tokenizer.LoadCode(Code);
  try {
    tokenizer.SetLinePos(StartLineNumber + 1, StartColumn + 1, false);
  } catch (const ETokenError&) {
    return;
  }

  // Over the name of the routine to its argument list.
  TTokenKind kind;
  // Only names, comments and directives are skipped. A start on "Obj" in "Obj.Foo(1)" stops at the
  // dot and finds no call, so the position has to be at the last part of the name.
  do {
    kind = tokenizer.ReadToken();
  } while (kind == tkIdent || kind == tkComment || kind == tkDirective);
  if (!IsSymbol(tokenizer, u"(")) return;

  QStringList args;
  // Blank texts are dropped, so "Foo()" has no arguments rather than one empty one.
  const auto addArg = [&args](const QString& Text) {
    if (!Text.trimmed().isEmpty()) args.append(Text.trimmed());
  };
  // The mark is set behind the "(", so the text of the first argument starts after it.
  tokenizer.Mark();
  int level = 1;
  // Only commas at level 1 separate arguments, and square brackets are skipped whole. "Foo(A,
  // Bar(B, C), D[1, 2])" gives "A", "Bar(B, C)" and "D[1, 2]".
  while (args.size() < MaxValueParams) {
    kind = tokenizer.ReadToken();
    if (kind == tkNone || kind == tkError) break;
    if (kind != tkSymbol) continue;
    const QStringView tok = tokenizer.TokenView();
    if (tok == u"(") {
      ++level;
    } else if (tok == u")") {
      if (--level == 0) break;
    } else if (tok == u",") {
      if (level == 1) {
        addArg(tokenizer.FormatEndMark(false));
        tokenizer.Mark();
      }
    } else if (tok == u";") {
      // A ";" means the call was never closed, as while it is being typed: "Foo(A, B;" still gives
      // A and B.
      break;
    } else if (tok == u"[") {
      if (!SkipBracketedTokens(tokenizer, u"[", u"]")) break;
    }
  }
  // The last argument has no comma behind it, so it is added here, whichever way the loop ended.
  if (tokenizer.Marking()) addArg(tokenizer.FormatEndMark(false));
  // Ten arguments have nine commas: the loop collects nine, the line above adds the tenth, and
  // FParams stays empty.
  if (args.size() >= MaxValueParams) return;
  for (const QString& a : args) FParams->Add(a);
}

// --- TCustomPascalParamDetector -------------------------------------------------------------

TCustomPascalParamDetector::TCustomPascalParamDetector()
    : FLocals(std::make_unique<TParamList>(lanPascal)),
      FParams(std::make_unique<TParamList>(lanPascal)),
      FTokenizerHelper(std::make_unique<TPascalTokenizerHelper>(nullptr)) {
  TPreprocessedPascalTokenizer* tokenizer = FTokenizerHelper->Tokenizer();
  // With comments and directives filtered out, the expression code can take the next token as it
  // comes without testing for them.
  tokenizer->SetFilter(TTokens{tkComment, tkDirective});
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetUseErrorToken(true);
}

TCustomPascalParamDetector::~TCustomPascalParamDetector() = default;

QString TCustomPascalParamDetector::DefaultTypeName() { return PascalDataTypeStr(dtInteger); }

// Conditional state from the previous text is dropped before loading, so one expression cannot
// affect the next. No token has been read yet on return; the caller reads the first.
void TCustomPascalParamDetector::LoadExpression(const QString& Text) {
  TPreprocessedPascalTokenizer& tokenizer = Tokenizer();
  tokenizer.ClearConditionState();
  tokenizer.LoadCode(Text);
}

TTokenKind TCustomPascalParamDetector::ReadToken() const { return Tokenizer().ReadToken(); }

bool TCustomPascalParamDetector::CurIsSymbol(QStringView Symbol) const { return IsSymbol(Tokenizer(), Symbol); }

bool TCustomPascalParamDetector::CurIsIdent(QStringView Ident) const {
  return Tokenizer().TokenKind() == tkIdent && SameText(Tokenizer().TokenView(), Ident);
}

bool TCustomPascalParamDetector::SkipBracketed(QStringView Open, QStringView Close) const {
  return SkipBracketedTokens(Tokenizer(), Open, Close);
}

// Without a language object no word counts as reserved.
bool TCustomPascalParamDetector::IsReservedIdent(const QString& Ident) {
  return PascalLanguage != nullptr && PascalLanguage->IsReservedWord(Ident);
}

// Each parameter starts as a value of the default type, and HandleValueParam overwrites what it
// can find out. One that is still nameless, such as a literal, gets a generated name, which is
// compared with the parameters already in the list.
void TCustomPascalParamDetector::BuildParamList(const TStrings& ValueParams) {
  FParams->Clear();
  for (int i = 0; i < ValueParams.Count(); ++i) {
    TParam* param = FParams->AddParam(psValue, QString(), DefaultTypeName());
    HandleValueParam(param, ValueParams[i]);
    if (param->Name().isEmpty()) param->SetName(DefaultParamName());
  }
}

// Works on a temporary parameter, so the list from BuildParamList is not touched.
QString TCustomPascalParamDetector::GetExpressionType(const QString& Expression) {
  TPascalParam param;
  param.SetTypeName(DefaultTypeName());
  HandleValueParam(&param, Expression);
  return param.TypeName();
}

// True means that nothing better than the default is known, which sends HandleValueParam on to its
// second scan. An expression that really is an Integer gets that scan too.
bool TCustomPascalParamDetector::IsDefaultTypeName(const QString& TypeName) const {
  const QString name = TypeName.trimmed();
  return name.isEmpty() || SameText(name, PascalDataTypeStrs[dtInteger]) || SameText(name, DefaultTypeName());
}

bool TCustomPascalParamDetector::IsLocal(const QString& Value) const { return FLocals->Contains(Value); }

// Goes from the routine outward through the routines it is nested in, since inner code can use the
// outer parameters and locals. It only appends to FLocals, so SetContext clears the list first; a
// null Proc adds nothing.
void TCustomPascalParamDetector::BuildLocals(TProcItem* Proc) {
  for (TProcItem* proc = Proc; proc; proc = dynamic_cast<TProcItem*>(proc->Parent())) {
    try {
      const std::unique_ptr<TParamList> params = proc->CreateParamList();
      FLocals->AppendParams(*params);
    } catch (const EParamListError&) {
      // A parameter text that does not parse contributes nothing.
    }
    AppendLocals(proc);
  }
}

// Parses the routine's local declarations again from the editor text and adds what they declare to
// FLocals. Without editor text it adds nothing, and the parameters that BuildLocals appended
// before remain.
void TCustomPascalParamDetector::AppendLocals(TProcItem* Proc) {
  if (!Proc) return;
  TStrings* code = GetEditorCode();
  if (!code) return;

  // The grammar reads the local declarations into a copy, so the tree is left as it is.
  std::unique_ptr<TProcItem> copy = TCodeItem::NewItem<TProcItem>();
  copy->Assign(Proc);
  // The copy stands outside the tree, so it is given the original's parent reference explicitly.
  copy->SetParentRef(Proc->ParentRef());
  try {
    auto explorer = TDelphiModuleExplorer::Create();
    explorer->RefreshLocalCode(copy.get(), code);
  } catch (const Exception&) {
    // Local code the grammar cannot read gives no locals.
    return;
  }

  for (int i = 0; i < copy->ChildCount(); ++i) {
    TCodeItem* child = copy->Children(i);
    if (auto* proc = dynamic_cast<TProcItem*>(child)) {
      // The name of a nested function in an expression stands for its result, so it is listed with
      // its result type. A nested procedure has no value and is left out.
      if (proc->DataType() != dtVoid) FLocals->AddParam(psValue, proc->Name(), proc->DataName());
      continue;
    }
    auto* field = dynamic_cast<TFieldItem*>(child);
    if (!field) continue;
    TParamSpecifier specifier = psValue;
    QString typeName = field->DataName();
    switch (field->FieldKind()) {
      case fkResourceString:
        specifier = psConst;
        typeName = StringTypeName();
        break;
      case fkInstance:
      case fkStatic:
      case fkConst:
      case fkStaticThread:
        break;
    }
    // An untyped constant.
    if (typeName.trimmed().isEmpty()) typeName = DefaultTypeName();
    // "I, J: Integer" is one field item of two names.
    const QStringList names = field->Name().split(QLatin1Char(','));
    for (const QString& n : names) {
      const QString name = n.trimmed();
      if (!name.isEmpty()) FLocals->AddParam(specifier, name, typeName);
    }
  }
}

// The first token decides: 'abc' gives a constant string, 3.5 an Extended, 3 the default type. A
// text that begins with a symbol, such as "(A)", keeps the type its caller preset. For a name,
// HandleIdentExpression follows the chain and stops on the first token it cannot use; if that is
// "as", the type named by the cast wins over the one found.
void TCustomPascalParamDetector::HandleValueParam(TParam* Param, const QString& ValueParam) {
  LoadExpression(ValueParam);
  switch (ReadToken()) {
    case tkIdent:
      HandleIdentExpression(Param);
      if (CurIsIdent(u"as"))
        DetectTypeCast(Param);
      else if (IsDefaultTypeName(Param->TypeName()))
        DetectClassConstructs(Param, ValueParam);
      break;
    case tkString:
      Param->SetTypeName(StringTypeName());
      Param->SetSpecifier(psConst);
      break;
    case tkNumber:
      Param->SetTypeName(Tokenizer().NumberKind() == nkReal ? ExtendedTypeName() : DefaultTypeName());
      break;
    default:
      break;
  }
  // An untyped value parameter cannot be declared (var, const and out ones can).
  if (Param->TypeName().trimmed().isEmpty() && Param->Specifier() == psValue) AssignDefaultType(Param);
}

// Follows a chain of names, calls, indexes and type arguments from left to right, with Param
// holding the type of the part read so far. For a local Lines of type TStringList, "Lines[0]"
// starts as TStringList and becomes a nameless constant string at the index.
void TCustomPascalParamDetector::HandleIdentExpression(TParam* Param) {
  const QString first = Tokenizer().Token();
  if (SameText(first, u"True") || SameText(first, u"False")) {
    Param->SetTypeName(BooleanTypeName());
    return;
  }
  if (SameText(first, u"Format")) {
    Param->SetTypeName(StringTypeName());
    return;
  }

  // True while the type in Param is already the element type of an array property. The "[" that
  // follows then belongs to that property and must not change the type again.
  bool isIndexer = false;
  HandleFirstIdentifier(Param, isIndexer);
  // HandleFirstIdentifier stands on the last identifier it took; only "inherited" without a
  // name after it leaves the token after it unread.
  QString lastIdent = first;
  if (Tokenizer().TokenKind() == tkIdent) {
    lastIdent = Tokenizer().Token();
    ReadToken();
  }
  // Each branch that goes on leaves the tokenizer on the last token of its part, so that the read
  // at the end of the loop fetches the start of the next one.
  while (Tokenizer().TokenKind() == tkSymbol) {
    const QStringView tok = Tokenizer().TokenView();
    if (tok == u"<") {
      if (!ReadGenericType(Param, lastIdent)) {
        // No ">" closed it: it was a comparison.
        Param->SetTypeName(BooleanTypeName());
        return;
      }
    } else if (tok == u"(") {
      if (!SkipBracketed(u"(", u")")) return;
      // The brackets of a call end the property access: a "[" after them indexes the result.
      isIndexer = false;
    } else if (tok == u"[") {
      if (!SkipBracketed(u"[", u"]")) return;
      if (!isIndexer) {
        if (IsTStrings(Param->TypeName())) {
          Param->SetTypeName(StringTypeName());
          Param->SetName(QString());
          Param->SetSpecifier(psConst);
        } else {
          AssignDefaultIndexerType(Param);
        }
      }
      isIndexer = false;
    } else if (tok == u".") {
      if (ReadToken() != tkIdent) return;
      lastIdent = Tokenizer().Token();
      HandleNextIdentifier(Param, isIndexer);
    } else {
      return;
    }
    ReadToken();
  }
}

// Builds the type name again from its tokens, so "TDictionary<string,Integer>" becomes
// "TDictionary<string, Integer>". On success the tokenizer stands on the closing ">" and the name
// is cleared, since a type is no name for a value. On failure Param is untouched, but the text has
// been read up to its end or an error.
bool TCustomPascalParamDetector::ReadGenericType(TParam* Param, const QString& Name) {
  QString text = Name + QLatin1Char('<');
  int level = 1;
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkNone || kind == tkError) return false;
    const QString tok = Tokenizer().Token();
    if (kind == tkSymbol && tok == u"<") {
      ++level;
    } else if (kind == tkSymbol && tok == u">") {
      if (--level == 0) {
        text += QLatin1Char('>');
        Param->SetTypeName(text);
        Param->SetName(QString());
        Param->SetSpecifier(psValue);
        return true;
      }
    }
    text += (kind == tkSymbol && tok == u",") ? QStringLiteral(", ") : tok;
  }
}

// Tries the sources from the most to the least certain: locals, Self, the lookup of the derived
// class, the name's Hungarian prefix and at last the default type. Locals come before the lookup
// because they hide members of the same name.
bool TCustomPascalParamDetector::HandleFirstIdentifier(TParam* Param, bool& IsIndexer) {
  const QString ident = Tokenizer().Token();
  // "inherited" is one of the language's reserved words, so it is looked at before them:
  // the member after it names the value.
  if (SameText(ident, u"inherited")) {
    Param->SetName(ReadToken() == tkIdent ? Tokenizer().Token() : QString());
    return true;
  }
  // Returns before the name is set, so a reserved word never becomes a parameter name and
  // BuildParamList can generate one.
  if (IsReservedIdent(ident)) {
    AssignDefaultType(Param);
    return false;
  }
  Param->SetName(ident);

  int index = -1;
  if (FLocals->Find(ident, index)) {
    const TParam* local = FLocals->Params(index);
    Param->SetTypeName(local->TypeName());
    Param->SetSpecifier(local->Specifier());
    Param->SetDefaultValue(QString());
    CheckLocalHungarianPrefix(Param);
    return true;
  }
  if (SameText(ident, u"Self")) {
    HandleSelf(Param);
    return true;
  }
  if (InternalHandleFirstIdentifier(Param, IsIndexer)) return true;
  if (CheckHungarianPrefix(Param)) return true;
  AssignDefaultType(Param);
  return false;
}

// Called with the tokenizer on "as". If no name follows, the type found before is kept.
void TCustomPascalParamDetector::DetectTypeCast(TParam* Param) {
  if (ReadToken() != tkIdent) return;
  QString typeName = Tokenizer().Token();
  // A qualified type name: Unit.TFoo.
  while (ReadToken() == tkSymbol && CurIsSymbol(u".")) {
    if (ReadToken() != tkIdent) break;
    typeName += QLatin1Char('.') + Tokenizer().Token();
  }
  Param->SetTypeName(typeName);
}

// Second scan, from the start of the text, for a cast or a constructor call that the chain walk
// did not turn into a type. In "TFoo.Create(X)" the dot moves TFoo to identBeforeDot, and the
// Create after it makes TFoo the type. Other tokens clear lastIdent, so only a name directly
// before the dot counts.
void TCustomPascalParamDetector::DetectClassConstructs(TParam* Param, const QString& ValueParam) {
  LoadExpression(ValueParam);
  QString lastIdent;       // the last identifier read
  QString identBeforeDot;  // the identifier right before the last "."
  bool afterDot = false;
  TTokenKind kind = ReadToken();
  while (kind != tkNone && kind != tkError) {
    if (kind == tkIdent && SameText(Tokenizer().TokenView(), u"as")) {
      afterDot = false;
      lastIdent.clear();
      kind = ReadToken();
      if (kind != tkIdent) continue;
      const QString typeName = Tokenizer().Token();
      kind = ReadToken();
      // The cast gives the type only if it ends the expression or a word follows. In "A + (B as
      // TFoo).Count" the ")" shows that it is just a part of something larger, and the scan goes
      // on.
      if (kind != tkSymbol || CurIsSymbol(u";")) {
        Param->SetTypeName(typeName);
        return;
      }
      lastIdent = typeName;
      continue;
    }
    if (kind == tkIdent) {
      if (afterDot && SameText(Tokenizer().TokenView(), u"Create")) {
        if (!identBeforeDot.isEmpty()) Param->SetTypeName(identBeforeDot);
        return;
      }
      lastIdent = Tokenizer().Token();
      afterDot = false;
    } else if (kind == tkSymbol && CurIsSymbol(u".")) {
      identBeforeDot = lastIdent;
      afterDot = true;
      lastIdent.clear();
    } else {
      lastIdent.clear();
      afterDot = false;
    }
    kind = ReadToken();
  }
}

// The lookup may change the name as well as supply the type, so both are written back. If it finds
// nothing, Param stays as it was.
bool TCustomPascalParamDetector::CheckHungarianPrefix(TParam* Param) {
  QString name = Param->Name();
  QString typeName;
  if (!HungarianTypeLookupEx(lanPascal, name, typeName, true)) return false;
  Param->SetTypeName(typeName);
  Param->SetName(name);
  return true;
}

// A local has a declared type, which the prefix must not replace. The name from the lookup is
// taken only if the prefix stands for that same type.
void TCustomPascalParamDetector::CheckLocalHungarianPrefix(TParam* Param) {
  QString name = Param->Name();
  QString typeName;
  if (HungarianTypeLookupEx(lanPascal, name, typeName, true) && SameText(typeName, Param->TypeName()))
    Param->SetName(name);
}

void TCustomPascalParamDetector::AssignDefaultType(TParam* Param) {
  Param->SetTypeName(DefaultTypeName());
  Param->SetDefaultValue(QString());
}

// Gives Value, then Value1, Value2 and so on. The loop ends because FParams holds a finite number
// of names.
QString TCustomPascalParamDetector::DefaultParamName() const {
  const QString base = QStringLiteral("Value");
  if (!FParams->Contains(base)) return base;
  for (int n = 1;; ++n) {
    const QString name = base + QString::number(n);
    if (!FParams->Contains(name)) return name;
  }
}

bool TCustomPascalParamDetector::IsTStrings(const QString& TypeName) {
  return IsOneOf(TypeName.trimmed(), StringListTypes);
}

// With no module to search, an index leaves the type as it is.
void TCustomPascalParamDetector::AssignDefaultIndexerType(TParam*) {}

// Here a name after a dot changes nothing; name and type remain those of the first identifier.
bool TCustomPascalParamDetector::HandleNextIdentifier(TParam*, bool&) { return false; }

// --- TPascalParamDetector -------------------------------------------------------------------

TPascalParamDetector::TPascalParamDetector(TStrings* AEditorCode, TModuleItem* AModule, TCodeItem* Context,
                                           TProcItem* ImplItem)
    : FEditorCode(AEditorCode), FModule(AModule) {
  SetContext(Context, ImplItem);
}

TPascalParamDetector::~TPascalParamDetector() = default;

// The locals belong to one routine, so the old ones are removed before BuildLocals appends those
// of ImplItem. Without an ImplItem the list stays empty.
void TPascalParamDetector::SetContext(TCodeItem* Context, TProcItem* ImplItem) {
  Locals().Clear();
  FContext = Context;
  BuildLocals(ImplItem);
}

// Fills Param from the item a name was resolved to. False means that the item is neither a usable
// type nor a member; Param is then unchanged and the caller falls back on a guess.
bool TPascalParamDetector::ItemDecides(TParam* Param, TCodeItem* Item, bool& IsIndexer) {
  if (IsDetectableTypeKind(Item->Kind())) {
    // A type: TFoo.Create, TColor(X).
    Param->SetTypeName(Item->Name());
    Param->SetName(QString());
    return true;
  }
  if (auto* member = dynamic_cast<TMemberItem*>(Item)) {
    Param->SetTypeName(member->DataName());
    auto* prop = dynamic_cast<TPropertyItem*>(member);
    // The type of an array property is that of its elements, so for "Items[0]" the index is
    // already accounted for.
    IsIndexer = prop != nullptr && prop->Directive(prArray);
    return true;
  }
  return false;
}

// Searches the context item and then outward along ParentRef. The nearest item with that name ends
// the search, even if ItemDecides can do nothing with it, because it hides those further out.
bool TPascalParamDetector::InternalHandleFirstIdentifier(TParam* Param, bool& IsIndexer) {
  int depth = 0;
  for (TCodeItem* item = FContext; item && depth < MaxContextDepth; item = item->ParentRef(), ++depth) {
    int index = -1;
    if (item->FindChildOnName(Param->Name(), index)) return ItemDecides(Param, item->Children(index), IsIndexer);
  }
  return false;
}

// Null when there is no module, the name is blank or the type is not found. The item returned is
// part of the module's tree.
TCodeItem* TPascalParamDetector::FindModuleType(const QString& TypeName) const {
  if (!FModule || TypeName.trimmed().isEmpty()) return nullptr;
  int index = -1;
  if (!FModule->FindRefTypeName(TypeName.trimmed(), DetectableTypeKinds(), index)) return nullptr;
  return FModule->TypeItems(index);
}

// On entry the type in Param is that of the part before the dot, and the member is looked up in
// it. If Foo is a TFoo whose Count is an Integer, "Foo.Count" turns TFoo into Integer. An unknown
// type or member leaves the Hungarian prefix and then the default type.
bool TPascalParamDetector::HandleNextIdentifier(TParam* Param, bool& IsIndexer) {
  const QString ident = Tokenizer().Token();
  Param->SetName(ident);
  // The flag described the part before the dot and must not carry over to this name.
  IsIndexer = false;
  if (IsReservedIdent(ident)) {
    AssignDefaultType(Param);
    return false;
  }
  if (TCodeItem* type = FindModuleType(Param->TypeName())) {
    int index = -1;
    if (type->FindChildOnName(ident, index) && ItemDecides(Param, type->Children(index), IsIndexer)) return true;
  }
  if (!CheckHungarianPrefix(Param)) AssignDefaultType(Param);
  return false;
}

// Self has the type of the context item. Only a class supplies an instance name; otherwise the
// name is left empty for BuildParamList to fill.
void TPascalParamDetector::HandleSelf(TParam* Param) {
  if (!FContext) {
    AssignDefaultType(Param);
    Param->SetName(QString());
    return;
  }
  Param->SetTypeName(FContext->Name());
  auto* cls = dynamic_cast<TClassItem*>(FContext);
  Param->SetName(cls ? cls->ExtractInstanceName() : QString());
}

// Finds the type of an index on the object itself: with "property Items[I: Integer]: TItem;
// default;" in the class, List[0] is a TItem. Only the children of the type item are looked at,
// and without such a property the default type is used.
void TPascalParamDetector::AssignDefaultIndexerType(TParam* Param) {
  TCodeItem* type = FindModuleType(Param->TypeName());
  if (type && type->Kind() >= FirstClassKind && type->Kind() <= LastClassKind) {
    for (int i = 0; i < type->ChildCount(); ++i) {
      auto* prop = dynamic_cast<TPropertyItem*>(type->Children(i));
      if (prop && prop->Directive(prArray) && prop->Directive(prDefaultArray)) {
        Param->SetTypeName(prop->DataName());
        return;
      }
    }
  }
  AssignDefaultType(Param);
}

// --- TPascalAssignmentAnalyzer --------------------------------------------------------------

TPascalAssignmentAnalyzer::TPascalAssignmentAnalyzer(const TStrings* ACode)
    : FCode(ACode),
      FLValueBadIdents(std::make_unique<TStringList>()),
      FRExpressionBadIdents(std::make_unique<TStringList>()),
      FTokenizer(TPascalTokenizer::Create()) {
  FillWords(*FLValueBadIdents, LValueBadIdents);
  FillWords(*FRExpressionBadIdents, RExpressionBadIdents);
  FTokenizer->SetFilter(TTokens{tkComment, tkDirective});
  FTokenizer->SetExtractNumbers(true);
  FTokenizer->SetUseErrorToken(true);
  Reset();
}

TPascalAssignmentAnalyzer::~TPascalAssignmentAnalyzer() = default;

// Also called when a scan finds no assignment, so the results never mix two lines.
void TPascalAssignmentAnalyzer::Reset() {
  FExtent.setCoords(0, 0, 0, 0);
  FPosition = QPoint(0, 0);
  FLValue.clear();
  FRExpression.clear();
  FStates = TAssignmentStates();
}

// LineNumber and all stored positions count from 0, the tokenizer from 1. The scan is not bound to
// the line: it runs on until a token ends the statement. "  X := Y + 1;" gives "X" and "Y + 1",
// the position of ":=" at column 4 and an extent that ends at the ";" in column 12.
void TPascalAssignmentAnalyzer::AnalyzeLine(int LineNumber) {
  Reset();
  if (!FCode || LineNumber < 0 || LineNumber >= FCode->Count()) return;
  TPascalTokenizer& tokenizer = *FTokenizer;
  tokenizer.LoadCode(FCode);
  try {
    tokenizer.SetLinePos(LineNumber + 1, 1, true);
  } catch (const ETokenError&) {
    return;
  }

  // The left side, up to ":=" (or "in" of a for-in statement).
  tokenizer.Mark();
  QPoint topLeft(tokenizer.CurPos() - 1, tokenizer.LineNr() - 1);
  bool found = false;
  for (;;) {
    const TTokenKind kind = tokenizer.ReadToken();
    if (kind == tkNone || kind == tkError) break;
    if (kind == tkIdent) {
      const QStringView tok = tokenizer.TokenView();
      if (SameText(tok, u"for")) {
        // A second "for" before any ":=" or "in" cannot belong to the same statement.
        if (IsForStatement()) break;
        FStates += asForStatement;
        // Throws away the text marked so far and marks again behind "for", so that the left side
        // of "for I := 0 to 9" is just "I".
        tokenizer.EndMark();
        tokenizer.SkipWhitespace();
        tokenizer.Mark();
        topLeft = QPoint(tokenizer.CurPos() - 1, tokenizer.LineNr() - 1);
        continue;
      }
      // Must come before the word list, which contains "in": outside a for statement that word
      // ends the search.
      if (IsForStatement() && SameText(tok, u"in")) {
        found = true;
        break;
      }
      // A line such as "if A then X := 1;" stops at "if" and counts as no assignment.
      if (FLValueBadIdents->IndexOf(tokenizer.Token()) >= 0) break;
    } else if (kind == tkSymbol) {
      if (tokenizer.TokenView() == u":=") {
        found = true;
        break;
      }
      if (tokenizer.TokenView() == u";") break;
    }
  }
  if (!found) {
    // An open mark is closed before leaving, as the tokenizer is used again for the next line.
    if (tokenizer.Marking()) tokenizer.EndMark();
    Reset();
    return;
  }

  FPosition = QPoint(tokenizer.TokenStartPos() - 1, tokenizer.TokenStartLine() - 1);
  FLValue = tokenizer.FormatEndMark(false);
  FStates += asAssignment;
  FExtent.setCoords(topLeft.x(), topLeft.y(), FPosition.x(), FPosition.y());
  // What follows in a for statement, such as "0 to 9", is not a single expression. The extent ends
  // at the operator and there is no right side.
  if (IsForStatement()) return;

  // The right-hand expression, up to ";" or a word that ends the statement.
  tokenizer.Mark();
  QPoint lastEnd = FPosition;
  bool endedBySemicolon = false;
  for (;;) {
    const TTokenKind kind = tokenizer.ReadToken();
    // If the text runs out before the statement ends, the left side and its position are kept but
    // no right side is reported.
    if (kind == tkNone || kind == tkError) {
      tokenizer.EndMark();
      return;
    }
    if (kind == tkIdent) {
      const QStringView tok = tokenizer.TokenView();
      if (IsOneOf(tok, RExpressionEndIdents)) break;
      if (FRExpressionBadIdents->IndexOf(tokenizer.Token()) >= 0) {
        tokenizer.EndMark();
        return;
      }
    } else if (kind == tkSymbol) {
      if (tokenizer.TokenView() == u";") {
        endedBySemicolon = true;
        break;
      }
      // A second ":=" shows that a ";" is missing between two statements, so where the expression
      // ends is unknown.
      if (tokenizer.TokenView() == u":=") {
        tokenizer.EndMark();
        return;
      }
    }
    // CurPos is the column after the token, counted from 1, so 2 is taken off to get its last
    // character counted from 0. In "X := 1 end" the 1 is in column 6, CurPos is 7 and the result
    // is 5; the extent then leaves out the blank before "end".
    lastEnd = QPoint(tokenizer.CurPos() - 2, tokenizer.LineNr() - 1);
  }
  const QString expression = tokenizer.FormatEndMark(false);
  // "X := ;" has nothing on its right.
  if (expression.isEmpty()) return;
  FRExpression = expression;
  FStates += asRExpression;
  if (endedBySemicolon)
    FExtent.setBottomRight(QPoint(tokenizer.TokenStartPos() - 1, tokenizer.TokenStartLine() - 1));
  else
    FExtent.setBottomRight(lastEnd);
}

// The column where the operator starts still counts as left, and the next one as right: with ":="
// at column 4, column 4 is left and column 5 is right.
bool TPascalAssignmentAnalyzer::IsLeft(int LineNumber, int Column) const {
  if (!IsAssignment()) return false;
  return LineNumber < FPosition.y() || (LineNumber == FPosition.y() && FPosition.x() >= Column);
}

// Needs a right-hand expression, so for a for statement this is false at every position.
bool TPascalAssignmentAnalyzer::IsRight(int LineNumber, int Column) const {
  if (!HasRExpression()) return false;
  return LineNumber > FPosition.y() || (LineNumber == FPosition.y() && Column > FPosition.x());
}

}  // namespace kyx
