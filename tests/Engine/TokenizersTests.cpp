/*
 * Reads short source texts with the Pascal, white space and plain text tokenizers and compares
 * what comes out with written tables, with a second way of computing the same result, or with
 * properties that hold for random text. A tokenizer is usually built by Pascal(), configured
 * through its callback before the first read, and drained by Tokens() into "kind:text" strings, so
 * that one list comparison covers kinds, texts, order and the end. Random texts come from
 * generators with fixed seeds, so a failing round comes back on the next run. The tests share one
 * piece of state, the unit-wide escape default, which TIdentEscapeDefault switches on for a scope
 * and off again.
 */
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/IniFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <climits>
#include <functional>

using namespace kyx;

namespace {

// No length is passed, so the text ends at the literal's first zero unit; a literal with a zero
// inside would be cut there.
QString U16(const char16_t* Text) { return QString::fromUtf16(Text); }

// Drops the code units 0 to 32, line breaks included, from its own copy of the text. A no-break
// space (0xA0) is above the limit and stays.
QString WithoutBlanks(QString Text) {
  Text.removeIf([](QChar C) { return C.unicode() <= 32; });
  return Text;
}

// "kind:text" for every token up to the end (error tokens included).
QStringList Tokens(TKvBaseTokenizer& T) {
  QStringList result;
  for (;;) {
    // With error tokens off, an invalid token leaves this loop as an exception instead of becoming
    // a list entry.
    const TTokenKind k = T.ReadToken();
    if (k == tkNone) break;
    // mid(2) cuts the "tk" in front of the kind's name: tkIdent with the text x gives "Ident:x".
    result << ToString(k).mid(2) + QLatin1Char(':') + T.Token();
  }
  return result;
}

// Error tokens are switched on so that invalid input shows up as an "Error:" entry instead of
// raising ETokenError. Setup runs after that and can therefore override it; an empty Setup is
// skipped.
std::unique_ptr<TPascalTokenizer> Pascal(const QString& Code, const std::function<void(TPascalTokenizer&)>& Setup = {}) {
  auto t = TPascalTokenizer::Create(Code);
  t->SetUseErrorToken(true);
  if (Setup) Setup(*t);
  return t;
}

// One row of a rule table: the code, the tokens it must give in Tokens() form, and the settings
// the rule needs. Rows that work with the default settings leave Setup out.
struct TRuleCase {
  const char* Name;
  const char16_t* Code;
  QStringList Expected;
  std::function<void(TPascalTokenizer&)> Setup = {};
};

// Without this setting digits come out as identifiers (42 gives "Ident:42"), so the rows about
// number shapes name this function as their Setup.
void ExtractNumbers(TPascalTokenizer& T) { T.SetExtractNumbers(true); }

// Sets the unit-wide escape default for one scope.
struct TIdentEscapeDefault {
  // The default is taken over when a tokenizer is created, so the scope has to surround the
  // creation, not the reading. The destructor sets false rather than the value found here, so
  // these scopes must not be nested.
  explicit TIdentEscapeDefault(bool Value) { DefaultUseIdentEscape = Value; }
  ~TIdentEscapeDefault() { DefaultUseIdentEscape = false; }
};

// A tokenizer whose tokens are runs of the digits 0 and 1, read with ReadDigits.
class TBinaryTokenizer : public TKvBaseTokenizer {
public:
  // A base class constructor cannot reach the Initialize of a derived class by a virtual call. The
  // finished object is therefore handed to CreateTokenizer, which runs Initialize and loads the
  // code.
  static std::unique_ptr<TBinaryTokenizer> Create(const QString& Code) {
    return CreateTokenizer(std::unique_ptr<TBinaryTokenizer>(new TBinaryTokenizer()), Code);
  }
  // Lets the test see that creation ran Initialize exactly once.
  int InitializeCalls = 0;

protected:
  void Initialize() override { ++InitializeCalls; }
  // ReadDigits moves CurPos behind the run, so the token lies between the remembered start and the
  // new position, which is itself excluded. For "0110 1x" the first call starts at 1, ends at 5
  // and takes the four characters 0110.
  void InternalReadToken() override {
    const int start = CurPos();
    TAnsiCharSet digits;
    digits.set('0');
    digits.set('1');
    ReadDigits(digits);
    SetTokenFromLine(start, CurPos(), tkNumber);
  }
};

}  // namespace

// --- the Pascal rules ---------------------------------------------------------------------

TEST(PascalTokenizer, LexicalRules) {
  // In the default comment mode a comment's token is its opener alone, hence "Comment:{". Two rows
  // worth tracing: in "1..9" the first dot has no digit behind it, so the number ends at 1 and the
  // two dots pair up as one symbol; in "(*) x *) y" the star belongs to the opener and cannot also
  // begin a closer, so the comment runs on to the second "*)" and y is the next token.
  const TRuleCase cases[] = {
      {"assignment and comparisons", u"x:=y<>z", {"Ident:x", "Symbol::=", "Ident:y", "Symbol:<>", "Ident:z"}},
      {"less/greater or equal", u"a<=b>=c", {"Ident:a", "Symbol:<=", "Ident:b", "Symbol:>=", "Ident:c"}},
      {"no other pair combines", u"(.x.)**^^", {"Symbol:(", "Symbol:.", "Ident:x", "Symbol:.", "Symbol:)", "Symbol:*", "Symbol:*", "Symbol:^", "Symbol:^"}},
      {"pairs do not reach across a blank", u": = < >", {"Symbol::", "Symbol:=", "Symbol:<", "Symbol:>"}},
      {"range of numbers", u"1..9", {"Number:1", "Symbol:..", "Number:9"}, ExtractNumbers},
      {"real with negative exponent", u"1.5e-3", {"Number:1.5e-3"}, ExtractNumbers},
      {"real with positive exponent", u"1.5E+3;", {"Number:1.5E+3", "Symbol:;"}, ExtractNumbers},
      {"hexadecimal", u"$FF $ $1g", {"Number:$FF", "Number:$", "Number:$1", "Ident:g"}, ExtractNumbers},
      {"exponent without digits at line end", u"1E\n2e-", {"Number:1E", "Number:2e-"}, ExtractNumbers},
      {"dot without digit ends the number", u"1.x", {"Number:1", "Symbol:.", "Ident:x"}, ExtractNumbers},
      {"numbers as identifiers by default", u"42 $A", {"Ident:42", "Ident:$A"}},
      {"string parts form one token", u"'It''s'#13#10'fine' x", {"String:'It''s'#13#10'fine'", "Ident:x"}},
      {"character codes", u"#$1F#65 # ;", {"String:#$1F#65", "String:#", "Symbol:;"}},
      {"empty string and doubled quotes", u"'' ''''", {"String:''", "String:''''"}},
      {"unterminated string", u"a 'abc\nb", {"Ident:a", "Error:'abc", "Ident:b"}},
      {"double quote outside asm", u"\"a\"", {"Symbol:\"", "Ident:a", "Symbol:\""}},
      {"asm string", u"\"a b\" \"open", {"String:\"a b\"", "Error:\"open"}, [](TPascalTokenizer& T) { T.SetInAsmBlock(true); }},
      {"escaped identifier", u"&begin & x", {"Ident:&begin", "Symbol:&", "Ident:x"}, [](TPascalTokenizer& T) { T.SetUseIdentEscape(true); }},
      {"escape off", u"&begin", {"Symbol:&", "Ident:begin"}},
      {"escaped name that begins with &", u"&&op_Equality(&& x&&", {"Ident:&&op_Equality", "Symbol:(", "Symbol:&", "Symbol:&", "Ident:x", "Symbol:&", "Symbol:&"}, [](TPascalTokenizer& T) { T.SetUseIdentEscape(true); }},
      {"double escape off", u"&&op_Equality", {"Symbol:&", "Symbol:&", "Ident:op_Equality"}},
      {"identifiers of any script", u"Größe_1 Ωmega2 ×", {"Ident:Größe_1", "Ident:Ωmega2", "Symbol:×"}},
      {"underscore start", u"_a1:_", {"Ident:_a1", "Symbol::", "Ident:_"}},
      {"brace comment ends at its own delimiter", u"{ a (* b } c *)", {"Comment:{", "Ident:c", "Symbol:*", "Symbol:)"}},
      {"(*) does not close", u"(*) x *) y", {"Comment:(*", "Ident:y"}},
      {"line comment", u"x // note\ny", {"Ident:x", "Comment://", "Ident:y"}},
      {"slash alone", u"a/b", {"Ident:a", "Symbol:/", "Ident:b"}},
      {"directive keeps its text", u"{$IFDEF X} (*$R+*)", {"Directive:{$IFDEF X}", "Directive:(*$R+*)"}},
      {"control characters are white space", u"a\x01\x1f" "b\tc", {"Ident:a", "Ident:b", "Ident:c"}},
  };
  for (const TRuleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row gets a tokenizer of its own, so a setting such as the asm block flag cannot carry
    // over to the next row.
    auto t = Pascal(QString::fromUtf16(c.Code), c.Setup);
    EXPECT_EQ(Tokens(*t), c.Expected);
  }
}

