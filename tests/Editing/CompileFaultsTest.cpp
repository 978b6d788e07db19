// Member editor commands on small units in the shapes real code showed, judged by Free Pascal:
// each command leaves a unit that still compiles, or refuses with the unit unchanged.
#include "Editing/EventInfos.h"
#include "Editing/FpcCompiles.h"
#include "Editing/RealCodeFixture.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Editable.h"
#include "Editing/TextHost/Scripting.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace compile_faults {

// Fixture for tests that run an editor command on a linked unit and judge the resulting text. A
// test links its lines with LinkText, runs the command inside Refusal, which gives the message of
// a refused command or an empty string, compares the buffer with what it expects and passes it to
// Compiles.
class CompileFaultsTest : public RealCodeFixture {
protected:
  // The base fixture is set up first. GTEST_SKIP in SetUp then keeps the test body from running
  // where no compiler is found, so the test is reported as skipped and not as failed.
  void SetUp() override {
    RealCodeFixture::SetUp();
    if (TFpcCompilePool::Compiler().isEmpty())
      GTEST_SKIP() << "Free Pascal (fpc) is not installed: the results cannot be compiled";
  }
  // Whether the buffer compiles as the unit File, in Free Pascal's Delphi mode unless Mode
  // names another (Mode may add options after a space: "-Mdelphi -dX").
  ::testing::AssertionResult Compiles(const QString& File, const QString& Mode = QStringLiteral("-Mdelphi"),
                                      const QStringList& IncludeFolders = {}) const {
    // Compiles the text in the editor's buffer, which the job receives as bytes, so nothing has to
    // be saved first. The temporary folder is local to this call and lives until the return, past
    // the end of the compile.
    TempDir dir;
    TFpcJob job;
    job.FileName = File;
    // The line list holds no line ends, so they are put back here, with one after the last line.
    job.Source = (Lines().join(u'\n') + u'\n').toUtf8();
    // Each option becomes an argument of its own: "-Mdelphi -dUSE_INLINE" gives two, and extra
    // spaces give no empty one.
    job.Options = Mode.split(u' ', Qt::SkipEmptyParts);
    job.IncludeFolders = IncludeFolders;
    const TFpcJobResult r = TFpcCompilePool::Compile(job, dir.File(QStringLiteral("c")), TFpcCompilePool::Compiler());
    if (r.Compiled) return ::testing::AssertionSuccess();
    // The message carries the full text because the positions in the compiler's errors refer to
    // the edited buffer and not to the unit written in the test.
    return ::testing::AssertionFailure() << r.Errors.toStdString() << "\n" << r.Output.toStdString()
                                         << "\n--- text ---\n"
                                         << Lines().join(u'\n').toStdString();
  }
};

// --- Extract Method ----------------------------------------------------------------------------

