/*
 * Checks a search that loads a source text, reads it token by token, compares each token with the
 * search text and gathers the hits as lines with columns. The search is lazy: the settings are
 * made first, the first read of the results loads the text and runs it, and later reads reuse the
 * outcome until Clear. TTextMatches stands in for the file by returning a string, and its load
 * counter shows when a search really ran. The last tests take the comparer and the tokenizer on
 * their own, without a match list.
 */
#include "Engine/IdentifierSearchMatches.h"

#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kyx;

namespace {

// The matches of a text held in memory; counts how often the text was asked for.
class TTextMatches : public TIdentifierSearchMatches {
public:
  QString Text;
  int Loads = 0;
  // Runs inside the load, so it can add matches or throw in the middle of a search.
  std::function<void(TTextMatches&)> BeforeLoad;

protected:
  QString LoadFileSource() override {
    // Counted before the hook runs, so a load that throws is counted too.
    ++Loads;
    if (BeforeLoad) BeforeLoad(*this);
    return Text;
  }
};

// The expected form of one match line. Line and column numbers both start at 0, and the columns
// are compared in order.
struct TLine {
  int Line;
  std::vector<int> Columns;
  bool operator==(const TLine&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TLine;
// failed comparisons then print readable lines.
void PrintTo(const TLine& L, std::ostream* Os) {
  *Os << "line " << L.Line << " columns";
  for (int c : L.Columns) *Os << ' ' << c;
}

std::vector<TLine> Lines(TIdentifierSearchMatches& M) {
  std::vector<TLine> result;
  // The first Count call is what starts the search, so an exception from loading leaves this
  // function here.
  for (int i = 0; i < M.Count(); ++i) {
    TIdentifierSearchMatch* item = M.Items(i);
    TLine line{item->LineNumber(), {}};
    for (int c = 0; c < item->ColumnCount(); ++c) line.Columns.push_back(item->Columns(c));
    result.push_back(line);
  }
  return result;
}

// Only stores the settings; nothing is loaded until the results are read. Combining is left as it
// is, so a test that needs it off sets it after this call and before the first read.
void Prepare(TTextMatches& M, const QString& Text, const QString& SearchText, TIdentifierMatchMode Mode,
           bool CaseSensitive = false, TSourceLanguageKind Language = lanPascal) {
  M.Text = Text;
  M.SetSearchText(SearchText);
  M.SetMatchMode(Mode);
  M.SetCaseSensitive(CaseSensitive);
  M.SetLanguage(Language);
}

const QString FooText = QStringLiteral("var foo: Integer;\n  foo := FOO + Foo; // Foo\nend.");

}  // namespace

TEST(IdentifierSearchMatches, Defaults) {
  TTextMatches m;
  EXPECT_FALSE(m.CaseSensitive());
  EXPECT_TRUE(m.CombineMatchesOnSameLine());
  EXPECT_EQ(m.MatchMode(), iimExact);
  EXPECT_FALSE(m.Initialized());
  // Reading the settings and Initialized must not start a search.
  EXPECT_EQ(m.Loads, 0);
}

// The statement line in Pascal and plain text, with and without combining: the comment's Foo
// counts only in plain text, where every word is an identifier.
TEST(IdentifierSearchMatches, FooStatementByLanguageAndCombining) {
  struct TCase {
    const char* Name;
    TSourceLanguageKind Language;
    bool Combine;
    std::vector<TLine> Expected;
  };
  const TCase cases[] = {
      {"pascal combined", lanPascal, true, {{0, {4}}, {1, {2, 9, 15}}}},
      {"pascal separate", lanPascal, false, {{0, {4}}, {1, {2}}, {1, {9}}, {1, {15}}}},
      {"plain combined", lanUndefined, true, {{0, {4}}, {1, {2, 9, 15, 23}}}},
      {"plain separate", lanUndefined, false, {{0, {4}}, {1, {2}}, {1, {9}}, {1, {15}}, {1, {23}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextMatches m;
    Prepare(m, FooText, QStringLiteral("Foo"), iimExact, false, c.Language);
    m.SetCombineMatchesOnSameLine(c.Combine);
    EXPECT_EQ(Lines(m), c.Expected);
    EXPECT_EQ(m.Items(1)->SourceLine(), QStringLiteral("  foo := FOO + Foo; // Foo"));
  }
}

TEST(IdentifierSearchMatches, CaseSensitiveFindsOnlyTheSameSpelling) {
  TTextMatches m;
  Prepare(m, FooText, QStringLiteral("Foo"), iimExact, true);
  // "foo" at columns 4 and 2 and "FOO" at column 9 differ in case, and the "Foo" at column 23 is
  // in a comment, which leaves column 15.
  EXPECT_EQ(Lines(m), (std::vector<TLine>{{1, {15}}}));
}

// Which tokens the search tests: identifiers and numbers only; strings, comments and
// directives are skipped in Pascal; plain text reads every word.
TEST(IdentifierSearchMatches, TokenKindsSearched) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Search;
    TIdentifierMatchMode Mode;
    TSourceLanguageKind Language;
    std::vector<TLine> Expected;
  };
  const TCase cases[] = {
      {"number token", "x := 1024;", "1024", iimExact, lanPascal, {{0, {5}}}},
      {"number in plain text", "x := 1024;", "1024", iimExact, lanUndefined, {{0, {5}}}},
      {"number by prefix", "x := 10241 + 1024;", "1024", iimStartsWidth, lanPascal, {{0, {5, 13}}}},
      {"string skipped", "s := 'abc abc';", "abc", iimExact, lanPascal, {}},
      {"string read as words", "s := 'abc abc';", "abc", iimExact, lanUndefined, {{0, {6, 10}}}},
      {"brace comment skipped", "{ abc } abc", "abc", iimExact, lanPascal, {{0, {8}}}},
      {"directive skipped", "{$IFDEF abc} abc", "abc", iimExact, lanPascal, {{0, {13}}}},
      {"symbols never match", "a := b;", ":=", iimExact, lanPascal, {}},
      {"bad input is no failure", "x := 'abc\ny := #$;\nabc", "abc", iimExact, lanPascal, {{2, {0}}}},
      {"contains in a token", "TColor TCodeItem", "or", iimContains, lanPascal, {{0, {4}}}},
      {"ends with in a token", "TColor TCodeItem", "Item", iimEndsWith, lanPascal, {{0, {12}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextMatches m;
    Prepare(m, QString::fromUtf8(c.Text), QString::fromUtf8(c.Search), c.Mode, false, c.Language);
    EXPECT_EQ(Lines(m), c.Expected);
  }
}

TEST(IdentifierSearchMatches, EmptyStartsWithMatchesEveryIdentifierAndNumber) {
  TTextMatches m;
  Prepare(m, QStringLiteral("a := b + 12; // c\n'd'"), QString(), iimStartsWidth);
  // The empty prefix fits a, b and 12 at columns 0, 5 and 9. The comment and the string on the
  // next line add nothing, so that line has no entry.
  EXPECT_EQ(Lines(m), (std::vector<TLine>{{0, {0, 5, 9}}}));
}

// Combining looks only at the last line added: each line's first match opens a new line.
TEST(IdentifierSearchMatches, EachLineStartsItsOwnMatchLine) {
  TTextMatches m;
  Prepare(m, QStringLiteral("a a\nb\na  a a"), QStringLiteral("a"), iimExact);
  EXPECT_EQ(Lines(m), (std::vector<TLine>{{0, {0, 2}}, {2, {0, 3, 5}}}));
  EXPECT_EQ(m.Items(1)->Column(), 0);
}

TEST(IdentifierSearchMatches, SourceAndSourceLine) {
  struct TCase {
    const char* Name;
    QString Line;
    QString SourceLine;
    QString Source;
  };
  // SourceLine is trimmed on the right only, so a match's column still points to the right
  // character in it. Source is trimmed on both sides, and control characters such as \x01 are
  // trimmed like blanks.
  const TCase cases[] = {
      {"blanks both sides", QStringLiteral("    x := 1;   "), QStringLiteral("    x := 1;"), QStringLiteral("x := 1;")},
      {"tabs and control characters", QStringLiteral("\tx := 1;\t\x01"), QStringLiteral("\tx := 1;"), QStringLiteral("x := 1;")},
      {"nothing to trim", QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextMatches m;
    Prepare(m, c.Line, QStringLiteral("x"), iimExact);
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Items(0)->SourceLine(), c.SourceLine);
    EXPECT_EQ(m.Items(0)->Source(), c.Source);
  }
}

TEST(IdentifierSearchMatches, SearchesOnceUntilClear) {
  TTextMatches m;
  Prepare(m, FooText, QStringLiteral("foo"), iimExact, true);
  // Case-sensitive "foo" occurs once on each of the first two lines.
  EXPECT_EQ(m.Count(), 2);
  EXPECT_TRUE(m.Initialized());
  m.SetSearchText(QStringLiteral("FOO"));
  EXPECT_EQ(m.Count(), 2);  // the settings count from the next search on
  EXPECT_EQ(m.Loads, 1);
  m.Clear();
  EXPECT_FALSE(m.Initialized());
  EXPECT_EQ(Lines(m), (std::vector<TLine>{{1, {9}}}));
  EXPECT_EQ(m.Loads, 2);
}

// A text that cannot be loaded: the failure reaches the reader, the lines found so far stay
// and no second search runs until Clear.
TEST(IdentifierSearchMatches, FailureKeepsTheLinesFoundSoFar) {
  TTextMatches m;
  Prepare(m, FooText, QStringLiteral("foo"), iimExact);
  m.BeforeLoad = [](TTextMatches& Self) {
    // Added before the throw, this plays the part of a match found before the failure.
    Self.AddMatch(7, 3, QStringLiteral("found before"));
    throw EFileStreamError(QStringLiteral("Cannot open file"));
  };
  EXPECT_THROW(m.Count(), EFileStreamError);
  // The search must count as done even though it threw; otherwise the next read would load again
  // and throw once more.
  EXPECT_TRUE(m.Initialized());
  EXPECT_EQ(Lines(m), (std::vector<TLine>{{7, {3}}}));
  EXPECT_EQ(m.Loads, 1);
  // The hook has to go before the next read, or the repeated search would fail in the same way.
  m.BeforeLoad = nullptr;
  m.Clear();
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(m.Loads, 2);
}

TEST(IdentifierSearchMatches, IndexErrors) {
  TTextMatches m;
  Prepare(m, QStringLiteral("a"), QStringLiteral("a"), iimExact);
  // The two levels report a bad index differently: the list of lines raises EListError, the
  // columns of a line an assertion failure.
  EXPECT_THROW(m.Items(1), EListError);
  EXPECT_THROW(m.Items(-1), EListError);
  TIdentifierSearchMatch* line = m.Items(0);
  EXPECT_EQ(line->ColumnCount(), 1);
  EXPECT_THROW(line->Columns(1), EAssertionFailed);
  EXPECT_THROW(line->Columns(-1), EAssertionFailed);
  line->AddColumn(4);
  EXPECT_EQ(line->ColumnCount(), 2);
  // Index 1 was refused above and is valid now, so the limit follows the columns added.
  EXPECT_EQ(line->Columns(1), 4);
  EXPECT_THROW(line->Columns(2), EAssertionFailed);
}

// === the comparer and the rules =================================================================

TEST(IdentifierSearchComparer, MatchesAndOffsets) {
  // U+1D400 as a surrogate pair.
  const QString pair = QString::fromUtf16(u"\xD835\xDC00");
  // The second half of the pair on its own, which is not a whole character.
  const QString lowHalf = QString::fromUtf16(u"\xDC00");
  struct TCase {
    const char* Name;
    QString Search;
    TIdentifierMatchMode Mode;
    bool CaseSensitive;
    QString Token;
    bool Match;
    int Offset;
  };
  // Offsets count UTF-16 units: "Item" ends TCodeItem at 9 - 4 = 5, and the pair ends "a" plus
  // pair at 3 - 2 = 1. The low half would start at 2, between the two halves, so it must not
  // match. Ignoring case differs by mode: exact matches CAFÉ with café, while contains folds ASCII
  // letters only.
  const TCase cases[] = {
      {"exact", "Foo", iimExact, true, "Foo", true, 0},
      {"exact other case", "Foo", iimExact, true, "foo", false, 0},
      {"exact ignoring case", "Foo", iimExact, false, "FOO", true, 0},
      {"exact ignoring case beyond ASCII", QStringLiteral("CAFÉ"), iimExact, false, QStringLiteral("café"), true, 0},
      {"exact is whole", "Foo", iimExact, false, "Foobar", false, 0},
      {"starts", "Foo", iimStartsWidth, true, "FooBar", true, 0},
      {"starts other case", "Foo", iimStartsWidth, true, "fooBar", false, 0},
      {"starts ignoring case", "Foo", iimStartsWidth, false, "fOOBar", true, 0},
      {"starts longer than token", "FooBar", iimStartsWidth, false, "Foo", false, 0},
      {"starts with empty", "", iimStartsWidth, true, "x", true, 0},
      {"contains", "or", iimContains, false, "TColor", true, 4},
      {"contains first occurrence", "o", iimContains, true, "TColor", true, 2},
      {"contains ignoring case", "OR", iimContains, false, "TColor", true, 4},
      {"contains case-sensitive", "OR", iimContains, true, "TColor", false, 0},
      {"contains folds ASCII only", QStringLiteral("É"), iimContains, false, QStringLiteral("café"), false, 0},
      {"contains same non-ASCII", QStringLiteral("é"), iimContains, false, QStringLiteral("CAFé"), true, 3},
      {"contains whole token", "Item", iimContains, false, "Item", true, 0},
      {"ends", "Item", iimEndsWith, true, "TCodeItem", true, 5},
      {"ends ignoring case", "ITEM", iimEndsWith, false, "TCodeItem", true, 5},
      {"ends other case", "ITEM", iimEndsWith, true, "TCodeItem", false, 0},
      {"ends longer than token", "TheItem", iimEndsWith, false, "Item", false, 0},
      {"ends with a whole pair", pair, iimEndsWith, true, "a" + pair, true, 1},
      {"ends inside a pair", lowHalf, iimEndsWith, true, "a" + pair, false, 0},
      {"ends inside a pair ignoring case", lowHalf, iimEndsWith, false, "a" + pair, false, 0},
      {"number", "1024", iimExact, false, "1024", true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TIdentifierSearchComparer comparer(c.Search, c.Mode, c.CaseSensitive);
    int offset = -1;
    EXPECT_EQ(comparer.IsMatch(c.Token, offset), c.Match);
    // The offset is checked only for a match; the 0 in the rows without one is a filler.
    if (c.Match) {
      EXPECT_EQ(offset, c.Offset);
    }
    EXPECT_EQ(comparer.SearchText(), c.Search);
  }
}

TEST(IdentifierSearchComparer, UnknownModeIsAnInternalError) {
  // The constructor itself must refuse the mode, before any token is compared.
  EXPECT_THROW(TIdentifierSearchComparer(QStringLiteral("a"), static_cast<TIdentifierMatchMode>(9), false),
               EAssertionFailed);
}

TEST(IdentifierSearchTokenizer, LanguageAndSwitches) {
  const QString code = QStringLiteral("x := 'a b' + 12; { c }");
  struct TCase {
    const char* Name;
    TSourceLanguageKind Language;
    QStringList Idents;
  };
  // Pascal skips the string and the comment as units, while plain text reads the words inside
  // them.
  const TCase cases[] = {
      {"pascal", lanPascal, {"x", "12"}},
      {"plain", lanUndefined, {"x", "a", "b", "12", "c"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto t = CreateIdentifierSearchTokenizer(c.Language, code);
    // Numbers must come as tokens of their own in both languages, as the searches for 1024 above
    // depend on it.
    EXPECT_TRUE(t->ExtractNumbers());
    EXPECT_TRUE(t->UseErrorToken());
    QStringList idents;
    // tkNone marks the end of the text. Other kinds, such as symbols, are read past without being
    // collected.
    for (TTokenKind k = t->ReadToken(); k != tkNone; k = t->ReadToken())
      if (k == tkIdent || k == tkNumber) idents << t->Token();
    EXPECT_EQ(idents, c.Idents);
  }
}
