/*
 * Shows the interface and implementation items of a parent in two lists and lets the user reorder
 * them by dragging, moving or sorting. RearrangeFormSortItems fills the form, runs it and copies
 * the orders back only after OK. The models hold plain item pointers, so a reorder here changes no
 * source code. Single moves go through MoveRow, while sorts and restores replace the whole list;
 * the user's commands then end in OrderChanged, which ticks the list's box. FIntfByHand records
 * whether the interface order on screen includes a manual move since the last sort or restore.
 */
#include "IDEExplorer/Explorer/RearrangeFrm.h"

#include "Engine/Classifiers.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Messaging.h"

#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <unordered_map>

namespace kyx {

namespace {

// Marks a drag as a row of such a list. Both lists use the same format, so the handlers also
// compare the drag's source.
const QString RowMimeType = QStringLiteral("application/x-kyx-rearrange-row");
constexpr int NodeHeight = 17;
constexpr int NodeMargin = 2;
constexpr int ImageSize = 16;

std::vector<TCodeItem*> ItemsOf(const TList& List) {
  std::vector<TCodeItem*> items;
  items.reserve(size_t(List.Count()));
  for (int i = 0; i < List.Count(); ++i) items.push_back(static_cast<TCodeItem*>(List.Get(i)));
  return items;
}

void CopyToList(const std::vector<TCodeItem*>& Items, TList& List) {
  List.Clear();
  for (TCodeItem* item : Items) List.Add(item);
}

// Two implementations by the positions of their routines in the interface list; when either
// is not there, by name.
class TImplOnIntfComparer {
public:
  // Numbers the implementations in interface order and passes over items without one. For a
  // routine with implementation a, a field and a routine with implementation b, a gets 0 and b
  // gets 1.
  explicit TImplOnIntfComparer(const std::vector<TCodeItem*>& Intf) {
    int position = 0;
    for (TCodeItem* item : Intf)
      if (auto* proc = dynamic_cast<TProcItem*>(item); proc && proc->Impl()) FOrder.emplace(proc->Impl(), position++);
  }
  int operator()(void* Item1, void* Item2) const {
    const auto first = FOrder.find(static_cast<TCodeItem*>(Item1));
    const auto second = FOrder.find(static_cast<TCodeItem*>(Item2));
    // Negative when the first routine stands earlier: a at 0 against b at 1 gives -1.
    if (first != FOrder.end() && second != FOrder.end()) return first->second - second->second;
    return CodeItemNameSort(Item1, Item2);
  }

private:
  // Keyed by the implementation item, since those are what the sorted list holds.
  std::unordered_map<const TCodeItem*, int> FOrder;
};

}  // namespace

// --- the model ------------------------------------------------------------------------------

TRearrangeListModel::TRearrangeListModel(QObject* Parent) : QAbstractListModel(Parent) {}

// A model reset makes the view drop its current row, so no row is focused after a sort or restore.
void TRearrangeListModel::SetItems(const std::vector<TCodeItem*>& Items) {
  beginResetModel();
  FItems = Items;
  endResetModel();
}

// Returns nullptr outside the list, which lets data() answer an invalid index (row -1) with
// nothing.
TCodeItem* TRearrangeListModel::Item(int Row) const {
  return Row >= 0 && Row < int(FItems.size()) ? FItems[size_t(Row)] : nullptr;
}

// To is the row's index after the move. Equal indexes must return early, because Qt refuses to
// begin such a move and endMoveRows would then have no matching start.
void TRearrangeListModel::MoveRow(int From, int To) {
  const int count = int(FItems.size());
  if (From < 0 || From >= count || To < 0 || To >= count || From == To) return;
  // Qt names the row the moved one goes before, counted before the move.
  beginMoveRows(QModelIndex(), From, From, QModelIndex(), To > From ? To + 1 : To);
  // With A B C D, moving 0 to 2 tells Qt row 3; erasing leaves B C D and inserting at 2 gives B C
  // A D. Moving 3 to 1 tells Qt row 1 and gives A D B C.
  TCodeItem* item = FItems[size_t(From)];
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, item);
  endMoveRows();
}

// The list is flat: a valid parent is a row, and rows have no children.
int TRearrangeListModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(FItems.size()); }

QVariant TRearrangeListModel::data(const QModelIndex& Index, int Role) const {
  TCodeItem* item = Item(Index.row());
  if (!item) return {};
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return item->ListDescription();
    case Qt::DecorationRole:
    case StateImageRole: {
      // The icons are fetched on each request and not stored, so rows pick up the image list once
      // the form has one.
      if (!OnGetImages) return {};
      QIcon image, state;
      OnGetImages(item, image, state);
      const QIcon& icon = Role == Qt::DecorationRole ? image : state;
      // An empty icon becomes an invalid value, by which the delegate knows to reserve no room for
      // a state image.
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
      return {};
  }
}

