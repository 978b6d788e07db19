#include "Editing/EditingSweepMeaning.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <map>

namespace kyx::test::editing_sweep {

namespace {

// --- tokens -------------------------------------------------------------------------------------

enum class TTokenKind : uint8_t { Word, Number, String, Symbol };

struct TToken {
  TTokenKind Kind;
  // The text as written; Low: lower case (strings as written).
  QString Text;
  QString Low;
  int Line;
  // The conditional blocks open at the token, outermost first.
  int Conditions;
};

struct TTokens {
  std::vector<TToken> List;
  // The distinct condition texts the tokens refer to.
  QStringList ConditionTexts;

  const QString& Low(size_t I) const {
    static const QString none;
    return I < List.size() ? List[I].Low : none;
  }
};

bool WordStart(QChar C) { return C.isLetter() || C == u'_' || C == u'&'; }
bool WordPart(QChar C) { return C.isLetterOrNumber() || C == u'_'; }

// The conditional directive's keyword class of a directive's text ("{$ifdef X}"): "if", "else",
// "endif" or empty.
QString ConditionalKind(const QString& Directive) {
  static const QRegularExpression word(QStringLiteral(R"(^(?:\{|\(\*)\$([A-Za-z]+))"));
  const QRegularExpressionMatch m = word.match(Directive);
  if (!m.hasMatch()) return {};
  const QString w = m.captured(1).toLower();
  if (w == u"if" || w == u"ifdef" || w == u"ifndef" || w == u"ifopt") return QStringLiteral("if");
  if (w == u"else" || w == u"elseif") return QStringLiteral("else");
  if (w == u"endif" || w == u"ifend") return QStringLiteral("endif");
  return {};
}

// The tokens of the text: comments left out, directives only as the conditions they open.
TTokens Tokenize(const QStringList& Lines) {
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
  // A comment open at the end of a line: its closer, its text so far.
  QString closer;
  QString comment;
  for (int l = 0; l < Lines.size(); ++l) {
    const QString& s = Lines[l];
    qsizetype i = 0;
    if (!closer.isEmpty()) {
      const qsizetype end = s.indexOf(closer);
      if (end < 0) {
        comment += u'\n' + s;
        continue;
      }
      comment += u'\n' + s.left(end + closer.size());
      directive(comment);
      i = end + closer.size();
      closer.clear();
    }
    while (i < s.size()) {
      const QChar c = s[i];
      if (c.isSpace()) {
        ++i;
        continue;
      }
      if (c == u'{' || (c == u'(' && i + 1 < s.size() && s[i + 1] == u'*')) {
        const QString close = c == u'{' ? QStringLiteral("}") : QStringLiteral("*)");
        const qsizetype end = s.indexOf(close, i + (c == u'{' ? 1 : 2));
        if (end < 0) {
          closer = close;
          comment = s.mid(i);
          break;
        }
        directive(s.mid(i, end + close.size() - i));
        i = end + close.size();
        continue;
      }
      if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') break;
      const qsizetype start = i;
      TTokenKind kind = TTokenKind::Symbol;
      if (c == u'\'' || c == u'#') {
        // A string: quoted parts and character codes joined.
        kind = TTokenKind::String;
        while (i < s.size() && (s[i] == u'\'' || s[i] == u'#')) {
          if (s[i] == u'#') {
            ++i;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'$')) ++i;
            continue;
          }
          ++i;
          while (i < s.size()) {
            if (s[i] == u'\'') {
              if (i + 1 < s.size() && s[i + 1] == u'\'') {
                i += 2;
                continue;
              }
              ++i;
              break;
            }
            ++i;
          }
        }
      } else if (WordStart(c)) {
        kind = TTokenKind::Word;
        ++i;
        while (i < s.size() && WordPart(s[i])) ++i;
      } else if (c.isDigit() || c == u'$' || c == u'%') {
        kind = TTokenKind::Number;
        ++i;
        while (i < s.size() && (s[i].isLetterOrNumber() || (s[i] == u'.' && i + 1 < s.size() && s[i + 1].isDigit())))
          ++i;
      } else {
        static const QStringList pairs = {QStringLiteral(":="), QStringLiteral(".."), QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("<>")};
        const QString two = s.mid(i, 2);
        i += pairs.contains(two) ? 2 : 1;
      }
      QString text = s.mid(start, i - start);
      QString low = kind == TTokenKind::String ? text : text.toLower();
      if (kind == TTokenKind::Word && low.startsWith(u'&')) low.remove(0, 1);
      tokens.List.push_back({kind, std::move(text), std::move(low), l, current});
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

bool IsVisibility(const QString& W) {
  static const QSet<QString> words = {QStringLiteral("private"), QStringLiteral("protected"), QStringLiteral("public"),
                                      QStringLiteral("published"), QStringLiteral("automated"), QStringLiteral("strict")};
  return words.contains(W);
}

bool IsRoutineWord(const QString& W) {
  static const QSet<QString> words = {QStringLiteral("procedure"), QStringLiteral("function"),
                                      QStringLiteral("constructor"), QStringLiteral("destructor"),
                                      QStringLiteral("operator")};
  return words.contains(W);
}

// Words that make a statement of their own after a heading ("overload;", "default;").
bool IsDirectiveWord(const QString& W) {
  static const QSet<QString> words = {
      QStringLiteral("overload"),     QStringLiteral("override"),     QStringLiteral("virtual"),
      QStringLiteral("dynamic"),      QStringLiteral("abstract"),     QStringLiteral("reintroduce"),
      QStringLiteral("static"),       QStringLiteral("inline"),       QStringLiteral("cdecl"),
      QStringLiteral("stdcall"),      QStringLiteral("register"),     QStringLiteral("pascal"),
      QStringLiteral("safecall"),     QStringLiteral("message"),      QStringLiteral("deprecated"),
      QStringLiteral("platform"),     QStringLiteral("library"),      QStringLiteral("experimental"),
      QStringLiteral("final"),        QStringLiteral("assembler"),    QStringLiteral("export"),
      QStringLiteral("external"),     QStringLiteral("dispid"),       QStringLiteral("varargs"),
      QStringLiteral("winapi"),       QStringLiteral("default"),      QStringLiteral("nodefault"),
      QStringLiteral("stored"),       QStringLiteral("far"),          QStringLiteral("near"),
      QStringLiteral("unimplemented"), QStringLiteral("noreturn"),    QStringLiteral("local"),
      QStringLiteral("compilerproc"), QStringLiteral("iocheck"),      QStringLiteral("hardfloat"),
      QStringLiteral("softfloat"),    QStringLiteral("vectorcall"),   QStringLiteral("mwpascal"),
      QStringLiteral("oldfpccall"),   QStringLiteral("enumerator"),   QStringLiteral("sealed"),
      QStringLiteral("nostackframe"), QStringLiteral("interrupt"),    QStringLiteral("syscall"),
      QStringLiteral("forward"),      QStringLiteral("implements"),   QStringLiteral("readonly"),
      QStringLiteral("writeonly")};
  return words.contains(W);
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
      const QString& w = T.Low(I);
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
      const QString& w = T.Low(j);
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
      const QString& w = T.Low(I);
      if (Opens(I)) ++depth;
      if (w == u"end" && --depth == 0) return I + 1;
    }
    return I;
  }

