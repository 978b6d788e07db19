// The dependency structure matrix: the graph with its edge moves, cycle breaking and levelling,
// the matrix built from an analysis, and the marks and hints the grid shows.
#include "UnitDeps/DSMClasses.h"
#include "UnitDeps/DSMConvert.h"
#include "UnitDeps/DSMMatrix.h"

#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace kyx {
namespace {

using test::AddSixUnits;
using test::TGraphAnalyzer;

// One line per node in matrix order with its level, then one row per node with "+", "-" or
// "." for each column.
QString MatrixText(const TDSMMatrix& M) {
  // Row and column 0 are headers, so the cells start at 1. A column stands for the user and a row
  // for the used unit: "+" in column 1 of row 2 means that the first node uses the second in its
  // interface.
  QStringList lines;
  for (int i = 0; i < M.NodeCount(); ++i) lines << QStringLiteral("%1 %2").arg(M.Nodes(i)->Name()).arg(M.Nodes(i)->Level());
  for (int row = 1; row < M.RowCount(); ++row) {
    QString line;
    for (int col = 1; col < M.ColCount(); ++col) {
      const QString text = M.CellText(col, row);
      line += text.isEmpty() ? QStringLiteral(".") : text;
    }
    lines << line;
  }
  return lines.join(u'\n');
}

// Names in matrix order, so a test can compare the order or sort them to compare membership alone.
QStringList NodeNames(const TDSMMatrix& M) {
  QStringList names;
  for (int i = 0; i < M.NodeCount(); ++i) names << M.Nodes(i)->Name();
  return names;
}

// Keeps the order of the node's own list, which the inversion test depends on.
QStringList Targets(const TNode& Node) {
  QStringList names;
  for (int i = 0; i < Node.DependencyCount(); ++i) names << Node.Dependencies(i)->Target()->Name();
  return names;
}

// The counterpart of Targets: it follows the edges that end at the node back to their users.
QStringList Sources(const TNode& Node) {
  QStringList names;
  for (int i = 0; i < Node.DependentCount(); ++i) names << Node.Dependents(i)->Source()->Name();
  return names;
}

// --- the graph -------------------------------------------------------------------------------

TEST(StructureGraph, InvertingMovesTheEdgeToTheEndOfTheOtherNodesLists) {
  TStructureGraph g;
  TNode* x = g.AddNode(QStringLiteral("X"));
  TNode* y = g.AddNode(QStringLiteral("Y"));
  TNode* z = g.AddNode(QStringLiteral("Z"));
  TDependency* xy = g.AddNamedDependency(x, QStringLiteral("y"), true);
  TDependency* xz = g.AddNamedDependency(x, QStringLiteral("Z"), false);
  // This second edge into Y gives the list of Y's users another entry, so the place where an edge
  // is put back can be seen.
  g.AddNamedDependency(z, QStringLiteral("Y"), true);
  ASSERT_NE(xy, nullptr);
  ASSERT_NE(xz, nullptr);

  // The edge object stays the same and changes its ends: it leaves X's targets and Y's sources and
  // joins Y's targets and X's sources.
  xy->Invert();
  EXPECT_TRUE(xy->Inverted());
  EXPECT_TRUE(xy->WasInverted());
  EXPECT_EQ(xy->Source(), y);
  EXPECT_EQ(xy->Target(), x);
  EXPECT_EQ(Targets(*x), (QStringList{"Z"}));
  EXPECT_EQ(Targets(*y), (QStringList{"X"}));
  EXPECT_EQ(Sources(*x), (QStringList{"Y"}));
  EXPECT_EQ(Sources(*y), (QStringList{"Z"}));

  // Inverted is a toggle while WasInverted is a lasting record. Levelling can therefore turn an
  // edge back and still leave a trace of which uses closed a cycle.
  xy->Invert();
  EXPECT_FALSE(xy->Inverted());
  EXPECT_TRUE(xy->WasInverted());  // never cleared
  EXPECT_EQ(Targets(*x), (QStringList{"Z", "Y"}));  // back, at the end
  EXPECT_EQ(Sources(*y), (QStringList{"Z", "X"}));
  EXPECT_TRUE(Targets(*y).isEmpty());
  EXPECT_TRUE(xy->IsPublic());

  TDependency* found = nullptr;
  EXPECT_TRUE(x->DependsOn(y, &found));
  EXPECT_EQ(found, xy);
  // The out parameter still holds xy from the call above, so this also checks that a failed search
  // resets it to null.
  EXPECT_FALSE(y->DependsOn(x, &found));
  EXPECT_EQ(found, nullptr);
}

// A unit named in both uses clauses gives two edges between the same nodes. The edge added first
// wins, here the public one.
TEST(StructureGraph, DependsOnAnswersTheFirstMatchingEdge) {
  TStructureGraph g;
  TNode* a = g.AddNode(QStringLiteral("A"));
  TNode* b = g.AddNode(QStringLiteral("B"));
  TDependency* intf = g.AddNamedDependency(a, QStringLiteral("B"), true);
  g.AddNamedDependency(a, QStringLiteral("B"), false);
  TDependency* found = nullptr;
  ASSERT_TRUE(a->DependsOn(b, &found));
  EXPECT_EQ(found, intf);
}

TEST(StructureGraph, NamedDependenciesFindTheFirstNodeWithoutRegardToCase) {
  TStructureGraph g;
  TNode* a = g.AddNode(QStringLiteral("Alpha"));
  TNode* first = g.AddNode(QStringLiteral("Beta"));
  g.AddNode(QStringLiteral("BETA"));
  // A name without a node yields null and adds no edge, so a caller has to check the result before
  // using it.
  EXPECT_EQ(g.AddNamedDependency(a, QStringLiteral("Nowhere"), true), nullptr);
  EXPECT_EQ(g.DependencyCount(), 0);
  TDependency* edge = g.AddNamedDependency(a, QStringLiteral("bEtA"), false);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->Target(), first);
  EXPECT_FALSE(edge->IsPublic());
  EXPECT_EQ(g.DependencyCount(), 1);
  EXPECT_EQ(g.Dependencies(0), edge);
  int index = -1;
  EXPECT_TRUE(g.FindNodeName(QStringLiteral("beta"), index));
  // Beta was added second and so has index 1. The later BETA at index 2 is never the answer.
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(g.FindNodeName(QStringLiteral("Gamma"), index));

