// Class operator templates: the table, the declaration texts and the template unit.
#include "Engine/DelphiOperators.h"

#include "Platform/Rtl/Classes.h"
#include "World/DataTyp.h"
#include "World/IntLists32.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Finds an operator's row by its exact name, case included, so the tests don't depend on row
// numbers. It gives -1 when there is no such row, which callers must check before using it as an
// index.
int IndexOf(const char* Name) {
  const auto& table = DelphiOperatorDefinitions();
  for (int i = 0; i < DelphiOperatorCount; ++i)
    if (table[static_cast<size_t>(i)].Name == QLatin1String(Name)) return i;
  return -1;
}

TEST(DelphiOperatorsTest, TableHoldsTheOperatorsInOrder) {
  // Templates pick operators by their index in this table, so a row inserted or moved would
  // silently change what an index means. The sampled rows across the table would reveal such a
  // shift.
  const auto& table = DelphiOperatorDefinitions();
  EXPECT_EQ(table[0].Name, "Initialize");
  EXPECT_EQ(table[2].OpType, dopAssign);
  EXPECT_EQ(table[4].Symbol, "explicit typecast");
  EXPECT_EQ(table[10].Name, "BitwiseNot");
  EXPECT_EQ(table[13].Symbol, "=");
  EXPECT_EQ(table[27].Name, "ShiftLeft");
  EXPECT_EQ(table[34].Name, "BitwiseXor");
  EXPECT_EQ(table[34].OpType, dopBinary);
  for (const auto& op : table) EXPECT_TRUE(op.VersionHint().isEmpty()) << op.Name.toStdString();
}

TEST(DelphiOperatorsTest, DescriptionsOfEachOperatorType) {
  struct Case {
    const char* Name;
    const char* Description;
    const char* Short;
  };
  // The cases cover the different shapes of declaration: conversion, one operand, comparison with
  // a Boolean result, two operands, and the three without a result. The short form drops the
  // "class operator" prefix, and for Implicit also the word "overload".
  const Case cases[] = {
      {"Implicit", "class operator Implicit(A: TFoo): TFoo overload;", "Implicit(A: TFoo): TFoo;"},
      {"Negative", "class operator Negative(A: TFoo): TFoo;", "Negative(A: TFoo): TFoo;"},
      {"Equal", "class operator Equal(A, B: TFoo): Boolean;", "Equal(A, B: TFoo): Boolean;"},
      {"Add", "class operator Add(A, B: TFoo): TFoo;", "Add(A, B: TFoo): TFoo;"},
      {"Initialize", "class operator Initialize(out Dest: TFoo);", "Initialize(out Dest: TFoo);"},
      {"Finalize", "class operator Finalize(var Dest: TFoo);", "Finalize(var Dest: TFoo);"},
      {"Assign", "class operator Assign(var Dest: TFoo; const [ref] Src: TFoo);",
       "Assign(var Dest: TFoo; const [ref] Src: TFoo);"},
  };
  for (const Case& c : cases) {
    const int index = IndexOf(c.Name);
    // A result of -1 would turn into a huge number in the cast below and read far outside the
    // table, so the test stops here.
    ASSERT_GE(index, 0) << c.Name;
    const TDelphiOperatorData& op = DelphiOperatorDefinitions()[static_cast<size_t>(index)];
    EXPECT_EQ(op.Description(QStringLiteral("TFoo")), QLatin1String(c.Description));
    EXPECT_EQ(op.ShortDescription(QStringLiteral("TFoo")), QLatin1String(c.Short));
  }
}

TEST(DelphiOperatorsTest, TemplateHoldsTheChosenOperatorsInListOrder) {
  TIntList ops;
  ops.Add(IndexOf("Equal"));
  ops.Add(IndexOf("Add"));
  TStringList code;
  // A line already in the list shows that the template is appended and doesn't replace what the
  // caller had.
  code.Add(QStringLiteral("kept"));
  BuildDelphiOperatorsTemplate(code, ops, QStringLiteral("TVec"));
  // The given type name appears in the operator declarations alone, while the record around them
  // keeps its fixed name.
  const QStringList expected{"kept",
                             "unit CodeTemplate",
                             "interface",
                             "type",
                             "  TCodeTemplate = record",
                             "  public",
                             "class operator Equal(A, B: TVec): Boolean;",
                             "class operator Add(A, B: TVec): TVec;",
                             "  end;",
                             "implementation",
                             "end."};
  QStringList lines;
  for (int i = 0; i < code.Count(); ++i) lines << code.Get(i);
  EXPECT_EQ(lines, expected);
}

TEST(DelphiOperatorsTest, AnIndexOutsideTheTableIsAnErrorAndAppendsNothing) {
  // The two values lie directly outside the valid range, one below the first index and one past
  // the last.
  for (int bad : {-1, DelphiOperatorCount}) {
    TIntList ops;
    // A valid index comes first, so an implementation that wrote lines while still checking would
    // leave some behind. The empty list shows that a failed call adds nothing.
    ops.Add(0);
    ops.Add(bad);
    TStringList code;
    EXPECT_THROW(BuildDelphiOperatorsTemplate(code, ops, QStringLiteral("TVec")), EKvToolsException) << bad;
    EXPECT_EQ(code.Count(), 0);
  }
}

TEST(DelphiOperatorsTest, ComparisonsUseThePresetSpellingOfBoolean) {
  // The hook is global and applies to all declaration texts while it is set. It changes the
  // spelling for Boolean and passes other type names through.
  PascalTypeCheckHook = [](TDataType DataType, const QString& DefaultName) {
    return DataType == dtBoolean ? QStringLiteral("boolean") : DefaultName;
  };
  const auto& equal = DelphiOperatorDefinitions()[static_cast<size_t>(IndexOf("Equal"))];
  // The text is taken while the hook is set, and the hook is cleared before anything is checked,
  // so a failure can't carry it into other tests. The last check shows that the text is built on
  // each call and not cached.
  const QString withPreset = equal.Description(QStringLiteral("TVec"));
  PascalTypeCheckHook = nullptr;
  EXPECT_EQ(withPreset, "class operator Equal(A, B: TVec): boolean;");
  EXPECT_EQ(equal.Description(QStringLiteral("TVec")), "class operator Equal(A, B: TVec): Boolean;");
}

TEST(DelphiOperatorsTest, OperatorKindsByNameIgnoreCase) {
  EXPECT_TRUE(IsDelphiConversionOperator(QStringLiteral("explicit")));
  EXPECT_TRUE(IsDelphiConversionOperator(QStringLiteral("IMPLICIT")));
  EXPECT_FALSE(IsDelphiConversionOperator(QStringLiteral("Inc")));
  // Assign is accepted although its declaration lists two parameters. What it shares with Finalize
  // is a declaration without a result type, so don't read the function's name literally.
  EXPECT_TRUE(IsDelphiParamLessOperator(QStringLiteral("finalize")));
  EXPECT_TRUE(IsDelphiParamLessOperator(QStringLiteral("Assign")));
  EXPECT_FALSE(IsDelphiParamLessOperator(QStringLiteral("Equal")));
}

}  // namespace
}  // namespace kyx::test
