// The images data module: the add-in's named images, the image lists made of them, the
// images of the class templates, and the image provider of every form and frame.
//
// The add-in's pictures are placeholder tiles, one per image name. While a module lives it
// holds the shared image-list globals (KyxImages, KyxModelImages, KyxIDEActionImages,
// IDEImageList, TemplateImageList), JarnexImagesDM and the providers of TBaseForm and
// TBaseFrame; its destruction clears those that still name it.
#pragma once

#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.TemplateImages.h"

#include <QObject>
#include <QString>

namespace kyx {

class TCustomImageList;
class TImageCollection;
class TVirtualImageList;

// The nominal size of the shared image lists.
inline constexpr int KKyxImageSize = 16;
// How many collection images KyxImages and IDEImages hold.
inline constexpr int KKyxImagesCount = 190;
inline constexpr int KIDEImagesCount = 113;
// The one picture of the template images.
inline constexpr QStringView KDefaultTemplateImage = u"DEFAULT_TEMPLATE_IMAGE";

class TJarnexImagesDM : public QObject, public IKyxImageProvider, public IKyxTemplateImageSource {
  Q_OBJECT
public:
  // Fills the collections and lists, sets the globals, makes image 179 of KyxImages
  // ("Favorites (overlay)") overlay 1 and installs itself as the provider of forms and frames.
  explicit TJarnexImagesDM(QObject* AOwner = nullptr);
  ~TJarnexImagesDM() override;

  // The components, in form order.
  TImageCollection* KyxImageCollection;
  TVirtualImageList* KyxImages;
  TImageCollection* TemplateImageCollection;
  TVirtualImageList* TemplateImages;
  TVirtualImageList* IDEImages;

  // A new list of ASource's class owned by AOwner, with ASource's images, at ASize by ASize
  // (nullptr without a source).
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override;
  // A new named list owned by AOwner at ASize by ASize with the images of KyxImages.
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override;
  // The name of the collection's image AKyxImageIndex; "" out of range.
  QString GetImageName(int AKyxImageIndex) override;
  // -1 for a missing list or an empty name; else the name's index in the list. A named list
  // that lacks it first gets the collection's image of that name (a tile for a name the
  // collection lacks); another list kind answers -1.
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override;
  int LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) override;

  // IKyxTemplateImageSource, installed while the module lives: GetTemplateImages answers
  // TemplateImages; LoadTemplateImage adds the picture in FileName under Name to the template
  // images, then every file of its folder whose name matches "<base name>*<extension>" (the
  // file itself too) as a further resolution of Name; TemplateImageIndex is the index of Name
  // in TemplateImages (-1 when none); the default is DEFAULT_TEMPLATE_IMAGE's index.
  TCustomImageList* GetTemplateImages() override;
  void LoadTemplateImage(const QString& Name, const QString& FileName) override;
  int TemplateImageIndex(const QString& Name) const override;
  int DefaultTemplateImageIndex() const override;

private:
  // Adds the template collection's images that TemplateImages lacks.
  void SyncTemplateImages();
};

// The one images data module; nullptr while none exists.
extern TJarnexImagesDM* JarnexImagesDM;

}  // namespace kyx
