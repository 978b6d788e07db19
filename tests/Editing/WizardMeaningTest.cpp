// Statement and declaration wizards on small units, judged by a compiler: the try-finally
// wizard releases only what the routine itself made, a new resourcestring section lands where
// the compiler reads it before its use and in the scope asked for, "Format Uses Clause" takes
// its own output again, and a refusal quotes a generic interface whole.
#include "support/FpcCompile.h"
#include "Editing/PascalEditors.h"
#include "Editing/RealCodeFixture.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ResStrUtils.h"
#include "Wizards/Kyx.UsesClauseFormatter.h"
#include "Wizards/ResStrWizards.h"
#include "Wizards/TryFinallyWizards.h"
#include "World/Kyx.Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>

namespace kyx::test {
namespace wizard_meaning {

// Runs editor commands on small Pascal units and checks both the text they leave and, where Free
// Pascal is installed, that the result compiles. A test links a unit into the editor, runs one
// command through the current link, then reads the buffer back with Lines(). Compiling the unit
// before the command as well tells a broken fixture from a broken result. The commands edit the
// linked buffer in place, so a case that needs the starting text links it again. The derived
// fixtures register further wizards on top of this one and take them down in reverse order.
class WizardMeaningTest : public RealCodeFixture {
protected:
  // Both variables are set while the fixture is constructed, so they already point into the
  // temporary folder when SetUp registers the wizards.
  WizardMeaningTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void SetUp() override {
    RealCodeFixture::SetUp();
    InitializeTryFinallyWizards();
  }
  void TearDown() override {
    // The wizards go before the base fixture does, the reverse of SetUp.
    FinalizeTryFinallyWizards();
    RealCodeFixture::TearDown();
  }

