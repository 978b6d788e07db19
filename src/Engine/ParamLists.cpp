/*
 * Turns the declaration text of routine parameters into a list of parameter objects and derives
 * declaration text, call lists, type lists and signatures from it. A parser reads tokens, buffers
 * the names of a group, and at each ";" or at the end of the text flushes them into the list,
 * cutting the type and default value out of the source lines by column. Assigning text to a list
 * parses into a temporary list first and swaps it in only on success. The free routines wrap these
 * steps for callers that hold only text, and several of them turn a parse error into a fallback
 * result.
 */
#include "Engine/ParamLists.h"

#include "Engine/Tokenizers.h"
#include "World/Kyx.Messaging.h"

#include <climits>
#include <iterator>

namespace kyx {

namespace {

// Indexed by the numeric value of TParamSpecifier, so the order must follow the enum exactly; a
// new specifier needs its keyword at the same position here.
const QStringView SParamSpecifierStrs[] = {u"", u"const", u"var", u"out", u"ref", u"params", u"this"};
// Bounds both lookups below, from specifier to keyword and back, so they follow the table when it
// grows.
constexpr int ParamSpecifierCount = static_cast<int>(std::size(SParamSpecifierStrs));

const QStringView SIllegalParameterList = u"Illegal parameter list:";
const QStringView SIllegalDefaultValue = u"Illegal default value: %s";
const QStringView SCannotReformatAttributes = u"Cannot reformat parameter list containing Attributes";
const QStringView SRemoveFinalSemicolon = u"Remove illegal final \";\" from parameter list?";

[[noreturn]] void IndexError(int Index) {
  throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

// The Pascal specifier keyword that Ident spells (at least three characters, told by the
// first letter, compared without regard to case), or false.
bool IsPascalSpecifierKeyword(QStringView Ident, TParamSpecifier& Specifier) {
  if (Ident.size() < 3) return false;
  // Specifier is written before the whole word is compared: "Count" sets psConst and still returns
  // false. Callers may use it only when the result is true.
  switch (Ident.front().toUpper().unicode()) {
    case u'C':
      Specifier = psConst;
      return SameText(Ident, u"CONST");
    case u'O':
      Specifier = psOut;
      return SameText(Ident, u"OUT");
    case u'V':
      Specifier = psVar;
      return SameText(Ident, u"VAR");
    default:
      return false;
  }
}

bool IsBlank(const QString& S) { return Trim(S).isEmpty(); }

}  // namespace

// --- TParam -------------------------------------------------------------------------------

TParam::~TParam() = default;

// The check runs before the assignment, so an illegal value raises and the old default stays in
// place.
void TParam::SetDefaultValue(const QString& Value) {
  CheckValidDefaultValue(Value);
  FDefaultValue = Trim(Value);
}

bool TParam::SameName(const QString& AName) const { return SameText(FName, AName); }

// Only the tokens are checked, not whether together they form an expression. With error tokens
// switched on, unreadable text shows up as tkError in the loop, and reaching tkNone means that the
// whole value was read.
bool TParam::IsValidDefaultValue(const QString& Value) {
  if (IsBlank(Value)) return true;
  auto tokenizer = TPascalTokenizer::Create(Value);
  tokenizer->SetUseErrorToken(true);
  for (;;) {
    switch (tokenizer->ReadToken()) {
      case tkNone:
        return true;
      case tkError:
        return false;
      default:
        break;
    }
  }
}

void TParam::CheckValidDefaultValue(const QString& Value) {
  if (!IsValidDefaultValue(Value)) throw EParamListError(Format(SIllegalDefaultValue, {Value}));
}

// Text relies on this to decide which neighbours may share one declaration. The specifier counts
// too, so "A: Integer; const B: Integer" is never merged.
bool TParam::EqualType(const TParam& P) const {
  return FSpecifier == P.FSpecifier && TWhiteSpaceTokenizer::IsEqual(FTypeName, P.FTypeName);
}

QString TParam::GetExactSignature() const {
  QString result = GetSignature();
  if (IsOptional()) result += u'=' + FDefaultValue;
  return result;
}

// --- TPascalParam ----------------------------------------------------------------------------

QString TPascalParam::GetSignature() const {
  // The untyped case is settled before DataTypeSign is asked, so no empty type name is ever mapped
  // to a code.
  if (TypeName().isEmpty()) return QStringLiteral("&");
  return DataTypeSign(lanPascal, TWhiteSpaceTokenizer::CompressWhiteSpace(TypeName()));
}

QString TPascalParam::Text() const {
  QString result;
  if (Specifier() != psValue) result = ParamSpecifierStr(Specifier()) + u' ';
  result += Name();
  if (!TypeName().isEmpty()) {
    result += QStringLiteral(": ") + TypeName();
    if (IsOptional()) result += QStringLiteral(" = ") + DefaultValue();
  }
  return result;
}

// --- TParamList ------------------------------------------------------------------------------

TParamList::TParamList(TSourceLanguageKind ALanguage) : FLanguage(ResolveUndefinedLanguage(ALanguage)) {}

TParamList::~TParamList() = default;

// Destroys the parameters, so pointers obtained earlier from AddParam, Params, First or Last must
// not be used afterwards.
void TParamList::Clear() {
  FParams.clear();
  FHasAttributes = false;
}

TParam* TParamList::AddParam(TParamSpecifier Specifier, const QString& AName, const QString& ATypeName,
                             const QString& ADefaultValue) {
  return InsertParam(Count(), Specifier, AName, ATypeName, ADefaultValue);
}

TParam* TParamList::InsertParam(int Index, TParamSpecifier Specifier, const QString& AName, const QString& ATypeName,
                                const QString& ADefaultValue) {
  // Index equal to Count is allowed and appends; AddParam depends on that.
  if (Index < 0 || Index > Count()) IndexError(Index);
  std::unique_ptr<TParam> param = CreateParamL(FLanguage);
  param->SetSpecifier(Specifier);
  param->SetName(AName);
  param->SetTypeName(ATypeName);
  // Raises for an illegal default value before the parameter joins the list.
  param->SetDefaultValue(ADefaultValue);
  // The raw pointer is taken before the move empties param. It stays valid while the list grows or
  // shifts, because the vector moves only the owning pointers and not the parameters themselves.
  // It ends when the parameter is deleted or the list is cleared or given a new text.
  TParam* result = param.get();
  FParams.insert(FParams.begin() + Index, std::move(param));
  return result;
}

void TParamList::Insert(int Index, std::unique_ptr<TParam> P) {
  KYX_ASSERT(P != nullptr, "TParamList.Insert: no parameter");
  if (Index < 0 || Index > Count()) IndexError(Index);
  FParams.insert(FParams.begin() + Index, std::move(P));
}

void TParamList::AppendParams(const TParamList& Source) {
  // The count is fixed up front because appending a list to itself raises Count with every step,
  // and the loop would never end. The reference p survives the growth, since each parameter is a
  // separate heap object. HasAttributes is not carried over.
  const int count = Source.Count();  // Source may be this list
  for (int i = 0; i < count; ++i) {
    const TParam& p = *Source.FParams[i];
    AddParam(p.Specifier(), p.Name(), p.TypeName(), p.DefaultValue());
  }
}

// Frees the parameter as well as its place; later parameters move down by one index.
void TParamList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  FParams.erase(FParams.begin() + Index);
}

TParam* TParamList::Params(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FParams[Index].get();
}

TParam* TParamList::First() const { return FParams.empty() ? nullptr : FParams.front().get(); }

TParam* TParamList::Last() const { return FParams.empty() ? nullptr : FParams.back().get(); }

// Index doubles as the loop variable, so on a hit it already holds the position. After a miss it
// would equal Count, which is why it is set to -1 explicitly.
bool TParamList::Find(const QString& AName, int& Index) const {
  for (Index = 0; Index < Count(); ++Index)
    if (FParams[Index]->SameName(AName)) return true;
  Index = -1;
  return false;
}

bool TParamList::Contains(const QString& AName) const {
  int index;
  return Find(AName, index);
}

// The result is also the number of parameters ahead of the first optional one: 1 for "A: Integer;
// B: Integer = 1", and Count when all are required.
int TParamList::FirstOptionalParamIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (FParams[i]->IsOptional()) return i;
  return Count();
}

