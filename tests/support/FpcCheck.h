// Compiles a unit's text with Free Pascal in a temporary folder: the judge of whether a
// command left a unit compiling. Tests skip the check when fpc is not installed.
#pragma once

#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kyx::test {

inline QString FpcExecutable() { return QStandardPaths::findExecutable(QStringLiteral("fpc")); }

struct TFpcResult {
  bool Compiled = false;
  QString Output;
};

// Compiles Lines as the unit UnitName (mode Delphi unless the text says otherwise); the
// compiled files go to a folder of their own inside a temporary folder.
inline TFpcResult CompileWithFpc(const QString& UnitName, const QStringList& Lines,
                                 const QStringList& ExtraArgs = {}) {
  TFpcResult result;
  const QString fpc = FpcExecutable();
  if (fpc.isEmpty()) return result;
  const TempDir dir;
  const QString source = dir.Write(UnitName.toLower() + QStringLiteral(".pas"), Lines.join(u'\n').toUtf8() + '\n');
  const QString out = dir.File(QStringLiteral("out/.keep"));
  QFile(out).open(QIODevice::WriteOnly);
  QProcess process;
  process.setWorkingDirectory(dir.Path());
  process.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args{QStringLiteral("-Mdelphi"), QStringLiteral("-FU") + dir.File(QStringLiteral("out")),
                   QStringLiteral("-vew")};
  args << ExtraArgs << source;
  process.start(fpc, args);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    result.Output = QStringLiteral("fpc did not finish");
    return result;
  }
  result.Output = QString::fromLocal8Bit(process.readAll());
  result.Compiled = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return result;
}

}  // namespace kyx::test
