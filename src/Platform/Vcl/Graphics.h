// A drawing surface for owner-drawn list items. The user interface supplies a TCanvas over
// its painter; code below it only states what to draw.
#pragma once

#include "Platform/Rtl/Sets.h"

#include <QRect>
#include <QString>
#include <cstdint>

namespace kyx {

// How TextRect lays text out.
enum TTextFormats : uint8_t {
  tfSingleLine,      // one line; line breaks are not honoured
  tfVerticalCenter,  // centred between the rectangle's top and bottom
  tfNoPrefix         // "&" is shown as it is, not as an accelerator mark
};
using TTextFormat = TSet<TTextFormats, 8>;

class TCanvas {
public:
  virtual ~TCanvas() = default;
  // Fills Rect with the canvas's current brush.
  virtual void FillRect(const QRect& Rect) = 0;
  // Draws Text inside Rect, clipped to it, laid out as Format says.
  virtual void TextRect(const QRect& Rect, const QString& Text, TTextFormat Format) = 0;
};

}  // namespace kyx
