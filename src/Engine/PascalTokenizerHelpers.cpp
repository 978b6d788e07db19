/*
 * Reads Pascal names, parameter lists, attributes and generic type parameters token by token, and
 * turns generic parameter lists back into text. The helper pulls its tokens from one tokenizer and
 * leaves policy (errors, warnings, reserved words, the token filter) to a replaceable context. The
 * position of the current token is the contract between its methods: the name readers stop on the
 * first token after the name, while the list and attribute readers start behind the opening symbol
 * and stop on the closing one. TPascalGenericParamParser runs the same helper over a stand-alone
 * string, with a context whose BadFormat throws, and fills a TGenericParamList.
 */
#include "Engine/PascalTokenizerHelpers.h"

#include "Engine/Kyx.ProjectStorage.h"

#include <QStringList>

namespace kyx {

namespace {

const QString SCommentInParamList =
    QStringLiteral("// style comment in parameter list can cause import problems");
const QString SDirectiveInParamList =
    QStringLiteral("Directive in parameter list can cause import problems");

// Restores a context's token filter when the scope ends, however it ends.
class TTokenFilterGuard {
public:
  // The context must not be null and must outlive the guard, which keeps the plain pointer and
  // writes the saved filter back through it.
  explicit TTokenFilterGuard(ITokenizerContext* AContext)
      : FContext(AContext), FSaved(AContext->GetTokenFilter()) {}
  ~TTokenFilterGuard() {
    try {
      FContext->SetTokenFilter(FSaved);
    } catch (...) {
      // Nothing may leave a destructor; the exception that ends the scope is the one the
      // caller gets.
    }
  }
  TTokenFilterGuard(const TTokenFilterGuard&) = delete;
  TTokenFilterGuard& operator=(const TTokenFilterGuard&) = delete;

private:
  ITokenizerContext* FContext;
  TTokens FSaved;
};

// Each line trimmed, the non-empty ones joined by single blanks.
QString JoinTrimmedLines(const QString& Text) {
  // "a: Integer; ", an empty line and "  b: Byte" give "a: Integer; b: Byte".
  QString result;
  const QStringView text(Text);
  qsizetype start = 0;
  const qsizetype n = text.size();
  // At start == n one more pass sees an empty line and adds nothing; then start becomes n + 1 and
  // the loop ends. Empty text takes this single pass too.
  while (start <= n) {
    qsizetype end = start;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    const QStringView line = text.mid(start, end - start).trimmed();
    if (!line.isEmpty()) {
      if (!result.isEmpty()) result += QLatin1Char(' ');
      result += line;
    }
    // CR LF is stepped over as one break. Taken apart it would only yield an extra empty line,
    // which is dropped anyway.
    if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')) ++end;
    start = end + 1;
  }
  return result;
}

// The blank goes only between two non-empty parts, so a Target that starts empty gets no leading
// blank.
void AppendBlankJoined(QString& Target, const QString& Part) {
  if (Part.isEmpty()) return;
  if (!Target.isEmpty()) Target += QLatin1Char(' ');
  Target += Part;
}

}  // namespace

// --- TPascalTokenizerHelper ------------------------------------------------------------------

TPascalTokenizerHelper::TPascalTokenizerHelper(ITokenizerContext* AContext)
    : FTokenizer(TPreprocessedPascalTokenizer::Create()) {
  // The callbacks capture this and look FContext up when they run, so a later SetContext takes
  // effect without wiring them again.
  FTokenizer->OnConditionError = [this](const QString& Msg) { FContext->EmitWarning(Msg); };
  FTokenizer->OnResolveInclude = [this](QString& FileName, QString& IncludeCode) {
    // Cleared first, so that a context which resolves nothing does not leave older code in the
    // caller's string.
    IncludeCode.clear();
    return FContext->ResolveInclude(FileName, IncludeCode);
  };
  FTokenizer->OnIncludeEnter = [this](const QString& FileName) { FContext->IncludeEnter(FileName); };
  FTokenizer->OnIncludeLeave = [this](const QString& FileName) { FContext->IncludeLeave(FileName); };
  // Comes last because the default context is built around FTokenizer.
  SetContext(AContext);
}

// The tokenizer is freed in the body, ahead of the remaining members: its callbacks refer to this
// object and go while the object is still whole.
TPascalTokenizerHelper::~TPascalTokenizerHelper() {
  FContext = nullptr;
  FTokenizer.reset();
}

// A given context is not owned and must live as long as the helper uses it. Null selects the
// default context, which is made on first need, kept and used again on later calls.
void TPascalTokenizerHelper::SetContext(ITokenizerContext* AContext) {
  if (AContext) {
    FContext = AContext;
    return;
  }
  if (!FDefaultContext) FDefaultContext = std::make_unique<TDefaultTokenizerContext>(FTokenizer.get());
  FContext = FDefaultContext.get();
}

void TPascalTokenizerHelper::SetParserEvaluatesConditions(bool Value) {
  FTokenizer->SetParserEvaluatesConditions(Value);
  RefreshCompilerContext();
}

void TPascalTokenizerHelper::RefreshCompilerContext() {
  TProjectStorage* storage = ProjectStorage();
  FTokenizer->Context()->SetDefines(storage->GetConditionalDefines());
  FTokenizer->Context()->SetIfExpressions(storage->GetConditionalExpressions());
}

// Callers depend on this not returning: the error cases in the switches of ReadParamListCount and
// SkipAttribute have no break after it.
void TPascalTokenizerHelper::BadFormat() {
  FContext->BadFormat();
  // A context must not return from BadFormat; end the operation all the same.
  Abort();
}

void TPascalTokenizerHelper::EmitWarning(const QString& Msg) { FContext->EmitWarning(Msg); }

// Compares the whole token, so "<" matches neither "<>" nor "<=", and the kind check keeps out a
// token of another kind with the same text.
bool TPascalTokenizerHelper::CurIsSymbol(QStringView Symbol) const {
  return FTokenizer->TokenKind() == tkSymbol && FTokenizer->TokenView() == Symbol;
}

// Leaves the identifier as the current token; reading on is up to the caller. The context judges
// reserved words, and may raise for one.
QString TPascalTokenizerHelper::ReadIdentToken() {
  if (ReadToken() != tkIdent) BadFormat();
  QString result = FTokenizer->Token();
  FContext->CheckReservedWord();
  return result;
}

// The returned name can be dropped, because the expanding method starts again from the current
// token.
QString TPascalTokenizerHelper::ReadSimpleQualifiedName() {
  ReadIdentToken();
  return ExpandSimpleQualifiedName();
}

QString TPascalTokenizerHelper::ReadTypeRefName() {
  ReadIdentToken();
  return ExpandTypeRefName();
}

// Starts on the first identifier. For "A.B;" it reads ".", appends ".B", reads ";" and returns
// "A.B" with ";" current.
QString TPascalTokenizerHelper::ExpandSimpleQualifiedName() {
  QString result = FTokenizer->Token();
  ReadToken();
  while (CurIsSymbol(u".")) {
    result += QLatin1Char('.') + ReadIdentToken();
    ReadToken();
  }
  return result;
}

// For "TList<Integer>.TItem" the list reader returns "Integer" and stops on ">", which is appended
// from the tokenizer; the next read then finds the "." that continues the name.
QString TPascalTokenizerHelper::ExpandGenericQualifiedName() {
  QString result = FTokenizer->Token();
  for (;;) {
    ReadToken();
    if (CurIsSymbol(u"<")) {
      QString params;
      ReadParamList(u'<', u'>', params, false);
      result += QLatin1Char('<') + params + FTokenizer->Token();
      ReadToken();
    }
    if (!CurIsSymbol(u".")) break;
    result += QLatin1Char('.') + ReadIdentToken();
  }
  return result;
}

QString TPascalTokenizerHelper::ExpandTypeRefName() {
  if (DelphiLanguageSupportsGenerics.load(std::memory_order_relaxed)) return ExpandGenericQualifiedName();
  return ExpandSimpleQualifiedName();
}

void TPascalTokenizerHelper::ReadParamList(QChar StartChar, QChar EndChar, QString& Result,
                                           bool JustSkip) {
  int count = 0;
  ReadParamListCount(StartChar, EndChar, Result, JustSkip, count);
}

// The opening symbol must already be the current token, and on return the closing one is.
// ParamCount is one more than the commas at the outermost level: "<A, TMap<B, C>>" gives 2, since
// the inner comma is met at level 2. An empty list also gives 1. With JustSkip the count is still
// made, but Result stays empty.
void TPascalTokenizerHelper::ReadParamListCount(QChar StartChar, QChar EndChar, QString& Result,
                                                bool JustSkip, int& ParamCount) {
  // The guard is armed only while a mark is open: released at once when nothing is recorded,
  // otherwise after FormatEndMark has ended the mark, so an exception in between still finds it
  // armed.
  TMarkGuard markGuard(FTokenizer.get());
  if (JustSkip)
    markGuard.Release();
  else
    FTokenizer->Mark();
  int level = 1;
  ParamCount = 1;
  Result.clear();
  // Text before "//" comments, kept apart: joining the lines must not put the parameters
  // that follow such a comment behind it.
  QString before;

  TTokenFilterGuard filterGuard(FContext);
  // Comments and directives are taken out of the filter so that they reach the switch below, which
  // warns of them.
  TTokens filter = FContext->GetTokenFilter();
  filter.Exclude(tkComment);
  filter.Exclude(tkDirective);
  FContext->SetTokenFilter(filter);

  while (level > 0) {
    const TTokenKind kind = ReadToken();
    switch (kind) {
      case tkNone:
      case tkKvTag:
      case tkError:
        BadFormat();
      case tkIdent:
        FContext->CheckParamListIdent(StartChar);
        break;
      case tkComment:
        // Only this comment style needs cutting: it has no closing sign, so once the lines are
        // joined it would swallow the parameters behind it.
        if (FTokenizer->TokenView().startsWith(u"//")) {
          EmitWarning(SCommentInParamList);
          if (!JustSkip && FTokenizer->Marking()) {
            // Recording is split at each such comment. From "a: Integer; // first" and "b: Byte"
            // on the next line, the piece "a: Integer; " goes to before, a new mark starts behind
            // the comment, and the result is joined to "a: Integer; b: Byte".
            QString piece = FTokenizer->EndMark();
            // A "//" comment runs to the end of its line: cut its source text off.
            const QStringView line = FTokenizer->CurLineView();
            // Token positions count from 1 and string indexes from 0, hence start - 1. The current
            // line is used only if the token began on it.
            const int start = FTokenizer->TokenStartPos();
            const QStringView comment =
                (FTokenizer->TokenStartLine() == FTokenizer->LineNr() && start >= 1 && start - 1 <= line.size())
                    ? line.mid(start - 1)
                    : QStringView();
            if (!comment.isEmpty() && QStringView(piece).endsWith(comment))
              piece.chop(comment.size());
            else {
              const qsizetype at = piece.lastIndexOf(QStringLiteral("//"));
              if (at >= 0) piece.truncate(at);
            }
            // The line break lets JoinTrimmedLines treat this piece and the next as separate
            // lines.
            before += piece + QStringLiteral("\r\n");
            FTokenizer->Mark();
          }
        }
        break;
      case tkDirective:
        EmitWarning(SDirectiveInParamList);
        break;
      case tkSymbol: {
        const QStringView tok = FTokenizer->TokenView();
        if (tok.isEmpty()) break;
        const QChar c = tok[0];
        if (c == u',' ) {
          if (level == 1) ++ParamCount;
        } else if (c == u'[') {
          // Everything up to the matching "]" is consumed here, so commas and closing symbols
          // inside brackets touch neither ParamCount nor level.
          SkipAttribute(1);
        } else if (c == StartChar) {
          ++level;
        } else if (c == EndChar) {
          // Symbols are matched by their first character; ">=" is the exception and does not close
          // a "<" list.
          if (!(EndChar == u'>' && tok == u">=")) --level;
        }
        break;
      }
      default:
        break;
    }
  }

  if (!JustSkip) {
    // The pieces cut at comments come first, then the text since the last mark, which keeps the
    // source order. The context has the last word on the form of the text.
    QString text = JoinTrimmedLines(before);
    AppendBlankJoined(text, FTokenizer->FormatEndMark(false));
    markGuard.Release();
    Result = FContext->CompressParams(text);
  }
}

// EntryLevel is the number of "[" already read, with values below 1 taken as 1. Entered with 1
// behind the first "[" of "[A([1, 2])]", the level goes to 2 and back to 1, and the last "]" ends
// the call while staying current.
void TPascalTokenizerHelper::SkipAttribute(int EntryLevel) {
  int level = EntryLevel < 1 ? 1 : EntryLevel;
  for (;;) {
    const TTokenKind kind = ReadToken();
    switch (kind) {
      case tkNone:
      case tkKvTag:
      case tkError:
        BadFormat();
      case tkIdent:
        FContext->CheckAttributeIdent();
        break;
      case tkSymbol:
        if (FTokenizer->TokenView() == u"[") {
          ++level;
        } else if (FTokenizer->TokenView() == u"]") {
          if (level == 1) return;
          --level;
        }
        break;
      default:
        break;
    }
  }
}

// Appends to IdentPath without clearing it. "TFoo<A, B>.TBar" adds TFoo with "<A, B>" and count 2,
// then TBar with no parameters and count 0. The token after the path is current on return.
void TPascalTokenizerHelper::ReadTypeIdentPath(TGenericIdentPath& IdentPath, bool IsTypeRef,
                                               bool AllowEmpty) {
  bool first = true;
  for (;;) {
    const TTokenKind kind = ReadToken();
    if (kind == tkIdent) {
      // Only the first name may be missing. The word that is not part of a path stays current for
      // the caller, and IdentPath is unchanged; after a "." a name is required.
      if (AllowEmpty && first && FContext->IsReservedWord()) return;
      FContext->CheckReservedWord();
      IdentPath.push_back(TGenericIdentifer{FTokenizer->Token(), QString(), 0});
    } else {
      if (AllowEmpty && first) return;
      BadFormat();
    }
    first = false;
    ReadToken();
    if (DelphiLanguageSupportsGenerics.load(std::memory_order_relaxed)) {
      TGenericIdentifer& part = IdentPath.back();
      if (CurIsSymbol(u"<")) {
        // A reference holds type arguments, which are kept as text and counted by their commas; a
        // declaration holds formal parameters, which may carry attributes and constraints and need
        // the full reader.
        if (IsTypeRef) {
          QString params;
          int count = 0;
          ReadParamListCount(u'<', u'>', params, false, count);
          part.Params = QLatin1Char('<') + params + QLatin1Char('>');
          part.ParamCount = count;
        } else {
          TGenericParamList list;
          ReadFormalTypeParameterList(&list);
          part.Params = list.Text();
          part.ParamCount = list.Count();
        }
        // Both list readers stop on ">", so one more read is needed before the test for ".".
        ReadToken();
      } else if (CurIsSymbol(u"<>")) {
        part.Params = FTokenizer->Token();
        part.ParamCount = 0;
        ReadToken();
      }
    }
    if (!CurIsSymbol(u".")) return;
  }
}

// Builds the text from tokens instead of copying the source, so spacing is uniform: "< T,TList< X
// > >" becomes "<T, TList<X>>". Starts behind "<" and ends with the matching ">" current. Symbols
// other than "<", ">", "," and "." are a format error.
QString TPascalTokenizerHelper::ReadTypeArgumentsText() {
  QString text = QStringLiteral("<");
  int level = 1;
  while (level > 0) {
    const TTokenKind kind = ReadToken();
    if (kind != tkIdent && kind != tkSymbol) BadFormat();
    if (kind == tkIdent) FContext->CheckParamListIdent(u'<');
    if (CurIsSymbol(u"<")) {
      ++level;
    } else if (CurIsSymbol(u">")) {
      --level;
    } else if (CurIsSymbol(u",")) {
      text += QStringLiteral(", ");
      // The comma has been added with its blank; going on to the common append would add it twice.
      continue;
    } else if (kind == tkSymbol && !CurIsSymbol(u".")) {
      BadFormat();
    }
    text += FTokenizer->TokenView();
  }
  return text;
}

// Starts behind "<", ends on ">" and returns the number of names: "<T, U: class; V>" has two
// groups and gives 3. Params may be null when only the count is wanted; otherwise its old content
// is dropped first.
int TPascalTokenizerHelper::ReadFormalTypeParameterList(TGenericParamList* Params) {
  if (Params) Params->Clear();
  int count = 0;
  for (;;) {
    // Attributes of the group.
    QString attributes;
    ReadToken();
    while (CurIsSymbol(u"[")) {
      // A fresh mark for each attribute records what stands between the brackets, which are put
      // back by hand, so "[A][B]" becomes "[A] [B]".
      TMarkGuard markGuard(FTokenizer.get(), true);
      SkipAttribute(1);
      const QString text = markGuard.Finish();
      attributes += QLatin1Char('[') + text + QStringLiteral("] ");
      ReadToken();
    }
    while (!attributes.isEmpty() && attributes.back().unicode() <= 32) attributes.chop(1);

    // Names of the group.
    std::vector<TGenericParam*> group;
    bool firstName = true;
    for (;;) {
      if (FTokenizer->TokenKind() != tkIdent) BadFormat();
      FContext->CheckReservedWord();
      ++count;
      QString name = FTokenizer->Token();
      ReadToken();
      // The interface of a method resolution clause names its type arguments, which may be
      // qualified or generic themselves ("TFunc<T, IEnumerable<TResult>>.Invoke = Bind").
      while (CurIsSymbol(u".")) {
        name += QLatin1Char('.') + ReadIdentToken();
        ReadToken();
      }
      if (CurIsSymbol(u"<")) {
        name += ReadTypeArgumentsText();
        ReadToken();
      }
      // Attributes go to the first name of the group alone. Constraints are still unknown here, so
      // the pointers are collected and filled in later; they stay valid while the list grows
      // because it holds each parameter through its own unique_ptr.
      if (Params) group.push_back(Params->AddParam(firstName ? attributes : QString(), name, QString()));
      firstName = false;
      if (FTokenizer->TokenKind() != tkSymbol) BadFormat();
      if (!CurIsSymbol(u",")) break;
      ReadToken();
    }

    // Constraints.
    if (CurIsSymbol(u":")) {
      QStringList constraints;
      for (;;) {
        if (ReadToken() != tkIdent) BadFormat();
        const QString word = FTokenizer->Token();
        // These two words need an explicit read to move on. Any other constraint goes through the
        // name reader, which already stops on the token behind it.
        if (SameText(word, QStringLiteral("class")) || SameText(word, QStringLiteral("record"))) {
          constraints.append(word);
          ReadToken();
        } else {
          // A formal parameter list exists only where generics do: its constraints are
          // generic type references whatever the language mode's switch says.
          constraints.append(ExpandGenericQualifiedName());
        }
        if (FTokenizer->TokenKind() != tkSymbol) BadFormat();
        if (CurIsSymbol(u",")) continue;
        if (CurIsSymbol(u";") || CurIsSymbol(u">")) break;
        BadFormat();
      }
      const QString joined = constraints.join(QStringLiteral(", "));
      // Each name of the group gets the same text: in "T, U: class" both end up with "class". With
      // null Params the group is empty and nothing is stored.
      for (TGenericParam* p : group) p->SetConstraints(joined);
    }

    if (CurIsSymbol(u";")) continue;
    if (CurIsSymbol(u">")) return count;
    BadFormat();
  }
}

// --- free routines ----------------------------------------------------------------------------

QString BuildGenericNamePath(const TGenericIdentPath& IdentPath, int Count) {
  // A Count beyond the path's length is cut to it; zero or less gives an empty string. The
  // parameters are written out: "TFoo<T>.TBar".
  QStringList parts;
  const int n = std::min<int>(Count, static_cast<int>(IdentPath.size()));
  for (int i = 0; i < n; ++i) parts.append(IdentPath[i].Name + IdentPath[i].Params);
  return parts.join(QLatin1Char('.'));
}

// Shows the number of parameters instead of their names, with one comma fewer than parameters: a
// TFoo with 2 followed by a plain TBar gives "TFoo<,>.TBar", and a single parameter gives "<>".
// Names that differ only in what the parameters are called thus come out alike.
QString BuildGenericRefNamePath(const TGenericIdentPath& IdentPath, int Count) {
  QString result;
  const int n = std::min<int>(Count, static_cast<int>(IdentPath.size()));
  for (int i = 0; i < n; ++i) {
    const TGenericIdentifer& part = IdentPath[i];
    if (part.ParamCount <= 0)
      result += part.Name + QLatin1Char('.');
    else
      result += Format(QStringLiteral("%s%s<%s>."),
                       {part.Name, QString(), QString(part.ParamCount - 1, QLatin1Char(','))});
  }
  if (result.endsWith(QLatin1Char('.'))) result.chop(1);
  return result;
}

// --- TGenericParamList ------------------------------------------------------------------------

TGenericParam* TGenericParamList::AddParam(const QString& AAttributes, const QString& AName,
                                           const QString& AConstraints) {
  // The list owns the parameter; the returned pointer is for access only and must not be deleted.
  FParams.push_back(std::make_unique<TGenericParam>(AAttributes, AName, AConstraints));
  return FParams.back().get();
}

TGenericParam* TGenericParamList::InsertParam(int Index, const QString& AAttributes,
                                              const QString& AName, const QString& AConstraints) {
  auto p = std::make_unique<TGenericParam>(AAttributes, AName, AConstraints);
  // Taken before the move, which leaves p empty.
  TGenericParam* result = p.get();
  Insert(Index, std::move(p));
  return result;
}

void TGenericParamList::Insert(int Index, std::unique_ptr<TGenericParam> P) {
  // Index equal to Count() is allowed and appends.
  if (Index < 0 || Index > Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {Index}));
  FParams.insert(FParams.begin() + Index, std::move(P));
}

