/*
 * Prepares the surroundings of an import and reads back what the importer was given. The framework
 * root goes into the registry and the importer folder into an environment variable, which the
 * guard restores. The fake importer is a shell script that leaves args.txt beside itself, where
 * RecordedArguments finds it when given the same folder.
 */
#include "AssemblyImportSupport.h"

#include "IDEExplorer/AssemblyImport/DotNetVersions.h"
#include "Platform/Windows/Registry.h"

#include <QFile>

namespace kyx::test {

void SetFrameworkInstallRoot(const QString& Root) {
  const QString Key = QStringLiteral("\\Software\\Microsoft\\.NETFramework");
  TRegistry Reg;
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (Root.isEmpty()) {
    Reg.DeleteKey(Key);
  } else {
    Reg.OpenKey(Key, true);
    Reg.WriteString(QStringLiteral("InstallRoot"), Root);
  }
  ResetDotNetFrameworkVersions();
}

// qgetenv gives an empty value both for an unset variable and for an empty one; FWasSet tells them
// apart for the destructor.
TImporterDirGuard::TImporterDirGuard(const QString& Dir)
    : FPrevious(qgetenv("KYX_ASSEMBLY_IMPORTER_DIR")), FWasSet(qEnvironmentVariableIsSet("KYX_ASSEMBLY_IMPORTER_DIR")) {
  qputenv("KYX_ASSEMBLY_IMPORTER_DIR", Dir.toLocal8Bit());
}

TImporterDirGuard::~TImporterDirGuard() {
  if (FWasSet)
    qputenv("KYX_ASSEMBLY_IMPORTER_DIR", FPrevious);
  else
    qunsetenv("KYX_ASSEMBLY_IMPORTER_DIR");
}

QString WriteScript(const TempDir& Dir, const QString& Name, const QByteArray& Body) {
  const QString Path = Dir.Write(Name, "#!/bin/sh\n" + Body);
  QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return Path;
}

QString WriteRecordingImporter(const TempDir& Dir, const QString& Name) {
  return WriteScript(Dir, Name,
                     "out=\"$(dirname \"$0\")/args.txt\"\n"
                     ": > \"$out\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                     "printf 'unit Imported;\\n' > \"$2\"\n"
                     "exit 0\n");
}

QStringList RecordedArguments(const TempDir& Dir) {
  QFile File(Dir.File(QStringLiteral("args.txt")));
  if (!File.open(QIODevice::ReadOnly))
    return {};
  QString Text = QString::fromUtf8(File.readAll());
  // Without this, split would add an empty argument after the last line break.
  if (Text.endsWith(u'\n'))
    Text.chop(1);
  return Text.split(u'\n');
}

}  // namespace kyx::test
