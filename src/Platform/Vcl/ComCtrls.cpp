/*
 * Implements a list control on Qt whose items, columns and events follow the VCL pattern. One
 * table model reads the items and columns, and two views share that model and a single selection
 * model: a tree view for the report style and a wrapping list view for the other styles. Each view
 * has its own delegate, which paints cells and runs the label editor. A change to an item travels
 * from the item to the list view, which tells the model to refresh the row and then calls the
 * handlers. In owner-data mode no items are stored: one reused item is filled by OnData for the
 * row asked for, so its pointer describes that row only until another row is requested. Changes to
 * the set of rows must happen between the model's Begin and End calls, with item indexes
 * renumbered before End.
 */
#include "Platform/Vcl/ComCtrls.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>

namespace kyx {

namespace {

// Runs Body for a caller in Qt (an event, a signal, the model or the delegate): an exception
// a handler raises goes to the application's handler and never into Qt. Whether Body ran to
// its end.
template <typename F>
bool FromQt(F&& Body) noexcept {
  // Stays false when Body is left by an exception, because the assignment after it is skipped.
  // Callers such as setData return this as their success value.
  bool done = false;
  CallGuarded([&] {
    Body();
    done = true;
  });
  return done;
}

}  // namespace

// --- the model --------------------------------------------------------------------------------

class TListViewModel : public QAbstractTableModel {
public:
  explicit TListViewModel(TListView* Owner) : QAbstractTableModel(Owner), FOwner(Owner) {}

  // A valid parent is a cell, and cells have no children. Without the 0 the tree view would take a
  // row for a branch that holds the whole list again.
  int rowCount(const QModelIndex& Parent = {}) const override {
    return Parent.isValid() ? 0 : FOwner->Items().Count();
  }
  // There is one column at least, so captions can be shown before any column is added: 0 columns
  // give 1, 3 columns give 3. Code that looks up a TListColumn by section must therefore check the
  // real count first.
  int columnCount(const QModelIndex& Parent = {}) const override {
    return Parent.isValid() ? 0 : std::max(1, FOwner->Columns().Count());
  }

  // If OnData raises, the assignment never happens and the view gets an invalid QVariant, which
  // leaves that part of the cell empty.
  QVariant data(const QModelIndex& Index, int Role) const override {
    QVariant result;
    FromQt([&] { result = DataOf(Index, Role); });
    return result;
  }

  // The data of a cell; an owner-data item is filled by OnData.
  QVariant DataOf(const QModelIndex& Index, int Role) const {
    // ItemOfRow throws for a row outside the list, so a stale index is answered with no data here.
    if (!Index.isValid() || Index.row() >= rowCount()) return {};
    const int col = Index.column();
    switch (Role) {
      case Qt::DisplayRole:
      case Qt::EditRole: {
        // Column 0 is the caption and column n is sub-item n - 1, so column 2 reads
        // SubItems().Strings(1).
        TListItem* item = FOwner->ItemOfRow(Index.row());
        return col == 0 ? item->Caption() : item->SubItems().Strings(col - 1);
      }
      case Qt::DecorationRole: {
        // The tests that need no item come first, so a cell that can't have an image doesn't make
        // OnData fill a row.
        if (col != 0 || !FOwner->SmallImages()) return {};
        TListItem* item = FOwner->ItemOfRow(Index.row());
        if (item->ImageIndex() < 0) return {};
        return FOwner->SmallImages()->Icon(item->ImageIndex());
      }
      case Qt::CheckStateRole:
        // No value at all, rather than Unchecked, is what keeps the view from drawing a box.
        if (col != 0 || !FOwner->Checkboxes()) return {};
        return FOwner->ItemOfRow(Index.row())->Checked() ? Qt::Checked : Qt::Unchecked;
      case Qt::TextAlignmentRole:
        if (col < FOwner->Columns().Count())
          return QVariant::fromValue(FOwner->Columns()[col]->Alignment() | Qt::AlignVCenter);
        return {};
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
    // Only check marks are written through the model. Edited labels go from the delegate's
    // setModelData to DoEndLabelEdit instead. An owner-data list has no stored item that could
    // keep the mark.
    if (!Index.isValid() || Role != Qt::CheckStateRole || FOwner->OwnerData()) return false;
    // dataChanged is not emitted here: SetChecked reaches RowChanged through ItemChanged, and does
    // so only when the value really differs.
    return FromQt([&] { FOwner->ItemOfRow(Index.row())->SetChecked(Value.toInt() == Qt::Checked); });
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Section >= FOwner->Columns().Count()) return {};
    if (Role == Qt::DisplayRole) return FOwner->Columns()[Section]->Caption();
    if (Role == Qt::TextAlignmentRole)
      return QVariant::fromValue(FOwner->Columns()[Section]->Alignment() | Qt::AlignVCenter);
    if (Role == Qt::DecorationRole) {
      const int image = FOwner->Columns()[Section]->ImageIndex();
      // Unlike an item's image, the column's image is checked against the size of the list as well
      // as for being negative.
      if (image < 0 || !FOwner->SmallImages() || image >= FOwner->SmallImages()->Count()) return {};
      return FOwner->SmallImages()->Icon(image);
    }
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    if (!Index.isValid()) return {};
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the caption can be edited or carry a check mark. The inner view's edit() relies on the
    // same rule and asks for permission for column 0 alone.
    if (Index.column() == 0) {
      f |= Qt::ItemIsEditable;
      if (FOwner->Checkboxes() && !FOwner->OwnerData()) f |= Qt::ItemIsUserCheckable;
    }
    return f;
  }

