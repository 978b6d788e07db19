// The shutter: a splitter between a pane and the rest whose handle carries a button that
// closes (hides) the pane and opens it again; while the pane is open the handle drags as any
// splitter's. The shared bitmap cache draws the button's arrows and grip dots, and the four
// shutter cursors join the screen's cursor table.
//
// A TKvShutter holds two widgets: the pane (RefControl) on the side its alignment names, and
// the rest. The splitter keeps the order of its widgets, so the pane comes back on its side.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Controls.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Graphics.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>
#include <array>
#include <initializer_list>
#include <utility>

class QPainter;

namespace kyx {

class TKvShutter;

// The shutter cursors: the arrow points where the pane goes.
inline constexpr TCursor crShutterLeft = 40;
inline constexpr TCursor crShutterRight = 41;
inline constexpr TCursor crShutterUp = 42;
inline constexpr TCursor crShutterDown = 43;

// Loads the four shutter cursors ("CURSOR_SHUTTER_LEFT" ... "CURSOR_SHUTTER_DOWN") into the
// screen's cursor table. Nothing without a GUI application. Called once at start-up.
void RegisterShutterCursors();
// Shutdown: the four numbers give the arrow cursor again (what the screen gives for a number
// nobody added), and the cursors' pictures are let go.
void FinalizeShutterCursors();
// Sets each number's cursor back to the arrow cursor. Nothing without a GUI application.
void ResetCursorResources(std::initializer_list<TCursor> Cursors);
// The cursor of the add-in's cursor resource Name (a picture ":/cursors/<Name>" and its hot
// spot); the arrow cursor when there is no such resource. Needs a GUI application.
QCursor LoadCursorResource(const QString& Name);
// Loads each named cursor resource into the screen's cursor table under its number. Nothing
// without a GUI application.
void RegisterCursorResources(std::initializer_list<std::pair<TCursor, const char*>> Cursors);

// --- the bitmap cache ---------------------------------------------------------------------

enum TShutterArrow : uint8_t { saLeft, saRight, saTop, saBottom };

class TBMPManager : public TObject {
public:
  // Takes the colours of the current style and follows its changes.
  TBMPManager();
  ~TBMPManager() override;

  // The chevron of a direction: saLeft and saRight 4 wide by 7 high, saTop and saBottom 7 by
  // 4, on BackColor (their transparent colour). Made on first use.
  const QImage& Arrow(TShutterArrow Direction);
  // The 8 by 8 grip: four raised dots on BackColor (its transparent colour).
  const QImage& DotPattern();

  // The style's button face, window, button shadow and button highlight ($00BBGGRR).
  TColor BackColor() const { return FBackColor; }
  TColor ArrowColor() const { return FArrowColor; }
  TColor DotShadowColor() const { return FDotShadowColor; }
  TColor DotHighlightColor() const { return FDotHighlightColor; }

private:
  // The colours of the current style; the bitmaps are dropped.
  void StyleChanged();

  std::array<QImage, 4> FArrows;
  TColor FBackColor = clNone;
  TColor FArrowColor = clNone;
  TColor FDotShadowColor = clNone;
  TColor FDotHighlightColor = clNone;
  QImage FDotPattern;
  TStyleSubscription FStyleIntf;
};

// The process-wide cache, created on first use.
TBMPManager& BMPManager();
// Shutdown: frees the cache.
void FinalizeBMPManager();

// --- the shutter --------------------------------------------------------------------------

// The handle of a TKvShutter: it draws the shutter and hands the mouse to it.
class TKvShutterHandle : public QSplitterHandle {
  Q_OBJECT
public:
  TKvShutterHandle(Qt::Orientation AOrientation, TKvShutter* AParent);

