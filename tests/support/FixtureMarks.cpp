/*
 * Turns a marked source text into plain lines plus the positions where the marks stood.
 * ParseFixture copies ordinary characters and notes a position at each mark; every misuse goes
 * through FixtureError, which throws, so no half-marked fixture is returned.
 */
#include "support/FixtureMarks.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

namespace kyx::test {

namespace {

[[noreturn]] void FixtureError(const QString& What, int Line) {
  throw Exception(What + QStringLiteral(" in fixture line ") + QString::number(Line + 1));
}

}  // namespace

TFixture ParseFixture(const QString& Text) {
  TStringList lines;
  lines.SetText(Text);
  TFixture fixture;
  std::optional<TPoint> selStart;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString raw = lines.Get(i);
    QString line;
    line.reserve(raw.size());
    for (QChar c : raw) {
      // The column is the stripped line's length so far, so earlier marks don't shift later ones:
      // "a⟦b⟧" gives start 1 and end 2.
      const TPoint here{static_cast<int>(line.size()), i};
      if (c == CursorMark) {
        if (fixture.Cursor) FixtureError(QStringLiteral("A second cursor mark"), i);
        fixture.Cursor = here;
      } else if (c == SelectionStartMark) {
        if (selStart || fixture.Selection) FixtureError(QStringLiteral("A second selection start"), i);
        selStart = here;
      } else if (c == SelectionEndMark) {
        if (!selStart) FixtureError(QStringLiteral("A selection end without its start"), i);
        if (fixture.Selection) FixtureError(QStringLiteral("A second selection end"), i);
        fixture.Selection = TRect{selStart->X, selStart->Y, here.X, here.Y};
      } else {
        line += c;
      }
    }
    fixture.Lines << line;
  }
  // Checked only after the last line, because a selection may span several lines.
  if (selStart && !fixture.Selection) FixtureError(QStringLiteral("A selection start without its end"), selStart->Y);
  if (fixture.Selection && !fixture.Cursor) fixture.Cursor = TPoint{fixture.Selection->Right, fixture.Selection->Bottom};
  return fixture;
}

}  // namespace kyx::test
