#include "Platform/Rtl/FileReplacement.h"

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#ifndef Q_OS_UNIX
#include <filesystem>
#endif

namespace kyx {

namespace {

#ifdef KYX_TEST_SEAMS
std::atomic<qint64> WriteCapacity{[] {
  bool ok = false;
  const qint64 capacity = qEnvironmentVariable("KYX_TEST_WRITE_CAPACITY").toLongLong(&ok);
  return ok ? capacity : qint64(-1);
}()};
#endif

std::atomic<int> TempCounter{0};

const QString TempInfix = QStringLiteral(".kyx-save-");
const QString TempSuffix = QStringLiteral(".tmp");
const QString BackupInfix = QStringLiteral(".kyx-backup-");

// The file that writing Name writes: its links followed, as far as they lead.
QString FinalTarget(const QString& Name) {
  QFileInfo info(Name);
  for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  return info.isSymLink() ? Name : info.filePath();
}

// "<name><infix><process>-<n><suffix>" in Folder, or without the name where the whole would be
// longer than the folder allows a name to be.
QString NumberedName(const QString& Folder, const QString& FileName, const QString& Infix, const QString& Suffix) {
  const QString tail = Infix + QString::number(QCoreApplication::applicationPid()) + u'-' +
                       QString::number(++TempCounter) + Suffix;
  qsizetype limit = 255;
#ifdef Q_OS_UNIX
  const long max = ::pathconf(QFile::encodeName(Folder).constData(), _PC_NAME_MAX);
  if (max > 0) limit = max;
#endif
  const QString full = FileName + tail;
  return QDir(Folder).filePath(QFile::encodeName(full).size() <= limit ? full : tail);
}

#ifdef Q_OS_UNIX

int OpenRetrying(const QByteArray& Name, int Flags, mode_t Mode = 0) {
  int fd;
  do fd = ::open(Name.constData(), Flags, Mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int SyncRetrying(int Fd) {
  int result;
  do result = ::fsync(Fd);
  while (result != 0 && errno == EINTR);
  return result;
}

// fsync's failures that only say the file system has nothing to sync.
bool SyncUnsupported(int Code) { return Code == EINVAL || Code == EROFS; }

// Writes all Len bytes at the descriptor's position (or at Offset, when not negative), going on
// after partial writes and interruptions. False with the failing call's errno in Code.
bool WriteFully(int Fd, const char* Data, qint64 Len, int& Code, qint64 Offset = -1) {
  while (Len > 0) {
    const ssize_t n = Offset < 0 ? ::write(Fd, Data, static_cast<size_t>(Len))
                                 : ::pwrite(Fd, Data, static_cast<size_t>(Len), static_cast<off_t>(Offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      Code = errno;
      return false;
    }
    if (n == 0) {
      Code = EIO;
      return false;
    }
    Data += n;
    Len -= n;
    if (Offset >= 0) Offset += n;
  }
  return true;
}

// Copies the whole of From into To, both from their starts; To is cut to the length copied.
// False with the failing call's errno in Code.
bool CopyContents(int From, int To, int& Code) {
  std::vector<char> buffer(1 << 20);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(From, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Code = errno;
      return false;
    }
    if (n == 0) break;
    if (!WriteFully(To, buffer.data(), n, Code, offset)) return false;
    offset += n;
  }
  while (::ftruncate(To, offset) != 0) {
    if (errno == EINTR) continue;
    Code = errno;
    return false;
  }
  if (SyncRetrying(To) != 0 && !SyncUnsupported(errno)) {
    Code = errno;
    return false;
  }
  return true;
}

// Syncs the folder of Name, so that a name made or changed in it reaches the disk. 0, or the
// errno of the failing call; a folder that cannot be opened for it is left to the system.
int SyncFolderOf(const QString& Name) {
  const int fd = OpenRetrying(QFile::encodeName(QFileInfo(Name).absolutePath()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int code = SyncRetrying(fd) == 0 || SyncUnsupported(errno) ? 0 : errno;
  ::close(fd);
  return code;
}

// Whether the process of that id runs (or may run: when it cannot be told, it is kept).
bool ProcessRuns(qint64 Pid) {
  if (Pid <= 0) return false;
  return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH;
}

// Removes the temporary file Path unless a writer holds its lock. Where the file system has no
// such locks, the process id in its name decides, as far as this machine can tell.
void RemoveIfStale(const QString& Path, qint64 Pid) {
  const QByteArray name = QFile::encodeName(Path);
  const int fd = OpenRetrying(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;  // not ours to judge
  bool stale = false;
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    // Still the same file under that name (a writer may have replaced it meanwhile).
    struct stat opened {}, named {};
    stale = ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino;
  } else if (errno != EWOULDBLOCK) {
    stale = Pid != QCoreApplication::applicationPid() && !ProcessRuns(Pid);
  }
  if (stale) ::unlink(name.constData());
  ::close(fd);  // releases the lock after the name is gone
}

// The process id in the name of a temporary file of the shared writer ("<process>-<n>" between
// the infix and the suffix), or 0 when the name is none.
qint64 TemporaryFileProcess(const QString& Rest) {
  const QStringList parts = Rest.split(u'-');
  if (parts.size() != 2) return 0;
  bool ok = false, counted = false;
  const qint64 pid = parts[0].toLongLong(&ok);
  parts[1].toLongLong(&counted);
  return ok && counted ? pid : 0;
}

#endif

// Removes the temporary files of earlier replacements of FinalName (and those of the short
// form, which may belong to any long name of the folder) that no writer holds.
void RemoveStaleTemporaries(const QString& FinalName) {
#ifdef Q_OS_UNIX
  const QFileInfo target(FinalName);
  const QDir dir = target.absoluteDir();
  const QString prefix = target.fileName() + TempInfix;
  const QStringList found = dir.entryList({QStringLiteral("*") + TempSuffix}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found) {
    const qsizetype start = name.startsWith(prefix) ? prefix.size() : name.startsWith(TempInfix) ? TempInfix.size() : -1;
    if (start < 0) continue;
    const qint64 pid = TemporaryFileProcess(name.mid(start, name.size() - start - TempSuffix.size()));
    if (pid > 0) RemoveIfStale(dir.filePath(name), pid);
  }
#else
  Q_UNUSED(FinalName);
#endif
}

}  // namespace

#ifdef KYX_TEST_SEAMS
void SetReplacementWriteCapacity(qint64 Capacity) { WriteCapacity = Capacity; }
#endif

QString CannotSaveMessage(const QString& FileName, const QString& Reason) {
  return QStringLiteral("Cannot save %1: %2").arg(FileName, Reason);
}

TFileReplacement::TFileReplacement(const QString& TargetName) : FTarget(TargetName) {}

TFileReplacement::~TFileReplacement() { Cancel(); }

bool TFileReplacement::Failed(const QString& Reason) {
  if (FReason.isEmpty()) FReason = Reason.isEmpty() ? QStringLiteral("The file could not be written") : Reason;
  return false;
}

void TFileReplacement::CloseDescriptors() {
#ifdef Q_OS_UNIX
  for (int* fd : {&FLockFd, &FTargetFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
#endif
}

bool TFileReplacement::Open(QIODevice::OpenMode Extra) {
  Cancel();
  FReason.clear();
  FRefused = false;
  FWritten = 0;
  FWriteFailed = false;
  FCommitted = false;
  FInPlace = false;
  FTargetExists = false;
  if (FTarget.isEmpty()) return Failed(SystemErrorText(ENOENT));
  QString why;
  if (!CheckReplacementTarget(FTarget, why)) {
    FRefused = true;
    return Failed(why);
  }
  FFinalName = FinalTarget(FTarget);
  if (OpenStaging(Extra)) return true;
  Cancel();
  return false;
}

#ifdef Q_OS_UNIX

bool TFileReplacement::OpenStaging(QIODevice::OpenMode Extra) {
  const QByteArray final = QFile::encodeName(FFinalName);
  // A read-only file stays as the user made it (the system says why it cannot be written:
  // its permissions, a file system mounted read-only).
  if (::access(final.constData(), W_OK) != 0 && errno != ENOENT) return Failed(SystemErrorText(errno));
  struct stat st {};
  if (::stat(final.constData(), &st) == 0)
    FTargetExists = true;
  else if (errno != ENOENT)
    return Failed(SystemErrorText(errno));
  RemoveStaleTemporaries(FFinalName);
  // More than one name for the file: renaming would give only this one the new text.
  FInPlace = FTargetExists && st.st_nlink > 1;

  const QFileInfo info(FFinalName);
  int fd = -1;
  int code = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    FTempName = NumberedName(info.absolutePath(), info.fileName(), TempInfix, TempSuffix);
    const QByteArray temp = QFile::encodeName(FTempName);
    fd = OpenRetrying(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, FTargetExists ? (st.st_mode & 0777) : 0666);
    if (fd < 0) {
      code = errno;
      if (code != EEXIST) break;
      continue;
    }
    // Locked while it is written, so that no clean-up takes it away. One that another holds
    // already (a clean-up that came in between) or that is no longer under its name is left.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      fd = -1;
      continue;
    }
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::stat(temp.constData(), &named) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    FTempName.clear();
    // A folder that this user may not write: the file itself may still be written.
    if (!FTargetExists || (code != EACCES && code != EPERM && code != EROFS)) return Failed(SystemErrorText(code ? code : EEXIST));
    FInPlace = true;
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    fd = OpenRetrying(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      QByteArray pattern = folder + "/kyx-save-XXXXXX";
      fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd < 0) return Failed(SystemErrorText(errno));
      ::unlink(pattern.constData());
    }
  } else {
    FLockFd = ::dup(fd);  // shares the lock of fd, and keeps it after the file is closed
    if (FLockFd < 0) {
      code = errno;
      ::close(fd);
      return Failed(SystemErrorText(code));
    }
    if (FTargetExists && !FInPlace && !KeepsWhatTheTargetWas(fd)) FInPlace = true;
  }
  // Every write goes straight to the file (writeData): no buffer of its own to flush later.
  if (!QFile::open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered | Extra, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Failed(errorString());
  }
  if (FInPlace) {
    // Checked now, before anything is written: the file opens for reading (its backup) and
    // for writing, and it is still the file that was looked at.
    FTargetFd = OpenRetrying(final, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (FTargetFd < 0) return Failed(SystemErrorText(errno));
    struct stat opened {};
    if (::fstat(FTargetFd, &opened) != 0 || !S_ISREG(opened.st_mode)) return Failed(QStringLiteral("Not a regular file"));
    if (opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
      return Failed(QStringLiteral("The file was replaced by another one meanwhile"));
  }
  return true;
}

// Gives the new file Fd the owner, group, mode and extended attributes of the target; false
// where the system refuses any of them (Fd then only holds the text for writing in place).
bool TFileReplacement::KeepsWhatTheTargetWas(int Fd) {
  const QByteArray final = QFile::encodeName(FFinalName);
  struct stat target {}, own {};
  if (::stat(final.constData(), &target) != 0 || ::fstat(Fd, &own) != 0) return false;
  if (target.st_uid != own.st_uid || target.st_gid != own.st_gid) {
    const uid_t uid = target.st_uid != own.st_uid ? target.st_uid : static_cast<uid_t>(-1);
    const gid_t gid = target.st_gid != own.st_gid ? target.st_gid : static_cast<gid_t>(-1);
    if (::fchown(Fd, uid, gid) != 0) return false;
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(Fd, target.st_mode & 07777) != 0) return false;
#ifdef Q_OS_LINUX
  // Every attribute of the target, ACLs (system.posix_acl_*) included, and none besides
  // (a folder's default ACL or label may have given the new file some of its own).
  auto names = [](ssize_t (*List)(const void*, char*, size_t), const void* Of, QList<QByteArray>& Out) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const ssize_t size = List(Of, nullptr, 0);
      if (size < 0) return errno == ENOTSUP;
      QByteArray buffer(size, '\0');
      const ssize_t got = List(Of, buffer.data(), buffer.size());
      if (got < 0 && errno == ERANGE) continue;
      if (got < 0) return errno == ENOTSUP;
      Out = buffer.left(got).split('\0');
      Out.removeAll(QByteArray());
      return true;
    }
    return false;
  };
  auto value = [](ssize_t (*Get)(const void*, const char*, void*, size_t), const void* Of, const QByteArray& Name,
                  QByteArray& Out) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const ssize_t size = Get(Of, Name.constData(), nullptr, 0);
      if (size < 0) return false;
      Out = QByteArray(size, '\0');
      const ssize_t got = Get(Of, Name.constData(), Out.data(), Out.size());
      if (got < 0 && errno == ERANGE) continue;
      if (got < 0) return false;
      Out.truncate(got);
      return true;
    }
    return false;
  };
  auto listPath = [](const void* Of, char* Buffer, size_t Size) { return ::listxattr(static_cast<const char*>(Of), Buffer, Size); };
  auto listFd = [](const void* Of, char* Buffer, size_t Size) { return ::flistxattr(*static_cast<const int*>(Of), Buffer, Size); };
  auto getPath = [](const void* Of, const char* Name, void* Buffer, size_t Size) {
    return ::getxattr(static_cast<const char*>(Of), Name, Buffer, Size);
  };
  auto getFd = [](const void* Of, const char* Name, void* Buffer, size_t Size) {
    return ::fgetxattr(*static_cast<const int*>(Of), Name, Buffer, Size);
  };
  QList<QByteArray> wanted, present;
  if (!names(listPath, final.constData(), wanted) || !names(listFd, &Fd, present)) return false;
  for (const QByteArray& name : present)
    if (!wanted.contains(name) && ::fremovexattr(Fd, name.constData()) != 0) return false;
  for (const QByteArray& name : wanted) {
    QByteArray bytes, current;
    if (!value(getPath, final.constData(), name, bytes)) return false;
    if (present.contains(name) && value(getFd, &Fd, name, current) && current == bytes) continue;
    if (::fsetxattr(Fd, name.constData(), bytes.constData(), bytes.size(), 0) != 0) return false;
  }
#endif
  // What the system made of it (a set-group-id bit it dropped, say).
  if (::fstat(Fd, &own) != 0) return false;
  return own.st_uid == target.st_uid && own.st_gid == target.st_gid && (own.st_mode & 07777) == (target.st_mode & 07777);
}

#else

bool TFileReplacement::OpenStaging(QIODevice::OpenMode Extra) {
  const QFileInfo final(FFinalName);
  if (final.exists() && !final.isWritable()) return Failed(SystemErrorText(EACCES));
  FTargetExists = final.exists();
  RemoveStaleTemporaries(FFinalName);
  FTempName = NumberedName(final.absolutePath(), final.fileName(), TempInfix, TempSuffix);
  setFileName(FTempName);
  if (!QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly | Extra)) {
    FTempName.clear();
    return Failed(errorString());
  }
  return true;
}

bool TFileReplacement::KeepsWhatTheTargetWas(int) { return true; }

#endif

qint64 TFileReplacement::writeData(const char* Data, qint64 Len) {
  if (FWriteFailed) return -1;
#ifdef Q_OS_UNIX
  qint64 allowed = Len;
  int code = 0;
#ifdef KYX_TEST_SEAMS
  const qint64 capacity = WriteCapacity;
  if (capacity >= 0 && FWritten + Len > capacity) {
    allowed = std::max<qint64>(0, capacity - FWritten);
    code = ENOSPC;
  }
#endif
  int failure = 0;
  if (!WriteFully(handle(), Data, allowed, failure)) code = failure;
  else FWritten += allowed;
  if (code == 0) return Len;
  FWriteFailed = true;
  Failed(SystemErrorText(code));
  setErrorString(FReason);
  return -1;
#else
  const qint64 written = QFile::writeData(Data, Len);
  if (written != Len) {
    FWriteFailed = true;
    Failed(error() != QFileDevice::NoError ? errorString() : SystemErrorText(EIO));
    return -1;
  }
  FWritten += written;
  return written;
#endif
}

bool TFileReplacement::WriteAll(const QByteArray& Bytes) {
  if (!isOpen()) return Failed(QStringLiteral("The file is not open"));
  if (write(Bytes) != Bytes.size()) return Failed(errorString());
  return !FWriteFailed;
}

bool TFileReplacement::Commit() {
  if (!isOpen()) {
    Cancel();
    return Failed(QStringLiteral("The file is not open"));
  }
  bool ok = !FWriteFailed;
  if (ok && !flush()) ok = Failed(errorString());
  if (ok && error() != QFileDevice::NoError) ok = Failed(errorString());
#ifdef Q_OS_UNIX
  if (ok && SyncRetrying(handle()) != 0 && !SyncUnsupported(errno)) ok = Failed(SystemErrorText(errno));
#endif
  if (!ok) {
    Cancel();
    return false;
  }
  ok = FInPlace ? CommitInPlace() : CommitByRename();
  Cancel();  // what is left: the temporary file (gone once renamed), the descriptors
  return ok;
}

bool TFileReplacement::CommitByRename() {
  // The temporary file's lock stays with the second descriptor until the name is gone.
  QFile::close();
  if (error() != QFileDevice::NoError) return Failed(errorString());
#ifdef Q_OS_UNIX
  if (::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FFinalName).constData()) != 0)
    return Failed(SystemErrorText(errno));
  FTempName.clear();
  FCommitted = true;
  // The rename itself reaches the disk with the folder.
  if (const int code = SyncFolderOf(FFinalName))
    return Failed(SystemErrorText(code) + QStringLiteral(" (the new text is in the file, but may not be on the disk)"));
  return true;
