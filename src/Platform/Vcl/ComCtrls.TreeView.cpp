/*
 * Presents Qt's tree widget with the VCL tree view's nodes, hooks and event handlers. For
 * selection and expansion Qt changes its state first; a hook is asked afterwards, and a refusal is
 * undone under FReverting so that the signals of the undoing are ignored. Painting runs from the
 * delegate through a pre-paint hook, the widget's style and an optional post-paint hook. A label
 * edit is shared by view and delegate: edit() asks for permission, createEditor records the edit,
 * setModelData commits it, and closeEditor reports a cancel when nothing was committed.
 * FDestroying keeps signals raised during tear-down away from the handlers.
 */
#include "Platform/Vcl/ComCtrls.TreeView.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Forms.h"

#include <algorithm>

#include <QApplication>
#include <QPixmap>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace kyx {

namespace {

TShiftState ModifierShift(Qt::KeyboardModifiers Modifiers) {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (Modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (Modifiers & Qt::AltModifier) s.Include(ssAlt);
  return s;
}

// Buttons without a counterpart here, such as the extra side buttons, count as the left one.
TMouseButton MouseButtonOf(Qt::MouseButton Button) {
  if (Button == Qt::RightButton) return mbRight;
  if (Button == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

// An unchecked cast, so each item of the tree must be a TTreeNode; the nodes made by TTreeNodes
// are. A null item stays null.
TTreeNode* NodeOf(QTreeWidgetItem* Item) { return static_cast<TTreeNode*>(Item); }

// The application's style, except that a selected node's indentation is highlighted only
// with RowSelect.
class TTreeViewStyle : public QProxyStyle {
public:
  // QWidget::setStyle does not take ownership of a style, so the tree is made its parent and frees
  // it.
  explicit TTreeViewStyle(TTreeView* Tree) : FTree(Tree) { setParent(Tree); }
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    // The style is also asked on behalf of other widgets; only the tree itself gets the special
    // answer.
    if (Hint == SH_ItemView_ShowDecorationSelected && Widget == FTree) return FTree->RowSelect() ? 1 : 0;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }

private:
  TTreeView* FTree;
};

}  // namespace

// --- the delegate: label editor and the paint hooks ---------------------------------------------

class TTreeViewDelegate : public QStyledItemDelegate {
public:
  explicit TTreeViewDelegate(TTreeView* Owner) : QStyledItemDelegate(Owner), FOwner(Owner) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    CallGuarded([&] { PaintItem(Painter, Option, Index); });
  }

  // Records the edit so that setModelData and closeEditor can tell later how it ended. Only a line
  // editor is tracked; with another kind of editor Editor() stays unset and IsEditing() answers
  // false.
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return editor;
    FCommitted = false;
    FEditIndex = Index;
    FEditor = line;
    CallGuarded([&] { FOwner->DoBeginLabelEdit(NodeOf(FOwner->itemFromIndex(Index)), line); });
    return editor;
  }

  // Hands the text to DoEndLabelEdit instead of writing it to the model, so the handler can change
  // it before the node takes it. FCommitted lets each edit be committed once.
  void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override {
    Q_UNUSED(Model);
    auto* line = qobject_cast<QLineEdit*>(Editor);
    TTreeNode* node = NodeOf(FOwner->itemFromIndex(Index));
    if (!line || FCommitted || !node) return;
    // Set before the handler runs: a handler that takes the focus from the editor can cause a
    // second commit, which must find the edit already committed.
    FCommitted = true;
    CallGuarded([&] {
      QString text = line->text();
      FOwner->DoEndLabelEdit(node, false, text);
    });
  }

  // After the editor closed: whether the edit was committed, and its node; forgets the edit.
  bool TakeCommitted(TTreeNode*& Node) {
    // FEditIndex is persistent and turns invalid when its row is removed, so Node comes back null
    // if the node was deleted during the edit.
    const bool committed = FCommitted;
    Node = FEditIndex.isValid() ? NodeOf(FOwner->itemFromIndex(FEditIndex)) : nullptr;
    FCommitted = false;
    FEditIndex = QPersistentModelIndex();
    FEditor = nullptr;
    return committed;
  }
  QLineEdit* Editor() const { return FEditor; }

  // The style's size of the item, as the styled delegate gives it, kept per distinct content:
  // a view whose column fits its contents asks for the size of every row it lays out, on every
  // change of the tree (a node added or expanded), and the style lays each text out for it.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // A size set on the item itself wins and bypasses the cache.
    const QVariant given = Index.data(Qt::SizeHintRole);
    if (given.isValid()) return qvariant_cast<QSize>(given);
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    TSizeKey key{opt.text,
                 opt.font,
                 style,
                 opt.decorationSize,
                 static_cast<int>(opt.features),
                 static_cast<int>(opt.decorationPosition),
                 static_cast<int>(opt.direction),
                 // A wrapped text's size depends on the width it is wrapped to.
                 opt.features.testFlag(QStyleOptionViewItem::WrapText) ? opt.rect.width() : -1};
    if (const auto found = FSizes.constFind(key); found != FSizes.cend()) return *found;
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    // The whole cache is dropped at the limit, with no record of which sizes were used last; the
    // rows still in use are measured again when next asked for.
    if (FSizes.size() >= MaxKeptSizes) FSizes.clear();
    FSizes.insert(std::move(key), size);
    return size;
  }

