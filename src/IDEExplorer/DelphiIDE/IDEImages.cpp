/*
 * Pictures flow from name tables into collections, and from there into the image lists that the
 * forms share. The constructor does the filling and then publishes the lists through globals and
 * provider hooks; the destructor withdraws them. Template pictures arrive later from disk, and a
 * change callback copies new names on into their list. Images are looked up by name, so each copy
 * from a collection to a list carries the name along.
 */
#include "IDEExplorer/DelphiIDE/IDEImages.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImageCollection.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ThemeImages.h"

#include <QDir>
#include <QFileInfo>

namespace kyx {

TJarnexImagesDM* JarnexImagesDM = nullptr;

namespace {

// The resolutions of the add-in's drawn images.
const QList<int>& KyxImageSizes() {
  static const QList<int> Sizes{16, 24, 32};
  return Sizes;
}

// A global that another module has taken over in the meantime no longer equals Ours and is left
// alone.
void ClearIfOurs(TCustomImageList*& Global, const TCustomImageList* Ours) {
  if (Global == Ours) Global = nullptr;
}

// Appends the collection's image Index to List under its name.
void AddCollectionImage(TVirtualImageList* List, const TImageCollection* Collection, int Index) {
  List->AddNamed(Collection->Name(Index), Collection->Icon(Index));
}

}  // namespace

// The collections and lists are made with this object as owner, so they live until the QObject
// base is destroyed, after the destructor's body has run.
TJarnexImagesDM::TJarnexImagesDM(QObject* AOwner)
    : QObject(AOwner),
      KyxImageCollection(new TImageCollection(this)),
      KyxImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)),
      TemplateImageCollection(new TImageCollection(this)),
      TemplateImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)),
      IDEImages(new TVirtualImageList(this, KKyxImageSize, KKyxImageSize)) {
  // The two tables run in parallel: entry i of KYXIMG_ThemeImages gives the theme icon names for
  // entry i of KYXIMG_Names.
  for (size_t i = 0; i < KYXIMG_Names.size(); ++i) {
    const QString Name = KYXIMG_Names[i].toString();
    KyxImageCollection->AddDrawn(Name, TThemeImages::Icon(Name, KYXIMG_ThemeImages[i]), KyxImageSizes());
  }
  // KyxImages: the first 188 images, then "Include File" (the collection's last) and
  // "Bug View".
  for (int i = 0; i < KKyxImagesCount - 2; ++i) AddCollectionImage(KyxImages, KyxImageCollection, i);
  // The loop above fills list indexes 0 to 187, so these two land at 188 and 189 whatever their
  // indexes in the collection are.
  AddCollectionImage(KyxImages, KyxImageCollection, KYXIMG_INCLUDE_FILE);
  AddCollectionImage(KyxImages, KyxImageCollection, KYXIMG_BUG_VIEW);
  KyxImages->Overlay(KYXIMG_FAVORITES_OVERLAY, 1);
  TemplateImageCollection->AddDrawn(KDefaultTemplateImage.toString(),
                                    TThemeImages::Icon(KDefaultTemplateImage.toString(), {u"document-new-from-template"}),
                                    KyxImageSizes());
  // The callback is hooked up only after the default picture went in; the direct call that follows
  // brings that first picture into the list.
  TemplateImageCollection->OnChange = [this] { SyncTemplateImages(); };
  SyncTemplateImages();
  for (int i = 0; i < KIDEImagesCount; ++i) AddCollectionImage(IDEImages, KyxImageCollection, i);

  // The namespace is spelled out because the member of the same name hides the global.
  kyx::KyxImages = KyxImages;
  KyxModelImages = KyxImages;
  KyxIDEActionImages = KyxImages;
  IDEImageList = IDEImages;
  TemplateImageList = TemplateImages;
  TBaseForm::SetImageProvider(this);
  TBaseFrame::SetImageProvider(this);
  JarnexImagesDM = this;
  SetTemplateImageSource(this);
}

