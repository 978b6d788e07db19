// What the class-template menus need of the images data module: its list of template images,
// the index of a named picture in it, and loading a template's pictures from files.
#pragma once

#include <QString>

namespace kyx {

class TCustomImageList;

class IKyxTemplateImageSource {
public:
  virtual ~IKyxTemplateImageSource() = default;
  // The template image list (nullptr when there is none).
  virtual TCustomImageList* GetTemplateImages() = 0;
  // The index of Name in the template images; -1 when none.
  virtual int TemplateImageIndex(const QString& Name) const = 0;
  // The index of the picture templates without one of their own show; -1 when none.
  virtual int DefaultTemplateImageIndex() const = 0;
  // Adds the picture in FileName under Name, with the further sizes beside it.
  virtual void LoadTemplateImage(const QString& Name, const QString& FileName) = 0;
};

// The source the images data module installs while it lives (not owned; nullptr: none).
IKyxTemplateImageSource* TemplateImageSource();
void SetTemplateImageSource(IKyxTemplateImageSource* Source);

}  // namespace kyx