  // After levelling moved the nodes, names are found at their new places.
  TStructureGraph moved;
  TNode* used = moved.AddNode(QStringLiteral("Used"));
  TNode* user = moved.AddNode(QStringLiteral("User"));
  moved.AddNamedDependency(user, QStringLiteral("used"), true);
  // Reduce puts users before what they use: User moves from index 1 to 0 and Used from 0 to 1. A
  // name lookup that kept the old positions would fail below.
  moved.Reduce();
  EXPECT_EQ(moved.Nodes(0), user);
  EXPECT_TRUE(moved.FindNodeName(QStringLiteral("USED"), index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(moved.Nodes(index), used);
}

// Names match exactly when SameText says they do, beyond ASCII too.
TEST(StructureGraph, NodeNamesMatchAsSameTextCompares) {
  TStructureGraph g;
  g.AddNode(QStringLiteral("\u00dcbersicht"));  // Übersicht
  g.AddNode(QStringLiteral("Stra\u00dfe"));      // Straße
  g.AddNode(QString::fromUtf16(u"Unit\U00010400"));  // a letter outside the basic plane
  struct TCase {
    QString Name;
    int Index;
  };
  // Each case gives the index expected for a name, or -1 for no match. STRASSE does not match
  // because one letter never compares equal to two.
  const TCase cases[] = {
      {QStringLiteral("\u00fcBERSICHT"), 0},
      {QStringLiteral("STRASSE"), -1},  // not the same text
      {QStringLiteral("stra\u00dfe"), 1},
      {QString::fromUtf16(u"UNIT\U00010428"), 2},  // its lower case
      {QStringLiteral("Unit"), -1},
  };
  for (const TCase& c : cases) {
    // The start value -2 is none of the expected answers, so a lookup that fails without writing
    // -1 to the index is noticed.
    int index = -2;
    // The plain scan with SameText is the reference; the lookup must agree with it on hits and on
    // misses.
    int linear = -1;
    for (int i = 0; i < g.Count() && linear < 0; ++i)
      if (SameText(g.Nodes(i)->Name(), c.Name)) linear = i;
    EXPECT_EQ(g.FindNodeName(c.Name, index), c.Index >= 0) << c.Name.toStdString();
    EXPECT_EQ(index, c.Index) << c.Name.toStdString();
    EXPECT_EQ(linear, c.Index) << c.Name.toStdString();
  }
}

TEST(StructureGraph, BrokenInvariantsAreAssertionFailures) {
  TNode a(QStringLiteral("A"));
  // An edge needs both ends. The constructor throws before it leaves an entry in the lists of the
  // end that does exist.
  EXPECT_THROW(TDependency(&a, true, nullptr), EAssertionFailed);
  EXPECT_THROW(TDependency(nullptr, true, &a), EAssertionFailed);
  EXPECT_EQ(a.DependencyCount(), 0);  // the failed edge left nothing behind
  EXPECT_THROW(a.Marked(2), EAssertionFailed);
  EXPECT_THROW(a.SetMarked(-1, true), EAssertionFailed);
  a.SetMarked(1, true);
  EXPECT_TRUE(a.Marked(1));
  a.ClearMarks();
  EXPECT_FALSE(a.Marked(1));

  TStructureGraph g;
  TNode* x = g.AddNode(QStringLiteral("X"));
  // A self use cannot be satisfied by any order of levels, yet Reduce must finish and give the
  // node the first level.
  g.AddNamedDependency(x, QStringLiteral("X"), true);
  g.Reduce();
  EXPECT_EQ(x->Level(), 1);
  EXPECT_THROW(g.CalculateReverseLevels(), EAssertionFailed);  // levels are computed once
}

// Nodes and edges go in either order, and a node may go before its edges; ASan watches.
TEST(StructureGraph, FreesNodesAndEdgesInEitherOrder) {
  // Five edges over three nodes: the ring A>B>C>A, a self use of C and the shortcut A>C. Between
  // them they put edges into all three nodes' lists from both sides, which is what the freeing
  // order puts to the test.
  auto build = [](TStructureGraph& G) {
    TNode* a = G.AddNode(QStringLiteral("A"));
    TNode* b = G.AddNode(QStringLiteral("B"));
    TNode* c = G.AddNode(QStringLiteral("C"));
    G.AddNamedDependency(a, QStringLiteral("B"), true);
    G.AddNamedDependency(b, QStringLiteral("C"), true);
    G.AddNamedDependency(c, QStringLiteral("A"), false);
    G.AddNamedDependency(c, QStringLiteral("C"), false);
    G.AddNamedDependency(a, QStringLiteral("C"), false);
  };
  {
    auto g = std::make_unique<TStructureGraph>();
    build(*g);
    // Inverting first means that the edge is registered in other lists than those it was created
    // in, and its removal has to follow the current ends.
    g->Dependencies(0)->Invert();
    g.reset();  // edges first, then nodes
  }
  {
    TStructureGraph g;
    build(g);
    g.Reduce();
    g.Clear();  // nodes first, then edges
    EXPECT_EQ(g.Count(), 0);
    EXPECT_EQ(g.DependencyCount(), 0);
    build(g);  // usable again
    EXPECT_EQ(g.Count(), 3);
    EXPECT_EQ(g.DependencyCount(), 5);
  }
  {
    auto x = std::make_unique<TNode>(QStringLiteral("X"));
    auto y = std::make_unique<TNode>(QStringLiteral("Y"));
    auto xy = std::make_unique<TDependency>(x.get(), true, y.get());
    auto yx = std::make_unique<TDependency>(y.get(), false, x.get());
    // A dying node sets its end of each edge to null but leaves the edge in the other node's
    // lists. The edges still belong to their own pointers.
    x.reset();  // detaches both edges from X
    EXPECT_EQ(xy->Source(), nullptr);
    EXPECT_EQ(yx->Target(), nullptr);
    EXPECT_EQ(y->DependentCount(), 1);
    EXPECT_EQ(y->DependencyCount(), 1);
    // The edge has no source any more, so its destructor must cope with the null end and still
    // leave Y's list.
    xy.reset();
    EXPECT_EQ(y->DependentCount(), 0);
    yx.reset();
    EXPECT_EQ(y->DependencyCount(), 0);
  }
}

// --- the matrix from an analysis ---------------------------------------------------------------

TEST(CycleMatrix, HoldsEveryUnitThatSharesACycleWithTheRoot) {
  // The ring is R>A>B>R. C lies on a longer one, R>C>A>B>R, so it belongs to the group although
  // its way back runs through A.
  TGraphAnalyzer a;
  a.Add(QStringLiteral("R"), {"A", "C"});
  a.Add(QStringLiteral("A"), {"B"});
  a.Add(QStringLiteral("B"), {}, {"R"});
  a.Add(QStringLiteral("C"), {}, {"A"});
  a.Add(QStringLiteral("Outside"), {"R"});
  TDSMMatrix m;
  CreateCycleMatrix(&a, a.M("R"), m);
  EXPECT_EQ(m.NodeCount(), 4);
  EXPECT_EQ(m.ColCount(), 5);
  EXPECT_EQ(m.RowCount(), 5);
  QStringList names = NodeNames(m);
  names.sort();
  EXPECT_EQ(names, (QStringList{"A", "B", "C", "R"}));
  // The tag is the node's final position, set after levelling has reordered the nodes.
  for (int i = 0; i < m.NodeCount(); ++i) EXPECT_EQ(m.Nodes(i)->Tag(), i);
  // Five edges: R to A and C, A to B, B to R, and C to A.
  EXPECT_EQ(m.Structure()->DependencyCount(), 5);  // Outside's use of R is no edge
}

TEST(CycleMatrix, TwoMutualUnitsGetTwoLevelsAndBothMarks) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("A"), {"B"});
  a.Add(QStringLiteral("B"), {}, {"A"});
  TDSMMatrix m;
  // B is the root and still ends up second, so the root is not simply put on top.
  CreateCycleMatrix(&a, a.M("B"), m);
  EXPECT_EQ(MatrixText(m), QStringLiteral("A 1\nB 2\n.-\n+."));
  EXPECT_EQ(m.CellMark(1, 2), cmPublic);   // A uses B in the interface
  // The mark tells which section holds the use: B names A in its implementation and gets the
  // private mark, drawn as "-".
  EXPECT_EQ(m.CellMark(2, 1), cmPrivate);  // B uses A in the implementation
  // The edge that closed the cycle was inverted for levelling and points back again.
  TDependency* ba = nullptr;
  ASSERT_TRUE(m.Nodes(1)->DependsOn(m.Nodes(0), &ba));
  EXPECT_TRUE(ba->WasInverted());
  // The inversion is undone after levelling, so the matrix shows the real direction while
  // WasInverted keeps the reason for the mark above the diagonal.
  EXPECT_FALSE(ba->Inverted());
  TDependency* ab = nullptr;
  ASSERT_TRUE(m.Nodes(0)->DependsOn(m.Nodes(1), &ab));
  EXPECT_FALSE(ab->WasInverted());
}

