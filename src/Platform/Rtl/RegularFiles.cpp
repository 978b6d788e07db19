#include "Platform/Rtl/RegularFiles.h"

#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <filesystem>
#include <system_error>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kyx {

namespace {

bool IsResourceName(const QString& FileName) { return FileName.startsWith(u':'); }

#ifdef Q_OS_UNIX
QString SystemError(int Code) { return QString::fromLocal8Bit(std::strerror(Code)); }

// The kind of the file that FileName names after links: False when nothing is there (or it
// cannot be looked at), with the system's reason in Error.
bool StatFile(const QString& FileName, struct stat& St, QString& Error) {
  if (::stat(QFile::encodeName(FileName).constData(), &St) == 0) return true;
  Error = SystemError(errno);
  return false;
}

QString ReasonOfKind(const struct stat& St) {
  return S_ISDIR(St.st_mode) ? QStringLiteral("It is a folder.") : QStringLiteral("Not a regular file");
}

// Whether FileName, or a link on the way to its file, is an open descriptor of a process
// (/proc/<pid>/fd/N): /dev/stdout and /dev/fd/N stand for the streams of the process. Even
// when such a stream is a regular file, renaming a new file over it would throw away what the
// stream's file held before.
bool IsProcessStream(const QString& FileName) {
  static const QRegularExpression descriptorFolder(QStringLiteral("^/proc/[0-9]+(/task/[0-9]+)?/fd$"));
  QFileInfo info(FileName);
  for (int depth = 0; depth < 64; ++depth) {
    if (descriptorFolder.match(QFileInfo(info.absolutePath()).canonicalFilePath()).hasMatch()) return true;
    if (!info.isSymLink()) return false;
    info.setFile(info.symLinkTarget());
  }
  return false;
}
#endif

}  // namespace

QString NotRegularFileReason(const QString& FileName) {
  return QFileInfo(FileName).isDir() ? QStringLiteral("It is a folder.") : QStringLiteral("Not a regular file");
}

bool IsRegularFile(const QString& FileName) {
  if (FileName.isEmpty()) return false;
#ifdef Q_OS_UNIX
  if (!IsResourceName(FileName)) {
    struct stat st {};
    QString error;
    return StatFile(FileName, st, error) && S_ISREG(st.st_mode);
  }
#endif
  return QFileInfo(FileName).isFile();
}

int OpenRegularFileDescriptor(const QString& FileName, QString& Error) {
#ifdef Q_OS_UNIX
  if (FileName.isEmpty()) {
    Error = SystemError(ENOENT);
    return -1;
  }
  // Looked at before opening, since opening some devices already does something; then
  // checked again on the descriptor, opened without waiting, for a name switched meanwhile.
  struct stat st {};
  if (!StatFile(FileName, st, Error)) return -1;
  if (!S_ISREG(st.st_mode)) {
    Error = ReasonOfKind(st);
    return -1;
  }
  const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Error = SystemError(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Error = ReasonOfKind(st);
    ::close(fd);
    return -1;
  }
  return fd;
#else
  Q_UNUSED(FileName);
  Error = QStringLiteral("Not supported on this platform");
  return -1;
#endif
}

bool OpenRegularFile(QFile& File, const QString& FileName, QString& Error, QIODevice::OpenMode Extra) {
#ifdef Q_OS_UNIX
  if (!IsResourceName(FileName)) {
    const int fd = OpenRegularFileDescriptor(FileName, Error);
    if (fd < 0) return false;
    File.setFileName(FileName);
    if (!File.open(fd, QIODevice::ReadOnly | Extra, QFileDevice::AutoCloseHandle)) {
      Error = File.errorString();
      ::close(fd);
      return false;
    }
    return true;
  }
#endif
  File.setFileName(FileName);
  const QFileInfo info(FileName);
  if (info.exists() && !info.isFile()) {
    Error = NotRegularFileReason(FileName);
    return false;
  }
  if (File.open(QIODevice::ReadOnly | Extra)) return true;
  Error = File.errorString();
  return false;
}