Qt::ItemFlags TRearrangeListModel::flags(const QModelIndex& Index) const {
  // The invalid index stands for the empty area of the view. A drop there is still refused, by
  // CanDropOn.
  if (!Index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// The base view's drag handlers look for one of these formats before they consider a drop.
QStringList TRearrangeListModel::mimeTypes() const { return {RowMimeType}; }

QMimeData* TRearrangeListModel::mimeData(const QModelIndexList& Indexes) const {
  auto* data = new QMimeData;
  // The number is -1 without an index. The drop does not read it: DropOn moves the focused row,
  // and the handlers test only that the format is present.
  data->setData(RowMimeType, QByteArray::number(Indexes.isEmpty() ? -1 : Indexes.first().row()));
  return data;
}

// --- the delegate ---------------------------------------------------------------------------

void TRearrangeItemDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // The style option is copied because its rectangle is narrowed below before the base class
  // paints the rest.
  QStyleOptionViewItem option(Option);
  option.rect.adjust(NodeMargin, 0, 0, 0);
  const QVariant state = Index.data(TRearrangeListModel::StateImageRole);
  if (state.isValid()) {
    // The state image stands left of the row's selection, as a tree's state images do.
    const QRect r(option.rect.left(), option.rect.top() + (option.rect.height() - ImageSize) / 2, ImageSize, ImageSize);
    state.value<QIcon>().paint(Painter, r);
    // With a row starting at 0, the margin puts the state image at 2 to 17 and the remaining
    // content starts at 19. Rows without a state image start at 2.
    option.rect.adjust(ImageSize + 1, 0, 0, 0);
  }
  QStyledItemDelegate::paint(Painter, option, Index);
}

QSize TRearrangeItemDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  QSize size = QStyledItemDelegate::sizeHint(Option, Index);
  // The height follows the font but never falls below 17: a font height of 13 gives 17, one of 20
  // gives 22.
  size.setHeight(std::max(NodeHeight, Option.fontMetrics.height() + 2));
  return size;
}

// --- the list view --------------------------------------------------------------------------

TRearrangeListView::TRearrangeListView(QWidget* Parent) : QListView(Parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // This mode alone would also admit drags from elsewhere; the overridden handlers limit drops to
  // rows of the same list.
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setIconSize(QSize(ImageSize, ImageSize));
  // Lets the view measure one row for all, which suits a height that depends on the font and not
  // on the item.
  setUniformItemSizes(true);
  // The view does not take ownership of a delegate, so the parent passed here is what frees it.
  setItemDelegate(new TRearrangeItemDelegate(this));
  // Turns a menu request into the signal that the form connects to the list's popup.
  setContextMenuPolicy(Qt::CustomContextMenu);
}

int TRearrangeListView::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// Refuses a drag from the other list, a target outside the rows (the empty area gives -1), a list
// without a focused row, and a drop of the row on itself.
bool TRearrangeListView::CanDropOn(const QObject* Source, int Target) const {
  if (Source != this || !model() || Target < 0 || Target >= model()->rowCount()) return false;
  const int focused = FocusedRow();
  return focused >= 0 && focused != Target;
}

bool TRearrangeListView::DropOn(const QObject* Source, int Target) {
  if (!CanDropOn(Source, Target)) return false;
  // The cast is unchecked: this view must only be given a TRearrangeListModel.
  auto* rows = static_cast<TRearrangeListModel*>(model());
  const int focused = FocusedRow();
  // From above it goes after the target, from below before it: either way to the target's index.
  rows->MoveRow(focused, Target);
  // The moved row keeps the focus, so a following Move Up or Move Down acts on it.
  setCurrentIndex(rows->index(Target));
  // Called after the move and the new focus, so the handler sees the final order and can update
  // the move actions.
  if (OnDropped) OnDropped();
  return true;
}

void TRearrangeListView::startDrag(Qt::DropActions SupportedActions) {
  Q_UNUSED(SupportedActions);
  // The current row is dragged, the same one that DropOn later moves.
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(model()->mimeData({current}));
  // The drop moves the row itself; nothing is removed here afterwards.
  drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TRearrangeListView::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->source() == this && Event->mimeData()->hasFormat(RowMimeType)) {
    QListView::dragEnterEvent(Event);
    // Set after the base call, so that this decision replaces the base handler's.
    Event->acceptProposedAction();
  } else {
    Event->ignore();
  }
}