// Lines end at LF, CR LF and a lone CR; CountLines counts them as the line list splits them.
TEST(TokenizerLines, LineBreaksAndCount) {
  // CR LF counts as one break, LF CR as two. So "\r\r\n\n" holds three breaks (CR, CR LF, LF) and
  // gives three empty lines, while "0123456789\n\r" gives the digits and one empty line. A break
  // at the very end starts no further line.
  struct TCase {
    const char16_t* Text;
    QStringList Lines;
  } cases[] = {
      {u"", {}},
      {u"a", {"a"}},
      {u"a\n", {"a"}},
      {u"a\r\nb", {"a", "b"}},
      {u"a\rb\r", {"a", "b"}},
      {u"\r\r\n\n", {"", "", ""}},
      {u"0123456789abcdef\rxyz\r\n0123456789\n\r", {"0123456789abcdef", "xyz", "0123456789", ""}},
  };
  for (const TCase& c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    SCOPED_TRACE(text.toStdString());
    TTokenizerLines lines;
    lines.SetTextShared(text);
    QStringList got;
    for (int i = 0; i < lines.Count(); ++i) got << lines.Get(i);
    EXPECT_EQ(got, c.Lines);
    // The count worked out from the text alone has to agree with the list built from it: "a\n"
    // counts 1 and the empty text 0.
    EXPECT_EQ(TTokenizerLines::CountLines(text), c.Lines.size());
  }
}

// An exponent makes a number real even without a dot, as in 7e2, and a dollar sign makes it a
// hexadecimal integer.
TEST(PascalTokenizer, NumberKinds) {
  auto t = Pascal(U16(u"12 3.5 7e2 $1F"), ExtractNumbers);
  const TNumberTokenKind expected[] = {nkInteger, nkReal, nkReal, nkHexInteger};
  for (TNumberTokenKind k : expected) {
    // NumberKind describes the token just read, so a token of another kind ends the test here
    // before the kind is compared.
    ASSERT_EQ(t->ReadToken(), tkNumber);
    EXPECT_EQ(t->NumberKind(), k) << t->Token().toStdString();
  }
}

// The mode decides how much of a comment becomes the token: the opener, the whole text, or its
// first line. Lines of a copied comment are joined with CR LF whatever break the source had, and
// an inner line of blanks becomes empty, while the indentation of a line with text is kept. A
// directive is delivered whole even in ignore mode, since its text carries the meaning.
TEST(PascalTokenizer, CommentModes) {
  struct TCase {
    const char* Name;
    TCommentMode Mode;
    const char16_t* Code;
    const char16_t* Token;
  } cases[] = {
      {"ignore: the opener only", cmIgnore, u"{ a\n b }", u"{"},
      {"copy: the whole text with CR LF", cmCopy, u"{ a\n b }", u"{ a\r\n b }"},
      {"signature: the first line", cmSignature, u"{ a\n b }", u"{ a"},
      {"copy: blank lines inside count", cmCopy, u"(* a\n\n   \n b *)", u"(* a\r\n\r\n\r\n b *)"},
      {"copy: indentation of later lines stays", cmCopy, u"{a\n   b}", u"{a\r\n   b}"},
      {"directive whole in ignore mode", cmIgnore, u"{$IFDEF\n X\n}", u"{$IFDEF\r\n X\r\n}"},
      {"line comment copied", cmCopy, u"// note ", u"// note "},
      {"line comment signature", cmSignature, u"//x", u"//x"},
      {"single-line comment signature", cmSignature, u"{ a } b", u"{ a }"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = Pascal(QString::fromUtf16(c.Code), [&](TPascalTokenizer& T) { T.SetCommentMode(c.Mode); });
    const TTokenKind k = t->ReadToken();
    // Both kinds are accepted because one row of the table holds a directive.
    EXPECT_TRUE(k == tkComment || k == tkDirective);
    EXPECT_EQ(t->Token(), QString::fromUtf16(c.Token));
  }
}

TEST(PascalTokenizer, CommentAfterMultiLineCommentIsReadFromItsEnd) {
  auto t = Pascal(U16(u"{ a\n b } x (* c\n*)y"), [](TPascalTokenizer& T) { T.SetCommentMode(cmCopy); });
  EXPECT_EQ(Tokens(*t), (QStringList{"Comment:{ a\r\n b }", "Ident:x", "Comment:(* c\r\n*)", "Ident:y"}));
}

TEST(PascalTokenizer, UnterminatedCommentIsAnErrorAndThenTheEnd) {
  auto t = Pascal(U16(u"x { never\nclosed"));
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->ReadToken(), tkError);
  EXPECT_EQ(t->TokenStartLine(), 1);
  EXPECT_EQ(t->TokenStartPos(), 3);
  // Reading at the end is repeated to show that the end is stable: a caller may ask again and gets
  // tkNone again.
  EXPECT_EQ(t->ReadToken(), tkNone);
  EXPECT_EQ(t->ReadToken(), tkNone);
  // The position at the end of the text stays usable arithmetic.
  EXPECT_GE(t->GlobalStrPosition(), 1);
  EXPECT_EQ(t->TokenStartPos(), 7);  // one behind the last line's end
}

TEST(PascalTokenizer, ErrorTokenRaisesUnlessErrorTokensAreOn) {
  // Created directly because Pascal() would switch error tokens on, and the exception is what is
  // tested here.
  auto t = TPascalTokenizer::Create(U16(u"'abc\nnext"));
  try {
    t->ReadToken();
    FAIL() << "no exception";
  } catch (const ETokenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid token"));
  }
  // The token is set before the exception is raised, so a handler can still ask for the kind and
  // the text that failed.
  EXPECT_EQ(t->TokenKind(), tkError);
  EXPECT_EQ(t->Token(), QStringLiteral("'abc"));
  EXPECT_EQ(t->ReadToken(), tkIdent);  // the tokenizer reads on behind the error
  EXPECT_EQ(t->Token(), QStringLiteral("next"));
}

// --- positions ------------------------------------------------------------------------------

