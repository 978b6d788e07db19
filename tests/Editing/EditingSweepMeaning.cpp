#include "Editing/EditingSweepMeaning.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"


#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>

namespace kyx::test::editing_sweep {

namespace {

// --- tokens -------------------------------------------------------------------------------------

enum class TTokenKind : uint8_t { Word, Number, String, Symbol };

struct TToken {
  TTokenKind Kind;
  // The text in lower case (a string as written), in the lines the tokens were read from.
  QStringView Low;
  int Line;
  // The conditional blocks open at the token, outermost first.
  int Conditions;
  // The first token of a run of lines read (of all of them when they are all read).
  bool RunStart = false;
};

// The tokens of lines (which they refer to: the lines must outlive them).
struct TTokens {
  std::vector<TToken> List;
  // The lines in lower case, which the tokens but strings refer to.
  QStringList LowLines;
  // The distinct condition texts the tokens refer to.
  QStringList ConditionTexts;

  QStringView Low(size_t I) const { return I < List.size() ? List[I].Low : QStringView(); }
};

bool OneOf(QStringView W, std::initializer_list<QStringView> Words) {
  return std::find(Words.begin(), Words.end(), W) != Words.end();
}

bool WordStart(QChar C) { return C.isLetter() || C == u'_' || C == u'&'; }
bool WordPart(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

// The conditional directive's keyword class of a directive's text ("{$ifdef X}"): "if", "else",
// "endif" or empty.
QString ConditionalKind(const QString& Directive) {
  const qsizetype from = Directive.startsWith(u"{$") ? 2 : Directive.startsWith(u"(*$") ? 3 : -1;
  if (from < 0) return {};
  qsizetype to = from;
  while (to < Directive.size() && Directive[to].isLetter()) ++to;
  const QStringView w = QStringView(Directive).mid(from, to - from);
  auto is = [&w](QStringView Word) { return w.compare(Word, Qt::CaseInsensitive) == 0; };
  if (is(u"if") || is(u"ifdef") || is(u"ifndef") || is(u"ifopt")) return QStringLiteral("if");
  if (is(u"else") || is(u"elseif")) return QStringLiteral("else");
  if (is(u"endif") || is(u"ifend")) return QStringLiteral("endif");
  return {};
}

// The tokens of the code of Lines (cut into Pieces), of the lines Emitted marks (all of them when
// it is empty): comments left out, directives only as the conditions they open. The first token
// of a run of marked lines says so (what stands before it is not read).
TTokens Tokenize(const QStringList& Lines, const std::vector<TLinePieces>& Pieces, const std::vector<bool>& Emitted) {
  TTokens tokens;
  QStringList stack;
  int current = 0;
  tokens.ConditionTexts << QString();
  auto directive = [&](const QString& Text) {
    const QString kind = ConditionalKind(Text);
    if (kind.isEmpty()) return;
    if (kind == u"if")
      stack << Text.simplified().toLower();
    else if (kind == u"else" && !stack.isEmpty())
      stack.last() += QStringLiteral(" / ") + Text.simplified().toLower();
    else if (kind == u"endif" && !stack.isEmpty())
      stack.removeLast();
    const QString joined = stack.join(u'|');
    current = static_cast<int>(tokens.ConditionTexts.indexOf(joined));
    if (current < 0) {
      current = static_cast<int>(tokens.ConditionTexts.size());
      tokens.ConditionTexts << joined;
    }
  };
  bool gap = true;
  tokens.LowLines.reserve(Lines.size());
  for (int l = 0; l < Lines.size() && static_cast<size_t>(l) < Pieces.size(); ++l) {
    const QString& s = Lines[l];
    const TLinePieces& pieces = Pieces[static_cast<size_t>(l)];
    const bool emit = Emitted.empty() || (static_cast<size_t>(l) < Emitted.size() && Emitted[static_cast<size_t>(l)]);
    if (!emit) {
      gap = true;
      for (const TPiece& p : pieces)
        if (p.Kind == TPieceKind::Directive && (p.Text.startsWith(u"{$") || p.Text.startsWith(u"(*$"))) directive(p.Text);
      continue;
    }
    // (A line whose lower case is longer or shorter keeps its letters.)
    QString lowLine = s.toLower();
    if (lowLine.size() != s.size()) lowLine = s;
    tokens.LowLines << lowLine;
    const QStringView low = tokens.LowLines.last();
    auto push = [&](TTokenKind Kind, QStringView Text) {
      tokens.List.push_back({Kind, Text, l, current, gap});
      gap = false;
    };
    qsizetype offset = 0;
    for (const TPiece& p : pieces) {
      const qsizetype size = p.Text.size();
      if (offset + size > s.size()) break;
      if (p.Kind == TPieceKind::Directive) {
        if (p.Text.startsWith(u"{$") || p.Text.startsWith(u"(*$")) directive(p.Text);
      } else if (p.Kind == TPieceKind::String) {
        push(TTokenKind::String, QStringView(s).mid(offset, size));
      } else if (p.Kind == TPieceKind::Code) {
        for (qsizetype i = offset; i < offset + size;) {
          const QChar c = low[i];
          const qsizetype start = i;
          TTokenKind kind = TTokenKind::Symbol;
          if (c.isSpace()) {
            ++i;
            continue;
          }
          if (WordStart(c)) {
            kind = TTokenKind::Word;
            ++i;
            while (i < offset + size && WordPart(low[i])) ++i;
          } else if (c.isDigit() || c == u'$' || c == u'%') {
            kind = TTokenKind::Number;
            ++i;
            while (i < offset + size &&
                   (low[i].isLetterOrNumber() || (low[i] == u'.' && i + 1 < offset + size && low[i + 1].isDigit())))
              ++i;
          } else if (c == u'#') {
            // A character code ("#13"), a string of its own.
            kind = TTokenKind::String;
            ++i;
            while (i < offset + size && (low[i].isLetterOrNumber() || low[i] == u'$')) ++i;
          } else {
            i += i + 1 < offset + size && OneOf(low.mid(i, 2), {u":=", u"..", u"<=", u">=", u"<>"}) ? 2 : 1;
          }
          QStringView text = low.mid(start, i - start);
          if (kind == TTokenKind::Word && text.startsWith(u'&')) text = text.mid(1);
          push(kind, text);
        }
      }
      offset += size;
    }
  }
  return tokens;
}

// --- the declarations ---------------------------------------------------------------------------

// The tokens From to To (not included) as one text: a blank between two words, numbers or strings.
QString JoinTokens(const TTokens& T, size_t From, size_t To) {
  QString text;
  for (size_t j = From; j < To && j < T.List.size(); ++j) {
    if (j > From && T.List[j].Kind != TTokenKind::Symbol && T.List[j - 1].Kind != TTokenKind::Symbol) text += u' ';
    text += T.List[j].Low;
  }
  return text;
}

bool IsVisibility(QStringView W) {
  return OneOf(W, {u"private", u"protected", u"public", u"published", u"automated", u"strict"});
}

bool IsRoutineWord(QStringView W) {
  return OneOf(W, {u"procedure", u"function", u"constructor", u"destructor", u"operator"});
}

// Words that make a statement of their own after a heading ("overload;", "default;").
bool IsDirectiveWord(QStringView W) {
  return OneOf(W, {u"overload", u"override", u"virtual", u"dynamic", u"abstract", u"reintroduce", u"static", u"inline", u"cdecl", u"stdcall", u"register", u"pascal", u"safecall", u"message", u"deprecated", u"platform", u"library", u"experimental", u"final", u"assembler", u"export", u"external", u"dispid", u"varargs", u"winapi", u"default", u"nodefault", u"stored", u"far", u"near", u"unimplemented", u"noreturn", u"local", u"compilerproc", u"iocheck", u"hardfloat", u"softfloat", u"vectorcall", u"mwpascal", u"oldfpccall", u"enumerator", u"sealed", u"nostackframe", u"interrupt", u"syscall", u"forward", u"implements", u"readonly", u"writeonly"});
}

// The variant of the members that stand behind a variant part.
const QString& AfterVariantPart() {
  static const QString text = QStringLiteral("behind the variant part");
  return text;
}

// The scan of one type's body, from the token after "record" or "object".
class TBodyScan {
public:
  TBodyScan(const TTokens& Tokens, std::vector<TMeaningField>& Fields) : T(Tokens), FFields(Fields) {}

  // Reads the members up to the body's "end" (Nested: up to the ")" closing a variant's field
  // list); returns the index after it.
  size_t Members(size_t I, bool Nested, const QString& Variant) {
    enum class TSection : uint8_t { Fields, Types, Consts };
    TSection section = TSection::Fields;
    QStringList attributes;
    bool started = false;
    size_t last = 0;
    while (I < T.List.size()) {
      // Each step reads at least one token (a stray ")" or "]" is passed over).
      if (started && I <= last) {
        I = last + 1;
        if (I >= T.List.size()) break;
      }
      started = true;
      last = I;
      const QStringView w = T.Low(I);
      if (Nested && w == u")") return I + 1;
      if (w == u"end") return I + 1;
      if (w == u";") {
        ++I;
        continue;
      }
      if (w == u"[") {
        const size_t close = Matching(I);
        if (!LoneString(I, close)) attributes << Joined(I, close + 1);
        I = close + 1;
        continue;
      }
      const bool colon = T.Low(I + 1) == u":" || T.Low(I + 1) == u",";
      if (!colon && IsVisibility(w)) {
        section = TSection::Fields;
        ++I;
        continue;
      }
      if (!colon && (w == u"var" || w == u"threadvar")) {
        section = TSection::Fields;
        ++I;
        continue;
      }
      if (!colon && w == u"class" && T.Low(I + 1) == u"var") {
        section = TSection::Fields;
        I += 2;
        continue;
      }
      if (!colon && w == u"type") {
        section = TSection::Types;
        ++I;
        continue;
      }
      if (!colon && w == u"const") {
        section = TSection::Consts;
        ++I;
        continue;
      }
      if (!colon && (IsRoutineWord(w) || w == u"property" || (w == u"class" && (IsRoutineWord(T.Low(I + 1)) ||
                                                                               T.Low(I + 1) == u"property")))) {
        section = TSection::Fields;
        attributes.clear();
        I = StatementEnd(I);
        // The heading's directives, each a statement of its own.
        while (I < T.List.size() && T.Low(I) == u";" && IsDirectiveWord(T.Low(I + 1)) && T.Low(I + 2) != u":" &&
               T.Low(I + 2) != u",")
          I = StatementEnd(I + 1);
        continue;
      }
      if (!colon && w == u"case") {
        I = VariantPart(I + 1, Variant, attributes);
        attributes.clear();
        // A variant part ends the body: its last variant runs to the body's "end" (or the ")").
        if (I < T.List.size() && ((Nested && T.Low(I) == u")") || T.Low(I) == u"end")) return I + 1;
        // Members behind it, which no compiler reads.
        return Members(I, Nested, (Variant.isEmpty() ? QString() : Variant + QStringLiteral(" / ")) + AfterVariantPart());
      }
      if (section == TSection::Fields && T.List[I].Kind == TTokenKind::Word && colon) {
        I = Field(I, Variant, attributes);
        attributes.clear();
        continue;
      }
      // A type, a constant or what the scan does not know: to its end.
      attributes.clear();
      I = StatementEnd(I);
    }
    return I;
  }

private:
  // The index of the token that closes the bracket at I ("(" or "["); the last token when none.
  size_t Matching(size_t I) const {
    int depth = 0;
    for (size_t j = I; j < T.List.size(); ++j) {
      const QStringView w = T.Low(j);
      if (w == u"(" || w == u"[") ++depth;
      if ((w == u")" || w == u"]") && --depth == 0) return j;
    }
    return T.List.size() - 1;
  }

  // Whether the brackets hold one string and nothing else (an interface's GUID).
  bool LoneString(size_t Open, size_t Close) const {
    return Close == Open + 2 && T.List[Open + 1].Kind == TTokenKind::String;
  }

  QString Joined(size_t From, size_t To) const { return JoinTokens(T, From, To); }

  // The index after a structured type's "end", from the token after its opening word.
  size_t StructuredEnd(size_t I) const {
    int depth = 1;
    for (; I < T.List.size(); ++I) {
      const QStringView w = T.Low(I);
      if (Opens(I)) ++depth;
      if (w == u"end" && --depth == 0) return I + 1;
    }
    return I;
  }

  // Whether the word at I opens a structured type that an "end" closes.
  bool Opens(size_t I) const {
    const QStringView w = T.Low(I);
    const QStringView next = T.Low(I + 1);
    const QStringView before = I > 0 ? T.Low(I - 1) : QStringView();
    if (w == u"record") return before != u".";
    // ("procedure of object" is a method pointer.)
    if (w == u"object") return before != u"of" && before != u".";
    // A class or interface type with a body (not "class of", not a forward declaration).
    if (w == u"class" || w == u"interface" || w == u"dispinterface")
      return (before == u"=" || before == u"packed") && next != u";" && next != u"of";
    return false;
  }

  // The index of the ";" that ends the statement at I (brackets and structured types skipped),
  // or of the "end" or the unmatched ")" that ends the list before it.
  size_t StatementEnd(size_t I) const {
    int depth = 0;
    while (I < T.List.size()) {
      const QStringView w = T.Low(I);
      if (w == u"(" || w == u"[") ++depth;
      if (w == u")" || w == u"]") {
        if (depth == 0) return I;
        --depth;
      }
      if (depth == 0 && (w == u";" || w == u"end")) return I;
      if (Opens(I)) {
        I = StructuredEnd(I + 1);
        continue;
      }
      ++I;
    }
    return I;
  }

  // "A, B: Type" at I: a field for each name; returns the index of the ";" (or what ends it).
  size_t Field(size_t I, const QString& Variant, const QStringList& Attributes) {
    QStringList names;
    while (I < T.List.size() && T.List[I].Kind == TTokenKind::Word) {
      names << T.List[I].Low.toString();
      ++I;
      if (T.Low(I) != u",") break;
      ++I;
    }
    const size_t last = I > 0 ? I - 1 : 0;
    if (T.Low(I) != u":") return StatementEnd(I);
    const size_t end = StatementEnd(I + 1);
    const QString type = Joined(I + 1, end);
    for (const QString& name : names)
      FFields.push_back({name, type, Attributes, T.ConditionTexts.value(T.List[last].Conditions),
                         Variant});
    return end;
  }

  // "case [Tag:] Type of" at I (after "case"), then the variants; returns the index of the
  // token that ends the last one (the body's "end", or the ")" of an outer variant).
  size_t VariantPart(size_t I, const QString& Outer, const QStringList& Attributes) {
    size_t of = I;
    while (of < T.List.size() && T.Low(of) != u"of") ++of;
    QString selector;
    if (T.Low(I + 1) == u":") {
      const QString type = Joined(I + 2, of);
      FFields.push_back(
          {T.List[I].Low.toString(), type, Attributes, T.ConditionTexts.value(T.List[I].Conditions), Outer});
      selector = T.List[I].Low.toString() + QStringLiteral(": ") + type;
    } else {
      selector = Joined(I, of);
    }
    I = of + 1;
    while (I < T.List.size()) {
      const QStringView w = T.Low(I);
      if (w == u"end" || w == u")") return I;
      if (w == u";") {
        ++I;
        continue;
      }
      // The labels up to ":", then "(" fields ")".
      size_t colon = I;
      int depth = 0;
      while (colon < T.List.size()) {
        const QStringView c = T.Low(colon);
        if (c == u"(" || c == u"[") ++depth;
        if (c == u")" || c == u"]") --depth;
        if (depth == 0 && (c == u":" || c == u";" || c == u"end")) break;
        ++colon;
      }
      if (T.Low(colon) != u":" || T.Low(colon + 1) != u"(") return I;
      const QString variant = (Outer.isEmpty() ? QString() : Outer + QStringLiteral(" / ")) + QStringLiteral("case ") +
                              selector + QStringLiteral(" of ") + Joined(I, colon);
      I = Members(colon + 2, true, variant);
    }
    return I;
  }

  const TTokens& T;
  std::vector<TMeaningField>& FFields;
};

// --- the model's types --------------------------------------------------------------------------

void CollectTypes(kyx::TCodeItem* Item, std::vector<TMeaningTypeLines>& Out) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    kyx::TCodeItem* child = Item->Children(i);
    if (ClassKinds.Contains(child->Kind()) && !child->Name().isEmpty() && child->LineNr() >= 0 && !IncludeFileOf(child))
      Out.push_back({child->ClassNamePath(), child->Kind() == ckRecord || child->Kind() == ckObject, child->LineNr(),
                     std::max(child->LineNr(), child->EndLine())});
    CollectTypes(child, Out);
  }
}

// The first token on or after line From, before line To (included); the end when none.
size_t FirstTokenAt(const TTokens& Tokens, int From) {
  const auto at = std::lower_bound(Tokens.List.begin(), Tokens.List.end(), From,
                                   [](const TToken& T, int Line) { return T.Line < Line; });
  return static_cast<size_t>(at - Tokens.List.begin());
}

// The type an attribute on Line stands in: the innermost type whose lines hold it.
QString OwnerAt(const std::vector<TMeaningTypeLines>& Types, int Line) {
  const TMeaningTypeLines* owner = nullptr;
  for (const TMeaningTypeLines& t : Types)
    if (t.First < Line && t.Last >= Line && (!owner || t.First >= owner->First)) owner = &t;
  return owner ? owner->Path : QString();
}

// Whether the "[" at I opens attributes: it starts a declaration (after ";", a section or
// visibility word, a class's or object's opening word or its ancestor list, or other
// attributes). What follows an interface type's heading is its GUID ("[SID_IFoo]").
bool AttributeStart(const TTokens& T, size_t I, const std::vector<size_t>& ClosedAttributes) {
  if (I == 0 || T.List[I].RunStart) return true;
  const QStringView before = T.Low(I - 1);
  if (before == u";") return true;
  if (T.List[I - 1].Kind == TTokenKind::Word &&
      OneOf(before, {u"type", u"var", u"const", u"threadvar", u"private", u"protected", u"public", u"published",
                     u"automated", u"record", u"object", u"class", u"implementation", u"resourcestring"}))
    return true;
  // The unit's interface section (not an interface type).
  if (before == u"interface") return I < 2 || T.Low(I - 2) != u"=";
  if (before == u"]") return std::binary_search(ClosedAttributes.begin(), ClosedAttributes.end(), I - 1);
  if (before == u")") {
    // The ancestor list of a type's heading: "class(TBase)".
    int depth = 0;
    for (size_t j = I - 1; j > 0; --j) {
      if (T.Low(j) == u")") ++depth;
      if (T.Low(j) == u"(" && --depth == 0) {
        const QStringView opener = T.Low(j - 1);
        return opener == u"class" || opener == u"object";
      }
    }
  }
  return false;
}

}  // namespace

