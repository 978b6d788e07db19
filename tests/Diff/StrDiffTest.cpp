/*
 * Tests the line difference engine in three ways: its settings and lists as a component, a table
 * of hand-written alignments, and seeded random texts. AlignWithEngine runs a fresh engine and
 * returns its outputs in the form the literal model uses, so engine and model results can be
 * compared directly. Describe turns such outputs into strings for the comparison. The random tests
 * check properties that hold for any alignment, then demand the same rows and the same number of
 * line comparisons as the model. The generators draw from a generator passed by reference, so the
 * order of the draws decides which inputs a round gets.
 */
#include "Diff/StrDiff.h"
#include "Diff/LiteralLineAlignment.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QMetaProperty>
#include <QPointer>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace kyx {
namespace {

using test::TAlignedLine;

// Hands the two texts to the engine as copies of string lists.
void SetInputs(TStringsDifference& Diff, const QStringList& Left, const QStringList& Right) {
  TStringList left, right;
  left.SetStringList(Left);
  right.SetStringList(Right);
  Diff.SetLeft(left);
  Diff.SetRight(right);
}

// The kind of an output line sits in the object slot beside its text; it is decoded here so that
// text and kind can be compared together.
std::vector<TAlignedLine> Output(const TStringList& Result) {
  std::vector<TAlignedLine> lines;
  for (int k = 0; k < Result.Count(); ++k) lines.push_back({Result[k], ObjectAsDiffLineKind(Result.Objects(k))});
  return lines;
}

// The engine's alignment of two texts, in the model's form.
test::TAlignment AlignWithEngine(const TStringsDifferenceSettings& Settings, const QStringList& Left,
                                        const QStringList& Right) {
  // A new engine for each call keeps settings, outputs and counts of an earlier round out of the
  // result. Settings and inputs have to be in place before Compute, and the count is read after
  // it. SetSettings raises windows that are too small, while the model takes them as given, so
  // callers that compare the two must pass windows of at least 1 and 2.
  TStringsDifference diff;
  diff.SetSettings(Settings);
  SetInputs(diff, Left, Right);
  diff.Compute();
  return {Output(diff.LeftResult()), Output(diff.RightResult()), diff.LineComparisons()};
}

// Writes each line as its text and kind number: an equal "a" followed by a filler gives
// "[a|0][|4]". Comparing these strings checks text, kind and order at once, and a failed check
// prints both alignments in full.
std::string Describe(const std::vector<TAlignedLine>& Lines) {
  std::string s;
  for (const TAlignedLine& l : Lines) s += "[" + l.Text.toStdString() + "|" + std::to_string(int(l.Kind)) + "]";
  return s;
}

// --- the component ---------------------------------------------------------------------

TEST(StringsDifference, StartsWithTheEngineDefaultsAndEmptyLists) {
  TStringsDifference diff;
  EXPECT_EQ(diff.EqualWindow(), 5);
  EXPECT_EQ(diff.ResyncWindow(), 15);
  EXPECT_FALSE(diff.IgnoreCase());
  EXPECT_FALSE(diff.IgnoreLeadBlanks());
  EXPECT_FALSE(diff.IgnoreTrailBlanks());
  // Counts are not negative, so a sum of 0 means that each of the four lists is empty.
  EXPECT_EQ(diff.Left().Count() + diff.Right().Count() + diff.LeftResult().Count() + diff.RightResult().Count(), 0);
}

// The walk over the properties starts at propertyOffset, which leaves out those inherited from the
// base class, such as objectName. The expected list is compared in order, so moving a property
// declaration fails the test as surely as renaming one does.
TEST(StringsDifference, PublishesItsFiveSettingsAsPropertiesInDeclarationOrder) {
  TStringsDifference diff;
  const QMetaObject* meta = diff.metaObject();
  QStringList names;
  for (int p = meta->propertyOffset(); p < meta->propertyCount(); ++p) names << QString::fromLatin1(meta->property(p).name());
  EXPECT_EQ(names, (QStringList{"EqualWindow", "IgnoreCase", "IgnoreLeadBlanks", "IgnoreTrailBlanks", "ResyncWindow"}));

  // Loading by property goes through the setters, so the lower bounds hold there too.
  ASSERT_TRUE(diff.setProperty("EqualWindow", 0));
  // 1 is a valid equal window but too small for resynchronisation, so it comes back as 2 below.
  ASSERT_TRUE(diff.setProperty("ResyncWindow", 1));
  ASSERT_TRUE(diff.setProperty("IgnoreLeadBlanks", true));
  EXPECT_EQ(diff.property("EqualWindow").toInt(), 1);
  EXPECT_EQ(diff.property("ResyncWindow").toInt(), 2);
  EXPECT_TRUE(diff.IgnoreLeadBlanks());
}

TEST(StringsDifference, WindowSettersKeepTheirLowerBounds) {
  struct Case {
    int Set, EqualStored, ResyncStored;
  };
  // Each value goes to both setters, whose bounds differ: 1 is stored as 1 for the equal window
  // but as 2 for the resynchronisation window. 2 is the first value that both keep, and 1000 shows
  // that a large value is not cut down.
  const Case cases[] = {{-7, 1, 2}, {0, 1, 2}, {1, 1, 2}, {2, 2, 2}, {1000, 1000, 1000}};
  for (const Case& c : cases) {
    TStringsDifference diff;
    diff.SetEqualWindow(c.Set);
    diff.SetResyncWindow(c.Set);
    EXPECT_EQ(diff.EqualWindow(), c.EqualStored) << c.Set;
    EXPECT_EQ(diff.ResyncWindow(), c.ResyncStored) << c.Set;
  }
}

TEST(StringsDifference, SettingsCopyOutAndInThroughTheSetters) {
  TStringsDifference diff;
  // The members are given in the order equal window, resynchronisation window, case, leading
  // blanks, trailing blanks. This is not the order of the published properties, where ResyncWindow
  // comes last. Both windows lie just below their bounds, so an assignment that went round the
  // setters would show up as 0 and 1.
  diff.SetSettings({0, 1, true, false, true});
  TStringsDifferenceSettings out;
  diff.GetSettings(out);
  EXPECT_EQ(out.EqualWindow, 1);
  EXPECT_EQ(out.ResyncWindow, 2);
  EXPECT_TRUE(out.IgnoreCase);
  EXPECT_FALSE(out.IgnoreLeadBlanks);
  EXPECT_TRUE(out.IgnoreTrailBlanks);

  // Every flag is the reverse of the first round and both windows are in range, so a value left
  // over from that round cannot pass.
  diff.SetSettings({7, 250, false, true, false});
  diff.GetSettings(out);
  EXPECT_EQ(out.EqualWindow, 7);
  EXPECT_EQ(out.ResyncWindow, 250);
  EXPECT_FALSE(out.IgnoreCase);
  EXPECT_TRUE(out.IgnoreLeadBlanks);
  EXPECT_FALSE(out.IgnoreTrailBlanks);
}

TEST(StringsDifference, TheOwnerFreesTheEngine) {
  auto owner = std::make_unique<QObject>();
  // The test never deletes the engine itself, since a QObject deletes its children. QPointer turns
  // null when its object is destroyed, which makes the deletion visible without touching freed
  // memory.
  QPointer<TStringsDifference> diff = new TStringsDifference(owner.get());
  EXPECT_EQ(diff->parent(), owner.get());
  owner.reset();
  EXPECT_TRUE(diff.isNull());
}

TEST(StringsDifference, InputsAreCopiesThatComputeLeavesAloneAndClearEmptiesAllFour) {
  TStringsDifference diff;
  TStringList left, right;
  left.SetStringList({"a", "b"});
  right.SetStringList({"a", "c", "d"});
  diff.SetLeft(left);
  diff.SetRight(right);
  // Both source lists change after they were handed over. If the engine kept a reference, "later"
  // would appear on its left side and "a" would be gone from its right.
  left.Add("later");
  right.Delete(0);
  EXPECT_EQ(diff.Left().ToStringList(), (QStringList{"a", "b"}));

  diff.Compute();
  EXPECT_EQ(diff.Left().ToStringList(), (QStringList{"a", "b"}));
  EXPECT_EQ(diff.Right().ToStringList(), (QStringList{"a", "c", "d"}));
  // "a" pairs with "a", "b" and "c" form a changed pair because no run of five lines fits, and "d"
  // is inserted: three rows from two and three lines.
  EXPECT_EQ(diff.LeftResult().Count(), 3);

  // A second Compute replaces the outputs instead of adding to them.
  diff.Compute();
  EXPECT_EQ(diff.LeftResult().Count(), 3);
  EXPECT_EQ(diff.RightResult().Count(), 3);

  diff.Clear();
  EXPECT_EQ(diff.Left().Count() + diff.Right().Count() + diff.LeftResult().Count() + diff.RightResult().Count(), 0);
}

TEST(StringsDifference, LineKindsTravelAsTheObjectsOfTheOutputLines) {
  for (TDiffLineKind kind : {lkEqual, lkChanged, lkDeleted, lkInserted, lkFiller})
    EXPECT_EQ(ObjectAsDiffLineKind(DiffLineKindAsObject(kind)), kind);
  // The random test below builds two-digit numbers from these values, so renumbering the kinds
  // would break its checks too.
  EXPECT_EQ(int(lkEqual), 0);
  EXPECT_EQ(int(lkFiller), 4);
}

// --- alignments --------------------------------------------------------------------------

struct AlignmentCase {
  // The name is printed through SCOPED_TRACE and tells which row of the table failed. LeftOut and
  // RightOut need the same number of entries, with a filler wherever only the other side has a
  // line.
  const char* Name;
  QStringList Left, Right;
  TStringsDifferenceSettings Settings;
  std::vector<TAlignedLine> LeftOut, RightOut;
};

// The flags default to false, so a row of the table names them only when it needs one. Both
// windows are plain integers, and swapping them compiles without a complaint: the equal window
// comes first.
TStringsDifferenceSettings Windows(int Equal, int Resync, bool Case = false, bool Lead = false, bool Trail = false) {
  return {Equal, Resync, Case, Lead, Trail};
}

TEST(StringsDifference, AlignsTheCasesOfTheTable) {
  // The capital and the final sigma are different characters that both fold to the small sigma, so
  // they match only if both lines are folded. The Deseret letters lie outside the basic plane and
  // take two UTF-16 units each; folding unit by unit would miss that they are a case pair.
  const QString sigma = QString::fromUtf8("\u03A3"), finalSigma = QString::fromUtf8("\u03C2");
  const QString deseretUpper = QString::fromUcs4(U"\U00010400"), deseretLower = QString::fromUcs4(U"\U00010428");
  // The expected rows can be traced by hand. With a window of 5, "a b c" against "a x b c" first
  // pairs the two "a". At "b" against "x" neither side has five lines left, so looking ahead fails
  // and "b" and "x" become a changed pair, then "c" and "b", and the last "c" is inserted. With a
  // window of 2 the run "b c" is found one line on, and only "x" is inserted.
  const AlignmentCase cases[] = {
      {"both empty", {}, {}, Windows(5, 15), {}, {}},
      {"left empty",
       {},
       {"a", "b", "c"},
       Windows(5, 15),
       {{"", lkFiller}, {"", lkFiller}, {"", lkFiller}},
       {{"a", lkInserted}, {"b", lkInserted}, {"c", lkInserted}}},
      {"right empty",
       {"a", "b"},
       {},
       Windows(5, 15),
       {{"a", lkDeleted}, {"b", lkDeleted}},
       {{"", lkFiller}, {"", lkFiller}}},
      {"insertion found with an equal window of 2",
       {"a", "b", "c"},
       {"a", "x", "b", "c"},
       Windows(2, 15),
       {{"a", lkEqual}, {"", lkFiller}, {"b", lkEqual}, {"c", lkEqual}},
       {{"a", lkEqual}, {"x", lkInserted}, {"b", lkEqual}, {"c", lkEqual}}},
      {"no run of five lines remains",
       {"a", "b", "c"},
       {"a", "x", "b", "c"},
       Windows(5, 15),
       {{"a", lkEqual}, {"b", lkChanged}, {"c", lkChanged}, {"", lkFiller}},
       {{"a", lkEqual}, {"x", lkChanged}, {"b", lkChanged}, {"c", lkInserted}}},
      {"a deletion found on the left",
       {"x", "a", "b"},
       {"a", "b"},
       Windows(2, 15),
       {{"x", lkDeleted}, {"a", lkEqual}, {"b", lkEqual}},
       {{"", lkFiller}, {"a", lkEqual}, {"b", lkEqual}}},
      // Left lookahead would find B C one line on; the insertion branch is tried first.
      {"insertion wins over a reachable deletion",
       {"A", "B", "C", "D"},
       {"B", "C", "A", "B", "C", "D"},
       Windows(2, 15),
       {{"", lkFiller}, {"", lkFiller}, {"A", lkEqual}, {"B", lkEqual}, {"C", lkEqual}, {"D", lkEqual}},
       {{"B", lkInserted}, {"C", lkInserted}, {"A", lkEqual}, {"B", lkEqual}, {"C", lkEqual}, {"D", lkEqual}}},
      {"the nearest resynchronisation point wins",
       {"q", "a", "b"},
       {"x", "q", "a", "b", "q", "a", "b"},
       Windows(2, 15),
       {{"", lkFiller}, {"q", lkEqual}, {"a", lkEqual}, {"b", lkEqual}, {"", lkFiller}, {"", lkFiller}, {"", lkFiller}},
       {{"x", lkInserted}, {"q", lkEqual}, {"a", lkEqual}, {"b", lkEqual}, {"q", lkInserted}, {"a", lkInserted}, {"b", lkInserted}}},
      // Three inserted lines are beyond a resynchronisation window of 2: changed pairs.
      {"sides further apart than the window",
       {"x", "y"},
       {"1", "2", "3", "x", "y"},
       Windows(2, 2),
       {{"x", lkChanged}, {"y", lkChanged}, {"", lkFiller}, {"", lkFiller}, {"", lkFiller}},
       {{"1", lkChanged}, {"2", lkChanged}, {"3", lkInserted}, {"x", lkInserted}, {"y", lkInserted}}},
      {"the same sides within a window of 3",
       {"x", "y"},
       {"1", "2", "3", "x", "y"},
       Windows(2, 3),
       {{"", lkFiller}, {"", lkFiller}, {"", lkFiller}, {"x", lkEqual}, {"y", lkEqual}},
       {{"1", lkInserted}, {"2", lkInserted}, {"3", lkInserted}, {"x", lkEqual}, {"y", lkEqual}}},
      {"an equal current pair is taken even inside a block",
       {"", "p", "q"},
       {"", "r", "", "p", "q"},
       Windows(2, 15),
       {{"", lkEqual}, {"", lkFiller}, {"", lkFiller}, {"p", lkEqual}, {"q", lkEqual}},
       {{"", lkEqual}, {"r", lkInserted}, {"", lkInserted}, {"p", lkEqual}, {"q", lkEqual}}},
      {"trailing blanks counted", {"a \t"}, {"a"}, Windows(5, 15), {{"a \t", lkChanged}}, {{"a", lkChanged}}},
      {"trailing blanks ignored",
       {"a \t", " b"},
       {"a", "b"},
       Windows(5, 15, false, false, true),
       {{"a \t", lkEqual}, {" b", lkChanged}},
       {{"a", lkEqual}, {"b", lkChanged}}},
      {"leading blanks counted", {"\t  a"}, {"a"}, Windows(5, 15), {{"\t  a", lkChanged}}, {{"a", lkChanged}}},
      {"leading blanks ignored",
       {"\t  a", "b "},
       {"a", "b"},
       Windows(5, 15, false, true, false),
       {{"\t  a", lkEqual}, {"b ", lkChanged}},
       {{"a", lkEqual}, {"b", lkChanged}}},
      {"both blanks ignored, control characters count as blanks",
       {QString::fromUtf8("\x01 a b\x1f "), "   "},
       {"a b", ""},
       Windows(5, 15, false, true, true),
       {{QString::fromUtf8("\x01 a b\x1f "), lkEqual}, {"   ", lkEqual}},
       {{"a b", lkEqual}, {"", lkEqual}}},
      {"case counted",
       {"Begin", QString::fromUtf8("\u00C4")},
       {"begin", QString::fromUtf8("\u00E4")},
       Windows(5, 15),
       {{"Begin", lkChanged}, {QString::fromUtf8("\u00C4"), lkChanged}},
       {{"begin", lkChanged}, {QString::fromUtf8("\u00E4"), lkChanged}}},
      // Simple case folding beyond ASCII, also outside the basic plane; no expansions (the sharp
      // s does not fold to "ss").
      {"case folded beyond ASCII",
       {QString::fromUtf8("\u00C4RGER \u041F\u0420\u0418\u0412\u0415\u0422"), sigma, deseretUpper + "x",
        QString::fromUtf8("STRASSE")},
       {QString::fromUtf8("\u00E4rger \u043F\u0440\u0438\u0432\u0435\u0442"), finalSigma, deseretLower + "X",
        QString::fromUtf8("stra\u00DFe")},
       Windows(5, 15, true),
       {{QString::fromUtf8("\u00C4RGER \u041F\u0420\u0418\u0412\u0415\u0422"), lkEqual},
        {sigma, lkEqual},
        {deseretUpper + "x", lkEqual},
        {"STRASSE", lkChanged}},
       {{QString::fromUtf8("\u00E4rger \u043F\u0440\u0438\u0432\u0435\u0442"), lkEqual},
        {finalSigma, lkEqual},
        {deseretLower + "X", lkEqual},
        {QString::fromUtf8("stra\u00DFe"), lkChanged}}},
      // Windows far beyond the texts: nothing can match ahead, and nothing overflows.
      {"windows at the integer limit",
       {"a", "b", "c"},
       {"a", "x", "c"},
       Windows(INT_MAX, INT_MAX),
       {{"a", lkEqual}, {"b", lkChanged}, {"c", lkEqual}},
       {{"a", lkEqual}, {"x", lkChanged}, {"c", lkEqual}}},
  };
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the rows are checked here; the comparison count has its own test and is held against
    // the model in the random ones.
    const test::TAlignment aligned = AlignWithEngine(c.Settings, c.Left, c.Right);
    EXPECT_EQ(Describe(aligned.Left), Describe(c.LeftOut));
    EXPECT_EQ(Describe(aligned.Right), Describe(c.RightOut));
  }
}

