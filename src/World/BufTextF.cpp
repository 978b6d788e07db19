/*
 * Moves text between lines and a file through one byte buffer, decoding once a line's bytes are
 * gathered and encoding before they are buffered. The constructor fixes the direction, and FBufPos
 * changes meaning with it: the next byte to read, or the number of bytes waiting to be written.
 * Reading refills through LoadBuffer, which keeps FBufStartPos in step for the end test; writing
 * drains through WriteBuffer. Close flushes before CloseFile takes the stream away, and a null
 * FStream marks the object as closed.
 */
#include "World/BufTextF.h"

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "World/AppExceptions.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace kyx {

void TBufTextFile::IllegalOperation() {
  throw EInvalidOperation(QStringLiteral("Illegal buffered text file operation"));
}

TBufTextFile::TBufTextFile(const QString& FileName, TTextMode Mode, TBufTextFileEncoding WriteEncoding,
                           int BufSize)
    : FFileName(FileName), FOpenMode(Mode) {
  KYX_ASSERT(BufSize % 2 == 0, "Buffer size of a buffered text file must be even");
  if (BufSize <= 0) IllegalOperation();
  switch (Mode) {
    case tmOpenRead:
    case tmOpenWrite:
    case tmCreate:
    case tmAppend:
      break;
    default:
      IllegalOperation();
  }
  FBufSize = BufSize;
  FBuffer = QByteArray(BufSize, '\0');
  // Matters for writing: in tmOpenRead, SkipBom replaces it with the encoding it finds.
  FEncoding = WriteEncoding == btfAnsiEncoding ? encodeAnsi : encodeUTF8;

  if (Mode == tmCreate) {
    auto file = std::make_unique<TFileReplacement>(FileName);
    if (!file->Open(QIODevice::Unbuffered)) throw EFileStreamError(file->FailureMessage());
    FStream = std::move(file);
    return;
  }
  // The writing modes open with ReadWrite because Qt truncates a file opened WriteOnly alone;
  // ExistingOnly makes a missing file an error instead of creating it.
  auto file = std::make_unique<QFile>(FileName);
  // The file has no buffer of its own: this class's buffer is the only one.
  if (Mode == tmOpenRead) {
    QString error;
    if (!OpenRegularFile(*file, FileName, error, QIODevice::Unbuffered))
      throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, error}));
  } else if (!file->open(QIODevice::Unbuffered | QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
    throw EFileStreamError(Format(u"Cannot open file \"%s\". %s", {FileName, file->errorString()}));
  }
  FStream = std::move(file);
  if (Mode == tmOpenRead) {
    FBaseSize = FStream->size();
    LoadBuffer();
    SkipBom();
  } else if (Mode == tmAppend) {
    FStream->seek(FStream->size());
    // Marked as written so that the first Write puts no mark in the middle of the file.
    FBomWritten = true;
  }
}

TBufTextFile::~TBufTextFile() {
  if (!FStream) return;
  // An exception leaving a destructor would end the program, so a failure ends here as a message,
  // or as debug output when the message itself fails.
  try {
    if (auto* replacement = dynamic_cast<TFileReplacement*>(FStream.get())) {
      // Not closed: the text may be cut short, so the old file stays.
      replacement->Cancel();
      FStream.reset();
      if (!FFailureRaised)
        TErrorDialogMessage::Execute(
            nullptr, CannotSaveMessage(FFileName, QStringLiteral("the text was not finished; the file was left as it was")));
      return;
    }
    Close();
  } catch (const std::exception& E) {
    try {
      TErrorDialogMessage::Execute(nullptr, QString::fromUtf8(E.what()));
    } catch (...) {
      OutputDebugStr(QStringLiteral("Closing a text file failed: ") + QString::fromUtf8(E.what()), 0);
    }
  } catch (...) {
    OutputDebugStr(QStringLiteral("Closing a text file failed: ") + CurrentExceptionText(), 0);
  }
}

bool TBufTextFile::IsWriting() const { return FOpenMode != tmOpenRead; }

int TBufTextFile::GetLineNr() const { return FLineNr; }

bool TBufTextFile::EndOfFile() {
  if (IsWriting()) return true;
  // The sum is the file offset of the next unread byte. With 10 bytes and a buffer of 4, the third
  // load starts at 8, and two bytes later 8 + 2 reaches FBaseSize.
  return FBufStartPos + FBufPos >= FBaseSize;
}

bool TBufTextFile::LoadBuffer() {
  FBufStartPos = FStream->pos();
  FBufPos = 0;
  const qint64 n = FStream->read(FBuffer.data(), FBufSize);
  if (n < 0) {
    FBufLen = 0;
    throw EFileStreamError(Format(u"Cannot read file \"%s\". %s", {FFileName, FStream->errorString()}));
  }
  FBufLen = static_cast<int>(n);
  return FBufLen > 0;
}

void TBufTextFile::SkipBom() {
  FBufPos = 0;
  TTextEncodingBom bom{};
  const int count = std::min(MaxTextEncodingBomSize, FBufLen);
  std::memcpy(bom.data(), FBuffer.constData(), static_cast<size_t>(count));
  TTextEncoding encoding = encodeAnsi;
  ExtractTextEncoding(bom, count, encoding);
  // ReadLine looks for breaks byte by byte, which cannot work when a character takes two or four
  // bytes.
  if (TextEncodingCharSize(encoding) > 1) RaiseEncodingError(FFileName);
  FEncoding = encoding;
  FBufPos = TextEncodingBomLength(encoding);
}

