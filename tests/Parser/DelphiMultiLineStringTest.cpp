// Multi-line string literals: the Pascal tokenizer reads them as one string token when the
// switch is on, and the Delphi grammar switches it on in the newest language mode, so that
// valid code with such literals parses without errors.
#include "Engine/Tokenizers.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kyx;

namespace {

// "kind:text" for every token up to the end.
QStringList Tokens(const QString& Code, bool MultiLine) {
  auto t = TPascalTokenizer::Create(Code);
  t->SetUseErrorToken(true);
  t->SetMultiLineStrings(MultiLine);
  QStringList result;
  for (int guard = 0; guard < 1000; ++guard) {
    const TTokenKind k = t->ReadToken();
    if (k == tkNone) break;
    result << ToString(k).mid(2) + QLatin1Char(':') + t->Token();
  }
  return result;
}

struct TMultiLineCase {
  const char* Name;
  QString Code;
  QStringList Expected;
};

TEST(DelphiMultiLineStringTest, TokenizerReadsMultiLineLiteralsAsOneToken) {
  const TMultiLineCase cases[] = {
      {"three quotes",
       QStringLiteral("S := '''\n  first\n  second\n  ''';"),
       {"Ident:S", "Symbol::=", "String:'''\r\n  first\r\n  second\r\n  '''", "Symbol:;"}},
      {"five quotes keep a run of three inside",
       QStringLiteral("'''''\nx '''\n'''''\nA"),
       {"String:'''''\r\nx '''\r\n'''''", "Ident:A"}},
      {"closing run after text ends the string as an error",
       QStringLiteral("'''\nabc ''' C\n'''\nB"),
       // The lone run on the third line opens another string, which the text never closes.
       {"Error:'''\r\nabc '''", "Ident:C", "Error:'''\r\nB"}},
      {"other runs of quotes are part of the text",
       QStringLiteral("'''\nit''s '''' x\n  '''\nB"),
       {"String:'''\r\nit''s '''' x\r\n  '''", "Ident:B"}},
      {"empty lines inside keep their line breaks",
       QStringLiteral("'''\na\n\nb\n''' C"),
       {"String:'''\r\na\r\n\r\nb\r\n'''", "Ident:C"}},
      {"an even run is an ordinary string",
       QStringLiteral("X('''''') Y"),
       {"Ident:X", "Symbol:(", "String:''''''", "Symbol:)", "Ident:Y"}},
      {"three quotes with text behind are an ordinary string",
       QStringLiteral("'''a''' Z"),
       {"String:'''a'''", "Ident:Z"}},
  };
  for (const TMultiLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Tokens(c.Code, true).join(u'|').toStdString(), c.Expected.join(u'|').toStdString());
  }
}

TEST(DelphiMultiLineStringTest, UnterminatedLiteralEndsTheTextAsAnErrorToken) {
  const QStringList tokens = Tokens(QStringLiteral("A '''\nnever closed\n''''\n"), true);
  ASSERT_EQ(tokens.size(), 2);
  EXPECT_EQ(tokens[0], QStringLiteral("Ident:A"));
  EXPECT_TRUE(tokens[1].startsWith(QStringLiteral("Error:'''")));
}

TEST(DelphiMultiLineStringTest, SwitchedOffKeepsTheClassicRules) {
  // An odd run of quotes that ends the line is an unterminated classic string.
  const QStringList tokens = Tokens(QStringLiteral("'''\nA\n'''"), false);
  ASSERT_EQ(tokens.size(), 3);
  EXPECT_EQ(tokens[0], QStringLiteral("Error:'''"));
  EXPECT_EQ(tokens[1], QStringLiteral("Ident:A"));
  EXPECT_EQ(tokens[2], QStringLiteral("Error:'''"));
}

TEST(DelphiMultiLineStringTest, MarkedTextHoldsTheWholeLiteral) {
  auto t = TPascalTokenizer::Create(QStringLiteral("X = '''\n  a\n  ''';"));
  t->SetMultiLineStrings(true);
  ASSERT_EQ(t->ReadToken(), tkIdent);
  ASSERT_EQ(t->ReadToken(), tkSymbol);
  t->Mark();
  ASSERT_EQ(t->ReadToken(), tkString);
  ASSERT_EQ(t->ReadToken(), tkSymbol);
  EXPECT_EQ(t->FormatEndMark(false), QStringLiteral("''' a '''"));
}

}  // namespace