private:
  // What the style's item size depends on.
  struct TSizeKey {
    QString Text;
    QFont Font;
    const QStyle* Style;
    QSize DecorationSize;
    int Features;
    int DecorationPosition;
    int Direction;
    int WrapWidth;
    bool operator==(const TSizeKey& Other) const {
      return Text == Other.Text && Style == Other.Style && DecorationSize == Other.DecorationSize &&
             Features == Other.Features && DecorationPosition == Other.DecorationPosition &&
             Direction == Other.Direction && WrapWidth == Other.WrapWidth && Font == Other.Font;
    }
    // Leaves out the style, the decoration position and the direction, which operator== does
    // compare. Equal keys still hash alike; keys that differ only in those fields merely share a
    // bucket.
    friend size_t qHash(const TSizeKey& Key, size_t Seed = 0) {
      return qHashMulti(Seed, Key.Text, Key.Font, Key.Features, Key.DecorationSize.width(), Key.DecorationSize.height(),
                        Key.WrapWidth);
    }
  };
  // Enough for the texts of the largest trees; past it the sizes are measured afresh.
  static constexpr qsizetype MaxKeptSizes = 100000;

  // Draws one row in up to three layers. PrePaintItem may draw the row itself or change its font
  // and colours; without a post-paint hook the style then draws the row in one go. With one, the
  // order is background and image, text, and the hook's own drawing on top.
  void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    TTreeNode* node = NodeOf(FOwner->itemFromIndex(Index));
    if (!node || FOwner->Destroying()) return;
    // With HideSelection and the focus elsewhere, the row is drawn as unselected although the node
    // remains selected.
    if (!FOwner->SelectionShown()) opt.state &= ~QStyle::State_Selected;
    // Comes after the line above, so a drop target is highlighted even while the selection is
    // hidden.
    if (node == FOwner->DropTarget()) opt.state |= QStyle::State_Selected;
    const bool selected = opt.state & QStyle::State_Selected;
    TCustomDrawState state;
    if (selected) state.Include(cdsSelected);
    if (opt.state & QStyle::State_HasFocus) state.Include(cdsFocused);
    if (opt.state & QStyle::State_MouseOver) state.Include(cdsHot);
    TListItemCanvas canvas;
    canvas.Font = opt.font;
    canvas.Painter = Painter;
    canvas.Rect = Option.rect;
    // False means that the hook has drawn the row: neither the style nor the post-paint hook runs
    // for it.
    if (!FOwner->PrePaintItem(node, state, canvas)) return;
    ApplyCanvas(opt, canvas);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!FOwner->HasPostPaint()) {
      style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, widget);
      return;
    }
    // The item without its text, then what the handler draws (kept aside), the text unless
    // the handler drew it, and the handler's drawing over all.
    QStyleOptionViewItem back = opt;
    back.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &back, Painter, widget);
    // The hook must run before the text is drawn, as it decides whether and in which colours that
    // happens, yet its own drawing belongs over the text. It therefore paints into a picture that
    // is replayed at the end.
    QPicture overlay;
    QPainter overlayPainter(&overlay);
    overlayPainter.setFont(opt.font);
    TListItemCanvas post;
    post.Font = opt.font;
    post.FontColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    post.BrushColor = selected ? opt.palette.color(QPalette::Highlight) : opt.backgroundBrush.color();
    post.Painter = &overlayPainter;
    post.Rect = Option.rect;
    // Kept to see whether the hook changed the font or a colour; only then is its canvas applied
    // to the text.
    const TListItemCanvas initial = post;
    const bool defaultDraw = FOwner->PostPaintItemDraw(node, state, post);
    // The recording has to be finished before drawPicture can replay it.
    overlayPainter.end();
    if (defaultDraw) {
      QStyleOptionViewItem text = opt;
      if (post.Font != initial.Font || post.FontColor != initial.FontColor || post.BrushColor != initial.BrushColor)
        ApplyCanvas(text, post);
      // Only the text: the background and the image are there already.
      const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &text, widget);
      Painter->save();
      Painter->setFont(text.font);
      Painter->setPen(text.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      // Indents the text by the margin that Qt's common style uses inside an item: with a focus
      // frame margin of 2 the text starts 3 pixels into its rectangle. Without it the text would
      // shift sideways once a post-paint hook is in use.
      Painter->drawText(textRect.adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1, 0, 0, 0),
                        int(text.displayAlignment), text.text);
      Painter->restore();
    }
    Painter->drawPicture(0, 0, overlay);
  }

  // Carries the canvas into the style option. Each colour goes into both the normal and the
  // highlighted role, so it holds whether or not the row is selected; an invalid colour leaves the
  // option's own in place. The font metrics must change together with the font, as the style lays
  // the text out by them.
  static void ApplyCanvas(QStyleOptionViewItem& Opt, const TListItemCanvas& Canvas) {
    Opt.font = Canvas.Font;
    Opt.fontMetrics = QFontMetrics(Canvas.Font);
    if (Canvas.FontColor.isValid()) {
      Opt.palette.setColor(QPalette::Text, Canvas.FontColor);
      Opt.palette.setColor(QPalette::HighlightedText, Canvas.FontColor);
    }
    if (Canvas.BrushColor.isValid()) {
      Opt.backgroundBrush = Canvas.BrushColor;
      Opt.palette.setColor(QPalette::Highlight, Canvas.BrushColor);
    }
  }

  TTreeView* FOwner;
  // The edit state and the size cache are mutable because Qt declares the delegate's virtual
  // methods that change them const.
  mutable bool FCommitted = false;
  mutable QPersistentModelIndex FEditIndex;
  // Becomes null by itself when Qt deletes the editor, so IsEditing() cannot report an editor that
  // is gone.
  mutable QPointer<QLineEdit> FEditor;
  mutable QHash<TSizeKey, QSize> FSizes;
};

