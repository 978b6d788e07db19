/*
 * Lets the user pick one class, member or routine of a module to compare. SelectEntity makes and
 * places the dialog, Execute prepares and runs it, and the choice goes back into the caller's
 * bookmark. The tree starts with top-level nodes only and fills each when it is expanded or when
 * an item below it is to be selected. A bit mask indexed by item kind decides which class members
 * appear, and a change of it rebuilds the tree. The nodes hold plain pointers to code items, so
 * the module must outlive the dialog's use of it.
 */
#include "KvTarvo/SelRefFrm.h"

#include "Controls/ControlsEx.h"
#include "Diff/DiffModel.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace kyx {

namespace {

// One bit serves all nested types: EntityFilterPasses lets it admit delegates and enums as well as
// ckUnhandledType.
constexpr int cNestedTypesBit = ckUnhandledType;
// cEntityRole and cKindRole have the same number without clashing, since one is used on tree nodes
// and the other on filter entries.
constexpr int cEntityRole = Qt::UserRole;
constexpr int cUnfilledRole = Qt::UserRole + 1;
constexpr int cKindRole = Qt::UserRole;

// Bit must lie in 0 to 31; a wider shift of a 32-bit value is undefined in C++.
bool HasBit(uint32_t Mask, int Bit) { return (Mask & (uint32_t(1) << Bit)) != 0; }

// Accepts null, because TrySelect passes a parent that may not exist.
bool IsClassKind(const TCodeItem* Item) { return Item && ClassKinds.Contains(Item->Kind()); }

// A direct child of the module that is a routine and not the implementation of an earlier
// declaration.
bool IsModuleProcedure(const TCodeItem* Item) {
  if (Item->Kind() != ckProcedure) return false;
  const auto* proc = dynamic_cast<const TProcItem*>(Item);
  return proc && !proc->Decl();
}

// Asked before the "module procedures" node is made, so that node never opens empty.
bool HasModuleProcedures(const TModuleItem* Module) {
  for (int i = 0; i < Module->ChildCount(); ++i)
    if (IsModuleProcedure(Module->Children(i))) return true;
  return false;
}

// The name, with "(parameters)" for routines and methods and "[parameters]" for indexers.
QString EntityCaption(const TCodeItem* Item) {
  // The caption is also the sort key of the tree, so overloads are ordered by their parameters. An
  // item that fails the cast keeps its plain name.
  if (Item->Kind() == ckProcedure || Item->Kind() == ckMethod) {
    if (const auto* proc = dynamic_cast<const TProcItem*>(Item))
      return Item->Name() + QStringLiteral("(") + proc->Parameters() + QStringLiteral(")");
  } else if (Item->Kind() == ckProperty) {
    if (const auto* prop = dynamic_cast<const TPropertyItem*>(Item); prop && prop->IsIndexer())
      return Item->Name() + QStringLiteral("[") + prop->ArrayStr() + QStringLiteral("]");
  }
  return Item->Name();
}

// Reads back the pointer AddNode stored as an integer. The node does not own the item.
TCodeItem* NodeEntity(const QTreeWidgetItem* Node) {
  return Node ? reinterpret_cast<TCodeItem*>(Node->data(0, cEntityRole).value<quintptr>()) : nullptr;
}

// A tree node sorted by its text without regard to case.
class TEntityNode : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // QTreeWidget calls this operator when it sorts.
  bool operator<(const QTreeWidgetItem& Other) const override { return CompareText(text(0), Other.text(0)) < 0; }
};

// The entries of the filter list, in their order: nested types, then the member kinds.
constexpr TCodeItemKind FilterKinds[] = {ckUnhandledType, ckField, ckMethod, ckProperty, ckEvent};

}  // namespace

// Aligns the right edges and leaves 2 pixels below the anchor, then moves the form into the work
// area. For an anchor at (100, 900) of 200 x 20, a form of 480 x 380 and a work area of 1920 x
// 1080 from (0, 0), left is -180 and becomes 0; top is 922, would end at 1302, and becomes 700.
// Position plus size is used because QRect::right() and bottom() are one less.
QPoint SelectEntityFormPos(const QRect& Anchor, QSize Size, const QRect& WorkArea) {
  int left = Anchor.x() + Anchor.width() - Size.width();
  int top = Anchor.y() + Anchor.height() + 2;
  if (left < WorkArea.x()) left = WorkArea.x();
  if (top + Size.height() > WorkArea.y() + WorkArea.height()) top = WorkArea.y() + WorkArea.height() - Size.height();
  return {left, top};
}

