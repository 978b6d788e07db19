// The work area of a screen point, and a guard that keeps a control from repainting while it
// is rebuilt.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <memory>

class QWidget;

namespace kyx {

// A screen: its whole area and the part that windows may use (without panels and docks).
struct TScreenArea {
  QRect Geometry;
  QRect WorkArea;
};

// The work area of the screen nearest to P: the first screen whose area holds P, else the one
// whose area lies closest to P (the first of equally close ones); an empty rectangle when
// there is no screen.
QRect GetDesktopWorkArea(QPoint P, const QList<TScreenArea>& Screens);
// The same over the application's screens.
QRect GetDesktopWorkArea(QPoint P);

// Switches a control's updates off while it lives and puts back what it found when it goes,
// so the screen keeps the control's old picture until its rebuild is done. A control freed
// before the blocker is left alone.
class TControlUpdateBlocker {
public:
  explicit TControlUpdateBlocker(QWidget* Control);
  ~TControlUpdateBlocker();
  TControlUpdateBlocker(const TControlUpdateBlocker&) = delete;
  TControlUpdateBlocker& operator=(const TControlUpdateBlocker&) = delete;

private:
  QPointer<QWidget> FControl;
  bool FUpdatesWereEnabled;
};

// A blocker over Control when it is visible; nothing for a hidden control or nullptr.
std::unique_ptr<TControlUpdateBlocker> CreateControlUpdatePaintBlocker(QWidget* Control);

}  // namespace kyx