TEST(PascalTokenizer, TokenStartIsRecordedWhereTheTokenBegins) {
  struct TCase {
    const char* Name;
    TCommentMode Mode;
    const char16_t* Code;
    int Line, Col;
  } cases[] = {
      {"brace comment in ignore mode", cmIgnore, u"  { abc } x", 1, 3},
      {"multi-line comment in ignore mode", cmIgnore, u"a\n    { one\n two }", 2, 5},
      {"multi-line comment copied", cmCopy, u"a\n  (* one\n two *)", 2, 3},
      {"multi-line directive", cmIgnore, u"\n\n      {$IF\nX}", 3, 7},
      {"plain identifier", cmIgnore, u"   ident", 1, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = Pascal(QString::fromUtf16(c.Code), [&](TPascalTokenizer& T) { T.SetCommentMode(c.Mode); });
    TTokenKind k;
    // Steps over the leading a that some rows have, so that k and the recorded start belong to the
    // token the row is about.
    do k = t->ReadToken();
    while (k == tkIdent && t->Token() == QLatin1String("a"));
    ASSERT_NE(k, tkNone);
    EXPECT_EQ(t->TokenStartLine(), c.Line);
    EXPECT_EQ(t->TokenStartPos(), c.Col);
  }
}

// Valid positions run from 1 to one behind the last character, 11 for these ten digits. The
// position is only held within the line, not refused, and INT_MIN must come out as 1 as well.
TEST(BaseTokenizer, SetCurPosClampsToTheLine) {
  auto t = Pascal(U16(u"0123456789"));
  // The read makes the line current; without a current line there would be nothing to hold the
  // position against.
  t->ReadToken();
  t->SetCurPos(0);
  EXPECT_EQ(t->CurPos(), 1);
  t->SetCurPos(1000);
  EXPECT_EQ(t->CurPos(), 11);
  t->SetCurPos(INT_MIN);
  EXPECT_EQ(t->CurPos(), 1);
}

TEST(BaseTokenizer, SetLinePos) {
  auto t = Pascal(U16(u"one\ntwo\n\nfour four\nfive"));
  t->SetLinePos(3, 5, false);  // line 3 is blank: the next line, column 5
  EXPECT_EQ(t->LineNr(), 4);
  EXPECT_EQ(t->CurPos(), 5);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("four"));

  // Column 3 is inside "two". Reading starts there without looking back, so the token is the rest
  // of the word, "o".
  t->SetLinePos(2, 3, false);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("o"));

  // The line has nine characters, so column 10 is the position behind them.
  t->SetLinePos(4, 10, true);  // at the line's end: white space skipping goes on to line 5
  EXPECT_EQ(t->LineNr(), 5);
  EXPECT_EQ(t->CurPos(), 1);

  try {
    t->SetLinePos(9, 1, false);
    FAIL() << "no exception";
  } catch (const ENoMoreTokens& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Tokenizer: Unable to locate line 9"));
  }
  try {
    // Handlers are tried in order, so the one for ETokenError has to stand before the one for
    // EKvToolsException. A negative line number must raise the latter and not a token error, and
    // differs in this from a line beyond the end, which raises ENoMoreTokens.
    t->SetLinePos(-1, 1, false);
    FAIL() << "no exception";
  } catch (const ETokenError&) {
    FAIL() << "wrong class";
  } catch (const EKvToolsException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Illegal Line number"));
  }
  // Still usable after the errors.
  t->SetLinePos(1, 1, false);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("one"));
}

TEST(BaseTokenizer, SetLinePosZeroStartsOverWithoutTheOldLine) {
  auto t = Pascal(U16(u"first\nsecond stale"));
  t->ReadToken();
  t->ReadToken();  // "second", on line 2
  t->SetLinePos(0, 1, false);
  EXPECT_EQ(Tokens(*t), (QStringList{"Ident:first", "Ident:second", "Ident:stale"}));
}

// Stepping on from INT_MAX by one would overflow a signed int, so the request has to be turned
// down before such a step. Afterwards the tokenizer stands at the end of its text and reports
// tkNone.
TEST(BaseTokenizer, SetLinePosNearTheIntegerLimitFailsCleanly) {
  auto t = Pascal(U16(u"a"));
  EXPECT_THROW(t->SetLinePos(INT_MAX, INT_MAX, true), ENoMoreTokens);
  EXPECT_EQ(t->ReadToken(), tkNone);
}

TEST(BaseTokenizer, GlobalStrPositionCountsLineBreaks) {
  auto t = Pascal(U16(u"ab\ncde\n x y"));
  EXPECT_EQ(t->GlobalStrPosition(), 1);
  for (int i = 0; i < 3; ++i) t->ReadToken();  // ab, cde, x
  EXPECT_EQ(t->LineNr(), 3);
  EXPECT_EQ(t->CurPos(), 3);
  // The position counts from 1 in the text that AsString gives, where each line ends with CR LF
  // even though the source had LF alone. Column 3 plus "ab" with its break (4) plus "cde" with its
  // break (5) makes 12.
  EXPECT_EQ(t->GlobalStrPosition(), 3 + (2 + 2) + (3 + 2));
  // mid counts from 0, hence the minus one; offset 11 is the blank before y.
  EXPECT_EQ(t->AsString().mid(t->GlobalStrPosition() - 1, 2), QStringLiteral(" y"));
}

// --- reading helpers ------------------------------------------------------------------------

TEST(BaseTokenizer, ReadIdentPath) {
  // Reads names joined by dots, leaving out blanks around the dots, and stops with the first token
  // that is not part of the path as the current one. A dot without a name behind it fails, yet
  // what was read stays in the path: "A.;" gives false and "A.".
  struct TCase {
    const char16_t* Code;
    bool Result;
    const char* Path;
    const char* Current;
  } cases[] = {
      {u"A.B;", true, "A.B", ";"},
      {u"A.;", false, "A.", ";"},
      {u"Sys . Classes . TList x", true, "Sys.Classes.TList", "x"},
      {u";", false, "", ";"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Code).toStdString());
    auto t = Pascal(QString::fromUtf16(c.Code));
    // Filled beforehand to show that the call replaces the content, even when it finds no name at
    // all.
    QString path = QStringLiteral("junk");
    EXPECT_EQ(t->ReadIdentPath(path), c.Result);
    EXPECT_EQ(path, QString::fromLatin1(c.Path));
    EXPECT_EQ(t->Token(), QString::fromLatin1(c.Current));
  }
}

TEST(BaseTokenizer, IdentAndSymbolChecks) {
  auto t = Pascal(U16(u"BeGiN ; Größe"));
  t->ReadToken();
  EXPECT_TRUE(t->IsIdentToken(u"begin"));
  // The text matches but the kind does not: the current token is an identifier, so it is no symbol
  // of any spelling.
  EXPECT_FALSE(t->IsSymbolToken(u"BeGiN"));
  // ReadSymbol moves to the next token before it compares, whereas the Is... checks look at the
  // current one and can be repeated.
  EXPECT_TRUE(t->ReadSymbol(u";"));
  EXPECT_TRUE(t->IsSymbolToken(u";"));
  EXPECT_FALSE(t->IsIdentToken(u";"));
  t->ReadToken();
  EXPECT_TRUE(t->IsIdentToken(u"Größe"));
  EXPECT_TRUE(t->IsIdentToken(u"gRößE"));
  EXPECT_FALSE(t->IsIdentToken(u"GRÖßE"));  // only ASCII letters fold
  EXPECT_FALSE(t->IsIdentToken(u"GRÖSSE"));
}

// --- filter, previous token, end of text ---------------------------------------------------

TEST(BaseTokenizer, FilterSkipsKindsButNeverTheEndOrErrors) {
  auto t = Pascal(U16(u"a { c } b // d\n 'x"));
  // tkNone and tkError are put into the filter on purpose and must have no effect there. A loop
  // that skipped tkNone would never come back from the end of the text, and a skipped error would
  // go unnoticed.
  t->SetFilter(TTokens{tkComment, tkNone, tkError});
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("b"));
  EXPECT_EQ(t->PrevToken(), QStringLiteral("a"));  // the skipped comment is never the previous token
  EXPECT_EQ(t->PrevTokenKind(), tkIdent);
  EXPECT_EQ(t->ReadToken(), tkError);
  EXPECT_EQ(t->ReadToken(), tkNone);
}

