/*
 * Builds icons from pictures of the desktop icon theme, with an optional tint and up to two small
 * badges, and falls back to placeholder tiles. Install switches Qt to the theme and must come
 * before Icon, which decides once, when called, between a tile and an engine that draws itself.
 * When painted, the engine fetches the theme picture, tints or recolours it, keeps it apart from
 * the background and lays the badges over it. The colours come from the current
 * TIconForegroundScope, else from the widget painted on, else from the application palette.
 * Uninstall gives back the earlier theme and search paths.
 */
#include "Platform/Vcl/ThemeImages.h"

#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kyx {

namespace {

// Outlines a badge can have. PaintBadge needs a case for each value: its switch has no default, so
// a shape without one would draw nothing.
enum class TBadgeShape : uint8_t { Square, Diamond, Circle, Ring, Triangle, Star, Label, Plus, Minus, Cross, Check, Slash, Arrow };

// How one badge is drawn. Badges may share a shape and then differ by colour or text.
struct TBadgeLook {
  TBadgeShape Shape;
  QRgb Color;
  // Must not be null, as PaintBadge reads the first character of squares and diamonds without a
  // check.
  const char* Text;  // the label of a Label badge; a dot inside for the strict visibilities ("."), else ""
};

// Written as alpha, red, green, blue. The leading ff matters: PaintBadge keeps the alpha, so a
// colour without it would be fully transparent.
constexpr QRgb KRed = 0xffd23c3c;
constexpr QRgb KAmber = 0xffe08a00;
constexpr QRgb KGreen = 0xff2e9d4a;
constexpr QRgb KBlue = 0xff2a6fbb;
constexpr QRgb KViolet = 0xff8e44ad;
constexpr QRgb KTeal = 0xff16a085;
constexpr QRgb KBrown = 0xffa0522d;
constexpr QRgb KGrey = 0xff7f8c8d;
constexpr QRgb KSlate = 0xff34495e;
constexpr QRgb KGold = 0xfff1c40f;

// Maps a badge to its shape, colour and text. Letters are case-sensitive here: "c" is a constant
// and "C" a constructor. The switch has no default, so a compiler that checks enum switches can
// report a badge without a look.
TBadgeLook Look(TImageBadge Badge) {
  switch (Badge) {
    case ibStrictPrivate: return {TBadgeShape::Square, KRed, "."};
    case ibPrivate: return {TBadgeShape::Square, KRed, ""};
    case ibStrictProtected: return {TBadgeShape::Diamond, KAmber, "."};
    case ibProtected: return {TBadgeShape::Diamond, KAmber, ""};
    case ibPublic: return {TBadgeShape::Circle, KGreen, ""};
    case ibPublished: return {TBadgeShape::Circle, KBlue, ""};
    case ibAutomated: return {TBadgeShape::Circle, KViolet, ""};
    case ibDefaultVisibility: return {TBadgeShape::Ring, KGrey, ""};
    case ibVirtual: return {TBadgeShape::Label, KBlue, "v"};
    case ibAbstract: return {TBadgeShape::Label, KViolet, "a"};
    case ibOverride: return {TBadgeShape::Label, KGreen, "o"};
    case ibDynamic: return {TBadgeShape::Label, KTeal, "d"};
    case ibMessage: return {TBadgeShape::Label, KBrown, "m"};
    case ibStatic: return {TBadgeShape::Label, KGrey, "s"};
    case ibSealed: return {TBadgeShape::Label, KRed, "x"};
    case ibOperator: return {TBadgeShape::Label, KSlate, "*"};
    case ibOverload: return {TBadgeShape::Label, KTeal, "&"};
    case ibNew: return {TBadgeShape::Label, KBlue, "n"};
    case ibUnsafe: return {TBadgeShape::Label, KAmber, "!"};
    case ibInherited: return {TBadgeShape::Arrow, KBlue, ""};
    case ibAdd: return {TBadgeShape::Plus, KGreen, ""};
    case ibRemove: return {TBadgeShape::Minus, KRed, ""};
    case ibError: return {TBadgeShape::Cross, KRed, ""};
    case ibWarning: return {TBadgeShape::Triangle, KAmber, "!"};
    case ibHint: return {TBadgeShape::Label, KBlue, "i"};
    case ibFavorite: return {TBadgeShape::Star, KGold, ""};
    case ibLink: return {TBadgeShape::Arrow, KSlate, ""};
    case ibLocal: return {TBadgeShape::Label, KTeal, "l"};
    case ibConstant: return {TBadgeShape::Label, KSlate, "c"};
    case ibConstructor: return {TBadgeShape::Label, KGreen, "C"};
    case ibDestructor: return {TBadgeShape::Label, KRed, "D"};
    case ibReadOnly: return {TBadgeShape::Label, KBlue, "R"};
    case ibWriteOnly: return {TBadgeShape::Label, KAmber, "W"};
    case ibReadWrite: return {TBadgeShape::Label, KGreen, "RW"};
    case ibNoAccess: return {TBadgeShape::Slash, KGrey, ""};
    case ibOk: return {TBadgeShape::Check, KGreen, ""};
    case ibHelper: return {TBadgeShape::Label, KBrown, "h"};
    case ibFunction: return {TBadgeShape::Label, KViolet, "f"};
    case ibNone: break;
  }
  // Colour 0 has no opacity, so this circle has no visible fill. PaintBadge returns on ibNone
  // before it asks for a look.
  return {TBadgeShape::Circle, 0, ""};
}

// Squeezes the brightness into the light half, 128 to 255, so the badge looks pale but dark
// colours stay darker than light ones. KRed has a grey value of 111 and becomes 128 + 55 = 183.
QColor Greyed(QRgb Color) {
  const int grey = 128 + qGray(Color) / 2;
  return QColor(grey, grey, grey);
}

// Ten points, 36 degrees apart, alternate between the outer and the inner radius. The first is at
// -90 degrees, which is the top because y grows downwards. Both radii come from the width, so Box
// should be square: width 12 gives 6 and 2.7.
QPolygonF StarPolygon(const QRectF& Box) {
  QPolygonF star;
  const QPointF c = Box.center();
  const qreal outer = Box.width() / 2.0;
  const qreal inner = outer * 0.45;
  for (int i = 0; i < 10; ++i) {
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const qreal r = i % 2 == 0 ? outer : inner;
    star << QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
  }
  return star;
}

// The square of the badge in its corner of Tile.
QRectF CornerBox(const QRectF& Tile, TBadgeCorner Corner) {
  // Half the tile, but at least 6 so that the mark stays readable: a 16 tile gives 8, a 10 tile
  // gives 6 instead of 5.
  const qreal side = std::max<qreal>(6.0, std::round(Tile.width() * 0.5));
  // BottomLeft is the one corner on the left and TopRight the one at the top, so BottomRight takes
  // the other branch both times: in a 16 tile at 0, 0 it is the 8 by 8 square at 8, 8.
  const qreal left = Corner == TBadgeCorner::BottomLeft ? Tile.left() : Tile.right() - side;
  const qreal top = Corner == TBadgeCorner::TopRight ? Tile.top() : Tile.bottom() - side;
  return QRectF(left, top, side, side);
}

// "-" as the icon name means no theme picture, with the badges kept in their corners for laying
// over another image. An empty name also has no picture, but its badges are drawn large.
bool IsOverlay(QStringView Icon) { return Icon == u"-"; }

// The colours the icons drawn now take for their one-colour pictures and stand out from
// (TIconForegroundScope).
QColor& ScopedForeground() {
  // Starts invalid, which means that no scope is active. The colour belongs to the whole process,
  // not to a thread.
  static QColor colour;
  return colour;
}
QColor& ScopedBackground() {
  // Counts only while the scoped foreground is valid, see IconBackground.
  static QColor colour;
  return colour;
}

// The contrast an icon keeps against its background somewhere in its picture, with a margin for
// the shades a pressed or checked button adds.
constexpr double KIconContrast = 4.0;

// A picture none of whose visible pixels stands out from Background (a dark red on a dark bar, a
// mid green on a light one) is drawn a step at a time nearer to Foreground until one does.
void KeepApartFrom(QPixmap& Picture, const QColor& Foreground, const QColor& Background) {
  // Without both colours there is nothing to measure against or move towards, so the picture stays
  // as it is.
  if (!Foreground.isValid() || !Background.isValid()) return;
  // In this format colour is not multiplied by alpha, so the channels can be mixed and compared by
  // themselves.
  QImage image = Picture.toImage().convertToFormat(QImage::Format_ARGB32);
  // The highest contrast among pixels that are at least half opaque; faint edges do not count. One
  // pixel that stands out is enough, so a picture with a clear outline is left alone. Without such
  // pixels the answer is 1.0.
  const auto best = [&](const QImage& Image) {
    double most = 1.0;
    for (int y = 0; y < Image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
      for (int x = 0; x < Image.width(); ++x)
        if (qAlpha(line[x]) >= 128) most = std::max(most, ColorContrast(QColor::fromRgb(line[x]), Background));
    }
    return most;
  };
  if (best(image) >= KIconContrast) return;
  // Each step mixes from this copy, not from the step before, so the shares do not add up: step 3
  // is exactly 30 percent Foreground and step 10 is Foreground itself.
  const QImage original = image;
  for (int step = 1; step <= 10; ++step) {
    const double t = step / 10.0;
    for (int y = 0; y < image.height(); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(original.constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        // The 0.5 rounds to the nearest whole value: from 200 towards 100 at t = 0.25 gives 175.
        const auto mix = [t](int A, int B) { return int(A + (B - A) * t + 0.5); };
        to[x] = qRgba(mix(qRed(from[x]), Foreground.red()), mix(qGreen(from[x]), Foreground.green()),
                      mix(qBlue(from[x]), Foreground.blue()), qAlpha(from[x]));
      }
    }
    // Stops at the first step that is enough, to keep as much of the picture's own colour as
    // possible. If Foreground itself lacks the contrast, the picture ends up entirely in
    // Foreground.
    if (best(image) >= KIconContrast) break;
  }
  // Carried over so that the new pixmap has the same logical size as the old one.
  const qreal ratio = Picture.devicePixelRatio();
  Picture = QPixmap::fromImage(image);
  Picture.setDevicePixelRatio(ratio);
}

// A pixel of a one-colour symbol: dark and without colour (the theme draws its symbols in one
// near-black grey and marks some with a coloured accent).
bool IsSymbolPixel(QRgb Pixel) {
  // The channels must lie within 24 of each other and all be below 110: 35, 38, 41 passes, while
  // 60, 60, 90 has a spread of 30 and does not. Alpha is left to the caller.
  const int r = qRed(Pixel), g = qGreen(Pixel), b = qBlue(Pixel);
  return std::max({r, g, b}) - std::min({r, g, b}) < 24 && std::max({r, g, b}) < 110;
}

// Draws the symbol pixels of Picture in Foreground, keeping their coverage, when nearly all its
// visible pixels are symbol pixels; pictures with colour of their own (documents, folders) stay.
void RecolourSymbol(QPixmap& Picture, const QColor& Foreground) {
  if (!Foreground.isValid()) return;
  QImage image = Picture.toImage().convertToFormat(QImage::Format_ARGB32);
  int visible = 0, symbol = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Faint edge pixels are left out of the count, so they cannot tip the decision.
      if (qAlpha(line[x]) < 64) continue;
      ++visible;
      if (IsSymbolPixel(line[x])) ++symbol;
    }
  }
  // Needs at least nine tenths: with 100 visible pixels, 90 symbol pixels recolour the picture and
  // 89 leave it. The remaining tenth leaves room for a coloured accent.
  if (visible == 0 || symbol * 10 < visible * 9) return;
  const QRgb colour = Foreground.rgb();
  // Unlike the count, this takes in the faint pixels too; otherwise a dark fringe would remain
  // around a symbol turned light. Pixels with a colour of their own keep it.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) > 0 && IsSymbolPixel(line[x]))
        line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), qAlpha(line[x]));
  }
  const qreal ratio = Picture.devicePixelRatio();
  Picture = QPixmap::fromImage(image);
  Picture.setDevicePixelRatio(ratio);
}

}  // namespace