  // First and Last are both inclusive. Begin must be called while rowCount still gives the old
  // number, and End once the items and their indexes are in the new state, because the views and
  // the selection model work out their own changes from this pair.
  void BeginInsert(int First, int Last) { beginInsertRows({}, First, Last); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int First, int Last) { beginRemoveRows({}, First, Last); }
  void EndRemove() { endRemoveRows(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void RowChanged(int Row) { Q_EMIT dataChanged(index(Row, 0), index(Row, columnCount() - 1)); }
  void AllChanged() {
    // With no rows, index(0, 0) would be invalid and there is nothing to refresh.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  void HeaderChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }
  // Rows moved: NewRowOf[old row] is the row's new place; persistent indexes (selection,
  // focus) follow their rows.
  void BeginMove() { Q_EMIT layoutAboutToBeChanged(); }
  // With NewRowOf = {2, 0, 1}, a selected cell in old row 0 is now found in row 2, and one in old
  // row 2 in row 1. An index outside the table is mapped to an invalid one. The persistent indexes
  // still carry their old rows here, since only changePersistentIndexList moves them.
  void EndMove(const std::vector<int>& NewRowOf) {
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
      to << (index.row() >= 0 && size_t(index.row()) < NewRowOf.size()
                 ? this->index(NewRowOf[size_t(index.row())], index.column())
                 : QModelIndex());
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged();
  }

private:
  TListView* FOwner;
};

// --- the delegate: label editor, indent, highlighted column, custom draw ----------------------

class TListViewDelegate : public QStyledItemDelegate {
public:
  explicit TListViewDelegate(TListView* Owner) : QStyledItemDelegate(Owner), FOwner(Owner) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    FromQt([&] { PaintItem(Painter, Option, Index); });
  }

  // Works on a copy of the option in a fixed order: indent, selection state, column tint, then the
  // custom-draw handler, then the style. Each step reads what the earlier ones left in opt, so the
  // handler is told the state that will really be drawn.
  void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    // The report view is a QTreeView and the other one a QListView, so the widget's type tells
    // which view is being painted.
    const bool report = qobject_cast<const QTreeView*>(opt.widget) != nullptr;
    TListItem* item = FOwner->ItemOfRow(Index.row());
    // Only the left edge moves. Without images an indent of 2 shifts the content by 2 * 16 = 32
    // pixels and leaves the right edge where it was.
    if (Index.column() == 0 && item->Indent() > 0) {
      const int step = FOwner->SmallImages() ? FOwner->SmallImages()->Width() : 16;
      opt.rect.adjust(item->Indent() * step, 0, 0, 0);
    }
    // Without RowSelect the report view highlights just the first column, although the selection
    // model always holds whole rows. When the selection is hidden, the highlight goes from every
    // column.
    if ((report && Index.column() > 0 && !FOwner->RowSelect()) || !FOwner->SelectionShown())
      opt.state &= ~QStyle::State_Selected;
    // This must follow the removal above: the drop target is highlighted even while the selection
    // is hidden.
    if (Index.row() == FOwner->DropTargetIndex() && (!report || Index.column() == 0 || FOwner->RowSelect()))
      opt.state |= QStyle::State_Selected;
    // A selected cell keeps its highlight instead of the tint. White under black text gives 1.0 *
    // 0.93 + 0.0 * 0.07 = 0.93 per channel, a light grey; black under white text gives 0.07.
    if (report && FOwner->IsColumnHighlighted(Index.column()) && !(opt.state & QStyle::State_Selected)) {
      const QColor base = opt.palette.color(QPalette::Base);
      const QColor text = opt.palette.color(QPalette::Text);
      // A tint of the text colour over the background: darker on light, lighter on dark.
      const QColor tint = QColor::fromRgbF(base.redF() * 0.93f + text.redF() * 0.07f,
                                           base.greenF() * 0.93f + text.greenF() * 0.07f,
                                           base.blueF() * 0.93f + text.blueF() * 0.07f);
      // Uses the untouched Option.rect, so the tint also covers the strip that the indent left
      // free.
      Painter->fillRect(Option.rect, tint);
    }
    if (FOwner->OnCustomDrawItem) {
      TCustomDrawState state;
      if (opt.state & QStyle::State_Selected) state.Include(cdsSelected);
      if (opt.state & QStyle::State_HasFocus) state.Include(cdsFocused);
      if (opt.state & QStyle::State_MouseOver) state.Include(cdsHot);
      if (item->Checked()) state.Include(cdsChecked);
      // The canvas carries values both ways: the handler gets the font, painter and cell
      // rectangle, and the font and colours it leaves there are copied back into opt below.
      TListItemCanvas canvas;
      canvas.Font = opt.font;
      canvas.Painter = Painter;
      canvas.Rect = Option.rect;
      // False means that the handler drew the cell itself, so neither text nor image is drawn
      // after it.
      if (!FOwner->CustomDrawItem(item, state, canvas)) return;
      opt.font = canvas.Font;
      // The option keeps its font metrics apart from the font. Left unchanged, they would make the
      // style measure the text with the old font.
      opt.fontMetrics = QFontMetrics(canvas.Font);
      if (canvas.FontColor.isValid()) {
        // Both roles are set so that the colour holds for selected and unselected cells alike.
        opt.palette.setColor(QPalette::Text, canvas.FontColor);
        opt.palette.setColor(QPalette::HighlightedText, canvas.FontColor);
      }
      if (canvas.BrushColor.isValid()) opt.backgroundBrush = canvas.BrushColor;
    }
    // The style is called directly because the base class paint would run initStyleOption again
    // and overwrite changes made to opt.
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, widget);
  }

  // An owner-data list measures a row without asking for an item: every row has the height
  // of a line of text beside an image.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    if (!FOwner->OwnerData()) return QStyledItemDelegate::sizeHint(Option, Index);
    QStyleOptionViewItem opt = Option;
    // The sample has a tall letter and one with a descender, so its height stands for a full line
    // of text. The width is that of twelve characters, whatever the row really holds.
    opt.text = QStringLiteral("Wg").repeated(6);
    opt.features = QStyleOptionViewItem::HasDisplay;
    if (FOwner->SmallImages()) {
      opt.features |= QStyleOptionViewItem::HasDecoration;
      opt.decorationSize = QSize(FOwner->SmallImages()->Width(), FOwner->SmallImages()->Height());
    }
    const QWidget* widget = Option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
  }

  // Records the edit for the later calls: setModelData marks it as committed, and TakeCommitted
  // reads the record when the editor closes. The fields are mutable because Qt declares these
  // functions const.
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return editor;
    FCommitted = false;
    FEditIndex = Index;
    // Set before DoBeginLabelEdit runs, so that IsEditing and EditorWidget already answer for this
    // editor there.
    FEditor = line;
    FromQt([&] { FOwner->DoBeginLabelEdit(FOwner->ItemOfRow(Index.row()), line); });
    return editor;
  }

  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override {
    Q_UNUSED(Model);
    auto* line = qobject_cast<QLineEdit*>(Editor);
    // Qt can ask for a commit more than once for one editor, for example on Enter and again when
    // the focus leaves. Only the first counts, and the row must still be inside the list.
    if (!line || FCommitted || Index.row() >= FOwner->Items().Count()) return;
    // Set before the handler runs: a handler that opens a window takes the focus from the editor,
    // and the commit this causes must find the flag up.
    FCommitted = true;
    FromQt([&] {
      // The text goes by reference, so OnEdited can change it before DoEndLabelEdit stores it. The
      // model's setData takes no part in this.
      QString text = line->text();
      FOwner->DoEndLabelEdit(FOwner->ItemOfRow(Index.row()), false, text);
    });
  }

  // After the editor closed: whether the edit was committed; forgets the edit.
  bool TakeCommitted(int& Row) {
    const bool committed = FCommitted;
    // If the edited row was deleted meanwhile, the persistent index has become invalid and Row is
    // -1, which tells closeEditor that there is no item to report on.
    Row = FEditIndex.isValid() ? FEditIndex.row() : -1;
    FCommitted = false;
    FEditIndex = QPersistentModelIndex();
    FEditor = nullptr;
    return committed;
  }
  QLineEdit* Editor() const { return FEditor; }