TGenericParam* TGenericParamList::Params(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {Index}));
  return FParams[static_cast<size_t>(Index)].get();
}

// Only the names, as in a use of the type: "<T, U: class>" gives "<T, U>". An empty list gives an
// empty string, not "<>".
QString TGenericParamList::CallText() const {
  if (FParams.empty()) return QString();
  return Format(QStringLiteral("<%s>"), {BuildCallList(0, Count())});
}

// The range excludes EndPos and is clamped to the list, so an empty or reversed range gives an
// empty string.
QString TGenericParamList::BuildCallList(int StartPos, int EndPos) const {
  QStringList names;
  const int from = std::max(StartPos, 0);
  const int to = std::min(EndPos, Count());
  for (int i = from; i < to; ++i) names.append(FParams[static_cast<size_t>(i)]->Name());
  return names.join(QStringLiteral(", "));
}

// Index must be valid; it is not checked. Returns the end of the run of parameters that can share
// one group: for T and U with "class" and V without constraints, index 0 gives 2. An attribute on
// either side ends the run, as it belongs to one parameter. The result is at least Index + 1, so
// the loop in GetPascalText moves on.
int TGenericParamList::NextUnequalType(int Index) const {
  const TGenericParam* first = FParams[static_cast<size_t>(Index)].get();
  int i = Index + 1;
  for (; i < Count(); ++i) {
    const TGenericParam* p = FParams[static_cast<size_t>(i)].get();
    const bool equal = !first->HasAttributes() && !p->HasAttributes() &&
                       TWhiteSpaceTokenizer::IsEqual(first->Constraints(), p->Constraints());
    if (!equal) break;
  }
  return i;
}

