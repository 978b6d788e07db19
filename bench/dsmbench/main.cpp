// dsmbench: the dependency structure matrix and the details trees over large dependency graphs.
//
//   dsmbench [--runs N]
//
// 1. The Free Pascal compiler of /usr/share/fpcsrc/3.2.2 (package fpc-source-3.2.2) as a
//    dependency project: root compiler/pp.pas, search path compiler and its x86, x86_64 and
//    systems folders, Free Pascal's defines for x86_64 Linux; the matrix of symdef.
// 2. Synthetic single cycle groups of 500, 2,000 and 5,000 units with 10 to 20 uses each (a ring
//    through all units plus random uses, the same on every run).
// 3. A ring of 20,000 units, each using the next: the matrix and the trees must not overflow the
//    stack.
//
// For each graph: CreateCycleMatrix split into its steps (best of the runs), the marks above the
// diagonal after levelling (the uses that close cycles: fewer is a better order), the global
// cycle marks, and the uses and used-by trees with indirect relations and the cycles tree of
// the most-used unit. Then the matrix grid painting a 1920 x 1080 viewport of the compiler's
// symdef matrix offscreen (best of the runs; target at most 8 ms in a Release build). The last
// line sums up:
//   dsmbench fpc_units=N fpc_ms=X n2000_ms=X chain=ok
#include "UnitDeps/DSMClasses.h"
#include "UnitDeps/DSMConvert.h"
#include "UnitDeps/DSMMatrix.h"
#include "UnitDeps/DepAnalyzers.h"
#include "UnitDeps/Kyx.Depgraf.Details.h"
#include "UnitDepsWidgets/DSMGrids.h"
#include "World/Kyx.Messaging.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

using namespace kyx;

