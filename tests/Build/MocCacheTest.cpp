// The build's moc cache (cmake/moc-cache.sh): a stored moc file is used again only while every
// file that moc read is as it was, also from a clone in another folder, and a moc that fails
// leaves nothing behind. moc runs through a counting script here, so each case sees whether moc
// itself ran or the stored file was used.
#include "support/BuildPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kyx::test {
namespace {

struct TMocCacheRun {
  int ExitCode = -1;
  QString Errors;
};

class MocCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The stand-in for moc: counts its runs, then runs moc.
    FCounter = FDir.File(QStringLiteral("moc-runs"));
    FMoc = FDir.Write(QStringLiteral("moc.sh"),
                      QStringLiteral("#!/bin/sh\necho run >> '%1'\nexec '%2' \"$@\"\n")
                          .arg(FCounter, QString::fromUtf8(paths::MocExe))
                          .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(FMoc, QFile::permissions(FMoc) | QFileDevice::ExeOwner));
  }

  // Writes a clone's header and the header it includes, whose macro names the signal.
  void WriteClone(const QString& Root, const QByteArray& Signal) const {
    WriteFile(Root + QStringLiteral("/src/Extra.h"), "#define KYX_EXTRA_SIGNALS void " + Signal + "();\n");
    WriteFile(Root + QStringLiteral("/src/Widget.h"),
              "#include \"Extra.h\"\n"
              "class TWidget : public QObject {\n"
              "  Q_OBJECT\n"
              "Q_SIGNALS:\n"
              "  KYX_EXTRA_SIGNALS\n"
              "};\n");
  }

  static void WriteFile(const QString& Path, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
  }

  QString Output(const QString& Root) const { return Root + QStringLiteral("/build/moc_Widget.cpp"); }

  // The cache's script on the clone at Root, as AUTOMOC calls moc.
  TMocCacheRun Run(const QString& Root) const {
    QProcess process;
    QStringList env = QProcess::systemEnvironment();
    env << QStringLiteral("KYX_MOC=") + FMoc << QStringLiteral("KYX_MOC_ROOT=") + Root
        << QStringLiteral("KYX_MOC_CACHE=") + FDir.File(QStringLiteral("cache"));
    process.setEnvironment(env);
    QDir().mkpath(Root + QStringLiteral("/build"));
    process.start(QStringLiteral("/bin/bash"),
                  {QString::fromUtf8(paths::SourceDir) + QStringLiteral("/cmake/moc-cache.sh"),
                   QStringLiteral("-DQT_NO_KEYWORDS"), QStringLiteral("-I") + Root + QStringLiteral("/src"),
                   QStringLiteral("--output-dep-file"), QStringLiteral("-o"), Output(Root),
                   Root + QStringLiteral("/src/Widget.h")});
    TMocCacheRun run;
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      ADD_FAILURE() << "the moc cache's script did not end";
      return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
  }

  int MocRuns() const { return FDir.Read(QStringLiteral("moc-runs")).count("run\n"); }

  int StoredResults() const {
    int count = 0;
    QDirIterator it(FDir.File(QStringLiteral("cache")), {QStringLiteral("sums")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      ++count;
    }
    return count;
  }

  static QByteArray ReadAll(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TempDir FDir;
  QString FCounter;
  QString FMoc;
};

TEST_F(MocCacheTest, AStoredFileIsUsedOnlyWhileEveryFileMocReadIsUnchanged) {
  const QString clone = FDir.File(QStringLiteral("clone"));
  WriteClone(clone, "first");
  ASSERT_EQ(Run(clone).ExitCode, 0);
  const QByteArray first = ReadAll(Output(clone));
  ASSERT_TRUE(first.contains("\"first\"")) << first.constData();
  EXPECT_EQ(MocRuns(), 1);
  EXPECT_EQ(StoredResults(), 1);

  // Nothing changed: the stored file, and moc does not run.
  QFile::remove(Output(clone));
  QFile::remove(Output(clone) + QStringLiteral(".d"));
  ASSERT_EQ(Run(clone).ExitCode, 0);
  EXPECT_EQ(ReadAll(Output(clone)), first);
  EXPECT_TRUE(ReadAll(Output(clone) + QStringLiteral(".d")).contains(clone.toUtf8() + "/src/Extra.h"));
  EXPECT_EQ(MocRuns(), 1);

  // The included header changed (the header itself did not): moc runs again.
  WriteClone(clone, "second");
  ASSERT_EQ(Run(clone).ExitCode, 0);
  const QByteArray second = ReadAll(Output(clone));
  EXPECT_TRUE(second.contains("\"second\"")) << second.constData();
  EXPECT_FALSE(second.contains("\"first\""));
  EXPECT_EQ(MocRuns(), 2);
  EXPECT_EQ(StoredResults(), 2);

  // Back as it was: the first stored file serves again.
  WriteClone(clone, "first");
  ASSERT_EQ(Run(clone).ExitCode, 0);
  EXPECT_EQ(ReadAll(Output(clone)), first);
  EXPECT_EQ(MocRuns(), 2);

  // A clone of the same files in another folder finds it too, and its dependency file names
  // its own folder.
  const QString other = FDir.File(QStringLiteral("other clone"));
  WriteClone(other, "first");
  ASSERT_EQ(Run(other).ExitCode, 0);
  EXPECT_EQ(ReadAll(Output(other)), first);
  const QByteArray dep = ReadAll(Output(other) + QStringLiteral(".d"));
  EXPECT_TRUE(dep.contains(other.toUtf8() + "/src/Extra.h")) << dep.constData();
  EXPECT_FALSE(dep.contains(clone.toUtf8() + "/")) << dep.constData();
  EXPECT_EQ(MocRuns(), 2);
}

TEST_F(MocCacheTest, AFailingMocStoresNothingAndItsErrorReachesTheBuild) {
  const QString clone = FDir.File(QStringLiteral("clone"));
  WriteFile(clone + QStringLiteral("/src/Widget.h"), "class TWidget : public QObject {\n  Q_OBJECT\n  Q_PROPERTY(int)\n};\n");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const TMocCacheRun run = Run(clone);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("Widget.h"))) << run.Errors.toStdString();
    EXPECT_EQ(MocRuns(), attempt);
    EXPECT_EQ(StoredResults(), 0);
  }
}

}  // namespace
}  // namespace kyx::test
