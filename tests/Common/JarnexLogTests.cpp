/*
 * Checks how values under the debug registry key decide whether messages, exceptions and failed
 * assertions end up in a log file. The tests write the key first, then start a log, send something
 * through it and read the file back; that order matters, because the settings are taken over when
 * the log starts or at its first message. Two logs are covered: the plain text file behind
 * OutputDebugStr, and the CodeSite destination, which also hooks the application's exception
 * handler and the assertion handler until it is finalized. The fixture shuts both down and deletes
 * the key after each test, since they are state shared by the whole process.
 */
#include "Common/CodeSiteInit.h"
#include "Common/JarnexLog.h"

#include "Common/RegUtils.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <thread>

using namespace kyx;

namespace {

// Each test starts without a debug key and leaves none behind.
class DebugKeyTest : public ::testing::Test {
protected:
  void SetUp() override { DeleteDebugKey(); }
  // Both finalizers run here even for tests that started neither log or have finalized one
  // themselves, so they have to bear a call with nothing to shut down. The key goes last, once no
  // log is left that was set up from it.
  void TearDown() override {
    FinalizeJarnexLog();
    FinalizeCodeSiteLogging();
    DeleteDebugKey();
  }
  static void DeleteDebugKey() {
    TRegistry reg;
    reg.DeleteKey(TDebugOptions::RegKeyName());
  }
  // Creates the key if it is missing and hands back the same registry object, so the first write
  // can be chained to the call; later writes through that object go to the key that is still open.
  static TRegistry& DebugKey(TRegistry& Reg) {
    EXPECT_TRUE(Reg.OpenKey(TDebugOptions::RegKeyName(), true));
    return Reg;
  }
};

// A file that can't be opened reads as empty, just like an empty file. Where the difference
// counts, the tests ask QFile::exists instead.
QByteArray ReadAll(const QString& FileName) {
  QFile f(FileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(DebugKeyTest, DefaultsAndTheKeyName) {
  EXPECT_EQ(TDebugOptions::RegKeyName(), KyxProductRegistryKey() + "\\Debug");
  EXPECT_EQ(TDebugOptions::RegKeyName(), "Software\\Torvel Software\\Kyx\\15.0\\Debug");
  TDebugOptions options;
  options.LoadSettings();  // no key: the defaults stay
  EXPECT_TRUE(options.BkGndParsing());
  EXPECT_TRUE(options.CreateThread());
  EXPECT_FALSE(options.WriteToLog());
  EXPECT_TRUE(options.AppEvents());
  EXPECT_TRUE(options.FileSyncCheck());
  EXPECT_TRUE(options.CheckTimeStamps());
  EXPECT_EQ(options.LogFileName(),
            IncludeTrailingPathDelimiter(GetShellFolderPath(CSIDL_PERSONAL)) + "jarnexlog.txt");
}

// The two valid texts each turn a default round, BkGndParsing from true to false and WriteToLog
// from false to true, which proves they were read. CreateThread and AppEvents have to keep their
// default of true, as their values are unusable.
TEST_F(DebugKeyTest, LoadSettingsReadsStringValuesOnly) {
  kyx::test::TempDir dir;
  {
    TRegistry reg;
    DebugKey(reg).WriteString(QStringLiteral("BkGndParsing"), QStringLiteral("False"));
    reg.WriteString(QStringLiteral("WriteToLog"), QStringLiteral("True"));
    reg.WriteString(QStringLiteral("LogFileName"), dir.File(QStringLiteral("my.log")));
    reg.WriteInteger(QStringLiteral("CreateThread"), 0);  // not a string: ignored
    reg.WriteString(QStringLiteral("AppEvents"), QStringLiteral("Maybe"));  // no member: ignored
  }
  TDebugOptions options;
  options.LoadSettings();
  EXPECT_FALSE(options.BkGndParsing());
  EXPECT_TRUE(options.WriteToLog());
  EXPECT_EQ(options.LogFileName(), dir.File(QStringLiteral("my.log")));
  EXPECT_TRUE(options.CreateThread());
  EXPECT_TRUE(options.AppEvents());
}

TEST_F(DebugKeyTest, TheLogHookAppendsEachMessageToTheLogFile) {
  kyx::test::TempDir dir;
  const QString file = dir.File(QStringLiteral("jarnexlog.txt"));
  {
    TRegistry reg;
    DebugKey(reg).WriteString(QStringLiteral("WriteToLog"), QStringLiteral("True"));
    reg.WriteString(QStringLiteral("LogFileName"), file);
  }
  // The key has to be filled by now: the options are created by the first message, and later
  // changes to the key play no part in this test.
  InitializeJarnexLog();
  // The first message (which creates the options) comes from a worker thread.
  std::thread([] { OutputDebugStr(QStringLiteral("first"), 0); }).join();
  // A new file starts with the UTF-8 byte order mark, and each message ends in CR LF. The check
  // after the second message shows that the mark is not repeated when the file is appended to.
  EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF" "first\r\n"));
  OutputDebugStr(QStringLiteral("second"), 0);
  EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF" "first\r\nsecond\r\n"));
  EXPECT_EQ(&DebugOptions(), &DebugOptions());
  FinalizeJarnexLog();
  OutputDebugStr(QStringLiteral("after shutdown"), 0);
  EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF" "first\r\nsecond\r\n"));
}

TEST_F(DebugKeyTest, WithoutWriteToLogOrWithABadFileNothingReachesTheCaller) {
  kyx::test::TempDir dir;
  TDebugOptions options;
  // A file name alone doesn't switch logging on: WriteToLog still has its default of false, so the
  // write must not even create the file.
  options.SetLogFileName(dir.File(QStringLiteral("quiet.txt")));
  options.WriteToLogFile(QStringLiteral("x"));
  EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("quiet.txt"))));
  {
    TRegistry reg;
    DebugKey(reg).WriteString(QStringLiteral("WriteToLog"), QStringLiteral("True"));
    // A file stands where the folder should be.
    reg.WriteString(QStringLiteral("LogFileName"), dir.Write(QStringLiteral("blocker"), "x") + "/log.txt");
  }
  // The log path runs through a regular file, so opening it fails whatever the access rights are.
  // The message is lost, yet OutputDebugStr still returns true and throws nothing.
  InitializeJarnexLog();
  EXPECT_TRUE(OutputDebugStr(QStringLiteral("lost"), 0));
}