namespace {

const QString FpcCompiler = QStringLiteral("/usr/share/fpcsrc/3.2.2/compiler");
// What the Free Pascal compiler defines for an x86_64 Linux target, and the target switch its
// own build passes.
const QString FpcDefines = QStringLiteral(
    "FPC;VER3;VER3_2;VER3_2_2;CPUX86_64;CPUAMD64;CPUX64;CPU64;ENDIAN_LITTLE;FPC_LITTLE_ENDIAN;LINUX;UNIX;HASUNIX;"
    "FPC_HAS_TYPE_EXTENDED;FPC_HAS_TYPE_DOUBLE;FPC_HAS_TYPE_SINGLE;x86_64");

double Ms(const QElapsedTimer& T) { return T.nsecsElapsed() / 1e6; }

// An analysis whose units the benchmark makes up.
class TSyntheticAnalyzer : public TUnitDependencyAnalyzer {
public:
  TDependencyModule* Add(const QString& Name) { return AddModule(Name, QString()); }
};

QString UnitName(int I) { return QStringLiteral("U%1").arg(I, 5, 10, QLatin1Char('0')); }

// One cycle group of Count units: unit i uses unit i + 1 (the last one the first), and 9 to 19
// more units at random, each in the interface or the implementation.
void MakeGroup(TSyntheticAnalyzer& A, int Count) {
  std::mt19937 random(20240611u + static_cast<unsigned>(Count));
  std::vector<TDependencyModule*> modules;
  for (int i = 0; i < Count; ++i) modules.push_back(A.Add(UnitName(i)));
  for (int i = 0; i < Count; ++i) {
    TDependencyModule* module = modules[static_cast<size_t>(i)];
    module->IntfDep()->Add(UnitName((i + 1) % Count));
    const int extra = 9 + static_cast<int>(random() % 11);
    int added = 0;
    while (added < extra) {
      const int target = static_cast<int>(random() % static_cast<unsigned>(Count));
      const QString name = UnitName(target);
      int index;
      if (target == i || module->IntfDep()->Find(name, index) || module->ImpDep()->Find(name, index)) continue;
      (random() % 2 ? module->IntfDep() : module->ImpDep())->Add(name);
      ++added;
    }
  }
}

void MakeRing(TSyntheticAnalyzer& A, int Count) {
  for (int i = 0; i < Count; ++i) A.Add(UnitName(i))->IntfDep()->Add(UnitName((i + 1) % Count));
}

int UsesCount(const TUnitDependencyAnalyzer& A) {
  int uses = 0;
  for (int i = 0; i < A.UnitCount(); ++i) uses += A.Units(i)->IntfDep()->Count() + A.Units(i)->ImpDep()->Count();
  return uses;
}

struct TMatrixFigures {
  int Units = 0;
  int Uses = 0;
  int Above = 0;
  int Inverted = 0;
  double Total = std::numeric_limits<double>::max();  // CreateCycleMatrix as a whole
  double Group = std::numeric_limits<double>::max();
  double Graph = std::numeric_limits<double>::max();
  double Break = std::numeric_limits<double>::max();
  double Levels = std::numeric_limits<double>::max();
  double Order = std::numeric_limits<double>::max();
};

// The matrix of Root, Runs times: once as a whole, once step by step.
TMatrixFigures MeasureMatrix(TUnitDependencyAnalyzer& A, TDependencyModule* Root, int Runs, TDSMMatrix& Matrix) {
  TMatrixFigures f;
  for (int run = 0; run < Runs; ++run) {
    QElapsedTimer t;
    t.start();
    CreateCycleMatrix(&A, Root, Matrix);
    f.Total = std::min(f.Total, Ms(t));

    TStructureGraph& graph = *Matrix.Structure();
    t.restart();
    TModuleCycleFinder(&A).FindCycles(Root);
    f.Group = std::min(f.Group, Ms(t));
    t.restart();
    BuildCycleGraph(A, graph);
    f.Graph = std::min(f.Graph, Ms(t));
    t.restart();
    graph.BreakCycles();
    f.Break = std::min(f.Break, Ms(t));
    t.restart();
    graph.UnmarkNodes();
    graph.CalculateReverseLevels();
    f.Levels = std::min(f.Levels, Ms(t));
    t.restart();
    graph.RestoreInverted();
    Matrix.UpdateMatrix();
    f.Order = std::min(f.Order, Ms(t));
  }
  f.Units = Matrix.NodeCount();
  f.Uses = Matrix.Structure()->DependencyCount();
  for (int i = 0; i < Matrix.NodeCount(); ++i) {
    const TNode* node = Matrix.Nodes(i);
    for (int k = 0; k < node->DependencyCount(); ++k) {
      const TDependency* edge = node->Dependencies(k);
      if (edge->WasInverted()) ++f.Inverted;
      // The cell's mark is the first edge to that unit; count each marked cell once.
      TDependency* first = nullptr;
      node->DependsOn(edge->Target(), &first);
      if (first == edge && edge->Target()->Tag() < node->Tag()) ++f.Above;
    }
  }
  return f;
}

void PrintMatrix(const char* Label, const TMatrixFigures& F) {
  std::printf("%s matrix: %d units, %d uses; CreateCycleMatrix %.3f ms (root group %.3f, graph %.3f, BreakCycles %.3f, "
              "levels %.3f, order %.3f); marks above the diagonal %d (inverted uses %d)\n",
              Label, F.Units, F.Uses, F.Total, F.Group, F.Graph, F.Break, F.Levels, F.Order, F.Above, F.Inverted);
}

double MeasureGlobalCycles(TUnitDependencyAnalyzer& A, int Runs, int& Cyclic) {
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < Runs; ++run) {
    QElapsedTimer t;
    t.start();
    A.AnalyzeCycleInformation();
    best = std::min(best, Ms(t));
  }
  Cyclic = 0;
  for (int i = 0; i < A.UnitCount(); ++i)
    if (A.Units(i)->IsCyclic()) ++Cyclic;
  return best;
}

