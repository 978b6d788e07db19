// Uses clauses of the Pascal module editor: adding units (by list and for referenced types),
// moving and removing them, emptied clauses, and the hand-off to the uses-clause formatter.

#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/EditResults.h"
#include "Editing/EditingHooks.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/PascalUsesClauses.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "Engine/ProcItems.h"
#include "Engine/UsesClauses.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// One line of the message view.
struct TViewLine {
  QString FileName;
  QString Text;
  int Column;
  int Line;
};

// A golden case of the command, with options and script when given.
TGoldenCase UsesCase(const QString& Name, std::function<void(TTextModuleLink&)> Command,
                     std::function<void(TModuleEditorOptions&)> Options = {},
                     std::function<void(TScriptedAnswerer&)> Script = {}) {
  TGoldenCase result;
  // The name picks the expected text among the fixture's golden files, so two tests that pass the
  // same name, such as "enabled", must end in the same text.
  result.Name = Name;
  result.Command = std::move(Command);
  result.Options = std::move(Options);
  result.Script = std::move(Script);
  return result;
}

// Fixture for editor tests that can also record the message view and fill the module cache. Both
// work through state outside the fixture: messages arrive through EditingHooks(), and the cache is
// reached through ModuleCache(). TearDown takes the cache down again when a test has filled it.
class PascalUsesTest : public PascalEditorTest {
protected:
  void TearDown() override {
    // Only a test that called FillCache has anything to undo. The caches are finalized while both
    // debug switches are still off; then the switches go back on for the tests that follow, and
    // the base class tears down last.
    if (FCacheFilled) {
      FinalizeModuleCaches();
      DebugOptions().SetCreateThread(true);
      DebugOptions().SetAppEvents(true);
    }
    PascalEditorTest::TearDown();
  }

  // The message view records its lines here.
  void RecordMessages() {
    // The lambda holds this and appends to FMessages, so the hook is usable only as long as the
    // fixture lives. Lines reported before this call are not recorded.
    EditingHooks().AddMessage = [this](const QString& FileName, const QString& Text, int Column, int Line) {
      FMessages.push_back({FileName, Text, Column, Line});
    };
  }

  // Units parsed into the module cache: name -> the type declarations of its interface.
  void FillCache(const std::vector<std::pair<QString, QString>>& Units) {
    // Both switches go off before the cache is requested below, so the cache is filled with them
    // already off.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    // The factory has to be registered before ModuleCache() is called. The static_cast below has
    // no run-time check and relies on the cache being the TTextModuleCache made here.
    TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
      return std::make_unique<TTextModuleCache>();
    });
    auto& cache = static_cast<TTextModuleCache&>(*ModuleCache());
    // Each pair becomes a small but complete unit. The second string lands right behind the
    // keyword "type", so it must hold type declarations and nothing else. Passing name and types
    // to one arg() call fills both places at once, so a percent sign inside the types is not taken
    // for a placeholder.
    for (const auto& [name, types] : Units)
      cache.AddParsed(QStringLiteral("/src/") + name + QStringLiteral(".pas"),
                      QStringLiteral("unit %1;\ninterface\ntype\n%2\nimplementation\nend.").arg(name, types));
    FCacheFilled = true;
  }

  // Links the fixture under another file name and compares the buffer with "<fixture>.<case>.pas".
  TPascalModuleEditor& OpenAs(const QString& Fixture, const QString& FileName) {
    // The fixture's name and the linked file name are separate because some tests need the module
    // to be known as Unit1.pas although its text comes from unit_one_line.pas.
    LinkText(ReadFixture(QStringLiteral("uses/") + Fixture).Lines, FileName);
    return Editor();
  }
  ::testing::AssertionResult Matches(const QString& Fixture, const QString& Case) {
    return SameLines(ReadExpected(QStringLiteral("uses/") + Fixture, Case).Lines, *CurrentLink()->Buffer());
  }

  // Lines pile up over the whole test. A test that repeats its steps in a loop must clear the
  // vector before it checks the count.
  std::vector<TViewLine> FMessages;
  bool FCacheFilled = false;
};

// --- adding units ----------------------------------------------------------------------------------