QColor TThemeImages::IconBackground(const QPainter* Painter) {
  // Tests the foreground, not the background, so that both colours come from the same source. A
  // scope with an invalid background therefore gives an invalid colour, and KeepApartFrom does
  // nothing.
  if (ScopedForeground().isValid()) return ScopedBackground();
  // The device type is what makes the cast to QWidget valid. A painter on a pixmap goes on to the
  // application palette.
  if (Painter && Painter->device() && Painter->device()->devType() == QInternal::Widget) {
    const auto* widget = static_cast<const QWidget*>(Painter->device());
    return widget->palette().color(widget->backgroundRole());
  }
  // Without a GUI application there is no palette to ask. The invalid colour returned then turns
  // off the contrast step.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QGuiApplication::palette().color(QPalette::Window);
  return {};
}

QColor TThemeImages::IconForeground(const QPainter* Painter) {
  // Looks in the same order as IconBackground; the two must agree, or a picture would be compared
  // with the background of one place and coloured for another.
  if (ScopedForeground().isValid()) return ScopedForeground();
  // An icon painted straight onto a widget (an item view's rows) takes that widget's text colour.
  if (Painter && Painter->device() && Painter->device()->devType() == QInternal::Widget) {
    const auto* widget = static_cast<const QWidget*>(Painter->device());
    return widget->palette().color(widget->foregroundRole());
  }
  // With no GUI application the result is invalid, and RecolourSymbol and KeepApartFrom leave the
  // picture alone.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QGuiApplication::palette().color(QPalette::WindowText);
  return {};
}

