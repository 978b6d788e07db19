/*
 * Table-driven checks of small text helpers: white space and tabs, Boolean words, quoted source
 * literals, UTF-8 stepping, line break escapes and identifier lookup, plus the integer minimum and
 * maximum functions. Most tables pair an input with its expected result, and output parameters
 * start with junk values so that an output left unwritten shows up. Where two functions undo each
 * other, a round trip is checked as well. The tests share no state and can run in any order.
 */
#include "World/KvStrUtils.h"
#include "World/NumUtils.h"

#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyx {
namespace {

TEST(NumUtils, MinAndMax) {
  EXPECT_EQ(Min2Int(3, -2), -2);
  EXPECT_EQ(Min2Int(-2, 3), -2);
  EXPECT_EQ(MaxNInt({4}), 4);
  EXPECT_EQ(MaxNInt({-7, 12, 3, 12, -1}), 12);
  const std::vector<int> values = {-5, -9, -6};
  EXPECT_EQ(MaxNInt(values), -5);
  // An empty span has no maximum, so the call raises an assertion error and returns no made-up
  // number.
  EXPECT_THROW(MaxNInt(std::span<const int>()), EAssertionFailed);
}

TEST(KvStrUtils, GetLeadWhiteSpaceInfo) {
  // Len counts the leading white space characters and Tabs the tabs among them. For "  \tx y" that
  // is 3 and 1, since the blank after x no longer counts. Vertical tab and carriage return are
  // white space too.
  struct Case {
    const char16_t* S;
    int Tabs, Len;
  };
  for (const Case& c : {Case{u"", 0, 0}, Case{u"x", 0, 0}, Case{u"  \tx y", 1, 3}, Case{u"\t\t", 2, 2},
                        Case{u"\x0B\r x", 0, 3}}) {
    int tabs = -1, len = -1;
    GetLeadWhiteSpaceInfo(c.S, tabs, len);
    EXPECT_EQ(tabs, c.Tabs) << QString::fromUtf16(c.S).toStdString();
    EXPECT_EQ(len, c.Len) << QString::fromUtf16(c.S).toStdString();
  }
}

TEST(KvStrUtils, BoolText) {
  EXPECT_EQ(BoolToStr(true), "True");
  EXPECT_EQ(BoolToStr(false), "False");
  for (const char16_t* s : {u"1", u"true", u"TRUE", u"yes", u"Ja", u"t", u"-1"}) EXPECT_TRUE(StrToBool(s));
  for (const char16_t* s : {u"0", u"false", u"No", u"NEE", u"f"}) EXPECT_FALSE(StrToBool(s));
  // Words must match as a whole and are not trimmed: " yes" fails although "yes" passes, and "Y"
  // fails although "t" passes. Of the numbers tried, 1, -1 and 0 are accepted and 2 is not.
  for (const char16_t* s : {u"2", u"", u" yes", u"Y", u"Truely"}) EXPECT_THROW(StrToBool(s), EConvertError);
  try {
    StrToBool(u"2");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "2 is not a valid Boolean value");
  }
}

