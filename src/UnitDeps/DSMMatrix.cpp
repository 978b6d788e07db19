/*
 * Presents the structure graph as a grid whose row 0 and column 0 are headers and whose cells tell
 * whether the column's unit uses the row's unit. UpdateMatrix copies the graph's node order into a
 * list of its own, and the cell queries go through NodeAt and CellEdge to that list and the
 * graph's edges. After any change to the graph's nodes, UpdateMatrix has to run again before cells
 * are read.
 */
#include "UnitDeps/DSMMatrix.h"

#include "Platform/Rtl/SysUtils.h"

namespace kyx {

namespace {

const QString SDependenciesHint = QStringLiteral("%s dependencies");
// "\r" separates the lines; a tool tip breaks lines at "\n".
const QString SUsesHint = QStringLiteral("%s\r uses\r%s\r in the %s uses clause");

}  // namespace

TDSMMatrix::TDSMMatrix() : FStructure(std::make_unique<TStructureGraph>()) {}

TDSMMatrix::~TDSMMatrix() = default;

void TDSMMatrix::UpdateMatrix() {
  FNodes.clear();
  FNodes.reserve(static_cast<size_t>(FStructure->Count()));
  for (int i = 0; i < FStructure->Count(); ++i) {
    TNode* node = FStructure->Nodes(i);
    // The tag is zero-based while grid positions start at 1: the node tagged 0 is in row 1 and
    // column 1.
    node->SetTag(i);
    FNodes.push_back(node);
  }
}

void TDSMMatrix::Clear() {
  // The list does not own its nodes, so it is emptied before the graph frees them.
  FNodes.clear();
  FStructure->Clear();
}

TNode* TDSMMatrix::NodeAt(int Index) const {
  if (Index < 1 || Index > NodeCount()) return nullptr;
  return FNodes[static_cast<size_t>(Index - 1)];
}

TNode* TDSMMatrix::SelectedNode(int Row) const { return NodeAt(Row); }

// In a reduced graph ordinary uses lie below the diagonal, since users come first; a use that was
// inverted to break a cycle lies above it. Headers and positions outside the grid give null.
const TDependency* TDSMMatrix::CellEdge(int Col, int Row) const {
  const TNode* user = NodeAt(Col);
  const TNode* used = NodeAt(Row);
  TDependency* edge = nullptr;
  if (user && used) user->DependsOn(used, &edge);
  return edge;
}

TDSMCellMark TDSMMatrix::CellMark(int Col, int Row) const {
  const TDependency* edge = CellEdge(Col, Row);
  if (!edge) return cmNone;
  return edge->IsPublic() ? cmPublic : cmPrivate;
}

QString TDSMMatrix::CellText(int Col, int Row) const {
  if (Row == 0 && Col > 0) {
    const TNode* node = NodeAt(Col);
    return node ? node->Name() : QString();
  }
  if (Col == 0 && Row > 0) {
    const TNode* node = NodeAt(Row);
    return node ? node->Name() : QString();
  }
  switch (CellMark(Col, Row)) {
    case cmPublic:
      return QStringLiteral("+");
    case cmPrivate:
      return QStringLiteral("-");
    case cmNone:
      break;
  }
  return QString();
}

QString TDSMMatrix::HintText(int Col, int Row) const {
  if (Row == 0 && Col > 0) {
    const TNode* node = NodeAt(Col);
    return node ? node->Name() : QString();
  }
  if (Col == 0 && Row > 0) {
    const TNode* node = NodeAt(Row);
    return node ? Format(SDependenciesHint, {node->Name()}) : QString();
  }
  const TDependency* edge = CellEdge(Col, Row);
  if (!edge) return QString();
  // An edge exists only when both positions have nodes, so neither NodeAt is null here.
  QString hint = Format(SUsesHint, {NodeAt(Col)->Name(), NodeAt(Row)->Name(),
                                    edge->IsPublic() ? QStringLiteral("interface") : QStringLiteral("implementation")});
  hint.replace(u'\r', u'\n');
  return hint;
}

}  // namespace kyx
