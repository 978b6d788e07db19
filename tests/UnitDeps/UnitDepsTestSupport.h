// Shared helpers of the unit dependency tests.
#pragma once

#include "UnitDeps/DepAnalyzers.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QStringList& L, std::ostream* Os) {
  *Os << '[' << L.join(QStringLiteral(", ")).toStdString() << ']';
}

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

}  // namespace kyx::test
