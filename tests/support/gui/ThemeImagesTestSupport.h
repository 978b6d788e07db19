// Support of the tests of the image spaces: the icon theme put back after a test changed it,
// and whether an image shows its placeholder tile.
#pragma once

#include "Platform/Vcl/ImgList.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace kyx::test {

// Keeps the theme search path and theme name of its construction and puts them back.
struct TIconThemeGuard {
  QStringList Paths = QIcon::themeSearchPaths();
  QString Theme = QIcon::themeName();
  TIconThemeGuard() = default;
  TIconThemeGuard(const TIconThemeGuard&) = delete;
  TIconThemeGuard& operator=(const TIconThemeGuard&) = delete;
  ~TIconThemeGuard() {
    QIcon::setThemeSearchPaths(Paths);
    QIcon::setThemeName(Theme);
  }
};

// The 16-pixel picture of Icon.
inline QImage Picture16(const QIcon& Icon) {
  return Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether Icon draws as the tile of Name.
inline bool ShowsTile(const QIcon& Icon, const QString& Name) {
  return Picture16(Icon) == Picture16(TPlaceholderImages::Icon(Name));
}

}  // namespace kyx::test