TEST(BaseTokenizer, EmptyTextsAndEmptyLineEvents) {
  struct TCase {
    const char16_t* Code;
    // Lines of blanks or tabs count as empty too. "\n\nx\n\n" has the lines "", "", "x" and "", so
    // three events; the last break adds no fifth line.
    int EmptyLines;
  } cases[] = {{u"", 0}, {u"\n  \n\t\n", 3}, {u"\n\nx\n\n", 3}};
  for (const TCase& c : cases) {
    auto t = Pascal(QString::fromUtf16(c.Code));
    int events = 0;
    t->OnEmptyLine = [&](TObject* Sender) {
      EXPECT_EQ(Sender, t.get());
      ++events;
    };
    while (t->ReadToken() != tkNone) {
    }
    EXPECT_EQ(events, c.EmptyLines);
  }
  auto t = Pascal(U16(u"  \n"));
  // With this setting the end of the text raises an exception; without it ReadToken returns
  // tkNone, as the loop above relies on.
  t->SetUseENoMoreTokens(true);
  try {
    t->ReadToken();
    FAIL() << "no exception";
  } catch (const ENoMoreTokens& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Tokenizer: No more tokens"));
  }
}

// --- marking -------------------------------------------------------------------------------

TEST(BaseTokenizer, FormatEndMarkJoinsTrimmedLines) {
  auto t = Pascal(U16(u"a  b\n\n   c ;"));
  t->Mark();
  for (int i = 0; i < 3; ++i) t->ReadToken();
  // With true the current token, c, stays in the result. Each line is trimmed and the lines are
  // joined by one blank, the empty one leaving nothing behind; the two blanks inside "a  b" are
  // not touched.
  EXPECT_EQ(t->FormatEndMark(true), QStringLiteral("a  b c"));
  EXPECT_FALSE(t->Marking());
  // Ending a mark also clears it, so a second end without a new Mark is an error for both calls.
  EXPECT_THROW(t->EndMark(), EKvToolsException);
  EXPECT_THROW(t->FormatEndMark(false), EKvToolsException);
}

TEST(BaseTokenizer, MarkBufferHoldsTheSourceText) {
  auto t = Pascal(U16(u"x := { a\n b } 'y';"));  // comments in ignore mode
  t->Mark();
  while (t->ReadToken() != tkNone) {
  }
  // Mark was called before the first line was fetched. Fetching a line puts a CR LF in front of it
  // in the buffer, which explains the break at the start. The comment is there in full although
  // its token was only "{".
  EXPECT_EQ(t->EndMark(), QStringLiteral("\r\nx := { a\r\n b } 'y';"));
}

TEST(BaseTokenizer, FormatEndMarkCutsTheCurrentTokenWholly) {
  // The current token is a comment read in ignore mode: its token is "{", its source all
  // of "{ end }".
  auto t = Pascal(U16(u"p(a,\n  b) { end }"));
  t->Mark();
  while (t->ReadToken() != tkComment) {
  }
  EXPECT_EQ(t->FormatEndMark(false), QStringLiteral("p(a, b)"));

  auto u = Pascal(U16(u"x y"));
  u->Mark();
  u->ReadToken();
  u->ReadToken();
  // With false the current token y is cut, and trimming then takes away the blank that stood
  // before it.
  EXPECT_EQ(u->FormatEndMark(false), QStringLiteral("x"));

  // A token read before Mark is not in the buffer: nothing is cut.
  auto w = Pascal(U16(u"x y z"));
  w->ReadToken();
  w->Mark();
  EXPECT_EQ(w->FormatEndMark(false), QString());
}

// --- replacing -------------------------------------------------------------------------------

TEST(BaseTokenizer, ReplaceToken) {
  auto t = Pascal(U16(u"a := bb + c;\nnext"));
  t->ReadToken();
  t->ReadToken();
  // This token fills columns 6 and 7. Its replacement has six characters and so ends at column 11,
  // which puts the reading position at 12, and the next read goes on with the plus sign instead of
  // a piece of the new text.
  t->ReadToken();  // bb
  t->ReplaceToken(QStringLiteral("longer"));
  EXPECT_EQ(t->Token(), QStringLiteral("longer"));
  EXPECT_EQ(t->CurLine(), QStringLiteral("a := longer + c;"));
  EXPECT_EQ(t->CurPos(), 12);
  EXPECT_EQ(t->Lines()->Get(0), QStringLiteral("a := longer + c;"));
  EXPECT_EQ(Tokens(*t), (QStringList{"Symbol:+", "Ident:c", "Symbol:;", "Ident:next"}));
}

TEST(BaseTokenizer, ReplaceTokenOfACommentReadInIgnoreModeReplacesTheDelimiter) {
  auto t = Pascal(U16(u"  { x } y"));
  t->ReadToken();
  t->ReplaceToken(QStringLiteral("(*"));
  // The token was "{" alone, so the rest of the comment stays in the line. The reading position
  // stood behind the whole comment, at column 8, and has to move on by the one character gained;
  // otherwise the next read would find the leftover "}" instead of y.
  EXPECT_EQ(t->CurLine(), QStringLiteral("  (* x } y"));
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("y"));
}

TEST(BaseTokenizer, ReplaceTokenSpanningLinesIsRefused) {
  auto t = Pascal(U16(u"{ a\n b } c"));
  t->ReadToken();
  EXPECT_THROW(t->ReplaceToken(QStringLiteral("x")), EKvToolsException);
  EXPECT_EQ(t->Lines()->Text(), QStringLiteral("{ a\r\n b } c\r\n"));
  EXPECT_EQ(t->ReadToken(), tkIdent);
}

// --- the text ---------------------------------------------------------------------------