// --- TTreeNode ----------------------------------------------------------------------------------

TTreeView* TTreeNode::TreeView() const { return static_cast<TTreeView*>(treeWidget()); }

// Computes image and bold font on request instead of storing them in the item, so a change of the
// tree's image lists or font shows without touching the nodes. Other roles and columns come from
// the item's stored data.
QVariant TTreeNode::data(int Column, int Role) const {
  if (Column == 0 && Role == Qt::DecorationRole) {
    TTreeView* tree = TreeView();
    TCustomImageList* images = tree ? tree->Images() : nullptr;
    // A selected node uses its own image if it has one: with FImageIndex 1 and FSelectedIndex 3 it
    // shows 3 while selected and 1 otherwise; with FSelectedIndex -1 it shows 1 in both cases.
    const int index = isSelected() && FSelectedIndex >= 0 ? FSelectedIndex : FImageIndex;
    TCustomImageList* states = tree ? tree->StateImages() : nullptr;
    if (states && images) {
      // The state image and the image side by side, each in its own cell.
      QPixmap both(states->Width() + images->Width(), std::max(states->Height(), images->Height()));
      both.fill(Qt::transparent);
      QPainter painter(&both);
      // State index 0 means no state image, so the first picture of the state list is not drawn.
      // The cell stays empty but keeps its width, which keeps the node's image and text in line
      // with those of its neighbours.
      if (FStateIndex > 0 && FStateIndex < states->Count()) states->Draw(painter, 0, 0, FStateIndex);
      if (index >= 0 && index < images->Count()) images->Draw(painter, states->Width(), 0, index);
      painter.end();
      return QIcon(both);
    }
    if (images && index >= 0 && index < images->Count()) return images->Icon(index);
    return {};
  }
  if (Column == 0 && Role == Qt::FontRole && FBold) {
    QFont font = treeWidget() ? treeWidget()->font() : QApplication::font();
    font.setBold(true);
    return font;
  }
  return QTreeWidgetItem::data(Column, Role);
}

// data() reads the field directly, so the view learns of the change only through emitDataChanged.
// The early return spares a repaint when nothing changes; the image, selected image and bold
// setters work the same way.
void TTreeNode::SetStateIndex(int Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  emitDataChanged();
}

void TTreeNode::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  emitDataChanged();
}

void TTreeNode::SetSelectedIndex(int Value) {
  if (FSelectedIndex == Value) return;
  FSelectedIndex = Value;
  emitDataChanged();
}

void TTreeNode::SetBold(bool Value) {
  if (FBold == Value) return;
  FBold = Value;
  emitDataChanged();
}

// Also true for a childless node that was told to show an expand button, which allows its children
// to be added only when it is opened.
bool TTreeNode::HasChildren() const {
  return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

// False removes the button only while the node is childless; a node with children keeps it, and
// HasChildren() still answers true.
void TTreeNode::SetHasChildren(bool Value) {
  setChildIndicatorPolicy(Value ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// The node is opened first and childCount() is read again on each pass, so children added while it
// opens are expanded too.
void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (int i = 0; i < childCount(); ++i) Item(i)->Expand(true);
}

// Works from the bottom up, so the descendants are closed as well and stay closed when the node is
// opened again.
void TTreeNode::Collapse(bool Recurse) {
  if (Recurse)
    for (int i = 0; i < childCount(); ++i) Item(i)->Collapse(true);
  setExpanded(false);
}

// An index out of range gives nullptr, unlike TTreeNodes::Item, which throws.
TTreeNode* TTreeNode::Item(int Index) const {
  return Index >= 0 && Index < childCount() ? NodeOf(child(Index)) : nullptr;
}

TTreeNode* TTreeNode::Parent() const { return NodeOf(parent()); }

// The position among the siblings, or among the top-level nodes for a node without a parent; -1
// when it has neither parent nor tree.
int TTreeNode::Index() const {
  if (parent()) return parent()->indexOfChild(const_cast<TTreeNode*>(this));
  return treeWidget() ? treeWidget()->indexOfTopLevelItem(const_cast<TTreeNode*>(this)) : -1;
}

// A top-level node has level 0, its children 1.
int TTreeNode::Level() const {
  int level = 0;
  for (QTreeWidgetItem* p = parent(); p; p = p->parent()) ++level;
  return level;
}

// Counts in depth-first order, collapsed branches included, from the first node up to this one.
// With A holding B and C, followed by D, the indexes are A 0, B 1, C 2 and D 3. The cost grows
// with the position; a node outside a tree gives -1.
int TTreeNode::AbsoluteIndex() const {
  int result = -1;
  if (QTreeWidget* tree = treeWidget())
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      ++result;
      if (*it == this) return result;
    }
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const int index = Index();
  if (index < 0) return nullptr;
  if (parent()) return Parent()->Item(index + 1);
  // Not null here: without a parent, Index() is 0 or more only for a node that is in a tree.
  QTreeWidget* tree = treeWidget();
  return index + 1 < tree->topLevelItemCount() ? NodeOf(tree->topLevelItem(index + 1)) : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int index = Index();
  // Covers both the first sibling (0) and a node that is in no list (-1).
  if (index <= 0) return nullptr;
  if (parent()) return Parent()->Item(index - 1);
  return NodeOf(treeWidget()->topLevelItem(index - 1));
}

TTreeNode* TTreeNode::GetNextVisible() const {
  QTreeWidget* tree = treeWidget();
  return tree && IsVisible() ? NodeOf(tree->itemBelow(this)) : nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  QTreeWidget* tree = treeWidget();
  return tree && IsVisible() ? NodeOf(tree->itemAbove(this)) : nullptr;
}

// Visible means that all ancestors are expanded; the node may still be scrolled out of sight.
bool TTreeNode::IsVisible() const {
  for (QTreeWidgetItem* p = parent(); p; p = p->parent())
    if (!p->isExpanded()) return false;
  return true;
}

// Selecting goes through the view, which makes the node current and drops the rest of the
// selection. Deselecting touches this node only and leaves it current.
void TTreeNode::SetSelected(bool Value) {
  TTreeView* tree = TreeView();
  if (!tree) return;
  if (Value)
    tree->SetSelected(this);
  else
    setSelected(false);
}

bool TTreeNode::Focused() const { return treeWidget() && treeWidget()->currentItem() == this; }

// Opening an ancestor runs the expansion hooks, which may refuse and close it again.
void TTreeNode::MakeVisible() {
  for (QTreeWidgetItem* p = parent(); p; p = p->parent()) p->setExpanded(true);
  if (QTreeWidget* tree = treeWidget()) tree->scrollToItem(this);
}

QRect TTreeNode::DisplayRect() const {
  QTreeWidget* tree = treeWidget();
  return tree ? tree->visualItemRect(this) : QRect();
}

// The answer comes from the editor itself, since CanEdit may refuse and editItem returns nothing.
// The node becomes the current one whether or not the edit starts.
bool TTreeNode::EditText() {
  TTreeView* tree = TreeView();
  if (!tree || tree->ReadOnly()) return false;
  tree->setCurrentItem(this);
  tree->editItem(this);
  return tree->IsEditing();
}

// The item's destructor takes it out of the tree and deletes its children, so pointers to the node
// or its descendants are dangling afterwards.
void TTreeNode::Delete() { delete this; }

// --- TTreeNodes ---------------------------------------------------------------------------------

int TTreeNodes::Count() const {
  // Counts the nodes of all levels by walking the whole tree, so keep it out of loop conditions.
  int count = 0;
  for (QTreeWidgetItemIterator it(FOwner); *it; ++it) ++count;
  return count;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
  return FOwner->topLevelItemCount() > 0 ? NodeOf(FOwner->topLevelItem(0)) : nullptr;
}

// Index counts in the same order as TTreeNode::AbsoluteIndex. Each call walks from the first node,
// so fetching every node by index takes quadratic time. A negative index or one past the end
// throws.
TTreeNode* TTreeNodes::Item(int Index) const {
  int i = 0;
  if (Index >= 0)
    for (QTreeWidgetItemIterator it(FOwner); *it; ++it, ++i)
      if (i == Index) return NodeOf(*it);
  throw EListError(Format(u"Tree view index out of bounds (%d)", {Index}));
}

// Appends behind the last node of Sibling's level, not right behind Sibling; a null Sibling means
// the top level.
TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const QString& S) {
  return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const QString& S, void* Data) {
  TTreeNode* node = Add(Sibling, S);
  node->SetData(Data);
  return node;
}