private:
  TListView* FOwner;
  mutable bool FCommitted = false;
  mutable QPersistentModelIndex FEditIndex;  // follows the row when rows come and go
  // Becomes null by itself when Qt deletes the editor, so IsEditing never looks at a dead widget.
  mutable QPointer<QLineEdit> FEditor;
};

namespace {

// Covers the modifier keys only; mouse buttons held down are not part of the result.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers) {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (Modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (Modifiers & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

// Any button other than right and middle, extra mouse buttons included, counts as left.
TMouseButton ButtonOf(Qt::MouseButton Button) {
  if (Button == Qt::RightButton) return mbRight;
  if (Button == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// Both views of the control: they hand mouse, keys, focus, editing and painting to it.
template <class Base>
class TInnerView : public Base {
public:
  TInnerView(TListView* Owner, TListViewDelegate* Delegate) : Base(Owner), FOwner(Owner), FDelegate(Delegate) {}

protected:
  // The gate before a label editor opens: the trigger must be enabled, the cell must be in column
  // 0, and EditRequested must agree. If the handler raises, allowed stays false and no editor
  // opens.
  bool edit(const QModelIndex& Index, QAbstractItemView::EditTrigger Trigger, QEvent* Event) override {
    // The public edit(index) slot, which TListItem::EditCaption calls, passes AllEditTriggers. It
    // starts an edit even when the view's own triggers are switched off.
    const bool byCode = Trigger == QAbstractItemView::AllEditTriggers;
    // Qt calls edit() for many ordinary clicks and keys. This test keeps OnEditing from being
    // asked about those that could not open an editor anyway.
    const bool starts = byCode || (this->editTriggers() & Trigger);
    if (starts && Index.isValid() && this->state() != QAbstractItemView::EditingState) {
      bool allowed = false;
      if (Index.column() == 0)
        FromQt([&] { allowed = FOwner->EditRequested(FOwner->ItemOfRow(Index.row()), byCode); });
      // The base class is still called so that the delegate sees the event, which a click on a
      // check box needs. With no trigger it opens no editor.
      if (!allowed) return Base::edit(Index, QAbstractItemView::NoEditTriggers, Event);
    }
    return Base::edit(Index, Trigger, Event);
  }

  void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override {
    int row = -1;
    // Must be read before the base call, because a hint to edit the next item can open a new
    // editor there, and createEditor would overwrite the record of this one.
    const bool committed = FDelegate->TakeCommitted(row);
    Base::closeEditor(Editor, Hint);
    // No commit was seen, so the edit was cancelled. DoEndLabelEdit is told so with an empty text,
    // provided the row still exists.
    if (!committed && row >= 0 && row < FOwner->Items().Count())
      FromQt([&] {
        QString text;
        FOwner->DoEndLabelEdit(FOwner->ItemOfRow(row), true, text);
      });
  }

  // The label editor's keys come here too: an unaccepted key event goes on to the parents.
  bool event(QEvent* Event) override {
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // triggering a shortcut bound to it.
    if (Event->type() == QEvent::ShortcutOverride &&
        FOwner->IsControlKey(*static_cast<QKeyEvent*>(Event), FOwner->IsEditing())) {
      Event->accept();
      return true;
    }
    return Base::event(Event);
  }

  // Qt sends tooltip requests to the viewport. When ShowToolTip declines or raises, shown stays
  // false and the view's default handling goes on.
  bool viewportEvent(QEvent* Event) override {
    if (Event->type() == QEvent::ToolTip) {
      bool shown = false;
      FromQt([&] { shown = FOwner->ShowToolTip(*static_cast<QHelpEvent*>(Event)); });
      if (shown) return true;
    }
    return Base::viewportEvent(Event);
  }

  void keyPressEvent(QKeyEvent* Event) override {
    uint16_t key = 0;
    TShiftState shift;
    KeyEventToKey(*Event, key, shift);
    // A handler swallows a key by setting it to 0. The original value is kept to tell that apart
    // from a key that had no code to begin with.
    const uint16_t original = key;
    FromQt([&] { FOwner->KeyDown(key, shift); });
    if (original != 0 && key == 0) {
      Event->accept();
      return;
    }
    Base::keyPressEvent(Event);
    // The base class may leave the event unaccepted, and it would then go on to the parent
    // widgets. A key that belongs to the control stops here.
    if (FOwner->IsControlKey(*Event, FOwner->IsEditing())) Event->accept();
  }

  // The handler runs before the base class changes the selection, so OnMouseDown still sees the
  // old one. The point is mapped from the viewport to the control, which in the report view adds
  // the height of the column header to Y.
  void mousePressEvent(QMouseEvent* Event) override {
    const QPoint p = this->viewport()->mapTo(FOwner, Event->position().toPoint());
    FromQt([&] { FOwner->MouseDown(ButtonOf(Event->button()), ShiftOf(Event->modifiers()), p.x(), p.y()); });
    Base::mousePressEvent(Event);
  }

  // The base class goes first, so OnClick sees the view after it has handled the release. A
  // release outside the viewport is not a click.
  void mouseReleaseEvent(QMouseEvent* Event) override {
    Base::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && this->viewport()->rect().contains(Event->position().toPoint()))
      FromQt([&] { FOwner->Click(); });
  }

  void mouseDoubleClickEvent(QMouseEvent* Event) override {
    Base::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton) FromQt([&] { FOwner->DblClick(); });
  }

  void dragEnterEvent(QDragEnterEvent* Event) override {
    Base::dragEnterEvent(Event);
    Dragged(*Event, Event->position().toPoint(), dsDragEnter);
  }
  void dragMoveEvent(QDragMoveEvent* Event) override {
    Base::dragMoveEvent(Event);
    Dragged(*Event, Event->position().toPoint(), dsDragMove);
  }
  void dragLeaveEvent(QDragLeaveEvent* Event) override {
    Base::dragLeaveEvent(Event);
    // A leave event carries no position, so the cursor's present place is used.
    const QPoint p = this->viewport()->mapFromGlobal(QCursor::pos());
    Dragged(*Event, p, dsDragLeave);
  }
  // The view answered the drag: the owner has the last word.
  void Dragged(QEvent& Event, const QPoint& ViewportPos, TDragState State) {
    // Enter and move events are QDropEvents and can name their source. A leave event is not one,
    // so DragOver gets a null source for it.
    auto* drop = dynamic_cast<QDropEvent*>(&Event);
    // Starts from the view's own answer, which therefore stands when no handler changes it.
    bool accept = Event.isAccepted();
    const QPoint p = this->viewport()->mapTo(FOwner, ViewportPos);
    FromQt([&] { FOwner->DragOver(drop ? drop->source() : nullptr, p.x(), p.y(), State, accept); });
    Event.setAccepted(accept);
  }

  void paintEvent(QPaintEvent* Event) override {
    // Drops the cached owner-data row, so each paint asks OnData anew and shows the current data.
    FOwner->PaintStarted();
    Base::paintEvent(Event);
    // Runs after the base class has painted the rows, so whatever CustomDraw paints lies over
    // them.
    if (FOwner->IsCustomDrawn()) {
      QPainter painter(this->viewport());
      FromQt([&] { FOwner->CustomDraw(painter, this->viewport()->rect()); });
    }
  }

private:
  TListView* FOwner;
  TListViewDelegate* FDelegate;
};

}  // namespace

