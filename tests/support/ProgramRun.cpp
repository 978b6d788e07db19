/*
 * Starts a program with an environment that keeps its settings and data inside one test's folder,
 * then waits for it and splits its output into lines. RunProgramIn goes through StartProgramIn,
 * which a test can also call directly to keep the running process in its own hands.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace kyx::test {

void StartProgramIn(QProcess& Process, const TempDir& Dir, const QString& Exe, const QStringList& Args,
                    const QStringList& Environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KYX_REGISTRY_FILE"), Dir.File(QStringLiteral("config/registry.kvreg")));
  env.insert(QStringLiteral("HOME"), Dir.Path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.File(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.File(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_STATE_HOME"), Dir.File(QStringLiteral("state")));
  for (const QString& variable : Environment) {
    // The first '=' splits the entry, so "A=b=c" sets A to "b=c"; a name already set above is
    // replaced.
    const qsizetype equals = variable.indexOf(u'=');
    env.insert(variable.left(equals), variable.mid(equals + 1));
  }
  Process.setProcessEnvironment(env);
  Process.setWorkingDirectory(Dir.Path());
  Process.start(Exe, Args);
}

TProgramOutput RunProgramIn(const TempDir& Dir, const QString& Exe, const QStringList& Args, int TimeoutMs) {
  QProcess process;
  StartProgramIn(process, Dir, Exe, Args);
  TProgramOutput result;
  if (!process.waitForFinished(TimeoutMs)) {
    process.kill();
    // Reaps the killed child before process is destroyed; the caller gets ExitCode -1 and no
    // lines.
    process.waitForFinished();
    ADD_FAILURE() << Exe.toStdString() << " did not finish";
    return result;
  }
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  result.ExitCode = process.exitCode();
  QString out = QString::fromUtf8(process.readAllStandardOutput());
  // Just one line end goes: "a\nb\n" gives a and b, while empty output gives one empty entry.
  if (out.endsWith(u'\n')) out.chop(1);
  result.Lines = out.split(u'\n');
  result.Errors = QString::fromUtf8(process.readAllStandardError());
  return result;
}

}  // namespace kyx::test
