/*
 * Tests a text stream over the clipboard, together with the replaceable clipboard service beneath
 * it. A write stream collects lines and hands them to the clipboard when it is destroyed, so the
 * tests put it in an inner block and look at the clipboard after that block. A read stream returns
 * the clipboard text line by line. The service is shared by the whole program, which is why the
 * fixture replaces it around each case.
 */
#include "Platform/Vcl/Clipbrd.h"
#include "World/ClipBrdText.h"

#include <gtest/gtest.h>

#include <memory>

namespace kyx {
namespace {

// Every case starts and ends with a fresh in-memory clipboard.
class ClipbrdTextStream : public ::testing::Test {
protected:
  void SetUp() override { SetClipboardService(nullptr); }
  void TearDown() override { SetClipboardService(nullptr); }
};

TEST(Clipboard, InstallingNothingGivesAnEmptyMemoryClipboard) {
  Clipboard().SetText(QStringLiteral("x"));
  // Installing a service returns the one it replaces, which still holds its own text, while the
  // new one starts empty.
  auto previous = SetClipboardService(nullptr);
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->GetText(), "x");
  EXPECT_FALSE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().GetText(), "");
  Clipboard().SetText(QStringLiteral("y"));
  EXPECT_TRUE(Clipboard().HasText());
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasText());
}

TEST_F(ClipbrdTextStream, WrittenLinesReachTheClipboardOnFreeEndedByCrLf) {
  {
    TClipbrdTextStream s(tmCreate);
    s.WriteLine(QStringLiteral("first"));
    s.Write(QStringLiteral("sec"));
    s.Write(QStringLiteral("ond"));
    s.WriteLine(QStringLiteral("third"));
    EXPECT_TRUE(s.EndOfFile());
    // Write extends the current line and WriteLine begins a new one, so "first", "sec" and "ond"
    // form line one and "third" is line two.
    EXPECT_EQ(s.LineNr(), 2);
    EXPECT_FALSE(Clipboard().HasText()) << "nothing is written before the stream is freed";
  }
  EXPECT_EQ(Clipboard().GetText(), "firstsecond\r\nthird\r\n");
}

TEST_F(ClipbrdTextStream, WriteWithoutLinesStartsTheFirstLine) {
  {
    TClipbrdTextStream s(tmOpenWrite);
    // With no line to extend yet, the first Write starts one; the second continues it, and the
    // line end is added when the stream is freed.
    s.Write(QStringLiteral("a"));
    s.Write(QStringLiteral("b"));
  }
  EXPECT_EQ(Clipboard().GetText(), "ab\r\n");
}

TEST_F(ClipbrdTextStream, AWriteStreamWithoutLinesLeavesTheClipboardAlone) {
  Clipboard().SetText(QStringLiteral("keep me"));
  { TClipbrdTextStream s(tmCreate); }
  EXPECT_EQ(Clipboard().GetText(), "keep me");
  {
    TClipbrdTextStream s(tmCreate);
    s.WriteLine(QStringLiteral("gone"));
    // With its lines dropped, the stream has nothing to hand over and must not replace the old
    // text with an empty one.
    s.Reset();  // drops what was written
  }
  EXPECT_EQ(Clipboard().GetText(), "keep me");
}

TEST_F(ClipbrdTextStream, AppendKeepsTheOldText) {
  Clipboard().SetText(QStringLiteral("one\r\ntwo"));
  {
    TClipbrdTextStream s(tmAppend);
    // The old text is already loaded as two lines. The new line follows "two" on a line of its
    // own, though the old text had no line end there.
    EXPECT_EQ(s.LineNr(), 2);
    s.WriteLine(QStringLiteral("three"));
  }
  EXPECT_EQ(Clipboard().GetText(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(ClipbrdTextStream, ReadsTheClipboardLineByLine) {
  // CR LF and a bare LF both end a line, and the line end after c doesn't produce an empty fourth
  // line.
  Clipboard().SetText(QStringLiteral("a\r\nb\nc\r\n"));
  TClipbrdTextStream s(tmOpenRead);
  QStringList read;
  while (!s.EndOfFile()) read << s.ReadLine();
  EXPECT_EQ(read, QStringList({"a", "b", "c"}));
  EXPECT_EQ(s.ReadLine(), "") << "after the last line";
  // On a read stream Reset goes back to the first line, so the same text can be read again.
  s.Reset();
  EXPECT_FALSE(s.EndOfFile());
  EXPECT_EQ(s.ReadLine(), "a");
}

TEST_F(ClipbrdTextStream, ReadingAnEmptyClipboardGivesNoLines) {
  TClipbrdTextStream s(tmOpenRead);
  EXPECT_TRUE(s.EndOfFile());
}

TEST_F(ClipbrdTextStream, RefusesWhatItsModeForbids) {
  try {
    // The mode is checked in the constructor, so no stream comes into being for reading and
    // writing at once.
    TClipbrdTextStream s(tmOpenReadWrite);
    FAIL() << "read-write mode accepted";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.Message(), "Illegal mode for clipboard text stream");
  }
  for (TTextMode mode : {tmOpenWrite, tmCreate, tmAppend}) {
    TClipbrdTextStream s(mode);
    try {
      s.ReadLine();
      FAIL() << "read from a write stream";
    } catch (const EInOutError& E) {
      EXPECT_EQ(E.Message(), "Can not read from write only stream");
    }
  }
  Clipboard().SetText(QStringLiteral("text"));
  {
    TClipbrdTextStream s(tmOpenRead);
    EXPECT_THROW(s.WriteLine(QStringLiteral("x")), EInOutError);
    EXPECT_THROW(s.Write(QStringLiteral("x")), EInOutError);
  }
  EXPECT_EQ(Clipboard().GetText(), "text") << "a read stream never writes the clipboard";
}

// A large selection copied to the clipboard must arrive whole: the line counter has no 16-bit
// limit (neither an overflow error nor a counter that wraps).
TEST_F(ClipbrdTextStream, HoldsMoreThan65535Lines) {
  // Above 65535, the largest 16-bit value: a wrapped counter would show 70000 - 65536 = 4464.
  const int count = 70000;
  {
    TClipbrdTextStream s(tmCreate);
    for (int i = 0; i < count; ++i) s.WriteLine(QString::number(i));
    EXPECT_EQ(s.LineNr(), count);
  }
  const QString text = Clipboard().GetText();
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), count);
  // Lines are numbered from 0, so the last of 70000 reads 69999.
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n69999\r\n")));
  TClipbrdTextStream r(tmOpenRead);
  int read = 0;
  while (!r.EndOfFile()) {
    r.ReadLine();
    ++read;
  }
  EXPECT_EQ(read, count);
}

}  // namespace
}  // namespace kyx
