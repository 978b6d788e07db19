// The explorer frame's drag and drop and in-place rename: containers dragged in the tree
// reorder declarations, add interface support or change an ancestor; member rows dragged onto
// a container are copied or moved there, and inside the list (in a rearrange mode) moved in
// the code. Nodes and rows are renamed in place. Every change is one operation of the module
// editor, one undo step; the frame itself never writes source text.
//
// A drag of the views carries the frame's own MIME type, so that files and foreign drags never
// reach these rules, and it starts only while the module link is synchronized. Drops run once
// the system drag is over (queued), never inside it. The tree's rename is posted with the
// generation of the tree and the node's key, and dropped once the tree was rebuilt: a node of
// a newer tree is never renamed for one of an older.
#include "IDEExplorer/Explorer/ExplorerFrm.h"

#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/IntfCursor.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/ExplorerStates.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QListView>
#include <QMouseEvent>
#include <QTreeView>
#include <QUrl>
#include <functional>
#include <utility>

namespace kyx {

// --- the drop rules ---------------------------------------------------------------------------

TDropClassifierFacts DropClassifierFacts(const TClassifierKind* Classifier) {
  // Copies what the drop rules need into plain values, so the rules can decide without a language
  // or classifier object. A null classifier leaves Present and the other facts at their defaults.
  TDropClassifierFacts F;
  if (!Classifier) return F;
  F.Present = true;
  F.Kind = Classifier->Kind();
  F.IsInterface = Classifier->IsInterface();
  F.SupportsInterfaces = Classifier->SupportsInterfaces();
  F.SupportsInheritance = Classifier->SupportsInheritance();
  return F;
}

namespace {

TExplorerDropDecision Refused() { return {}; }

// Interface support: the source an interface, the target a class with a line that supports
// interfaces (never an ancestor reference).
bool InterfaceSupportRule(const TExplorerDropInput& In) {
  const TDropClassifierFacts& S = In.SourceNode.Classifier;
  const TDropClassifierFacts& T = In.Target.Classifier;
  return !In.Target.IsAncestorRef() && S.Present && S.IsInterface && T.Present && T.SupportsInterfaces &&
         In.Target.HasLine;
}

// A refusal from here still carries the crDrag cursor, unlike Refused(), which returns a default
// decision.
TExplorerDropDecision InterfaceSupportDecision(const TExplorerDropInput& In) {
  const bool Accepted = InterfaceSupportRule(In);
  return {Accepted, Accepted ? crAddIntf : crDrag, Accepted ? xdoInterfaceSupport : xdoNone};
}

// Decides by display mode once the common conditions hold: both nodes have items, the target isn't
// the selected node, and it is a namespace, a class kind or an ancestor reference. The module node
// can't be dragged.
TExplorerDropDecision DecideTreeOnTree(const TExplorerDropInput& In) {
  const TDropNodeFacts& S = In.SourceNode;
  const TDropNodeFacts& T = In.Target;
  if (!S.Present || !T.Present || In.TargetIsSelected) return Refused();
  if (!(T.Kind == ckNameSpace || IsClassKindKind(T.Kind) || T.IsAncestorRef())) return Refused();
  if (S.Kind == ckModule) return Refused();
  switch (In.Mode) {
    case dmCode: {
      // Reordering moves text, so both nodes need a line, and the target may not lie inside the
      // source, which would move a declaration into itself. With KeepLevel the two must also share
      // a parent, so that a move doesn't change the nesting.
      const bool Accepted = !T.IsAncestorRef() && S.HasLine && T.HasLine && !In.TargetInsideSource &&
                            (!In.KeepLevel || In.SameParent);
      return {Accepted, Accepted ? crSizeNS : crDrag, Accepted ? xdoReorder : xdoNone};
    }
    case dmSorted:
      return InterfaceSupportDecision(In);
    case dmHierarchy: {
      const TDropClassifierFacts& SC = S.Classifier;
      const TDropClassifierFacts& TC = T.Classifier;
      // An ancestor change needs two classifiers of the same kind that support inheritance, and a
      // target that is neither the present parent nor below the source. Other pairs, such as an
      // interface dropped on a class, fall through to the interface support rule.
      if (!In.TargetIsSourceParent && SC.Present && TC.Present && SC.Kind == TC.Kind && SC.SupportsInheritance &&
          !In.TargetInsideSource)
        // A reference stands for an interface outside the module: its drop adds support.
        return {true, crDrag, S.IsInterfaceReference() ? xdoInterfaceSupport : xdoChangeAncestor};
      return InterfaceSupportDecision(In);
    }
  }
  return Refused();
}

TExplorerDropDecision DecideRowsOnTree(const TExplorerDropInput& In) {
  if (!In.Target.Present || !IsContainerKind(In.Target.Kind) || !In.HasSelectedNode) return Refused();
  // Shift alone asks for a move, while Ctrl together with Shift means a copy, as does no key at
  // all. DropRowsOnTree gets its Move flag from the same reading of the keys in
  // ContentsTreeDragDrop.
  const bool Move = !In.TargetIsSelected && In.Shift.Contains(ssShift) && !In.Shift.Contains(ssCtrl);
  return {true, Move ? crDrag : crDragCopy, Move ? xdoMoveMembers : xdoCopyMembers};
}

}  // namespace

// Works on the gathered facts alone and changes nothing, so it can be asked on every mouse move
// and again at the drop. The list branch has to return before the switch, because
// DetailsListDragDecision fills in none of the facts about tree nodes.
TExplorerDropDecision DecideExplorerDrop(const TExplorerDropInput& In) {
  if (In.View == xdvDetailsList) {
    if (In.Source != xdsDetailsList || !In.RearrangeOn || !In.OverRow || !In.HasFocusedMember) return Refused();
    return {true, crDrag, xdoRearrangeMembers};
  }
  switch (In.Source) {
    case xdsContentsTree:
      return DecideTreeOnTree(In);
    case xdsDetailsList:
      return DecideRowsOnTree(In);
    case xdsOther:
      break;
  }
  return Refused();
}

// --- rename guards ----------------------------------------------------------------------------

bool TreeRenameAllowed(const TInplaceRenameInput& In) {
  if (!In.HasItem || !In.Synchronized || In.BadlyFormatted || !IsInplaceEditableKind(In.Kind)) return false;
  return !In.DesignerClass || In.Capabilities.Contains(dsgnRenameClass);
}

bool ListRenameAllowed(const TInplaceRenameInput& In) {
  if (!In.HasItem || In.BadlyFormatted || !In.Synchronized || !IsInplaceEditableKind(In.Kind)) return false;
  // In a designed class, only components and event handlers depend on what the designer can
  // rename. Its other members pass like those of an ordinary class.
  if (In.DesignerClass) {
    if (In.Component && !In.Capabilities.Contains(dsgnRenameComponent)) return false;
    if (In.EventHandler && !In.Capabilities.Contains(dsgnRenameEventHandler)) return false;
  }
  return true;
}

// The first character is replaced, not preceded: "tForm1" and "xForm1" both become "TForm1". The
// name must not be empty, which ContentsTreeEdited checks before the call.
QString DesignerClassName(const QString& S) {
  KYX_ASSERT(!S.isEmpty(), "DesignerClassName of an empty name");
  return QStringLiteral("T") + S.mid(1);
}

// --- wiring -----------------------------------------------------------------------------------

namespace {

// An event filter that hands every event to a function.
class TFunctionEventFilter : public QObject {
public:
  using TFilter = std::function<bool(QObject*, QEvent*)>;
  explicit TFunctionEventFilter(TFilter Filter) : FFilter(std::move(Filter)) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Handled starts as false, so if the guarded call returns without a result from the filter,
    // the event still goes on to the watched widget.
    bool Handled = false;
    GuardedCall([&] { Handled = FFilter(Watched, Event); });
    return Handled;
  }

private:
  TFilter FFilter;
};

// Carries over only the three modifier keys the drop rules look at; mouse buttons are not
// included.
TShiftState ShiftOfModifiers(Qt::KeyboardModifiers Modifiers) {
  TShiftState Shift;
  if (Modifiers & Qt::ShiftModifier) Shift.Include(ssShift);
  if (Modifiers & Qt::ControlModifier) Shift.Include(ssCtrl);
  if (Modifiers & Qt::AltModifier) Shift.Include(ssAlt);
  return Shift;
}

// The cast is unchecked, so the data of a tree node must be a TCodeItem or null. Callers test the
// result, since both a missing node and a node without an item give null.
TCodeItem* NodeItem(TTreeNode* Node) { return Node ? static_cast<TCodeItem*>(Node->Data()) : nullptr; }

// Node lies in the subtree of Root (or is Root).
bool IsInSubtree(const TTreeNode* Node, const TTreeNode* Root) {
  for (const TTreeNode* N = Node; N; N = N->Parent())
    if (N == Root) return true;
  return false;
}

bool HasLocalFileUrls(const QMimeData* Data) {
  if (!Data->hasUrls()) return false;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) return true;
  return false;
}

