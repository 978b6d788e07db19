// Extract Method writes a heading into the class and a body into the implementation: what they
// name must be visible there, and its parameters must be ones the compiler takes. A local constant of the old routine is copied into the new one
// (with the constants its value names), a typed one is passed by value; a type declared only
// in the implementation or later in the unit, a nested type below the new declaration, a local
// type or a nested routine is refused by name, and the unit is left as it was. Results are
// judged by Free Pascal.
#include "support/FpcCompile.h"
#include "Editing/RealCodeFixture.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace extract_visibility {

// Adds two views of the edited unit to the real-code fixture. The usual path of a test is to link
// a unit, compile it to prove the input valid, extract the lines between two given statements, and
// read the refusal text. An empty refusal means the code was extracted, and the new heading, body
// and call are then looked up and the unit compiled again. Otherwise the message must match and
// the lines must equal those linked.
class ExtractVisibilityTest : public RealCodeFixture {
protected:
  // One string for counting how often a declaration occurs, and for showing the whole unit when a
  // check fails.
  QString Text() const { return Lines().join(u'\n'); }
  // The lines of the routine whose heading is Heading, through its "end;".
  QStringList RoutineLines(const QString& Heading) const {
    const QStringList lines = Lines();
    const int first = LineOf(lines, Heading);
    QStringList result;
    // A negative index means the heading was not found. The empty list then fails the caller's
    // comparison, where reading on would index before the first line.
    if (first < 0) return result;
    for (int i = first; i < lines.size(); ++i) {
      result << lines[i].trimmed();
      // Compares the line as it stands, not trimmed: only an "end;" in the first column closes the
      // routine, while the indented one of an inner block or record is collected like any other
      // line.
      if (lines[i] == QStringLiteral("end;")) break;
    }
    return result;
  }
};

// --- the case of extlater.pas ------------------------------------------------------------------------

TEST_F(ExtractVisibilityTest, AHeadingThatWouldNameATypeOfTheImplementationIsRefusedByName) {
  // The first two statements of TCalc.Scaled: f (a TFactor) is used after them, so it would be
  // a var parameter of the new method, declared in the class, above TFactor.
  LinkRealCode(QStringLiteral("extlater.pas"));
  // Taken before the attempt, as the refusal must leave every line as it was and there is nothing
  // else to compare with.
  const QStringList before = Lines();
  const QString refusal =
      Refusal([this] { ExtractLines(QStringLiteral("f.Value := LN2;"), QStringLiteral("f.Value := f.Value * 2;")); });
  EXPECT_EQ(refusal, QStringLiteral("Cannot extract the code: the new method's heading uses TFactor, which is declared "
                                    "below the place where the new routine is written"));
  EXPECT_TRUE(SameLines(before, Lines()));
  EXPECT_TRUE(Compiles(QStringLiteral("extlater.pas")));
}

