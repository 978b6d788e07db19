// A screenshot of a control under the system style and under the IDE style in one picture.
#pragma once

#include "KvControlsTestSupport.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace kyx::test {

// Grab draws the controls once with no palette (the system style) and once, while the IDE
// style is current, with the IDE's palette (as a themed dialog gives it). The two pictures
// stand side by side, or one above the other when Stacked.
inline QPixmap UnderBothStyles(const std::function<QPixmap(const QPalette* Palette)>& Grab, bool Stacked) {
  const QPixmap system = Grab(nullptr);
  QPixmap ide;
  {
    TIDEStyleScope style;
    const QPalette palette = style.Palette();
    ide = Grab(&palette);
  }
  constexpr int Gap = 8;
  QPixmap both(Stacked ? std::max(system.width(), ide.width()) : system.width() + Gap + ide.width(),
               Stacked ? system.height() + Gap + ide.height() : std::max(system.height(), ide.height()));
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, system);
  painter.drawPixmap(Stacked ? 0 : system.width() + Gap, Stacked ? system.height() + Gap : 0, ide);
  return both;
}

}  // namespace kyx::test