// Goes through Params, so a range that leaves the list raises EListError, while StartPos at or
// beyond EndPos gives an empty text. The whole list "A: Integer; var B: string" gives "A, B";
// specifiers are not part of a call.
QString TParamList::BuildCallList(int StartPos, int EndPos) const {
  QStringList pieces;
  for (int i = StartPos; i < EndPos; ++i) pieces << Params(i)->CallText();
  return pieces.join(u", ");
}

// Gives one piece per parameter, not per group: "A, B: Integer" yields "Integer, Integer".
QString TParamList::BuildTypeList(int StartPos, int EndPos) const {
  QStringList pieces;
  for (int i = StartPos; i < EndPos; ++i) pieces << Params(i)->TypeName();
  return pieces.join(u", ");
}

// The leading divider is written before the loop, so an empty list still gives "+", and the i > 0
// test keeps the first parameter from getting a second one. Two untyped parameters give "+&+&".
QString TParamList::Signature() const {
  QString result = ParamSignDivider.toString();
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) result += ParamSignDivider;
    result += FParams[i]->Signature();
  }
  return result;
}

// Built like Signature, but defaults count: an untyped parameter with the default 5 contributes
// "&=5", so lists that differ only in a default value get different results.
QString TParamList::ExactSignature() const {
  QString result = ParamSignDivider.toString();
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) result += ParamSignDivider;
    result += FParams[i]->ExactSignature();
  }
  return result;
}

