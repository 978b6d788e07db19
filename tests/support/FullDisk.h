// A folder whose file system is full, for the tests of what a failed whole-file write does.
//
// Run as the super-user (as CI does), the folder is a 64 KiB tmpfs mounted for the test and
// filled up to its last block, so that the system itself refuses the writes. Where nothing
// can be mounted, the folder is an ordinary one and the whole-file writer is told to fail
// its writes with "No space left on device" (in this process and in the programs it starts,
// through the environment; KYX_TEST_FULL_DISK=inject chooses this for a super-user too).
// Either way the writes go through the shared writer.
#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QString>

namespace kyx::test {

class TFullDisk {
public:
  TFullDisk();
  ~TFullDisk();
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // The folder (on the small file system when one is mounted).
  QString Path() const { return FPath; }
  QString File(const QString& Name) const;
  // Writes Bytes to Name while there is room (before Fill) and returns its full path.
  QString Write(const QString& Name, const QByteArray& Bytes) const;
  QByteArray Read(const QString& Name) const;
  // Uses up the room that is left: from now on a write of new data fails.
  void Fill();
  // Whether a real file system is mounted (otherwise the writer's faults are injected).
  bool Mounted() const { return FMounted; }
  // What the test runs on, for its messages.
  QString Kind() const;

private:
  TempDir FDir;
  QString FPath;
  bool FMounted = false;
  bool FInjected = false;
};

}  // namespace kyx::test
