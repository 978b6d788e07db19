// A line-oriented text file with its own fixed-size byte buffer: reads ANSI or UTF-8 (byte
// order mark detected) and writes ANSI or UTF-8 (with byte order mark); one more end of the
// text streams.
//
// "ANSI" text is read as UTF-8 when it is valid UTF-8, else as Windows-1252, and written as
// UTF-8 without a byte order mark.
//
// A file made with tmCreate is written through the shared whole-file writer and takes the new
// text only at Close, so the old file stays whole until the new one is complete. Destroyed
// without Close (a writer that stopped half-way with an exception, say), it keeps its old text,
// and the message bus (TErrorDialogMessage) tells the user that the file was not saved, naming
// it, unless a failure of this file was raised already. The other writing modes write into the
// existing file; their destruction flushes what was written, and a failure at that point is
// reported through the message bus. Close raises such failures instead.
#pragma once

#include "World/TextStrm.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QFileDevice;

namespace kyx {

enum TBufTextFileEncoding : uint8_t { btfDefaultEncoding, btfAnsiEncoding, btfUtf8Encoding };

inline constexpr int cDefaultTextBufferSize = 16384;

class TBufTextFile : public TTextStream {
public:
  // BufSize must be even (assertion). tmOpenReadWrite, an unknown mode or a BufSize of 0 or
  // less raise EInvalidOperation "Illegal buffered text file operation". tmOpenRead opens for
  // reading and examines the byte order mark (UTF-16 and UCS-4 raise
  // EUnsupportedTextEncoding); tmOpenWrite and tmAppend open an existing file without
  // truncating it (tmAppend writes at its end and writes no byte order mark); tmCreate
  // creates the file anew. A file that cannot be opened raises EFileStreamError.
  // WriteEncoding: btfAnsiEncoding writes ANSI, the other two UTF-8.
  TBufTextFile(const QString& FileName, TTextMode Mode, TBufTextFileEncoding WriteEncoding = btfDefaultEncoding,
               int BufSize = cDefaultTextBufferSize);
  // Closes; a tmCreate file not closed keeps its old text (see the unit comment).
  ~TBufTextFile() override;

  int GetLineNr() const override;
  // Always True in the writing modes.
  bool EndOfFile() override;
  // The bytes up to the next CR or LF; CR LF and LF CR are one break. Raises
  // EInvalidOperation when the file is not open for reading or is at its end.
  QString ReadLine() override;
  // Back to the first line. Reading: the first buffer is read again. Writing: the position
  // goes back to the start and unflushed text is dropped; a file made with tmCreate starts
  // empty again.
  void Reset() override;
  // Raise EInvalidOperation when the file is open for reading.
  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;

  // Writes the buffered bytes to the file (writing modes).
  void Flush();
  // Flushes and closes the file; a tmCreate file replaces the target now. Raises
  // EFileStreamError when that fails. Later operations raise EInvalidOperation.
  void Close() override;

  const QString& FileName() const { return FFileName; }
  TTextMode OpenMode() const { return FOpenMode; }

private:
  [[noreturn]] static void IllegalOperation();
  bool IsWriting() const;
  bool LoadBuffer();
  void SkipBom();
  void WriteBom();
  void WriteBuffer();
  void CloseFile();

  QString FFileName;
  qint64 FBaseSize = 0;
  bool FBomWritten = false;
  QByteArray FBuffer;
  int FBufLen = 0;
  int FBufPos = 0;
  int FBufSize = 0;
  qint64 FBufStartPos = 0;
  int FLineNr = 0;
  TTextMode FOpenMode = tmOpenRead;
  bool FFailureRaised = false;  // an exception naming this file was raised
  std::unique_ptr<QFileDevice> FStream;
};

}  // namespace kyx
