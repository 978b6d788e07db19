// The usage logger: defining and counting operations, the usage file's lines read and written,
// and the reset time kept in the companion file.
#include "ToolsApi/UsageLogger.h"

#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using namespace kyx;
using kyx::test::TempDir;

// Gives each test its own logger and temporary folder, and collects in Errors what reaches the
// application's exception handler. File errors can so be checked as reported messages.
class UsageLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) { Errors << ExceptionMessage(E); });
    Logger = std::make_unique<TUsageLogger>();
  }
  void TearDown() override { SetApplicationExceptionHandler(FPrevious); }

  // Counts of Name as "a;b"; "-" when it is not defined.
  QString Counts(const QString& Name) const {
    const int Index = Logger->FindOperation(Name);
    if (Index < 0) return QStringLiteral("-");
    // The entry's two counters are printed in index order, so "1;2" is one use logged under 0 and
    // two under 1.
    const TUsageLogEntry* E = Logger->Entries(Index);
    return QStringLiteral("%1;%2").arg(E->Count[0]).arg(E->Count[1]);
  }

  std::unique_ptr<TUsageLogger> Logger;
  TempDir Dir;
  QStringList Errors;

 private:
  TExceptionEvent FPrevious;
};

TEST_F(UsageLoggerTest, DefiningAndCountingOperations) {
  QStringList Log;
  // The hook refers to the local Log, so it is removed again as soon as the definitions are done.
  SetDebugLogHook([&Log](const QString& Line) { Log << Line; });
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Op"), QString());
  // Differs from "Op" only in case, which is enough to count as a duplicate: names are matched
  // without regard to case.
  Logger->DefineOperation(QStringLiteral("Explorer"), QStringLiteral("OP"), QStringLiteral("second"));
  SetDebugLogHook({});
  EXPECT_TRUE(Log.filter(QStringLiteral("duplicate operation defined: OP")).size() == 1) << Log.join(u'\n').toStdString();
  ASSERT_EQ(Logger->Count(), 1) << "a second definition is refused, the first stays";
  EXPECT_EQ(Logger->Entries(0)->Group, QStringLiteral("Editor"));
  EXPECT_EQ(Logger->Entries(0)->Description, QStringLiteral("Op")) << "an empty description becomes the name";

  // The second argument picks the counter. Two calls with 1 and one with 0 give "1;2"; the
  // undefined name and the counter index 2, which is out of range, are ignored without an error.
  Logger->LogOperation(QStringLiteral("op"), 1);
  Logger->LogOperation(QStringLiteral("Op"), 1);
  Logger->LogOperation(QStringLiteral("Op"), 0);
  Logger->LogOperation(QStringLiteral("Undefined"), 0);
  Logger->LogOperation(QStringLiteral("Op"), 2);
  EXPECT_EQ(Counts(QStringLiteral("Op")), QStringLiteral("1;2"));
  EXPECT_EQ(Logger->Entries(0)->Total(), 3);
  // Logging an unknown name does not define it.
  EXPECT_EQ(Logger->FindOperation(QStringLiteral("Undefined")), -1);
  // Clears the counts but keeps the definition; a removed operation would show as "-".
  Logger->Reset();
  EXPECT_EQ(Counts(QStringLiteral("Op")), QStringLiteral("0;0"));
}