TEST(CycleMatrix, ASelfUseIsLeftOutOfLevellingAndStillMarked) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("A"), {"A", "B"});
  a.Add(QStringLiteral("B"), {"A"});
  TDSMMatrix m;
  CreateCycleMatrix(&a, a.M("A"), m);
  // The first "+" of row 1 is A's use of itself on the diagonal and the second is B's use of A.
  // Row 2 holds A's use of B.
  EXPECT_EQ(MatrixText(m), QStringLiteral("A 1\nB 2\n++\n+."));
  TDependency* self = nullptr;
  ASSERT_TRUE(m.Nodes(0)->DependsOn(m.Nodes(0), &self));
  // A disabled edge takes no part in levelling and is never inverted, but CellText still shows it.
  EXPECT_FALSE(self->Enabled());
  EXPECT_FALSE(self->WasInverted());

  TGraphAnalyzer lone;
  lone.Add(QStringLiteral("Me"), {}, {"Me"});
  // The same matrix object is filled again, so creating a matrix has to replace the former nodes
  // and edges.
  CreateCycleMatrix(&lone, lone.M("Me"), m);
  EXPECT_EQ(MatrixText(m), QStringLiteral("Me 1\n-"));
}

TEST(CycleMatrix, AUnitOnNoCycleIsAMatrixOfItsOwn) {
  TGraphAnalyzer a;
  // B and C form a cycle that A reaches but that does not lead back to A. The group of A is A
  // alone, and its use of B has no node to point to.
  a.Add(QStringLiteral("A"), {"B"});
  a.Add(QStringLiteral("B"), {"C"});
  a.Add(QStringLiteral("C"), {"B"});
  TDSMMatrix m;
  CreateCycleMatrix(&a, a.M("A"), m);
  EXPECT_EQ(MatrixText(m), QStringLiteral("A 1\n."));
  EXPECT_EQ(m.ColCount(), 2);

  CreateCycleMatrix(&a, nullptr, m);  // no root: an empty matrix
  EXPECT_EQ(m.NodeCount(), 0);
  EXPECT_EQ(m.Structure()->DependencyCount(), 0);
  EXPECT_EQ(m.SelectedNode(1), nullptr);
}