// Writes each run as one group, its constraints once behind the names: T and U with "class", then
// V, give "<T, U: class; V>".
QString TGenericParamList::GetPascalText() const {
  if (FParams.empty()) return QString();
  QString result;
  int i = 0;
  while (i < Count()) {
    const int next = NextUnequalType(i);
    const TGenericParam* first = FParams[static_cast<size_t>(i)].get();
    if (first->HasAttributes()) result += first->Attributes() + QLatin1Char(' ');
    result += BuildCallList(i, next);
    if (!first->Constraints().isEmpty()) result += QStringLiteral(": ") + first->Constraints();
    result += QStringLiteral("; ");
    i = next;
  }
  // The list is not empty here, so at least one group was written and the last two characters are
  // its "; ".
  result.chop(2);
  return QLatin1Char('<') + result + QLatin1Char('>');
}

void TGenericParamList::SetText(const QString& Value) {
  TPascalGenericParamParser::BuildParamList(Value, this);
}

// --- TPascalGenericParamParser ------------------------------------------------------------------

void TPascalGenericParamParser::TPascalGenericParamContext::BadFormat() {
  // Quotes the whole trimmed input, so the message shows the list itself and not just the failing
  // token.
  throw EGenericParamListError(QStringLiteral("Illegal generic parameter list:\r\n") + FParser->FInput);
}

