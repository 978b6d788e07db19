// The one way the system writes a user's file as a whole.
//
// The new contents go to a temporary file beside the target, named
// "<target>.kyx-save-<process>-<n>.tmp" (".kyx-save-<process>-<n>.tmp" when the target's name
// is so long that the longer name would pass the system's limit), so that a user who finds one
// sees whose it is. The writer holds a lock (flock) on it while it writes. Commit checks every
// write and the final flush, syncs the file and only then puts it in the target's place; on any
// failure the target stays as it was and Reason() tells the system's reason ("No space left on
// device"). Temporary files that nobody holds locked (left by a process killed between writing
// and renaming, on this machine or another one sharing the folder) are removed when the target
// is next opened for replacing.
//
// The file keeps what it was: its mode, owner and group and its extended attributes (ACLs
// included) are given to the new file before it is renamed over the target. Where the new file
// cannot keep them (the system refuses the owner, the group or an attribute to this user), where
// the target has more than one hard link, or where the target's folder may not be written, the
// text is written into the file itself instead: at Commit a backup copy of the old text is made
// beside the file ("<target>.kyx-backup-<process>-<n>"; in the temporary folder when the
// target's folder may not be written), then the new text is written, flushed and synced, and the
// backup is removed. A failure then puts the old text back; when even that fails, the backup is
// kept and the reason names it.
//
// Links are followed (the file they lead to is written; the link stays a link). An existing
// target that the user may not write is refused, as a read-only file.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

class QByteArray;

namespace kyx {

class TFileReplacement final : public QFile {
 public:
  explicit TFileReplacement(const QString& TargetName);
  ~TFileReplacement() override;  // throws the new text away unless committed
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Checks the target and creates the temporary file. Extra adds open flags to
  // QIODevice::WriteOnly. False with Reason().
  bool Open(QIODevice::OpenMode Extra = {});
  // Writes all of Bytes; false with Reason() (also set when any earlier write failed).
  bool WriteAll(const QByteArray& Bytes);
  // Flushes, syncs and puts the new text in the target's place. False with Reason(); the
  // target then holds its old text.
  bool Commit();
  // Throws the new text away; the target is untouched.
  void Cancel();

  QString TargetName() const { return FTarget; }
  QString Reason() const { return FReason; }
  // "Cannot save <target>: <reason>".
  QString FailureMessage() const;
  // Whether Commit writes into the target itself (see the unit comment) instead of renaming.
  bool WritesInPlace() const { return FInPlace; }

 protected:
  qint64 writeData(const char* Data, qint64 Len) override;

 private:
  bool Failed(const QString& Reason);
  bool OpenStaging(QIODevice::OpenMode Extra);
  bool KeepsWhatTheTargetWas(int Fd);
  bool CommitByRename();
  bool CommitInPlace();
  void CloseDescriptors();

  QString FTarget;     // as the caller named it
  QString FFinalName;  // the file that is written (links followed)
  QString FTempName;   // the temporary file beside the target; empty for an unnamed one
  QString FReason;
  qint64 FWritten = 0;
  int FLockFd = -1;    // a second descriptor of the temporary file: holds its lock to the end
  int FTargetFd = -1;  // the target, open for writing into it
  bool FTargetExists = false;
  bool FInPlace = false;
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

// Only in the test builds (the programs of the others have no such function): every
// replacement's writes fail with "No space left on device" once Capacity bytes of one file are
// written (a negative Capacity turns this off, the default), for machines where no small file
// system can be mounted. The environment variable KYX_TEST_WRITE_CAPACITY sets it at start-up
// for child programs of the tests.
void SetReplacementWriteCapacity(qint64 Capacity);

}  // namespace kyx