TEST_F(PascalUsesTest, AListWithBlanksDuplicatesAndTheOwnUnitAddsEachOtherUnitOnce) {
  TPascalModuleEditor& editor = OpenAs(QStringLiteral("unit_one_line.pas"), QStringLiteral("Unit1.pas"));
  EXPECT_EQ(editor.AddToUsesClause(true, QStringLiteral("SysUtils, Classes,, Unit1, SysUtils"), false), 4);
  EXPECT_TRUE(Matches(QStringLiteral("unit_one_line.pas"), QStringLiteral("add")));
  // The same list again adds nothing.
  const QStringList before = Lines();
  // The result -1 tells the caller that nothing was added. The lower-case "unit1" and the blanks
  // around " Classes " show that names are trimmed and compared without regard to case.
  EXPECT_EQ(editor.AddToUsesClause(true, QStringLiteral(" Classes , SysUtils, unit1"), false), -1);
  EXPECT_EQ(Lines(), before);
}

TEST_F(PascalUsesTest, ALongOneLineClauseContinuesIndentedByTheBlockIndention) {
  TPascalModuleEditor& editor = OpenAs(QStringLiteral("unit_one_line.pas"), QStringLiteral("Unit1.pas"));
  editor.Options()->SetWrapMargin(40);
  const int endLine =
      editor.AddToUsesClause(true, QStringLiteral("System.Generics.Collections, System.Generics.Defaults"), false);
  EXPECT_TRUE(Matches(QStringLiteral("unit_one_line.pas"), QStringLiteral("wrap")));
  EXPECT_EQ(endLine, 6);
}

TEST_F(PascalUsesTest, AProgramClauseGetsOneLinePerUnit) {
  EXPECT_TRUE(RunGolden(QStringLiteral("uses/program.dpr"),
                        UsesCase(QStringLiteral("add"), [](TTextModuleLink& Link) {
                          auto& editor = dynamic_cast<TPascalModuleEditor&>(*Link.Editor());
                          EXPECT_EQ(editor.AddToUsesClause(true, QStringLiteral("Unit3, Unit4"), false), 6);
                        })));
}

TEST_F(PascalUsesTest, AUnitWithoutClauseGetsANewOne) {
  LinkText({QStringLiteral("unit Bare;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("end.")});
  EXPECT_EQ(Editor().AddToUsesClause(false, QStringLiteral("Foo, Bar"), true), 5);
  EXPECT_EQ(Editor().EditResult()->GetFirstMemberLine(), 4) << "the new clause is the member";
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("unit Bare;"), QStringLiteral("interface"),
                                  QStringLiteral("implementation"), QString(), QStringLiteral("uses"),
                                  QStringLiteral("  Foo, Bar;"), QString(), QStringLiteral("end.")}));
}

TEST_F(PascalUsesTest, DeletingAClauseTakesItsLines) {
  Link(QStringLiteral("uses/two_units.pas"));
  {
    // The inner block ends the batch before Lines() is read. Tests that keep a batch open to the
    // end look at Editor().Code() instead.
    TModuleEditBatch batch(Editor());
    Editor().DeleteUsesClause(Editor().FindUsesClause(false));
  }
  // The clause stood between two blank lines. One of them goes with it, so a single blank line is
  // left between "implementation" and "end.".
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("unit two_units;"), QString(), QStringLiteral("interface"), QString(),
                                  QStringLiteral("uses A, B;"), QString(), QStringLiteral("implementation"), QString(),
                                  QStringLiteral("end.")}));
}

// --- redundant implementation units ----------------------------------------------------------------

TEST_F(PascalUsesTest, AnInterfaceUnitLeavesTheImplementationClauseWithTheOptionEnabled) {
  EXPECT_TRUE(RunGolden(
      QStringLiteral("uses/both_clauses.pas"),
      UsesCase(
          QStringLiteral("enabled"),
          [this](TTextModuleLink& Link) {
            // Recording starts inside the command, so the count checked below covers only what the
            // command itself reports.
            RecordMessages();
            dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).AddToUsesClause(true, QStringLiteral("Foo"), false);
          },
          [](TModuleEditorOptions& Options) {
            // With afmEnabled the unit is removed without a question, which is why this case needs
            // no script.
            dynamic_cast<TPascalEditorOptions&>(Options).SetRemoveModuleFromImplUses(afmEnabled);
          })));
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0].Text, QStringLiteral("Auto removed modules from implementation uses clause: Foo"));
  EXPECT_EQ(FMessages[0].Column, 1);
  EXPECT_EQ(FMessages[0].Line, 9);
  // The emptied clause left the model.
  EXPECT_EQ(Editor().FindUsesClause(false), nullptr);
}