// The node's key as the tree state writes it, for a node whose text is Text.
QString NodeKeyWithText(const TTreeNode* Node, const QString& Text) {
  // The format has to match what KeyOfNode of the tree state returns, because WMTreeAction
  // compares the two and drops the rename when they differ.
  return QString::number(Node->ImageIndex()) + QStringLiteral("::") + Text;
}

}  // namespace

// StartDrag puts this type on its data and the event filter looks for it, so both must take it
// from here.
QString TKvExplorerForm::ExplorerDragMimeType() { return QStringLiteral("application/x-kyx-explorer-drag"); }

void TKvExplorerForm::WireDragDropEvents() {
  FContentsTree->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    ContentsTreeMouseDown(Button, Shift, X, Y);
  };
  FDetailsList->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    DetailsListMouseDown(Button, Shift, X, Y);
  };
  FContentsTree->OnEditing = [this](TObject*, TTreeNode* Node, bool& AllowEdit) { ContentsTreeEditing(Node, AllowEdit); };
  FContentsTree->OnChangeEditText = [this](TTreeView*, TTreeNode* Node, QString& Text) {
    ContentsTreeChangeEditText(Node, Text);
  };
  FContentsTree->OnEdited = [this](TObject*, TTreeNode* Node, QString& S) { ContentsTreeEdited(Node, S); };
  FContentsTree->OnCancelEdit = [this](TObject*) { ContentsTreeCancelEdit(); };
  FDetailsList->OnEditing = [this](TObject*, TListItem* Item, bool& AllowEdit) { DetailsListEditing(Item, AllowEdit); };
  FDetailsList->OnChangeEditText = [this](TListView*, TListItem* Item, QString& Text) {
    DetailsListChangeEditText(Item, Text);
  };
  FDetailsList->OnEdited = [this](TObject*, TListItem* Item, QString& S) { DetailsListEdited(Item, S); };
  FDetailsList->OnCancelEdit = [this](TObject*) { DetailsListCancelEdit(); };

  // Qt delivers the mouse and drag events of an item view to its viewport, so the filter is
  // installed there and not on the views themselves. The list has two inner views, and both lead
  // to the same rules.
  QWidget* TreePort = FContentsTree->viewport();
  std::vector<QWidget*> ListPorts;
  for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(FDetailsList->ReportView()),
                                  static_cast<QAbstractItemView*>(FDetailsList->ListFlowView())})
    if (View) ListPorts.push_back(View->viewport());
  FDragFilter = std::make_unique<TFunctionEventFilter>([this, TreePort, ListPorts](QObject* Watched, QEvent* Event) {
    // During destruction the members used below may no longer be usable, so events pass through
    // untouched.
    if (FDestroying) return false;
    const bool Tree = Watched == TreePort;
    auto* Port = static_cast<QWidget*>(Watched);
    // The list's rules take the list's own coordinates.
    const auto ListPoint = [this, Port](const QPoint& P) { return Port->mapTo(FDetailsList, P); };
    switch (Event->type()) {
      case QEvent::MouseMove: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (!FPendingDrag || !(Mouse->buttons() & Qt::LeftButton)) return false;
        // The press must have begun in this same view; otherwise FDragStart would be in the
        // coordinates of the other one.
        if (FPendingDrag != (Tree ? static_cast<QObject*>(FContentsTree) : FDetailsList)) return false;
        const QPoint P = Tree ? Mouse->position().toPoint() : ListPoint(Mouse->position().toPoint());
        // The distance is the sum of both axes. With a start distance of 10, a move from (20,20)
        // to (24,25) is 9 and remains a click, while (25,25) starts the drag.
        if ((P - FDragStart).manhattanLength() < QApplication::startDragDistance()) return false;
        StartDrag(FPendingDrag);
        return true;
      }
      case QEvent::MouseButtonRelease:
        // The press ended without a drag. The event is still passed on, so the view handles its
        // click as usual.
        FPendingDrag = nullptr;
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* Drag = static_cast<QDragMoveEvent*>(Event);
        if (!Drag->mimeData()) return false;
        if (!Drag->mimeData()->hasFormat(ExplorerDragMimeType())) {
          // The views take drops for the frame's own drop of files, which they would otherwise
          // keep from it.
          if (!HasLocalFileUrls(Drag->mimeData())) return false;
          Drag->acceptProposedAction();
          return true;
        }
        const QPoint Pos = Drag->position().toPoint();
        const TDragState State = Event->type() == QEvent::DragEnter ? dsDragEnter : dsDragMove;
        const TShiftState Shift = ShiftOfModifiers(Drag->modifiers());
        bool Accept = false;
        TExplorerDropDecision Decision;
        if (Tree) {
          // This call sets the highlight and the cursor and tells whether a drop is accepted. The
          // decision is then asked for separately, because its cursor chooses the drop action
          // below.
          Accept = ContentsTreeDragOver(Drag->source(), Pos.x(), Pos.y(), Shift);
          Decision = ContentsTreeDragDecision(Drag->source(), Pos.x(), Pos.y(), Shift);
          FContentsTree->DragOver(Drag->source(), Pos.x(), Pos.y(), State, Accept);
        } else {
          const QPoint P = ListPoint(Pos);
          Accept = DetailsListDragOver(Drag->source(), P.x(), P.y());
          Decision = DetailsListDragDecision(Drag->source(), P.x(), P.y());
          FDetailsList->DragOver(Drag->source(), P.x(), P.y(), State, Accept);
        }
        // The system shows its copy or move cursor by the action.
        Drag->setDropAction(Decision.Cursor == crDragCopy ? Qt::CopyAction : Qt::MoveAction);
        // The enter is always taken, so that the moves that follow are asked too.
        Drag->setAccepted(Accept || State == dsDragEnter);
        if (!Accept && State == dsDragMove) Drag->ignore();
        return true;
      }
      case QEvent::DragLeave: {
        bool Accept = false;
        // A leave event has no position of its own, so the mouse is asked for it. The highlight is
        // cleared before the control hears of the leave, and the view still gets the event.
        const QPoint P = Port->mapFromGlobal(QCursor::pos());
        if (Tree) {
          ContentsTreeEndDrag();
          FContentsTree->DragOver(nullptr, P.x(), P.y(), dsDragLeave, Accept);
        } else {
          DetailsListEndDrag();
          FDetailsList->DragOver(nullptr, ListPoint(P).x(), ListPoint(P).y(), dsDragLeave, Accept);
        }
        return false;
      }
      case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        if (!Drop->mimeData()) return false;
        if (!Drop->mimeData()->hasFormat(ExplorerDragMimeType())) {
          if (!DropFiles(Drop->mimeData(), Port->mapTo(this, Drop->position().toPoint()))) return false;
          Drop->acceptProposedAction();
          return true;
        }
        // The operation runs after this event is gone, so the position and keys are copied. The
        // source is held by a guarded pointer, which turns null if the view is destroyed in the
        // meantime.
        const QPointer<QObject> Source = Drop->source();
        const QPoint Pos = Tree ? Drop->position().toPoint() : ListPoint(Drop->position().toPoint());
        const TShiftState Shift = ShiftOfModifiers(Drop->modifiers());
        std::function<void()> Run = [this, Tree, Source, Pos, Shift] {
          if (!Source) return;
          if (Tree)
            ContentsTreeDragDrop(Source, Pos.x(), Pos.y(), Shift);
          else
            DetailsListDragDrop(Source, Pos.x(), Pos.y());
        };
        // The operation runs once the system drag is over: it is queued when the drag's loop
        // has ended.
        if (FInSystemDrag)
          FDropAfterDrag = std::move(Run);
        else
          QueueGuardedCall(this, std::move(Run));
        Drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  });
  // Without this flag Qt sends no drag or drop events to a viewport, and the filter would never
  // see them.
  TreePort->setAcceptDrops(true);
  TreePort->installEventFilter(FDragFilter.get());
  for (QWidget* Port : ListPorts) {
    Port->setAcceptDrops(true);
    Port->installEventFilter(FDragFilter.get());
  }
}

