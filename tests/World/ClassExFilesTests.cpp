/*
 * Exercises loading and saving text by byte order mark, starting with detection on raw bytes and
 * going on to files, streams, errors and saving. The load tests write known bytes to a temporary
 * directory, read them back and compare the text and often the reported encoding. The load
 * overloads fall into two groups: those that return a bool still hand over text and encoding when
 * the encoding is unsupported, while the others throw and leave the caller's variables as they
 * were. Saving is checked against the raw bytes on disk as well as by loading the file again.
 */
#include "World/ClassEx.h"
#include "World/Kyx.Exceptions.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace kyx {
namespace {

using test::TempDir;

// Passing the size keeps zero bytes inside the data; a QByteArray made from a plain char pointer
// would end at the first one.
QByteArray Bytes(std::initializer_list<uint8_t> B) {
  return QByteArray(reinterpret_cast<const char*>(std::data(B)), static_cast<qsizetype>(B.size()));
}

// Code units as they stand (QString::fromUtf16 would take a leading FEFF for a mark).
QString Units(std::initializer_list<char16_t> U) {
  QString s;
  for (char16_t c : U) s.append(QChar(c));
  return s;
}

TEST(ClassExEncoding, TablesAndBomDetection) {
  EXPECT_EQ(TextEncodingCharSize(encodeAnsi), 1);
  EXPECT_EQ(TextEncodingCharSize(encodeUnicode), 2);
  EXPECT_EQ(TextEncodingCharSize(encodeUCS4BigEndian), 4);
  EXPECT_EQ(TextEncodingBomLength(encodeAnsi), 0);
  EXPECT_EQ(TextEncodingBomLength(encodeUTF8), 3);
  EXPECT_EQ(TextEncodingBomLength(encodeUniCodeBigEndian), 2);
  EXPECT_EQ(TextEncodingBomLength(encodeUCS4), 4);

  struct Case {
    TTextEncodingBom Bom;
    // How many of the four bytes count as read; the rest must be ignored. FF FE 00 00 gives
    // encodeUCS4 with a count of 4, encodeUnicode with 3 or 2, and encodeAnsi with 1.
    int Count;
    TTextEncoding Expected;
  };
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, 'x'}, 4, encodeUTF8},
      {{0xEF, 0xBB, 0xBF, 0}, 3, encodeUTF8},
      {{0xEF, 0xBB, 0, 0}, 2, encodeAnsi},  // the UTF-8 mark needs three bytes
      {{0xFF, 0xFE, 'A', 0}, 4, encodeUnicode},
      {{0xFF, 0xFE, 0, 0}, 4, encodeUCS4},
      {{0xFF, 0xFE, 0, 0}, 3, encodeUnicode},
      {{0xFF, 0xFE, 0, 0}, 2, encodeUnicode},
      {{0xFE, 0xFF, 0, 'A'}, 4, encodeUniCodeBigEndian},
      {{0, 0, 0xFE, 0xFF}, 4, encodeUCS4BigEndian},
      {{0, 0, 0xFE, 0xFF}, 3, encodeAnsi},
      {{0xFF, 0xFE, 0, 0}, 1, encodeAnsi},
      {{'a', 'b', 'c', 'd'}, 4, encodeAnsi},
  };
  for (const Case& c : cases) {
    // A start value other than encodeAnsi shows that the fallback is assigned too, not merely left
    // in place.
    TTextEncoding e = encodeUCS4;
    ExtractTextEncoding(c.Bom, c.Count, e);
    EXPECT_EQ(e, c.Expected) << int(c.Bom[0]) << " " << c.Count;
  }
}