// Starts comparing at StartPos + 1 and does not look at whether the parameter at StartPos is
// itself optional; Text tests that before it calls. A StartPos outside the list raises EListError
// through Params.
int TParamList::NextUnequalType(int StartPos) const {
  const TParam* start = Params(StartPos);
  int result = StartPos + 1;
  while (result < Count() && !FParams[result]->IsOptional() && FParams[result]->EqualType(*start)) ++result;
  return result;
}

// Writes one group per pass and jumps to the next. "A: Integer; B: Integer; C: Integer = 1"
// becomes "A, B: Integer; C: Integer = 1": A and B share type and specifier, and the search stops
// at C because it is optional.
QString TParamList::Text() const {
  KYX_ASSERT(FLanguage == lanPascal, "TParamList.Text: unsupported language");
  QString result;
  int i = 0;
  while (i < Count()) {
    const TParam& first = *FParams[i];
    // A parameter with a default value stands alone: grouped, its default would pass to the
    // names after it.
    const int groupEnd = first.IsOptional() ? i + 1 : NextUnequalType(i);
    QString group;
    if (first.Specifier() != psValue) group = ParamSpecifierStr(first.Specifier()) + u' ';
    for (int j = i; j < groupEnd; ++j) {
      if (j > i) group += u", ";
      group += FParams[j]->Name();
    }
    if (!first.TypeName().isEmpty()) group += QStringLiteral(": ") + first.TypeName();
    if (first.IsOptional()) group = Format(u"%s %s %s", {group, u"=", first.DefaultValue()});
    result += group + QStringLiteral("; ");
    i = groupEnd;
  }
  // Drops the "; " that follows the last group. For an empty list there is nothing to chop and the
  // result stays empty.
  result.chop(2);
  return result;
}

void TParamList::SetText(const QString& Value) {
  KYX_ASSERT(FLanguage == lanPascal, "TParamList.SetText: unsupported language");
  // Parsed into a list of its own, so that a text that does not parse leaves this one as it was.
  TParamList parsed(FLanguage);
  // The parser must be given the temporary list, since BuildParamList clears its target first and
  // fills it group by group; a failure halfway would otherwise leave a partial list.
  TPascalParamParser parser(&parsed);
  parser.BuildParamList(Value);
  // After the swap the former parameters belong to the temporary list and are destroyed with it at
  // the end of this method, so older TParam pointers become invalid.
  FParams.swap(parsed.FParams);
  FHasAttributes = parsed.FHasAttributes;
}

// Text does not make this check itself, so code that is about to replace a declaration with the
// result of Text has to call it first.
void TParamList::CheckReformatAttributes() const {
  if (FHasAttributes) throw EParamListError(SCannotReformatAttributes.toString());
}

// --- TParamParser ----------------------------------------------------------------------------

TParamParser::~TParamParser() = default;

