// Runs one of the built programs as a child process whose user folders and registry stand-in
// lie inside a test's temporary folder.
#pragma once

#include "support/TempDir.h"

#include <QString>
#include <QStringList>

class QProcess;

namespace kyx::test {

struct TProgramOutput {
  int ExitCode = -1;
  QStringList Lines;  // standard output, one entry per line (no empty last entry)
  QString Errors;     // standard error
};

// Runs Exe with Args in Dir's folder; HOME, the XDG folders and KYX_REGISTRY_FILE
// (Dir's "config/registry.kvreg") point into Dir. A run that does not end within TimeoutMs
// (two minutes unless given) is killed and reported as a test failure.
TProgramOutput RunProgramIn(const TempDir& Dir, const QString& Exe, const QStringList& Args, int TimeoutMs = 120000);

// Starts Exe with Args in Dir's folder, with the environment of RunProgramIn and the extra
// variables of Environment ("NAME=value").
void StartProgramIn(QProcess& Process, const TempDir& Dir, const QString& Exe, const QStringList& Args,
                    const QStringList& Environment = {});

}  // namespace kyx::test
