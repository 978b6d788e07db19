// Reading and replacing files only when they are regular files: FIFOs, devices, sockets,
// folders and the streams of the process are refused, and nothing is left behind.
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "support/FullDisk.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kyx;
using kyx::test::TFileKind;

namespace {

// A folder with one name of every kind.
class RegularFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    FRegular = FDir.Write(QStringLiteral("kinds/unit.pas"), "unit U;");
    FKinds = FDir.File(QStringLiteral("kinds"));
    FFifo = Name(QStringLiteral("fifo"));
    ASSERT_TRUE(test::MakeFifo(FFifo));
    FSocket = Name(QStringLiteral("socket"));
    ASSERT_TRUE(test::MakeSocket(FSocket));
    FFolder = Name(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(FFolder));
    FLinkToRegular = Name(QStringLiteral("link-to-unit"));
    ASSERT_TRUE(QFile::link(FRegular, FLinkToRegular));
    FLinkToFifo = Name(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(FFifo, FLinkToFifo));
  }

  QString Name(const QString& Leaf) const { return FKinds + u'/' + Leaf; }

  test::TempDir FDir;
  QString FKinds, FRegular, FFifo, FSocket, FFolder, FLinkToRegular, FLinkToFifo;
};

}  // namespace

TEST_F(RegularFilesTest, OnlyRegularFilesAreOpenedForReading) {
  struct TCase {
    QString Name;
    bool Regular;
    QString Reason;  // the reason of the refusal; the file's text when it is read
  };
  const QList<TCase> cases = {
      {FRegular, true, QStringLiteral("unit U;")},
      {FLinkToRegular, true, QStringLiteral("unit U;")},
      {FFifo, false, QStringLiteral("Not a regular file")},
      {FLinkToFifo, false, QStringLiteral("Not a regular file")},
      {FSocket, false, QStringLiteral("Not a regular file")},
      {QStringLiteral("/dev/null"), false, QStringLiteral("Not a regular file")},
      {FFolder, false, QStringLiteral("It is a folder.")},
      {Name(QStringLiteral("missing.pas")), false, QStringLiteral("No such file or directory")},
      {QString(), false, QStringLiteral("No such file or directory")},
  };
  const test::TFifoWatch watch({FFifo});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_EQ(IsRegularFile(c.Name), c.Regular);
    QFile file;
    QString error;
    EXPECT_EQ(OpenRegularFile(file, c.Name, error), c.Regular);
    if (c.Regular) {
      EXPECT_EQ(QString::fromUtf8(file.readAll()), c.Reason);
      EXPECT_TRUE(error.isEmpty());
    } else {
      EXPECT_EQ(error, c.Reason);
      EXPECT_FALSE(file.isOpen());
    }
    QString fdError;
    const int fd = OpenRegularFileDescriptor(c.Name, fdError);
    EXPECT_EQ(fd >= 0, c.Regular);
    if (fd >= 0) {
      ::close(fd);
    } else {
      EXPECT_EQ(fdError, c.Reason);
    }
  }
  EXPECT_FALSE(watch.ReaderSeen()) << "a FIFO was opened for reading";
  EXPECT_EQ(test::KindOf(FFifo), TFileKind::Fifo);
}