// The found unit with the most users (the first one of them in unit-list order).
TDependencyModule* MostUsed(const TUnitDependencyAnalyzer& A) {
  std::vector<int> users(static_cast<size_t>(A.UnitCount()), 0);
  int index;
  for (int i = 0; i < A.UnitCount(); ++i) {
    const TDependencyModule* m = A.Units(i);
    for (int k = 0; k < m->IntfDep()->Count(); ++k)
      if (A.FindUnit(m->IntfDep()->Get(k), index)) ++users[static_cast<size_t>(index)];
    for (int k = 0; k < m->ImpDep()->Count(); ++k)
      if (A.FindUnit(m->ImpDep()->Get(k), index)) ++users[static_cast<size_t>(index)];
  }
  TDependencyModule* best = nullptr;
  int most = -1;
  for (int i = 0; i < A.UnitCount(); ++i)
    if (!A.Units(i)->FileNotFound() && users[static_cast<size_t>(i)] > most) {
      most = users[static_cast<size_t>(i)];
      best = A.Units(i);
    }
  if (!best && A.UnitCount() > 0) best = A.Units(0);  // only units without source
  return best;
}

struct TTreeFigures {
  int Nodes = 0;
  double Ms = std::numeric_limits<double>::max();
};

template <class TBuilder>
TTreeFigures MeasureTree(TUnitDependencyAnalyzer& A, TDependencyModule* Module, int Runs) {
  TDetailsOptions options;
  options.ShowIndirectRelations = true;
  TTreeFigures f;
  for (int run = 0; run < Runs; ++run) {
    TDetailsTree tree;
    TBuilder builder(&A, &tree, options);
    QElapsedTimer t;
    t.start();
    builder.RebuildDetails(Module);
    f.Ms = std::min(f.Ms, Ms(t));
    f.Nodes = tree.TotalCount();
  }
  return f;
}

struct TAllTrees {
  TTreeFigures Uses, UsedBy, Cycles;
};

TAllTrees MeasureTrees(const char* Label, TUnitDependencyAnalyzer& A, TDependencyModule* Module, int Runs) {
  TAllTrees t;
  t.Uses = MeasureTree<TUsesBuilder>(A, Module, Runs);
  t.UsedBy = MeasureTree<TDependenciesBuilder>(A, Module, Runs);
  t.Cycles = MeasureTree<TCycleBuilder>(A, Module, Runs);
  std::printf("%s trees of %s: uses %d nodes %.3f ms; used by %d nodes %.3f ms; cycles %d nodes %.3f ms\n", Label,
              qPrintable(Module->ModuleIdent()), t.Uses.Nodes, t.Uses.Ms, t.UsedBy.Nodes, t.UsedBy.Ms, t.Cycles.Nodes,
              t.Cycles.Ms);
  return t;
}

int Usage() {
  std::fprintf(stderr, "usage: dsmbench [--runs N]\n");
  return 2;
}

}  // namespace

// Milliseconds per paint of a 1920 x 1080 viewport of the grid showing the matrix of Root
// (the best of Runs paints).
double MeasureGridPaint(TUnitDependencyAnalyzer& Analyzer, TDependencyModule* Root, int Runs, int& Cells) {
  TDSMGrid grid;
  grid.resize(1920, 1080);
  CreateCycleMatrix(&Analyzer, Root, grid.Matrix());
  grid.UpdateMatrix();
  QImage image(1920, 1080, QImage::Format_RGB32);
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < Runs; ++run) {
    QPainter painter(&image);
    QElapsedTimer timer;
    timer.start();
    grid.PaintCells(painter, image.rect());
    best = std::min(best, Ms(timer));
  }
  const int cols = std::min(grid.ColCount(), 1 + (1920 - grid.ColWidths(0)) / grid.DefaultColWidth() + 1);
  const int rows = std::min(grid.RowCount(), 1 + (1080 - grid.RowHeights(0)) / grid.DefaultRowHeight() + 1);
  Cells = cols * rows;
  return best;
}