// The initialisers save the colours in place before the body replaces them, so scopes can be
// nested. An invalid Foreground suspends an outer scope, and the palettes are used again until
// this one ends.
TIconForegroundScope::TIconForegroundScope(const QColor& Foreground, const QColor& Background)
    : FPrevious(ScopedForeground()), FPreviousBackground(ScopedBackground()) {
  ScopedForeground() = Foreground;
  ScopedBackground() = Background;
}

// Puts back what the constructor found, so nested scopes must end in reverse order of their start.
TIconForegroundScope::~TIconForegroundScope() {
  ScopedForeground() = FPrevious;
  ScopedBackground() = FPreviousBackground;
}

namespace {

// Draws one theme image at whatever size is asked for. It stores the theme icon and the settings
// but no finished picture, so each paint uses the colours in force at that moment.
class TThemeImageEngine final : public QIconEngine {
public:
  // Keeps whether Image.Icon marks an overlay, not the string view itself, so the engine does not
  // depend on how long that text lives.
  TThemeImageEngine(QString Name, QIcon Base, const TThemeImage& Image)
      : FName(std::move(Name)), FBase(std::move(Base)), FTint(Image.Tint), FBadges{Image.Badge, Image.Badge2},
        FOverlay(IsOverlay(Image.Icon)) {}

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    const qreal side = std::min(Rect.width(), Rect.height());
    // The largest centred square: a 24 by 16 rectangle at 0, 0 gives a 16 tile at 4, 0.
    const QRectF tile(Rect.x() + (Rect.width() - side) / 2.0, Rect.y() + (Rect.height() - side) / 2.0, side, side);
    const bool enabled = Mode != QIcon::Disabled;
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FBase.isNull()) {
      // The picture is fetched in device pixels to stay sharp: side 16 on a screen with ratio 2
      // asks for 32.
      const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
      const int pixels = std::max(1, int(std::round(side * ratio)));
      // A disabled image is the enabled one, faded: the theme's own disabled pictures of its
      // one-colour symbols are the same grey as the enabled ones.
      QPixmap picture = FBase.pixmap(QSize(pixels, pixels), QIcon::Normal, State);
      // SourceIn replaces the colour and keeps the picture's coverage. The inner painter has to
      // end with this block, before the picture is read again below.
      if (FTint != 0) {
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), QColor::fromRgba(FTint));
      } else {
        RecolourSymbol(picture, TThemeImages::IconForeground(Painter));
      }
      // Applies to tinted pictures too, since a fixed tint may be close to the current background.
      KeepApartFrom(picture, TThemeImages::IconForeground(Painter), TThemeImages::IconBackground(Painter));
      // Stays in force until restore, so badges over a disabled picture are faded as well as
      // greyed; without a picture they are only greyed.
      if (!enabled) Painter->setOpacity(KDisabledOpacity);
      // Stretches the whole picture over the tile, as QIcon may return one smaller than requested.
      Painter->drawPixmap(tile, picture, QRectF(picture.rect()));
    }
    // With neither a picture nor the overlay mark, the badge is the image and fills the middle
    // three quarters: a 16 tile loses 2 on each side and leaves 12.
    const bool large = FBase.isNull() && !FOverlay;
    // The second badge is drawn last and lies on top where both share a corner.
    for (const TImageBadge badge : FBadges) {
      if (badge == ibNone) continue;
      TThemeImages::PaintBadge(*Painter, large ? tile.adjusted(side / 8, side / 8, -side / 8, -side / 8)
                                               : CornerBox(tile, BadgeCorner(badge)),
                               badge, enabled);
    }
    Painter->restore();
  }

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    // Here paint works on a pixmap, so without a scope the colours are those of the application,
    // not of the widget that shows the result.
    return PaintedPixmap(*this, Size, Mode, State);
  }

  QIconEngine* clone() const override {
    // The constructor uses Icon only to recognise an overlay, so "-" or an empty view is enough.
    // The picture travels in FBase and is not looked up again.
    return new TThemeImageEngine(FName, FBase, TThemeImage{FOverlay ? QStringView(u"-") : QStringView(), FTint,
                                                            FBadges[0], FBadges[1]});
  }
  QString key() const override { return QStringLiteral("KyxThemeImage"); }
  QString iconName() override { return FName; }