void TKvExplorerForm::CountUse(const QString& Operation) const {
  // Does nothing without a logger or for an operation the logger doesn't know. Without a language,
  // the kind is logged as 0.
  TUsageLogger* Logger = UsageLogger();
  if (!Logger || Logger->FindOperation(Operation) < 0) return;
  Logger->LogOperation(Operation, FLanguage ? int(FLanguage->LanguageKind()) : 0);
}

// --- starting a drag --------------------------------------------------------------------------

void TKvExplorerForm::ContentsTreeMouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  // Cleared first, so that each early return below leaves no drag armed from an earlier press.
  // Only the last lines arm one, and the filter's mouse move then starts it.
  FPendingDrag = nullptr;
  if (ContentsLocked()) return;
  TTreeNode* Node = FContentsTree->GetNodeAtEx(X, Y, true);
  if (!Node) return;
  // The press selects the node for any button. The drag relies on this: TreeDropInput and
  // DropTreeOnTree take the selected node as their source.
  if (FContentsTree->Selected() != Node) FContentsTree->SetSelected(Node);
  TCodeItem* Item = NodeItem(Node);
  if (Button != mbLeft || !Item) return;
  const TKyxCustomItemKind Custom = GetCustomItemKind(Item);
  if (Custom == xckAncestorRef || Custom == xckInterfaceRef) {
    const QRect Rect = FContentsTree->visualItemRect(Node);
    const int IconWidth = FContentsTree->iconSize().width();
    // The clickable area is the icon and 4 pixels more: with icons 16 wide, the first 20 pixels of
    // the node. Such a press returns before a drag can be armed.
    if (IconWidth > 0 && X >= Rect.left() && X < Rect.left() + IconWidth + 4) {
      // The reference's double-click action, the Edit of the reference, goes to the referenced
      // type (deferred to the navigation timer); it runs after the press.
      const QPointer<TTreeView> Tree = FContentsTree;
      const int Generation = FGeneration;
      QueueGuardedCall(this, [this, Tree, Generation, Node] {
        // The node is one of the same tree only while no rebuild ran.
        if (!Tree || Generation != FGeneration || Tree->Selected() != Node) return;
        if (auto* Ref = dynamic_cast<TExplorerReferenceItem*>(NodeItem(Node))) Ref->Edit();
      });
      return;
    }
  }
  if (!FModuleLink || !FModuleLink->IsSynchronized()) return;
  TClassKind ClassesKind = clUndefined;
  TCodeItem* RefItem = nullptr;
  // Besides containers, references to interfaces can be dragged, as their drop adds interface
  // support. An ancestor reference qualifies only when GetAncestorRefKind reports clInterface
  // through its output argument.
  const bool Draggable = IsContainerKind(Item->Kind()) || Custom == xckInterfaceRef ||
                         (Custom == xckAncestorRef && GetAncestorRefKind(Node, RefItem, ClassesKind) &&
                          ClassesKind == clInterface);
  if (!Draggable) return;
  FPendingDrag = FContentsTree;
  FDragStart = QPoint(X, Y);
}