  // Whether the buffer compiles as the unit file Name (with Companions beside it); passes
  // without a compiler, whose absence the tests that need one report by skipping.
  ::testing::AssertionResult Compiles(const QString& Name, const QMap<QString, QString>& Companions = {}) const {
    // Success rather than a skip lets the text checks around this call still count on a machine
    // without the compiler.
    if (!FpcAvailable()) return ::testing::AssertionSuccess() << "fpc not installed";
    // Takes the buffer as it is at this moment, so the same call checks the unit before a command
    // and its result after it.
    const TFpcResult r = FpcCompile(Lines(), Name, Companions);
    if (r.Compiled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.Output.toStdString() << "\n--- text ---\n"
                                         << Lines().join(u'\n').toStdString();
  }

  // Surrounds the line that holds Selected (trimmed) with the try-finally wizard and gives the
  // lines between "finally" and "end;" that it wrote, trimmed.
  QStringList TryFinallyOn(const QString& Selected) {
    // The index is taken before the wizard runs, and the checks below count from it. A missing
    // line is reported here and gives an empty list, which equals none of the expected one-element
    // lists.
    const int line = LineOf(Lines(), Selected);
    if (line < 0) {
      ADD_FAILURE() << "no line " << Selected.toStdString();
      return {};
    }
    CurrentLink()->EditorInterface()->SetSelRect(TRect{0, line, 0, line + 1});
    CurrentLink()->Editor()->SurroundWith(nullptr, QStringLiteral("TryFinallyWizard"));
    const QStringList after = Lines();
    EXPECT_EQ(after.value(line).trimmed(), QStringLiteral("try"));
    EXPECT_EQ(after.value(line + 1).trimmed(), Selected);
    EXPECT_EQ(after.value(line + 2).trimmed(), QStringLiteral("finally"));
    QStringList statement;
    // A finally part left empty still holds one blank line, so the result is a list with one empty
    // string, not an empty list. The callers compare with QStringList{QString()} for that reason.
    for (int i = line + 3; i < after.size() && after[i].trimmed() != u"end;"; ++i) statement << after[i].trimmed();
    return statement;
  }

  // Must stay declared above FHome and FData: members are initialised in the order of their
  // declaration, and both take their paths from this folder. They are also destroyed before it.
  TempDir FDir;

private:
  ScopedEnv FHome;
  ScopedEnv FData;
};

// --- try-finally -------------------------------------------------------------------------------------

// A unit around one routine: Declarations go into the interface's type section, Head and Body
// make the routine (Body lines indented by two blanks).
QStringList RoutineUnit(const QStringList& Declarations, const QStringList& Head, const QStringList& Body) {
  // These five lines put the first declaration at index 5; the test below counts on that when it
  // inserts the routine's interface header.
  QStringList lines{QStringLiteral("unit tfunit;"), QStringLiteral("{$mode delphi}"), QStringLiteral("interface"),
                    QStringLiteral("uses Classes;"), QStringLiteral("type")};
  for (const QString& d : Declarations) lines << QStringLiteral("  ") + d;
  lines << QStringLiteral("var") << QStringLiteral("  GList: TStringList;") << QStringLiteral("  GBuf: Pointer;")
        << QStringLiteral("implementation");
  // Head may hold a "var" block after the routine's header, so "begin" is written here and not by
  // the cases.
  lines << Head << QStringLiteral("begin");
  for (const QString& b : Body) lines << QStringLiteral("  ") + b;
  lines << QStringLiteral("end;") << QStringLiteral("end.");
  return lines;
}

// TRec stands before TOwner because FRec uses it. Its constructor makes "TRec.Create(1)" look like
// the making of an object although a record has nothing to free, which the record cases rely on.
const QStringList OwnerClass = {
    QStringLiteral("TRec = record"),
    QStringLiteral("  X: Integer;"),
    QStringLiteral("  constructor Create(AX: Integer);"),
    QStringLiteral("end;"),
    QStringLiteral("TOwner = class"),
    QStringLiteral("  FItems: TStringList;"),
    QStringLiteral("  FBuf: Pointer;"),
    QStringLiteral("  FRec: TRec;"),
    QStringLiteral("  constructor Create;"),
    QStringLiteral("  function Make(List: TStringList): TStringList;"),
    QStringLiteral("  property Items: TStringList read FItems write FItems;"),
    QStringLiteral("end;"),
};

// The rest of the class's implementation, written behind the routine under test.
QStringList OwnerImplementation(bool WithCreate, bool WithMake) {
  // The record's constructor is written for every case, as none of them supplies it. The two
  // TOwner bodies are left out when the case itself is that routine: a second body, like a missing
  // one, would keep the unit from compiling.
  QStringList lines{QStringLiteral("constructor TRec.Create(AX: Integer);"), QStringLiteral("begin"),
                    QStringLiteral("  X := AX;"), QStringLiteral("end;")};
  if (WithCreate) lines << QStringLiteral("constructor TOwner.Create;") << QStringLiteral("begin") << QStringLiteral("end;");
  if (WithMake)
    lines << QStringLiteral("function TOwner.Make(List: TStringList): TStringList;") << QStringLiteral("begin")
          << QStringLiteral("  Result := List;") << QStringLiteral("end;");
  return lines;
}

// A release is expected only where the target is the routine's own local variable and holds an
// object or memory from GetMem. Fields, properties, parameters, the result and unit variables live
// on after the routine or belong to someone else, and a record needs no Free; for these the
// finally part stays empty.
TEST_F(WizardMeaningTest, TryFinallyReleasesOnlyWhatTheRoutineMade) {
  const QString caret;  // the finally part left empty: one blank line, the caret's
  const struct {
    const char* Name;
    QStringList Head;
    // The line above the selected one makes the object or allocates the memory, and it stays
    // outside the "try".
    QStringList Body;  // the last line is the one selected
    QString Statement;
    // Free Pascal 3.2 reads no inline declarations: those units are not compiled.
    bool Compile = true;
  } cases[] = {
      {"a local object",
       {"procedure TOwner_Run;", "var", "  L: TStringList;"},
       {"L := TStringList.Create;", "L.Add('x');"},
       "L.Free;"},
      {"one of two locals of one declaration",
       {"procedure TOwner_Run;", "var", "  A, B: TStringList;"},
       {"B := TStringList.Create;", "B.Add('x');"},
       "B.Free;"},
      {"an inline local", {"procedure TOwner_Run;"}, {"var L := TStringList.Create;", "L.Add('x');"}, "L.Free;", false},
      {"an inline local declared above",
       {"procedure TOwner_Run;"},
       {"var A, L: TStringList;", "L := TStringList.Create;", "L.Add('x');"},
       "L.Free;",
       false},
      {"a local pointer from GetMem",
       {"procedure TOwner_Run;", "var", "  P: Pointer;"},
       {"GetMem(P, 16);", "FillChar(P^, 16, 0);"},
       "FreeMem(P);"},
      {"a field the constructor makes",
       {"constructor TOwner.Create;"},
       {"FItems := TStringList.Create;", "FItems.Add('first');"},
       caret},
      {"a field through Self",
       {"constructor TOwner.Create;"},
       {"Self.FItems := TStringList.Create;", "FItems.Add('first');"},
       caret},
      {"a property", {"constructor TOwner.Create;"}, {"Items := TStringList.Create;", "FItems.Add('first');"}, caret},
      {"GetMem on a field", {"constructor TOwner.Create;"}, {"GetMem(FBuf, 16);", "FillChar(FBuf^, 16, 0);"}, caret},
      {"a record field", {"constructor TOwner.Create;"}, {"FRec := TRec.Create(1);", "FItems := nil;"}, caret},
      {"the result",
       {"function TOwner.Make(List: TStringList): TStringList;"},
       {"Result := TStringList.Create;", "Result.Add('x');"},
       caret},
      {"a parameter",
       {"function TOwner.Make(List: TStringList): TStringList;"},
       {"List := TStringList.Create;", "Result := List;"},
       caret},
      {"a local record",
       {"procedure TOwner_Run;", "var", "  R: TRec;"},
       {"R := TRec.Create(1);", "R.X := 2;"},
       caret},
      {"an inline local record", {"procedure TOwner_Run;"}, {"var R := TRec.Create(1);", "R.X := 2;"}, caret, false},
      {"a unit variable", {"procedure TOwner_Run;"}, {"GList := TStringList.Create;", "GList.Add('x');"}, caret},
      {"GetMem on a unit variable", {"procedure TOwner_Run;"}, {"GetMem(GBuf, 16);", "FillChar(GBuf^, 16, 0);"}, caret},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool isCreate = c.Head.first().startsWith(QStringLiteral("constructor TOwner.Create"));
    const bool isMake = c.Head.first().startsWith(QStringLiteral("function TOwner.Make"));
    QStringList unit = RoutineUnit(OwnerClass, c.Head, c.Body);
    // OwnerClass has 12 lines, so the header goes in at 5 + 12 = 17, between the end of the type
    // section and "var". The methods of TOwner are declared in the class and need no such line.
    if (c.Head.first().contains(QStringLiteral("TOwner_Run"))) unit.insert(5 + OwnerClass.size(), QStringLiteral("procedure TOwner_Run;"));
    // The class's other bodies go behind the routine.
    const QStringList rest = OwnerImplementation(!isCreate, !isMake);
    // The insertion point is always just above the closing "end.", which moves down with each
    // line, so the lines keep their order.
    for (int i = 0; i < rest.size(); ++i) unit.insert(unit.size() - 1, rest[i]);
    LinkText(unit, QStringLiteral("tfunit.pas"));
    if (c.Compile) {
      // An assertion, because a unit that does not compile to begin with would say nothing about
      // the wizard.
      ASSERT_TRUE(Compiles(QStringLiteral("tfunit.pas"))) << "the unit as it stands";
    }
    // The comparison covers the whole finally part, so an extra release fails as much as a missing
    // one.
    EXPECT_EQ(TryFinallyOn(c.Body.last()), QStringList{c.Statement});
    if (c.Compile) {
      EXPECT_TRUE(Compiles(QStringLiteral("tfunit.pas")));
    }
  }
}

TEST_F(WizardMeaningTest, TryFinallyInALocalRoutineReleasesItsOwnLocalsOnly) {
  // Inner assigns a variable of Outer, and Outer frees it after the call. A "Kept.Free;" written
  // into Inner would compile just as well and free the list twice, so the compiler cannot catch
  // it; the comparison of the statements has to.
  const QStringList unit = {
      QStringLiteral("unit nested;"),
      QStringLiteral("{$mode delphi}"),
      QStringLiteral("interface"),
      QStringLiteral("uses Classes;"),
      QStringLiteral("procedure Outer;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure Outer;"),
      QStringLiteral("var"),
      QStringLiteral("  Kept: TStringList;"),
      QStringLiteral(""),
      QStringLiteral("  procedure Inner;"),
      QStringLiteral("  var"),
      QStringLiteral("    Own: TStringList;"),
      QStringLiteral("  begin"),
      QStringLiteral("    Kept := TStringList.Create;"),
      QStringLiteral("    Kept.Add('outer');"),
      QStringLiteral("    Own := TStringList.Create;"),
      QStringLiteral("    Own.Add('inner');"),
      QStringLiteral("  end;"),
      QStringLiteral(""),
      QStringLiteral("begin"),
      QStringLiteral("  Inner;"),
      QStringLiteral("  Kept.Free;"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  const struct {
    const char* Selected;
    QString Statement;
  } cases[] = {
      // Inner makes the list of Outer, which frees it.
      {"Kept.Add('outer');", QString()},
      {"Own.Add('inner');", QStringLiteral("Own.Free;")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selected);
    // Linked anew for each case, since the wizard has changed the buffer of the one before.
    LinkText(unit, QStringLiteral("nested.pas"));
    EXPECT_EQ(TryFinallyOn(QString::fromUtf8(c.Selected)), QStringList{c.Statement});
    EXPECT_TRUE(Compiles(QStringLiteral("nested.pas")));
  }
}

TEST_F(WizardMeaningTest, TryFinallyOnTheRealCodeUnitKeepsTheClassesList) {
  LinkRealCode(QStringLiteral("tryfld.pas"));
  // In the constructor: the list belongs to the object; nothing is released, the caret waits.
  EXPECT_EQ(TryFinallyOn(QStringLiteral("GetMem(FBuf, 16);")), QStringList{QString()});
  // Looks through the whole text, so the release may not turn up outside the new block either.
  EXPECT_EQ(LineOf(Lines(), QStringLiteral("FItems.Free;")), -1);
  EXPECT_TRUE(Compiles(QStringLiteral("tryfld.pas")));
  // In Dump: the local list is freed.
  LinkRealCode(QStringLiteral("tryfld.pas"));
  // The same wizard in the same unit must tell the local list from the field, though the selected
  // statement names both.
  EXPECT_EQ(TryFinallyOn(QStringLiteral("Lines.Assign(FItems);")), QStringList{QStringLiteral("Lines.Free;")});
  EXPECT_TRUE(Compiles(QStringLiteral("tryfld.pas")));
}

// --- resource strings --------------------------------------------------------------------------------

class ResStrPlacementTest : public WizardMeaningTest {
protected:
  // Runs the base set-up first, then the shared resource-string part, then the wizards; TearDown
  // undoes them from the last to the first.
  void SetUp() override {
    WizardMeaningTest::SetUp();
    InitializeResStrUtils();
    InitializeResStrWizards();
  }
  void TearDown() override {
    // The dialog hook is global and still holds the lambda of the last MakeResourceString call, so
    // it is put back before the next test can meet it.
    ResStrScopeDialogProc = AcceptResStrScope;
    FinalizeResStrWizards();
    FinalizeResStrUtils();
    WizardMeaningTest::TearDown();
  }
  // Runs the resource-string wizard on the literal Literal (with its quotes) in the scope Scope.
  void MakeResourceString(const QString& Literal, TIdentifierScope Scope) {
    // Takes the first line that contains the literal, so a test's literal should not occur earlier
    // in its unit.
    const QStringList lines = Lines();
    int line = -1;
    for (int i = 0; i < lines.size() && line < 0; ++i)
      if (lines[i].contains(Literal)) line = i;
    // An assertion here leaves only this helper, not the calling test, whose own checks then run
    // on an unchanged text.
    ASSERT_GE(line, 0) << Literal.toStdString();
    // Stands in for the scope dialog: it sets the scope and answers as if the user had accepted.
    // The scope is captured by value because the hook outlives this call.
    ResStrScopeDialogProc = [Scope](TResStrScopeData& Data) {
      Data.Scope = Scope;
      return true;
    };
    // One column behind the opening quote puts the cursor inside the literal. In "  raise
    // Exception.Create('Check failed');" the quote is at index 25, so the cursor goes to 26.
    CurrentLink()->EditorInterface()->SetCursor(line, static_cast<int>(lines[line].indexOf(Literal)) + 1);
    CurrentLink()->Editor()->RunWizard(CurTokenResStrWizardName);
  }
  // The 0-based lines of the keyword "resourcestring", of the use of the identifier and of the
  // unit's "implementation".
  struct TPlaces {
    // A place that is not found stays at -1. That would pass a "less than" check, so a test has to
    // rule it out before it compares the section with its use.
    int Section = -1;
    int Use = -1;
    int Implementation = -1;
  };
  TPlaces Places(const QString& Identifier) const {
    TPlaces p;
    const QStringList lines = Lines();
    for (int i = 0; i < lines.size(); ++i) {
      const QString t = lines[i].trimmed();
      if (t.compare(QStringLiteral("resourcestring"), Qt::CaseInsensitive) == 0 && p.Section < 0) p.Section = i;
      if (t == u"implementation" && p.Implementation < 0) p.Implementation = i;
      // The brackets keep the declaration itself from counting as a use:
      // "Exception.Create(SCheckFailed)" matches, "SCheckFailed = 'Check failed'" does not. Unlike
      // the other two places, the last match wins.
      if (lines[i].contains(QStringLiteral("(") + Identifier + u')')) p.Use = i;
    }
    return p;
  }
  static QStringList FixtureLines(const QString& Path) {
    QFile file(TestDataDir() + u'/' + Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A text that ends with a line break splits into one empty string too many: "a\nb\n" gives
    // "a", "b" and "", and the last is dropped. A file that could not be opened ends up as an
    // empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
};

TEST_F(ResStrPlacementTest, ASectionInTheImplementationGoesBehindAConditionalIncludeOfAUsesClause) {
  LinkRealCode(QStringLiteral("incif.pas"));
  // The unit names this file in an include directive, so the compiler needs it beside the unit in
  // both runs.
  const QMap<QString, QString> include{{QStringLiteral("incif.inc"), RealCodeLines(QStringLiteral("incif.inc")).join(u'\n')}};
  ASSERT_TRUE(Compiles(QStringLiteral("incif.pas"), include));
  MakeResourceString(QStringLiteral("'Something failed badly'"), risModuleImplementation);
  // The identifier is "S" followed by the words of the literal, each with a capital: 'Something
  // failed badly' gives SSomethingFailedBadly.
  const TPlaces p = Places(QStringLiteral("SSomethingFailedBadly"));
  // Looked up after the wizard ran, as the inserted lines may have moved the directive. A section
  // above this line would stand in front of a uses clause, which Pascal accepts only at the start
  // of the implementation. The check also fails when no section was written, since -1 is not
  // greater than any line index.
  const int endif = LineOf(Lines(), QStringLiteral("{$endif}"));
  EXPECT_GT(p.Section, endif);
  EXPECT_LT(p.Section, p.Use);
  EXPECT_TRUE(Compiles(QStringLiteral("incif.pas"), include));
}

TEST_F(ResStrPlacementTest, ASectionInAUnitWrappedInOneConditionalComesBeforeItsUseInTheChosenScope) {
  const struct {
    const char* Name;
    TIdentifierScope Scope;
  } cases[] = {{"interface", risModuleInterface}, {"implementation", risModuleImplementation}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(FixtureLines(QStringLiteral("wizards/resstr/condintf.pas")), QStringLiteral("condintf.pas"));
    ASSERT_TRUE(Compiles(QStringLiteral("condintf.pas")));
    MakeResourceString(QStringLiteral("'Check failed'"), c.Scope);
    const TPlaces p = Places(QStringLiteral("SCheckFailed"));
    // Without this, a section that was never written (-1) would count as standing before its use.
    ASSERT_GE(p.Section, 0) << Lines().join(u'\n').toStdString();
    EXPECT_LT(p.Section, p.Use);
    // Coming before the use is not enough: for the implementation, a section in the interface
    // would compile as well, so the side of the keyword is checked on its own.
    if (c.Scope == risModuleInterface)
      EXPECT_LT(p.Section, p.Implementation);
    else
      EXPECT_GT(p.Section, p.Implementation);
    EXPECT_TRUE(Compiles(QStringLiteral("condintf.pas")));
  }
}

TEST_F(ResStrPlacementTest, TheModuleWizardPlacesItsBlockTheSameWay) {
  const struct {
    const char* Name;
    QString Unit;
    TIdentifierScope Scope;
  } cases[] = {
      {"incif", QStringLiteral("incif.pas"), risModuleImplementation},
      {"condintf, implementation", QStringLiteral("condintf.pas"), risModuleImplementation},
      {"condintf, interface", QStringLiteral("condintf.pas"), risModuleInterface},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QMap<QString, QString> include;
    if (c.Unit == u"incif.pas") {
      LinkRealCode(c.Unit);
      include.insert(QStringLiteral("incif.inc"), RealCodeLines(QStringLiteral("incif.inc")).join(u'\n'));
    } else {
      LinkText(FixtureLines(QStringLiteral("wizards/resstr/condintf.pas")), c.Unit);
    }
    // This wizard works on the whole unit, so no cursor is set, and the scope comes from the
    // options instead of the dialog hook.
    ResStrOptions().SetDefaultStringScope(c.Scope);
    CurrentLink()->Editor()->RunWizard(ModuleResStrWizardName);
    const QStringList lines = Lines();
    int section = -1;
    for (int i = 0; i < lines.size() && section < 0; ++i)
      if (lines[i].trimmed().compare(QStringLiteral("resourcestring"), Qt::CaseInsensitive) == 0) section = i;
    ASSERT_GE(section, 0) << lines.join(u'\n').toStdString();
    const int implementation = LineOf(lines, QStringLiteral("implementation"));
    // One comparison serves both scopes: the section stands above "implementation" exactly when
    // the interface was asked for.
    EXPECT_EQ(section < implementation, c.Scope == risModuleInterface);
    EXPECT_TRUE(Compiles(c.Unit, include));
  }
  // The last case leaves the option at the interface scope, and the option is not part of the
  // fixture.
  ResStrOptions().SetDefaultStringScope(risModuleImplementation);
}

TEST_F(ResStrPlacementTest, ABlockThatHoldsTheUsesClauseAndEndsBehindThePartIsRefused) {
  // The interface's block holds the uses clause and closes inside the implementation, before the
  // use: the section can go neither behind the block (the implementation) nor in front of it
  // (before "uses"), and the declaration would exist in one configuration only inside it.
  const QStringList unit = {
      QStringLiteral("unit spans;"),
      QStringLiteral("{$mode delphi}"),
      QStringLiteral("interface"),
      QStringLiteral("{$ifndef NEVERDEFINED}"),
      QStringLiteral("uses"),
      QStringLiteral("  SysUtils;"),
      QStringLiteral("type"),
      QStringLiteral("  TCheck = class"),
      QStringLiteral("    procedure Fail;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("{$endif}"),
      QStringLiteral("procedure TCheck.Fail;"),
      QStringLiteral("begin"),
      QStringLiteral("  raise Exception.Create('Check failed');"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  LinkText(unit, QStringLiteral("spans.pas"));
  ASSERT_TRUE(Compiles(QStringLiteral("spans.pas")));
  // The exception passes through MakeResourceString to Refusal, which gives its message for the
  // comparison.
  EXPECT_EQ(Refusal([&] { MakeResourceString(QStringLiteral("'Check failed'"), risModuleInterface); }),
            QStringLiteral("Cannot place the declarations: the place in spans lies in a conditional compilation block "
                           "that ends behind their use"));
  EXPECT_EQ(Lines(), unit);
  // The implementation takes it, behind the block.
  MakeResourceString(QStringLiteral("'Check failed'"), risModuleImplementation);
  const TPlaces p = Places(QStringLiteral("SCheckFailed"));
  EXPECT_GT(p.Section, LineOf(Lines(), QStringLiteral("{$endif}")));
  EXPECT_LT(p.Section, p.Use);
  EXPECT_TRUE(Compiles(QStringLiteral("spans.pas")));
}

// --- Format Uses Clause ------------------------------------------------------------------------------

class UsesFormatTwiceTest : public WizardMeaningTest {
protected:
  void SetUp() override {
    WizardMeaningTest::SetUp();
    InitializeUsesClauseFormatter();
  }
  void TearDown() override {
    FinalizeUsesClauseFormatter();
    WizardMeaningTest::TearDown();
  }
  void FormatClauseAtLine(int Line) {
    // Column 2 lies inside the word "uses", which starts its line in the units of these tests.
    CurrentLink()->EditorInterface()->SetCursor(Line, 2);
    // The cast to a reference throws std::bad_cast if the current editor is not a Pascal one, so a
    // wrong link fails the test instead of dereferencing null.
    dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor()).NormalizeUsesClauseAtCursor(false);
  }
};

TEST_F(UsesFormatTwiceTest, TheFormatterTakesTheClausesItWrites) {
  // The clauses differ in where the ";" stands: in each branch, or once behind the block. The
  // compiler reads only the branch that applies, here the one for FPC, so the Windows unit need
  // not exist where the test runs.
  const struct {
    const char* Name;
    QStringList Clause;  // the lines from "uses" on
  } cases[] = {
      {"each branch ends the clause",
       {"uses Classes, {$ifdef FPC} SysUtils; {$else} Windows; {$endif}"}},
      {"branches on their own lines",
       {"uses", "  Classes,", "  {$IFDEF FPC}", "  SysUtils, Math;", "  {$ELSE}", "  Windows;", "  {$ENDIF}"}},
      {"a nested block in a branch",
       {"uses Classes, {$ifdef FPC} {$ifdef UNIX} BaseUnix, {$endif} SysUtils; {$else} Windows; {$endif}"}},
      {"a block inside the list", {"uses Classes, {$ifdef FPC} Math, {$endif} SysUtils;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList unit{QStringLiteral("unit twice;"), QStringLiteral("{$mode delphi}"), QStringLiteral("interface")};
    // Taken before the clause is added, so it is the index of "uses" itself, 3. The second run
    // uses it again, which holds as long as the formatter leaves the three lines above alone.
    const int usesLine = static_cast<int>(unit.size());
    unit << c.Clause;
    unit << QStringLiteral("implementation") << QStringLiteral("end.");
    LinkText(unit, QStringLiteral("twice.pas"));
    ASSERT_TRUE(Compiles(QStringLiteral("twice.pas")));
    // An assertion, because after a refusal the second run would only meet the original text and
    // prove nothing about the formatter's own output.
    ASSERT_EQ(Refusal([&] { FormatClauseAtLine(usesLine); }), QString());
    const QStringList once = Lines();
    EXPECT_TRUE(Compiles(QStringLiteral("twice.pas")));
    EXPECT_EQ(Refusal([&] { FormatClauseAtLine(usesLine); }), QString());
    // The second run must neither refuse nor move anything: formatting formatted text gives the
    // same text.
    EXPECT_EQ(Lines(), once);
  }
}

TEST_F(UsesFormatTwiceTest, AClauseItCannotRewriteIsRefusedAndLeftAsItIs) {
  const struct {
    const char* Name;
    QStringList Clause;
  } cases[] = {
      // Nested branches that each end the clause: the formatter would lose a closing directive.
      {"nested blocks whose branches end the clause",
       {"uses", "{$IFDEF windows}", "  Windows;", "{$ELSE}", "  {$IFDEF HASAMIGA}", "  AmigaDOS;", "  {$ELSE}",
        "  Unix;", "  {$ENDIF}", "{$ENDIF}"}},
      // A declaration shares the line of the closing directive.
      {"behind the block", {"uses Classes, {$ifdef FPC} SysUtils; {$else} Windows; {$endif} const Limit = 1;"}},
      // A declaration in the last branch, behind its ";".
      {"inside the last branch",
       {"uses", "  Classes,", "  {$ifdef FPC}", "  SysUtils;", "  {$else}", "  Windows;", "  const Limit = 1;", "  {$endif}"}},
      {"inside the last branch on one line", {"uses Classes, {$ifdef FPC} SysUtils; {$else} Windows; const Limit = 1; {$endif}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList unit{QStringLiteral("unit shared;"), QStringLiteral("{$mode delphi}"), QStringLiteral("interface")};
    unit << c.Clause << QStringLiteral("implementation") << QStringLiteral("end.");
    LinkText(unit, QStringLiteral("shared.pas"));
    // Shows that the clause is valid Pascal, so the refusal below concerns the rewriting and not a
    // broken unit.
    ASSERT_TRUE(Compiles(QStringLiteral("shared.pas")));
    // Three lines stand above the clause, so "uses" is at index 3 in each case.
    EXPECT_EQ(Refusal([&] { FormatClauseAtLine(3); }),
              QStringLiteral("Uses clause shares its lines with other code; formatting would remove it"));
    EXPECT_EQ(Lines(), unit);
  }
}

// --- refusal messages --------------------------------------------------------------------------------

TEST_F(WizardMeaningTest, ARefusalQuotesAGenericInterfaceWhole) {
  // The type arguments hold commas of their own. TStore's ancestor list has three entries but four
  // commas, so cutting it at every comma would quote "IMap<Integer" instead of the whole name.
  const QStringList unit = {
      QStringLiteral("unit generic;"),
      QStringLiteral("{$mode delphi}"),
      QStringLiteral("interface"),
      QStringLiteral("uses Maps;"),
      QStringLiteral("type"),
      QStringLiteral("  IPair<TKey, TValue> = interface"),
      QStringLiteral("    procedure Swap;"),
      QStringLiteral("  end;"),
      QStringLiteral("  TStore = class(TInterfacedObject, IMap<Integer, string>, IPair<string, Integer>)"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure Put;"),
      QStringLiteral("    procedure Swap;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("procedure TStore.Put;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("procedure TStore.Swap;"),
      QStringLiteral("begin"),
      QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  // The two cases approach from opposite ends. Put is renamed in the class, which an interface
  // from elsewhere might require; Swap is renamed in the interface, which TStore implements. The
  // second message gives the interface as declared, with TKey and TValue, not with the arguments
  // TStore passes.
  const struct {
    const char* Class;
    const char* Name;
    const char* Refusal;
  } cases[] = {
      {"TStore", "Put", "Cannot rename Put: TStore implements IMap<Integer, string>, which is not declared in this unit"},
      {"IPair<TKey, TValue>", "Swap", "Cannot rename Swap: TStore implements IPair<TKey, TValue>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(unit, QStringLiteral("generic.pas"));
    // Looked up after the unit is linked, because the item has to belong to the unit whose editor
    // does the renaming.
    TCodeItem* item = Member(*CurrentLink(), QString::fromUtf8(c.Class), QString::fromUtf8(c.Name));
    ASSERT_TRUE(item);
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->RenameItem(item, QString::fromUtf8(c.Name), QStringLiteral("Other")); }),
              QString::fromUtf8(c.Refusal));
    // The refusal must come before any edit: a rename done in some places only would leave the
    // declaration and the body apart.
    EXPECT_EQ(Lines(), unit);
  }
}

}  // namespace wizard_meaning
}  // namespace kyx::test
