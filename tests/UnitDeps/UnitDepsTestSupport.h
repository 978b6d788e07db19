// Shared helpers of the unit dependency tests.
#pragma once

#include "UnitDeps/DepAnalyzers.h"
#include "support/TestStrings.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <ostream>

namespace kyx::test {

// The module of that name, or nullptr.
inline TDependencyModule* ModuleOf(const TUnitDependencyAnalyzer& Analyzer, const QString& Name) {
  int index;
  return Analyzer.FindUnit(Name, index) ? Analyzer.Units(index) : nullptr;
}

inline QStringList UnitNames(const TUnitDependencyAnalyzer& Analyzer) {
  QStringList names;
  for (int i = 0; i < Analyzer.UnitCount(); ++i) names << Analyzer.Units(i)->ModuleIdent();
  return names;
}

// An analyzer whose modules the test adds itself, with the names each one uses.
class TGraphAnalyzer : public TUnitDependencyAnalyzer {
public:
  TDependencyModule* Add(const QString& Name, const QStringList& Intf = {}, const QStringList& Imp = {}) {
    TDependencyModule* module = AddModule(Name, QString());
    for (const QString& name : Intf) module->IntfDep()->Add(name);
    for (const QString& name : Imp) module->ImpDep()->Add(name);
    return module;
  }
  TDependencyModule* M(const char* Name) const { return ModuleOf(*this, QString::fromUtf8(Name)); }
  QStringList Marked(uint32_t Bits) const {
    QStringList names;
    for (int i = 0; i < UnitCount(); ++i)
      if (Units(i)->UserMarked(Bits)) names << Units(i)->ModuleIdent();
    return names;
  }
};

// A cycle group of six units (A to F; G uses A from outside it) with levels 1 to 4: A; B, C;
// D; E, F. Its matrix, from the root D, row by row ("." no mark):
//   ....-+ / +..... / +..... / .+-... / ...+.. / ...-..
inline void AddSixUnits(TGraphAnalyzer& A) {
  A.Add(QStringLiteral("A"), {"B", "C"});
  A.Add(QStringLiteral("B"), {"D"});
  A.Add(QStringLiteral("C"), {}, {"D"});
  A.Add(QStringLiteral("D"), {"E"}, {"F"});
  A.Add(QStringLiteral("E"), {}, {"A"});
  A.Add(QStringLiteral("F"), {"A"});
  A.Add(QStringLiteral("G"), {"A"});
}

// The Free Pascal compiler (package fpc-source-3.2.2) as a dependency project: root pp.pas,
// the compiler folder and its x86, x86_64 and systems folders, the defines of x86_64 Linux.
inline const QString FpcCompiler = QStringLiteral("/usr/share/fpcsrc/3.2.2/compiler");

// Sets Project up for that project; false (nothing done) when it is not installed.
inline bool SetUpFpcCompiler(TProjectContext& Project) {
  const QString root = FpcCompiler + QStringLiteral("/pp.pas");
  if (!QFileInfo(root).isFile()) return false;
  Project.SetRootFile(root);
  Project.SetSearchPath(QStringList{FpcCompiler, FpcCompiler + QStringLiteral("/x86"),
                                    FpcCompiler + QStringLiteral("/x86_64"), FpcCompiler + QStringLiteral("/systems")}
                            .join(u';'));
  Project.CompilerContext()->SetDefines(QStringLiteral(
      "FPC;VER3;VER3_2;VER3_2_2;CPUX86_64;CPUAMD64;CPUX64;CPU64;ENDIAN_LITTLE;FPC_LITTLE_ENDIAN;LINUX;UNIX;HASUNIX;"
      "FPC_HAS_TYPE_EXTENDED;FPC_HAS_TYPE_DOUBLE;FPC_HAS_TYPE_SINGLE;x86_64"));
  return true;
}

// Sets up and refreshes Analyzer for that project; false (nothing done) when it is not installed.
inline bool AnalyzeFpcCompiler(TUnitDependencyAnalyzer& Analyzer) {
  if (!SetUpFpcCompiler(*Analyzer.ProjectContext())) return false;
  Analyzer.Refresh();
  return true;
}

}  // namespace kyx::test