bool CheckReplacementTarget(const QString& FileName, QString& Error) {
#ifdef Q_OS_UNIX
  struct stat st {};
  QString missing;
  if (!FileName.isEmpty() && StatFile(FileName, st, missing) && !S_ISREG(st.st_mode)) {
    Error = ReasonOfKind(st);
    return false;
  }
  if (!FileName.isEmpty() && IsProcessStream(FileName)) {
    Error = QStringLiteral("Not a regular file: it stands for a stream of the process");
    return false;
  }
#else
  const QFileInfo info(FileName);
  if (info.exists() && !info.isFile()) {
    Error = NotRegularFileReason(FileName);
    return false;
  }
#endif
  return true;
}

namespace {

std::atomic<qint64> WriteCapacity{[] {
  bool ok = false;
  const qint64 capacity = qEnvironmentVariable("KYX_TEST_WRITE_CAPACITY").toLongLong(&ok);
  return ok ? capacity : qint64(-1);
}()};

std::atomic<int> TempCounter{0};

const QString TempInfix = QStringLiteral(".kyx-save-");
const QString TempSuffix = QStringLiteral(".tmp");

QString ErrorText(int Code) {
#ifdef Q_OS_UNIX
  return SystemError(Code);
#else
  return QString::fromStdString(std::generic_category().message(Code));
#endif
}

// The file that replacing Name replaces: its links followed, as far as they lead.
QString FinalTarget(const QString& Name) {
  QFileInfo info(Name);
  for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  return info.isSymLink() ? Name : info.filePath();
}

// Whether the process of that id runs (or may run: when it cannot be told, it is kept).
bool ProcessRuns(qint64 Pid) {
#ifdef Q_OS_UNIX
  if (Pid <= 0) return false;
  return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH;
#else
  Q_UNUSED(Pid);
  return true;
#endif
}

// Removes the temporary files of earlier replacements of FinalName whose process is gone.
void RemoveStaleTemporaries(const QString& FinalName) {
  const QFileInfo target(FinalName);
  const QDir dir = target.absoluteDir();
  const QString prefix = target.fileName() + TempInfix;
  const QStringList found = dir.entryList({QStringLiteral("*") + TempSuffix}, QDir::Files | QDir::Hidden | QDir::System);
  const qint64 own = QCoreApplication::applicationPid();
  for (const QString& name : found) {
    if (!name.startsWith(prefix)) continue;
    const QString rest = name.mid(prefix.size(), name.size() - prefix.size() - TempSuffix.size());
    const QStringList parts = rest.split(u'-');
    bool ok = false;
    const qint64 pid = parts.size() == 2 ? parts[0].toLongLong(&ok) : 0;
    if (!ok || pid == own || ProcessRuns(pid)) continue;
    QFile::remove(dir.filePath(name));
  }
}

}  // namespace

void SetReplacementWriteCapacity(qint64 Capacity) { WriteCapacity = Capacity; }

QString CannotSaveMessage(const QString& FileName, const QString& Reason) {
  return QStringLiteral("Cannot save %1: %2").arg(FileName, Reason);
}

TFileReplacement::TFileReplacement(const QString& TargetName) : FTarget(TargetName) {}

TFileReplacement::~TFileReplacement() { Cancel(); }

bool TFileReplacement::Failed(const QString& Reason) {
  if (FReason.isEmpty()) FReason = Reason.isEmpty() ? QStringLiteral("The file could not be written") : Reason;
  return false;
}

