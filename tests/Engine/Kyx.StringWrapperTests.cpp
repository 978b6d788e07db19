/*
 * Checks how TStringWrapper breaks a long line after a delimiter and appends the pieces to a
 * string list. Some tests compare exact lines; others run many widths and indents and check just
 * what has to hold for each, such as no lost characters. Wrap builds a wrapper for a single line,
 * and Squeezed makes input and output comparable by dropping white space.
 */
#include "Engine/Kyx.StringWrapper.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

QStringList Wrap(const QString& Line, int Indention, int WrapWidth, int TabWidth = 4, bool UseTabs = false) {
  // Declared before the wrapper, which is given a pointer to it and writes its lines there.
  TStringList out;
  TStringWrapper w(&out, Indention, WrapWidth, TabWidth);
  w.SetUseTabs(UseTabs);
  w.WrapString(Line);
  return out.ToStringList();
}

// The text without any white space, to see that wrapping lost or added nothing.
QString Squeezed(const QStringList& Lines) {
  QString s = Lines.join(QString());
  // Everything up to code 32 goes, that is the blank and the control characters. Added indents and
  // blanks dropped at a break then make no difference.
  s.removeIf([](QChar C) { return C.unicode() <= 32; });
  return s;
}

}  // namespace

TEST(StringWrapper, BreaksAfterTheLastDelimiterBeforeTheWrapColumn) {
  //                      position 6 is a blank, 15 a comma; 30 characters in all
  const QString line = QStringLiteral("procA Bxxxxxxx,Cxxxxxxxxxxxxxx");
  ASSERT_EQ(line.size(), 30);
  // The comma at position 15 is the last delimiter within 20 columns, so the first line has 15
  // characters. The other 15 get an indent of 2 and make a line of 17.
  EXPECT_EQ(Wrap(line, 2, 20), (QStringList{"procA Bxxxxxxx,", "  Cxxxxxxxxxxxxxx"}));
  // Three leading blanks and a width larger by three give the same break. The next line is
  // indented by the line's own 3 plus 2, which is 5.
  EXPECT_EQ(Wrap(QStringLiteral("   ") + line, 2, 23), (QStringList{"   procA Bxxxxxxx,", "     Cxxxxxxxxxxxxxx"}));
}

// A line is left too long rather than cut inside a word. The leading blanks are no place to break,
// a dot is no delimiter, and an empty string still gives one empty line.
TEST(StringWrapper, LinesThatCannotBeBrokenStayWhole) {
  const QString ident = QStringLiteral("  AVeryLongIdentifierWithoutAnyBreakAtAll");
  EXPECT_EQ(Wrap(ident, 2, 10), QStringList{ident});
  EXPECT_EQ(Wrap(QStringLiteral("a.b.c.d.e.f.g.h.i.j"), 2, 8), QStringList{"a.b.c.d.e.f.g.h.i.j"});
  EXPECT_EQ(Wrap(QStringLiteral("short;"), 2, 20), QStringList{"short;"});
  EXPECT_EQ(Wrap(QString(), 2, 20), QStringList{""});
}

TEST(StringWrapper, WrapsLongClausesIntoLinesOfTheWidth) {
  const QString uses = QStringLiteral(
      "uses SysUtils, Classes, Windows, Messages, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls;");
  for (int width : {20, 30, 45}) {
    SCOPED_TRACE(width);
    const QStringList lines = Wrap(uses, 2, width);
    EXPECT_GT(lines.size(), 1);
    // This can be met because the longest piece, such as Messages with its comma, has 9 characters
    // and fits with the indent of 2 even into 20 columns.
    for (const QString& l : lines) EXPECT_LE(l.size(), width) << l.toStdString();
    for (int i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].startsWith(QStringLiteral("  ")));
    EXPECT_EQ(Squeezed(lines), Squeezed({uses}));
  }
}

