#include "Controls/ControlsEx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kyx {

namespace {

// The squared distance from P to the nearest pixel of Rect (0 inside it).
qint64 SquaredDistance(QPoint P, const QRect& Rect) {
  const qint64 dx = P.x() < Rect.left() ? Rect.left() - P.x() : P.x() > Rect.right() ? P.x() - Rect.right() : 0;
  const qint64 dy = P.y() < Rect.top() ? Rect.top() - P.y() : P.y() > Rect.bottom() ? P.y() - Rect.bottom() : 0;
  return dx * dx + dy * dy;
}

}  // namespace

QRect GetDesktopWorkArea(QPoint P, const QList<TScreenArea>& Screens) {
  const TScreenArea* nearest = nullptr;
  qint64 nearestDistance = 0;
  for (const TScreenArea& screen : Screens) {
    const qint64 distance = SquaredDistance(P, screen.Geometry);
    if (!nearest || distance < nearestDistance) {
      nearest = &screen;
      nearestDistance = distance;
    }
  }
  return nearest ? nearest->WorkArea : QRect();
}

QRect GetDesktopWorkArea(QPoint P) {
  QList<TScreenArea> screens;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    for (const QScreen* screen : QGuiApplication::screens())
      screens.append({screen->geometry(), screen->availableGeometry()});
  return GetDesktopWorkArea(P, screens);
}

// What is restored is whether the control's own updates were on: updatesEnabled() also answers
// False while only a parent's are off, and restoring that would switch the control's own off
// for good (a tree rebuilt while its panel was hidden and shown stayed blank).
TControlUpdateBlocker::TControlUpdateBlocker(QWidget* Control)
    : FControl(Control), FUpdatesWereEnabled(!Control->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
  Control->setUpdatesEnabled(false);
}

TControlUpdateBlocker::~TControlUpdateBlocker() {
  if (FControl) FControl->setUpdatesEnabled(FUpdatesWereEnabled);
}

std::unique_ptr<TControlUpdateBlocker> CreateControlUpdatePaintBlocker(QWidget* Control) {
  if (!Control || !Control->isVisible()) return nullptr;
  return std::make_unique<TControlUpdateBlocker>(Control);
}

}  // namespace kyx