bool TFileReplacement::Open(QIODevice::OpenMode Extra) {
  FReason.clear();
  FRefused = false;
  FWritten = 0;
  FWriteFailed = false;
  FCommitted = false;
  if (FTarget.isEmpty()) return Failed(ErrorText(ENOENT));
  QString why;
  if (!CheckReplacementTarget(FTarget, why)) {
    FRefused = true;
    return Failed(why);
  }
  FFinalName = FinalTarget(FTarget);
  // A read-only file stays as the user made it (the system says why it cannot be written:
  // its permissions, a file system mounted read-only).
#ifdef Q_OS_UNIX
  if (::access(QFile::encodeName(FFinalName).constData(), W_OK) != 0 && errno != ENOENT) return Failed(ErrorText(errno));
#else
  const QFileInfo final(FFinalName);
  if (final.exists() && !final.isWritable()) return Failed(ErrorText(EACCES));
#endif
  RemoveStaleTemporaries(FFinalName);
#ifdef Q_OS_UNIX
  struct stat st {};
  mode_t mode = 0666;  // the umask applies to a new file
  if (::stat(QFile::encodeName(FFinalName).constData(), &st) == 0) mode = st.st_mode & 07777;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    FTempName = FFinalName + TempInfix + QString::number(QCoreApplication::applicationPid()) + u'-' +
                QString::number(++TempCounter) + TempSuffix;
    fd = ::open(QFile::encodeName(FTempName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int code = errno;
    FTempName.clear();
    return Failed(ErrorText(code));
  }
  // The umask does not narrow the permissions of a file that is replaced.
  if (st.st_mode != 0) (void)::fchmod(fd, mode);
  if (!QFile::open(fd, QIODevice::WriteOnly | Extra, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    ::unlink(QFile::encodeName(FTempName).constData());
    FTempName.clear();
    return Failed(errorString());
  }
#else
  FTempName = FFinalName + TempInfix + QString::number(QCoreApplication::applicationPid()) + u'-' +
              QString::number(++TempCounter) + TempSuffix;
  setFileName(FTempName);
  if (!QFile::open(QIODevice::WriteOnly | QIODevice::NewOnly | Extra)) {
    FTempName.clear();
    return Failed(errorString());
  }
#endif
  return true;
}

qint64 TFileReplacement::writeData(const char* Data, qint64 Len) {
  if (FWriteFailed) return -1;
  const qint64 capacity = WriteCapacity;
  if (capacity >= 0 && FWritten + Len > capacity) {
    FWriteFailed = true;
    Failed(ErrorText(ENOSPC));
    setErrorString(FReason);
    return -1;
  }
  const qint64 written = QFile::writeData(Data, Len);
  if (written != Len) {
    FWriteFailed = true;
    Failed(error() != QFileDevice::NoError ? errorString() : ErrorText(EIO));
    return -1;
  }
  FWritten += written;
  return written;
}

bool TFileReplacement::WriteAll(const QByteArray& Bytes) {
  if (!isOpen()) return Failed(QStringLiteral("The file is not open"));
  if (write(Bytes) != Bytes.size()) return Failed(errorString());
  return !FWriteFailed;
}

bool TFileReplacement::Commit() {
  if (!isOpen() || FTempName.isEmpty()) {
    Cancel();
    return Failed(QStringLiteral("The file is not open"));
  }
  // The buffered rest goes out here: its failure (a full disk) is the one most often met.
  bool ok = !FWriteFailed;
  if (ok && !flush()) ok = Failed(errorString());
  if (ok && error() != QFileDevice::NoError) ok = Failed(errorString());
#ifdef Q_OS_UNIX
  if (ok && ::fsync(handle()) != 0 && errno != EINVAL && errno != EROFS) ok = Failed(ErrorText(errno));
#endif
  QFile::close();
  if (ok && error() != QFileDevice::NoError) ok = Failed(errorString());
  if (!ok) {
    Cancel();
    return false;
  }
  std::error_code code;
  std::filesystem::rename(QFile::encodeName(FTempName).toStdString(), QFile::encodeName(FFinalName).toStdString(), code);
  if (code) {
    const QString why = QString::fromLocal8Bit(code.message().c_str());
    Cancel();
    return Failed(why);
  }
  FTempName.clear();
  FCommitted = true;
#ifdef Q_OS_UNIX
  // The rename itself reaches the disk with the folder.
  const int dirFd = ::open(QFile::encodeName(QFileInfo(FFinalName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
#endif
  return true;
}

void TFileReplacement::Cancel() {
  if (isOpen()) QFile::close();
  if (!FTempName.isEmpty()) {
    QFile::remove(FTempName);
    FTempName.clear();
  }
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
