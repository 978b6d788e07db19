// Builds a dependency structure matrix from the results of a unit dependency analysis: the units
// that share a cycle with one root, with their uses, levelled.
#pragma once

namespace kyx {

class TDependencyModule;
class TDSMMatrix;
class TStructureGraph;
class TUnitDependencyAnalyzer;

// Fills the matrix's graph with the units that share a cycle with Root (Root itself always
// among them; none without a root), reduces it and updates the matrix.
void CreateCycleMatrix(TUnitDependencyAnalyzer* Analyzer, TDependencyModule* Root, TDSMMatrix& Matrix);

// The graph step of CreateCycleMatrix, after the module cycle finder has marked the units: the
// graph is cleared; one node per analyzer module carrying markLocalCyclic, in unit-list order
// and tagged with the module's index; then the interface uses of every node as public edges and,
// in a second pass, the implementation uses as private edges (uses of units without a node are
// left out).
void BuildCycleGraph(const TUnitDependencyAnalyzer& Analyzer, TStructureGraph& Graph);

}  // namespace kyx
