// The matrix grid over a real project: the cycle group of symdef in the Free Pascal compiler.
#include "UnitDepsWidgets/DSMGrids.h"

#include "UnitDeps/DSMConvert.h"
#include "support/gui/GuiTestSupport.h"
#include "../UnitDeps/UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace kyx {
namespace {

TEST(CorpusDSMGrid, ShowsTheCompilerGroupWithTheHintsOfItsMarks) {
  TUnitDependencyAnalyzer a;
  // The test depends on a source tree that may be absent; the skip leaves the test body at once,
  // so nothing below runs without the analysis.
  if (!test::AnalyzeFpcCompiler(a)) GTEST_SKIP() << "fpc-source-3.2.2 is not installed";
  int symdef;
  ASSERT_TRUE(a.FindUnit(QStringLiteral("symdef"), symdef));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new TDSMGrid(&window);
  layout->addWidget(grid);
  window.resize(900, 700);
  // The matrix is filled in place inside the grid, and UpdateMatrix must follow so that the grid
  // takes its column count and sizes from it.
  CreateCycleMatrix(&a, a.Units(symdef), grid->Matrix());
  grid->UpdateMatrix();
  ASSERT_GT(grid->ColCount(), 100);
  test::SaveScreenshot(&window, QStringLiteral("TDSMGrid-compiler"));

  // The first three marked cells of the visible part: each holds ink and the hint of its use.
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  // Painting into an image the size of the viewport keeps the coordinates equal to those of
  // CellRect and HintAt.
  grid->PaintCells(painter, image.rect());
  int checked = 0;
  for (int row = 1; row < grid->RowCount() && checked < 3; ++row)
    for (int col = 1; col < grid->ColCount() && checked < 3; ++col) {
      const QRect cell = grid->CellRect(col, row);
      // Cells further right would stick out as well, so only this row is left.
      if (!image.rect().contains(cell)) break;
      TDependency* edge = nullptr;
      // Row and column 0 are headers, so cell (col, row) stands for nodes col - 1 and row - 1. The
      // column's unit is the user and the row's unit the used one.
      if (!grid->Matrix().Nodes(col - 1)->DependsOn(grid->Matrix().Nodes(row - 1), &edge)) continue;
      SCOPED_TRACE(testing::Message() << col << "," << row);
      const QString expected = QStringLiteral("%1\n uses\n%2\n in the %3 uses clause")
                                   .arg(grid->Matrix().Nodes(col - 1)->Name(), grid->Matrix().Nodes(row - 1)->Name(),
                                        edge->IsPublic() ? QStringLiteral("interface") : QStringLiteral("implementation"));
      EXPECT_EQ(grid->HintAt(cell.center()), expected);
      // The grid lines are cut off, so any pixel that differs from the top-left one belongs to the
      // mark.
      const QRect inner = cell.adjusted(1, 1, -2, -2);
      bool ink = false;
      for (int y = inner.top(); y <= inner.bottom() && !ink; ++y)
        for (int x = inner.left(); x <= inner.right() && !ink; ++x) ink = image.pixel(x, y) != image.pixel(inner.topLeft());
      EXPECT_TRUE(ink);
      ++checked;
    }
  // Without this count the test would pass even if no marked cell had been visible.
  EXPECT_EQ(checked, 3);
}

}  // namespace
}  // namespace kyx