TEST_F(ExtractVisibilityTest, TheLocalConstantOfTheOldRoutineIsCopiedIntoTheNewOne) {
  // extlater.pas with the record declared in the interface: the heading can name it, and the
  // body's LN2 comes with it.
  QStringList unit = RealCodeLines(QStringLiteral("extlater.pas"));
  const int record = LineOf(unit, QStringLiteral("TFactor = record"));
  // The removal below starts two lines above the record, so its line must have been found.
  ASSERT_GT(record, 0);
  // The record takes three lines. They are copied first because the next statement deletes them.
  const QStringList declaration = unit.mid(record, 3);
  // Two lines before the record plus its three make five, starting at record - 2.
  unit.remove(record - 2, 5);  // "type", blank line and the record
  const int at = LineOf(unit, QStringLiteral("TCalc = class"));
  // Inserts the last line first, always at the same index, so each insertion pushes the earlier
  // ones down and the order is kept: for three lines i runs 2, 1, 0. The condition tests before it
  // decrements, so index 0 is still reached and an empty list is skipped.
  for (qsizetype i = declaration.size(); i-- > 0;) unit.insert(at, declaration[i]);
  LinkText(unit, TestDataDir() + QStringLiteral("/editing-real-code/extlater.pas"));
  // The unit was rearranged by hand above. Compiling it first makes sure that a failure at the end
  // comes from the extraction.
  ASSERT_TRUE(Compiles(QStringLiteral("extlater.pas")));
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("f.Value := LN2;"), QStringLiteral("f.Value := f.Value * 2;")); }),
            QString());
  EXPECT_GE(LineOf(Lines(), QStringLiteral("procedure NewMethod(var f: TFactor);")), 0) << Text().toStdString();
  // Compares the whole routine in order, without indentation: the copied constant must stand
  // between the heading and "begin", where the body can see it.
  EXPECT_EQ(RoutineLines(QStringLiteral("procedure TCalc.NewMethod(var f: TFactor);")),
            (QStringList{QStringLiteral("procedure TCalc.NewMethod(var f: TFactor);"), QStringLiteral("const"),
                         QStringLiteral("LN2 = 0.693147180559945;"), QStringLiteral("begin"),
                         QStringLiteral("f.Value := LN2;"), QStringLiteral("f.Value := f.Value * 2;"),
                         QStringLiteral("end;")}))
      << Text().toStdString();
  // The old routine keeps its constant.
  EXPECT_EQ(Text().count(QStringLiteral("LN2 = 0.693147180559945;")), 2);
  EXPECT_TRUE(Compiles(QStringLiteral("extlater.pas")));
}

// --- local declarations --------------------------------------------------------------------------------