TEST(StringsDifference, CountsTheLineComparisonsOfTheWalk) {
  // "a" equal (1); "b"/"x": right lookahead d = 2 matches "b", "c" (1 + 2); "b", "c" equal (2).
  TStringsDifference diff;
  diff.SetEqualWindow(2);
  SetInputs(diff, {"a", "b", "c"}, {"a", "x", "b", "c"});
  diff.Compute();
  EXPECT_EQ(diff.LineComparisons(), 6);
}

// --- seeded random inputs ------------------------------------------------------------------

// Short lines over a small alphabet, so that runs repeat; blanks, case pairs beyond ASCII and a
// letter outside the basic plane make every flag matter.
QStringList RandomLines(std::mt19937& Random, int MaxCount) {
  // The order matters, because a text draws only from the first width entries. A width of 2 gives
  // just "a" and "b", where no flag changes anything; 3 adds "A" for the case flag, and the
  // entries after it bring in blanks. The small and the capital a umlaut match only when case and
  // trailing blanks are both ignored.
  static const QString alphabet[] = {
      "a",
      "b",
      "A",
      " a",
      "a ",
      "\ta\t",
      "",
      " ",
      "end;",
      "END;",
      QString::fromUtf8("\u00E4"),
      QString::fromUtf8("\u00C4 "),
      QString::fromUcs4(U"\U00010400"),
      QString::fromUcs4(U"\U00010428"),
  };
  // A count of 0 is possible, so empty texts on one or both sides turn up among the rounds.
  const int count = std::uniform_int_distribution<int>(0, MaxCount)(Random);
  // Most texts use only a few of the lines, so long equal runs happen too.
  const int width = std::uniform_int_distribution<int>(2, int(std::size(alphabet)))(Random);
  QStringList lines;
  for (int k = 0; k < count; ++k) lines << alphabet[std::uniform_int_distribution<int>(0, width - 1)(Random)];
  return lines;
}