TEST(ClassExFiles, LoadByByteOrderMark) {
  struct Case {
    const char* Name;
    QByteArray Data;
    // Result of the overloads that return a bool. Where it is false, Text still holds the expected
    // raw units.
    bool Ok;
    TTextEncoding Encoding;
    QString Text;
  };
  // Without a mark the encoding is reported as encodeAnsi, but the bytes are tried as UTF-8 first:
  // C3 A9 becomes one letter, while the lone E9 and 80 are read as windows-1252. In the
  // unsupported rows the bytes are paired low byte first and the mark is kept, so FE FF 00 41
  // gives the units FFFE and 4100. The seven bytes of the last row give four units, whereas the
  // odd last byte of the UTF-16 row is dropped.
  const Case cases[] = {
      {"empty", QByteArray(), true, encodeAnsi, QString()},
      {"ascii", "unit A;\r\n", true, encodeAnsi, QStringLiteral("unit A;\r\n")},
      {"utf8 without mark", "caf\xC3\xA9", true, encodeAnsi, QStringLiteral("caf\u00e9")},
      {"windows-1252", "caf\xE9 \x80", true, encodeAnsi, QStringLiteral("caf\u00e9 \u20ac")},
      {"utf8", "\xEF\xBB\xBF" "caf\xC3\xA9", true, encodeUTF8, QStringLiteral("caf\u00e9")},
      {"utf8 mark only", "\xEF\xBB\xBF", true, encodeUTF8, QString()},
      {"two bytes EF BB", "\xEF\xBB", true, encodeAnsi, QStringLiteral("\u00ef\u00bb")},
      {"utf16", Bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), true, encodeUnicode,
       QString::fromUtf16(u"A\u00e9\U0001F600")},
      {"utf16 odd size", Bytes({0xFF, 0xFE, 'A', 0, 'B'}), true, encodeUnicode, QStringLiteral("A")},
      {"utf16 mark only", Bytes({0xFF, 0xFE}), true, encodeUnicode, QString()},
      {"utf16 big-endian", Bytes({0xFE, 0xFF, 0, 'A'}), false, encodeUniCodeBigEndian,
       Units({0xFFFE, 0x4100})},
      {"ucs4", Bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}), false, encodeUCS4, Units({0xFEFF, 0, 0x41, 0})},
      {"ucs4 big-endian", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0}), false, encodeUCS4BigEndian,
       Units({0, 0xFFFE, 0, 0})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const QString file = dir.Write(QString::fromLatin1(c.Name), c.Data);
    // The old contents must be replaced, even when the file is empty or holds just a mark.
    QString text = QStringLiteral("junk");
    TTextEncoding encoding = encodeUCS4;
    EXPECT_EQ(LoadStringFromFile(file, text, encoding), c.Ok) << c.Name;
    EXPECT_EQ(encoding, c.Encoding) << c.Name;
    EXPECT_EQ(text, c.Text) << c.Name;

    // The same bytes read through a stream must give the same result and text as the file did.
    QBuffer buffer;
    buffer.setData(c.Data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    text = QStringLiteral("junk");
    EXPECT_EQ(LoadStringFromStream(buffer, text, encoding), c.Ok) << c.Name;
    EXPECT_EQ(text, c.Text) << c.Name;

    // The remaining overloads report an unsupported encoding by throwing, so they are called just
    // for the rows that load.
    if (c.Ok) {
      EXPECT_EQ(LoadStringFromFile(file), c.Text) << c.Name;
      TTextEncoding e2 = encodeUCS4;
      EXPECT_EQ(LoadStringFromFile(file, e2), c.Text) << c.Name;
      EXPECT_EQ(e2, c.Encoding) << c.Name;
    }
  }
}

TEST(ClassExFiles, UnsupportedEncodingRaisesAndChangesNothing) {
  TempDir dir;
  const QString file = dir.Write(QStringLiteral("ucs4.txt"), Bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}));
  EXPECT_THROW(LoadStringFromFile(file), EUnsupportedTextEncoding);
  TTextEncoding e = encodeAnsi;
  EXPECT_THROW(LoadStringFromFile(file, e), EUnsupportedTextEncoding);
  // The file would report encodeUCS4, so finding encodeAnsi here shows that nothing was assigned
  // before the throw.
  EXPECT_EQ(e, encodeAnsi);
  QString data = QStringLiteral("kept");
  EXPECT_THROW(LoadStringFromFile(file, data), EUnsupportedTextEncoding);
  EXPECT_EQ(data, "kept");
  TStringList lines;
  lines.Add(QStringLiteral("kept"));
  EXPECT_THROW(LoadStringsFromFile(lines, file), EUnsupportedTextEncoding);
  // Text() ends the last line with CR LF as well, so one untouched line reads back as "kept" plus
  // a line end.
  EXPECT_EQ(lines.Text(), "kept\r\n");
  TIStringList il(QStringLiteral("kept"));
  EXPECT_THROW(il.LoadFromFile(file), EUnsupportedTextEncoding);
  EXPECT_EQ(il.Count(), 1);

  QBuffer buffer;
  buffer.setData(Bytes({0xFE, 0xFF, 0, 'A'}));
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  EXPECT_THROW(LoadStringFromStream(buffer, data), EUnsupportedTextEncoding);
  EXPECT_EQ(data, "kept");
  try {
    // Raised directly, the error has no file to name, so the message is the bare one without the
    // "Cannot read file" prefix.
    RaiseEncodingError();
  } catch (const EUnsupportedTextEncoding& E) {
    EXPECT_EQ(E.Message(), "Unsupported text encoding");
  }
}

