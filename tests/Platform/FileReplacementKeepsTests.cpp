// A saved file stays the file it was: its mode, owner, group, links and extended attributes
// (ACLs included) are the same after a save, for the super-user and for a user without rights
// (a child process that runs as nobody when the tests run as the super-user). Also the writer's
// temporary files under locks, long names and partial writes on a nearly full disk.
#include "Platform/Rtl/FileReplacement.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <functional>
#include <iostream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kyx {
namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr gid_t OtherGroup = 23456;  // a group nobody is a member of

QByteArray Encoded(const QString& Name) { return QFile::encodeName(Name); }

// What `stat` and `getfattr -d -m-` show of a file, but its size, blocks and times.
struct TFileState {
  dev_t Device = 0;
  ino_t Inode = 0;
  mode_t Mode = 0;
  nlink_t Links = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  QMap<QByteArray, QByteArray> Attributes;
  QString Error;

  static TFileState Of(const QString& Name) {
    TFileState state;
    struct stat st {};
    const QByteArray name = Encoded(Name);
    if (::stat(name.constData(), &st) != 0) {
      state.Error = QString::fromLocal8Bit(std::strerror(errno));
      return state;
    }
    state.Device = st.st_dev;
    state.Inode = st.st_ino;
    state.Mode = st.st_mode;
    state.Links = st.st_nlink;
    state.Owner = st.st_uid;
    state.Group = st.st_gid;
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(name.constData(), names.data(), names.size());
    if (size < 0) return state;  // no attributes on this file system
    for (const QByteArray& attribute : names.left(size).split('\0')) {
      if (attribute.isEmpty()) continue;
      QByteArray value(65536, '\0');
      const ssize_t got = ::getxattr(name.constData(), attribute.constData(), value.data(), value.size());
      state.Attributes.insert(attribute, got < 0 ? QByteArray("<unreadable>") : value.left(got));
    }
    return state;
  }

  std::string Describe() const {
    QString text = QStringLiteral("mode %1 links %2 owner %3:%4").arg(Mode, 0, 8).arg(Links).arg(Owner).arg(Group);
    for (auto it = Attributes.cbegin(); it != Attributes.cend(); ++it)
      text += QStringLiteral(" %1=%2").arg(QString::fromLatin1(it.key()), QString::fromLatin1(it.value().toHex()));
    return (Error.isEmpty() ? text : Error).toStdString();
  }
};

// The same file as before the save (the inode only where the file was written in place).
void ExpectSameFile(const TFileState& Before, const TFileState& After, bool SameInode) {
  EXPECT_EQ(After.Error, QString());
  EXPECT_EQ(After.Device, Before.Device);
  if (SameInode) {
    EXPECT_EQ(After.Inode, Before.Inode);
  }
  EXPECT_EQ(After.Mode, Before.Mode) << Before.Describe() << " / " << After.Describe();
  EXPECT_EQ(After.Links, Before.Links);
  EXPECT_EQ(After.Owner, Before.Owner);
  EXPECT_EQ(After.Group, Before.Group);
  EXPECT_EQ(After.Attributes, Before.Attributes) << Before.Describe() << " / " << After.Describe();
}

QByteArray ReadFile(const QString& Name) {
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

// Entries of Folder besides the ones named.
QStringList Leftovers(const QString& Folder, const QStringList& Known) {
  QStringList left = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : Known) left.removeAll(name);
  return left;
}

// An access ACL (the binary form of system.posix_acl_access) that adds read and write for
// the user Uid to the owner's read and write and read for the rest.
QByteArray AclGivingUser(uid_t Uid) {
  QByteArray acl;
  auto add32 = [&](quint32 V) { acl.append(reinterpret_cast<const char*>(&V), 4); };
  auto entry = [&](quint16 Tag, quint16 Perm, quint32 Id) {
    acl.append(reinterpret_cast<const char*>(&Tag), 2);
    acl.append(reinterpret_cast<const char*>(&Perm), 2);
    add32(Id);
  };
  add32(2);                        // version
  entry(0x01, 6, 0xFFFFFFFF);      // owner
  entry(0x02, 6, Uid);             // the user
  entry(0x04, 4, 0xFFFFFFFF);      // owning group
  entry(0x10, 6, 0xFFFFFFFF);      // mask
  entry(0x20, 4, 0xFFFFFFFF);      // others
  return acl;
}

