#pragma once
// The forms' image provider of a test: a named placeholder tile per image a form loads, so that
// rows and tool buttons show their images as in the host, and the test can read which names
// were loaded.

#include "Common/Kyx.ImageProvider.h"
#include "Platform/Vcl/ImgList.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kyx::test {

class TTileImageProvider : public IKyxImageProvider {
public:
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override {
    return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
  }
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override { return new TImageList(AOwner, ASize, ASize); }
  QString GetImageName(int) override { return {}; }
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override {
    if (!AImageList || AImageName.isEmpty()) return -1;
    Loaded << AImageName;
    return AImageList->Add(TPlaceholderImages::Icon(AImageName));
  }
  int LoadImage(TCustomImageList*, int) override { return -1; }
  QStringList Loaded;
};

}  // namespace kyx::test
