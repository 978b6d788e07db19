// What a drag over the explorer's views means, as pure functions over a small description of
// the drag: where it comes from (a tree node, member rows or anything else), what lies under
// the mouse, the contents display mode and the modifier keys give whether a drop is taken,
// the drag cursor and the operation a drop runs. And the guards of the in-place renames.
//
// The frame fills the descriptions from its views (ExplorerFrm.DragDrop.cpp) and runs the
// operation; the tables of the tests fill them by hand.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/Kyx.Explorer.CustomItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Vcl/Menus.h"

#include <QString>
#include <cstdint>

namespace kyx {

class TClassifierKind;

// Where a drag started: one of the frame's two views, or anything else.
enum TExplorerDragSource : uint8_t { xdsOther, xdsContentsTree, xdsDetailsList };
// The view the mouse is over.
enum TExplorerDropView : uint8_t { xdvContentsTree, xdvDetailsList };

// What a drop runs: the declaration moved to the target's position; interface support added
// to the target class; the source class's ancestor changed to the target; member rows copied
// or moved into the target container; member rows moved inside the list (rearrange mode).
enum TExplorerDropOperation : uint8_t {
  xdoNone,
  xdoReorder,
  xdoInterfaceSupport,
  xdoChangeAncestor,
  xdoCopyMembers,
  xdoMoveMembers,
  xdoRearrangeMembers
};

// What the drop rules ask of a classifier; Present is false when there is none.
struct TDropClassifierFacts {
  bool Present = false;
  TClassKind Kind = clUndefined;
  bool IsInterface = false;
  bool SupportsInterfaces = false;
  bool SupportsInheritance = false;
};

// The facts of Classifier (none for nullptr).
TDropClassifierFacts DropClassifierFacts(const TClassifierKind* Classifier);

// A tree node as the drop rules see it.
struct TDropNodeFacts {
  // The node exists and holds an item.
  bool Present = false;
  TCodeItemKind Kind = ckNone;
  TKyxCustomItemKind CustomKind = xckNone;
  // An ancestor reference node: the class kind of the first class listed under it.
  TClassKind ClassesKind = clUndefined;
  // The item has a line (its line is not -1).
  bool HasLine = false;
  // The classifier the rules compare: for a source node the interface classifier when it is an
  // interface reference or an ancestor reference of interfaces; for a target ancestor reference
  // the classifier of its classes kind; else the classifier of the node's kind.
  TDropClassifierFacts Classifier;

  bool IsAncestorRef() const { return CustomKind == xckAncestorRef; }
  // An interface reference, or an ancestor reference whose classes are interfaces.
  bool IsInterfaceReference() const {
    return CustomKind == xckInterfaceRef || (CustomKind == xckAncestorRef && ClassesKind == clInterface);
  }
};

struct TExplorerDropInput {
  TExplorerDragSource Source = xdsOther;
  TExplorerDropView View = xdvContentsTree;
  TContentsDisplayMode Mode = dmCode;
  TShiftState Shift;
  // Over the tree: the node under the mouse.
  TDropNodeFacts Target;
  // A tree drag: the selected (dragged) node.
  TDropNodeFacts SourceNode;
  // The node under the mouse is the selected node.
  bool TargetIsSelected = false;
  // The node under the mouse lies in the dragged node's subtree.
  bool TargetInsideSource = false;
  // The node under the mouse is the dragged node's parent.
  bool TargetIsSourceParent = false;
  // Both nodes have the same parent node.
  bool SameParent = false;
  // Reordering must keep the level: Pascal with nested types.
  bool KeepLevel = false;
  // A member-row drag onto the tree: a tree node is selected.
  bool HasSelectedNode = false;
  // Over the list: a rearrange mode is on, the mouse is over a row, a member is focused.
  bool RearrangeOn = false;
  bool OverRow = false;
  bool HasFocusedMember = false;
};

struct TExplorerDropDecision {
  bool Accepted = false;
  TCursor Cursor = crDrag;
  TExplorerDropOperation Operation = xdoNone;
};

TExplorerDropDecision DecideExplorerDrop(const TExplorerDropInput& In);

// --- in-place rename guards -------------------------------------------------------------------

struct TInplaceRenameInput {
  // A node or row with an item.
  bool HasItem = false;
  bool Synchronized = false;
  bool BadlyFormatted = false;
  TCodeItemKind Kind = ckNone;
  // A tree node: the form designer owns the class. A list row: the content is a designer class.
  bool DesignerClass = false;
  // A list row of a designer class: a component field, an event handler.
  bool Component = false;
  bool EventHandler = false;
  TDesignerCapabilities Capabilities;
};

// Whether a node of the contents tree may be renamed in place, before the module editor's say
// (AllowRename).
bool TreeRenameAllowed(const TInplaceRenameInput& In);
// The same for the focused row of the member list.
bool ListRenameAllowed(const TInplaceRenameInput& In);
// The name a form designer's class gets for the typed text S: its first character becomes "T".
// S must not be empty.
QString DesignerClassName(const QString& S);

}  // namespace kyx