TEST(KvStrUtils, SourceStrToStr) {
  // Expected is compared for failures too: out then holds the text decoded up to the error. 'abc
  // without its closing quote gives false and abc, and a line break inside the quotes stops after
  // ab.
  struct Case {
    const char16_t* Src;
    bool Ok;
    QString Expected;
  };
  const Case cases[] = {
      {u"'It''s'#13#10", true, QStringLiteral("It's\r\n")},
      {u"abc", true, QStringLiteral("abc")},
      {u"", true, QString()},
      {u"'abc", false, QStringLiteral("abc")},
      {u"'ab\r\nc'", false, QStringLiteral("ab")},
      {u"#65#66'C'", true, QStringLiteral("ABC")},
      {u"''", true, QString()},
      {u"''''", true, QStringLiteral("'")},
      {u"#", true, QString(QChar(0))},
      {u"#$41", true, QString(QChar(0))},           // hexadecimal is not decoded
      {u"'a' + 'b'", true, QStringLiteral("a")},    // text after the literal is not part of it
      {u"#128512", true, QString::fromUtf16(u"\U0001F600")},
      {u"#99999999999999999999", true, QString(QChar(QChar::ReplacementCharacter))},
  };
  for (const Case& c : cases) {
    // The junk shows that out is overwritten even when the source is empty or cannot be decoded.
    QString out = QStringLiteral("junk");
    EXPECT_EQ(SourceStrToStr(c.Src, out), c.Ok) << QString::fromUtf16(c.Src).toStdString();
    EXPECT_EQ(out, c.Expected) << QString::fromUtf16(c.Src).toStdString();
  }
  // The form with one argument returns the text and raises EConvertError where the other form
  // returns false.
  EXPECT_EQ(SourceStrToStr(u"'x'#9"), "x\t");
  try {
    SourceStrToStr(u"'abc");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Invalid string constant");
  }
}

TEST(KvStrUtils, StrToSourceStr) {
  // Control characters leave the quotes and become # codes, joined to the quoted parts without a
  // plus sign.
  EXPECT_EQ(StrToSourceStr(u"a\r\nb"), "'a'#13#10'b'");
  // Empty text still needs a literal, so it gives two quotes; a lone tab gives #9 without empty
  // quotes around it.
  EXPECT_EQ(StrToSourceStr(u""), "''");
  EXPECT_EQ(StrToSourceStr(u"It's"), "'It''s'");
  EXPECT_EQ(StrToSourceStr(u"\t"), "#9");
  EXPECT_EQ(StrToSourceStr(u"x\t"), "'x'#9");
  // Encoding and then decoding must give the same text back, including quotes, neighbouring
  // control characters and a character stored as a surrogate pair.
  for (const char16_t* s : {u"a\r\nb", u"'", u"''x''", u"\x01\x02 z", u"caf\u00e9 \U0001F600"}) {
    const QString text = QString::fromUtf16(s);
    EXPECT_EQ(SourceStrToStr(StrToSourceStr(text)), text) << text.toStdString();
  }
}

