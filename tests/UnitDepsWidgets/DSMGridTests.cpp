// The matrix grid: layout, the marks drawn in their cells, hints, the current cell, images and
// styles, on the six-unit cycle group of the matrix tests.
#include "UnitDepsWidgets/DSMGrids.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/ImgList.h"
#include "UnitDeps/DSMConvert.h"
#include "support/gui/GuiTestSupport.h"
#include "../UnitDeps/UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

namespace kyx {
namespace {

using test::AddSixUnits;
using test::TGraphAnalyzer;

// The matrix of the six-unit group, row by row ("." no mark).
const char* const Golden[] = {"....-+", "+.....", "+.....", ".+-...", "...+..", "...-.."};

// A grid inside a window (so that it has a parent), filled with the six-unit group.
class DSMGridFixture : public ::testing::Test {
protected:
  // The matrix is filled before UpdateMatrix, which sizes the grid from it. The window is not
  // shown here; tests that need events or a tool tip show it themselves.
  void SetUp() override {
    AddSixUnits(FAnalyzer);
    FWindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(FWindow.get());
    FGrid = new TDSMGrid(FWindow.get());
    layout->addWidget(FGrid);
    FWindow->resize(260, 260);
    CreateCycleMatrix(&FAnalyzer, FAnalyzer.M("D"), FGrid->Matrix());
    FGrid->UpdateMatrix();
  }
  // The current style is shared by all tests, so it is reset here, which also happens when a test
  // stops at a failed assertion.
  void TearDown() override { TKyxStyle::SetCurrentStyle(nullptr); }

  // The grid's cells as painted now, at the viewport's size.
  QImage Paint() const {
    // The window may not have been laid out yet, so the image gets at least 200 by 200 pixels to
    // leave room for the cells being examined.
    QImage image(FGrid->viewport()->size().expandedTo(QSize(200, 200)), QImage::Format_RGB32);
    QPainter painter(&image);
    FGrid->PaintCells(painter, image.rect());
    return image;
  }

  // The pixels of a cell's inside (grid lines left out) that differ from its top-left one,
  // and the number of pixel rows they lie on.
  static int Ink(const QImage& Image, const QRect& Cell, int* Rows = nullptr) {
    // One pixel goes at the left and top, two at the right and bottom: a cell 20 pixels wide
    // leaves 17.
    const QRect inner = Cell.adjusted(1, 1, -2, -2);
    const QRgb fill = Image.pixel(inner.topLeft());
    int count = 0;
    int rows = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
      bool row = false;
      for (int x = inner.left(); x <= inner.right(); ++x)
        if (Image.pixel(x, y) != fill) {
          ++count;
          row = true;
        }
      // A row counts once however many of its pixels differ. This tells a tall "+" from a flat
      // "-".
      rows += row ? 1 : 0;
    }
    if (Rows != nullptr) *Rows = rows;
    return count;
  }

