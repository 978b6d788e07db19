/*
 * Exercises the splitting of a line into words, the joining of words and lists back into text, and
 * the search for a run of tokens in a token list. The scanner tests choose separators and
 * empty-word handling first, then hand over a line and read the words by zero-based index. The
 * same scanning is also checked through its shared interface, with another string delimiter.
 */
#include "Engine/WordScanners.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

// Collects the words by index, so that a case can compare them with its expected list in one step.
QStringList Words(const TWordScanner& S) {
  QStringList result;
  for (int i = 0; i < S.Count(); ++i) result << S.Words(i);
  return result;
}

}  // namespace

TEST(WordScanner, SplitsLines) {
  struct TCase {
    const char* Name;
    const char16_t* Separators;  // nullptr: the default (characters 0 to 32)
    bool AllowEmpty;
    const char16_t* Line;
    // Its size doubles as the expected return value of AnalyzeLine, so a case needs no separate
    // count.
    QStringList Expected;
  } cases[] = {
      {"default separators", nullptr, false, u"  alpha   beta ", {"alpha", "beta"}},
      {"empty words between separators", u",", true, u"a,,b", {"a", "", "b"}},
      {"trailing separator", u",", true, u"a,", {"a", ""}},
      {"leading separator", u",", true, u",a", {"", "a"}},
      {"separator only", u",", true, u",", {"", ""}},
      {"no empty words unless allowed", u",", false, u",a,,b,", {"a", "b"}},
      {"quoted word keeps its separators", u",", false, u"\"x,y\",z", {"x,y", "z"}},
      {"empty quoted string", u",", true, u"\"\"", {""}},
      {"empty quoted string then a word", u",", true, u"\"\",z", {"", "z"}},
      {"unterminated quote runs to the end", u",", false, u"a,\"b,c", {"a", "b,c"}},
      {"delimiter inside a word is plain", u",", false, u"a\"b,c", {"a\"b", "c"}},
      {"text right behind a closing quote is kept", u",", false, u"\"x\"y,z", {"x", "y", "z"}},
      {"characters above 255 never separate", nullptr, false, u"\u0100\u2028\u0100 \u0101", {"\u0100\u2028\u0100", "\u0101"}},
      {"empty line", u",", true, u"", {}},
  };
  // With empty words allowed, a separator always parts two words, so "," gives two empty ones, yet
  // an empty line gives none. A closing quote ends a word by itself: "x"y,z has one comma but
  // gives x, y and z.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWordScanner s;
    // A null entry leaves the new scanner's own separators in place.
    if (c.Separators) s.SetSeparators(CharSetOf(c.Separators));
    s.SetAllowEmptyWords(c.AllowEmpty);
    EXPECT_EQ(s.AnalyzeLine(QString::fromUtf16(c.Line)), c.Expected.size());
    EXPECT_EQ(Words(s), c.Expected);
  }
}

TEST(WordScanner, PositionsFirstLastAndWordLists) {
  TWordScanner s;
  s.SetLine(QStringLiteral("  one two   three"));
  ASSERT_EQ(s.Count(), 3);
  // Positions count from one: two blanks, "one" at 3 to 5 and a blank at 6 put "two" at 7.
  EXPECT_EQ(s.WordIndex(1).Pos, 7);
  EXPECT_EQ(s.WordIndex(1).Len, 3);
  EXPECT_EQ(s.First(), QStringLiteral("one"));
  EXPECT_EQ(s.Last(), QStringLiteral("three"));
  // Both bounds are included, so 0 to 2 joins three words and 1 to 1 gives a single one. A start
  // behind the end gives an empty string and no exception.
  EXPECT_EQ(s.BuildWordList(0, 2, QStringLiteral("."), false), QStringLiteral("one.two.three"));
  EXPECT_EQ(s.BuildWordList(1, 1, QStringLiteral("."), false), QStringLiteral("two"));
  EXPECT_EQ(s.BuildWordList(2, 1, QStringLiteral("."), false), QString());
  EXPECT_THROW(s.Words(3), EAssertionFailed);
  EXPECT_THROW(s.Words(-1), EAssertionFailed);

  s.SetSeparators(CharSetOf(u","));
  s.SetLine(QStringLiteral(" a , b "));
  // The last argument trims each word before joining. Without it the blanks around a and b stay,
  // because only the comma separates here.
  EXPECT_EQ(s.BuildWordList(0, 1, QStringLiteral(";"), true), QStringLiteral("a;b"));
  EXPECT_EQ(s.BuildWordList(0, 1, QStringLiteral(";"), false), QStringLiteral(" a ; b "));
  // An empty line leaves no words, so asking for the first one fails an assertion.
  s.SetLine(QString());
  EXPECT_THROW(s.First(), EAssertionFailed);
}

TEST(WordScanner, GrowsByTheRule) {
  TWordScanner s;
  s.SetSeparators(CharSetOf(u","));
  s.SetLine(QStringLiteral("a"));
  EXPECT_EQ(s.Capacity(), 4);
  QStringList many;
  for (int i = 0; i < 100; ++i) many << QString::number(i);
  s.SetLine(many.join(QLatin1Char(',')));
  EXPECT_EQ(s.Count(), 100);
  // The steps are 4 up to 12, then 16 up to 76, then a quarter of the capacity rounded down: 76 +
  // 19 = 95 and 95 + 23 = 118, the first size that holds 100 words.
  EXPECT_EQ(s.Capacity(), 118);  // 4, 8, 12, 28, 44, 60, 76, 95, 118
  EXPECT_EQ(s.Words(99), QStringLiteral("99"));
  // Lowering the capacity below the count cuts the words off behind the new end.
  s.SetCapacity(10);
  EXPECT_EQ(s.Count(), 10);
}

