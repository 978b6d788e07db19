/*
 * Tests the file helpers: user folder lookup, splitting and completing names, existence checks,
 * the program's own location, copying, and finding the stored spelling of a path. Helpers that
 * only handle strings are checked against tables and need no files. Those that touch the disk work
 * in a temporary folder that each test creates for itself. Expected user folders come from Qt at
 * run time, so they follow the account that runs the tests.
 */
#include "World/FileUtil.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kyx {
namespace {

TEST(FileUtil, ShellFoldersMapToDistinctUserLocations) {
  const QString home = QDir::homePath();
  const QString roaming = GetShellFolderPath(CSIDL_APPDATA);
  const QString local = GetShellFolderPath(CSIDL_LOCAL_APPDATA);
  const QString documents = GetShellFolderPath(CSIDL_PERSONAL);
  EXPECT_EQ(roaming, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  EXPECT_EQ(documents, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  for (const QString& folder : {roaming, local, documents}) {
    // This needs the account's folders to lie below its home directory; a data location redirected
    // elsewhere through the environment would fail here.
    EXPECT_TRUE(folder.startsWith(home + QStringLiteral("/"))) << folder.toStdString();
    // Callers append "/" and a name themselves, so a trailing slash would double the separator.
    EXPECT_FALSE(folder.endsWith(u'/')) << folder.toStdString();
  }
  EXPECT_NE(roaming, local);
  EXPECT_EQ(GetProgramFilesPath(), QStringLiteral("/usr"));
  // An unknown folder number gives an empty string and no exception.
  EXPECT_EQ(GetShellFolderPath(12345), QString());
  EXPECT_EQ(GetAppDataPath(), roaming);
  EXPECT_EQ(GetLocalAppDataPath(), local);
}

TEST(FileUtil, VersionedDataPathsUseTheirBaseFolder) {
  // Company, product and version become nested folders. The two numbers are joined with a dot, so
  // 15 and 0 give "15.0", and no slash follows.
  EXPECT_EQ(GetAppDataPath(QStringLiteral("Torvel Software"), QStringLiteral("Kyx Quillion"), 15, 0),
            GetAppDataPath() + QStringLiteral("/Torvel Software/Kyx Quillion/15.0"));
  EXPECT_EQ(GetLocalAppDataPath(QStringLiteral("C"), QStringLiteral("P"), 3, 7),
            GetLocalAppDataPath() + QStringLiteral("/C/P/3.7"));
  // The common folder lies in the local folder, like the local one.
  EXPECT_EQ(GetCommonAppDataPath(QStringLiteral("C"), QStringLiteral("P"), 3, 7),
            GetLocalAppDataPath(QStringLiteral("C"), QStringLiteral("P"), 3, 7));
}

TEST(FileUtil, NameHelpers) {
  // Just is the name without folders and without its last extension, so "y.tar.gz" gives "y.tar".
  // Complete adds "/" unless one is already there, without asking whether the name is a file; an
  // empty name stays empty, as "/" would mean the root. DriveSpec is true for a drive letter with
  // a colon or for two leading backslashes, but not for one. Both kinds of slash separate folders,
  // whereas a colon does not: "a:b" stays whole.
  const struct {
    const char* In;
    const char* Just;
    const char* Complete;
    bool DriveSpec;
  } cases[] = {
      {"C:\\a\\Unit1.pas", "Unit1", "C:\\a\\Unit1.pas/", true},
      {"/x/y.tar.gz", "y.tar", "/x/y.tar.gz/", false},
      {"rel/noext", "noext", "rel/noext/", false},
      {"folder/", "", "folder/", false},
      {"\\\\server\\share\\f.txt", "f", "\\\\server\\share\\f.txt/", true},
      {"\\single\\f.txt", "f", "\\single\\f.txt/", false},
      {"a:b", "a:b", "a:b/", true},
      {"", "", "", false},
  };
  for (const auto& c : cases) {
    const QString in = QString::fromLatin1(c.In);
    EXPECT_EQ(JustFileName(in), QString::fromLatin1(c.Just)) << c.In;
    EXPECT_EQ(CompletePath(in), QString::fromLatin1(c.Complete)) << c.In;
    EXPECT_EQ(ContainsDriveSpec(in), c.DriveSpec) << c.In;
  }
}

TEST(FileUtil, ShellExecuteErrorMessages) {
  EXPECT_EQ(ShellExecuteErrorMsg(0), QStringLiteral("The operating system is out of memory or resources."));
  EXPECT_EQ(ShellExecuteErrorMsg(2), QStringLiteral("The specified file was not found."));
  EXPECT_EQ(ShellExecuteErrorMsg(26), QStringLiteral("Sharing error"));
  EXPECT_EQ(ShellExecuteErrorMsg(32), QStringLiteral("The specified dynamic-link library was not found."));
  // 4 is a gap inside the range of known codes; the others lie just outside the known ones or
  // below zero.
  for (int code : {1, 4, 33, -1}) EXPECT_EQ(ShellExecuteErrorMsg(code), QStringLiteral("Unknown error")) << code;
}

TEST(FileUtil, ExistenceChecks) {
  test::TempDir dir;
  const QString file = dir.Write(QStringLiteral("f.txt"), QByteArray("x"));
  EXPECT_TRUE(FileExistsEx(file));
  // A folder exists but does not count as a file, and DirectoryExists is just as strict the other
  // way.
  EXPECT_FALSE(FileExistsEx(dir.Path()));
  EXPECT_FALSE(FileExistsEx(dir.File(QStringLiteral("none.txt"))));
  EXPECT_FALSE(FileExistsEx(QString()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_FALSE(DirectoryExists(file));
}

TEST(FileUtil, ModuleFileIsThisProgram) {
  const QString module = GetModuleFileNameStr();
  // Both sides are made canonical because either path may lead through a symbolic link.
  EXPECT_EQ(QFileInfo(module).canonicalFilePath(),
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
  // The path ends in a slash, so the file names below can be appended directly.
  EXPECT_EQ(GetModulePath(), QFileInfo(module).absolutePath() + QStringLiteral("/"));
  EXPECT_EQ(JumpStartFileName(), GetModulePath() + QStringLiteral("KyxJumpStart.html"));
  EXPECT_EQ(FeatureJumpStartFileName(), GetModulePath() + QStringLiteral("kyx_featurestart.htm"));
  EXPECT_EQ(UserManualFileName(), GetModulePath() + QStringLiteral("kyxmanual.pdf"));
  // The engine is linked into the test program: the code runs in the program's own file.
  EXPECT_FALSE(ModuleIsLibrary());
}

TEST(FileUtil, CopyFileCopiesEveryByteAndReplacesTheTarget) {
  test::TempDir dir;
  QByteArray data;
  // The byte values run through all 256 possibilities, including zero. The 17 extra bytes leave an
  // uneven remainder after any copy in round-sized blocks.
  for (int i = 0; i < 2621440 + 17; ++i) data.append(static_cast<char>(i * 7));  // 2.5 MiB and a bit
  const QString source = dir.Write(QStringLiteral("src.bin"), data);
  const QString target = dir.Write(QStringLiteral("dst.bin"), QByteArray("old target, longer than nothing"));
  CopyFile(source, target);
  EXPECT_EQ(dir.Read(QStringLiteral("dst.bin")), data);
  // An empty source must cut the large target from the previous copy down to nothing.
  CopyFile(dir.Write(QStringLiteral("empty.bin"), QByteArray()), target);
  EXPECT_EQ(dir.Read(QStringLiteral("dst.bin")), QByteArray());
}

TEST(FileUtil, CopyFileFailuresRaiseAndLeaveTheTarget) {
  test::TempDir dir;
  const QString target = dir.Write(QStringLiteral("keep.txt"), QByteArray("keep"));
  try {
    CopyFile(dir.File(QStringLiteral("missing.txt")), target);
    FAIL() << "no exception";
  } catch (const EFileStreamError& E) {
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Cannot open file \""))) << E.Message().toStdString();
  }
  // A source that cannot be opened must be noticed before the target is emptied.
  EXPECT_EQ(dir.Read(QStringLiteral("keep.txt")), QByteArray("keep"));
  const QString source = dir.Write(QStringLiteral("s.txt"), QByteArray("s"));
  // Here the source is fine and the target is a folder, which raises the same exception type.
  EXPECT_THROW(CopyFile(source, dir.Path()), EFileStreamError);
}

TEST(FileUtil, FilePathCapitalizationTakesTheStoredSpelling) {
  test::TempDir dir;
  dir.Write(QStringLiteral("Program Files/Foo.txt"), QByteArray("x"));
  // Resolves symbolic links in the temporary path first, so that the comparisons below depend on
  // letter case alone.
  const QString base = QDir(dir.Path()).canonicalPath();
  const QString stored = base + QStringLiteral("/Program Files/Foo.txt");
  EXPECT_EQ(GetFilePathCapitalization(base + QStringLiteral("/program files/foo.txt")), stored);
  EXPECT_EQ(GetFilePathCapitalization(base + QStringLiteral("/PROGRAM FILES/FOO.TXT")), stored);
  EXPECT_EQ(GetFilePathCapitalization(stored), stored);
  // Windows separators are accepted.
  QString windows = base + QStringLiteral("/program files\\foo.txt");
  EXPECT_EQ(GetFilePathCapitalization(windows), stored);
  // Folders are corrected too, and the trailing slash is kept.
  EXPECT_EQ(GetFilePathCapitalization(base + QStringLiteral("/program files/")),
            base + QStringLiteral("/Program Files/"));
  // Names that cannot be found, UNC names and empty names stay as they are.
  for (const QString& name :
       {base + QStringLiteral("/program files/missing.txt"), QStringLiteral("\\\\server\\share\\x"),
        QStringLiteral("//server/share/x"), QString()})
    EXPECT_EQ(GetFilePathCapitalization(name), name) << name.toStdString();
}

}  // namespace
}  // namespace kyx
