// The names of the RCDATA resources of a Windows executable or library, read from the file
// itself: nothing is loaded or run.
//
// What is read: the DOS header and the PE header (PE32 and PE32+), the resource entry of the
// data directory, the section table (to map the resource directory to file offsets) and the
// resource tree: the type entry 10 (RCDATA) and the entries of its name directory, in the
// order the file stores them. A named entry gives its name, a numeric one "#" and the number.
//
// The file comes from anywhere, so every offset and size is checked against the file and the
// resource directory before it is read, entry counts are capped, and a directory entry that
// leads back to a directory already read counts as damage. Any damage gives no names at all.
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace kyx {

// The RCDATA names of the executable on Device (open for reading, random access), each once,
// in stored order. Empty for anything that is not a sound PE file with such resources.
QStringList ReadRCDataResourceNames(QIODevice& Device);
// The same for a file; empty when the file cannot be opened or is no regular file.
QStringList ReadRCDataResourceNames(const QString& FileName);

}  // namespace kyx
