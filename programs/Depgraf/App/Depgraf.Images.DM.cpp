#include "Depgraf.Images.DM.h"

#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImageCollection.h"
#include "Platform/Vcl/ImgList.h"

#include <QIcon>
#include <QList>

namespace kyx {

TDepgrafImagesDM* DepgrafImagesDM = nullptr;

namespace {
// The resolutions of the drawn pictures.
const QList<int>& DepgrafImageSizes() {
  static const QList<int> Sizes{16, 24, 32};
  return Sizes;
}
}  // namespace

TDepgrafImagesDM::TDepgrafImagesDM(QObject* AOwner) : QObject(AOwner), FMainImageCollection(new TImageCollection(this)) {
  setObjectName(QStringLiteral("DepgrafImagesDM"));
  FMainImageCollection->setObjectName(QStringLiteral("MainImageCollection"));
  for (QStringView Name : DepgrafImageNames)
    FMainImageCollection->AddDrawn(Name.toString(), TPlaceholderImages::Icon(Name.toString()), DepgrafImageSizes());
  TBaseForm::SetImageProvider(this);
  TBaseFrame::SetImageProvider(this);
  DepgrafImagesDM = this;
}

TDepgrafImagesDM::~TDepgrafImagesDM() {
  if (TBaseForm::ImageProvider() == this) TBaseForm::SetImageProvider(nullptr);
  if (TBaseFrame::ImageProvider() == this) TBaseFrame::SetImageProvider(nullptr);
  if (DepgrafImagesDM == this) DepgrafImagesDM = nullptr;
}

TVirtualImageList* NewDepgrafImageList(int ASize, QObject* AOwner) {
  auto* List = new TVirtualImageList(AOwner, ASize, ASize);
  const TImageCollection* Collection = DepgrafImagesDM ? DepgrafImagesDM->MainImageCollection() : nullptr;
  for (QStringView Name : DepgrafImageNames) {
    const QString Text = Name.toString();
    const int Source = Collection ? Collection->IndexOf(Text) : -1;
    List->AddNamed(Text, Source >= 0 ? Collection->Icon(Source) : TPlaceholderImages::Icon(Text));
  }
  return List;
}

TCustomImageList* TDepgrafImagesDM::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
}

TCustomImageList* TDepgrafImagesDM::GetImageList(int ASize, QObject* AOwner) { return NewDepgrafImageList(ASize, AOwner); }

QString TDepgrafImagesDM::GetImageName(int AImageIndex) { return FMainImageCollection->Name(AImageIndex); }

int TDepgrafImagesDM::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  if (!AImageList || AImageName.isEmpty()) return -1;
  const int Index = AImageList->IndexOfName(AImageName);
  if (Index >= 0) return Index;
  auto* Named = qobject_cast<TVirtualImageList*>(AImageList);
  if (!Named) return -1;
  const int Source = FMainImageCollection->IndexOf(AImageName);
  return Named->AddNamed(AImageName,
                         Source >= 0 ? FMainImageCollection->Icon(Source) : TPlaceholderImages::Icon(AImageName));
}

int TDepgrafImagesDM::LoadImage(TCustomImageList* AImageList, int AImageIndex) {
  return LoadImage(AImageList, GetImageName(AImageIndex));
}

}  // namespace kyx
