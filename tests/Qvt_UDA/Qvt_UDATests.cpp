// Runs the Qvt_UDA program itself: the reports of the sample project against the expected
// files, the command-line errors and the exit codes. Every run has its own registry stand-in
// and data folders.
#include "support/ProgramRun.h"
#include "support/BuildPaths.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <ostream>

#include <unistd.h>

using namespace kyx;

namespace {

struct TRunResult {
  int ExitCode = -1;
  QStringList Lines;  // standard output, one entry per line, without the two banner lines
  QStringList Banner;
  QString Errors;  // standard error
};

class QvtUdaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the sample project, so that the reports name files below the test's folder.
    const QString source = QString::fromUtf8(test::paths::SamplesDir) + QStringLiteral("/deps");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QFile in(file);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
      FDir.Write(QStringLiteral("sample/") + QDir(source).relativeFilePath(file), in.readAll());
    }
    FSample = FDir.Path() + QStringLiteral("/sample");
  }

  QString Project() const { return FSample + QStringLiteral("/SampleApp.kvdep"); }

  // An expected report of tests/data/qvt_uda with the sample's folder filled in.
  QByteArray Expected(const QString& Name) const {
    QFile file(test::TestDataDir() + QStringLiteral("/qvt_uda/") + Name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name.toStdString();
    return file.readAll().replace("@SAMPLE@", FSample.toUtf8());
  }

  TRunResult Run(const QStringList& Args) const {
    const test::TProgramOutput out = test::RunProgramIn(FDir, QString::fromUtf8(test::paths::QvtUdaExe), Args);
    TRunResult result;
    result.ExitCode = out.ExitCode;
    result.Banner = out.Lines.mid(0, 2);
    result.Lines = out.Lines.mid(2);
    result.Errors = out.Errors;
    return result;
  }

  test::TempDir FDir;
  QString FSample;
};

const QString SReportedSample = QStringLiteral("Reported: 8 modules - Not found: 2 modules");

TEST_F(QvtUdaTest, PrintsTheBanner) {
  const TRunResult r = Run({});
  ASSERT_EQ(r.Banner.size(), 2);
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^Kyx Unit Dependency Analyzer Version \\d+\\.\\d+\\.\\d+ build \\d+( Pre-Release)?$"))
                  .match(r.Banner[0])
                  .hasMatch())
      << r.Banner[0].toStdString();
  EXPECT_EQ(r.Banner[1], QStringLiteral("Copyright (c) Torvel Software. All rights reserved."));
}

// Each report of the sample project, in full.
TEST_F(QvtUdaTest, WritesTheReportsOfTheSampleProject) {
  struct TCase {
    const char* Type;
    const char* Expected;
  };
  for (const TCase& c : {TCase{"-uses", "uses.txt"}, TCase{"-cycles", "cycles.txt"}, TCase{"-ldp", "ldp.xml"}}) {
    SCOPED_TRACE(c.Type);
    const QString out = FDir.File(QStringLiteral("reports/") + QString::fromUtf8(c.Expected));
    const TRunResult r = Run({Project(), QString::fromUtf8(c.Type), out});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Lines, QStringList{SReportedSample});
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QString::fromUtf8(Expected(QString::fromUtf8(c.Expected))));
  }
}

