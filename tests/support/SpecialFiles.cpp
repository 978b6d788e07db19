/*
 * Makes FIFOs, device nodes and sockets with direct system calls, and finds out through lstat and
 * /proc what a name stands for and what a process is doing. TFifoWatch runs ReleaseFifoReader in a
 * loop on its own thread; two atomic flags link that thread with the test, one to stop it and one
 * to report a reader.
 */
#include "support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace kyx::test {

namespace {

QByteArray Encoded(const QString& Path) { return QFile::encodeName(Path); }

}  // namespace

TFileKind KindOf(const QString& Path) {
  struct stat st {};
  // lstat, not stat, so that a link counts as Link even when its target is gone; a failure of
  // another kind than an absent name gives Missing too.
  if (::lstat(Encoded(Path).constData(), &st) != 0) return TFileKind::Missing;
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Folder;
  if (S_ISFIFO(st.st_mode)) return TFileKind::Fifo;
  if (S_ISCHR(st.st_mode)) return TFileKind::CharDevice;
  if (S_ISSOCK(st.st_mode)) return TFileKind::Socket;
  if (S_ISLNK(st.st_mode)) return TFileKind::Link;
  return TFileKind::Other;
}

bool MakeFifo(const QString& Path) { return ::mkfifo(Encoded(Path).constData(), 0644) == 0; }

bool MakeNullDevice(const QString& Path) {
  if (::mknod(Encoded(Path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) return false;
  // A node that cannot be opened (a device cgroup) is of no use to a test.
  const int fd = ::open(Encoded(Path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(Encoded(Path).constData());
    return false;
  }
  ::close(fd);
  return true;
}

bool MakeSocket(const QString& Path) {
  const QByteArray name = Encoded(Path);
  sockaddr_un address{};
  // The name must leave room for a closing zero, which the zeroed address supplies: of Linux's 108
  // bytes, a name may use 107.
  if (size_t(name.size()) >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

QStringList FolderEntries(const QString& Folder) {
  return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool ReleaseFifoReader(const QString& Path) {
  // Opening for writing without waiting succeeds only while a reader has the FIFO open.
  const int fd = ::open(Encoded(Path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

QStringList OpenFilesOf(qint64 Pid) {
  QStringList files;
  const QString folder = QStringLiteral("/proc/%1/fd").arg(Pid);
  // QDir::System is needed to list descriptors whose link leads to no path, such as sockets and
  // pipes.
  for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    files << QFileInfo(folder + u'/' + entry).symLinkTarget();
  return files;
}

bool IdlesInEventLoop(qint64 Pid) {
  QFile wchan(QStringLiteral("/proc/%1/wchan").arg(Pid));
  if (!wchan.open(QIODevice::ReadOnly)) return false;
  const QByteArray where = wchan.readAll();
  // wchan names the kernel function the thread sleeps in, for example ep_poll; a running thread
  // matches neither word.
  return where.contains("poll") || where.contains("select");
}

TFifoWatch::TFifoWatch(QStringList Paths) : FPaths(std::move(Paths)) {
  // Started in the body, when the flags it reads are already initialised.
  FThread = std::thread([this] {
    while (!FStop) {
      for (const QString& path : FPaths)
        if (ReleaseFifoReader(path)) FReaderSeen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

TFifoWatch::~TFifoWatch() {
  // The flag must be set before the join, which would otherwise wait forever for the loop to end.
  FStop = true;
  FThread.join();
}

}  // namespace kyx::test