// Levels 1 to 4 with two pairs of equal level; the uses that close cycles (E and F use A) end
// up above the diagonal.
TEST(CycleMatrix, OrdersASixUnitGroupByLevel) {
  TGraphAnalyzer a;
  AddSixUnits(a);
  TDSMMatrix m;
  CreateCycleMatrix(&a, a.M("D"), m);
  // Read by columns: A uses B and C, both of them use D, D uses E and F, and these two use A.
  // Following the uses down from A gives the levels 1, 2, 2, 3, 4 and 4.
  EXPECT_EQ(MatrixText(m), QStringLiteral("A 1\nB 2\nC 2\nD 3\nE 4\nF 4\n"
                                          "....-+\n"
                                          "+.....\n"
                                          "+.....\n"
                                          ".+-...\n"
                                          "...+..\n"
                                          "...-.."));
  // SelectedNode takes a grid row and not a node index: 0 is the header, 4 is the fourth node, and
  // 7 lies past the six nodes.
  EXPECT_EQ(m.SelectedNode(0), nullptr);
  EXPECT_EQ(m.SelectedNode(4)->Name(), QStringLiteral("D"));
  EXPECT_EQ(m.SelectedNode(7), nullptr);
  // Above the diagonal only the uses that levelling inverted.
  for (int row = 1; row < m.RowCount(); ++row)
    for (int col = 1; col < m.ColCount(); ++col) {
      TDependency* edge = nullptr;
      if (!m.Nodes(col - 1)->DependsOn(m.Nodes(row - 1), &edge)) continue;
      // Both directions are checked: an inverted use lies above the diagonal and a use that was
      // not inverted lies below it. The group has no self use, so the diagonal itself does not
      // come up.
      EXPECT_EQ(edge->WasInverted(), col > row) << col << "," << row;
    }

  // The same order on every run.
  for (int run = 0; run < 3; ++run) {
    // The root is now A instead of D. Any member of the group must lead to the same matrix.
    TDSMMatrix again;
    CreateCycleMatrix(&a, a.M("A"), again);
    EXPECT_EQ(MatrixText(again), MatrixText(m));
  }
}