// --- TListSubItems ----------------------------------------------------------------------------

void TListSubItems::SetStrings(int Index, const QString& S) {
  // A negative index is ignored, while one past the end pads the list with empty strings: with one
  // sub-item, setting index 3 leaves four, of which 1 and 2 are empty.
  if (Index < 0) return;
  while (FStrings.size() <= Index) FStrings.append(QString());
  FStrings[Index] = S;
  FOwner->Changed(ctText);
}

int TListSubItems::Add(const QString& S) {
  FStrings.append(S);
  FOwner->Changed(ctText);
  return FStrings.size() - 1;
}

void TListSubItems::Clear() {
  if (FStrings.isEmpty()) return;
  FStrings.clear();
  FOwner->Changed(ctText);
}

void TListSubItems::Assign(const QStringList& Strings) {
  FStrings = Strings;
  FOwner->Changed(ctText);
}

// --- TListItem --------------------------------------------------------------------------------

TListView* TListItem::ListView() const { return FOwner->Owner(); }

// The gate for all item notifications. While OnData fills the shared item its setters must stay
// silent, or reading a cell would itself signal a change of that cell. An item with a negative
// index has no row to refresh.
void TListItem::Changed(TItemChange Change) {
  if (FFilling || FIndex < 0) return;
  ListView()->ItemChanged(this, Change);
}

void TListItem::SetCaption(const QString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(ctText);
}

void TListItem::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(ctImage);
}

void TListItem::SetStateIndex(int Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  Changed(ctState);
}

void TListItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Changed(ctState);
}

void TListItem::SetIndent(int Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  Changed(ctState);
}

// The item keeps no selection flag of its own. The answer comes from the selection model by row
// number, so it also holds for the shared owner-data item.
bool TListItem::Selected() const {
  QItemSelectionModel* sel = ListView()->SelectionModel();
  return FIndex >= 0 && sel->isRowSelected(FIndex, {});
}

void TListItem::SetSelected(bool Value) {
  TListView* lv = ListView();
  if (FIndex < 0 || Selected() == Value) return;
  const QModelIndex idx = lv->SelectionModel()->model()->index(FIndex, 0);
  // Rows widens the single index to the whole row, which isRowSelected and selectedRows need in
  // order to count it.
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
  // Selecting in a single-selection list has to clear the other row explicitly, since select() on
  // the model knows nothing of the view's selection mode.
  if (!Value)
    flags |= QItemSelectionModel::Deselect;
  else
    flags |= lv->MultiSelect() ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
  lv->SelectionModel()->select(idx, flags);
}

bool TListItem::Focused() const {
  return FIndex >= 0 && ListView()->SelectionModel()->currentIndex().row() == FIndex;
}