const QStringList ResultUnit = {
    QStringLiteral("unit res;"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TBox = record"),
    QStringLiteral("    fValue: integer;"),
    QStringLiteral("    class operator Implicit(const value: integer): TBox;"),
    QStringLiteral("    function Twice: TBox;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TCounter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCount: integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    function Next(step: integer): integer;"),
    QStringLiteral("    function Name: string;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("function Clamp(value: integer): integer;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("class operator TBox.Implicit(const value: integer): TBox;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result.fValue := value;"),
    QStringLiteral("  Result.fValue := Result.fValue + 1;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("function TBox.Twice: TBox;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result.fValue := fValue * 2;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("function TCounter.Next(step: integer): integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Inc(FCount, step);"),
    QStringLiteral("  Result := FCount;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("function TCounter.Name: string;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := 'counter';"),
    QStringLiteral("  if FCount > 0 then"),
    QStringLiteral("    Result := Result + '!';"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("function Clamp(value: integer): integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  if value < 0 then"),
    QStringLiteral("    Result := 0"),
    QStringLiteral("  else"),
    QStringLiteral("    Result := value;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// The extracted statements keep the word Result. This works because the new routine is a
// procedure, which has no Result of its own, and takes the caller's variable as a var parameter of
// that name. Fields such as FCount need no parameter, since the new routine belongs to the same
// class: the row for Next passes step and Result, the row for Name passes Result alone. Clamp has
// no class, so its part becomes a unit routine.
TEST_F(CompileFaultsTest, ExtractingStatementsThatSetResultPassesTheCallersResult) {
  const struct {
    const char* Name;
    // Text of the first line to extract; To gives the last. They are equal for a selection of one
    // line, as in the row for Twice.
    const char* From;
    const char* To;
    // The new routine's heading and the call that replaces the statements.
    const char* Heading;
    const char* Call;
  } cases[] = {
      {"method, Result assigned", "Inc(FCount, step);", "Result := FCount;",
       "procedure TCounter.NewMethod(step: integer; var Result: integer);", "NewMethod(step, Result);"},
      {"method, Result read and written", "Result := 'counter';", "Result := Result + '!';",
       "procedure TCounter.NewMethod(var Result: string);", "NewMethod(Result);"},
      {"unit routine", "if value < 0 then", "Result := value;", "procedure NewMethod(value: integer; var Result: integer);",
       "NewMethod(value, Result);"},
      {"record method, through a field of Result", "Result.fValue := fValue * 2;", "Result.fValue := fValue * 2;",
       "procedure TBox.NewMethod(var Result: TBox);", "NewMethod(Result);"},
      // A class method of a record must be static; a class operator has no Self.
      {"record class operator", "Result.fValue := value;", "Result.fValue := Result.fValue + 1;",
       "class procedure TBox.NewMethod(const value: integer; var Result: TBox);", "NewMethod(value, Result);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Linked anew for each row, as an extraction rewrites the buffer and the next row has to
    // select from the unchanged unit.
    LinkText(ResultUnit, QStringLiteral("res.pas"));
    EXPECT_EQ(Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); }), QString());
    const QStringList lines = Lines();
    EXPECT_GE(LineOf(lines, QString::fromUtf8(c.Heading)), 0) << lines.join(u'\n').toStdString();
    EXPECT_GE(LineOf(lines, QString::fromUtf8(c.Call)), 0) << lines.join(u'\n').toStdString();
    // Heading and call alone would not show a missing declaration in the class or a wrong
    // parameter type; the compiler does.
    EXPECT_TRUE(Compiles(QStringLiteral("res.pas")));
  }
}

TEST_F(CompileFaultsTest, ANewFunctionCannotTakeTheCallersResult) {
  // The dialog makes the new method a function: it would have a Result of its own beside the
  // parameter that stands for the caller's.
  LinkText(ResultUnit, QStringLiteral("res.pas"));
  // Plays the part of the dialog for the new method. It checks the proposed parameters first, then
  // turns the procedure into a function that returns integer. Returning true accepts the dialog,
  // so the refusal has to come from the command.
  TEditorScripts::Add(etMethodItem, [](TEditable& Part) {
    auto& method = dynamic_cast<TMethodInfoItem&>(Part);
    EXPECT_EQ(method.Parameters(), QStringLiteral("step: integer; var Result: integer"));
    method.SetMethodKind(mkFunction);
    method.SetDataName(QStringLiteral("integer"));
    return true;
  });
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("Inc(FCount, step);"), QStringLiteral("Result := FCount;")); }),
            QStringLiteral("The extracted code uses the function's Result, which the new routine takes as a var "
                           "parameter: it cannot be a function"));
  // The refusal comes after the dialog was accepted, so this also shows that no part of the
  // extraction stays in the buffer.
  EXPECT_EQ(Lines(), ResultUnit);
  // The script was registered through a static call and is not tied to this test. Left in place,
  // it could act on a dialog of the same kind in a later one.
  TEditorScripts::Clear();
}

TEST_F(CompileFaultsTest, ExtractingCodeThatSetsTheResultThroughTheFunctionsNameIsRefused) {
  // "Clamp := 0" in another routine would name the function, no variable.
  QStringList unit = ResultUnit;
  // Changes the one assignment in the first branch of Clamp, as no other line of ResultUnit
  // contains this text. The selection then sets the result both ways, through Clamp in one branch
  // and through Result in the other, and the first is enough for a refusal.
  unit.replaceInStrings(QStringLiteral("    Result := 0"), QStringLiteral("    Clamp := 0"));
  LinkText(unit, QStringLiteral("res.pas"));
  EXPECT_EQ(Refusal([this] { ExtractLines(QStringLiteral("if value < 0 then"), QStringLiteral("Result := value;")); }),
            QStringLiteral("Cannot extract code that sets the result of Clamp through its name"));
  EXPECT_EQ(Lines(), unit);
}

// Methods with jumps and loops for the extraction rows. The rows pick their lines by text, so
// lines that start or end a selection have to stay distinct: Exit(i); differs from Exit;, and the
// Break on a line of its own in Count differs from the one behind a condition in Drain.
const QStringList JumpUnit = {
    QStringLiteral("unit jumps;"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TScan = class"),
    QStringLiteral("  public"),
    QStringLiteral("    function Find(const S: string; C: char): integer;"),
    QStringLiteral("    procedure Count(N: integer);"),
    QStringLiteral("    procedure Drain(N: integer);"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("function TScan.Find(const S: string; C: char): integer;"),
    QStringLiteral("var"),
    QStringLiteral("  i: integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  for i := 1 to Length(S) do"),
    QStringLiteral("    if S[i] = C then"),
    QStringLiteral("      Exit(i);"),
    QStringLiteral("  Result := 0;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TScan.Count(N: integer);"),
    QStringLiteral("var"),
    QStringLiteral("  i, k: integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  k := 0;"),
    QStringLiteral("  for i := 1 to N do"),
    QStringLiteral("  begin"),
    QStringLiteral("    if i > 10 then"),
    QStringLiteral("      Break;"),
    QStringLiteral("    if Odd(i) then"),
    QStringLiteral("      Continue;"),
    QStringLiteral("    Inc(k);"),
    QStringLiteral("  end;"),
    QStringLiteral("  repeat"),
    QStringLiteral("    Dec(k);"),
    QStringLiteral("    if k = 3 then"),
    QStringLiteral("      break"),
    QStringLiteral("  until k <= 0;"),
    QStringLiteral("  if k > 5 then"),
    QStringLiteral("    Exit;"),
    QStringLiteral("  Writeln(k);"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TScan.Drain(N: integer);"),
    QStringLiteral("var"),
    QStringLiteral("  i, k: integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  k := N;"),
    QStringLiteral("  while k < 100 do"),
    QStringLiteral("  begin"),
    QStringLiteral("    for i := 1 to 2 do"),
    QStringLiteral("      Inc(k, i);"),
    QStringLiteral("    if k > 50 then Break;"),
    QStringLiteral("  end;"),
    QStringLiteral("  for i := 1 to 3 do"),
    QStringLiteral("    if Odd(k) then"),
    QStringLiteral("      Dec(k)"),
    QStringLiteral("    else Continue;"),
    QStringLiteral("  i := k;"),
    QStringLiteral("  for i := i to 5 do Inc(k);"),
    QStringLiteral("  Writeln(k);"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// Whether a jump may move depends on where its loop ends. In Drain, the loop from 1 to 2 ends at
// the semicolon of Inc(k, i);, so the Break after it belongs to the while outside the selection.
// The loop from 1 to 3 has one if statement as its body, which runs through the else to the
// semicolon, so Continue belongs to the selected loop and can move with it.
TEST_F(CompileFaultsTest, ExtractingAJumpOutOfTheSelectionIsRefused) {
  // In a routine of its own an Exit leaves the new routine (with a result, it does not compile
  // in a procedure), and a Break or Continue has no loop. A loop counter the caller also uses
  // becomes a local of the new routine: a var parameter cannot count a loop.
  const struct {
    const char* Name;
    const char* From;
    const char* To;
    const char* Refusal;  // empty: extracted, and the unit compiles
  } cases[] = {
      {"Exit with the function's result", "if S[i] = C then", "Exit(i);",
       "Cannot extract code that holds Exit: in a new routine it would jump elsewhere"},
      {"Exit of a procedure", "if k > 5 then", "Exit;",
       "Cannot extract code that holds Exit: in a new routine it would jump elsewhere"},
      {"Break of a loop outside", "if i > 10 then", "Break;",
       "Cannot extract code that holds Break without the loop it belongs to"},
      {"Continue of a loop outside", "if Odd(i) then", "Continue;",
       "Cannot extract code that holds Continue without the loop it belongs to"},
      {"Break after a loop of its own", "for i := 1 to 2 do", "if k > 50 then Break;",
       "Cannot extract code that holds Break without the loop it belongs to"},
      {"a whole loop with its break", "repeat", "until k <= 0;", ""},
      {"a loop whose one statement holds an if with its else", "for i := 1 to 3 do", "else Continue;", ""},
      {"a counter set before its loop", "i := k;", "for i := i to 5 do Inc(k);",
       "Cannot extract code that counts a loop with i and uses it before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(JumpUnit, QStringLiteral("jumps.pas"));
    EXPECT_EQ(Refusal([&] { ExtractLines(QString::fromUtf8(c.From), QString::fromUtf8(c.To)); }),
              QString::fromUtf8(c.Refusal));
    // Tests the first character: an empty expected message means that the extraction must go
    // through. A refusal has to leave each line as it was.
    if (*c.Refusal) {
      EXPECT_EQ(Lines(), JumpUnit);
    } else {
      // Both rows that go through give the same call. The selected lines read and change k, so it
      // is passed. The counter i of the loop from 1 to 3 is not: it becomes a local of the new
      // routine, and Drain assigns i again before it reads it.
      EXPECT_GE(LineOf(Lines(), QStringLiteral("NewMethod(k);")), 0) << Lines().join(u'\n').toStdString();
      EXPECT_TRUE(Compiles(QStringLiteral("jumps.pas")));
    }
  }
}

// --- Change Visibility --------------------------------------------------------------------------

const QStringList VisibilityUnit = {
    QStringLiteral("unit vis;"),
    QStringLiteral("{$define HASINLINE}"),
    QStringLiteral("{$M+}"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TWriter = class"),
    QStringLiteral("  private"),
    QStringLiteral("    FCanonical: boolean;"),
    QStringLiteral("    procedure SetCanonical(value: boolean);"),
    QStringLiteral("  public"),
    QStringLiteral("    {$ifdef HASINLINE}"),
    QStringLiteral("    procedure Start;"),
    QStringLiteral("    {$endif HASINLINE}"),
    QStringLiteral("    property Canonical: boolean read FCanonical write SetCanonical;"),
    QStringLiteral("    function Ticks: integer;"),
    QStringLiteral("      {$ifdef OLDCOMPILER}inline;{$endif}"),
    QStringLiteral("  published"),
    QStringLiteral("    procedure Stop;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("procedure TWriter.SetCanonical(value: boolean);"),
    QStringLiteral("begin"),
    QStringLiteral("  FCanonical := value;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("{$ifdef HASINLINE}"),
    QStringLiteral("procedure TWriter.Start;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("{$endif HASINLINE}"),
    QStringLiteral(""),
    QStringLiteral("function TWriter.Ticks: integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := 0;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TWriter.Stop;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// The rows turn on the order of the sections in TWriter: private, public, published. The property
// Canonical stands in the public section and names FCanonical and SetCanonical, which Pascal needs
// declared above it. Moving either to published would place it below the property, while protected
// keeps SetCanonical above. Start stands between {$ifdef HASINLINE} and its {$endif}, and a move
// to another section would take it out of that condition.
TEST_F(CompileFaultsTest, ChangeVisibilityRefusesWhatWouldLeaveItsConditionsOrGoBelowItsProperty) {
  const struct {
    const char* Member;
    TVisibility Target;
    const char* Refusal;
  } cases[] = {
      {"Start", scProtected,
       "Cannot change the visibility of Start: it is declared inside a conditional block of the class"},
      // The published section stands below the property that writes through SetCanonical.
      {"SetCanonical", scPublished,
       "Cannot change the visibility of SetCanonical: the property Canonical, which uses it, would stand before it"},
      {"FCanonical", scPublished,
       "Cannot change the visibility of FCanonical: the property Canonical, which uses it, would stand before it"},
      // Its directive line, inactive here, is part of the heading, which is rewritten from the model.
      {"Ticks", scProtected, "The heading of Ticks holds compiler directives: it cannot be rewritten"},
      // Above the property: done.
      {"SetCanonical", scProtected, ""},
      {"Stop", scPublic, ""},
  };
  for (const auto& c : cases) {
    // SetCanonical appears in two rows, so its name alone would not tell which one failed. The
    // number of the target visibility is added for that.
    SCOPED_TRACE(std::string(c.Member) + " " + std::to_string(static_cast<int>(c.Target)));
    LinkText(VisibilityUnit, QStringLiteral("vis.pas"));
    TCodeItem* item = Member(*CurrentLink(), QStringLiteral("TWriter"), QString::fromUtf8(c.Member));
    ASSERT_TRUE(item);
    EXPECT_EQ(Refusal([&] {
                TList selection;
                selection.Add(item);
                EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, c.Target);
              }),
              QString::fromUtf8(c.Refusal));
    if (*c.Refusal)
      EXPECT_EQ(Lines(), VisibilityUnit);
    else
      EXPECT_NE(Lines(), VisibilityUnit);
    // Also run for refused rows, where the buffer equals VisibilityUnit. There it shows that the
    // starting unit compiles, so the refusal is not owed to a unit that was invalid from the
    // start.
    EXPECT_TRUE(Compiles(QStringLiteral("vis.pas")));
  }
}

// --- Move Member -----------------------------------------------------------------------------

TEST_F(CompileFaultsTest, MovingAFieldOfARecordThatConstantsInitialiseIsRefused) {
  // A record constant lists its fields by name and in the order of their declaration. With package
  // moved below reqver, (package: 'rtl'; reqver: 1) would name them in the wrong order and no
  // longer compile. Each row puts its declarations between this head, which declares the record,
  // and the tail.
  const QStringList head = {
      QStringLiteral("unit rec;"),
      QStringLiteral(""),
      QStringLiteral("interface"),
      QStringLiteral(""),
      QStringLiteral("type"),
      QStringLiteral("  TDep = record"),
      QStringLiteral("    package: string;"),
      QStringLiteral("    reqver: integer;"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
  };
  const QStringList tail = {QStringLiteral(""), QStringLiteral("implementation"), QStringLiteral(""), QStringLiteral("end.")};
  const struct {
    const char* Name;
    QStringList Declarations;
    // Holds for the move and for the rename alike, as a constant depends on both the order and the
    // names of the fields.
    bool Refused;
  } cases[] = {
      {"typed constant", {QStringLiteral("const"), QStringLiteral("  Dep: TDep = (package: 'rtl'; reqver: 1);")}, true},
      {"array of them, on two lines",
       {QStringLiteral("const"), QStringLiteral("  Deps: array[0..0] of TDep ="),
        QStringLiteral("    ((package: 'rtl'; reqver: 1));")},
       true},
      {"initialised variable", {QStringLiteral("var"), QStringLiteral("  Dep: TDep = (package: 'rtl'; reqver: 1);")}, true},
      {"no constant of the type", {QStringLiteral("var"), QStringLiteral("  Dep: TDep;")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList unit = head + c.Declarations + tail;
    LinkText(unit, QStringLiteral("rec.pas"));
    TCodeItem* package = Member(*CurrentLink(), QStringLiteral("TDep"), QStringLiteral("package"));
    ASSERT_TRUE(package);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->MoveItemDown(package); }),
              c.Refused ? QStringLiteral("Cannot move package: record constants of the unit initialise the fields of TDep "
                                         "in their order")
                        : QString());
    if (c.Refused)
      EXPECT_EQ(Lines(), unit);
    else
      EXPECT_NE(Lines(), unit);
    EXPECT_TRUE(Compiles(QStringLiteral("rec.pas")));
    // Renaming the field: the constants name it.
    LinkText(unit, QStringLiteral("rec.pas"));
    package = Member(*CurrentLink(), QStringLiteral("TDep"), QStringLiteral("package"));
    // The second LinkText takes back a move that went through. The item is looked up again because
    // the earlier pointer came from the unit linked before.
    ASSERT_TRUE(package);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(package, QStringLiteral("package"), QStringLiteral("pkg")); }),
              c.Refused ? QStringLiteral("Cannot rename package: record constants of the unit name the fields of TDep")
                        : QString());
    if (c.Refused)
      EXPECT_EQ(Lines(), unit);
    else
      EXPECT_GE(LineOf(Lines(), QStringLiteral("pkg: string;")), 0);
    EXPECT_TRUE(Compiles(QStringLiteral("rec.pas")));
  }
}

// FindType shares its line with {$IFDEF USE_INLINE}inline;{$ENDIF}, and the directive belongs to
// that heading. Moving FindType down has to take the whole line, which gives the order protected,
// Check, FindType.
TEST_F(CompileFaultsTest, AMovedHeadingTakesItsSameLineDirectiveBlock) {
  const QStringList unit = {
      QStringLiteral("unit sdl;"),
      QStringLiteral(""),
      QStringLiteral("interface"),
      QStringLiteral(""),
      QStringLiteral("type"),
      QStringLiteral("  TFactory = class"),
      QStringLiteral("  protected"),
      QStringLiteral("    function FindType(const AName: string): Integer;{$IFDEF USE_INLINE}inline;{$ENDIF}"),
      QStringLiteral("    procedure Check(const AType: Integer);"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("implementation"),
      QStringLiteral(""),
      QStringLiteral("function TFactory.FindType(const AName: string): Integer;"),
      QStringLiteral("begin"),
      QStringLiteral("  Result := Length(AName);"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("procedure TFactory.Check(const AType: Integer);"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral(""),
      QStringLiteral("end."),
  };
  LinkText(unit, QStringLiteral("sdl.pas"));
  TCodeItem* find = Member(*CurrentLink(), QStringLiteral("TFactory"), QStringLiteral("FindType"));
  ASSERT_TRUE(find);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->MoveItemDown(find); }), QString());
  const QStringList lines = Lines();
  const int check = LineOf(lines, QStringLiteral("procedure Check(const AType: Integer);"));
  // At least 1 and not just 0, as the line above is read next.
  ASSERT_GE(check, 1) << lines.join(u'\n').toStdString();
  // The block went with its heading: the line above is the section, not the directive.
  EXPECT_EQ(lines[check - 1].trimmed(), QStringLiteral("protected")) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines[check + 1].trimmed(),
            QStringLiteral("function FindType(const AName: string): Integer;{$IFDEF USE_INLINE}inline;{$ENDIF}"));
  EXPECT_TRUE(Compiles(QStringLiteral("sdl.pas")));
  // Without the symbol the compiler skips the block, so the compile before would not notice an
  // inline; that ended up in the wrong place. Defining USE_INLINE makes the compiler read it.
  EXPECT_TRUE(Compiles(QStringLiteral("sdl.pas"), QStringLiteral("-Mdelphi -dUSE_INLINE")));
}

// --- renaming ------------------------------------------------------------------------------------

TEST_F(CompileFaultsTest, AnOperatorIsNotRenamed) {
  // Implicit is one of the fixed names by which Pascal tells class operators apart, here the
  // conversion of an integer to TBox. Under another name it would no longer be that operator, so
  // the rename is refused whatever the new name is.
  LinkText(ResultUnit, QStringLiteral("res.pas"));
  TCodeItem* implicit = Member(*CurrentLink(), QStringLiteral("TBox"), QStringLiteral("Implicit"));
  ASSERT_TRUE(implicit);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(implicit, QStringLiteral("Implicit"), QStringLiteral("Explicit2")); }),
            QStringLiteral("Cannot rename Implicit: an operator cannot be renamed"));
  EXPECT_EQ(Lines(), ResultUnit);
  // A plain method of the same record still is.
  TCodeItem* twice = Member(*CurrentLink(), QStringLiteral("TBox"), QStringLiteral("Twice"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(twice, QStringLiteral("Twice"), QStringLiteral("Doubled")); }),
            QString());
  // The line looked for is the heading in the implementation section. Declaration and body must
  // have been renamed together, or the compile that follows would fail. The rename ran on the same
  // linked unit, which the refusal before had left unchanged.
  EXPECT_GE(LineOf(Lines(), QStringLiteral("function TBox.Doubled: TBox;")), 0);
  EXPECT_TRUE(Compiles(QStringLiteral("res.pas")));
}

// --- Rename of a method that implements an interface ---------------------------------------------

const QStringList InterfaceUnit = {
    QStringLiteral("unit intf;"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("uses Classes;"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  IRun = interface"),
    QStringLiteral("    procedure Run;"),
    QStringLiteral("    function GetCount: Integer;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TRunner = class(TInterfacedObject, IRun)"),
    QStringLiteral("  private"),
    QStringLiteral("    function GetCount: Integer;"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Run;"),
    QStringLiteral("    procedure Helper;"),
    QStringLiteral("    property Count: Integer read GetCount;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TStore = class(TInterfacedPersistent, IStreamPersist)"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure LoadFromStream(Stream: TStream);"),
    QStringLiteral("    procedure SaveToStream(Stream: TStream);"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("function TRunner.GetCount: Integer;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := 1;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TRunner.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  Helper;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TRunner.Helper;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TStore.LoadFromStream(Stream: TStream);"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("procedure TStore.SaveToStream(Stream: TStream);"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// A class has to offer the methods of its interfaces under the names the interface gives them.
// IRun is declared in the unit, so its methods are known: Run and GetCount are among them, Helper
// is not and can be renamed. IStreamPersist comes from Classes, and the refusal for LoadFromStream
// gives as its reason that the interface is not declared in this unit.
TEST_F(CompileFaultsTest, AMethodThatImplementsAnInterfaceIsNotRenamed) {
  const struct {
    const char* Class;
    const char* Name;
    const char* NewName;
    const char* Refusal;
  } cases[] = {
      {"TRunner", "Run", "Start", "Cannot rename Run: TRunner implements IRun, which declares it"},
      // A property rename renames its getter, which implements the interface's method.
      {"TRunner", "Count", "Total", "Cannot rename GetCount: TRunner implements IRun, which declares it"},
      {"TStore", "LoadFromStream", "Load",
       "Cannot rename LoadFromStream: TStore implements IStreamPersist, which is not declared in this unit"},
      // A method that no interface of the class declares.
      {"TRunner", "Helper", "Assist", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(InterfaceUnit, QStringLiteral("intf.pas"));
    TCodeItem* item = Member(*CurrentLink(), QString::fromLatin1(c.Class), QString::fromLatin1(c.Name));
    ASSERT_TRUE(item);
    EXPECT_EQ(Refusal([&] {
                // For the property the name passed in is Count while the expected message speaks
                // of GetCount: the check has to reach the getter that the rename would carry
                // along.
                CurrentLink()->Editor()->RenameItem(item, QString::fromLatin1(c.Name), QString::fromLatin1(c.NewName));
              }),
              QString::fromLatin1(c.Refusal));
    if (*c.Refusal) {
      EXPECT_EQ(Lines(), InterfaceUnit);
    } else {
      EXPECT_GE(LineOf(Lines(), QStringLiteral("procedure TRunner.Assist;")), 0);
      // TRunner.Run calls Helper, so the unit compiles only if that call was renamed along with
      // the declaration and the heading.
      EXPECT_TRUE(Compiles(QStringLiteral("intf.pas")));
    }
  }
}

// TData and TOther both have a field ID, of different types, and both are reached from a TNode.
// The text ID does not decide which field is meant; the types along the qualifiers do.
const QStringList ChainUnit = {
    QStringLiteral("unit chain;"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TData = record"),
    QStringLiteral("    ID: Integer;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TOther = record"),
    QStringLiteral("    ID: string;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  PNode = ^TNode;"),
    QStringLiteral("  TNode = record"),
    QStringLiteral("    Left: PNode;"),
    QStringLiteral("    Data: TData;"),
    QStringLiteral("    Other: TOther;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("function Check(X: PNode): Boolean;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("function Check(X: PNode): Boolean;"),
    QStringLiteral("begin"),
    QStringLiteral("  Result := (X^.Left = nil) or (X^.Left^.Data.ID < X^.Data.ID);"),
    QStringLiteral("  X^.Other.ID := '';"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

TEST_F(CompileFaultsTest, AFieldRenameFollowsChainedQualifiers) {
  LinkText(ChainUnit, QStringLiteral("chain.pas"));
  TCodeItem* id = Member(*CurrentLink(), QStringLiteral("TData"), QStringLiteral("ID"));
  ASSERT_TRUE(id);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(id, QStringLiteral("ID"), QStringLiteral("Key")); }), QString());
  // The field of another record that the chain reaches keeps its name.
  EXPECT_GE(LineOf(Lines(), QStringLiteral("Result := (X^.Left = nil) or (X^.Left^.Data.Key < X^.Data.Key);")), 0);
  EXPECT_GE(LineOf(Lines(), QStringLiteral("X^.Other.ID := '';")), 0);
  EXPECT_TRUE(Compiles(QStringLiteral("chain.pas")));
}

TEST_F(CompileFaultsTest, AMethodRenameIsNotMisledByTheLinesOfAnIncludeFilesItems) {
  // The include file's record and routine span lines 1 to 30 of that file: the unit's own
  // lines there are not theirs.
  TempDir dir;
  QByteArray include = "type\n  TBig = record\n";
  for (int i = 0; i < 20; ++i) include += "    F" + QByteArray::number(i) + ": Integer;\n";
  include += "  end;\n\nprocedure Helper;\nvar\n  I: Integer;\nbegin\n  I := 0;\n  Inc(I);\nend;\n";
  dir.Write(QStringLiteral("help.inc"), include);
  const QStringList unit = {
      QStringLiteral("unit hlp;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TParser = class"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Fault(const Msg: string);"),
      QStringLiteral("    procedure Unget;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("{$I help.inc}"),
      QStringLiteral("procedure TParser.Fault(const Msg: string);"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("procedure TParser.Unget;"),
      QStringLiteral("begin"),
      QStringLiteral("  Fault('cannot unget');"),
      QStringLiteral("  Helper;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit, dir.File(QStringLiteral("hlp.pas")));
  TCodeItem* fault = Member(*CurrentLink(), QStringLiteral("TParser"), QStringLiteral("Fault"));
  ASSERT_TRUE(fault);
  EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(fault, QStringLiteral("Fault"), QStringLiteral("Fail")); }), QString());
  EXPECT_GE(LineOf(Lines(), QStringLiteral("Fail('cannot unget');")), 0) << Lines().join(u'\n').toStdString();
  // Compiles uses a temporary folder of its own, so the folder with help.inc is passed along for
  // the include.
  EXPECT_TRUE(Compiles(QStringLiteral("hlp.pas"), QStringLiteral("-Mdelphi"), {dir.Path()}));
}

TEST_F(CompileFaultsTest, AFieldRenameRefusesUsesItCannotFollow) {
  const QStringList head = {
      QStringLiteral("unit flw;"),
      QStringLiteral(""),
      QStringLiteral("interface"),
      QStringLiteral(""),
      QStringLiteral("type"),
      QStringLiteral("  TData = record"),
      QStringLiteral("    ID: Integer;"),
      QStringLiteral("  end;"),
      QStringLiteral("  PNode = ^TNode;"),
      QStringLiteral("  TNode = record"),
      QStringLiteral("    Data: TData;"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("var"),
      QStringLiteral("  Root: TNode;"),
      QStringLiteral(""),
      QStringLiteral("procedure Put(H: PNode);"),
      QStringLiteral(""),
      QStringLiteral("implementation"),
      QStringLiteral(""),
      QStringLiteral("procedure Put(H: PNode);"),
      QStringLiteral("begin"),
  };
  const struct {
    const char* Name;
    QStringList Rest;
    const char* Refusal;
  } cases[] = {
      // Data may be a member of the with's object.
      {"qualified use in a with",
       {QStringLiteral("  with H^ do"), QStringLiteral("    Data.ID := 1;"), QStringLiteral("end;"), QStringLiteral(""),
        QStringLiteral("end.")},
       "Cannot rename ID: Put uses the name inside a with statement"},
      // The initialization section is no routine of the model.
      {"use in the initialization section",
       {QStringLiteral("  H^.Data.ID := 1;"), QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("initialization"),
        QStringLiteral("  Root.Data.ID := 0;"), QStringLiteral("end.")},
       "Cannot rename ID: line 27 uses the name in code the rename cannot follow"},
      {"uses it can follow",
       {QStringLiteral("  H^.Data.ID := 1;"), QStringLiteral("end;"), QStringLiteral(""), QStringLiteral("end.")}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList unit = head + c.Rest;
    LinkText(unit, QStringLiteral("flw.pas"));
    TCodeItem* id = Member(*CurrentLink(), QStringLiteral("TData"), QStringLiteral("ID"));
    ASSERT_TRUE(id);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(id, QStringLiteral("ID"), QStringLiteral("Key")); }),
              QString::fromLatin1(c.Refusal));
    // One use that cannot be followed stops the rename as a whole. The second row also holds
    // H^.Data.ID, which the last row shows can be followed, yet it must keep its name too.
    if (*c.Refusal)
      EXPECT_EQ(Lines(), unit);
    else
      EXPECT_GE(LineOf(Lines(), QStringLiteral("H^.Data.Key := 1;")), 0) << Lines().join(u'\n').toStdString();
    // Compiled after a refusal as well, which confirms that the uses the rename declines are valid
    // Pascal.
    EXPECT_TRUE(Compiles(QStringLiteral("flw.pas")));
  }
}

// --- Add Local Variable ----------------------------------------------------------------------------

const QStringList FieldUnit = {
    QStringLiteral("unit fld;"),
    QStringLiteral("{$mode objfpc}"),
    QStringLiteral(""),
    QStringLiteral("interface"),
    QStringLiteral(""),
    QStringLiteral("type"),
    QStringLiteral("  TBase = class"),
    QStringLiteral("  protected"),
    QStringLiteral("    xbase: integer;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("  TCalc = class(TBase)"),
    QStringLiteral("  private"),
    QStringLiteral("    xreal, ximag: double;"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Run;"),
    QStringLiteral("  end;"),
    QStringLiteral(""),
    QStringLiteral("implementation"),
    QStringLiteral(""),
    QStringLiteral("procedure TCalc.Run;"),
    QStringLiteral("begin"),
    QStringLiteral("  xreal := xbase;"),
    QStringLiteral("end;"),
    QStringLiteral(""),
    QStringLiteral("end."),
};

// Adds a local to TCalc.Run under different names. A name that a member already has must bring up
// a question, and answering it with cancel ends the command without a change. The row for xbase
// shows that members of the ancestor count, the one for Run that methods count as well as fields.
// Neither TCalc nor TBase has a member total, so that local is added unasked.
TEST_F(CompileFaultsTest, ALocalNamedLikeAMemberOfTheClassIsAskedFor) {
  const struct {
    const char* Name;
    TModalResult Answer;
    bool Asked;
  } cases[] = {
      // A field of the class and one of its ancestor: shadowing them is an error in objfpc.
      {"xreal", mrCancel, true},
      {"ximag", mrCancel, true},
      {"xbase", mrCancel, true},
      {"Run", mrCancel, true},
      {"total", mrCancel, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(FieldUnit, QStringLiteral("fld.pas"));
    const QString name = QString::fromUtf8(c.Name);
    // Fills in the dialog's name and type. The lambda holds a copy of name because it is stored
    // here and runs later, when AddLocalVar opens the dialog.
    TEditorScripts::AddLocalVar([name](TLocalVarData& Data) {
      Data.Name = name;
      Data.DataName = QStringLiteral("integer");
      return true;
    });
    // No answer is scripted where no question may come: an unexpected one fails the test.
    if (c.Asked) Answerer().Answer(QStringLiteral("already exists"), c.Answer);
    // The cursor decides which routine gets the variable, so it is put on a statement in the body
    // of TCalc.Run.
    PutCursor(*CurrentLink(), QStringLiteral("xreal := xbase;"));
    // Cancelling the question is no refusal, so the message is empty in each row.
    EXPECT_EQ(Refusal([this] { RefactoringModuleEditor(CurrentLink()->Editor())->AddLocalVar(); }), QString());
    // An answer still waiting would mean that the expected question did not come.
    EXPECT_EQ(Answerer().PendingAnswers(), 0);
    if (c.Asked) {
      EXPECT_EQ(Lines(), FieldUnit);
    } else {
      EXPECT_NE(Lines(), FieldUnit);
      // Compiled in objfpc mode, the one FieldUnit sets for itself and the one in which a clash
      // with a member is an error.
      EXPECT_TRUE(Compiles(QStringLiteral("fld.pas"), QStringLiteral("-Mobjfpc")));
    }
    // Inside the loop, as the script holds the name of this row and the next row registers its
    // own.
    TEditorScripts::Clear();
  }
}

}  // namespace compile_faults
}  // namespace kyx::test
