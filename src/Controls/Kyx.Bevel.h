// A bevel (box, frame or line) drawn in the current style's colours.
#pragma once

#include <QWidget>
#include <cstdint>

class QColor;
class QPainter;

namespace kyx {

// Draws Width nested outlines at the edge pixels of Rect: the left and top edges in Top, the
// right and bottom ones in Bottom. Rect comes back shrunk by Width on every side.
void Frame3D(QPainter& Painter, QRect& Rect, const QColor& Top, const QColor& Bottom, int Width);

enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : uint8_t { bsLowered, bsRaised };

class TBevel : public QWidget {
  Q_OBJECT
public:
  explicit TBevel(QWidget* Parent = nullptr);

  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

}  // namespace kyx
