// The navigation command of the Pascal module editor on a unit with declarations and
// implementations, overloads, constructors, a property with a getter, two uses clauses and
// four sections.
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/PascalNavigator.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/PropLinks.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Moves the cursor between related parts of a Pascal unit with NavigateItem and checks where it
// lands. Most tests go through the fixture's Navigate helper, which places the cursor, runs the
// command, verifies that text and edit result are untouched, and reads the position back. A table
// of cases covers one larger source, and short units built in place cover the situations in which
// the cursor has to stay or the scroll position matters. Lines and columns count from 0.
const QString Nav = QStringLiteral("locals/nav.pas");

class PascalNavigatorTest : public PascalEditorTest {
protected:
  // The property links are set up after the base fixture and released after the base has been torn
  // down, so they still exist while the base cleans up.
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializePropLinks();
  }
  void TearDown() override {
    PascalEditorTest::TearDown();
    FinalizePropLinks();
  }

  // Navigates from (Line, Column) and returns where the cursor went; the text must not change
  // and the edit result must stay empty.
  TPoint Navigate(int Line, int Column, bool Down) {
    const QStringList before = Lines();
    CurrentLink()->EditorInterface()->SetCursor(Line, Column);
    Editor().NavigateItem(Down);
    EXPECT_EQ(Lines(), before) << "navigation changed the text";
    EXPECT_TRUE(Editor().EditResult()->Mask() == TResultMask{}) << "the edit result was not cleared";
    TPoint cursor{-1, -1};
    int line = -1;
    int column = -1;
    if (CurrentLink()->EditorInterface()->GetCursorPos(line, column)) cursor = TPoint{column, line};
    return cursor;
  }
};

// A start position, a direction and the position expected afterwards.
struct TNavCase {
  const char* Name;
  int Line;
  int Column;
  bool Down;
  int ExpectedLine;
  int ExpectedColumn;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const TNavCase& Case, std::ostream* Os) { *Os << Case.Name; }

class PascalNavigatorCases : public PascalNavigatorTest, public ::testing::WithParamInterface<TNavCase> {};

TEST_P(PascalNavigatorCases, PutsTheCursorOnTheRelatedPart) {
  const TNavCase& c = GetParam();
  Link(Nav);
  const TPoint cursor = Navigate(c.Line, c.Column, c.Down);
  // The failure text quotes the line the cursor reached, which tells more than the number alone.
  // With line -1 the quoted text is simply empty.
  EXPECT_EQ(cursor.Y, c.ExpectedLine) << c.Name << ": now on \"" << Lines().value(cursor.Y).toStdString() << "\"";
  EXPECT_EQ(cursor.X, c.ExpectedColumn) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Nav, PascalNavigatorCases,
    ::testing::Values(
        // A global routine declared in the interface.
        TNavCase{"implementation up to the declared name", 66, 2, false, 22, 10},
        TNavCase{"declaration down into the body", 22, 2, true, 66, 0},
        // Three overloads cycle in line order and wrap.
        TNavCase{"first overload up", 16, 6, false, 17, 0},
        TNavCase{"second overload up", 17, 0, false, 18, 0},
        TNavCase{"last overload up wraps", 18, 0, false, 16, 0},
        TNavCase{"overload down goes to its body", 17, 6, true, 56, 0},
        TNavCase{"overload implementation down to the next", 51, 2, true, 54, 10},
        TNavCase{"last overload implementation wraps", 61, 2, true, 49, 10},
        TNavCase{"method implementation up to the declaration", 51, 2, false, 16, 14},
        // Constructor and destructor.
        TNavCase{"constructor up to the destructor", 13, 6, false, 14, 0},
        TNavCase{"destructor up wraps to the constructor", 14, 6, false, 13, 0},
        TNavCase{"constructor implementation down", 36, 2, true, 39, 11},
        // A property read by a getter and written to a field.
        TNavCase{"property to its getter", 19, 6, false, 11, 13},
        TNavCase{"getter back to the property", 11, 6, false, 19, 0},
        TNavCase{"getter implementation down to the property", 31, 2, true, 19, 0},
        // Uses clauses.
        TNavCase{"implementation uses to interface uses", 27, 2, true, 4, 0},
        TNavCase{"interface uses to implementation uses", 5, 2, false, 26, 0},
        // Module sections.
        TNavCase{"last section down wraps to the first", 80, 0, true, 2, 0},
        TNavCase{"first section up wraps to the last", 2, 0, false, 80, 0},
        TNavCase{"section down to the next", 77, 0, true, 80, 0},
        // A global routine without declaration.
        TNavCase{"heading into the body", 69, 12, true, 73, 0},
        TNavCase{"body back to the name", 74, 2, false, 69, 10},
        // A method that is nothing but itself goes to its implementation.
        TNavCase{"plain method up to its body", 15, 6, false, 46, 0}));