TEST_F(PascalUsesTest, AConfirmedRemovalWithTheBoxTickedTurnsTheOptionOn) {
  // This runs against the same golden file as the enabled option: a confirmed question must give
  // exactly the text of the automatic removal. No options are passed, so the editor asks first.
  EXPECT_TRUE(RunGolden(QStringLiteral("uses/both_clauses.pas"),
                        UsesCase(
                            QStringLiteral("enabled"),
                            [](TTextModuleLink& Link) {
                              dynamic_cast<TPascalModuleEditor&>(*Link.Editor())
                                  .AddToUsesClause(true, QStringLiteral("Foo"), false);
                            },
                            {},
                            [](TScriptedAnswerer& A) {
                              // The answer gives both the button and the state of the check box.
                              // The ticked box makes the choice permanent, which the check of the
                              // option after the run confirms.
                              A.Answer(QStringLiteral("Remove module(s) from implementation uses clause?"), mrYes,
                                       true);
                            })));
  EXPECT_EQ(dynamic_cast<TPascalEditorOptions&>(*Editor().Options()).RemoveModuleFromImplUses(), afmEnabled);
}

TEST_F(PascalUsesTest, ADeclinedRemovalWithTheBoxTickedTurnsTheOptionOffAndKeepsTheClause) {
  OpenAs(QStringLiteral("both_clauses.pas"), QStringLiteral("both_clauses.pas"));
  // Ticking the box also stores a refusal. The option becomes afmDisabled, not merely unchanged.
  Answerer().Answer(QStringLiteral("Remove module(s)"), mrNo, true);
  Editor().AddToUsesClause(true, QStringLiteral("Foo"), false);
  // Declining affects only the removal. Foo is still added to the interface clause, so the unit is
  // listed in both clauses afterwards.
  EXPECT_EQ(Lines().at(8), QStringLiteral("uses Foo;"));
  EXPECT_EQ(Lines().at(4), QStringLiteral("uses Classes, Foo;"));
  EXPECT_EQ(dynamic_cast<TPascalEditorOptions&>(*Editor().Options()).RemoveModuleFromImplUses(), afmDisabled);
}

// --- moving units ------------------------------------------------------------------------------------

TEST_F(PascalUsesTest, AMovedUnitGoesToTheOtherClauseWithItsComma) {
  struct TMoveCase {
    const char* Name;
    int Column;
  };
  for (const TMoveCase& c : {TMoveCase{"first", 5}, TMoveCase{"last", 8}}) {
    EXPECT_TRUE(RunGolden(QStringLiteral("uses/two_units.pas"),
                          UsesCase(QString::fromUtf8(c.Name), [&c](TTextModuleLink& Link) {
                            // The cursor decides which unit moves. MoveUsesClause is given only
                            // the clause, so the cursor has to be placed before the call.
                            Link.EditorInterface()->SetCursor(4, c.Column);
                            auto& editor = dynamic_cast<TPascalModuleEditor&>(*Link.Editor());
                            editor.MoveUsesClause(editor.FindUsesClause(true), true);
                          })))
        << c.Name;
  }
}

TEST_F(PascalUsesTest, MovingTheOnlyImplementationUnitDeletesThatClause) {
  Link(QStringLiteral("uses/two_units.pas"));
  CurrentLink()->EditorInterface()->SetCursor(8, 5);
  Editor().MoveUsesClause(Editor().FindUsesClause(false), false);
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("unit two_units;"), QString(), QStringLiteral("interface"), QString(),
                                  QStringLiteral("uses A, B, C;"), QString(), QStringLiteral("implementation"),
                                  QString(), QStringLiteral("end.")}));
  EXPECT_EQ(Editor().FindUsesClause(false), nullptr);
}