// --- the optional log destination ---------------------------------------------------

TEST_F(DebugKeyTest, WithoutTheSwitchesEnableCodeSiteChangesNothing) {
  int calls = 0;
  const TExceptionEvent mine = [&calls](const std::exception&) { ++calls; };
  // Variant 0 runs without a key, variant 1 with both switches at integer 0, and variant 2 with
  // the text "1" in place of an integer. The key stays between rounds, so variant 2 overwrites the
  // values of variant 1.
  for (int variant = 0; variant < 3; ++variant) {
    if (variant == 1) {  // the key exists, the switches are zero
      TRegistry reg;
      DebugKey(reg).WriteInteger(QStringLiteral("CSUseLogViewer"), 0);
      reg.WriteInteger(QStringLiteral("CSUseLogFile"), 0);
    }
    if (variant == 2) {  // switches of the wrong type
      TRegistry reg;
      DebugKey(reg).WriteString(QStringLiteral("CSUseLogViewer"), QStringLiteral("1"));
      reg.WriteString(QStringLiteral("CSUseLogFile"), QStringLiteral("1"));
    }
    const TExceptionEvent before = SetApplicationExceptionHandler(mine);
    InitCodeSiteLogging();
    EnableCodeSite();
    EXPECT_FALSE(CodeSite().Enabled());
    ApplicationHandleException(EConvertError(QStringLiteral("x")));
    // The count runs on over the rounds: it is 1 after variant 0 and 3 after variant 2, one call
    // for each exception handled.
    EXPECT_EQ(calls, variant + 1);  // still the handler installed before
    FinalizeCodeSiteLogging();
    SetApplicationExceptionHandler(before);
  }
}