void TListItem::SetFocused(bool Value) {
  QItemSelectionModel* sel = ListView()->SelectionModel();
  if (FIndex < 0 || Focused() == Value) return;
  // NoUpdate moves the focus and leaves the selection alone. Passing false clears the current
  // index, so no item has the focus.
  sel->setCurrentIndex(Value ? sel->model()->index(FIndex, 0) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TListItem::MakeVisible(bool PartialOK) {
  Q_UNUSED(PartialOK);
  if (FIndex < 0) return;
  ListView()->View()->scrollTo(ListView()->SelectionModel()->model()->index(FIndex, 0));
}

// The call goes through the inner view's edit(), where OnEditing can refuse. Whether an editor
// exists afterwards is the result.
bool TListItem::EditCaption() {
  if (FIndex < 0) return false;
  TListView* lv = ListView();
  lv->View()->edit(lv->SelectionModel()->model()->index(FIndex, 0));
  return lv->IsEditing();
}

// visualRect answers in viewport coordinates; the result is moved into those of the list view, the
// same that GetItemAt expects. An item that is not in the list gives an empty rectangle.
QRect TListItem::DisplayRect() const {
  if (FIndex < 0) return {};
  QAbstractItemView* view = ListView()->View();
  const QModelIndex idx = ListView()->SelectionModel()->model()->index(FIndex, 0);
  const QRect r = view->visualRect(idx);
  return r.translated(view->viewport()->mapTo(ListView(), QPoint(0, 0)));
}

void TListItem::Delete() {
  // This destroys the item, so nothing may touch it, or a pointer to it, afterwards.
  if (FIndex >= 0) FOwner->Delete(FIndex);
}

void TListItem::Update() { Changed(ctText); }

// --- TListItems -------------------------------------------------------------------------------

TListItems::TListItems(TListView* Owner) : FOwner(Owner) {}
TListItems::~TListItems() = default;

int TListItems::Count() const { return FOwner->OwnerData() ? FOwnerDataCount : int(FItems.size()); }

void TListItems::CheckOwnerData(const char* Operation) const {
  if (FOwner->OwnerData())
    throw EListError(Format(u"%s is not available in owner-data mode", {QString::fromLatin1(Operation)}));
}

// Works in owner-data mode only, and other calls are ignored. Going from 5 to 8 inserts rows 5 to
// 7, and going from 8 to 5 removes rows 5 to 7. The cached row is forgotten in both cases.
void TListItems::SetCount(int Value) {
  if (!FOwner->OwnerData() || Value < 0 || Value == FOwnerDataCount) return;
  TListViewModel* model = FOwner->FModel;
  FOwnerDataRow = -1;
  if (Value > FOwnerDataCount) {
    model->BeginInsert(FOwnerDataCount, Value - 1);
    FOwnerDataCount = Value;
    model->EndInsert();
  } else {
    model->BeginRemove(Value, FOwnerDataCount - 1);
    FOwnerDataCount = Value;
    model->EndRemove();
  }
  FOwner->ItemCountChanged();
}

// Returns the stored item or, in owner-data mode, the one shared item filled for this row. Two
// pointers obtained for different owner-data rows are therefore the same object, holding the row
// asked for last.
TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  if (!FOwner->OwnerData()) return FItems[size_t(Index)].get();
  TListItem* item = FOwnerDataItem.get();
  // Painting asks for several roles and columns of the same row, and this lets one OnData call
  // serve them all.
  if (FOwnerDataRow == Index) return item;
  // The fields are reset directly, with notifications off, so that nothing from the previous row
  // shows through where OnData sets no value.
  item->FFilling = true;
  item->FIndex = Index;
  item->FCaption.clear();
  item->FSubItems.FStrings.clear();
  item->FImageIndex = -1;
  item->FStateIndex = -1;
  item->FData = nullptr;
  item->FChecked = false;
  item->FIndent = 0;
  // No row counts as filled while OnData runs. If it raises, the next request starts over instead
  // of returning the cached item.
  FOwnerDataRow = -1;
  try {
    if (FOwner->OnData) FOwner->OnData(FOwner, item);
  } catch (...) {
    item->FFilling = false;  // a half-filled item is never handed out again
    throw;
  }
  item->FFilling = false;
  FOwnerDataRow = Index;
  return item;
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  CheckOwnerData("Insert");
  // Index may equal Count, which appends; Add relies on that.
  if (Index < 0 || Index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FOwner->FModel->BeginInsert(Index, Index);
  // The list holds pointers, so the returned item stays at its address when later insertions make
  // the vector grow.
  std::unique_ptr<TListItem> item(new TListItem(this));
  TListItem* result = item.get();
  FItems.insert(FItems.begin() + Index, std::move(item));
  // Inserting at 1 in a list of three turns old rows 1 and 2 into 2 and 3. This must be done
  // before EndInsert, because the views may read the rows as soon as that signal goes out.
  Renumber(Index);
  FOwner->FModel->EndInsert();
  FOwner->ItemCountChanged();
  return result;
}

void TListItems::Delete(int Index) {
  CheckOwnerData("Delete");
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  // Called while the item is still in place: the selection model can report the row as deselected
  // from here, and SelectionChanged then looks the item up by its row.
  FOwner->FModel->BeginRemove(Index, Index);
  // Holds the item until the method ends, so it outlives EndRemove and ItemCountChanged. Its index
  // of -1 marks it as no longer in the list.
  std::unique_ptr<TListItem> gone = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  gone->FIndex = -1;
  Renumber(Index);
  FOwner->FModel->EndRemove();
  FOwner->ItemCountChanged();
}

void TListItems::Clear() {
  if (Count() == 0) return;
  if (FOwner->OwnerData()) {
    SetCount(0);
    return;
  }
  // A reset instead of removing row by row: the views and the selection model drop all they know
  // of the old rows at once.
  FOwner->FModel->BeginReset();
  FItems.clear();
  FOwner->FModel->EndReset();
  FOwner->ItemCountChanged();
}

// Compare returns a negative number when its first item belongs before its second. Items that
// compare equal keep their present order.
void TListItems::CustomSort(const std::function<int(TListItem*, TListItem*)>& Compare) {
  CheckOwnerData("CustomSort");
  if (Count() < 2) return;
  FOwner->FModel->BeginMove();
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&](const std::unique_ptr<TListItem>& A, const std::unique_ptr<TListItem>& B) {
                     return Compare(A.get(), B.get()) < 0;
                   });
  // Each item still has its old row in FIndex here, so this must come before Renumber. Items A, B,
  // C sorted to C, A, B give {1, 2, 0}: old row 0 is now 1, row 1 is 2 and row 2 is 0.
  std::vector<int> newRowOf(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) newRowOf[size_t(FItems[i]->FIndex)] = int(i);
  Renumber(0);
  FOwner->FModel->EndMove(newRowOf);
}

void TListItems::BeginUpdate() { FOwner->BeginUpdate(); }
void TListItems::EndUpdate() { FOwner->EndUpdate(); }

// Restores the rule that FIndex equals the item's place in FItems. Rows before From are not
// touched, so From must be the first row that moved.
void TListItems::Renumber(int From) {
  for (size_t i = size_t(std::max(0, From)); i < FItems.size(); ++i) FItems[i]->FIndex = int(i);
}

// --- TListColumn(s) ---------------------------------------------------------------------------

void TListColumn::SetCaption(const QString& Value) {
  FCaption = Value;
  FOwner->ColumnsChanged();
}

// The header's live size is the answer as soon as it has a section for this column; until then it
// is the stored width.
int TListColumn::Width() const {
  QHeaderView* header = FOwner->ReportView()->header();
  return FIndex < header->count() ? header->sectionSize(FIndex) : FWidth;
}

// Negative widths become 0. Resizing the section also fires sectionResized, whose handler in the
// TListView constructor writes the new size back into FWidth.
void TListColumn::SetWidth(int Value) {
  FWidth = std::max(0, Value);
  QHeaderView* header = FOwner->ReportView()->header();
  if (FIndex < header->count()) header->resizeSection(FIndex, FWidth);
}

void TListColumn::SetAlignment(Qt::Alignment Value) {
  FAlignment = Value;
  FOwner->ColumnsChanged();
}

void TListColumn::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  FOwner->ColumnsChanged();
}

TListColumn* TListColumns::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FColumns[size_t(Index)].get();
}

TListColumn* TListColumns::Add() {
  // Count() is read before the column is appended, so it is the new column's own index: 0 for the
  // first one.
  FColumns.emplace_back(new TListColumn(FOwner, Count()));
  FOwner->ColumnsChanged();
  return FColumns.back().get();
}

