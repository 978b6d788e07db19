#include "Controls/KvShutters.h"

#include "Controls/KvSuperHints.h"
#include "Platform/Rtl/SysUtils.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <cstdlib>
#include <memory>

// The unit's resources live in a static library, so they are registered explicitly; the
// registration must be made outside any namespace.
static void InitCursorResources() { Q_INIT_RESOURCE(KvCursors); }

namespace kyx {

namespace {

QColor StyleColor(TColor Color) { return ColorToQColor(TKyxStyle::MapSystemColor(Color)); }

// Source drawn at Pos with every pixel of the colour Transparent left out.
void DrawTransparent(QPainter& Painter, QPoint Pos, const QImage& Source, TColor Transparent) {
  QImage image = Source.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ColorToQColor(Transparent).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == (key | 0xFF000000u)) line[x] = 0;
  }
  Painter.drawImage(Pos, image);
}

std::unique_ptr<TBMPManager>& TheBMPManager() {
  static std::unique_ptr<TBMPManager> manager;
  return manager;
}

// A raised edge around Rect: highlight along the top and left, shadow along the right and
// bottom.
void DrawRaisedEdge(QPainter& Painter, const QRect& Rect) {
  const QColor highlight = StyleColor(clBtnHighlight);
  const QColor shadow = StyleColor(clBtnShadow);
  Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), highlight);
  Painter.fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), highlight);
  Painter.fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), shadow);
  Painter.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), shadow);
}

}  // namespace

// --- cursors --------------------------------------------------------------------------------

QCursor LoadCursorResource(const QString& Name) {
  InitCursorResources();
  const QImage picture(QStringLiteral(":/cursors/") + Name);
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  // The hot spot travels with the picture, as the text values "HotSpotX" and "HotSpotY".
  const int x = StrToIntDef(picture.text(QStringLiteral("HotSpotX")), 0);
  const int y = StrToIntDef(picture.text(QStringLiteral("HotSpotY")), 0);
  return QCursor(QPixmap::fromImage(picture), x, y);
}

void RegisterCursorResources(std::initializer_list<std::pair<TCursor, const char*>> Cursors) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  for (const auto& [number, name] : Cursors) Screen().SetCursors(number, LoadCursorResource(QString::fromLatin1(name)));
}

void RegisterShutterCursors() {
  RegisterCursorResources({{crShutterLeft, "CURSOR_SHUTTER_LEFT"},
                           {crShutterRight, "CURSOR_SHUTTER_RIGHT"},
                           {crShutterUp, "CURSOR_SHUTTER_UP"},
                           {crShutterDown, "CURSOR_SHUTTER_DOWN"}});
}

void ResetCursorResources(std::initializer_list<TCursor> Cursors) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  for (const TCursor number : Cursors) Screen().SetCursors(number, QCursor(Qt::ArrowCursor));
}

void FinalizeShutterCursors() { ResetCursorResources({crShutterLeft, crShutterRight, crShutterUp, crShutterDown}); }

// --- TBMPManager ----------------------------------------------------------------------------

TBMPManager::TBMPManager() {
  StyleChanged();
  FStyleIntf = TKyxStyle::Subscribe([this] { StyleChanged(); });
}

TBMPManager::~TBMPManager() { FStyleIntf.reset(); }

void TBMPManager::StyleChanged() {
  FBackColor = ColorToRGB(TKyxStyle::MapSystemColor(clBtnFace));
  // The arrow is drawn on the middle block (the button shadow colour): in whichever of the
  // window and the button text colours stands out more from it, so that it shows in both styles.
  {
    const QColor block = ColorToQColor(TKyxStyle::MapSystemColor(clBtnShadow));
    const TColor window = ColorToRGB(TKyxStyle::MapSystemColor(clWindow));
    const TColor text = ColorToRGB(TKyxStyle::MapSystemColor(clBtnText));
    const auto distance = [&](TColor C) { return std::abs(qGray(ColorToQColor(C).rgb()) - qGray(block.rgb())); };
    FArrowColor = distance(window) >= distance(text) ? window : text;
  }
  FDotShadowColor = ColorToRGB(TKyxStyle::MapSystemColor(clBtnShadow));
  FDotHighlightColor = ColorToRGB(TKyxStyle::MapSystemColor(clBtnHighlight));
  for (QImage& arrow : FArrows) arrow = QImage();
  FDotPattern = QImage();
}