// The ranges start at the lower bounds of the setters, so the engine works with exactly the values
// that the model and LinesCompareEqual receive. They are small beside texts of up to 30 lines, so
// looking ahead can succeed as well as fail.
TStringsDifferenceSettings RandomSettings(std::mt19937& Random) {
  std::uniform_int_distribution<int> flag(0, 1);
  // Values in a braced list are evaluated from left to right, so the draws come in a fixed order.
  // As arguments of an ordinary function call they would not.
  return {std::uniform_int_distribution<int>(1, 4)(Random), std::uniform_int_distribution<int>(2, 8)(Random),
          flag(Random) == 1, flag(Random) == 1, flag(Random) == 1};
}

// The texts of the lines that are not fillers.
QStringList Texts(const std::vector<TAlignedLine>& Lines) {
  // Fillers are told apart by kind and not by their empty text, since an empty line can be a real
  // line of the input.
  QStringList texts;
  for (const TAlignedLine& l : Lines)
    if (l.Kind != lkFiller) texts << l.Text;
  return texts;
}

TEST(StringsDifference, RandomInputsKeepTheInvariantsOfTheAlignment) {
  // The fixed seed repeats the same rounds on every run with the same standard library, so the
  // round number in the trace is enough to find a failing input again.
  std::mt19937 random(20261217);
  for (int round = 0; round < 3000; ++round) {
    const TStringsDifferenceSettings settings = RandomSettings(random);
    const QStringList left = RandomLines(random, 24), right = RandomLines(random, 24);
    SCOPED_TRACE(testing::Message() << "round " << round);
    const test::TAlignment aligned = AlignWithEngine(settings, left, right);
    const std::vector<TAlignedLine>& lo = aligned.Left;
    const std::vector<TAlignedLine>& ro = aligned.Right;
    // This has to stop the test on failure, because the loop below indexes both outputs with the
    // same k.
    ASSERT_EQ(lo.size(), ro.size());
    ASSERT_EQ(Texts(lo), left);
    ASSERT_EQ(Texts(ro), right);
    for (size_t k = 0; k < lo.size(); ++k) {
      // Puts the two kinds into one number, left kind first: a deleted line beside a filler gives
      // 2 * 10 + 4 = 24. The accepted values are equal with equal (0), changed with changed (11),
      // deleted with filler (24) and filler with inserted (43).
      const int pair = lo[k].Kind * 10 + ro[k].Kind;
      ASSERT_TRUE(pair == 0 || pair == 11 || pair == 24 || pair == 43) << "kinds " << pair << " at " << k;
      if (lo[k].Kind == lkFiller || ro[k].Kind == lkFiller) {
        EXPECT_TRUE((lo[k].Kind == lkFiller ? lo[k] : ro[k]).Text.isEmpty());
      } else {
        // Works in both directions: a pair marked equal must be equal under the flags, and a pair
        // marked changed must really differ.
        EXPECT_EQ(test::LinesCompareEqual(settings, lo[k].Text, ro[k].Text), lo[k].Kind == lkEqual) << "line " << k;
      }
    }
  }
}

