// The stand-in IDE's files on disk: a unit's bytes as read and written, and the UTF-8 text its
// buffer holds.
//
// A file with a byte order mark is UTF-8 or UTF-16 as the mark says (the buffer holds no mark);
// a file without one is UTF-8 when its bytes are valid UTF-8 and Latin-1 otherwise, so that every
// byte comes back unchanged when the text is written again. Line breaks are kept as they are.
#pragma once

#include "Platform/ToolsAPI/Host/HostBuffer.h"

#include <QByteArray>

#include <string>

namespace kyx::ota::host {

// The UTF-8 text of a file's bytes and how they were stored.
std::string DecodeFileText(const QByteArray& Data, TFileEncoding& Encoding);
// The bytes that store Text in Encoding; false when Encoding cannot hold every character of Text
// (Data is empty then).
bool EncodeFileText(const std::string& Text, TFileEncoding Encoding, QByteArray& Data);
// Reads FileName; false when it cannot be read.
bool ReadFileText(const QString& FileName, std::string& Text, TFileEncoding& Encoding);

}  // namespace kyx::ota::host
