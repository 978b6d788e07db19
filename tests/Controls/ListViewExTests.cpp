// The list view's items, owner data, moving rows, kept selection, empty text, sort arrows,
// columns and theming, with the screenshots of the extended list view.
#include "ListViewTestSupport.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.ListView.Helper.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <set>

using namespace kyx;
using namespace kyx::test;

namespace {

// Sets the IDE style for its lifetime.
struct TIdeStyleScope {
  // The style in force before is not remembered, as the destructor sets nullptr. Scopes therefore
  // must not nest: the end of an inner one would also end the outer one's style.
  TIdeStyleScope() { TKyxStyle::SetCurrentStyle(IDEStyleServices()); }
  ~TIdeStyleScope() { TKyxStyle::SetCurrentStyle(nullptr); }
};

// Joins the captions without a separator, so with one-letter captions the result reads as the row
// order: "ba" means b is row 0 and a is row 1.
QString Captions(TListView& List) {
  QString s;
  for (int i = 0; i < List.Items().Count(); ++i) s += List.Items()[i]->Caption();
  return s;
}

// --- items --------------------------------------------------------------------------------------

TEST(TListView, ItemsAndModel) {
  TListView list;
  list.SetViewStyle(vsReport);
  list.Columns().Add()->SetCaption(QStringLiteral("Name"));
  list.Columns().Add()->SetCaption(QStringLiteral("Kind"));
  TListItem* a = list.Items().Add();
  a->SetCaption(QStringLiteral("a"));
  a->SubItems().Add(QStringLiteral("class"));
  // Inserting at 0 pushes a down, so its Index() becomes 1 without anything being set on a itself.
  TListItem* b = list.Items().Insert(0);
  b->SetCaption(QStringLiteral("b"));
  b->SubItems().SetStrings(1, QStringLiteral("far"));  // grows with empty texts
  EXPECT_EQ(Captions(list), QStringLiteral("ba"));
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(b->SubItems().Count(), 2);
  QAbstractItemModel* model = list.View()->model();
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->columnCount(), 2);
  // Model column 0 holds the caption and column n the sub-item n - 1, so row 1, column 1 is the
  // first sub-item of a.
  EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("class"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kind"));

  QStringList changes;
  // Records the caption as it stands when the event fires, followed by the ordinal of the change,
  // so one string shows both the kind of change and whether the item was already updated.
  list.OnChange = [&](TObject*, TListItem* Item, TItemChange Change) {
    changes << Item->Caption() + QString::number(int(Change));
  };
  a->SetChecked(true);
  a->SetCaption(QStringLiteral("A"));
  // The check comes first, while the caption is still "a". The caption event then already reads
  // "A", which proves that OnChange runs after the new text is stored.
  EXPECT_EQ(changes, (QStringList{QStringLiteral("a2"), QStringLiteral("A0")}));

  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(a->Focused());
  // -1 is the accepted way to select nothing. With two items the valid indexes end at 1, so 2
  // throws for selecting and for reading, while Insert is tried with 3, one beyond the position
  // after the last item.
  list.SetItemIndex(-1);
  EXPECT_EQ(list.Selected(), nullptr);
  EXPECT_THROW(list.SetItemIndex(2), EListError);
  EXPECT_THROW(list.Items().Item(2), EListError);
  EXPECT_THROW(list.Items().Insert(3), EListError);
  b->Delete();
  EXPECT_EQ(Captions(list), QStringLiteral("A"));
  EXPECT_EQ(a->Index(), 0);
  list.Items().Clear();
  EXPECT_EQ(model->rowCount(), 0);
}

TEST(TListView, SelectItemEvents) {
  TListView list;
  // Needed for the expected events: in a single-select list, selecting item 2 would take the
  // selection from item 1 before the explicit deselection below.
  list.SetMultiSelect(true);
  for (int i = 0; i < 3; ++i) list.Items().Add()->SetCaption(QString::number(i));
  QStringList events;
  list.OnSelectItem = [&](TObject*, TListItem* Item, bool Selected) {
    events << Item->Caption() + (Selected ? QStringLiteral("+") : QStringLiteral("-"));
  };
  list.Items()[1]->SetSelected(true);
  list.Items()[2]->SetSelected(true);
  list.Items()[1]->SetSelected(false);
  EXPECT_EQ(events, (QStringList{QStringLiteral("1+"), QStringLiteral("2+"), QStringLiteral("1-")}));
}

TEST(TListView, CheckBoxesAndCustomDraw) {
  // The first argument is the number of items, captioned Item0, Item1 and so on, the second the
  // number of columns.
  TListDialog d(3, 2);
  TListViewEx& list = *d.List;
  list.SetCheckboxes(true);
  QStringList changes;
  list.OnChange = [&](TObject*, TListItem* Item, TItemChange Change) {
    if (Change == ctState) changes << Item->Caption();
  };
  QAbstractItemModel* model = list.View()->model();
  // Goes through the model, as the view does when the user toggles a box, so this covers the way
  // from the view to the item. SetChecked would cover the opposite way.
  ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole)) << "a click on the check box";
  EXPECT_TRUE(list.Items()[1]->Checked());
  EXPECT_EQ(changes, QStringList{QStringLiteral("Item1")});
  EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

  // OnCustomDrawItem colours the text of one item.
  list.OnCustomDrawItem = [](TListView*, TListItem* Item, TCustomDrawState, TListItemCanvas& Canvas, bool&) {
    if (Item->Index() == 2) Canvas.FontColor = Qt::red;
  };
  ASSERT_TRUE(d.Show());
  // grab() renders the viewport at once, which runs OnCustomDrawItem for the rows painted, so no
  // event loop turn is needed before the pixels are read.
  const QImage image = list.View()->viewport()->grab().toImage();
  // Scans the cell of column 0 in Row for one clearly red pixel. One is enough, since text covers
  // just a small part of the cell.
  auto redIn = [&](int Row) {
    const QRect r = list.View()->visualRect(model->index(Row, 0));
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The limits leave room for the blended edges of glyphs: 255,0,0 passes, black fails on
        // red, and white fails on green and blue.
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
      }
    return false;
  };
  EXPECT_TRUE(redIn(2));
  // Row 0 is the control. Without it, a list painted red all over would pass too.
  EXPECT_FALSE(redIn(0));
}

