// The class operators the language knows: the table of all operators, the declaration text
// of each for a given type, and the builder of a small source template holding the chosen
// declarations (the module editor parses it and pastes the operators into the target type).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace kyx {

class TIntList;
class TStrings;

enum TDelphiOperatorType : uint8_t {
  dopConversion,
  dopUnary,
  dopComparison,
  dopBinary,
  dopInitialize,
  dopFinalize,
  dopAssign
};

struct TDelphiOperatorData {
  // The operator's method name.
  QString Name;
  TDelphiOperatorType OpType;
  // The source symbol or word the operator stands for, shown to the user.
  QString Symbol;

  // The parameter list text for a type named TypeName.
  QString Parameters(const QString& TypeName) const;
  // The Boolean type name (as the type name presets write it) for comparisons; empty for
  // Initialize, Finalize and Assign; TypeName otherwise.
  QString ResultType(const QString& TypeName) const;
  // "class operator Name(Parameters): Result[ overload];".
  QString Description(const QString& TypeName) const;
  // "Name(Parameters): Result;" as the method editor's pop-up shows it.
  QString ShortDescription(const QString& TypeName) const;
  // Shown next to each operator; empty for every operator.
  QString VersionHint() const { return QString(); }
};

inline constexpr int DelphiOperatorCount = 35;
const std::array<TDelphiOperatorData, DelphiOperatorCount>& DelphiOperatorDefinitions();

// The operators without a result: Initialize, Finalize, Assign.
const QStringList& cParameterLessOperators();

// Appends the lines of a template unit whose record TCodeTemplate declares the operators
// whose table indexes Operators holds, in list order, written for the type ClassName. An
// index outside the table raises EKvToolsException and appends nothing.
void BuildDelphiOperatorsTemplate(TStrings& Code, const TIntList& Operators, const QString& ClassName);
// A conversion operator of the table has that name (without regard to case).
bool IsDelphiConversionOperator(const QString& Name);
// Name is one of cParameterLessOperators (without regard to case).
bool IsDelphiParamLessOperator(const QString& Name);

}  // namespace kyx
