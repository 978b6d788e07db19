// The image collection stand-in: named images, each with one or more source pictures at
// different resolutions, from which image lists take what they show. A source is either a
// picture (loaded from a file) or a drawing that renders at any size.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace kyx {

// The source pictures of one named image, in the order they were added.
using TGraphicArray = QList<QImage>;

class TImageCollection : public QObject, public TObject {
  Q_OBJECT
public:
  explicit TImageCollection(QObject* AOwner = nullptr);
  ~TImageCollection() override;

  int Count() const { return int(FItems.size()); }
  // The name of item Index; "" out of range.
  QString Name(int Index) const;
  // The index of the item named Name (without regard to case); -1 when none.
  int IndexOf(const QString& Name) const;

  // Adds Image as a further source of the item named Name, creating the item at the end when
  // there is none; the item's index.
  int Add(const QString& Name, const QImage& Image);
  // Adds the picture in FileName as a source of the item named Name (as Add); -1, with
  // nothing added, when the file does not hold a picture.
  int AddFromFile(const QString& Name, const QString& FileName);
  // Adds an item drawn by Icon, whose sources are Icon rendered at each of Sizes.
  int AddDrawn(const QString& Name, const QIcon& Icon, const QList<int>& Sizes);

  // The sources of item Index (empty out of range).
  TGraphicArray Sources(int Index) const;
  // Item Index as an icon over all its sources; a null icon out of range.
  QIcon Icon(int Index) const;

  // Tells the image lists over the collection that items were added.
  void Change();
  // Run by Change.
  std::function<void()> OnChange;

private:
  struct TItem {
    QString Name;
    QIcon Icon;
    TGraphicArray Pictures;
    QList<int> DrawnSizes;
  };
  std::vector<TItem> FItems;
};

}  // namespace kyx
