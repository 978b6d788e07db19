/*
 * Runs a push button that shows a colour swatch beside its caption and lets the user change that
 * colour in Qt's colour dialog. A click fills the dialog's custom colours from a shared list, and
 * OK copies them back, stores the chosen colour and fires the events. Painting asks ContentLayout
 * for two rectangles, which CalcButtonLayout works out from the style's content area, and then
 * draws swatch and caption into them. The shared list is made on first use and lives until
 * FinalizeColorBtns, so the buttons see each other's custom colours.
 */
#include "KvTarvo/ColorBtns.h"

#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"

#include <QColorDialog>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <memory>

namespace kyx {

namespace {

// Returns the pointer itself by reference, so that the accessor can fill it and FinalizeColorBtns
// can empty it.
std::unique_ptr<TStringList>& CustomColorsRef() {
  static std::unique_ptr<TStringList> list;
  return list;
}

// The name of custom colour Index: "ColorA" to "ColorP".
QString CustomColorName(int Index) { return QStringLiteral("Color") + QChar(u'A' + Index); }

// Asked afresh on each call, so paint, layout and mouse handling follow a change of style without
// any cached flag.
bool VisualStyleActive() { return CurrentStyleServices()->Enabled(); }

// The shared list into the dialog's own table of custom colours; lines that are missing or
// unreadable leave white.
void CopyCustomColorsToDialog() {
  TStringList& list = ColorSelectorCustomColors();
  for (int i = 0; i < QColorDialog::customCount(); ++i) {
    bool ok = false;
    // The text is hexadecimal with red in the low byte: "ColorA=0000FF" gives red. An absent line
    // yields an empty string, which fails to parse and clears ok.
    const TColor color = ColorOf(list.Values(CustomColorName(i)).toUInt(&ok, 16));
    QColorDialog::setCustomColor(i, ok ? ColorToQColor(color) : QColor(Qt::white));
  }
}

// Writes a line for each slot, also for those that were only white by default. Red becomes
// "0000FF": six digits, zero-padded, in upper case, the form that CopyCustomColorsToDialog reads
// back.
void CopyCustomColorsFromDialog() {
  TStringList& list = ColorSelectorCustomColors();
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    list.SetValues(CustomColorName(i),
                   QStringLiteral("%1").arg(uint32_t(QColorToColor(QColorDialog::customColor(i))), 6, 16, QLatin1Char('0'))
                       .toUpper());
}

}  // namespace

// The reference is good only until FinalizeColorBtns; a call after that starts a new, empty list.
TStringList& ColorSelectorCustomColors() {
  std::unique_ptr<TStringList>& list = CustomColorsRef();
  if (!list) list = std::make_unique<TStringList>();
  return *list;
}

void FinalizeColorBtns() { CustomColorsRef().reset(); }

// Example: client 89x25, picture 16x15, caption 40x13, blGlyphRight, Margin 4, Spacing -1. Spacing
// becomes (89-4-16-40)/2 = 14, the picture goes to x = 89-4-16 = 69 and the caption to x =
// 69-14-40 = 15.
TButtonContentLayout CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize, TButtonLayout Layout,
                                      int Margin, int Spacing) {
  const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  const QSize client = Client.size();
  QPoint glyphPos;
  QPoint textPos;
  // Across the direction of the layout both are centred.
  if (horizontal) {
    // The +1 rounds an odd remainder up: 11 free pixels put 6 above the picture and 5 below.
    glyphPos.setY((client.height() - GlyphSize.height() + 1) / 2);
    textPos.setY((client.height() - TextSize.height() + 1) / 2);
  } else {
    glyphPos.setX((client.width() - GlyphSize.width() + 1) / 2);
    textPos.setX((client.width() - TextSize.width() + 1) / 2);
  }
  // With only one of the two present there is no gap to keep. This also replaces a Spacing of -1,
  // so Margin -1 then simply centres the one that is left.
  if (TextSize.width() == 0 || GlyphSize.width() == 0) Spacing = 0;
  auto along = [horizontal](QSize S) { return horizontal ? S.width() : S.height(); };
  if (Margin == -1) {
    if (Spacing == -1) {
      // With 89 pixels, a picture of 16 and a caption of 40, the 33 free pixels give 11 each for
      // margin, gap and far edge.
      Margin = (along(client) - along(GlyphSize) - along(TextSize)) / 3;
      Spacing = Margin;
    } else {
      Margin = (along(client) - along(GlyphSize) - Spacing - along(TextSize) + 1) / 2;
    }
  } else if (Spacing == -1) {
    Spacing = (along(client) - Margin - along(GlyphSize) - along(TextSize)) / 2;
  }
  switch (Layout) {
    case blGlyphLeft:
      glyphPos.setX(Margin);
      textPos.setX(glyphPos.x() + GlyphSize.width() + Spacing);
      break;
    case blGlyphRight:
      glyphPos.setX(client.width() - Margin - GlyphSize.width());
      textPos.setX(glyphPos.x() - Spacing - TextSize.width());
      break;
    case blGlyphTop:
      glyphPos.setY(Margin);
      textPos.setY(glyphPos.y() + GlyphSize.height() + Spacing);
      break;
    case blGlyphBottom:
      glyphPos.setY(client.height() - Margin - GlyphSize.height());
      textPos.setY(glyphPos.y() - Spacing - TextSize.height());
      break;
  }
  // The positions so far count from the client's corner; the origin moves them into the caller's
  // coordinates.
  const QPoint origin = Client.topLeft();
  return {QRect(origin + glyphPos, GlyphSize), QRect(origin + textPos, TextSize)};
}