// A grid position with the expected hint and cell text. Column 0 and row 0 are the headers, and an
// empty string means that nothing is shown.
struct THintCase {
  int Col;
  int Row;
  const char16_t* Hint;
  const char16_t* Text;
};

TEST(CycleMatrix, HintsAndHeaderTexts) {
  TGraphAnalyzer a;
  // Forms starts the chain yet is levelled last: both of its uses lie above the diagonal, and
  // Controls>Graphics>Forms runs below it.
  a.Add(QStringLiteral("Forms"), {"Graphics"}, {"Controls"});
  a.Add(QStringLiteral("Graphics"), {}, {"Forms"});
  a.Add(QStringLiteral("Controls"), {"Graphics"});
  TDSMMatrix m;
  CreateCycleMatrix(&a, a.M("Forms"), m);
  ASSERT_EQ(NodeNames(m), (QStringList{"Controls", "Graphics", "Forms"}));
  // The two headers differ: a column header's hint is the bare name, while a row header's adds
  // "dependencies". Positions outside the grid, negative ones too, must give empty strings and not
  // fail.
  const THintCase cases[] = {
      {0, 0, u"", u""},
      {1, 0, u"Controls", u"Controls"},
      {3, 0, u"Forms", u"Forms"},
      {0, 2, u"Graphics dependencies", u"Graphics"},
      {1, 2, u"Controls\n uses\nGraphics\n in the interface uses clause", u"+"},
      {3, 1, u"Forms\n uses\nControls\n in the implementation uses clause", u"-"},
      {2, 3, u"Graphics\n uses\nForms\n in the implementation uses clause", u"-"},
      {2, 1, u"", u""},  // no edge
      {2, 2, u"", u""},
      {4, 1, u"", u""},  // outside the cells
      {1, 4, u"", u""},
      {-1, 0, u"", u""},
      {0, -1, u"", u""},
      {4, 0, u"", u""},
  };
  for (const THintCase& c : cases) {
    EXPECT_EQ(m.HintText(c.Col, c.Row), QString::fromUtf16(c.Hint)) << c.Col << "," << c.Row;
    EXPECT_EQ(m.CellText(c.Col, c.Row), QString::fromUtf16(c.Text)) << c.Col << "," << c.Row;
  }
}

