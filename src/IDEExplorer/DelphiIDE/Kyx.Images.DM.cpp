/*
 * Draws one icon in eight sizes into an image collection and hands out the sources of an image by
 * name.
 */
#include "IDEExplorer/DelphiIDE/Kyx.Images.DM.h"

#include "Platform/Vcl/ImgList.h"

namespace kyx {

TdmImages::TdmImages(QObject* AOwner) : QObject(AOwner), MainImageCollection(new TImageCollection(this)) {
  MainImageCollection->AddDrawn(QStringLiteral("Kyx"), TPlaceholderImages::Icon(QStringLiteral("Kyx")), IconSizes());
}

TdmImages::~TdmImages() = default;

const QList<int>& TdmImages::IconSizes() {
  static const QList<int> Sizes{16, 20, 24, 32, 40, 48, 64, 128};
  return Sizes;
}

TGraphicArray TdmImages::GetImageArray(const QString& ImageName) const {
  const int Index = MainImageCollection->IndexOf(ImageName);
  // A request for "Kyx_App_Icon" matches no entry, so index 0 is used and yields "Kyx".
  return MainImageCollection->Sources(Index < 0 ? 0 : Index);
}

}  // namespace kyx
