/*
 * Checks the run-time helpers for formatting, exceptions, text comparison, trimming, number
 * parsing, byte decoding and file names against literal results. Where literals would not cover
 * enough, a reference decides instead: CompareText is measured against Qt's comparison, and
 * CompareTextOrder against a stable sort that itself uses CompareText, so a fault in CompareText
 * shows up in the first of these tests. The assertion tests also exercise a replaceable hook,
 * which is shared state and has to be cleared again.
 */
#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QString>
#include <QStringList>

using namespace kyx;

namespace {

// One call of Format with its outcome. The table of bad directives leaves Expected empty, since
// those calls must raise and the field is not read.
struct FormatCase {
  const char16_t* Fmt;
  std::vector<TVarRec> Args;
  const char16_t* Expected;
};

// Uses the overload that takes a pointer and a count, because the arguments sit in a vector; an
// empty vector passes a count of 0.
QString Fmt(const FormatCase& c) { return Format(c.Fmt, c.Args.data(), int(c.Args.size())); }

}  // namespace

TEST(Format, Directives) {
  const std::vector<FormatCase> cases = {
      {u"%s\\%d.0", {QStringLiteral("Software\\Torvel Software\\Kyx"), 15}, u"Software\\Torvel Software\\Kyx\\15.0"},
      {u"%d%%", {50}, u"50%"},
      {u"%5d|%-5d|", {42, 42}, u"   42|42   |"},
      {u"%.4d", {7}, u"0007"},
      {u"%.4d", {-7}, u"-0007"},
      {u"%x", {255}, u"FF"},
      {u"%.4x", {255}, u"00FF"},
      {u"%x", {-1}, u"FFFFFFFF"},
      {u"%u", {-1}, u"4294967295"},
      {u"%.2f", {3.14159}, u"3.14"},
      {u"%f", {2.5}, u"2.50"},
      {u"%n", {1234567.891}, u"1,234,567.89"},
      {u"%.0n", {-1234.0}, u"-1,234"},
      {u"%g", {1.5}, u"1.5"},
      {u"%g", {100.0}, u"100"},
      {u"%e", {1234.5}, u"1.23450000000000E+003"},
      {u"%.3s", {QStringLiteral("abcdef")}, u"abc"},
      {u"%1:s-%0:s-%s", {QStringLiteral("a"), QStringLiteral("b")}, u"b-a-b"},
      {u"%*d", {4, 7}, u"   7"},
      {u"#%d", {13}, u"#13"},
      {u"no directives", {}, u"no directives"},
  };
  // An explicit index also moves the running position: in "%1:s-%0:s-%s" the last directive
  // follows index 0 and so takes argument 1, giving "b-a-b". The star in "%*d" uses up an argument
  // of its own, so 4 is the width and 7 the value. A precision on an integer counts digits without
  // the sign: -7 with "%.4d" is "-0007".
  for (const auto& c : cases) EXPECT_EQ(Fmt(c), QString::fromUtf16(c.Expected)) << QString::fromUtf16(c.Fmt).toStdString();
}

TEST(Format, ArgumentTextIsNeverReadAsDirectives) {
  // Inserted text is not scanned again. If it were, the "%d" inside the first argument would take
  // the 3.
  EXPECT_EQ(Format(u"[%s] %d", {QStringLiteral("%s%d%%"), 3}), QStringLiteral("[%s%d%%] 3"));
}

TEST(Format, BadDirectivesRaiseConvertError) {
  const std::vector<FormatCase> bad = {
      {u"%d", {QStringLiteral("x")}, u""},    // wrong kind
      {u"%s", {5}, u""},                      // wrong kind
      {u"%s %s", {QStringLiteral("a")}, u""}, // missing argument
      {u"%", {}, u""},                        // dangling percent
      {u"%q", {1}, u""},                      // unknown type
      {u"%5:s", {QStringLiteral("a")}, u""},  // index out of range
  };
  for (const auto& c : bad) {
    try {
      Fmt(c);
      ADD_FAILURE() << "no error for " << QString::fromUtf16(c.Fmt).toStdString();
    } catch (const EConvertError& e) {
      // The message has to quote the format string, so that a failing call can be found from its
      // error alone.
      EXPECT_TRUE(e.Message().contains(QString::fromUtf16(c.Fmt)));
    }
  }
}

TEST(Exceptions, AssertionCarriesMessageFileAndLine) {
  try {
    KYX_ASSERT(1 + 1 == 3, "arithmetic broke");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.AssertMessage(), QStringLiteral("arithmetic broke"));
    EXPECT_TRUE(e.File().endsWith(QStringLiteral("SysUtilsTests.cpp")));
    // The line number moves whenever this file is edited, so it is only checked to be positive and
    // to agree with the number in the message.
    EXPECT_GT(e.Line(), 0);
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("arithmetic broke (")));
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral(", line %1)").arg(e.Line())));
  }
}

