// The run of the importer program: its arguments, its exit and every failure's message.
#include "AssemblyImportSupport.h"

#include "IDEExplorer/AssemblyImport/AssemblyImportFrm.h"
#include "Platform/Vcl/Forms.h"
#include "World/Kyx.Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace kyx {
namespace {

using test::TempDir;

// ImporterDir is declared before Guard because Guard takes its path. No importer is written here:
// each test puts in the one it needs, or none.
struct ImporterRun : ::testing::Test {
  TempDir ImporterDir;
  TempDir Work;
  test::TImporterDirGuard Guard{ImporterDir.Path()};
  TAssemblyImportOptions Options;

  void SetUp() override {
    Options.SetAssemblyName(Work.Write(QStringLiteral("Lib.dll"), "MZ"));
    Options.SetSourceFile(Work.File(QStringLiteral("Lib.pas")));
  }
  // Imports and returns the message of the failure; fails the test when none is raised or
  // the wait cursor stays on.
  template <typename E = EKvToolsException>
  QString ImportError(int TimeoutMs = ImporterTimeoutMs) {
    // E has to be the type of the expected exception or a base of it; another exception leaves
    // this function and fails the test. When nothing is raised, the returned message is empty.
    QString Message;
    try {
      ImportDotNetAssembly(&Options, TimeoutMs);
      ADD_FAILURE() << "no exception";
    } catch (const E& Error) {
      Message = Error.Message();
    }
    // Checked after a failure on purpose: the cursor has to be given back on that way out too.
    EXPECT_EQ(Screen().Cursor(), crDefault);
    return Message;
  }
};

// Runs the import once for each row. The recording importer empties args.txt before it writes, so
// a row sees its own arguments and not those of the rows before.
TEST_F(ImporterRun, EachOptionAddsItsSwitchInOrder) {
  test::WriteRecordingImporter(ImporterDir, QStringLiteral("KvAssemblyImporter1.exe"));
  struct Case {
    bool PublicClasses, Pascal, PublicMembers, SkipLog, SkipImplementation;
    QStringList Switches;
  };
  // Each switch alone, then all and a pair, which fix the order: "-pascal" stays before
  // "-skipimplementation" when those between them are off.
  const Case Cases[] = {
      {false, false, false, false, false, {}},
      {true, false, false, false, false, {"-publicclasses"}},
      {false, true, false, false, false, {"-pascal"}},
      {false, false, true, false, false, {"-publicmembers"}},
      {false, false, false, true, false, {"-skiplog"}},
      {false, false, false, false, true, {"-skipimplementation"}},
      {true, true, true, true, true, {"-publicclasses", "-pascal", "-publicmembers", "-skiplog", "-skipimplementation"}},
      {false, true, false, false, true, {"-pascal", "-skipimplementation"}},
  };
  for (const Case& C : Cases) {
    Options.SetPublicClassesOnly(C.PublicClasses);
    Options.SetAsPascal(C.Pascal);
    Options.SetPublicMembersOnly(C.PublicMembers);
    Options.SetSkipLog(C.SkipLog);
    Options.SetSkipImplementation(C.SkipImplementation);
    ImportDotNetAssembly(&Options);
    const QStringList Expected = QStringList{Options.AssemblyName(), Options.SourceFile()} + C.Switches;
    EXPECT_EQ(test::RecordedArguments(ImporterDir), Expected) << C.Switches.join(u' ').toStdString();
  }
  EXPECT_EQ(Screen().Cursor(), crDefault);
}

// The recorder writes one argument a line, so exactly two entries show that no blank or quote
// split a path and that no shell ran the "$(unit)", the backquotes or the text after the
// semicolon.
TEST_F(ImporterRun, PathsWithQuotesBlanksAndSemicolonsArriveUnchanged) {
  test::WriteRecordingImporter(ImporterDir, QStringLiteral("KvAssemblyImporter2.exe"));
  Options.SetFrameworkVersion(2);
  Options.SetAssemblyName(Work.Write(QStringLiteral("my \"odd\" lib; rm -rf x.dll"), "MZ"));
  Options.SetSourceFile(Work.File(QStringLiteral("it's a $(unit) ; `x`.pas")));
  // On by default; switched off so that the two paths are the only arguments.
  Options.SetPublicClassesOnly(false);
  ImportDotNetAssembly(&Options);
  EXPECT_EQ(test::RecordedArguments(ImporterDir), (QStringList{Options.AssemblyName(), Options.SourceFile()}));
  QFile Target(Options.SourceFile());
  ASSERT_TRUE(Target.open(QIODevice::ReadOnly));
  // The script writes to its second argument, so the content shows that the odd target name
  // reached it as a usable path.
  EXPECT_EQ(Target.readAll(), "unit Imported;\n");
}

TEST_F(ImporterRun, ImporterOfTheFrameworkVersionIsRun) {
  // Only the importer of version 2 is there: version 1 does not find one.
  const QString Importer2 = test::WriteRecordingImporter(ImporterDir, QStringLiteral("KvAssemblyImporter2.exe"));
  Options.SetFrameworkVersion(2);
  ImportDotNetAssembly(&Options);
  EXPECT_TRUE(QFile::exists(Options.SourceFile()));
  Options.SetFrameworkVersion(1);
  // The number in the file name follows the framework version, and the message gives the full path
  // that was tried.
  EXPECT_EQ(ImportError<EKyxException>(),
            "Unable to locate .NET Assembly importer:\r\n" + ImporterDir.File(QStringLiteral("KvAssemblyImporter1.exe")));
}

TEST_F(ImporterRun, FailuresGiveTheirMessages) {
  // Framework versions without an importer.
  for (int Version : {0, 3}) {
    // No importer file has been written yet, but the message is about the version and not about a
    // missing file: the version is refused first.
    Options.SetFrameworkVersion(Version);
    EXPECT_EQ(ImportError(), QStringLiteral(".NET Assembly importer: Unsupported framework version (%1)").arg(Version));
  }
  Options.SetFrameworkVersion(1);
  // A non-zero exit code.
  test::WriteScript(ImporterDir, QStringLiteral("KvAssemblyImporter1.exe"), "exit 3\n");
  // The cases from here on replace or change the same script, so their order matters.
  EXPECT_EQ(ImportError<EKyxException>(), "Importer utility process returned error exit code (3)");
  // Ended by a signal: no exit code.
  const QString Importer = test::WriteScript(ImporterDir, QStringLiteral("KvAssemblyImporter1.exe"), "kill -9 $$\n");
  // $$ is the process number of the shell, so the script ends itself by signal 9.
  EXPECT_EQ(ImportError<EKyxException>(), "Error executing importer utility\r\n" + Importer);
  // A file that cannot be executed.
  QFile::setPermissions(Importer, QFile::ReadOwner | QFile::WriteOwner);
  // The file is still there, so it is found and the failure comes from starting it.
  EXPECT_EQ(ImportError<EKyxException>(), "Error running importer utility: " + Importer);
}

// The script sleeps for one second but the wait ends after 200 ms. At that time the marker must be
// missing, and it appears only if the script was left to run. The two waits at the end also keep
// the temporary folders in place until it has finished.
TEST_F(ImporterRun, SlowImporterEndsTheWaitAndKeepsRunning) {
  const QString Marker = Work.File(QStringLiteral("finished.marker"));
  const QString Importer = test::WriteScript(ImporterDir, QStringLiteral("KvAssemblyImporter1.exe"),
                                             "sleep 1\n: > \"" + Marker.toUtf8() + "\"\nexit 0\n");
  EXPECT_EQ(ImportError<EKyxException>(200), "Error waiting for importer utility to terminate\r\n" + Importer);
  EXPECT_FALSE(QFile::exists(Marker));
  // The importer was not killed: it finishes on its own.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Marker), 10000);
  // Once it has ended, the process object is freed.
  QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QProcess*>().isEmpty(), 10000);
}