struct TKeepCase {
  const char* Name;
  bool NeedsSuperUser;
  // Prepares File (which holds the old text); returns the name to save under and the other
  // names that must show the new text, or a reason to skip in Skip.
  std::function<QStringList(const QString& File, QString& Skip)> Prepare;
  bool InPlace;  // written into the file itself (the inode stays)
};

bool Supported(int Result, QString& Skip, const char* What) {
  if (Result == 0) return true;
  Skip = QStringLiteral("%1: %2").arg(QLatin1String(What), QString::fromLocal8Bit(std::strerror(errno)));
  return false;
}

TEST(FileReplacementKeepsTest, ASavedFileKeepsItsModeOwnerGroupLinksAndAttributes) {
  const bool root = ::geteuid() == 0;
  const std::vector<TKeepCase> cases = {
      {"a user attribute", false,
       [](const QString& File, QString& Skip) {
         const QByteArray value("kept");
         if (!Supported(::setxattr(Encoded(File).constData(), "user.kyx.note", value.constData(), value.size(), 0), Skip,
                        "user attributes"))
           return QStringList{};
         return QStringList{File};
       },
       false},
      {"an ACL", false,
       [](const QString& File, QString& Skip) {
         const QByteArray acl = AclGivingUser(Nobody);
         if (!Supported(::setxattr(Encoded(File).constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0), Skip,
                        "ACLs"))
           return QStringList{};
         return QStringList{File};
       },
       false},
      {"a hard link", false,
       [](const QString& File, QString& Skip) {
         const QString second = File + QStringLiteral(".link");
         if (!Supported(::link(Encoded(File).constData(), Encoded(second).constData()), Skip, "hard links")) return QStringList{};
         return QStringList{File, second};
       },
       true},
      {"a symbolic link", false,
       [](const QString& File, QString& Skip) {
         const QString link = File + QStringLiteral(".symlink");
         if (!Supported(::symlink(Encoded(File).constData(), Encoded(link).constData()), Skip, "symbolic links"))
           return QStringList{};
         return QStringList{link, File};
       },
       false},
      {"a mode of its own", false,
       [](const QString& File, QString&) {
         ::chmod(Encoded(File).constData(), 0751);
         return QStringList{File};
       },
       false},
      {"another group", true,
       [](const QString& File, QString& Skip) {
         if (!Supported(::chown(Encoded(File).constData(), static_cast<uid_t>(-1), OtherGroup), Skip, "chown")) return QStringList{};
         return QStringList{File};
       },
       false},
      {"another owner, set-group-id", true,
       [](const QString& File, QString& Skip) {
         if (!Supported(::chown(Encoded(File).constData(), Nobody, NoGroup), Skip, "chown")) return QStringList{};
         ::chmod(Encoded(File).constData(), 02664);
         return QStringList{File};
       },
       false},
  };
  for (const TKeepCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsSuperUser && !root) {
      std::cout << "[  SKIPPED ] " << c.Name << ": making a file of another owner or group needs the super-user\n";
      continue;
    }
    test::TempDir dir;
    const QString file = dir.Write(QStringLiteral("Unit1.pas"), "unit Old;\r\n");
    QString skip;
    const QStringList names = c.Prepare(file, skip);
    if (!skip.isEmpty()) {
      std::cout << "[  SKIPPED ] " << c.Name << ": " << skip.toStdString() << '\n';
      continue;
    }
    const QStringList before = QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const TFileState old = TFileState::Of(file);
    TFileReplacement save(names[0]);
    ASSERT_TRUE(save.Open()) << save.Reason().toStdString();
    EXPECT_EQ(save.WritesInPlace(), c.InPlace);
    ASSERT_TRUE(save.WriteAll("unit New;\r\n"));
    ASSERT_TRUE(save.Commit()) << save.Reason().toStdString();
    for (const QString& name : names) EXPECT_EQ(ReadFile(name), QByteArray("unit New;\r\n")) << name.toStdString();
    ExpectSameFile(old, TFileState::Of(file), c.InPlace);
    struct stat link {};
    if (names[0] != file) {
      ASSERT_EQ(::lstat(Encoded(names[0]).constData(), &link), 0);
      EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link became a file";
    }
    EXPECT_EQ(Leftovers(dir.Path(), before), QStringList());
  }
}