int main(int argc, char** argv) {
  // The grid paints offscreen: no display is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = 20;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
      runs = std::max(1, args[++i].toInt());
    else
      return Usage();
  }

  // 1. The Free Pascal compiler.
  const QString root = FpcCompiler + QStringLiteral("/pp.pas");
  if (!QFileInfo(root).isFile()) {
    std::fprintf(stderr, "dsmbench: %s not found (install fpc-source-3.2.2)\n", qPrintable(root));
    return 1;
  }
  int scanErrors = 0;
  const int subscription = TErrorDialogMessage::Subscribe([&](TObject*, TMessageBase&) { ++scanErrors; });
  TUnitDependencyAnalyzer fpc;
  fpc.ProjectContext()->SetRootFile(root);
  fpc.ProjectContext()->SetSearchPath(QStringList{FpcCompiler, FpcCompiler + QStringLiteral("/x86"),
                                                  FpcCompiler + QStringLiteral("/x86_64"),
                                                  FpcCompiler + QStringLiteral("/systems")}
                                          .join(u';'));
  fpc.ProjectContext()->CompilerContext()->SetDefines(FpcDefines);
  QElapsedTimer timer;
  timer.start();
  fpc.Refresh();
  std::printf("fpc analysis: %d units (%d not found, %d with errors, %d scan errors), %d uses, %.1f ms\n",
              fpc.UnitCount(), fpc.NotFound(), fpc.Errors(), scanErrors, UsesCount(fpc), Ms(timer));
  TErrorDialogMessage::Unsubscribe(subscription, true);
  int index;
  if (!fpc.FindUnit(QStringLiteral("symdef"), index)) {
    std::fprintf(stderr, "dsmbench: the compiler project has no unit symdef\n");
    return 1;
  }
  TDSMMatrix matrix;
  const TMatrixFigures fpcMatrix = MeasureMatrix(fpc, fpc.Units(index), runs, matrix);
  PrintMatrix("fpc symdef", fpcMatrix);
  int cyclic = 0;
  const double fpcGlobal = MeasureGlobalCycles(fpc, std::max(1, runs / 4), cyclic);
  std::printf("fpc global cycle marks: %d cyclic units, %.3f ms\n", cyclic, fpcGlobal);
  MeasureTrees("fpc", fpc, MostUsed(fpc), runs);

  // 2. Synthetic cycle groups.
  double n2000 = 0;
  for (const int count : {500, 2000, 5000}) {
    TSyntheticAnalyzer a;
    MakeGroup(a, count);
    const QByteArray label = QStringLiteral("n%1").arg(count).toLatin1();
    std::printf("%s: %d units, %d uses\n", label.constData(), a.UnitCount(), UsesCount(a));
    const TMatrixFigures f = MeasureMatrix(a, a.Units(0), count > 2000 ? std::max(1, runs / 4) : runs, matrix);
    PrintMatrix(label.constData(), f);
    if (count == 2000) n2000 = f.Total;
    const double global = MeasureGlobalCycles(a, 1, cyclic);
    std::printf("%s global cycle marks: %d cyclic units, %.3f ms\n", label.constData(), cyclic, global);
    MeasureTrees(label.constData(), a, MostUsed(a), count > 2000 ? 1 : std::max(1, runs / 4));
  }

  // 3. A ring of 20,000 units.
  constexpr int ChainCount = 20000;
  TSyntheticAnalyzer chain;
  MakeRing(chain, ChainCount);
  const TMatrixFigures chainMatrix = MeasureMatrix(chain, chain.Units(0), 1, matrix);
  PrintMatrix("chain", chainMatrix);
  const TAllTrees chainTrees = MeasureTrees("chain", chain, chain.Units(0), 1);
  // Every tree holds the whole ring once plus the root.
  const bool chainOk = chainMatrix.Units == ChainCount && chainMatrix.Above == 1 &&
                       chainTrees.Uses.Nodes == ChainCount + 1 && chainTrees.UsedBy.Nodes == ChainCount + 1 &&
                       chainTrees.Cycles.Nodes == ChainCount + 1;

  int gridCells = 0;
  const double gridPaint = MeasureGridPaint(fpc, fpc.Units(index), runs, gridCells);
  std::printf("fpc symdef grid paint 1920x1080: %d cells, %.3f ms (target at most 8 ms)\n", gridCells, gridPaint);

  std::printf("dsmbench fpc_units=%d fpc_ms=%.3f n2000_ms=%.3f chain=%s\n", fpcMatrix.Units, fpcMatrix.Total, n2000,
              chainOk ? "ok" : "failed");
  return chainOk ? 0 : 1;
}