TEST_F(PascalUsesTest, MovingOutsideAUnitOrFromTheKeywordIsRefused) {
  struct TRefusal {
    const char* Fixture;
    int Line;
    int Column;
  };
  // The first case is refused because a program has no second clause to move to. In the second the
  // cursor is inside the word "uses" and so on no unit.
  for (const TRefusal& c : {TRefusal{"program.dpr", 3, 3}, TRefusal{"two_units.pas", 4, 2}}) {
    Link(QStringLiteral("uses/") + QString::fromUtf8(c.Fixture));
    CurrentLink()->EditorInterface()->SetCursor(c.Line, c.Column);
    const QStringList before = Lines();
    TUsesClause* clause = Editor().FindUsesClause(true);
    // A program has no interface part, so the test takes whichever of the two lookups finds a
    // clause.
    if (!clause) clause = Editor().FindUsesClause(false);
    ASSERT_NE(clause, nullptr) << c.Fixture;
    // A try block is used in place of EXPECT_THROW because the text of the message matters too.
    // ADD_FAILURE records the missing exception without throwing one itself.
    try {
      Editor().MoveUsesClause(clause, false);
      ADD_FAILURE() << c.Fixture << ": no refusal";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Unable to move module")) << c.Fixture;
    }
    // A refusal must come before any edit, so the buffer is compared as well.
    EXPECT_EQ(Lines(), before) << c.Fixture;
  }
}