namespace {

// A class whose method has local constants (one naming another, one typed), a local type and a
// nested routine.
const QStringList LocalsUnit = {
    QStringLiteral("unit localx;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TCalc = class"),
    QStringLiteral("  public"),
    QStringLiteral("    function Run(x: Double): Double;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("function TCalc.Run(x: Double): Double;"),
    QStringLiteral("const"),
    QStringLiteral("  BASE = 3;"),
    QStringLiteral("  TWICE = BASE * 2;"),
    QStringLiteral("  LIMIT: Integer = 10;"),
    QStringLiteral("type"),
    QStringLiteral("  TPair = record"),
    QStringLiteral("    A, B: Double;"),
    QStringLiteral("  end;"),
    QStringLiteral("var"),
    QStringLiteral("  y: Double;"),
    QStringLiteral("  p: TPair;"),
    QStringLiteral("  function Half(v: Double): Double;"),
    QStringLiteral("  begin"),
    QStringLiteral("    Result := v / 2;"),
    QStringLiteral("  end;"),
    QStringLiteral("begin"),
    QStringLiteral("  y := x * TWICE;"),
    QStringLiteral("  y := y + LIMIT;"),
    QStringLiteral("  p.A := y;"),
    QStringLiteral("  y := Half(y);"),
    QStringLiteral("  Result := y + p.A;"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

}  // namespace

TEST_F(ExtractVisibilityTest, LocalDeclarationsAreCopiedPassedOrRefused) {
  // In the first row y is only written, which makes it an out parameter, and TWICE is BASE * 2, so
  // both constants come along with BASE first. In the second row y is read and written, which
  // makes it var, and the typed LIMIT becomes a const parameter, so no constant section is
  // expected. The last two rows use names that exist only inside Run.
  const struct {
    const char* Name;
    const char* From;
    const char* To;
    const char* Refusal;      // nullptr: extracted
    const char* Heading;      // the new method's declaration in the class
    QStringList Consts;       // the constant section of the new body, in order
  } cases[] = {
      {"a constant and the constant its value names are copied", "y := x * TWICE;", "y := x * TWICE;", nullptr,
       "procedure NewMethod(out y: Double; x: Double);",
       {QStringLiteral("const"), QStringLiteral("BASE = 3;"), QStringLiteral("TWICE = BASE * 2;")}},
      {"a typed constant the code reads is passed by value", "y := y + LIMIT;", "y := y + LIMIT;", nullptr,
       "procedure NewMethod(var y: Double; const LIMIT: Integer);", {}},
      {"a local type is refused", "p.A := y;", "p.A := y;",
       "Cannot extract the code: it uses TPair, a type declared in TCalc.Run, which the new routine cannot see",
       nullptr, {}},
      {"a nested routine is refused", "y := Half(y);", "y := Half(y);",
       "Cannot extract the code: it uses Half, a routine declared in TCalc.Run, which the new routine cannot see",
       nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Linked afresh for each row, because an extraction in an earlier row has changed the text.
    LinkText(LocalsUnit);
    ASSERT_TRUE(Compiles(QStringLiteral("localx.pas")));
    const QString refusal = Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); });
    if (c.Refusal) {
      EXPECT_EQ(refusal, QString::fromUtf8(c.Refusal));
      // A refused row ends here: its Heading is null and its Consts are empty, so the checks below
      // do not apply.
      EXPECT_TRUE(SameLines(LocalsUnit, Lines()));
      continue;
    }
    EXPECT_EQ(refusal, QString());
    const QString heading = QString::fromUtf8(c.Heading);
    EXPECT_GE(LineOf(Lines(), heading), 0) << Text().toStdString();
    // The implementation heading is the class's declaration with the class name put in front:
    // "procedure NewMethod(" becomes "procedure TCalc.NewMethod(". The replacement works on a copy
    // because replace changes the string in place and heading has to stay as declared.
    QStringList body = RoutineLines(QString(heading).replace(QStringLiteral("NewMethod"), QStringLiteral("TCalc.NewMethod")));
    // A missing routine gives an empty list, on which removeFirst must not be called.
    ASSERT_GE(body.size(), 2) << Text().toStdString();
    body.removeFirst();
    const qsizetype begin = body.indexOf(QStringLiteral("begin"));
    // What stands before "begin" is the constant section. In the first row "begin" is at index 3,
    // after "const", BASE and TWICE; in the second it is at 0 and the part is empty. Without any
    // "begin" the index is -1 and mid returns all lines, which fails the comparison.
    EXPECT_EQ(body.mid(0, begin), c.Consts) << Text().toStdString();
    EXPECT_TRUE(Compiles(QStringLiteral("localx.pas")));
  }
}

TEST_F(ExtractVisibilityTest, AnExtractedPropertysGetterTakesTheLocalConstantsOfItsExpression) {
  const QStringList unit = {
      QStringLiteral("unit propx;"), QStringLiteral("interface"), QStringLiteral("type"),
      QStringLiteral("  TCircle = class"), QStringLiteral("  public"), QStringLiteral("    R: Double;"),
      QStringLiteral("    function Area: Double;"), QStringLiteral("  end;"), QStringLiteral("implementation"),
      QStringLiteral("function TCircle.Area: Double;"), QStringLiteral("const"), QStringLiteral("  HALF = 3.14159;"),
      QStringLiteral("  FULL = HALF * 2;"), QStringLiteral("  SCALE: Double = 1.0;"), QStringLiteral("begin"),
      QStringLiteral("  Result := R * R * FULL * SCALE / 2;"), QStringLiteral("end;"), QStringLiteral("end.")};
  LinkText(unit);
  ASSERT_TRUE(Compiles(QStringLiteral("propx.pas")));
  // Answers for the property editor by giving the new property the type Double. It has to be
  // registered before ExtractProperty runs.
  TEditorScripts::Add(etPropertyItem, [](TEditable& Part) {
    // Casting to a reference throws std::bad_cast if the edited part is not a property, so a wrong
    // item cannot pass unnoticed.
    dynamic_cast<TPropertyItem&>(Part).SetDataName(QStringLiteral("Double"));
    return true;
  });
  CurrentLink()->Editor()->Options()->SetExtractMethodMode(exmRemove);
  const int line = LineOf(unit, QStringLiteral("Result := R * R * FULL * SCALE / 2;"));
  const QString expression = QStringLiteral("R * R * FULL * SCALE");
  TRect r;
  // The selection is part of a single line, so top and bottom are the same. ExtractLines takes
  // whole statements and would not do here.
  r.Top = r.Bottom = line;
  // Searched in the line with its indentation, since the selection counts from the real start of
  // the line: two spaces and "Result := " put the expression at 12.
  r.Left = static_cast<int>(unit[line].indexOf(expression));
  // One past the last selected character: the expression has 20 characters, so 12 + 20 gives 32.
  // The "/ 2" behind it stays outside and must still follow the property in the rewritten line.
  r.Right = r.Left + static_cast<int>(expression.size());
  CurrentLink()->EditorInterface()->SetSelRect(r);
  EXPECT_EQ(Refusal([this] { RefactoringModuleEditor(CurrentLink()->Editor())->ExtractProperty(); }), QString());
  // The typed constant is passed as an index, the untyped ones are declared in the getter.
  EXPECT_TRUE(Text().contains(QStringLiteral("NewProperty[const SCALE: Double]: Double"))) << Text().toStdString();
  EXPECT_GE(LineOf(Lines(), QStringLiteral("Result := NewProperty[SCALE] / 2;")), 0) << Text().toStdString();
  EXPECT_GE(LineOf(Lines(), QStringLiteral("HALF = 3.14159;")), 0);
  // One in Area and one in the getter. Its value names HALF, so the compilation below succeeds
  // only if HALF was brought along too.
  EXPECT_EQ(Text().count(QStringLiteral("FULL = HALF * 2;")), 2) << Text().toStdString();
  EXPECT_TRUE(Compiles(QStringLiteral("propx.pas")));
  // The script is registered through the class and not through the fixture, so it is removed here
  // lest it answer for a property editor in a later test.
  TEditorScripts::Clear();
}

// With LIMIT starting at 10, a first call leaves 11 and the next one 12. A constant copied into a
// new routine would start at 10 on its own, and one passed by value would never write the sum
// back, so refusing is the only outcome that keeps the behaviour.
TEST_F(ExtractVisibilityTest, AnAssignedTypedConstantIsRefused) {
  // A writable typed constant keeps its value between calls: a copy or a value would lose it.
  QStringList unit = LocalsUnit;
  // Works on a copy of the shared unit, so the other tests still see the line as it was. The
  // replacement turns the only use of LIMIT from a read into an assignment.
  unit[LineOf(unit, QStringLiteral("y := y + LIMIT;"))] = QStringLiteral("  LIMIT := LIMIT + 1;");
  LinkText(unit);
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("LIMIT := LIMIT + 1;"), QStringLiteral("LIMIT := LIMIT + 1;")); }),
            QStringLiteral("Cannot extract the code: it uses LIMIT, a typed constant that the code assigns, declared in "
                           "TCalc.Run, which the new routine cannot see"));
  // Compared with the changed copy, which is what was linked, and not with LocalsUnit.
  EXPECT_TRUE(SameLines(unit, Lines()));
}

