/*
 * Lets the user change a panel's width by dragging the strip at its right edge. A left press on
 * the strip records the starting width and x, moves turn the distance into SetWidth, and a release
 * or loss of the mouse ends the drag. SetWidth resizes at once and then has the layout ask again;
 * the size hint answers with the width just set. Until Loaded has run, font changes leave the
 * height alone.
 */
#include "Controls/SizingPanels.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Graphics.h"

#include <QMouseEvent>
#include <QPainter>

namespace kyx {

TSizingPanel::TSizingPanel(QWidget* Parent) : QWidget(Parent) {
  setMinimumWidth(21);
  setMaximumWidth(129);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  setMouseTracking(true);
  // Laid-out content keeps clear of the handle.
  setContentsMargins(0, 0, HandleWidth, 0);
  resize(65, height());
}

void TSizingPanel::SetWidth(int Value) {
  // Values outside the limits are pulled in: 200 becomes 129 and 10 becomes 21.
  const int w = std::clamp(Value, minimumWidth(), maximumWidth());
  if (w == width()) return;
  resize(w, height());
  updateGeometry();
}

QSize TSizingPanel::sizeHint() const { return QSize(width(), QWidget::sizeHint().height()); }

QSize TSizingPanel::minimumSizeHint() const { return QSize(minimumWidth(), QWidget::minimumSizeHint().height()); }

QRect TSizingPanel::HandleRect() const { return QRect(width() - HandleWidth, 0, HandleWidth, height()); }

void TSizingPanel::CancelResize() { FResizing = false; }

void TSizingPanel::Loaded() {
  FLoading = false;
  AdjustHeightToContent();
  if (toolTip().isEmpty()) setToolTip(QStringLiteral("@Resize|Drag handle to resize"));
}

void TSizingPanel::AdjustHeightToContent() {
  const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // With no child or several there is no single height to follow, so the panel's height stays
  // free.
  if (children.size() != 1) return;
  QWidget* child = children.front();
  const int h = child->sizeHint().isValid() ? child->sizeHint().height() : child->height();
  if (h <= 0) return;
  setFixedHeight(h);
}

bool TSizingPanel::event(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::FontChange:
      if (!FLoading) AdjustHeightToContent();
      break;
    // The button's release may never arrive after these events, so the drag ends here rather than
    // resuming on a later move.
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
      CancelResize();
      break;
    default:
      break;
  }
  return QWidget::event(Event);
}

void TSizingPanel::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  const QPoint pos = Event->position().toPoint();
  // Each move is measured from the press, so clamped steps add up no error: pressed at x 63 with
  // width 65, a move to 83 gives 65 + 83 - 63 = 85.
  FOriginalWidth = width();
  FDragStartPos = pos.x();
  FResizing = Event->button() == Qt::LeftButton && HandleRect().contains(pos);
}

void TSizingPanel::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  const QPoint pos = Event->position().toPoint();
  // While the button is held the panel has the mouse (Qt's implicit grab).
  if (FResizing && (Event->buttons() & Qt::LeftButton)) SetWidth(FOriginalWidth + pos.x() - FDragStartPos);
  UpdateCursor(FResizing || HandleRect().contains(pos));
}

void TSizingPanel::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  CancelResize();
}

void TSizingPanel::UpdateCursor(bool SizeCursor) {
  if (SizeCursor == FSizeCursor) return;
  FSizeCursor = SizeCursor;
  if (SizeCursor)
    setCursor(Qt::SizeHorCursor);
  else
    unsetCursor();
}

void TSizingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorToQColor(TKyxStyle::MapSystemColor(clBtnFace)));
  painter.setPen(ColorToQColor(TKyxStyle::MapSystemColor(clBtnHighlight)));
  painter.setBrush(ColorToQColor(TKyxStyle::MapSystemColor(clBtnShadow)));
  // The outline covers the strip's edge pixels.
  painter.drawRect(HandleRect().adjusted(0, 0, -1, -1));
}

}  // namespace kyx
