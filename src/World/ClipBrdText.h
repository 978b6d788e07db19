// A text stream over the clipboard's text (the clipboard service of Platform/Vcl/Clipbrd):
// read line by line, or collected line by line and put on the clipboard when the stream is
// freed.
#pragma once

#include "World/TextStrm.h"

#include <memory>

namespace kyx {

class TClipbrdTextStream : public TTextStream {
public:
  // tmOpenRead reads the clipboard's text now; tmAppend reads it too and writes after it;
  // tmOpenWrite and tmCreate start empty. tmOpenReadWrite (or an unknown mode) raises
  // EInOutError "Illegal mode for clipboard text stream".
  explicit TClipbrdTextStream(TTextMode Mode);
  // In the writing modes, when the stream holds at least one line, the lines go to the
  // clipboard as text, each ended by CR LF; a stream without lines leaves the clipboard as it
  // is. Never throws.
  ~TClipbrdTextStream() override;

  int GetLineNr() const override { return FLineNr; }
  // Always True in the writing modes.
  bool EndOfFile() override;
  // The next line (empty after the last). Raises EInOutError "Can not read from write only
  // stream" in the writing modes.
  QString ReadLine() override;
  // Back to the first line; the writing modes also drop the lines written.
  void Reset() override;
  // Appends S to the last line, or makes it the first line. Raises EInOutError in tmOpenRead.
  void Write(const QString& S) override;
  // Adds a line. Raises EInOutError in tmOpenRead. There is no limit on the number of lines.
  void WriteLine(const QString& S) override;

  TTextMode Mode() const { return FMode; }
  // The lines held so far.
  const TStrings& Lines() const { return *FLines; }

private:
  bool IsWriting() const { return FMode != tmOpenRead; }
  void CheckWritable() const;

  int FLineNr = 0;
  std::unique_ptr<TStringList> FLines;
  TTextMode FMode;
};

}  // namespace kyx