// Calls ExecuteAndWait directly, since an import looks for the importer file first and would
// report that it cannot be located.
TEST(ExecuteAndWait, ProgramThatCannotStart) {
  TempDir Dir;
  const QString Missing = Dir.File(QStringLiteral("no-such-program"));
  try {
    ExecuteAndWait(Missing, {});
    ADD_FAILURE() << "no exception";
  } catch (const EKyxException& E) {
    EXPECT_EQ(E.Message(), "Error running importer utility: " + Missing);
  }
}

// Both calls return the same object, so a test in this process that changed it would also change
// the defaults read here.
TEST(AssemblyImportOptions, DefaultsAndSharedInstance) {
  const TAssemblyImportOptions* Options = DefAssemblyImportOptions();
  ASSERT_EQ(Options, DefAssemblyImportOptions());
  EXPECT_FALSE(Options->AsPascal());
  EXPECT_TRUE(Options->AssemblyName().isEmpty());
  EXPECT_EQ(Options->FrameworkVersion(), 1);
  EXPECT_TRUE(Options->PublicClassesOnly());
  EXPECT_FALSE(Options->PublicMembersOnly());
  EXPECT_FALSE(Options->SkipImplementation());
  EXPECT_FALSE(Options->SkipLog());
  EXPECT_TRUE(Options->SourceFile().isEmpty());
}

}  // namespace
}  // namespace kyx
