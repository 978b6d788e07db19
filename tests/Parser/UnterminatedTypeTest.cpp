// A type whose text stops before its closing "end" (the unit ends inside it, or the next
// section starts inside it): the parse says so, and the type is marked as not whole, so that the
// commands that write into a class body can refuse it.
#include "Parser/DelphiExplorerTestSupport.h"

#include "Engine/ClassItems.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace unterminated_type {

class UnterminatedTypeTest : public DelphiExplorerTest {};

TEST_F(UnterminatedTypeTest, ATypeWithoutItsEndGetsAMessageAndIsNotWhole) {
  const struct {
    const char* Name;
    const char* Code;
    QStringList Open;     // the types the text leaves open, in the order of their messages
    QStringList Whole;    // types that end as they should
  } cases[] = {
      {"the unit stops inside a class",
       "unit u;\ninterface\ntype\n  TOpen = class\n  public\n    procedure Run;\n    procedure Stop;\n",
       {QStringLiteral("TOpen")}, {}},
      {"the implementation starts inside a class",
       "unit u;\ninterface\ntype\n  TDone = class\n  end;\n  TOpen = class\n    procedure Run;\nimplementation\n"
       "procedure TOpen.Run;\nbegin\nend;\nend.\n",
       {QStringLiteral("TOpen")}, {QStringLiteral("TDone")}},
      {"a record inside an open class",
       "unit u;\ninterface\ntype\n  TOpen = class\n  public type\n    TInner = record\n      A: Integer;\n",
       {QStringLiteral("TInner"), QStringLiteral("TOpen")}, {}},
      {"an open record after a whole class",
       "unit u;\ninterface\ntype\n  TDone = class\n    procedure Run;\n  end;\n  TRec = record\n    A, B: Integer;\n",
       {QStringLiteral("TRec")}, {QStringLiteral("TDone")}},
      {"every type ends", "unit u;\ninterface\ntype\n  TDone = class\n    procedure Run;\n  end;\nimplementation\nend.\n",
       {}, {QStringLiteral("TDone")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Parse(QString::fromUtf8(c.Code));
    QStringList expected;
    for (const QString& name : c.Open) {
      auto* item = Find<TClassItem>(name);
      ASSERT_NE(item, nullptr) << name.toStdString();
      EXPECT_TRUE(item->Unterminated()) << name.toStdString();
      expected << QStringLiteral("Declaration of %1 has no \"end\" in line %2 col 1").arg(name).arg(item->LineNr() + 1);
    }
    for (const QString& name : c.Whole) {
      auto* item = Find<TClassItem>(name);
      ASSERT_NE(item, nullptr) << name.toStdString();
      EXPECT_FALSE(item->Unterminated()) << name.toStdString();
    }
    QStringList found;
    for (const QString& m : Messages(smtError))
      if (m.startsWith(QStringLiteral("Declaration of "))) found << m;
    EXPECT_EQ(found, expected);
  }
}

TEST_F(UnterminatedTypeTest, AnOpenRoutineGivesNoTypeMessage) {
  // A routine body without its end is closed as before; only types are reported.
  Parse(QStringLiteral("unit u;\ninterface\nimplementation\nprocedure Run;\nbegin\n  WriteLn;\n"));
  EXPECT_FALSE(HasMessageStartingWith(QStringLiteral("Declaration of "))) << AllMessages();
}

}  // namespace unterminated_type
}  // namespace kyx::test
