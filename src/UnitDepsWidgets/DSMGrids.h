// The grid that draws a dependency structure matrix: one row and one column per unit, the unit
// names in the top and left headers (the top ones written bottom to top), a mark in the cell
// where the column's unit uses the row's unit: "+" (or the public image) for a use in the
// interface section, "-" (or the private image) for one in the implementation section.
//
// Only the visible cells are painted; row 0 and column 0 are the headers and scroll with the
// cells. Colours follow the current style services (the IDE style when one is set).
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "UnitDeps/DSMMatrix.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

namespace kyx {

class TCustomImageList;

class TDSMGrid : public QAbstractScrollArea {
  Q_OBJECT
public:
  explicit TDSMGrid(QWidget* AParent = nullptr);
  ~TDSMGrid() override;

  // The graph the grid shows, owned. Fill it, then call UpdateMatrix.
  TStructureGraph* Structure() const { return FMatrix.Structure(); }
  // The matrix behind the cells (marks and hint texts); CreateCycleMatrix fills it, then
  // UpdateMatrix sizes the cells.
  TDSMMatrix& Matrix() { return FMatrix; }
  const TDSMMatrix& Matrix() const { return FMatrix; }
  // Frees the graph's nodes and edges and forgets them at once, so that no cell is left
  // pointing at a freed node.
  void ClearStructure();
  // Takes the graph's nodes in their order and sizes the cells (see the .cpp).
  void UpdateMatrix();

  // The image list of the marks, held weakly: dropped when the list is freed. Setting an
  // image property repaints.
  TCustomImageList* Images() const { return FImagesGuard ? FImages : nullptr; }
  void SetImages(TCustomImageList* Value);
  int PublicImageIndex() const { return FPublicImageIndex; }
  void SetPublicImageIndex(int Value);
  int PrivateImageIndex() const { return FPrivateImageIndex; }
  void SetPrivateImageIndex(int Value);

  int ColCount() const { return FMatrix.ColCount(); }
  int RowCount() const { return FMatrix.RowCount(); }
  int DefaultColWidth() const { return FDefaultColWidth; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  int ColWidths(int Col) const { return Col == 0 ? FHeaderColWidth : FDefaultColWidth; }
  int RowHeights(int Row) const { return Row == 0 ? FHeaderRowHeight : FDefaultRowHeight; }

  // The current cell; (1, 1) after UpdateMatrix when the matrix has a node.
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  // Moves the current cell (clamped to the cells) and scrolls it into view; calls OnClick.
  void SetCurrentCell(int ACol, int ARow);
  // The node of the current row; none when the current row is 0.
  TNode* SelectedNode() const { return FMatrix.SelectedNode(FRow); }

  // The cell's rectangle in viewport coordinates (as scrolled now).
  QRect CellRect(int ACol, int ARow) const;
  // The cell at a viewport point; false outside the cells.
  bool MouseToCell(const QPoint& Pos, int& ACol, int& ARow) const;
  // The hint of the cell at a viewport point ("" for none).
  QString HintAt(const QPoint& Pos) const;
  // How long a hint stays up, in milliseconds.
  static constexpr int HintHidePause = 5000;

  // Paints the cells that meet Rect (viewport coordinates) with Painter.
  void PaintCells(QPainter& Painter, const QRect& Rect);

  // A click on a cell, or a key that moved the current cell.
  std::function<void(TDSMGrid* Sender)> OnClick;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool viewportEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  int ColLeft(int ACol) const;  // content coordinates
  int RowTop(int ARow) const;
  int ColAt(int X) const;  // content coordinates; -1 outside
  int RowAt(int Y) const;
  void UpdateScrollBars();
  struct TPaintContext;
  void DrawCell(QPainter& Painter, int ACol, int ARow, const QRect& Rect, const TPaintContext& Context);

  TDSMMatrix FMatrix;
  // The list and the guard that turns null when the list is freed.
  TCustomImageList* FImages = nullptr;
  QPointer<QObject> FImagesGuard;
  int FPublicImageIndex = -1;
  int FPrivateImageIndex = -1;
  int FDefaultColWidth = 16;
  int FDefaultRowHeight = 18;
  int FHeaderColWidth = 16;
  int FHeaderRowHeight = 18;
  int FCol = 0;
  int FRow = 0;
  TStyleSubscription FStyleSubscription;
};

}  // namespace kyx