TJarnexImagesDM::~TJarnexImagesDM() {
  // The globals and hooks are cleared here, while the lists they point to still exist.
  if (TBaseForm::ImageProvider() == this) TBaseForm::SetImageProvider(nullptr);
  if (TBaseFrame::ImageProvider() == this) TBaseFrame::SetImageProvider(nullptr);
  ClearIfOurs(kyx::KyxImages, KyxImages);
  ClearIfOurs(KyxModelImages, KyxImages);
  ClearIfOurs(KyxIDEActionImages, KyxImages);
  ClearIfOurs(IDEImageList, IDEImages);
  ClearIfOurs(TemplateImageList, TemplateImages);
  if (TemplateImageSource() == this) SetTemplateImageSource(nullptr);
  if (JarnexImagesDM == this) JarnexImagesDM = nullptr;
}

TCustomImageList* TJarnexImagesDM::CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) {
  return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
}

TCustomImageList* TJarnexImagesDM::GetImageList(int ASize, QObject* AOwner) { return KyxImages->Clone(ASize, AOwner); }

QString TJarnexImagesDM::GetImageName(int AKyxImageIndex) { return KyxImageCollection->Name(AKyxImageIndex); }

int TJarnexImagesDM::LoadImage(TCustomImageList* AImageList, const QString& AImageName) {
  if (!AImageList || AImageName.isEmpty()) return -1;
  // A name already present is answered for any list kind, so loading the same name twice gives the
  // same index. Only a TVirtualImageList can grow.
  const int Index = AImageList->IndexOfName(AImageName);
  if (Index >= 0) return Index;
  auto* Named = qobject_cast<TVirtualImageList*>(AImageList);
  if (!Named) return -1;
  const int Source = KyxImageCollection->IndexOf(AImageName);
  return Named->AddNamed(AImageName, Source >= 0 ? KyxImageCollection->Icon(Source) : TPlaceholderImages::Icon(AImageName));
}

int TJarnexImagesDM::LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) {
  // An index out of range becomes an empty name, which the other overload answers with -1.
  return LoadImage(AImageList, GetImageName(AKyxImageIndex));
}

void TJarnexImagesDM::LoadTemplateImage(const QString& Name, const QString& FileName) {
  TemplateImageCollection->AddFromFile(Name, FileName);
  const QFileInfo File(FileName);
  const QString Suffix = File.suffix();
  // For "Tpl.png" the mask is "Tpl*.png", which takes in "Tpl.png" and "Tpl24.png" but also
  // "TplOther.png". Without a suffix the mask is just "Tpl*".
  const QString Mask = File.completeBaseName() + QLatin1Char('*') + (Suffix.isEmpty() ? QString() : QLatin1Char('.') + Suffix);
  const QDir Folder = File.absoluteDir();
  for (const QFileInfo& Match : Folder.entryInfoList({Mask}, QDir::Files, QDir::Name))
    TemplateImageCollection->AddFromFile(Name, Match.absoluteFilePath());
  // Triggers OnChange, and with it SyncTemplateImages, once after the whole set of files.
  TemplateImageCollection->Change();
}

int TJarnexImagesDM::TemplateImageIndex(const QString& Name) const { return TemplateImages->IndexOfName(Name); }

TCustomImageList* TJarnexImagesDM::GetTemplateImages() { return TemplateImages; }

int TJarnexImagesDM::DefaultTemplateImageIndex() const {
  return TemplateImages->IndexOfName(KDefaultTemplateImage.toString());
}

void TJarnexImagesDM::SyncTemplateImages() {
  // Names already in the list are skipped, so repeated changes add no duplicates and indexes given
  // out earlier stay valid.
  for (int i = 0; i < TemplateImageCollection->Count(); ++i)
    if (TemplateImages->IndexOfName(TemplateImageCollection->Name(i)) < 0)
      AddCollectionImage(TemplateImages, TemplateImageCollection, i);
}

}  // namespace kyx
