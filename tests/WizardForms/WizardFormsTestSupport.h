// Support of the wizards' dialog tests: the messages of refused closes, caught where the
// application's exception handler would show them, and small helpers.
#pragma once

#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.ImagesConst.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/Editable.h"
#include "support/gui/TileImageProvider.h"

#include <QComboBox>
#include <QStringList>
#include <exception>

namespace kyx::test {

// While it lives, the application's exception handler records the messages of the exceptions
// handed to it.
class TCapturedErrors {
public:
  TCapturedErrors() {
    FPrevious = SetApplicationExceptionHandler([this](const std::exception& E) {
      const auto* e = dynamic_cast<const Exception*>(&E);
      Messages.append(e ? e->Message() : QString::fromUtf8(E.what()));
    });
  }
  ~TCapturedErrors() { SetApplicationExceptionHandler(FPrevious); }
  TCapturedErrors(const TCapturedErrors&) = delete;
  TCapturedErrors& operator=(const TCapturedErrors&) = delete;

  // The messages so far, and none after.
  QStringList Take() {
    QStringList result = Messages;
    Messages.clear();
    return result;
  }
  QStringList Messages;

private:
  TExceptionEvent FPrevious;
};

// The entries of a combo box, in order.
inline QStringList Entries(const QComboBox* Combo) {
  QStringList entries;
  for (int i = 0; i < Combo->count(); ++i) entries << Combo->itemText(i);
  return entries;
}

// While it lives, the add-in's image list is one of placeholder tiles, one per image name.
struct TPlaceholderKyxImages {
  TPlaceholderKyxImages() : Previous(KyxImages), Images(nullptr, 16, 16) {
    for (QStringView name : KYXIMG_Names) Images.Add(TPlaceholderImages::Icon(name.toString()));
    KyxImages = &Images;
    KyxModelImages = &Images;
  }
  ~TPlaceholderKyxImages() {
    KyxImages = Previous;
    KyxModelImages = PreviousModel;
  }
  TCustomImageList* Previous;
  TCustomImageList* PreviousModel = KyxModelImages;
  TImageList Images;
};

// An object of another class than the one an editor edits.
class TOtherEditable : public TEditable {};

}  // namespace kyx::test
