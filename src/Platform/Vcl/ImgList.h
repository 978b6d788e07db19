// Image lists: numbered images of one nominal size, drawn at any size, with a change link;
// a virtual image list also names its images. And placeholder images: a tile per name,
// recognisable in screenshots until drawn icons exist.
//
// An image list is a component without a place on screen: a QObject child of its owner.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QIconEngine;
class QPainter;
class QPixmap;

namespace kyx {

class TCustomImageList;

// Tells its owner when an image list changes. The list calls Change on every registered link
// after Add, Clear, Delete, Assign and a change of size, and clears Sender when it goes.
class TChangeLink : public TObject {
public:
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  // Calls OnChange with the list as sender.
  void Change();
  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public QObject, public TObject {
  Q_OBJECT
public:
  explicit TCustomImageList(QObject* AOwner = nullptr, int AWidth = 16, int AHeight = 16);
  ~TCustomImageList() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // A new nominal size; the images stay (they draw at any size).
  void SetSize(int AWidth, int AHeight);
  int Count() const { return int(FImages.size()); }

  // Appends an image; its index.
  int Add(const QIcon& Image);
  // Removes image Index (nothing for an index out of range).
  void Delete(int Index);
  void Clear();
  // The image at Index; a null icon out of range.
  QIcon Icon(int Index) const;
  // Image Index at the list's size (or Size when given), greyed when not Enabled; a null
  // pixmap out of range.
  QPixmap Pixmap(int Index, bool Enabled = true, int Size = 0) const;
  // Draws image Index at X, Y in the list's size, greyed when not Enabled.
  void Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled = true) const;

  // Named images: the base list has none.
  virtual bool IsImageNameAvailable() const { return false; }
  // The index of the image named Name (without regard to case); -1 when none.
  virtual int IndexOfName(const QString& Name) const;
  // The name of image Index; "" when it has none.
  virtual QString GetName(int Index) const;

  // Takes Source's images (and names when both lists hold names) and size.
  virtual void Assign(const TCustomImageList& Source);
  // A new, empty list of this class owned by AOwner.
  virtual TCustomImageList* NewInstance(QObject* AOwner) const;
  // A copy of this list at Size by Size owned by AOwner: same class, images, names and order.
  TCustomImageList* Clone(int Size, QObject* AOwner) const;

  void RegisterChanges(TChangeLink* Link);
  void UnRegisterChanges(TChangeLink* Link);

  // Overlay images: image ImageIndex becomes overlay OverlayIndex (0 to 14; nothing for other
  // values); OverlayImage answers the image of an overlay, -1 when none was set.
  void Overlay(int ImageIndex, int OverlayIndex);
  int OverlayImage(int OverlayIndex) const;

protected:
  // Tells every registered link.
  void Change();
  virtual void ImageAdded(int Index);
  virtual void ImageDeleted(int Index);
  virtual void ImagesCleared();

private:
  int FWidth;
  int FHeight;
  std::vector<QIcon> FImages;
  std::vector<TChangeLink*> FLinks;
  std::array<int, 15> FOverlays;
};

// Moves Link from the list Current to Value (either may be nullptr) and makes Value the
// current list; False, and nothing changed, when Value already is.
bool ReplaceImageList(QPointer<TCustomImageList>& Current, TCustomImageList* Value, TChangeLink& Link);

// The VCL's plain image list.
class TImageList : public TCustomImageList {
  Q_OBJECT
public:
  using TCustomImageList::TCustomImageList;
  TCustomImageList* NewInstance(QObject* AOwner) const override;
};

// An image list whose images have names.
class TVirtualImageList : public TCustomImageList {
  Q_OBJECT
public:
  using TCustomImageList::TCustomImageList;
  bool IsImageNameAvailable() const override { return true; }
  int IndexOfName(const QString& Name) const override;
  QString GetName(int Index) const override;
  // Appends an image with a name; its index.
  int AddNamed(const QString& Name, const QIcon& Image);
  void Assign(const TCustomImageList& Source) override;
  TCustomImageList* NewInstance(QObject* AOwner) const override;

protected:
  void ImageAdded(int Index) override;
  void ImageDeleted(int Index) override;
  void ImagesCleared() override;

private:
  QStringList FNames;
  QString FPendingName;  // the name AddNamed hands to ImageAdded
};

// A transparent pixmap of Size with Engine painted over all of it: the pixmap of the icon
// engines that draw themselves.
QPixmap PaintedPixmap(QIconEngine& Engine, const QSize& Size, QIcon::Mode Mode, QIcon::State State);

// A tile per name, drawn at any size: a rounded square whose colour comes from the name and
// that shows the initials of its words ("Add Class": "AC"; a single word: its first two
// letters). The same name always gives the same tile.
class TPlaceholderImages {
public:
  static QIcon Icon(const QString& Name);
  // The initials a tile shows.
  static QString Initials(const QString& Name);
};

}  // namespace kyx
