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

// The line starts of a buffer's bytes, kept up to date through its changes: a change of one span
// rescans only that span's lines and shifts the starts after it.
class TLineIndex {
 public:
  void Rebuild(std::string_view Bytes);
  // Bytes [Start, End) of the old bytes gave way to Inserted bytes; New holds the result.
  void Update(std::string_view New, std::int32_t Start, std::int32_t End, std::int32_t Inserted);
  std::int32_t Count() const { return static_cast<std::int32_t>(FStarts.size()); }
  // Line Index (from 0) of Bytes (the bytes the index describes); Index must exist.
  TLineSpan Span(std::string_view Bytes, std::int32_t Index) const;
  // The line (from 0) holding byte Pos (a line break belongs to its line).
  std::int32_t LineOf(std::int32_t Pos) const;
  std::vector<TLineSpan> Spans(std::string_view Bytes) const;

 private:
  std::vector<std::int32_t> FStarts{0};
};

}  // namespace kyx::ota::host