TEST(WordScanner, SharedInterfaceForwards) {
  std::shared_ptr<IWordScanner> s = TIWordScanner::Create();
  s->SetSeparators(CharSetOf(u";"));
  s->SetStrDelimiter(QChar(u'\''));
  s->SetAllowEmptyWords(true);
  // The apostrophes protect the semicolon in b;c, and the two semicolons after them enclose an
  // empty word, which makes four words.
  s->SetLine(QStringLiteral("a;'b;c';;d"));
  EXPECT_EQ(s->GetLine(), QStringLiteral("a;'b;c';;d"));
  EXPECT_EQ(s->GetCount(), 4);
  EXPECT_EQ(s->GetWords(1), QStringLiteral("b;c"));
  EXPECT_EQ(s->GetWords(2), QString());
  EXPECT_EQ(s->GetFirst(), QStringLiteral("a"));
  EXPECT_EQ(s->GetLast(), QStringLiteral("d"));
  EXPECT_TRUE(s->GetAllowEmptyWords());
  EXPECT_EQ(s->GetStrDelimiter(), QChar(u'\''));
  EXPECT_TRUE(s->GetSeparators().test(';'));
  // Setting separators replaces the default set, in which the blank was a separator.
  EXPECT_FALSE(s->GetSeparators().test(' '));
}

TEST(WordScanner, SplitAndBuildSeparatedLists) {
  TStringList out;
  out.Add(QStringLiteral("old"));
  int updates = 0;
  // Attached after "old" was added, so only changes made by the split are counted.
  out.OnChange = [&](TObject*) { ++updates; };
  SplitSeparatedList(QStringLiteral("a,,\"b"), CharSetOf(u","), out);
  EXPECT_EQ(out.ToStringList(), (QStringList{"a", "", "\"b"}));  // no string delimiter
  EXPECT_EQ(updates, 1);  // one update bracket
  // The explicit length is needed, since the conversion would otherwise stop at the zero
  // character.
  SplitSeparatedList(QString::fromUtf16(u"x\0y", 3), CharSetOf(u","), out);
  EXPECT_EQ(out.Count(), 1);  // a zero character is no delimiter

  // A single empty entry is written as a pair of quotes to tell it from an empty list. Two empty
  // entries need no quotes, as the separator already shows them, and a blank inside an entry needs
  // none either.
  struct TCase {
    QStringList Entries;
    const char16_t* Text;
  } cases[] = {{{"a", "b"}, u"a;b"}, {{""}, u"\"\""}, {{}, u""}, {{"", ""}, u";"}, {{"a b"}, u"a b"}};
  for (const TCase& c : cases) {
    TStringList l;
    l.AddStrings(c.Entries);
    EXPECT_EQ(BuildSeparatedList(l, QChar(u';')), QString::fromUtf16(c.Text));
  }
}

TEST(TokenList, FindSubList) {
  TTokenList list;
  // The sequence a, +, b starts at index 1 and again, in other case, at index 5.
  for (const char* t : {"X", "a", "+", "b", "y", "A", "+", "B"}) list.AddToken(tkIdent, QString::fromLatin1(t));
  list.Items(2)->SetTagged(true);
  EXPECT_EQ(list.Items(1)->Token(), QStringLiteral("A"));  // kept upper-cased
  EXPECT_EQ(list.Items(0)->Position(), QPoint(0, 0));

  TTokenList source;
  source.AddToken(tkIdent, QStringLiteral("a"));
  source.AddToken(tkIdent, QStringLiteral("+"));
  // The position differs from those in the list, and the sequence is still found: only kind and
  // text count.
  source.AddToken(tkIdent, QStringLiteral("B"), QPoint(4, 2));
  EXPECT_EQ(source.Items(2)->Position(), QPoint(4, 2));
  int index = -1;
  EXPECT_TRUE(list.FindSubList(source, 0, index));
  EXPECT_EQ(index, 1);
  // The search begins at index 2, which is past the first match, and so reaches the second at 5.
  // From index 6 only two entries are left for three tokens.
  EXPECT_TRUE(list.FindSubList(source, 2, index));
  EXPECT_EQ(index, 5);
  EXPECT_FALSE(list.FindSubList(source, 6, index));  // does not fit into the rest
  EXPECT_FALSE(list.FindSubList(TTokenList(), 0, index));

  TTokenList kinds;
  kinds.AddToken(tkSymbol, QStringLiteral("+"));
  EXPECT_FALSE(list.FindSubList(kinds, 0, index));  // same text, other kind

  TTokenListEntry* entry = nullptr;
  // Eight tokens make 7 the last valid index; 8 and -1 give false without an exception.
  EXPECT_TRUE(list.TryGet(7, entry));
  EXPECT_EQ(entry->Token(), QStringLiteral("B"));
  EXPECT_FALSE(list.TryGet(8, entry));
  EXPECT_FALSE(list.TryGet(-1, entry));
  // The tag set before the searches is still there, and it did not keep the entry from matching.
  EXPECT_TRUE(list.Items(2)->Tagged());
  EXPECT_FALSE(list.Items(3)->Tagged());
}