// Arms a drag only for a left press on a row, while the list shows a container or search results.
// As in the tree, nothing starts until the mouse has moved far enough.
void TKvExplorerForm::DetailsListMouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  FPendingDrag = nullptr;
  if (Button != mbLeft) return;
  if (!IsContainerKind(FCurContent) && !IsSearchResults()) return;
  if (!FDetailsList->GetItemAt(X, Y)) return;
  if (!FModuleLink || !FModuleLink->IsSynchronized()) return;
  FPendingDrag = FDetailsList;
  FDragStart = QPoint(X, Y);
}

void TKvExplorerForm::StartDrag(QObject* Source) {
  // Cleared at once, so that further mouse moves of the same press don't start a second drag.
  FPendingDrag = nullptr;
  if (!Source || (Source == FContentsTree && FContentsTree->IsEditing()) ||
      (Source == FDetailsList && FDetailsList->IsEditing()))
    return;
  auto* Data = new QMimeData;
  Data->setData(ExplorerDragMimeType(), Source->objectName().toUtf8());
  // A handler in OnStartDrag takes the place of the system drag. The data is then owned and freed
  // here; otherwise the QDrag takes ownership of it.
  if (OnStartDrag) {
    std::unique_ptr<QMimeData> Owned(Data);
    OnStartDrag(Source, *Owned);
    return;
  }
  auto* Drag = new QDrag(Source);
  Drag->setMimeData(Data);
  // exec runs its own event loop and returns when the drag is over, so a drop on one of the views
  // arrives while this flag is set. The filter then stores the operation in FDropAfterDrag instead
  // of queuing it.
  FInSystemDrag = true;
  FDropAfterDrag = nullptr;
  Drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  FInSystemDrag = false;
  // Both views are reset whatever the outcome, since a drag may end outside them or be cancelled.
  ContentsTreeEndDrag();
  DetailsListEndDrag();
  // The exchange empties the member while taking the operation out, so one drop can't run twice.
  // Without a drop the function is empty and nothing is queued.
  if (std::function<void()> Run = std::exchange(FDropAfterDrag, nullptr)) QueueGuardedCall(this, std::move(Run));
}

