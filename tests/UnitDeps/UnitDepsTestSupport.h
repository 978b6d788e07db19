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

}  // namespace kyx::test