// The new node belongs to its parent or to the tree, which deletes it. Text and flags are set
// before it is added, so the tree receives it complete. The editable flag follows the present
// ReadOnly; SetReadOnly updates the nodes that already exist.
TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const QString& S) {
  auto* node = new TTreeNode;
  node->SetText(S);
  if (!FOwner->ReadOnly()) node->setFlags(node->flags() | Qt::ItemIsEditable);
  if (Parent)
    Parent->addChild(node);
  else
    FOwner->addTopLevelItem(node);
  return node;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const QString& S, void* Data) {
  TTreeNode* node = AddChild(Parent, S);
  node->SetData(Data);
  return node;
}

// Puts the node directly before Sibling, at the index Sibling has had so far; without a Sibling it
// is appended at the top level.
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const QString& S) {
  if (!Sibling) return Add(nullptr, S);
  auto* node = new TTreeNode;
  node->SetText(S);
  if (!FOwner->ReadOnly()) node->setFlags(node->flags() | Qt::ItemIsEditable);
  if (TTreeNode* parent = Sibling->Parent())
    parent->insertChild(Sibling->Index(), node);
  else
    FOwner->insertTopLevelItem(Sibling->Index(), node);
  return node;
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (Node) Node->Delete();
}

void TTreeNodes::Clear() { FOwner->clear(); }

// Calls nest, and only the outermost pair switches painting: after two calls of BeginUpdate the
// first EndUpdate lowers the count to 1 and painting stays off until the second.
void TTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0) FOwner->SetRedraw(false);
}

void TTreeNodes::EndUpdate() {
  // A surplus EndUpdate is ignored; a negative count would make the next BeginUpdate miss the
  // switch-off.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) FOwner->SetRedraw(true);
}

// --- TTreeView ----------------------------------------------------------------------------------