TEST(StringsDifference, RandomInputsAlignAsTheLiteralStepsDo) {
  std::mt19937 random(4711);
  for (int round = 0; round < 3000; ++round) {
    const TStringsDifferenceSettings settings = RandomSettings(random);
    const QStringList left = RandomLines(random, 30), right = RandomLines(random, 30);
    SCOPED_TRACE(testing::Message() << "round " << round);
    const test::TAlignment aligned = AlignWithEngine(settings, left, right);
    const test::TAlignment model = test::AlignLiterally(settings, left, right);
    ASSERT_EQ(Describe(aligned.Left), Describe(model.Left));
    ASSERT_EQ(Describe(aligned.Right), Describe(model.Right));
    // The count must agree as well, so an engine that reaches the right rows with a different
    // number of comparisons fails.
    ASSERT_EQ(aligned.Comparisons, model.Comparisons);
  }
}

// A text and a copy with scattered changes, inserted and deleted lines, so that long equal runs
// stand between the differences.
void RandomEditedPair(std::mt19937& Random, int MaxCount, QStringList& Left, QStringList& Right) {
  // Three of the 25 values change something, so about one line in eight is edited and the equal
  // runs between edits average roughly eight lines. Neither an added "x" nor "new" yields a line
  // of the alphabet under any of the flags, so an edit cannot match an unedited line by chance.
  Left = RandomLines(Random, MaxCount);
  Right.clear();
  std::uniform_int_distribution<int> edit(0, 24);
  for (const QString& line : Left) {
    switch (edit(Random)) {
      case 0:
        Right << line + "x";
        break;
      case 1:
        // The new line goes in front of the current one, which is kept, so this is a pure
        // insertion.
        Right << "new" << line;
        break;
      case 2:
        break;
      default:
        Right << line;
    }
  }
}