// Runs Save in a child process as nobody (when this process is the super-user; otherwise in
// this process, as the user it is). 0 when it succeeds, else the failure's text in Error; a
// non-empty Skip when the child cannot reach the folder.
bool SaveAsUserWithoutRights(const std::function<bool(QString&)>& Save, const QString& Folder, QString& Error,
                             QString& Skip) {
  if (::geteuid() != 0) return Save(Error);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    Error = QStringLiteral("pipe failed");
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    QString error;
    int code = 0;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0) {
      error = QStringLiteral("cannot become nobody");
      code = 3;
    } else if (::access(Encoded(Folder).constData(), X_OK) != 0) {
      error = QStringLiteral("nobody cannot reach %1").arg(Folder);
      code = 3;
    } else {
      code = Save(error) ? 0 : 1;
    }
    const QByteArray bytes = error.toUtf8();
    (void)!::write(pipeFds[1], bytes.constData(), bytes.size());
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  QByteArray text;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
  (code == 3 ? Skip : Error) = QString::fromUtf8(text);
  return code == 0;
}

struct TUnprivilegedCase {
  const char* Name;
  bool NeedsSuperUser;  // to make the file of another owner
  mode_t FolderMode;
  uid_t Owner;  // of the file, when made by the super-user
  gid_t Group;
  mode_t FileMode;
};

TEST(FileReplacementKeepsTest, AUserWithoutRightsSavesWhatMayBeWrittenAndTheFileStaysWhoseItWas) {
  const bool root = ::geteuid() == 0;
  const uid_t self = ::geteuid();
  const std::vector<TUnprivilegedCase> cases = {
      // The folder may not be written, the file may: written in place.
      {"a writable file in a read-only folder", false, 0555, self, ::getegid(), 0666},
      // The saver may write the folder and the file, but could not give a new file the owner.
      {"the super-user's file, writable to all", true, 0777, 0, 0, 0666},
      // The saver's own file of a group it is no member of.
      {"its own file of another group", true, 0777, Nobody, OtherGroup, 0664},
  };
  for (const TUnprivilegedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsSuperUser && !root) {
      std::cout << "[  SKIPPED ] " << c.Name << ": making a file of another owner needs the super-user\n";
      continue;
    }
    test::TempDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString folder = dir.File(QStringLiteral("units"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.Write(QStringLiteral("units/Unit1.pas"), "unit Old;\r\n");
    if (root) {
      ASSERT_EQ(::chown(Encoded(file).constData(), c.Owner, c.Group), 0) << std::strerror(errno);
    }
    ASSERT_EQ(::chmod(Encoded(file).constData(), c.FileMode), 0);
    ASSERT_EQ(::chmod(Encoded(folder).constData(), c.FolderMode), 0);
    const TFileState old = TFileState::Of(file);
    QString error, skip;
    const bool saved = SaveAsUserWithoutRights([&](QString& Error) { return WriteFileReplacement(file, "unit New;\r\n", Error); },
                                               folder, error, skip);
    ::chmod(Encoded(folder).constData(), 0755);
    if (!skip.isEmpty()) {
      std::cout << "[  SKIPPED ] " << c.Name << ": " << skip.toStdString() << '\n';
      continue;
    }
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(ReadFile(file), QByteArray("unit New;\r\n"));
    ExpectSameFile(old, TFileState::Of(file), true);
    EXPECT_EQ(Leftovers(folder, {QStringLiteral("Unit1.pas")}), QStringList());
    // The backup went into the temporary folder and is gone again.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("Unit1.pas.kyx-backup-*")}, QDir::Files | QDir::Hidden),
              QStringList());
  }
}

