// Files that a user names are read and replaced only when they are regular files.
//
// A name can stand for a folder, a FIFO, a device or a socket. Opening a FIFO for reading
// waits for a writer that may never come, a device such as /dev/zero never ends, and replacing
// any of them by renaming a new file over it destroys the node while the data never reaches
// whatever was behind it. The readers and the whole-file writers of the system go through the
// routines below, which refuse such names with a reason that the caller puts into its message.
#pragma once

#include <QIODevice>
#include <QString>

class QByteArray;
class QFile;
class QSaveFile;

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

// Opens File for replacing its target as a whole (the file name must be set). A target that
// exists and is not a regular file is refused before anything is created, so that nothing is
// left behind; a regular target is replaced atomically when File is committed. False with the
// reason in Error. Extra adds open flags to QIODevice::WriteOnly.
bool OpenFileReplacement(QSaveFile& File, QString& Error, QIODevice::OpenMode Extra = {});

// Replaces FileName as a whole with Bytes through OpenFileReplacement. Raises
// EFileStreamError naming the file when the target is refused or cannot be written; the old
// file is then left as it was.
void ReplaceFileBytes(const QString& FileName, const QByteArray& Bytes);

}  // namespace kyx