// --- types declared later in the unit or the class ------------------------------------------------------

TEST_F(ExtractVisibilityTest, TypesDeclaredBelowTheNewDeclarationAreRefusedByName) {
  // In both units the record variable l is used again after the selected lines, so it would have
  // to be a parameter and the heading in the class would have to name its type. TLater follows the
  // class; TInner is inside it, but below the private section.
  const struct {
    const char* Name;
    QStringList Unit;
    const char* Type;
  } cases[] = {
      {"a type declared later in the interface",
       {QStringLiteral("unit laterx;"), QStringLiteral("interface"), QStringLiteral("type"),
        QStringLiteral("  TCalc = class"), QStringLiteral("  public"), QStringLiteral("    procedure Run;"),
        QStringLiteral("  end;"), QStringLiteral("  TLater = record"), QStringLiteral("    V: Integer;"),
        QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("procedure TCalc.Run;"),
        QStringLiteral("var"), QStringLiteral("  l: TLater;"), QStringLiteral("begin"), QStringLiteral("  l.V := 1;"),
        QStringLiteral("  l.V := l.V + 1;"), QStringLiteral("  WriteLn(l.V);"), QStringLiteral("end;"),
        QStringLiteral("end.")},
       "TLater"},
      {"a nested type below the private section",
       {QStringLiteral("unit nestx;"), QStringLiteral("interface"), QStringLiteral("type"),
        QStringLiteral("  TCalc = class"), QStringLiteral("  private"), QStringLiteral("    FN: Integer;"),
        QStringLiteral("  public"), QStringLiteral("    type"), QStringLiteral("      TInner = record"),
        QStringLiteral("        V: Integer;"), QStringLiteral("      end;"), QStringLiteral("  public"),
        QStringLiteral("    procedure Run;"), QStringLiteral("  end;"), QStringLiteral("implementation"),
        QStringLiteral("procedure TCalc.Run;"), QStringLiteral("var"), QStringLiteral("  l: TInner;"),
        QStringLiteral("begin"), QStringLiteral("  l.V := FN;"), QStringLiteral("  l.V := l.V + 1;"),
        QStringLiteral("  FN := l.V;"), QStringLiteral("end;"), QStringLiteral("end.")},
       "TInner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(c.Unit);
    // Takes the file name from the first line: "unit laterx;" loses its first five characters and
    // the semicolon, and "laterx" becomes "laterx.pas".
    const QString file = c.Unit[0].mid(5).chopped(1) + QStringLiteral(".pas");
    ASSERT_TRUE(Compiles(file));
    const QString refusal = Refusal([&] {
      // The selection starts one line above the increment, which is "l.V := 1;" in the first unit
      // and "l.V := FN;" in the second, so both rows can share this call. The line is trimmed
      // because ExtractLines is given statements without indentation.
      ExtractLines(c.Unit[LineOf(c.Unit, QStringLiteral("l.V := l.V + 1;")) - 1].trimmed(), QStringLiteral("l.V := l.V + 1;"));
    });
    // The wording is the same for both rows and only the type differs, so the message has to name
    // the type that stands in the way.
    EXPECT_EQ(refusal, QStringLiteral("Cannot extract the code: the new method's heading uses ") + QString::fromUtf8(c.Type) +
                           QStringLiteral(", which is declared below the place where the new routine is written"));
    EXPECT_TRUE(SameLines(c.Unit, Lines()));
  }
}

TEST_F(ExtractVisibilityTest, ATypeDeclaredAboveTheClassIsNamedFreely) {
  // The same statements with the type above the class: nothing to refuse.
  const QStringList unit = {
      QStringLiteral("unit abovex;"), QStringLiteral("interface"), QStringLiteral("type"),
      QStringLiteral("  TEarly = record"), QStringLiteral("    V: Integer;"), QStringLiteral("  end;"),
      QStringLiteral("  TCalc = class"), QStringLiteral("  public"), QStringLiteral("    procedure Run;"),
      QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("procedure TCalc.Run;"),
      QStringLiteral("var"), QStringLiteral("  l: TEarly;"), QStringLiteral("begin"), QStringLiteral("  l.V := 1;"),
      QStringLiteral("  l.V := l.V + 1;"), QStringLiteral("  WriteLn(l.V);"), QStringLiteral("end;"),
      QStringLiteral("end.")};
  LinkText(unit);
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("l.V := 1;"), QStringLiteral("l.V := l.V + 1;")); }), QString());
  // Still a var parameter, because WriteLn reads l.V after the selected lines. Only the place of
  // the record differs from the refused case: the heading in the class now comes after it.
  EXPECT_GE(LineOf(Lines(), QStringLiteral("procedure NewMethod(var l: TEarly);")), 0) << Text().toStdString();
  EXPECT_TRUE(Compiles(QStringLiteral("abovex.pas")));
}

