// The member editor on small units cut from real code, judged by a compiler: each command
// either leaves a unit that Free Pascal still compiles, with the change it names, or refuses
// with the unit unchanged. Directive lines that belong to a heading move and go with it; no
// new member parts a heading from its directive line; a last declaration that ends in a
// directive line holding its ";" takes additions; a helper gets no instance field.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Editing/TextHost/Scripting.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace real_code_compile {

// Runs editor commands such as add, move, rename and extract on small Pascal units, and lets Free
// Pascal judge the text that comes out. A typical test links a unit with LinkText or LinkRealCode,
// looks up its items by name, runs a command through Refusal and reads the result with Lines. An
// empty string from Refusal means that the command went through; any other text is the reason it
// declined, and the unit must then equal its former lines. Loops link the unit again at the start
// of a pass, because a command changes the linked text, and look their items up after that.
class RealCodeCompileTest : public RealCodeFixture {
protected:
  void SetUp() override {
    RealCodeFixture::SetUp();
    // GTEST_SKIP in SetUp keeps the test body from running, so a machine without the compiler
    // reports skipped tests instead of a failed Compiles in each of them. The base SetUp comes
    // first, so the fixture is set up in either case.
    if (!FpcAvailable()) GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
  }
};

// --- directive lines of headings --------------------------------------------------------------------

TEST_F(RealCodeCompileTest, TheFixturesCompileAsTheyAre) {
  // A baseline for the tests below: when one of these units does not compile untouched, a failed
  // compile after a command says nothing about the command. A new fixture file that a test
  // compiles belongs in this list too.
  for (const char* name : {"inl.pas", "inact.pas", "lastinl.pas", "helper.pas", "resrec.pas", "ext.pas"}) {
    SCOPED_TRACE(name);
    LinkRealCode(QString::fromUtf8(name));
    EXPECT_TRUE(Compiles(QString::fromUtf8(name)));
  }
}

// Runs three commands on two layouts of the same unit, six passes in all. Deleting must remove the
// directive together with the heading, and both moves must end in one and the same order, so the
// moves share their checks.
TEST_F(RealCodeCompileTest, ADeletedOrMovedHeadingTakesItsDirectiveLineWithIt) {
  // inl.pas: "function Get(index: integer): pointer;" and below it
  // "{$ifdef HASINLINE}inline;{$endif}".
  const QString get = QStringLiteral("function Get(index: integer): pointer;");
  const QString directive = QStringLiteral("{$ifdef HASINLINE}inline;{$endif}");
  const struct {
    const char* Name;
    // The command looks up its member when it is called, not when the table is built. At this
    // point no unit is linked yet, and each pass links a new one, so an item fetched here could
    // not be used later.
    std::function<void()> Command;
    bool Deleted;
  } cases[] = {
      {"delete Get",
       [this] {
         // The answer to the confirmation is registered under the member's name before DeleteItem
         // runs, because the command asks while it is running and no user is there to reply.
         Answerer().Answer(QStringLiteral("Get"), mrOk);
         CurrentLink()->Editor()->DeleteItem(Member(QStringLiteral("TFoo"), QStringLiteral("Get")));
       },
       true},
      {"move Get down", [this] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TFoo"), QStringLiteral("Get"))); },
       false},
      {"move Clear up", [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TFoo"), QStringLiteral("Clear"))); },
       false},
  };
  // The directive on its own line, and on the heading's line.
  QStringList sameLine = RealCodeLines(QStringLiteral("inl.pas"));
  ASSERT_EQ(sameLine[11].trimmed(), get);
  // Joins the two lines into "function Get(index: integer): pointer; {$ifdef
  // HASINLINE}inline;{$endif}" and drops the old directive line, so this layout is one line
  // shorter than the file.
  sameLine[11] += u' ' + directive;
  sameLine.removeAt(12);
  for (const QStringList& unit : {RealCodeLines(QStringLiteral("inl.pas")), sameLine}) {
    // The two layouts are told apart by their length: sameLine lost one line, so a unit of another
    // size is the one read unchanged from the file. A further layout in this loop would need
    // another way to tell.
    const bool own = unit.size() != sameLine.size();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (own ? ", directive on its own line" : ", directive on the heading's line"));
      LinkText(unit, TestDataDir() + QStringLiteral("/editing-real-code/inl.pas"));
      EXPECT_EQ(Refusal(c.Command), QString());
      const QStringList lines = Lines();
      // In the joined layout the directive is part of the line to look for; in the other layout
      // the heading stands alone and the directive is checked on the line below it.
      int heading = LineOf(lines, own ? get : get + u' ' + directive);
      if (c.Deleted) {
        EXPECT_EQ(heading, -1);
        EXPECT_EQ(LineOf(lines, directive), -1);
        // The search is case sensitive, so the symbol HASINLINE does not count as a match. What it
        // finds is a leftover inline word, wherever in the unit it stands.
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("inline")));
        // The two numbers differ by the directive's own line: 7 lines go when it stands below the
        // heading, 6 when it shares the heading's line. Any other count means that a line was left
        // behind or that a neighbour was taken along.
        EXPECT_EQ(lines.size(), unit.size() - (own ? 7 : 6));
      } else {
        ASSERT_GE(heading, 0);
        if (own) {
          EXPECT_EQ(lines.value(heading + 1).trimmed(), directive);
        }
        // Moving Get down and moving Clear up are the same swap seen from either side, so in both
        // cases Clear stands right above Get. With a separate directive line this also shows that
        // Clear did not land between Get and its directive.
        EXPECT_EQ(lines.value(heading - 1).trimmed(), QStringLiteral("procedure Clear;"));
        EXPECT_EQ(lines.size(), unit.size());
      }
      EXPECT_TRUE(Compiles(QStringLiteral("inl.pas")));
    }
  }
}

