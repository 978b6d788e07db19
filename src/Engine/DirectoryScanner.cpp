/*
 * Lists a folder tree through the POSIX directory calls and reports what it finds by callback.
 * ScanDirectory normalises the start path and records the identity of the start folder, then
 * ScanFolder calls itself for each sub-folder it enters. Both work on one list of the folders
 * enclosing the current position, which grows on the way down and shrinks on the way back.
 */
#include "Engine/DirectoryScanner.h"

#include "Platform/Rtl/SysUtils.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace kyx {

// A folder by identity, whatever path leads to it.
struct TDirectoryScanner::TFolderId {
  // An inode number is unique only within its device, so both are needed to tell folders apart.
  uint64_t Device;
  uint64_t Inode;
  bool operator==(const TFolderId&) const = default;
};

namespace {

struct TDirCloser {
  void operator()(DIR* D) const { closedir(D); }
};

// The entry names of Folder without "." and "..", in name order; false when the folder cannot
// be listed. The listing is closed before the names are handed out.
bool ListFolder(const QString& Folder, std::vector<QString>& Names) {
  const std::unique_ptr<DIR, TDirCloser> dir(opendir(QFile::encodeName(Folder).constData()));
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    Names.push_back(QFile::decodeName(name));
  }
  // The CompareStr tie-break fixes the order of names that differ only in case, such as a.pas and
  // A.pas.
  std::sort(Names.begin(), Names.end(), [](const QString& A, const QString& B) {
    const int byText = CompareText(A, B);
    return byText != 0 ? byText < 0 : CompareStr(A, B) < 0;
  });
  return true;
}

}  // namespace

TDirectoryScanner::TDirectoryScanner() = default;

TDirectoryScanner::~TDirectoryScanner() = default;

void TDirectoryScanner::ScanDirectory(const QString& Directory) {
  if (Directory.isEmpty()) return;
  // Trailing delimiters are stripped and one is added back, so "/src//" becomes "/src/". The size
  // test keeps a lone "/" from becoming empty.
  QString folder = Directory;
  while (folder.size() > 1 && IsPathDelimiter(folder.back())) folder.chop(1);
  if (folder == u"\\") folder = PathDelim;
  if (!folder.endsWith(PathDelim)) folder += PathDelim;
  struct stat st {};
  if (stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::vector<TFolderId> enclosing{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}};
  ScanFolder(folder, enclosing);
}

// Folder must end in a delimiter, since entry paths are made by plain joining.
void TDirectoryScanner::ScanFolder(const QString& Folder, std::vector<TFolderId>& Enclosing) {
  std::vector<QString> names;
  if (!ListFolder(Folder, names)) return;
  for (const QString& name : names) {
    const QString path = Folder + name;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (lstat(encoded.constData(), &st) != 0) continue;  // gone meanwhile
    int attr = 0;
    if (S_ISLNK(st.st_mode)) {
      attr |= faSymLink;
      // Overwrites st with the target's data, so the type, write permission and identity tests
      // below judge the target, not the link.
      if (stat(encoded.constData(), &st) != 0) continue;  // a broken link
    }
    if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    bool cancel = false;
    if (S_ISDIR(st.st_mode)) {
      if (!FIncludeSubDirs || name.startsWith(u'.')) continue;
      attr |= faDirectory;
      if (OnEmitDir) OnEmitDir(path, attr, cancel);
      if (cancel) break;
      const TFolderId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      // Only the enclosing chain is searched, so a folder reached through two sibling links is
      // walked twice.
      if (std::find(Enclosing.begin(), Enclosing.end(), id) != Enclosing.end()) continue;
      bool skip = false;
      if (OnSkipSubDir) OnSkipSubDir(path, attr, skip);
      if (skip) continue;
      Enclosing.push_back(id);
      ScanFolder(path + PathDelim, Enclosing);
      Enclosing.pop_back();
    } else if (S_ISREG(st.st_mode)) {
      if (!FExtFilter.isEmpty() && !SameText(ExtractFileExt(name), FExtFilter)) continue;
      attr |= faArchive;
      if (OnEmitFile) OnEmitFile(path, attr, cancel);
      if (cancel) break;
    }
  }
}

}  // namespace kyx