void TRearrangeListView::dragMoveEvent(QDragMoveEvent* Event) {
  // The base handler does the scrolling and the drop indicator; its verdict is then replaced by
  // the rule of CanDropOn for the row under the mouse.
  QListView::dragMoveEvent(Event);
  const int target = indexAt(Event->position().toPoint()).row();
  if (CanDropOn(Event->source(), target)) Event->acceptProposedAction();
  else Event->ignore();
}

void TRearrangeListView::dropEvent(QDropEvent* Event) {
  const int target = indexAt(Event->position().toPoint()).row();
  bool dropped = false;
  // The flag is set inside the guarded call, so it stays false unless DropOn completes and reports
  // a move.
  GuardedCall([&] { dropped = DropOn(Event->source(), target); });
  if (dropped) {
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
  } else {
    Event->ignore();
  }
  // The base drop handler is not called, so the view must leave its dragging state and clear the
  // drop indicator here.
  setState(QAbstractItemView::NoState);
  viewport()->update();
}

void TRearrangeListView::mousePressEvent(QMouseEvent* Event) {
  // A right click focuses and selects the row under the mouse before the menu opens.
  if (Event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(Event->position().toPoint());
    // A right click on the empty area keeps the current row, and the menu's move commands then
    // apply to that row.
    if (index.isValid()) setCurrentIndex(index);
    Event->accept();
    return;
  }
  QListView::mousePressEvent(Event);
}

// --- the dialog -----------------------------------------------------------------------------