// KyxStrScan and Kyx_Tarvo show this message as it is: it names the file.
TEST(ClassExFiles, UnsupportedEncodingNamesTheFile) {
  TempDir dir;
  const QString file = dir.Write(QStringLiteral("ucs4.pas"), Bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}));
  const QString expected = QStringLiteral("Cannot read file \"%1\". Unsupported text encoding").arg(file);
  // Each pass runs the one call whose number matches; reaching ADD_FAILURE means that it returned
  // without an error.
  for (int kind = 0; kind < 3; ++kind) {
    try {
      TStringList lines;
      TTextEncoding encoding;
      if (kind == 0) LoadStringFromFile(file);
      if (kind == 1) LoadStringsFromFile(lines, file, encoding);
      if (kind == 2) LoadStringsFromFile(lines, file);
      ADD_FAILURE() << "no error " << kind;
    } catch (const EUnsupportedTextEncoding& E) {
      EXPECT_EQ(E.Message(), expected) << kind;
    }
  }
}

TEST(ClassExFiles, MissingFileNamesTheFile) {
  TempDir dir;
  const QString missing = dir.File(QStringLiteral("no such file.pas"));
  for (int kind = 0; kind < 4; ++kind) {
    try {
      switch (kind) {
        case 0: LoadStringFromFile(missing); break;
        case 1: LoadImplicitUtf8StringFromFile(missing); break;
        case 2: LoadStringFromFile(dir.Path()); break;  // a folder is no file
        // The folders "sub" and "missing" don't exist, so the target can't be created and saving
        // must throw.
        case 3: SaveStringToFile(dir.File(QStringLiteral("sub")) + QStringLiteral("/missing/x.txt"), QStringLiteral("x")); break;
      }
      ADD_FAILURE() << "no exception for case " << kind;
    } catch (const EFileStreamError& E) {
      // The two missing-file loads and the folder load must name the full path; for the failed
      // save it is enough that the file name appears.
      const QString expected = kind == 0 || kind == 1 ? missing : kind == 2 ? dir.Path() : QStringLiteral("x.txt");
      EXPECT_TRUE(E.Message().contains(expected)) << E.Message().toStdString();
    }
  }
}

