/*
 * Applies the IDE theme to a frame and hands image requests on to one provider shared by frames.
 * Init does the steps that need virtual calls and then marks the frame ready; from then on a
 * parent-change event repeats the theming and the image loading. A style change comes in through
 * the subscription and takes the same ApplyTheme path.
 */
#include "Controls/Kyx.Base.Frame.h"

#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/ImgList.h"

#include <QEvent>

namespace kyx {

IKyxImageProvider* TBaseFrame::FImageProvider = nullptr;

TBaseFrame::TBaseFrame(QWidget* AParent) : QFrame(AParent) {}

// The subscribed callback captures this, so the subscription is given up before the rest of the
// frame goes.
TBaseFrame::~TBaseFrame() { FStyleIntf.reset(); }

void TBaseFrame::Init() {
  AfterConstruction();
  FInitialized = true;
  // A parent given to the constructor came before FInitialized was set, so the event handler did
  // not act on it.
  if (parentWidget()) ParentChanged();
}

void TBaseFrame::AfterConstruction() {
  if (!IsIDEStyle()) return;
  TKyxStyle::ApplyTheme(this);
  FStyleIntf = TKyxStyle::Subscribe([this] { ApplyTheme(); });
  KyxStyleChanged();
}

void TBaseFrame::ParentChanged() {
  ApplyTheme();
  InitImages();
}

void TBaseFrame::ApplyTheme() {
  if (!IsIDEStyle()) return;
  TKyxStyle::ApplyTheme(this);
  KyxStyleChanged();
  update();
}

void TBaseFrame::SetImageList(TCustomImageList* Value) {
  if (Value == FImageList) return;
  FImageList = Value;
  InitImages();
}

TCustomImageList* TBaseFrame::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return CloneThroughProvider(FImageProvider, ASize, ASource, AOwner ? AOwner : this, false);
}

TCustomImageList* TBaseFrame::GetImageList(int ASize, QObject* AOwner) {
  return ImageListThroughProvider(FImageProvider, ASize, AOwner, this, FImageList);
}

QString TBaseFrame::GetImageName(int AKyxImageIndex) { return ImageNameThroughProvider(FImageProvider, AKyxImageIndex); }

int TBaseFrame::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  if (AImageList) {
    const int index = AImageList->IndexOfName(AImageName);
    // A name already in the list is reused, so the provider is not asked to load it again.
    if (index >= 0) return index;
  }
  return FImageProvider ? FImageProvider->LoadImage(AImageList, AImageName) : -1;
}

int TBaseFrame::LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) {
  return LoadImage(AImageList, GetImageName(AKyxImageIndex));
}

bool TBaseFrame::event(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::ParentChange:
      // Losing the parent changes nothing; the next parent brings the theme and images again.
      if (FInitialized && parentWidget()) CallGuarded([this] { ParentChanged(); });
      break;
    case QEvent::ScreenChangeInternal: CallGuarded([this] { AfterChangeScale(); }); break;
    default: break;
  }
  return QFrame::event(Event);
}

}  // namespace kyx
