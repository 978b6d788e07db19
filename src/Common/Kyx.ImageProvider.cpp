/*
 * Finds the image provider nearest above a control and supplies the fallbacks used when a provider
 * is null.
 */
#include "Common/Kyx.ImageProvider.h"

#include "Platform/Vcl/ImgList.h"

#include <QWidget>

namespace kyx {

IKyxImageProvider* FindImageProvider(const QWidget* AControl) {
  if (!AControl) return nullptr;
  for (QWidget* parent = AControl->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* provider = dynamic_cast<IKyxImageProvider*>(parent)) return provider;
  }
  return nullptr;
}

TCustomImageList* CloneThroughProvider(IKyxImageProvider* Provider, int ASize, TCustomImageList* ASource,
                                       QObject* AOwner, bool ResizeWithoutProvider) {
  if (Provider) return Provider->CloneImageList(ASize, ASource, AOwner);
  if (!ASource) return nullptr;
  // With a 16-pixel-wide source and ASize 32, the copy is 32 pixels if ResizeWithoutProvider is
  // true, otherwise 16.
  return ASource->Clone(ResizeWithoutProvider ? ASize : ASource->Width(), AOwner);
}

TCustomImageList* ImageListThroughProvider(IKyxImageProvider* Provider, int ASize, QObject* AOwner, QObject* Self,
                                           TCustomImageList*& Cache) {
  if (AOwner) return Provider ? Provider->GetImageList(ASize, AOwner) : nullptr;
  // ASize counts only for the fetch that fills Cache; later calls get that list whatever size they
  // pass. A null result leaves Cache empty, so the next call tries again.
  if (!Cache && Provider) Cache = Provider->GetImageList(ASize, Self);
  return Cache;
}

QString ImageNameThroughProvider(IKyxImageProvider* Provider, int AKyxImageIndex) {
  return Provider ? Provider->GetImageName(AKyxImageIndex) : QString();
}

}  // namespace kyx