TKvRearrangeForm::TKvRearrangeForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KvRearrangeForm"));
  setWindowTitle(QStringLiteral("Rearrange Code"));
  setSizeGripEnabled(true);

  // The actions are made first, because the toolbars and popups further down are built from them.
  FMoveActions = new TActionList(this);
  FMoveActions->setObjectName(QStringLiteral("MoveActions"));
  const TShortCut up = ShortCut(VK_UP, TShiftState{ssCtrl});
  const TShortCut down = ShortCut(VK_DOWN, TShiftState{ssCtrl});

  FIntfListView = new TRearrangeListView(this);
  FIntfListView->setObjectName(QStringLiteral("IntfListView"));
  FImplListView = new TRearrangeListView(this);
  FImplListView->setObjectName(QStringLiteral("ImplListView"));
  FIntfModel = new TRearrangeListModel(this);
  FImplModel = new TRearrangeListModel(this);
  // The callback reads the form's image list when a row is painted, so the models can be connected
  // before InitImages has loaded it.
  for (TRearrangeListModel* rows : {FIntfModel, FImplModel})
    rows->OnGetImages = [this](TCodeItem* Item, QIcon& Image, QIcon& StateImage) { GetImages(Item, Image, StateImage); };
  // The models must be set before the selection signals are connected below, as setModel gives the
  // view a new selection model.
  FIntfListView->setModel(FIntfModel);
  FImplListView->setModel(FImplModel);

  // Both lists' move actions carry the same keys; ShortCutPressed decides which list is meant.
  FIntfMoveUpAction = NewAction("IntfMoveUpAction", QStringLiteral("Move Up"), QStringLiteral("Move Up"), up,
                                [this] { MoveItemUp(FIntfListView); });
  FIntfMoveDownAction = NewAction("IntfMoveDownAction", QStringLiteral("Move Down"), QStringLiteral("Move Down"), down,
                                  [this] { MoveItemDown(FIntfListView); });
  FImplMoveUpAction = NewAction("ImplMoveUpAction", QStringLiteral("Move Up"), QStringLiteral("Move Up"), up,
                                [this] { MoveItemUp(FImplListView); });
  FImplMoveDownAction = NewAction("ImplMoveDownAction", QStringLiteral("Move Down"), QStringLiteral("Move Down"), down,
                                  [this] { MoveItemDown(FImplListView); });
  // The restore itself leaves the box alone, so filling the dialog does not tick it. The menu
  // command calls OrderChanged to tick it.
  TCustomAction* intfRestore =
      NewAction("IntfRestoreAction", QStringLiteral("Restore Code Order"), QStringLiteral("Restore Code Order"), 0, [this] {
        RestoreIntfOrder();
        OrderChanged(FIntfListView);
      });
  TCustomAction* intfAlpha = NewAction("IntfAlphaAction", QStringLiteral("Sort on Name"), QStringLiteral("Sort on Name"), 0,
                                       [this] { SortItems(FIntfListView, CodeItemNameSort); });
  TCustomAction* intfDefClass =
      NewAction("IntfDefClassAction", QStringLiteral("Default class interface"),
                QStringLiteral("Sort on Visibility, (method) Kind, Name"), 0,
                [this] { SortItems(FIntfListView, CodeItemVisibilityKindSort); });
  TCustomAction* intfAlphaClass =
      NewAction("IntfAlphaClassAction", QStringLiteral("Class Interface sorted on Name"),
                QStringLiteral("Sort on Visibility, Kind, Name"), 0,
                [this] { SortItems(FIntfListView, CodeItemVisSimpleKindSort); });
  TCustomAction* implRestore =
      NewAction("ImplRestoreAction", QStringLiteral("Restore Code Order"), QStringLiteral("Restore Code Order"), 0, [this] {
        RestoreImplOrder();
        OrderChanged(FImplListView);
      });
  TCustomAction* implAlpha = NewAction("ImplAlphaAction", QStringLiteral("Sort on Name"), QStringLiteral("Sort on Name"), 0,
                                       [this] { SortItems(FImplListView, CodeItemNameSort); });
  TCustomAction* implFromIntf =
      NewAction("ImplFromIntfAction", QStringLiteral("Use Interface Order"), QStringLiteral("Use Interface Order"), 0,
                [this] { SortImplementationOnInterface(); });
  TCustomAction* implDefClass =
      NewAction("ImplDefClassAction", QStringLiteral("Default Class Implementation"), QStringLiteral("Sort on Kind, Name"),
                0, [this] { SortItems(FImplListView, CodeItemKindSort); });

  FIntfPopup = new TPopupActionBar(this);
  FIntfPopup->setObjectName(QStringLiteral("IntfPopup"));
  FIntfPopup->addActions({intfDefClass, intfAlphaClass, intfAlpha, intfRestore});
  FIntfPopup->addSeparator();
  FIntfPopup->addActions({FIntfMoveUpAction, FIntfMoveDownAction});
  FImplPopup = new TPopupActionBar(this);
  FImplPopup->setObjectName(QStringLiteral("ImplPopup"));
  FImplPopup->addActions({implFromIntf, implAlpha, implDefClass, implRestore});
  FImplPopup->addSeparator();
  FImplPopup->addActions({FImplMoveUpAction, FImplMoveDownAction});

  FInterfaceBox = new QCheckBox(QStringLiteral("Rearrange interface"), this);
  FInterfaceBox->setObjectName(QStringLiteral("InterfaceBox"));
  FImplementationBox = new QCheckBox(QStringLiteral("Rearrange implementation"), this);
  FImplementationBox->setObjectName(QStringLiteral("ImplementationBox"));
  FReformatBox = new QCheckBox(QStringLiteral("Reformat interface declarations"), this);
  FReformatBox->setObjectName(QStringLiteral("ReformatBox"));
  FToolbar1 = NewToolBar("Toolbar1", FIntfMoveUpAction, FIntfMoveDownAction, FIntfDropDownItem, FIntfPopup,
                         [this] { DefaultIntfSort(); });
  // Possible only now, because NewToolBar creates the button and hands it back through its
  // reference parameter.
  FIntfDropDownItem->setObjectName(QStringLiteral("IntfDropDownItem"));
  FToolbar2 = NewToolBar("Toolbar2", FImplMoveUpAction, FImplMoveDownAction, FImplDropDownItem, FImplPopup,
                         [this] { DefaultImplSort(); });
  FImplDropDownItem->setObjectName(QStringLiteral("ImplDropDownItem"));

  FOKBtn = new QPushButton(QStringLiteral("OK"), this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->setDefault(true);
  FDefaultBtn = new QPushButton(QStringLiteral("Default"), this);
  FDefaultBtn->setObjectName(QStringLiteral("DefaultBtn"));
  // Without auto-default, Enter still presses OK while this button or Cancel has the focus.
  FDefaultBtn->setAutoDefault(false);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->setAutoDefault(false);
  SetCancelButton(FCancelBtn);
  // Closes through the overridden done(), which may refuse the order and keep the dialog open.
  connect(FOKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(FDefaultBtn, &QPushButton::clicked, this, GuardedSlot([this] { DefaultClick(); }));
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

  for (TRearrangeListView* list : {FIntfListView, FImplListView}) {
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            GuardedSlot([this, list] { UpdateMoveActions(list); }));
    // A model reset clears the current row without a currentChanged signal, so the move actions
    // need this second trigger.
    connect(ModelOf(list), &QAbstractItemModel::modelReset, this, GuardedSlot([this, list] { UpdateMoveActions(list); }));
    list->OnDropped = [this, list] {
      // Only the interface order has a by-hand mark; a drop in the implementation list just ticks
      // its box.
      if (list == FIntfListView) FIntfByHand = true;
      OrderChanged(list);
    };
    TPopupActionBar* popup = list == FIntfListView ? FIntfPopup : FImplPopup;
    // For a scrolling view the position is relative to the viewport, hence the mapping from there
    // and not from the list.
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, popup](const QPoint& Pos) { popup->popup(list->viewport()->mapToGlobal(Pos)); });
  }
  OnShortCut = [this](TShortCut Key, bool& Handled) { ShortCutPressed(Key, Handled); };

  BuildLayout();
  // No row is focused yet, so all four move actions start disabled.
  UpdateMoveActions(FIntfListView);
  UpdateMoveActions(FImplListView);
  resize(614, 404);
  // A stored placement puts the window where it was; without one it opens centred.
  FormStateStore().GetFormState(this);
}