private:
  QString FName;
  QIcon FBase;
  // 0 means no tint; the picture may then be recoloured as a symbol.
  QRgb FTint;
  TImageBadge FBadges[2];
  bool FOverlay;
};

}  // namespace

// Compares positions in the TImageBadge enumeration, so its order matters: a value inserted
// between these bounds takes that group's corner. Badges from different groups get different
// corners and can be shown together.
TBadgeCorner BadgeCorner(TImageBadge Badge) {
  if (Badge >= ibStrictPrivate && Badge <= ibDefaultVisibility) return TBadgeCorner::BottomRight;
  if (Badge >= ibVirtual && Badge <= ibInherited) return TBadgeCorner::TopRight;
  return TBadgeCorner::BottomLeft;
}

QString TThemeImages::ThemeName() { return QStringLiteral("breeze"); }

namespace {

// Qt keeps the theme's name and paths (and its icon caches copy them) for the whole process, so
// what an add-in gives them must not point into its library, which is unloaded.
QStringList OwnedCopies(const QStringList& List) {
  QStringList result;
  result.reserve(List.size());
  for (const QString& text : List) result.append(UnsharedCopy(text));
  return result;
}

// The theme and search paths that were in place before Install, given back by Uninstall.
struct TSavedTheme {
  // Needed as a flag of its own, because an empty name or path list could be a real earlier state.
  bool Installed = false;
  QString Name;
  QStringList SearchPaths;
};
TSavedTheme& SavedTheme() {
  static TSavedTheme saved;
  return saved;
}

}  // namespace

