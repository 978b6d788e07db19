// Shared pieces of the assembly import tests: the registry's framework root and fake importers.
#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kyx::test {

// Writes InstallRoot under HKLM "Software\Microsoft\.NETFramework" (an empty Root removes
// the key) and makes the framework list read it again.
void SetFrameworkInstallRoot(const QString& Root);

// Points KYX_ASSEMBLY_IMPORTER_DIR at a folder while it lives.
class TImporterDirGuard {
public:
  explicit TImporterDirGuard(const QString& Dir);
  ~TImporterDirGuard();

private:
  QByteArray FPrevious;
  bool FWasSet;
};

// Writes an executable shell script Name into Dir with Body after the "#!/bin/sh" line;
// returns its path.
QString WriteScript(const TempDir& Dir, const QString& Name, const QByteArray& Body);
// A fake importer that writes its arguments, one a line, to "args.txt" beside itself, then
// "unit Imported;" into its second argument, and ends with exit code 0.
QString WriteRecordingImporter(const TempDir& Dir, const QString& Name);
// The arguments the recording importer got; empty when it did not run.
QStringList RecordedArguments(const TempDir& Dir);

}  // namespace kyx::test