TEST(BaseTokenizer, LinesSplitAtEveryLineBreakKind) {
  auto t = Pascal(U16(u"a\r\nb\rc\nd\n"));
  EXPECT_EQ(t->Lines()->ToStringList(), (QStringList{"a", "b", "c", "d"}));
  // AsString writes CR LF behind each line, so it equals the loaded text only if that already used
  // CR LF throughout and ended with it.
  EXPECT_EQ(t->AsString(), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
  EXPECT_EQ(Tokens(*t), (QStringList{"Ident:a", "Ident:b", "Ident:c", "Ident:d"}));
}

TEST(BaseTokenizer, LinesOfLongerTextsSplitWhereverTheBreaksFall) {
  // The reference: CR LF, CR and LF each end a line; a final break adds no empty line.
  auto reference = [](const QString& Text) {
    QStringList lines;
    QString line;
    for (int i = 0; i < Text.size(); ++i) {
      const QChar c = Text[i];
      if (c == u'\r' || c == u'\n') {
        lines << line;
        line.clear();
        // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
        // an empty line.
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
      } else {
        line += c;
      }
    }
    // Text behind the last break is a line only if there is some: "a\n" ends up as one line, not
    // two.
    if (!line.isEmpty()) lines << line;
    return lines;
  };
  // Vertical tab (0x0b) and form feed (0x0c) are in here because they must not split a line. CR
  // and LF appear twice each, which makes breaks and pairs of them frequent.
  const char16_t alphabet[] = u"ab\t\x0b\x0c\r\n \x00e9\x0d\x0a";
  QRandomGenerator rng(7);
  for (int round = 0; round < 300; ++round) {
    QString text;
    const int len = static_cast<int>(rng.bounded(120));
    // The array also holds the literal's closing zero; the minus one keeps it from being drawn.
    for (int i = 0; i < len; ++i) text += QChar(alphabet[rng.bounded(int(std::size(alphabet) - 1))]);
    auto t = Pascal(text);
    EXPECT_EQ(t->Lines()->ToStringList(), reference(text)) << round;
  }
}

TEST(BaseTokenizer, CreateFromLinesCopiesThemAsTheyAre) {
  TStringList lines;
  lines.Add(QStringLiteral("a b"));
  lines.Add(QStringLiteral("c\nd"));  // one line holding a line feed stays one line
  auto t = TPascalTokenizer::Create(&lines);
  // Emptying the source list shows that the tokenizer took copies and does not depend on the
  // caller's list.
  lines.Clear();
  EXPECT_EQ(t->Lines()->Count(), 2);
  EXPECT_EQ(t->Lines()->Get(1), QStringLiteral("c\nd"));
  // The line feed inside the second line is a control character to the reader and so plain white
  // space: c and d come out as two tokens, and the line number ends at 2.
  EXPECT_EQ(Tokens(*t), (QStringList{"Ident:a", "Ident:b", "Ident:c", "Ident:d"}));
  EXPECT_EQ(t->LineNr(), 2);

  // The cast selects the overload that takes a list. A null list loads as an empty text.
  t->LoadCode(static_cast<const TStrings*>(nullptr));
  EXPECT_EQ(t->Lines()->Count(), 0);
  EXPECT_EQ(t->ReadToken(), tkNone);
}

TEST(BaseTokenizer, ClearKeepsThePreviousTokenAndTheSettings) {
  auto t = Pascal(U16(u"one two"));
  t->SetCommentMode(cmCopy);
  t->ReadToken();
  t->ReadToken();
  t->LoadCode(QStringLiteral("three"));
  EXPECT_EQ(t->TokenKind(), tkNone);
  EXPECT_EQ(t->Token(), QString());
  // Loading clears the current token but leaves the previous one. The next read then moves the
  // cleared token into its place, which is why PrevToken is empty afterwards and not "two".
  EXPECT_EQ(t->PrevToken(), QStringLiteral("one"));
  EXPECT_EQ(t->CommentMode(), cmCopy);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->PrevToken(), QString());
  EXPECT_EQ(t->Token(), QStringLiteral("three"));
}

// The views point into text that the list may drop at any time, so the tokenizer has to keep the
// current line and the previous token's text alive by itself. The current line stays as it was
// when fetched; a later line is taken from the list when reading reaches it.
TEST(BaseTokenizer, TokensOutliveChangesOfTheirLines) {
  auto t = Pascal(U16(u"alpha beta\ngamma"));
  t->ReadToken();
  t->ReadToken();  // beta
  t->Lines()->Put(0, QStringLiteral("changed"));
  t->Lines()->Put(1, QStringLiteral("also changed"));
  EXPECT_EQ(t->TokenView(), u"beta");
  EXPECT_EQ(t->PrevTokenView(), u"alpha");
  EXPECT_EQ(t->CurLineView(), u"alpha beta");
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("also"));  // the next line is read as it is now
  EXPECT_EQ(t->PrevTokenView(), u"beta");
  // The current line is still "also changed", so one more identifier can be read before the
  // emptied list ends the text.
  t->Lines()->Clear();
  EXPECT_EQ(t->TokenView(), u"also");
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->ReadToken(), tkNone);
}

// The line given here belongs to no list. Leading blanks are passed over at once, which puts the
// position on column 4.
TEST(BaseTokenizer, SetCurLineReadsTheGivenText) {
  auto t = Pascal(QString());
  t->SetCurLine(QStringLiteral("   x y"));
  EXPECT_EQ(t->CurPos(), 4);
  EXPECT_EQ(t->ReadToken(), tkIdent);
  t->ReplaceToken(QStringLiteral("zz"));  // a line of no list: only the current line changes
  EXPECT_EQ(t->CurLine(), QStringLiteral("   zz y"));
  EXPECT_EQ(t->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("y"));
  // The line is now "   zz y" with seven characters, and its end is the position behind the last
  // one.
  EXPECT_EQ(t->FindLineEnd(1), 8);
}

TEST(BaseTokenizer, CommentData) {
  auto t = Pascal(U16(u"  { a }\nx (* b *) // c"), [](TPascalTokenizer& T) { T.SetExtractCommentData(true); });
  // LineComment depends on where the comment stands, not on its kind: the brace comment on a line
  // of its own has it set, the slash comment behind other code does not.
  struct TExpect {
    TCommentKind Kind;
    bool LineComment;
    int Line, Pos;
  } expected[] = {{ckBrace, true, 1, 3}, {ckParenthesis, false, 2, 3}, {ckSlash, false, 2, 11}};
  int i = 0;
  while (t->ReadToken() != tkNone) {
    if (t->TokenKind() != tkComment) continue;
    // Guards the array access below: a fourth comment would otherwise read past the expected
    // entries.
    ASSERT_LT(i, 3);
    const TCommentData& d = t->CommentData();
    EXPECT_EQ(d.CommentKind, expected[i].Kind);
    EXPECT_EQ(d.LineComment, expected[i].LineComment);
    EXPECT_EQ(d.StartLine, expected[i].Line);
    EXPECT_EQ(d.StartPos, expected[i].Pos);
    ++i;
  }
  // Without this check the test would also pass if comments were missing.
  EXPECT_EQ(i, 3);
}

// --- construction ------------------------------------------------------------------------

TEST(Tokenizers, ConstructionRunsTheMostDerivedInitialize) {
  // The white space tokenizer turns on number extraction, error tokens and comment copying for
  // itself, while the Pascal one starts with all three off. The differing values show that the
  // derived class's own setup took effect during creation.
  auto ws = TWhiteSpaceTokenizer::Create(QStringLiteral("x"));
  EXPECT_TRUE(ws->ExtractNumbers());
  EXPECT_TRUE(ws->UseErrorToken());
  EXPECT_EQ(ws->CommentMode(), cmCopy);

  auto p = TPascalTokenizer::Create(QStringLiteral("x"));
  EXPECT_FALSE(p->ExtractNumbers());
  EXPECT_FALSE(p->UseErrorToken());
  EXPECT_EQ(p->CommentMode(), cmIgnore);
  EXPECT_FALSE(p->UseIdentEscape());

  // Declared outside the inner scope so that both tokenizers outlive the changed default. They
  // keep the escape setting they were created with, while the one created after the scope starts
  // without it.
  std::unique_ptr<TPascalTokenizer> escaping, escapingWs;
  {
    TIdentEscapeDefault on(true);
    escaping = TPascalTokenizer::Create(QStringLiteral("&end"));
    escapingWs = TWhiteSpaceTokenizer::Create(QStringLiteral("&end"));
  }
  EXPECT_TRUE(escaping->UseIdentEscape());
  EXPECT_TRUE(escapingWs->UseIdentEscape());
  EXPECT_EQ(Tokens(*escaping), (QStringList{"Ident:&end"}));
  EXPECT_FALSE(TPascalTokenizer::Create(QString())->UseIdentEscape());
}

// A Pascal tokenizer with rules of its own: every identifier comes out in upper case.
class TUpperPascalTokenizer : public TPascalTokenizer {
public:
  static std::unique_ptr<TUpperPascalTokenizer> Create(const QString& Code) {
    return CreateTokenizer(std::unique_ptr<TUpperPascalTokenizer>(new TUpperPascalTokenizer()), Code);
  }

protected:
  void InternalReadToken() override {
    TPascalTokenizer::InternalReadToken();
    // Runs after the inherited rules have settled the token, so just its text is exchanged and the
    // other kinds pass through unchanged. The $1F of the test is an identifier as well, because
    // numbers are not extracted.
    if (TokenKind() == tkIdent) SetTokenString(Token().toUpper(), tkIdent);
  }
};

