#include "KvTarvo/Tarvo.Images.DM.h"

#include "Platform/Vcl/ImgList.h"

namespace kyx {

TImagesDM* ImagesDM = nullptr;

namespace {
// The nominal size of the collection; its images draw at any size.
constexpr int KCollectionImageSize = 16;
}  // namespace

TImagesDM::TImagesDM(QObject* AOwner)
    : QObject(AOwner), FMainImageCollection(new TVirtualImageList(this, KCollectionImageSize, KCollectionImageSize)) {
  setObjectName(QStringLiteral("ImagesDM"));
  FMainImageCollection->setObjectName(QStringLiteral("MainImageCollection"));
  for (QStringView name : TarvoImageNames)
    FMainImageCollection->AddNamed(name.toString(), TPlaceholderImages::Icon(name.toString()));
  ImagesDM = this;
}

TImagesDM::~TImagesDM() {
  if (ImagesDM == this) ImagesDM = nullptr;
}

void AddTarvoImages(TVirtualImageList& List, std::initializer_list<int> Images) {
  const TCustomImageList* collection = ImagesDM ? ImagesDM->MainImageCollection() : nullptr;
  for (int image : Images) {
    const QString name = TarvoImageNames.at(size_t(image)).toString();
    List.AddNamed(name, collection ? collection->Icon(image) : TPlaceholderImages::Icon(name));
  }
}

int CodeItemImageIndex(TCodeItemKind Kind) {
  switch (Kind) {
    case ckNone:
    case ckError: return tiErrors;
    case ckModule:
    case ckUses:
    case ckNameSpace: return tiUnitFolder;
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference: return tiDelegate;
    case ckProcedure: return tiProcedure;
    case ckClass:
    case ckInterface:
    case ckRecord:
    case ckObject:
    case ckDispInterface:
    case ckHelper:
    case ckRecordHelper: return tiClass + (Kind - ckClass);
    case ckField:
    case ckMethod:
    case ckProperty:
    case ckEvent:
    case ckResClause: return tiMemberField + (Kind - ckField);
    case ckMethodImpl: return tiMemberMethod;
    default: return tiCustomType;
  }
}

}  // namespace kyx
