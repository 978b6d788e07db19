/*
 * Compiles Pascal text by running fpc in a temporary folder and reports success together with the
 * compiler's messages. FpcCompile looks the compiler up itself, so callers need not ask
 * FpcAvailable first: without fpc they get an uncompiled result that says so.
 */
#include "support/FpcCompile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace kyx::test {

namespace {
QString FpcPath() { return QStandardPaths::findExecutable(QStringLiteral("fpc")); }
}  // namespace

bool FpcAvailable() { return !FpcPath().isEmpty(); }

TFpcResult FpcCompile(const QStringList& Lines, const QString& UnitFile, const QMap<QString, QString>& Companions,
                      const QStringList& ExtraArgs) {
  TFpcResult result;
  const QString fpc = FpcPath();
  if (fpc.isEmpty()) {
    result.Output = QStringLiteral("fpc not found");
    return result;
  }
  TempDir dir;
  const QString source = dir.Write(UnitFile, (Lines.join(u'\n') + u'\n').toUtf8());
  for (auto it = Companions.cbegin(); it != Companions.cend(); ++it) dir.Write(it.key(), it.value().toUtf8());
  const QString out = dir.File(QStringLiteral("out/"));
  QDir().mkpath(out);
  QProcess process;
  process.setWorkingDirectory(dir.Path());
  process.setProcessChannelMode(QProcess::MergedChannels);
  // Delphi mode unless the caller names a mode (the text's own {$mode} wins over either).
  const bool modeGiven = std::any_of(ExtraArgs.cbegin(), ExtraArgs.cend(), [](const QString& A) { return A.startsWith(u"-M"); });
  // ExtraArgs are added after these defaults and the source file comes last.
  QStringList args = {QStringLiteral("-vew"), QStringLiteral("-FU") + out};
  if (!modeGiven) args.prepend(QStringLiteral("-Mdelphi"));
  args += ExtraArgs;
  args += source;
  process.start(fpc, args);
  // Waits at most two minutes. A process that failed to start also lands here, with the same
  // message.
  if (!process.waitForFinished(120000)) {
    process.kill();
    // Waits for the killed process to end before its QProcess is destroyed.
    process.waitForFinished();
    result.Output = QStringLiteral("fpc did not finish");
    return result;
  }
  result.Output = QString::fromLocal8Bit(process.readAll());
  // The exit code means something only after a normal exit, so a crash counts as not compiled.
  result.Compiled = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return result;
}

}  // namespace kyx::test