// Quotes FInput, so BuildParamList must store the input before it reads the first token.
void TParamParser::BadFormat(const QString& /*Msg*/) const {
  throw EParamListError(SIllegalParameterList.toString() + u'\r' + FInput);
}

// --- TPascalParamParser --------------------------------------------------------------------

TPascalParamParser::TPascalParamParser(TParamList* AParamList)
    : TParamParser(AParamList), FTokenizer(TPascalTokenizer::Create()) {
  // Comments, directives, strings and tags are read past; the end of the text is tkNone.
  FTokenizer->SetFilter(TTokens{tkComment, tkDirective, tkString, tkKvTag});
  // Numbers are told apart from names (and ignored outside a type part).
  FTokenizer->SetExtractNumbers(true);
}

TPascalParamParser::~TPascalParamParser() = default;

// Reads one token at a time in two states. Outside a type part, names and specifiers are
// collected; inside one, tokens are passed over until ";" because the type text is cut from the
// source lines later. For "var A, B: Integer; C" the first flush adds A and B as var parameters of
// type Integer, and the flush at the end adds C as an untyped value parameter.
void TPascalParamParser::BuildParamList(const QString& Parameters) {
  FParamList->Clear();
  FInput = Parameters;
  FTokenizer->LoadCode(Parameters);
  // All group state is reset here, so one parser can read several texts in turn, even after an
  // earlier one raised halfway.
  FParamBuf.clear();
  FInType = false;
  FCurSpec = psValue;
  FMarkPos = 1;
  FMarkLine = 0;
  try {
    TTokenKind kind;
    while ((kind = FTokenizer->ReadToken()) != tkNone) {
      const QStringView token = FTokenizer->TokenView();
      if (kind == tkIdent) {
        if (FInType) continue;
        TParamSpecifier spec;
        // The specifier stays in force until the next flush and so applies to every name of the
        // group, as in "const A, B: string".
        if (IsPascalSpecifierKeyword(token, spec))
          FCurSpec = spec;
        else
          FParamBuf << token.toString();
      } else if (kind == tkSymbol) {
        if (FInType) {
          // Strings are filtered out by the tokenizer, so a ";" inside a quoted default value does
          // not end the group.
          if (token == u";") FlushParams(FTokenizer->TokenStartPos() - 1);
        } else if (token == u",") {
          // the next name of the group
        } else if (token.startsWith(u':')) {
          // ":" and anything that begins with it (":=") start the type part.
          FInType = true;
          // The type text begins one column after the colon. For "A := 5" that leaves "= 5", which
          // FlushParams splits into an empty type and the default "5".
          FMarkPos = FTokenizer->TokenStartPos() + 1;
          FMarkLine = FTokenizer->TokenStartLine();
        } else if (token == u";") {
          // A group that ends without a colon, such as "var Buf;", is flushed as untyped.
          FlushParams(FTokenizer->TokenStartPos() - 1);
        } else if (token == u"[") {
          // The flag has to be set because the skipped text leaves no other trace in the list.
          SetHasAttributes();
          SkipAttribute();
        } else {
          BadFormat(token.toString());
        }
      }
      // Numbers outside a type part are ignored; inside it everything is type text.
    }
    // The last group normally has no ";" after it and is added here. If the text did end with ";",
    // the name buffer is empty and this adds nothing.
    FlushParams(FTokenizer->CurPos());
  } catch (const ETokenError&) {
    // An unterminated string or comment: the list cannot be read.
    BadFormat(QString());
  }
}

void TPascalParamParser::SkipAttribute() {
  // Starts at 1 because the caller has already read the opening bracket. Nested brackets are
  // counted, so "[A[1]]" ends at its second "]"; without a closing bracket the text is read to its
  // end.
  int depth = 1;
  while (depth > 0) {
    const TTokenKind kind = FTokenizer->ReadToken();
    if (kind == tkNone) return;
    if (kind != tkSymbol) continue;
    if (FTokenizer->TokenView() == u"[")
      ++depth;
    else if (FTokenizer->TokenView() == u"]")
      --depth;
  }
}

