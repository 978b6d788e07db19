/*
 * Exercises a buffered text file that reads or writes line by line, against real files in a
 * temporary folder. A reader finds the encoding from the first bytes and splits the text at line
 * breaks, which may fall across two buffers. A writer collects text in its buffer and passes it on
 * when the buffer is full, on Close and at destruction. A file opened with tmCreate takes the
 * place of the old one at the end, so a failure before that leaves the old contents alone, whereas
 * tmAppend and tmOpenWrite work on the existing file.
 */
#include "Platform/Rtl/RtlExceptions.h"
#include "World/BufTextF.h"
#include "World/Kyx.Exceptions.h"

#include "MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

namespace kyx {
namespace {

// Asks EndOfFile before each read because ReadLine raises at the end. The line number must equal
// the number of lines returned, empty ones included.
QStringList ReadAll(const QString& FileName, int BufSize) {
  TBufTextFile f(FileName, tmOpenRead, btfDefaultEncoding, BufSize);
  QStringList lines;
  while (!f.EndOfFile()) lines.append(f.ReadLine());
  EXPECT_EQ(f.LineNr(), lines.size());
  return lines;
}

struct TReadCase {
  QByteArray Bytes;
  QStringList Lines;
};

TEST(BufTextFile, ReadsLinesWhateverTheBufferSize) {
  const QString ae(QChar(0xE4));
  // A break at the very end closes the last line and does not open an empty one, so "a\r" is one
  // line, while two LF in a row do give an empty line between them.
  const TReadCase cases[] = {
      {QByteArray("a\n\rb"), {"a", "b"}},  // LF CR is one break
      {QByteArray("a\n\nb"), {"a", "", "b"}},
      {QByteArray("a\r\nb\r\n"), {"a", "b"}},
      {QByteArray("abc\r\ndef"), {"abc", "def"}},  // CR | LF across buffers of 4
      {QByteArray("abc\n\rdef"), {"abc", "def"}},
      {QByteArray("a\rb"), {"a", "b"}},
      {QByteArray("line without end"), {"line without end"}},
      {QByteArray("a\r"), {"a"}},
      {QByteArray(), {}},
      {QByteArray("\xEF\xBB\xBF" "\xC3\xA4x\r\ny"), {ae + "x", "y"}},  // UTF-8 with mark
      {QByteArray("\xE4x"), {ae + "x"}},                                 // Windows-1252 bytes
      {QByteArray("\xEF\xBB\xBF"), {}},
  };
  test::TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    const QString file = dir.Write(QStringLiteral("f%1.txt").arg(n++), c.Bytes);
    // Small buffers put the boundary inside a line break or a character: with 4 bytes, the mark
    // and C3 fill the first buffer and A4, the rest of the ä, starts the second.
    for (int bufSize : {2, 4, 6, cDefaultTextBufferSize}) {
      // The byte order mark is looked for in the first buffer, so it needs 4 bytes.
      if (bufSize < 4 && c.Bytes.startsWith("\xEF")) continue;
      EXPECT_EQ(ReadAll(file, bufSize), c.Lines) << c.Bytes.toHex().toStdString() << " buffer " << bufSize;
    }
  }
}

TEST(BufTextFile, ReportsTheEncodingItRead) {
  test::TempDir dir;
  TBufTextFile utf8(dir.Write(QStringLiteral("u.txt"), QByteArray("\xEF\xBB\xBFx")), tmOpenRead);
  EXPECT_EQ(utf8.Encoding(), encodeUTF8);
  // For reading, the bytes decide: UTF-8 is asked for, but without a mark the file counts as ANSI.
  TBufTextFile ansi(dir.Write(QStringLiteral("a.txt"), QByteArray("x")), tmOpenRead, btfUtf8Encoding);
  EXPECT_EQ(ansi.Encoding(), encodeAnsi);
}

TEST(BufTextFile, WideEncodingsAreRefusedAtCreation) {
  test::TempDir dir;
  // The lengths are given because the data holds zero bytes, at which a plain C string would end.
  // The marks are UTF-16 little endian, UTF-16 big endian and UTF-32 little endian, which begins
  // with the same two bytes as the first.
  for (const QByteArray& bytes : {QByteArray("\xFF\xFE" "a\0", 4), QByteArray("\xFE\xFF\0a", 4),
                                  QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8)}) {
    const QString file = dir.Write(QStringLiteral("w.txt"), bytes);
    try {
      TBufTextFile text(file, tmOpenRead);
      ADD_FAILURE() << "no error " << bytes.toHex().toStdString();
    } catch (const EUnsupportedTextEncoding& E) {
      // The message names the file.
      EXPECT_EQ(E.Message(), QStringLiteral("Cannot read file \"%1\". Unsupported text encoding").arg(file));
    }
  }
}