// Loading replaces the list's content: the "old" item must be gone. The object stored beside a
// string becomes the item's Data, and a string added without one gives a null Data.
TEST(TListViewEx, LoadFromStrings) {
  TListViewEx list;
  list.Items().Add()->SetCaption(QStringLiteral("old"));
  TStringList strings;
  TObject marker;
  strings.Add(QStringLiteral("first"));
  strings.AddObject(QStringLiteral("second"), &marker);
  list.LoadFromStrings(strings);
  EXPECT_EQ(Captions(list), QStringLiteral("firstsecond"));
  EXPECT_EQ(list.Items()[0]->Data(), nullptr);
  EXPECT_EQ(list.Items()[1]->Data(), &marker);
}

TEST(TListViewEx, SelectAll) {
  TListViewEx list;
  for (int i = 0; i < 4; ++i) list.Items().Add();
  list.SelectAll();
  EXPECT_EQ(list.SelCount(), 1) << "a single-select list keeps one item";
  list.SetMultiSelect(true);
  list.SelectAll();
  EXPECT_EQ(list.SelCount(), 4);
  // SelectAll must leave no update open, whichever selection mode it ran in.
  EXPECT_FALSE(list.IsUpdating());
}

// --- moving rows -----------------------------------------------------------------------------------

TEST(TListViewEx, MoveItem) {
  struct Case {
    int Src, Dest;
    const char* Order;
    // The row of the moved item afterwards: Dest - 1 when it moves down, else Dest. From 0 to 3, A
    // lands before D in row 2; from 3 to 0, D lands in row 0. Dest may equal the item count, so
    // from 1 to 5 puts B last, in row 4.
    int NewRow;
  };
  // The copy goes before the item at Dest, so a move down lands one above Dest.
  const Case cases[] = {
      {0, 3, "BCADE", 2}, {3, 0, "DABCE", 0}, {2, 2, "ABCDE", 2}, {4, 0, "EABCD", 0}, {1, 5, "ACDEB", 4},
  };
  // Just the addresses matter: they give each item a distinct Data pointer, and the values are not
  // read.
  static int data[5];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Src << " to " << c.Dest);
    TListDialog d(0, 3);
    TListViewEx& list = *d.List;
    list.SetCheckboxes(true);
    for (int i = 0; i < 5; ++i) {
      TListItem* item = list.Items().Add();
      // The caption encodes the original index, A for 0 up to E for 4, and the checks after the
      // move decode it again.
      item->SetCaption(QString(QLatin1Char(char('A' + i))));
      item->SubItems().Add(QStringLiteral("k%1").arg(i));
      item->SubItems().Add(QStringLiteral("u%1").arg(i));
      item->SetData(&data[i]);
      item->SetChecked(i % 2 == 0);
      item->SetIndent(i);
      // The image and state indexes start at 10 and 20, so that a move which mixed up indent,
      // image and state would show in the numbers.
      item->SetImageIndex(10 + i);
      item->SetStateIndex(20 + i);
    }
    // Starts the selection on another row than the moved one, except for Src 2, where 4 - 2 is 2
    // again. The move itself must therefore bring the selection along: for Src 0 it starts on row
    // 4.
    list.Items()[4 - c.Src]->SetSelected(true);
    list.MoveItem(c.Src, c.Dest);
    // Fatal on failure, because the loop below works out from the captions what each row should
    // hold.
    ASSERT_EQ(Captions(list), QString::fromLatin1(c.Order));
    for (int row = 0; row < 5; ++row) {
      TListItem* item = list.Items()[row];
      // The index the item had before the move, for example 'D' - 'A' = 3. All other properties of
      // the row are derived from it.
      const int was = item->Caption().at(0).toLatin1() - 'A';
      EXPECT_EQ(item->SubItems().List(), (QStringList{QStringLiteral("k%1").arg(was), QStringLiteral("u%1").arg(was)}));
      EXPECT_EQ(item->Data(), &data[was]);
      EXPECT_EQ(item->Checked(), was % 2 == 0);
      EXPECT_EQ(item->Indent(), was);
      EXPECT_EQ(item->ImageIndex(), 10 + was);
      EXPECT_EQ(item->StateIndex(), 20 + was);
    }
    EXPECT_EQ(list.ItemIndex(), c.NewRow) << "the moved row is selected";
    // The row selected before the move must have lost its selection, as must the source row.
    EXPECT_EQ(list.SelCount(), 1);
    ASSERT_NE(list.ItemFocused(), nullptr);
    EXPECT_EQ(list.ItemFocused()->Index(), c.NewRow) << "and focused";
    EXPECT_FALSE(list.IsUpdating());
  }
}