// A target that is no regular file is refused before anything is made: the node stays what it
// was and the folder holds no new file.
TEST_F(RegularFilesTest, AReplacementRefusesWhatIsNoRegularFile) {
  struct TCase {
    QString Name;
    TFileKind Kind;  // of the name, links not followed
    QString Reason;
  };
  QList<TCase> cases = {
      {FFifo, TFileKind::Fifo, QStringLiteral("Not a regular file")},
      {FLinkToFifo, TFileKind::Link, QStringLiteral("Not a regular file")},
      {FSocket, TFileKind::Socket, QStringLiteral("Not a regular file")},
      {FFolder, TFileKind::Folder, QStringLiteral("It is a folder.")},
  };
  const QString device = Name(QStringLiteral("null-device"));
  if (test::MakeNullDevice(device)) cases.append({device, TFileKind::CharDevice, QStringLiteral("Not a regular file")});
  // A stream of the process, here a regular file open as a descriptor: renaming over its file
  // would throw away what it held.
  const QString streamFile = FDir.Write(QStringLiteral("stream.txt"), "kept");
  const int streamFd = ::open(QFile::encodeName(streamFile).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(streamFd, 0);
  const QString stream = QStringLiteral("/proc/self/fd/%1").arg(streamFd);
  const QString streamLink = Name(QStringLiteral("stdout-like"));
  ASSERT_TRUE(QFile::link(stream, streamLink));
  for (const QString& name : {stream, streamLink})
    cases.append({name, test::KindOf(name), QStringLiteral("Not a regular file: it stands for a stream of the process")});

  const QStringList before = test::FolderEntries(FKinds);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TFileReplacement file(c.Name);
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(file.Reason(), c.Reason);
    EXPECT_FALSE(file.isOpen());
    try {
      ReplaceFileBytes(c.Name, "replaced");
      ADD_FAILURE() << "no error";
    } catch (const EFileStreamError& E) {
      EXPECT_EQ(E.Message(), Format(u"Cannot create file \"%s\". %s", {c.Name, c.Reason}));
    }
    EXPECT_EQ(test::KindOf(c.Name), c.Kind);
    EXPECT_EQ(test::FolderEntries(FKinds), before);
  }
  ::close(streamFd);
  EXPECT_EQ(FDir.Read(QStringLiteral("stream.txt")), QByteArray("kept"));
  EXPECT_EQ(test::FolderEntries(FDir.Path()), (QStringList{QStringLiteral("kinds"), QStringLiteral("stream.txt")}));
}

TEST_F(RegularFilesTest, ARegularOrMissingTargetIsReplacedWhole) {
  for (const QString& name : {FRegular, FLinkToRegular, Name(QStringLiteral("new.pas"))}) {
    SCOPED_TRACE(name.toStdString());
    ReplaceFileBytes(name, "unit New;");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("unit New;"));
  }
  // The link still leads to the file it named.
  EXPECT_EQ(test::KindOf(FLinkToRegular), TFileKind::Link);
  EXPECT_EQ(test::FolderEntries(FKinds).size(), 7);  // the kinds of SetUp and new.pas
}

TEST_F(RegularFilesTest, AFailedReplacementLeavesTheFolderAsItWas) {
  // A folder that does not exist cannot take the temporary file.
  const QString name = Name(QStringLiteral("no-such-folder/out.txt"));
  const QStringList before = test::FolderEntries(FKinds);
  EXPECT_THROW(ReplaceFileBytes(name, "x"), EFileStreamError);
  EXPECT_EQ(test::FolderEntries(FKinds), before);
}

