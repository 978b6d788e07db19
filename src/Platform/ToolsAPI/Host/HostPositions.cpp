/*
 * Converts a place on one line between UTF-16 character index, edit column and byte offset, and
 * keeps a table of where a buffer's lines start. The three conversions share one walk over the
 * line's characters and differ in the test that stops it and in what they answer past the end. The
 * line table is built by a full split and then patched for each edit, so the patch has to
 * recognise the same line breaks as the split.
 */
#include "Platform/ToolsAPI/Host/HostPositions.h"

#include <QStringList>

#include <algorithm>

namespace kyx::ota::host {

namespace {

// One character of a line: its bytes, its UTF-16 units, whether it is a tab.
struct TCharCell {
  std::int32_t Bytes = 1;
  std::int32_t Units = 1;
  bool Tab = false;
};

// Decodes the character at Line[Pos]; an invalid or cut sequence counts as one byte, one unit.
TCharCell ReadChar(std::string_view Line, std::size_t Pos) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative.
  const auto Lead = static_cast<unsigned char>(Line[Pos]);
  TCharCell Cell;
  Cell.Tab = Lead == '\t';
  std::int32_t Length = 1;
  // Continuation bytes and the lead bytes that UTF-8 never uses (C0, C1, F5 and up) match no range
  // and stay at length 1.
  if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2;
  else if (Lead >= 0xE0 && Lead <= 0xEF) Length = 3;
  else if (Lead >= 0xF0 && Lead <= 0xF4) Length = 4;
  // Has to come before the loop, which reads up to Pos + Length - 1.
  if (Length == 1 || Pos + Length > Line.size()) return Cell;
  for (std::int32_t I = 1; I < Length; ++I)
    if ((static_cast<unsigned char>(Line[Pos + I]) & 0xC0) != 0x80) return Cell;
  Cell.Bytes = Length;
  // Four-byte sequences lie above U+FFFF and take a surrogate pair in UTF-16: F0 9F 98 80 gives
  // Bytes 4, Units 2.
  Cell.Units = Length == 4 ? 2 : 1;
  return Cell;
}

// Walks the characters of Line; Visit(Cell, Index, Col, Byte) answers true to stop. Answers the
// index, column and byte offset after the last character visited.
template <class TVisit>
void WalkLine(std::string_view Line, const TTabStops* Stops, std::int32_t& Index, std::int32_t& Col,
              std::int32_t& Byte, TVisit&& Visit) {
  Index = 0;
  Col = 1;
  Byte = 0;
  while (static_cast<std::size_t>(Byte) < Line.size()) {
    const TCharCell Cell = ReadChar(Line, static_cast<std::size_t>(Byte));
    // Width counts columns, not bytes: with stops 9 and 17 a tab at column 3 is 6 wide. Without
    // Stops a tab counts as its one byte.
    const std::int32_t Width = Cell.Tab && Stops != nullptr ? Stops->Next(Col) - Col : Cell.Bytes;
    // Stops before advancing, so Index, Col and Byte stay at the start of the character that ended
    // the walk; CharIndexToByte relies on that.
    if (Visit(Cell, Index, Col, Width)) return;
    Index += Cell.Units;
    Col += Width;
    Byte += Cell.Bytes;
  }
}

}  // namespace

TTabStops::TTabStops(const QString& Text) {
  for (const QString& Part : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool Ok = false;
    const int Stop = Part.toInt(&Ok);
    // Bad parts are skipped one by one: "9 x 5 17" gives 9 and 17. A stop of 1 must not get in,
    // since as a single stop it would make the interval in Next zero.
    if (!Ok || Stop <= 1 || (!FStops.empty() && Stop <= FStops.back())) continue;
    FStops.push_back(Stop);
  }
  if (FStops.empty()) FStops = {9, 17};
}

std::int32_t TTabStops::Next(std::int32_t Col) const {
  for (const std::int32_t Stop : FStops)
    if (Stop > Col) return Stop;
  const std::int32_t Last = FStops.back();
  // Here Col is at or past the last stop, so the division below is never negative. With 9 and 17
  // the interval is 8: column 17 gives 25, column 30 gives 17 + (13 / 8 + 1) * 8 = 33.
  const std::int32_t Interval = FStops.size() >= 2 ? Last - FStops[FStops.size() - 2] : Last - 1;
  return Last + ((Col - Last) / Interval + 1) * Interval;
}

QString TTabStops::Text() const {
  QStringList Parts;
  for (const std::int32_t Stop : FStops) Parts << QString::number(Stop);
  return Parts.join(QLatin1Char(' '));
}

std::int32_t CharIndexToColumn(std::string_view Line, std::int32_t CharIndex, const TTabStops& Stops) {
  std::int32_t Index, Col, Byte, Found = -1;
  // On "a", tab, "b" with stops 9 and 17, index 2 gives column 9. Index 5 lies past the end, where
  // the walk left index 3 and column 10, so it gives 10 + (5 - 3) = 12.
  WalkLine(Line, &Stops, Index, Col, Byte, [&](const TCharCell& Cell, std::int32_t At, std::int32_t AtCol, std::int32_t) {
    if (CharIndex < At + Cell.Units) {
      Found = AtCol;
      return true;
    }
    return false;
  });
  return Found >= 0 ? Found : Col + (CharIndex - Index);
}

