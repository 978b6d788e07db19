/*
 * Paints a bevel from two style colours, shadow and highlight, with small helpers for an outline
 * and for a pair of lines. The setters store the shape or style and ask for a repaint when the
 * value changed; paintEvent then reads both and picks the drawing. Raised and lowered share the
 * same drawing code with the two colours exchanged.
 */
#include "Controls/Kyx.Bevel.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Graphics.h"

#include <QPainter>

namespace kyx {

namespace {

// The outline of Rect's edge pixels in two colours, as a one-pixel 3-D frame draws it.
void BevelRect(QPainter& Painter, const QRect& R, const QColor& TopLeft, const QColor& BottomRight) {
  // No pixel gets both colours: in a 10 by 10 rectangle at 0,0 the TopLeft colour takes 0,9 up to
  // 0,0 and on to 8,0, and BottomRight takes 9,0 down to 9,9 and back to 1,9.
  Painter.setPen(TopLeft);
  Painter.drawLine(R.bottomLeft(), R.topLeft());
  Painter.drawLine(R.topLeft(), R.topRight() - QPoint(1, 0));
  Painter.setPen(BottomRight);
  Painter.drawLine(R.topRight(), R.bottomRight());
  Painter.drawLine(R.bottomRight(), R.bottomLeft() + QPoint(1, 0));
}

// A line in C1 along Line and one beside it in C2, one pixel further along Step.
void BevelLine(QPainter& Painter, const QColor& C1, const QColor& C2, const QLine& Line, QPoint Step) {
  Painter.setPen(C1);
  Painter.drawLine(Line);
  Painter.setPen(C2);
  Painter.drawLine(Line.translated(Step));
}

}  // namespace

void Frame3D(QPainter& Painter, QRect& Rect, const QColor& Top, const QColor& Bottom, int Width) {
  // The loop ends early when nothing is left: a 3 by 3 Rect with Width 5 gets two outlines and
  // comes back invalid.
  for (; Width > 0 && Rect.isValid(); --Width) {
    BevelRect(Painter, Rect, Top, Bottom);
    Rect.adjust(1, 1, -1, -1);
  }
}

TBevel::TBevel(QWidget* Parent) : QWidget(Parent) { resize(50, 50); }

void TBevel::SetShape(TBevelShape Value) {
  if (FShape == Value) return;
  FShape = Value;
  update();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  update();
}

QSize TBevel::sizeHint() const { return QSize(50, 50); }

void TBevel::paintEvent(QPaintEvent*) {
  const TCustomStyleServices* style = TKyxStyle::GetCurrentStyle();
  QColor c1 = ColorToQColor(clBtnShadow, style);
  QColor c2 = ColorToQColor(clBtnHighlight, style);
  if (FStyle == bsRaised) std::swap(c1, c2);
  QPainter painter(this);
  const int w = width();
  const int h = height();
  QRect r = rect();
  switch (FShape) {
    case bsBox:
      Frame3D(painter, r, c1, c2, 1);
      break;
    case bsFrame:
      // Two outlines one pixel apart: the c2 one is shifted right and down, and the c1 one, drawn
      // second, covers it where they cross.
      r.adjust(1, 1, 0, 0);
      Frame3D(painter, r, c2, c2, 1);
      r = rect().adjusted(0, 0, -1, -1);
      Frame3D(painter, r, c1, c1, 1);
      break;
    case bsTopLine:
      BevelLine(painter, c1, c2, QLine(0, 0, w - 1, 0), QPoint(0, 1));
      break;
    case bsBottomLine:
      // The pair fills the last two rows: with a height of 50 they are rows 48 and 49.
      BevelLine(painter, c1, c2, QLine(0, h - 2, w - 1, h - 2), QPoint(0, 1));
      break;
    case bsLeftLine:
      BevelLine(painter, c1, c2, QLine(0, 0, 0, h - 1), QPoint(1, 0));
      break;
    case bsRightLine:
      BevelLine(painter, c1, c2, QLine(w - 2, 0, w - 2, h - 1), QPoint(1, 0));
      break;
    case bsSpacer:
      break;
  }
}

}  // namespace kyx
