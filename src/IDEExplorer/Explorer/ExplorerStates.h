// The view state of a tree that a rebuild puts back: which nodes were collapsed, the top and the
// selected node, and the horizontal scroll position (TTreeviewState), kept by node key; and the
// explorer's own kind (TExplorerTreeState), whose keys tell nodes of the same text apart by
// their image and which reselects the live-metrics category node.
//
// Also the explorer's stored state: its view settings as one settings object whose published
// properties are the registry values under "\Explorer" (TExplorerFormState), and the per-module
// record the module cache keeps with each entry (TExplorerModuleState).
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/ComCtrls.TreeView.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kyx {

class TKvExplorerForm;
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
  // Whether the node's key is Key, without case (for nil: whether Key is empty).
  virtual bool NodeHasKey(TTreeNode* Node, const QString& Key) const;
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
  // Told from the image index and the text as they are, without making the key.
  bool NodeHasKey(TTreeNode* Node, const QString& Key) const override;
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

// The explorer's view settings for one load or save: every published property reads and
// writes the frame directly. Stored under the product key + "\\Explorer", one string value per
// property, in the text forms of the published-property persistence.
class TExplorerFormState : public TObject, public IPublished {
public:
  explicit TExplorerFormState(TKvExplorerForm* AExplorer) : FExplorer(AExplorer) {}
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  bool DocPaneClosed() const;
  void SetDocPaneClosed(bool Value);
  int DocSplit() const;
  void SetDocSplit(int Value);
  bool HideAccessors() const;
  void SetHideAccessors(bool Value);
  bool HideComponents() const;
  void SetHideComponents(bool Value);
  bool HideControls() const;
  void SetHideControls(bool Value);
  bool HideEventHandlers() const;
  void SetHideEventHandlers(bool Value);
  bool HideRegions() const;
  void SetHideRegions(bool Value);
  TCodeItems MemberFilter() const;
  void SetMemberFilter(TCodeItems Value);
  bool ShowAncestors() const;
  void SetShowAncestors(bool Value);
  bool ShowAutomatedFilter() const;
  void SetShowAutomatedFilter(bool Value);
  bool ShowContainedRegions() const;
  void SetShowContainedRegions(bool Value);
  bool ShowContainers() const;
  void SetShowContainers(bool Value);
  bool ShowInterfaceSupport() const;
  void SetShowInterfaceSupport(bool Value);
  bool ShowLocalProcs() const;
  void SetShowLocalProcs(bool Value);
  bool ShowTypes() const;
  void SetShowTypes(bool Value);
  bool ShowUnhandledTypes() const;
  void SetShowUnhandledTypes(bool Value);
  // Always written as 0; reading it changes nothing.
  int Splitter() const { return 0; }
  void SetSplitter(int) {}
  int TipsHeight() const;
  void SetTipsHeight(int Value);
  TVisibilities VisibilityFilter() const;
  void SetVisibilityFilter(TVisibilities Value);
  bool WarnExcludeModule() const;
  void SetWarnExcludeModule(bool Value);

private:
  TKvExplorerForm* FExplorer;
};

// The view state of one module's contents tree while the module is cached: the keys of its
// collapsed nodes, and whether the module has not been shown yet. Plain data; the module
// cache entry owns it as its data object.
class TExplorerModuleState : public TObject {
public:
  TExplorerModuleState() = default;

  // Takes the collapsed keys of Source.
  void Assign(const TTreeviewState& Source) { FCollapsed = Source.Collapsed(); }
  // Gives Target the collapsed keys.
  void AssignTo(TTreeviewState& Target) const { Target.SetCollapsed(FCollapsed); }

  const QStringList& Collapsed() const { return FCollapsed; }
  void SetCollapsed(const QStringList& Value) { FCollapsed = Value; }
  bool InitialShowing() const { return FInitialShowing; }
  void SetInitialShowing(bool Value) { FInitialShowing = Value; }
  const QString& ModuleID() const { return FModuleID; }
  void SetModuleID(const QString& Value) { FModuleID = Value; }

private:
  QStringList FCollapsed;
  bool FInitialShowing = true;
  QString FModuleID;
};

}  // namespace kyx