TEST(Exceptions, WhatIsUtf8OfMessage) {
  const Exception e(QStringLiteral("Grüße"));
  EXPECT_STREQ(e.what(), "Grüße");
  EXPECT_THROW(Abort(), EAbort);
}

TEST(Strings, CaseInsensitiveComparison) {
  EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
  EXPECT_LT(CompareText(u"abc", u"abd"), 0);
  EXPECT_TRUE(SameText(u"Über", u"üBER"));
  EXPECT_FALSE(SameText(u"abc", u"abcd"));
  EXPECT_TRUE(SameTextAscii(u"BEGIN", u"begin"));
  EXPECT_FALSE(SameTextAscii(u"Über", u"üBER"));  // only ASCII letters fold
  EXPECT_NE(CompareStr(u"a", u"A"), 0);
}

// CompareText orders and matches every pair as Qt's case-insensitive comparison does, with ASCII
// compared on its own and anything else handed over from the first unit outside ASCII.
TEST(Strings, CompareTextAgreesWithQtsCaseInsensitiveComparison) {
  // "_", "[" and "`" lie between "Z" and "a" in ASCII, so their place against letters depends on
  // whether folding goes to lower or upper case. The Kelvin sign U+212A folds to plain "k", so a
  // text outside ASCII can equal an ASCII one. The surrogate pairs check folding of characters
  // that take two units.
  const QStringList words{
      QString(), "a", "A", "ab", "aB", "b", "_", "[", "@", "`", "{", "z", "Z", "Unit1", "UNIT10", "unit2",
      "System.Classes", "system.classes", "\u00dcber", "\u00fcBER", "Uber", "\u00e9t\u00e9", "\u00c9T\u00c9", "etE",
      "\u212a", "k", "K", "Kelvin", "\u212aelvin", "a\u00df", "A\u1e9e", "a\U0001d400", "A\U0001D400", "a\U00010428",
      "A\U00010400", "\u0130", "i\u0307", "\u03a3", "\u03c3", "\u03c2", "x\u0080", "x\u007f"};
  // Only the sign of a comparison has a meaning, so both results are reduced to -1, 0 or 1 before
  // they are compared.
  const auto sign = [](int V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); };
  // Both loops run over the whole list, so a pair is tried in both directions and a word is also
  // compared with itself.
  for (const QString& a : words) {
    for (const QString& b : words) {
      const int expected = sign(QStringView(a).compare(QStringView(b), Qt::CaseInsensitive));
      EXPECT_EQ(sign(CompareText(a, b)), expected) << a.toStdString() << " / " << b.toStdString();
      EXPECT_EQ(SameText(a, b), a.size() == b.size() && expected == 0) << a.toStdString() << " / " << b.toStdString();
    }
  }
}