const QImage& TBMPManager::Arrow(TShutterArrow Direction) {
  QImage& arrow = FArrows[Direction];
  if (!arrow.isNull()) return arrow;
  const bool across = Direction == saTop || Direction == saBottom;
  arrow = QImage(across ? 7 : 4, across ? 4 : 7, QImage::Format_RGB32);
  arrow.fill(ColorToQColor(FBackColor));
  const QRgb ink = ColorToQColor(FArrowColor).rgb();
  // Each step of the chevron sets two pixels on either arm: Set(step, a, b) marks a and b,
  // along the arrow's width, of line step.
  auto set = [&](int Step, int Along) {
    if (across)
      arrow.setPixel(Along, Step, ink);
    else
      arrow.setPixel(Step, Along, ink);
  };
  auto arms = [&](int Step, std::initializer_list<int> Along) {
    for (int a : Along) set(Step, a);
  };
  switch (Direction) {
    case saLeft:    // points right: columns 0..2, then the tip in column 3
    case saBottom:  // points down: rows 0..2, then the tip in row 3
      for (int c = 0; c <= 2; ++c) arms(c, {c, c + 1, 5 - c, 6 - c});
      set(3, 3);
      break;
    case saRight:  // points left: the tip in column 0, then columns 1..3
    case saTop:    // points up: the tip in row 0, then rows 1..3
      set(0, 3);
      for (int c = 1; c <= 3; ++c) arms(c, {3 - c, 4 - c, 2 + c, 3 + c});
      break;
  }
  return arrow;
}

const QImage& TBMPManager::DotPattern() {
  if (!FDotPattern.isNull()) return FDotPattern;
  FDotPattern = QImage(8, 8, QImage::Format_RGB32);
  FDotPattern.fill(ColorToQColor(FBackColor));
  QPainter painter(&FDotPattern);
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 1; ++j) {
      painter.fillRect(QRect(4 * i + 1, 4 * j, 2, 2), ColorToQColor(FDotHighlightColor));
      painter.fillRect(QRect(4 * i + 2, 4 * j + 1, 2, 2), ColorToQColor(FDotShadowColor));
    }
  return FDotPattern;
}

TBMPManager& BMPManager() {
  std::unique_ptr<TBMPManager>& manager = TheBMPManager();
  if (!manager) manager = std::make_unique<TBMPManager>();
  return *manager;
}

void FinalizeBMPManager() { TheBMPManager().reset(); }

// --- TKvShutterHandle -----------------------------------------------------------------------

TKvShutterHandle::TKvShutterHandle(Qt::Orientation AOrientation, TKvShutter* AParent)
    : QSplitterHandle(AOrientation, AParent) {
  setMouseTracking(true);
}

TKvShutter* TKvShutterHandle::Shutter() const { return static_cast<TKvShutter*>(splitter()); }

QSize TKvShutterHandle::sizeHint() const {
  return orientation() == Qt::Horizontal ? QSize(TKvShutter::KSize, 0) : QSize(0, TKvShutter::KSize);
}

void TKvShutterHandle::setVisible(bool Visible) {
  TKvShutter* shutter = Shutter();
  if (!Visible && shutter && shutter->ShutterHandle() == this && shutter->IsClosed()) Visible = true;
  QSplitterHandle::setVisible(Visible);
}

void TKvShutterHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Shutter()->Paint(painter, rect());
}

// The shutter's answers run guarded: an exception of OnCloseChange never reaches Qt (and the
// splitter then does nothing of its own).
void TKvShutterHandle::mousePressEvent(QMouseEvent* Event) {
  bool handled = true;
  CallGuarded([&] { handled = Shutter()->MousePress(Event); });
  if (!handled) QSplitterHandle::mousePressEvent(Event);
}

void TKvShutterHandle::mouseMoveEvent(QMouseEvent* Event) {
  bool handled = true;
  CallGuarded([&] { handled = Shutter()->MouseMove(Event); });
  if (!handled) QSplitterHandle::mouseMoveEvent(Event);
}

void TKvShutterHandle::enterEvent(QEnterEvent* Event) {
  QSplitterHandle::enterEvent(Event);
  CallGuarded([this] { Shutter()->MouseEnter(); });
}

void TKvShutterHandle::leaveEvent(QEvent* Event) {
  QSplitterHandle::leaveEvent(Event);
  CallGuarded([this] { Shutter()->SetHighlighted(false); });
}

// --- TKvShutter -----------------------------------------------------------------------------