TKvRearrangeForm::~TKvRearrangeForm() = default;

// The object name is the key by which Action() finds the action. A Key of 0 means no shortcut.
TCustomAction* TKvRearrangeForm::NewAction(const char* Name, const QString& Caption, const QString& Hint,
                                           TShortCut Key, std::function<void()> Execute) {
  auto* action = new TAction(FMoveActions);
  action->setObjectName(QLatin1StringView(Name));
  action->SetCaption(Caption);
  action->SetHint(Hint);
  if (Key) action->SetShortCut(Key);
  // The sender is dropped, since each closure already knows which list it works on.
  action->OnExecute = [Execute = std::move(Execute)](TObject*) { Execute(); };
  return action;
}

// DropDown is an output: the button is created here and stored in the caller's field. A click on
// it runs DefaultSort, while its arrow opens Popup with the other orders.
TToolBar* TKvRearrangeForm::NewToolBar(const char* Name, TCustomAction* Up, TCustomAction* Down, TToolButton*& DropDown,
                                       TPopupActionBar* Popup, std::function<void()> DefaultSort) {
  auto* bar = new TToolBar(this);
  bar->SetName(QLatin1StringView(Name));
  bar->SetAutoSize(true);
  for (TCustomAction* action : {Up, Down}) {
    auto* button = new TToolButton(bar);
    button->SetAction(action);
    bar->AppendItem(button);
  }
  DropDown = new TToolButton(bar);
  DropDown->SetStyle(tbsDropDown);
  DropDown->SetDropdownMenu(Popup);
  connect(DropDown, &QToolButton::clicked, this, GuardedSlot([DefaultSort = std::move(DefaultSort)] { DefaultSort(); }));
  bar->AppendItem(DropDown);
  return bar;
}