  TKvShutter* Shutter() const;
  // TKvShutter::KSize thick, whatever size the splitter asks for.
  QSize sizeHint() const override;
  // A closed shutter stays on screen while the splitter hides the handle of a hidden pane.
  void setVisible(bool Visible) override;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
};

class TKvShutter : public QSplitter, public TObject {
  Q_OBJECT
public:
  // The thickness of the shutter and the length of its button.
  static constexpr int KSize = 8;
  static constexpr int KButtonLength = 79;

  // Not beveled, 8 thick, aligned left, no pane; follows the IDE style from the start.
  explicit TKvShutter(QWidget* AParent = nullptr);
  ~TKvShutter() override;

  // The side of the pane: left or right gives a vertical shutter between panes side by side,
  // top, bottom or any other value a horizontal shutter between panes one above the other.
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  // The pane the button closes and opens (not owned; nullptr when none or gone).
  QWidget* RefControl() const { return FRefControl; }
  void SetRefControl(QWidget* Value);

  // True exactly when a pane is set and hidden.
  bool IsClosed() const;
  // Hides (True) or shows the pane, with its former size, when a pane is set and the state
  // changes; then hint and cursor follow, OnCloseChange runs and the shutter repaints.
  void SetIsClosed(bool Value);

  // The name of the pane in the hints.
  QString Description() const { return FDescription; }
  void SetDescription(const QString& Value);
  // The mouse is over the button.
  bool Highlighted() const { return FHighlighted; }
  // The two-part hint: "@Show|Show <pane>" or "@Hide|Hide <pane>" while highlighted and
  // described, else empty.
  QString Hint() const { return FHint; }
  bool ShowHint() const { return FShowHint; }

  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool Value);
  // The shutter's own colour (the style's splitter colour).
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor ArrowHighlightColor() const { return FArrowHighlightColor; }
  void SetArrowHighlightColor(TColor Value) { FArrowHighlightColor = Value; }
  TColor ButtonHighlightColor() const { return FButtonHighlightColor; }
  void SetButtonHighlightColor(TColor Value);

  // The handle that is the shutter (nullptr before the second widget is added).
  TKvShutterHandle* ShutterHandle() const;
  // The button in the shutter's client coordinates: 79 long, centred along the shutter.
  QRect ButtonRect() const;
  // The button hit test: the button extended by one pixel to the right and at the bottom.
  bool IsOverButton(QPoint Pos) const;
  // Whether Pos lies on the button's middle block with the arrow: only a click there closes or
  // opens the pane; the grips at the button's ends drag the splitter as the rest of it does.
  bool IsOverArrow(QPoint Pos) const;
  // The number of the cursor the shutter shows now.
  TCursor CursorNumber() const { return FCursor; }

  // After the building code set the shutter up: hint and cursor computed.
  void Loaded();

  TNotifyEvent OnCloseChange;

protected:
  QSplitterHandle* createHandle() override;
  // Colours of the current style: both highlight colours the hot-button colour, Color the
  // splitter colour. Run at construction and on every style change.
  void KyxStyleChanged();

private:
  friend class TKvShutterHandle;
  bool IsVertical() const { return FAlign == alLeft || FAlign == alRight; }
  void SetHighlighted(bool Value);
  void UpdateHint();
  void UpdateCursor();
  void Repaint();
  void Paint(QPainter& Painter, const QRect& Client);
  void PaintButton(QPainter& Painter);
  // The handle's mouse, as the shutter answers it; False: the splitter's own handling runs.
  bool MousePress(QMouseEvent* Event);
  bool MouseMove(QMouseEvent* Event);
  void MouseEnter();

  QList<int> FOpenSizes;  // the sizes before the pane was closed
  TColor FArrowHighlightColor = clNone;
  TColor FButtonHighlightColor = clNone;
  TColor FColor = clBtnFace;
  TAlign FAlign = alLeft;
  bool FBeveled = false;
  QString FDescription;
  bool FHighlighted = false;
  QString FHint;
  bool FShowHint = false;
  TCursor FCursor = crDefault;
  QPointer<QWidget> FRefControl;
  TStyleSubscription FStyleIntf;
};

}  // namespace kyx
