#include "UnitDepsWidgets/Kyx.Depgraf.DetailsTree.h"

#include "World/AppExceptions.h"

#include <QMouseEvent>
#include <utility>
#include <vector>

namespace kyx {

TDetailsTreeView::TDetailsTreeView(QWidget* Parent) : TTreeViewEx(Parent) {
  SetReadOnly(true);
  FNodes.OnChange = [this] { ShowNodes(); };
}

TDetailsTreeView::~TDetailsTreeView() {
  FNodes.OnChange = nullptr;
  BeginDestroy();
}

TDetailsNode* TDetailsTreeView::NodeOf(const TTreeNode* Item) const {
  return Item ? static_cast<TDetailsNode*>(Item->Data()) : nullptr;
}

void TDetailsTreeView::ShowNodes() {
  Items().BeginUpdate();
  FItems.clear();
  FLinkTargets.clear();
  Items().Clear();
  // Depth first with a stack of our own: a cycle path or an indirect uses chain may be long.
  std::vector<std::pair<const TDetailsNode*, TTreeNode*>> Pending;  // node, parent item
  for (int I = FNodes.Count() - 1; I >= 0; --I) Pending.emplace_back(FNodes.Items(I), nullptr);
  std::vector<std::pair<TTreeNode*, const TDetailsNode*>> Links;
  while (!Pending.empty()) {
    const auto [Node, ParentItem] = Pending.back();
    Pending.pop_back();
    TTreeNode* Item = Items().AddChildObject(ParentItem, Node->Text(), const_cast<TDetailsNode*>(Node));
    SetNodeImageIndex(Item, Node->ImageIndex());
    if (Node->Parent() && Node->Module() && FFoundState > 0 && FNotFoundState > 0)
      Item->SetStateIndex(Node->Module()->FileNotFound() ? FNotFoundState : FFoundState);
    FItems.insert(Node, Item);
    if (Node->IsLink()) Links.emplace_back(Item, Node->LinkTarget());
    for (int I = Node->Count() - 1; I >= 0; --I) Pending.emplace_back(Node->Items(I), Item);
  }
  // A link may be shown before the first place of its unit: links are resolved once every
  // item exists.
  for (const auto& [Item, Target] : Links)
    if (TTreeNode* TargetItem = FItems.value(Target)) FLinkTargets.insert(Item, TargetItem);
  if (TTreeNode* Root = Items().GetFirstNode()) {
    if (FBuilder && FBuilder->ExpandsRootFully())
      Root->Expand(true);
    else
      Root->Expand(false);
    SetSelected(Root);
  }
  Items().EndUpdate();
}

QString TDetailsTreeView::NamedUnit() const {
  if (!FBuilder) return QString();
  return FBuilder->NamedUnit(NodeOf(Selected()));
}

void TDetailsTreeView::Navigate() {
  if (TTreeNode* Target = LinkTarget(Selected())) {
    SetSelected(Target);
    Target->MakeVisible();
  }
}

void TDetailsTreeView::Request(const TUnitRequestEvent& Event) {
  if (Event) Event(NamedUnit());
}

void TDetailsTreeView::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    Key = 0;
    Request(OnExploreUnit);
    return;
  }
  TTreeViewEx::KeyDown(Key, Shift);
}

void TDetailsTreeView::mousePressEvent(QMouseEvent* Event) {
  const Qt::KeyboardModifiers Modifiers =
      Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool Explore = Modifiers == Qt::ControlModifier;
  const bool Open = Modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  if (Event->button() != Qt::LeftButton || !(Explore || Open)) {
    TTreeViewEx::mousePressEvent(Event);
    return;
  }
  // The pressed item becomes the selected one (a Ctrl click would take the selection away),
  // then the owner is asked.
  Event->accept();
  GuardedCall([&] {
    const QPoint P = Event->position().toPoint();
    if (TTreeNode* Item = GetNodeAt(P.x(), P.y()); Item && !IsOnItemButton(P.x(), P.y())) SetSelected(Item);
    Request(Explore ? OnExploreUnit : OnOpenUnit);
  });
}

void TDetailsTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TTreeViewEx::MouseUp(Button, Shift, X, Y);
  // A click on a link goes to the first place of its unit.
  if (Button == mbLeft) {
    TTreeNode* Item = GetNodeAt(X, Y);
    if (Item && Item == Selected() && IsLink(Item) && !IsOnItemButton(X, Y)) Navigate();
  }
}

bool TDetailsTreeView::PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) {
  const bool DefaultDraw = TTreeViewEx::PrePaintItem(Node, State, Canvas);
  if (IsLink(Node)) Canvas.Font.setUnderline(true);
  return DefaultDraw;
}

}  // namespace kyx