TEST(StringWrapper, AlwaysEndsAndKeepsEveryCharacter) {
  const QString lines[] = {
      QStringLiteral("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p"),
      QStringLiteral("f(a,b;c{x}d,(e,f),g) // tail, tail, tail"),
      QStringLiteral("x := 'a,b,c,d,e,f,g,h' + 'unterminated, string, here"),
      QStringLiteral("        ,,,,,,,,,,,,,,,,,,,,,,,,,,,,"),
      QStringLiteral("{ a comment, never closed, in, a line"),
  };
  for (const QString& line : lines) {
    // An indent of 100 is far beyond the width of 8. It is cut down to 4, half the width, which
    // leaves room for text on each line.
    for (int indent : {0, 4, 100}) {
      SCOPED_TRACE(line.toStdString() + " indent " + std::to_string(indent));
      const QStringList out = Wrap(line, indent, 8);
      // Fails a run that puts out line after line while taking in hardly any text.
      EXPECT_LT(out.size(), 40);
      EXPECT_EQ(Squeezed(out), Squeezed({line}));
    }
  }
}

TEST(StringWrapper, LineCommentsAreNotBrokenInto) {
  // Commas behind the two slashes are no break points, since the rest of a broken comment would
  // become code. The second line therefore runs well past the width of 8.
  EXPECT_EQ(Wrap(QStringLiteral("a, b // c, d, e, f, g, h"), 0, 8),
            (QStringList{"a,", "b // c, d, e, f, g, h"}));
}

TEST(StringWrapper, TabsAreExpandedAndOptionallyRefilled) {
  // The tab becomes 4 blanks, which makes the first line exactly 14 wide. In the second call the
  // new line starts at 4 plus 4 columns, and these are written back as two tabs.
  EXPECT_EQ(Wrap(QStringLiteral("\tfoo(alpha, beta)"), 0, 14, 4),
            (QStringList{"    foo(alpha,", "    beta)"}));
  EXPECT_EQ(Wrap(QStringLiteral("\tfoo(alpha, beta)"), 4, 14, 4, true),
            (QStringList{"\tfoo(alpha,", "\t\tbeta)"}));
}

TEST(StringWrapper, SettingsAreClamped) {
  TStringList out;
  // The indent is limited to half the width, so 10 becomes 6 at a width of 12, and a tab width of
  // 0 becomes 1. Further down the width stops at 8, where an indent of 9 becomes 4.
  TStringWrapper w(&out, 10, 12, 0);
  EXPECT_EQ(w.WrapWidth(), 12);
  EXPECT_EQ(w.Indention(), 6);
  EXPECT_EQ(w.TabWidth(), 1);
  EXPECT_EQ(w.Language(), lanPascal);
  EXPECT_FALSE(w.UseTabs());
  w.SetWrapWidth(5);
  EXPECT_EQ(w.WrapWidth(), 8);
  w.SetIndention(-3);
  EXPECT_EQ(w.Indention(), 0);
  w.SetIndention(9);
  EXPECT_EQ(w.Indention(), 4);
  EXPECT_TRUE(w.Delimiters().test('('));
  EXPECT_TRUE(w.Delimiters().test(' '));
  EXPECT_FALSE(w.Delimiters().test(0));
  EXPECT_FALSE(w.Delimiters().test('.'));
  EXPECT_THROW(TStringWrapper(nullptr, 0, 20, 4), EAssertionFailed);
}

TEST(StringWrapper, WrapStringsIntoItsOwnInput) {
  TStringList list;
  list.Add(QStringLiteral("a, bbbbbbbb, c"));
  list.Add(QStringLiteral("short"));
  TStringWrapper w(&list, 0, 8, 4);
  // Output goes to the end of the list that is being read. Only the two lines present at the start
  // are wrapped, not the four that are added. The piece with eight b and a comma has 9 characters
  // and stays whole.
  w.WrapStrings(list);
  EXPECT_EQ(list.ToStringList(), (QStringList{"a, bbbbbbbb, c", "short", "a,", "bbbbbbbb,", "c", "short"}));
}
