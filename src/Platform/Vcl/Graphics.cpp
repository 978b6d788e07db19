/*
 * Turns TColor numbers into Qt colours and back, and picks a font family for text in columns.
 * System colours go through ColorToRGB to a style's table before their channels are read.
 */
#include "Platform/Vcl/Graphics.h"

#include "Platform/Vcl/Themes.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace kyx {

TColor ColorToRGB(TColor Color, const TCustomStyleServices* Style) {
  if (!IsSystemColor(Color)) return Color;
  return (Style ? Style : CurrentStyleServices())->GetSystemColor(Color);
}

QColor ColorToQColor(TColor Color, const TCustomStyleServices* Style) {
  // Without this test the channels of clNone ($1FFFFFFF) would read as white and those of
  // clDefault as black.
  if (Color == clNone || Color == clDefault) return {};
  const TColor rgb = ColorToRGB(Color, Style);
  if (rgb == clNone || rgb == clDefault) return {};
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Color) {
  if (!Color.isValid()) return clNone;
  return RGB(Color.red(), Color.green(), Color.blue());
}

QString FixedPitchFamily() {
  const QFontInfo system(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // QFontInfo describes the font Qt really matched, not the one requested.
  if (system.fixedPitch()) return system.family();
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family) &&
        QFontInfo(QFont(family)).fixedPitch())
      return family;
  }
  return system.family();
}

}  // namespace kyx
