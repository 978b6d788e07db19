// The images data module: the global image provider of forms and frames and the owner of the
// shared image lists. Until the add-in's own artwork exists its images are placeholder tiles,
// one per image name. The host (and tests) create one; it installs itself while it lives.
#pragma once

#include "Common/Kyx.ImageProvider.h"

#include <QObject>

namespace kyx {

class TCustomImageList;
class TVirtualImageList;

// The nominal size of the shared image lists.
inline constexpr int KKyxImageSize = 16;

class TJarnexImagesDM : public QObject, public IKyxImageProvider {
  Q_OBJECT
public:
  // Fills the add-in's images (every name of KYXIMG_Names, at its index), sets the shared
  // image-list globals and installs itself as the provider of TBaseForm and TBaseFrame.
  explicit TJarnexImagesDM(QObject* AOwner = nullptr);
  // Clears the globals and providers that still name it.
  ~TJarnexImagesDM() override;

  TVirtualImageList* Images() const { return FImages; }

  // A copy of ASource at ASize by ASize owned by AOwner (nullptr without a source).
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override;
  // A copy of the add-in's images at ASize by ASize owned by AOwner.
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override;
  // The name of an image index; "" out of range.
  QString GetImageName(int AKyxImageIndex) override;
  // The name's index in the list; a list with names that lacks it gets the image added.
  // -1 for a nil list, an empty name or a list without names that lacks it.
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override;
  int LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) override;

private:
  TVirtualImageList* FImages;
  TVirtualImageList* FIDEImages;
  TVirtualImageList* FTemplateImages;
};

}  // namespace kyx
