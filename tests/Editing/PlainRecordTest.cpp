// Records of a unit whose Free Pascal mode keeps them plain ({$mode objfpc} without
// {$modeswitch advancedrecords}) take fields alone, without visibility sections: Add Field
// writes the field beside the others, Add Method and Add Property refuse. A new field of any
// record follows all its fields, so none moves and typed constants still initialise them.
// Results are judged by Free Pascal.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Editing/TextHost/Scripting.h"
#include "World/Editable.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace plain_record {

class PlainRecordTest : public RealCodeFixture {};

// A record that a typed constant initialises, under the mode directives Directives.
QStringList RecordUnit(const QStringList& Directives) {
  QStringList unit{QStringLiteral("unit recx;")};
  unit << Directives;
  unit << QStringLiteral("interface") << QStringLiteral("type") << QStringLiteral("  TColor = record")
       << QStringLiteral("    Red, Green: Word;") << QStringLiteral("  end;") << QStringLiteral("const")
       << QStringLiteral("  White: TColor = (Red: 1; Green: 2);") << QStringLiteral("implementation")
       << QStringLiteral("end.");
  return unit;
}

TEST_F(PlainRecordTest, APlainRecordTakesFieldsAloneAndAnyRecordItsNewFieldLast) {
  const QString refusedMethod = QStringLiteral(
      "Cannot add %1 to TColor: in the unit's mode records take fields only (no {$modeswitch advancedrecords})");
  const struct {
    const char* Name;
    QStringList Directives;
    bool Plain;
  } modes[] = {
      {"objfpc", {QStringLiteral("{$mode objfpc}")}, true},
      {"fpc, with the switch turned off again", {QStringLiteral("{$mode fpc}"), QStringLiteral("{$modeswitch advancedrecords}"), QStringLiteral("{$modeswitch advancedrecords-}")}, true},
      {"objfpc with advanced records", {QStringLiteral("{$mode objfpc}{$modeswitch advancedrecords}")}, false},
      {"delphi", {QStringLiteral("{$mode delphi}")}, false},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.Name);
    const QStringList unit = RecordUnit(mode.Directives);
    // A field named to sort before the others still goes last.
    LinkText(unit);
    ASSERT_TRUE(Compiles(QStringLiteral("recx.pas")));
    EXPECT_EQ(Refusal([this] { Jarnex().AddMember(ClassNamed(QStringLiteral("TColor")), ckField, QStringLiteral("Alpha")); }),
              QString());
    const QStringList lines = Lines();
    const int fields = LineOf(lines, QStringLiteral("Red, Green: Word;"));
    ASSERT_GE(fields, 0);
    if (mode.Plain) {
      EXPECT_EQ(lines.value(fields + 1).trimmed(), QStringLiteral("Alpha: Integer;")) << lines.join(u'\n').toStdString();
      EXPECT_EQ(lines.value(fields + 2).trimmed(), QStringLiteral("end;"));
    } else {
      // The new field has a visibility section of its own after the fields.
      EXPECT_EQ(LineOf(lines.mid(0, fields + 1), QStringLiteral("Alpha: Integer;")), -1) << lines.join(u'\n').toStdString();
      EXPECT_GT(LineOf(lines, QStringLiteral("Alpha: Integer;")), fields);
    }
    EXPECT_TRUE(Compiles(QStringLiteral("recx.pas")));
    for (const TCodeItemKind kind : {ckMethod, ckProperty}) {
      LinkText(unit);
      const QString refusal =
          Refusal([this, kind] { Jarnex().AddMember(ClassNamed(QStringLiteral("TColor")), kind, QString()); });
      if (mode.Plain) {
        EXPECT_EQ(refusal, refusedMethod.arg(CodeItemDisplayName(kind, lanPascal)));
        EXPECT_TRUE(SameLines(unit, Lines()));
      } else {
        EXPECT_EQ(refusal, QString());
        EXPECT_FALSE(SameLines(unit, Lines()));
        EXPECT_TRUE(Compiles(QStringLiteral("recx.pas")));
      }
    }
  }
}

}  // namespace plain_record
}  // namespace kyx::test
