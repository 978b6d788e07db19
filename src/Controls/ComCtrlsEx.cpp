/*
 * Extends the base list view by overriding its hooks: each override adds state or an event and
 * mostly hands on to the base method. FHasWindow gates the work that needs a live window: setters
 * called earlier only store their value, and Init applies the saved selection, the column
 * highlight and the sort arrow once. Work that must wait for the base class to finish, such as
 * label-edit start, double-click and column fitting, is queued and checks Destroying() when it
 * finally runs. Sort arrows go through one path that first probes which way the current style
 * draws its indicator. Selection is kept as one byte per row plus a focused index.
 */
#include "Controls/ComCtrlsEx.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.ListView.Helper.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <vector>

namespace kyx {

TListViewEx::TListViewEx(QWidget* Parent) : TListView(Parent) {
  // The callback captures this, so the destructor drops the handle. The direct call below applies
  // the colours already in force, without waiting for a style change.
  FStyleIntf = TKyxStyle::Subscribe([this] { StyleChanged(); });
  StyleChanged();
}

TListViewEx::~TListViewEx() {
  // Destruction begins: the last event, then none.
  if (FHasWindow && OnDestroyWnd) GuardedCall([this] { OnDestroyWnd(this); });
  // Cleared before teardown goes on, so that UpdateSortColumn and SetSelectedColumn no longer
  // touch the header or the viewport.
  FHasWindow = false;
  BeginDestroy();
  FStyleIntf.reset();
}

void TListViewEx::StyleChanged() {
  if (Destroying()) return;
  SetColor(TKyxStyle::GetStyleColor(scListView));
  SetHideSelection(TKyxStyle::IsStyled());
}

void TListViewEx::Init() {
  if (FHasWindow || Destroying()) return;
  // Set before the steps below because UpdateSortColumn returns early without it. It also makes a
  // nested or repeated Init a no-op, so OnCreateWnd fires once.
  FHasWindow = true;
  if (FSelectionStream) RestoreSelection();
  if (FSelectedColumn >= 0) View()->viewport()->update();
  if (FSortColumn >= 0) UpdateSortColumn();
  if (OnCreateWnd) OnCreateWnd(this);
}

void TListViewEx::showEvent(QShowEvent* Event) {
  TListView::showEvent(Event);
  // Runs on each show; after the first Init the call returns at once.
  GuardedCall([this] { Init(); });
}

// --- label-edit guard --------------------------------------------------------------------------

void TListViewEx::DoEnter() {
  // First step of the label-edit guard. When a click brings the focus, the state goes ieEntered
  // here, ieIgnore in MouseDown, and CanEdit then refuses one request and returns to ieOK. The
  // next click finds ieOK, stays there, and may start an edit.
  FItemEditState = ieEntered;
  TListView::DoEnter();
}

void TListViewEx::DoExit() {
  FItemEditState = ieOK;
  TListView::DoExit();
}

void TListViewEx::KeyDown(uint16_t& Key, TShiftState Shift) {
  // A key press means the focus is no longer fresh, so a pending refusal is dropped and an edit
  // started from the keyboard is allowed.
  FItemEditState = ieOK;
  TListView::KeyDown(Key, Shift);
}

void TListViewEx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only the first press after gaining focus arms the refusal; a second press, from ieIgnore or
  // ieOK, yields ieOK.
  FItemEditState = FItemEditState == ieEntered ? ieIgnore : ieOK;
  TListView::MouseDown(Button, Shift, X, Y);
}

bool TListViewEx::CanEdit(TListItem* Item) {
  // The refusal is used up by the request it blocks. With FControlEditState off, the state is
  // neither consulted nor reset here.
  if (FControlEditState && FItemEditState == ieIgnore) {
    FItemEditState = ieOK;
    return false;
  }
  return TListView::CanEdit(Item);
}

bool IsLabelEditKey(const QKeyEvent& Key, bool Editing) {
  const int key = Key.key();
  if (!Editing) return false;
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
      return true;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
      // Masking to these four modifiers ignores others such as the keypad flag. The comparison is
      // exact: Ctrl+C matches, Ctrl+Shift+C does not. The editing keys above match with any
      // modifiers.
      return (Key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
             Qt::ControlModifier;
    default:
      return false;
  }
}

bool TListViewEx::IsControlKey(const QKeyEvent& Key, bool Editing) const { return IsLabelEditKey(Key, Editing); }

// --- label-edit notifications -------------------------------------------------------------------

void TListViewEx::DoBeginLabelEdit(TListItem* Item, QLineEdit* Editor) {
  TListView::DoBeginLabelEdit(Item, Editor);
  // Queued so that OnStartLabelEdit and the text change come after the base class has finished
  // opening the editor.
  QueueGuardedCall(this, [this] { LabelEditStarted(); });
}