TEST(BufTextFile, ResetRereadsFromTheFirstLine) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("r.txt"), QByteArray("\xEF\xBB\xBF" "one\r\ntwo"));
  TBufTextFile f(file, tmOpenRead, btfDefaultEncoding, 4);
  f.ReadLine();
  f.ReadLine();
  EXPECT_TRUE(f.EndOfFile());
  // The reader must skip the byte order mark again, or it would become part of the first line.
  f.Reset();
  EXPECT_EQ(f.LineNr(), 0);
  EXPECT_EQ(f.ReadLine(), QStringLiteral("one"));
  // Gives the whole text although one line has been read already, and ends the last line with a CR
  // LF that the file does not have.
  EXPECT_EQ(f.AsString(), QStringLiteral("one\r\ntwo\r\n"));
}

TEST(BufTextFile, IllegalOperationsRaise) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("x.txt"), QByteArray("a"));
  // Runs Op and expects EInvalidOperation with the fixed text; What names the operation in a
  // failure. An exception of another type is not caught here and fails the test.
  auto expectIllegal = [](const std::function<void()>& Op, const char* What) {
    try {
      Op();
      ADD_FAILURE() << What << ": no exception";
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Illegal buffered text file operation")) << What;
    }
  };
  expectIllegal([&] { TBufTextFile(file, tmOpenReadWrite); }, "read-write mode");
  expectIllegal([&] { TBufTextFile(file, tmOpenRead, btfDefaultEncoding, 0); }, "buffer size 0");
  expectIllegal([&] { TBufTextFile(file, static_cast<TTextMode>(9)); }, "unknown mode");
  // An odd buffer size is a separate case: it breaks an assertion instead of raising the illegal
  // operation error.
  EXPECT_THROW(TBufTextFile(file, tmOpenRead, btfDefaultEncoding, 7), EAssertionFailed);

  TBufTextFile reader(file, tmOpenRead);
  expectIllegal([&] { reader.Write(QStringLiteral("x")); }, "write on reader");
  // The file holds the single line "a", so this read reaches the end and the next one is illegal.
  reader.ReadLine();
  expectIllegal([&] { reader.ReadLine(); }, "read at the end");

  TBufTextFile writer(dir.File(QStringLiteral("w.txt")), tmCreate);
  // A writer reports the end at once, so a read loop over it stops before the illegal ReadLine.
  EXPECT_TRUE(writer.EndOfFile());
  expectIllegal([&] { writer.ReadLine(); }, "read on writer");
  writer.Close();
  expectIllegal([&] { writer.WriteLine(QStringLiteral("late")); }, "write after close");
}

TEST(BufTextFile, FilesThatCannotBeOpenedRaise) {
  test::TempDir dir;
  const QString missing = dir.File(QStringLiteral("missing.txt"));
  EXPECT_THROW(TBufTextFile(missing, tmOpenRead), EFileStreamError);
  // Overwriting and appending need an existing file; the check below makes sure that the failed
  // attempts did not create one.
  EXPECT_THROW(TBufTextFile(missing, tmOpenWrite), EFileStreamError);
  EXPECT_THROW(TBufTextFile(missing, tmAppend), EFileStreamError);
  EXPECT_FALSE(QFileInfo::exists(missing));
  EXPECT_THROW(TBufTextFile(dir.Path(), tmCreate), EFileStreamError);  // a folder
}

