/*
 * Turns analysis results into a levelled matrix: the cycle finder marks modules, BuildCycleGraph
 * makes nodes and edges of the marked ones, Reduce orders them and UpdateMatrix takes over that
 * order.
 */
#include "UnitDeps/DSMConvert.h"

#include "UnitDeps/DSMClasses.h"
#include "UnitDeps/DSMMatrix.h"
#include "UnitDeps/DepAnalyzers.h"

namespace kyx {

void BuildCycleGraph(const TUnitDependencyAnalyzer& Analyzer, TStructureGraph& Graph) {
  Graph.Clear();
  for (int i = 0; i < Analyzer.UnitCount(); ++i) {
    const TDependencyModule* module = Analyzer.Units(i);
    // The tag leads the passes below back to the module; UpdateMatrix later overwrites it.
    if (module->UserMarked(markLocalCyclic)) Graph.AddNode(module->ModuleIdent())->SetTag(i);
  }
  // Starts only when all nodes exist, because AddNamedDependency drops a use whose target has no
  // node yet.
  for (int i = 0; i < Graph.Count(); ++i) {
    TNode* node = Graph.Nodes(i);
    const TStrings& uses = Analyzer.Units(node->Tag())->IntfUses();
    for (int k = 0; k < uses.Count(); ++k) Graph.AddNamedDependency(node, uses.Get(k), true);
  }
  for (int i = 0; i < Graph.Count(); ++i) {
    TNode* node = Graph.Nodes(i);
    const TStrings& uses = Analyzer.Units(node->Tag())->ImpUses();
    for (int k = 0; k < uses.Count(); ++k) Graph.AddNamedDependency(node, uses.Get(k), false);
  }
}

void CreateCycleMatrix(TUnitDependencyAnalyzer* Analyzer, TDependencyModule* Root, TDSMMatrix& Matrix) {
  KYX_ASSERT(Analyzer != nullptr, "CreateCycleMatrix without analyzer");
  // The matrix lets go of its nodes with the graph's, so that a failure below leaves no
  // matrix pointing at freed nodes.
  Matrix.Clear();
  TModuleCycleFinder finder(Analyzer);
  finder.FindCycles(Root);
  BuildCycleGraph(*Analyzer, *Matrix.Structure());
  Matrix.Structure()->Reduce();
  // Has to follow Reduce, which sorts the node list that is copied here.
  Matrix.UpdateMatrix();
}

}  // namespace kyx