// Classes are refused whatever the mask says, as BuildTree gives them nodes of their own at the
// top level. The nested types bit is tried next, then the kind's own bit, with the range checked
// before the shift.
bool EntityFilterPasses(uint32_t Mask, int Kind) {
  const auto kind = static_cast<TCodeItemKind>(Kind);
  if (ClassKinds.Contains(kind)) return false;
  if (HasBit(Mask, cNestedTypesBit) && (DelegateKinds.Contains(kind) || kind == ckEnum || kind == ckUnhandledType))
    return true;
  return Kind >= 0 && Kind < 32 && HasBit(Mask, Kind);
}

TKvTarvoSelectEntityForm::TKvTarvoSelectEntityForm(QWidget* AOwner) : TBaseForm(AOwner) {
  setObjectName(QStringLiteral("KvTarvoSelectEntityForm"));
  setWindowTitle(QStringLiteral("Select Entity to Compare"));
  setMinimumSize(301, 301);

  FImages = new TVirtualImageList(this, 16, 16);
  FImages->setObjectName(QStringLiteral("imgModel"));
  AddTarvoImages(*FImages, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});

  FTreeView = new QTreeWidget(this);
  FTreeView->setObjectName(QStringLiteral("TreeView"));
  FTreeView->setHeaderHidden(true);
  FTreeView->setColumnCount(1);
  FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  FTreeView->setSortingEnabled(true);
  FTreeView->sortByColumn(0, Qt::AscendingOrder);
  FTreeView->setIconSize(QSize(16, 16));
  // The form sees the tree's keys first; eventFilter turns Space and Enter into a choice.
  FTreeView->installEventFilter(this);

  FBtnYes = new QPushButton(QStringLiteral("Select && &Refresh"), this);
  FBtnYes->setObjectName(QStringLiteral("btnYes"));
  // Enter answers mrYes through this button where no other widget takes the key; in the tree it
  // means mrOk.
  FBtnYes->setDefault(true);
  FBtnOK = new QPushButton(QStringLiteral("Just Select"), this);
  FBtnOK->setObjectName(QStringLiteral("btnOK"));
  FBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* filterLabel = new QLabel(QStringLiteral("Entity Filter"), this);
  FMemberFilter = new QListWidget(this);
  FMemberFilter->setObjectName(QStringLiteral("lstMemberFilter"));

  auto* panel = new QVBoxLayout;
  panel->addWidget(FBtnYes);
  panel->addWidget(FBtnOK);
  panel->addWidget(FBtnCancel);
  panel->addSpacing(12);
  panel->addWidget(filterLabel);
  panel->addWidget(FMemberFilter, 1);
  // The buttons and the filter in a column of their own width; the tree takes the rest.
  auto* panelHost = new QWidget(this);
  panelHost->setLayout(panel);
  panel->setContentsMargins(0, 0, 0, 0);
  panelHost->setFixedWidth(140);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(FTreeView, 1);
  layout->addWidget(panelHost);
  resize(480, 380);

  connect(FBtnYes, &QPushButton::clicked, this, [this] { SetModalResult(mrYes); });
  connect(FBtnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(FBtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  SetCancelButton(FBtnCancel);
  // Filling on expansion keeps the first build short, as members are read only for classes that
  // are opened.
  connect(FTreeView, &QTreeWidget::itemExpanded, this,
          GuardedSlot([this](QTreeWidgetItem* Node) { FillNode(Node); }));

  // The filter entries (no events while they are made).
  for (TCodeItemKind kind : FilterKinds) {
    const QString caption =
        kind == ckUnhandledType ? QStringLiteral("Nested Types") : CodeItemDisplayNamePlural(kind, lanPascal);
    auto* entry = new QListWidgetItem(caption, FMemberFilter);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    entry->setData(cKindRole, int(kind));
  }
  // Done before itemChanged is connected, so setting the first check marks starts no rebuild.
  UpdateFilterChecks();
  connect(FMemberFilter, &QListWidget::itemChanged, this, GuardedSlot([this] { FilterChanged(); }));

  // Comes last, so that a stored state is applied over the default size set above.
  FormStateStore().GetFormState(this);
}

TKvTarvoSelectEntityForm::~TKvTarvoSelectEntityForm() = default;

// Each setCheckState can emit itemChanged. The flag keeps FilterChanged from reading a
// half-updated list and overwriting FFilter with it.
void TKvTarvoSelectEntityForm::UpdateFilterChecks() {
  FUpdatingChecks = true;
  for (int i = 0; i < FMemberFilter->count(); ++i) {
    QListWidgetItem* entry = FMemberFilter->item(i);
    entry->setCheckState(HasBit(FFilter, entry->data(cKindRole).toInt()) ? Qt::Checked : Qt::Unchecked);
  }
  FUpdatingChecks = false;
}

// The mask is made anew from the check marks, so a bit without an entry in the list, which
// SetFilter or Prepare may have set, is gone after the user's next change. itemChanged also
// reports changes other than a check mark; an equal mask then ends the call.
void TKvTarvoSelectEntityForm::FilterChanged() {
  if (FUpdatingChecks) return;
  uint32_t mask = 0;
  for (int i = 0; i < FMemberFilter->count(); ++i) {
    const QListWidgetItem* entry = FMemberFilter->item(i);
    if (entry->checkState() == Qt::Checked) mask |= uint32_t(1) << entry->data(cKindRole).toInt();
  }
  if (mask == FFilter) return;
  FFilter = mask;
  BuildTree();
}

void TKvTarvoSelectEntityForm::SetFilter(uint32_t Value) {
  if (Value == FFilter) return;
  FFilter = Value;
  UpdateFilterChecks();
  BuildTree();
}

QTreeWidgetItem* TKvTarvoSelectEntityForm::AddNode(QTreeWidgetItem* Parent, TCodeItem* Item, const QString& Caption,
                                                   bool HasChildren) {
  auto* node = Parent ? new TEntityNode(Parent) : new TEntityNode(FTreeView);
  node->setText(0, Caption);
  node->setData(0, cEntityRole, QVariant::fromValue(reinterpret_cast<quintptr>(Item)));
  // The module node stands for its routines and takes their image.
  const int image = CodeItemImageIndex(Item->Kind() == ckModule ? ckProcedure : Item->Kind());
  node->setIcon(0, FImages->Icon(image));
  if (HasChildren) {
    // Marks a node whose children are not made yet; the indicator is forced on so that it can be
    // expanded while still empty.
    node->setData(0, cUnfilledRole, true);
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
  return node;
}

void TKvTarvoSelectEntityForm::BuildTree() {
  // Read before clear() deletes the nodes that hold the selection.
  TCodeItem* remembered = SelectedEntity();
  {
    // Painting and the tree's signals are held back only while the nodes are replaced. The block
    // ends before SelectItem, so expanding a node there signals normally.
    TControlUpdateBlocker lock(FTreeView);
    const QSignalBlocker blocker(FTreeView);
    FTreeView->clear();
    if (FModule) {
      for (int i = 0; i < FModule->TypeCount(); ++i) {
        TCodeItem* item = FModule->TypeItems(i);
        if (IsClassKind(item)) AddNode(nullptr, item, item->ClassNamePath(), true);
      }
      if (FModule->Language() && FModule->Language()->IsPascal() && HasModuleProcedures(FModule))
        AddNode(nullptr, FModule, QStringLiteral("module procedures"), true);
    }
  }
  if (remembered) SelectItem(remembered);
}

void TKvTarvoSelectEntityForm::FillNode(QTreeWidgetItem* Node) {
  if (!Node || !Node->data(0, cUnfilledRole).toBool()) return;
  // The mark is cleared before filling, so a second expansion, or TrySelect followed by
  // itemExpanded, adds no duplicates. With the indicator policy reset, a class whose members are
  // all filtered out loses its arrow.
  Node->setData(0, cUnfilledRole, false);
  Node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  TCodeItem* entity = NodeEntity(Node);
  if (!entity) return;
  // The module node lists its routines whatever the filter says.
  if (entity == FModule) {
    for (int i = 0; i < FModule->ChildCount(); ++i) {
      TCodeItem* child = FModule->Children(i);
      if (IsModuleProcedure(child)) AddNode(Node, child, EntityCaption(child), false);
    }
    return;
  }
  std::vector<TCodeItem*> members;
  for (int i = 0; i < entity->ChildCount(); ++i) {
    TCodeItem* child = entity->Children(i);
    if (EntityFilterPasses(FFilter, child->Kind())) members.push_back(child);
  }
  const TSourceLanguage* language = entity->Language();
  // Names are compared by the rules of the item's language, or by plain CompareText without one.
  // Equal names, such as overloads, are added in child order.
  std::stable_sort(members.begin(), members.end(), [language](const TCodeItem* A, const TCodeItem* B) {
    return language ? language->CompareText(A->Name(), B->Name()) < 0 : CompareText(A->Name(), B->Name()) < 0;
  });
  for (TCodeItem* member : members) AddNode(Node, member, EntityCaption(member), false);
}

// Finds only nodes that exist already; the members of a class never opened are missing, which is
// why TrySelect fills the parent first.
QTreeWidgetItem* TKvTarvoSelectEntityForm::FindNode(const TCodeItem* Item) const {
  for (QTreeWidgetItemIterator it(FTreeView); *it; ++it)
    if (NodeEntity(*it) == Item) return *it;
  return nullptr;
}

// A member is looked for below its class, a routine below the module node; that node is filled and
// opened before the search. A nested class opens its outer class too, but its own node is at the
// top level. Returns false for null or for an item the tree does not show.
bool TKvTarvoSelectEntityForm::TrySelect(TCodeItem* Item) {
  if (!Item) return false;
  QTreeWidgetItem* parentNode = nullptr;
  if (IsClassKind(Item->Parent()))
    parentNode = FindNode(Item->Parent());
  else if (Item->Kind() == ckProcedure)
    parentNode = FindNode(FModule);
  if (parentNode) {
    FillNode(parentNode);
    parentNode->setExpanded(true);
  }
  QTreeWidgetItem* node = FindNode(Item);
  if (!node) return false;
  FTreeView->setCurrentItem(node);
  node->setSelected(true);
  FTreeView->scrollToItem(node);
  return true;
}

void TKvTarvoSelectEntityForm::SelectItem(TCodeItem* Item) {
  // An item hidden by the filter gives way to its parent, one level up only; null selects nothing.
  if (!TrySelect(Item) && Item) TrySelect(Item->Parent());
}

TCodeItem* TKvTarvoSelectEntityForm::SelectedEntity() const {
  const QList<QTreeWidgetItem*> selected = FTreeView->selectedItems();
  TCodeItem* entity = selected.isEmpty() ? nullptr : NodeEntity(selected.constFirst());
  // The module node is no valid answer and counts as no selection, so done() refuses it.
  return entity && entity->Kind() != ckModule ? entity : nullptr;
}

// Widens the filter so that the marked item can be shown; bits are added, never removed. A marked
// enum, for instance, turns on nested types and ticks that box. The tree is not rebuilt for this,
// since a node not filled yet reads FFilter when it is filled.
void TKvTarvoSelectEntityForm::Prepare(TModuleItem* Module, const TDiffBookMark& Mark) {
  FModule = Module;
  BuildTree();
  uint32_t widened = FFilter;
  const TCodeItemKind kind = Mark.Kind();
  if (DelegateKinds.Contains(kind) || kind == ckEnum || kind == ckUnhandledType || ClassKinds.Contains(kind))
    widened |= uint32_t(1) << cNestedTypesBit;
  else if (kind >= ckField && kind <= ckResClause)
    widened |= uint32_t(1) << kind;
  if (widened != FFilter) {
    FFilter = widened;
    UpdateFilterChecks();
  }
  SelectItem(Mark.Find(Module));
}

// Cancelling leaves Mark untouched. After mrOk or mrYes a selection exists, because done() does
// not close the dialog without one.
bool TKvTarvoSelectEntityForm::Execute(TModuleItem* Module, TDiffBookMark& Mark) {
  Prepare(Module, Mark);
  const int result = exec();
  if (result != mrOk && result != mrYes) return false;
  Mark.SetItem(SelectedEntity());
  return true;
}

bool TKvTarvoSelectEntityForm::SelectEntity(TModuleItem* Module, TDiffBookMark& Mark, QWidget* Anchor, bool& Refresh) {
  Refresh = false;
  std::unique_ptr<TKvTarvoSelectEntityForm> form(TBaseForm::Create<TKvTarvoSelectEntityForm>());
  if (Anchor) {
    const QRect anchor(Anchor->mapToGlobal(QPoint(0, 0)), Anchor->size());
    // The work area is taken at the anchor's centre, so the form stays on the anchor's screen.
    // Without an anchor its position is left alone.
    form->move(SelectEntityFormPos(anchor, form->frameGeometry().size(), GetDesktopWorkArea(anchor.center())));
  }
  const bool result = form->Execute(Module, Mark);
  // Only "Select & Refresh" (mrYes) asks for a refresh; "Just Select" returns true with Refresh
  // false.
  Refresh = result && form->result() == mrYes;
  return result;
}

bool TKvTarvoSelectEntityForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FTreeView && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      SetModalResult(mrOk);
      // Returning true keeps the key from the tree and from the default button, which would answer
      // mrYes.
      return true;
    }
  }
  return TBaseForm::eventFilter(Watched, Event);
}

// Without a selection the result is reset and the exception skips both the state save and the base
// call, so the dialog stays open for another try. Cancel needs no selection and still saves the
// window state.
void TKvTarvoSelectEntityForm::done(int Result) {
  GuardedCall([&] {
    if ((Result == mrOk || Result == mrYes) && !SelectedEntity()) {
      SetModalResult(mrNone);
      throw EKvToolsException(QStringLiteral("No entity selected"));
    }
    FormStateStore().SaveFormState(this);
    TBaseForm::done(Result);
  });
}

}  // namespace kyx