TEST_F(PascalNavigatorTest, TheDesignersCreationHandlerJoinsTheConstructors) {
  Link(Nav);
  CurrentLink()->Designer()->SetDesignerConstructor(QStringLiteral("FormCreate"));
  EXPECT_EQ(Navigate(14, 6, false), (TPoint{0, 15})) << "destructor up to the creation handler";
  EXPECT_EQ(Navigate(15, 6, false), (TPoint{0, 13})) << "the handler wraps to the constructor";
}

TEST_F(PascalNavigatorTest, AUnitWithOneUsesClauseKeepsTheCursor) {
  LinkText({QStringLiteral("unit One;"), QStringLiteral("interface"), QStringLiteral("uses"),
            QStringLiteral("  Classes;"), QStringLiteral("implementation"), QStringLiteral("end.")});
  EXPECT_EQ(Navigate(3, 2, true), (TPoint{2, 3}));
  EXPECT_TRUE(CurrentLink()->EditorInterface()->Events().filter(QStringLiteral("SetScrollPos")).isEmpty());
}

TEST_F(PascalNavigatorTest, TheTopLineKeepsTheTargetsPrologInView) {
  LinkText({QStringLiteral("unit Doc;"), QStringLiteral("interface"), QStringLiteral("// Runs it."),
            QStringLiteral("procedure Run;"), QStringLiteral("implementation"), QStringLiteral("procedure Run;"),
            QStringLiteral("begin"), QStringLiteral("  Run;"), QStringLiteral("end;"), QStringLiteral("end.")});
  // Clearing the log first makes the first SetScrollPos entry the one caused by the navigation,
  // not one left over from linking the text.
  CurrentLink()->EditorInterface()->ClearEvents();
  EXPECT_EQ(Navigate(7, 2, false), (TPoint{10, 3}));
  EXPECT_EQ(CurrentLink()->EditorInterface()->Events().filter(QStringLiteral("SetScrollPos")).value(0).left(16),
            QStringLiteral("SetScrollPos 2 3"));
}

TEST_F(PascalNavigatorTest, AnExternalRoutineHasNoBodyToGoTo) {
  LinkText({QStringLiteral("unit Ext;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("procedure Beep; external 'sound';"), QStringLiteral("end.")});
  CurrentLink()->EditorInterface()->ClearEvents();
  // The routine has neither a body nor a separate declaration, so both directions leave the cursor
  // and the scroll position alone.
  EXPECT_EQ(Navigate(3, 12, true), (TPoint{12, 3}));
  EXPECT_EQ(Navigate(3, 12, false), (TPoint{12, 3}));
  EXPECT_TRUE(CurrentLink()->EditorInterface()->Events().filter(QStringLiteral("SetScrollPos")).isEmpty());
}

TEST_F(PascalNavigatorTest, WithoutCursorNothingHappens) {
  Link(Nav);
  CurrentLink()->EditorInterface()->ClearCursor();
  CurrentLink()->EditorInterface()->ClearEvents();
  // The command is called directly because the Navigate helper would set a cursor first.
  Editor().NavigateItem(true);
  EXPECT_TRUE(CurrentLink()->EditorInterface()->Events().filter(QStringLiteral("SetScrollPos")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
