#include "Platform/Rtl/RegularFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kyx {

namespace {

bool IsResourceName(const QString& FileName) { return FileName.startsWith(u':'); }

#ifdef Q_OS_UNIX
// The kind of the file that FileName names after links: False when nothing is there (or it
// cannot be looked at), with the system's reason in Error.
bool StatFile(const QString& FileName, struct stat& St, QString& Error) {
  if (::stat(QFile::encodeName(FileName).constData(), &St) == 0) return true;
  Error = SystemErrorText(errno);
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

QString SystemErrorText(int Code) {
#ifdef Q_OS_UNIX
  return QString::fromLocal8Bit(std::strerror(Code));
#else
  return QString::fromStdString(std::generic_category().message(Code));
#endif
}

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
    Error = SystemErrorText(ENOENT);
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
    Error = SystemErrorText(errno);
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

}  // namespace kyx