struct TWriteCase {
  TBufTextFileEncoding Encoding;
  QByteArray Expected;
};

TEST(BufTextFile, WritesUtf8WithMarkOrAnsiWithout) {
  // The encodings differ just in the mark: the ä is written as C3 A4 in the ANSI row too.
  const TWriteCase cases[] = {
      {btfDefaultEncoding, QByteArray("\xEF\xBB\xBF" "a\xC3\xA4\r\nbc\r\n")},
      {btfUtf8Encoding, QByteArray("\xEF\xBB\xBF" "a\xC3\xA4\r\nbc\r\n")},
      {btfAnsiEncoding, QByteArray("a\xC3\xA4\r\nbc\r\n")},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    {
      TBufTextFile f(dir.File(QStringLiteral("out.txt")), tmCreate, c.Encoding, 4);
      f.WriteLine(QStringLiteral("a") + QChar(0xE4));
      f.Write(QStringLiteral("b"));
      f.WriteLine(QStringLiteral("c"));
      // WriteLine counts a line and Write does not: "b" and "c" together make the second line.
      EXPECT_EQ(f.LineNr(), 2);
      f.Close();
    }
    EXPECT_EQ(dir.Read(QStringLiteral("out.txt")), c.Expected) << int(c.Encoding);
  }
}

TEST(BufTextFile, CreatedFileWithoutWritesIsEmpty) {
  test::TempDir dir;
  // No mark is written either, although the default encoding has one: it comes with the first
  // text, not with the opening.
  TBufTextFile(dir.File(QStringLiteral("e.txt")), tmCreate).Close();
  EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("e.txt"))));
  EXPECT_EQ(dir.Read(QStringLiteral("e.txt")), QByteArray());
}

TEST(BufTextFile, FullBuffersGoToTheFileAndTheRestAtDestruction) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("big.txt"), QByteArray());
  const QString chunk(1000, QChar(u'x'));
  {
    TBufTextFile f(file, tmAppend, btfUtf8Encoding);  // appending: no byte order mark
    for (int i = 0; i < 20; ++i) f.Write(chunk);
    // Twenty chunks make 20000 bytes. Full buffers amounting to 16384 bytes are in the file while
    // the writer is open, and the remaining 3616 follow when the block ends.
    EXPECT_EQ(QFileInfo(file).size(), 16384);
  }
  EXPECT_EQ(QFileInfo(file).size(), 20000);
}

TEST(BufTextFile, AppendWritesAfterTheOldText) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("log.txt"), QByteArray("old\r\n"));
  {
    TBufTextFile f(file, tmAppend);
    f.WriteLine(QStringLiteral("new"));
  }
  EXPECT_EQ(dir.Read(QStringLiteral("log.txt")), QByteArray("old\r\nnew\r\n"));
}

TEST(BufTextFile, CreateReplacesTheOldFileOnlyWhenClosed) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("data.txt"), QByteArray("old contents"));
  // A buffer of 2 bytes is flushed many times before Close, so the check below shows that flushed
  // text does not go into the old file.
  TBufTextFile f(file, tmCreate, btfAnsiEncoding, 2);
  f.WriteLine(QStringLiteral("new contents"));
  EXPECT_EQ(dir.Read(QStringLiteral("data.txt")), QByteArray("old contents"));
  f.Close();
  EXPECT_EQ(dir.Read(QStringLiteral("data.txt")), QByteArray("new contents\r\n"));
}

