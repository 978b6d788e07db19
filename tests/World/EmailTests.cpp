/*
 * Tests how TEmail turns its fields into a message, passes it to a hand-over function and reports
 * errors, along with the helpers that cut texts, shorten names and build command arguments. The
 * fixture installs a hand-over that only records, so no mail program runs in those tests. Two
 * later tests use the default hand-over and point PATH at a temporary folder to control which
 * xdg-email is found. The hand-over is set outside any TEmail object, so it has to be cleared
 * after each test that replaces it.
 */
#include "World/Email.h"

#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

using namespace kyx;

namespace {

// Installs a hand-over that records what it was given.
class EmailTest : public ::testing::Test {
protected:
  // The lambda captures the fixture by pointer and must not outlive it, which is why TearDown
  // removes it.
  void SetUp() override {
    SetMailHandOver([this](const TMailMessage& Message, uint32_t SendFlags) {
      ++Calls;
      Sent = Message;
      Flags = SendFlags;
      return Result;
    });
    Mail.OnMapiError = [this](TEmail*, int Code) { Errors.push_back(Code); };
  }
  // An empty function brings back the default hand-over, on which the EmailHandOverTest cases
  // depend.
  void TearDown() override { SetMailHandOver({}); }

  TEmail Mail;
  int Calls = 0;
  TMailMessage Sent;
  // Starts at a value no test expects, so a hand-over that was never called cannot pass for "no
  // flags".
  uint32_t Flags = 0xFFFF;
  int Result = SUCCESS_SUCCESS;
  std::vector<int> Errors;
};

// Sets PATH for one test and restores it.
class PathGuard {
public:
  // The old value is saved in the initializer list, before the body overwrites it. The change
  // affects the whole process and the programs it starts.
  explicit PathGuard(const QByteArray& Value) : FOld(qgetenv("PATH")) { qputenv("PATH", Value); }
  ~PathGuard() { qputenv("PATH", FOld); }

private:
  QByteArray FOld;
};

}  // namespace

