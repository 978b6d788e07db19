#include "KvTarvo/Tarvo.Images.DM.h"

#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"

namespace kyx {

TImagesDM* ImagesDM = nullptr;

const std::array<TThemeImage, TarvoImageNames.size()> TarvoThemeImages = {{
    {u"folder"},  // Unit-Folder
    {u"dialog-error"},  // Errors
    {u"code-class", KTintClass, ibLink},  // Show Related Classes
    {u"code-class", KTintClass},  // Class
    {u"code-class", KTintInterface},  // Interface
    {u"structure", KTintRecord},  // Record
    {u"object-group", KTintClass},  // Object
    {u"code-class", KTintInterface, ibDynamic},  // DispInterface
    {u"code-class", KTintClass, ibHelper},  // Class Helper
    {u"structure", KTintRecord, ibHelper},  // Record Helper
    {u"code-variable", KTintField},  // Member Field
    {u"code-function", KTintMethod},  // Member Method
    {u"document-properties", KTintProperty},  // Member Property
    {u"tag-events", KTintEvent},  // Member Event
    {u"go-jump", KTintType},  // Member Resolution Clause
    {u"link", KTintDelegate},  // Delegate
    {u"code-function"},  // Procedure
    {u"code-typedef", KTintType},  // Custom Type
    {u"view-list-tree"},  // Document Tree
    {u"format-text-code"},  // Code
    {u"draw-eraser"},  // Eraser
    {u"arrow-down", KTintInterface},  // Simple Button Arrow Down Green
    {u"arrow-up", KTintInterface},  // Simple Button Arrow Up Green
    {u"view-refresh"},  // Refresh Document
    {u"document-properties"},  // Properties
    {u"text-x-pascal"},  // Delphi
    {u"document-open"},  // Open
    {u"object-order-back"},  // Object Back
    {u"zoom-fit-selection"},  // Zoom Selection
    {u"help-contents"},  // Book Open - Info
    {u"go-home"},  // Home
    {u"mail-message"},  // Email
    {u"view-filter"},  // Filter
    {u"dialog-information"},  // Information
    {u"edit-copy"},  // Copy Text
    {u"edit-select"},  // Selection
    {u"document-equal", 0, ibError},  // Equals Red
    {u"document-equal", 0, ibOk},  // Equals Green
    {u"document-unequal", 0, ibError},  // Not Equals Red
    {u"list-add", KTintRecord},  // Plus Blue
    {u"list-remove", KTintRecord},  // Minus Blue
    {u"dialog-warning"},  // Warning
    {},  // Kyx
    {u"go-next"},  // Expand Right
    {u"help-hint"},  // Hint
    {u"go-down"},  // Expand Down
}};

namespace {
// The nominal size of the collection; its images draw at any size.
constexpr int KCollectionImageSize = 16;
}  // namespace

TImagesDM::TImagesDM(QObject* AOwner)
    : QObject(AOwner), FMainImageCollection(new TVirtualImageList(this, KCollectionImageSize, KCollectionImageSize)) {
  setObjectName(QStringLiteral("ImagesDM"));
  FMainImageCollection->setObjectName(QStringLiteral("MainImageCollection"));
  for (size_t i = 0; i < TarvoImageNames.size(); ++i) {
    const QString name = TarvoImageNames[i].toString();
    FMainImageCollection->AddNamed(name, TThemeImages::Icon(name, TarvoThemeImages[i]));
  }
  ImagesDM = this;
}

TImagesDM::~TImagesDM() {
  if (ImagesDM == this) ImagesDM = nullptr;
}

void AddTarvoImages(TVirtualImageList& List, std::initializer_list<int> Images) {
  const TCustomImageList* collection = ImagesDM ? ImagesDM->MainImageCollection() : nullptr;
  for (int image : Images) {
    const QString name = TarvoImageNames.at(size_t(image)).toString();
    List.AddNamed(name, collection ? collection->Icon(image) : TThemeImages::Icon(name, TarvoThemeImages.at(size_t(image))));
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
