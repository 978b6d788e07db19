// The form class of binary and text form files.
#include "IDEExplorer/ModuleAnalyzer/FormFileClasses.h"

#include "ModuleAnalyzerTestSupport.h"
#include "support/TempDir.h"

namespace kyx {
namespace {

// One length byte and then the bytes, so S may hold at most 255 bytes: "Left" becomes 4 and four
// letters. The size counts bytes, not characters, which matters for the UTF-8 names below.
QByteArray ShortString(const QByteArray& S) { return char(S.size()) + S; }

// A binary form: signature, optional prefix, class and object name, then a property list.
QByteArray BinaryForm(const QByteArray& ClassName, const QByteArray& ObjectName, const QByteArray& Prefix = {}) {
  // Prefix goes between the signature and the class name. The last four bytes need their explicit
  // length, because a plain C string would end at the first zero byte.
  return "TPF0" + Prefix + ShortString(ClassName) + ShortString(ObjectName) + ShortString("Left") +
         QByteArray("\x02\x08\x00\x00", 4);
}

// The 16-bit resource header of a form linked as a resource.
QByteArray ResourceHeader(const QByteArray& Name, quint32 Size) {
  QByteArray h("\xFF\x0A\x00", 3);
  // The name has no length byte here; a zero byte ends it.
  h += Name + '\0';
  h += QByteArray("\x30\x10", 2);  // flags
  // Size is written low byte first: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) h += char((Size >> (8 * i)) & 0xFF);
  return h;
}

TEST(FormFileClasses, ClassOfEachKindOfFormFile) {
  const QByteArray plain = BinaryForm("TMainWindow", "MainWindow");
  // An empty Expected means that no class is found. The resource header carries the name in upper
  // case, so the mixed-case result has to come from the form behind it. Child positions are read
  // low byte first: 00 01 00 00 gives "[256]". The bytes FF 0B differ from the header's FF 0A, so
  // that input is read as text.
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Expected;
  } cases[] = {
      {"binary", plain, "TMainWindow"},
      {"binary behind a resource header", ResourceHeader("TMAINWINDOW", plain.size()) + plain, "TMainWindow"},
      {"binary inherited form", BinaryForm("TChildForm", "ChildForm", QByteArray("\xF1", 1)), "TChildForm"},
      {"binary inline frame", BinaryForm("TFrame1", "Frame1", QByteArray("\xF4", 1)), "TFrame1"},
      {"binary with a child position", BinaryForm("TFrame1", "Frame1", QByteArray("\xF3\x02\x05", 3)), "TFrame1 [5]"},
      {"binary with a 32-bit child position", BinaryForm("TF", "F", QByteArray("\xF2\x04\x00\x01\x00\x00", 6)),
       "TF [256]"},
      {"binary without object name", BinaryForm("TMainWindow", ""), ""},
      {"binary UTF-8 class name", BinaryForm("TFörm", "Förm"), "TFörm"},
      {"text CR LF", "object MainWindow: TMainWindow\r\n  Left = 0\r\nend\r\n", "TMainWindow"},
      {"text LF", "object MainWindow: TMainWindow\n  Left = 0\nend\n", "TMainWindow"},
      {"text inherited", "inherited Child: TChildForm\r\nend\r\n", "TChildForm"},
      {"text with byte-order mark", "\xEF\xBB\xBFobject Main: TMain \r\nend\r\n", "TMain"},
      {"text Windows-1252", "object Fen\xEAtre: TFen\xEAtre\r\nend\r\n", "TFen\u00EAtre"},
      {"text without line end", "object MainWindow: TMainWindow", ""},
      {"text without colon", "object MainWindow\r\nend\r\n", ""},
      {"empty", "", ""},
      {"0xFF without a resource header", "\xFF\x0B garbage: TNot\r\n", "TNot"},
      {"resource header without signature", ResourceHeader("X", 4) + "ABCD", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Expected is always UTF-8, whatever the encoding of the input: the single byte EA of the
    // Windows-1252 case must come out as U+00EA.
    EXPECT_EQ(FormClassFromBytes(c.Bytes), QString::fromUtf8(c.Expected));
  }
}

TEST(FormFileClasses, EveryTruncationOfABinaryHeaderIsSafe) {
  const QByteArray plain = BinaryForm("TMainWindow", "MainWindow", QByteArray("\xF3\x04\x01\x00\x00\x00", 6));
  for (const QByteArray& form : {plain, ResourceHeader("TMAINWINDOW", plain.size()) + plain}) {
    // The class name itself contains "MainWindow", so the search starts behind its 11 characters;
    // 10 is the length of the object name. For the plain form this gives 4 + 6 + 1 + 11 + 1 + 10 =
    // 33. The upper-case name in the resource header does not match, as indexOf heeds case.
    const qsizetype headerEnd = form.indexOf("MainWindow", form.indexOf("TMainWindow") + 11) + 10;
    for (qsizetype size = 0; size <= form.size(); ++size) {
      const QString result = FormClassFromBytes(form.left(size));
      // A complete class name is not enough: at size 22 of the plain form it is all there, yet the
      // result stays empty until the object name is complete too. What is cut off behind the
      // object name does not matter.
      if (size >= headerEnd)
        EXPECT_EQ(result, QStringLiteral("TMainWindow [1]")) << "size " << size;
      else
        EXPECT_EQ(result, QString()) << "size " << size;
    }
  }
}

TEST(FormFileClasses, ReadsFilesAndMissingFilesGiveNothing) {
  test::TempDir dir;
  EXPECT_EQ(ReadFormClassName(dir.Write(QStringLiteral("Unit1.dfm"), BinaryForm("TForm1", "Form1"))), QStringLiteral("TForm1"));
  // This file is never written. A missing file and an empty path both give an empty string rather
  // than an exception.
  EXPECT_EQ(ReadFormClassName(dir.File(QStringLiteral("none.dfm"))), QString());
  EXPECT_EQ(ReadFormClassName(QString()), QString());
}

}  // namespace
}  // namespace kyx