// --- parameters the compiler takes --------------------------------------------------------------------

TEST_F(ExtractVisibilityTest, TheNewParametersAreOnesTheCompilerTakes) {
  // The first row extracts from Run and gives its own statements and expected texts. The second
  // leaves them null, which sends it to the branch that extracts from Find.
  const struct {
    const char* Name;
    QStringList Body;  // the statements of TCalc.Run, with its var section
    const char* Heading;
    const char* From;
    const char* To;
    const char* Call;
  } cases[] = {
      {"a loop counter read inside its loop is passed by value",
       {QStringLiteral("procedure TCalc.Run(N: Integer; Step: Integer = 1);"), QStringLiteral("var"),
        QStringLiteral("  i: Integer;"), QStringLiteral("begin"), QStringLiteral("  for i := 0 to N do"),
        QStringLiteral("  begin"), QStringLiteral("    FSum := FSum + i;"), QStringLiteral("    FSum := FSum * 2;"),
        QStringLiteral("  end;"), QStringLiteral("end;")},
       "procedure NewMethod(const i: Integer);", "FSum := FSum + i;", "FSum := FSum * 2;", "NewMethod(i);"},
      {"the caller's result goes before the parameters with default values",
       {QStringLiteral("procedure TCalc.Run(N: Integer; Step: Integer = 1);"), QStringLiteral("begin"),
        QStringLiteral("  FSum := Step;"), QStringLiteral("  FSum := FSum + N;"), QStringLiteral("end;")},
       nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The class declares Run and Find, so every Body has to implement Run with exactly this
    // heading or the unit will not compile.
    QStringList unit = {QStringLiteral("unit paramx;"), QStringLiteral("interface"), QStringLiteral("type"),
                        QStringLiteral("  TCalc = class"), QStringLiteral("  private"),
                        QStringLiteral("    FSum: Integer;"), QStringLiteral("  public"),
                        QStringLiteral("    procedure Run(N: Integer; Step: Integer = 1);"),
                        QStringLiteral("    function Find(N: Integer; Step: Integer = 1): Integer;"),
                        QStringLiteral("  end;"), QStringLiteral("implementation")};
    unit << c.Body;
    // Find is added to every unit, even where the row does not extract from it, because the class
    // declares it and a method without a body is an error.
    unit << QStringLiteral("function TCalc.Find(N: Integer; Step: Integer = 1): Integer;") << QStringLiteral("begin")
         << QStringLiteral("  Result := Step;") << QStringLiteral("  Result := Result + N;") << QStringLiteral("end;")
         << QStringLiteral("end.");
    LinkText(unit);
    ASSERT_TRUE(Compiles(QStringLiteral("paramx.pas")));
    if (c.Heading) {
      EXPECT_EQ(Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); }), QString());
      // The counter is only read, and Free Pascal does not let a running for loop's counter be
      // passed as var, so const is needed. FSum does not appear in the heading: it is a field,
      // which a method of the same class reaches by itself.
      EXPECT_GE(LineOf(Lines(), QString::fromUtf8(c.Heading)), 0) << Text().toStdString();
      EXPECT_GE(LineOf(Lines(), QString::fromUtf8(c.Call)), 0) << Text().toStdString();
    } else {
      // In Find, whose Result the statements set.
      EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("Result := Step;"), QStringLiteral("Result := Result + N;")); }),
                QString());
      // Pascal wants the parameters with default values last. N therefore stays first, Result goes
      // before Step, and Step keeps its "= 1" at the end. Result is var because the caller needs
      // the sum back.
      EXPECT_GE(LineOf(Lines(), QStringLiteral("procedure NewMethod(N: Integer; var Result: Integer; Step: Integer = 1);")), 0)
          << Text().toStdString();
      // The arguments must follow the new order of the heading. N, Step and Result are all
      // integers, so a swapped pair would compile and still compute something else.
      EXPECT_GE(LineOf(Lines(), QStringLiteral("NewMethod(N, Result, Step);")), 0) << Text().toStdString();
    }
    EXPECT_TRUE(Compiles(QStringLiteral("paramx.pas")));
  }
}