QString TMeaningField::Describe() const {
  QString text;
  if (!Attributes.isEmpty()) text += Attributes.join(u' ') + u' ';
  text += QStringLiteral("%1: %2").arg(Name, Type);
  if (!Variant.isEmpty()) text += QStringLiteral(" (in %1)").arg(Variant);
  if (!Conditions.isEmpty()) text += QStringLiteral(" (under %1)").arg(Conditions);
  return text;
}

QString TMeaningAttribute::Describe() const {
  return QStringLiteral("%1 on %2").arg(Text, Owner.isEmpty() ? Member : Owner + u'.' + Member);
}

std::vector<TMeaningTypeLines> MeaningTypes(kyx::TCodeItem* Module) {
  std::vector<TMeaningTypeLines> types;
  if (Module) CollectTypes(Module, types);
  return types;
}

TUnitMeaning ReadMeaning(kyx::TCodeItem* Module, const QStringList& Lines) {
  return ReadMeaning(MeaningTypes(Module), Lines, LexLines(Lines));
}

TUnitMeaning ReadMeaning(const std::vector<TMeaningTypeLines>& Types, const QStringList& Lines,
                         const std::vector<TLinePieces>& Pieces, const TMeaningScope* Scope) {
  TUnitMeaning meaning;
  const std::vector<TMeaningTypeLines>& types = Types;
  auto chosen = [Scope](const TMeaningTypeLines& T) {
    return T.Layout && (!Scope || Scope->Paths.contains(T.Path.toLower()));
  };
  std::vector<bool> emitted;
  if (Scope) {
    emitted.assign(static_cast<size_t>(Lines.size()), false);
    auto mark = [&emitted](int First, int Last) {
      for (int l = std::max(0, First); l <= Last && l < static_cast<int>(emitted.size()); ++l) emitted[static_cast<size_t>(l)] = true;
    };
    for (const auto& [first, last] : Scope->Lines) mark(first, last);
    for (const TMeaningTypeLines& type : types)
      if (chosen(type)) mark(type.First, type.Last);
  }
  const TTokens tokens = Tokenize(Lines, Pieces, emitted);
  for (const TMeaningTypeLines& type : types) {
    if (!chosen(type)) continue;
    // The body: after "= [packed|bitpacked] record" (or "object") on the type's lines.
    size_t i = FirstTokenAt(tokens, type.First);
    const int last = type.Last;
    bool found = false;
    for (; i < tokens.List.size() && tokens.List[i].Line <= last; ++i) {
      const QStringView w = tokens.Low(i);
      if (w != u"record" && w != u"object") continue;
      size_t b = i;
      while (b > 0 && (tokens.Low(b - 1) == u"packed" || tokens.Low(b - 1) == u"bitpacked")) --b;
      if (b > 0 && tokens.Low(b - 1) == u"=") {
        found = true;
        break;
      }
    }
    if (!found) continue;
    TMeaningType entry;
    entry.Path = type.Path;
    entry.Kind = tokens.Low(i).toString();
    size_t body = i + 1;
    // An object's ancestor.
    if (tokens.Low(body) == u"(") {
      while (body < tokens.List.size() && tokens.Low(body) != u")") ++body;
      ++body;
    }
    TBodyScan(tokens, entry.Fields).Members(body, false, QString());
    meaning.Types.push_back(std::move(entry));
  }

  // The attributes: bracketed lists that start a declaration, with the name declared after them.
  std::vector<size_t> closed;
  for (size_t i = 0; i < tokens.List.size(); ++i) {
    if (tokens.Low(i) != u"[" || !AttributeStart(tokens, i, closed)) continue;
    int depth = 0;
    size_t close = i;
    for (; close < tokens.List.size(); ++close) {
      if (tokens.Low(close) == u"[" || tokens.Low(close) == u"(") ++depth;
      if ((tokens.Low(close) == u"]" || tokens.Low(close) == u")") && --depth == 0) break;
    }
    if (close >= tokens.List.size()) break;
    if (close == i + 2 && tokens.List[i + 1].Kind == TTokenKind::String) continue;
    closed.push_back(close);
    const QString text = JoinTokens(tokens, i, close + 1);
    // The member: the first name after the attributes and the declaration's words.
    size_t m = close + 1;
    while (m < tokens.List.size() && tokens.Low(m) == u"[") {
      int d = 0;
      for (; m < tokens.List.size(); ++m) {
        if (tokens.Low(m) == u"[" || tokens.Low(m) == u"(") ++d;
        if ((tokens.Low(m) == u"]" || tokens.Low(m) == u")") && --d == 0) break;
      }
      ++m;
    }
    while (m < tokens.List.size() && tokens.List[m].Kind == TTokenKind::Word && OneOf(tokens.Low(m), {u"class", u"var", u"const", u"threadvar", u"procedure", u"function", u"constructor", u"destructor", u"operator", u"property", u"out", u"static"})) ++m;
    QString member;
    while (m < tokens.List.size() && tokens.List[m].Kind == TTokenKind::Word) {
      member += tokens.Low(m);
      if (tokens.Low(m + 1) != u"." || m + 2 >= tokens.List.size()) break;
      member += u'.';
      m += 2;
    }
    meaning.Attributes.push_back({OwnerAt(types, tokens.List[i].Line), member, text});
  }
  return meaning;
}