// --- dragging over ----------------------------------------------------------------------------

TDropNodeFacts TKvExplorerForm::DropNodeFacts(TTreeNode* Node, bool AsSource) const {
  TDropNodeFacts F;
  TCodeItem* Item = NodeItem(Node);
  if (!Item) return F;
  F.Present = true;
  F.Kind = Item->Kind();
  F.CustomKind = GetCustomItemKind(Item);
  // A line number of -1 stands for an item without a line in the source.
  F.HasLine = Item->LineNr() != -1;
  if (F.CustomKind == xckAncestorRef) {
    TCodeItem* First = nullptr;
    TClassKind Kind = clUndefined;
    if (GetAncestorRefKind(Node, First, Kind)) F.ClassesKind = Kind;
  }
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  if (!L) return F;
  // The classifier depends on the side. A dragged interface reference counts as an interface, and
  // a target ancestor reference takes the kind found for its classes, or no facts if that is
  // undefined. Other nodes use their own kind.
  if (AsSource && F.IsInterfaceReference())
    F.Classifier = DropClassifierFacts(L->ClassifierKind(clInterface));
  else if (!AsSource && F.IsAncestorRef())
    F.Classifier = F.ClassesKind != clUndefined ? DropClassifierFacts(L->ClassifierKind(F.ClassesKind)) : TDropClassifierFacts{};
  else
    F.Classifier = DropClassifierFacts(L->ClassifierKind(F.Kind));
  return F;
}

TExplorerDropInput TKvExplorerForm::TreeDropInput(QObject* Source, int X, int Y, TShiftState Shift) const {
  TExplorerDropInput In;
  In.View = xdvContentsTree;
  In.Source = Source == FContentsTree ? xdsContentsTree : Source == FDetailsList ? xdsDetailsList : xdsOther;
  In.Mode = JarnexOptions()->ContentsDisplayMode();
  In.Shift = Shift;
  TTreeNode* Target = FContentsTree->GetNodeAt(X, Y);
  TTreeNode* Selected = FContentsTree->Selected();
  In.Target = DropNodeFacts(Target, false);
  In.HasSelectedNode = Selected != nullptr;
  In.TargetIsSelected = Target && Target == Selected;
  // The facts about the pair matter only when a node is dragged. For rows from the list they keep
  // their defaults, and DecideRowsOnTree doesn't read them.
  if (In.Source == xdsContentsTree && Selected) {
    In.SourceNode = DropNodeFacts(Selected, true);
    if (Target) {
      In.TargetInsideSource = IsInSubtree(Target, Selected);
      In.TargetIsSourceParent = Selected->Parent() == Target;
      // Two top-level nodes both have a null parent and so count as having the same one.
      In.SameParent = Selected->Parent() == Target->Parent();
    }
    TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
    // Only for Pascal with nested types must a reorder stay among the children of one parent.
    In.KeepLevel = L && L->LanguageKind() == lanPascal && L->SupportsNestedTypes();
  }
  return In;
}

TExplorerDropDecision TKvExplorerForm::ContentsTreeDragDecision(QObject* Source, int X, int Y, TShiftState Shift) const {
  return DecideExplorerDrop(TreeDropInput(Source, X, Y, Shift));
}

TExplorerDropDecision TKvExplorerForm::DetailsListDragDecision(QObject* Source, int X, int Y) const {
  TExplorerDropInput In;
  In.View = xdvDetailsList;
  In.Source = Source == FContentsTree ? xdsContentsTree : Source == FDetailsList ? xdsDetailsList : xdsOther;
  In.RearrangeOn = FRearrangeMode != xrmDisabled;
  TListItem* Row = FDetailsList->GetItemAt(X, Y);
  In.OverRow = Row && Row->Index() >= 0 && Row->Index() < FDetails->Count();
  In.HasFocusedMember = GetFocusedMember() != nullptr;
  return DecideExplorerDrop(In);
}

void TKvExplorerForm::SetTreeDragCursor(TCursor Value) {
  // Drag moves arrive in quick succession, so an unchanged cursor is not set again. The counter
  // therefore counts real changes, including the reset to the default.
  if (Value == FTreeDragCursor) return;
  FTreeDragCursor = Value;
  ++FTreeCursorAssignments;
  if (Value == crDefault)
    FContentsTree->viewport()->unsetCursor();
  else
    FContentsTree->viewport()->setCursor(Screen().Cursors(Value));
}

bool TKvExplorerForm::ContentsTreeDragOver(QObject* Source, int X, int Y, TShiftState Shift) {
  const TExplorerDropDecision Decision = ContentsTreeDragDecision(Source, X, Y, Shift);
  // A foreign source changes neither highlight nor cursor. For the frame's own views the node is
  // highlighted even when the drop is refused, and the cursor tells the difference; the list
  // highlights a row only if it accepts.
  if (Source == FContentsTree || Source == FDetailsList) {
    // The node under the mouse is the drop target.
    FContentsTree->SetDropTarget(FContentsTree->GetNodeAt(X, Y));
    SetTreeDragCursor(Decision.Cursor);
  }
  return Decision.Accepted;
}

