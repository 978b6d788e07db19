// Names that stand for no regular file (FIFOs, device nodes, sockets), made in a test's folder,
// and what a process does with them: for the tests of the code that must refuse them.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace kyx::test {

enum class TFileKind { Missing, Regular, Folder, Fifo, CharDevice, Socket, Link, Other };

// The kind of what Path names, links not followed.
TFileKind KindOf(const QString& Path);

// Makes a FIFO at Path; false when it cannot.
bool MakeFifo(const QString& Path);
// Makes a character device node at Path that works like /dev/null; false when this process
// may not (a container without the right to make device nodes).
bool MakeNullDevice(const QString& Path);
// Binds a Unix socket at Path and closes it again (the name stays); false when it cannot.
bool MakeSocket(const QString& Path);

// The names in Folder, sorted ("." and ".." left out).
QStringList FolderEntries(const QString& Folder);

// Whether a reader holds the FIFO at Path open or waits in opening it. Such a reader is let
// go: it reads the end of the file.
bool ReleaseFifoReader(const QString& Path);

// The targets of the open descriptors of process Pid.
QStringList OpenFilesOf(qint64 Pid);

// Whether the main thread of process Pid sleeps waiting for events (poll, select, epoll), as a
// window program does when it has nothing to do.
bool IdlesInEventLoop(qint64 Pid);

// Watches FIFOs while it lives: a thread lets go every reader that opens one of them and
// notes it, so that a reader that should have refused a FIFO fails its test instead of hanging
// it.
class TFifoWatch {
public:
  explicit TFifoWatch(QStringList Paths);
  ~TFifoWatch();
  TFifoWatch(const TFifoWatch&) = delete;
  TFifoWatch& operator=(const TFifoWatch&) = delete;

  // Whether any reader opened one of the FIFOs.
  bool ReaderSeen() const { return FReaderSeen; }

private:
  QStringList FPaths;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FReaderSeen{false};
  std::thread FThread;
};

}  // namespace kyx::test
