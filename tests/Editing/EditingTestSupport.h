// Test support of the editing engine: fixtures with cursor and selection marks (read by
// support/FixtureMarks.h), and the line-by-line comparison of a buffer with its expected text.
#pragma once

#include "Parser/DelphiExplorerTestSupport.h"  // parsing fixtures, and how Qt strings print
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"
#include "support/FixtureMarks.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>

namespace kyx {
class TEditorInterface;
class TTextEditorInterface;
}

namespace kyx::test {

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

// Fresh code snippet stores holding the snippet types the add-in defines at start-up for the
// editing engine: "method-implementation" with its predefined "Default method body" and "Call
// inherited / base method", and "property-getter" and "property-setter" without snippets.
// FinalizeCodeSnippets frees them.
void ResetSnippetStores();
// Adds a predefined snippet to a type of the Pascal store.
void AddPascalSnippet(const QString& TypeName, const QString& Name, const QString& Code);

}  // namespace kyx::test