void TKvRearrangeForm::BuildLayout() {
  // Builds one list's header, with the check box at the left and the toolbar pushed to the right
  // by the stretch. Box and Bar move from the form to the panel, so both must exist already.
  auto panel = [this](const char* Name, QCheckBox* Box, TToolBar* Bar) {
    auto* pnl = new QWidget(this);
    pnl->setObjectName(QLatin1StringView(Name));
    pnl->setFixedHeight(28);
    auto* row = new QHBoxLayout(pnl);
    row->setContentsMargins(2, 0, 2, 0);
    Box->setParent(pnl);
    Bar->setParent(pnl);
    row->addWidget(Box);
    row->addStretch(1);
    row->addWidget(Bar, 0, Qt::AlignVCenter);
    return pnl;
  };
  FPnlIntf = panel("pnlIntf", FInterfaceBox, FToolbar1);
  FPnlImpl = panel("pnlImpl", FImplementationBox, FToolbar2);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  grid->addWidget(FPnlIntf, 0, 0);
  grid->addWidget(FPnlImpl, 0, 1);
  grid->addWidget(FIntfListView, 1, 0);
  grid->addWidget(FImplListView, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  grid->setRowMinimumHeight(0, 28);
  // The grid's minimum: 525 by 131 (two columns of half of it).
  grid->setColumnMinimumWidth(0, 525 / 2);
  // Integer division makes each column's minimum 262.
  grid->setColumnMinimumWidth(1, 525 / 2);
  // Gives 103 for the lists, which with the header row's 28 makes 131, spacing not counted.
  grid->setRowMinimumHeight(1, 131 - 28);

  FPnlButtons = new QWidget(this);
  FPnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* buttons = new QHBoxLayout(FPnlButtons);
  buttons->setContentsMargins(2, 4, 2, 2);
  FReformatBox->setParent(FPnlButtons);
  FOKBtn->setParent(FPnlButtons);
  FDefaultBtn->setParent(FPnlButtons);
  FCancelBtn->setParent(FPnlButtons);
  buttons->addWidget(FReformatBox);
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FDefaultBtn);
  buttons->addWidget(FCancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  // The grid gets all extra height when the dialog grows; the button row keeps its own.
  layout->addLayout(grid, 1);
  layout->addWidget(FPnlButtons);
}

void TKvRearrangeForm::InitImages() {
  FModelImages = GetImageList(ImageSize);
  // Without an image list the commands and rows keep their text only, as GetImages also returns
  // early then.
  if (!FModelImages) return;
  FMoveActions->SetImages(FModelImages);
  for (TToolBar* bar : {FToolbar1, FToolbar2}) bar->SetImages(FModelImages);
  for (TPopupActionBar* popup : {FIntfPopup, FImplPopup}) popup->SetImages(FModelImages);
  const int upImage = LoadImage(FModelImages, QStringLiteral("Move Up"));
  const int downImage = LoadImage(FModelImages, QStringLiteral("Move Down"));
  const int sortImage = LoadImage(FModelImages, QStringLiteral("Sort"));
  for (TCustomAction* action : {FIntfMoveUpAction, FImplMoveUpAction}) action->SetImageIndex(upImage);
  for (TCustomAction* action : {FIntfMoveDownAction, FImplMoveDownAction}) action->SetImageIndex(downImage);
  for (TToolButton* button : {FIntfDropDownItem, FImplDropDownItem}) button->SetImageIndex(sortImage);
}

void TKvRearrangeForm::GetImages(TCodeItem* Item, QIcon& Image, QIcon& StateImage) {
  if (!FModelImages || !Item) return;
  // A temporary display row is filled as for a display list, so the dialog takes its kind and
  // visibility images from the same indexes.
  TCacheItem record;
  const TSourceLanguage* language = Item->Language();
  FillCacheItem(record, Item, language ? language->LanguageKind() : lanPascal);
  if (record.KindImage >= 0) Image = FModelImages->Icon(LoadImage(FModelImages, record.KindImage));
  // A negative index means no image. Parents without visibility support get no state image, so
  // their rows are not indented for one.
  if (FSupportsVisibility && record.VisIndex >= 0) StateImage = FModelImages->Icon(LoadImage(FModelImages, record.VisIndex));
}

// Compares the object names given in NewAction exactly and returns nullptr for an unknown name.
TCustomAction* TKvRearrangeForm::Action(const QString& Name) const {
  for (int i = 0; i < FMoveActions->ActionCount(); ++i)
    if (FMoveActions->Actions(i)->objectName() == Name) return FMoveActions->Actions(i);
  return nullptr;
}

TRearrangeListModel* TKvRearrangeForm::ModelOf(TRearrangeListView* List) const {
  // Any list other than the interface list counts as the implementation list, here and in BoxOf.
  return List == FIntfListView ? FIntfModel : FImplModel;
}

QCheckBox* TKvRearrangeForm::BoxOf(TRearrangeListView* List) const {
  return List == FIntfListView ? FInterfaceBox : FImplementationBox;
}

void TKvRearrangeForm::LoadList(TRearrangeListView* List, const std::vector<TCodeItem*>& Items) {
  // Replaces the whole order at once, which loses the focused row; MoveFocused keeps it by moving
  // a single row.
  ModelOf(List)->SetItems(Items);
  UpdateMoveActions(List);
}

void TKvRearrangeForm::SetIntfItems(const TList& Items) {
  // The order received is kept apart from the model, so Restore Code Order can return to it after
  // any number of changes.
  FOriginalIntf = ItemsOf(Items);
  RestoreIntfOrder();
}

void TKvRearrangeForm::SetImplItems(const TList& Items) {
  FOriginalImpl = ItemsOf(Items);
  RestoreImplOrder();
}

void TKvRearrangeForm::GetIntfItems(TList& Items) const { CopyToList(FIntfModel->Items(), Items); }

void TKvRearrangeForm::GetImplItems(TList& Items) const { CopyToList(FImplModel->Items(), Items); }

void TKvRearrangeForm::RestoreIntfOrder() {
  LoadList(FIntfListView, FOriginalIntf);
  // The order on screen is again the one received, so earlier manual moves no longer count.
  FIntfByHand = false;
}

void TKvRearrangeForm::RestoreImplOrder() { LoadList(FImplListView, FOriginalImpl); }

TRearrangeOptions TKvRearrangeForm::RearrangeOptions() const {
  TRearrangeOptions options;
  if (FInterfaceBox->isChecked()) options.Include(reInterface);
  if (FImplementationBox->isChecked()) options.Include(reImplementation);
  if (FReformatBox->isChecked()) options.Include(reReformatIntf);
  // A manual order matters only if the interface is rearranged at all: after a drag and then
  // clearing the box, neither reInterface nor reUserOrder is included.
  if (FIntfByHand && options.Contains(reInterface)) options.Include(reUserOrder);
  return options;
}

bool TKvRearrangeForm::Execute() { return exec() == mrOk; }

void TKvRearrangeForm::OrderChanged(TRearrangeListView* List) {
  // Any change the user makes to an order selects that part for rearranging; the user can still
  // clear the box afterwards.
  BoxOf(List)->setChecked(true);
  UpdateMoveActions(List);
}

void TKvRearrangeForm::UpdateMoveActions(TRearrangeListView* List) {
  const int focused = List->FocusedRow();
  const int count = ModelOf(List)->rowCount();
  TCustomAction* up = List == FIntfListView ? FIntfMoveUpAction : FImplMoveUpAction;
  TCustomAction* down = List == FIntfListView ? FIntfMoveDownAction : FImplMoveDownAction;
  // In a list of three, row 0 allows only down, row 1 both and row 2 only up. Without a focused
  // row (-1) both are disabled.
  up->SetEnabled(focused > 0);
  down->SetEnabled(focused >= 0 && focused < count - 1);
}

void TKvRearrangeForm::MoveFocused(TRearrangeListView* List, int Delta) {
  const int focused = List->FocusedRow();
  const int target = focused + Delta;
  // The test of focused is needed besides that of target: with no focused row, -1 plus 1 gives 0,
  // which would pass as a valid target.
  if (focused < 0 || target < 0 || target >= ModelOf(List)->rowCount()) return;
  ModelOf(List)->MoveRow(focused, target);
  if (List == FIntfListView) FIntfByHand = true;
  // Focus follows the item, so repeated presses carry the same one further.
  List->setCurrentIndex(ModelOf(List)->index(target));
  List->scrollTo(List->currentIndex());
  OrderChanged(List);
}

void TKvRearrangeForm::MoveItemUp(TRearrangeListView* List) { MoveFocused(List, -1); }

void TKvRearrangeForm::MoveItemDown(TRearrangeListView* List) { MoveFocused(List, 1); }

void TKvRearrangeForm::SortItems(TRearrangeListView* List, const std::function<int(void*, void*)>& Compare) {
  // The sort works on a copy, and the model gets the result in one reset.
  TList items;
  CopyToList(ModelOf(List)->Items(), items);
  items.Sort([&Compare](void* Item1, void* Item2) { return Compare(Item1, Item2); });
  LoadList(List, ItemsOf(items));
  // A sort replaces the manual order, so the mark is cleared; a move made after the sort sets it
  // again.
  if (List == FIntfListView) FIntfByHand = false;
  OrderChanged(List);
}

void TKvRearrangeForm::SortImplementationOnInterface() {
  // Uses the interface order now on screen, including unsaved moves, and not the one the dialog
  // was opened with.
  const TImplOnIntfComparer compare(FIntfModel->Items());
  // Passed by reference so that the position map is not copied; the comparer outlives the call,
  // which finishes the sort before it returns.
  SortItems(FImplListView, std::cref(compare));
}

void TKvRearrangeForm::DefaultIntfSort() {
  // A module's items are sorted by name alone; all other parents put visibility first, then kind
  // and name.
  SortItems(FIntfListView, FParentKind == ckModule ? CodeItemNameSort : CodeItemVisibilityKindSort);
}

void TKvRearrangeForm::DefaultImplSort() {
  SortItems(FImplListView, FParentKind == ckModule ? CodeItemNameSort : CodeItemKindSort);
}

// Both sorts tick their boxes through OrderChanged, so this rearranges both parts. If done()
// refuses the order, the dialog stays open with the sorted lists.
void TKvRearrangeForm::DefaultClick() {
  DefaultIntfSort();
  DefaultImplSort();
  done(mrOk);
}

// Tests a range of the enumeration, so it depends on the kinds from ckClass to ckRecordHelper
// staying together in their order.
bool TKvRearrangeForm::IsClassLikeParent() const { return TCodeItems::Range(ckClass, ckRecordHelper).Contains(FParentKind); }

// A member with default visibility has no section keyword of its own, so behind a member of
// another visibility it would fall into that section. The check walks the interface list once and
// asks at each such place; a No stops it and returns false.
bool TKvRearrangeForm::CheckDefaultVisibility() {
  bool nonDefault = false;
  bool nonField = false;
  bool ask = true;
  // Yes goes on, Yes to All goes on without asking again, No stops.
  const auto goOn = [&](const QString& Text) {
    // After Yes to All the remaining places pass without a question.
    if (!ask) return true;
    TQuestion question;
    question.DlgType = mtWarning;
    question.Buttons = TMsgDlgButtons{mbYes, mbNo, mbYesToAll};
    const TModalResult answer = TQuestionDialogMessage::Execute(nullptr, Text, question).ModalResult;
    if (answer == mrYesToAll) ask = false;
    // Any other answer, including a dialog closed without a choice, counts as No.
    return answer == mrYes || answer == mrYesToAll;
  };
  for (TCodeItem* item : FIntfModel->Items()) {
    const bool field = item->Kind() == ckField;
    if (item->Visibility() != scDefault) {
      nonDefault = true;
      if (!field) nonField = true;
    } else if (field) {
      // Default fields must come before everything but other default fields. A default method M
      // followed by a default field F sets nonField at M and asks at F.
      if ((nonDefault || nonField) &&
          !goOn(QStringLiteral("Fields with default visibility must be placed before all other members,\r"
                               "Continue and allow visibility to change?")))
        return false;
    } else {
      // Noted before the question, so that default fields further down are checked against this
      // member. With a private field A and then a default method B, A sets nonDefault and B asks.
      nonField = true;
      if (nonDefault && !goOn(QStringLiteral("Members with default visibility must be placed before all other members.\r"
                                             "Continue and allow visibility to change?")))
        return false;
    }
  }
  return true;
}

// OK, Default and Cancel all end here. Only an OK result is checked, and only for class-like
// parents.
void TKvRearrangeForm::done(int Result) {
  if (Result == mrOk) {
    // Starts as false, so the dialog closes only if the check completes and agrees.
    bool accepted = false;
    GuardedCall([&] { accepted = !IsClassLikeParent() || CheckDefaultVisibility(); });
    if (!accepted) return;
  }
  // The placement is saved on Cancel too, but only from a normal window, so a maximized or
  // minimized size does not replace the stored one.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this); });
  TFormEx::done(Result);
}

void TKvRearrangeForm::DoShow() {
  TFormEx::DoShow();
  // Focus on the interface list makes the move keys work at once, since they need a focused list.
  if (FIntfListView->isVisible() && FIntfListView->isEnabled()) FIntfListView->setFocus(Qt::OtherFocusReason);
  else FOKBtn->setFocus(Qt::OtherFocusReason);
}

void TKvRearrangeForm::RecalcToolbarSizes() {
  for (TToolBar* bar : {FToolbar1, FToolbar2}) bar->Realign();
}

void TKvRearrangeForm::ShortCutPressed(TShortCut Key, bool& Handled) {
  const bool up = Key == ShortCut(VK_UP, TShiftState{ssCtrl});
  if (!up && Key != ShortCut(VK_DOWN, TShiftState{ssCtrl})) return;
  // Both lists' move commands have these keys: they act on the list that has the focus.
  Handled = true;
  TRearrangeListView* list = FIntfListView->hasFocus() ? FIntfListView : FImplListView->hasFocus() ? FImplListView : nullptr;
  if (!list) return;
  TCustomAction* action = list == FIntfListView ? (up ? FIntfMoveUpAction : FIntfMoveDownAction)
                                                : (up ? FImplMoveUpAction : FImplMoveDownAction);
  // MoveFocused checks the range itself, so the key changes nothing at the first or last row.
  action->Execute();
}

// Runs the dialog for Parent's items. After Cancel it returns false and leaves Intf, Impl and
// Options as they were; Options is only written, so its value on entry does not preset the boxes.
bool RearrangeFormSortItems(TCodeItem* Parent, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  std::unique_ptr<TKvRearrangeForm> form(TBaseForm::Create<TKvRearrangeForm>());
  // Without a parent the kind is ckNone: the default sorts then treat it as a non-module, and the
  // visibility check is skipped.
  const TCodeItemKind kind = Parent ? Parent->Kind() : ckNone;
  form->SetParentKind(kind);
  const TSourceLanguage* language = Parent && Parent->Language() ? Parent->Language() : DefaultLanguage;
  // A module has no classifier, so its rows show no visibility images.
  const TClassifierKind* classifier = language && kind != ckModule ? language->ClassifierKind(kind) : nullptr;
  form->SetSupportsVisibility(classifier && classifier->SupportsVisibility());
  form->SetIntfItems(Intf);
  form->SetImplItems(Impl);
  if (!form->Execute()) return false;
  // The lists get the same item pointers back in their new order, even if a box is not ticked;
  // Options tells the caller which part to rearrange.
  form->GetIntfItems(Intf);
  form->GetImplItems(Impl);
  Options = form->RearrangeOptions();
  return true;
}

}  // namespace kyx
