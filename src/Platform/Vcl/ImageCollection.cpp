/*
 * Stores named images in a vector, each with its pictures and one icon built over them, or with a
 * drawing icon and the sizes to render it at. The add methods do not announce anything themselves:
 * the caller runs Change once after a batch.
 */
#include "Platform/Vcl/ImageCollection.h"

#include <QPixmap>

namespace kyx {

TImageCollection::TImageCollection(QObject* AOwner) : QObject(AOwner) {}

TImageCollection::~TImageCollection() = default;

QString TImageCollection::Name(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Name : QString();
}

int TImageCollection::IndexOf(const QString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].Name.compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TImageCollection::Add(const QString& Name, const QImage& Image) {
  int Index = IndexOf(Name);
  if (Index < 0) {
    FItems.push_back(TItem{Name, QIcon(), {}, {}});
    Index = Count() - 1;
  }
  // Taken only after the push_back, which may move the items.
  TItem& Item = FItems[size_t(Index)];
  Item.Pictures.append(Image);
  Item.Icon.addPixmap(QPixmap::fromImage(Image));
  return Index;
}

int TImageCollection::AddFromFile(const QString& Name, const QString& FileName) {
  QImage Image;
  if (!Image.load(FileName)) return -1;
  return Add(Name, Image);
}

// Appends without looking for the name, so with a repeated name IndexOf keeps finding the earlier
// item.
int TImageCollection::AddDrawn(const QString& Name, const QIcon& Icon, const QList<int>& Sizes) {
  FItems.push_back(TItem{Name, Icon, {}, Sizes});
  return Count() - 1;
}

TGraphicArray TImageCollection::Sources(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  const TItem& Item = FItems[size_t(Index)];
  TGraphicArray Result = Item.Pictures;
  // Drawings are rendered anew at each call, after any stored pictures.
  for (int Size : Item.DrawnSizes) Result.append(Item.Icon.pixmap(Size, Size).toImage());
  return Result;
}

QIcon TImageCollection::Icon(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[size_t(Index)].Icon : QIcon();
}

void TImageCollection::Change() {
  if (OnChange) OnChange();
}

}  // namespace kyx