void TThemeImages::Install() {
  TSavedTheme& saved = SavedTheme();
  // Saved on the first call only. A second Install would otherwise record this theme as the
  // earlier one, and Uninstall could not return to the original.
  if (!saved.Installed) saved = {true, UnsharedCopy(QIcon::themeName()), OwnedCopies(QIcon::themeSearchPaths())};
  QStringList paths = QIcon::themeSearchPaths();
  // Adds the usual system folders only if they exist and are not listed yet, so repeated calls do
  // not lengthen the list.
  for (const QString& folder : {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")})
    if (!paths.contains(folder) && QFileInfo(folder).isDir()) paths.append(folder);
  QIcon::setThemeSearchPaths(OwnedCopies(paths));
  QIcon::setThemeName(UnsharedCopy(ThemeName()));
}

void TThemeImages::Uninstall() {
  TSavedTheme& saved = SavedTheme();
  // Without an Install there is nothing to give back, and the empty defaults must not reach Qt.
  if (!saved.Installed) return;
  QIcon::setThemeSearchPaths(saved.SearchPaths);
  QIcon::setThemeName(saved.Name);
  // Clears the flag so that a later Install saves the theme in place at that time.
  saved = {};
}

bool TThemeImages::Available() {
  // Checked on each call, outside the stored result, because the theme name can change while the
  // search paths stay the same.
  if (QIcon::themeName() != ThemeName()) return false;
  // Every image asks while an image space is filled: the folders are looked into once for
  // each search path.
  static QStringList searched;
  static bool found = false;
  const QStringList paths = QIcon::themeSearchPaths();
  // The stored answer holds as long as the path list is unchanged; a theme folder that appears
  // later in the same paths is not noticed until the list changes.
  if (paths == searched && !searched.isEmpty()) return found;
  found = false;
  for (const QString& folder : paths)
    if (QFileInfo::exists(QDir(folder).filePath(ThemeName() + QStringLiteral("/index.theme")))) found = true;
  searched = paths;
  return found;
}

// True when Icon must give a placeholder tile. Without the theme that goes for each image, even
// one made of badges alone. With it, an image without a picture needs at least one badge, and a
// picture name the theme does not know gives a tile whatever its badges.
bool TThemeImages::FallsBackToTile(const TThemeImage& Image) {
  if (!Available()) return true;
  if (Image.Icon.isEmpty() || IsOverlay(Image.Icon)) return Image.Badge == ibNone && Image.Badge2 == ibNone;
  return !QIcon::hasThemeIcon(Image.Icon.toString());
}

QIcon TThemeImages::Icon(const QString& TileName, const TThemeImage& Image) {
  if (FallsBackToTile(Image)) return TPlaceholderImages::Icon(TileName);
  QIcon base;
  // Stays null for an empty name and for an overlay; the engine tells the two apart by the mark in
  // Image.
  if (!Image.Icon.isEmpty() && !IsOverlay(Image.Icon)) base = QIcon::fromTheme(Image.Icon.toString());
  // The QIcon takes ownership of the engine and deletes it.
  return QIcon(new TThemeImageEngine(TileName, base, Image));
}

// Draws the filled shape with its rim first and the white mark second. Sizes derive from the width
// of Box, which is expected to be square, so the same code serves corner and large badges.
void TThemeImages::PaintBadge(QPainter& Painter, const QRectF& Box, TImageBadge Badge, bool Enabled) {
  if (Badge == ibNone) return;
  const TBadgeLook look = Look(Badge);
  const QColor fill = Enabled ? QColor::fromRgba(look.Color) : Greyed(look.Color);
  const qreal side = Box.width();
  const qreal pen = std::max<qreal>(1.0, side / 8.0);
  // A pen is centred on the outline, so moving in by half its width keeps the rim inside Box: side
  // 8 gives a pen of 1 and an inner width of 7.
  const QRectF inner = Box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  // A thin white rim keeps a badge apart from the icon under it.
  const QPen rim(QColor(255, 255, 255, 230), pen);
  Painter.setPen(rim);
  Painter.setBrush(fill);
  // Both helpers change the painter's pen, so they must be called after the shape is drawn, or it
  // would lose its rim.
  const auto whiteDot = [&] {
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::white);
    const qreal r = side / 6.0;
    Painter.drawEllipse(Box.center(), r, r);
  };
  const auto whiteLines = [&](std::initializer_list<QLineF> Lines) {
    Painter.setPen(QPen(Qt::white, std::max<qreal>(1.2, side / 6.0), Qt::SolidLine, Qt::RoundCap));
    for (const QLineF& line : Lines) Painter.drawLine(line);
  };
  const qreal m = side * 0.28;  // the margin of the white marks inside a circle
  switch (look.Shape) {
    case TBadgeShape::Square:
      Painter.drawRoundedRect(inner, side / 6.0, side / 6.0);
      if (*look.Text == '.') whiteDot();
      break;
    case TBadgeShape::Diamond: {
      const QPointF c = Box.center();
      // For side 8 this is 3.5 + 0.25 = 3.75, a little more than the inner square allows, as a
      // diamond covers less area than the other shapes.
      const qreal r = inner.width() / 2.0 + pen / 4;
      Painter.drawPolygon(QPolygonF{{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}});
      if (*look.Text == '.') whiteDot();
      break;
    }
    case TBadgeShape::Circle: Painter.drawEllipse(inner); break;
    case TBadgeShape::Ring:
      // Colours reversed: white inside, the badge colour as the line. The line is thicker than the
      // rim, hence the further inset: at side 8 a width of 6 plus a pen of 1.6 takes 7.6.
      Painter.setBrush(Qt::white);
      Painter.setPen(QPen(fill, std::max<qreal>(1.2, side / 5.0)));
      Painter.drawEllipse(inner.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
      break;
    case TBadgeShape::Triangle: {
      Painter.drawPolygon(QPolygonF{{inner.center().x(), inner.top()}, inner.bottomRight(), inner.bottomLeft()});
      whiteLines({QLineF(Box.center().x(), Box.top() + side * 0.38, Box.center().x(), Box.top() + side * 0.62)});
      break;
    }
    case TBadgeShape::Star:
      // A dark gold outline replaces the white rim, and the points reach out to Box itself.
      Painter.setPen(QPen(QColor(0xb7, 0x95, 0x0b), std::max<qreal>(0.8, side / 12.0)));
      Painter.drawPolygon(StarPolygon(Box));
      break;
    case TBadgeShape::Plus:
      Painter.drawEllipse(inner);
      whiteLines({QLineF(Box.left() + m, Box.center().y(), Box.right() - m, Box.center().y()),
                  QLineF(Box.center().x(), Box.top() + m, Box.center().x(), Box.bottom() - m)});
      break;
    case TBadgeShape::Minus:
      Painter.drawEllipse(inner);
      whiteLines({QLineF(Box.left() + m, Box.center().y(), Box.right() - m, Box.center().y())});
      break;
    case TBadgeShape::Cross:
      Painter.drawEllipse(inner);
      whiteLines({QLineF(Box.left() + m, Box.top() + m, Box.right() - m, Box.bottom() - m),
                  QLineF(Box.right() - m, Box.top() + m, Box.left() + m, Box.bottom() - m)});
      break;
    case TBadgeShape::Check:
      Painter.drawEllipse(inner);
      // Two strokes that meet at the low point: for side 8 at 0, 0 they run from 2.24, 4 to 3.6,
      // 5.76 and up to 5.76, 2.24.
      whiteLines({QLineF(Box.left() + m, Box.center().y(), Box.center().x() - side * 0.05, Box.bottom() - m),
                  QLineF(Box.center().x() - side * 0.05, Box.bottom() - m, Box.right() - m, Box.top() + m)});
      break;
    case TBadgeShape::Slash:
      Painter.setBrush(Qt::white);
      // The circle is white here, so the bar is drawn with the same coloured pen and not with
      // whiteLines.
      Painter.setPen(QPen(fill, std::max<qreal>(1.2, side / 6.0)));
      Painter.drawEllipse(inner.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
      Painter.drawLine(QLineF(Box.left() + m, Box.bottom() - m, Box.right() - m, Box.top() + m));
      break;
    case TBadgeShape::Arrow: {
      Painter.drawRoundedRect(inner, side / 6.0, side / 6.0);
      // For side 10 at 0, 0 the shaft runs from 3, 7 up to 7, 3, and the head goes from there to
      // 5, 3 and 7, 5.
      const qreal a = side * 0.3;
      whiteLines({QLineF(Box.left() + a, Box.bottom() - a, Box.right() - a, Box.top() + a),
                  QLineF(Box.right() - a, Box.top() + a, Box.center().x(), Box.top() + a),
                  QLineF(Box.right() - a, Box.top() + a, Box.right() - a, Box.center().y())});
      break;
    }
    case TBadgeShape::Label: {
      Painter.drawRoundedRect(inner, side / 5.0, side / 5.0);
      const QString text = QString::fromLatin1(look.Text);
      QFont font(QStringLiteral("DejaVu Sans Condensed"));
      font.setBold(true);
      // Two letters need a smaller font to fit the width: side 8 gives 7 pixels for "v" and 5 for
      // "RW", which is also the lower limit.
      font.setPixelSize(std::max(5, int(side * (text.size() > 1 ? 0.58 : 0.82) + 0.5)));
      font.setStyleStrategy(QFont::PreferAntialias);
      Painter.setFont(font);
      Painter.setPen(Qt::white);
      Painter.drawText(Box, Qt::AlignCenter, text);
      break;
    }
  }
  Painter.restore();
}

}  // namespace kyx