  // Members are destroyed in reverse order, so the analyzer outlives the window and the grid in
  // it.
  TGraphAnalyzer FAnalyzer;
  std::unique_ptr<QWidget> FWindow;
  // Owned by the window through Qt's parent relation, so it is not deleted here.
  TDSMGrid* FGrid = nullptr;
};

TEST_F(DSMGridFixture, SizesSquareCellsAndHeadersFromTheFont) {
  // Six units plus the header column.
  EXPECT_EQ(FGrid->ColCount(), 7);
  EXPECT_EQ(FGrid->RowCount(), 7);
  const QFontMetrics metrics(FGrid->font());
  const int dpi = FGrid->logicalDpiY();
  // The minimum of 12 pixels is meant for 96 dpi and scales with the screen: at 144 dpi it is 18.
  // The font's height wins when it is larger.
  const int cell = std::max(12 * dpi / 96, metrics.boundingRect(QStringLiteral("WyG")).height());
  EXPECT_EQ(FGrid->DefaultColWidth(), cell + 4);
  EXPECT_EQ(FGrid->DefaultRowHeight(), FGrid->DefaultColWidth());
  // The names are single letters, so at 96 dpi the minimum of 32 normally decides and the header
  // measures 32 + 6 = 38 pixels.
  const int header = std::max(32 * dpi / 96, metrics.horizontalAdvance(QStringLiteral("A")));
  EXPECT_EQ(FGrid->ColWidths(0), header + 6);
  EXPECT_EQ(FGrid->RowHeights(0), header + 6);
  EXPECT_EQ(FGrid->ColWidths(3), FGrid->DefaultColWidth());
  // Column 2 starts after the header and one cell, row 1 directly after the header.
  EXPECT_EQ(FGrid->CellRect(2, 1), QRect(header + 6 + FGrid->DefaultColWidth(), header + 6, cell + 4, cell + 4));

  // A long name widens the headers.
  TGraphAnalyzer other;
  // Two units that use each other are the smallest cycle of several units; with the header they
  // give three columns.
  other.Add(QStringLiteral("AVeryLongUnitNameIndeed"), {"B"});
  other.Add(QStringLiteral("B"), {"AVeryLongUnitNameIndeed"});
  CreateCycleMatrix(&other, other.M("B"), FGrid->Matrix());
  FGrid->UpdateMatrix();
  EXPECT_EQ(FGrid->ColCount(), 3);
  // Here the name is wider than the minimum, so its width plus the same 6 pixels decides.
  EXPECT_EQ(FGrid->ColWidths(0), metrics.horizontalAdvance(QStringLiteral("AVeryLongUnitNameIndeed")) + 6);
}

TEST_F(DSMGridFixture, DrawsEveryMarkInItsCellAndNothingElsewhere) {
  test::SaveScreenshot(FWindow.get(), QStringLiteral("TDSMGrid-fixture"));
  const QImage image = Paint();
  for (int row = 1; row <= 6; ++row)
    for (int col = 1; col <= 6; ++col) {
      SCOPED_TRACE(testing::Message() << "col " << col << " row " << row);
      int rows = 0;
      const int ink = Ink(image, FGrid->CellRect(col, row), &rows);
      // Golden has no header row or column, hence the shift by one: cell (6, 1) is the last
      // character of the first string, a "+".
      const char mark = Golden[row - 1][col - 1];
      if (mark == '.') {
        EXPECT_EQ(ink, 0);
      } else {
        EXPECT_GT(ink, 0);
        // "+" has a vertical stroke, "-" is a bar a pixel or two high.
        if (mark == '+') EXPECT_GE(rows, 3);
        else EXPECT_LE(rows, 2);
      }
    }
  // The headers hold the names; the corner nothing.
  EXPECT_EQ(Ink(image, FGrid->CellRect(0, 0)), 0);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_GT(Ink(image, FGrid->CellRect(0, i)), 0) << i;
    EXPECT_GT(Ink(image, FGrid->CellRect(i, 0)), 0) << i;
  }
}