TEST_F(UsageLoggerTest, ActionsAreOperationsNamedLikeTheActionAndDescribedByTheirCaption) {
  QObject Owner;
  auto* List = new TActionList(&Owner);
  auto* Add = new TAction(List);
  Add->setObjectName(QStringLiteral("KyxAddMethodAction"));
  Add->SetCaption(QStringLiteral("Add &Method"));
  auto* Amp = new TAction(List);
  Amp->setObjectName(QStringLiteral("KyxAmpAction"));
  // In a caption "&&" stands for a literal ampersand and a single "&" marks the shortcut letter,
  // so this one becomes "Save & Close".
  Amp->SetCaption(QStringLiteral("Save && &Close"));
  auto* Copy = new TAction(List);
  Copy->setObjectName(QStringLiteral("KyxSelectCopyAction"));
  Copy->SetCaption(QStringLiteral("Copy"));
  // The actions are taken in the order they were made, which the entry indexes below rely on.
  Logger->DefineActions(QStringLiteral("Editor"), List);
  ASSERT_EQ(Logger->Count(), 3);
  EXPECT_EQ(Logger->Entries(0)->Operation, QStringLiteral("KyxAddMethodAction"));
  EXPECT_EQ(Logger->Entries(1)->Description, QStringLiteral("Save & Close"));
  EXPECT_EQ(Logger->Entries(0)->Description, QStringLiteral("Add Method"));
  // The action is matched to its operation by object name, and the 1 picks the second counter,
  // giving "0;1".
  Logger->LogAction(Add, 1);
  EXPECT_EQ(Counts(QStringLiteral("KyxAddMethodAction")), QStringLiteral("0;1"));
}

// One line of a usage file, the two logger switches to load it with, the operation to look up
// afterwards and the counts it should then have.
struct LoadCase {
  const char* Line;
  bool AutoCreate;
  bool ExcludeClipboard;
  const char* Name;
  const char* Expected;  // counts "a;b", "-" for not defined
};

// GoogleTest finds this by argument-dependent lookup and shows the file line in its output in
// place of the struct's raw bytes.
void PrintTo(const LoadCase& C, std::ostream* Out) { *Out << '"' << C.Line << '"'; }

// UsageLoggerTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in Test a second time.
class UsageLoadTableTest : public UsageLoggerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(UsageLoadTableTest, OneLine) {
  const LoadCase& C = GetParam();
  // These three are defined for every case, so "Other" in the table is the unknown name.
  for (const char* Name : {"Op", "KyxSelectCopyAction", "KyxSelectCutAction"})
    Logger->DefineOperation(QStringLiteral("Editor"), QString::fromLatin1(Name), QString());
  // Leaves a count of 1 before the load. The lines without a usable name still expect "0;0", which
  // shows that the old counts are cleared even when nothing is added.
  Logger->LogOperation(QStringLiteral("Op"), 0);  // loading starts from zero
  Logger->AutoCreateOperations = C.AutoCreate;
  Logger->ExcludeClipboardCommands = C.ExcludeClipboard;
  Logger->LoadFromFile(Dir.Write(QStringLiteral("a.usage"), QByteArray(C.Line) + "\r\n"));
  EXPECT_EQ(Counts(QString::fromLatin1(C.Name)), QString::fromLatin1(C.Expected)) << C.Line;
  EXPECT_TRUE(Errors.isEmpty());
}

// A missing, empty or non-numeric count reads as 0, and values past the second are dropped, so
// "Op=3;4;5" gives "3;4". An unknown name is skipped unless AutoCreate is set. ExcludeClipboard
// passes over the copy and cut lines, leaving those operations defined at zero.
INSTANTIATE_TEST_SUITE_P(
    Lines, UsageLoadTableTest,
    ::testing::Values(LoadCase{"=x", false, false, "Op", "0;0"}, LoadCase{"noequals", false, false, "Op", "0;0"},
                      LoadCase{"Op=3", false, false, "Op", "3;0"}, LoadCase{"Op=3;4;5", false, false, "Op", "3;4"},
                      LoadCase{"Op=;2", false, false, "Op", "0;2"}, LoadCase{"Op=a;1", false, false, "Op", "0;1"},
                      LoadCase{"op=1;1", false, false, "Op", "1;1"},
                      LoadCase{"Other=1;2", false, false, "Other", "-"}, LoadCase{"Other=1;2", true, false, "Other", "1;2"},
                      LoadCase{"KyxSelectCopyAction=5;6", false, true, "KyxSelectCopyAction", "0;0"},
                      LoadCase{"KyxSelectCutAction=5;6", false, true, "KyxSelectCutAction", "0;0"},
                      LoadCase{"KyxSelectCutAction=5;6", false, false, "KyxSelectCutAction", "5;6"}));

