// Images by name: the interface through which forms and frames obtain image lists and named
// images, and the search for a provider among a control's parents.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QString>

class QObject;
class QWidget;

namespace kyx {

class TCustomImageList;

// Serves image lists and named images. Every TBaseForm and TBaseFrame is one; the images
// data module is the global one.
class IKyxImageProvider {
public:
  virtual ~IKyxImageProvider() = default;
  // A new image list owned by AOwner holding the images of ASource at ASize by ASize pixels.
  virtual TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) = 0;
  // A list of the add-in's images at ASize by ASize pixels, owned by AOwner.
  virtual TCustomImageList* GetImageList(int ASize, QObject* AOwner) = 0;
  // The name of an image index.
  virtual QString GetImageName(int AKyxImageIndex) = 0;
  // The index of the named image in the list, adding it when the list takes named images;
  // -1 when that fails.
  virtual int LoadImage(TCustomImageList* AImageList, const QString& AImageName) = 0;
  // The same by image index (its name looked up first).
  virtual int LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) = 0;
};

// Errors of the images.
KYX_EXCEPTION_CLASS(EKyxImageError, Exception)

// The first of AControl's parents, going up, that is an image provider; nullptr when none is.
// AControl itself is not asked.
IKyxImageProvider* FindImageProvider(const QWidget* AControl);

// What forms and frames serve through the global provider Provider (nullptr: none).
// A copy of ASource owned by AOwner: the provider's clone at ASize; without a provider ASource
// copied at ASize, or at its own size when ResizeWithoutProvider is false; nullptr without a
// source.
TCustomImageList* CloneThroughProvider(IKyxImageProvider* Provider, int ASize, TCustomImageList* ASource,
                                       QObject* AOwner, bool ResizeWithoutProvider);
// With AOwner the provider's list for AOwner (nullptr without a provider); without, Cache,
// fetched once from the provider with Self as owner.
TCustomImageList* ImageListThroughProvider(IKyxImageProvider* Provider, int ASize, QObject* AOwner, QObject* Self,
                                           TCustomImageList*& Cache);
// The provider's name of an image index; "" without a provider.
QString ImageNameThroughProvider(IKyxImageProvider* Provider, int AKyxImageIndex);

}  // namespace kyx
