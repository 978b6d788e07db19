/*
 * Turns Pascal class operators into declaration text. A constant table, built on first use, gives
 * each operator's name, kind and symbol, and the kind alone decides the shape of the parameters
 * and the result. Description and ShortDescription join those pieces, and the template builder
 * writes one Description per requested table index into a line list. Of the two name tests at the
 * end, one goes through the table and the other through a separate short list that has to agree
 * with it.
 */
#include "Engine/DelphiOperators.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

// Row order matters, because BuildDelphiOperatorsTemplate picks operators by position: 0 is
// Initialize, 3 is Implicit, 13 is Equal. Moving a row changes what an index means.
// DelphiOperatorCount must match the number of rows; with too few rows the array still compiles
// and ends in blank entries of kind dopConversion, the enumerator with value 0.
const std::array<TDelphiOperatorData, DelphiOperatorCount>& DelphiOperatorDefinitions() {
  static const std::array<TDelphiOperatorData, DelphiOperatorCount> table{{
      {QStringLiteral("Initialize"), dopInitialize, QStringLiteral("initialize")},
      {QStringLiteral("Finalize"), dopFinalize, QStringLiteral("finalize")},
      {QStringLiteral("Assign"), dopAssign, QStringLiteral("assign")},
      {QStringLiteral("Implicit"), dopConversion, QStringLiteral("implicit typecast")},
      {QStringLiteral("Explicit"), dopConversion, QStringLiteral("explicit typecast")},
      {QStringLiteral("Negative"), dopUnary, QStringLiteral("-")},
      {QStringLiteral("Positive"), dopUnary, QStringLiteral("+")},
      {QStringLiteral("Inc"), dopUnary, QStringLiteral("Inc")},
      {QStringLiteral("Dec"), dopUnary, QStringLiteral("Dec")},
      {QStringLiteral("LogicalNot"), dopUnary, QStringLiteral("not")},
      {QStringLiteral("BitwiseNot"), dopUnary, QStringLiteral("not")},
      {QStringLiteral("Trunc"), dopUnary, QStringLiteral("Trunc")},
      {QStringLiteral("Round"), dopUnary, QStringLiteral("Round")},
      {QStringLiteral("Equal"), dopComparison, QStringLiteral("=")},
      {QStringLiteral("NotEqual"), dopComparison, QStringLiteral("<>")},
      {QStringLiteral("GreaterThan"), dopComparison, QStringLiteral(">")},
      {QStringLiteral("GreaterThanOrEqual"), dopComparison, QStringLiteral(">=")},
      {QStringLiteral("LessThan"), dopComparison, QStringLiteral("<")},
      {QStringLiteral("LessThanOrEqual"), dopComparison, QStringLiteral("<=")},
      {QStringLiteral("Add"), dopBinary, QStringLiteral("+")},
      {QStringLiteral("Subtract"), dopBinary, QStringLiteral("-")},
      {QStringLiteral("Multiply"), dopBinary, QStringLiteral("*")},
      {QStringLiteral("Divide"), dopBinary, QStringLiteral("/")},
      {QStringLiteral("IntDivide"), dopBinary, QStringLiteral("div")},
      {QStringLiteral("Modulus"), dopBinary, QStringLiteral("mod")},
      {QStringLiteral("LeftShift"), dopBinary, QStringLiteral("shl")},
      {QStringLiteral("RightShift"), dopBinary, QStringLiteral("shr")},
      {QStringLiteral("ShiftLeft"), dopBinary, QStringLiteral("shl")},
      {QStringLiteral("ShiftRight"), dopBinary, QStringLiteral("shr")},
      {QStringLiteral("LogicalAnd"), dopBinary, QStringLiteral("and")},
      {QStringLiteral("LogicalOr"), dopBinary, QStringLiteral("or")},
      {QStringLiteral("LogicalXor"), dopBinary, QStringLiteral("xor")},
      {QStringLiteral("BitwiseAnd"), dopBinary, QStringLiteral("and")},
      {QStringLiteral("BitwiseOr"), dopBinary, QStringLiteral("or")},
      {QStringLiteral("BitwiseXor"), dopBinary, QStringLiteral("xor")},
  }};
  return table;
}