TEST(TListViewEx, MoveItemOutOfRangeChangesNothing) {
  TListDialog d(3, 1);
  // With three items, a source must lie in 0 to 2 and a destination in 0 to 3, as 3 means after
  // the last. So 3 fails as a source, while 4 is the first bad destination.
  for (auto [src, dest] : {std::pair{-1, 0}, {3, 0}, {0, 4}, {0, -1}}) {
    EXPECT_THROW(d.List->MoveItem(src, dest), EListError) << src << " to " << dest;
    EXPECT_EQ(Captions(*d.List), QStringLiteral("Item0Item1Item2"));
    // A refused move must not leave the list inside an update, which would keep later changes from
    // being shown.
    EXPECT_FALSE(d.List->IsUpdating());
  }
}

// --- owner data ---------------------------------------------------------------------------------------

TEST(TListView, OwnerDataAsksOnlyForRowsNearTheVisibleOnes) {
  TListDialog d(0, 2);
  TListViewEx& list = *d.List;
  list.SetOwnerData(true);
  // A set is sorted and drops repeats, so its first and last elements are the lowest and highest
  // row asked for, and its size is the number of different rows.
  std::set<int> asked;
  list.OnData = [&](TObject*, TListItem* Item) {
    asked.insert(Item->Index());
    Item->SetCaption(QStringLiteral("Row %1").arg(Item->Index()));
    Item->SubItems().Add(QStringLiteral("sub %1").arg(Item->Index()));
  };
  // Sets the number of rows without creating items; the texts come from OnData when a row is
  // needed.
  list.Items().SetCount(100000);
  EXPECT_THROW(list.Items().Add(), EListError) << "owner data has no items of its own";
  ASSERT_TRUE(d.Show());
  EXPECT_EQ(list.View()->model()->rowCount(), 100000);

  // Paints once and compares the rows asked for with those visible. A failed ASSERT leaves just
  // this lambda, so the later scroll positions are still checked.
  auto check = [&](const char* Where) {
    SCOPED_TRACE(Where);
    // Drops the rows asked for while showing or scrolling, so that the limits apply to this one
    // paint.
    asked.clear();
    list.View()->viewport()->grab();  // paints
    // A point just inside the viewport's corner hits the first visible row. indexAt gives row -1
    // when nothing is there, which the assertion below catches.
    const int top = list.View()->indexAt(QPoint(1, 1)).row();
    const int visible = list.VisibleRowCount();
    ASSERT_GE(top, 0);
    ASSERT_FALSE(asked.empty()) << "painting asks for the visible rows";
    // Two rows of slack on either side allow for partly visible ones. With top at 500 and 10
    // visible rows, requests must stay within 498 to 512 and cover at most 14 different rows.
    EXPECT_GE(*asked.begin(), top - 2);
    EXPECT_LE(*asked.rbegin(), top + visible + 2);
    EXPECT_LE(int(asked.size()), visible + 4);
    EXPECT_EQ(list.View()->model()->index(top, 0).data().toString(), QStringLiteral("Row %1").arg(top));
  };
  check("at the top");
  list.View()->verticalScrollBar()->setValue(list.View()->verticalScrollBar()->maximum() / 2);
  // Lets the scroll and the updates it posts take effect before the next check paints.
  QApplication::processEvents();
  check("scrolled to the middle");
  list.View()->verticalScrollBar()->setValue(list.View()->verticalScrollBar()->maximum());
  QApplication::processEvents();
  check("at the end");
  EXPECT_GT(list.TopItem()->Index(), 99000);

  // Selection lives in the view: selecting all asks for no row.
  list.SetMultiSelect(true);
  // Cleared after the switch to multi-select, so that requests caused by the switch do not count
  // against SelectAll.
  asked.clear();
  list.SelectAll();
  EXPECT_EQ(list.SelCount(), 100000);
  EXPECT_TRUE(asked.empty());
  // The count shrinks while all 100000 rows are selected, so the model must cope with a selection
  // that reaches far past its new end.
  list.Items().SetCount(10);
  EXPECT_EQ(list.View()->model()->rowCount(), 10);
}

