// Pictures from the desktop's icon theme for the named images of the programs: each image space
// keeps a table that gives every image a theme icon by meaning, an optional tint and up to two
// badges (visibility, binding, state) drawn over the icon at whatever size it is drawn. The
// theme is named explicitly, so pictures do not depend on the user's desktop; where it is not
// installed, or has no icon of the name, an image keeps its placeholder tile.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <cstdint>

class QPainter;
class QRectF;

namespace kyx {

// The small marks drawn over an icon. Each group has its own corner, so a visibility, a
// binding and a state show together: visibility bottom right, binding top right, state
// bottom left.
enum TImageBadge : uint8_t {
  ibNone,
  // visibility
  ibStrictPrivate,
  ibPrivate,
  ibStrictProtected,
  ibProtected,
  ibPublic,
  ibPublished,
  ibAutomated,
  ibDefaultVisibility,
  // binding and modifiers
  ibVirtual,
  ibAbstract,
  ibOverride,
  ibDynamic,
  ibMessage,
  ibStatic,
  ibSealed,
  ibOperator,
  ibOverload,
  ibNew,
  ibUnsafe,
  ibInherited,
  // state
  ibAdd,
  ibRemove,
  ibError,
  ibWarning,
  ibHint,
  ibFavorite,
  ibLink,
  ibLocal,
  ibConstant,
  ibConstructor,
  ibDestructor,
  ibReadOnly,
  ibWriteOnly,
  ibReadWrite,
  ibNoAccess,
  ibOk,
  ibHelper,
  ibFunction,
};

enum class TBadgeCorner : uint8_t { TopRight, BottomRight, BottomLeft };

// The corner a badge is drawn in.
TBadgeCorner BadgeCorner(TImageBadge Badge);

// The tints of the code item kinds, so that classes, members and types read apart at a glance.
inline constexpr QRgb KTintClass = 0xffc0641c;
inline constexpr QRgb KTintInterface = 0xff2e9d4a;
inline constexpr QRgb KTintRecord = 0xff2a6fbb;
inline constexpr QRgb KTintField = 0xff1f7a9e;
inline constexpr QRgb KTintMethod = 0xff8e44ad;
inline constexpr QRgb KTintFunction = 0xffb03a8c;
inline constexpr QRgb KTintProperty = 0xff3d8b37;
inline constexpr QRgb KTintEvent = 0xffc98a00;
inline constexpr QRgb KTintDelegate = 0xff16a085;
inline constexpr QRgb KTintType = 0xff6c7a89;

// One image of a table. Icon is a theme icon name; empty, the badges alone fill the picture
// (a mark of its own, such as a visibility); "-", the picture is transparent with the badges
// in their corners (an overlay image). Tint, when not 0, draws the icon in that colour.
struct TThemeImage {
  QStringView Icon;
  QRgb Tint = 0;
  TImageBadge Badge = ibNone;
  TImageBadge Badge2 = ibNone;
};

// How strongly a disabled image is drawn: the enabled picture at this opacity.
inline constexpr qreal KDisabledOpacity = 0.4;

class TThemeImages {
public:
  // The colour one-colour symbols (the theme's dark grey pictures without colour) are drawn in:
  // the colour of the innermost TIconForegroundScope; else, painted onto a widget, that widget's
  // text colour; else the application's window text colour.
  static QColor IconForeground(const QPainter* Painter = nullptr);
  // The background they are drawn on, found the same way (the scope's, the widget's, the
  // application's window colour); a picture that would not stand out from it is drawn nearer to
  // the foreground colour.
  static QColor IconBackground(const QPainter* Painter = nullptr);
  // The icon theme the programs use.
  static QString ThemeName();
  // Puts the system's icon folders on the theme search path and makes ThemeName the theme.
  static void Install();
  // Gives back the theme and search paths that were in place before Install (an add-in does
  // before its library is unloaded).
  static void Uninstall();
  // Whether ThemeName is the theme and its index is found on the search path.
  static bool Available();
  // The picture of the image named TileName: Image's icon with its tint and badges while the
  // theme is available and has the icon (or Image needs none), else the tile of TileName.
  static QIcon Icon(const QString& TileName, const TThemeImage& Image);
  // Whether Icon would give the tile.
  static bool FallsBackToTile(const TThemeImage& Image);
  // Draws Badge into Box (a square), greyed when not Enabled.
  static void PaintBadge(QPainter& Painter, const QRectF& Box, TImageBadge Badge, bool Enabled = true);
};

// While it lives, the images of this file draw their one-colour symbols in Foreground: the
// application's style sets it to the palette of the control it draws (a tool button on a dark
// tool bar, an item of a light menu), so that each symbol reads on its own background.
class TIconForegroundScope {
public:
  explicit TIconForegroundScope(const QColor& Foreground, const QColor& Background = QColor());
  ~TIconForegroundScope();
  TIconForegroundScope(const TIconForegroundScope&) = delete;
  TIconForegroundScope& operator=(const TIconForegroundScope&) = delete;

private:
  QColor FPrevious;
  QColor FPreviousBackground;
};

}  // namespace kyx