TEST_F(DSMGridFixture, TopHeadersAreWrittenBottomToTop) {
  const QImage image = Paint();
  // The ink of a rotated name lies in a band across the column, near the cell's bottom.
  const QRect cell = FGrid->CellRect(1, 0);
  // The limits start crossed over, top at the bottom edge and bottom at the top edge. If no ink is
  // found they stay that way and the ASSERT_LE below fails.
  int top = cell.bottom();
  int bottom = cell.top();
  for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
    for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
      if (image.pixel(x, y) != image.pixel(cell.left() + 1, cell.top() + 1)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_LE(top, bottom);
  EXPECT_GT(top, cell.center().y());  // a one-letter name stays in the lower half
  // The text starts at the lower edge, within 12 pixels of it.
  EXPECT_GE(bottom, cell.bottom() - 12);
}

// The position is given as column, then row, like the arguments of CellRect.
struct THintCase {
  int Col;
  int Row;
  const char16_t* Hint;
};

TEST_F(DSMGridFixture, HintsOfTheCellUnderTheMouse) {
  // A column header gives the plain name, a row header the name with "dependencies", the corner
  // nothing. In a marked cell the column's unit uses the row's: (5, 1) is a "-" in Golden, so E
  // uses A in the implementation. Unmarked cells, on the diagonal or off it, have no hint.
  const THintCase cases[] = {
      {0, 0, u""},
      {1, 0, u"A"},
      {6, 0, u"F"},
      {0, 4, u"D dependencies"},
      {5, 1, u"E\n uses\nA\n in the implementation uses clause"},
      {6, 1, u"F\n uses\nA\n in the interface uses clause"},
      {3, 4, u"C\n uses\nD\n in the implementation uses clause"},
      {2, 2, u""},
      {1, 6, u""},
  };
  for (const THintCase& c : cases)
    EXPECT_EQ(FGrid->HintAt(FGrid->CellRect(c.Col, c.Row).center()), QString::fromUtf16(c.Hint))
        << c.Col << "," << c.Row;
  // Beyond the last cell: none.
  const QRect last = FGrid->CellRect(6, 6);
  EXPECT_EQ(FGrid->HintAt(last.bottomRight() + QPoint(5, 5)), QString());

  // Through the tool tip event.
  FWindow->show();
  const QPoint at = FGrid->CellRect(6, 1).center();
  // The event is sent directly, so the test need not wait for the hover delay. It carries the
  // position twice, relative to the viewport and on the screen.
  QHelpEvent help(QEvent::ToolTip, at, FGrid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(FGrid->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("F\n uses\nA\n in the interface uses clause"));
  // The tool tip belongs to the application, not to the grid, so it is hidden before other tests
  // run.
  QToolTip::hideText();
  EXPECT_EQ(TDSMGrid::HintHidePause, 5000);
}

TEST_F(DSMGridFixture, ClicksAndKeysMoveTheCurrentCell) {
  FWindow->show();
  int clicks = 0;
  FGrid->OnClick = [&](TDSMGrid* Sender) {
    EXPECT_EQ(Sender, FGrid);
    ++clicks;
  };
  // Filling the grid already makes a cell current, in the row of the first unit.
  EXPECT_EQ(FGrid->SelectedNode()->Name(), QStringLiteral("A"));
  QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, FGrid->CellRect(3, 4).center());
  EXPECT_EQ(FGrid->Col(), 3);
  EXPECT_EQ(FGrid->Row(), 4);
  // The selected node is that of the row: cell (3, 4) gives D, not the C of its column.
  EXPECT_EQ(FGrid->SelectedNode()->Name(), QStringLiteral("D"));
  EXPECT_EQ(clicks, 1);
  // A header is no current cell.
  QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, FGrid->CellRect(2, 0).center());
  EXPECT_EQ(FGrid->Row(), 4);
  QTest::keyClick(FGrid, Qt::Key_Down);
  EXPECT_EQ(FGrid->SelectedNode()->Name(), QStringLiteral("E"));
  QTest::keyClick(FGrid, Qt::Key_Down);
  QTest::keyClick(FGrid, Qt::Key_Down);  // stays on the last row
  EXPECT_EQ(FGrid->Row(), 6);
  QTest::keyClick(FGrid, Qt::Key_Home);
  EXPECT_EQ(FGrid->Col(), 1);
  QTest::keyClick(FGrid, Qt::Key_Left);
  // Column 1 is the leftmost a current cell can have, so Left does not enter the header.
  EXPECT_EQ(FGrid->Col(), 1);
  // The total fits the one click on a cell plus five key presses. It counts the two keys that
  // moved nothing, the third Down and Left, and leaves out the click on the header.
  EXPECT_EQ(clicks, 6);
}

TEST(DSMGrid, AnEmptyGridHasNoSelectedNodeAndPaintsOnlyTheCorner) {
  TDSMGrid grid;
  grid.resize(100, 100);
  EXPECT_EQ(grid.SelectedNode(), nullptr);
  // With no units only the header column remains.
  EXPECT_EQ(grid.ColCount(), 1);
  // These are the sizes before any UpdateMatrix, and they are not square yet.
  EXPECT_EQ(grid.DefaultColWidth(), 16);
  EXPECT_EQ(grid.DefaultRowHeight(), 18);
  grid.UpdateMatrix();
  // Row 0 is the header, so here it means that there is no current cell.
  EXPECT_EQ(grid.Row(), 0);
  EXPECT_EQ(grid.SelectedNode(), nullptr);
  QImage image(100, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  // There is nothing to compare here: the call has to get through without any node to read.
  grid.PaintCells(painter, image.rect());
  EXPECT_EQ(grid.HintAt(QPoint(5, 5)), QString());
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.Row(), 0);
}

TEST_F(DSMGridFixture, ClearingTheGraphForgetsItsNodes) {
  // Clearing the graph has to empty the matrix as well, since the matrix refers to the graph's
  // nodes.
  FGrid->ClearStructure();
  EXPECT_EQ(FGrid->ColCount(), 1);
  EXPECT_EQ(FGrid->Matrix().NodeCount(), 0);
  EXPECT_EQ(FGrid->SelectedNode(), nullptr);
  EXPECT_EQ(FGrid->HintAt(FGrid->CellRect(1, 1).center()), QString());
  Paint();  // under the sanitizers: no freed node is read

  // Refilling leaves no stale node behind either: the matrix lets go before the graph is built.
  CreateCycleMatrix(&FAnalyzer, FAnalyzer.M("A"), FGrid->Matrix());
  // Starting from A gives the same six units as starting from D, because they form one cycle
  // group.
  EXPECT_EQ(FGrid->Matrix().NodeCount(), 6);
  FGrid->Matrix().Clear();
  EXPECT_EQ(FGrid->Matrix().NodeCount(), 0);
  // Clearing the matrix empties the graph behind it too, so the two cannot get out of step.
  EXPECT_EQ(FGrid->Structure()->Count(), 0);
}