TTreeView::TTreeView(QWidget* Parent) : QTreeWidget(Parent), FItems(std::make_unique<TTreeNodes>(this)) {
  FDelegate = new TTreeViewDelegate(this);
  setItemDelegate(FDelegate);
  setHeaderHidden(true);
  setColumnCount(1);
  // Lets Qt take one row's height for all rows instead of measuring each, which requires that the
  // rows really are equally high.
  setUniformRowHeights(true);
  setMouseTracking(true);
  // A stretched last section would follow the width of the view; without stretching the single
  // column takes the width of its contents, so a wide tree can scroll sideways.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // mouseDoubleClickEvent opens and closes nodes itself; with Qt's own handling on as well, a
  // double-click would toggle the node twice.
  setExpandsOnDoubleClick(false);
  setStyle(new TTreeViewStyle(this));
  FDelayedEdit = new QTimer(this);
  FDelayedEdit->setSingleShot(true);
  connect(FDelayedEdit, &QTimer::timeout, this, [this] {
    // Copied before the member is reset, as the edit below still needs it.
    const QModelIndex index = FDelayedIndex;
    FDelayedIndex = QPersistentModelIndex();
    // The edit starts only if the clicked node still exists and is still current. The call is
    // qualified because the override of edit() hides this overload; it comes back to that override
    // with AllEditTriggers, so CanEdit is asked and no second delay begins.
    if (!FDestroying && index.isValid() && index == currentIndex()) QAbstractItemView::edit(index);
  });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* Now, QTreeWidgetItem* Previous) { CallGuarded([&] { CurrentChanged(Now, Previous); }); });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* Item) { CallGuarded([&] { ItemExpansion(Item, true); }); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* Item) { CallGuarded([&] { ItemExpansion(Item, false); }); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) {
    if (FDestroying) return;
    // The code applies to one scroll: it is passed along and reset, so later changes report 0
    // until it is set again.
    TWMScroll msg{FHScrollCode, Value};
    FHScrollCode = 0;
    CallGuarded([&] { DoHScroll(msg); });
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) {
    if (FDestroying) return;
    TWMScroll msg{0, Value};
    CallGuarded([&] { DoVScroll(msg); });
  });
  // Listens to the whole application because the focus may also move to a child such as the label
  // editor, which the tree's own focus events would show as leaving the tree.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* Old, QWidget* Now) { CallGuarded([&] { FocusChanged(Old, Now); }); });
  SetMultiSelect(false);
  UpdateEditTriggers();
  UpdatePalette();
}

TTreeView::~TTreeView() {
  // Comes before clear(), which can change the current node and so emit signals; with FDestroying
  // set, CurrentChanged ignores them.
  BeginDestroy();
  // The nodes go while the tree is whole; no signal reaches the parts already destroyed.
  clear();
}

// May be called more than once; later calls do nothing. The application outlives the tree and can
// move the focus during tear-down, hence the disconnect.
void TTreeView::BeginDestroy() {
  if (FDestroying) return;
  FDestroying = true;
  disconnect(qApp, nullptr, this, nullptr);
}

// Current and selected are separate states in Qt. The current node is preferred if it is selected,
// else the first selected one is returned; null when nothing is selected.
TTreeNode* TTreeView::Selected() const {
  QTreeWidgetItem* item = currentItem();
  if (item && item->isSelected()) return NodeOf(item);
  const QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? nullptr : NodeOf(items.first());
}

// With null both the selection and the current node are cleared, as clearing one leaves the other.
// If there was a current node, the change hooks then run with a null node.
void TTreeView::SetSelected(TTreeNode* Node) {
  if (!Node) {
    clearSelection();
    setCurrentItem(nullptr);
    return;
  }
  setCurrentItem(Node, 0, QItemSelectionModel::ClearAndSelect);
}

// Selects without asking OnChanging or calling OnChange, because CurrentChanged returns early
// while FReverting is set. The previous value is put back instead of false, so a call made during
// another suppressed change does not end that suppression.
void TTreeView::SelectQuietly(TTreeNode* Node) {
  const bool reverting = FReverting;
  FReverting = true;
  SetSelected(Node);
  FReverting = reverting;
}

TTreeNode* TTreeView::Selections(int Index) const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  return Index >= 0 && Index < items.size() ? NodeOf(items[Index]) : nullptr;
}

TTreeNode* TTreeView::TopItem() const {
  if (topLevelItemCount() == 0) return nullptr;
  QTreeWidgetItem* item = itemAt(QPoint(1, 1));
  return NodeOf(item ? item : topLevelItem(0));
}

void TTreeView::SetTopItem(TTreeNode* Node) {
  if (Node) scrollToItem(Node, QAbstractItemView::PositionAtTop);
}

// The number of whole rows that fit, not the number of nodes shown: a viewport 210 pixels high
// with rows of 20 gives 10, even for a tree of three nodes. An empty tree gives 0.
int TTreeView::VisibleCount() const {
  const TTreeNode* top = TopItem();
  const int row = top ? visualItemRect(top).height() : 0;
  return row > 0 ? viewport()->height() / row : 0;
}

TTreeNode* TTreeView::GetNodeAt(int X, int Y) const { return NodeOf(itemAt(QPoint(X, Y))); }

// The target is held as a persistent index, so deleting the node leaves null instead of a dangling
// pointer.
TTreeNode* TTreeView::DropTarget() const { return FDropTarget.isValid() ? NodeOf(itemFromIndex(FDropTarget)) : nullptr; }

void TTreeView::SetDropTarget(TTreeNode* Node) {
  const QModelIndex index = Node ? indexFromItem(Node) : QModelIndex();
  // Drag moves tend to report the same node again and again; the view is repainted only when the
  // target changes.
  if (index == QModelIndex(FDropTarget)) return;
  FDropTarget = index;
  viewport()->update();
}

// The button lies in the one indentation step left of the item's rectangle: with the rectangle
// starting at 40 and an indentation of 20, X from 20 to 39 hits and 40 does not. Childless nodes
// have no button, nor do top-level nodes when the root is not decorated.
bool TTreeView::IsOnItemButton(int X, int Y) const {
  TTreeNode* node = GetNodeAt(X, Y);
  if (!node || !node->HasChildren() || (!rootIsDecorated() && !node->parent())) return false;
  const QRect r = visualItemRect(node);
  return X < r.left() && X >= r.left() - indentation();
}

void TTreeView::FullExpand() {
  for (int i = 0; i < topLevelItemCount(); ++i) NodeOf(topLevelItem(i))->Expand(true);
}