void TListColumns::Clear() {
  FColumns.clear();
  FOwner->ColumnsChanged();
}

// --- TListView --------------------------------------------------------------------------------

TListView::TListView(QWidget* Parent)
    : QFrame(Parent), FItems(new TListItems(this)), FColumns(new TListColumns(this)) {
  // Created in every mode but used only with owner data, where Item() gives it the row it stands
  // for.
  FItems->FOwnerDataItem.reset(new TListItem(FItems.get()));
  FModel = new TListViewModel(this);
  // One delegate per view: a delegate's editor signals go to every view it serves.
  FReportDelegate = new TListViewDelegate(this);
  FFlowDelegate = new TListViewDelegate(this);
  setFrameShape(QFrame::StyledPanel);
  FStack = new QStackedLayout(this);
  FStack->setContentsMargins(0, 0, 0, 0);

  auto* report = new TInnerView<QTreeView>(this, FReportDelegate);
  FReportView = report;
  report->setModel(FModel);
  report->setItemDelegate(FReportDelegate);
  // This line and the settings below turn the tree into a flat table, with no branch marks, no
  // indentation and nothing to expand.
  report->setRootIsDecorated(false);
  // The view measures one row and uses that height for all, which spares a long owner-data list
  // from being measured row by row.
  report->setUniformRowHeights(true);
  report->setItemsExpandable(false);
  report->setExpandsOnDoubleClick(false);
  report->setIndentation(0);
  report->header()->setStretchLastSection(false);
  report->header()->setSectionsMovable(false);
  report->header()->setSectionsClickable(true);
  report->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Taken after setModel, since that call gives the view a new selection model. This one is
  // shared, so selection and focus survive a change of view style.
  FSelection = report->selectionModel();

  auto* flow = new TInnerView<QListView>(this, FFlowDelegate);
  FListFlowView = flow;
  flow->setModel(FModel);
  flow->setItemDelegate(FFlowDelegate);
  // setSelectionModel does not delete the model it replaces, so the unused one is deleted here.
  QItemSelectionModel* own = flow->selectionModel();
  flow->setSelectionModel(FSelection);
  delete own;
  flow->setViewMode(QListView::ListMode);
  flow->setFlow(QListView::TopToBottom);
  // Items run from top to bottom and go on in a further column when the height is used up; Adjust
  // lays them out again when the view is resized.
  flow->setWrapping(true);
  flow->setResizeMode(QListView::Adjust);
  flow->setUniformItemSizes(true);

  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FReportView), static_cast<QAbstractItemView*>(FListFlowView)}) {
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setMouseTracking(true);
    FStack->addWidget(view);
    // The hidden view shares the model and the focused item and may scroll too, so only the
    // visible view's bars are reported. Per-pixel scrolling makes Value a number of pixels.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, view](int Value) {
      if (FDestroying || view != View()) return;
      FromQt([&] {
        TWMScroll msg{0, Value};
        DoHScroll(msg);
      });
    });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, view](int Value) {
      if (FDestroying || view != View()) return;
      FromQt([&] {
        TWMScroll msg{0, Value};
        DoVScroll(msg);
      });
    });
  }
  connect(FReportView->header(), &QHeaderView::sectionResized, this, [this](int Section, int, int NewSize) {
    if (Section < FColumns->Count()) FColumns->FColumns[size_t(Section)]->FWidth = NewSize;
    if (!FDestroying) FromQt([&] { ColumnResized(Section); });
  });
  connect(FReportView->header(), &QHeaderView::sectionClicked, this, [this](int Section) {
    if (!FDestroying) FromQt([&] { ColumnClick(Section); });
  });
  connect(FSelection, &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& Selected, const QItemSelection& Deselected) {
            FromQt([&] { SelectionChanged(Selected, Deselected); });
          });
  // The signal is application-wide because the focus may sit in either view or in the label
  // editor, and moving between them must not count as leaving the control.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* Old, QWidget* Now) { FromQt([&] { FocusChanged(Old, Now); }); });
  // These setters work on both views, the stack and the delegates, so they come after all of those
  // exist.
  SetViewStyle(vsIcon);
  SetMultiSelect(false);
  UpdateEditTriggers();
  UpdatePalette();
}

TListView::~TListView() {
  // Set first: deleting the views can still emit scroll, focus and selection signals, and the
  // handlers test this flag before they call out.
  FDestroying = true;
  disconnect(qApp, nullptr, this, nullptr);
  // The views go while the items they show still exist.
  delete FReportView;
  delete FListFlowView;
}

void TListView::SetViewStyle(TViewStyle Value) {
  FViewStyle = Value;
  QAbstractItemView* view = View();
  // Read before the switch, since hiding the focused view takes the focus away from it.
  const bool hadFocus = Contains(QApplication::focusWidget());
  FStack->setCurrentWidget(view);
  // Focus given to the control itself then goes to the view that is visible.
  setFocusProxy(view);
  if (hadFocus) view->setFocus();
}

// Switching in either direction discards all items and the count. The flag changes inside the
// reset because Count(), and with it the model's rowCount, depends on it.
void TListView::SetOwnerData(bool Value) {
  if (FOwnerData == Value) return;
  FModel->BeginReset();
  FItems->FItems.clear();
  FItems->FOwnerDataCount = 0;
  FItems->FOwnerDataRow = -1;
  FOwnerData = Value;
  FModel->EndReset();
}

void TListView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateEditTriggers();
}

void TListView::UpdateEditTriggers() {
  // A read-only list offers no click or key that opens the editor. Otherwise a click on an item
  // already selected or the platform's edit key does.
  const QAbstractItemView::EditTriggers triggers =
      FReadOnly ? QAbstractItemView::NoEditTriggers
                : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  FReportView->setEditTriggers(triggers);
  FListFlowView->setEditTriggers(triggers);
}

void TListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  FReportView->setAllColumnsShowFocus(Value);
  // The delegate reads RowSelect as it paints, so the cells need a repaint to show the change.
  FReportView->viewport()->update();
}

void TListView::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  const auto mode = Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  FReportView->setSelectionMode(mode);
  FListFlowView->setSelectionMode(mode);
}

void TListView::SetCheckboxes(bool Value) {
  if (FCheckboxes == Value) return;
  FCheckboxes = Value;
  FModel->AllChanged();
}

void TListView::SetShowColumnHeaders(bool Value) {
  FShowColumnHeaders = Value;
  FReportView->setHeaderHidden(!Value);
}

void TListView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  UpdatePalette();
}