// CompareTextOrder puts texts where a stable sort by CompareText puts them: texts that share
// their first 8 or 16 units, that differ only in case, that stop being ASCII at the key's edge,
// prefixes of each other and texts with U+0000, over many mixes of them. Many texts that are
// ASCII in their first 8 (or 16) units are ordered by those units first, then among equal ones.
TEST(Strings, CompareTextOrderIsTheStableSortByCompareText) {
  const QStringList anyPieces{"a", "A", "b", "Z", "_", ".", "0", "9", "\u00e9", "\u00c9", "\u212a", "k", "K",
                              "\U0001d400", QString(QChar(0)), "Unit", "UNIT", "System.", "Generics."};
  QStringList asciiPieces;
  // U+0000 is below 0x80 and therefore stays among the ASCII pieces.
  for (const QString& piece : anyPieces)
    if (std::all_of(piece.begin(), piece.end(), [](QChar C) { return C.unicode() < 0x80; })) asciiPieces << piece;
  struct TMix {
    const char* Name;
    QString Prefix;  // every text starts with it, unless cut
    QStringList Pieces;
    int MaxCount;
  };
  // "Generics" is exactly 8 units and "Generics.Collect" exactly 16, so the first random piece
  // starts right at the edge of the key.
  const TMix mixes[] = {
      {"any texts", "", anyPieces, 60},
      {"many ASCII texts", "", asciiPieces, 600},
      {"many texts that leave ASCII after 8 units", "Generics", anyPieces, 600},
      {"many texts that leave ASCII after 16 units", "Generics.Collect", anyPieces, 600},
      {"many texts, some not ASCII in their first 8 units", "", anyPieces, 600},
  };
  // A fixed seed gives the same texts in each run, so a reported mix and round can be reproduced.
  uint64_t state = 12345;
  const auto next = [&state](uint64_t Range) {
    // The multiplication is meant to wrap modulo 2^64, which is well defined for unsigned types.
    // The shift drops the low bits, which repeat after short periods in such a generator.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % Range;
  };
  for (const TMix& mix : mixes) {
    for (int round = 0; round < 200; ++round) {
      QStringList texts;
      // This counts base texts; the two optional copies can bring a round to three times as many.
      const int count = 1 + int(next(uint64_t(mix.MaxCount)));
      for (int i = 0; i < count; ++i) {
        QString text = mix.Prefix;
        const int parts = int(next(9));
        for (int p = 0; p < parts; ++p) text += mix.Pieces[int(next(uint64_t(mix.Pieces.size())))];
        texts.append(text);
        // Copies that differ in case, or that are cut at the edges of the key.
        if (next(4) == 0) texts.append(text.toUpper());
        // Cuts keep 0 to 19 units, on both sides of 8 and 16. A cut longer than the text returns
        // it whole, which adds exact duplicates.
        if (next(4) == 0) texts.append(text.left(int(next(20))));
      }
      // The views point into the strings of texts, which must stay alive and unchanged while they
      // are used.
      std::vector<QStringView> views(texts.begin(), texts.end());
      std::vector<int> expected(views.size());
      for (size_t i = 0; i < expected.size(); ++i) expected[i] = int(i);
      // Stability leaves equal texts in index order, so there is exactly one right permutation and
      // the vectors can be compared directly.
      std::stable_sort(expected.begin(), expected.end(),
                       [&views](int A, int B) { return CompareText(views[size_t(A)], views[size_t(B)]) < 0; });
      ASSERT_EQ(CompareTextOrder(views), expected)
          << mix.Name << ", round " << round << ": " << texts.join(u'|').toStdString();
      // The flags tell which text of the order equals the one before it.
      std::vector<char> same;
      // Asking for the flags must not change the order.
      ASSERT_EQ(CompareTextOrder(views, &same), expected) << mix.Name << ", round " << round;
      ASSERT_EQ(same.size(), expected.size());
      for (size_t i = 0; i < same.size(); ++i) {
        // The first place has no predecessor, so its flag is 0.
        const bool equal = i > 0 && CompareText(views[size_t(expected[i - 1])], views[size_t(expected[i])]) == 0;
        ASSERT_EQ(bool(same[i]), equal) << mix.Name << ", round " << round << " place " << i;
      }
    }
  }
  EXPECT_TRUE(CompareTextOrder({}).empty());
  const std::vector<QStringView> named{u"unit10", u"Unit1", u"UNIT1", u"abcdefghijklmnopqr", u"ABCDEFGHIJKLMNOPq"};
  // Index 4 is, apart from case, the first 17 units of index 3, and a prefix sorts first. "Unit1"
  // and "UNIT1" are equal and keep their order 1, 2; "unit10" is longer and comes last. Only place
  // 3 repeats its predecessor.
  EXPECT_EQ(CompareTextOrder(named), (std::vector<int>{4, 3, 1, 2, 0}));
  std::vector<char> same;
  CompareTextOrder(named, &same);
  EXPECT_EQ(same, (std::vector<char>{0, 0, 0, 1, 0}));
}

TEST(Strings, TrimRemovesAllBlankCharacters) {
  // Control characters such as U+0001 count as blank at the ends; the space inside the text stays.
  EXPECT_EQ(Trim(u"\t \x01 ab c\r\n"), QStringLiteral("ab c"));
  EXPECT_EQ(TrimLeft(u"  x "), QStringLiteral("x "));
  EXPECT_EQ(TrimRight(u"  x \t"), QStringLiteral("  x"));
  EXPECT_EQ(Trim(u"   "), QString());
}

TEST(Strings, PosAndCopyAreOneBasedAndClamped) {
  EXPECT_EQ(Pos(u"b", u"abcb"), 2);
  // The third argument sets where the search starts, yet the result still counts from the start of
  // the text.
  EXPECT_EQ(Pos(u"b", u"abcb", 3), 4);
  EXPECT_EQ(Pos(u"z", u"abc"), 0);
  // An empty search text gives 0, the same answer as not found.
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  EXPECT_EQ(Copy(u"abcdef", 2, 3), QStringLiteral("bcd"));
  EXPECT_EQ(Copy(u"abcdef", 5, 100), QStringLiteral("ef"));
  EXPECT_EQ(Copy(u"abc", 10, 1), QString());
  // A start of 0 is treated as 1 without shortening the count, so two units come back.
  EXPECT_EQ(Copy(u"abc", 0, 2), QStringLiteral("ab"));
}