void TTreeView::FullCollapse() {
  for (int i = 0; i < topLevelItemCount(); ++i) NodeOf(topLevelItem(i))->Collapse(true);
}

// Also drops an edit that is still waiting for its delay. Committing comes first and sets the
// delegate's FCommitted, so closeEditor then does not report the edit as cancelled.
void TTreeView::EndEditLabel(bool Cancel) {
  FDelayedEdit->stop();
  FDelayedIndex = QPersistentModelIndex();
  QLineEdit* editor = FDelegate->Editor();
  if (!editor) return;
  if (!Cancel) commitData(editor);
  closeEditor(editor, Cancel ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
}

bool TTreeView::IsEditing() const { return FDelegate->Editor() != nullptr; }

// True between the click on a selected node and the start of its edit, when IsEditing() is still
// false.
bool TTreeView::EditPending() const { return FDelayedEdit->isActive(); }

QLineEdit* TTreeView::EditorWidget() const { return FDelegate->Editor(); }

void TTreeView::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Changes both the flag of each existing node and the view's triggers; nodes added later take the
// setting in TTreeNodes.
void TTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    (*it)->setFlags(Value ? (*it)->flags() & ~Qt::ItemIsEditable : (*it)->flags() | Qt::ItemIsEditable);
  UpdateEditTriggers();
}

// Only the drawing depends on Value, through drawBranches. Nodes stay expandable, so they can
// still be opened by keyboard, double-click or code.
void TTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  setItemsExpandable(true);
  viewport()->update();
}

void TTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  setAllColumnsShowFocus(Value);
  viewport()->update();
}

void TTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  viewport()->update();
}

// Counts child widgets too, so the selection remains shown while the label editor has the focus.
bool TTreeView::HasFocusWithin() const {
  const QWidget* w = QApplication::focusWidget();
  return w && (w == this || isAncestorOf(w));
}

bool TTreeView::SelectionShown() const { return !FHideSelection || HasFocusWithin(); }

// The icon size depends on both lists, so SetStateImages is called with the unchanged state list
// to work it out again.
void TTreeView::SetImages(TCustomImageList* Value) {
  FImages = Value;
  SetStateImages(FStateImages);
}

void TTreeView::SetStateImages(TCustomImageList* Value) {
  FStateImages = Value;
  TCustomImageList* images = FImages;
  // Must match the picture TTreeNode::data builds: state images of 16 x 16 and images of 24 x 24
  // give 40 x 24. Without an image list the invalid size returns the choice to the style.
  if (Value && images)
    setIconSize(QSize(Value->Width() + images->Width(), std::max(Value->Height(), images->Height())));
  else
    setIconSize(images ? QSize(images->Width(), images->Height()) : QSize());
  viewport()->update();
}

void TTreeView::SetColor(TColor Value) {
  FColor = Value;
  UpdatePalette();
}

void TTreeView::UpdatePalette() {
  QPalette pal = palette();
  if (FColor == clWindow || FColor == clDefault || FColor == clNone) {
    // The window colour of the style the tree's window has now or gets later: the base is not
    // fixed here (fixed under the system style, a tree kept white under the IDE's dark style,
    // with its light text on it).
    QPalette kept;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto g = QPalette::ColorGroup(group);
        const auto r = QPalette::ColorRole(role);
        // Copies only the brushes set explicitly. Copying every role would fix inherited colours
        // as well, and they would no longer follow a change of style.
        if (r != QPalette::Base && pal.isBrushSet(g, r)) kept.setBrush(g, r, pal.brush(g, r));
      }
    setPalette(kept);
  } else {
    const QColor color = ColorToQColor(FColor);
    // A colour that cannot be converted leaves the present base colour unchanged.
    if (color.isValid()) pal.setColor(QPalette::Base, color);
    setPalette(pal);
  }
  viewport()->update();
}

void TTreeView::UpdateEditTriggers() {
  setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers
                            : QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked |
                                                              QAbstractItemView::EditKeyPressed));
}

void TTreeView::SetRedraw(bool Value) {
  viewport()->setUpdatesEnabled(Value);
  if (Value) viewport()->update();
}

// --- hooks --------------------------------------------------------------------------------------

bool TTreeView::CanExpand(TTreeNode* Node) {
  // Without a handler the answer is yes; CanCollapse, CanChange and CanEdit follow the same rule.
  bool allow = true;
  if (OnExpanding) OnExpanding(this, Node, allow);
  return allow;
}

bool TTreeView::CanCollapse(TTreeNode* Node) {
  bool allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, allow);
  return allow;
}

bool TTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (OnChanging) OnChanging(this, Node, allow);
  return allow;
}

void TTreeView::Change(TTreeNode* Node) {
  if (!FDestroying && OnChange) OnChange(this, Node);
}

bool TTreeView::CanEdit(TTreeNode* Node) {
  bool allow = true;
  if (OnEditing) OnEditing(this, Node, allow);
  return allow;
}

void TTreeView::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TTreeView::DoExit() {
  if (OnExit) OnExit(this);
}

void TTreeView::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The handler may set Key to 0, which makes keyPressEvent drop the key.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TTreeView::Click() {
  if (OnClick) OnClick(this);
}

void TTreeView::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// Claims no key here. An answer of true makes event() keep the key from being taken as a shortcut,
// and keyPressEvent accept it so that it does not travel on to the parent widget.
bool TTreeView::IsControlKey(const QKeyEvent& Key, bool Editing) const {
  Q_UNUSED(Key);
  Q_UNUSED(Editing);
  return false;
}