TEST_F(PascalUsesTest, RemovingTheLastUnitsOfAMultiLineClause) {
  LinkText({QStringLiteral("unit Multi;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("uses"), QStringLiteral("  First,"), QStringLiteral("  Second;"), QString(),
            QStringLiteral("end.")});
  // The mover is used directly here, inside a batch that stays open, so the intermediate states
  // are read from Editor().Code().
  TModuleEditBatch batch(Editor());
  TPascalUsesClauseMover mover(&Editor());
  TUsesClause* clause = Editor().FindUsesClause(false);
  ASSERT_NE(clause, nullptr);
  // The lower-case name still finds "Second". As the last unit goes, its line disappears and the
  // comma behind First turns into the closing semicolon.
  mover.RemoveModule(clause, QStringLiteral("second"));
  EXPECT_FALSE(mover.IsUsesClauseEmpty());
  EXPECT_EQ(Editor().Code()->ToStringList().mid(3, 2), (QStringList{QStringLiteral("uses"), QStringLiteral("  First;")}));
  mover.RemoveModule(clause, QStringLiteral("First"));
  // Removing the only unit left takes the "uses" line and the blank line after the clause as well,
  // so "end." directly follows "implementation".
  EXPECT_TRUE(mover.IsUsesClauseEmpty());
  EXPECT_EQ(Editor().Code()->ToStringList(), (QStringList{QStringLiteral("unit Multi;"), QStringLiteral("interface"),
                                                          QStringLiteral("implementation"), QStringLiteral("end.")}));
  // Once the clause is empty, a further removal raises an exception instead of silently doing
  // nothing.
  EXPECT_THROW(mover.RemoveModule(clause, QStringLiteral("Missing")), EKvToolsException);
}

TEST_F(PascalUsesTest, AUnitGoesWithItsInClause) {
  LinkText({QStringLiteral("unit Paths;"), QStringLiteral("interface"),
            QStringLiteral("uses Foo in 'lib/Foo.pas', Bar in 'Bar.pas', Baz;"), QStringLiteral("implementation"),
            QStringLiteral("end.")});
  TModuleEditBatch batch(Editor());
  TPascalUsesClauseMover mover(&Editor());
  TUsesClause* clause = Editor().FindUsesClause(true);
  ASSERT_NE(clause, nullptr);
  // The unit's extent runs from its name over "in" and the quoted path to the comma behind it.
  // Removing only the name would leave "in 'lib/Foo.pas'" attached to nothing.
  mover.RemoveModule(clause, QStringLiteral("Foo"));
  EXPECT_EQ(Editor().Code()->Strings(2), QStringLiteral("uses Bar in 'Bar.pas', Baz;"));
  // Baz is the last unit, so here the comma before it goes and the semicolon stays. The path of
  // Bar must be left untouched although it stands right beside the cut.
  mover.RemoveModule(clause, QStringLiteral("Baz"));
  EXPECT_EQ(Editor().Code()->Strings(2), QStringLiteral("uses Bar in 'Bar.pas';"));
}

TEST_F(PascalUsesTest, AUnitLeavesAClauseIndentedWithATab) {
  LinkText({QStringLiteral("unit Tabbed;"), QStringLiteral("interface"), QStringLiteral("\tuses Foo, Bar;"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  TModuleEditBatch batch(Editor());
  TPascalUsesClauseMover mover(&Editor());
  TUsesClause* clause = Editor().FindUsesClause(true);
  ASSERT_NE(clause, nullptr);
  // A tab is one character but may span several display columns. Foo starts at character index 6,
  // and a cut measured in display columns would hit the wrong text. The tab itself has to survive.
  mover.RemoveModule(clause, QStringLiteral("Foo"));
  EXPECT_EQ(Editor().Code()->Strings(2), QStringLiteral("\tuses Bar;"));
}

// --- automatic completion ----------------------------------------------------------------------------

TEST_F(PascalUsesTest, ReferencedTypesCompleteTheClauseFromTheModuleCache) {
  // The units cover the ways a lookup can end. FooUnit is new to the clause, System and SysInit
  // are used implicitly by every Pascal unit and must not be listed, Classes is in the clause
  // already, and TFrameThing is declared by two units, so the project's framework has to decide.
  FillCache({{QStringLiteral("FooUnit"), QStringLiteral("  TFoo = class\n  end;")},
             {QStringLiteral("System"), QStringLiteral("  TSysThing = class\n  end;")},
             {QStringLiteral("SysInit"), QStringLiteral("  TInitThing = class\n  end;")},
             {QStringLiteral("Classes"), QStringLiteral("  TPersistentThing = class\n  end;")},
             {QStringLiteral("FMX.Foo"), QStringLiteral("  TFrameThing = class\n  end;")},
             {QStringLiteral("Vcl.Foo"), QStringLiteral("  TFrameThing = class\n  end;")}});
  struct TCompletion {
    const char* TypeName;
    bool VclProject;
    QString Added;  // empty: nothing added
  };
  // Integer and TMissing are declared by none of the cached units, so nothing can be added for
  // them. TFrameThing is found in FMX.Foo and in Vcl.Foo, and the VCL project selects the latter.
  const std::vector<TCompletion> cases{
      {"TFoo", false, QStringLiteral("FooUnit")},     {"TSysThing", false, QString()},
      {"TInitThing", false, QString()},               {"TPersistentThing", false, QString()},
      {"Integer", false, QString()},                  {"TMissing", false, QString()},
      {"TFrameThing", true, QStringLiteral("Vcl.Foo")}};
  for (const TCompletion& c : cases) {
    // Each case links the text afresh, so a unit added by one case cannot show up in the clause of
    // the next.
    OpenAs(QStringLiteral("unit_one_line.pas"), QStringLiteral("Unit1.pas"));
    RecordMessages();
    FMessages.clear();
    if (c.VclProject)
      EditingHooks().ActiveProject = [] { return std::optional<TActiveProjectFacts>(TActiveProjectFacts{QStringLiteral("VCL"), {}, {}, {}, {}}); };
    Editor().Options()->SetAutoCompleteUsedUnits(true);
    Editor().CheckReferencedType(QString::fromUtf8(c.TypeName), true);
    if (c.Added.isEmpty()) {
      EXPECT_EQ(Lines().at(4), QStringLiteral("uses Classes;")) << c.TypeName;
      EXPECT_TRUE(FMessages.empty()) << c.TypeName;
    } else {
      EXPECT_EQ(Lines().at(4), QStringLiteral("uses Classes, %1;").arg(c.Added)) << c.TypeName;
      ASSERT_EQ(FMessages.size(), 1u) << c.TypeName;
      EXPECT_EQ(FMessages[0].Text, QStringLiteral("Auto Completed uses clause. Added: ") + c.Added);
      EXPECT_EQ(FMessages[0].Line, 5);
      EXPECT_EQ(FMessages[0].Column, 1);
    }
    // The project is withdrawn after each case so that it does not influence the choice in a later
    // one.
    EditingHooks().ActiveProject = [] { return std::optional<TActiveProjectFacts>(); };
  }
}

TEST_F(PascalUsesTest, ACompletionLeavesAClauseWithADirectiveAndWorksOnlyWithTheOption) {
  FillCache({{QStringLiteral("FooUnit"), QStringLiteral("  TFoo = class\n  end;")}});
  LinkText({QStringLiteral("unit Cond;"), QStringLiteral("interface"), QStringLiteral("uses Classes{$IFDEF X}, Bar{$ENDIF};"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  const QStringList before = Lines();
  // The first call runs with the option still off. FooUnit is cached and missing from the clause,
  // so only the option holds the completion back; in the second call only the directive does.
  Editor().CheckReferencedType(QStringLiteral("TFoo"), true);
  EXPECT_EQ(Lines(), before) << "the option is off by default";
  Editor().Options()->SetAutoCompleteUsedUnits(true);
  Editor().CheckReferencedType(QStringLiteral("TFoo"), true);
  EXPECT_EQ(Lines(), before) << "a clause holding a directive is read-only";
}

// A project whose uses clauses are formatted automatically.
class TAutoFormatStorage : public TProjectStorage {
public:
  int ReadAttribute(const QString& Section, const QString& Ident, int Default) override {
    // Only the auto-format setting is answered with 1. Every other attribute keeps the caller's
    // default, so the storage changes nothing else.
    return Section == SUsesClauseFormatter && Ident == SAutoFormat ? 1 : Default;
  }
};

TEST_F(PascalUsesTest, ANewProcedureCompletesTheClauseForItsParameterTypes) {
  FillCache({{QStringLiteral("FooUnit"), QStringLiteral("  TFoo = class\n  end;")},
             {QStringLiteral("BarUnit"), QStringLiteral("  TBar = class\n  end;")}});
  LinkText({QStringLiteral("unit Client;"), QStringLiteral("interface"), QStringLiteral("uses FooUnit;"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  Editor().Options()->SetAutoCompleteUsedUnits(true);
  RecordMessages();
  // The script stands in for the user at the procedure dialog: it fills in the data and returns
  // true to accept it.
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcData&>(P);
    proc.SetName(QStringLiteral("Run"));
    proc.SetVisibility(scPrivate);
    proc.SetParameters(QStringLiteral("A: TFoo; B: TBar"));
    return true;
  });
  Editor().AddProcedureAtCurLine();
  const QStringList lines = Lines();
  // TFoo needs nothing because FooUnit is in the interface clause, which the implementation sees
  // too. TBar needs BarUnit, and since the procedure is private, the unit goes into a new
  // implementation clause and the interface clause stays as it was.
  EXPECT_EQ(lines.mid(2, 5), (QStringList{QStringLiteral("uses FooUnit;"), QStringLiteral("implementation"), QString(),
                                          QStringLiteral("uses"), QStringLiteral("  BarUnit;")}))
      << lines.join(u'|').toStdString();
  // A single header line proves that the private procedure was not declared in the interface as
  // well.
  EXPECT_EQ(lines.count(QStringLiteral("procedure Run(A: TFoo; B: TBar);")), 1) << lines.join(u'|').toStdString();
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0].Text, QStringLiteral("Auto Completed uses clause. Added: BarUnit"));
}

TEST_F(PascalUsesTest, TypeParametersOfANewGenericProcedureAreNoTypesToComplete) {
  // A unit declaring a type named like the type parameter must not be added for it.
  FillCache({{QStringLiteral("FooUnit"), QStringLiteral("  TFoo = class\n  end;")},
             {QStringLiteral("LetterUnit"), QStringLiteral("  T = class\n  end;\n  U = class\n  end;")}});
  LinkText({QStringLiteral("unit Client;"), QStringLiteral("interface"), QStringLiteral("uses Classes;"),
            QStringLiteral("implementation"), QStringLiteral("end.")});
  Editor().Options()->SetAutoCompleteUsedUnits(true);
  RecordMessages();
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcData&>(P);
    proc.SetName(QStringLiteral("Swap<T: class; U>"));
    proc.SetVisibility(scPrivate);
    // The parameters name three types: T, U and TFoo. T and U are introduced by the procedure's
    // own name, "Swap<T: class; U>", so only TFoo may be looked up. LetterUnit appearing in the
    // clause or in the message would mean that a type parameter was taken for a real type.
    proc.SetParameters(QStringLiteral("var A, B: T; C: U; D: TFoo"));
    return true;
  });
  Editor().AddProcedureAtCurLine();
  const QStringList lines = Lines();
  EXPECT_EQ(lines.mid(2, 5), (QStringList{QStringLiteral("uses Classes;"), QStringLiteral("implementation"), QString(),
                                          QStringLiteral("uses"), QStringLiteral("  FooUnit;")}))
      << lines.join(u'|').toStdString();
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0].Text, QStringLiteral("Auto Completed uses clause. Added: FooUnit"));
}

// --- formatting -----------------------------------------------------------------------------------------

TEST_F(PascalUsesTest, TheFormatterGetsAPseudoUnitAndItsOutputReplacesTheClause) {
  QStringList input;
  EXPECT_TRUE(RunGolden(QStringLiteral("uses/prolog.pas"),
                        UsesCase(QStringLiteral("format"), [&input](TTextModuleLink& Link) {
                           // The formatter never sees the real module. Its input is copied to a
                           // variable outside the command so that it can be checked after the
                           // golden run, and what it writes to Target replaces the clause.
                           EditingHooks().UsesClauseFormatter = [&input](const TUsesClauseFormatterSetup& Setup,
                                                                         const TStrings& Code, TStrings& Target) {
                             input = Code.ToStringList();
                             EXPECT_TRUE(Setup.Compressed);
                             Target.Add(QStringLiteral("uses Classes, SysUtils;"));
                           };
                           Link.EditorInterface()->SetCursor(6, 4);
                           dynamic_cast<TPascalModuleEditor&>(*Link.Editor()).NormalizeUsesClauseAtCursor(false);
                         })));
  // The comment above the clause is handed over with it, between "interface" and "uses". The
  // surrounding lines make the fragment a complete unit that a parser can read.
  EXPECT_EQ(input, (QStringList{QStringLiteral("unit temp;"), QStringLiteral("interface"), QStringLiteral("// used units"),
                                QStringLiteral("uses"), QStringLiteral("  Classes,"), QStringLiteral("  SysUtils;"),
                                QStringLiteral("implementation"), QStringLiteral("end.")}));
}

TEST_F(PascalUsesTest, TheFormatterGetsTheProjectsFactsAndTheOptions) {
  Link(QStringLiteral("uses/prolog.pas"));
  Editor().Options()->SetWrapMargin(60);
  Editor().Options()->SetBlockIndention(3);
  EditingHooks().ActiveProject = [] {
    // The fields are filled by position: the framework, the project's units, its search path, the
    // unit aliases and the unit scope names. The checks below expect each one in the matching
    // field of the setup.
    return std::optional<TActiveProjectFacts>(TActiveProjectFacts{QStringLiteral("FMX"),
                                                                  {QStringLiteral("Main"), QStringLiteral("Helpers")},
                                                                  QStringLiteral("$(BDS)/lib"),
                                                                  QStringLiteral("WinTypes=Windows"),
                                                                  QStringLiteral("System;Vcl")});
  };
  EditingHooks().LibraryPath = [] { return QStringLiteral("/common"); };
  EditingHooks().ExpandRootMacro = [](const QString& Text) {
    return QString(Text).replace(QStringLiteral("$(BDS)"), QStringLiteral("/bds"));
  };
  std::optional<TUsesClauseFormatterSetup> setup;
  // This formatter only keeps the setup and leaves Target empty, which must not be taken as a
  // request to delete the clause.
  EditingHooks().UsesClauseFormatter = [&setup](const TUsesClauseFormatterSetup& Setup, const TStrings&, TStrings&) {
    setup = Setup;
  };
  CurrentLink()->EditorInterface()->SetCursor(6, 4);
  const QStringList before = Lines();
  Editor().NormalizeUsesClauseAtCursor(true);
  ASSERT_TRUE(setup.has_value());
  EXPECT_EQ(setup->MaxLineLength, 60);
  EXPECT_EQ(setup->Indentation, 3);
  EXPECT_FALSE(setup->Compressed) << "the alternate mode inverts the single-line preference: single lines";
  EXPECT_EQ(setup->ModuleUnits, (QStringList{QStringLiteral("Main"), QStringLiteral("Helpers")}));
  // The root macro in the project's path is expanded first, from "$(BDS)/lib" to "/bds/lib". The
  // common library path follows after a semicolon, so the project's own directories are searched
  // first.
  EXPECT_EQ(setup->SearchPath, QStringLiteral("/bds/lib;/common"));
  EXPECT_EQ(setup->UnitAliases, QStringLiteral("WinTypes=Windows"));
  EXPECT_EQ(setup->UnitScopeNames, QStringLiteral("System;Vcl"));
  EXPECT_EQ(Lines(), before) << "a formatter that writes nothing leaves the clause";
}

TEST_F(PascalUsesTest, SeveralClausesAreFormattedFromTheLastToTheFirst) {
  Link(QStringLiteral("uses/two_units.pas"));
  QStringList seen;
  EditingHooks().UsesClauseFormatter = [&seen](const TUsesClauseFormatterSetup&, const TStrings& Code, TStrings& Target) {
    // Index 2 is the first line behind "unit temp;" and "interface". These clauses have no comment
    // above them, so it is the "uses" line itself.
    seen << Code.Strings(2);
    // Two lines for one: the earlier clause must still be found at its line.
    Target.Add(QStringLiteral("uses"));
    // Dropping the five characters of "uses " leaves "C;" or "A, B;" for the second line.
    Target.Add(QStringLiteral("  ") + Code.Strings(2).mid(5));
  };
  TList clauses;
  clauses.Add(Editor().FindUsesClause(true));
  clauses.Add(Editor().FindUsesClause(false));
  Editor().NormalizeUsesClauses(&clauses, false);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("uses C;"), QStringLiteral("uses A, B;")}));
  EXPECT_EQ(Lines(), (QStringList{QStringLiteral("unit two_units;"), QString(), QStringLiteral("interface"), QString(),
                                  QStringLiteral("uses"), QStringLiteral("  A, B;"), QString(),
                                  QStringLiteral("implementation"), QString(), QStringLiteral("uses"),
                                  QStringLiteral("  C;"), QString(), QStringLiteral("end.")}));
}

