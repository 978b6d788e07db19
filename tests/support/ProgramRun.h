// Runs one of the built programs as a child process whose user folders and registry stand-in
// lie inside a test's temporary folder.
#pragma once

#include "support/TempDir.h"

#include <QString>
#include <QStringList>

namespace kyx::test {

struct TProgramOutput {
  int ExitCode = -1;
  QStringList Lines;  // standard output, one entry per line (no empty last entry)
  QString Errors;     // standard error
};

// Runs Exe with Args in Dir's folder; HOME, the XDG folders and KYX_REGISTRY_FILE
// (Dir's "config/registry.kvreg") point into Dir. A run that does not end within two minutes
// is killed and reported as a test failure.
TProgramOutput RunProgramIn(const TempDir& Dir, const QString& Exe, const QStringList& Args);

}  // namespace kyx::test
