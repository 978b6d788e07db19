/*
 * Creates three image lists and publishes them through global pointers and as the image provider
 * of forms and frames. Only the add-in's list is filled here, the other two start empty. Lookups
 * by number go through the image's name, so they also work on a list with a different order.
 */
#include "Controls/JarnexImagesDM.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"

namespace kyx {

namespace {

void ClearIfOurs(TCustomImageList*& Global, const TCustomImageList* Ours) {
  if (Global == Ours) Global = nullptr;
}

}  // namespace

TJarnexImagesDM::TJarnexImagesDM(QObject* AOwner)
    : QObject(AOwner),
      FImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)),
      FIDEImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)),
      FTemplateImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)) {
  // Adding in table order makes an image's index its position in KYXIMG_Names, which GetImageName
  // relies on.
  for (QStringView name : KYXIMG_Names) FImages->AddNamed(name.toString(), TPlaceholderImages::Icon(name.toString()));
  KyxImages = FImages;
  KyxModelImages = FImages;
  KyxIDEActionImages = FImages;
  IDEImageList = FIDEImages;
  TemplateImageList = FTemplateImages;
  TBaseForm::SetImageProvider(this);
  TBaseFrame::SetImageProvider(this);
}

// Another module may have installed itself since, so each provider and global is cleared only
// while it still points here.
TJarnexImagesDM::~TJarnexImagesDM() {
  if (TBaseForm::ImageProvider() == this) TBaseForm::SetImageProvider(nullptr);
  if (TBaseFrame::ImageProvider() == this) TBaseFrame::SetImageProvider(nullptr);
  ClearIfOurs(KyxImages, FImages);
  ClearIfOurs(KyxModelImages, FImages);
  ClearIfOurs(KyxIDEActionImages, FImages);
  ClearIfOurs(IDEImageList, FIDEImages);
  ClearIfOurs(TemplateImageList, FTemplateImages);
}

TCustomImageList* TJarnexImagesDM::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
}

TCustomImageList* TJarnexImagesDM::GetImageList(int ASize, QObject* AOwner) { return FImages->Clone(ASize, AOwner); }

QString TJarnexImagesDM::GetImageName(int AKyxImageIndex) { return FImages->GetName(AKyxImageIndex); }

int TJarnexImagesDM::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  if (!AImageList || AImageName.isEmpty()) return -1;
  const int index = AImageList->IndexOfName(AImageName);
  if (index >= 0) return index;
  // Only a TVirtualImageList can take a new named image; for other lists a missing name ends in
  // -1.
  auto* named = dynamic_cast<TVirtualImageList*>(AImageList);
  if (!named) return -1;
  return named->AddNamed(AImageName, TPlaceholderImages::Icon(AImageName));
}

// An index out of range gives an empty name, which the other overload answers with -1.
int TJarnexImagesDM::LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) {
  return LoadImage(AImageList, GetImageName(AKyxImageIndex));
}

}  // namespace kyx
