/*
 * Draws a scrollable matrix from a TDSMMatrix and turns mouse, key and tooltip events into cells.
 * UpdateMatrix measures the header and cell sizes; positions follow from them by arithmetic, with
 * ColLeft and RowTop going from cell to content pixel and ColAt and RowAt going back. The scroll
 * bar values are the offset between content and viewport, which painting, hit tests and hints
 * apply alike. Mouse presses on cells and the navigation keys end in SetCurrentCell, which holds
 * the range check, the scrolling and the OnClick call. As the sizes are cached, UpdateMatrix has
 * to run after the graph has changed.
 */
#include "UnitDepsWidgets/DSMGrids.h"

#include "Platform/Vcl/ImgList.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace kyx {

namespace {

// Converts a size meant for 96 dpi to the widget's own resolution: 32 stays 32 at 96 dpi and
// becomes 48 at 144. A resolution of zero or less leaves the value as it is.
int Scaled(const QWidget* W, int Value) {
  const int Dpi = W->logicalDpiY();
  return Dpi > 0 ? Value * Dpi / 96 : Value;
}

}  // namespace

TDSMGrid::TDSMGrid(QWidget* AParent) : QAbstractScrollArea(AParent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The colours are looked up again during each paint, so a repaint is all that a style change
  // needs.
  FStyleSubscription = TKyxStyle::Subscribe([this] { viewport()->update(); });
  UpdateScrollBars();
}

TDSMGrid::~TDSMGrid() = default;

// The matrix goes first because the scroll ranges are computed from its counts. Cell (0, 0) stands
// for "no current cell".
void TDSMGrid::ClearStructure() {
  FMatrix.Clear();
  FCol = 0;
  FRow = 0;
  UpdateScrollBars();
  viewport()->update();
}

void TDSMGrid::UpdateMatrix() {
  FMatrix.UpdateMatrix();
  const QFontMetrics Metrics(font());
  int HeaderSize = Scaled(this, 32);
  // Rows and columns carry the same names, so the longest one sizes both the left header's width
  // and the top header's height, where the text is turned.
  for (int I = 0; I < FMatrix.NodeCount(); ++I)
    HeaderSize = std::max(HeaderSize, Metrics.horizontalAdvance(FMatrix.Nodes(I)->Name()));
  int CellSize = Images() != nullptr ? Images()->Width() : Scaled(this, 12);
  if (parentWidget() != nullptr) CellSize = std::max(CellSize, Metrics.boundingRect(QStringLiteral("WyG")).height());
  // Cells are square. With a 16 pixel image and a text height of 15, the cell becomes 16 + 4 = 20
  // pixels.
  FDefaultColWidth = CellSize + 4;
  FDefaultRowHeight = FDefaultColWidth;
  FHeaderColWidth = HeaderSize + 6;
  FHeaderRowHeight = HeaderSize + 6;
  if (FMatrix.NodeCount() > 0) {
    // A current cell that still fits is kept, and (0, 0) moves to (1, 1). std::clamp needs a lower
    // bound no greater than the upper one, hence the test for nodes first.
    FCol = std::clamp(FCol, 1, ColCount() - 1);
    FRow = std::clamp(FRow, 1, RowCount() - 1);
  } else {
    FCol = 0;
    FRow = 0;
  }
  UpdateScrollBars();
  viewport()->update();
}

// Images() answers from the guard, so pointer and guard must be set together. The cell sizes stay
// as they are here; the list's width enters them in UpdateMatrix.
void TDSMGrid::SetImages(TCustomImageList* Value) {
  FImages = Value;
  FImagesGuard = Value;
  viewport()->update();
}

void TDSMGrid::SetPublicImageIndex(int Value) {
  FPublicImageIndex = Value;
  viewport()->update();
}

void TDSMGrid::SetPrivateImageIndex(int Value) {
  FPrivateImageIndex = Value;
  viewport()->update();
}

// Content position of a column's left edge: with a header of 38 and cells of 20, column 3 starts
// at 38 + 2 * 20 = 78. Passing ColCount() gives the total width, which UpdateScrollBars relies on.
int TDSMGrid::ColLeft(int ACol) const { return ACol == 0 ? 0 : FHeaderColWidth + (ACol - 1) * FDefaultColWidth; }
int TDSMGrid::RowTop(int ARow) const { return ARow == 0 ? 0 : FHeaderRowHeight + (ARow - 1) * FDefaultRowHeight; }

// Inverse of ColLeft. With the same sizes, X = 77 gives 1 + 39 / 20 = 2 and X = 78 gives 1 + 40 /
// 20 = 3. Negative positions are caught first, as they would otherwise count as the header.
int TDSMGrid::ColAt(int X) const {
  if (X < 0) return -1;
  if (X < FHeaderColWidth) return 0;
  const int C = 1 + (X - FHeaderColWidth) / FDefaultColWidth;
  return C < ColCount() ? C : -1;
}

