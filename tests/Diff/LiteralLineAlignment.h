// A plain model of the line alignment, written step by step from the rules with no speed-ups:
// every comparison trims copies of both lines and compares them with SameText or exactly. The
// engine's tests compare its outputs and comparison counts with this model's.
#pragma once

#include "Diff/StrDiff.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kyx::test {

struct TAlignedLine {
  QString Text;
  TDiffLineKind Kind;
};

// Two aligned outputs and how many line comparisons made them.
struct TAlignment {
  std::vector<TAlignedLine> Left, Right;
  int64_t Comparisons = 0;
};

// Whether two lines are equal under the flags of Settings.
bool LinesCompareEqual(const TStringsDifferenceSettings& Settings, QString A, QString B);

// Aligns Left and Right with the windows and flags of Settings (windows already in range).
TAlignment AlignLiterally(const TStringsDifferenceSettings& Settings, const QStringList& Left,
                                 const QStringList& Right);

}  // namespace kyx::test
