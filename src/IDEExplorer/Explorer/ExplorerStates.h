// The view state of a tree that a rebuild puts back: which nodes were collapsed, the top and the
// selected node, and the horizontal scroll position (TTreeviewState), kept by node key; and the
// explorer's own kind (TExplorerTreeState), whose keys tell nodes of the same text apart by
// their image and which reselects the live-metrics category node.
#pragma once

#include "Platform/Rtl/Sets.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kyx {

class TTreeNode;
class TTreeView;

enum TRestoreMaskItem : uint8_t { trCollapsed, trTopItem, trSelected, trHScrollPos };
using TRestoreMask = TSet<TRestoreMaskItem, 8>;
inline constexpr TRestoreMask RestoreAll = TRestoreMask::Range(trCollapsed, trHScrollPos);

// The category of the live-metrics node.
QString LiveMetricsCategory();

class TTreeviewState : public QObject {
public:
  explicit TTreeviewState(QObject* AOwner = nullptr);
  ~TTreeviewState() override;

  // A node's key: its text here.
  virtual QString KeyOfNode(TTreeNode* Node) const;
  // Forgets the collapsed nodes and both keys.
  virtual void Reset();
  // Inside a tree update: collapses the nodes whose key is in the collapsed list and expands the
  // others (trCollapsed; neither recursively); then makes the last node of the stored top key
  // the top item (trTopItem), selects the last node of the stored selection key (trSelected),
  // both keys compared without case, and puts back the horizontal scroll position
  // (trHScrollPos). Nothing without a tree.
  virtual void RestoreState();
  // Collects every collapsed node with children in tree order, the keys of the top and the
  // selected node and the horizontal scroll position. Nothing without a tree.
  virtual void SaveState();

  TTreeView* Treeview() const { return FTreeview; }
  // Assigning a tree resets the state.
  void SetTreeview(TTreeView* Value);
  TRestoreMask RestoreMask() const { return FRestoreMask; }
  void SetRestoreMask(TRestoreMask Value) { FRestoreMask = Value; }
  // The keys of the collapsed nodes, unique without regard to case, in tree order.
  const QStringList& Collapsed() const { return FCollapsed; }
  void SetCollapsed(const QStringList& Value);
  bool IsCollapsedKey(const QString& Key) const { return FCollapsedKeys.contains(Key.toCaseFolded()); }
  const QString& TopItem() const { return FTopItem; }
  void SetTopItem(const QString& Value) { FTopItem = Value; }
  const QString& Selected() const { return FSelected; }
  void SetSelected(const QString& Value) { FSelected = Value; }
  int HScrollPos() const { return FHScrollPos; }
  void SetHScrollPos(int Value) { FHScrollPos = Value; }

protected:
  // Every node of the tree, depth first.
  void ForEachNode(const std::function<void(TTreeNode*)>& Visit) const;

private:
  void AddCollapsed(const QString& Key);
  void TreeDestroyed();

  QStringList FCollapsed;
  QSet<QString> FCollapsedKeys;
  int FHScrollPos = 0;
  TRestoreMask FRestoreMask = RestoreAll;
  QString FSelected;
  QString FTopItem;
  QPointer<TTreeView> FTreeview;
  QMetaObject::Connection FDestroyedConnection;
};

class TExplorerTreeState : public TTreeviewState {
public:
  using TTreeviewState::TTreeviewState;

  // The node's image index in decimal, "::" and its text.
  QString KeyOfNode(TTreeNode* Node) const override;
  void Reset() override;
  // The base, then the live-metrics node reselected (LocateMetricsNode).
  void RestoreState() override;

  // The category of the live-metrics node to reselect; empty for none.
  const QString& MetricsNode() const { return FMetricsNode; }
  void SetMetricsNode(const QString& Value) { FMetricsNode = Value; }
  // With a metrics node name: selects and focuses the node of that category, failing that (and
  // when the name is not the live-metrics category itself) the live-metrics node; when both
  // fail the name is forgotten. True when a node was selected.
  bool LocateMetricsNode();
  // The first node whose item is a messages item of the category Name (without case); nullptr
  // when there is none.
  TTreeNode* LocateNode(const QString& Name) const;

private:
  QString FMetricsNode;
};

}  // namespace kyx