void TListView::SetSmallImages(TCustomImageList* Value) {
  FSmallImages = Value;
  const QSize size = Value ? QSize(Value->Width(), Value->Height()) : QSize();
  FReportView->setIconSize(size);
  FListFlowView->setIconSize(size);
  FModel->AllChanged();
}

void TListView::SetColor(TColor Value) {
  FColor = Value;
  UpdatePalette();
}

void TListView::UpdatePalette() {
  // Only the background is the control's own; every other role follows the parent.
  const QColor color = ColorToQColor(FColor);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(FReportView), static_cast<QAbstractItemView*>(FListFlowView)}) {
    QPalette pal = view->palette();
    if (color.isValid()) pal.setColor(QPalette::Base, color);
    view->setPalette(pal);
    view->viewport()->update();
  }
}

// With HideSelection on, the highlight shows only while the focus is in the control, its label
// editor included.
bool TListView::SelectionShown() const { return !FHideSelection || Contains(QApplication::focusWidget()); }

QAbstractItemView* TListView::View() const {
  return FViewStyle == vsReport ? static_cast<QAbstractItemView*>(FReportView) : static_cast<QAbstractItemView*>(FListFlowView);
}

QHeaderView* TListView::Header() const { return FReportView->header(); }

TListItem* TListView::TopItem() const {
  if (FItems->Count() == 0) return nullptr;
  // The point lies just inside the viewport's corner. If no item is there, the first row is taken.
  const QModelIndex idx = View()->indexAt(QPoint(1, 1));
  return ItemOfRow(idx.isValid() ? idx.row() : 0);
}

// Counts whole rows only: a viewport of 205 pixels with rows of 20 gives 10. An empty list has no
// row to measure, so the font height plus 2 is used.
int TListView::VisibleRowCount() const {
  QAbstractItemView* view = View();
  int rowHeight = FItems->Count() > 0 ? view->sizeHintForRow(0) : 0;
  if (rowHeight <= 0) rowHeight = fontMetrics().height() + 2;
  return view->viewport()->height() / rowHeight;
}

// The amounts are in pixels, as both views scroll per pixel, and the scroll bars limit the result
// to their range. The change comes back through valueChanged as a scroll message.
void TListView::Scroll(int DX, int DY) {
  QAbstractItemView* view = View();
  if (DX) view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + DX);
  if (DY) view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + DY);
}

int TListView::ItemIndex() const {
  TListItem* item = Selected();
  return item ? item->Index() : -1;
}

