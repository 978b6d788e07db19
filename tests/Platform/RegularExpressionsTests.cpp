/*
 * Runs patterns through TRegEx and compares the outcome with a fixed answer. One test feeds a
 * table of pattern, options and input to the static IsMatch, mostly pairing a default with the
 * option that changes it. The others use TRegEx objects: a bad pattern must raise in the
 * constructor, and a default-constructed object must answer calls without raising.
 */
#include "Platform/Rtl/RegularExpressions.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

TEST(RegularExpressions, OptionsChangeWhatMatches) {
  const struct {
    const char* Name;
    const char16_t* Pattern;
    TRegExOptions Options;
    const char16_t* Input;
    bool Match;
  } cases[] = {
      {"case matters by default", u"assert", {}, u"Assert(X)", false},
      {"ignore case", u"assert", {roIgnoreCase}, u"Assert(X)", true},
      {"line start without multi-line", u"^b", {}, u"a\nb", false},
      {"line start with multi-line", u"^b", {roMultiLine}, u"a\nb", true},
      {"dot and line breaks", u"a.b", {}, u"a\nb", false},
      {"single line", u"a.b", {roSingleLine}, u"a\nb", true},
      {"pattern white space is ignored", u"do \\s not", {roIgnorePatternSpace}, u"do not", true},
      {"comment ends at CR LF", u"xyz # comment\r\n|abc", {roIgnorePatternSpace}, u"abc", true},
      {"comment ends at a lone CR", u"xyz # comment\r|abc", {roIgnorePatternSpace}, u"abc", true},
      {"empty match counts by default", u"q*", {}, u"abc", true},
      {"not empty", u"q*", {roNotEmpty}, u"abc", false},
      {"not empty finds a later non-empty match", u"b?", {roNotEmpty}, u"abc", true},
      {"not empty, alternative that is not empty", u"|c", {roNotEmpty}, u"abc", true},
  };
  // roNotEmpty rejects an empty match but does not end the search: "b?" on "abc" is empty at index
  // 0, then finds "b" at index 1. "q*" has only empty matches there, so the answer is false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TRegEx::IsMatch(QString::fromUtf16(c.Input), QString::fromUtf16(c.Pattern), c.Options), c.Match);
  }
}

TEST(RegularExpressions, AnInvalidPatternRaisesWithItsOffset) {
  try {
    TRegEx regEx(QStringLiteral("ab(cd"));
    FAIL() << "no error";
  } catch (const ERegularExpressionError& E) {
    // "ab(cd" is five units long and the open group is noticed only at its end, hence offset 5.
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Error in regular expression at offset 5: "))) << E.what();
  }
  // The range runs backwards, from z down to a, so it cannot be compiled.
  EXPECT_THROW(TRegEx(QStringLiteral("[z-a]")), ERegularExpressionError);
}

TEST(RegularExpressions, AnExpressionWithoutPatternMatchesNothing) {
  const TRegEx none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.IsMatch(u"anything"));
  const TRegEx some(QStringLiteral("an"), {roIgnoreCase});
  EXPECT_TRUE(some.IsValid());
  EXPECT_EQ(some.Pattern(), QStringLiteral("an"));
  EXPECT_EQ(some.Options(), (TRegExOptions{roIgnoreCase}));
  EXPECT_TRUE(some.IsMatch(u"ANYTHING"));
}

}  // namespace
