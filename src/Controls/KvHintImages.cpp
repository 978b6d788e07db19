/*
 * Draws a small icon beside a label and shows its tool tip after a short pause. The picture comes
 * from an image list, usually taken from the image provider found through the parent, or else from
 * one default picture shared by the process. Changes of the list arrive through a change link and
 * resize and repaint the icon, while an event filter on the label keeps the icon at its right
 * edge. Enter starts the pause timer, Leave stops it, and its timeout sends the icon a tool tip
 * event.
 */
#include "Controls/KvHintImages.h"

#include "Common/Kyx.ImageProvider.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitHintImageResources() { Q_INIT_RESOURCE(KvHintImages); }

namespace kyx {

namespace {

struct THintImageState {
  bool Loaded = false;
  QImage Picture;
};

THintImageState& HintImageState() {
  static THintImageState state;
  return state;
}

}  // namespace

QImage HintImage() {
  THintImageState& state = HintImageState();
  if (!state.Loaded) {
    InitHintImageResources();
    state.Picture = QImage(QStringLiteral(":/KvHintImage"));
    // Set even when the picture could not be read, so a failed load is not tried again on later
    // calls.
    state.Loaded = true;
  }
  return state.Picture;
}

QImage SetHintImage(const QImage& Value) {
  // Reading the old picture first also marks the state as loaded; otherwise the first HintImage
  // call would load the resource over Value.
  const QImage previous = HintImage();
  HintImageState().Picture = Value;
  return previous;
}

TKvHintImage::TKvHintImage(QWidget* Parent) : QWidget(Parent), FImageChangeLink(std::make_unique<TChangeLink>()) {
  FImageChangeLink->OnChange = [this](TObject*) { ImageListChange(); };
  FHintPauseTimer.setSingleShot(true);
  FHintPauseTimer.setInterval(HintPause);
  connect(&FHintPauseTimer, &QTimer::timeout, this, GuardedSlot([this] { HintPauseElapsed(); }));
  setMouseTracking(true);
  UpdateSize();
  if (Parent) TakeProviderImages();
}

TKvHintImage::~TKvHintImage() {
  // The list the provider made is a child, freed after this class is gone: it must not call
  // back.
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink.get());
    disconnect(FImages, nullptr, this, nullptr);
  }
  if (FRefControl) FRefControl->removeEventFilter(this);
}

void TKvHintImage::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink.get());
    disconnect(FImages, &QObject::destroyed, this, nullptr);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    // A list freed under the icon leaves it with the default picture and size.
    connect(FImages, &QObject::destroyed, this, [this] { ImageListChange(); });
  }
  ImageListChange();
}

void TKvHintImage::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (FImages && FImages->IsImageNameAvailable()) FImageName = FImages->GetName(Value);
  update();
}

void TKvHintImage::SetImageName(const QString& Value) {
  FImageName = Value;
  if (FImages && FImages->IsImageNameAvailable()) FImageIndex = FImages->IndexOfName(Value);
  update();
}

void TKvHintImage::SetRefControl(QWidget* Value) {
  if (FRefControl == Value) return;
  if (FRefControl) FRefControl->removeEventFilter(this);
  FRefControl = Value;
  // Only a QLabel is watched and followed; another widget is stored but does not move the icon.
  if (qobject_cast<QLabel*>(Value)) {
    Value->installEventFilter(this);
    UpdatePosition();
  }
}

void TKvHintImage::Loaded() { UpdatePosition(); }

void TKvHintImage::ImageListChange() {
  UpdateSize();
  update();
}

void TKvHintImage::UpdateSize() {
  QSize size(16, 16);
  if (FImages)
    size = QSize(FImages->Width(), FImages->Height());
  else if (const QImage picture = HintImage(); !picture.isNull())
    size = picture.size();
  if (size != this->size()) resize(size);
  setFixedSize(size);
}

QSize TKvHintImage::sizeHint() const { return size(); }

void TKvHintImage::UpdatePosition() {
  auto* label = qobject_cast<QLabel*>(FRefControl.data());
  if (!label || !parentWidget()) return;
  // The label's right edge in the icon's parent.
  const int labelRight = label->parentWidget() == parentWidget()
                             ? label->x() + label->width()
                             : parentWidget()->mapFromGlobal(label->mapToGlobal(QPoint(label->width(), 0))).x();
  // Only x changes. A label in the same parent at x 10 with width 50 puts the icon at 10 + 50 + 3
  // + 3 = 66.
  move(labelRight + RefControlMargin + OwnLeftMargin, y());
}

void TKvHintImage::TakeProviderImages() {
  IKyxImageProvider* provider = FindImageProvider(this);
  if (!provider) return;
  TCustomImageList* list = provider->GetImageList(16, this);
  if (!list) return;
  // The earlier provider list is deleted last, once SetImages has taken the change link and the
  // destroyed connection off it. Only provider lists are freed here; one given through SetImages
  // stays with its owner.
  TCustomImageList* previous = FProviderImages;
  FProviderImages = list;
  SetImages(list);
  SetImageIndex(provider->LoadImage(list, QStringLiteral("Hint")));
  delete previous;
}

bool TKvHintImage::event(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::ParentChange:
      if (parentWidget()) GuardedCall([this] { TakeProviderImages(); });
      break;
    case QEvent::Enter:
      FMouseInside = true;
      FMousePos = static_cast<QEnterEvent*>(Event)->position().toPoint();
      // The pause counts from entering the icon: later moves update FMousePos but do not restart
      // the timer.
      FHintPauseTimer.start();
      break;
    case QEvent::Leave:
      FMouseInside = false;
      FHintPauseTimer.stop();
      break;
    default:
      break;
  }
  return QWidget::event(Event);
}

bool TKvHintImage::eventFilter(QObject* Watched, QEvent* Event) {
  // Returns the base result, so the label still handles its own resize and move.
  if (Watched == FRefControl && (Event->type() == QEvent::Resize || Event->type() == QEvent::Move)) UpdatePosition();
  return QWidget::eventFilter(Watched, Event);
}

void TKvHintImage::mouseMoveEvent(QMouseEvent* Event) {
  FMousePos = Event->position().toPoint();
  QWidget::mouseMoveEvent(Event);
}

void TKvHintImage::HintPauseElapsed() {
  // Leave already stops the timer, but this method is public and can be called with the mouse
  // elsewhere.
  if (!FMouseInside) return;
  QHelpEvent help(QEvent::ToolTip, FMousePos, mapToGlobal(FMousePos));
  QApplication::sendEvent(this, &help);
}

void TKvHintImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With index -1 the default picture is drawn even when a list is set, unscaled in a widget that
  // has the list's image size.
  if (FImages && FImageIndex >= 0)
    FImages->Draw(painter, 0, 0, FImageIndex, isEnabled());
  else if (const QImage picture = HintImage(); !picture.isNull())
    painter.drawImage(0, 0, picture);
}

}  // namespace kyx
