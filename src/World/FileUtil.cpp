/*
 * Answers path questions for the rest of the program: where the user's data belongs, where the
 * running module lies and how a path is spelled on disk; it also copies files. The folder
 * functions go through GetShellFolderPath, and the versioned forms add company, program and
 * version below its result. The names of files beside the module build on GetModuleFileNameStr
 * through GetModulePath. Nothing is cached, and the folder functions do not create the folders
 * they name.
 */
#include "World/FileUtil.h"

#include "Platform/Rtl/RegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <dlfcn.h>

namespace kyx {

namespace {

// The size test keeps a lone "/", which would otherwise become an empty path.
QString WithoutTrailingDelimiter(QString Path) {
  while (Path.size() > 1 && IsPathDelimiter(Path.back())) Path.chop(1);
  return Path;
}

// The XDG state folder: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state
// (below ~/.qttest in QStandardPaths' test mode, like the other locations).
QString StateHome() {
  // Test mode is asked first, so a set XDG_STATE_HOME cannot lead a test to the user's real
  // folder.
  if (QStandardPaths::isTestModeEnabled())
    return QDir::homePath() + QStringLiteral("/.qttest/state");
  const QString env = qEnvironmentVariable("XDG_STATE_HOME");
  if (!env.isEmpty() && QDir::isAbsolutePath(env)) return env;
  const QString home = QDir::homePath();
  if (home.isEmpty()) return {};
  return home + QStringLiteral("/.local/state");
}

QString FormatVersionPath(const QString& Base, const QString& Company, const QString& AppName, int MajorVersion,
                          int MinorVersion) {
  return Format(u"%s/%s/%s/%d.%d", {Base, Company, AppName, MajorVersion, MinorVersion});
}

}  // namespace

QString GetShellFolderPath(int csidl) {
  QString path;
  switch (csidl) {
    case CSIDL_APPDATA:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
      break;
    case CSIDL_LOCAL_APPDATA:
      path = StateHome();
      break;
    case CSIDL_PERSONAL:
      path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      break;
    case CSIDL_PROGRAM_FILES:
      path = QStringLiteral("/usr");
      break;
    default:
      return {};
  }
  return WithoutTrailingDelimiter(path);
}

QString GetAppDataPath() { return GetShellFolderPath(CSIDL_APPDATA); }
QString GetLocalAppDataPath() { return GetShellFolderPath(CSIDL_LOCAL_APPDATA); }
QString GetProgramFilesPath() { return GetShellFolderPath(CSIDL_PROGRAM_FILES); }

QString GetAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion) {
  return FormatVersionPath(GetAppDataPath(), Company, AppName, MajorVersion, MinorVersion);
}

QString GetLocalAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion) {
  return FormatVersionPath(GetLocalAppDataPath(), Company, AppName, MajorVersion, MinorVersion);
}

QString GetCommonAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion) {
  return FormatVersionPath(GetLocalAppDataPath(), Company, AppName, MajorVersion, MinorVersion);
}

QString JustFileName(const QString& FileName) { return ChangeFileExt(ExtractFileName(FileName), QString()); }

// The source is opened before the target is prepared, so a missing source leaves the target
// untouched. An empty source gives an empty target: the first read returns 0 and Commit still
// runs.
void CopyFile(const QString& SourceName, const QString& TargetName) {
  QFile source;
  QString error;
  if (!OpenRegularFile(source, SourceName, error))
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {SourceName, error}));
  TFileReplacement target(TargetName);
  if (!target.Open()) throw EFileStreamError(target.FailureMessage());
  constexpr qint64 kBufferSize = 1024 * 1024;
  QByteArray buffer(kBufferSize, Qt::Uninitialized);
  for (;;) {
    const qint64 n = source.read(buffer.data(), kBufferSize);
    if (n < 0)
      throw EFileStreamError(Format(u"Cannot read file \"%s\". %s", {SourceName, source.errorString()}));
    if (n == 0) break;
    // fromRawData wraps the buffer without copying it, so WriteAll must be done with the bytes
    // before the next read overwrites them. Only the n bytes just read are passed on.
    if (!target.WriteAll(QByteArray::fromRawData(buffer.constData(), n))) throw EFileStreamError(target.FailureMessage());
  }
  if (!target.Commit()) throw EFileStreamError(target.FailureMessage());
}