namespace {

bool SameName(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// Whether an attribute's member is the licence's member (by its name, or "TFoo.Name" of the
// type's implementation).
bool NamesMember(const TMeaningAttribute& A, const TMeaningLicence& L) {
  const QString last = A.Member.section(u'.', -1);
  const QStringList names = L.Name.split(u',');
  if (std::none_of(names.begin(), names.end(), [&last](const QString& N) { return SameName(last, N.trimmed()); }))
    return false;
  if (SameName(A.Owner, L.ClassPath)) return true;
  const QString qualifier = A.Member.section(u'.', 0, -2);
  return !qualifier.isEmpty() && SameName(qualifier, L.ClassPath.section(u'.', -1));
}

}  // namespace

QString CompareMeaning(const TUnitMeaning& Before, const TUnitMeaning& After, const TMeaningLicence& Licence) {
  // The types by their paths; a path declared more than once (in the branches of a conditional
  // block) in order.
  std::map<QString, int> seen;
  for (const TMeaningType& old : Before.Types) {
    int nth = seen[old.Path.toLower()]++;
    const auto found = std::find_if(After.Types.begin(), After.Types.end(),
                                    [&old, &nth](const TMeaningType& T) { return SameName(T.Path, old.Path) && nth-- == 0; });
    if (found == After.Types.end()) return QStringLiteral("%1 %2 is gone").arg(old.Kind, old.Path);
    auto behind = [](const TMeaningField& F) { return F.Variant.endsWith(AfterVariantPart()); };
    if (std::count_if(found->Fields.begin(), found->Fields.end(), behind) >
        std::count_if(old.Fields.begin(), old.Fields.end(), behind))
      return QStringLiteral("%1 %2: a field stands behind the variant part: \"%3\"")
          .arg(old.Kind, old.Path, std::find_if(found->Fields.begin(), found->Fields.end(), behind)->Describe());
    std::vector<TMeaningField> before = old.Fields;
    std::vector<TMeaningField> after = found->Fields;
    const bool licensed = Licence.Kind != TMeaningLicence::None && SameName(old.Path, Licence.ClassPath);
    // (A grouped field's item is named by its whole list: "width, height".)
    const QStringList names = Licence.Name.split(u',');
    auto named = [&names](const TMeaningField& F) {
      return std::any_of(names.begin(), names.end(), [&F](const QString& N) { return SameName(F.Name, N.trimmed()); });
    };
    if (licensed) {
      switch (Licence.Kind) {
      case TMeaningLicence::Rename:
        for (TMeaningField& f : before)
          if (named(f)) f.Name = Licence.NewName.toLower();
        break;
      case TMeaningLicence::Remove:
        std::erase_if(before, named);
        break;
      case TMeaningLicence::Move: {
        std::vector<TMeaningField> movedBefore;
        std::vector<TMeaningField> movedAfter;
        std::copy_if(before.begin(), before.end(), std::back_inserter(movedBefore), named);
        std::copy_if(after.begin(), after.end(), std::back_inserter(movedAfter), named);
        if (movedBefore != movedAfter)
          return QStringLiteral("%1 %2: the moved field changed: \"%3\" became \"%4\"")
              .arg(old.Kind, old.Path, movedBefore.empty() ? QStringLiteral("none") : movedBefore.front().Describe(),
                   movedAfter.empty() ? QStringLiteral("none") : movedAfter.front().Describe());
        std::erase_if(before, named);
        std::erase_if(after, named);
        break;
      }
      case TMeaningLicence::AddField:
        if (after.size() == before.size() + 1) {
          size_t k = 0;
          while (k < before.size() && before[k] == after[k]) ++k;
          after.erase(after.begin() + static_cast<std::ptrdiff_t>(k));
        }
        break;
      case TMeaningLicence::None:
        break;
      }
    }
    for (size_t k = 0; k < std::max(before.size(), after.size()); ++k) {
      if (k < before.size() && k < after.size() && before[k] == after[k]) continue;
      if (k >= after.size())
        return QStringLiteral("%1 %2: field %3 \"%4\" is gone").arg(old.Kind, old.Path).arg(k + 1).arg(before[k].Describe());
      if (k >= before.size())
        return QStringLiteral("%1 %2: a field \"%3\" came in at %4").arg(old.Kind, old.Path, after[k].Describe()).arg(k + 1);
      return QStringLiteral("%1 %2: field %3 \"%4\" became \"%5\"")
          .arg(old.Kind, old.Path)
          .arg(k + 1)
          .arg(before[k].Describe(), after[k].Describe());
    }
  }

  // The attributes, by owner, member and text.
  std::map<QString, int> counts;
  std::map<QString, const TMeaningAttribute*> byKey;
  for (const TMeaningAttribute& a : Before.Attributes) {
    if (Licence.Kind == TMeaningLicence::Remove && NamesMember(a, Licence)) continue;
    TMeaningAttribute renamed = a;
    if (Licence.Kind == TMeaningLicence::Rename && NamesMember(a, Licence)) {
      const QString qualifier = a.Member.section(u'.', 0, -2);
      renamed.Member = (qualifier.isEmpty() ? QString() : qualifier + u'.') + Licence.NewName.toLower();
    }
    ++counts[renamed.Key()];
    byKey.emplace(renamed.Key(), &a);
  }
  for (const TMeaningAttribute& a : After.Attributes) {
    --counts[a.Key()];
    byKey.emplace(a.Key(), &a);
  }
  const TMeaningAttribute* lost = nullptr;
  const TMeaningAttribute* gained = nullptr;
  for (const auto& [key, count] : counts) {
    if (count > 0 && !lost) lost = byKey[key];
    if (count < 0 && !gained) gained = byKey[key];
  }
  if (lost && gained && lost->Text == gained->Text)
    return QStringLiteral("the attribute %1 moved to %2").arg(lost->Describe(), gained->Describe());
  if (lost) return QStringLiteral("the attribute %1 is gone").arg(lost->Describe());
  if (gained) return QStringLiteral("an attribute came in: %1").arg(gained->Describe());
  return {};
}

}  // namespace kyx::test::editing_sweep