TEST_F(DebugKeyTest, TheLogFileTargetRecordsExceptionsAndAssertions) {
  {
    TRegistry reg;
    DebugKey(reg).WriteInteger(QStringLiteral("CSUseLogFile"), 1);
  }
  QStringList passedOn;
  const TExceptionEvent before =
      SetApplicationExceptionHandler([&passedOn](const std::exception& E) { passedOn << ExceptionMessage(E); });
  InitCodeSiteLogging();
  const TCodeSiteDestination* destination = CodeSiteDestination();
  // Without a log target the pointer is null, as the end of this test shows, so the checks that
  // dereference it must not run in that case.
  ASSERT_NE(destination, nullptr);
  EXPECT_TRUE(destination->LogFileActive);
  EXPECT_FALSE(destination->ViewerActive);
  EXPECT_EQ(destination->LogFilePath,
            IncludeTrailingPathDelimiter(GetShellFolderPath(CSIDL_PERSONAL)) + "My CodeSite Files/Logs/");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^KyxLog_\\d{17}\\.csl$")).match(destination->LogFileName).hasMatch());
  // The path is copied now because the destination is gone after FinalizeCodeSiteLogging, while
  // the file is read once more after that.
  const QString file = destination->LogFileFullName();

  // The destination exists at this point, but nothing is written until EnableCodeSite, and no
  // empty file is left behind either.
  CodeSite().SendError(QStringLiteral("not yet enabled"));
  EXPECT_FALSE(QFile::exists(file));
  EnableCodeSite();
  EXPECT_TRUE(CodeSite().Enabled());
  ApplicationHandleException(EConvertError(QStringLiteral("bad\r\nvalue")));
  // A failed assertion is logged once where it is raised, whether or not it reaches the
  // application's handler.
  try {
    KYX_ASSERT(false, "Count > 0");
  } catch (const EAssertionFailed& e) {
    ApplicationHandleException(e);
  }
  try {
    KYX_ASSERT(false, "caught below");
  } catch (const EAssertionFailed&) {
  }
  CodeSiteAssert(QString(), QStringLiteral("Other.cpp"), 3, nullptr);
  // Two exceptions went through the application's handler: the conversion error and the first
  // assertion. The second assertion was caught locally, and the direct CodeSiteAssert call raised
  // nothing.
  ASSERT_EQ(passedOn.size(), 2);
  EXPECT_EQ(passedOn[0], "bad\r\nvalue");
  EXPECT_TRUE(passedOn[1].startsWith("Count > 0 ("));

  const QStringList lines = QString::fromUtf8(ReadAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // Four entries come from the conversion error, the two assertions and the direct call; a fifth
  // would mean that the assertion passed to the handler was logged a second time. The line break
  // in "bad\r\nvalue" becomes one space in the log, which keeps an entry on one line, while the
  // handler got the text unchanged. An empty assertion message is replaced by "Assertion failed".
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].endsWith(" Error EConvertError: bad value"));
  EXPECT_TRUE(lines[1].contains(" Error Count > 0 (") && lines[1].contains("JarnexLogTests.cpp, line "));
  EXPECT_TRUE(lines[2].contains(" Error caught below ("));
  EXPECT_TRUE(lines[3].endsWith(" Error Assertion failed (Other.cpp, line 3)"));

  FinalizeCodeSiteLogging();
  EXPECT_EQ(CodeSiteDestination(), nullptr);
  ApplicationHandleException(EConvertError(QStringLiteral("after")));
  EXPECT_EQ(passedOn.last(), "after");  // the replaced handler is back
  EXPECT_EQ(QString::fromUtf8(ReadAll(file)).count(QStringLiteral("\r\n")), 4);
  EXPECT_EQ(AssertErrorProc(), nullptr);  // the assertion hook is gone with the logger
  SetApplicationExceptionHandler(before);
}