void TListViewEx::LabelEditStarted() {
  if (Destroying()) return;
  if (OnStartLabelEdit) OnStartLabelEdit(this);
  // Fetched again instead of captured when queued: the edit may have ended in between, and then no
  // text is replaced.
  QLineEdit* editor = EditorWidget();
  TListItem* item = ItemFocused();
  if (OnChangeEditText && editor && item) {
    // The handler receives the item's caption, not the editor's content, and may change it. The
    // result goes only into the editor; the item itself is untouched until the edit is accepted.
    QString text = item->Caption();
    OnChangeEditText(this, item, text);
    editor->setText(text);
    editor->selectAll();
  }
}

void TListViewEx::DoEndLabelEdit(TListItem* Item, bool Cancelled, QString& Text) {
  if (Destroying()) return;
  // A cancelled edit ends here and the base method is not called; only an accepted one is passed
  // on.
  if (Cancelled) {
    if (OnCancelEdit) OnCancelEdit(this);
    return;
  }
  TListView::DoEndLabelEdit(Item, Cancelled, Text);
}

void TListViewEx::DblClick() {
  TListView::DblClick();
  // Destroying() is tested when the queued call runs, since destruction may begin after the
  // double-click was queued.
  QueueGuardedCall(this, [this] {
    if (!Destroying() && OnDblClicked) OnDblClicked(this);
  });
}

// --- hints, scrolling, focus ---------------------------------------------------------------------

bool TListViewEx::GetInfoTip(TListItem* Item, QString& Text, const QPoint& GlobalMousePos) {
  if (FInfoTipNeedsMouseInControl) {
    const QWidget* client = View()->viewport();
    if (!client->rect().contains(client->mapFromGlobal(GlobalMousePos))) {
      Text.clear();
      return false;
    }
  }
  return TListView::GetInfoTip(Item, Text, GlobalMousePos);
}

bool TListViewEx::DoShowHint(QString& HintStr, THintInfo& HintInfo) {
  if (!OnShowHint) return TListView::DoShowHint(HintStr, HintInfo);
  // A handler that leaves the flag alone lets the hint show. With a handler assigned, the base
  // method is not asked.
  bool canShow = true;
  OnShowHint(HintStr, canShow, HintInfo);
  return canShow;
}

void TListViewEx::DoHScroll(TWMScroll& Msg) {
  if (OnHScroll) OnHScroll(this, Msg);
}

void TListViewEx::DoVScroll(TWMScroll& Msg) {
  if (OnVScroll) OnVScroll(this, Msg);
}

void TListViewEx::DoKillFocus() {
  if (OnKillFocus) OnKillFocus(this);
}

// --- empty-list text -----------------------------------------------------------------------------

bool TListViewEx::NeedsEmptyListDrawn() const { return !FEmptyListText.isEmpty() && Items().Count() == 0; }

QRect TListViewEx::EmptyListTextRect(const QRect& PaintRect, int HeaderHeight, int TextHeight) {
  QRect r = PaintRect;
  r.setTop(r.top() + HeaderHeight);
  // With a text height of 16 the threshold is 24: a 100-pixel area moves the text down by 8, while
  // an area of 24 or less keeps it at the top so that the line is not pushed out.
  if (TextHeight * 3 / 2 < r.height()) r.setTop(r.top() + TextHeight / 2);
  return r;
}

void TListViewEx::CustomDraw(QPainter& Painter, const QRect& Rect) {
  TListView::CustomDraw(Painter, Rect);
  if (!NeedsEmptyListDrawn()) return;
  // Rect is the client area below the header already; the header height is taken off the
  // rectangle that includes it.
  const int header = GetHeaderHeight();
  // EmptyListTextRect adds the header height back, so the two steps cancel out and the text area
  // starts at Rect's own top.
  const QRect paintRect = Rect.adjusted(0, -header, 0, 0);
  const QRect r = EmptyListTextRect(paintRect, header, Painter.fontMetrics().height());
  Painter.save();
  // A hint in the place of the rows: grey, but readable.
  const QPalette& palette = View()->viewport()->palette();
  Painter.setPen(ReadableGrey(ColorToQColor(clGrayText), palette.color(QPalette::Base), palette.color(QPalette::Text)));
  Painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FEmptyListText);
  Painter.restore();
}

void TListViewEx::SetEmptyListText(const QString& Value) {
  if (FEmptyListText == Value) return;
  FEmptyListText = Value;
  View()->viewport()->update();
}

void TListViewEx::ItemCountChanged() {
  const bool shown = NeedsEmptyListDrawn();
  // Repaints only when the text appears or disappears; going from 5 items to 6 changes nothing
  // here.
  if (shown != FEmptyTextShown) View()->viewport()->update();
  FEmptyTextShown = shown;
}