std::int32_t ColumnToCharIndex(std::string_view Line, std::int32_t Col, const TTabStops& Stops) {
  std::int32_t Index, EndCol, Byte, Found = -1;
  WalkLine(Line, &Stops, Index, EndCol, Byte, [&](const TCharCell&, std::int32_t At, std::int32_t AtCol, std::int32_t Width) {
    // The first character whose right edge lies beyond Col wins, so any column inside a tab gives
    // the tab's index.
    if (Col < AtCol + Width) {
      Found = At;
      return true;
    }
    return false;
  });
  return Found >= 0 ? Found : Index + (Col - EndCol);
}

std::int32_t CharIndexToByte(std::string_view Line, std::int32_t CharIndex) {
  std::int32_t Index, Col, Byte, Found = -1;
  WalkLine(Line, nullptr, Index, Col, Byte, [&](const TCharCell& Cell, std::int32_t At, std::int32_t, std::int32_t) {
    if (CharIndex < At + Cell.Units) {
      Found = At;
      return true;
    }
    return false;
  });
  // Found only tells whether the walk stopped; the offset itself is Byte.
  if (Found < 0) return static_cast<std::int32_t>(Line.size());
  return Byte;
}

std::vector<TLineSpan> SplitLines(std::string_view Bytes) {
  std::vector<TLineSpan> Lines;
  std::int32_t Start = 0;
  const auto Size = static_cast<std::int32_t>(Bytes.size());
  for (std::int32_t I = 0; I < Size; ++I) {
    const char C = Bytes[static_cast<std::size_t>(I)];
    if (C != '\r' && C != '\n') continue;
    Lines.push_back({Start, I - Start});
    // Takes CR LF as one break; otherwise the LF would add an empty line.
    if (C == '\r' && I + 1 < Size && Bytes[static_cast<std::size_t>(I) + 1] == '\n') ++I;
    Start = I + 1;
  }
  // Pushed even when empty: "a\r\nb\n" gives {0,1}, {3,1}, {5,0}, and empty bytes give one empty
  // line.
  Lines.push_back({Start, Size - Start});
  return Lines;
}

namespace {

// Whether a line starts at byte Pos of Bytes: the byte before ends a line break.
bool LineStartsAt(std::string_view Bytes, std::int32_t Pos) {
  if (Pos <= 0 || Pos > static_cast<std::int32_t>(Bytes.size())) return Pos == 0;
  const char Before = Bytes[static_cast<std::size_t>(Pos) - 1];
  if (Before == '\n') return true;
  // Between CR and LF no line starts: in "a\r\nb" position 2 fails and position 3 passes.
  return Before == '\r' && (Pos == static_cast<std::int32_t>(Bytes.size()) || Bytes[static_cast<std::size_t>(Pos)] != '\n');
}

}  // namespace

void TLineIndex::Rebuild(std::string_view Bytes) {
  FStarts.clear();
  FStarts.push_back(0);
  for (const TLineSpan& Line : SplitLines(Bytes))
    if (Line.Start > 0) FStarts.push_back(Line.Start);
}

// The table must describe the bytes before this change, so every change has to be passed on once
// and in order. Inserting "x\n" at 2 into "a\nb\nc" (starts 0, 2, 4) keeps 0, finds 2 and 4 by
// scanning and moves the old 4 to 6.
void TLineIndex::Update(std::string_view New, std::int32_t Start, std::int32_t End, std::int32_t Inserted) {
  // A start depends on the byte before it and its own byte: starts before Start keep their place,
  // those from two bytes past the old span move by the change's size, the others are looked at.
  const std::int32_t Delta = Inserted - (End - Start);
  const auto Kept = std::lower_bound(FStarts.begin() + 1, FStarts.end(), Start);  // line 0 stays
  const auto Moved = std::lower_bound(Kept, FStarts.end(), End + 2);
  // Copied out because the erase drops them and the scanned starts must go in before them.
  std::vector<std::int32_t> After(Moved, FStarts.end());
  FStarts.erase(Kept, FStarts.end());
  const std::int32_t Last = std::min(Start + Inserted + 1, static_cast<std::int32_t>(New.size()));
  // Ascending order keeps FStarts sorted, which the binary searches here and in LineOf need.
  for (std::int32_t Pos = std::max(Start, 1); Pos <= Last; ++Pos)
    if (LineStartsAt(New, Pos)) FStarts.push_back(Pos);
  for (const std::int32_t Old : After)
    if (Old + Delta > Last) FStarts.push_back(Old + Delta);
}

TLineSpan TLineIndex::Span(std::string_view Bytes, std::int32_t Index) const {
  const std::int32_t Start = FStarts[static_cast<std::size_t>(Index)];
  if (static_cast<std::size_t>(Index) + 1 == FStarts.size()) return {Start, static_cast<std::int32_t>(Bytes.size()) - Start};
  std::int32_t Stop = FStarts[static_cast<std::size_t>(Index) + 1] - 1;  // the break's last byte
  // The Stop > Start test keeps the look-back from reading before the buffer when it begins with
  // LF.
  if (Bytes[static_cast<std::size_t>(Stop)] == '\n' && Stop > Start && Bytes[static_cast<std::size_t>(Stop) - 1] == '\r') --Stop;
  return {Start, Stop - Start};
}

std::int32_t TLineIndex::LineOf(std::int32_t Pos) const {
  const auto After = std::upper_bound(FStarts.begin(), FStarts.end(), Pos);
  return std::max(static_cast<std::int32_t>(After - FStarts.begin()) - 1, 0);
}

std::vector<TLineSpan> TLineIndex::Spans(std::string_view Bytes) const {
  std::vector<TLineSpan> Result;
  Result.reserve(FStarts.size());
  for (std::int32_t I = 0; I < Count(); ++I) Result.push_back(Span(Bytes, I));
  return Result;
}

}  // namespace kyx::ota::host