bool TKvExplorerForm::DetailsListDragOver(QObject* Source, int X, int Y) {
  const bool Accepted = DetailsListDragDecision(Source, X, Y).Accepted;
  FDetailsList->SetDropTarget(Accepted ? FDetailsList->GetItemAt(X, Y) : nullptr);
  return Accepted;
}

void TKvExplorerForm::DetailsListEndDrag() { FDetailsList->SetDropTarget(nullptr); }

void TKvExplorerForm::ContentsTreeEndDrag() {
  FContentsTree->SetDropTarget(nullptr);
  SetTreeDragCursor(crDefault);
}

// --- dropping ---------------------------------------------------------------------------------

void TKvExplorerForm::ContentsTreeDragDrop(QObject* Source, int X, int Y, TShiftState Shift) {
  // Done before any check, so no early return leaves the highlight or the drag cursor behind.
  ContentsTreeEndDrag();
  const bool Move = Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
  const bool Alt = Shift.Contains(ssAlt);
  // The drop runs later than the event, so the target is looked up again from the point, and the
  // decision below is made anew from the present state.
  TTreeNode* Target = FContentsTree->GetNodeAt(X, Y);
  TCodeItem* TargetItem = NodeItem(Target);
  if (!TargetItem || !(IsContainerKind(TargetItem->Kind()) || GetCustomItemKind(TargetItem) == xckAncestorRef)) return;
  if (!NodeItem(FContentsTree->Selected())) return;
  // Only what the drag was shown to do.
  const TExplorerDropDecision Decision = ContentsTreeDragDecision(Source, X, Y, Shift);
  if (!Decision.Accepted) return;
  // An item of a tree the cache has replaced describes old text.
  if (RefreshWhenStale()) return;
  CountUse(QStringLiteral("Drag Drop Classes"));
  if (Source == FContentsTree)
    DropTreeOnTree(Target, Decision.Operation);
  else if (Source == FDetailsList)
    DropRowsOnTree(Target, Move, Alt);
}

void TKvExplorerForm::DropTreeOnTree(TTreeNode* Target, TExplorerDropOperation Operation) {
  TTreeNode* SourceNode = FContentsTree->Selected();
  TCodeItem* SourceItem = NodeItem(SourceNode);
  TCodeItem* TargetItem = NodeItem(Target);
  if (!SourceItem || !TargetItem) return;
  const TDropNodeFacts Facts = DropNodeFacts(SourceNode, true);
  // Of the ancestor references, only those to an interface can be a source, as their drop adds
  // support by name. Others have no operation here.
  if (Facts.IsAncestorRef() && !Facts.IsInterfaceReference()) return;
  const bool InterfaceRef = Facts.IsInterfaceReference();
  auto* SourceClass = InterfaceRef ? nullptr : dynamic_cast<TClassItem*>(GetSelectedClass());
  const TContentsDisplayMode Mode = JarnexOptions()->ContentsDisplayMode();
  // Outside dmCode the operations need a class or an interface reference as source. A plain
  // reorder moves code items, so a namespace will do there.
  if (!InterfaceRef && !SourceClass && Mode != dmCode) return;
  auto* TargetClass = dynamic_cast<TClassItem*>(TargetItem);
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  switch (Operation) {
    case xdoReorder:
      E->MoveItem(SourceItem, TargetItem);
      break;
    case xdoInterfaceSupport:
      if (!TargetClass) return;
      CountUse(QStringLiteral("Interface Wizard"));
      // A reference has no class item to hand over, so the text of its node serves as the
      // interface name.
      if (InterfaceRef)
        E->AddInterfaceSupportFromRefName(TargetClass, SourceNode->Text());
      else if (IClassModuleEditor* C = GetClassEditor())
        C->AddInterfaceSupport(TargetClass, SourceClass);
      break;
    case xdoChangeAncestor: {
      if (!SourceClass) return;
      // The name of the item is preferred; a target whose item has none is named by its node text.
      const QString NewAncestor = TargetItem->Name().isEmpty() ? Target->Text() : TargetItem->Name();
      if (IClassModuleEditor* C = GetClassEditor()) C->ChangeClassAncestor(SourceClass, SourceClass->Ancestor(), NewAncestor);
      break;
    }
    default:
      return;
  }
  LocateSelectedContents();
}

void TKvExplorerForm::DropRowsOnTree(TTreeNode* Target, bool Move, bool Alt) {
  TCodeItem* TargetItem = NodeItem(Target);
  if (!TargetItem || !IsContainerKind(TargetItem->Kind())) return;
  TCodeItem* Parent = nullptr;
  std::vector<TCodeItem*> Members;
  // The members come with the parent they are taken from. A missing or non-container parent, or an
  // empty selection, ends the drop before the editor is asked for.
  GetImplicitParentAndMembers(Parent, Members, true);
  if (!Parent || !IsContainerKind(Parent->Kind()) || Members.empty()) return;
  TModuleEditor* E = GetModuleEditor();
  if (!E) return;
  TList List;
  for (TCodeItem* Item : Members) List.Add(Item);
  const bool Pascal = FLanguage && FLanguage->LanguageKind() == lanPascal;
  // Alt opens the paste settings, for Pascal copies only; a move ignores the key. If the dialog is
  // cancelled, nothing is copied.
  if (Alt && !Move && Pascal) {
    // The settings dialog and the copy are one edit.
    TModuleEditBatch Batch(*E);
    TPastePrototypeSettings Settings(FLanguage->LanguageKind());
    if (!Settings.Edit()) return;
    E->CopyItemsToTarget(Parent, TargetItem, &List, false, false, &Settings);
    return;
  }
  E->CopyItemsToTarget(Parent, TargetItem, &List, Move, false, nullptr);
}

