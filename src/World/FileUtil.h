// File and path helpers: the user's standard folders, application data folders, existence
// checks, the module's own folder, the on-disk spelling of a path, copying files and the
// messages of shell-execution errors.
//
// Standard folders (GetShellFolderPath) on this platform, through QStandardPaths:
//   CSIDL_APPDATA        per-user roaming application data -> GenericDataLocation
//                        ($XDG_DATA_HOME, default ~/.local/share)
//   CSIDL_LOCAL_APPDATA  per-user local application data   -> the XDG state folder
//                        ($XDG_STATE_HOME, default ~/.local/state)
//   CSIDL_PERSONAL       the user's documents               -> DocumentsLocation
//   CSIDL_PROGRAM_FILES  installed programs                 -> "/usr"
// With QStandardPaths' test mode on, the roaming and the local folder lie below ~/.qttest.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QString>

namespace kyx {

// Folder identifiers of GetShellFolderPath.
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;
inline constexpr int CSIDL_PROGRAM_FILES = 38;

// The folder for a folder identifier, without a trailing delimiter; empty for an unknown
// identifier or when the location cannot be determined.
QString GetShellFolderPath(int csidl);
QString GetAppDataPath();
QString GetLocalAppDataPath();
QString GetProgramFilesPath();

// "<base>/<Company>/<AppName>/<MajorVersion>.<MinorVersion>", without a trailing delimiter.
// GetAppDataPath uses the roaming folder; GetLocalAppDataPath and GetCommonAppDataPath both
// use the local folder.
QString GetAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion);
QString GetLocalAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion);
QString GetCommonAppDataPath(const QString& Company, const QString& AppName, int MajorVersion, int MinorVersion);

// The file name without folder and extension ("\" and "/" both separate folders).
QString JustFileName(const QString& FileName);

// Copies SourceName to TargetName, replacing the target as a whole: until the copy is
// complete the old target stays as it was. Raises EFileStreamError naming the file when the
// source cannot be read or the target cannot be written.
void CopyFile(const QString& SourceName, const QString& TargetName);

// Empty stays empty; otherwise the path with a trailing delimiter.
QString CompletePath(const QString& aPath);

// Whether the file exists (links followed). Never shows anything.
bool FileExistsEx(const QString& FileName);

// True when Path contains a colon anywhere or begins with two backslashes.
bool ContainsDriveSpec(const QString& Path);

// DirectoryExists(Path) is the run-time's (Platform/Rtl/SysUtils.h): the path names a folder.

// The message for a shell-execution result code.
QString ShellExecuteErrorMsg(int Code);

// The full file name of the module that contains this code (the library when the code runs
// inside one, otherwise the program), and its folder with a trailing delimiter.
QString GetModuleFileNameStr();
QString GetModulePath();
// Whether the code runs inside a shared library (the add-in) rather than in a program's own
// file.
bool ModuleIsLibrary();

// Files that lie beside the module.
QString JumpStartFileName();
QString FeatureJumpStartFileName();
QString UserManualFileName();

// The path as the file system spells it: each existing component takes its stored spelling
// (found exactly or, failing that, without regard to case). A name that begins with two
// delimiters, an empty name and a name whose file cannot be found are returned unchanged.
QString GetFilePathCapitalization(const QString& FileName);

}  // namespace kyx