int TDSMGrid::RowAt(int Y) const {
  if (Y < 0) return -1;
  if (Y < FHeaderRowHeight) return 0;
  const int R = 1 + (Y - FHeaderRowHeight) / FDefaultRowHeight;
  return R < RowCount() ? R : -1;
}

QRect TDSMGrid::CellRect(int ACol, int ARow) const {
  return QRect(ColLeft(ACol) - horizontalScrollBar()->value(), RowTop(ARow) - verticalScrollBar()->value(),
               ColWidths(ACol), RowHeights(ARow));
}

bool TDSMGrid::MouseToCell(const QPoint& Pos, int& ACol, int& ARow) const {
  ACol = ColAt(Pos.x() + horizontalScrollBar()->value());
  ARow = RowAt(Pos.y() + verticalScrollBar()->value());
  return ACol >= 0 && ARow >= 0;
}

QString TDSMGrid::HintAt(const QPoint& Pos) const {
  int C = 0;
  int R = 0;
  if (!MouseToCell(Pos, C, R)) return {};
  return FMatrix.HintText(C, R);
}

// The scroll bars count pixels, so their values serve directly as drawing offsets. Content 600
// wide in a viewport of 400 gives the range 0 to 200; content that fits gives 0 to 0. Needed after
// a change of counts, cell sizes or viewport size.
void TDSMGrid::UpdateScrollBars() {
  const int TotalW = ColLeft(ColCount());
  const int TotalH = RowTop(RowCount());
  const QSize View = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, TotalW - View.width()));
  horizontalScrollBar()->setPageStep(View.width());
  horizontalScrollBar()->setSingleStep(FDefaultColWidth);
  verticalScrollBar()->setRange(0, std::max(0, TotalH - View.height()));
  verticalScrollBar()->setPageStep(View.height());
  verticalScrollBar()->setSingleStep(FDefaultRowHeight);
}

// Callers may pass positions outside the cells, such as FCol - 1 at the left edge, and leave the
// limits to the clamp. Without nodes there is no valid cell and nothing happens.
void TDSMGrid::SetCurrentCell(int ACol, int ARow) {
  if (FMatrix.NodeCount() == 0) return;
  FCol = std::clamp(ACol, 1, ColCount() - 1);
  FRow = std::clamp(ARow, 1, RowCount() - 1);
  // Scroll the cell into view.
  const QRect Cell(ColLeft(FCol), RowTop(FRow), FDefaultColWidth, FDefaultRowHeight);
  const QSize View = viewport()->size();
  QScrollBar* H = horizontalScrollBar();
  QScrollBar* V = verticalScrollBar();
  // Scrolling back leaves a header's width before the cell, so column 1 scrolls to 0 and shows the
  // row names again. Scrolling forward stops once the cell's last pixel is inside; the + 1 is
  // there because QRect::right() is that last pixel, not the one after it.
  if (Cell.left() < H->value() + FHeaderColWidth) H->setValue(Cell.left() - FHeaderColWidth);
  else if (Cell.right() >= H->value() + View.width()) H->setValue(Cell.right() + 1 - View.width());
  if (Cell.top() < V->value() + FHeaderRowHeight) V->setValue(Cell.top() - FHeaderRowHeight);
  else if (Cell.bottom() >= V->value() + View.height()) V->setValue(Cell.bottom() + 1 - View.height());
  viewport()->update();
  // Called last, so a handler sees the new cell and scroll position. It also runs when the clamp
  // left the cell where it was.
  if (OnClick) OnClick(this);
}

void TDSMGrid::paintEvent(QPaintEvent* Event) {
  QPainter Painter(viewport());
  PaintCells(Painter, Event->rect());
}

// What painting the cells needs, worked out once per paint.
struct TDSMGrid::TPaintContext {
  // Left unset by the constructor; PaintCells fills all seven before the first cell is drawn.
  QColor Fill, FixedFill, Text, FixedText, Line, Highlight, HighlightText;
  QFont Bold;
  QFontMetrics Metrics;
  QFontMetrics BoldMetrics;
  // Members are initialised in the order of declaration, so these must stay below BoldMetrics,
  // which measures them.
  int PlusWidth, MinusWidth;
  explicit TPaintContext(const QFont& Font, const QFont& BoldFont)
      : Bold(BoldFont), Metrics(Font), BoldMetrics(BoldFont),
        PlusWidth(BoldMetrics.horizontalAdvance(u'+')), MinusWidth(BoldMetrics.horizontalAdvance(u'-')) {}
};