// Edited texts with windows up to 40 and 200 lines: long equal runs, resynchronisation points
// near and beyond the window.
TEST(StringsDifference, EditedTextsWithLargeWindowsAlignAsTheLiteralStepsDo) {
  std::mt19937 random(1000);
  for (int round = 0; round < 400; ++round) {
    TStringsDifferenceSettings settings = RandomSettings(random);
    // RandomSettings has already drawn small windows; only its flags are kept.
    settings.EqualWindow = std::uniform_int_distribution<int>(1, 40)(random);
    settings.ResyncWindow = std::uniform_int_distribution<int>(2, 200)(random);
    QStringList left, right;
    RandomEditedPair(random, 300, left, right);
    // Odd rounds swap the sides, which turns insertions into deletions and the reverse. The
    // lookahead on the right is tried first, so this gives the one on the left more work of its
    // own.
    if (round % 2 == 1) std::swap(left, right);
    SCOPED_TRACE(testing::Message() << "round " << round << " E=" << settings.EqualWindow << " R=" << settings.ResyncWindow);
    const test::TAlignment aligned = AlignWithEngine(settings, left, right);
    const test::TAlignment model = test::AlignLiterally(settings, left, right);
    ASSERT_EQ(Describe(aligned.Left), Describe(model.Left));
    ASSERT_EQ(Describe(aligned.Right), Describe(model.Right));
    ASSERT_EQ(aligned.Comparisons, model.Comparisons);
  }
}

}  // namespace
}  // namespace kyx