void TKvExplorerForm::DetailsListDragDrop(QObject* Source, int X, int Y) {
  DetailsListEndDrag();
  if (!DetailsListDragDecision(Source, X, Y).Accepted) return;
  TListItem* Row = FDetailsList->GetItemAt(X, Y);
  if (!Row) return;
  // The index is read before the refresh check, because a refresh may replace the rows. If one did
  // run, the drop is given up, as the index would then refer to other content.
  const int Index = Row->Index();
  if (RefreshWhenStale()) return;
  if (Index < 0 || Index >= FDetails->Count()) return;
  CountUse(QStringLiteral("Drag Drop Members"));
  TCodeItem* Target = FDetails->CodeItems(Index);
  if (!Target) return;
  // The request for an exception has no effect in this mode, since the parents are compared only
  // for msmSingleParentMembers.
  std::vector<TCodeItem*> Items = GetSelectedMembers(msmDefault, true);
  const bool Implementations = FRearrangeMode == xrmImplementation;
  // In this mode the rows stand for their implementations, so the target and every selected member
  // are mapped alike. The comparison below depends on both sides being mapped.
  if (Implementations) {
    Target = ImplementationOf(Target);
    for (TCodeItem*& Item : Items) Item = ImplementationOf(Item);
  }
  TList List;
  // The target can't be moved relative to itself. Dropping x and y on y moves x alone, and
  // dropping only y on y leaves the list empty and does nothing.
  for (TCodeItem* Item : Items)
    if (Item != Target) List.Add(Item);
  if (List.Count() == 0) return;
  if (TModuleEditor* E = GetModuleEditor()) E->MoveItems(List, Target);
}

// --- in-place rename: the tree ----------------------------------------------------------------

void TKvExplorerForm::ContentsTreeEditing(TTreeNode* Node, bool& AllowEdit) {
  // Refused from the start, so each early return below denies the edit. It is allowed only after
  // the rename rules, the check for stale text and the module editor have all agreed.
  AllowEdit = false;
  TCodeItem* Item = NodeItem(Node);
  TDesignerInterface* Designer = GetDsgnInterface();
  TInplaceRenameInput In;
  In.HasItem = Item != nullptr;
  In.Synchronized = FModuleLink && FModuleLink->IsSynchronized();
  if (Item) {
    In.BadlyFormatted = Item->BadFormat();
    In.Kind = Item->Kind();
    In.DesignerClass = Designer && IsClassKindKind(Item->Kind()) && Designer->IsDesignerClass(Item->Name());
  }
  if (Designer) In.Capabilities = Designer->Capabilities();
  if (!TreeRenameAllowed(In)) return;
  if (IsStale()) {
    // The node's item describes old text: the tree is rebuilt first, once the edit is refused.
    QueueGuardedCall(this, [this] { RefreshWhenStale(); });
    return;
  }
  TModuleEditor* E = GetModuleEditor();
  if (!E || !E->AllowRename(Item)) return;
  AllowEdit = true;
  // Ended again by ContentsTreeEdited or ContentsTreeCancelEdit, whichever closes the edit box.
  SetInplaceEditing(true);
}

// Fills the edit box from the node text without its namespace qualifiers; the incoming Text is
// ignored. ContentsTreeEdited calls it again to learn what the box started with.
void TKvExplorerForm::ContentsTreeChangeEditText(TTreeNode* Node, QString& Text) {
  if (!Node) return;
  TSourceLanguage* L = FLanguage ? FLanguage : DefaultLanguage;
  Text = L ? L->IdentValidator()->StripNameSpaceQualifiers(Node->Text(), false) : Node->Text();
}

void TKvExplorerForm::ContentsTreeEdited(TTreeNode* Node, QString& S) {
  SetInplaceEditing(false);
  if (!Node) return;
  QString Plain;
  ContentsTreeChangeEditText(Node, Plain);
  // Nothing was changed. The edit box held only the stripped name, so the full text is put back,
  // or the node would lose its qualifiers.
  if (S == Plain) {
    S = Node->Text();
    return;
  }
  TCodeItem* Item = NodeItem(Node);
  if (ContentsLocked() || !Item) {
    // No rename runs: the node keeps the name the source has.
    S = Node->Text();
    return;
  }
  CountUse(QStringLiteral("RenameClassAction"));
  TDesignerInterface* Designer = GetDsgnInterface();
  if (Designer && IsClassKindKind(Item->Kind()) && Designer->IsDesignerClass(Item->Name()) &&
      Designer->Capabilities().Contains(dsgnRenameClass)) {
    // A designed class's name starts with "T"; an empty name has no first character to replace.
    if (S.isEmpty()) TIdentifierValidator::InvalidIdent(S);
    S = DesignerClassName(S);
  }
  // The check runs with the final name, after the designer prefix was applied and before the
  // rename is queued.
  Item->CheckNewName(Item->Name(), S);
  const int Generation = FGeneration;
  const int NodeIndex = Node->AbsoluteIndex();
  // The key of the node as it will read once the edit box closed with S.
  const QString Key = NodeKeyWithText(Node, S);
  // The node still shows its old text during this callback. WMTreeAction reads the new name from
  // the node, so it has to run after the edit box has written S there.
  QueueGuardedCall(this, [this, Generation, Key, NodeIndex] { WMTreeAction(1, Generation, Key, NodeIndex); });
}