// --- TColorSelectorGlyph ----------------------------------------------------------------------

void TColorSelectorGlyph::Draw(QPainter& Painter, const QRect& Rect) const {
  if (Rect.isEmpty()) return;
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  if (FColor == clNone) {
    Painter.fillRect(Rect, Qt::white);
    // QRect's right and bottom are the last pixels inside, hence the extra 1: a 16x15 swatch at
    // 0,0 gets the corners (0,0), (16,0) and (0,15).
    const QPolygon upperLeft({Rect.topLeft(), Rect.topRight() + QPoint(1, 0), Rect.bottomLeft() + QPoint(0, 1)});
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qt::black);
    Painter.drawPolygon(upperLeft);
  } else {
    Painter.fillRect(Rect, ColorToQColor(FColor));
  }
  Painter.setPen(Qt::black);
  Painter.setBrush(Qt::NoBrush);
  // A one-pixel outline covers one pixel more than the rectangle's width and height, so it is
  // shrunk to stay inside Rect.
  Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
  Painter.restore();
}

// --- TKvColorSelectorButton -------------------------------------------------------------------

TKvColorSelectorButton::TKvColorSelectorButton(QWidget* AOwner) : QPushButton(AOwner) {
  // Otherwise the button would become the dialog's default button on getting the focus, and Enter
  // would open the colour dialog.
  setAutoDefault(false);
  setAttribute(Qt::WA_Hover, false);  // the hot state is the button's own
  resize(DefaultWidth, sizeHint().height());
  connect(this, &QPushButton::clicked, this, GuardedSlot([this] { Click(); }));
}

TKvColorSelectorButton::~TKvColorSelectorButton() = default;

void TKvColorSelectorButton::SetGlyphHeight(int Value) {
  if (Value == GlyphHeight()) return;
  FGlyph.SetGlyphHeight(Value);
  update();
}

void TKvColorSelectorButton::SetGlyphWidth(int Value) {
  if (Value == GlyphWidth()) return;
  FGlyph.SetGlyphWidth(Value);
  update();
}

void TKvColorSelectorButton::SetLayout(TButtonLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  update();
}

void TKvColorSelectorButton::SetMargin(int Value) {
  // -1 is the lowest value with a meaning: CalcButtonLayout takes it as "centre the group".
  if (Value == FMargin || Value < -1) return;
  FMargin = Value;
  update();
}