// Tries the ways in which a line could slip in below a heading: three additions and two moves in a
// class whose two methods both carry an inactive directive line. An editor that looks at active
// code alone would take such a line for free space.
TEST_F(RealCodeCompileTest, NothingGoesBetweenAHeadingAndItsDirectiveLine) {
  // inact.pas: OLDCOMPILER is not defined, so both directive lines are inactive; they are
  // still the headings' own and must stay right below them.
  const struct {
    const char* Name;
    std::function<void()> Command;
  } cases[] = {
      {"add a method", [this] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TInact")), ckMethod, QString()); }},
      {"add a property",
       [this] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TInact")), ckProperty, QString()); }},
      {"add a field", [this] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TInact")), ckField, QString()); }},
      {"move Start down", [this] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TInact"), QStringLiteral("Start"))); }},
      {"move Ticks up", [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TInact"), QStringLiteral("Ticks"))); }},
  };
  const QString directive = QStringLiteral("{$ifdef OLDCOMPILER}inline;{$endif}");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkRealCode(QStringLiteral("inact.pas"));
    EXPECT_EQ(Refusal(c.Command), QString());
    const QStringList lines = Lines();
    // Guards against a command that reports success and does nothing. Without this check the tests
    // for heading and directive below would pass on an untouched unit.
    EXPECT_NE(lines, RealCodeLines(QStringLiteral("inact.pas")));
    for (const char* heading : {"procedure Start;", "function Ticks: integer;"}) {
      // Both headings are checked after every command, not just the one that was moved, because a
      // moved or added member can part its neighbour from its directive as well.
      const int at = LineOf(lines, QString::fromUtf8(heading));
      ASSERT_GE(at, 0) << heading;
      EXPECT_EQ(lines.value(at + 1).trimmed(), directive) << heading << "\n" << lines.join(u'\n').toStdString();
    }
    // With OLDCOMPILER undefined the compiler skips the word inline, so it would accept the
    // directive line between any two declarations. This compile therefore shows that the rest of
    // the unit is sound, while the place of the directives rests on the line check above and on
    // the compile with the symbol below.
    EXPECT_TRUE(Compiles(QStringLiteral("inact.pas")));
    // With the symbol defined the directives are read: each still belongs to its heading.
    EXPECT_TRUE(Compiles(QStringLiteral("inact.pas"), {}, {QStringLiteral("-dOLDCOMPILER")}));
  }
}

// --- the last declaration of a class ------------------------------------------------------------------

TEST_F(RealCodeCompileTest, ALastDeclarationEndingInADirectiveLineWithItsSemicolonTakesAdditions) {
  // lastinl.pas: "procedure Lock;" and "{$ifdef HASINLINE}inline;{$endif}" end TLast.
  for (TCodeItemKind kind : {ckMethod, ckField, ckProperty}) {
    // The kind goes into the trace as a number, since an enum value has no text of its own here. A
    // failure then tells which of the three additions it belongs to.
    SCOPED_TRACE(static_cast<int>(kind));
    LinkRealCode(QStringLiteral("lastinl.pas"));
    EXPECT_EQ(Refusal([this, kind] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TLast")), kind, QString()); }),
              QString());
    const QStringList lines = Lines();
    // The unit has to grow, so an addition that succeeds without writing anything is caught here
    // before the place of the directive is checked.
    EXPECT_GT(lines.size(), RealCodeLines(QStringLiteral("lastinl.pas")).size());
    const int lock = LineOf(lines, QStringLiteral("procedure Lock;"));
    ASSERT_GE(lock, 0);
    // The heading ends in a semicolon and the directive line holds another one. An editor that
    // takes the first semicolon for the end of the declaration would insert the new member between
    // the two lines, and inline would then follow the wrong declaration.
    EXPECT_EQ(lines.value(lock + 1).trimmed(), QStringLiteral("{$ifdef HASINLINE}inline;{$endif}"));
    EXPECT_TRUE(Compiles(QStringLiteral("lastinl.pas")));
    // The switch -u undefines a symbol for Free Pascal, as -d defines one. The addition has to
    // hold without help from a HASINLINE set on the command line.
    EXPECT_TRUE(Compiles(QStringLiteral("lastinl.pas"), {}, {QStringLiteral("-uHASINLINE")}));
  }
  // Extract Method on two statements of Reset: the statements become NewMethod.
  LinkRealCode(QStringLiteral("lastinl.pas"));
  // The option is set on the editor of the unit that was just linked, and before ExtractMethod,
  // which works by the options it finds when it is called.
  CurrentLink()->Editor()->Options()->SetExtractMethodMode(exmRemove);
  const QStringList before = Lines();
  const int from = LineOf(before, QStringLiteral("fCount := fTotal + 1;"));
  ASSERT_GE(from, 0);
  TRect r;
  // The selection runs from column 2 of the first statement, just behind its indent, to the end of
  // the line below it. It thus covers two whole statements; it relies on the second one standing
  // directly under the first in lastinl.pas.
  r.Left = 2;
  r.Top = from;
  r.Right = static_cast<int>(before[from + 1].size());
  r.Bottom = from + 1;
  CurrentLink()->EditorInterface()->SetSelRect(r);
  EXPECT_EQ(Refusal([this] { RefactoringModuleEditor(CurrentLink()->Editor())->ExtractMethod(); }), QString());
  const QStringList lines = Lines();
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure NewMethod;")), 0) << lines.join(u'\n').toStdString();
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure TLast.NewMethod;")), 0);
  // Both statements must have moved together, in their old order and with nothing between them.
  // The check also fails when both are gone: LineOf then gives -1 twice, and -1 is not equal to -1
  // - 1.
  EXPECT_EQ(LineOf(lines, QStringLiteral("fCount := fTotal + 1;")), LineOf(lines, QStringLiteral("fTotal := fCount + 1;")) - 1);
  EXPECT_TRUE(Compiles(QStringLiteral("lastinl.pas")));
}

// --- include files ----------------------------------------------------------------------------------------

TEST_F(RealCodeCompileTest, AMemberWhoseImplementationIsInAnIncludeFileMovesWithinItsClass) {
  // incl.pas: TBaz.Zero is implemented in incl.inc. Its declaration moves without a change
  // there; moving an implementation of the unit past that of the include file would need one.
  QMap<QString, QString> include;
  {
    // The include file is read here because Compiles receives the unit by name together with a map
    // of further files. The key must be the name that the unit's include directive uses, or the
    // compiler will not find the implementation of Zero.
    QFile file(TestDataDir() + QStringLiteral("/editing-real-code/incl.inc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    include[QStringLiteral("incl.inc")] = QString::fromUtf8(file.readAll());
  }
  const struct {
    const char* Name;
    std::function<void()> Command;
    // The expected order of the four declarations after the move, starting from Zero One Two
    // Three. Moving Zero down and moving One up swap the same pair, so they share a result; moving
    // Two up swaps it with One and gives Zero Two One Three.
    const char* Order;
  } moves[] = {
      {"move Zero down", [this] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TBaz"), QStringLiteral("Zero"))); },
       "One Zero Two Three"},
      {"move One up", [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TBaz"), QStringLiteral("One"))); },
       "One Zero Two Three"},
      {"move Two up", [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TBaz"), QStringLiteral("Two"))); },
       "Zero Two One Three"},
  };
  for (const auto& c : moves) {
    SCOPED_TRACE(c.Name);
    LinkRealCode(QStringLiteral("incl.pas"));
    EXPECT_EQ(Refusal(c.Command), QString());
    const QStringList lines = Lines();
    QStringList order;
    for (int i = 7; i <= 10; ++i) order << lines.value(i).trimmed().mid(10).chopped(1);
    EXPECT_EQ(order.join(u' '), QString::fromUtf8(c.Order));
    // A move exchanges lines and neither adds nor drops any. A changed count would mean that an
    // implementation was copied into the unit or lost from it.
    EXPECT_EQ(lines.size(), RealCodeLines(QStringLiteral("incl.pas")).size());
    EXPECT_TRUE(Compiles(QStringLiteral("incl.pas"), include));
  }
  // The implementation of One stands right below the include directive: above it is Zero's,
  // in the include file.
  LinkRealCode(QStringLiteral("incl.pas"));
  TCodeItem* one = Member(QStringLiteral("TBaz"), QStringLiteral("One"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(one->LinkedImplementation(), nullptr);
  // The item passed here is the implementation, not the declaration that the moves above used. The
  // wording of the refusal is left open; what counts is that there is one and that the next check
  // finds the unit unchanged.
  EXPECT_NE(Refusal([&] { CurrentLink()->Editor()->MoveItemUp(one->LinkedImplementation()); }), QString());
  EXPECT_TRUE(SameLines(RealCodeLines(QStringLiteral("incl.pas")), Lines()));
}

// Accepts two outcomes, a completed move or a clean refusal, and rules out the state between them,
// in which the text was inserted at its new place before the removal at the old one was turned
// down.
TEST_F(RealCodeCompileTest, AMoveThatItsRemovalWouldRefuseChangesNothing) {
  // The implementation of A holds two bodies, chosen by a condition. Moving the declaration
  // leaves the implementation where it is: the declaration moves below B, or the move is
  // refused before anything changes.
  const QStringList unit = {
      QStringLiteral("unit mv;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TM = class"),
      QStringLiteral("  public"),
      QStringLiteral("    function A: string;"),
      QStringLiteral("    procedure B;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("function TM.A: string;"),
      QStringLiteral("{$if defined(darwin)}"),
      QStringLiteral("var"),
      QStringLiteral("  X: Integer;"),
      QStringLiteral("begin"),
      QStringLiteral("  X := 1;"),
      QStringLiteral("  Result := 'd';"),
      QStringLiteral("end;"),
      QStringLiteral("{$else}"),
      QStringLiteral("begin"),
      QStringLiteral("  Result := 'x';"),
      QStringLiteral("end;"),
      QStringLiteral("{$endif}"),
      QStringLiteral("procedure TM.B;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit);
  TCodeItem* a = Member(QStringLiteral("TM"), QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  // The result is kept rather than compared at once, because it decides which of the two sets of
  // checks applies.
  const QString refusal = Refusal([&] { CurrentLink()->Editor()->MoveItemDown(a); });
  if (!refusal.isEmpty()) {
    EXPECT_TRUE(SameLines(unit, Lines()));
    // When the move is refused, the reason must be the conditional block. Another text would mean
    // that the command stopped for a cause this test does not cover.
    EXPECT_EQ(refusal, QStringLiteral("Cannot move A: its lines hold only a part of a conditional compilation block"));
  } else {
    QStringList moved = unit;
    moved.swapItemsAt(5, 6);
    EXPECT_TRUE(SameLines(moved, Lines()));
    EXPECT_TRUE(Compiles(QStringLiteral("mv.pas")));
  }
}

// --- helpers ------------------------------------------------------------------------------------------------

TEST_F(RealCodeCompileTest, APropertyOfAHelperHoldsNoInstanceField) {
  // With a state field wanted, the helper gets a class field.
  Preferences(lanPascal)->SetPropStateField(true);
  // The preference belongs to the language and not to the linked unit, so it is set explicitly
  // before the command. The test after this one sets the opposite value, so neither depends on a
  // default or on the order in which they run.
  LinkRealCode(QStringLiteral("helper.pas"));
  EXPECT_EQ(Refusal([this] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TListHelper")), ckProperty, QString()); }),
            QString());
  const QStringList lines = Lines();
  EXPECT_GE(LineOf(lines, QStringLiteral("property NewProperty: Integer read GetNewProperty write SetNewProperty;")), 0)
      << lines.join(u'\n').toStdString();
  const int field = LineOf(lines, QStringLiteral("FNewProperty: Integer;"));
  // At least 1 and not 0, because the next check reads the line above the field.
  ASSERT_GE(field, 1);
  // Free Pascal rejects instance fields in a helper, so the state has to be shared by the whole
  // class. The section word must stand directly above the field, since a field under another
  // section heading would be an instance field again.
  EXPECT_EQ(lines[field - 1].trimmed(), QStringLiteral("class var"));
  // The accessors use the class field: no placeholder is left to fill in.
  EXPECT_EQ(LineOf(lines, QStringLiteral("Result := ;")), -1) << lines.join(u'\n').toStdString();
  EXPECT_GE(LineOf(lines, QStringLiteral("Result := FNewProperty;")), 0) << lines.join(u'\n').toStdString();
  EXPECT_GE(LineOf(lines, QStringLiteral("FNewProperty := Value;")), 0) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(Compiles(QStringLiteral("helper.pas")));
}

// Covers the other side of the preference: with no field to read, the getter still needs an
// expression on the right of its assignment, or the unit would not compile.
TEST_F(RealCodeCompileTest, AHelpersPropertyWithoutStateFieldHasAGetterThatCompiles) {
  // Without a state field the helper has nothing to read: the getter returns the default.
  Preferences(lanPascal)->SetPropStateField(false);
  LinkRealCode(QStringLiteral("helper.pas"));
  EXPECT_EQ(Refusal([this] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TListHelper")), ckProperty, QString()); }),
            QString());
  const QStringList lines = Lines();
  EXPECT_GE(LineOf(lines, QStringLiteral("property NewProperty: Integer read GetNewProperty write SetNewProperty;")), 0)
      << lines.join(u'\n').toStdString();
  // Default(Integer) is a compiler intrinsic that yields the zero value of the type it is given.
  // It is a full expression for the property's type, so the getter compiles without anything being
  // filled in by hand.
  EXPECT_GE(LineOf(lines, QStringLiteral("Result := Default(Integer);")), 0) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(Compiles(QStringLiteral("helper.pas")));
}

// --- Introduce Parameter Object ---------------------------------------------------------------------

TEST_F(RealCodeCompileTest, TheParameterObjectGoesBeforeTheParametersWithDefaultValues) {
  // Run has one parameter without a default value and one with it, and the default is repeated in
  // the implementation. Both headings therefore have to be changed in the same way.
  const QStringList unit = {
      QStringLiteral("unit po;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TFoo = class"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Run(A: Integer; B: Integer = 0);"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TFoo.Run(A: Integer; B: Integer = 0);"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  // The new class's name is checked against the units the cache knows.
  CacheFixtureUnits({});
  LinkText(unit);
  TEditorScripts::Add(etClassItem, [](TEditable& Part) {
    // Plays the part of the user in the dialog for the new class: it enters the name and returns
    // true to accept. The script has to be registered before the command that opens the dialog.
    // The cast to a reference throws when the dialog edits something other than a class item.
    dynamic_cast<TClassItem&>(Part).SetName(QStringLiteral("TRunParams"));
    return true;
  });
  EXPECT_EQ(Refusal([this] { RefactoringModuleEditor(CurrentLink()->Editor())->IntroduceParamObject(Member(QStringLiteral("TFoo"), QStringLiteral("Run"))); }),
            QString());
  const QStringList lines = Lines();
  // Pascal wants parameters with default values at the end of the list, so RunParams, which has
  // none, must go between A and B; placed after B it would stop the unit from compiling. The
  // parameter's name is that of the class TRunParams without its leading T.
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure Run(A: Integer; RunParams: TRunParams; B: Integer = 0);")), 0)
      << lines.join(u'\n').toStdString();
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure TFoo.Run(A: Integer; RunParams: TRunParams; B: Integer = 0);")), 0);
  EXPECT_TRUE(Compiles(QStringLiteral("po.pas")));
}

// --- Extract Method ---------------------------------------------------------------------------------------

TEST_F(RealCodeCompileTest, ExtractMethodPassesAnAbsoluteLocalByReferenceWithItsTypeAlone) {
  // B lies over the bytes of N, so the two extracted assignments change N, which Run then returns.
  // The new method can receive B, but its heading cannot repeat the absolute clause, because N is
  // not known there.
  const QStringList unit = {
      QStringLiteral("unit absx;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TBytes4 = array[0..3] of Byte;"),
      QStringLiteral("  TQux = class"),
      QStringLiteral("  public"),
      QStringLiteral("    function Run(I: Integer): Integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("function TQux.Run(I: Integer): Integer;"),
      QStringLiteral("var"),
      QStringLiteral("  N: Integer;"),
      QStringLiteral("  B: TBytes4 absolute N;"),
      QStringLiteral("begin"),
      QStringLiteral("  N := I;"),
      QStringLiteral("  B[0] := 1;"),
      QStringLiteral("  B[1] := 2;"),
      QStringLiteral("  Result := N;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit);
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("B[0] := 1;"), QStringLiteral("B[1] := 2;")); }), QString());
  const QStringList lines = Lines();
  // The clause stays with the old routine's local alone.
  EXPECT_EQ(lines.join(u'\n').count(QStringLiteral("absolute")), 1);
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure NewMethod(var B: TBytes4);")), 0) << lines.join(u'\n').toStdString();
  EXPECT_GE(LineOf(lines, QStringLiteral("NewMethod(B);")), 0);
  EXPECT_GE(LineOf(lines, QStringLiteral("B: TBytes4 absolute N;")), 0);
  EXPECT_TRUE(Compiles(QStringLiteral("absx.pas")));
}

// Clear takes its parameter as var, which can be seen in otheru alone. Since the call could write
// its argument, the extracted method has to take info by reference too, the choice that holds in
// either case.
TEST_F(RealCodeCompileTest, ExtractMethodTakesAnArgumentOfARoutineOfAnotherUnitByReference) {
  // Clear is declared in another unit: the model does not know that it writes its argument.
  const QString other = QStringLiteral(
      "unit otheru;\ninterface\ntype\n  PInfo = ^Integer;\nprocedure Clear(var P: PInfo);\nimplementation\n"
      "procedure Clear(var P: PInfo);\nbegin\n  P := nil;\nend;\nend.\n");
  const QStringList unit = {
      QStringLiteral("unit callx;"),
      QStringLiteral("interface"),
      QStringLiteral("uses"),
      QStringLiteral("  otheru;"),
      QStringLiteral("type"),
      QStringLiteral("  TQux = class"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Run;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TQux.Run;"),
      QStringLiteral("var"),
      QStringLiteral("  info: PInfo;"),
      QStringLiteral("begin"),
      QStringLiteral("  info := nil;"),
      QStringLiteral("  Clear(info);"),
      QStringLiteral("  if info <> nil then"),
      QStringLiteral("    info^ := 1;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit);
  // The first and last line are the same text, so the selection is one single statement.
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("Clear(info);"), QStringLiteral("Clear(info);")); }), QString());
  const QStringList lines = Lines();
  // With a value parameter Clear would set a copy to nil, and the test "if info <> nil" left in
  // Run would read the old pointer. The unit would still compile, so this check of the heading is
  // needed beside the compile.
  EXPECT_GE(LineOf(lines, QStringLiteral("procedure NewMethod(var info: PInfo);")), 0) << lines.join(u'\n').toStdString();
  // The unit uses otheru, so its source is handed to the compiler as a further file. The editor
  // was given callx alone.
  EXPECT_TRUE(Compiles(QStringLiteral("callx.pas"), {{QStringLiteral("otheru.pas"), other}}));
}

// --- renames ----------------------------------------------------------------------------------------------

namespace {

// Self-typed uses: the result of a function returning the class's type, a field of that type,
// an array of it.
const QStringList NodeUnit = {
    QStringLiteral("unit node;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TNode = class;"),
    QStringLiteral("  TNodes = array of TNode;"),
    QStringLiteral("  TNode = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FState: Integer;"),
    QStringLiteral("    FName: string;"),
    QStringLiteral("    FNext: TNode;"),
    QStringLiteral("    FItems: TNodes;"),
    QStringLiteral("    FMore: array of TNode;"),
    QStringLiteral("  public"),
    QStringLiteral("    function Link: TNode;"),
    QStringLiteral("    procedure Touch;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("function TNode.Link: TNode;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := FNext;"),
    QStringLiteral("  Result.FState := 1;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TNode.Touch;"),
    QStringLiteral("var"),
    QStringLiteral("  I: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  FNext.FState := FState;"),
    QStringLiteral("  for I := 0 to High(FItems) do"),
    QStringLiteral("    FItems[I].FName := FMore[I].FName + FName;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// Uses through pointers, one a parameter of a nested routine.
const QStringList PointerUnit = {
    QStringLiteral("unit ptr;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  PItem = ^TItem;"),
    QStringLiteral("  TItem = record"),
    QStringLiteral("    Value: Integer;"),
    QStringLiteral("    Next: PItem;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure Walk(P: PItem);"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure Walk(P: PItem);"),
    QStringLiteral("  procedure Bump(Q: PItem);"),
    QStringLiteral("  begin"),
    QStringLiteral("    Q^.Value := Q^.Value + 1;"),
    QStringLiteral("  end;"),
    QStringLiteral("var"),
    QStringLiteral("  R: ^TItem;"),
    QStringLiteral("begin"),
    QStringLiteral("  R := P;"),
    QStringLiteral("  while P <> nil do"),
    QStringLiteral("  begin"),
    QStringLiteral("    Bump(P);"),
    QStringLiteral("    P := P^.Next;"),
    QStringLiteral("  end;"),
    QStringLiteral("  R^.Value := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// A family of classes: a virtual method overridden twice, a field used by descendants, by
// parameters of the family's types and by a unit routine.
const QStringList FamilyUnit = {
    QStringLiteral("unit fam;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TBase = class"),
    QStringLiteral("  protected"),
    QStringLiteral("    FCount: Integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Run; virtual;"),
    QStringLiteral("    procedure Step(A: TBase);"),
    QStringLiteral("  end;"),
    QStringLiteral("  TChild = class(TBase)"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Run; override;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TGrand = class(TChild)"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Run; override;"),
    QStringLiteral("  end;"),
    QStringLiteral("  TOther = class"),
    QStringLiteral("  public"),
    QStringLiteral("    FCount: Integer;"),
    QStringLiteral("    procedure Run;"),
    QStringLiteral("  end;"),
    QStringLiteral("procedure Use(B: TBase; C: TGrand; O: TOther);"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TBase.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  Inc(FCount);"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TBase.Step(A: TBase);"),
    QStringLiteral("begin"),
    QStringLiteral("  A.Run;"),
    QStringLiteral("  A.FCount := 0;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TChild.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  inherited Run;"),
    QStringLiteral("  FCount := FCount + 1;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TGrand.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  inherited;"),
    QStringLiteral("  Self.FCount := 2;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure TOther.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  FCount := 5;"),
    QStringLiteral("end;"),
    QStringLiteral("procedure Use(B: TBase; C: TGrand; O: TOther);"),
    QStringLiteral("var"),
    QStringLiteral("  FCount: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  FCount := 0;"),
    QStringLiteral("  B.Run;"),
    QStringLiteral("  C.Run;"),
    QStringLiteral("  C.FCount := FCount;"),
    QStringLiteral("  O.Run;"),
    QStringLiteral("  O.FCount := 4;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// How often Word stands in Lines as a whole identifier.
int Occurrences(const QStringList& Lines, const QString& Word) {
  // The word boundaries keep a longer name from counting: FState is not found in FStateKx, so a
  // count of 0 after a rename is meaningful. Word goes into the pattern unescaped and has to be a
  // plain identifier. The match is case sensitive, unlike Pascal, so the units must spell a name
  // the same way throughout.
  const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(Word));
  int count = 0;
  // Counts the matches and not the lines: "FNext.FState := FState;" adds 2.
  for (const QString& line : Lines) count += static_cast<int>(line.count(re));
  return count;
}

}  // namespace

// Checks renames by counting whole words. This works because in these units the field's name
// stands for nothing but the field, so each occurrence has to change; a unit that uses the name
// twice needs the Kept count of the family test instead.
TEST_F(RealCodeCompileTest, ARenamedFieldIsRenamedInItsSelfTypedQualifiedUses) {
  const struct {
    // A null pointer selects a fixture file, which is then linked by the name in File. For the
    // units held in the lists above, File serves as the name to compile under, and it has to agree
    // with the unit's own heading.
    const QStringList* Unit;
    const char* File;
    const char* Class;
    const char* Field;
  } cases[] = {
      {nullptr, "resrec.pas", "TBox", "fValue"},
      {&NodeUnit, "node.pas", "TNode", "FState"},
      {&NodeUnit, "node.pas", "TNode", "FName"},
      {&PointerUnit, "ptr.pas", "TItem", "Value"},
      {&PointerUnit, "ptr.pas", "TItem", "Next"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    if (c.Unit)
      LinkText(*c.Unit);
    else
      LinkRealCode(QString::fromUtf8(c.File));
    const QStringList before = Lines();
    const QString field = QString::fromUtf8(c.Field);
    // Counted before the rename, as the number the new name has to reach. In the pointer unit
    // Value occurs 4 times: in its declaration, twice in Bump and once after the loop, where it is
    // reached through R.
    const int uses = Occurrences(before, field);
    TCodeItem* item = Member(QString::fromUtf8(c.Class), field);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, field, field + QStringLiteral("Kx")); }), QString());
    const QStringList lines = Lines();
    EXPECT_EQ(Occurrences(lines, field), 0) << lines.join(u'\n').toStdString();
    // Together with the count of 0 above, this shows that no use was dropped or added. With Value,
    // the 4 old occurrences must come back as 4 times ValueKx.
    EXPECT_EQ(Occurrences(lines, field + QStringLiteral("Kx")), uses);
    EXPECT_TRUE(Compiles(QString::fromUtf8(c.File)));
  }
}

// Starts the rename of Run from the base method, from the middle override and from the last one,
// and expects the same text each time. A rename that reached just the descendants would break the
// unit when it starts from TChild, as its override would have no ancestor method of the new name.
TEST_F(RealCodeCompileTest, ARenameReachesTheWholeFamilyOfTheMember) {
  const struct {
    const char* Name;
    const char* Class;
    const char* Member;
    const char* NewName;
    // For Run the 3 are the declaration, the implementation and the call O.Run of TOther. For
    // FCount the 6 are two uses in TOther, O.FCount, and the local of Use with its assignment and
    // its read in "C.FCount := FCount".
    int Kept;  // occurrences of the old name that are TOther's or the routine's local
  } cases[] = {
      {"the virtual method", "TBase", "Run", "Go", 3},
      {"an override in the middle", "TChild", "Run", "Go", 3},
      {"the last override", "TGrand", "Run", "Go", 3},
      {"a field used by descendants and routines", "TBase", "FCount", "FTally", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(FamilyUnit);
    const QString oldName = QString::fromUtf8(c.Member);
    const QString newName = QString::fromUtf8(c.NewName);
    // Both names occur 13 times in the unit. Renaming Run must therefore give 10 times Go and
    // leave 3, and renaming FCount must give 7 times FTally and leave 6.
    const int uses = Occurrences(FamilyUnit, oldName);
    TCodeItem* item = Member(QString::fromUtf8(c.Class), oldName);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, oldName, newName); }), QString());
    const QStringList lines = Lines();
    // An exact count catches errors in both directions: a higher one means that a use in the
    // family was passed over, a lower one that TOther or the local variable was renamed along with
    // it.
    EXPECT_EQ(Occurrences(lines, oldName), c.Kept) << lines.join(u'\n').toStdString();
    EXPECT_EQ(Occurrences(lines, newName), uses - c.Kept);
    EXPECT_TRUE(Compiles(QStringLiteral("fam.pas")));
  }
}

// TMyList overrides a method of the Classes unit, which the editor cannot rename. A new name in
// this unit alone would leave an override with nothing to override, so the command has to decline
// before it writes.
TEST_F(RealCodeCompileTest, ARenameRefusesWhenTheOverriddenMethodIsDeclaredInAnotherUnit) {
  const QStringList unit = {
      QStringLiteral("unit ovr;"),
      QStringLiteral("interface"),
      QStringLiteral("uses"),
      QStringLiteral("  Classes;"),
      QStringLiteral("type"),
      QStringLiteral("  TMyList = class(TList)"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Clear; override;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TMyList.Clear;"),
      QStringLiteral("begin"),
      QStringLiteral("  inherited Clear;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit);
  TCodeItem* clear = Member(QStringLiteral("TMyList"), QStringLiteral("Clear"));
  ASSERT_NE(clear, nullptr);
  // The full text is compared, so the message has to name the ancestor that holds the method as
  // well as the method itself.
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(clear, QStringLiteral("Clear"), QStringLiteral("Wipe")); }),
            QStringLiteral("Cannot rename Clear: it overrides a method of TList, which is not declared in this unit"));
  EXPECT_TRUE(SameLines(unit, Lines()));
}

// The include file belongs to the unit when it is compiled, but its text is not among the lines
// the editor rewrites. Renaming One would leave the call B.One there under the old name, while Two
// can be renamed because the file does not mention it.
TEST_F(RealCodeCompileTest, ARenameRefusesWhenTheIncludeFileUsesTheName) {
  // The include file calls One.
  TempDir dir;
  // The file is written before the unit is linked, since the editor has to read it from the disk
  // to find the names it uses.
  dir.Write(QStringLiteral("use.inc"), "procedure Helper2(B: TBaz);\nbegin\n  B.One;\nend;\n");
  const QStringList unit = {
      QStringLiteral("unit useinc;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TBaz = class"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure One;"),
      QStringLiteral("    procedure Two;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("{$I use.inc}"),
      QStringLiteral("procedure TBaz.One;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("procedure TBaz.Two;"),
      QStringLiteral("begin"),
      QStringLiteral("  One;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  // The unit is linked under a path in the temporary directory, so that its include directive
  // resolves to the use.inc beside it.
  LinkText(unit, dir.File(QStringLiteral("useinc.pas")));
  TCodeItem* one = Member(QStringLiteral("TBaz"), QStringLiteral("One"));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(one, QStringLiteral("One"), QStringLiteral("First")); }),
            QStringLiteral("Cannot rename One: the include file use.inc uses the name"));
  EXPECT_TRUE(SameLines(unit, Lines()));
  // Two is not used there.
  TCodeItem* two = Member(QStringLiteral("TBaz"), QStringLiteral("Two"));
  ASSERT_NE(two, nullptr);
  // This rename runs on the same linked unit, right after the refused one. It therefore also shows
  // that a refusal leaves the editor ready for the next command.
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(two, QStringLiteral("Two"), QStringLiteral("Second")); }), QString());
  // The include file is read back from the directory and not repeated as a literal, so the unit is
  // compiled against what is on the disk after the rename.
  EXPECT_TRUE(Compiles(QStringLiteral("useinc.pas"), {{QStringLiteral("use.inc"), QString::fromUtf8(dir.Read(QStringLiteral("use.inc")))}}));
}

// The class is reached here through the result of Chain, through the cast TList2(O) and through
// TList2.Create, not through a declared variable of its own type. The rename has to work out the
// type of each such expression, and must leave the name behind inherited to the ancestor.
TEST_F(RealCodeCompileTest, ARenameFollowsCallResultsAndCastsButNotTheAncestorsInheritedMember) {
  const QStringList unit = {
      QStringLiteral("unit calls;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TList2 = class"),
      QStringLiteral("  public"),
      QStringLiteral("    constructor Create;"),
      QStringLiteral("    function Chain(I: Integer): TList2;"),
      QStringLiteral("    procedure Clear;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("constructor TList2.Create;"),
      QStringLiteral("begin"),
      QStringLiteral("  inherited Create;"),
      QStringLiteral("end;"),
      QStringLiteral("function TList2.Chain(I: Integer): TList2;"),
      QStringLiteral("begin"),
      QStringLiteral("  Result := Self;"),
      QStringLiteral("end;"),
      QStringLiteral("procedure TList2.Clear;"),
      QStringLiteral("var"),
      QStringLiteral("  O: TObject;"),
      QStringLiteral("begin"),
      QStringLiteral("  O := Self;"),
      QStringLiteral("  if Chain(0) <> Self then"),
      QStringLiteral("    Chain(0).Clear;"),
      QStringLiteral("  TList2(O).Clear;"),
      QStringLiteral("  O := TList2.Create;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  const struct {
    const char* Member;
    int Kept;  // the ancestor's Create after "inherited"
  } cases[] = {{"Clear", 0}, {"Create", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Member);
    LinkText(unit);
    const QString oldName = QString::fromUtf8(c.Member);
    TCodeItem* item = Member(QStringLiteral("TList2"), oldName);
    ASSERT_NE(item, nullptr);
    // Each name occurs 4 times. All 4 of Clear change. Of Create 3 change, and the one behind
    // inherited stays, because it calls the constructor of TObject; as CreateKx it would name a
    // constructor that TObject does not have.
    const int uses = Occurrences(unit, oldName);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, oldName, oldName + QStringLiteral("Kx")); }), QString());
    const QStringList lines = Lines();
    EXPECT_EQ(Occurrences(lines, oldName), c.Kept) << lines.join(u'\n').toStdString();
    EXPECT_EQ(Occurrences(lines, oldName + QStringLiteral("Kx")), uses - c.Kept);
    EXPECT_TRUE(Compiles(QStringLiteral("calls.pas")));
  }
}

// Two cases in which the editor declines because a rename would break code that depends on the
// name. IRun.Run is matched by name with the method in TRunner, and Speed stands unqualified in a
// with statement over a cast, where the text does not show whose member it is.
TEST_F(RealCodeCompileTest, ARenameRefusesUsesItCannotFollow) {
  const QStringList unit = {
      QStringLiteral("unit nofollow;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  IRun = interface"),
      QStringLiteral("    procedure Run;"),
      QStringLiteral("  end;"),
      QStringLiteral("  TRunner = class(TInterfacedObject, IRun)"),
      QStringLiteral("  public"),
      QStringLiteral("    Speed: Integer;"),
      QStringLiteral("    procedure Run;"),
      QStringLiteral("  end;"),
      QStringLiteral("procedure Tune(R: TRunner);"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TRunner.Run;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("procedure Tune(R: TRunner);"),
      QStringLiteral("begin"),
      QStringLiteral("  with (R as TRunner) do"),
      QStringLiteral("    Speed := 2;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  const struct {
    const char* Class;
    const char* Member;
    const char* Message;
  } cases[] = {
      {"IRun", "Run", "Cannot rename Run: TRunner implements IRun"},
      {"TRunner", "Speed", "Cannot rename Speed: Tune uses the name inside a with statement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Member);
    LinkText(unit);
    TCodeItem* item = Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.Member));
    ASSERT_NE(item, nullptr);
    // The new name is built from the item's own name, which serves as the old name as well, so
    // each case needs no more than the class, the member and the expected message.
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, item->Name(), item->Name() + QStringLiteral("Kx")); }),
              QString::fromUtf8(c.Message));
    // A refusal has to come before the first write: the unit must not keep a renamed declaration
    // whose uses still have the old name.
    EXPECT_TRUE(SameLines(unit, Lines()));
  }
}

// --- Edit Entity ---------------------------------------------------------------------------------------------

TEST_F(RealCodeCompileTest, EditingAMemberOfAnObjectTypeWithoutChangesWritesNothing) {
  // X and Y share one line above the public section, and the two methods stand below it. The
  // members thus have different written visibilities, although an object type treats both places
  // alike.
  const QStringList plain = {
      QStringLiteral("unit obj;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TPt = object"),
      QStringLiteral("    X, Y: Integer;"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Move(DX: Integer);"),
      QStringLiteral("    function Sum: Integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TPt.Move(DX: Integer);"),
      QStringLiteral("begin"),
      QStringLiteral("  X := X + DX;"),
      QStringLiteral("end;"),
      QStringLiteral("function TPt.Sum: Integer;"),
      QStringLiteral("begin"),
      QStringLiteral("  Result := X + Y;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  // The record of one branch and the object of the other: the parse reads the object.
  QStringList branches = plain;
  // Chooses the type's kind within a single line, so the heading and its condition cannot be
  // parted. The lines below stay as they are, and one "end;" closes either kind.
  branches[3] = QStringLiteral("  TPt = {$ifdef USE_RECORD}record{$else}object{$endif}");
  QStringList lines3 = plain;
  lines3.removeAt(3);
  lines3.insert(3, QStringLiteral("{$ifdef USE_RECORD}"));
  lines3.insert(4, QStringLiteral("  TPt = record"));
  lines3.insert(5, QStringLiteral("{$else}"));
  lines3.insert(6, QStringLiteral("  TPt = object"));
  lines3.insert(7, QStringLiteral("{$endif}"));
  for (const QStringList& unit : {plain, branches, lines3}) {
    for (const char* member : {"Move", "Sum", "X"}) {
      SCOPED_TRACE(member);
      LinkText(unit);
      TCodeItem* item = Member(QStringLiteral("TPt"), QString::fromUtf8(member));
      // Fields declared in one list may form a single item named "X, Y". When X alone is not
      // found, the lookup is repeated with that name before the assertion.
      if (!item) item = Member(QStringLiteral("TPt"), QStringLiteral("X, Y"));
      ASSERT_NE(item, nullptr) << unit.join(u'\n').toStdString();
      // The dialog offers the object's visibilities: a member under "public" comes back with
      // the default one, which an object reads as the same.
      TEditorScripts::Add(item->Kind() == ckField ? etFieldItem : etMethodItem, [](TEditable& Part) {
        dynamic_cast<TCodeItem&>(Part).SetVisibility(scDefault);
        return true;
      });
      EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->EditItem(item); }), QString());
      // The script accepts the dialog, so the command runs to its end. An unchanged unit then
      // means that the editor saw the default visibility as equal to public and did not move the
      // member to another section.
      EXPECT_TRUE(SameLines(unit, Lines()));
      EXPECT_TRUE(Compiles(QStringLiteral("obj.pas")));
    }
  }
  // A new member of the object goes below the block that chooses the heading.
  for (TCodeItemKind kind : {ckMethod, ckField}) {
    // The unit is linked anew for each kind, so the second addition does not start from the text
    // that the first one left.
    LinkText(lines3);
    EXPECT_EQ(Refusal([this, kind] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TPt")), kind, QString()); }),
              QString());
    const QStringList lines = Lines();
    const int added = LineOf(lines, kind == ckMethod ? QStringLiteral("procedure NewMethod;") : QStringLiteral("FField: Integer;"));
    // Behind {$endif} the member belongs to both branches; between the directives it would stand
    // in one of them, in front of or behind a heading that the other branch skips. The check fails
    // as well when nothing was added, because LineOf then gives -1.
    EXPECT_GT(added, LineOf(lines, QStringLiteral("{$endif}"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Compiles(QStringLiteral("obj.pas")));
    // The editor worked on the object branch, so the record branch is compiled too, to show that
    // the new member suits the heading which the editor did not read.
    EXPECT_TRUE(Compiles(QStringLiteral("obj.pas"), {}, {QStringLiteral("-dUSE_RECORD")}));
  }
  // Also into a type without members yet.
  const QStringList empty = {
      QStringLiteral("unit obj;"),      QStringLiteral("interface"),     QStringLiteral("type"),
      QStringLiteral("{$ifdef USE_RECORD}"), QStringLiteral("  TPt = record"), QStringLiteral("{$else}"),
      QStringLiteral("  TPt = object"), QStringLiteral("{$endif}"),      QStringLiteral("  end;"),
      QStringLiteral("implementation"), QStringLiteral("end."),
  };
  for (TCodeItemKind kind : {ckMethod, ckField}) {
    LinkText(empty);
    EXPECT_EQ(Refusal([this, kind] { CurrentLink()->Editor()->AddMember(ClassNamed(QStringLiteral("TPt")), kind, QString()); }),
              QString());
    const QStringList lines = Lines();
    const int added = LineOf(lines, kind == ckMethod ? QStringLiteral("procedure NewMethod;") : QStringLiteral("FField: Integer;"));
    EXPECT_GT(added, LineOf(lines, QStringLiteral("{$endif}"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(Compiles(QStringLiteral("obj.pas")));
    EXPECT_TRUE(Compiles(QStringLiteral("obj.pas"), {}, {QStringLiteral("-dUSE_RECORD")}));
  }
}

}  // namespace real_code_compile
}  // namespace kyx::test