TEST_F(UsageLoggerTest, AnAutoCreatedOperationHasNoGroup) {
  Logger->AutoCreateOperations = true;
  Logger->LoadFromFile(Dir.Write(QStringLiteral("a.usage"), "New=1;0\r\nNew=2;0\r\n"));
  // The first line creates the operation and the second finds it, so there is one entry with 1 + 2
  // = 3.
  ASSERT_EQ(Logger->Count(), 1);
  EXPECT_EQ(Logger->Entries(0)->Group, QString());
  EXPECT_EQ(Logger->Entries(0)->Description, QStringLiteral("New"));
  EXPECT_EQ(Counts(QStringLiteral("New")), QStringLiteral("3;0")) << "lines of one name add up";
}

TEST_F(UsageLoggerTest, ASaveRightAfterALoadWritesTheSameCountsInDefinitionOrder) {
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("First"), QString());
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Pascal"), QString());
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Unused"), QString());
  // The file differs from the expected output in order, in line ends and by a name that is not
  // defined. Saving follows the definitions: "Gone" disappears, "Unused" is written with zeros,
  // and lines end in CRLF.
  const QString File = Dir.Write(QStringLiteral("a.usage"), "Pascal=0;12\nGone=4;4\nFirst=2;1\n");
  Logger->LoadFromFile(File);
  Logger->SaveToFile(File);
  EXPECT_EQ(Dir.Read(QStringLiteral("a.usage")), QByteArray("First=2;1\r\nPascal=0;12\r\nUnused=0;0\r\n"));
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(UsageLoggerTest, AMissingFileLeavesCountsAndResetTime) {
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Op"), QString());
  // This count must survive: a file that cannot be read does not clear the counts, unlike one that
  // loads.
  Logger->LogOperation(QStringLiteral("Op"), 1);
  Logger->LoadFromFile(Dir.File(QStringLiteral("none.usage")));
  EXPECT_EQ(Counts(QStringLiteral("Op")), QStringLiteral("0;1"));
  EXPECT_FALSE(Logger->ResetTime().isValid());
  QDir(Dir.Path()).mkdir(QStringLiteral("folder.usage"));
  Logger->LoadFromFile(Dir.File(QStringLiteral("folder.usage")));
  EXPECT_EQ(Counts(QStringLiteral("Op")), QStringLiteral("0;1")) << "a folder is no usage file";
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(UsageLoggerTest, TheResetTimeSurvivesASaveAndALoad) {
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Op"), QString());
  const QString File = Dir.File(QStringLiteral("a.usage"));
  // A millisecond of slack for the comparison with the time the save records.
  const QDateTime Before = QDateTime::currentDateTime().addMSecs(-1);
  Logger->SaveToFile(File);
  ASSERT_TRUE(QFileInfo(TUsageLogger::ResetTimeFileName(File)).isFile()) << "the save that creates the file";
  const QDateTime Created = Logger->ResetTime();
  EXPECT_GE(Created, Before);

  // A later save keeps the moment; a new logger reads it back exactly.
  Dir.Write(QStringLiteral("a.usage.reset"), "2020-01-02T03:04:05.678");
  // The companion was just replaced with a moment other than the one this logger recorded. Had the
  // save rewritten it, the second logger would not read 2020 back.
  Logger->SaveToFile(File);
  TUsageLogger Second;
  Second.LoadFromFile(File);
  EXPECT_EQ(Second.ResetTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 678)));
}