namespace kyx {
namespace {

const QByteArray OldUnit = QByteArray("unit Old;\r\n") + QByteArray(2000, 'x') + "\r\nend.\r\n";

// A file under 16 KiB (the size of the file buffer) to a full disk: the failure shows only at
// the final flush, which must not be taken for a success.
TEST(FileReplacementTest, AFullDiskKeepsTheOldFileAndTellsTheReason) {
  test::TFullDisk disk;
  SCOPED_TRACE(disk.Kind().toStdString());
  const QString name = disk.Write(QStringLiteral("Unit1.pas"), OldUnit);
  disk.Fill();
  const QByteArray newText = QByteArray("unit New;\r\n") + QByteArray(1500, 'y');
  QString error;
  EXPECT_FALSE(WriteFileReplacement(name, newText, error));
  EXPECT_EQ(error, QStringLiteral("Cannot save %1: No space left on device").arg(name));
  EXPECT_EQ(disk.Read(QStringLiteral("Unit1.pas")), OldUnit);
  try {
    ReplaceFileBytes(name, newText);
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& E) {
    EXPECT_EQ(E.Message(), error);
  }
  // The streaming use: the writes go to the file at once, so the first one fails, and so
  // does the commit.
  TFileReplacement file(name);
  ASSERT_TRUE(file.Open()) << file.Reason().toStdString();
  EXPECT_EQ(file.write(newText.left(100)), -1);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.Reason(), QStringLiteral("No space left on device"));
  EXPECT_EQ(disk.Read(QStringLiteral("Unit1.pas")), OldUnit);
  // Nothing is left beside the file but the filler.
  QStringList left = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
  left.removeAll(QStringLiteral("filler"));
  EXPECT_EQ(left, QStringList{QStringLiteral("Unit1.pas")});
}

TEST(FileReplacementTest, TheTemporaryFileSaysWhoseItIsAndStaleOnesGoAtTheNextSave) {
  test::TempDir dir;
  const QString name = dir.Write(QStringLiteral("Unit1.pas"), "unit Old;");
  TFileReplacement file(name);
  ASSERT_TRUE(file.Open());
  const QStringList during = QDir(dir.Path()).entryList({QStringLiteral("Unit1.pas.*")}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(during.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Unit1\\.pas\\.kyx-save-%1-[0-9]+\\.tmp$").arg(QCoreApplication::applicationPid()))
                  .match(during[0])
                  .hasMatch())
      << during[0].toStdString();
  EXPECT_TRUE(file.WriteAll("unit New;"));
  ASSERT_TRUE(file.Commit()) << file.Reason().toStdString();
  EXPECT_EQ(dir.Read(QStringLiteral("Unit1.pas")), QByteArray("unit New;"));

  // Left by a process that was killed between writing and renaming (pid 2^22 + 1 is above
  // the kernel's largest), one named after a process that runs (this one's parent) but that
  // nobody holds locked (its writer would), and someone else's.
  const QString dead = QStringLiteral("Unit1.pas.kyx-save-4194305-1.tmp");
  const QString unlocked = QStringLiteral("Unit1.pas.kyx-save-%1-1.tmp").arg(::getppid());
  const QString other = QStringLiteral("Unit1.pas.bak.tmp");
  const QString otherUnit = QStringLiteral("Unit2.pas.kyx-save-4194305-1.tmp");
  for (const QString& leftover : {dead, unlocked, other, otherUnit}) dir.Write(leftover, "unit Killed;");
  ReplaceFileBytes(name, "unit Again;");
  QStringList entries = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden);
  entries.sort();
  QStringList expected{QStringLiteral("Unit1.pas"), other, otherUnit};
  expected.sort();
  EXPECT_EQ(entries, expected);
}

TEST(FileReplacementTest, PermissionsAndLinksAreKeptAndAReadOnlyFileIsRefusedWithTheReason) {
  test::TempDir dir;
  const QString name = dir.Write(QStringLiteral("script.sh"), "echo old");
  ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  const QString link = dir.File(QStringLiteral("link.sh"));
  ASSERT_TRUE(QFile::link(name, link));
  ReplaceFileBytes(link, "echo new");
  EXPECT_EQ(dir.Read(QStringLiteral("script.sh")), QByteArray("echo new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  if (::geteuid() == 0) {
    // A super-user may write read-only files and folders: a file system mounted read-only
    // refuses the write to everyone.
    const QString mounted = dir.File(QStringLiteral("rofs"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    const QByteArray path = QFile::encodeName(mounted);
    ASSERT_EQ(::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k"), 0) << std::strerror(errno);
    const QString locked = dir.Write(QStringLiteral("rofs/locked.pas"), "unit Locked;");
    EXPECT_EQ(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr), 0)
        << std::strerror(errno);
    QString error;
    EXPECT_FALSE(WriteFileReplacement(locked, "unit Changed;", error));
    EXPECT_EQ(error, QStringLiteral("Cannot save %1: Read-only file system").arg(locked)) << error.toStdString();
    EXPECT_EQ(dir.Read(QStringLiteral("rofs/locked.pas")), QByteArray("unit Locked;"));
    EXPECT_EQ(::umount2(path.constData(), MNT_DETACH), 0) << std::strerror(errno);
    return;
  }
  const QString readOnly = dir.Write(QStringLiteral("locked.pas"), "unit Locked;");
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
  QString error;
  EXPECT_FALSE(WriteFileReplacement(readOnly, "unit Changed;", error));
  EXPECT_EQ(error, QStringLiteral("Cannot save %1: Permission denied").arg(readOnly));
  EXPECT_EQ(dir.Read(QStringLiteral("locked.pas")), QByteArray("unit Locked;"));
  // A writable file in a folder that may not be written is written in place; a new file
  // cannot be made there.
  const QString folder = dir.File(QStringLiteral("ro/x.pas"));
  dir.Write(QStringLiteral("ro/x.pas"), "unit X;");
  ASSERT_TRUE(QFile::setPermissions(dir.File(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  EXPECT_TRUE(WriteFileReplacement(folder, "unit Y;", error)) << error.toStdString();
  EXPECT_EQ(dir.Read(QStringLiteral("ro/x.pas")), QByteArray("unit Y;"));
  const QString newInFolder = dir.File(QStringLiteral("ro/new.pas"));
  EXPECT_FALSE(WriteFileReplacement(newInFolder, "unit N;", error));
  EXPECT_EQ(error, QStringLiteral("Cannot save %1: Permission denied").arg(newInFolder));
  QFile::setPermissions(dir.File(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace kyx