// Holds a lock on a file through another open file description of this process, or from a
// child process, until destroyed.
class TLockHolder {
public:
  TLockHolder(const QString& Name, bool InChild) {
    if (!InChild) {
      FFd = ::open(Encoded(Name).constData(), O_RDWR | O_CLOEXEC);
      FLocked = FFd >= 0 && ::flock(FFd, LOCK_EX | LOCK_NB) == 0;
      return;
    }
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
    FChild = ::fork();
    if (FChild == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      const int fd = ::open(Encoded(Name).constData(), O_RDWR | O_CLOEXEC);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      char wait;
      (void)!::read(done[0], &wait, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    FRelease = done[1];
    char ok = '0';
    FLocked = ::read(ready[0], &ok, 1) == 1 && ok == '1';
    ::close(ready[0]);
  }
  ~TLockHolder() {
    if (FFd >= 0) ::close(FFd);
    if (FRelease >= 0) ::close(FRelease);
    if (FChild > 0) ::waitpid(FChild, nullptr, 0);
  }
  bool Locked() const { return FLocked; }

private:
  int FFd = -1;
  int FRelease = -1;
  pid_t FChild = -1;
  bool FLocked = false;
};

TEST(FileReplacementKeepsTest, ATemporaryFileThatAWriterHoldsLockedSurvivesTheCleanUp) {
  // pid 2^22 + 1 is above the kernel's largest: judged by the id, each would be stale.
  for (const bool inChild : {false, true}) {
    SCOPED_TRACE(inChild ? "locked by a child process" : "locked through another open file description");
    test::TempDir dir;
    const QString name = dir.Write(QStringLiteral("Unit1.pas"), "unit Old;");
    const QString locked = QStringLiteral("Unit1.pas.kyx-save-4194305-1.tmp");
    const QString stale = QStringLiteral("Unit1.pas.kyx-save-4194305-2.tmp");
    const QString staleShort = QStringLiteral(".kyx-save-4194305-3.tmp");
    for (const QString& leftover : {locked, stale, staleShort}) dir.Write(leftover, "unit Half;");
    const TLockHolder holder(dir.File(locked), inChild);
    ASSERT_TRUE(holder.Locked());
    ReplaceFileBytes(name, "unit New;");
    EXPECT_EQ(dir.Read(QStringLiteral("Unit1.pas")), QByteArray("unit New;"));
    EXPECT_EQ(Leftovers(dir.Path(), {QStringLiteral("Unit1.pas")}), QStringList{locked});
    EXPECT_EQ(dir.Read(locked), QByteArray("unit Half;"));
  }
}

TEST(FileReplacementKeepsTest, AWriterHoldsItsTemporaryFileLockedUntilItIsRenamed) {
  test::TempDir dir;
  const QString name = dir.Write(QStringLiteral("Unit1.pas"), "unit Old;");
  TFileReplacement save(name);
  ASSERT_TRUE(save.Open());
  const QStringList temps = Leftovers(dir.Path(), {QStringLiteral("Unit1.pas")});
  ASSERT_EQ(temps.size(), 1);
  const int fd = ::open(Encoded(dir.File(temps[0])).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_SH | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  // Another save of the same file meanwhile leaves it alone.
  ReplaceFileBytes(name, "unit Other;");
  EXPECT_TRUE(QFileInfo::exists(dir.File(temps[0])));
  ::close(fd);
  ASSERT_TRUE(save.WriteAll("unit New;"));
  ASSERT_TRUE(save.Commit()) << save.Reason().toStdString();
  EXPECT_EQ(dir.Read(QStringLiteral("Unit1.pas")), QByteArray("unit New;"));
}

TEST(FileReplacementKeepsTest, ANameNearTheSystemsLimitIsSavedWithAShortTemporaryName) {
  test::TempDir dir;
  const long limit = ::pathconf(Encoded(dir.Path()).constData(), _PC_NAME_MAX);
  const QString leaf = QString(limit > 0 ? limit - 4 : 251, u'u') + QStringLiteral(".pas");
  const QString name = dir.Write(leaf, "unit Old;");
  TFileReplacement save(name);
  ASSERT_TRUE(save.Open()) << save.Reason().toStdString();
  const QStringList temps = Leftovers(dir.Path(), {leaf});
  ASSERT_EQ(temps.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.kyx-save-%1-[0-9]+\\.tmp$").arg(QCoreApplication::applicationPid()))
                  .match(temps[0])
                  .hasMatch())
      << temps[0].toStdString();
  ASSERT_TRUE(save.WriteAll("unit New;"));
  ASSERT_TRUE(save.Commit()) << save.Reason().toStdString();
  EXPECT_EQ(dir.Read(leaf), QByteArray("unit New;"));
  EXPECT_EQ(Leftovers(dir.Path(), {leaf}), QStringList());
}

// A few KiB free: the first write writes part of the text, the next one fails. The reason is
// the system's, not a made-up input/output error.
TEST(FileReplacementKeepsTest, APartialWriteOnANearlyFullDiskTellsTheSystemsReason) {
  test::TFullDisk disk;
  SCOPED_TRACE(disk.Kind().toStdString());
  const QByteArray old("unit Old;\r\n");
  const QString name = disk.Write(QStringLiteral("Unit1.pas"), old);
  disk.Fill();
  if (disk.Mounted()) {
    QFile filler(disk.File(QStringLiteral("filler")));
    ASSERT_TRUE(filler.resize(filler.size() - 8192));
  } else {
    SetReplacementWriteCapacity(8192);
  }
  const QByteArray text = QByteArray("unit New;\r\n") + QByteArray(40000, 'x');
  TFileReplacement save(name);
  ASSERT_TRUE(save.Open()) << save.Reason().toStdString();
  EXPECT_EQ(save.write(text), -1);
  EXPECT_EQ(save.Reason(), QStringLiteral("No space left on device"));
  EXPECT_FALSE(save.Commit());
  EXPECT_EQ(save.FailureMessage(), QStringLiteral("Cannot save %1: No space left on device").arg(name));
  EXPECT_EQ(disk.Read(QStringLiteral("Unit1.pas")), old);
  EXPECT_EQ(Leftovers(disk.Path(), {QStringLiteral("Unit1.pas"), QStringLiteral("filler")}), QStringList());
}

}  // namespace
}  // namespace kyx

namespace kyx {
namespace {

// A file written in place (it has a second name) on a disk with room for the new text and
// the backup, but not for the file to grow to the new text: the old text goes back and the
// backup goes again.
TEST(FileReplacementKeepsTest, AFailedWriteInPlacePutsTheOldTextBack) {
  test::TFullDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs a small file system of its own, which only the super-user can mount";
  const QByteArray old = QByteArray("unit Old;\r\n") + QByteArray(3000, 'o');
  const QString name = disk.Write(QStringLiteral("Unit1.pas"), old);
  const QString second = disk.File(QStringLiteral("Unit1.link"));
  ASSERT_EQ(::link(Encoded(name).constData(), Encoded(second).constData()), 0);
  // 12 pages free: 8 for the new text beside the file, 1 for the backup, but not 7 more.
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(Encoded(disk.Path()).constData(), &fs), 0);
  const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
  ASSERT_GT(free, 12 * 4096);
  disk.Write(QStringLiteral("filler"), QByteArray(free - 12 * 4096, 'f'));
  const TFileState before = TFileState::Of(name);
  const QByteArray text = QByteArray("unit New;\r\n") + QByteArray(30000, 'n');
  TFileReplacement save(second);
  ASSERT_TRUE(save.Open()) << save.Reason().toStdString();
  ASSERT_TRUE(save.WritesInPlace());
  ASSERT_TRUE(save.WriteAll(text)) << save.Reason().toStdString();
  EXPECT_FALSE(save.Commit());
  EXPECT_EQ(save.FailureMessage(), QStringLiteral("Cannot save %1: No space left on device").arg(second));
  EXPECT_EQ(disk.Read(QStringLiteral("Unit1.pas")), old);
  EXPECT_EQ(disk.Read(QStringLiteral("Unit1.link")), old);
  ExpectSameFile(before, TFileState::Of(name), true);
  EXPECT_EQ(Leftovers(disk.Path(), {QStringLiteral("Unit1.pas"), QStringLiteral("Unit1.link"), QStringLiteral("filler")}),
            QStringList());
}

}  // namespace
}  // namespace kyx