void TListViewEx::Resize() {
  // The centred text must move.
  if (NeedsEmptyListDrawn()) View()->viewport()->update();
  if (FAutoUpdateColumns) UpdateColumnWidth(true);
}

void TListViewEx::UpdatesResumed() {
  if (FAutoUpdateColumns) UpdateColumnWidth(true);
}

// --- columns -------------------------------------------------------------------------------------

void TListViewEx::UpdateColumnWidth(bool Async) {
  if (Async)
    QueueGuardedCall(this, [this] { ApplyColumnWidth(); });
  else
    ApplyColumnWidth();
}

void TListViewEx::ApplyColumnWidth() {
  if (Destroying() || Columns().Count() == 0) return;
  const int last = Columns().Count() - 1;
  int w = ReportView()->viewport()->width();
  for (int i = 0; i < last; ++i) w -= Columns()[i]->Width();
  // A 400-pixel viewport with other columns of 100 and 120 leaves 180 for the last one. When the
  // others already exceed the viewport, w is negative and the last column keeps its width.
  if (w >= 0) Columns()[last]->SetWidth(w);
}

int TListViewEx::GetHeaderHeight() const { return TListViewHelper::GetHeaderHeight(*this); }

void TListViewEx::SetSelectedColumn(int Value) {
  if (FSelectedColumn == Value) return;
  FSelectedColumn = Value;
  // Before the window exists the value is only stored; Init requests the repaint.
  if (FHasWindow) ReportView()->viewport()->update();
}

void TListViewEx::SetSortColumn(int Index, bool Descending) {
  if (FSortColumn == Index && FSortDecending == Descending) return;
  FSortColumn = Index;
  FSortDecending = Descending;
  UpdateSortColumn();
}

int TListViewEx::GetColumnSortArrow(int Index) const {
  if (Index != FSortColumn) return 0;
  return FSortDecending ? 2 : 1;
}

namespace {

// Whether Header's style draws the indicator of Qt's ascending order as an upward arrow. The
// header hands an ascending order to the style as SortDown, and styles differ in which way
// they point that; the arrow is drawn once and its first painted row (the tip of an upward
// arrow) compared with its last.
bool AscendingIndicatorPointsUp(const QHeaderView* Header) {
  constexpr int Size = 32;
  QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QStyleOptionHeader option;
  option.initFrom(Header);
  option.rect = QRect(0, 0, Size, Size);
  option.sortIndicator = QStyleOptionHeader::SortDown;
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter painter(&image);
    Header->style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter, Header);
  }
  std::vector<int> widths;
  for (int y = 0; y < Size; ++y) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < Size; ++x)
      if (qAlpha(image.pixel(x, y)) != 0) {
        if (left < 0) left = x;
        right = x;
      }
    // Blank rows are skipped, so front and back are the topmost and lowest painted rows. A tip one
    // pixel wide gives 0, a base 15 wide gives 14, and 0 < 14 means upward.
    if (left >= 0) widths.push_back(right - left);
  }
  // Nothing drawn: Qt's own meaning.
  return widths.empty() || widths.front() < widths.back();
}

// The header's order that shows Arrow (1 up, 2 down).
Qt::SortOrder HeaderOrderOf(const QHeaderView* Header, int Arrow) {
  // Equal truth values pick ascending. For a style whose ascending arrow points down, arrow 2
  // gives false == false, hence ascending, and arrow 1 gives descending.
  return (Arrow == 1) == AscendingIndicatorPointsUp(Header) ? Qt::AscendingOrder : Qt::DescendingOrder;
}

}  // namespace

int TListViewEx::ColumnArrow(int Index) const {
  const QHeaderView* header = Header();
  if (!header->isSortIndicatorShown() || header->sortIndicatorSection() != Index) return 0;
  return header->sortIndicatorOrder() == HeaderOrderOf(header, 1) ? 1 : 2;
}

void TListViewEx::SetColumnArrow(int Index, int Arrow) {
  if (Index < 0 || Index >= Columns().Count()) return;
  if (Arrow != 1 && Arrow != 2) Arrow = 0;
  // More than a shortcut: the header has a single indicator. With column 1 of three sorted,
  // UpdateSortColumn passes 0 for column 2 last; that column shows no arrow, so the call ends
  // here. Without this test it would hide column 1's arrow.
  if (ColumnArrow(Index) == Arrow) return;
  QHeaderView* header = Header();
  if (Arrow == 0) {
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
  } else {
    header->setSortIndicator(Index, HeaderOrderOf(header, Arrow));
    header->setSortIndicatorShown(true);
  }
}

void TListViewEx::UpdateSortColumn() {
  if (!FHasWindow || TKyxStyle::IsStyled()) return;
  // Passing 0 for the other columns removes an arrow left on a former sort column.
  for (int i = 0; i < Columns().Count(); ++i) SetColumnArrow(i, GetColumnSortArrow(i));
}