void TDSMGrid::PaintCells(QPainter& Painter, const QRect& Rect) {
  QFont BoldFont = font();
  BoldFont.setBold(true);
  TPaintContext Context(font(), BoldFont);
  // Both branches must set the same colours; a colour added to the context needs a line in each.
  if (TKyxStyle::IsStyled()) {
    const TCustomStyleServices* Style = TKyxStyle::GetCurrentStyle();
    Context.Fill = ColorToQColor(Style->GetStyleColor(scGrid), Style);
    Context.FixedFill = ColorToQColor(Style->GetStyleColor(scButtonNormal), Style);
    Context.Text = ColorToQColor(Style->GetStyleFontColor(sfGridItemNormal), Style);
    Context.FixedText = ColorToQColor(Style->GetStyleFontColor(sfGridItemFixedNormal), Style);
    Context.Line = ColorToQColor(Style->GetStyleColor(scBorder), Style);
    Context.Highlight = ColorToQColor(Style->GetSystemColor(clHighlight), Style);
    Context.HighlightText = ColorToQColor(Style->GetSystemColor(clHighlightText), Style);
  } else {
    const QPalette& P = palette();
    Context.Fill = P.color(QPalette::Base);
    Context.FixedFill = P.color(QPalette::Button);
    Context.Text = P.color(QPalette::Text);
    Context.FixedText = P.color(QPalette::ButtonText);
    Context.Line = P.color(QPalette::Mid);
    Context.Highlight = P.color(QPalette::Highlight);
    Context.HighlightText = P.color(QPalette::HighlightedText);
  }
  // The cells' colour everywhere at once; each cell then draws only what differs.
  Painter.fillRect(Rect, Context.Fill);
  const int OffX = horizontalScrollBar()->value();
  const int OffY = verticalScrollBar()->value();
  // The visible range of columns and rows: only those cells are drawn.
  const int FirstCol = ColAt(Rect.left() + OffX);
  const int FirstRow = RowAt(Rect.top() + OffY);
  // The area begins beyond the last column or row, so the background already painted is all it
  // needs.
  if (FirstCol < 0 || FirstRow < 0) return;
  int LastCol = ColAt(Rect.right() + OffX);
  int LastRow = RowAt(Rect.bottom() + OffY);
  // The area reaches past the last column, where ColAt gives -1, so drawing ends with the last one
  // that exists.
  if (LastCol < 0) LastCol = ColCount() - 1;
  if (LastRow < 0) LastRow = RowCount() - 1;
  for (int R = FirstRow; R <= LastRow; ++R)
    for (int C = FirstCol; C <= LastCol; ++C) DrawCell(Painter, C, R, CellRect(C, R), Context);
  // Grid lines on the right and bottom edge of every cell.
  Painter.setPen(Context.Line);
  // The lines come after the cells and use the pixel that DrawCell leaves free: a cell at 78 that
  // is 20 wide has its line at 97, and the next begins at 98.
  const QRect Last = CellRect(LastCol, LastRow);
  const int Top = CellRect(FirstCol, FirstRow).top();
  const int Left = CellRect(FirstCol, FirstRow).left();
  for (int C = FirstCol; C <= LastCol; ++C) {
    const int X = CellRect(C, FirstRow).right();
    Painter.drawLine(X, Top, X, Last.bottom());
  }
  for (int R = FirstRow; R <= LastRow; ++R) {
    const int Y = CellRect(FirstCol, R).bottom();
    Painter.drawLine(Left, Y, Last.right(), Y);
  }
}

