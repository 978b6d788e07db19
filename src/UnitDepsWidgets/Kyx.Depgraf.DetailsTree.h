// The tree of the details pane of the dependency analyzer: shows the node tree a details
// builder fills (uses, used by, cycles, errors), draws links underlined, follows a clicked
// link to the first place of its unit, and asks its owner to explore a unit (Enter, Ctrl+click)
// or to open its file (Ctrl+Shift+click).
#pragma once

#include "Controls/ComCtrlsEx.TreeView.h"
#include "UnitDeps/Kyx.Depgraf.Details.h"

#include <QHash>
#include <QString>
#include <functional>

namespace kyx {

// A request about the unit the tree names.
using TUnitRequestEvent = std::function<void(const QString& UnitName)>;

class TDetailsTreeView : public TTreeViewEx {
  Q_OBJECT
public:
  explicit TDetailsTreeView(QWidget* Parent = nullptr);
  ~TDetailsTreeView() override;

  // The nodes the builders fill; the view shows them anew after each rebuild. Builders made
  // on them must not outlive the view.
  TDetailsTree& Nodes() { return FNodes; }
  // The builder of the view shown now (not owned): it decides how far the root is expanded and
  // which unit the tree names. nullptr: none.
  TDetailsBuilder* Builder() const { return FBuilder; }
  void SetBuilder(TDetailsBuilder* Value) { FBuilder = Value; }
  // The state images (of StateImages) beside the image of a listed unit: one for a unit whose
  // source was found, one for a unit not found, so that the two read apart in every tab; -1
  // leaves the units without a state image. Takes effect with the next nodes shown.
  void SetUnitStateImages(int Found, int NotFound) {
    FFoundState = Found;
    FNotFoundState = NotFound;
  }

  // The tree item showing a node, and the node an item shows; nullptr for none.
  TTreeNode* ItemOf(const TDetailsNode* Node) const { return FItems.value(Node); }
  TDetailsNode* NodeOf(const TTreeNode* Item) const;
  // The item a link item leads to (the first item of its unit); nullptr when Item is no link.
  TTreeNode* LinkTarget(const TTreeNode* Item) const { return FLinkTargets.value(Item); }
  bool IsLink(const TTreeNode* Item) const { return FLinkTargets.contains(Item); }

  // The unit the tree names (the builder's rule), empty without builder or node.
  QString NamedUnit() const;
  // Whether the selected item is a link.
  bool CanNavigate() const { return IsLink(Selected()); }
  // Selects the item the selected link leads to.
  void Navigate();

  // Fired with the named unit: Enter, or a left press with only Ctrl held.
  TUnitRequestEvent OnExploreUnit;
  // Fired with the named unit: a left press with Ctrl and Shift held.
  TUnitRequestEvent OnOpenUnit;

  // --- hooks ---------------------------------------------------------------------------------
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool PrePaintItem(TTreeNode* Node, TCustomDrawState State, TListItemCanvas& Canvas) override;

protected:
  void mousePressEvent(QMouseEvent* Event) override;

private:
  // Shows the node tree: one item per node, with its text and image; the root expanded one
  // level (or whole, as the builder says) and selected.
  void ShowNodes();
  void Request(const TUnitRequestEvent& Event);

  TDetailsTree FNodes;
  TDetailsBuilder* FBuilder = nullptr;
  int FFoundState = -1;
  int FNotFoundState = -1;
  QHash<const TDetailsNode*, TTreeNode*> FItems;
  QHash<const TTreeNode*, TTreeNode*> FLinkTargets;
};

}  // namespace kyx
