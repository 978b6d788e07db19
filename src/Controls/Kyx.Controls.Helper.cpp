/*
 * Collects free functions that measure, colour and focus controls, and a scope object for painter
 * state. The combo box functions copy the item texts and measure them with the font they are drawn
 * in. The enabling and read-only functions change the control first and then its background, which
 * they leave alone under a themed style. Apart from the measuring function and TCanvasState, which
 * assert, the public functions ignore a null control.
 */
#include "Controls/Kyx.Controls.Helper.h"

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/SysUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

namespace kyx {

namespace {

QStringList ComboItems(const QComboBox* Combo) {
  QStringList items;
  for (int i = 0; i < Combo->count(); ++i) items.append(Combo->itemText(i));
  return items;
}

int ScrollBarExtent(const QWidget* Widget) { return Widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Widget); }

void SetBackground(QWidget* Control, TColor Color) {
  QPalette palette = Control->palette();
  const QColor color = ColorToQColor(Color);
  // Both roles are set because text fields paint their background with Base and plain widgets with
  // Window.
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  Control->setPalette(palette);
}

// The read-only colour rule of every kind of edit.
void ReadOnlyColor(QWidget* Edit, bool IsReadOnly) {
  if (!TKyxStyle::IsStyled()) SetBackground(Edit, IsReadOnly ? clBtnFace : clWindow);
}

}  // namespace

int CalcMaxWidthOfStrings(const QStringList* Strings, const QFont* Font) {
  KYX_ASSERT(Strings != nullptr && Font != nullptr, "CalcMaxWidthOfStrings needs strings and a font");
  const QFontMetrics metrics(*Font);
  int widest = 0;
  for (const QString& s : *Strings) widest = std::max(widest, metrics.horizontalAdvance(s));
  return widest;
}

void AutoSizeDropDown(QComboBox* Combo) {
  if (!Combo) return;
  const QStringList items = ComboItems(Combo);
  // The list's own font is measured, since the pop-up may use another one than the box.
  const QFont font = Combo->view() ? Combo->view()->font() : Combo->font();
  const int widest = CalcMaxWidthOfStrings(&items, &font);
  const int scroll = Combo->count() > Combo->maxVisibleItems() ? ScrollBarExtent(Combo) : 0;
  // With a widest item of 100, a scroll bar of 17 and an inner width of 120, 103 is less than 106,
  // so the list becomes 123 wide. With an inner width of 130, 113 is enough and the list takes the
  // box's width.
  const int width = Combo->contentsRect().width() - scroll < widest + 6 ? widest + scroll + 6 : Combo->width();
  if (QAbstractItemView* view = Combo->view()) view->setMinimumWidth(width);
}

void AutoSizeWidth(QComboBox* Combo) {
  if (!Combo) return;
  const QStringList items = ComboItems(Combo);
  const QFont font = Combo->font();
  const int width = CalcMaxWidthOfStrings(&items, &font) + ScrollBarExtent(Combo) + 8;
  // The minimum width keeps a layout from squeezing the box below its items; resize sets the width
  // at once where no layout does.
  Combo->setMinimumWidth(width);
  Combo->resize(width, Combo->height());
}

void EnableWinControl(QWidget* Control, bool IsEnabled) {
  if (!Control) return;
  Control->setEnabled(IsEnabled);
  UpdateControlWindowColor(Control);
}

void TryFocusControl(QWidget* Control) {
  // Hidden or disabled controls and those with NoFocus are passed over without an error.
  if (Control && Control->isEnabled() && Control->isVisible() && Control->focusPolicy() != Qt::NoFocus)
    Control->setFocus();
}

void UpdateControlWindowColor(QWidget* Control) {
  if (!Control || TKyxStyle::IsStyled()) return;
  SetBackground(Control, Control->isEnabled() ? clWindow : clBtnFace);
}

void SetEditReadOnly(QLineEdit* Edit, bool IsReadOnly) {
  if (!Edit) return;
  Edit->setReadOnly(IsReadOnly);
  ReadOnlyColor(Edit, IsReadOnly);
}

void SetEditReadOnly(QPlainTextEdit* Edit, bool IsReadOnly) {
  if (!Edit) return;
  Edit->setReadOnly(IsReadOnly);
  ReadOnlyColor(Edit, IsReadOnly);
}

void SetEditReadOnly(QTextEdit* Edit, bool IsReadOnly) {
  if (!Edit) return;
  Edit->setReadOnly(IsReadOnly);
  ReadOnlyColor(Edit, IsReadOnly);
}

void SetFontColorStyle(QWidget* Control, TColor AColor, TFontStyles AStyle) {
  if (!Control) return;
  // The parent's font first: a font that sets nothing of its own inherits everything.
  Control->setFont(QFont());
  if (AColor != clNone) {
    QPalette palette = Control->palette();
    const QColor color = ColorToQColor(AColor);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    Control->setPalette(palette);
  }
  // The font read here is the inherited one, so family and size follow the parent. The four
  // attributes are then set explicitly, false included: a child of a bold parent is not bold
  // unless AStyle holds fsBold.
  QFont font = Control->font();
  font.setBold(AStyle.Contains(fsBold));
  font.setItalic(AStyle.Contains(fsItalic));
  font.setUnderline(AStyle.Contains(fsUnderline));
  font.setStrikeOut(AStyle.Contains(fsStrikeOut));
  Control->setFont(font);
}

TCanvasState::TCanvasState(QPainter* ACanvas) : FCanvas(ACanvas) {
  KYX_ASSERT(ACanvas != nullptr, "TCanvasState needs a painter");
  FPen = ACanvas->pen();
  FFont = ACanvas->font();
  FBrush = ACanvas->brush();
}

TCanvasState::~TCanvasState() {
  // The painter is used again here, so it must outlive this object.
  FCanvas->setBrush(FBrush);
  FCanvas->setFont(FFont);
  FCanvas->setPen(FPen);
}

}  // namespace kyx