// --- code that needs the statements around it -----------------------------------------------------------

TEST_F(ExtractVisibilityTest, CodeThatNeedsTheStatementsAroundItIsRefusedUntouched) {
  const QStringList unit = {
      QStringLiteral("unit ctxx;"), QStringLiteral("interface"), QStringLiteral("type"),
      QStringLiteral("  TItem = class"), QStringLiteral("  public"), QStringLiteral("    Count: Integer;"),
      QStringLiteral("    procedure Bump(N: Integer);"), QStringLiteral("  end;"), QStringLiteral("  TCalc = class"),
      QStringLiteral("  private"), QStringLiteral("    FSum: Integer;"), QStringLiteral("  public"),
      QStringLiteral("    procedure Run(Item: TItem; K: Integer);"), QStringLiteral("  end;"),
      QStringLiteral("implementation"), QStringLiteral("procedure TItem.Bump(N: Integer);"), QStringLiteral("begin"),
      QStringLiteral("  Count := Count + N;"), QStringLiteral("end;"),
      QStringLiteral("procedure TCalc.Run(Item: TItem; K: Integer);"), QStringLiteral("var"),
      QStringLiteral("  i: Integer;"), QStringLiteral("begin"), QStringLiteral("  with Item do"),
      QStringLiteral("  begin"), QStringLiteral("    Bump(1);"), QStringLiteral("    Bump(2);"), QStringLiteral("  end;"),
      QStringLiteral("  with Item do Bump(3);"), QStringLiteral("  FSum := 0;"), QStringLiteral("  case K of"),
      QStringLiteral("    0: FSum := 1;"), QStringLiteral("    1: FSum := 2;"), QStringLiteral("  end;"),
      QStringLiteral("  for i := 0 to K do"), QStringLiteral("  begin"), QStringLiteral("    Item.Bump(i);"),
      QStringLiteral("    FSum := FSum + i;"), QStringLiteral("  end;"), QStringLiteral("end;"), QStringLiteral("end.")};
  // Inside "with Item do" Bump means Item.Bump, which a routine of its own could not tell, and a
  // branch such as "0:" means nothing without its case. The second row follows a one-line "with
  // Item do Bump(3);", so a with must be seen to end at its own statement. In the last row Item is
  // spelled out and can be passed on.
  const struct {
    const char* Name;
    const char* From;
    const char* To;
    const char* Refusal;  // nullptr: extracted, Heading declared
    const char* Heading;
  } cases[] = {
      {"statements of a with block", "Bump(1);", "Bump(2);",
       "Cannot extract code inside a with statement: the names it makes implicit are not seen by a routine of its own",
       nullptr},
      {"a statement after with statements", "FSum := 0;", "FSum := 0;", nullptr, "procedure NewMethod;"},
      {"case branches", "0: FSum := 1;", "1: FSum := 2;",
       "Cannot extract code that holds a case branch or a label of the statements around it", nullptr},
      {"a loop counter passed to a method of another class", "Item.Bump(i);", "FSum := FSum + i;", nullptr,
       "procedure NewMethod(const i: Integer; Item: TItem);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every row starts from the full unit again, as the rows that succeed rewrite it.
    LinkText(unit);
    ASSERT_TRUE(Compiles(QStringLiteral("ctxx.pas")));
    const QString refusal = Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); });
    if (c.Refusal) {
      EXPECT_EQ(refusal, QString::fromUtf8(c.Refusal));
      // The message alone is not enough: a refusal that came after the first edit would leave half
      // a change behind.
      EXPECT_TRUE(SameLines(unit, Lines()));
      continue;
    }
    EXPECT_EQ(refusal, QString());
    // The expected heading shows which names had to be handed over: none for the statement that
    // touches only the field FSum, the counter and Item for the loop body.
    EXPECT_GE(LineOf(Lines(), QString::fromUtf8(c.Heading)), 0) << Text().toStdString();
    EXPECT_TRUE(Compiles(QStringLiteral("ctxx.pas")));
  }
}