void TDSMGrid::DrawCell(QPainter& Painter, int ACol, int ARow, const QRect& Rect, const TPaintContext& Context) {
  // Leaves out the right and bottom pixel, which belong to the grid lines.
  const QRect Inner = Rect.adjusted(0, 0, -1, -1);
  if (ACol == 0 || ARow == 0) {
    Painter.fillRect(Inner, Context.FixedFill);
    if (ACol == 0 && ARow == 0) return;
    Painter.setPen(Context.FixedText);
    Painter.setFont(font());
    if (ARow == 0) {
      // Written bottom to top, from 2 pixels above the bottom edge, centred across the column.
      Painter.save();
      // After the turn the baseline runs upwards and the letters' ascent points left. With an
      // inner width of 19, a text height of 15 and an ascent of 12, the baseline lies (19 - 15) /
      // 2 + 12 = 14 pixels from the left edge. Save and restore keep the turn from reaching later
      // cells.
      Painter.translate(Inner.left() + (Inner.width() - Context.Metrics.height()) / 2 + Context.Metrics.ascent(),
                        Inner.bottom() - 2);
      Painter.rotate(-90);
      Painter.drawText(0, 0, FMatrix.Nodes(ACol - 1)->Name());
      Painter.restore();
    } else {
      Painter.drawText(Inner.adjusted(0, 0, -Scaled(this, 2), 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       FMatrix.Nodes(ARow - 1)->Name());
    }
    return;
  }
  const bool Current = ACol == FCol && ARow == FRow;
  // Comes before the test for a mark, so an unmarked current cell is highlighted too.
  if (Current) Painter.fillRect(Inner, Context.Highlight);
  const TDSMCellMark Mark = FMatrix.CellMark(ACol, ARow);
  if (Mark == cmNone) return;
  // An image list replaces the text marks altogether: if it yields a null pixmap, the cell stays
  // without a mark.
  if (TCustomImageList* List = Images()) {
    const QPixmap Image = List->Pixmap(Mark == cmPublic ? FPublicImageIndex : FPrivateImageIndex);
    if (!Image.isNull()) {
      const int W = List->Width();
      const int H = List->Height();
      Painter.drawPixmap(QRect(Inner.left() + (Inner.width() - W) / 2, Inner.top() + (Inner.height() - H) / 2, W, H), Image);
    }
    return;
  }
  // "+" or "-" in bold, right-aligned 2 pixels from the edge and vertically centred.
  Painter.setPen(Current ? Context.HighlightText : Context.Text);
  Painter.setFont(Context.Bold);
  const int Width = Mark == cmPublic ? Context.PlusWidth : Context.MinusWidth;
  const int Baseline = Inner.top() + (Inner.height() - Context.BoldMetrics.height()) / 2 + Context.BoldMetrics.ascent();
  // With the inner right edge at 96 and a mark 8 wide, the text starts at 87 and fills the pixels
  // up to 94, two short of the edge.
  Painter.drawText(Inner.right() - 2 - Width + 1, Baseline, Mark == cmPublic ? QStringLiteral("+") : QStringLiteral("-"));
}

void TDSMGrid::mousePressEvent(QMouseEvent* Event) {
  int C = 0;
  int R = 0;
  // MouseToCell sets C and R before they are compared. Headers have index 0 and go to the base
  // class, as do other buttons.
  if (Event->button() == Qt::LeftButton && MouseToCell(Event->position().toPoint(), C, R) && C > 0 && R > 0) {
    SetCurrentCell(C, R);
    return;
  }
  QAbstractScrollArea::mousePressEvent(Event);
}

void TDSMGrid::keyPressEvent(QKeyEvent* Event) {
  if (FMatrix.NodeCount() == 0) {
    QAbstractScrollArea::keyPressEvent(Event);
    return;
  }
  // The number of whole rows below a header: (300 - 38) / 20 = 13. At least 1, so the page keys
  // still move in a very low viewport.
  const int Page = std::max(1, (viewport()->height() - FHeaderRowHeight) / std::max(1, FDefaultRowHeight));
  switch (Event->key()) {
    case Qt::Key_Left: SetCurrentCell(FCol - 1, FRow); break;
    case Qt::Key_Right: SetCurrentCell(FCol + 1, FRow); break;
    case Qt::Key_Up: SetCurrentCell(FCol, FRow - 1); break;
    case Qt::Key_Down: SetCurrentCell(FCol, FRow + 1); break;
    case Qt::Key_PageUp: SetCurrentCell(FCol, FRow - Page); break;
    case Qt::Key_PageDown: SetCurrentCell(FCol, FRow + Page); break;
    case Qt::Key_Home: SetCurrentCell(1, FRow); break;
    case Qt::Key_End: SetCurrentCell(ColCount() - 1, FRow); break;
    // Returns before accept(), so that the base class decides about keys not handled here.
    default: QAbstractScrollArea::keyPressEvent(Event); return;
  }
  Event->accept();
}

bool TDSMGrid::viewportEvent(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* Help = static_cast<QHelpEvent*>(Event);
    int C = 0;
    int R = 0;
    const QString Hint = MouseToCell(Help->pos(), C, R) ? FMatrix.HintText(C, R) : QString();
    if (Hint.isEmpty()) {
      QToolTip::hideText();
      Event->ignore();
    } else {
      // The cell's rectangle makes Qt hide the hint once the mouse leaves the cell, so the next
      // cell can show its own.
      QToolTip::showText(Help->globalPos(), Hint, viewport(), CellRect(C, R), HintHidePause);
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

void TDSMGrid::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollBars();
}

void TDSMGrid::changeEvent(QEvent* Event) {
  QAbstractScrollArea::changeEvent(Event);
  // Header and cell sizes are measured with the font, so a new one means measuring again.
  if (Event->type() == QEvent::FontChange && FMatrix.NodeCount() > 0) UpdateMatrix();
}

}  // namespace kyx
