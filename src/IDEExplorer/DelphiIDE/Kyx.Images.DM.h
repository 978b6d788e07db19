// The application icon: one image "Kyx" in eight resolutions, shown by the splash screen and
// the About box.
#pragma once

#include "Platform/Vcl/ImageCollection.h"

#include <QObject>
#include <QString>

namespace kyx {

class TdmImages : public QObject {
  Q_OBJECT
public:
  explicit TdmImages(QObject* AOwner = nullptr);
  ~TdmImages() override;

  // The resolutions of "Kyx", in collection order.
  static const QList<int>& IconSizes();

  TImageCollection* MainImageCollection;

  // The sources of the named image; an unknown name gives those of the first image.
  TGraphicArray GetImageArray(const QString& ImageName) const;
};

}  // namespace kyx
