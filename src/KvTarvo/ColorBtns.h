// A push button that shows a colour swatch beside its caption and opens the colour dialog when
// clicked. The custom colours of the dialog are shared by all such buttons.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Graphics.h"

#include <QPushButton>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

namespace kyx {

// Where a button's picture goes relative to its caption.
enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Where the picture and the caption of a button go inside its content rectangle Client.
struct TButtonContentLayout {
  QRect Glyph;
  QRect Caption;
};
// Places a picture of GlyphSize and a caption of TextSize as on a speed button: Margin is the
// distance of the picture from the edge it sits at (-1: picture and caption centred as a
// group), Spacing the distance between picture and caption (-1: the caption centred in the
// space left; with Margin -1 too, the free space split in three equal parts).
TButtonContentLayout CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize, TButtonLayout Layout,
                                      int Margin, int Spacing);

// The swatch of a colour selector button.
class TColorSelectorGlyph : public TObject {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  int GlyphHeight() const { return FGlyphHeight; }
  void SetGlyphHeight(int Value) { FGlyphHeight = Value; }
  int GlyphWidth() const { return FGlyphWidth; }
  void SetGlyphWidth(int Value) { FGlyphWidth = Value; }
  // Fills Rect with the colour, framed in black; clNone: white with the upper-left half black.
  void Draw(QPainter& Painter, const QRect& Rect) const;

private:
  TColor FColor = clWhite;
  int FGlyphHeight = 15;
  int FGlyphWidth = 16;
};

class TKvColorSelectorButton : public QPushButton, public TObject {
  Q_OBJECT
  Q_PROPERTY(int GlyphHeight READ GlyphHeight WRITE SetGlyphHeight)
  Q_PROPERTY(int GlyphWidth READ GlyphWidth WRITE SetGlyphWidth)
  Q_PROPERTY(kyx::TButtonLayout Layout READ Layout WRITE SetLayout)
  Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
  Q_PROPERTY(int SelectedColor READ SelectedColor WRITE SetSelectedColor)
  Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)

public:
  static constexpr int DefaultWidth = 89;

  explicit TKvColorSelectorButton(QWidget* AOwner = nullptr);
  ~TKvColorSelectorButton() override;

  int GlyphHeight() const { return FGlyph.GlyphHeight(); }
  void SetGlyphHeight(int Value);
  int GlyphWidth() const { return FGlyph.GlyphWidth(); }
  void SetGlyphWidth(int Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  // Values below -1 are ignored.
  void SetMargin(int Value);
  TColor SelectedColor() const { return FGlyph.Color(); }
  // A different colour is stored, repainted and reported through OnColorChange.
  void SetSelectedColor(TColor Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);

  // The hot state: only under a visual style, while the mouse is over the button.
  bool MouseInControl() const { return FMouseInControl; }
  // Where swatch and caption go in the button's current size and state.
  TButtonContentLayout ContentLayout() const;

  // Runs the colour dialog: on OK the shared custom colours and SelectedColor take its values
  // and OnColorSelected follows.
  void Click();

  // The default width, or more when caption and swatch need it.
  QSize sizeHint() const override;

  TNotifyEvent OnColorChange;
  TNotifyEvent OnColorSelected;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

private:
  TColorSelectorGlyph FGlyph;
  TButtonLayout FLayout = blGlyphRight;
  int FMargin = 4;
  int FSpacing = -1;
  bool FMouseInControl = false;
};

// The custom colours of the colour dialog, shared by all colour selector buttons as the lines
// "ColorA=<hex>" to "ColorP=<hex>" ($00BBGGRR values); lives until FinalizeColorBtns.
TStringList& ColorSelectorCustomColors();
void FinalizeColorBtns();

}  // namespace kyx