void TListViewEx::ColumnResized(int Column) {
  TListView::ColumnResized(Column);
  // The arrow of the resized column is put back where UpdateSortColumn would show it.
  if (FSortColumn >= 0 && Column < Columns().Count() && FHasWindow && !TKyxStyle::IsStyled())
    SetColumnArrow(Column, GetColumnSortArrow(Column));
}

void TListViewEx::ColumnClick(int Column) {
  TListView::ColumnClick(Column);
  // A header click flips the header's own indicator: the sort column decides what shows.
  if (FHasWindow && !TKyxStyle::IsStyled())
    UpdateSortColumn();
  else
    for (int i = 0; i < Columns().Count(); ++i) SetColumnArrow(i, 0);
}

// --- items and selection -------------------------------------------------------------------------

void TListViewEx::LoadFromStrings(const TStrings& Strings) {
  Items().BeginUpdate();
  try {
    Items().Clear();
    for (int i = 0; i < Strings.Count(); ++i) {
      TListItem* item = Items().Add();
      item->SetCaption(Strings[i]);
      item->SetData(Strings.Objects(i));
    }
  } catch (...) {
    // Closes the update before rethrowing, so a failure midway does not leave the list locked; the
    // items added so far remain.
    Items().EndUpdate();
    throw;
  }
  Items().EndUpdate();
}

void TListViewEx::MoveItem(int SrcIndex, int DestIndex) {
  // The source is held across the insert: an insert at or above it moves it one down.
  TListItem* src = Items().Item(SrcIndex);
  // DestIndex equal to the count is valid and appends. The check precedes BeginUpdate, so this
  // throw leaves no update open.
  if (DestIndex < 0 || DestIndex > Items().Count())
    throw EListError(Format(u"List index out of bounds (%d)", {DestIndex}));
  BeginUpdate();
  try {
    // Deleting the source later shifts the copy when moving down: in A B C D, moving 0 to 3
    // inserts before D and gives B C A D, so the copy ends at index 2.
    TListItem* dest = Items().Insert(DestIndex);
    dest->SetCaption(src->Caption());
    dest->SetImageIndex(src->ImageIndex());
    dest->SetStateIndex(src->StateIndex());
    dest->SubItems().Assign(src->SubItems().List());
    dest->SetData(src->Data());
    dest->SetChecked(src->Checked());
    dest->SetIndent(src->Indent());
    src->Delete();
    dest->SetSelected(true);
    dest->SetFocused(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TListViewEx::SelectAll() {
  const int count = Items().Count();
  if (count == 0) return;
  BeginUpdate();
  if (MultiSelect())
    TListView::SelectAll();
  else
    Items()[count - 1]->SetSelected(true);  // a single-select list keeps the last one
  EndUpdate();
}

void TListViewEx::SaveSelection() {
  const int count = Items().Count();
  if (!FSelectionStream)
    FSelectionStream = std::make_unique<QByteArray>();
  // fill also resizes the array to count and clears older marks, leaving one zero byte per row.
  FSelectionStream->fill(0, count);
  const QModelIndexList rows = SelectionModel()->selectedRows();
  for (const QModelIndex& i : rows)
    if (i.row() < count) (*FSelectionStream)[i.row()] = 1;
  TListItem* focused = ItemFocused();
  FSaveSelected = focused ? focused->Index() : -1;
}

void TListViewEx::RestoreSelection() {
  // Moving the stream out first makes the saved selection single-use, even when the count no
  // longer matches.
  std::unique_ptr<QByteArray> stream = std::move(FSelectionStream);
  if (!stream) return;
  const int count = Items().Count();
  QItemSelectionModel* sel = SelectionModel();
  // Rows are matched by position only. Bytes 1, 0, 1 select rows 0 and 2 of three, whichever items
  // now stand there.
  if (stream->size() == count) {
    QItemSelection selection;
    for (int row = 0; row < count; ++row)
      if ((*stream)[row]) selection.select(sel->model()->index(row, 0), sel->model()->index(row, 0));
    sel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Independent of the count test above: a saved index of 2 is still focused when the list has
  // grown from 3 rows to 5, although the selection is not restored.
  if (FSaveSelected != -1 && FSaveSelected < count) {
    TListItem* item = Items()[FSaveSelected];
    item->SetFocused(true);
    item->MakeVisible(false);
  }
}

TCustomImageList* TListViewEx::GetDragImages() const { return FShowDragImages ? SmallImages() : nullptr; }

int ImgListAddImage(const TCustomImageList& Src, TCustomImageList& Dest, int Index) {
  if (Index < 0 || Index >= Src.Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  // Taken before the add, because the old count is the index the appended image gets.
  const int result = Dest.Count();
  Dest.Add(Src.Icon(Index));
  return result;
}

}  // namespace kyx