// A subclass of the Pascal rules: the same rules read through the inherited reading loop.
class TPlainPascalSubclass : public TPascalTokenizer {
public:
  static std::unique_ptr<TPlainPascalSubclass> Create(const QString& Code) {
    return CreateTokenizer(std::unique_ptr<TPlainPascalSubclass>(new TPlainPascalSubclass()), Code);
  }
};

TEST(Tokenizers, SubclassesAreReadWithTheirOwnRules) {
  const QString code = QStringLiteral("if a1 <> 'x' then {c} b := $1F;");
  // Error tokens stay off for this one, so the code must hold no invalid token; one would end the
  // test with an exception.
  auto upper = TUpperPascalTokenizer::Create(code);
  EXPECT_EQ(Tokens(*upper), (QStringList{"Ident:IF", "Ident:A1", "Symbol:<>", "String:'x'", "Ident:THEN",
                                         "Comment:{", "Ident:B", "Symbol::=", "Ident:$1F", "Symbol:;"}));
  auto plain = TPlainPascalSubclass::Create(code);
  EXPECT_EQ(Tokens(*plain), Tokens(*Pascal(code)));
}

TEST(BaseTokenizer, SubclassServices) {
  auto t = TBinaryTokenizer::Create(QStringLiteral("0110 1x \u0131"));
  EXPECT_EQ(t->InitializeCalls, 1);
  t->SetUseErrorToken(true);
  // ReadDigits always takes the first character, then only the digits given; a character
  // above 255 ends the run.
  EXPECT_EQ(Tokens(*t), (QStringList{"Number:0110", "Number:1", "Number:x", "Number:\u0131"}));
  t->SetCurLine(QStringLiteral("1"));
  // Position 2 is behind the line's one character. ReadDigits takes its first character without
  // looking at it, so InternalReadToken must not be run where none is left.
  t->SetCurPos(2);
  EXPECT_EQ(t->ReadToken(), tkNone);  // at the end of the line nothing is read
}

TEST(BaseTokenizer, LoadCodeOfItsOwnLinesKeepsThem) {
  auto t = Pascal(U16(u"a b"));
  t->ReadToken();
  // Source and target are the same list here. Clearing the target before copying would lose the
  // text, so this case needs care in LoadCode.
  t->LoadCode(t->Lines());
  EXPECT_EQ(Tokens(*t), (QStringList{"Ident:a", "Ident:b"}));
}

TEST(Tokenizers, TokenKindNames) {
  // Tokens() relies on these names starting with two letters of prefix.
  EXPECT_EQ(ToString(tkNone), QStringLiteral("tkNone"));
  EXPECT_EQ(ToString(tkIdent), QStringLiteral("tkIdent"));
  EXPECT_EQ(ToString(tkKvTag), QStringLiteral("tkKvTag"));
  EXPECT_EQ(ToString(tkError), QStringLiteral("tkError"));
}

// --- white space tokenizer ---------------------------------------------------------------

TEST(WhiteSpaceTokenizer, CompressWhiteSpace) {
  // A blank is kept where two tokens would otherwise run together, such as a keyword and a name,
  // or neighbouring string parts, which would merge into one string. Blanks inside strings and
  // comments are content and stay. An invalid token ends the output: in the unterminated row the
  // open string and the "rest" on the next line are both missing.
  struct TCase {
    const char16_t* Code;
    const char16_t* Compressed;
  } cases[] = {
      {u"procedure  Foo( A :Integer );", u"procedure Foo(A:Integer);"},
      {u"x := 1 + $F", u"x:=1+$F"},
      {u"'a' 'b' #13", u"'a' 'b' #13"},
      {u"a { keep  this } b", u"a{ keep  this }b"},
      {u"s := 'x' ; 'unterminated\nrest", u"s:='x';"},
      {u"NoWhiteSpace", u"NoWhiteSpace"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TWhiteSpaceTokenizer::CompressWhiteSpace(QString::fromUtf16(c.Code)), QString::fromUtf16(c.Compressed));
  }
}

// Compressing may not change how the code reads, so the original and the result are read by the
// same kind of tokenizer and compared token by token. For "x := 1 .5" dropping the blank would
// turn two tokens into the number 1.5.
TEST(WhiteSpaceTokenizer, CompressedCodeReadsAsTheSameTokens) {
  const char16_t* cases[] = {
      u"a // comment\nb := c",   // a line comment must not swallow what follows
      u"x := ( * y)",            // ( * is not a comment
      u"a / // c\nb",            // / and // stay apart
      u"x : = y ; a < = b ; c > = d ; e < > f",
      u"a . . b",
      u"x := 1 .5",              // not the number 1.5
      u"x := 1E -3",             // not the number 1E-3
      u"& begin",                // not the escaped identifier &begin
      u"s := #13 10 ; t := #$D A",
      u"a < >= b",
      u"f(a) (* c *) g",
      u"x{c}y (*c*) z",
  };
  // Needed for the "& begin" row: joined to "&begin" it would become a single token only while
  // identifier escapes are on.
  TIdentEscapeDefault on(true);
  for (const char16_t* code : cases) {
    const QString original = QString::fromUtf16(code);
    SCOPED_TRACE(original.toStdString());
    const QString compressed = TWhiteSpaceTokenizer::CompressWhiteSpace(original);
    auto a = TWhiteSpaceTokenizer::Create(original);
    auto b = TWhiteSpaceTokenizer::Create(compressed);
    EXPECT_EQ(Tokens(*a), Tokens(*b)) << compressed.toStdString();
    EXPECT_LE(compressed.size(), original.size() + 1);
  }
}

TEST(WhiteSpaceTokenizer, ContainsWhiteSpace) {
  EXPECT_FALSE(TWhiteSpaceTokenizer::ContainsWhiteSpace(u"a:=b"));
  EXPECT_TRUE(TWhiteSpaceTokenizer::ContainsWhiteSpace(u"a b"));
  // The no-break space counts as white space here, unlike in WithoutBlanks above, whose limit is
  // 32.
  EXPECT_TRUE(TWhiteSpaceTokenizer::ContainsWhiteSpace(u"a\u00A0b"));
  EXPECT_TRUE(TWhiteSpaceTokenizer::ContainsWhiteSpace(u"a\nb"));
}

// Compares token by token, so blanks between tokens do not matter but "a b" and "ab" differ, being
// two tokens and one. Case is ignored even inside strings and comments, whereas blanks inside a
// comment count. The shorter text is tried on either side, because a comparison that stops at the
// first end would call "a" and "a b" equal. An invalid token at the same place in both texts does
// not make them unequal.
TEST(WhiteSpaceTokenizer, IsEqual) {
  struct TCase {
    const char16_t* A;
    const char16_t* B;
    bool Equal;
  } cases[] = {
      {u"Foo( A :Integer )", u"foo(a: integer)", true},
      {u"'Abc' { X }", u"'aBC'{ x }", true},
      {u"{ X }", u"{X}", false},
      {u"a b", u"ab", false},
      {u"a", u"a b", false},
      {u"a b", u"a", false},
      {u"", u"  ", true},
      {u"Größe", u"GRÖSSE", false},
      {u"x 'a", u"x 'a", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.A).toStdString() + " / " + QString::fromUtf16(c.B).toStdString());
    EXPECT_EQ(TWhiteSpaceTokenizer::IsEqual(QString::fromUtf16(c.A), QString::fromUtf16(c.B)), c.Equal);
  }
}

// --- plain text tokenizer ----------------------------------------------------------------

