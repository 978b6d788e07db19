// A panel whose width the user drags at a handle on its right edge (the explorer's search bar).
#pragma once

#include <QWidget>

namespace kyx {

class TSizingPanel : public QWidget {
  Q_OBJECT
public:
  // The strip at the right edge that starts a resize.
  static constexpr int HandleWidth = 4;

  explicit TSizingPanel(QWidget* Parent = nullptr);

  // The width, kept within the minimum (21) and maximum (129) width; layouts give the panel
  // this width.
  void SetWidth(int Value);
  // Ends a running resize.
  void CancelResize();
  bool Resizing() const { return FResizing; }
  // The handle strip in client coordinates.
  QRect HandleRect() const;

  // After the building code has set the panel up: an empty hint becomes the two-part resize
  // hint, and a panel holding exactly one control takes that control's height.
  void Loaded();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  void AdjustHeightToContent();
  void UpdateCursor(bool SizeCursor);

  int FDragStartPos = 0;
  int FOriginalWidth = 0;
  bool FResizing = false;
  bool FLoading = true;
  bool FSizeCursor = false;
};

}  // namespace kyx