// Repeats the names of the rows whose kinds have an empty ResultType, so an operator added with
// such a kind has to be entered here as well.
const QStringList& cParameterLessOperators() {
  static const QStringList names{QStringLiteral("Initialize"), QStringLiteral("Finalize"), QStringLiteral("Assign")};
  return names;
}

QString TDelphiOperatorData::Parameters(const QString& TypeName) const {
  switch (OpType) {
    case dopConversion:
    case dopUnary:
      return Format(u"A: %s", {TypeName});
    case dopComparison:
    case dopBinary:
      return Format(u"A, B: %s", {TypeName});
    case dopInitialize:
      return Format(u"out Dest: %s", {TypeName});
    case dopFinalize:
      return Format(u"var Dest: %s", {TypeName});
    case dopAssign:
      // Both %0:s placeholders read argument 0, so the single TypeName fills both places: TVec
      // gives "var Dest: TVec; const [ref] Src: TVec".
      return Format(u"var Dest: %0:s; const [ref] Src: %0:s", {TypeName});
  }
  return QString();
}

QString TDelphiOperatorData::ResultType(const QString& TypeName) const {
  switch (OpType) {
    case dopComparison:
      return DataTypeStrL(lanPascal, dtBoolean);
    case dopInitialize:
    case dopFinalize:
    case dopAssign:
      return QString();
    default:
      return TypeName;
  }
}

QString TDelphiOperatorData::Description(const QString& TypeName) const {
  const QString result = ResultType(TypeName);
  // An empty result drops the colon too. For TVec, Add gives "class operator Add(A, B: TVec):
  // TVec;" and Finalize gives "class operator Finalize(var Dest: TVec);".
  return Format(u"class operator %s(%s)%s%s;",
                {Name, Parameters(TypeName), result.isEmpty() ? QString() : QStringLiteral(": ") + result,
                 OpType == dopConversion ? QStringLiteral(" overload") : QString()});
}

QString TDelphiOperatorData::ShortDescription(const QString& TypeName) const {
  const QString result = ResultType(TypeName);
  return Format(u"%s(%s)%s;",
                {Name, Parameters(TypeName), result.isEmpty() ? QString() : QStringLiteral(": ") + result});
}

void BuildDelphiOperatorsTemplate(TStrings& Code, const TIntList& Operators, const QString& ClassName) {
  const auto& table = DelphiOperatorDefinitions();
  // Checks the whole list before the first line is written, so a bad index in last place still
  // leaves Code untouched. Accepted values run from 0 to 34.
  for (int i = 0; i < Operators.Count(); ++i) {
    const int32_t index = Operators[i];
    if (index < 0 || index >= DelphiOperatorCount)
      throw EKvToolsException(Format(u"Operator index out of range (%d)", {index}));
  }
  Code.BeginUpdate();
  try {
    Code.Add(QStringLiteral("unit CodeTemplate"));
    Code.Add(QStringLiteral("interface"));
    Code.Add(QStringLiteral("type"));
    Code.Add(QStringLiteral("  TCodeTemplate = record"));
    Code.Add(QStringLiteral("  public"));
    // The loop above has ruled out negative values, so the cast to size_t cannot wrap. An index
    // listed twice yields its declaration twice, and an empty list yields a record without
    // operators.
    for (int i = 0; i < Operators.Count(); ++i) Code.Add(table[static_cast<size_t>(Operators[i])].Description(ClassName));
    Code.Add(QStringLiteral("  end;"));
    Code.Add(QStringLiteral("implementation"));
    Code.Add(QStringLiteral("end."));
  } catch (...) {
    // Balances BeginUpdate when adding or formatting a line throws. Lines added before the
    // exception are not taken back.
    Code.EndUpdate();
    throw;
  }
  Code.EndUpdate();
}

bool IsDelphiConversionOperator(const QString& Name) {
  // Only the rows Implicit and Explicit have the kind dopConversion.
  for (const TDelphiOperatorData& op : DelphiOperatorDefinitions())
    if (op.OpType == dopConversion && SameText(op.Name, Name)) return true;
  return false;
}

bool IsDelphiParamLessOperator(const QString& Name) {
  for (const QString& op : cParameterLessOperators())
    if (SameText(op, Name)) return true;
  return false;
}

}  // namespace kyx
