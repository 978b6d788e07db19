// Colours as the VCL numbers them, and a drawing surface for owner-drawn list items.
//
// A TColor is the VCL integer: $00BBGGRR for a colour of its own, $FF000000 + the Windows
// colour index for a system colour (clBtnFace = $FF00000F), and the two special values
// clNone ($1FFFFFFF) and clDefault ($20000000), which name no colour. Options keep these
// numbers; a colour is converted where it reaches Qt.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QRect>
#include <QString>
#include <cstdint>

class QColor;

namespace kyx {

class TCustomStyleServices;

using TColor = int32_t;

// The TColor of a 32-bit $AABBGGRR pattern.
constexpr TColor ColorOf(uint32_t Value) { return static_cast<TColor>(Value); }

// --- system colours: $FF000000 + the Windows colour index -----------------------------------
inline constexpr TColor clSystemColor = ColorOf(0xFF000000);
inline constexpr TColor clScrollBar = ColorOf(0xFF000000);
inline constexpr TColor clBackground = ColorOf(0xFF000001);
inline constexpr TColor clActiveCaption = ColorOf(0xFF000002);
inline constexpr TColor clInactiveCaption = ColorOf(0xFF000003);
inline constexpr TColor clMenu = ColorOf(0xFF000004);
inline constexpr TColor clWindow = ColorOf(0xFF000005);
inline constexpr TColor clWindowFrame = ColorOf(0xFF000006);
inline constexpr TColor clMenuText = ColorOf(0xFF000007);
inline constexpr TColor clWindowText = ColorOf(0xFF000008);
inline constexpr TColor clCaptionText = ColorOf(0xFF000009);
inline constexpr TColor clActiveBorder = ColorOf(0xFF00000A);
inline constexpr TColor clInactiveBorder = ColorOf(0xFF00000B);
inline constexpr TColor clAppWorkSpace = ColorOf(0xFF00000C);
inline constexpr TColor clHighlight = ColorOf(0xFF00000D);
inline constexpr TColor clHighlightText = ColorOf(0xFF00000E);
inline constexpr TColor clBtnFace = ColorOf(0xFF00000F);
inline constexpr TColor clBtnShadow = ColorOf(0xFF000010);
inline constexpr TColor clGrayText = ColorOf(0xFF000011);
inline constexpr TColor clBtnText = ColorOf(0xFF000012);
inline constexpr TColor clInactiveCaptionText = ColorOf(0xFF000013);
inline constexpr TColor clBtnHighlight = ColorOf(0xFF000014);
inline constexpr TColor cl3DDkShadow = ColorOf(0xFF000015);
inline constexpr TColor cl3DLight = ColorOf(0xFF000016);
inline constexpr TColor clInfoText = ColorOf(0xFF000017);
inline constexpr TColor clInfoBk = ColorOf(0xFF000018);
inline constexpr TColor clHotLight = ColorOf(0xFF00001A);
inline constexpr TColor clGradientActiveCaption = ColorOf(0xFF00001B);
inline constexpr TColor clGradientInactiveCaption = ColorOf(0xFF00001C);
inline constexpr TColor clMenuHighlight = ColorOf(0xFF00001D);
inline constexpr TColor clMenuBar = ColorOf(0xFF00001E);

// --- colours of their own ($00BBGGRR) -----------------------------------------------------
inline constexpr TColor clBlack = ColorOf(0x000000);
inline constexpr TColor clMaroon = ColorOf(0x000080);
inline constexpr TColor clGreen = ColorOf(0x008000);
inline constexpr TColor clOlive = ColorOf(0x008080);
inline constexpr TColor clNavy = ColorOf(0x800000);
inline constexpr TColor clPurple = ColorOf(0x800080);
inline constexpr TColor clTeal = ColorOf(0x808000);
inline constexpr TColor clGray = ColorOf(0x808080);
inline constexpr TColor clSilver = ColorOf(0xC0C0C0);
inline constexpr TColor clRed = ColorOf(0x0000FF);
inline constexpr TColor clLime = ColorOf(0x00FF00);
inline constexpr TColor clYellow = ColorOf(0x00FFFF);
inline constexpr TColor clBlue = ColorOf(0xFF0000);
inline constexpr TColor clFuchsia = ColorOf(0xFF00FF);
inline constexpr TColor clAqua = ColorOf(0xFFFF00);
inline constexpr TColor clWhite = ColorOf(0xFFFFFF);
inline constexpr TColor clLtGray = clSilver;
inline constexpr TColor clDkGray = clGray;
inline constexpr TColor clMoneyGreen = ColorOf(0xC0DCC0);
inline constexpr TColor clSkyBlue = ColorOf(0xF0CAA6);
inline constexpr TColor clCream = ColorOf(0xF0FBFF);
inline constexpr TColor clMedGray = ColorOf(0xA4A0A0);

// --- the two values that name no colour -----------------------------------------------------
inline constexpr TColor clNone = ColorOf(0x1FFFFFFF);
inline constexpr TColor clDefault = ColorOf(0x20000000);

// $00BBGGRR of the three channels (each 0..255).
constexpr TColor RGB(int R, int G, int B) {
  return ColorOf((uint32_t(R) & 0xFF) | (uint32_t(G) & 0xFF) << 8 | (uint32_t(B) & 0xFF) << 16);
}
constexpr int GetRValue(TColor Color) { return static_cast<int>(uint32_t(Color) & 0xFF); }
constexpr int GetGValue(TColor Color) { return static_cast<int>(uint32_t(Color) >> 8 & 0xFF); }
constexpr int GetBValue(TColor Color) { return static_cast<int>(uint32_t(Color) >> 16 & 0xFF); }

// Whether Color names a system colour ($FF0000xx).
constexpr bool IsSystemColor(TColor Color) { return (uint32_t(Color) & 0xFF000000u) == 0xFF000000u; }

// The $00BBGGRR value of Color: a system colour is resolved through Style (nullptr: the
// current style services, Themes.h); any other value, clNone and clDefault included, is
// returned unchanged.
TColor ColorToRGB(TColor Color, const TCustomStyleServices* Style = nullptr);

// The QColor of Color (system colours resolved as ColorToRGB does); clNone and clDefault
// give an invalid QColor, so that the caller keeps what Qt would draw.
QColor ColorToQColor(TColor Color, const TCustomStyleServices* Style = nullptr);
// The $00BBGGRR value of a QColor (alpha dropped); an invalid QColor gives clNone.
TColor QColorToColor(const QColor& Color);

// --- drawing surface ----------------------------------------------------------------------

// How TextRect lays text out.
enum TTextFormats : uint8_t {
  tfSingleLine,      // one line; line breaks are not honoured
  tfVerticalCenter,  // centred between the rectangle's top and bottom
  tfNoPrefix         // "&" is shown as it is, not as an accelerator mark
};
using TTextFormat = TSet<TTextFormats, 8>;

// A drawing surface for owner-drawn list items. The user interface supplies a TCanvas over
// its painter; code below it only states what to draw.
class TCanvas {
public:
  virtual ~TCanvas() = default;
  // Fills Rect with the canvas's current brush.
  virtual void FillRect(const QRect& Rect) = 0;
  // Draws Text inside Rect, clipped to it, laid out as Format says.
  virtual void TextRect(const QRect& Rect, const QString& Text, TTextFormat Format) = 0;
};

// The styles of a font.
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 8>;

// A font family of this machine whose characters all have one width, for text that must line
// up in columns: the system's fixed font when it really is fixed pitch (a "monospace" family
// can hold glyphs of two widths, and then is not), else the first installed family that is.
// The system's fixed font when no family is fixed pitch.
QString FixedPitchFamily();

}  // namespace kyx