// A ring of units far longer than a recursive search could follow on the call stack.
TEST(CorpusCycleMatrix, ALongChainIsLevelledWithoutRecursion) {
  constexpr int Count = 20000;
  TGraphAnalyzer a;
  // Five digits with leading zeros make the order by name the same as the order by number.
  auto name = [](int I) { return QStringLiteral("U%1").arg(I, 5, 10, QLatin1Char('0')); };
  // The remainder closes the ring: U19999 uses U00000.
  for (int i = 0; i < Count; ++i) a.Add(name(i), {name((i + 1) % Count)});
  TDSMMatrix m;
  // The root is taken from the middle of the ring, and the levels must still start at U00000.
  CreateCycleMatrix(&a, a.Units(Count / 2), m);
  ASSERT_EQ(m.NodeCount(), Count);
  int above = 0;
  for (int i = 0; i < Count; ++i) {
    const TNode* node = m.Nodes(i);
    EXPECT_EQ(node->Name(), name(i));
    // In a ring each level holds one unit, so unit i has level i + 1 and the levels go up to
    // 20000.
    EXPECT_EQ(node->Level(), i + 1);
    // The tag is the position in the matrix, so a target with a smaller tag than its user is a use
    // above the diagonal.
    for (int k = 0; k < node->DependencyCount(); ++k)
      if (node->Dependencies(k)->Target()->Tag() < node->Tag()) ++above;
  }
  // Turning a single edge is enough to open the ring; more than one would mean that levelling
  // inverted uses without need.
  EXPECT_EQ(above, 1);
  EXPECT_EQ(m.CellMark(Count, 1), cmPublic);  // the last unit closes the ring
  EXPECT_EQ(m.CellMark(1, 2), cmPublic);
}

}  // namespace
}  // namespace kyx