QString TPascalParamParser::TypeText(int EndPos) const {
  const TStrings& lines = *FTokenizer->Lines();
  const int endLine = FTokenizer->LineNr();
  // Line numbers count from 1 and the list from 0; a number outside the text gives an empty line
  // instead of an index error.
  auto line = [&](int LineNr) { return LineNr >= 1 && LineNr <= lines.Count() ? lines[LineNr - 1] : QString(); };
  // Columns count from 1 and EndPos is included, hence the + 1: a mark at 3 with EndPos 9 copies 7
  // characters.
  if (FMarkLine == endLine) return Trim(Copy(line(endLine), FMarkPos, EndPos - FMarkPos + 1));
  QStringList pieces;
  pieces << Trim(Copy(line(FMarkLine), FMarkPos, INT_MAX));
  for (int nr = FMarkLine + 1; nr < endLine; ++nr) pieces << Trim(line(nr));
  pieces << Trim(Copy(line(endLine), 1, EndPos));
  // Blank lines inside a type would otherwise put extra blanks into the joined text.
  pieces.removeAll(QString());
  return pieces.join(u' ');
}

void TPascalParamParser::FlushParams(int EndPos) {
  QString typeName;
  QString defaultValue;
  if (FInType) {
    typeName = TypeText(EndPos);
    // The first "=" separates type and default, so later ones stay in the value: "string = 'a=b'"
    // gives the type "string" and the default "'a=b'".
    const qsizetype eq = typeName.indexOf(u'=');
    if (eq >= 0) {
      defaultValue = Trim(QStringView(typeName).mid(eq + 1));
      typeName = Trim(QStringView(typeName).left(eq));
    }
  }
  // Every name of the group gets the same type, specifier and default. An illegal default raises
  // from AddParam, which ends the parse.
  for (const QString& name : std::as_const(FParamBuf)) FParamList->AddParam(FCurSpec, name, typeName, defaultValue);
  FParamBuf.clear();
  FInType = false;
  FCurSpec = psValue;
  FMarkPos = FTokenizer->CurPos();
  FMarkLine = FTokenizer->LineNr();
}

// --- free routines ---------------------------------------------------------------------------

QString ParamSpecifierStr(TParamSpecifier Specifier) {
  // Guards the table access against values beyond the enum, which give an empty text.
  if (Specifier >= ParamSpecifierCount) return QString();
  return SParamSpecifierStrs[Specifier].toString();
}

TParamSpecifier StrToParamSpecifier(QStringView Value) {
  for (int i = 0; i < ParamSpecifierCount; ++i)
    if (SParamSpecifierStrs[i] == Value) return static_cast<TParamSpecifier>(i);
  return psValue;
}

// The one place that picks the parameter class for a language; InsertParam creates its parameters
// through it, so support for another language starts here.
std::unique_ptr<TParam> CreateParamL(TSourceLanguageKind L) {
  KYX_ASSERT(ResolveUndefinedLanguage(L) == lanPascal, "CreateParamL: unsupported language");
  return std::make_unique<TPascalParam>();
}

// If SetText raises, the half-made list is freed by its unique_ptr and the error goes on to the
// caller.
std::unique_ptr<TParamList> CreateParamListL(const QString& Parameters, TSourceLanguageKind Language) {
  auto result = std::make_unique<TParamList>(Language);
  result->SetText(Parameters);
  return result;
}

QString ParamSignatureL(const QString& Parameters, TSourceLanguageKind Language) {
  if (IsBlank(Parameters)) return ParamSignDivider.toString();
  try {
    return CreateParamListL(Parameters, Language)->Signature();
  } catch (const EParamListError&) {
    // Keeping the raw text lets two unreadable lists still be compared: they match only when they
    // are written identically.
    return ParamSignDivider.toString() + Parameters;
  }
}

QString ExactParamSignatureL(const QString& Parameters, TSourceLanguageKind Language) {
  if (IsBlank(Parameters)) return ParamSignDivider.toString();
  try {
    return CreateParamListL(Parameters, Language)->ExactSignature();
  } catch (const EParamListError&) {
    // Here the raw text comes back without the leading "+", unlike in ParamSignatureL.
    return Parameters;
  }
}

QString CallParametersL(const QString& Parameters, TSourceLanguageKind Language) {
  if (IsBlank(Parameters)) return QString();
  try {
    return CreateParamListL(Parameters, Language)->BuildCallList();
  } catch (const EParamListError&) {
    return Parameters;
  }
}

