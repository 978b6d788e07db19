// Files that a user names are read and replaced only when they are regular files.
//
// A name can stand for a folder, a FIFO, a device or a socket. Opening a FIFO for reading
// waits for a writer that may never come, a device such as /dev/zero never ends, and replacing
// any of them by renaming a new file over it destroys the node while the data never reaches
// whatever was behind it. The readers and the whole-file writers of the system go through the
// routines below, which refuse such names with a reason that the caller puts into its message.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

class QByteArray;

namespace kyx {

// The reason given for a name that exists and is not a regular file.
QString NotRegularFileReason(const QString& FileName);

// Whether FileName names a regular file, following links (a link to a regular file counts).
bool IsRegularFile(const QString& FileName);

// Opens FileName into File for reading. Only a regular file is opened, and opening never
// waits: the kind is checked on the open file, so a name switched to a FIFO after a check
// cannot hold the reader. Qt resource names (":/...") are opened as they are. Extra adds open
// flags to QIODevice::ReadOnly. False with the reason (the system's message, or
// NotRegularFileReason) in Error.
bool OpenRegularFile(QFile& File, const QString& FileName, QString& Error, QIODevice::OpenMode Extra = {});

// The same on a descriptor: the open descriptor, or -1 with the reason in Error.
int OpenRegularFileDescriptor(const QString& FileName, QString& Error);

// Checks that FileName may be replaced as a whole: a target that exists and is not a regular
// file (or that stands for a stream of the process) is refused. False with the reason in Error.
bool CheckReplacementTarget(const QString& FileName, QString& Error);

// The one way a file is replaced as a whole. The new contents go to a temporary file beside
// the target, named "<target>.kyx-save-<process>-<n>.tmp" so that a user who finds one sees
// whose it is; Commit checks every write and the final flush, syncs the file to the disk and
// only then renames it over the target. On any failure the temporary file is removed and the
// target stays as it was; Reason() then tells the system's reason ("No space left on device").
// Temporary files of earlier saves of the same target by processes that no longer run (a kill
// between writing and renaming) are removed when the file is next opened for replacing.
//
// The target's links are followed (the file they lead to is replaced) and its permissions are
// kept. An existing target that the user may not write is refused, as a read-only file.
class TFileReplacement final : public QFile {
 public:
  explicit TFileReplacement(const QString& TargetName);
  ~TFileReplacement() override;  // removes the temporary file unless committed
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Checks the target and creates the temporary file. Extra adds open flags to
  // QIODevice::WriteOnly. False with Reason().
  bool Open(QIODevice::OpenMode Extra = {});
  // Writes all of Bytes; false with Reason() (also set when any earlier write failed).
  bool WriteAll(const QByteArray& Bytes);
  // Flushes, syncs and renames over the target. False with Reason(); the target is untouched.
  bool Commit();
  // Throws the temporary file away; the target is untouched.
  void Cancel();

  QString TargetName() const { return FTarget; }
  QString Reason() const { return FReason; }
  // "Cannot save <target>: <reason>".
  QString FailureMessage() const;

 protected:
  qint64 writeData(const char* Data, qint64 Len) override;

 private:
  bool Failed(const QString& Reason);
  QString FTarget;     // as the caller named it
  QString FFinalName;  // the file that is replaced (links followed)
  QString FTempName;
  QString FReason;
  qint64 FWritten = 0;
  bool FWriteFailed = false;
  bool FRefused = false;  // the target is no regular file
  bool FCommitted = false;
};

// "Cannot save <file>: <reason>", the message of a failed whole-file write.
QString CannotSaveMessage(const QString& FileName, const QString& Reason);

// Replaces FileName as a whole with Bytes through TFileReplacement. False with the message
// (CannotSaveMessage, or "Cannot create file ..." for a refused target) in Error.
bool WriteFileReplacement(const QString& FileName, const QByteArray& Bytes, QString& Error);

// The same, raising EFileStreamError with that message; the old file is then left as it was.
void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes);

// Why a small file cannot be written into Folder now (the system's reason, such as "No space
// left on device" or "Permission denied"); empty when it can. A temporary file of the shared
// writer's naming is made and removed for it.
QString FolderWriteFailure(const QString& Folder);

// For tests on machines where no small file system can be mounted: every replacement's
// writes fail with "No space left on device" once Capacity bytes of one file are written
// (a negative Capacity turns this off, the default). The environment variable
// KYX_TEST_WRITE_CAPACITY sets it at start-up for child programs.
void SetReplacementWriteCapacity(qint64 Capacity);

}  // namespace kyx