TEST(ClassExFiles, SaveWritesUtf8WithMark) {
  TempDir dir;
  const QString file = dir.File(QStringLiteral("out.txt"));
  // Empty text still writes the three mark bytes. That is why loading the file again reports
  // encodeUTF8, where a file of zero bytes would report encodeAnsi.
  SaveStringToFile(file, QString());
  EXPECT_EQ(dir.Read(QStringLiteral("out.txt")), QByteArray("\xEF\xBB\xBF"));
  TTextEncoding e = encodeAnsi;
  EXPECT_EQ(LoadStringFromFile(file, e), QString());
  EXPECT_EQ(e, encodeUTF8);
  EXPECT_TRUE(LoadImplicitUtf8StringFromFile(file).isEmpty());

  // The last character lies outside the 16-bit range: a surrogate pair in the QString, four bytes
  // in the file.
  const QString text = QString::fromUtf16(u"unit \u00c4;\r\n// \U0001F600\r\n");
  SaveStringToFile(file, text);
  EXPECT_EQ(dir.Read(QStringLiteral("out.txt")), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  EXPECT_EQ(LoadStringFromFile(file), text);

  TStringList lines;
  lines.SetStringList({"a", "b"});
  SaveStringsToFile(lines, file);
  EXPECT_EQ(dir.Read(QStringLiteral("out.txt")), QByteArray("\xEF\xBB\xBF" "a\r\nb\r\n"));
  TStringList back;
  TTextEncoding e2 = encodeAnsi;
  LoadStringsFromFile(back, file, e2);
  EXPECT_EQ(back.ToStringList(), (QStringList{"a", "b"}));
  EXPECT_EQ(e2, encodeUTF8);
}

TEST(ClassExFiles, SaveReplacesTheFileAsAWhole) {
  TempDir dir;
  const QString file = dir.Write(QStringLiteral("data.txt"), "old contents");
  const QString link = dir.File(QStringLiteral("hardlink.txt"));
  // A hard link is a second name for the same file. If saving wrote a new file and renamed it over
  // the old one, this name would still show "old contents".
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
  SaveStringToFile(file, QStringLiteral("new"));
  // The whole new text, under both names of the file (it stays one file).
  EXPECT_EQ(dir.Read(QStringLiteral("data.txt")), QByteArray("\xEF\xBB\xBF" "new"));
  EXPECT_EQ(dir.Read(QStringLiteral("hardlink.txt")), QByteArray("\xEF\xBB\xBF" "new"));
  // Hidden files are counted too, so a leftover whose name starts with a dot would also be
  // noticed.
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary or backup left behind
}

TEST(ClassExFiles, ImplicitUtf8) {
  struct Case {
    const char* Name;
    QByteArray Data;
    QByteArray Expected;
  };
  // This loader returns bytes, not text. It strips a leading UTF-8 mark and nothing else: a UTF-16
  // mark stays, and E9 FF comes back as it is although it isn't valid UTF-8.
  const Case cases[] = {
      {"empty", QByteArray(), QByteArray()},
      {"mark only", "\xEF\xBB\xBF", QByteArray()},
      {"marked", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
      {"plain", "abc", "abc"},
      {"utf16 mark kept", Bytes({0xFF, 0xFE, 'A', 0}), Bytes({0xFF, 0xFE, 'A', 0})},
      {"not validated", "\xE9\xFF", "\xE9\xFF"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const QString file = dir.Write(QString::fromLatin1(c.Name), c.Data);
    EXPECT_EQ(LoadImplicitUtf8StringFromFile(file), c.Expected) << c.Name;
  }
  TIStringList l;
  // Here the bytes are decoded: C3 A9 becomes one letter, and a bare LF is enough to end a line.
  l.LoadFromImplicitUtf8File(dir.Write(QStringLiteral("lines"), "\xEF\xBB\xBF" "x\n\xC3\xA9\n"));
  EXPECT_EQ(l.GetList()->ToStringList(), (QStringList{"x", "\u00e9"}));
}

TEST(ClassExFiles, StringListInterfaceFiles) {
  TempDir dir;
  const QString file = dir.File(QStringLiteral("list.txt"));
  TIStringList l(QStringLiteral("one\ntwo"));
  l.SaveToFile(file);
  EXPECT_EQ(dir.Read(QStringLiteral("list.txt")), QByteArray("\xEF\xBB\xBF" "one\r\ntwo\r\n"));
  TIStringList back;
  // E9 followed by CR isn't valid UTF-8, so the line is read as windows-1252.
  back.LoadFromFile(dir.Write(QStringLiteral("ansi.txt"), "caf\xE9\r\nx"));
  EXPECT_EQ(back.GetList()->ToStringList(), (QStringList{"caf\u00e9", "x"}));
}

TEST(ClassExFiles, StreamReadsFromItsPosition) {
  QBuffer buffer;
  buffer.setData("\xEF\xBB\xBF" "abc");
  ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
  // Skips the three mark bytes. Detection then sees "abc" and no mark, so the encodeUTF8 set below
  // must be overwritten with encodeAnsi.
  ASSERT_TRUE(buffer.seek(3));
  QString text;
  TTextEncoding e = encodeUTF8;
  EXPECT_TRUE(LoadStringFromStream(buffer, text, e));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(e, encodeAnsi);
}

}  // namespace
}  // namespace kyx
