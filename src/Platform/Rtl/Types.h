// Plain point and rectangle records of the run-time library.
#pragma once

namespace kyx {

// A point: X is the column (or horizontal coordinate), Y the line (or vertical coordinate).
struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle given by its four edges. Users decide what the edges mean; the editing engine
// keeps lines in Top and Bottom and columns in Left and Right.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace kyx