TKvShutter::TKvShutter(QWidget* AParent) : QSplitter(Qt::Horizontal, AParent) {
  setHandleWidth(KSize);
  setChildrenCollapsible(false);
  FStyleIntf = TKyxStyle::Subscribe([this] { KyxStyleChanged(); });
  KyxStyleChanged();
  UpdateCursor();
}

TKvShutter::~TKvShutter() { FStyleIntf.reset(); }

QSplitterHandle* TKvShutter::createHandle() {
  auto* shutter = new TKvShutterHandle(orientation(), this);
  shutter->setCursor(Screen().Cursors(FCursor));
  shutter->setToolTip(FHint);
  return shutter;
}

void TKvShutter::KyxStyleChanged() {
  FArrowHighlightColor = TKyxStyle::GetStyleColor(scButtonHot);
  FButtonHighlightColor = FArrowHighlightColor;
  FColor = TKyxStyle::GetStyleColor(scSplitter);
  Repaint();
}

void TKvShutter::SetAlign(TAlign Value) {
  FAlign = Value;
  setOrientation(IsVertical() ? Qt::Horizontal : Qt::Vertical);
  UpdateCursor();
  Repaint();
}

void TKvShutter::SetRefControl(QWidget* Value) {
  if (Value == FRefControl) return;
  FRefControl = Value;
  FOpenSizes.clear();
  UpdateHint();
  UpdateCursor();
  Repaint();
}

bool TKvShutter::IsClosed() const { return FRefControl && FRefControl->isHidden(); }

void TKvShutter::SetIsClosed(bool Value) {
  if (!FRefControl || Value == IsClosed()) return;
  if (Value) {
    FOpenSizes = sizes();
    FRefControl->hide();
  } else {
    FRefControl->show();
    if (FOpenSizes.size() == count()) setSizes(FOpenSizes);
  }
  // The splitter hid the handle beside the hidden pane; the shutter stays.
  if (TKvShutterHandle* handle = ShutterHandle()) handle->setVisible(true);
  UpdateHint();
  UpdateCursor();
  if (OnCloseChange) OnCloseChange(this);
  Repaint();
}

void TKvShutter::SetDescription(const QString& Value) {
  if (Value == FDescription) return;
  FDescription = Value;
  UpdateHint();
}

void TKvShutter::SetBeveled(bool Value) {
  FBeveled = Value;
  Repaint();
}

void TKvShutter::SetColor(TColor Value) {
  FColor = Value;
  Repaint();
}

void TKvShutter::SetButtonHighlightColor(TColor Value) {
  if (Value == FButtonHighlightColor) return;
  FButtonHighlightColor = Value;
  Repaint();
}

TKvShutterHandle* TKvShutter::ShutterHandle() const {
  return count() >= 2 ? static_cast<TKvShutterHandle*>(handle(1)) : nullptr;
}

QRect TKvShutter::ButtonRect() const {
  const TKvShutterHandle* shutter = ShutterHandle();
  const QRect client = shutter ? shutter->rect() : QRect();
  // Integer division truncates toward zero: a shutter shorter than the button starts it before
  // its own edge (60 long: at -9).
  if (IsVertical()) return QRect(0, (client.height() - KButtonLength) / 2, client.width(), KButtonLength);
  return QRect((client.width() - KButtonLength) / 2, 0, KButtonLength, client.height());
}

bool TKvShutter::IsOverButton(QPoint Pos) const { return ButtonRect().adjusted(0, 0, 1, 1).contains(Pos); }

bool TKvShutter::IsOverArrow(QPoint Pos) const {
  const QRect button = ButtonRect();
  // The middle block from 34 to 45 along the button, with two pixels to spare on either side.
  const QRect block = IsVertical() ? QRect(button.left(), button.top() + 32, button.width() + 1, 16)
                                   : QRect(button.left() + 32, button.top(), 16, button.height() + 1);
  return block.contains(Pos);
}

void TKvShutter::Loaded() {
  UpdateHint();
  UpdateCursor();
}

void TKvShutter::SetHighlighted(bool Value) {
  if (Value == FHighlighted) return;
  FHighlighted = Value;
  UpdateCursor();
  UpdateHint();
  Repaint();
}

