// The stand-in IDE's position model on one line of a buffer: tab stops, edit columns, UTF-16
// character indexes and byte offsets.
//
// Byte cells: a tab advances to the next tab stop, every other character by its UTF-8 byte
// length; past the line's end one column per index. An edit column inside a tab or a multi-byte
// character converts to that character. Tab stops past the listed ones repeat the last interval
// ("5 9": every 4 columns after 9; a single stop n: every n - 1 columns).
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kyx::ota::host {

class TTabStops {
 public:
  // Parses a tab stops text ("9 17"); stops that are not increasing numbers above 1 are dropped.
  // No valid stop gives "9 17".
  explicit TTabStops(const QString& Text = QStringLiteral("9 17"));
  // The first tab stop right of Col.
  std::int32_t Next(std::int32_t Col) const;
  QString Text() const;

 private:
  std::vector<std::int32_t> FStops;
};

// The edit column of character index CharIndex (from 0, UTF-16 units) on Line (its bytes,
// without the line break).
std::int32_t CharIndexToColumn(std::string_view Line, std::int32_t CharIndex, const TTabStops& Stops);
// The character index at edit column Col (from 1) on Line.
std::int32_t ColumnToCharIndex(std::string_view Line, std::int32_t Col, const TTabStops& Stops);
// The byte offset inside Line of character index CharIndex; the line's length past its end.
std::int32_t CharIndexToByte(std::string_view Line, std::int32_t CharIndex);

// The lines of a buffer's bytes: CR LF, lone LF and lone CR each end a line; there is one line
// more than line breaks.
struct TLineSpan {
  std::int32_t Start = 0;  // byte offset of the line's first byte
  std::int32_t Length = 0; // bytes without the line break
};
std::vector<TLineSpan> SplitLines(std::string_view Bytes);

}  // namespace kyx::ota::host
