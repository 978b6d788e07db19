// The class of the form stored in a form file (".dfm"), taken from the first line of the
// form's text: "object Form1: TForm1" gives "TForm1".
//
// A binary form file ("TPF0", possibly behind a 16-bit resource header FF 0A 00 ...) is read
// only as far as its first object's header: the filer flags, the class name and the object
// name. From them the first line of its text form is made ("inherited" or "inline" for the
// flags, the object name and ":" when there is a name, the class, " [n]" for a child
// position). Any other file is taken as text (byte-order mark, else UTF-8 when valid, else
// Windows-1252) and its first line ends at the first CR or LF. The text after the line's first
// ":", trimmed, is the class; a line without ":", a text without a line end and a binary
// header cut short give an empty class.
#pragma once

#include <QByteArray>
#include <QString>

namespace kyx {

// The form class of the form file's content.
QString FormClassFromBytes(const QByteArray& Bytes);
// The form class of a form file; empty when there is no such file. Raises EFileStreamError
// when the file exists but cannot be read.
QString ReadFormClassName(const QString& FormFile);

}  // namespace kyx