// A writer that stops half-way with an exception leaves the old file (or none) as it was,
// whether the text is still in the buffer or partly written already, and the user is told
// which file was not saved.
TEST(BufTextFile, AWriterCutShortByAnExceptionKeepsTheOldFile) {
  test::TempDir dir;
  const QByteArray old("old report\r\n");
  for (const int bufSize : {2, cDefaultTextBufferSize}) {
    for (const bool existed : {true, false}) {
      SCOPED_TRACE(testing::Message() << "buffer " << bufSize << (existed ? ", old file" : ", no file"));
      const QString file = existed ? dir.Write(QStringLiteral("partial.txt"), old) : dir.File(QStringLiteral("partial.txt"));
      // The round before, with the old file, used the same name and left it in place.
      if (!existed) QFile::remove(file);
      // Declared outside the try block, so it is still listening when the writer is destroyed
      // during unwinding and sends its message.
      test::TMessageRecorder<TErrorDialogMessage> errors;
      try {
        TBufTextFile f(file, tmCreate, btfAnsiEncoding, bufSize);
        f.WriteLine(QStringLiteral("first"));
        f.Write(QStringLiteral("second"));
        throw std::runtime_error("writer failed");
      } catch (const std::runtime_error&) {
      }
      EXPECT_EQ(QFileInfo::exists(file), existed);
      if (existed) {
        EXPECT_EQ(dir.Read(QStringLiteral("partial.txt")), old);
      }
      // Hidden files are listed as well, so a leftover working file would show up here.
      EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden),
                existed ? QStringList{QStringLiteral("partial.txt")} : QStringList{});
      ASSERT_EQ(errors.Texts().size(), 1);
      EXPECT_TRUE(errors.Texts()[0].startsWith(QStringLiteral("Cannot save %1: ").arg(file))) << errors.Texts()[0].toStdString();
    }
  }
}

TEST(BufTextFile, ResetOfACreatedFileStartsItAgain) {
  test::TempDir dir;
  const QString file = dir.File(QStringLiteral("again.txt"));
  {
    TBufTextFile f(file, tmCreate, btfUtf8Encoding, 4);
    f.WriteLine(QStringLiteral("a long first version of the text"));
    // Starts the file again: with a buffer of 4, much of the long first version has already been
    // flushed, and none of it may remain behind the shorter text. The mark must be written anew.
    f.SetAsString(QStringLiteral("short\r\n"));
    f.Close();
  }
  EXPECT_EQ(dir.Read(QStringLiteral("again.txt")), QByteArray("\xEF\xBB\xBF" "short\r\n"));
}

TEST(BufTextFile, OpenWriteOverwritesFromTheStart) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("ow.txt"), QByteArray("0123456789"));
  {
    // Writes in place without truncating: "ab" replaces the first two of the ten bytes and the
    // other eight stay.
    TBufTextFile f(file, tmOpenWrite, btfAnsiEncoding);
    f.Write(QStringLiteral("ab"));
  }
  EXPECT_EQ(dir.Read(QStringLiteral("ow.txt")), QByteArray("ab23456789"));
}

}  // namespace
}  // namespace kyx

namespace kyx {
namespace {

// A folder put where the new file should go makes the final rename fail.
TEST(BufTextFile, FailureToReplaceTheFileIsRaisedByCloseAndAnUnclosedFileIsReported) {
  test::TempDir dir;
  const QString target = dir.File(QStringLiteral("blocked.txt"));
  {
    TBufTextFile f(target, tmCreate);
    f.WriteLine(QStringLiteral("x"));
    // The folder is made after the writer is created, since creating a file over a folder raises
    // at once. The inner folder keeps the target from being empty.
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    EXPECT_THROW(f.Close(), EFileStreamError);
  }
  // The second writer is not closed, so its destructor attempts the replacement. It has no caller
  // to raise to and sends a message that names the file.
  test::TMessageRecorder<TErrorDialogMessage> errors;
  {
    const QString target2 = dir.File(QStringLiteral("blocked2.txt"));
    TBufTextFile f(target2, tmCreate);
    f.WriteLine(QStringLiteral("x"));
    ASSERT_TRUE(QDir().mkpath(target2 + QStringLiteral("/inside")));
  }
  ASSERT_EQ(errors.Texts().size(), 1);
  EXPECT_TRUE(errors.Texts()[0].contains(QStringLiteral("blocked2.txt"))) << errors.Texts()[0].toStdString();
}

}  // namespace
}  // namespace kyx
