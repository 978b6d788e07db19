/*
 * Checks how the text streams cut text into lines, store it, hand it on and read it back.
 * TStringsText works in place on a caller's list, TTextString on one text with a position, and
 * TBufListText on a growing buffer of lines. Filters stand on a base stream, which they may own,
 * and change or pass on what goes through them. Tests write through a stream and then compare the
 * list or AsString, so it matters when a stream lets go of its list or its base. The
 * stream-creating function and the registered resource file outlive a single object, so the tests
 * that set them also remove them.
 */
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QResource>
#include <QStringList>

namespace kyx {
namespace {

QStringList TextStrmLines(const TStrings& S) { return S.ToStringList(); }

// --- splitting text into lines ------------------------------------------------------------

struct TSplitCase {
  // Read up to its first zero character, because fromUtf16 gets no length here; text with a zero
  // inside needs a test of its own.
  const char16_t* Text;
  QStringList AsStringLines;   // SetAsString (CR LF only, no empty last line)
  QStringList TextLinesLines;  // WriteTextLines (CR LF, CR, LF; always a last piece)
};

// The case a CR CR LF b shows both rules at once. SetAsString cuts only at the CR LF pair, so the
// first CR stays in the line "a\r". WriteTextLines takes the lone CR as one line end and the CR LF
// as the next, which leaves an empty line between a and b.
TEST(TextStream, SetAsStringAndWriteTextLinesSplitDifferently) {
  const TSplitCase cases[] = {
      {u"a\r\nb\r\n", {"a", "b"}, {"a", "b", ""}},
      {u"", {}, {""}},
      {u"a\nb\rc", {"a\nb\rc"}, {"a", "b", "c"}},
      {u"a\r\n\r\nb", {"a", "", "b"}, {"a", "", "b"}},
      {u"a\r\r\nb", {"a\r", "b"}, {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.Text);
    TStringList a;
    {
      TStringsText s(&a, false);
      s.SetAsString(text);
    }
    EXPECT_EQ(TextStrmLines(a), c.AsStringLines) << text.toStdString();
    TStringList b;
    {
      TStringsText s(&b, false);
      s.WriteTextLines(text);
    }
    EXPECT_EQ(TextStrmLines(b), c.TextLinesLines) << text.toStdString();
  }
}

TEST(TextStream, WriteTextLinesStopsAtZeroCharacter) {
  TStringList list;
  TStringsText s(&list, false);
  // The length 7 carries the zero character into the QString; without it the text would end at b
  // before WriteTextLines saw it. The line end after c is not reached either, so both c and d are
  // dropped.
  s.WriteTextLines(QString::fromUtf16(u"a\nb\0c\nd", 7));
  EXPECT_EQ(TextStrmLines(list), QStringList({"a", "b"}));
}

TEST(TextStream, HelpersWriteWholeLines) {
  TStringList list;
  TStringList source;
  source.SetStringList({"x", "y"});
  TStringsText s(&list, false);
  // The first argument itself looks like a format. It must be put in as it stands and not scanned
  // again, or its %d would take up the 3.
  s.WriteLnFmt(u"%s=%d", {QStringLiteral("%s %d"), 3});  // text in arguments stays text
  s.NewLine();
  s.WriteStrings(source);
  EXPECT_EQ(TextStrmLines(list), QStringList({"%s %d=3", "", "x", "y"}));
  EXPECT_EQ(s.AsString(), QStringLiteral("%s %d=3\r\n\r\nx\r\ny\r\n"));
}

TEST(TextStream, CreateStreamFuncCanBeInstalledAndCleared) {
  EXPECT_FALSE(TTextStream::CreateStreamFunc());
  QString header;
  TTextStream::SetCreateStreamFunc([&](const QString& H, const QString&) -> std::unique_ptr<TTextStream> {
    header = H;
    return std::make_unique<TTextString>();
  });
  ASSERT_TRUE(TTextStream::CreateStreamFunc());
  EXPECT_NE(TTextStream::CreateStreamFunc()(QStringLiteral("H"), QStringLiteral("T")), nullptr);
  EXPECT_EQ(header, QStringLiteral("H"));
  // The installed lambda refers to the local variable header and is reached through the class, not
  // an object. Left in place, it would outlive that variable and be seen by later tests.
  TTextStream::SetCreateStreamFunc(nullptr);
  EXPECT_FALSE(TTextStream::CreateStreamFunc());
}

// --- TStringsText -------------------------------------------------------------------------

TEST(StringsText, ResetOntoFilledListOverwritesInPlace) {
  TStringList list;
  list.SetStringList({"1", "2", "3"});
  // Writing starts at the first line of the filled list: a and b replace 1 and 2, and 3 stays
  // because the list is not cleared or cut short.
  TStringsText s(&list, false);
  s.WriteLine(QStringLiteral("a"));
  s.WriteLine(QStringLiteral("b"));
  EXPECT_EQ(TextStrmLines(list), QStringList({"a", "b", "3"}));
  // Write sets the current line without moving on, so LineNr stays 2. The following WriteLine
  // replaces that same third line, which is why the result holds c and no trace of the plus signs.
  s.Write(QStringLiteral("+"));
  s.Write(QStringLiteral("+"));
  EXPECT_EQ(s.LineNr(), 2);
  s.WriteLine(QStringLiteral("c"));
  s.Write(QStringLiteral("d"));  // beyond the end: a new line
  EXPECT_EQ(TextStrmLines(list), QStringList({"a", "b", "c", "d"}));
}

TEST(StringsText, ReadsLinesInOrder) {
  TStringList list;
  list.SetStringList({"x", "y"});
  TStringsText s(&list, true);
  QStringList read;
  while (!s.EndOfFile()) read.append(s.ReadLine());
  EXPECT_EQ(read, QStringList({"x", "y"}));
  s.Reset();
  EXPECT_EQ(s.ReadLine(), QStringLiteral("x"));
  // Only one line has been read since the Reset, yet AsString gives the whole list, independent of
  // the reading position.
  EXPECT_EQ(s.AsString(), QStringLiteral("x\r\ny\r\n"));
}

TEST(StringsText, ReadOnlyRefusesWrites) {
  TStringList list;
  list.SetStringList({"x"});
  TStringsText s(&list, true);
  // Both methods go through one pointer type, so this loop compiles only while they share a
  // signature and have no overloads.
  for (auto write : {&TStringsText::Write, &TStringsText::WriteLine}) {
    try {
      (s.*write)(QStringLiteral("y"));
      // ADD_FAILURE does not leave the test as FAIL would, so WriteLine is still tried when Write
      // fails to raise.
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Cannot write to read only strings"));
    }
  }
  EXPECT_EQ(TextStrmLines(list), QStringList({"x"}));
}

TEST(StringsText, WritableStreamReportsOneChangeWhenDetached) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  {
    TStringsText s(&list, false);
    s.WriteLine(QStringLiteral("a"));
    s.WriteLine(QStringLiteral("b"));
    s.Write(QStringLiteral("c"));
    // The writable stream keeps an update open on the list for its whole life. The three writes
    // are therefore held back and reach OnChange as one call when the stream is destroyed.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.UpdateCount(), 1);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.UpdateCount(), 0);

  // Moving to another list closes the first bracket and opens one on the new list.
  TStringList other;
  TStringsText s(&list, false);
  s.SetStrings(&other);
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(other.UpdateCount(), 1);
  // A null list is accepted and means detached: the bracket on the old list is closed and no new
  // one is opened.
  s.SetStrings(nullptr);
  EXPECT_EQ(other.UpdateCount(), 0);

  // A read-only stream leaves the bracket alone.
  TStringsText r(&list, true);
  // The stream s left this list earlier, so a count above zero here could come only from r.
  EXPECT_EQ(list.UpdateCount(), 0);
}

// --- TTextString --------------------------------------------------------------------------

struct TStreamReadCase {
  const char16_t* Text;
  QStringList Lines;
  // Set once a line has ended in a lone CR or LF. A last line with no line end at all does not
  // count as bad.
  bool BadLineFeeds;
};

// A closing CR LF ends the last line and opens no further one, unlike WriteTextLines: "\r\n" is
// one empty line and an empty text is none. LineNr counts the lines read so far.
TEST(TextString, ReadLineSplitsAndFlagsBadLineFeeds) {
  const TStreamReadCase cases[] = {
      {u"a\r\nb\r\n", {"a", "b"}, false},
      {u"a\r\nb", {"a", "b"}, false},
      {u"a\nb", {"a", "b"}, true},
      {u"a\r\rb", {"a", "", "b"}, true},
      {u"\r\n", {""}, false},
      {u"", {}, false},
  };
  for (const auto& c : cases) {
    TTextString s(QString::fromUtf16(c.Text));
    QStringList read;
    while (!s.EndOfFile()) read.append(s.ReadLine());
    EXPECT_EQ(read, c.Lines) << QString::fromUtf16(c.Text).toStdString();
    EXPECT_EQ(s.BadLineFeeds(), c.BadLineFeeds) << QString::fromUtf16(c.Text).toStdString();
    EXPECT_EQ(s.LineNr(), c.Lines.size());
  }
}

TEST(TextString, ZeroCharacterIsPartOfTheLine) {
  // Six characters including the zero, which ReadLine keeps as ordinary text, whereas
  // WriteTextLines stops at it.
  TTextString s(QString::fromUtf16(u"a\0b\r\nc", 6));
  EXPECT_EQ(s.ReadLine(), QString::fromUtf16(u"a\0b", 3));
  EXPECT_EQ(s.ReadLine(), QStringLiteral("c"));
}

TEST(TextString, ReadingBeyondTheEndRaisesAndKeepsThePosition) {
  TTextString s(QStringLiteral("a\r\n"));
  s.ReadLine();
  // Taken once the only line has been read, so the failed read below must leave the position
  // exactly here.
  const int position = s.Position();
  try {
    s.ReadLine();
    FAIL() << "no exception";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Read beyond end of text"));
  }
  EXPECT_EQ(s.Position(), position);
}

TEST(TextString, WritesAppendAndAsStringIsTheTextItself) {
  TTextString s;
  s.Write(QStringLiteral("a"));
  s.WriteLine(QStringLiteral("b"));
  s.WriteLine(QStringLiteral("c\nd"));
  // Counts the WriteLine calls, not the line ends in the text: "c\nd" is one line here although it
  // holds an LF, and the LF is stored unchanged.
  EXPECT_EQ(s.LineNr(), 2);
  EXPECT_EQ(s.AsString(), QStringLiteral("ab\r\nc\nd\r\n"));
  EXPECT_TRUE(s.EndOfFile());
  // Replacing the text also moves the position back to the start; after the writes it stood at the
  // end.
  s.SetAsString(QStringLiteral("x\ny"));
  EXPECT_EQ(s.ReadLine(), QStringLiteral("x"));
  EXPECT_EQ(s.Text(), QStringLiteral("x\ny"));
}

TEST(TextString, CreateFromFileKeepsTheEncoding) {
  test::TempDir dir;
  // The mark EF BB BF selects UTF-8 and is not part of the first line; the bytes C3 A4 then decode
  // to the single character E4.
  const QString utf8 = dir.Write(QStringLiteral("u.txt"), QByteArray("\xEF\xBB\xBF" "\xC3\xA4\r\nb"));
  auto s = TTextString::CreateFromFile(utf8);
  EXPECT_EQ(s->Encoding(), encodeUTF8);
  EXPECT_EQ(s->ReadLine(), QString(QChar(0xE4)));
  const QString ansi = dir.Write(QStringLiteral("a.txt"), QByteArray("plain"));
  EXPECT_EQ(TTextString::CreateFromFile(ansi)->Encoding(), encodeAnsi);
  // The literal is split before the a because that letter is a hex digit and would join the escape
  // in front of it. The length 8 is needed as the data holds zeros. Its first two bytes alone are
  // also the UTF-16 little-endian mark, so the two zeros after them decide that this is the
  // four-byte encoding.
  const QString ucs4 = dir.Write(QStringLiteral("w.txt"), QByteArray("\xFF\xFE\x00\x00" "a\0\0\0", 8));
  EXPECT_THROW(TTextString::CreateFromFile(ucs4), EUnsupportedTextEncoding);
}

// --- TBufListText -------------------------------------------------------------------------

TEST(BufListText, WriteThenWriteLineGivesTwoLines) {
  TBufListText s;
  s.Write(QStringLiteral("a"));
  // WriteLine starts a new line even after a Write, so a and b stay apart; TTextString would join
  // them to "ab".
  s.WriteLine(QStringLiteral("b"));
  EXPECT_EQ(s.AsString(), QStringLiteral("a\r\nb\r\n"));
  EXPECT_EQ(s.LineNr(), 2);
  s.Write(QStringLiteral("+"));  // appends to the last line written
  EXPECT_EQ(s.AsString(), QStringLiteral("a\r\nb+\r\n"));
}

TEST(BufListText, GrowsByDoublingAndKeepsEveryLine) {
  TBufListText s;
  EXPECT_EQ(s.Capacity(), 1024);
  QString expected;
  for (int i = 0; i < 2500; ++i) {
    s.WriteLine(QString::number(i));
    expected += QString::number(i) + QStringLiteral("\r\n");
  }
  // Capacity counts lines: 2500 of them do not fit in 1024 or 2048, so two doublings lead to 4096.
  EXPECT_EQ(s.Capacity(), 4096);
  EXPECT_EQ(s.AsString(), expected);
}

TEST(BufListText, ResetStartsOverAndReadingIsRefused) {
  TBufListText s;
  s.WriteLine(QStringLiteral("old1"));
  s.WriteLine(QStringLiteral("old2"));
  s.Reset();
  EXPECT_EQ(s.AsString(), QString());
  // After Reset there is no last line to append to, so this Write must begin a new one and not
  // continue old2.
  s.Write(QStringLiteral("new"));
  EXPECT_EQ(s.AsString(), QStringLiteral("new\r\n"));
  EXPECT_TRUE(s.EndOfFile());
  try {
    s.ReadLine();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("read not supported"));
  }
}

// --- TTextFilter ownership ----------------------------------------------------------------

class TCountedStream : public TTextString {
public:
  // Counts the living streams in an integer owned by the test, which must therefore be declared
  // before the streams and outlive them.
  explicit TCountedStream(int& Live) : FLive(Live) { ++FLive; }
  ~TCountedStream() override { --FLive; }

private:
  int& FLive;
};

TEST(TextFilter, OwnedBaseIsFreedWhenReplacedAndWithTheFilter) {
  int live = 0;
  auto* first = new TCountedStream(live);
  {
    TTextFilter filter(first, true);
    // Freeing the old base without comparing it to the new one would leave the filter holding a
    // deleted stream.
    filter.SetTextStream(first);  // the same base: kept
    EXPECT_EQ(live, 1);
    // The count goes to 2 while the argument is built and back to 1 when the filter frees the
    // first stream.
    filter.SetTextStream(new TCountedStream(live));
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(TextFilter, ForeignBaseSurvivesAndReceivesEverything) {
  int live = 0;
  TCountedStream base(live);
  {
    TTextFilter filter(&base, false);
    filter.Write(QStringLiteral("a"));
    filter.WriteLine(QStringLiteral("b"));
    EXPECT_EQ(filter.LineNr(), 1);
    // Reset reaches the base as well, which is why the filter can read back from the start the
    // text it has just written.
    filter.Reset();
    EXPECT_EQ(filter.ReadLine(), QStringLiteral("ab"));
    EXPECT_TRUE(filter.EndOfFile());
    // Detaching is allowed and does not free the foreign base; only using the filter without a
    // base raises.
    filter.SetTextStream(nullptr);
    EXPECT_THROW(filter.ReadLine(), EAssertionFailed);
  }
  EXPECT_EQ(live, 1);
}

// --- TWrapFilter --------------------------------------------------------------------------

QStringList Wrap(const QString& Line, int Indention, int Width, bool PlainText = false) {
  TStringList out;
  TStringsText sink(&out, false);
  // The filter does not own the sink, which lives on this stack frame. The list is read while both
  // still exist, so WriteLine has to hand on its pieces at once and not keep a rest for later.
  TWrapFilter wrap(&sink, Indention, Width, false);
  wrap.SetPlainText(PlainText);
  wrap.WriteLine(Line);
  return out.ToStringList();
}

struct TWrapCase {
  const char* Line;
  int Indention;
  QStringList Expected;
};

// At width 20 the procedure line is filled up to "procedure Foo(a: Int". The rightmost break there
// is the blank after "a:", and that blank is dropped. The rest gets 2 blanks in front and is cut
// again after "b:", since adding " string);" would make 22 characters.
TEST(WrapFilter, BreaksAfterTheRightmostDelimiterOutsideStringsAndComments) {
  const TWrapCase cases[] = {
      // fits: unchanged (trailing blanks included)
      {"short line here  ", 2, {"short line here  "}},
      {"procedure Foo(a: Integer; b: string);", 2, {"procedure Foo(a:", "  Integer; b:", "  string);"}},
      // continuation lines keep the line's own indentation plus Indention
      {"    call(alpha, beta, gamma);", 2, {"    call(alpha,", "      beta, gamma);"}},
      // no break inside a string literal; a literal without a break point stays whole
      {"x := 'a, b, c, d, e, f, g';", 0, {"x :=", "'a, b, c, d, e, f, g';"}},
      {"'a, b, c, d, e, f, g, h';", 0, {"'a, b, c, d, e, f, g, h';"}},
      // a line comment is never broken into
      {"a := b + c; // comment, with spaces", 0, {"a := b + c;", "// comment, with spaces"}},
      // one long word: written whole
      {"abcdefghijklmnopqrstuvwxyz0123456789", 4, {"abcdefghijklmnopqrstuvwxyz0123456789"}},
      // longer than the width only by trailing blanks: trimmed, not broken
      {"aaaa bbbb cccc dddd                ", 0, {"aaaa bbbb cccc dddd"}},
      // a long line of blanks is still one line
      {"                                   ", 0, {""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wrap(QString::fromLatin1(c.Line), c.Indention, 20), c.Expected) << c.Line;
}

// An apostrophe does not open a string here, so blanks after "it's" remain break points: "it's a
// long sentence," has 21 characters, one too many, and the cut falls before "sentence,". In the
// second case the address alone fills all 20 columns, and the rest goes out as one line of 28
// characters.
TEST(WrapFilter, PlainTextIgnoresQuotesAndComments) {
  EXPECT_EQ(Wrap(QStringLiteral("it's a long sentence, isn't it"), 0, 20, true),
            QStringList({"it's a long", "sentence, isn't it"}));
  EXPECT_EQ(Wrap(QStringLiteral("see http://example.org/a b c d e"), 0, 20, true),
            QStringList({"see", "http://example.org/a b c d e"}));
}

TEST(WrapFilter, WidthAndIndentionAreClamped) {
  TStringList out;
  TStringsText sink(&out, false);
  TWrapFilter a(&sink, 15, 10, false);
  // A width of 10 is raised to 20 and an indention of 15 lowered to 10; a negative indention
  // becomes 0.
  EXPECT_EQ(a.WrapWidth(), 20);
  EXPECT_EQ(a.Indention(), 10);
  TWrapFilter b(&sink, -3, 40, false);
  EXPECT_EQ(b.Indention(), 0);
  EXPECT_TRUE(b.Wrapping());
  EXPECT_FALSE(b.PlainText());
  b.SetWrapping(false);
  const QString longLine = QStringLiteral("one two three four five six seven eight nine ten eleven");
  b.WriteLine(longLine);
  EXPECT_EQ(TextStrmLines(out), QStringList({longLine}));
  // Part of a line is refused even while wrapping is off, so callers must hand this filter whole
  // lines.
  EXPECT_THROW(b.Write(QStringLiteral("x")), EInvalidOperation);
}

// --- TOptimalFillFilter -------------------------------------------------------------------

TEST(OptimalFillFilter, RefillsLeadingWhiteSpaceBothWays) {
  TStringList list;
  TStringsText sink(&list, false);
  TOptimalFillFilter spaces(&sink, 4, false);
  // With a tab width of 4 the tab reaches column 4 and two blanks follow, giving 6 blanks. The tab
  // after x is not leading white space and stays.
  spaces.WriteLine(QStringLiteral("\t  x\ty"));
  TOptimalFillFilter tabs(&sink, 4, true);
  tabs.WriteLine(QStringLiteral("      x"));
  // The blank lies within the tab's own stop, so both together end at column 4 and one tab is
  // enough.
  tabs.WriteLine(QStringLiteral(" \tz"));
  EXPECT_EQ(TextStrmLines(list), QStringList({"      x\ty", "\t  x", "\tz"}));
  EXPECT_THROW(tabs.Write(QStringLiteral("a")), EInvalidOperation);

  TStringsText source(&list, true);
  TOptimalFillFilter reader(&source, 0, true);
  // A tab width of 0 is raised to 1. With width 2, set next, the 6 leading blanks of the first
  // stored line are read as three tabs.
  EXPECT_EQ(reader.TabWidth(), 1);
  reader.SetTabWidth(2);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("\t\t\tx\ty"));
}

// --- TResourceTextStream ------------------------------------------------------------------

class ResourceTextStreamTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const QString name = QStringLiteral("/World/resources/textstrm.rcc");
    FRcc = test::TestDataDir() + name;
    // Also found beside this source file when the data folder is not passed in.
    if (!QFileInfo::exists(FRcc)) FRcc = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + "/../data" + name;
    ASSERT_TRUE(QResource::registerResource(FRcc)) << FRcc.toStdString();
  }
  static void TearDownTestSuite() { QResource::unregisterResource(FRcc); }
  // Kept between set-up and tear-down because unregistering needs the same path that was
  // registered, and that may be either of the two places tried.
  static QString FRcc;
};
QString ResourceTextStreamTest::FRcc;

TEST_F(ResourceTextStreamTest, ReadsTheResourceByItsByteOrderMark) {
  TResourceTextStream s(QStringLiteral("KYX_TEST_TEXT"));
  EXPECT_EQ(s.Encoding(), encodeUTF8);
  EXPECT_EQ(s.ReadLine(), QStringLiteral("First line"));
  EXPECT_EQ(s.ReadLine(), QStringLiteral("Zweite Zeile: ") + QChar(0xE4) + QChar(0xF6) + QChar(0xFC));
  EXPECT_EQ(s.LineNr(), 2);
  EXPECT_EQ(s.ReadLine(), QStringLiteral("last"));
  EXPECT_TRUE(s.EndOfFile());
  s.Reset();
  EXPECT_EQ(s.ReadLine(), QStringLiteral("First line"));
  // The last line has no line end of its own, and AsString adds none, unlike the list-based
  // streams. It gives the whole text although only one line has been read since the Reset.
  EXPECT_TRUE(s.AsString().endsWith(QStringLiteral("\r\nlast")));
}

TEST_F(ResourceTextStreamTest, IsReadOnly) {
  TResourceTextStream s(QStringLiteral("KYX_TEST_TEXT"));
  EXPECT_THROW(s.Write(QStringLiteral("x")), EInvalidOperation);
  EXPECT_THROW(s.WriteLine(QStringLiteral("x")), EInvalidOperation);
  EXPECT_THROW(s.SetAsString(QStringLiteral("x")), EInvalidOperation);
}

TEST_F(ResourceTextStreamTest, MissingOrUnreadableResourcesRaise) {
  try {
    TResourceTextStream s(QStringLiteral("NO_SUCH_RESOURCE"));
    FAIL() << "no exception";
  } catch (const EResNotFound& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Resource NO_SUCH_RESOURCE not found"));
  }
  // Raised by the constructor, not by the first read, and with a type different from that for a
  // missing resource, so callers can tell the two apart.
  EXPECT_THROW(TResourceTextStream(QStringLiteral("KYX_TEST_UTF16BE")), EUnsupportedTextEncoding);
}

}  // namespace
}  // namespace kyx
