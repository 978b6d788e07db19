// The matrix over a real project: the Free Pascal compiler (package fpc-source-3.2.2).
#include "UnitDeps/DSMConvert.h"
#include "UnitDeps/DSMMatrix.h"

#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

namespace kyx {
namespace {

// The units a module uses, as indexes.
QList<int> Uses(const TUnitDependencyAnalyzer& A, int Module) {
  // A name that FindUnit does not know is skipped. A unit listed in both sections comes out twice,
  // which the callers absorb in their sets.
  QList<int> targets;
  int index;
  for (const TStrings* list : {static_cast<const TStrings*>(A.Units(Module)->IntfDep()),
                               static_cast<const TStrings*>(A.Units(Module)->ImpDep())})
    for (int k = 0; k < list->Count(); ++k)
      if (A.FindUnit(list->Get(k), index)) targets << index;
  return targets;
}

// The units that share a cycle with Root, by plain reachability: the units Root reaches that
// also reach Root, found by repeating until nothing changes.
QStringList CycleGroup(const TUnitDependencyAnalyzer& A, int Root) {
  // Forward pass: a worklist collects all that Root reaches. Root is in the set from the start, so
  // a ring back to it ends there.
  QSet<int> reached{Root};
  QList<int> pending{Root};
  while (!pending.isEmpty()) {
    const int m = pending.takeLast();
    for (const int t : Uses(A, m))
      if (!reached.contains(t)) {
        reached.insert(t);
        pending << t;
      }
  }
  // Backward pass: a unit joins once one of its uses is already in the set. For Root>P>Q>Root, Q
  // joins through Root and then P through Q. Only back grows here, so iterating over reached stays
  // valid.
  QSet<int> back{Root};
  for (bool changed = true; changed;) {
    changed = false;
    for (const int m : reached) {
      if (back.contains(m)) continue;
      for (const int t : Uses(A, m))
        if (back.contains(t)) {
          back.insert(m);
          changed = true;
          break;
        }
    }
  }
  QStringList names;
  for (const int m : back) names << A.Units(m)->ModuleIdent();
  names.sort(Qt::CaseInsensitive);
  return names;
}

// The expected group comes from CycleGroup, which shares no code with the matrix, so the two
// results check each other.
TEST(CorpusCompilerMatrix, HoldsTheCycleGroupOfSymdefAndMarksOnlyInvertedUsesAboveTheDiagonal) {
  TUnitDependencyAnalyzer a;
  if (!test::AnalyzeFpcCompiler(a)) GTEST_SKIP() << "fpc-source-3.2.2 is not installed";
  int symdef;
  ASSERT_TRUE(a.FindUnit(QStringLiteral("symdef"), symdef));

  TDSMMatrix m;
  CreateCycleMatrix(&a, a.Units(symdef), m);
  QStringList names;
  for (int i = 0; i < m.NodeCount(); ++i) names << m.Nodes(i)->Name();
  names.sort(Qt::CaseInsensitive);
  const QStringList group = CycleGroup(a, symdef);
  // Guards against an analysis that found next to nothing, where two tiny lists would agree just
  // as well.
  EXPECT_GT(group.size(), 100);
  EXPECT_EQ(names, group);

  int above = 0;
  for (int i = 0; i < m.NodeCount(); ++i) {
    const TNode* node = m.Nodes(i);
    // The tag must be the node's place in the matrix, because the loop below uses it as the bound
    // for the rows above the diagonal.
    EXPECT_EQ(node->Tag(), i);
    if (i > 0) {
      EXPECT_LE(m.Nodes(i - 1)->Level(), node->Level());
    }
    for (int row = 0; row < node->Tag(); ++row) {
      TDependency* edge = nullptr;
      if (!node->DependsOn(m.Nodes(row), &edge)) continue;
      ++above;
      EXPECT_TRUE(edge->WasInverted()) << node->Name().toStdString() << " uses " << m.Nodes(row)->Name().toStdString();
      // Column and row 0 hold the headers, so node i is drawn in column i + 1. The column is the
      // using unit and the row the used one.
      EXPECT_NE(m.CellMark(i + 1, row + 1), cmNone);
    }
  }
  // Without one use above the diagonal the checks in the loop would never have run.
  EXPECT_GT(above, 0);
}

}  // namespace
}  // namespace kyx
