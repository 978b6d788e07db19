// The cycle finders over dependency graphs built directly into an analyzer.
#include "UnitDeps/DepAnalyzers.h"

#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

namespace kyx {
namespace {

using test::TGraphAnalyzer;

// Writes each path as "A>B>A", a private use marked "~" before the module it reaches.
class TPathRecorder : public TModuleCycleFinder2 {
public:
  using TModuleCycleFinder2::TModuleCycleFinder2;
  QStringList Paths;

protected:
  void EmitCycle() override {
    QStringList path;
    for (int i = 0; i < ScanCount(); ++i)
      path << (ScanPath(i).IsPublic ? QString() : QStringLiteral("~")) + ScanPath(i).Module->ModuleIdent();
    Paths << path.join(u'>');
  }
};

TEST(GlobalCycleFinder, MarksExactlyTheUnitsOnACycle) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("A"), {"B"});
  a.Add(QStringLiteral("B"), {}, {"A"});
  a.Add(QStringLiteral("C"), {"A", "Self"});
  a.Add(QStringLiteral("Self"), {}, {"Self"});
  a.Add(QStringLiteral("D"), {"E", "Unknown"});
  a.Add(QStringLiteral("E"), {"F"});
  a.Add(QStringLiteral("F"), {"D"});
  a.Add(QStringLiteral("G"), {"F"});
  a.M("G")->SetUserMarked(markGlobalCyclic, true);  // stale marks are cleared first
  TGlobalCycleFinder(&a).FindCycles();
  EXPECT_EQ(a.Marked(markGlobalCyclic), (QStringList{"A", "B", "D", "E", "F", "Self"}));
  EXPECT_TRUE(a.M("Self")->IsCyclic());
  EXPECT_FALSE(a.M("C")->IsCyclic());
}

TEST(GlobalCycleFinder, ReportsProgressEveryTenthRoot) {
  TGraphAnalyzer a;
  for (int i = 0; i < 25; ++i) a.Add(QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0')));
  QList<int> progress;
  a.OnScannedChange = [&](TObject*) { progress << a.ScannedCount(); };
  a.AnalyzeCycleInformation();
  EXPECT_EQ(progress, (QList<int>{0, 0, 10, 20, 25}));
  EXPECT_TRUE(a.IsIdle());
  EXPECT_TRUE(a.CyclesAnalyzed());
}

TEST(ModuleCycleFinder, MarksTheUnitsThatShareACycleWithTheRoot) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("A"), {"B"}, {"X"});
  a.Add(QStringLiteral("B"), {"C"});
  a.Add(QStringLiteral("C"), {}, {"A"});
  a.Add(QStringLiteral("X"), {"Y"});
  a.Add(QStringLiteral("Y"), {"X"});  // a cycle, but not through A
  a.Add(QStringLiteral("Lone"));
  TModuleCycleFinder finder(&a);
  finder.FindCycles(a.M("A"));
  EXPECT_EQ(a.Marked(markLocalCyclic), (QStringList{"A", "B", "C"}));

  finder.FindCycles(a.M("Lone"));  // the root is marked even on no cycle
  EXPECT_EQ(a.Marked(markLocalCyclic), (QStringList{"Lone"}));

  a.MarkModules(markHandled | markGlobalCyclic, true);
  finder.FindCycles(nullptr);
  EXPECT_TRUE(a.Marked(markLocalCyclic | markHandled).isEmpty());
  EXPECT_EQ(a.Marked(markGlobalCyclic).size(), a.UnitCount());  // other marks stay
}

// C's only way back to R runs through A, which the search meets first from R directly.
TEST(ModuleCycleFinder, MarksUnitsWhoseWayBackRunsThroughABranchExploredBefore) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("R"), {"A", "C"});
  a.Add(QStringLiteral("A"), {"B"});
  a.Add(QStringLiteral("B"), {}, {"R"});
  a.Add(QStringLiteral("C"), {}, {"A"});
  a.Add(QStringLiteral("D"), {"R"});  // uses the group, R does not reach it
  a.Add(QStringLiteral("E"));         // R reaches it, it does not lead back
  a.M("A")->IntfDep()->Add(QStringLiteral("E"));
  TModuleCycleFinder finder(&a);
  finder.FindCycles(a.M("R"));
  EXPECT_EQ(a.Marked(markLocalCyclic), (QStringList{"A", "B", "C", "R"}));
  EXPECT_EQ(a.Marked(markHandled), (QStringList{"A", "B", "C", "E", "R"}));  // what R reaches
  // From any member the same group.
  for (const char* root : {"A", "B", "C"}) {
    finder.FindCycles(a.M(root));
    EXPECT_EQ(a.Marked(markLocalCyclic), (QStringList{"A", "B", "C", "R"})) << root;
  }
  finder.FindCycles(a.M("D"));
  EXPECT_EQ(a.Marked(markLocalCyclic), (QStringList{"D"}));
}

TEST(ModuleCycleFinder2, EmitsOnePathForEachEdgeIntoTheRootOnFirstVisits) {
  TGraphAnalyzer a;
  a.Add(QStringLiteral("A"), {}, {"B"});
  a.Add(QStringLiteral("B"), {"A"});
  TPathRecorder two(&a);
  two.FindCycles(a.M("A"));
  EXPECT_EQ(two.Paths, (QStringList{"A>~B>A"}));

  TGraphAnalyzer b;
  b.Add(QStringLiteral("R"), {"P", "Q"});
  b.Add(QStringLiteral("P"), {"R", "S"});
  b.Add(QStringLiteral("Q"), {"S"});
  b.Add(QStringLiteral("S"), {}, {"R"});
  b.Add(QStringLiteral("T"), {"T"});
  TPathRecorder paths(&b);
  paths.FindCycles(b.M("R"));
  // S is explored from P first; from Q it is not entered again.
  EXPECT_EQ(paths.Paths, (QStringList{"R>P>R", "R>P>S>~R"}));

  TPathRecorder self(&b);
  self.FindCycles(b.M("T"));
  EXPECT_EQ(self.Paths, (QStringList{"T>T"}));

  b.MarkModules(markHandled, true);
  TPathRecorder none(&b);
  none.FindCycles(nullptr);
  EXPECT_TRUE(none.Paths.isEmpty());
  EXPECT_TRUE(b.Marked(markHandled).isEmpty());
}

// A chain far longer than a recursive search could follow on the call stack.
TEST(CycleFinders, FollowVeryLongChainsWithoutRecursion) {
  constexpr int Count = 100000;
  TGraphAnalyzer a;
  auto name = [](int I) { return QStringLiteral("U%1").arg(I, 6, 10, QLatin1Char('0')); };
  for (int i = 0; i < Count; ++i) a.Add(name(i), {name((i + 1) % Count)});
  ASSERT_EQ(a.UnitCount(), Count);

  TGlobalCycleFinder(&a).FindCycles();
  EXPECT_EQ(a.Marked(markGlobalCyclic).size(), Count);

  TModuleCycleFinder local(&a);
  local.FindCycles(a.Units(Count / 2));
  EXPECT_EQ(a.Marked(markLocalCyclic).size(), Count);

  TPathRecorder paths(&a);
  paths.FindCycles(a.Units(0));
  ASSERT_EQ(paths.Paths.size(), 1);
  EXPECT_EQ(paths.Paths[0].count(u'>'), Count);
}

}  // namespace
}  // namespace kyx
