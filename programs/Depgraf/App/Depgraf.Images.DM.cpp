/*
 * Supplies the program's pictures by name, from a collection that the module fills once and then
 * offers to forms and frames as their image provider. The names array and the theme table run in
 * parallel, and index i means the same picture in both. Image lists are filled from the
 * collection, or drawn straight from the theme table when no module exists. Lookups by number are
 * first turned into a name, since a list may hold its pictures in another order.
 */
#include "Depgraf.Images.DM.h"

#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImageCollection.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"

#include <QIcon>
#include <QList>

namespace kyx {

TDepgrafImagesDM* DepgrafImagesDM = nullptr;

// Entry i belongs to DepgrafImageNames[i], so a new name needs its entry at the same position. Too
// few entries would still compile and leave the last ones default. Several names share an icon and
// differ by badge: entries 7, 8 and 9 are all text-x-pascal, with ibOk, ibError and ibWarning.
const std::array<TThemeImage, DepgrafImageNames.size()> DepgrafThemeImages = {{
    {u"document-new"},  // New
    {u"document-open"},  // Open
    {u"document-save"},  // Save
    {u"document-save-as"},  // Save As
    {u"configure"},  // Options
    {u"media-playback-start"},  // Analyze
    {u"process-stop"},  // Abort-Stop Scanning
    {u"text-x-pascal", 0, ibOk},  // Unit Found
    {u"text-x-pascal", 0, ibError},  // Unit with Errors
    {u"text-x-pascal", 0, ibWarning},  // Unit Not Found
    {u"view-refresh", 0, ibWarning},  // Cyclic Dependent Unit
    {u"document-preview"},  // Open-View Unit
    {u"document-export"},  // Report
    {u"view-refresh", 0, ibHint},  // Cycles Report
    {u"document-export-table"},  // Lattix LDM Export
    {u"go-previous"},  // Navigate Backwards
    {u"go-next"},  // Navigate Forward
    {u"view-list-tree", 0, ibHint},  // Tree View Options
    {u"view-list-text"},  // List View
    {u"view-list-details"},  // Details View
    {u"", 0, ibPublic},  // Public Used
    {u"", 0, ibPrivate},  // Private Used
    {u"dialog-error"},  // Errors
    {u"application-exit"},  // Exit Door
    {u"dialog-information"},  // Information
}};

namespace {
// The resolutions of the drawn pictures.
const QList<int>& DepgrafImageSizes() {
  static const QList<int> Sizes{16, 24, 32};
  return Sizes;
}
}  // namespace

TDepgrafImagesDM::TDepgrafImagesDM(QObject* AOwner) : QObject(AOwner), FMainImageCollection(new TImageCollection(this)) {
  setObjectName(QStringLiteral("DepgrafImagesDM"));
  FMainImageCollection->setObjectName(QStringLiteral("MainImageCollection"));
  for (size_t i = 0; i < DepgrafImageNames.size(); ++i) {
    const QString Name = DepgrafImageNames[i].toString();
    FMainImageCollection->AddDrawn(Name, TThemeImages::Icon(Name, DepgrafThemeImages[i]), DepgrafImageSizes());
  }
  // Registration comes after the loop, so whoever asks the provider finds the collection already
  // filled.
  TBaseForm::SetImageProvider(this);
  TBaseFrame::SetImageProvider(this);
  DepgrafImagesDM = this;
}

TDepgrafImagesDM::~TDepgrafImagesDM() {
  // Each global is cleared only if it still points here; a module created later may have replaced
  // this one and must stay registered.
  if (TBaseForm::ImageProvider() == this) TBaseForm::SetImageProvider(nullptr);
  if (TBaseFrame::ImageProvider() == this) TBaseFrame::SetImageProvider(nullptr);
  if (DepgrafImagesDM == this) DepgrafImagesDM = nullptr;
}

TVirtualImageList* NewDepgrafImageList(int ASize, QObject* AOwner) {
  auto* List = new TVirtualImageList(AOwner, ASize, ASize);
  const TImageCollection* Collection = DepgrafImagesDM ? DepgrafImagesDM->MainImageCollection() : nullptr;
  for (size_t i = 0; i < DepgrafImageNames.size(); ++i) {
    const QString Text = DepgrafImageNames[i].toString();
    // Without a module Source stays -1, so the null Collection is never dereferenced below and the
    // picture is drawn from the theme table. The same happens for a name the collection lacks.
    const int Source = Collection ? Collection->IndexOf(Text) : -1;
    List->AddNamed(Text, Source >= 0 ? Collection->Icon(Source) : TThemeImages::Icon(Text, DepgrafThemeImages[i]));
  }
  return List;
}

TCustomImageList* TDepgrafImagesDM::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
}

TCustomImageList* TDepgrafImagesDM::GetImageList(int ASize, QObject* AOwner) { return NewDepgrafImageList(ASize, AOwner); }

QString TDepgrafImagesDM::GetImageName(int AImageIndex) { return FMainImageCollection->Name(AImageIndex); }

int TDepgrafImagesDM::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  // -1 is the answer for no list, for an empty name, and for a list that lacks the name and is not
  // a TVirtualImageList, since only that kind can take a named picture here.
  if (!AImageList || AImageName.isEmpty()) return -1;
  const int Index = AImageList->IndexOfName(AImageName);
  // Returning the existing entry keeps repeated loads of one name from adding it twice.
  if (Index >= 0) return Index;
  auto* Named = qobject_cast<TVirtualImageList*>(AImageList);
  if (!Named) return -1;
  const int Source = FMainImageCollection->IndexOf(AImageName);
  return Named->AddNamed(AImageName,
                         Source >= 0 ? FMainImageCollection->Icon(Source) : TPlaceholderImages::Icon(AImageName));
}

int TDepgrafImagesDM::LoadImage(TCustomImageList* AImageList, int AImageIndex) {
  // The number given counts in the collection, the number returned in AImageList, and the two can
  // differ. For example, 4 becomes "Options", which is then found or added in the list by that
  // name.
  return LoadImage(AImageList, GetImageName(AImageIndex));
}

}  // namespace kyx