TEST(PlainTextTokenizer, Rules) {
  // Here a word may start with a digit, and quotes, braces and slashes are ordinary symbols. With
  // numbers extracted, a dot belongs to the number only once and needs a digit behind it: "1.5.3"
  // splits into 1.5 and .3, and "1." is an error token that includes its dot.
  struct TCase {
    const char* Name;
    bool Numbers;
    const char16_t* Code;
    QStringList Expected;
  } cases[] = {
      {"words may begin with digits", false, u"1st word_2 'q' {c}", {"Ident:1st", "Ident:word_2", "Symbol:'", "Ident:q", "Symbol:'", "Symbol:{", "Ident:c", "Symbol:}"}},
      {"no two-character symbols", false, u"a:=b//c", {"Ident:a", "Symbol::", "Symbol:=", "Ident:b", "Symbol:/", "Symbol:/", "Ident:c"}},
      {"numbers", true, u"12 3.25 .5 x", {"Number:12", "Number:3.25", "Number:.5", "Ident:x"}},
      {"a dot without digits", true, u"1. . .x", {"Error:1.", "Symbol:.", "Symbol:.", "Ident:x"}},
      {"a second dot ends the number", true, u"1.5.3 .5.3", {"Number:1.5", "Number:.3", "Number:.5", "Number:.3"}},
      {"letters of any script", false, u"Ärger ٣x", {"Ident:Ärger", "Ident:٣x"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto t = TPlainTextTokenizer::Create(QString::fromUtf16(c.Code));
    t->SetUseErrorToken(true);
    t->SetExtractNumbers(c.Numbers);
    EXPECT_EQ(Tokens(*t), c.Expected);
  }
  auto t = TPlainTextTokenizer::Create(QStringLiteral("7 0.5"));
  t->SetExtractNumbers(true);
  t->ReadToken();
  EXPECT_EQ(t->NumberKind(), nkInteger);
  EXPECT_EQ(t->NumberBase(), nbInteger);
  t->ReadToken();
  EXPECT_EQ(t->NumberKind(), nkReal);
  EXPECT_EQ(t->NumberBase(), nbDouble);
}

namespace {

// The words the plain-text tokenizer yields with numbers extracted, and those of ScanWords.
QStringList TokenizerWords(const QString& Text) {
  // Serves as the reference for ScanWords. Error tokens must be on, since a text like "1." would
  // otherwise raise an exception; as an error token it is neither identifier nor number and drops
  // out of the list.
  auto t = TPlainTextTokenizer::Create(Text);
  t->SetExtractNumbers(true);
  t->SetUseErrorToken(true);
  QStringList result;
  for (TTokenKind k = t->ReadToken(); k != tkNone; k = t->ReadToken())
    if (k == tkIdent || k == tkNumber) result << t->TokenView().toString();
  return result;
}

QStringList ScannedWords(const QString& Text) {
  std::vector<TTextSpan> spans{{7, 7}};  // a stale entry: dropped by the call
  TPlainTextTokenizer::ScanWords(Text, spans);
  QStringList result;
  // A span is a start counted from 0 and a length, both in UTF-16 units, as mid expects them.
  for (const TTextSpan& span : spans) result << Text.mid(span.Start, span.Length);
  return result;
}

// A readable form of a text that failed: its code units in hex.
QString Units(const QString& Text) {
  QStringList units;
  for (const QChar c : Text) units << QString::number(c.unicode(), 16);
  return units.join(u' ');
}

}  // namespace

// Scanner and tokenizer are held to the same written list, so the table also pins down the
// reference that the two tests after it compare with. There is no exponent here: "1.5e3" is the
// number 1.5 and the word e3. In "1.\n5" the dot finds no digit on its own line, so the 1 is
// dropped with it.
TEST(PlainTextTokenizer, ScanWordsCases) {
  struct TCase {
    const char* Name;
    const char16_t* Code;
    QStringList Expected;
  } cases[] = {
      {"empty", u"", {}},
      {"symbols only", u"+-*/ ;\t.", {}},
      {"words, numbers and symbols", u"a:=b1+_c 12 3.25 .5", {"a", "b1", "_c", "12", "3.25", ".5"}},
      {"a dot without a digit after it", u"1. .x 7.", {"x"}},
      {"a second dot starts a new number", u"1.5.3 .5.3", {"1.5", ".3", ".5", ".3"}},
      {"a number runs into a word", u"12ab 1.5e3", {"12", "ab", "1.5", "e3"}},
      {"line breaks of every kind end words", u"a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "e"}},
      {"a number's dot at the end of a line", u"1.\n5 1\n.5", {"5", "1", ".5"}},
      {"letters and digits of any script", u"Ärger ٣x ß٣", {"Ärger", "٣x", "ß٣"}},
      {"surrogate pairs are no letters", u"a\U0001D538b \U0001F600", {"a", "b"}},
      {"long words end at the characters next to the letter and digit ranges",
       u"abcdefghijklmnopq/rstuvwxyz_0123456789:ABCDEFGH@IJKLMNOP[QRSTUVWXYZ`abcdefgh{x",
       {"abcdefghijklmnopq", "rstuvwxyz_0123456789", "ABCDEFGH", "IJKLMNOP", "QRSTUVWXYZ", "abcdefgh", "x"}},
      {"letters and digits beyond ASCII inside long words",
       u"abcdefg\u00C4hijklmnop\uFF13qrstuvwxyz abcdefgh\u2022ijkl",
       {"abcdefg\u00C4hijklmnop\uFF13qrstuvwxyz", "abcdefgh", "ijkl"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString code = QString::fromUtf16(c.Code);
    EXPECT_EQ(ScannedWords(code), c.Expected);
    EXPECT_EQ(TokenizerWords(code), c.Expected);
  }
}

TEST(PlainTextTokenizer, ScanWordsEqualsTheTokenizerOnRandomTexts) {
  // Pieces that meet each rule at its edges: every ASCII character, line breaks of each kind,
  // number shapes, letters, digits, marks and blanks of other scripts, surrogate pairs (letters
  // among them, which are still no word characters here) and lone surrogates.
  QStringList pieces;
  for (char16_t c = 0; c < 128; ++c) pieces << QString(QChar(c));
  pieces << QStringLiteral("\r\n") << QStringLiteral("\n\r") << QStringLiteral("1.") << QStringLiteral(".5")
         << QStringLiteral("1.5") << QStringLiteral("..") << QStringLiteral("_1") << QStringLiteral("x9")
         << QStringLiteral("Ident") << QStringLiteral("0123456789");
  for (const char16_t* other :
       {u"\u00C4", u"\u00DF", u"\u00E9", u"\u03A9", u"\u0416", u"\u4E2D", u"\u0663", u"\uFF13", u"\u00B2", u"\u0301",
        u"\u00A0", u"\u2028", u"\u2029", u"\u0085", u"\uFEFF", u"\u00AB", u"\u2022", u"\u0130", u"\u1E9E", u"\uFFFD",
        u"\U0001D538", u"\U0001F600", u"\U00010400", u"\U0001D7D9"})
    pieces << QString::fromUtf16(other);
  // The two halves of a surrogate pair as separate pieces. They usually stand alone, but drawn one
  // after the other they form a valid pair.
  pieces << QString(QChar(0xD835)) << QString(QChar(0xDC00));
  QRandomGenerator random(20261217);
  for (int round = 0; round < 3000; ++round) {
    QString text;
    // The upper bound is excluded, so a text has 1 to 59 pieces.
    const int count = random.bounded(1, 60);
    for (int i = 0; i < count; ++i) {
      // Letters and digits come often, so that words of several characters form.
      const int kind = random.bounded(4);
      if (kind == 0)
        text += QChar(char16_t(u'a' + random.bounded(26)));
      else if (kind == 1)
        text += QChar(char16_t(u'0' + random.bounded(10)));
      else
        text += pieces[random.bounded(pieces.size())];
    }
    const QStringList expected = TokenizerWords(text);
    const QStringList actual = ScannedWords(text);
    // Stops at the first difference and prints the code units, since many of these texts hold
    // characters that cannot be read on a screen.
    ASSERT_EQ(actual, expected) << "text units: " << Units(text).toStdString();
  }
}

TEST(PlainTextTokenizer, ScanWordsEqualsTheTokenizerOnTheTestFiles) {
  QDirIterator it(kyx::test::TestDataDir(), QDir::Files, QDirIterator::Subdirectories);
  int files = 0;
  while (it.hasNext()) {
    const QString name = it.next();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = DecodeTextFileBytes(file.readAll());
    EXPECT_EQ(ScannedWords(text), TokenizerWords(text)) << name.toStdString();
    ++files;
  }
  // A wrong or empty directory would give no comparisons and pass unnoticed; this makes it fail.
  EXPECT_GT(files, 50);
}

// --- snapshots ------------------------------------------------------------------------------

TEST(TokenizerState, RestoresTheReadingPosition) {
  auto t = Pascal(U16(u"a b\n{ c\n d } e f"), [](TPascalTokenizer& T) { T.SetCommentMode(cmCopy); });
  t->ReadToken();
  t->ReadToken();  // b
  t->SetInAsmBlock(true);
  t->Mark();
  // Create takes the snapshot, and Save writes it into the tokenizer it is given, so Save is the
  // restoring direction. The snapshot covers the text, the position, the current and previous
  // token, the running mark and the asm flag.
  const TTokenizerState state = TTokenizerState::Create(*t);
  const QStringList rest = Tokens(*t);
  EXPECT_EQ(rest, (QStringList{"Comment:{ c\r\n d }", "Ident:e", "Ident:f"}));

  // Changes the text, the position and the flag, so that the checks below can only hold if Save
  // puts them back.
  t->LoadCode(QStringLiteral("other text"));
  t->SetInAsmBlock(false);
  state.Save(*t);
  EXPECT_TRUE(t->InAsmBlock());
  EXPECT_EQ(t->Token(), QStringLiteral("b"));
  EXPECT_EQ(t->PrevToken(), QStringLiteral("a"));
  EXPECT_EQ(t->TokenStartPos(), 3);
  EXPECT_TRUE(t->Marking());
  EXPECT_EQ(Tokens(*t), rest);
  // The rest has been read twice by now but appears once, because the mark buffer went back to its
  // state at the snapshot too.
  EXPECT_EQ(t->FormatEndMark(true), QStringLiteral("{ c d } e f"));

  // Into another tokenizer, after the source is gone.
  const TTokenizerState copy = state;
  // The snapshot has to own its text: the tokenizer it was taken from no longer exists when it is
  // written into another one.
  t.reset();
  auto other = Pascal(QString());
  copy.Save(*other);
  EXPECT_EQ(other->LineNr(), 1);
  EXPECT_EQ(other->CurLine(), QStringLiteral("a b"));
  EXPECT_EQ(other->ReadToken(), tkComment);
  EXPECT_EQ(other->Token(), QStringLiteral("{"));  // the comment mode is no part of the state
}

// --- comments ------------------------------------------------------------------------------

TEST(Tokenizers, StripPascalComment) {
  // The result alone does not tell whether the text was changed. A lone "{" and "(*)" give false,
  // yet their opener is already removed, so a caller who needs the original has to keep a copy. A
  // missing closer is tolerated when some text follows the opener: "{ open" gives true and "
  // open".
  struct TCase {
    const char16_t* Comment;
    bool Result;
    const char16_t* Text;
  } cases[] = {
      {u"{ x }", true, u" x "},
      {u"  {}  ", true, u""},
      {u"{", false, u""},
      {u"{ open", true, u" open"},
      {u"(*)", false, u")"},
      {u"(**)", true, u""},
      {u"(* a *)", true, u" a "},
      {u"// note", true, u" note"},
      {u"plain", false, u"plain"},
      {u"  ", false, u""},
  };
  for (const TCase& c : cases) {
    QString s = QString::fromUtf16(c.Comment);
    SCOPED_TRACE(s.toStdString());
    EXPECT_EQ(StripPascalComment(s), c.Result);
    EXPECT_EQ(s, QString::fromUtf16(c.Text));
  }
}

// --- the default context -------------------------------------------------------------------

TEST(DefaultTokenizerContext, ForwardsToItsTokenizer) {
  // The context gets a bare pointer while the unique_ptr keeps ownership. Declared first, the
  // tokenizer is destroyed last and so outlives both pointers to the context.
  auto t = Pascal(U16(u"a {c} b"));
  auto context = std::make_shared<TDefaultTokenizerContext>(t.get());
  std::shared_ptr<ITokenizerContext> intf = context;
  intf->SetTokenFilter(TTokens{tkComment});
  EXPECT_EQ(t->Filter(), TTokens{tkComment});
  EXPECT_EQ(intf->TokenFilter(), TTokens{tkComment});
  EXPECT_EQ(intf->ReadToken(), tkIdent);
  EXPECT_EQ(intf->ReadToken(), tkIdent);
  EXPECT_EQ(t->Token(), QStringLiteral("b"));
  EXPECT_FALSE(intf->IsReservedWord());
  // Without a specialised context parameters come back uncompressed, and an include is not
  // resolved; the code argument is emptied even then, so old content cannot be taken for the
  // included text.
  EXPECT_EQ(intf->CompressParams(QStringLiteral("a : b")), QStringLiteral("a : b"));
  QString file = QStringLiteral("x.inc");
  QString code = QStringLiteral("junk");
  EXPECT_FALSE(intf->ResolveInclude(file, code));
  EXPECT_TRUE(code.isEmpty());
  EXPECT_THROW(intf->BadFormat(), EAbort);
}

// --- any input ---------------------------------------------------------------------------

TEST(PascalTokenizer, AnyInputEndsWithConsistentPositions) {
  // Texts made of the characters that start or end tokens, plus non-ASCII and surrogates.
  const char16_t alphabet[] = u"{}()*$#'\"/&:=<>.;,01eE+-_aZ \t\r\n\x00e9\xd83d\xde00\x00a0";
  QRandomGenerator rng(20240611);
  for (int round = 0; round < 400; ++round) {
    QString text;
    const int len = static_cast<int>(rng.bounded(80));
    for (int i = 0; i < len; ++i) text += QChar(alphabet[rng.bounded(int(std::size(alphabet) - 1))]);
    for (TCommentMode mode : {cmIgnore, cmCopy, cmSignature}) {
      auto t = Pascal(text, [&](TPascalTokenizer& T) {
        T.SetCommentMode(mode);
        T.SetExtractNumbers(true);
        // The two remainders vary independently, so within six rounds both flags meet in all four
        // combinations.
        T.SetUseIdentEscape(round % 2 == 0);
        T.SetInAsmBlock(round % 3 == 0);
      });
      t->Mark();
      int tokens = 0;
      while (t->ReadToken() != tkNone) {
        // A token uses up at least one character, so there can be no more tokens than characters.
        // A reader that stands still fails here instead of looping for ever.
        ASSERT_LE(++tokens, len) << "no progress";
        EXPECT_FALSE(t->TokenView().isEmpty());
        EXPECT_GE(t->TokenStartLine(), 1);
        EXPECT_LE(t->TokenStartLine(), t->LineNr());
        EXPECT_GE(t->TokenStartPos(), 1);
        // Columns can be compared only on the same line: a comment that began further right on an
        // earlier line may rightly have a start column beyond the current position.
        if (t->TokenStartLine() == t->LineNr()) {
          EXPECT_LE(t->TokenStartPos(), t->CurPos());
        }
      }
      // Everything read went through the mark buffer; only white space is left out.
      EXPECT_EQ(WithoutBlanks(t->EndMark()), WithoutBlanks(text)) << text.toStdString();
    }
  }
}