// An existing report is replaced; a relative output file is taken from the working folder.
TEST_F(QvtUdaTest, ReplacesAnExistingReport) {
  FDir.Write(QStringLiteral("uses.txt"), QByteArray(5000, 'x'));
  const TRunResult r = Run({Project(), QStringLiteral("-USES"), QStringLiteral("uses.txt")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Lines, QStringList{SReportedSample});
  EXPECT_EQ(FDir.Read(QStringLiteral("uses.txt")), Expected(QStringLiteral("uses.txt")));
}

TEST_F(QvtUdaTest, CommandLineErrors) {
  const QString missing = FDir.File(QStringLiteral("nothing.kvdep"));
  struct TCase {
    QStringList Args;
    QString Line;
  };
  const QString format3 =
      QStringLiteral("Invalid command line parameters. Format: dependency_project_file report_type output_file");
  const QList<TCase> cases = {
      {{},
       QStringLiteral("Invalid command line parameters. Format: dependency_project_file report_type [output_file]")},
      {{Project()},
       QStringLiteral("Invalid command line parameters. Format: dependency_project_file report_type [output_file]")},
      {{missing, QStringLiteral("-uses"), QStringLiteral("out.txt")},
       QStringLiteral("Dependency Project file not found: ") + missing},
      {{FSample, QStringLiteral("-uses"), QStringLiteral("out.txt")},
       QStringLiteral("Dependency Project file is not a regular file: ") + FSample},
      {{Project(), QStringLiteral("-dsm"), QStringLiteral("out.txt")},
       QStringLiteral("Invalid report type: -ldp or -uses or -cycles")},
      {{Project(), QStringLiteral("uses"), QStringLiteral("out.txt")},
       QStringLiteral("Invalid report type: -ldp or -uses or -cycles")},
      {{Project(), QStringLiteral("-uses")}, format3},
      {{Project(), QStringLiteral("-Cycles")}, format3},
      {{Project(), QStringLiteral("-uses"), QStringLiteral("out.txt"), QStringLiteral("more")}, format3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(u' ').toStdString());
    const TRunResult r = Run(c.Args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Lines, QStringList{c.Line});
  }
  EXPECT_EQ(QDir(FDir.Path()).entryList({QStringLiteral("out.txt")}, QDir::Files), QStringList());
}

// Without an output file, -ldp writes to the project's stored LDI file (relative to the
// project file); extra arguments after the third are ignored for -ldp.
TEST_F(QvtUdaTest, LdpUsesTheProjectsStoredFile) {
  QFile project(Project());
  ASSERT_TRUE(project.open(QIODevice::ReadOnly));
  QByteArray text = project.readAll();
  project.close();
  text.replace("LDPFile=\r\n", "LDPFile=export/SampleApp.ldp\r\n");
  FDir.Write(QStringLiteral("sample/SampleApp.kvdep"), text);
  QDir().mkpath(FSample + QStringLiteral("/export"));
  TRunResult r = Run({Project(), QStringLiteral("-LDP")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Lines, QStringList{SReportedSample});
  EXPECT_EQ(FDir.Read(QStringLiteral("sample/export/SampleApp.ldp")), Expected(QStringLiteral("ldp.xml")));

  r = Run({Project(), QStringLiteral("-ldp"), QStringLiteral("given.ldp"), QStringLiteral("ignored")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(FDir.Read(QStringLiteral("given.ldp")), Expected(QStringLiteral("ldp.xml")));
}

TEST_F(QvtUdaTest, LdpWithoutAStoredFileIsAnError) {
  const TRunResult r = Run({Project(), QStringLiteral("-ldp")});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Lines, (QStringList{QStringLiteral("Error: No LDP output file defined in project ") + Project(),
                                  QStringLiteral("Define output file at command line")}));
}

// What is no dependency project (a program, random bytes, a text without the project section)
// and a project whose root file does not exist are not loaded: exit code 2, the message names
// the file, and no report is written.
TEST_F(QvtUdaTest, WhatCannotBeLoadedAsAProjectFailsWithExitCode2) {
  QByteArray noise(4096, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 256);
  QFile program(QStringLiteral(KYX_QVT_UDA_EXE));
  ASSERT_TRUE(program.open(QIODevice::ReadOnly));
  const struct {
    QString Name;
    QByteArray Bytes;
    QString Line;
  } cases[] = {
      {QStringLiteral("program.kvdep"), program.read(64 * 1024), QStringLiteral("Error: \"%1\" is not a dependency project file")},
      {QStringLiteral("noise.kvdep"), noise, QStringLiteral("Error: \"%1\" is not a dependency project file")},
      {QStringLiteral("README.md"), "# A project\r\n\r\nRun `./run.sh` to build it.\r\n[Compiler]\r\nDefines=X\r\n",
       QStringLiteral("Error: \"%1\" is not a dependency project file")},
      {QStringLiteral("gone.kvdep"), "[Project]\r\nRootFile=Gone.dpr\r\n",
       QStringLiteral("Error: The root file \"%2\" of the dependency project \"%1\" does not exist")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    const QString file = FDir.Write(c.Name, c.Bytes);
    for (const QString& type : {QStringLiteral("-uses"), QStringLiteral("-ldp")}) {
      const TRunResult r = Run({file, type, QStringLiteral("u.txt")});
      EXPECT_EQ(r.ExitCode, 2);
      EXPECT_EQ(r.Lines, QStringList{c.Line.arg(file, FDir.File(QStringLiteral("Gone.dpr")))});
      EXPECT_FALSE(QFileInfo::exists(FDir.File(QStringLiteral("u.txt"))));
    }
  }
}

// The example of the README, as it is there, reports the project it describes.
TEST_F(QvtUdaTest, TheReadmesProjectExampleWorks) {
  QFile readme(QStringLiteral(KYX_SAMPLES_DIR "/../README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  const qsizetype start = text.indexOf(QStringLiteral("```ini\n[Project]"));
  ASSERT_GE(start, 0);
  const qsizetype end = text.indexOf(QStringLiteral("```"), start + 6);
  const QString example = text.mid(start + 7, end - start - 7);
  FDir.Write(QStringLiteral("my/MyApp.kvdep"), example.toUtf8());
  FDir.Write(QStringLiteral("my/MyApp.dpr"), "program MyApp;\r\nuses Main;\r\nbegin\r\nend.\r\n");
  FDir.Write(QStringLiteral("my/src/Main.pas"), "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n");
  const TRunResult r = Run({FDir.File(QStringLiteral("my/MyApp.kvdep")), QStringLiteral("-uses"), QStringLiteral("u.txt")});
  EXPECT_EQ(r.ExitCode, 0) << r.Lines.join(u'\n').toStdString();
  EXPECT_EQ(r.Lines, QStringList{QStringLiteral("Reported: 2 modules - Not found: 0 modules")});
}

// A report that cannot be written is an error; an old file of that name stays as it was.
TEST_F(QvtUdaTest, AnOutputFileThatCannotBeWrittenFails) {
  QDir().mkpath(FDir.File(QStringLiteral("taken")));
  TRunResult r = Run({Project(), QStringLiteral("-cycles"), QStringLiteral("taken")});
  EXPECT_EQ(r.ExitCode, 2);
  ASSERT_EQ(r.Lines.size(), 1);
  EXPECT_TRUE(r.Lines[0].startsWith(QStringLiteral("Error: Cannot create file \""))) << r.Lines[0].toStdString();
  EXPECT_TRUE(QFileInfo(FDir.File(QStringLiteral("taken"))).isDir());

  r = Run({Project(), QStringLiteral("-uses"), FDir.Path() + QStringLiteral("/no-folder/u.txt")});
  EXPECT_EQ(r.ExitCode, 2);
  ASSERT_EQ(r.Lines.size(), 1);
  EXPECT_TRUE(r.Lines[0].startsWith(QStringLiteral("Error: "))) << r.Lines[0].toStdString();
}

// A report pointed at a FIFO, at the streams of the process, below a folder that cannot be
// written or at a regular file: the first ones fail with exit code 2, nothing is made or
// replaced and the FIFO stays a FIFO; the regular file is replaced.
TEST_F(QvtUdaTest, OnlyARegularFileTakesTheReport) {
  const QString fifo = FDir.File(QStringLiteral("out/fifo"));
  ASSERT_TRUE(test::MakeFifo(fifo));
  // A folder this process cannot write; a process that may write anywhere gets /proc instead.
  QString locked = FDir.File(QStringLiteral("locked/x")).chopped(2);
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (::access(QFile::encodeName(locked).constData(), W_OK) == 0) locked = QStringLiteral("/proc");
  const QString regular = FDir.Write(QStringLiteral("out/regular.txt"), "old report");
  struct TCase {
    QString Output;
    QString Reason;  // empty: the report is written
  };
  const QList<TCase> cases = {
      {fifo, QStringLiteral("Not a regular file")},
      {QStringLiteral("/dev/stdout"), QStringLiteral("Not a regular file")},
      {locked + QStringLiteral("/uses.txt"), QStringLiteral("*")},  // the system's reason
      {regular, QString()},
  };
  const QStringList before = test::FolderEntries(FDir.File(QStringLiteral("out")));
  for (const char* type : {"-uses", "-cycles", "-ldp"}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(type) + " " + c.Output.toStdString());
      const test::TFifoWatch watch({fifo});
      const TRunResult r = Run({Project(), QString::fromLatin1(type), c.Output});
      if (c.Reason.isEmpty()) {
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Lines, QStringList{SReportedSample});
        EXPECT_NE(FDir.Read(QStringLiteral("out/regular.txt")), QByteArray("old report"));
        continue;
      }
      EXPECT_EQ(r.ExitCode, 2);
      ASSERT_EQ(r.Lines.size(), 1) << r.Lines.join(u'|').toStdString();
      // Refused before anything is made, or the system's reason for what it did not make.
      const QString prefix = c.Reason == u"*" ? QStringLiteral("Error: Cannot save %1: ").arg(c.Output)
                                              : QStringLiteral("Error: Cannot create file \"%1\". ").arg(c.Output);
      EXPECT_TRUE(r.Lines[0].startsWith(prefix)) << r.Lines[0].toStdString();
      if (c.Reason != u"*") {
        EXPECT_EQ(r.Lines[0].mid(prefix.size()), c.Reason);
      }
      EXPECT_FALSE(watch.ReaderSeen());
      EXPECT_EQ(test::KindOf(fifo), test::TFileKind::Fifo);
      if (c.Output.startsWith(locked)) {
        EXPECT_FALSE(QFileInfo::exists(c.Output)) << "made";
      }
      EXPECT_EQ(test::FolderEntries(FDir.File(QStringLiteral("out"))), before);
      EXPECT_TRUE(test::FolderEntries(locked).filter(QStringLiteral("uses.txt")).isEmpty());
    }
  }
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A project file that is no regular file is never read.
TEST_F(QvtUdaTest, AProjectFileThatIsNoRegularFileIsRefused) {
  const QString fifo = FDir.File(QStringLiteral("project.kvdep"));
  ASSERT_TRUE(test::MakeFifo(fifo));
  const test::TFifoWatch watch({fifo});
  for (const QString& project : {fifo, QStringLiteral("/dev/zero")}) {
    const TRunResult r = Run({project, QStringLiteral("-uses"), QStringLiteral("u.txt")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Lines, QStringList{QStringLiteral("Dependency Project file is not a regular file: ") + project});
  }
  EXPECT_FALSE(watch.ReaderSeen());
  EXPECT_FALSE(QFileInfo::exists(FDir.File(QStringLiteral("u.txt"))));
}

// A unit that cannot be read is reported on the error output; the report is still written.
TEST_F(QvtUdaTest, ScanErrorsGoToTheErrorOutput) {
  QFile::remove(FSample + QStringLiteral("/lib/Logging.pas"));
  FDir.Write(QStringLiteral("sample/lib/Logging.pas"), QByteArray("\xFF\xFE\x00\x00u\x00\x00\x00", 8));
  const TRunResult r = Run({Project(), QStringLiteral("-uses"), QStringLiteral("u.txt")});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Lines, QStringList{SReportedSample});
  EXPECT_TRUE(r.Errors.contains(FSample + QStringLiteral("/lib/Logging.pas"))) << r.Errors.toStdString();
}

}  // namespace

namespace {

// The compiler version a project without one is analysed with decides which branch of a
// version test the root file's uses clause takes: Qvt_UDA runs with Delphi 10.2 Tokyo (VER320).
TEST_F(QvtUdaTest, ProjectsWithoutACompilerVersionUseTheProgramsOwn) {
  FDir.Write(QStringLiteral("ver/Root.dpr"),
             "program Root;\r\n"
             "uses\r\n"
             "{$IFDEF VER320} Tokyo {$ELSE} {$IFDEF VER360} Athens {$ELSE} Other {$ENDIF} {$ENDIF};\r\n"
             "begin\r\nend.\r\n");
  const QString project = FDir.Write(QStringLiteral("ver/ver.kvdep"), "[Project]\r\nRootFile=Root.dpr\r\n");
  const QString output = FDir.File(QStringLiteral("ver/uses.txt"));
  const TRunResult r = Run({project, QStringLiteral("-uses"), output});
  ASSERT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
  const QString report = QString::fromUtf8(FDir.Read(QStringLiteral("ver/uses.txt")));
  EXPECT_TRUE(report.contains(QStringLiteral("Tokyo"))) << report.toStdString();
  EXPECT_FALSE(report.contains(QStringLiteral("Athens")));
  EXPECT_FALSE(report.contains(QStringLiteral("Other")));
}

}  // namespace