// Gathers raw bytes across refills and decodes them when the line is whole, so a UTF-8 character
// cut by a buffer border still comes out right. The last line needs no break.
QString TBufTextFile::ReadLine() {
  if (!FStream || IsWriting() || EndOfFile()) IllegalOperation();
  QByteArray bytes;
  bool found = false;
  for (;;) {
    const char* data = FBuffer.constData();
    int i = FBufPos;
    while (i < FBufLen && data[i] != '\r' && data[i] != '\n') ++i;
    bytes.append(data + FBufPos, i - FBufPos);
    FBufPos = i;
    if (i < FBufLen) {
      found = true;
      break;
    }
    if (!LoadBuffer()) break;
  }
  if (found) {
    const char brk = FBuffer.at(FBufPos++);
    // The break may be the last byte of the buffer. Loading the next one brings in a possible
    // partner, so a CR LF split by the border still counts as one break; at the end of the file
    // FBufLen becomes 0 and the check is skipped.
    if (FBufPos >= FBufLen) LoadBuffer();
    if (FBufPos < FBufLen) {
      const char next = FBuffer.at(FBufPos);
      if ((brk == '\r' && next == '\n') || (brk == '\n' && next == '\r')) ++FBufPos;
    }
  }
  QString line;
  switch (FEncoding) {
    case encodeAnsi:
      line = AnsiBytesToString(bytes);
      break;
    case encodeUTF8:
      line = QString::fromUtf8(bytes);
      break;
    default:
      throw EUnsupportedTextEncoding(QStringLiteral("TBufferedTextFile only supports Ansi and Utf8"));
  }
  ++FLineNr;
  return line;
}

void TBufTextFile::Reset() {
  if (!FStream) IllegalOperation();
  FStream->seek(0);
  FLineNr = 0;
  FBufPos = 0;
  FBomWritten = false;
  if (FOpenMode == tmOpenRead) {
    LoadBuffer();
    SkipBom();
  } else if (FOpenMode == tmCreate) {
    // Text already flushed would otherwise remain behind a shorter new text.
    FStream->resize(0);
  }
}

void TBufTextFile::WriteBom() {
  KYX_ASSERT(FBufPos == 0 && FBufSize >= cUtf8BomLength, "Byte order mark must start an empty buffer");
  std::memcpy(FBuffer.data(), Utf8TextEncodingBom.data(), cUtf8BomLength);
  FBufPos = cUtf8BomLength;
  FBomWritten = true;
}

void TBufTextFile::WriteBuffer() {
  if (FBufPos <= 0) return;
  const qint64 n = FStream->write(FBuffer.constData(), FBufPos);
  if (n != FBufPos) {
    // Keeps the destructor from reporting again what the caller learns from this exception.
    FFailureRaised = true;
    if (auto* replacement = dynamic_cast<TFileReplacement*>(FStream.get()))
      throw EFileStreamError(CannotSaveMessage(FFileName, replacement->Reason()));
    throw EFileStreamError(Format(u"Cannot write file \"%s\". %s", {FFileName, FStream->errorString()}));
  }
  FBufPos = 0;
}

void TBufTextFile::Write(const QString& S) {
  if (!FStream || !IsWriting()) IllegalOperation();
  if (FEncoding == encodeUTF8 && !FBomWritten) WriteBom();
  const QByteArray bytes = S.toUtf8();
  qsizetype done = 0;
  // Fills the buffer piece by piece: with 16380 of 16384 bytes used, a text of 10 bytes goes in as
  // 4, a flush, then 6.
  while (done < bytes.size()) {
    if (FBufPos >= FBufSize) WriteBuffer();
    const qsizetype piece = std::min<qsizetype>(bytes.size() - done, FBufSize - FBufPos);
    std::memcpy(FBuffer.data() + FBufPos, bytes.constData() + done, static_cast<size_t>(piece));
    FBufPos += static_cast<int>(piece);
    done += piece;
  }
  if (FBufPos >= FBufSize) WriteBuffer();
}

void TBufTextFile::WriteLine(const QString& Line) {
  Write(Line);
  Write(QStringLiteral("\r\n"));
  ++FLineNr;
}

void TBufTextFile::Flush() {
  if (!FStream || !IsWriting()) return;
  WriteBuffer();
}

void TBufTextFile::CloseFile() {
  // Taken out of FStream first, so the object counts as closed even when Commit fails and the
  // destructor finds nothing left to do.
  std::unique_ptr<QFileDevice> stream = std::move(FStream);
  if (auto* replacement = dynamic_cast<TFileReplacement*>(stream.get())) {
    if (!replacement->Commit()) {
      FFailureRaised = true;
      throw EFileStreamError(replacement->FailureMessage());
    }
  } else {
    stream->close();
  }
}

void TBufTextFile::Close() {
  if (!FStream) return;
  try {
    Flush();
  } catch (...) {
    // Whatever happens, the file is closed; a failed tmCreate file never replaces the target.
    if (auto* replacement = dynamic_cast<TFileReplacement*>(FStream.get())) replacement->Cancel();
    try {
      CloseFile();
    } catch (...) {
      // The failure of the flush is the one the caller gets.
    }
    // The inner handler has ended, so this rethrows the failure of the flush.
    throw;
  }
  CloseFile();
}

}  // namespace kyx
