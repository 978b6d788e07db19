/*
 * Holds a directed graph of units and puts its nodes into an order where users precede what they
 * use. An edge is entered in two lists, its source's outgoing and its target's incoming one, and
 * SetSource and SetTarget keep those lists and the edge's own pointers in step. Reduce drives the
 * ordering: BreakCycles turns round the edges that close cycles, CalculateReverseLevels levels and
 * sorts what is left, and RestoreInverted turns those edges back. A filled graph is reduced once,
 * since levelling demands that the levels are still 0.
 */
#include "UnitDeps/DSMClasses.h"

#include "Platform/Rtl/SysUtils.h"

#include <algorithm>

namespace kyx {

namespace {

// Erasing keeps the order of the remaining edges, on which DependsOn relies when it returns the
// first match. An edge that is not in the list changes nothing.
void RemoveEdge(std::vector<TDependency*>& List, TDependency* Edge) {
  // Edges are mostly taken off the end (inversions append, destruction runs backwards).
  for (size_t i = List.size(); i-- > 0;)
    if (List[i] == Edge) {
      List.erase(List.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void AppendEdge(std::vector<TDependency*>& List, TDependency* Edge) {
#ifndef NDEBUG
  // A list holds an edge exactly while the edge names its node, so this holds by construction;
  // the search costs a pass over the list, so only checked builds make it.
  KYX_ASSERT(std::find(List.begin(), List.end(), Edge) == List.end(), "Dependency is already in the list");
#endif
  List.push_back(Edge);
}

}  // namespace

// --- TNode -----------------------------------------------------------------------------------

TNode::TNode(const QString& AName) : FName(AName) {}

// Both loops end because detaching an edge removes it from the very list being tested. The edges
// themselves live on with a null end.
TNode::~TNode() {
  while (!FDependencies.empty()) FDependencies.back()->SetSource(nullptr);
  while (!FDependents.empty()) FDependents.back()->SetTarget(nullptr);
}

// The edge's state is not looked at, so a self-use disabled by BreakCycles is still found. When
// given, Dependency is written in both outcomes.
bool TNode::DependsOn(const TNode* Target, TDependency** Dependency) const {
  for (TDependency* edge : FDependencies)
    if (edge->Target() == Target) {
      if (Dependency) *Dependency = edge;
      return true;
    }
  if (Dependency) *Dependency = nullptr;
  return false;
}

void TNode::ClearMarks() {
  FMarked[0] = false;
  FMarked[1] = false;
}

bool TNode::Marked(int Index) const {
  KYX_ASSERT(Index == 0 || Index == 1, "Mark index out of range");
  return FMarked[Index];
}

void TNode::SetMarked(int Index, bool Value) {
  KYX_ASSERT(Index == 0 || Index == 1, "Mark index out of range");
  FMarked[Index] = Value;
}

// --- TDependency -----------------------------------------------------------------------------

TDependency::TDependency(TNode* ASource, bool AIsPublic, TNode* ATarget) : FIsPublic(AIsPublic) {
  KYX_ASSERT(ASource != nullptr, "Dependency without source");
  KYX_ASSERT(ATarget != nullptr, "Dependency without target");
  SetSource(ASource);
  SetTarget(ATarget);
}

TDependency::~TDependency() {
  if (FSource) RemoveEdge(FSource->FDependencies, this);
  if (FTarget) RemoveEdge(FTarget->FDependents, this);
}

void TDependency::SetSource(TNode* Value) {
  if (FSource) RemoveEdge(FSource->FDependencies, this);
  // Null during the append, so that if the append throws, the edge does not name a node whose list
  // lacks it.
  FSource = nullptr;
  if (Value) AppendEdge(Value->FDependencies, this);
  FSource = Value;
}

void TDependency::SetTarget(TNode* Value) {
  if (FTarget) RemoveEdge(FTarget->FDependents, this);
  FTarget = nullptr;
  if (Value) AppendEdge(Value->FDependents, this);
  FTarget = Value;
}

void TDependency::Invert() {
  FInverted = !FInverted;
  FWasInverted = true;
  // Kept because SetSource overwrites FSource. For an edge from A to B, both ends are B for a
  // moment, then the target becomes A.
  TNode* oldSource = FSource;
  SetSource(FTarget);
  SetTarget(oldSource);
}

// --- TStructureGraph -------------------------------------------------------------------------

TStructureGraph::TStructureGraph() = default;

TStructureGraph::~TStructureGraph() { FreeAll(); }

void TStructureGraph::FreeAll() {
  FNameIndex.clear();  // its keys are the nodes' names
  FNameIndexValid = true;
  // With the ends nulled and the lists emptied, the destructors run by the clears below find
  // nothing to detach and skip a search per edge.
  for (TDependency& edge : FDependencyStore) {
    edge.FSource = nullptr;
    edge.FTarget = nullptr;
  }
  for (TNode& node : FNodeStore) {
    node.FDependencies.clear();
    node.FDependents.clear();
  }
  FNodes.clear();
  FDependencyStore.clear();
  FNodeStore.clear();
}

TNode* TStructureGraph::AddNode(const QString& Name) {
  TNode* node = &FNodeStore.emplace_back(Name);
  FNodes.push_back(node);
  // The key comes from the node's own name, not from the argument, which may not outlive the call.
  // An invalid index is left alone, as NameIndex rebuilds it from the whole list.
  if (FNameIndexValid) FNameIndex.emplace(node->Name(), Count() - 1);  // the first node keeps it
  return node;
}

const TUnitNameMap<int>& TStructureGraph::NameIndex() const {
  if (!FNameIndexValid) {
    FNameIndex.clear();
    FNameIndex.reserve(FNodes.size());
    for (int i = 0; i < Count(); ++i) FNameIndex.emplace(FNodes[static_cast<size_t>(i)]->Name(), i);
    FNameIndexValid = true;
  }
  return FNameIndex;
}

bool TStructureGraph::FindNodeName(const QString& Name, int& Index) const {
  const TUnitNameMap<int>& index = NameIndex();
  const auto it = index.find(Name);
  Index = it != index.end() ? it->second : -1;
  return Index >= 0;
}

TDependency* TStructureGraph::AddNamedDependency(TNode* Source, const QString& TargetName, bool IsPublic) {
  int index;
  if (!FindNodeName(TargetName, index)) return nullptr;
  // The constructor enters the edge in both nodes' lists. Repeated uses are not merged: naming a
  // target twice makes two edges.
  return &FDependencyStore.emplace_back(Source, IsPublic, Nodes(index));
}

void TStructureGraph::MarkNodes(int MarkIndex, bool Value) {
  for (TNode* node : FNodes) node->SetMarked(MarkIndex, Value);
}

void TStructureGraph::UnmarkNodes() {
  for (TNode* node : FNodes) node->ClearMarks();
}

void TStructureGraph::Clear() { FreeAll(); }

// The order is fixed: levelling needs an acyclic graph, and restoring earlier would bring the
// cycles back.
void TStructureGraph::Reduce() {
  BreakCycles();
  UnmarkNodes();
  CalculateReverseLevels();
  RestoreInverted();
}

// For uses A to B, B to C and C to A, the search enters A, B and C, then finds A still on the path
// and inverts the last edge; A to B and B to C remain for levelling.
void TStructureGraph::BreakCycles() {
  UnmarkNodes();
  // Mark 0: visited; mark 1: on the search path. Each frame walks a copy of its node's
  // outgoing edges (inversions change the real list); the copies share one buffer.
  struct TFrame {
    TNode* Node;
    size_t Begin;  // the copy of the node's edges in the buffer
    size_t Next;
    size_t End;
  };
  std::vector<TFrame> stack;
  std::vector<TDependency*> edges;
  auto enter = [&](TNode* Node) {
    Node->SetMarked(0, true);
    Node->SetMarked(1, true);
    const size_t begin = edges.size();
    for (int i = 0; i < Node->DependencyCount(); ++i) edges.push_back(Node->Dependencies(i));
    stack.push_back(TFrame{Node, begin, begin, edges.size()});
  };
  for (TNode* start : FNodes) {
    if (start->Marked(0)) continue;
    enter(start);
    while (!stack.empty()) {
      // Taken anew on each pass, because enter may reallocate the stack; nothing uses the
      // reference after that call.
      TFrame& top = stack.back();
      if (top.Next == top.End) {
        top.Node->SetMarked(1, false);
        edges.resize(top.Begin);  // the top frame's copy is the end of the buffer
        stack.pop_back();
        continue;
      }
      TDependency* edge = edges[top.Next++];
      if (!edge->Enabled() || edge->Inverted()) continue;
      TNode* target = edge->Target();
      // Tested before the path mark, which a self-use would also meet: inverting it would leave
      // the same loop, so it is disabled instead.
      if (target == top.Node)
        edge->Disable();
      else if (target->Marked(1))
        edge->Invert();
      else if (!target->Marked(0))
        enter(target);
    }
  }
}

void TStructureGraph::CalculateReverseLevels() {
  const int n = Count();
  for (const TNode* node : FNodes) KYX_ASSERT(node->Level() == 0, "Levels are already calculated");
  MarkNodes(0, false);
  // Depth-first topological search: a node follows every node it uses.
  std::vector<TNode*> sorted;
  sorted.reserve(static_cast<size_t>(n));
  struct TFrame {
    TNode* Node;
    int Next;
  };
  std::vector<TFrame> stack;
  for (TNode* start : FNodes) {
    if (start->Marked(0)) continue;
    start->SetMarked(0, true);
    stack.push_back(TFrame{start, 0});
    while (!stack.empty()) {
      TFrame& top = stack.back();
      if (top.Next < top.Node->DependencyCount()) {
        const TDependency* edge = top.Node->Dependencies(top.Next++);
        TNode* target = edge->Target();
        if (edge->Enabled() && !edge->Inverted() && !target->Marked(0)) {
          target->SetMarked(0, true);
          stack.push_back(TFrame{target, 0});
        }
        continue;
      }
      // All the nodes it uses have been entered and, without cycles, finished, so they already
      // stand earlier in the list.
      sorted.push_back(top.Node);
      stack.pop_back();
    }
  }
  KYX_ASSERT(static_cast<int>(sorted.size()) == n, "Topological sort missed nodes");

  // Distinct provisional levels reverse the list, so users now come first. With A using B and C,
  // and B using C, the list C, B, A gets 3, 2, 1 and is sorted to A, B, C.
  for (int i = 0; i < n; ++i) sorted[static_cast<size_t>(i)]->SetLevel(n - i);
  auto byLevel = [](const TNode* A, const TNode* B) { return A->Level() < B->Level(); };
  std::stable_sort(sorted.begin(), sorted.end(), byLevel);
  for (TNode* node : sorted) {
    // Users come earlier in this order, so their levels are final when read. In the same example A
    // gets 1, B gets 1 + 1 = 2 and C gets 1 + max(1, 2) = 3.
    int highest = 0;
    for (int i = 0; i < node->DependentCount(); ++i) {
      const TDependency* edge = node->Dependents(i);
      if (edge->Enabled() && !edge->Inverted()) highest = std::max(highest, edge->Source()->Level());
    }
    node->SetLevel(1 + highest);
  }
  std::stable_sort(FNodes.begin(), FNodes.end(), byLevel);
  // The sort moved the nodes, so the stored positions no longer hold.
  InvalidateNameIndex();
}

void TStructureGraph::RestoreInverted() {
  // Inverting reorders the nodes' lists but not this store, so the loop is not disturbed. Levels
  // stay as computed, which leaves a restored edge running from a higher level to a lower one.
  for (TDependency& edge : FDependencyStore)
    if (edge.Inverted()) edge.Invert();
}

}  // namespace kyx
