// Test support of the editing engine: fixtures with cursor and selection marks, and the
// line-by-line comparison of a buffer with its expected text.
//
// A fixture is a small source holding marks no Pascal text holds: "⎀" the cursor, "⟦" and "⟧"
// around the selection (without "⎀" the cursor stands at the selection's end). The reader
// strips them and records raw positions (0-based lines and columns of the stripped text).
#pragma once

#include "Parser/DelphiExplorerTestSupport.h"  // parsing fixtures, and how Qt strings print
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>

namespace kyx {
class TEditorInterface;
class TTextEditorInterface;
}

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
// ParseFixture of a UTF-8 file below tests/data/editing ("channel/five_lines.txt").
TFixture ReadFixture(const QString& RelativePath);
// The expected text of a case of a fixture: "<fixture>.<case>.pas" beside it, the fixture's
// own extension replaced ("channel/five_lines.txt", "at_2": "channel/five_lines.at_2.pas").
TFixture ReadExpected(const QString& FixturePath, const QString& CaseName);
// Replaces the buffer's lines by the fixture's.
void LoadLines(const TFixture& Fixture, TStrings& Buffer);
// Gives the editor the fixture's selection and cursor (none when the fixture has none).
void ApplyMarks(const TFixture& Fixture, TTextEditorInterface& Editor);

// Compares the buffer with the expected lines, exactly; the failure names the first line
// that differs (0-based) with both texts, or the line counts.
::testing::AssertionResult SameLines(const QStringList& Expected, const TStrings& Actual);
::testing::AssertionResult SameLines(const QStringList& Expected, const QStringList& Actual);
// SameLines with the expected text's lines; when the expected text holds marks, the editor's
// cursor and selection must match them too (no selection mark: no selection).
::testing::AssertionResult SameGolden(const TFixture& Expected, const TStrings& Buffer, TEditorInterface& Editor);

}  // namespace kyx::test