TEST_F(DSMGridFixture, DrawsTheImagesAndFallsBackToSignsWhenTheListIsFreed) {
  // The list has no owner, so the test itself deletes it further down.
  auto* images = new TImageList(nullptr, 16, 16);
  images->Add(TPlaceholderImages::Icon(QStringLiteral("Public")));
  images->Add(TPlaceholderImages::Icon(QStringLiteral("Private")));
  FGrid->SetImages(images);
  // The indexes follow the order of the Add calls above.
  FGrid->SetPublicImageIndex(0);
  FGrid->SetPrivateImageIndex(1);
  // The cell size depends on the images, so it has to be worked out again after they are set.
  FGrid->UpdateMatrix();
  EXPECT_GE(FGrid->DefaultColWidth(), 16 + 4);
  test::SaveScreenshot(FWindow.get(), QStringLiteral("TDSMGrid-images"));

  // One pixel of each icon serves as its fingerprint. The assertion below makes sure that the two
  // differ, as otherwise finding one would prove nothing.
  const QRgb publicColour = images->Pixmap(0).toImage().pixel(8, 2);
  const QRgb privateColour = images->Pixmap(1).toImage().pixel(8, 2);
  ASSERT_NE(publicColour, privateColour);
  // The whole cell is searched, so the check does not depend on where in the cell the image is
  // placed.
  auto holds = [](const QImage& Image, const QRect& Cell, QRgb Colour) {
    for (int y = Cell.top(); y <= Cell.bottom(); ++y)
      for (int x = Cell.left(); x <= Cell.right(); ++x)
        if (Image.pixel(x, y) == Colour) return true;
    return false;
  };
  QImage image = Paint();
  EXPECT_TRUE(holds(image, FGrid->CellRect(6, 1), publicColour));
  EXPECT_FALSE(holds(image, FGrid->CellRect(6, 1), privateColour));
  EXPECT_TRUE(holds(image, FGrid->CellRect(5, 1), privateColour));
  // Cell (4, 1) is unmarked, so no image belongs there.
  EXPECT_FALSE(holds(image, FGrid->CellRect(4, 1), publicColour));

  // The grid is not told by the test that the list is gone; it has to drop its pointer itself, or
  // the next painting would read freed memory.
  delete images;
  EXPECT_EQ(FGrid->Images(), nullptr);
  image = Paint();
  EXPECT_FALSE(holds(image, FGrid->CellRect(6, 1), publicColour));
  int rows = 0;
  EXPECT_GT(Ink(image, FGrid->CellRect(6, 1), &rows), 0);
  EXPECT_GE(rows, 3);  // "+"
  EXPECT_GT(Ink(image, FGrid->CellRect(5, 1), &rows), 0);
  EXPECT_LE(rows, 2);  // "-"
}

TEST_F(DSMGridFixture, PaintsWithTheIDEStyle) {
  TKyxStyle::SetCurrentStyle(IDEStyleServices());
  const QImage image = Paint();
  test::SaveScreenshot(FWindow.get(), QStringLiteral("TDSMGrid-ide-style"));
  const TCustomStyleServices* style = IDEStyleServices();
  // A diagonal cell holds no mark, so its first inner pixel shows the plain background.
  const QRect cell = FGrid->CellRect(2, 2).adjusted(1, 1, -2, -2);
  EXPECT_EQ(QColor(image.pixel(cell.topLeft())), ColorToQColor(style->GetStyleColor(scGrid), style));
  const QRect header = FGrid->CellRect(0, 3).adjusted(1, 1, -2, -2);
  EXPECT_EQ(QColor(image.pixel(header.topLeft())), ColorToQColor(style->GetStyleColor(scButtonNormal), style));
  // Marks in the style's text colour.
  const QColor text = ColorToQColor(style->GetStyleFontColor(sfGridItemNormal), style);
  // Smoothed text blends its edges with the background, so it is enough for one pixel to have the
  // exact colour.
  bool found = false;
  const QRect marked = FGrid->CellRect(6, 1);
  for (int y = marked.top(); y < marked.bottom() && !found; ++y)
    for (int x = marked.left(); x < marked.right() && !found; ++x) found = QColor(image.pixel(x, y)) == text;
  EXPECT_TRUE(found);
  // Back to the system style: the palette's base colour.
  TKyxStyle::SetCurrentStyle(nullptr);
  const QImage plain = Paint();
  EXPECT_EQ(QColor(plain.pixel(cell.topLeft())), FGrid->palette().color(QPalette::Base));
}

}  // namespace
}  // namespace kyx
