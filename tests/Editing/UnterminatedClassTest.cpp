// A class whose text stops before its "end": the parser closes it one line above the last line
// it read, so its range misses its last member. Every command that writes into the class body
// (adding, moving, changing visibility, extracting into it; the sorters are tried with the
// wizards) refuses it with one
// message and leaves the unit as it was; the same class with its "end" takes the command.
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Platform/Rtl/Classes.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace unterminated_class {

class UnterminatedClassTest : public RealCodeFixture {};

const QString Refused =
    QStringLiteral("Cannot change TOpen: its declaration has no \"end\", so where it ends is not known");

// The class's text stops at "procedure Stop;": either the unit ends there, or the
// implementation follows.
QStringList OpenUnit(bool WithImplementation, bool Closed) {
  QStringList unit = {
      QStringLiteral("unit openend;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TOpen = class"),
      QStringLiteral("  private"),
      QStringLiteral("    FA: Integer;"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Run;"),
      QStringLiteral("    procedure Stop;"),
  };
  if (Closed) unit << QStringLiteral("  end;");
  if (WithImplementation)
    unit << QStringLiteral("implementation") << QStringLiteral("procedure TOpen.Run;") << QStringLiteral("begin")
         << QStringLiteral("  FA := 1;") << QStringLiteral("  FA := FA + 1;") << QStringLiteral("end;")
         << QStringLiteral("procedure TOpen.Stop;") << QStringLiteral("begin") << QStringLiteral("end;")
         << QStringLiteral("end.");
  return unit;
}

TEST_F(UnterminatedClassTest, TheClassCommandsRefuseAClassWithoutItsEnd) {
  const struct {
    const char* Name;
    std::function<void()> Command;
    bool NeedsImplementation;  // the command needs the implementation section
  } commands[] = {
      {"add a method", [this] { Jarnex().AddMember(ClassNamed(QStringLiteral("TOpen")), ckMethod, QString()); }, true},
      {"add a field", [this] { Jarnex().AddMember(ClassNamed(QStringLiteral("TOpen")), ckField, QString()); }, false},
      {"add a property", [this] { Jarnex().AddMember(ClassNamed(QStringLiteral("TOpen")), ckProperty, QString()); }, false},
      {"move a member down", [this] { Jarnex().MoveItemDown(Member(QStringLiteral("TOpen"), QStringLiteral("Run"))); }, false},
      {"change a visibility",
       [this] {
         TList selection;
         selection.Add(Member(QStringLiteral("TOpen"), QStringLiteral("Stop")));
         EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scProtected);
       },
       false},
      {"extract a method", [this] { ExtractLines(QStringLiteral("FA := 1;"), QStringLiteral("FA := FA + 1;")); }, true},
  };
  for (const bool withImplementation : {false, true}) {
    for (const auto& c : commands) {
      if (c.NeedsImplementation && !withImplementation) continue;
      SCOPED_TRACE(std::string(c.Name) + (withImplementation ? ", implementation follows" : ", the unit stops"));
      const QStringList unit = OpenUnit(withImplementation, false);
      LinkText(unit);
      ASSERT_NE(ClassNamed(QStringLiteral("TOpen")), nullptr);
      ASSERT_TRUE(ClassNamed(QStringLiteral("TOpen"))->Unterminated());
      EXPECT_EQ(Refusal([&] { c.Command(); }), Refused);
      EXPECT_TRUE(SameLines(unit, Lines()));
      // With its end the class takes the command.
      const QStringList closed = OpenUnit(withImplementation, true);
      LinkText(closed);
      ASSERT_FALSE(ClassNamed(QStringLiteral("TOpen"))->Unterminated());
      EXPECT_EQ(Refusal([&] { c.Command(); }), QString());
      EXPECT_FALSE(SameLines(closed, Lines()));
    }
  }
}

}  // namespace unterminated_class
}  // namespace kyx::test
