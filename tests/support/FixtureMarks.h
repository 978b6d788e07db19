// Fixtures with cursor and selection marks. A fixture is a small source holding marks no Pascal
// text holds: "⎀" the cursor, "⟦" and "⟧" around the selection (without "⎀" the cursor stands at
// the selection's end). The reader strips them and records raw positions (0-based lines and
// columns of the stripped text).
#pragma once

#include "Platform/Rtl/Types.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kyx::test {

inline constexpr char16_t CursorMark = u'\u2380';          // "⎀"
inline constexpr char16_t SelectionStartMark = u'\u27E6';  // "⟦"
inline constexpr char16_t SelectionEndMark = u'\u27E7';    // "⟧"

struct TFixture {
  QStringList Lines;
  // Line (Y) and raw column (X) of the cursor.
  std::optional<TPoint> Cursor;
  // Top/Left at "⟦", Bottom/Right at "⟧".
  std::optional<TRect> Selection;
};

// Splits Text into lines as the edit buffer does (CR LF, CR or LF; a final break adds no
// line) and takes the marks out. A mark twice, "⟧" before "⟦" or one of the pair alone
// raises an Exception naming the fault and the line.
TFixture ParseFixture(const QString& Text);

}  // namespace kyx::test