TEST_F(EmailTest, RecipientsInOrderWithTheirClassesAndEmptyLinesSkipped) {
  // The blank line between the two addresses must not become a recipient, nor must the empty CC
  // entry below.
  Mail.Recipient().SetText(QStringLiteral("a@x.org\r\n\r\nb@x.org"));
  Mail.CC().Add(QString());
  Mail.CC().Add(QStringLiteral("c@x.org"));
  Mail.Bcc().Add(QStringLiteral("d@x.org"));
  EXPECT_EQ(Mail.SendMail(), SUCCESS_SUCCESS);
  // An assertion that stops the test, because the loop reads four elements without checking the
  // size.
  ASSERT_EQ(Sent.Recips.size(), 4u);
  const std::pair<int, const char*> expected[] = {
      {MAPI_TO, "a@x.org"}, {MAPI_TO, "b@x.org"}, {MAPI_CC, "c@x.org"}, {MAPI_BCC, "d@x.org"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Sent.Recips[i].RecipClass, expected[i].first);
    EXPECT_EQ(Sent.Recips[i].Address, expected[i].second);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(EmailTest, TheComposeDialogFlag) {
  // No recipient at all: always with the dialog.
  Mail.ShowDialog = false;
  Mail.SendMail();
  EXPECT_EQ(Flags, MAPI_DIALOG);
  Mail.Recipient().Add(QStringLiteral("a@x.org"));
  Mail.SendMail();
  EXPECT_EQ(Flags, 0u);
  Mail.ShowDialog = true;
  Mail.SendMail();
  EXPECT_EQ(Flags, MAPI_DIALOG);
}

TEST_F(EmailTest, SubjectBodyTypeAndReceipt) {
  // The accented letter and the euro sign check that the texts reach the hand-over without loss.
  Mail.SetSubject(QStringLiteral("Usage \u00e9"));
  Mail.SetText(QStringLiteral("line 1\r\nline 2 \u20ac"));
  Mail.SetMessageType(QStringLiteral("IPM.Note"));
  Mail.Acknowledge = true;
  Mail.SendMail();
  EXPECT_EQ(Sent.Subject, QStringLiteral("Usage \u00e9"));
  EXPECT_EQ(Sent.NoteText, QStringLiteral("line 1\r\nline 2 \u20ac"));
  EXPECT_EQ(Sent.MessageType, "IPM.Note");
  EXPECT_EQ(Sent.Flags, MAPI_RECEIPT_REQUESTED);
}

TEST_F(EmailTest, LongTextsAreCutTo255BytesNeverInsideACharacter) {
  const QString ascii = QString(300, u'a');
  Mail.SetSubject(ascii);
  EXPECT_EQ(Mail.Subject(), QString(255, u'a'));
  // 254 ASCII bytes, then a two-byte character that does not fit whole.
  Mail.SetWideSubject(QString(254, u'a') + QStringLiteral("\u00e9xyz"));
  EXPECT_EQ(Mail.Subject(), QString(254, u'a'));
  // A character outside the basic plane takes four bytes.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // The limit counts UTF-8 bytes: 252 + 4 is 256, one too many, so the whole character goes. In
  // the next check 251 + 4 is exactly 255 and it stays.
  EXPECT_EQ(Utf8Prefix(QString(252, u'a') + emoji, 255), QByteArray(252, 'a'));
  EXPECT_EQ(Utf8Prefix(QString(251, u'a') + emoji, 255), QByteArray(251, 'a') + emoji.toUtf8());
  Mail.Recipient().Add(QString(200, u'b') + QString(30, QChar(u'\u00e9')) + QStringLiteral("@x.org"));
  Mail.SendMail();
  ASSERT_EQ(Sent.Recips.size(), 1u);
  // 200 bytes plus 27 two-byte letters make 254. A 28th would reach 256, so the cut falls there
  // and takes the rest of the address with it.
  EXPECT_EQ(Sent.Recips[0].Address, QString(200, u'b') + QString(27, QChar(u'\u00e9')));
}

TEST_F(EmailTest, AMissingAttachmentStopsTheSendBeforeTheHandOver) {
  kyx::test::TempDir dir;
  Mail.Recipient().Add(QStringLiteral("a@x.org"));
  Mail.Attachment().Add(dir.Write(QStringLiteral("usage.txt"), "data"));
  Mail.Attachment().Add(dir.File(QStringLiteral("missing.txt")));
  EXPECT_EQ(Mail.SendMail(), MAPI_E_ATTACHMENT_NOT_FOUND);
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(Errors, std::vector<int>{MAPI_E_ATTACHMENT_NOT_FOUND});
  // Removes the missing file but keeps the existing one, so the folder added next is the only
  // possible cause of the error.
  Mail.Attachment().Delete(1);
  Mail.Attachment().Add(dir.Path());  // a folder is no file
  EXPECT_EQ(Mail.SendMail(), MAPI_E_ATTACHMENT_NOT_FOUND);
}

TEST_F(EmailTest, AttachmentsKeepTheirPathAndShowTheirName) {
  kyx::test::TempDir dir;
  const QString path = dir.Write(QStringLiteral("a very long report name.txt"), "data");
  Mail.Attachment().Add(path);
  Mail.SendMail();
  ASSERT_EQ(Sent.Files.size(), 1u);
  EXPECT_EQ(Sent.Files[0].PathName, path);
  EXPECT_EQ(Sent.Files[0].FileName, "a very long report name.txt");
  Mail.TruncAttFN = true;
  Mail.SendMail();
  // The last 12 characters of the name. Only the displayed name is shortened; the path must still
  // lead to the real file.
  EXPECT_EQ(Sent.Files[0].FileName, "ort name.txt");
  EXPECT_EQ(Sent.Files[0].PathName, path);
}

// Names of up to 12 characters stay whole, longer ones keep their last 12. In the last row those
// would be ".....abc.def", and the leading dots are dropped as well, leaving "abc.def".
TEST(EmailNamesTest, TruncAttachmentFN) {
  const std::pair<const char*, const char*> cases[] = {
      {"short.txt", "short.txt"},
      {"exactly12.tx", "exactly12.tx"},
      {"verylongname.txt", "longname.txt"},
      {"a.verylongextension", "ongextension"},
      {"abcdefghijklmnop", "efghijklmnop"},
      {"123456789012.abc", "56789012.abc"},
      {"x.........abc.def", "abc.def"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(TruncAttachmentFN(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST_F(EmailTest, SavingIsRefusedAndHandOverErrorsAreReported) {
  try {
    // The argument asks for saving instead of sending. This is refused with an exception before
    // the hand-over is called.
    Mail.SendMailEx(true);
    FAIL() << "no exception";
  } catch (const EKyxException& e) {
    EXPECT_EQ(e.Message(), "Cannot use default session to save MAPI Mail");
  }
  EXPECT_EQ(Calls, 0);
  Result = 1;  // the user cancelled
  EXPECT_EQ(Mail.SendMail(), 1);
  EXPECT_EQ(Errors, std::vector<int>{1});
  // An exception from the hand-over must come back as an error code. The return type is spelled
  // out because a body that only throws would otherwise be deduced as void.
  SetMailHandOver([](const TMailMessage&, uint32_t) -> int { throw std::runtime_error("broken"); });
  EXPECT_EQ(Mail.SendMail(), MAPI_E_FAILURE);
}

// Feeds in values that look like options or shell syntax. Recipients, subject and body all end up
// inside the single "mailto:" argument, so a leading "--attach" cannot be read as an option.
// Attachment paths stay unencoded as arguments of their own. A comma within an address becomes
// %2C, which keeps it distinct from the commas that separate addresses.
TEST(EmailArgumentsTest, TextOfTheMessageIsNeverAnOption) {
  TMailMessage m;
  m.Recips = {{MAPI_TO, QStringLiteral("--attach")},
              {MAPI_TO, QStringLiteral("a@x.org; rm -rf ~")},
              {MAPI_CC, QStringLiteral("c@x.org")},
              {MAPI_BCC, QStringLiteral("-d@x.org")},
              {MAPI_BCC, QStringLiteral("e@x.org,f")}};
  m.Subject = QStringLiteral("Usage & more?");
  m.NoteText = QStringLiteral("a=b\r\n\u00e9");
  m.Files = {{QStringLiteral("/tmp/--utf8 x.txt"), QStringLiteral("x.txt")}};
  EXPECT_EQ(XdgEmailArguments(m),
            (QStringList{"--utf8", "--attach", "/tmp/--utf8 x.txt",
                         "mailto:--attach,a@x.org%3B%20rm%20-rf%20~?cc=c@x.org&bcc=-d@x.org,e@x.org%2Cf"
                         "&subject=Usage%20%26%20more%3F&body=a%3Db%0D%0A%C3%A9"}));
  TMailMessage empty;
  EXPECT_EQ(XdgEmailArguments(empty), (QStringList{"--utf8", "mailto:"}));
}

TEST(EmailHandOverTest, WithoutAMailProgramTheErrorIsClear) {
  kyx::test::TempDir dir;
  // The folder is empty, so no xdg-email can be found through PATH.
  PathGuard path(dir.Path().toLocal8Bit());
  TEmail mail;
  int reported = -1;
  mail.OnMapiError = [&](TEmail*, int Code) { reported = Code; };
  EXPECT_EQ(mail.SendMail(), MAPI_E_NOT_SUPPORTED);
  EXPECT_EQ(reported, MAPI_E_NOT_SUPPORTED);
  EXPECT_TRUE(MailErrorMessage(MAPI_E_NOT_SUPPORTED).contains("xdg-email"));
}

TEST(EmailHandOverTest, TheDesktopProgramGetsEachValueAsOneArgument) {
  kyx::test::TempDir dir;
  const QString record = dir.File(QStringLiteral("args.txt"));
  const QString script = dir.Write(
      QStringLiteral("bin/xdg-email"),
      QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n/bin/mv '%1.tmp' '%1'\n")
          .arg(record)
          .toLocal8Bit());
  // Without the execute permission the script could not be started as a program.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  PathGuard path(dir.File(QStringLiteral("bin")).toLocal8Bit());

  // A quote, a command substitution and backticks in the name would change or break the argument
  // if a shell ever parsed it.
  const QString attachment = dir.Write(QStringLiteral("it's $(id) `id`.txt"), "data");
  TEmail mail;
  mail.Recipient().Add(QStringLiteral("a@x.org$(touch pwned)"));
  mail.SetSubject(QStringLiteral("s"));
  mail.Attachment().Add(attachment);
  ASSERT_EQ(mail.SendMail(), SUCCESS_SUCCESS);

  // SendMail may return before the program has finished, so the test polls every 20 ms for at most
  // 30 seconds.
  QDeadlineTimer deadline(30000);
  while (!QFile::exists(record) && !deadline.hasExpired()) QThread::msleep(20);
  ASSERT_TRUE(QFile::exists(record));
  // The dollar sign, brackets and space of the address arrive percent-encoded, while the
  // attachment path arrives exactly as it was given.
  EXPECT_EQ(QString::fromLocal8Bit(dir.Read(QStringLiteral("args.txt"))).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{"--utf8", "--attach", attachment, "mailto:a@x.org%24%28touch%20pwned%29?subject=s"}));
  EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("pwned"))));
}