// Runs inside createEditor, before Qt fills the editor with the node's text, so text set here
// would be overwritten.
void TTreeView::DoBeginLabelEdit(TTreeNode* Node, QLineEdit* Editor) {
  Q_UNUSED(Node);
  Q_UNUSED(Editor);
}

// Text is passed by reference: what OnEdited leaves in it becomes the node's text. A cancelled
// edit calls no handler and leaves the node as it is.
void TTreeView::DoEndLabelEdit(TTreeNode* Node, bool Cancelled, QString& Text) {
  if (Cancelled || FDestroying) return;
  if (OnEdited) OnEdited(this, Node, Text);
  Node->SetText(Text);
}

bool TTreeView::PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) {
  bool defaultDraw = true;
  if (OnCustomDrawItem) OnCustomDrawItem(this, Node, State, Canvas, defaultDraw);
  return defaultDraw;
}

// True lets PaintItem draw the text; changes to the canvas's font and colours then apply to it.
// Reached only while HasPostPaint() holds.
bool TTreeView::PostPaintItemDraw(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) {
  Q_UNUSED(Node);
  Q_UNUSED(State);
  Q_UNUSED(Canvas);
  return true;
}

void TTreeView::CustomDraw(QPainter& Painter, const QRect& Rect) {
  Q_UNUSED(Painter);
  Q_UNUSED(Rect);
}

// True means that the event is dealt with, even when DoShowHint declined and no hint appears;
// false leaves it to Qt's own tool tips. The hook may change the text and the rectangle in which
// the hint stays up; changes to the other fields of info are not read back.
bool TTreeView::ShowToolTip(QHelpEvent& Event) {
  if (FDestroying || !FShowHint || FHint.isEmpty()) return false;
  THintInfo info;
  info.HintControl = this;
  info.CursorPos = mapFromGlobal(Event.globalPos());
  info.CursorRect = rect();
  info.HintStr = FHint;
  QString hint = FHint;
  if (DoShowHint(hint, info) && !hint.isEmpty())
    QToolTip::showText(Event.globalPos(), hint, this, info.CursorRect);
  else
    QToolTip::hideText();
  return true;
}

bool TTreeView::DoShowHint(QString& HintStr, THintInfo& HintInfo) {
  Q_UNUSED(HintStr);
  Q_UNUSED(HintInfo);
  return true;
}

void TTreeView::DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (!FDestroying && OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

// --- the widget's events ------------------------------------------------------------------------

void TTreeView::CurrentChanged(QTreeWidgetItem* Now, QTreeWidgetItem* Previous) {
  // Runs after Qt has moved the current item, so a hook that asks the view already sees the new
  // node. A refusal moves back to Previous; FReverting makes the nested signal return here instead
  // of asking again.
  if (FDestroying || FReverting) return;
  if (!CanChange(NodeOf(Now))) {
    FReverting = true;
    setCurrentItem(Previous, 0, QItemSelectionModel::ClearAndSelect);
    FReverting = false;
    return;
  }
  Change(NodeOf(Now));
}

// The node has already changed when the hook is asked, so isExpanded() gives the new state there.
// A refusal reverses it, and OnExpanded or OnCollapsed is called only for a change that stands.
void TTreeView::ItemExpansion(QTreeWidgetItem* Item, bool Expanded) {
  if (FDestroying || FReverting) return;
  TTreeNode* node = NodeOf(Item);
  if (!(Expanded ? CanExpand(node) : CanCollapse(node))) {
    // Refused: the change is taken back.
    FReverting = true;
    Item->setExpanded(!Expanded);
    FReverting = false;
    return;
  }
  if (Expanded && OnExpanded) OnExpanded(this, node);
  if (!Expanded && OnCollapsed) OnCollapsed(this, node);
}

// Focus moving between the tree and its children, such as the label editor, is neither entering
// nor leaving, because both sides count as inside.
void TTreeView::FocusChanged(QWidget* Old, QWidget* Now) {
  if (FDestroying) return;
  const bool wasIn = Old && (Old == this || isAncestorOf(Old));
  const bool isIn = Now && (Now == this || isAncestorOf(Now));
  if (!wasIn && isIn) {
    DoEnter();
  } else if (wasIn && !isIn) {
    DoExit();
    DoKillFocus();
  }
  // SelectionShown() depends on the focus only with HideSelection, so only then do the rows look
  // different.
  if (wasIn != isIn && FHideSelection) viewport()->update();
}

bool TTreeView::event(QEvent* Event) {
  // Accepting a shortcut override makes Qt deliver the key as an ordinary key press instead of
  // triggering a shortcut.
  if (Event->type() == QEvent::ShortcutOverride && !FDestroying &&
      IsControlKey(*static_cast<QKeyEvent*>(Event), IsEditing())) {
    Event->accept();
    return true;
  }
  return QTreeWidget::event(Event);
}

bool TTreeView::viewportEvent(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    bool shown = false;
    CallGuarded([&] { shown = ShowToolTip(*static_cast<QHelpEvent*>(Event)); });
    if (shown) return true;
  }
  return QTreeWidget::viewportEvent(Event);
}