QString ParamTypeListL(const QString& Parameters, TSourceLanguageKind Language) {
  if (IsBlank(Parameters)) return QString();
  try {
    return CreateParamListL(Parameters, Language)->BuildTypeList();
  } catch (const EParamListError&) {
    return Parameters;
  }
}

// Scans characters without parsing, so it also works on text the parser would reject. "A: Integer
// = 1; B: string" loses " = 1": the blanks before "=" are chopped, copying stops, and the ";" at
// depth 0 starts it again.
QString ParamsWithoutDefaults(const QString& Parameters) {
  QString result;
  const qsizetype n = Parameters.size();
  int depth = 0;
  bool inDefault = false;
  qsizetype i = 0;
  // Copies the text from i up to (not including) End unless it belongs to a default value.
  const auto take = [&](qsizetype End) {
    if (!inDefault) result += QStringView(Parameters).mid(i, End - i);
    i = End;
  };
  while (i < n) {
    const QChar c = Parameters[i];
    qsizetype close = -1;
    if (c == u'\'') {
      // A literal is taken whole, so "=" or ";" inside it has no effect. A doubled quote simply
      // reads as two literals side by side.
      close = Parameters.indexOf(u'\'', i + 1);
      take(close < 0 ? n : close + 1);
    } else if (c == u'{') {
      close = Parameters.indexOf(u'}', i);
      take(close < 0 ? n : close + 1);
    } else if (c == u'(' && i + 1 < n && Parameters[i + 1] == u'*') {
      // The search starts after "(*", so the star of the opening mark cannot count as part of the
      // closing one. This branch must also stay ahead of the plain "(" test.
      close = Parameters.indexOf(QStringLiteral("*)"), i + 2);
      take(close < 0 ? n : close + 2);
    } else if (c == u'/' && i + 1 < n && Parameters[i + 1] == u'/') {
      close = Parameters.indexOf(u'\n', i);
      take(close < 0 ? n : close);
    } else if (c == u'(' || c == u'[') {
      // Inside brackets "=" and ";" are ordinary characters, so a default such as "[a, b]" or an
      // attribute's arguments cannot start or end a default value.
      ++depth;
      take(i + 1);
    } else if (c == u')' || c == u']') {
      --depth;
      take(i + 1);
    } else if (depth == 0 && c == u'=') {
      // A default value runs to the end of its parameter group.
      while (!result.isEmpty() && result.back().isSpace()) result.chop(1);
      inDefault = true;
      ++i;
    } else if (depth == 0 && c == u';') {
      inDefault = false;
      take(i + 1);
    } else {
      take(i + 1);
    }
  }
  return result;
}

bool EqualParamListsL(const QString& Params1, const QString& Params2, TSourceLanguageKind Language) {
  const QString p1 = Trim(Params1);
  const QString p2 = Trim(Params2);
  if (p1 == p2) return true;
  if (p1.isEmpty() || p2.isEmpty()) return false;
  // Comparing the written-out form makes grouping irrelevant: "A, B: Integer" equals "a: Integer;
  // b: Integer", as both are written as one group. Attributes are not compared, because Text
  // leaves them out.
  return SameText(CreateParamListL(p1, Language)->Text(), CreateParamListL(p2, Language)->Text());
}

void CheckParameterList(QString& Params, TSourceLanguageKind Language) {
  KYX_ASSERT(ResolveUndefinedLanguage(Language) == lanPascal, "CheckParameterList: unsupported language");
  CheckPascalParameterList(Params);
}

void CheckPascalParameterList(QString& Params) {
  const QString text = TrimRight(Params);
  if (text.endsWith(u';')) {
    switch (TMessageDlg::ConfirmCancel(nullptr, SRemoveFinalSemicolon.toString())) {
      case TYesNoCancel::Yes:
        // Removes one semicolon only, together with the blanks around it. Params changes for the
        // caller even if the parse below then raises.
        Params = TrimRight(QStringView(text).chopped(1));
        break;
      case TYesNoCancel::No:
        break;
      case TYesNoCancel::Cancel:
        Abort();
    }
  }
  // The list itself is thrown away; the call is made for the exception that an illegal text
  // raises.
  CreateParamListL(Params, lanPascal);
}

}  // namespace kyx