#else
  std::error_code code;
  std::filesystem::rename(QFile::encodeName(FTempName).toStdString(), QFile::encodeName(FFinalName).toStdString(), code);
  if (code) return Failed(QString::fromLocal8Bit(code.message().c_str()));
  FTempName.clear();
  FCommitted = true;
  return true;
#endif
}

bool TFileReplacement::CommitInPlace() {
#ifdef Q_OS_UNIX
  const int staged = handle();
  // 1. The backup: beside the file, or in the temporary folder where the folder refuses it.
  const QFileInfo info(FFinalName);
  QString backup;
  int backupFd = -1;
  int code = 0;
  for (const QString& folder : {info.absolutePath(), QDir::tempPath()}) {
    for (int attempt = 0; attempt < 100 && backupFd < 0; ++attempt) {
      backup = NumberedName(folder, info.fileName(), BackupInfix, QString());
      backupFd = OpenRetrying(QFile::encodeName(backup), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      code = backupFd < 0 ? errno : 0;
      if (code != EEXIST) break;
    }
    if (backupFd >= 0 || (code != EACCES && code != EPERM && code != EROFS)) break;
  }
  if (backupFd < 0) return Failed(SystemErrorText(code));
  const QByteArray backupName = QFile::encodeName(backup);
  auto dropBackup = [&] {
    ::close(backupFd);
    ::unlink(backupName.constData());
  };
  if (!CopyContents(FTargetFd, backupFd, code) || (code = SyncFolderOf(backup)) != 0) {
    dropBackup();
    return Failed(SystemErrorText(code));
  }
  // 2. The new text, into the file itself.
  if (!CopyContents(staged, FTargetFd, code)) {
    const QString why = SystemErrorText(code);
    // 3. On failure the old text goes back; the backup stays where even that fails.
    int restoreCode = 0;
    if (CopyContents(backupFd, FTargetFd, restoreCode)) {
      dropBackup();
      return Failed(why);
    }
    ::close(backupFd);
    return Failed(why + QStringLiteral("; the old text is kept in %1").arg(backup));
  }
  FCommitted = true;
  dropBackup();
  return true;
#else
  return Failed(SystemErrorText(ENOTSUP));
#endif
}

void TFileReplacement::Cancel() {
  if (isOpen()) QFile::close();
  if (!FTempName.isEmpty()) {
    QFile::remove(FTempName);
    FTempName.clear();
  }
  CloseDescriptors();
}

QString TFileReplacement::FailureMessage() const {
  if (FRefused) return Format(u"Cannot create file \"%s\". %s", {FTarget, FReason});
  return CannotSaveMessage(FTarget, FReason);
}

QString FolderWriteFailure(const QString& Folder) {
  TFileReplacement probe(QDir(Folder).filePath(QStringLiteral(".kyx-write-probe")));
  if (probe.Open() && probe.WriteAll(QByteArrayLiteral("probe"))) {
    probe.flush();
    const bool ok = probe.error() == QFileDevice::NoError && probe.Reason().isEmpty();
    const QString reason = probe.Reason().isEmpty() ? probe.errorString() : probe.Reason();
    probe.Cancel();
    return ok ? QString() : reason;
  }
  return probe.Reason();
}

bool WriteFileReplacement(const QString& FileName, const QByteArray& Bytes, QString& Error) {
  TFileReplacement file(FileName);
  if (file.Open() && file.WriteAll(Bytes) && file.Commit()) return true;
  Error = file.FailureMessage();
  return false;
}

void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes) {
  QString error;
  if (!WriteFileReplacement(FileName, Bytes, error)) throw EFileStreamError(error);
}

}  // namespace kyx