void TKvExplorerForm::ContentsTreeCancelEdit() { SetInplaceEditing(false); }

void TKvExplorerForm::WMTreeAction(int WParam, int Generation, const QString& NodeKey, int NodeIndex) {
  ++FTreeActionMessages;
  if (WParam != 1 || FDestroying) return;
  TTreeNodes& Nodes = FContentsTree->Items();
  // The node is found by index and not through a stored pointer, which might refer to a deleted
  // node. The generation is compared first, since an index means nothing in a rebuilt tree.
  TTreeNode* Node = Generation == FGeneration && NodeIndex >= 0 && NodeIndex < Nodes.Count() ? Nodes.Item(NodeIndex) : nullptr;
  // The key contains the new text, so this also confirms that the node has taken over the edited
  // name.
  if (!Node || FTreeState->KeyOfNode(Node) != NodeKey) {
    // The tree was rebuilt meanwhile: its nodes are not the renamed one.
    ++FStaleTreeActions;
    Trace(QStringLiteral("rename dropped: the tree changed"));
    return;
  }
  TCodeItem* Item = NodeItem(Node);
  if (!Item || !(Item->Kind() == ckNameSpace || Item->Kind() == ckEnum || IsClassKindKind(Item->Kind()))) return;
  // The generation can still match while the text has changed. The refresh then replaces the tree,
  // and the rename counts as stale too.
  if (RefreshWhenStale()) {
    ++FStaleTreeActions;
    return;
  }
  const QString NewName = Node->Text();
  // The item still has the name from the source while the node already shows the new one, which
  // gives both ends of the rename.
  if (TModuleEditor* E = GetModuleEditor()) E->RenameItem(Item, Item->Name(), NewName);
}

// --- in-place rename: the list ----------------------------------------------------------------

void TKvExplorerForm::DetailsListEditing(TListItem*, bool& AllowEdit) {
  AllowEdit = false;
  // The rules look at the focused member, not at the row passed in.
  TCodeItem* Member = GetFocusedMember();
  TDesignerInterface* Designer = GetDsgnInterface();
  TInplaceRenameInput In;
  In.HasItem = Member != nullptr;
  In.Synchronized = FModuleLink && FModuleLink->IsSynchronized();
  In.DesignerClass = IsDesignerClass();
  if (Member) {
    In.BadlyFormatted = Member->BadFormat();
    In.Kind = Member->Kind();
    // The designer is asked about the member only in a designed class; elsewhere both facts keep
    // their defaults, and ListRenameAllowed doesn't look at them.
    if (Designer && In.DesignerClass) {
      In.Component = Designer->IsComponent(Member);
      In.EventHandler = Designer->IsEventHandler(Member);
    }
  }
  if (Designer) In.Capabilities = Designer->Capabilities();
  if (!ListRenameAllowed(In)) return;
  if (IsStale()) {
    QueueGuardedCall(this, [this] { RefreshWhenStale(); });
    return;
  }
  TModuleEditor* E = GetModuleEditor();
  if (!E || !E->AllowRename(Member)) return;
  AllowEdit = true;
  SetInplaceEditing(true);
}

// The box starts with the bare name, as the displayed row text may hold more than that. If the row
// has no name, the item's is used; an index out of range leaves Text as it was.
void TKvExplorerForm::DetailsListChangeEditText(TListItem* Item, QString& Text) {
  const int Index = Item ? Item->Index() : -1;
  if (Index < 0 || Index >= FDetails->Count()) return;
  const TCacheItem* Row = FDetails->Rows(Index);
  if (!Row->Name.isEmpty())
    Text = Row->Name;
  else if (Row->Item)
    Text = Row->Item->Name();
}

void TKvExplorerForm::DetailsListEdited(TListItem* Item, QString& S) {
  SetInplaceEditing(false);
  if (DetailsLocked()) return;
  // Blanks around the input don't count, so a name that differs only by them ends below as
  // unchanged. S is a reference, so the caller sees the trimmed text as well.
  S = S.trimmed();
  const int Index = Item ? Item->Index() : -1;
  if (Index < 0 || Index >= FDetails->Count()) return;
  TCodeItem* Member = FDetails->CodeItems(Index);
  if (!Member) return;
  const QString OldName = Member->Name();
  if (OldName == S) return;
  if (IsStale()) {
    // The row's item describes old text: nothing is renamed; the list is rebuilt.
    QueueGuardedCall(this, [this] { RefreshWhenStale(); });
    return;
  }
  Trace(Format(u"renaming item: \"%s\" -> \"%s\"", {OldName, S}));
  CountUse(QStringLiteral("RenameMemberAction"));
  Member->CheckNewName(OldName, S);
  // Unlike in the tree, the rename runs at once: the new name is already in S, and the member was
  // looked up by its row just above.
  if (TModuleEditor* E = GetModuleEditor()) E->RenameItem(Member, OldName, S);
}

void TKvExplorerForm::DetailsListCancelEdit() { SetInplaceEditing(false); }

}  // namespace kyx