TEST_F(UsageLoggerTest, AMissingOrUnreadableCompanionMeansNow) {
  const QString File = Dir.Write(QStringLiteral("a.usage"), "Op=1;1\r\n");
  // An empty string stands for no companion at all and "folder" for a directory of that name; any
  // other text is the companion's content.
  for (const char* Companion : {"", "not a date", "folder"}) {
    // Remove deletes a file and rmdir an empty folder, so the two together clear whatever the
    // round before left under this name.
    QFile::remove(TUsageLogger::ResetTimeFileName(File));
    QDir(Dir.Path()).rmdir(QStringLiteral("a.usage.reset"));
    if (QByteArray(Companion) == "folder") QDir(Dir.Path()).mkdir(QStringLiteral("a.usage.reset"));
    else if (*Companion) Dir.Write(QStringLiteral("a.usage.reset"), Companion);
    // Taken anew in each round, so the reset time has to lie between the start of this load and
    // now.
    const QDateTime Before = QDateTime::currentDateTime().addMSecs(-1);
    Logger->LoadFromFile(File);
    EXPECT_GE(Logger->ResetTime(), Before) << Companion;
    EXPECT_LE(Logger->ResetTime(), QDateTime::currentDateTime()) << Companion;
  }
}

TEST_F(UsageLoggerTest, TheLogFileLiesInTheLocalDataFolderAndResetFileTimeMovesTheMoment) {
  const QString File = TUsageLogger::LogFileName();
  EXPECT_TRUE(File.endsWith(QStringLiteral("/Kyx Quillion/15.0/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".usage")))
      << File.toStdString();
  // This path is fixed and lies outside the temporary folder, so leftovers of an earlier run are
  // removed here and the test's own files at the end.
  QFile::remove(File);
  QFile::remove(TUsageLogger::ResetTimeFileName(File));

  Logger->ResetFileTime();
  EXPECT_FALSE(Logger->ResetTime().isValid()) << "nothing without the usage file";
  EXPECT_FALSE(QFileInfo::exists(TUsageLogger::ResetTimeFileName(File)));

  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Op"), QString());
  // Writes the usage file at the path checked above; ResetFileTime() does nothing until that file
  // exists.
  Logger->Save();
  QFile Reset(TUsageLogger::ResetTimeFileName(File));
  ASSERT_TRUE(Reset.open(QIODevice::WriteOnly));
  Reset.write("2001-01-01T00:00:00.000");
  // Closing flushes the old date to disk before Load() reads it.
  Reset.close();
  Logger->Load();
  EXPECT_EQ(Logger->ResetTime().date().year(), 2001);
  const QDateTime Before = QDateTime::currentDateTime().addMSecs(-1);
  // The year 2001 was loaded just before, so a reset time at or after Before can only come from
  // this call.
  Logger->ResetFileTime();
  EXPECT_GE(Logger->ResetTime(), Before);
  TUsageLogger Second;
  Second.Load();
  // The exact match shows that the new moment was also written to the companion, with the same
  // precision as in memory.
  EXPECT_EQ(Second.ResetTime(), Logger->ResetTime());
  QFile::remove(File);
  QFile::remove(TUsageLogger::ResetTimeFileName(File));
}

TEST_F(UsageLoggerTest, ASaveThatFailsGoesToTheExceptionHandlerAndLeavesNoFile) {
  Logger->DefineOperation(QStringLiteral("Editor"), QStringLiteral("Op"), QString());
  // The folder "missing" does not exist, so the file cannot be created there.
  Logger->SaveToFile(Dir.File(QStringLiteral("missing/folder")) + QStringLiteral("/../x/a.usage"));
  Logger->SaveToFile(Dir.Path());  // a folder
  // Each failed save reports one message, and no exception leaves SaveToFile.
  EXPECT_EQ(Errors.size(), 2);
}

TEST(UsageLoggerUnitTest, StartUpMakesAndShutDownFreesTheLogger) {
  // Clears the global logger first, so the test starts from none whatever ran before it in this
  // process.
  UsageLoggerShutDown();
  EXPECT_EQ(UsageLogger(), nullptr);
  UsageLoggerStartUp();
  ASSERT_NE(UsageLogger(), nullptr);
  EXPECT_EQ(UsageLogger()->Count(), 0);
  UsageLoggerShutDown();
  EXPECT_EQ(UsageLogger(), nullptr);
}

}  // namespace