void TKvShutter::UpdateHint() {
  QString hint;
  if (FHighlighted && !FDescription.isEmpty())
    hint = Format(IsClosed() ? u"@Show|Show %s" : u"@Hide|Hide %s", {FDescription});
  if (hint == FHint) return;
  FHint = hint;
  TKvShutterHandle* handle = ShutterHandle();
  // A hint on show goes; the next one shows the new text.
  if (QToolTip::isVisible()) QToolTip::hideText();
  if (TSuperHintHandler* hints = HintHandler(); hints && handle && hints->HintControl() == handle) hints->HideHint();
  FShowHint = !FHint.isEmpty();
  if (handle) handle->setToolTip(FHint);
}

void TKvShutter::UpdateCursor() {
  const bool closed = IsClosed();
  TCursor cursor;
  if (FHighlighted) {
    if (IsVertical())
      cursor = (FAlign == alLeft && closed) || (FAlign == alRight && !closed) ? crShutterRight : crShutterLeft;
    else
      cursor = (FAlign == alTop && closed) || (FAlign != alTop && !closed) ? crShutterDown : crShutterUp;
  } else if (closed) {
    cursor = crNoDrop;
  } else {
    cursor = IsVertical() ? crHSplit : crVSplit;
  }
  FCursor = cursor;
  // Qt shows a widget's new cursor at once when the pointer is over it.
  for (int i = 0; i < count(); ++i) handle(i)->setCursor(Screen().Cursors(cursor));
}

void TKvShutter::Repaint() {
  for (int i = 0; i < count(); ++i) handle(i)->update();
}

bool TKvShutter::MousePress(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return false;
  // One click closes a pane only on the arrow, a deliberate aim: a press on the grips, which
  // look like the place to take the splitter by, drags it.
  if (IsOverArrow(Event->position().toPoint())) {
    SetIsClosed(!IsClosed());
    return true;  // no drag starts on the arrow
  }
  return IsClosed();  // a closed shutter ignores the click
}

bool TKvShutter::MouseMove(QMouseEvent* Event) {
  const bool leftHeld = Event->buttons() & Qt::LeftButton;
  SetHighlighted(IsOverButton(Event->position().toPoint()) && !leftHeld);
  return IsClosed() && Event->buttons() == Qt::LeftButton;
}

void TKvShutter::MouseEnter() {
  if (TKvShutterHandle* handle = ShutterHandle())
    SetHighlighted(IsOverButton(handle->mapFromGlobal(QCursor::pos())) &&
                   !(QApplication::mouseButtons() & Qt::LeftButton));
}

void TKvShutter::Paint(QPainter& Painter, const QRect& Client) {
  Painter.fillRect(Client, ColorToQColor(FColor));
  if (FBeveled) DrawRaisedEdge(Painter, Client.adjusted(0, 0, -1, -1));
  if (IsClosed()) DrawRaisedEdge(Painter, Client);
  PaintButton(Painter);
}

void TKvShutter::PaintButton(QPainter& Painter) {
  const QRect button = ButtonRect();
  if (button.isEmpty()) return;
  TBMPManager& bitmaps = BMPManager();
  const TColor face = ColorToRGB(TKyxStyle::MapSystemColor(clBtnFace));
  const QColor shadow = StyleColor(clBtnShadow);
  const QColor hot = ColorToQColor(TKyxStyle::GetStyleColor(scButtonHot));
  QImage image(button.size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    painter.fillRect(image.rect(), FHighlighted ? hot : ColorToQColor(face));
    painter.setPen(shadow);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    // The grip: four dot patterns at each end of the button.
    const bool vertical = IsVertical();
    for (int along : {1, 9, 17, 25, 45, 53, 61, 69}) {
      const QPoint at = vertical ? QPoint(0, along + 1) : QPoint(along, 1);
      DrawTransparent(painter, at, bitmaps.DotPattern(), bitmaps.BackColor());
    }
    // The middle block and the arrow, which points where the pane goes.
    const QRect block = vertical ? QRect(1, 34, image.width() - 2, 11) : QRect(34, 1, 11, image.height() - 2);
    painter.fillRect(block, FHighlighted ? hot : shadow);
    const bool closed = IsClosed();
    TShutterArrow arrow;
    if (vertical)
      arrow = (FAlign == alLeft) == closed ? saLeft : saRight;
    else
      arrow = (FAlign == alTop) == closed ? saBottom : saTop;
    DrawTransparent(painter, vertical ? QPoint(2, 36) : QPoint(36, 2), bitmaps.Arrow(arrow), bitmaps.BackColor());
  }
  DrawTransparent(Painter, button.topLeft(), image, face);
}

}  // namespace kyx