// --- kept selection ---------------------------------------------------------------------------------

TEST(TListViewEx, SaveAndRestoreSelection) {
  struct Case {
    const char* Name;
    int AddAfterSave;     // items added (positive) or deleted (negative) before the restore
    bool SelectionBack;
    int FocusedAfter;     // -1: none
  };
  const Case cases[] = {
      {"same count", 0, true, 3},
      {"one more item", 1, false, 3},
      {"two items fewer: the saved focus is gone", -2, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TListDialog d(5, 1);
    TListViewEx& list = *d.List;
    list.SetMultiSelect(true);
    list.Items()[1]->SetSelected(true);
    list.Items()[3]->SetSelected(true);
    list.Items()[3]->SetFocused(true);
    list.SaveSelection();
    EXPECT_TRUE(list.HasSavedSelection());
    // Selection and focus are both cleared, so whatever is found after RestoreSelection can only
    // have come from the saved state.
    list.ClearSelection();
    list.SetItemFocused(nullptr);
    for (int i = 0; i < c.AddAfterSave; ++i) list.Items().Add();
    // At most one of the two loops runs, depending on the sign. For -2 the first does nothing and
    // this one deletes two items from the front, leaving rows 0 to 2.
    for (int i = 0; i < -c.AddAfterSave; ++i) list.Items().Delete(0);
    list.RestoreSelection();
    EXPECT_FALSE(list.HasSavedSelection()) << "dropped either way";
    if (c.SelectionBack) {
      EXPECT_EQ(list.SelCount(), 2);
      EXPECT_TRUE(list.Items()[1]->Selected());
      EXPECT_TRUE(list.Items()[3]->Selected());
    } else {
      EXPECT_EQ(list.SelCount(), 0) << "no selection restored";
    }
    TListItem* focused = list.ItemFocused();
    // The focus follows a different rule from the selection. With six items row 3 still exists and
    // gets the focus back although the selection was dropped; with three items it is out of range
    // and nothing is focused.
    EXPECT_EQ(focused ? focused->Index() : -1, c.FocusedAfter);
  }
}

// Init must use up the saved selection just as RestoreSelection does: apply it, then forget it.
// The list is never shown here, so this does not depend on a window.
TEST(TListViewEx, InitRestoresASavedSelection) {
  TListViewEx list;
  for (int i = 0; i < 3; ++i) list.Items().Add();
  list.Items()[2]->SetSelected(true);
  list.SaveSelection();
  list.ClearSelection();
  list.Init();
  EXPECT_TRUE(list.Items()[2]->Selected());
  EXPECT_FALSE(list.HasSavedSelection());
}

// --- empty text ----------------------------------------------------------------------------------------

TEST(TListViewEx, EmptyListTextRect) {
  // The expected rectangle keeps the left, right and bottom edges of Paint. Its top moves down by
  // Header, and by another half of TextHeight if the space below the header is more than one and a
  // half lines high.
  struct Case {
    const char* Name;
    QRect Paint;
    int Header, TextHeight;
    // In the first case 100 - 20 leaves 80, more than 21, so the top is 20 + 7 = 27 and the height
    // 73. With a text height of 20 in a paint height of 50, the 30 left are exactly one and a half
    // lines, so the top stays at 20.
    QRect Expected;
  };
  const Case cases[] = {
      {"one and a half lines fit: half a line lower", QRect(0, 0, 200, 100), 20, 14, QRect(0, 27, 200, 73)},
      {"odd text height rounds down", QRect(0, 0, 200, 100), 20, 15, QRect(0, 27, 200, 73)},
      {"exactly one and a half lines: not lower", QRect(0, 0, 200, 50), 20, 20, QRect(0, 20, 200, 30)},
      {"less than one and a half lines", QRect(0, 0, 200, 45), 20, 20, QRect(0, 20, 200, 25)},
      {"no header", QRect(0, 0, 120, 60), 0, 16, QRect(0, 8, 120, 52)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TListViewEx::EmptyListTextRect(c.Paint, c.Header, c.TextHeight), c.Expected) << c.Name;
}

// The rows and columns of Image that differ from its top-left pixel (the background).
QRect InkBounds(const QImage& Image) {
  // The bottom-right pixel stands for the background, so nothing may be painted there in the
  // images passed in.
  const QRgb background = Image.pixel(Image.width() - 1, Image.height() - 1);
  // Starts as a null rectangle, which takes on the first differing pixel when united with it. If
  // no pixel differs it stays invalid, and callers must test for that before using its edges.
  QRect r;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (Image.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(TListViewEx, EmptyListTextIsCentredBelowTheHeader) {
  TListDialog d(0, 2);
  TListViewEx& list = *d.List;
  list.SetEmptyListText(QStringLiteral("no matches"));
  ASSERT_TRUE(d.Show());
  EXPECT_TRUE(list.NeedsEmptyListDrawn());
  EXPECT_GT(list.GetHeaderHeight(), 0);
  const int lineHeight = list.View()->viewport()->fontMetrics().height();
  // Takes a fresh grab on each call, so it can be used again after the text or the size changes.
  auto inkOf = [&] { return InkBounds(list.View()->viewport()->grab().toImage()); };
  QRect ink = inkOf();
  ASSERT_TRUE(ink.isValid()) << "the text is painted";
  // The viewport starts below the header, so the ink's top is already the distance from it. One
  // pixel is allowed for rounding, and the upper limit leaves room for the gap between the top of
  // a line and its glyphs.
  EXPECT_GE(ink.top(), lineHeight / 2 - 1) << "half a line below the header";
  EXPECT_LT(ink.top(), lineHeight + 2);
  const int width = list.View()->viewport()->width();
  EXPECT_NEAR(ink.center().x(), width / 2, 3) << "centred";
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-empty"));

  d.Dialog->resize(520, 260);
  QApplication::processEvents();
  ink = inkOf();
  EXPECT_NEAR(ink.center().x(), list.View()->viewport()->width() / 2, 3) << "re-centred after a resize";

  // A text wider than the list wraps.
  list.SetEmptyListText(QStringLiteral("no source file was found for this module in the search path"));
  d.Dialog->resize(200, 260);
  QApplication::processEvents();
  ink = inkOf();
  // Ink higher than one line can only come from a second line of text.
  EXPECT_GT(ink.height(), lineHeight + 2) << "word-wrapped";
  EXPECT_LE(ink.width(), list.View()->viewport()->width());

  list.Items().Add()->SetCaption(QStringLiteral("x"));
  EXPECT_FALSE(list.NeedsEmptyListDrawn()) << "only while empty";
}

// --- sort arrows and columns --------------------------------------------------------------------------

TEST(TListViewEx, GetColumnSortArrow) {
  struct Case {
    int SortColumn;
    bool Descending;
    // The arrow expected in each of the three columns: 0 for none, 1 for ascending, 2 for
    // descending. A SortColumn of -1 leaves all three at 0.
    int Arrows[3];
  };
  const Case cases[] = {
      {-1, false, {0, 0, 0}}, {1, false, {0, 1, 0}}, {1, true, {0, 2, 0}}, {2, false, {0, 0, 1}}, {0, true, {2, 0, 0}},
  };
  TListDialog d(3, 3);
  // The window must exist first, as the header shows no arrow before that, whatever sort column is
  // set.
  ASSERT_TRUE(d.Show());
  for (const Case& c : cases) {
    d.List->SetSortColumn(c.SortColumn, c.Descending);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(d.List->GetColumnSortArrow(i), c.Arrows[i]) << c.SortColumn << ' ' << c.Descending << " column " << i;
      // GetColumnSortArrow gives the arrow that follows from the sort settings, ColumnArrow the
      // one found on the header. Comparing both shows that the settings reached the header.
      EXPECT_EQ(d.List->ColumnArrow(i), c.Arrows[i]) << "the header shows it";
    }
  }
}

TEST(TListViewEx, SortArrowSurvivesAColumnResizeAndAHeaderClick) {
  TListDialog d(3, 3);
  ASSERT_TRUE(d.Show());
  d.List->SetSortColumn(1, true);
  QHeaderView* header = d.List->Header();
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_TRUE(header->isSortIndicatorShown());
  // (Which of Qt's orders the header holds depends on the style: the one drawn as a down arrow.)
  header->resizeSection(0, 140);
  EXPECT_EQ(d.List->ColumnArrow(1), 2) << "after column 0 was resized";
  // The column object must take over the width the section was given through the header.
  EXPECT_EQ(d.List->Columns()[0]->Width(), 140);

  // A click on a header: the column click handler decides, the header does not flip by itself.
  QList<int> clicked;
  d.List->OnColumnClick = [&](TObject*, int Column) { clicked << Column; };
  // Ten pixels into the section keeps the click off its edge, where a press would start a resize
  // instead.
  const QPoint second(header->sectionViewportPosition(1) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(clicked, QList<int>{1});
  EXPECT_EQ(d.List->ColumnArrow(1), 2);
  // Now the handler sorts by the clicked column, so the arrow has to move: column 1 loses its
  // arrow and column 2 gets the ascending one.
  d.List->OnColumnClick = [&](TObject*, int Column) { d.List->SetSortColumn(Column, false); };
  const QPoint third(header->sectionViewportPosition(2) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, third);
  EXPECT_EQ(d.List->ColumnArrow(1), 0);
  EXPECT_EQ(d.List->ColumnArrow(2), 1);

  d.List->SetColumnArrow(7, 1);  // out of range: nothing
  EXPECT_EQ(d.List->ColumnArrow(2), 1);
}

TEST(TListViewEx, NoSortArrowsBeforeTheWindowOrUnderTheIdeStyle) {
  TListDialog d(3, 3);
  // The sort column is remembered although the header cannot show it yet, and it is applied when
  // the window is created.
  d.List->SetSortColumn(2, false);
  EXPECT_EQ(d.List->ColumnArrow(2), 0) << "no window yet";
  ASSERT_TRUE(d.Show());
  EXPECT_EQ(d.List->ColumnArrow(2), 1) << "shown when the window is created";
  // Declared after the dialog, so the style is reset before the dialog is destroyed.
  TIdeStyleScope ide;
  d.List->SetSortColumn(0, false);
  EXPECT_EQ(d.List->ColumnArrow(0), 0) << "a styled list leaves the header alone";
}

TEST(TListViewEx, AutoUpdateColumnsFillsTheClientWidth) {
  TListDialog d(3, 3);
  d.List->SetAutoUpdateColumns(true);
  ASSERT_TRUE(d.Show());
  for (int width : {420, 600, 300}) {
    d.Dialog->resize(width, 260);
    QApplication::processEvents();
    QApplication::processEvents();  // the queued width update
    const int client = d.List->ReportView()->viewport()->width();
    // 180 is what the first two columns take together, and the last one gets the rest: a client
    // width of 400 would give it 220. The widths tried both grow and shrink the dialog.
    EXPECT_EQ(d.List->Columns()[2]->Width(), client - 180) << "dialog width " << width;
  }
  // Painting switched back on after an update refits the last column too.
  d.List->Columns()[2]->SetWidth(10);
  d.List->Items().BeginUpdate();
  // The width of 10 set above is plainly wrong, so finding the full width afterwards proves that
  // the end of the update did the refit.
  d.List->Items().EndUpdate();
  QApplication::processEvents();
  EXPECT_EQ(d.List->Columns()[2]->Width(), d.List->ReportView()->viewport()->width() - 180);
  // Columns wider than the client area: the last one keeps its width.
  d.List->Columns()[0]->SetWidth(500);
  // Read after column 0 was widened, so that the comparison covers the explicit UpdateColumnWidth
  // call alone. The dialog is 300 wide by now, so 500 leaves no room for the last column.
  const int before = d.List->Columns()[2]->Width();
  d.List->UpdateColumnWidth(false);
  EXPECT_EQ(d.List->Columns()[2]->Width(), before);
}

TEST(TListViewEx, HeaderHeight) {
  TListDialog d(3, 2);
  ASSERT_TRUE(d.Show());
  const int shown = d.List->GetHeaderHeight();
  EXPECT_GT(shown, 0);
  EXPECT_EQ(shown, d.List->Header()->height());
  EXPECT_EQ(TListViewHelper::GetHeaderHeight(*d.List), shown);
  d.List->SetShowColumnHeaders(false);
  EXPECT_EQ(d.List->GetHeaderHeight(), 0);
  d.List->SetShowColumnHeaders(true);
  d.List->SetViewStyle(vsList);
  EXPECT_EQ(d.List->GetHeaderHeight(), 0) << "a list flow has no header";
  TListView plain;
  // The helper also takes a plain TListView, and this one has no window. It still needs the report
  // style and a column to have a header to measure.
  plain.SetViewStyle(vsReport);
  plain.Columns().Add();
  EXPECT_GT(TListViewHelper::GetHeaderHeight(plain), 0) << "before it is shown";
}

// --- theming ----------------------------------------------------------------------------------------

TEST(TListViewEx, FollowsTheStyle) {
  TListViewEx list;
  EXPECT_FALSE(list.HideSelection()) << "the system style is not styled";
  EXPECT_EQ(list.Color(), TKyxStyle::GetStyleColor(scListView));
  {
    TIdeStyleScope ide;
    // The list was created before the style changed, so it must react to the change and not just
    // read the style when it is constructed.
    EXPECT_TRUE(list.HideSelection()) << "re-applied on the style change";
    EXPECT_EQ(list.Color(), IDEStyleServices()->GetStyleColor(scListView));
    EXPECT_EQ(list.View()->palette().color(QPalette::Base), ColorToQColor(IDEStyleServices()->GetStyleColor(scListView)));
  }
  // The end of the scope is a style change as well, and it must undo what the IDE style set.
  EXPECT_FALSE(list.HideSelection());
}

// Whether the viewport shows the highlight colour somewhere in Row.
bool HighlightIn(TListView& List, int Row) {
  QAbstractItemView* view = List.View();
  const QImage image = view->viewport()->grab().toImage();
  // The Active group is named explicitly, so the colour looked for does not depend on whether the
  // window is active at the time.
  const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
  // Clipped to the image so that no pixel outside it is read. A row scrolled out of view gives an
  // empty rectangle, and the result is false.
  const QRect r = view->visualRect(view->model()->index(Row, 0)) & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixelColor(x, y) == highlight) return true;
  return false;
}

TEST(TListView, HideSelection) {
  TListDialog d(3, 2);
  ASSERT_TRUE(d.Show());
  d.List->Items()[1]->SetSelected(true);
  d.List->SetHideSelection(false);
  EXPECT_TRUE(HighlightIn(*d.List, 1)) << "shown without the focus";
  d.List->SetHideSelection(true);
  EXPECT_FALSE(HighlightIn(*d.List, 1)) << "hidden without the focus";
  d.List->setFocus();
  // The focus change has to be processed before the grab, or the row could still be painted as
  // unfocused.
  QApplication::processEvents();
  EXPECT_TRUE(HighlightIn(*d.List, 1)) << "shown with the focus";
  EXPECT_FALSE(HighlightIn(*d.List, 0));
}

// --- images and drag images -------------------------------------------------------------------------

TEST(TListViewEx, ImgListAddImage) {
  TImageList src, dest;
  for (const char* name : {"Add Class", "Edit", "Delete"}) src.Add(TPlaceholderImages::Icon(QString::fromLatin1(name)));
  dest.Add(TPlaceholderImages::Icon(QStringLiteral("Other")));
  // Returns the index of the image in dest, which is 1 since dest already held one. A source index
  // of 3 is past the last of the three images and must leave dest as it was.
  EXPECT_EQ(ImgListAddImage(src, dest, 2), 1);
  EXPECT_EQ(dest.Count(), 2);
  EXPECT_EQ(dest.Pixmap(1).toImage(), src.Pixmap(2).toImage());
  EXPECT_THROW(ImgListAddImage(src, dest, 3), EListError);
  EXPECT_EQ(dest.Count(), 2);

  TListViewEx list;
  list.SetSmallImages(&src);
  // The small images serve as drag images as long as ShowDragImages is on; switched off, the list
  // offers none.
  EXPECT_EQ(list.GetDragImages(), &src);
  list.SetShowDragImages(false);
  EXPECT_EQ(list.GetDragImages(), nullptr);
}

// --- screenshots -------------------------------------------------------------------------------------

void FillSorted(TListDialog& D, TImageList& Images) {
  // The order of the names fixes the image indexes used below: 0 class, 1 method, 2 property, 3
  // field.
  for (const char* name : {"Class", "Method", "Property", "Field"}) Images.Add(TPlaceholderImages::Icon(QString::fromLatin1(name)));
  TListViewEx& list = *D.List;
  list.SetSmallImages(&Images);
  list.Items().Clear();
  const char* rows[][3] = {{"TShape", "class", "Shapes"},       {"Draw", "method", "Shapes"},
                           {"Area", "property", "Shapes"},      {"FOrigin", "field", "Shapes"},
                           {"TCircle", "class", "Circles"},     {"Radius", "property", "Circles"}};
  const int images[] = {0, 1, 2, 3, 0, 2};
  for (int r = 0; r < 6; ++r) {
    TListItem* item = list.Items().Add();
    item->SetCaption(QString::fromLatin1(rows[r][0]));
    item->SubItems().Add(QString::fromLatin1(rows[r][1]));
    item->SubItems().Add(QString::fromLatin1(rows[r][2]));
    item->SetImageIndex(images[r]);
  }
  list.Columns()[0]->SetWidth(120);
  list.SetSelectedColumn(1);
  list.SetSortColumn(1, true);
  // The last column takes up the width the others leave, so the screenshots show no empty strip at
  // the right.
  list.SetAutoUpdateColumns(true);
  list.Items()[2]->SetSelected(true);
  list.Items()[2]->SetFocused(true);
}

TEST(TListViewExScreenshots, Sorted) {
  TListDialog d(0, 3);
  TImageList images;
  FillSorted(d, images);
  ASSERT_TRUE(d.Show());
  d.List->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(d.List->ColumnArrow(1), 2);
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-sorted"));
}

// The painted width (rightmost less leftmost pixel) of the first and of the last row where
// Arrow and NoArrow (two grabs of one header) differ: the sort arrow's tip and base.
std::pair<int, int> ArrowTopAndBottomWidths(const QImage& Arrow, const QImage& NoArrow) {
  // Holds one width for each pixel row that differs, from top to bottom; rows that do not differ
  // are skipped. Both images must have the same size, as they are read at the same coordinates.
  std::vector<int> widths;
  for (int y = 0; y < Arrow.height(); ++y) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < Arrow.width(); ++x)
      if (Arrow.pixel(x, y) != NoArrow.pixel(x, y)) {
        if (left < 0) left = x;
        right = x;
      }
    if (left >= 0) widths.push_back(right - left);
  }
  // -1 means no difference at all. It cannot be mistaken for a tip one pixel wide, which gives 0
  // because the width is right - left; pixels 10 to 16 give 6.
  if (widths.empty()) return {-1, -1};
  return {widths.front(), widths.back()};
}

TEST(TListViewExScreenshots, AnAscendingSortShowsAnUpwardArrowADescendingOneADownwardArrow) {
  TListDialog d(0, 3);
  TImageList images;
  FillSorted(d, images);
  ASSERT_TRUE(d.Show());
  QHeaderView* header = d.List->Header();
  const auto grab = [&] {
    QApplication::processEvents();
    // A common format without alpha makes pixel values of different grabs directly comparable.
    return header->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  // A header without an arrow is the baseline, so that the later differences come from the arrow
  // and not from the captions.
  d.List->SetSortColumn(-1, false);
  const QImage none = grab();
  d.List->SetSortColumn(1, false);
  ASSERT_EQ(d.List->ColumnArrow(1), 1);
  const QImage ascending = grab();
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-ascending"));
  const auto [ascendingTip, ascendingBase] = ArrowTopAndBottomWidths(ascending, none);
  ASSERT_GE(ascendingTip, 0) << "an arrow is drawn";
  EXPECT_LT(ascendingTip, ascendingBase) << "the ascending arrow points up";
  d.List->SetSortColumn(1, true);
  ASSERT_EQ(d.List->ColumnArrow(1), 2);
  // For a downward arrow the first differing row is the wide base and the last one the tip, hence
  // the swapped names.
  const auto [descendingTop, descendingTip] = ArrowTopAndBottomWidths(grab(), none);
  ASSERT_GE(descendingTop, 0) << "an arrow is drawn";
  EXPECT_GT(descendingTop, descendingTip) << "the descending arrow points down";
}

TEST(TListViewExScreenshots, IdeStyle) {
  // Declared before the dialog, so the list is created, filled and destroyed while the IDE style
  // is current.
  TIdeStyleScope ide;
  TListDialog d(0, 3);
  d.Dialog->setPalette(IDEStyleServices()->Palette());
  TImageList images;
  FillSorted(d, images);
  ASSERT_TRUE(d.Show());
  EXPECT_TRUE(d.List->HideSelection());
  d.List->setFocus();
  QApplication::processEvents();
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-ide-style"));
}

TEST(TListViewExScreenshots, ListFlow) {
  TListDialog d(0, 1);
  TImageList images;
  for (const char* name : {"Unit", "Form"}) images.Add(TPlaceholderImages::Icon(QString::fromLatin1(name)));
  d.List->SetSmallImages(&images);
  for (int i = 0; i < 30; ++i) {
    TListItem* item = d.List->Items().Add();
    // Pads the number to two digits, as in Module07, so the names have equal length and the flow
    // columns line up.
    item->SetCaption(QStringLiteral("Module%1").arg(i, 2, 10, QLatin1Char('0')));
    item->SetImageIndex(i % 3 == 0 ? 1 : 0);
  }
  d.List->SetViewStyle(vsList);
  d.List->Items()[4]->SetSelected(true);
  ASSERT_TRUE(d.Show());
  // View() follows the view style, so after the switch it must be the flow view. The report view
  // still exists but stays hidden.
  EXPECT_EQ(d.List->View(), static_cast<QAbstractItemView*>(d.List->ListFlowView()));
  EXPECT_TRUE(d.List->ListFlowView()->isVisible());
  EXPECT_FALSE(d.List->ReportView()->isVisible());
  // The flow wraps into columns: a later item sits to the right of the first.
  EXPECT_GT(d.List->Items()[29]->DisplayRect().left(), d.List->Items()[0]->DisplayRect().left());
  SaveScreenshot(d.Dialog.get(), QStringLiteral("TListViewEx-vsList"));
}

}  // namespace

namespace {

// The drop target row is drawn as selected until it is cleared.
TEST(TListView, DropTargetIsDrawnSelected) {
  TListDialog d(3, 1);
  TListViewEx& list = *d.List;
  ASSERT_TRUE(d.Show());
  QList<int> selected;
  list.OnCustomDrawItem = [&](TListView*, TListItem* Item, TCustomDrawState State, TListItemCanvas&, bool&) {
    // A row may be drawn more than once in a grab, so an index is added just the first time. That
    // keeps the comparison with a one-element list valid.
    if (State.Contains(cdsSelected) && !selected.contains(Item->Index())) selected << Item->Index();
  };
  EXPECT_EQ(list.DropTargetIndex(), -1);
  // No item is selected in this test, so a row drawn with cdsSelected can only owe it to the drop
  // target.
  list.SetDropTarget(list.Items()[2]);
  EXPECT_EQ(list.DropTargetIndex(), 2);
  list.View()->viewport()->grab();
  EXPECT_EQ(selected, QList<int>{2});
  list.SetDropTarget(nullptr);
  // Emptied before the second grab, so that an entry left from the first cannot hide whether row 2
  // is still drawn as selected.
  selected.clear();
  list.View()->viewport()->grab();
  EXPECT_TRUE(selected.isEmpty());
}

}  // namespace