TEST(KvStrUtils, NextUtf8Char) {
  EXPECT_EQ(NextUtf8Char(nullptr), nullptr);
  // Step is the distance in bytes to the next character. The lead byte sets the length, but a step
  // also stops at the terminating zero: F0 announces four bytes, yet with one byte after it the
  // step is 2.
  struct Case {
    const char* Bytes;
    int Step;
  };
  // The literal "\xE0" "Ax" is split because a hex escape takes in all hex digits that follow, and
  // A is one of them.
  const Case cases[] = {
      {"", 0},
      {"Ax", 1},
      {"\xC3\xA9x", 2},
      {"\xE2\x82\xACx", 3},
      {"\xF0\x9F\x98\x80x", 4},
      {"\xF8\x80\x80\x80\x80x", 5},
      {"\xFC\x80\x80\x80\x80\x80x", 6},
      {"\x80x", 1},          // a stray continuation byte steps one
      {"\xE0" "Ax", 2},      // a three-byte lead without continuation steps two
      {"\xC3", 1},           // never past the terminating zero
      {"\xF0\x9F", 2},
      {"\xE0", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(NextUtf8Char(c.Bytes) - c.Bytes, c.Step) << c.Bytes;
}

TEST(KvStrUtils, FormatAndRestoreLineBreaks) {
  // CR LF, a lone CR and a lone LF all become the same \N, so the kind of break is lost here.
  EXPECT_EQ(FormatLineBreaks(u"a\r\nb\rc\nd"), "a\\Nb\\Nc\\Nd");
  // Backslashes are doubled so that a backslash followed by N in the text is not read back as a
  // line break.
  EXPECT_EQ(FormatLineBreaks(u"x\\y"), "x\\\\y");
  EXPECT_EQ(FormatLineBreaks(u"\n\n"), "\\N\\N");
  EXPECT_EQ(FormatLineBreaks(u"\U0001F600"), QString::fromUtf16(u"\U0001F600"));

  EXPECT_EQ(RestoreLineBreaks(u"a\\Nb"), "a\r\nb");
  // \L is removed without putting anything in its place, whereas \N becomes CR LF.
  EXPECT_EQ(RestoreLineBreaks(u"a\\Lb"), "ab");
  // A doubled backslash gives one, and a backslash before a letter with no special meaning is
  // dropped: \x becomes x. At the end of the text it has nothing to escape and stays.
  EXPECT_EQ(RestoreLineBreaks(u"a\\\\b\\xc"), "a\\bxc");
  EXPECT_EQ(RestoreLineBreaks(u"end\\"), "end\\");
  EXPECT_EQ(RestoreLineBreaks(u"a\vb\\\v"), "ab");
  // The marker is case-sensitive: \n is just an escaped n.
  EXPECT_EQ(RestoreLineBreaks(u"\\n"), "n");

  EXPECT_EQ(RestoreLineBreaks(FormatLineBreaks(u"one\ntwo\nthree")), "one\r\ntwo\r\nthree");
  // These come back unchanged because the one line break among them is already CR LF; a lone LF
  // would return as CR LF, as in the line above.
  for (const char16_t* s : {u"C:\\dir\\N.pas", u"\\", u"a\\\\N", u"x\r\ny\\Lz"}) {
    const QString text = QString::fromUtf16(s);
    EXPECT_EQ(RestoreLineBreaks(FormatLineBreaks(text)), text) << text.toStdString();
  }
}

TEST(KvStrUtils, ExtractIdentAtPos) {
  // Positions count from 1. Pos goes in as the cursor and comes out as the start of the
  // identifier. In "x := a_1.B" position 8 is the digit 1, and the search moves back to a at 6;
  // the dot ends the identifier.
  struct Case {
    const char16_t* Line;
    int Pos;
    bool Ok;
    const char16_t* Ident;
    int NewPos;
  };
  const Case cases[] = {
      {u"foo bar", 2, true, u"foo", 1},
      {u"foo bar", 4, true, u"foo", 1},      // on the blank: the identifier to the left
      {u"foo bar", 5, true, u"bar", 5},
      {u"foo bar", 99, true, u"bar", 5},     // clamped to the end
      {u"  foo", 1, true, u"foo", 3},        // nothing to the left: look right
      {u"  foo", -3, true, u"foo", 3},
      {u"x := a_1.B", 8, true, u"a_1", 6},
      {u"\u00c4rger(", 6, true, u"\u00c4rger", 1},
      {u"", 1, false, u"", 1},
      {u"  := ", 3, false, u"", 3},
  };
  for (const Case& c : cases) {
    int pos = c.Pos;
    QString ident = QStringLiteral("junk");
    ASSERT_EQ(ExtractIdentAtPos(c.Line, pos, ident), c.Ok) << QString::fromUtf16(c.Line).toStdString();
    // Ident and NewPos are compared for hits alone, so the last two rows just check that the
    // result is false.
    if (c.Ok) {
      EXPECT_EQ(ident, QString::fromUtf16(c.Ident)) << QString::fromUtf16(c.Line).toStdString();
      EXPECT_EQ(pos, c.NewPos) << QString::fromUtf16(c.Line).toStdString();
    }
  }
}

TEST(KvStrUtils, LeadingTabs) {
  // Expanded has the leading tabs turned into blanks, Filled has as many tabs as fit, and Width is
  // the column reached. Two blanks and two tabs at width 4 reach 4 and then 8, so Filled has two
  // tabs. Six blanks give one tab and two blanks. A leading carriage return adds no width, and a
  // tab after the first visible character is left as it is.
  struct Case {
    const char16_t* Line;
    int TabWidth;
    const char16_t* Expanded;
    const char16_t* Filled;
    int Width;
  };
  const Case cases[] = {
      {u" \tx", 4, u"    x", u"\tx", 4},
      {u"\tx", 4, u"    x", u"\tx", 4},
      {u"  \t\tx\ty", 4, u"        x\ty", u"\t\tx\ty", 8},
      {u"      x", 4, u"      x", u"\t  x", 6},
      {u"x\ty", 4, u"x\ty", u"x\ty", 0},
      {u"\t", 3, u"   ", u"\t", 3},
      {u"\r\tx", 4, u"    x", u"\tx", 4},
      {u"   ", 4, u"   ", u"   ", 3},
      {u"\tx", 1, u" x", u"\tx", 1},
      {u"", 4, u"", u"", 0},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf16(c.Line);
    EXPECT_EQ(ExpandLeadingTabs(line, c.TabWidth), QString::fromUtf16(c.Expanded)) << line.toStdString();
    EXPECT_EQ(OptimalFillTabs(line, c.TabWidth), QString::fromUtf16(c.Filled)) << line.toStdString();
    EXPECT_EQ(ExpandedLeadWhiteSpaceCnt(line, c.TabWidth), c.Width) << line.toStdString();
  }
  // Zero gives no tab stops to count to, so both functions raise an assertion error; 1 is the
  // smallest width used in the table.
  EXPECT_THROW(ExpandLeadingTabs(QStringLiteral("\tx"), 0), EAssertionFailed);
  EXPECT_THROW(OptimalFillTabs(QStringLiteral("  x"), 0), EAssertionFailed);
}

TEST(KvStrUtils, SmallPredicates) {
  // The character after the prefix must be an uppercase letter, which may be a non-ASCII one.
  // Fname fails on its n, F has nothing after the prefix, and F_1 goes on with a digit. The prefix
  // itself must match in case and must not be empty.
  EXPECT_TRUE(IsIdentPrefix(u"F", u"FName"));
  EXPECT_TRUE(IsIdentPrefix(u"T", u"T\u00c4rger"));
  EXPECT_FALSE(IsIdentPrefix(u"F", u"Fname"));
  EXPECT_FALSE(IsIdentPrefix(u"F", u"F"));
  EXPECT_FALSE(IsIdentPrefix(u"", u"Name"));
  EXPECT_FALSE(IsIdentPrefix(u"f", u"FName"));
  EXPECT_FALSE(IsIdentPrefix(u"F_", u"F_1"));

  // Positions count from 1 so that 0 can mean not found, and the first match wins.
  EXPECT_EQ(IndexOfChar(u'b', u"abcb"), 2);
  EXPECT_EQ(IndexOfChar(u'z', u"abc"), 0);
  EXPECT_EQ(IndexOfChar(u'a', u""), 0);

  EXPECT_FALSE(TextContainsBadLinebreaks(u""));
  // CR directly followed by LF is the one accepted break. In "a\r\r\n" the first CR is alone, and
  // in "a\r\n\n" the last LF is.
  EXPECT_FALSE(TextContainsBadLinebreaks(u"a\r\nb\r\n"));
  EXPECT_TRUE(TextContainsBadLinebreaks(u"a\nb"));
  EXPECT_TRUE(TextContainsBadLinebreaks(u"a\r\nb\r"));
  EXPECT_TRUE(TextContainsBadLinebreaks(u"a\rb"));
  EXPECT_TRUE(TextContainsBadLinebreaks(u"a\r\r\n"));
  EXPECT_TRUE(TextContainsBadLinebreaks(u"a\r\n\n"));

  for (char16_t c : {u'a', u'Z', u'_', u'0', u'9', u'\u00e9', u'\u0416', u'\u4e2d'})
    EXPECT_TRUE(IsLetterOrDigitCharacter(QChar(c))) << int(c);
  // The superscript two is not taken as a digit, and half of a surrogate pair is not a letter by
  // itself.
  for (char16_t c : {u' ', u'-', u'$', u'.', u'\t', u'\u00b2', u'\xd83d'})
    EXPECT_FALSE(IsLetterOrDigitCharacter(QChar(c))) << int(c);
}

}  // namespace
}  // namespace kyx