TEST_F(PascalUsesTest, NormalisingRefusesACursorOffAClauseAndAMissingFormatter) {
  Link(QStringLiteral("uses/prolog.pas"));
  CurrentLink()->EditorInterface()->SetCursor(0, 2);
  try {
    Editor().NormalizeUsesClauseAtCursor(false);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("No uses clause at cursor position"));
  }
  // Now the cursor is on the clause, and the missing formatter is the only reason left to refuse.
  CurrentLink()->EditorInterface()->SetCursor(6, 4);
  try {
    Editor().NormalizeUsesClauseAtCursor(false);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("is not implemented"))) << E.Message().toStdString();
  }
}

TEST_F(PascalUsesTest, AutomaticFormattingRunsOnlyWhenTheProjectAsksForIt) {
  int runs = 0;
  const auto add = [&] {
    OpenAs(QStringLiteral("unit_one_line.pas"), QStringLiteral("Unit1.pas"));
    EditingHooks().UsesClauseFormatter = [&runs](const TUsesClauseFormatterSetup&, const TStrings&, TStrings& Target) {
      ++runs;
      // The formatter writes exactly what the plain addition produces, so the text cannot tell
      // whether it ran. The counter can.
      Target.Add(QStringLiteral("uses Classes, SysUtils;"));
    };
    Editor().AddToUsesClause(true, QStringLiteral("SysUtils"), false);
  };
  add();
  EXPECT_EQ(runs, 0) << "the base project storage keeps auto-format off";
  EXPECT_EQ(Lines().at(4), QStringLiteral("uses Classes, SysUtils;"));
  TProjectStorage::RegisterClass([]() -> std::unique_ptr<TProjectStorage> { return std::make_unique<TAutoFormatStorage>(); });
  add();
  // The registration outlives the editor and the test, so it is withdrawn before the results are
  // checked.
  TProjectStorage::RegisterClass(nullptr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Lines().at(4), QStringLiteral("uses Classes, SysUtils;"));
}

// --- the use-unit command ---------------------------------------------------------------------------------

TEST_F(PascalUsesTest, TheUseUnitDialogChoosesUnitsAndTarget) {
  OpenAs(QStringLiteral("two_units.pas"), QStringLiteral("two_units.pas"));
  CurrentLink()->EditorInterface()->SetCursor(2, 0);
  const QStringList before = Lines();
  Editor().UseModule(nullptr);
  EXPECT_EQ(Lines(), before) << "cancelled by default";
  bool offeredPublic = false;
  // Both parameters are read and written. The suggested section has to be saved before it is
  // overwritten with the user's choice.
  EditingHooks().UseUnitDialog = [&offeredPublic](QString& Modules, bool& IsPublic) {
    offeredPublic = IsPublic;
    Modules = QStringLiteral("D");
    IsPublic = false;
    return true;
  };
  Editor().UseModule(nullptr);
  EXPECT_TRUE(offeredPublic) << "the cursor stands before the implementation";
  // The dialog's answer wins over the suggestion: D joins C in the implementation clause although
  // the interface was offered.
  EXPECT_EQ(Lines().at(8), QStringLiteral("uses C, D;"));
}

}  // namespace
}  // namespace kyx::test
