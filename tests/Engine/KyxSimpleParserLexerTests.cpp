/*
 * Runs the Pascal lexer over small source texts and checks the tokens, messages, positions,
 * compiler directives and include files that come out. SetOrigin already reads the first token, so
 * tests inspect the lexer right after it and then move on with Next, NextNoSpace or NextNoJunk
 * until ptNull. Because of that first read, whatever should affect it, such as defines, callbacks,
 * the include handler and the file name, is set before SetOrigin. LexAll turns a text into kind
 * and text pairs, and the other helpers reduce a run to the identifiers it reaches. The include
 * tests use handlers defined here as well as real files on disk.
 */
#include "Engine/Kyx.SimpleParser.Lexer.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace std::string_view_literals;

namespace kyx {
namespace {

// The length is passed explicitly, so a NUL inside the view is kept instead of ending the string;
// several cases below depend on that.
QString Q(std::u16string_view S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }

// Copy of one token that stays valid after the lexer has moved on. Equality compares kind and
// exact text, which lets EXPECT_EQ compare whole vectors.
struct TTok {
  TptTokenKind Kind;
  QString Text;
  bool operator==(const TTok& O) const { return Kind == O.Kind && Text == O.Text; }
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as TTok. Kinds appear as their enum numbers in failure output.
void PrintTo(const TTok& T, std::ostream* Os) {
  *Os << "(" << int(T.Kind) << ", \"" << T.Text.toStdString() << "\")";
}

// Every token up to ptNull; stops (and fails) when the lexer makes no progress.
std::vector<TTok> LexAll(TmwBasePasLex& L, const QString& Text) {
  // SetOrigin leaves the lexer on the first token, which is why the loop below records the token
  // before it calls Next. A text without tokens gives an empty result.
  L.SetOrigin(Text);
  std::vector<TTok> Result;
  for (int Guard = 0; L.TokenID() != ptNull; ++Guard) {
    // Next is expected to consume something on each call. The bound turns an endless loop into a
    // test failure, and is far above the token count of the texts used here.
    if (Guard > 100000) {
      ADD_FAILURE() << "lexer makes no progress";
      break;
    }
    Result.push_back({L.TokenID(), L.Token()});
    L.Next();
  }
  return Result;
}

// Uses a fresh lexer with no defines, no include handler and no callbacks, so cases can't
// influence each other.
std::vector<TTok> LexAll(std::u16string_view Text) {
  TmwBasePasLex L;
  return LexAll(L, Q(Text));
}

// Joins the token texts without separators; if the lexer drops or repeats a character, the result
// differs from the source.
QString Concat(const std::vector<TTok>& Tokens) {
  QString S;
  for (const TTok& T : Tokens) S += T.Text;
  return S;
}

// One reported message with its column X and line Y, kept so that it can be checked after lexing
// has finished.
struct TLexerMessage {
  QString Text;
  int X, Y;
};

// --- token sequences -------------------------------------------------------------------

struct TSequenceCase {
  // The expected list leaves out ptNull, just as LexAll does.
  std::u16string_view Source;
  std::vector<std::pair<TptTokenKind, std::u16string_view>> Tokens;
};

// Operators are read left to right, taking the longest match. In "(.(.)).)" the second dot belongs
// to the parenthesis before it, so the text splits into "(.", "(.", ")", ")" and ".)". The
// two-character forms "(." and ".)" share their kinds with "[" and "]".
TEST(SimpleParserLexer, TokenSequences) {
  // Several splits are easy to break. "%10_12" ends its binary number at the 2, which becomes an
  // integer of its own. "^M" is a character, but "^Foo" is a pointer symbol and an identifier. 'x'
  // is ptAsciiChar, while '''' stays a string. Comments are cut at line breaks into pieces with
  // ptCRLFCo between them, whereas a directive spanning two lines stays one token. A surrogate
  // pair gives two ptUnknown tokens, and NUL characters count as blanks.
  const std::vector<TSequenceCase> Cases = {
      {u"uses System.SysUtils, Foo in 'Foo.pas';",
       {{ptUses, u"uses"}, {ptSpace, u" "}, {ptIdentifier, u"System"}, {ptPoint, u"."},
        {ptIdentifier, u"SysUtils"}, {ptComma, u","}, {ptSpace, u" "}, {ptIdentifier, u"Foo"},
        {ptSpace, u" "}, {ptIn, u"in"}, {ptSpace, u" "}, {ptStringConst, u"'Foo.pas'"},
        {ptSemiColon, u";"}}},
      {u"a:=b:c", {{ptIdentifier, u"a"}, {ptAssign, u":="}, {ptIdentifier, u"b"},
                   {ptColon, u":"}, {ptIdentifier, u"c"}}},
      {u"<=<>< >=>@@@^(.(.)).)", {{ptLowerEqual, u"<="}, {ptNotEqual, u"<>"}, {ptLower, u"<"},
                                  {ptSpace, u" "}, {ptGreaterEqual, u">="}, {ptGreater, u">"},
                                 {ptDoubleAddressOp, u"@@"}, {ptAddressOp, u"@"},
                                 {ptPointerSymbol, u"^"}, {ptSquareOpen, u"(."},
                                 {ptSquareOpen, u"(."}, {ptRoundClose, u")"},
                                 {ptRoundClose, u")"}, {ptSquareClose, u".)"}}},
      {u"*+,-;=[]/", {{ptStar, u"*"}, {ptPlus, u"+"}, {ptComma, u","}, {ptMinus, u"-"},
                      {ptSemiColon, u";"}, {ptEqual, u"="}, {ptSquareOpen, u"["},
                      {ptSquareClose, u"]"}, {ptSlash, u"/"}}},
      {u"!?\\`~\"", {{ptSymbol, u"!"}, {ptSymbol, u"?"}, {ptSymbol, u"\\"}, {ptSymbol, u"`"},
                     {ptSymbol, u"~"}, {ptSymbol, u"\""}}},
      {u"1..9 1.5e3 12_3", {{ptIntegerConst, u"1"}, {ptDotDot, u".."}, {ptIntegerConst, u"9"},
                           {ptSpace, u" "}, {ptFloat, u"1.5e3"}, {ptSpace, u" "},
                           {ptIntegerConst, u"12_3"}}},
      {u"$FF_0 %10_12 #13#$0D#", {{ptIntegerConst, u"$FF_0"}, {ptSpace, u" "},
                                  {ptIntegerConst, u"%10_1"}, {ptIntegerConst, u"2"},
                                  {ptSpace, u" "}, {ptAsciiChar, u"#13"},
                                  {ptAsciiChar, u"#$0D"}, {ptAsciiChar, u"#"}}},
      {u"^M ^Foo ^", {{ptAsciiChar, u"^M"}, {ptSpace, u" "}, {ptPointerSymbol, u"^"},
                      {ptIdentifier, u"Foo"}, {ptSpace, u" "}, {ptPointerSymbol, u"^"}}},
      {u"&begin &&x & y", {{ptIdentifier, u"&begin"}, {ptSpace, u" "}, {ptIdentifier, u"&&x"},
                           {ptSpace, u" "}, {ptAmpersand, u"&"}, {ptSpace, u" "},
                           {ptIdentifier, u"y"}}},
      {u"'' '''' 'x' 'it''s' '''a'", {{ptStringConst, u"''"}, {ptSpace, u" "},
                                      {ptStringConst, u"''''"}, {ptSpace, u" "},
                                      {ptAsciiChar, u"'x'"}, {ptSpace, u" "},
                                      {ptStringConst, u"'it''s'"}, {ptSpace, u" "},
                                      {ptStringConst, u"'''a'"}}},
      {u"(* c *)(*$R+*){$R+}//x\n", {{ptAnsiComment, u"(* c *)"}, {ptCompDirect, u"(*$R+*)"},
                                    {ptCompDirect, u"{$R+}"}, {ptSlashesComment, u"//x"},
                                    {ptCRLF, u"\n"}}},
      {u"a\rb\r\nc\nd\r\r", {{ptIdentifier, u"a"}, {ptCRLF, u"\r"}, {ptIdentifier, u"b"},
                            {ptCRLF, u"\r\n"}, {ptIdentifier, u"c"}, {ptCRLF, u"\n"},
                            {ptIdentifier, u"d"}, {ptCRLF, u"\r"}, {ptCRLF, u"\r"}}},
      {u"{ a\r\n b }x", {{ptBorComment, u"{ a"}, {ptCRLFCo, u"\r\n"}, {ptBorComment, u" b }"},
                        {ptIdentifier, u"x"}}},
      {u"(* a\r b *)", {{ptAnsiComment, u"(* a"}, {ptCRLFCo, u"\r"},
                        {ptAnsiComment, u" b *)"}}},
      {u"{$IFDEF A\n}x", {{ptIfDefDirect, u"{$IFDEF A\n}"}, {ptIdentifier, u"x"}}},
      {u"} |\x7f", {{ptError, u"}"}, {ptSpace, u" "}, {ptUnknown, u"|"}, {ptUnknown, u"\x7f"}}},
      {u"x\u00e9y z", {{ptIdentifier, u"x\u00e9y"}, {ptSpace, u" "}, {ptIdentifier, u"z"}}},
      {u"a\U0001F600b", {{ptIdentifier, u"a"}, {ptUnknown, u"\xD83D"}, {ptUnknown, u"\xDE00"},
                         {ptIdentifier, u"b"}}},
      {u"a\0b\t\0 c"sv, {{ptIdentifier, u"a"}, {ptSpace, u"\0"sv}, {ptIdentifier, u"b"},
                        {ptSpace, u"\t\0 "sv}, {ptIdentifier, u"c"}}},
      {u"'''\n  x\n  ''';", {{ptStringConst, u"'''\n  x\n  '''"}, {ptSemiColon, u";"}}},
  };
  for (const TSequenceCase& C : Cases) {
    std::vector<TTok> Expected;
    for (const auto& [Kind, Text] : C.Tokens) Expected.push_back({Kind, Q(Text)});
    // The source text is added to the failure output because the table rows have no names.
    EXPECT_EQ(LexAll(C.Source), Expected) << Q(C.Source).toStdString();
  }
}

TEST(SimpleParserLexer, DoubleQuotedStringsOnlyInAsmCode) {
  TmwBasePasLex L;
  // Without this flag a double quote is a plain ptSymbol, as the sequence table shows. With it,
  // the quoted text is one token and a backslash keeps the following quote from ending it.
  L.SetAsmCode(true);
  EXPECT_EQ(LexAll(L, QStringLiteral("\"a\\\"b\" x")),
            (std::vector<TTok>{{ptStringDQConst, QStringLiteral("\"a\\\"b\"")},
                               {ptSpace, QStringLiteral(" ")},
                               {ptIdentifier, QStringLiteral("x")}}));
}

// Whatever the text, the tokens put together give it back, and reading ends.
TEST(SimpleParserLexer, TokensCoverTheWholeText) {
  // Mostly broken or cut-off input: strings, comments and directives without an end, lone prefixes
  // such as "#" and "$", embedded NULs, mixed line breaks and unpaired surrogates.
  const std::u16string_view Texts[] = {
      u"'abc", u"'abc\nx", u"{ abc", u"(* abc", u"{$IFDEF", u"(*$X", u"'''\nabc",
      u"'''\nabc\n  '''", u"x''' ", u"''", u"#", u"#$", u"$", u"%", u"&", u"^", u"(", u"(*",
      u"(*)", u"{", u"/", u"\r", u"\r\r\n\n", u"\0\0"sv, u"a\0"sv, u"\0"sv, u"{a\0}b"sv,
      u"'a\0b'"sv, u"//\0x\ny"sv, u"{\r\r}", u"(*\r*)", u"\xD800", u"\xDFFF x", u"a.", u"1.",
      u"1e", u"\x80\x81", u"{$I+}{$I-}(*$I x*)", u"{$ELSE}{$ENDIF}{$IFEND}{$ELSEIF X}",
      u"'''\n'", u"'''\n''", u"'''''\n'''\n'''''", u"^\xD800", u"&\x80",
  };
  for (const std::u16string_view Text : Texts) {
    TmwBasePasLex L;
    L.SetAsmCode(true);
    // Checks coverage and not kinds, so the way malformed text is divided into tokens can change
    // without breaking this test. An endless loop still fails through the guard in LexAll.
    EXPECT_EQ(Concat(LexAll(L, Q(Text))), Q(Text)) << Q(Text).toStdString();
  }
}

// OnToken sees every token once, in order, whichever way of moving on reads it: also the
// blanks NextNoSpace passes over and the tokens of an include file.
class TOneInclude : public IIncludeHandler {
public:
  bool GetIncludeFileContent(const QString&, const QString& IncludeName, QString& Content,
                             QString& FileName) override {
    // Returning false tells the lexer that there is no content to read for this name.
    if (IncludeName != u"part.inc") return false;
    // The content starts with blanks and ends with a comment and a line break, so moves that skip
    // blanks or junk have to cross the file's start and end while skipping.
    Content = QStringLiteral("  b {c}\r\n");
    FileName = QStringLiteral("part.inc");
    return true;
  }
};

TEST(SimpleParserLexer, OnTokenSeesEveryTokenOnce) {
  // Mixes double blanks, a tab, all three comment styles, line breaks and an include in the middle
  // of a uses list, so that each of the tested moves has something to pass over.
  const QString Text = QStringLiteral("unit  A;\r\n{ c } (* d *)\tuses X {$I part.inc}, Y;\n// e\r\nend.");
  // Builds a new lexer for each run, since a lexer keeps its position and callbacks from one use
  // to the next.
  const auto Lexer = [] {
    auto L = std::make_unique<TmwBasePasLex>();
    L->SetIncludeHandler(std::make_shared<TOneInclude>());
    return L;
  };
  // What Next reads, token by token.
  const auto Plain = Lexer();
  // The reference list is read with plain Next and without OnToken, so it doesn't depend on the
  // callback being tested.
  const std::vector<TTok> Expected = LexAll(*Plain, Text);

  using TMove = void (TmwBasePasLex::*)();
  // The three moves stop at different tokens, yet the callback must report the same full sequence
  // for each of them.
  for (const TMove Move : {&TmwBasePasLex::Next, &TmwBasePasLex::NextNoSpace, &TmwBasePasLex::NextNoJunk}) {
    const auto L = Lexer();
    std::vector<TTok> Seen;
    int Ends = 0;
    // Has to be installed before SetOrigin, because the first token is read there and would
    // otherwise be missing from Seen.
    L->OnToken = [&](TmwBasePasLex* Sender) {
      // The end is counted separately because the reference list has no ptNull entry. It must be
      // reported exactly once per run.
      if (Sender->TokenID() == ptNull)
        ++Ends;
      else
        Seen.push_back({Sender->TokenID(), Sender->Token()});
    };
    L->SetOrigin(Text);
    // The loop ignores where each move stops; what is compared comes from the callback alone.
    for (int Guard = 0; L->TokenID() != ptNull && Guard < 1000; ++Guard) (L.get()->*Move)();
    EXPECT_EQ(Seen, Expected);
    EXPECT_EQ(Ends, 1);
  }
}

// --- keywords --------------------------------------------------------------------------

struct TWordCase {
  // TokenID is the kind the lexer gives the word itself. ExID is the second classification, for
  // words that can also serve as ordinary identifiers, and is ptUnknown when there is none.
  std::u16string_view Word;
  TptTokenKind TokenID;
  TptTokenKind ExID;
};

// Reserved words such as BEGIN get their own TokenID. Words like Private stay ptIdentifier and are
// told apart through ExID, so code that accepts identifiers still accepts them. "inline" is set in
// both.
TEST(SimpleParserLexer, KeywordsAndPredefinedWords) {
  // Covers mixed letter case, words that merely begin with a keyword, such as "begins", and words
  // whose hashes collide, where the characters have to decide.
  const TWordCase Cases[] = {
      {u"Private", ptIdentifier, ptPrivate},
      {u"PRIVATE", ptIdentifier, ptPrivate},
      {u"BEGIN", ptBegin, ptUnknown},
      {u"begins", ptIdentifier, ptUnknown},
      {u"Int64", ptIdentifier, ptInt64},
      {u"Int99", ptIdentifier, ptInt64},  // digits compare equal
      {u"inline", ptInline, ptInline},
      {u"Resourcestring", ptResourcestring, ptUnknown},
      {u"StringResource", ptIdentifier, ptStringresource},  // same hash as Resourcestring
      {u"RunError", ptIdentifier, ptRunError},
      {u"SafeCall", ptIdentifier, ptSafeCall},
      {u"real48", ptIdentifier, ptReal48},
      {u"Real", ptIdentifier, ptReal},
      {u"Read", ptIdentifier, ptRead},
      {u"is", ptIs, ptUnknown},
      {u"Case", ptCase, ptUnknown},
      {u"Implementation", ptImplementation, ptUnknown},
      {u"constructor", ptConstructor, ptUnknown},
      {u"Public", ptIdentifier, ptPublic},
      {u"TRY", ptTry, ptUnknown},
      {u"uses", ptUses, ptUnknown},
      {u"Experimental", ptIdentifier, ptExperimental},
      {u"DWORD", ptIdentifier, ptDWORD},
      {u"_begin", ptIdentifier, ptUnknown},
      {u"Foo", ptIdentifier, ptUnknown},
      // A character above 127 in a word whose hash has candidates: never a keyword.
      {u"\u0080aaaaaaaaoo", ptIdentifier, ptUnknown},
      {u"Be\u00e7in", ptIdentifier, ptUnknown},
  };
  for (const TWordCase& C : Cases) {
    TmwBasePasLex L;
    L.SetOrigin(Q(C.Word));
    EXPECT_EQ(L.TokenID(), C.TokenID) << Q(C.Word).toStdString();
    EXPECT_EQ(L.ExID(), C.ExID) << Q(C.Word).toStdString();
    // The length counts UTF-16 units and shows that the whole word was read as one token,
    // including characters above 127.
    EXPECT_EQ(L.TokenLen(), int(C.Word.size()));
  }
}

// GenID merges the two classifications: the ExID kind for "Integer", the TokenID kind for "begin",
// and ptIdentifier for a word known to neither. The predicates are checked on the current token.
TEST(SimpleParserLexer, GenIDAndPredicates) {
  TmwBasePasLex L;
  // The same lexer is used for the whole test; each SetOrigin replaces the text and reads its
  // first token.
  L.SetOrigin(QStringLiteral("Integer"));
  EXPECT_EQ(L.GenID(), ptInteger);
  EXPECT_TRUE(L.IsOrdIdent());
  EXPECT_TRUE(L.IsOrdinalType());
  EXPECT_FALSE(L.IsRealType());
  L.SetOrigin(QStringLiteral("Foo"));
  EXPECT_EQ(L.GenID(), ptIdentifier);
  L.SetOrigin(QStringLiteral("begin"));
  EXPECT_EQ(L.GenID(), ptBegin);
  L.SetOrigin(QStringLiteral("Double"));
  EXPECT_TRUE(L.IsRealType());
  L.SetOrigin(QStringLiteral("OleVariant"));
  EXPECT_TRUE(L.IsVariantType());
  L.SetOrigin(QStringLiteral("'s'"));  // a one-character literal is an ordinal, not a string
  EXPECT_TRUE(L.IsOrdinalType());
  EXPECT_FALSE(L.IsStringType());
  L.SetOrigin(QStringLiteral("string"));
  EXPECT_TRUE(L.IsStringType());
  L.SetOrigin(QStringLiteral("xor"));
  EXPECT_TRUE(L.IsAddOperator());
  L.SetOrigin(QStringLiteral("as"));
  // The operator classes overlap: "as" satisfies both this predicate and the relative one below,
  // so a caller that tests them in turn gets the class it asks for first.
  EXPECT_TRUE(L.IsMulOperator());
  EXPECT_TRUE(L.IsRelativeOperator());
}

// --- messages and positions ------------------------------------------------------------

struct TMessageCase {
  std::u16string_view Source;
  const char* Message;  // nullptr: none
  // Column and line, both counted from 1. They are ignored when Message is null.
  int X, Y;
};

// Each faulty text must produce exactly one error, and the well-formed ones none, even though
// lexing continues to the end of the text.
TEST(SimpleParserLexer, Messages) {
  const TMessageCase Cases[] = {
      {u"}", "Illegal character", 1, 1},
      {u"x |", "Unknown Character", 3, 1},
      {u"\n\x7f", "Unknown Character", 1, 2},
      {u"'abc", "Unterminated string", 1, 1},
      {u"x 'abc\ny", "Unterminated string", 3, 1},
      {u"\n  { abc", "Unexpected file end", 3, 2},
      {u"(* a\n", "Unexpected file end", 1, 2},
      {u"{$IFDEF X", "Unexpected file end", 1, 1},
      {u"'''\n  x '''", "Non-whitespace characters before closing quotes", 1, 1},
      {u"'''\nabc", "Unterminated string", 1, 1},
      {u"'''\n \t'''", nullptr, 0, 0},
      {u"'it''s' {ok} (*ok*) //ok", nullptr, 0, 0},
  };
  for (const TMessageCase& C : Cases) {
    TmwBasePasLex L;
    std::vector<TLexerMessage> Messages;
    // Collects messages instead of checking them here, so that an unexpected second message is
    // noticed too.
    L.OnMessage = [&Messages](TObject*, TMessageEventType Typ, const QString& Msg, int X, int Y) {
      EXPECT_EQ(Typ, meError);
      Messages.push_back({Msg, X, Y});
    };
    LexAll(L, Q(C.Source));
    // Cases without a message end here, because the checks below read Messages[0].
    if (!C.Message) {
      EXPECT_TRUE(Messages.empty()) << Q(C.Source).toStdString();
      continue;
    }
    // An ASSERT and not an EXPECT, since indexing an empty vector below would be undefined
    // behaviour. A failure here ends the whole test, including the remaining cases.
    ASSERT_EQ(Messages.size(), 1u) << Q(C.Source).toStdString();
    EXPECT_EQ(Messages[0].Text, QString::fromLatin1(C.Message));
    EXPECT_EQ(Messages[0].X, C.X) << Q(C.Source).toStdString();
    EXPECT_EQ(Messages[0].Y, C.Y) << Q(C.Source).toStdString();
  }
}

TEST(SimpleParserLexer, PositionsFollowEveryKindOfLineBreak) {
  TmwBasePasLex L;
  L.SetOrigin(QStringLiteral("a\rb\r\n  c\nd {x\ry} '''\n'''e"));
  std::vector<std::pair<QString, TTokenPoint>> Idents;
  for (; L.TokenID() != ptNull; L.Next())
    if (L.TokenID() == ptIdentifier) Idents.push_back({L.Token(), L.PosXY()});
  // The loop below indexes Expected by the number of identifiers found, so a different count must
  // stop the test first.
  ASSERT_EQ(Idents.size(), 5u);
  const std::pair<const char*, TTokenPoint> Expected[] = {
      {"a", {1, 1}}, {"b", {1, 2}}, {"c", {3, 3}}, {"d", {1, 4}}, {"e", {4, 6}}};
  for (size_t I = 0; I < Idents.size(); ++I) {
    EXPECT_EQ(Idents[I].first, QString::fromLatin1(Expected[I].first));
    EXPECT_EQ(Idents[I].second.X, Expected[I].second.X) << Expected[I].first;
    EXPECT_EQ(Idents[I].second.Y, Expected[I].second.Y) << Expected[I].first;
  }
}

TEST(SimpleParserLexer, CommentEventsGetTheTextBetweenDelimiters) {
  TmwBasePasLex L;
  QStringList Texts;
  L.OnComment = [&Texts](TObject*, const QString& Text) { Texts << Text; };
  // The comment broken by a line end raises one event per piece, "d" and "e". Directives raise
  // none, and neither does {hidden}, which lies in a branch that is not taken.
  LexAll(L, QStringLiteral("{a}(*b*)//c\n{$X}{d\ne}{$IFDEF NO}{hidden}{$ENDIF}"));
  EXPECT_EQ(Texts, (QStringList{"a", "b", "c", "d", "e"}));
}

// --- directives ------------------------------------------------------------------------

TEST(SimpleParserLexer, DirectiveKinds) {
  // "$I" and "$R" have two meanings: followed by + or - they are switches (ptCompDirect), followed
  // by a name they are an include or a resource. The directive word must match as a whole, so
  // {$IFDEFX} is no IFDEF. Unknown words and the empty {$} fall back to ptCompDirect.
  const std::pair<std::u16string_view, TptTokenKind> Cases[] = {
      {u"{$IFDEF DEBUG}", ptIfDefDirect}, {u"{$ifdef debug}", ptIfDefDirect},
      {u"{$I+}", ptCompDirect},           {u"{$I-}", ptCompDirect},
      {u"{$I inc.inc}", ptIncludeDirect}, {u"{$INCLUDE inc.inc}", ptIncludeDirect},
      {u"{$R *.res}", ptResourceDirect},  {u"{$R+}", ptCompDirect},
      {u"{$Resource x.res}", ptResourceDirect},
      {u"{$IF X}", ptIfDirect},           {u"{$IFNDEF X}", ptIfNDefDirect},
      {u"{$IFOPT R+}", ptIfOptDirect},    {u"{$ELSE}", ptElseDirect},
      {u"{$ELSEIF X}", ptElseIfDirect},   {u"{$ENDIF}", ptEndIfDirect},
      {u"{$IFEND}", ptIfEndDirect},       {u"{$DEFINE X}", ptDefineDirect},
      {u"{$UNDEF X}", ptUndefDirect},     {u"{$SCOPEDENUMS ON}", ptScopedEnumsDirect},
      {u"{$MODE objfpc}", ptCompDirect},  {u"{$IFDEFX}", ptCompDirect},
      {u"(*$IFDEF X*)", ptIfDefDirect},   {u"(*$I x.inc*)", ptIncludeDirect},
      {u"{$}", ptCompDirect},
  };
  for (const auto& [Source, Kind] : Cases) {
    TmwBasePasLex L;
    L.SetOrigin(Q(Source));
    EXPECT_EQ(L.TokenID(), Kind) << Q(Source).toStdString();
    // The directive is one token from opening to closing delimiter, whether or not its condition
    // holds.
    EXPECT_EQ(L.TokenLen(), int(Source.size())) << Q(Source).toStdString();
    EXPECT_TRUE(L.IsCompilerDirective());
  }
}

TEST(SimpleParserLexer, DirectiveParamAndCompilerDirective) {
  // The parameter is what follows the first blank, upper-cased and without surrounding blanks or
  // the closing delimiter. "{$A+,B- c}" therefore gives "C", and a directive without a parameter
  // gives an empty string. A missing closing brace doesn't lose the parameter.
  const std::pair<std::u16string_view, const char*> Params[] = {
      {u"{$IFDEF debug}", "DEBUG"},
      {u"{$DEFINE  Foo \t}", "FOO"},
      {u"{$WARN Symbol_Platform off}", "SYMBOL_PLATFORM OFF"},
      {u"(*$IFDEF x*)", "X"},
      {u"{$R *.res}", "*.RES"},
      {u"{$A+,B- c}", "C"},
      {u"{$ENDIF}", ""},
      {u"{$IFDEF X", "X"},
  };
  for (const auto& [Source, Param] : Params) {
    TmwBasePasLex L;
    L.SetOrigin(Q(Source));
    EXPECT_EQ(L.DirectiveParam(), QString::fromLatin1(Param)) << Q(Source).toStdString();
  }
  TmwBasePasLex L;
  // CompilerDirective returns a switch upper-cased, with the dollar sign but without the
  // delimiters of either comment style.
  L.SetOrigin(QStringLiteral("{$r+}"));
  EXPECT_EQ(L.CompilerDirective(), QStringLiteral("$R+"));
  L.SetOrigin(QStringLiteral("(*$x-*)"));
  EXPECT_EQ(L.CompilerDirective(), QStringLiteral("$X-"));
  // Conditional directives are not switches, so the result is empty.
  L.SetOrigin(QStringLiteral("{$IFDEF X}"));
  EXPECT_EQ(L.CompilerDirective(), QString());
  // On a token that is no directive at all, the parameter is empty.
  L.SetOrigin(QStringLiteral("abc"));
  EXPECT_EQ(L.DirectiveParam(), QString());
}

struct TConditionalCase {
  // Names defined before the text is read, on top of any the source itself defines.
  QStringList Defines;
  std::u16string_view Source;
  QStringList Active;  // identifiers that NextNoJunk reaches
};

// Collects what a parser would see: NextNoJunk passes over blanks, comments, conditional
// directives and the code of branches that are not taken.
QStringList ActiveIdentifiers(TmwBasePasLex& L, const QString& Source) {
  QStringList Result;
  L.SetOrigin(Source);
  // SetOrigin can stop on a blank or a directive. Moving on unconditionally would lose a first
  // token that is already an identifier.
  if (L.IsJunk()) L.NextNoJunk();
  for (int Guard = 0; L.TokenID() != ptNull && Guard < 10000; ++Guard) {
    if (L.TokenID() == ptIdentifier) Result << L.Token();
    L.NextNoJunk();
  }
  return Result;
}

TEST(SimpleParserLexer, ConditionalDirectives) {
  // The first true branch wins, so with A and B both defined the ELSEIF for B is skipped. Inside
  // an inactive block an inner {$ELSE} activates nothing, and a {$DEFINE} has no effect. Version
  // comparisons hold when the parts are separated by blanks: "COMPILERVERSION >= 36" is true, but
  // the same text without blanks takes the ELSE branch. A bare name in {$IF A} is false even when
  // A is defined, and {$IFOPT} takes its ELSE branch.
  const TConditionalCase Cases[] = {
      {{}, u"{$IFDEF A} a {$ELSE} b {$ENDIF} c", {"b", "c"}},
      {{"A"}, u"{$IFDEF a} a {$ELSE} b {$ENDIF} c", {"a", "c"}},
      {{}, u"{$IFNDEF A} a {$ENDIF}", {"a"}},
      {{"A"}, u"{$IFDEF A}{$IFDEF B} ab {$ELSE} a {$ENDIF}{$ELSE} n {$ENDIF}", {"a"}},
      {{}, u"{$IFDEF A}{$IFDEF B} x {$ELSE} y {$ENDIF} z {$ENDIF} w", {"w"}},
      {{}, u"{$IF COMPILERVERSION >= 36} y {$ELSE} n {$IFEND}", {"y"}},
      {{}, u"{$IF CompilerVersion = 36} y {$ENDIF}", {"y"}},
      {{}, u"{$IF COMPILERVERSION>=36} y {$ELSE} n {$IFEND}", {"n"}},
      {{}, u"{$IF RTLVERSION < 36} y {$ELSE} n {$ENDIF}", {"n"}},
      {{}, u"{$IF CompilerVersion = 36.0} y {$ENDIF}", {}},
      {{}, u"{$IF CompilerVersion ~ 36} y {$ENDIF}", {}},
      {{"A"}, u"{$IF DEFINED(A) AND NOT DEFINED(B)} y {$ENDIF}", {"y"}},
      {{"A", "B"}, u"{$IF DEFINED(A) AND NOT DEFINED(B)} y {$ENDIF}", {}},
      {{}, u"{$IF DEFINED(A) OR DEFINED(B)} y {$ENDIF}", {}},
      {{"B"}, u"{$IF DEFINED(A) OR DEFINED(B)} y {$ENDIF}", {"y"}},
      {{"A"}, u"{$IF A} y {$ENDIF}", {}},
      {{}, u"{$IF DEFINED(A)} a {$ELSEIF DEFINED(B)} b {$ELSEIF DEFINED(C)} c {$ELSE} d {$IFEND} e",
       {"d", "e"}},
      {{"B"}, u"{$IF DEFINED(A)} a {$ELSEIF DEFINED(B)} b {$ELSEIF DEFINED(C)} c {$ELSE} d {$IFEND} e",
       {"b", "e"}},
      {{"A", "B"}, u"{$IF DEFINED(A)} a {$ELSEIF DEFINED(B)} b {$ELSE} d {$IFEND} e", {"a", "e"}},
      {{"C"}, u"{$IF DEFINED(A)} a {$ELSEIF DEFINED(B)} b {$ELSEIF DEFINED(C)} c {$ELSE} d {$IFEND} e",
       {"c", "e"}},
      {{}, u"{$IFOPT R+} a {$ELSE} b {$ENDIF}", {"b"}},
      {{}, u"{$DEFINE A}{$IFDEF a} a {$ENDIF}{$UNDEF a}{$IFDEF A} b {$ENDIF}", {"a"}},
      {{}, u"{$IFDEF X}{$DEFINE A}{$ENDIF}{$IFDEF A} a {$ENDIF}", {}},
      {{}, u"(*$DEFINE A*){$IFDEF A} a {$ENDIF}", {}},
      {{}, u"(*$IFDEF A*) a (*$ENDIF*)", {"a"}},
      // Directives without an open block change nothing.
      {{}, u"{$ELSE} a {$ENDIF} b {$ELSEIF X} c {$IFEND} d", {"a", "b", "c", "d"}},
  };
  for (const TConditionalCase& C : Cases) {
    TmwBasePasLex L;
    // Defines go in before the text is set, because a directive at the very start is evaluated
    // while SetOrigin reads it.
    for (const QString& D : C.Defines) L.AddDefine(D);
    EXPECT_EQ(ActiveIdentifiers(L, Q(C.Source)), C.Active) << Q(C.Source).toStdString();
  }
}

TEST(SimpleParserLexer, ConditionalsAreIgnoredWithoutUseDefines) {
  TmwBasePasLex L;
  // With evaluation switched off, directives are still skipped as junk, but both branches of the
  // conditional are read.
  L.SetUseDefines(false);
  EXPECT_EQ(ActiveIdentifiers(L, QStringLiteral("{$IFDEF A} a {$ELSE} b {$ENDIF}")),
            (QStringList{"a", "b"}));
}

TEST(SimpleParserLexer, ScopedEnumsDirective) {
  TmwBasePasLex L;
  // The directive takes effect as soon as it is read, so the flag can be checked without calling
  // Next. Both comment styles and any letter case of the argument work.
  L.SetOrigin(QStringLiteral("{$SCOPEDENUMS on}"));
  EXPECT_TRUE(L.ScopedEnums());
  L.SetOrigin(QStringLiteral("(*$SCOPEDENUMS OFF*)"));
  EXPECT_FALSE(L.ScopedEnums());
}

TEST(SimpleParserLexer, Defines) {
  TmwBasePasLex L;
  // Two spellings of one name are added on purpose: a single RemoveDefine must leave neither
  // behind, or the name would still count as defined.
  L.AddDefine(QStringLiteral("Foo"));
  L.AddDefine(QStringLiteral("FOO"));
  EXPECT_TRUE(L.IsDefined(QStringLiteral("foo")));
  L.RemoveDefine(QStringLiteral("fOO"));  // removes every spelling
  EXPECT_FALSE(L.IsDefined(QStringLiteral("Foo")));
  L.InitDefinesDefinedByCompiler();
  for (const char* Name : {"VER360", "WIN32", "MSWINDOWS", "UNICODE", "WEAKREF", "WEAKINTFREF"})
    EXPECT_TRUE(L.IsDefined(QString::fromLatin1(Name))) << Name;
  // One compiler version is simulated, so the symbol of another version must not be set.
  EXPECT_FALSE(L.IsDefined(QStringLiteral("VER350")));
  // Clearing also drops the names added by InitDefinesDefinedByCompiler; they get no special
  // treatment.
  L.ClearDefines();
  EXPECT_FALSE(L.IsDefined(QStringLiteral("VER360")));
}

// The copy has to carry both pieces of state. Without the open block, B would return "a" from the
// branch not taken; without the define, it would miss "b".
TEST(SimpleParserLexer, InitFromTakesDefinesAndOpenBlocks) {
  TmwBasePasLex A;
  A.AddDefine(QStringLiteral("D"));
  A.SetOrigin(QStringLiteral("{$IFDEF X} a {$ENDIF} {$IFDEF D} b {$ENDIF}"));
  ASSERT_EQ(A.TokenID(), ptIfDefDirect);  // inside a block that is not taken
  TmwBasePasLex B;
  B.InitFrom(A);
  QStringList Seen;
  // B starts on the same directive as A, so the loop moves first and reads afterwards.
  for (B.NextNoJunk(); B.TokenID() != ptNull; B.NextNoJunk()) Seen << B.Token();
  EXPECT_EQ(Seen, QStringList{"b"});
  EXPECT_EQ(A.TokenID(), ptIfDefDirect);  // the source lexer did not move
}

// --- navigation ------------------------------------------------------------------------

TEST(SimpleParserLexer, DottedIdentifiers) {
  TmwBasePasLex L;
  L.SetOrigin(QStringLiteral("System.SysUtils, Vcl.Forms;"));
  // With true, the lexer stays on the last part of the name, so a caller can still use that
  // token's position. With false, it moves on to the token after the name, as the ptSemiColon
  // check below shows.
  EXPECT_EQ(L.GetDottedIdentifierAtPos(true), QStringLiteral("System.SysUtils"));
  EXPECT_EQ(L.Token(), QStringLiteral("SysUtils"));
  L.NextNoSpace();
  EXPECT_EQ(L.TokenID(), ptComma);
  L.NextNoSpace();
  EXPECT_EQ(L.GetDottedIdentifierAtPos(false), QStringLiteral("Vcl.Forms"));
  EXPECT_EQ(L.TokenID(), ptSemiColon);

  // "string" is a reserved word, but after a dot it is accepted as part of the name.
  L.SetOrigin(QStringLiteral("  {c} Data.string.x y"));  // moves to the identifier first
  EXPECT_EQ(L.GetDottedIdentifierAtPos(true), QStringLiteral("Data.string.x"));
  // A blank before the dot ends the name, and the lexer stays where it was instead of stopping on
  // the blank it looked at.
  L.SetOrigin(QStringLiteral("System .X"));
  EXPECT_EQ(L.GetDottedIdentifierAtPos(true), QStringLiteral("System"));
  EXPECT_EQ(L.Token(), QStringLiteral("System"));
}

TEST(SimpleParserLexer, CharacterQueries) {
  TmwBasePasLex L;
  // NextChar is the character directly after the token, blank or not. CharAhead skips blanks and
  // line breaks, so from b it finds c on the next line, and at the end of the text it gives NUL.
  // FirstInLine accepts leading blanks before the token.
  L.SetOrigin(QStringLiteral("  a b\n \tc"));
  L.NextNoSpace();
  EXPECT_EQ(L.Token(), QStringLiteral("a"));
  EXPECT_TRUE(L.FirstInLine());
  EXPECT_EQ(L.NextChar(), u' ');
  EXPECT_EQ(L.CharAhead(), u'b');
  L.NextNoSpace();
  EXPECT_FALSE(L.FirstInLine());
  EXPECT_EQ(L.CharAhead(), u'c');
  L.NextNoSpace();
  EXPECT_TRUE(L.FirstInLine());
  EXPECT_EQ(L.CharAhead(), u'\0');
}

TEST(SimpleParserLexer, SetRunPosStaysInsideTheText) {
  TmwBasePasLex L;
  L.SetOrigin(QStringLiteral("abc def"));
  // Offsets count from 0, so 4 is the "d" of "def". The token there is read at once, without a
  // call to Next.
  L.SetRunPos(4);
  EXPECT_EQ(L.Token(), QStringLiteral("def"));
  // A position beyond the end behaves like the end of the text, and a negative one like its start.
  L.SetRunPos(1000);
  EXPECT_EQ(L.TokenID(), ptNull);
  L.SetRunPos(-3);
  EXPECT_EQ(L.Token(), QStringLiteral("abc"));
}

TEST(SimpleParserLexer, StringContent) {
  // The outer quotes are removed but doubled quotes inside are kept as written, so 'it''s' gives
  // it''s with both. In an unterminated string there is just the opening quote to remove.
  const std::pair<std::u16string_view, std::u16string_view> Cases[] = {
      {u"'it''s'", u"it''s"}, {u"'abc", u"abc"}, {u"''", u""}, {u"'ab'", u"ab"}};
  for (const auto& [Source, Content] : Cases) {
    TmwBasePasLex L;
    L.SetOrigin(Q(Source));
    EXPECT_EQ(L.StringContent(), Q(Content)) << Q(Source).toStdString();
  }
}

TEST(SimpleParserLexer, LookAheadLexer) {
  TmwPasLex L;
  // Between a and b lie blanks, two comments, a line break and a branch that is not taken. The
  // look-ahead must skip them all, which requires it to evaluate conditionals by itself.
  L.SetOrigin(QStringLiteral("a {c} // d\n {$IFDEF NO} x {$ENDIF} b.c"));
  L.InitAhead();
  EXPECT_EQ(L.AheadTokenID(), ptIdentifier);
  EXPECT_EQ(L.AheadToken(), QStringLiteral("b"));
  EXPECT_EQ(L.Token(), QStringLiteral("a"));  // the lexer itself stays
  L.AheadNext();
  EXPECT_EQ(L.AheadTokenID(), ptPoint);
  L.AheadNext();
  // The first of these two calls reaches c and the second the end of the text.
  L.AheadNext();
  EXPECT_EQ(L.AheadTokenID(), ptNull);
  // The lexer's own Next continues from a and returns the blank behind it, unaffected by how far
  // the look-ahead went.
  L.Next();
  EXPECT_EQ(L.TokenID(), ptSpace);
}

// Conditional and define directives are junk because they have done their work once read.
// Switches, includes and resources are not, so a parser gets to see them. ptNull is not junk
// either, which stops a junk-skipping loop at the end.
TEST(SimpleParserLexer, IsTokenIDJunk) {
  for (TptTokenKind Kind : {ptSpace, ptCRLF, ptCRLFCo, ptBorComment, ptAnsiComment,
                            ptSlashesComment, ptIfDefDirect, ptEndIfDirect, ptUndefDirect})
    EXPECT_TRUE(IsTokenIDJunk(Kind)) << int(Kind);
  for (TptTokenKind Kind : {ptIdentifier, ptCompDirect, ptIncludeDirect, ptResourceDirect, ptNull})
    EXPECT_FALSE(IsTokenIDJunk(Kind)) << int(Kind);
}

// --- include files ---------------------------------------------------------------------

QString DataFile(const QString& Name) { return test::TestDataDir() + QStringLiteral("/uses/") + Name; }

// Reads with plain Next through LexAll, so the identifiers of include files appear in the place of
// their directive.
QStringList Identifiers(TmwBasePasLex& L, const QString& Text) {
  QStringList Result;
  for (const TTok& T : LexAll(L, Text))
    if (T.Kind == ptIdentifier) Result << T.Text;
  return Result;
}

TEST(SimpleParserLexerIncludes, ReadsNestedIncludesRelativeToTheIncludingFile) {
  TmwBasePasLex L;
  L.SetIncludeHandler(std::make_shared<TFileIncludeHandler>());
  // Relative include names are resolved against the folder of this file, so it must be set before
  // an include is read.
  L.SetFileName(DataFile(QStringLiteral("Main.pas")));
  // "Incl\First.INC" names Incl/first.inc: backslash and letter case as written on Windows.
  EXPECT_EQ(Identifiers(L, QStringLiteral("x {$I Incl\\First.INC} y")),
            (QStringList{"x", "First", "Second", "Done", "y"}));
  // After the nested files have been read, the name is that of the outer file again, so later
  // relative includes resolve correctly.
  EXPECT_EQ(L.FileName(), DataFile(QStringLiteral("Main.pas")));
}

TEST(SimpleParserLexerIncludes, DirectiveTokenStaysReadableInItsEvent) {
  TmwBasePasLex L;
  L.SetIncludeHandler(std::make_shared<TFileIncludeHandler>());
  L.SetFileName(DataFile(QStringLiteral("Main.pas")));
  QString Seen;
  // The event fires while the directive is still the current token, which lets a handler read its
  // text through the sender.
  L.OnIncludeDirect = [&Seen](TmwBasePasLex* Sender) { Seen = Sender->Token(); };
  L.SetOrigin(QStringLiteral("{$I 'Incl/second.inc'} z"));
  // The directive remains current after SetOrigin even with an include handler set; the next call
  // to Next goes on with the first token of the included file. The quotes around the name are part
  // of the token text but not of the file name.
  EXPECT_EQ(L.TokenID(), ptIncludeDirect);
  EXPECT_EQ(L.Token(), QStringLiteral("{$I 'Incl/second.inc'}"));
  EXPECT_EQ(Seen, L.Token());
  L.Next();
  EXPECT_EQ(L.Token(), QStringLiteral("Second"));
}

TEST(SimpleParserLexerIncludes, IncludeCycleEndsWithAnError) {
  TmwBasePasLex L;
  L.SetIncludeHandler(std::make_shared<TFileIncludeHandler>());
  L.SetFileName(DataFile(QStringLiteral("Main.pas")));
  std::vector<TLexerMessage> Messages;
  L.OnMessage = [&Messages](TObject*, TMessageEventType, const QString& Msg, int X, int Y) {
    Messages.push_back({Msg, X, Y});
  };
  // The second request for cycle_a.inc is refused with a message and reading goes on behind it.
  // B2, A2 and the tail therefore still appear, and the cycle costs one error instead of the rest
  // of the text.
  EXPECT_EQ(Identifiers(L, QStringLiteral("{$I cycle_a.inc} tail")),
            (QStringList{"A1", "B1", "B2", "A2", "tail"}));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Recursive include of file")));
  EXPECT_TRUE(Messages[0].Text.endsWith(QStringLiteral("cycle_a.inc")));
}

// Hands out a new file for every include: only the nesting bound stops it.
class TEndlessIncludes : public IIncludeHandler {
public:
  // Each call returns a different file name, so the check for recursive includes, which reports a
  // file already being read, can't end the chain.
  bool GetIncludeFileContent(const QString&, const QString&, QString& Content,
                             QString& FileName) override {
    ++Calls;
    Content = QStringLiteral("i {$I next}");
    FileName = QStringLiteral("file%1.inc").arg(Calls);
    return true;
  }
  // Serves as the number in the file names and tells the test how often content was requested.
  int Calls = 0;
};

TEST(SimpleParserLexerIncludes, NestingIsBounded) {
  TmwBasePasLex L;
  // Kept in a variable because the call count is read after the lexer has finished.
  auto Handler = std::make_shared<TEndlessIncludes>();
  L.SetIncludeHandler(Handler);
  std::vector<TLexerMessage> Messages;
  L.OnMessage = [&Messages](TObject*, TMessageEventType, const QString& Msg, int X, int Y) {
    Messages.push_back({Msg, X, Y});
  };
  const QStringList Idents = Identifiers(L, QStringLiteral("{$I first} tail"));
  // Once the limit is reached, the handler is no longer asked for content.
  EXPECT_EQ(Handler->Calls, TmwBasePasLex::MaxIncludeDepth);
  // Every included file contributes one "i", and the outer text adds "tail" at the end.
  EXPECT_EQ(Idents.size(), TmwBasePasLex::MaxIncludeDepth + 1);
  EXPECT_EQ(Idents.last(), QStringLiteral("tail"));
  ASSERT_EQ(Messages.size(), 1u);
  // The message names the include that was refused, not the file containing it.
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Include files nested too deeply: next"));
}

TEST(SimpleParserLexerIncludes, IncludesAreSkippedInInactiveCodeAndWithoutHandler) {
  TmwBasePasLex L;
  L.SetIncludeHandler(std::make_shared<TFileIncludeHandler>());
  L.SetFileName(DataFile(QStringLiteral("Main.pas")));
  // NO is not defined, so the file must not be read; otherwise its identifiers would appear before
  // z.
  EXPECT_EQ(Identifiers(L, QStringLiteral("{$IFDEF NO}{$I Incl/second.inc}{$ENDIF} z")),
            QStringList{"z"});
  // Without a handler the directive is just a token, and reading continues behind it.
  TmwBasePasLex NoHandler;
  NoHandler.SetFileName(DataFile(QStringLiteral("Main.pas")));
  EXPECT_EQ(Identifiers(NoHandler, QStringLiteral("{$I Incl/second.inc} z")), QStringList{"z"});
}

TEST(SimpleParserLexerIncludes, OnlyRegularFilesAreRead) {
  test::TempDir Dir;
  // An empty file is enough here: it merely provides the folder in which relative names are looked
  // up.
  const QString Parent = Dir.Write(QStringLiteral("Main.pas"), "");
  // A folder is a match by name but has no content to read. The loop below also asks for "FOLDER",
  // so the lookup that ignores letter case has to reject it as well.
  ASSERT_TRUE(QDir(Dir.Path()).mkdir(QStringLiteral("folder")));
  // A named pipe needs a POSIX system. The path is encoded with QFile::encodeName so that the C
  // call gets the same name Qt would use.
  ASSERT_EQ(mkfifo(QFile::encodeName(Dir.File(QStringLiteral("pipe.inc"))).constData(), 0600), 0);
  // Opening the pipe would wait for a writer forever.
  for (const char* Name : {"folder", "pipe.inc", "missing.inc", "FOLDER"})
    EXPECT_EQ(TFileIncludeHandler::ResolveIncludeFile(Parent, QString::fromLatin1(Name)), QString())
        << Name;
  TmwBasePasLex L;
  L.SetIncludeHandler(std::make_shared<TFileIncludeHandler>());
  L.SetFileName(Parent);
  // Includes that can't be resolved add no tokens, and the text after them is still read.
  EXPECT_EQ(Identifiers(L, QStringLiteral("{$I pipe.inc}{$I folder} z")), QStringList{"z"});
}

TEST(SimpleParserLexerIncludes, ResolvesNames) {
  test::TempDir Dir;
  const QString Parent = Dir.Write(QStringLiteral("src/Main.pas"), "");
  const QString Inc = Dir.Write(QStringLiteral("Shared/Defs.inc"), "x");
  // Results are expected as absolute paths in the spelling found on disk, whatever spelling the
  // directive used.
  const QString Expected = QFileInfo(Inc).absoluteFilePath();
  // The letter case differs from the real file on purpose, both in the folder and in the file
  // name.
  const QString Abs = Dir.Path() + QStringLiteral("/shared/defs.INC");
  // Backslashes work as separators, and a drive letter in front of an absolute path is dropped.
  // The last name exists in Shared but not in src next to the including file, so it stays
  // unresolved: other folders are not searched.
  const std::pair<QString, QString> Cases[] = {
      {QStringLiteral("../Shared/Defs.inc"), Expected},
      {QStringLiteral("..\\shared\\DEFS.inc"), Expected},
      {Abs, Expected},
      {QStringLiteral("C:") + QString(Abs).replace(u'/', u'\\'), Expected},
      {QStringLiteral("Defs.inc"), QString()},
  };
  for (const auto& [Name, Result] : Cases)
    EXPECT_EQ(TFileIncludeHandler::ResolveIncludeFile(Parent, Name), Result) << Name.toStdString();
  // A relative name needs the including file's folder.
  EXPECT_EQ(TFileIncludeHandler::ResolveIncludeFile(QString(), QStringLiteral("Defs.inc")),
            QString());
}

TEST(SimpleParserLexerIncludes, DecodesIncludeFilesByByteOrderMark) {
  test::TempDir Dir;
  const QString Parent = Dir.Write(QStringLiteral("Main.pas"), "");
  // The length is given explicitly because the UTF-16 bytes contain zeros, at which the array
  // would otherwise end.
  Dir.Write(QStringLiteral("utf16.inc"), QByteArray("\xFF\xFEx\0\xE9\0", 6));
  // The literal is split after the byte order mark because c, a and f are hex digits and would be
  // taken as part of the last escape.
  Dir.Write(QStringLiteral("utf8.inc"), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9"));
  // This file has no byte order mark, and its last byte is not valid UTF-8 on its own, so it must
  // be decoded as single-byte text for é to come out.
  Dir.Write(QStringLiteral("ansi.inc"), QByteArray("caf\xE9"));
  const std::pair<const char*, QString> Cases[] = {
      {"utf16.inc", QStringLiteral("x\u00e9")},
      {"utf8.inc", QStringLiteral("caf\u00e9")},
      {"ansi.inc", QStringLiteral("caf\u00e9")},
  };
  for (const auto& [Name, Content] : Cases) {
    // Calls the handler directly, so a failure points at decoding or path handling and not at the
    // lexer.
    TFileIncludeHandler Handler;
    QString Text, FileName;
    ASSERT_TRUE(Handler.GetIncludeFileContent(Parent, QString::fromLatin1(Name), Text, FileName))
        << Name;
    EXPECT_EQ(Text, Content) << Name;
    // The handler also reports the absolute path of the file it read.
    EXPECT_EQ(FileName, QFileInfo(Dir.File(QString::fromLatin1(Name))).absoluteFilePath());
  }
}

}  // namespace
}  // namespace kyx