TEST(Numbers, StrToIntForms) {
  struct Case {
    const char16_t* Text;
    bool Ok;
    int Value;
  };
  const Case cases[] = {
      {u"42", true, 42},          {u"  -17", true, -17},         {u"+5", true, 5},
      {u"$1F", true, 31},         {u"0x10", true, 16},           {u"$FFFFFFFF", true, -1},
      {u"2147483647", true, 2147483647}, {u"2147483648", false, 0}, {u"-2147483648", true, INT32_MIN},
      {u"", false, 0},            {u"12a", false, 0},            {u"1 ", false, 0},
      {u"-", false, 0},           {u"$", false, 0},
  };
  for (const auto& c : cases) {
    // No expected value is -999, so a success that forgets to set v is noticed. After a failure v
    // is not checked.
    int v = -999;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << QString::fromUtf16(c.Text).toStdString();
    if (c.Ok) {
      // Hexadecimal digits may fill all 32 bits, so "$FFFFFFFF" reads as -1, while decimal
      // 2147483648 is one above the largest int and fails. Leading blanks are accepted, trailing
      // ones are not.
      EXPECT_EQ(v, c.Value) << QString::fromUtf16(c.Text).toStdString();
    }
  }
  EXPECT_EQ(StrToIntDef(u"x", 7), 7);
  try {
    StrToInt(u"2x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'2x' is not a valid integer value"));
  }
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(TextBytes, AnsiIsUtf8WhenValidElseWindows1252) {
  EXPECT_EQ(AnsiBytesToString(QByteArray("plain")), QStringLiteral("plain"));
  // The literal is split before "e" because that letter is a hexadecimal digit and would otherwise
  // be read as part of the \x9F escape.
  EXPECT_EQ(AnsiBytesToString(QByteArray("Gr\xC3\xBC\xC3\x9F" "e")), QStringLiteral("Grüße"));
  // 0xFC alone is not UTF-8: Windows-1252 u-umlaut; 0x80 is the euro sign there.
  EXPECT_EQ(AnsiBytesToString(QByteArray("Gr\xFC\x80")), QString::fromUtf16(u"Grü\u20AC"));
  // The explicit length keeps the zero byte; without it QByteArray would stop after "a".
  const QByteArray withNul("a\0b", 3);
  EXPECT_EQ(AnsiBytesToString(withNul).size(), 3);
}

TEST(FileNames, AcceptBothSeparators) {
  EXPECT_EQ(ExtractFileName(QStringLiteral("C:\\src\\Unit1.pas")), QStringLiteral("Unit1.pas"));
  EXPECT_EQ(ExtractFileName(QStringLiteral("/src/Unit1.pas")), QStringLiteral("Unit1.pas"));
  EXPECT_EQ(ExtractFilePath(QStringLiteral("/src/Unit1.pas")), QStringLiteral("/src/"));
  EXPECT_EQ(ExtractFileDir(QStringLiteral("/src/Unit1.pas")), QStringLiteral("/src"));
  EXPECT_EQ(ExtractFileExt(QStringLiteral("/src.d/Unit1.pas")), QStringLiteral(".pas"));
  // The dot belongs to the folder name, so the file has no extension.
  EXPECT_EQ(ExtractFileExt(QStringLiteral("/src.d/Makefile")), QString());
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/x.pas"), QStringLiteral(".dcu")), QStringLiteral("/a.b/x.dcu"));
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/x"), QStringLiteral(".dcu")), QStringLiteral("/a.b/x.dcu"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a//")), QStringLiteral("/a"));
  // The root keeps its delimiter, as removing it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
}

namespace {
// RecordAssert has no object to write to, so it leaves what it saw in these globals for the test
// to read.
QString GHookMsg;
int GHookLine = 0;
void RecordAssert(const QString& Msg, const QString&, int Line) {
  GHookMsg = Msg;
  GHookLine = Line;
}
// Throws an int, which a handler for Exception types would not catch.
void ThrowingHook(const QString&, const QString&, int) { throw 42; }
}  // namespace

TEST(Exceptions, AssertHookSeesFailureBeforeTheRaise) {
  SetAssertErrorProc(RecordAssert);
  EXPECT_THROW(KYX_ASSERT(false, "hooked"), EAssertionFailed);
  EXPECT_EQ(GHookMsg, QStringLiteral("hooked"));
  EXPECT_GT(GHookLine, 0);
  SetAssertErrorProc(ThrowingHook);  // a hook that throws never replaces the assertion
  EXPECT_THROW(KYX_ASSERT(false, "again"), EAssertionFailed);
  // The hook outlives this test, so it is removed before later assertions can reach ThrowingHook.
  SetAssertErrorProc(nullptr);
}