// The context needs the helper's tokenizer and the helper needs a context, so the helper starts
// with its default one and is switched over once this parser's context exists.
TPascalGenericParamParser::TPascalGenericParamParser(const QString& AInput)
    : FInput(AInput.trimmed()), FTokenizerHelper(std::make_unique<TPascalTokenizerHelper>(nullptr)) {
  FContext = std::make_unique<TPascalGenericParamContext>(this, FTokenizerHelper->Tokenizer());
  FTokenizerHelper->SetContext(FContext.get());
}

// The opening "<" is checked and consumed here because the formal list reader expects to start
// behind it. Reading stops at the closing ">", so text after it is not looked at.
void TPascalGenericParamParser::BuildParamList(const QString& Parameters, TGenericParamList* Target) {
  if (Parameters.trimmed().isEmpty()) return;
  TPascalGenericParamParser parser(Parameters);
  TPreprocessedPascalTokenizer* tokenizer = parser.FTokenizerHelper->Tokenizer();
  tokenizer->SetFilter(TTokens{tkComment, tkDirective, tkString, tkKvTag});
  tokenizer->SetUseENoMoreTokens(false);
  tokenizer->SetUseErrorToken(false);
  tokenizer->LoadCode(parser.FInput);
  if (parser.FContext->ReadToken() != tkSymbol || tokenizer->TokenView() != u"<") parser.FContext->BadFormat();
  parser.FTokenizerHelper->ReadFormalTypeParameterList(Target);
}

}  // namespace kyx
