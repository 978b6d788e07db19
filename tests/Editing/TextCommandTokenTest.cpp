// The token at a position and the order of sorted lines, on their own.

#include "EditingTestSupport.h"

#include "Editing/ModuleEditors.TextCommands.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

TEST(ExtractLanguageTokenAtPos, PascalTokensIncludeSymbolsCommentsAndNumbers) {
  const QString line = QStringLiteral("  Foo := Bar + 12; { note }");
  const struct {
    int Pos;
    const char* Token;
    int Start;
  } cases[] = {
      {3, "Foo", 3},         // on the first character
      {5, "Foo", 3},         // on the last character
      {6, "Foo", 3},         // just after it, in the gap before ":=": the token before
      {7, ":=", 7},          // on the symbol
      {14, "+", 14},         // on a one-character symbol
      {16, "12", 16},        // numbers are tokens
      {18, ";", 18},         // directly after a number: the symbol that follows
      {21, "{ note }", 20},  // a comment is one token
      {1, "Foo", 3},         // in front of the first token: no token before it
      {40, "{ note }", 20},  // behind the line: the last token
  };
  for (const auto& c : cases) {
    int pos = c.Pos;
    QString token;
    ASSERT_TRUE(ExtractLanguageTokenAtPos(lanPascal, line, pos, token)) << c.Pos;
    EXPECT_EQ(token, QString::fromUtf8(c.Token)) << c.Pos;
    EXPECT_EQ(pos, c.Start) << c.Pos;
  }
}

TEST(ExtractLanguageTokenAtPos, OtherLanguagesTakeTheIdentifierLeftFirst) {
  const QString line = QStringLiteral("  Foo := Bar;");
  int pos = 6;  // just after "Foo"
  QString token;
  ASSERT_TRUE(ExtractLanguageTokenAtPos(lanUndefined, line, pos, token));
  EXPECT_EQ(token, QStringLiteral("Foo"));
  EXPECT_EQ(pos, 3);
  pos = 8;  // on ":=", the identifier to the left wins
  ASSERT_TRUE(ExtractLanguageTokenAtPos(lanUndefined, line, pos, token));
  EXPECT_EQ(token, QStringLiteral("Foo"));
}

TEST(ExtractLanguageTokenAtPos, NothingToTake) {
  for (const TSourceLanguageKind language : {lanPascal, lanUndefined}) {
    int pos = 1;
    QString token = QStringLiteral("kept");
    EXPECT_FALSE(ExtractLanguageTokenAtPos(language, QStringLiteral("   "), pos, token));
    EXPECT_FALSE(ExtractLanguageTokenAtPos(language, QString(), pos, token));
  }
}

TEST(CompareTrimmedText, IgnoresOuterBlanksAndCase) {
  EXPECT_LT(CompareTrimmedText(QStringLiteral("  Apple"), QStringLiteral("banana")), 0);
  EXPECT_GT(CompareTrimmedText(QStringLiteral("banana"), QStringLiteral("  Apple")), 0);
  // A byte order would put every capital first.
  EXPECT_LT(CompareTrimmedText(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
  EXPECT_EQ(CompareTrimmedText(QStringLiteral("  Same  "), QStringLiteral("same")), 0);
}

}  // namespace
}  // namespace kyx