  // Whether the word at I opens a structured type that an "end" closes.
  bool Opens(size_t I) const {
    const QString& w = T.Low(I);
    const QString& next = T.Low(I + 1);
    const QString before = I > 0 ? T.Low(I - 1) : QString();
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
      const QString& w = T.Low(I);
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
      names << T.List[I].Low;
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
          {T.List[I].Low, type, Attributes, T.ConditionTexts.value(T.List[I].Conditions), Outer});
      selector = T.List[I].Low + QStringLiteral(": ") + type;
    } else {
      selector = Joined(I, of);
    }
    I = of + 1;
    while (I < T.List.size()) {
      const QString& w = T.Low(I);
      if (w == u"end" || w == u")") return I;
      if (w == u";") {
        ++I;
        continue;
      }
      // The labels up to ":", then "(" fields ")".
      size_t colon = I;
      int depth = 0;
      while (colon < T.List.size()) {
        const QString& c = T.Low(colon);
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

void CollectTypes(kyx::TCodeItem* Item, std::vector<kyx::TCodeItem*>& Out) {
  for (int i = 0; i < Item->ChildCount(); ++i) {
    kyx::TCodeItem* child = Item->Children(i);
    if (ClassKinds.Contains(child->Kind()) && !child->Name().isEmpty() && child->LineNr() >= 0 && !IncludeFileOf(child))
      Out.push_back(child);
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
QString OwnerAt(const std::vector<kyx::TCodeItem*>& Types, int Line) {
  kyx::TCodeItem* owner = nullptr;
  for (kyx::TCodeItem* t : Types)
    if (t->LineNr() < Line && t->EndLine() >= Line && (!owner || t->LineNr() >= owner->LineNr())) owner = t;
  return owner ? owner->ClassNamePath() : QString();
}

// Whether the "[" at I opens attributes: it starts a declaration (after ";", a section or
// visibility word, a class's or object's opening word or its ancestor list, or other
// attributes). What follows an interface type's heading is its GUID ("[SID_IFoo]").
bool AttributeStart(const TTokens& T, size_t I, const std::vector<size_t>& ClosedAttributes) {
  if (I == 0) return true;
  const QString& before = T.Low(I - 1);
  if (before == u";") return true;
  static const QSet<QString> words = {QStringLiteral("type"),      QStringLiteral("var"),      QStringLiteral("const"),
                                      QStringLiteral("threadvar"), QStringLiteral("private"),  QStringLiteral("protected"),
                                      QStringLiteral("public"),    QStringLiteral("published"), QStringLiteral("automated"),
                                      QStringLiteral("record"),    QStringLiteral("object"),   QStringLiteral("class"),
                                      QStringLiteral("implementation"),
                                      QStringLiteral("resourcestring")};
  if (T.List[I - 1].Kind == TTokenKind::Word && words.contains(before)) return true;
  // The unit's interface section (not an interface type).
  if (before == u"interface") return I < 2 || T.Low(I - 2) != u"=";
  if (before == u"]") return std::binary_search(ClosedAttributes.begin(), ClosedAttributes.end(), I - 1);
  if (before == u")") {
    // The ancestor list of a type's heading: "class(TBase)".
    int depth = 0;
    for (size_t j = I - 1; j > 0; --j) {
      if (T.Low(j) == u")") ++depth;
      if (T.Low(j) == u"(" && --depth == 0) {
        const QString& opener = T.Low(j - 1);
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

TUnitMeaning ReadMeaning(kyx::TCodeItem* Module, const QStringList& Lines) {
  TUnitMeaning meaning;
  const TTokens tokens = Tokenize(Lines);
  std::vector<kyx::TCodeItem*> types;
  if (Module) CollectTypes(Module, types);
  for (kyx::TCodeItem* type : types) {
    if (type->Kind() != ckRecord && type->Kind() != ckObject) continue;
    // The body: after "= [packed|bitpacked] record" (or "object") on the type's lines.
    size_t i = FirstTokenAt(tokens, type->LineNr());
    const int last = std::max(type->LineNr(), type->EndLine());
    bool found = false;
    for (; i < tokens.List.size() && tokens.List[i].Line <= last; ++i) {
      const QString& w = tokens.Low(i);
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
    entry.Path = type->ClassNamePath();
    entry.Kind = tokens.Low(i);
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
    static const QSet<QString> skipped = {QStringLiteral("class"),     QStringLiteral("var"),
                                          QStringLiteral("const"),     QStringLiteral("threadvar"),
                                          QStringLiteral("procedure"), QStringLiteral("function"),
                                          QStringLiteral("constructor"), QStringLiteral("destructor"),
                                          QStringLiteral("operator"),  QStringLiteral("property"),
                                          QStringLiteral("out"),       QStringLiteral("static")};
    size_t m = close + 1;
    while (m < tokens.List.size() && tokens.Low(m) == u"[") {
      int d = 0;
      for (; m < tokens.List.size(); ++m) {
        if (tokens.Low(m) == u"[" || tokens.Low(m) == u"(") ++d;
        if ((tokens.Low(m) == u"]" || tokens.Low(m) == u")") && --d == 0) break;
      }
      ++m;
    }
    while (m < tokens.List.size() && tokens.List[m].Kind == TTokenKind::Word && skipped.contains(tokens.Low(m))) ++m;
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
