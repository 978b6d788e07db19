// Small helpers for controls: sizing combo boxes to their items, enabling with the window
// colour, read-only edits, font colour and style, and saving a painter's pen, font and brush.
#pragma once

#include "Platform/Vcl/Graphics.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace kyx {

// The widest of the strings in pixels drawn in Font; 0 for an empty list. Both must be given
// (EAssertionFailed otherwise).
int CalcMaxWidthOfStrings(const QStringList* Strings, const QFont* Font);

// Widens the combo box's pop-up list (never the box) so that the widest item fits: with S the
// scroll bar's width when there are more items than the list shows at once, else 0, the list
// becomes widest + S + 6 wide when the box's inner width less S is narrower than that; else
// as wide as the box.
void AutoSizeDropDown(QComboBox* Combo);
// Makes the combo box as wide as its widest item plus the scroll bar's width plus 8.
void AutoSizeWidth(QComboBox* Combo);

// Enables or disables the control, then UpdateControlWindowColor.
void EnableWinControl(QWidget* Control, bool IsEnabled);
// Focuses the control when it is given and can take the focus.
void TryFocusControl(QWidget* Control);
// Unless the style is themed: the window colour as background when enabled, the button face
// when disabled.
void UpdateControlWindowColor(QWidget* Control);
// Sets ReadOnly; unless the style is themed, the background becomes the button face when
// read-only and the window colour otherwise.
void SetEditReadOnly(QLineEdit* Edit, bool IsReadOnly);
void SetEditReadOnly(QPlainTextEdit* Edit, bool IsReadOnly);
void SetEditReadOnly(QTextEdit* Edit, bool IsReadOnly);
// Takes the parent's font first, then the colour (kept when AColor is clNone) and the style.
void SetFontColorStyle(QWidget* Control, TColor AColor, TFontStyles AStyle);

// Records a painter's pen, font and brush and puts them back when it goes (brush, font, pen
// in that order).
class TCanvasState {
public:
  explicit TCanvasState(QPainter* ACanvas);
  ~TCanvasState();
  TCanvasState(const TCanvasState&) = delete;
  TCanvasState& operator=(const TCanvasState&) = delete;

private:
  QPainter* FCanvas;
  QPen FPen;
  QFont FFont;
  QBrush FBrush;
};

}  // namespace kyx
