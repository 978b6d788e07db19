// The hint icon: a small picture beside a label that carries a long explanation as its hint
// and shows it almost at once.
#pragma once

#include "Platform/Vcl/ImgList.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace kyx {

// The default picture of hint icons (the resource "KvHintImage"); a null image when it cannot
// be read.
QImage HintImage();
// Replaces the default picture (a null image: none) and returns the previous one.
QImage SetHintImage(const QImage& Value);

class TKvHintImage : public QWidget {
  Q_OBJECT
public:
  // The space the icon keeps from its label: the label's right margin and its own left one.
  static constexpr int RefControlMargin = 3;
  static constexpr int OwnLeftMargin = 3;
  // How long the mouse rests on the icon before its hint shows, in ms.
  static constexpr int HintPause = 100;

  explicit TKvHintImage(QWidget* Parent = nullptr);
  ~TKvHintImage() override;

  // Optional images (not owned); the icon takes their size.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The picture in Images; -1 (the default picture) at creation. Index and name follow each
  // other when the list names its images.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  QString ImageName() const { return FImageName; }
  void SetImageName(const QString& Value);
  // The label the icon stands beside (not owned): the icon moves with it as it resizes.
  QWidget* RefControl() const { return FRefControl; }
  void SetRefControl(QWidget* Value);

  // After the building code has set the icon up: puts it beside its label.
  void Loaded();

  // The timer that stands for the hint pause; when it runs out, the hint shows.
  const QTimer& HintPauseTimer() const { return FHintPauseTimer; }
  // Shows the hint now, at the mouse position last seen over the icon (nothing when the mouse
  // is not over it).
  void HintPauseElapsed();

  QSize sizeHint() const override;

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  void ImageListChange();
  void UpdateSize();
  void UpdatePosition();
  void TakeProviderImages();

  std::unique_ptr<TChangeLink> FImageChangeLink;
  int FImageIndex = -1;
  QString FImageName;
  QPointer<TCustomImageList> FImages;
  QPointer<QWidget> FRefControl;
  QPointer<TCustomImageList> FProviderImages;  // the list the image provider made for the icon
  QTimer FHintPauseTimer;
  QPoint FMousePos;
  bool FMouseInside = false;
};

}  // namespace kyx