void TListView::SetItemIndex(int Value) {
  if (Value < -1 || Value >= FItems->Count()) throw EListError(Format(u"List index out of bounds (%d)", {Value}));
  if (Value == -1) {
    ClearSelection();
    return;
  }
  const QModelIndex idx = FModel->index(Value, 0);
  // Moves focus and selection together and leaves exactly this row selected, even in a
  // multi-select list.
  FSelection->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TListItem* TListView::Selected() const {
  const QModelIndexList rows = FSelection->selectedRows();
  if (rows.isEmpty()) return nullptr;
  // selectedRows follows no promised row order, so the smallest is searched for: rows 7, 2 and 5
  // give item 2.
  int first = rows.first().row();
  for (const QModelIndex& i : rows) first = std::min(first, i.row());
  return ItemOfRow(first);
}

int TListView::SelCount() const { return int(FSelection->selectedRows().size()); }

TListItem* TListView::ItemFocused() const {
  const QModelIndex idx = FSelection->currentIndex();
  return idx.isValid() ? ItemOfRow(idx.row()) : nullptr;
}

void TListView::SetItemFocused(TListItem* Item) {
  if (Item)
    Item->SetFocused(true);
  else
    FSelection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

TListItem* TListView::GetItemAt(int X, int Y) const {
  QAbstractItemView* view = View();
  const QModelIndex idx = view->indexAt(view->viewport()->mapFrom(this, QPoint(X, Y)));
  return idx.isValid() ? ItemOfRow(idx.row()) : nullptr;
}

void TListView::SetDropTarget(TListItem* Item) {
  const int Row = Item ? Item->Index() : -1;
  // A drag reports many moves over the same item; this avoids a repaint for each of them. The
  // target is kept as a row number, which the delegate compares while painting.
  if (Row == FDropTarget) return;
  FDropTarget = Row;
  if (QAbstractItemView* view = View()) view->viewport()->update();
}

void TListView::ClearSelection() { FSelection->clearSelection(); }

void TListView::SelectAll() {
  if (FItems->Count() == 0) return;
  if (!FMultiSelect) return;
  // The selection is made as one range, so an owner-data list of several rows sends a single
  // notification instead of filling every item.
  FSelection->select(QItemSelection(FModel->index(0, 0), FModel->index(FItems->Count() - 1, 0)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TListView::BeginUpdate() {
  // Calls nest, and only the outermost pair stops and restarts painting. The model still signals
  // each change in between.
  if (FUpdateCount++ == 0) setUpdatesEnabled(false);
}

void TListView::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the counter can't go below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) {
    setUpdatesEnabled(true);
    View()->viewport()->update();
    if (!FDestroying) UpdatesResumed();
  }
}

void TListView::UpdateItems() {
  // Without this the cached row would keep its old data until the next paint or until another row
  // is asked for.
  FItems->FOwnerDataRow = -1;
  FModel->AllChanged();
}

TListViewDelegate* TListView::CurrentDelegate() const {
  return FViewStyle == vsReport ? FReportDelegate : FFlowDelegate;
}

// Looks at the delegate of the visible view only; its editor pointer is null when no edit is open.
bool TListView::IsEditing() const { return CurrentDelegate()->Editor() != nullptr; }

QLineEdit* TListView::EditorWidget() const { return CurrentDelegate()->Editor(); }

bool TListView::EditRequested(TListItem* Item, bool ByCode) {
  if (FDestroying) return false;
  // The request is announced before CanEdit, so it is seen even when OnEditing then refuses.
  if (ByCode) EditLabelRequested();
  return CanEdit(Item);
}

bool TListView::CanEdit(TListItem* Item) {
  bool allow = true;
  if (OnEditing) OnEditing(this, Item, allow);
  return allow;
}

void TListView::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TListView::DoExit() {
  if (OnExit) OnExit(this);
}

void TListView::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TListView::Click() {
  if (OnClick) OnClick(this);
}

void TListView::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TListView::ColumnClick(int Column) {
  if (OnColumnClick) OnColumnClick(this, Column);
}

bool TListView::IsControlKey(const QKeyEvent& Key, bool Editing) const {
  Q_UNUSED(Key);
  Q_UNUSED(Editing);
  return false;
}

void TListView::DoBeginLabelEdit(TListItem* Item, QLineEdit* Editor) {
  Q_UNUSED(Item);
  Q_UNUSED(Editor);
}

void TListView::DoEndLabelEdit(TListItem* Item, bool Cancelled, QString& Text) {
  // A cancelled edit changes nothing and does not reach OnEdited.
  if (Cancelled || FDestroying) return;
  if (OnEdited) OnEdited(this, Item, Text);
  // Stores the text as OnEdited left it. In owner-data mode this reaches only the shared item,
  // which OnData fills again at the next paint, so the handler must keep the new text itself.
  Item->SetCaption(Text);
}

void TListView::CustomDraw(QPainter& Painter, const QRect& Rect) {
  Q_UNUSED(Painter);
  Q_UNUSED(Rect);
}

bool TListView::ShowToolTip(QHelpEvent& Event) {
  if (FDestroying) return false;
  QAbstractItemView* view = View();
  const QModelIndex idx = view->indexAt(Event.pos());
  // With ShowHint off, the tip belongs to the item under the mouse and starts as its caption. With
  // it on, the control's own hint is shown instead. True means the request was dealt with, even if
  // that only hid an old tip.
  if (!FShowHint) {
    if (!OnInfoTip || !idx.isValid()) return false;
    QString text = ItemOfRow(idx.row())->Caption();
    if (GetInfoTip(ItemOfRow(idx.row()), text, Event.globalPos()) && !text.isEmpty())
      QToolTip::showText(Event.globalPos(), text, view->viewport(), view->visualRect(idx));
    else
      QToolTip::hideText();
    return true;
  }
  if (FHint.isEmpty()) return false;
  THintInfo info;
  info.HintControl = this;
  info.CursorPos = mapFromGlobal(Event.globalPos());
  // The tip stays while the mouse is in this rectangle. It begins as the whole control, and
  // DoShowHint can change it, since the value is read after that call.
  info.CursorRect = rect();
  info.HintStr = FHint;
  QString hint = FHint;
  if (DoShowHint(hint, info) && !hint.isEmpty())
    QToolTip::showText(Event.globalPos(), hint, this, info.CursorRect);
  else
    QToolTip::hideText();
  return true;
}

void TListView::DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (!FDestroying && OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

bool TListView::GetInfoTip(TListItem* Item, QString& Text, const QPoint& GlobalMousePos) {
  Q_UNUSED(GlobalMousePos);
  if (OnInfoTip) OnInfoTip(this, Item, Text);
  return true;
}

bool TListView::DoShowHint(QString& HintStr, THintInfo& HintInfo) {
  Q_UNUSED(HintStr);
  Q_UNUSED(HintInfo);
  return true;
}

TListItem* TListView::ItemOfRow(int Row) const { return FItems->Item(Row); }

bool TListView::CustomDrawItem(TListItem* Item, TCustomDrawState State, TListItemCanvas& Canvas) {
  // Without a handler the item is drawn normally; a handler sets this to false when it has painted
  // the cell itself.
  bool defaultDraw = true;
  if (OnCustomDrawItem && !FDestroying) OnCustomDrawItem(this, Item, State, Canvas, defaultDraw);
  return defaultDraw;
}

void TListView::PaintStarted() { FItems->FOwnerDataRow = -1; }

void TListView::resizeEvent(QResizeEvent* Event) {
  QFrame::resizeEvent(Event);
  if (!FDestroying) FromQt([this] { Resize(); });
}

void TListView::ColumnsChanged() {
  if (FModel->columnCount() != std::max(1, FColumns->Count())) {
    FModel->BeginReset();
    FModel->EndReset();
  } else {
    FModel->HeaderChanged();
  }
  // Gives the sections the stored widths after the model has signalled. Both counts bound the
  // loop, as header and column list may differ in length.
  QHeaderView* header = FReportView->header();
  for (int i = 0; i < FColumns->Count() && i < header->count(); ++i)
    header->resizeSection(i, FColumns->FColumns[size_t(i)]->FWidth);
}

void TListView::ItemChanged(TListItem* Item, TItemChange Change) {
  // The views are told before OnChange runs, so a handler that reads the control finds the row
  // already marked for refresh.
  FModel->RowChanged(Item->Index());
  if (OnChange && !FDestroying) OnChange(this, Item, Change);
}

void TListView::SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected) {
  // Leaving early when nobody listens also spares an owner-data list from filling items.
  if (FDestroying || (!OnSelectItem && !OnChange)) return;
  auto fire = [this](const QItemSelection& Selection, bool IsSelected) {
    int rows = 0;
    // Ranges are added up, so rows 2 to 4 and row 7 make 3 + 1 = 4. With owner data that sends one
    // notification without an item.
    for (const QItemSelectionRange& r : Selection) rows += r.height();
    if (FOwnerData && rows > 1) {
      // A range of owner-data rows: one notification without an item.
      if (OnSelectItem) OnSelectItem(this, nullptr, IsSelected);
      if (OnChange) OnChange(this, nullptr, ctState);
      return;
    }
    for (const QItemSelectionRange& r : Selection)
      for (int row = r.top(); row <= r.bottom(); ++row) {
        // A handler may remove rows while this loop runs, and ItemOfRow would throw for a row past
        // the end.
        if (row >= FItems->Count()) continue;
        if (OnSelectItem) OnSelectItem(this, ItemOfRow(row), IsSelected);
        // The item is looked up again because OnSelectItem may have asked for another owner-data
        // row, which the shared item would then hold.
        if (OnChange) OnChange(this, ItemOfRow(row), ctState);
      }
  };
  // Deselection comes first: moving from row 3 to row 5 reports 3 as false and then 5 as true, so
  // a handler that notes the last call ends on the new item.
  fire(Deselected, false);
  fire(Selected, true);
}

bool TListView::Contains(const QWidget* Widget) const {
  return Widget && (Widget == this || isAncestorOf(Widget));
}

void TListView::FocusChanged(QWidget* Old, QWidget* Now) {
  if (FDestroying) return;
  const bool wasIn = Contains(Old);
  const bool isIn = Contains(Now);
  // Only crossing the control's border counts. From a view to its label editor both values are
  // true, and nothing is reported.
  if (!wasIn && isIn) {
    DoEnter();
  } else if (wasIn && !isIn) {
    DoExit();
    DoKillFocus();
  }
}

}  // namespace kyx
