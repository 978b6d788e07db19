// A depth-first walk of a folder tree that reports files and sub-folders through callbacks.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <functional>
#include <vector>

namespace kyx {

// File attribute bits handed to the callbacks.
inline constexpr int faReadOnly = 0x01;   // the owner may not write the entry
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;    // any entry that is not a folder
inline constexpr int faSymLink = 0x400;   // the entry is a symbolic link (to what it describes)

// Path: the full path of the entry; Attr: its attribute bits; Cancel (emit callbacks) or Skip
// (the skip callback) starts as False.
using TDirectoryScanEvent = std::function<void(const QString& Path, int Attr, bool& Cancel)>;

// Walks a folder and, optionally, its sub-folders, on the caller's thread.
//
// Each folder's entries are taken in name order (CompareText, ties CompareStr). A file is
// reported when it is a regular file or a link to one and, when ExtFilter is set, its
// extension (from the last dot, dot included) equals ExtFilter without regard to case;
// FIFOs, devices, sockets and broken links are never reported. With IncludeSubDirs, each
// sub-folder whose name does not start with a dot is reported through OnEmitDir, then
// OnSkipSubDir is asked, and unless it answers Skip the sub-folder is walked at once, before
// the next entry. A sub-folder that is the same folder as the root or one of the folders
// enclosing it (a link back up the tree) is reported but not entered again, so link loops
// end. Cancel in an emit callback ends the listing of the folder in which it was given
// (a cancelled folder is not entered); the enclosing folder goes on with its next entry.
//
// A folder that does not exist or cannot be listed reports nothing and raises nothing; an
// exception from a callback reaches the caller. Paths are reported with "/" delimiters.
class TDirectoryScanner : public TObject {
public:
  TDirectoryScanner();
  ~TDirectoryScanner() override;

  // Directory may end in "/" or "\"; an empty name walks nothing.
  void ScanDirectory(const QString& Directory);

  // With its dot (".pas"); empty: every file.
  const QString& ExtFilter() const { return FExtFilter; }
  void SetExtFilter(const QString& Value) { FExtFilter = Value; }
  bool IncludeSubDirs() const { return FIncludeSubDirs; }
  void SetIncludeSubDirs(bool Value) { FIncludeSubDirs = Value; }

  // A missing emit callback goes on; a missing skip callback does not skip.
  TDirectoryScanEvent OnEmitDir;
  TDirectoryScanEvent OnEmitFile;
  TDirectoryScanEvent OnSkipSubDir;

private:
  struct TFolderId;
  void ScanFolder(const QString& Folder, std::vector<TFolderId>& Enclosing);

  QString FExtFilter;
  bool FIncludeSubDirs = true;
};

}  // namespace kyx