// --- conditional compilation -----------------------------------------------------------------------------

TEST_F(ExtractVisibilityTest, CodeUnderConditionsTheNewBodyWouldNotShareIsRefusedUntouched) {
  // Run has one body for UNIX and another for the other systems: a new method written beside
  // the class's other implementations would compile the other systems' code on UNIX.
  const QStringList unit = {
      QStringLiteral("unit condx;"), QStringLiteral("interface"), QStringLiteral("type"),
      QStringLiteral("  TCalc = class"), QStringLiteral("  private"), QStringLiteral("    FSum: Integer;"),
      QStringLiteral("  public"), QStringLiteral("    procedure Run;"), QStringLiteral("    procedure Stop;"),
      QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("{$ifdef UNIX}"),
      QStringLiteral("procedure TCalc.Run;"), QStringLiteral("begin"), QStringLiteral("  FSum := 1;"),
      QStringLiteral("end;"), QStringLiteral("{$else}"), QStringLiteral("procedure TCalc.Run;"), QStringLiteral("begin"),
      QStringLiteral("  FSum := UnknownOnUnix;"), QStringLiteral("  FSum := FSum + 2;"), QStringLiteral("end;"),
      QStringLiteral("{$endif}"), QStringLiteral("procedure TCalc.Stop;"), QStringLiteral("begin"),
      QStringLiteral("  FSum := 3;"), QStringLiteral("  {$ifdef DEBUG}"), QStringLiteral("  FSum := 4;"),
      QStringLiteral("  {$endif}"), QStringLiteral("  FSum := 5;"), QStringLiteral("end;"), QStringLiteral("end.")};
  // The unit holds two kinds of condition. The first row lies wholly in the "{$else}" body of Run.
  // The others are in Stop: from 3 to 4 takes in "{$ifdef DEBUG}" without its "{$endif}", from 3
  // to 5 takes in both, and 5 alone lies after the block.
  const struct {
    const char* Name;
    const char* From;
    const char* To;
    const char* Refusal;  // nullptr: extracted
  } cases[] = {
      {"statements of another system's body", "FSum := UnknownOnUnix;", "FSum := FSum + 2;",
       "Cannot extract code that stands under conditional compilation directives which the new routine's place does "
       "not share"},
      {"a part of a conditional block", "FSum := 3;", "FSum := 4;",
       "Cannot extract code that holds a part of a conditional compilation block"},
      {"a whole conditional block", "FSum := 3;", "FSum := 5;", nullptr},
      {"a statement after a conditional block", "FSum := 5;", "FSum := 5;", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(unit);
    // UnknownOnUnix is declared nowhere, so the unit compiles only where UNIX is defined and the
    // "{$else}" body is skipped. Code moved out of that body would no longer be skipped.
    ASSERT_TRUE(Compiles(QStringLiteral("condx.pas")));
    const QString refusal = Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); });
    if (c.Refusal) {
      EXPECT_EQ(refusal, QString::fromUtf8(c.Refusal));
      // Compares the directives too, as they are lines of the unit like the statements.
      EXPECT_TRUE(SameLines(unit, Lines()));
      continue;
    }
    EXPECT_EQ(refusal, QString());
    // The same heading serves both rows that succeed: their statements only set the field FSum, so
    // there is nothing to pass.
    EXPECT_GE(LineOf(Lines(), QStringLiteral("procedure NewMethod;")), 0) << Text().toStdString();
    // Also shows that the directives are still paired in both routines: an "{$ifdef}" parted from
    // its "{$endif}" would stop the compiler.
    EXPECT_TRUE(Compiles(QStringLiteral("condx.pas")));
  }
}

}  // namespace extract_visibility
}  // namespace kyx::test
