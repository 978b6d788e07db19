// The graph behind a dependency structure matrix: one node per unit, one edge per use, with the
// cycle breaking and levelling that order the matrix so that users come before the units they
// use and the uses that close cycles stand out.
//
// The searches keep their own stacks, so a dependency chain as long as the unit count cannot
// exhaust the call stack.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "UnitDeps/UnitNameMaps.h"

#include <QString>
#include <deque>
#include <vector>

namespace kyx {

class TDependency;

// One unit of the matrix.
class TNode : public TObject {
public:
  explicit TNode(const QString& AName);
  // Detaches every edge still attached: the outgoing ones from the last to the first, then the
  // incoming ones.
  ~TNode() override;

  // The outgoing edges (this node uses their targets) and the incoming ones, not owned.
  TDependency* Dependencies(int Index) const { return FDependencies.at(static_cast<size_t>(Index)); }
  int DependencyCount() const { return static_cast<int>(FDependencies.size()); }
  TDependency* Dependents(int Index) const { return FDependents.at(static_cast<size_t>(Index)); }
  int DependentCount() const { return static_cast<int>(FDependents.size()); }

  // Whether one of the outgoing edges leads to Target, and that edge (the first in list order).
  bool DependsOn(const TNode* Target, TDependency** Dependency = nullptr) const;
  // Both search marks false.
  void ClearMarks();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  // 0 until levels are computed; 1 for a node that no enabled edge enters.
  int Level() const { return FLevel; }
  void SetLevel(int Value) { FLevel = Value; }
  // The search marks 0 and 1; another index is an assertion failure.
  bool Marked(int Index) const;
  void SetMarked(int Index, bool Value);
  const QString& Name() const { return FName; }
  // The analyzer's index of the unit while the graph is built, the matrix position afterwards.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  friend class TDependency;
  friend class TStructureGraph;

  std::vector<TDependency*> FDependencies;
  std::vector<TDependency*> FDependents;
  bool FEnabled = true;
  int FLevel = 0;
  bool FMarked[2] = {false, false};
  QString FName;
  int FTag = 0;
};

// One use: Source uses Target, in the interface section when IsPublic.
class TDependency : public TObject {
public:
  // Both nodes are required (a missing one is an assertion failure); the edge is appended to
  // the source's outgoing and the target's incoming list.
  TDependency(TNode* ASource, bool AIsPublic, TNode* ATarget);
  // Leaves the lists of the nodes still attached.
  ~TDependency() override;

  // Excludes the edge from levelling.
  void Disable() { FEnabled = false; }
  // Toggles Inverted, sets WasInverted and swaps source and target: the edge moves to the end
  // of the other nodes' lists.
  void Invert();

  bool Enabled() const { return FEnabled; }
  // True while the edge is reversed to break a cycle.
  bool Inverted() const { return FInverted; }
  bool IsPublic() const { return FIsPublic; }
  // Set by the first inversion and never cleared.
  bool WasInverted() const { return FWasInverted; }
  TNode* Source() const { return FSource; }
  TNode* Target() const { return FTarget; }
  // Removes the edge from the old node's list and appends it to the new node's (none detaches
  // it). Appending an edge that the list already holds is an assertion failure.
  void SetSource(TNode* Value);
  void SetTarget(TNode* Value);

private:
  friend class TStructureGraph;

  bool FEnabled = true;
  bool FInverted = false;
  bool FIsPublic;
  TNode* FSource = nullptr;
  TNode* FTarget = nullptr;
  bool FWasInverted = false;
};

// The nodes and edges of one matrix, both owned.
class TStructureGraph : public TObject {
public:
  TStructureGraph();
  // Frees the edges and the nodes (as Clear).
  ~TStructureGraph() override;

  int Count() const { return static_cast<int>(FNodes.size()); }
  TNode* Nodes(int Index) const { return FNodes.at(static_cast<size_t>(Index)); }
  int DependencyCount() const { return static_cast<int>(FDependencyStore.size()); }
  TDependency* Dependencies(int Index) { return &FDependencyStore.at(static_cast<size_t>(Index)); }
  const TDependency* Dependencies(int Index) const { return &FDependencyStore.at(static_cast<size_t>(Index)); }

  // Appends a node of that name and returns it.
  TNode* AddNode(const QString& Name);
  // An edge from Source to the first node (in list order) named TargetName, without regard to
  // case; nullptr, and no edge, when there is none.
  TDependency* AddNamedDependency(TNode* Source, const QString& TargetName, bool IsPublic);
  // Whether a node has that name (without regard to case), and the index of the first one.
  bool FindNodeName(const QString& Name, int& Index) const;

  // Sets mark MarkIndex to Value on all nodes.
  void MarkNodes(int MarkIndex, bool Value);
  // Clears both marks on all nodes.
  void UnmarkNodes();
  // Frees all nodes and all edges; none is left pointing at another.
  void Clear();

  // BreakCycles, UnmarkNodes, CalculateReverseLevels and RestoreInverted: afterwards the node
  // list is in matrix order (by level) and every edge points from user to used again.
  void Reduce();
  // Makes the enabled, not inverted edges acyclic: a depth-first search over the nodes in
  // list order disables self-uses and inverts every edge that closes a cycle on the path.
  void BreakCycles();
  // Gives every node the length of the longest chain of enabled, not inverted edges that ends
  // in it, plus 1, and sorts the node list by level (nodes of equal level keep their order).
  // Every level must be 0 before (assertion).
  void CalculateReverseLevels();
  // Inverts every still inverted edge again.
  void RestoreInverted();

private:
  void InvalidateNameIndex() { FNameIndexValid = false; }
  const TUnitNameMap<int>& NameIndex() const;
  // Frees everything at once: nodes and edges let go of each other first, so none has to
  // leave the others' lists one by one.
  void FreeAll();

  // The edges in creation order and the nodes, owned (a deque keeps their addresses).
  std::deque<TDependency> FDependencyStore;
  std::deque<TNode> FNodeStore;
  // The nodes in list order.
  std::vector<TNode*> FNodes;
  // Name (a view of the node's own) -> index of the first node of that name; rebuilt after
  // the list moves.
  mutable TUnitNameMap<int> FNameIndex;
  mutable bool FNameIndexValid = true;
};

}  // namespace kyx
