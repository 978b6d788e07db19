// Files that a user names are read and replaced only when they are regular files.
//
// A name can stand for a folder, a FIFO, a device or a socket. Opening a FIFO for reading
// waits for a writer that may never come, a device such as /dev/zero never ends, and replacing
// any of them by renaming a new file over it destroys the node while the data never reaches
// whatever was behind it. The readers and the whole-file writer of the system (FileReplacement.h,
// included here for the callers that use both) go through the routines below, which refuse such
// names with a reason that the caller puts into its message.
#pragma once

#include "Platform/Rtl/FileReplacement.h"

#include <QFile>
#include <QIODevice>
#include <QString>

class QByteArray;

namespace kyx {

// The system's text for the error number Code (errno), as the messages of failed file calls
// give it ("No space left on device").
QString SystemErrorText(int Code);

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

}  // namespace kyx
