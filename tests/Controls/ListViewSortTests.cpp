// Sorting the items of a list view and the pictures of its column headers.
#include "ListItemsTestSupport.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/ImgList.h"

#include <gtest/gtest.h>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QItemSelectionModel>
#include <QTreeView>

namespace kyx {
namespace {

using test::ItemCaptions;

// Drives a TListView in report style and reads the results back through the item objects and
// through the Qt model behind the selection model. The first test sorts with a caller's comparison
// and follows two selected items, one of them focused, to their new places. The second sets a
// column's image index and the small images one after the other and watches the header's
// decoration role. Neither needs the list to be shown.
TEST(TListViewSort, CustomSortOrdersStablyAndSelectionAndFocusStayWithTheirItems) {
  TListView list;
  list.SetViewStyle(vsReport);
  list.SetMultiSelect(true);
  list.Columns().Add();
  for (const char* caption : {"delta", "Alpha", "charlie", "alpha", "bravo"}) list.Items().Add()->SetCaption(caption);
  TListItem* charlie = list.Items()[2];
  TListItem* bravo = list.Items()[4];
  charlie->SetSelected(true);
  bravo->SetSelected(true);
  list.SetItemFocused(charlie);

  // CompareText ignores letter case, so Alpha and alpha compare equal, and only a stable sort
  // keeps Alpha, added second, ahead of alpha, added fourth.
  list.Items().CustomSort([](TListItem* A, TListItem* B) { return CompareText(A->Caption(), B->Caption()); });
  EXPECT_EQ(ItemCaptions(list), (QStringList{"Alpha", "alpha", "bravo", "charlie", "delta"})) << "equal items keep their order";
  for (int i = 0; i < list.Items().Count(); ++i) EXPECT_EQ(list.Items()[i]->Index(), i);
  EXPECT_EQ(list.ItemFocused(), charlie);
  EXPECT_TRUE(charlie->Selected());
  EXPECT_TRUE(bravo->Selected());
  EXPECT_FALSE(list.Items()[0]->Selected());
  EXPECT_EQ(list.SelCount(), 2);
  const QAbstractItemModel* model = list.SelectionModel()->model();
  EXPECT_EQ(model->data(model->index(3, 0)).toString(), "charlie") << "the model shows the new order";

  // With owner data sorting is refused with an exception, even for a comparison that calls
  // everything equal.
  list.SetOwnerData(true);
  EXPECT_THROW(list.Items().CustomSort([](TListItem*, TListItem*) { return 0; }), Exception);
}

TEST(TListViewSort, AColumnShowsItsPictureFromTheSmallImages) {
  TListView list;
  list.SetViewStyle(vsReport);
  list.Columns().Add()->SetCaption(QStringLiteral("Name"));
  list.Columns().Add()->SetCaption(QStringLiteral("Path"));
  TCustomImageList images;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  images.Add(QIcon(red));
  const QAbstractItemModel* model = list.SelectionModel()->model();
  // The index is set before there are images, so the picture must turn up when the images arrive,
  // without setting the index again.
  list.Columns()[1]->SetImageIndex(0);
  EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid()) << "no images yet";
  list.SetSmallImages(&images);
  EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
  // The list holds one picture, so 0 is its last valid index and 5 must take the picture away
  // again.
  list.Columns()[1]->SetImageIndex(5);
  EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isValid()) << "an index beyond the images";
}

}  // namespace
}  // namespace kyx
