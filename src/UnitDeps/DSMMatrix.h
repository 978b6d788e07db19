// What a dependency structure matrix shows, without the drawing: the nodes of a structure graph
// in matrix order, the mark of each cell, the header texts and the hint texts. Cells are
// addressed as the grid addresses them: column 0 and row 0 are the headers, column c and row r
// (from 1) stand for the nodes c - 1 and r - 1.
#pragma once

#include "UnitDeps/DSMClasses.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

// The mark of a cell: the column's node uses the row's node in the interface (public) or the
// implementation section (private).
enum TDSMCellMark : uint8_t { cmNone, cmPublic, cmPrivate };

class TDSMMatrix : public TObject {
public:
  TDSMMatrix();
  ~TDSMMatrix() override;

  // The graph the matrix shows, owned.
  TStructureGraph* Structure() const { return FStructure.get(); }
  // Takes the graph's nodes in their order, tagging each with its position.
  void UpdateMatrix();
  // Frees the graph's nodes and edges and forgets the matrix's nodes with them, so that none
  // is left pointing at a freed node.
  void Clear();

  // The nodes in matrix order (as of the last UpdateMatrix).
  int NodeCount() const { return static_cast<int>(FNodes.size()); }
  TNode* Nodes(int Index) const { return FNodes.at(static_cast<size_t>(Index)); }
  // Columns and rows: one per node plus the header.
  int ColCount() const { return NodeCount() + 1; }
  int RowCount() const { return NodeCount() + 1; }

  // The node of a row; none for row 0 and outside the rows.
  TNode* SelectedNode(int Row) const;
  // The mark of a cell (first matching edge of the column's node); none in the headers and
  // outside the cells.
  TDSMCellMark CellMark(int Col, int Row) const;
  // The text a cell shows: node names in the headers, "+" or "-" for a mark, else nothing.
  QString CellText(int Col, int Row) const;
  // The hint of a cell: the name in the top header, "<name> dependencies" in the left one, the
  // four lines of a use (separated by "\n") in a marked cell; empty for cell (0, 0), an empty
  // cell and outside the cells.
  QString HintText(int Col, int Row) const;

private:
  TNode* NodeAt(int Index) const;  // 1-based, nullptr outside
  const TDependency* CellEdge(int Col, int Row) const;

  std::vector<TNode*> FNodes;
  std::unique_ptr<TStructureGraph> FStructure;
};

}  // namespace kyx