void TKvColorSelectorButton::SetSpacing(int Value) {
  if (Value == FSpacing) return;
  FSpacing = Value;
  update();
}

// The colour is stored before the event, so a handler already reads the new value. Setting the
// same colour again ends here without an event, also when a handler does it.
void TKvColorSelectorButton::SetSelectedColor(TColor Value) {
  if (Value == FGlyph.Color()) return;
  FGlyph.SetColor(Value);
  update();
  if (OnColorChange) OnColorChange(this);
}

void TKvColorSelectorButton::Click() {
  QColorDialog dialog(this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOptions(QColorDialog::DontUseNativeDialog);
  CopyCustomColorsToDialog();
  // clNone is no colour the dialog could show, so it starts at black instead.
  dialog.setCurrentColor(ColorToQColor(SelectedColor() == clNone ? clBlack : SelectedColor()));
  // Cancel leaves the shared list alone; custom colours edited in the dialog are overwritten from
  // the list at the next click.
  if (dialog.exec() != QDialog::Accepted) return;
  CopyCustomColorsFromDialog();
  SetSelectedColor(QColorToColor(dialog.selectedColor()));
  // Follows each OK, even if the colour is unchanged, whereas OnColorChange fires only for a
  // different one.
  if (OnColorSelected) OnColorSelected(this);
}

QSize TKvColorSelectorButton::sizeHint() const {
  // Room for caption and swatch side by side at the margin, at least the default width.
  const int content = fontMetrics().size(Qt::TextShowMnemonic, text()).width() + GlyphWidth() + 2 * std::max(FMargin, 4) + 8;
  // A margin below 4 counts as 4. A 40-pixel caption with the 16-pixel swatch needs 40+16+8+8+8 =
  // 80, so 89 wins; a 60-pixel caption gives 100.
  return QSize(std::max(DefaultWidth, content + 8), QPushButton::sizeHint().height());
}

TButtonContentLayout TKvColorSelectorButton::ContentLayout() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // The classic pressed look moves swatch and caption together by one pixel; under a visual style
  // the bevel alone shows the press.
  if (isDown() && !VisualStyleActive()) content.translate(1, 1);
  const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
  return CalcButtonLayout(content, QSize(GlyphWidth(), GlyphHeight()), textSize, FLayout, FMargin, FSpacing);
}

void TKvColorSelectorButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style is to draw only the bevel; caption and swatch are placed by ContentLayout further
  // down.
  option.text.clear();
  option.icon = QIcon();
  const bool themed = VisualStyleActive();
  // The style's own hover flag is dropped and set again only from FMouseInControl, which keeps the
  // hot look to visual styles.
  option.state &= ~QStyle::State_MouseOver;
  if (themed && FMouseInControl) option.state |= QStyle::State_MouseOver;
  painter.drawControl(QStyle::CE_PushButtonBevel, option);
  if (!themed && (hasFocus() || isDefault()) && !isDown()) {
    painter.setPen(ColorToQColor(clWindowFrame));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

  const TButtonContentLayout layout = ContentLayout();
  FGlyph.Draw(painter, layout.Glyph);
  const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
  if (isEnabled()) {
    painter.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
    painter.drawText(layout.Caption, flags, text());
  } else {
    // Embossed: the highlight one pixel down and right, then the shadow.
    painter.setPen(palette().color(QPalette::Active, QPalette::Light));
    painter.drawText(layout.Caption.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
    painter.drawText(layout.Caption, flags, text());
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    focus.backgroundColor = palette().color(QPalette::Button);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

void TKvColorSelectorButton::enterEvent(QEnterEvent* Event) {
  QPushButton::enterEvent(Event);
  if (!VisualStyleActive()) return;
  FMouseInControl = true;
  update();
}

void TKvColorSelectorButton::leaveEvent(QEvent* Event) {
  QPushButton::leaveEvent(Event);
  // Tests the flag and not the style, so a hot state from before a style change is still cleared.
  if (!FMouseInControl) return;
  FMouseInControl = false;
  update();
}

}  // namespace kyx
