/*
 * Holds the clipboard's text as one list of lines, which the constructor fills or leaves empty by
 * mode. Reading and writing touch only this list; the destructor joins it and hands it to the
 * clipboard, so written lines stay private until then.
 */
#include "World/ClipBrdText.h"

#include "Platform/Vcl/Clipbrd.h"
#include "World/DebugLog.h"

namespace kyx {

TClipbrdTextStream::TClipbrdTextStream(TTextMode Mode) : FLines(std::make_unique<TStringList>()), FMode(Mode) {
  switch (Mode) {
    case tmOpenRead:
    case tmAppend:
      if (Clipboard().HasText()) FLines->SetText(Clipboard().GetText());
      // Numbering goes on after the lines taken over: with three of them, the first WriteLine
      // makes FLineNr 4.
      if (Mode == tmAppend) FLineNr = FLines->Count();
      break;
    case tmOpenWrite:
    case tmCreate:
      break;
    default:
      throw EInOutError(QStringLiteral("Illegal mode for clipboard text stream"));
  }
}

TClipbrdTextStream::~TClipbrdTextStream() {
  if (!IsWriting() || FLines->Count() == 0) return;
  // An exception leaving a destructor would terminate the program, so an Exception is logged
  // instead.
  try {
    QString text;
    for (int i = 0; i < FLines->Count(); ++i) {
      text += FLines->Get(i);
      text += QStringLiteral("\r\n");
    }
    Clipboard().SetText(text);
  } catch (const Exception& E) {
    OutputDebugStr(QStringLiteral("Clipboard text not written: ") + E.Message(), 0);
  }
}

bool TClipbrdTextStream::EndOfFile() { return IsWriting() || FLineNr >= FLines->Count(); }

QString TClipbrdTextStream::ReadLine() {
  if (IsWriting()) throw EInOutError(QStringLiteral("Can not read from write only stream"));
  if (FLineNr >= FLines->Count()) return QString();
  return FLines->Get(FLineNr++);
}

void TClipbrdTextStream::Reset() {
  FLineNr = 0;
  // In tmAppend this also drops the lines taken from the clipboard.
  if (IsWriting()) FLines->Clear();
}

void TClipbrdTextStream::CheckWritable() const {
  if (!IsWriting()) throw EInOutError(QStringLiteral("Can not read from to write only stream"));
}

void TClipbrdTextStream::Write(const QString& S) {
  CheckWritable();
  const int count = FLines->Count();
  if (count == 0)
    FLines->Add(S);
  else
    FLines->Put(count - 1, FLines->Get(count - 1) + S);
}

void TClipbrdTextStream::WriteLine(const QString& S) {
  CheckWritable();
  FLines->Add(S);
  ++FLineNr;
}

}  // namespace kyx
