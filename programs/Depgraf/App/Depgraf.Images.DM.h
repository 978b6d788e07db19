// The images of the Depgraf program: one named collection of the pictures its windows show, and
// the image provider of its forms and frames while the module lives. The pictures come from the
// icon theme where it has them, else they are placeholder tiles, one per name, drawn at any size.
#pragma once

#include "Common/Kyx.ImageProvider.h"
#include "Platform/Vcl/ThemeImages.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>

namespace kyx {

class TCustomImageList;
class TImageCollection;
class TVirtualImageList;

// The pictures of the collection, in collection order: the analyzer frame's named images.
inline constexpr std::array<QStringView, 25> DepgrafImageNames{
    u"New", u"Open", u"Save", u"Save As", u"Options", u"Analyze", u"Abort-Stop Scanning", u"Unit Found",
    u"Unit with Errors", u"Unit Not Found", u"Cyclic Dependent Unit", u"Open-View Unit", u"Report",
    u"Cycles Report", u"Lattix LDM Export", u"Navigate Backwards", u"Navigate Forward", u"Tree View Options",
    u"List View", u"Details View", u"Public Used", u"Private Used", u"Errors", u"Exit Door", u"Information"};

// The picture of each image of the collection: a theme icon chosen by meaning, its tint and badges.
extern const std::array<TThemeImage, DepgrafImageNames.size()> DepgrafThemeImages;

class TDepgrafImagesDM : public QObject, public IKyxImageProvider {
  Q_OBJECT
public:
  // Fills the collection, becomes DepgrafImagesDM and the image provider of forms and frames.
  explicit TDepgrafImagesDM(QObject* AOwner = nullptr);
  // Clears the globals that still name this module.
  ~TDepgrafImagesDM() override;

  TImageCollection* MainImageCollection() const { return FMainImageCollection; }

  // IKyxImageProvider: lists of the collection's pictures; a named list that lacks a name gets
  // its picture (a tile for a name the collection lacks).
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override;
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override;
  QString GetImageName(int AImageIndex) override;
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override;
  int LoadImage(TCustomImageList* AImageList, int AImageIndex) override;

private:
  TImageCollection* FMainImageCollection;
};

// The module while one exists (the program makes it at start-up); nullptr otherwise.
extern TDepgrafImagesDM* DepgrafImagesDM;

// A new named list owned by AOwner at ASize by ASize holding the pictures of DepgrafImageNames in
// their order: the collection's when the module exists, else their placeholder tiles.
TVirtualImageList* NewDepgrafImageList(int ASize, QObject* AOwner);

}  // namespace kyx