void TTreeView::keyPressEvent(QKeyEvent* Event) {
  uint16_t key = 0;
  TShiftState shift;
  KeyEventToKey(*Event, key, shift);
  const uint16_t original = key;
  CallGuarded([&] { KeyDown(key, shift); });
  // Only a key that had a code and lost it was swallowed by the handler; a key that came as 0 goes
  // on to Qt.
  if (original != 0 && key == 0) {
    Event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(Event);
  if (IsControlKey(*Event, IsEditing())) Event->accept();
}

void TTreeView::mousePressEvent(QMouseEvent* Event) {
  // A new press cancels the waiting edit, so the second click of a double-click does not open the
  // editor.
  FDelayedEdit->stop();
  const QPoint p = Event->position().toPoint();
  // Called before Qt handles the press, so the handler still sees the selection from before the
  // click.
  CallGuarded([&] { MouseDown(MouseButtonOf(Event->button()), ModifierShift(Event->modifiers()), p.x(), p.y()); });
  QTreeWidget::mousePressEvent(Event);
}

void TTreeView::mouseReleaseEvent(QMouseEvent* Event) {
  // Qt goes first here, so MouseUp and Click see the state after the release. A left release
  // outside the viewport gives MouseUp but no Click.
  QTreeWidget::mouseReleaseEvent(Event);
  const QPoint p = Event->position().toPoint();
  CallGuarded([&] { MouseUp(MouseButtonOf(Event->button()), ModifierShift(Event->modifiers()), p.x(), p.y()); });
  if (Event->button() == Qt::LeftButton && viewport()->rect().contains(p)) CallGuarded([&] { Click(); });
}

void TTreeView::mouseDoubleClickEvent(QMouseEvent* Event) {
  FDelayedEdit->stop();
  QTreeWidget::mouseDoubleClickEvent(Event);
  // The node opens or closes here, so that CanExpand and CanCollapse know of the double-click.
  const QPoint p = Event->position().toPoint();
  // Looked up after Qt's handling, which emits signals whose handlers may have changed the tree.
  TTreeNode* node = GetNodeAt(p.x(), p.y());
  // A double-click on the expand button is left to Qt; toggling here too could undo what Qt just
  // did.
  if (Event->button() == Qt::LeftButton && node && node->childCount() > 0 && !IsOnItemButton(p.x(), p.y()) &&
      !IsEditing())
    node->setExpanded(!node->isExpanded());
  if (Event->button() == Qt::LeftButton) CallGuarded([&] { DblClick(); });
}

void TTreeView::paintEvent(QPaintEvent* Event) {
  QTreeWidget::paintEvent(Event);
  if (!FDestroying && IsCustomDrawn()) {
    // Created only after the base class has finished, as two painters cannot be active on one
    // widget; the custom drawing therefore lies over the rows.
    QPainter painter(viewport());
    CallGuarded([&] { CustomDraw(painter, viewport()->rect()); });
  }
}

void TTreeView::drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const {
  if (FShowButtons) QTreeWidget::drawBranches(Painter, Rect, Index);
}

void TTreeView::dragEnterEvent(QDragEnterEvent* Event) {
  QTreeWidget::dragEnterEvent(Event);
  Dragged(*Event, Event->position().toPoint(), dsDragEnter);
}

void TTreeView::dragMoveEvent(QDragMoveEvent* Event) {
  QTreeWidget::dragMoveEvent(Event);
  Dragged(*Event, Event->position().toPoint(), dsDragMove);
}

void TTreeView::dragLeaveEvent(QDragLeaveEvent* Event) {
  QTreeWidget::dragLeaveEvent(Event);
  // A leave event carries no position, so the cursor's present one is used.
  Dragged(*Event, viewport()->mapFromGlobal(QCursor::pos()), dsDragLeave);
}

// Passes Qt's own verdict to the handler as the initial value of accept and writes the result
// back, so without a handler Qt's decision stands. The leave event is not a QDropEvent and so has
// no source.
void TTreeView::Dragged(QEvent& Event, const QPoint& Pos, TDragState State) {
  auto* drop = dynamic_cast<QDropEvent*>(&Event);
  bool accept = Event.isAccepted();
  CallGuarded([&] { DragOver(drop ? drop->source() : nullptr, Pos.x(), Pos.y(), State, accept); });
  Event.setAccepted(accept);
}

// Starts an edit at once when asked by code or by the edit key, but only after a delay on a click
// on the selected node, so that a double-click can still cancel it. When the delay ends, the call
// returns here as one made by code.
bool TTreeView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
  const bool byCode = Trigger == QAbstractItemView::AllEditTriggers;
  const bool starts = byCode || (editTriggers() & Trigger);
  if (starts && Trigger == QAbstractItemView::SelectedClicked && Index.isValid()) {
    FDelayedIndex = Index;
    FDelayedEdit->start(QApplication::doubleClickInterval());
    // True tells Qt that the click has been handled, although the editor opens later or not at
    // all.
    return true;
  }
  if (starts && Index.isValid() && state() != QAbstractItemView::EditingState) {
    bool allowed = false;
    if (!FReadOnly) CallGuarded([&] { allowed = CanEdit(NodeOf(itemFromIndex(Index))); });
    // Without a trigger Qt opens no editor, while the delegate still gets to see the event.
    // ReadOnly refuses without asking CanEdit.
    if (!allowed) return QTreeWidget::edit(Index, QAbstractItemView::NoEditTriggers, Event);
  }
  return QTreeWidget::edit(Index, Trigger, Event);
}

void TTreeView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
  TTreeNode* node = nullptr;
  // Taken before the base call: a hint such as editing the next item can open a new editor in
  // there, whose fresh state would otherwise be taken for the old edit's and wiped.
  const bool committed = FDelegate->TakeCommitted(node);
  QTreeWidget::closeEditor(Editor, Hint);
  // A committed edit was already reported from setModelData, so only an edit closed without a
  // commit is reported here, as cancelled and with an empty text.
  if (!committed && node && !FDestroying)
    CallGuarded([&] {
      QString text;
      DoEndLabelEdit(node, true, text);
    });
}

}  // namespace kyx