QString CompletePath(const QString& aPath) {
  // A delimiter added to an empty path would turn it into the root folder.
  if (aPath.isEmpty()) return aPath;
  return IncludeTrailingPathDelimiter(aPath);
}

bool FileExistsEx(const QString& FileName) { return FileExists(FileName); }

bool ContainsDriveSpec(const QString& Path) {
  return Path.contains(u':') || Path.startsWith(QStringLiteral("\\\\"));
}

QString ShellExecuteErrorMsg(int Code) {
  switch (Code) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("Sharing error");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral(
          "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    // ShellExecute reports success with values above 32, and these land here too, so the caller
    // has to test for failure first.
    default: return QStringLiteral("Unknown error");
  }
}

QString GetModuleFileNameStr() {
  // dladdr finds the loaded file that holds this function's own address: the library when the code
  // was linked into one. For the main program the name may be just what was typed to start it, so
  // a name without a leading "/" is not used until /proc has been tried.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetModuleFileNameStr), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/')
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
  // The main program reports the name it was started by; its file is /proc/self/exe.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (!exe.isEmpty()) return exe;
  return info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath() : QString();
}

QString GetModulePath() { return ExtractFilePath(GetModuleFileNameStr()); }

bool ModuleIsLibrary() {
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  // Both names are resolved through links before they are compared, so a program started through a
  // link is not taken for a library. If either cannot be resolved, the answer is false.
  const QString module = QFileInfo(GetModuleFileNameStr()).canonicalFilePath();
  return !program.isEmpty() && !module.isEmpty() && module != program;
}

QString JumpStartFileName() { return GetModulePath() + QStringLiteral("KyxJumpStart.html"); }
QString FeatureJumpStartFileName() { return GetModulePath() + QStringLiteral("kyx_featurestart.htm"); }
QString UserManualFileName() { return GetModulePath() + QStringLiteral("kyxmanual.pdf"); }

QString GetFilePathCapitalization(const QString& FileName) {
  if (FileName.isEmpty()) return FileName;
  if (FileName.size() >= 2 && IsPathDelimiter(FileName[0]) && IsPathDelimiter(FileName[1])) return FileName;

  const bool absolute = IsPathDelimiter(FileName[0]);
  const bool trailing = IsPathDelimiter(FileName.back());
  QStringList parts;
  qsizetype start = 0;
  // The loop runs one step past the last character so that the last component is stored as well.
  // Empty components are dropped: "a//b" gives "a" and "b".
  for (qsizetype i = 0; i <= FileName.size(); ++i) {
    if (i == FileName.size() || IsPathDelimiter(FileName[i])) {
      if (i > start) parts.append(FileName.mid(start, i - start));
      start = i + 1;
    }
  }

  QString dir = absolute ? QStringLiteral("/") : QStringLiteral(".");
  QStringList result;
  for (const QString& part : parts) {
    QString found;
    if (part == u"." || part == u"..") {
      found = part;
    } else {
      const QString exact = QDir(dir).filePath(part);
      const QFileInfo exactInfo(exact);
      // exists() follows links, so a link whose target is missing needs the isSymLink test.
      if (exactInfo.exists() || exactInfo.isSymLink()) {
        found = part;
      } else {
        // Only reached when the exact spelling is absent. The entries are sorted by name, so among
        // names that differ only in case the first in that order wins. For "/Data/README" with
        // "/data/ReadMe" on disk, "Data" becomes "data", the search moves to "/data", and the
        // result is "/data/ReadMe".
        const QStringList entries =
            QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries)
          if (SameText(entry, part)) {
            found = entry;
            break;
          }
      }
      // A component that does not exist: the name is left as it was given.
      if (found.isEmpty()) return FileName;
    }
    result.append(found);
    dir = QDir(dir).filePath(found);
  }
  QString path = result.join(PathDelim);
  if (absolute) path.prepend(PathDelim);
  // For "/" alone there are no components and the path already ends with a delimiter; the test
  // avoids a second one.
  if (trailing && !path.endsWith(PathDelim)) path += PathDelim;
  return path;
}

}  // namespace kyx
