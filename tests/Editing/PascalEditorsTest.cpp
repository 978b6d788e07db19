/*
 * Checks a Pascal module editor on small units: the places it picks for new text, the text it
 * generates, and how it adds, synchronises and deletes routines and declares types. A test
 * typically links a fixture or literal lines to an editor, scripts the dialog's answer beforehand,
 * runs one command and compares the buffer with the expected lines. Cursor lines, positions and
 * buffer indices count from 0, while the line numbers in the editor's messages count from 1.
 * Refused edits arrive as EKvToolsException and have to leave the text as it was.
 */
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/Editable.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// --- positions ---------------------------------------------------------------------------------------

struct TPositionCase {
  // The numbers are line indices into the fixture, counted from 0, at which new text would go in.
  // DFMLine is the line of the form's resource directive, with -1 for none.
  const char* Fixture;
  int DeclPublic;
  int DeclPrivate;
  int Impl;
  int UsesPublic;
  int UsesPrivate;
  int DFMLine;
};

class PascalEditorPositions : public PascalEditorTest, public ::testing::WithParamInterface<TPositionCase> {};

TEST_P(PascalEditorPositions, FollowTheLayoutOfTheUnit) {
  const TPositionCase& c = GetParam();
  TPascalModuleEditor& editor = Open(QString::fromUtf8(c.Fixture));
  TModuleEditBatch batch(editor);
  // A null parent asks for the unit's own level. Passing a routine instead moves the place inside
  // that routine, as NestedScopesGoInsideTheParentRoutine shows.
  EXPECT_EQ(editor.DefDeclInsPos(nullptr, true), c.DeclPublic) << "public declaration";
  EXPECT_EQ(editor.DefDeclInsPos(nullptr, false), c.DeclPrivate) << "private declaration";
  EXPECT_EQ(editor.DefImplInsPos(nullptr), c.Impl) << "implementation";
  EXPECT_EQ(editor.DefUsesInsPos(true), c.UsesPublic) << "interface uses clause";
  EXPECT_EQ(editor.DefUsesInsPos(false), c.UsesPrivate) << "implementation uses clause";
  EXPECT_EQ(editor.GetDFMLineNr(), c.DFMLine);
}

INSTANTIATE_TEST_SUITE_P(
    Units, PascalEditorPositions,
    ::testing::Values(
        // The interface ends with a type: public declarations go right after its last line;
        // implementations after the last routine; private declarations before the first one.
        TPositionCase{"unit_types.pas", 8, 11, 18, 3, 10, -1},
        // A form unit without routines: nothing goes above the resource directive.
        // The form variable is no entity of the model: public declarations follow the class.
        TPositionCase{"form_unit.pas", 10, 17, 17, 3, 15, 16}));

TEST_F(PascalEditorTest, NestedScopesGoInsideTheParentRoutine) {
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  TModuleEditBatch batch(editor);
  TCodeItem* first = FindItem(QStringLiteral("First"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(editor.DefImplInsPos(first), 12) << "before the parent's begin";
  EXPECT_EQ(editor.DefDeclInsPos(first, false), 12) << "after the parent's heading";
}

TEST_F(PascalEditorTest, AProgramTakesItsUsesClauseBelowTheHeading) {
  TPascalModuleEditor& editor = Open(QStringLiteral("program.pas"));
  TModuleEditBatch batch(editor);
  EXPECT_EQ(editor.DefUsesInsPos(true), 1);
  EXPECT_EQ(editor.DefUsesInsPos(false), 1);
}

TEST_F(PascalEditorTest, AUnitWithoutImplementationRefusesPositionsInIt) {
  TPascalModuleEditor& editor = Open(QStringLiteral("no_impl.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  {
    // The braces end the batch before the final comparison, so whatever the batch does on its
    // destruction is included in what is compared.
    TModuleEditBatch batch(editor);
    // The public declaration is refused as well, although its own place would be in the interface.
    // Of the positions asked for here, just the interface uses clause is still answered.
    const std::vector<std::function<int()>> refused{
        [&] { return editor.DefDeclInsPos(nullptr, true); },
        [&] { return editor.DefDeclInsPos(nullptr, false); },
        [&] { return editor.DefImplInsPos(nullptr); },
        [&] { return editor.DefUsesInsPos(false); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
      // A call that returns is reported with its index and its answer, and the remaining calls
      // still run. An exception of another type is not caught here and fails the test.
      try {
        const int pos = refused[i]();
        ADD_FAILURE() << "position " << i << " answered " << pos;
      } catch (const EKvToolsException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("The unit has no implementation section")) << i;
      }
    }
    EXPECT_EQ(editor.DefUsesInsPos(true), 3) << "the interface uses clause still has its place";
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

// --- generated text ----------------------------------------------------------------------------------

struct TBodyCase {
  TMethodKind Kind;
  bool ToDo;
  const char* Expected;
};

class PascalEditorBodies : public PascalEditorTest, public ::testing::WithParamInterface<TBodyCase> {};

TEST_P(PascalEditorBodies, HoldTheResultAndTheTodoItem) {
  const TBodyCase& c = GetParam();
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  editor.Options()->SetAddToDoItem(c.ToDo);
  // This data is filled by hand and belongs to no module. The name matters because the to-do line
  // quotes it.
  TProcData proc;
  proc.SetName(QStringLiteral("Calc"));
  proc.SetMethodKind(c.Kind);
  EXPECT_EQ(editor.DefaultProcBody(&proc), QString::fromUtf8(c.Expected));
}

// Of the four kinds, functions and operators get a result line whose right side is left open; a
// procedure or method without a to-do item gives an empty string. When both parts are present the
// to-do line comes first, and CR LF stands between them but not at the end.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PascalEditorBodies,
    ::testing::Values(TBodyCase{mkProcedure, false, ""}, TBodyCase{mkMethod, false, ""},
                      TBodyCase{mkFunction, false, "Result := ;"}, TBodyCase{mkOperator, false, "Result := ;"},
                      TBodyCase{mkProcedure, true, "// TODO -cKv: Calc default body inserted"},
                      TBodyCase{mkFunction, true, "// TODO -cKv: Calc default body inserted\r\nResult := ;"}));

// --- adding a procedure -----------------------------------------------------------------------------

TGoldenCase AddProcCase(const QString& Name, std::function<bool(TEditable&)> Script = {}) {
  TGoldenCase golden;
  golden.Name = Name;
  // Without a script nothing is registered and the dialog's proposals are accepted unchanged. The
  // outer lambda delays the registration until the golden runner calls it, so it captures Script
  // by value: the parameter no longer exists by then.
  if (Script) golden.Script = [Script](TScriptedAnswerer&) { TEditorScripts::Add(etProcData, Script); };
  // The link hands out the general editor type, so the command goes through PascalModuleEditor.
  // For an editor of another kind that would give the null object, whose AddProcedureAtCurLine
  // throws.
  golden.Command = [](TTextModuleLink& L) { PascalModuleEditor(L.Editor())->AddProcedureAtCurLine(); };
  return golden;
}

TEST_F(PascalEditorTest, AddsAPublicProcedureAfterTheInterfaceTypeAndTheLastRoutine) {
  TGoldenCase golden = AddProcCase(QStringLiteral("addproc"));
  golden.Verify = [this](TTextModuleLink& L) {
    // The position table gives 8 for a public declaration in this unit. The heading itself lands
    // one line further down, on 9, and that is the line the edit result has to report.
    EXPECT_EQ(L.Editor()->EditResult()->GetFirstMemberLine(), 9) << "the member is the declaration";
    EXPECT_EQ(TEditorScripts::Runs(), std::vector<uint16_t>{etProcData}) << "the procedure dialog ran";
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/unit_types.pas"), golden));
}

TEST_F(PascalEditorTest, APrivateProcedureOfAFormUnitGoesBelowTheResourceDirective) {
  EXPECT_TRUE(RunGolden(QStringLiteral("procs/form_unit.pas"), AddProcCase(QStringLiteral("private"), [](TEditable& P) {
                          dynamic_cast<TProcData&>(P).SetVisibility(scPrivate);
                          return true;
                        })));
}

TEST_F(PascalEditorTest, TheDefaultNameIsMadeUniqueAndASelectionThatIsNoNameIsIgnored) {
  TPascalModuleEditor& editor = Open(QStringLiteral("taken.pas"));
  editor.AddProcedureAtCurLine();
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  // Whole lines are counted, so two hits mean the heading in the interface and the one above the
  // body. The default name NewProcedure is taken in this unit, hence the 2 at its end.
  EXPECT_EQ(lines.count(QStringLiteral("procedure NewProcedure2;")), 2) << lines.join(u'|').toStdString();
}

TEST_F(PascalEditorTest, ASelectedIdentifierNamesTheProcedure) {
  LinkText({QStringLiteral("unit Sel;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("procedure A;"), QStringLiteral("begin"), QStringLiteral("  Compute;"), QStringLiteral("end;"),
            QStringLiteral("end.")});
  CurrentLink()->EditorInterface()->SetCursor(5, 4);
  PascalModuleEditor(CurrentLink()->Editor())->AddProcedureAtCurLine();
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  EXPECT_EQ(lines.count(QStringLiteral("procedure Compute;")), 2) << lines.join(u'|').toStdString();
}

TEST_F(PascalEditorTest, ACancelledDialogWritesNothing) {
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  // Returning false stands for cancelling the dialog. AddProc then reports this through its result
  // and not through an exception.
  TEditorScripts::Add(etProcData, [](TEditable&) { return false; });
  EXPECT_FALSE(editor.AddProc(nullptr, nullptr));
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

TEST_F(PascalEditorTest, AUnitWithoutImplementationRefusesANewProcedureAndKeepsItsText) {
  TPascalModuleEditor& editor = Open(QStringLiteral("no_impl.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  try {
    editor.AddProcedureAtCurLine();
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("The unit has no implementation section"));
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
  // The missing section has to be noticed ahead of the dialog; otherwise the user would fill in
  // data that cannot be written.
  EXPECT_TRUE(TEditorScripts::Runs().empty()) << "refused before the dialog";
}

struct TScriptedProcCase {
  // Name also becomes the suffix of the test's name, so it has to be unique in the table and
  // consist of letters, digits or underscores.
  const char* Name;
  // Plays the user in the dialog: it receives the data with the editor's proposals already filled
  // in, such as the name NewProcedure, and changes only what the case is about.
  std::function<void(TProcData&)> Change;
  QStringList Expected;  // in order, as a run of lines of the result
  QStringList Absent;    // lines that must not appear
};

class PascalEditorScriptedProcs : public PascalEditorTest, public ::testing::WithParamInterface<TScriptedProcCase> {};

TEST_P(PascalEditorScriptedProcs, WriteWhatTheDialogChose) {
  const TScriptedProcCase& c = GetParam();
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  // The script has to be registered before the command that opens the dialog. Capturing c by
  // reference works because the parameter outlives the test body.
  TEditorScripts::Add(etProcData, [&c](TEditable& P) {
    c.Change(dynamic_cast<TProcData&>(P));
    return true;
  });
  editor.AddProcedureAtCurLine();
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  const QString all = lines.join(u'|');
  // Joining both sides with the same separator makes this a check for consecutive lines in the
  // given order: an extra line in between breaks the match. Absent lines are compared whole,
  // indentation included.
  EXPECT_TRUE(all.contains(c.Expected.join(u'|'))) << all.toStdString();
  for (const QString& absent : c.Absent) EXPECT_FALSE(lines.contains(absent)) << absent.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, PascalEditorScriptedProcs,
    ::testing::Values(
        TScriptedProcCase{"External",
                          [](TProcData& P) {
                            // The directive set is read, extended and handed back, so directives
                            // that were already proposed are kept.
                            TMethodDirectives d = P.Directives();
                            d.Include(pdExternal);
                            d.Include(pdDelayed);
                            P.SetDirectives(d);
                            // The quotes are part of the value, as the text goes into the heading
                            // as given. Being external, the routine gets no body, which is why the
                            // to-do line must be absent.
                            P.SetExternalSpec(QStringLiteral("'lib.dll'"));
                          },
                          {QStringLiteral("end;"), QString(), QStringLiteral("procedure NewProcedure; external 'lib.dll' delayed;"),
                           QString(), QStringLiteral("end.")},
                          {QStringLiteral("  // TODO -cKv: NewProcedure default body inserted")}},
        TScriptedProcCase{"Forward",
                          [](TProcData& P) {
                            // As a private routine the forward heading goes straight into the
                            // implementation, ahead of First, with a blank line on either side and
                            // no body of its own.
                            P.SetVisibility(scPrivate);
                            TMethodDirectives d = P.Directives();
                            d.Include(pdForward);
                            P.SetDirectives(d);
                          },
                          {QStringLiteral("implementation"), QString(), QStringLiteral("procedure NewProcedure; forward;"),
                           QString(), QStringLiteral("procedure First;")},
                          {}},
        TScriptedProcCase{"Function",
                          [](TProcData& P) {
                            // DataName carries the result type: together with the kind it produces
                            // "function NewProcedure: Integer;" and the open result line in the
                            // body.
                            P.SetMethodKind(mkFunction);
                            P.SetDataName(QStringLiteral("Integer"));
                          },
                          {QStringLiteral("function NewProcedure: Integer;"), QStringLiteral("begin"),
                           QStringLiteral("  // TODO -cKv: NewProcedure default body inserted"),
                           QStringLiteral("  Result := ;"), QStringLiteral("end;")},
                          {}}),
    [](const ::testing::TestParamInfo<TScriptedProcCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PascalEditorTest, TheDeclarationNeverShowsExternalOrDelayed) {
  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  TEditorScripts::Add(etProcData, [](TEditable& P) {
    auto& proc = dynamic_cast<TProcData&>(P);
    TMethodDirectives d = proc.Directives();
    d.Include(pdExternal);
    proc.SetDirectives(d);
    proc.SetExternalSpec(QStringLiteral("'lib.dll'"));
    return true;
  });
  editor.AddProcedureAtCurLine();
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  EXPECT_EQ(lines.at(9), QStringLiteral("procedure NewProcedure;")) << lines.join(u'|').toStdString();
}

TEST(PascalEditorGenerics, ImplementationNamesListTheTypeParametersOnly) {
  // A generic parameter list reads alike whatever the language mode's switch of generic type
  // references (set by the explorers' start-up) says.
  const bool savedGenerics = DelphiLanguageSupportsGenerics.load();
  // Puts the global switch back when the scope is left, also by an exception, so the values stored
  // in the loop do not leak into later tests of the same process.
  struct TRestore {
    bool Saved;
    ~TRestore() { DelphiLanguageSupportsGenerics.store(Saved); }
  } restore{savedGenerics};
  for (const bool generics : {true, false}) {
    DelphiLanguageSupportsGenerics.store(generics);
    SCOPED_TRACE(generics ? "generics switched on" : "generics switched off");
    // A constraint is dropped from its colon up to the next semicolon or the closing bracket, and
    // the remaining names are joined by a comma and a blank: "T: class; U" becomes "T, U".
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Max<T: class; U>")), QStringLiteral("Max<T, U>"));
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Pair<K, V: record>")), QStringLiteral("Pair<K, V>"));
    // The constraint has angle brackets of its own, so the end of the list depends on nesting.
    // Stopping at the first ">" would leave a stray one behind.
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Max<T: IComparable<T>>")), QStringLiteral("Max<T>"));
    // A comma before a colon separates parameters, as in "K, V: record", but after a colon it
    // separates constraints. Here IEquatable must therefore not become a parameter; the semicolon
    // is what starts V.
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Find<K: TBase<K>, IEquatable<K>; V>")), QStringLiteral("Find<K, V>"));
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Plain")), QStringLiteral("Plain"));
    EXPECT_EQ(NormalizeGenericName(QStringLiteral("Odd<;>")), QStringLiteral("Odd<;>")) << "no parameter list";
  }
}

// --- synchronising a pair ------------------------------------------------------------------------

struct TSyncCase {
  // CursorLine lies in the part that serves as the model, ChangedLine is the heading line of the
  // other part, and Expected is that line's full text afterwards.
  const char* Name;
  int CursorLine;
  int ChangedLine;
  const char* Expected;
};

class PascalEditorSync : public PascalEditorTest, public ::testing::WithParamInterface<TSyncCase> {};

TEST_P(PascalEditorSync, RewritesOnlyTheCounterpartHeading) {
  const TSyncCase& c = GetParam();
  Open(QStringLiteral("sync.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  // In a line starting with "procedure ", column 12 is the third character of the routine's name.
  CurrentLink()->EditorInterface()->SetCursor(c.CursorLine, 12);
  PascalModuleEditor(CurrentLink()->Editor())->SyncImplDecl();
  // The expectation is the old text with a single line exchanged, so an added, lost or otherwise
  // altered line elsewhere fails the test too.
  QStringList expected = before;
  expected[c.ChangedLine] = QString::fromUtf8(c.Expected);
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList().join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// Example for the second case: the declaration "procedure Keep(A: Integer); // keep" takes over
// the parameter B from the implementation and becomes "procedure Keep(A, B: Integer); // keep".
INSTANTIATE_TEST_SUITE_P(
    Pairs, PascalEditorSync,
    ::testing::Values(
        // From an implementation: the declaration keeps its calling convention and overload
        // (written in the language's order of directives).
        TSyncCase{"FromImplementation", 14, 7, "procedure Calc(A, B: Integer); overload; stdcall;"},
        // A comment behind the rewritten heading stays.
        TSyncCase{"KeepsTrailingComment", 18, 8, "procedure Keep(A, B: Integer); // keep"},
        // From a declaration: the implementation has neither calling convention nor overload.
        TSyncCase{"FromDeclaration", 10, 24, "procedure Ext(A, B: Integer);"},
        // An external implementation keeps its "external" directive and library name.
        TSyncCase{"ExternalStays", 9, 22, "procedure Lib(A, B: Integer); external 'lib.dll';"}),
    [](const ::testing::TestParamInfo<TSyncCase>& Info) { return std::string(Info.param.Name); });

TEST_F(PascalEditorTest, SynchronisingRefusesWhatHasNoCounterpart) {
  Open(QStringLiteral("sync.pas"));
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  const std::vector<std::pair<int, QString>> cases{
      {1, QStringLiteral("No entity found to synchronize at line 2")},
      {5, QStringLiteral("Entity TKind cannot be synchronized (line 6)")},
      {28, QStringLiteral("No declaration/implementation associated with Alone (line 29)")},
  };
  for (const auto& [line, message] : cases) {
    CurrentLink()->EditorInterface()->SetCursor(line, 12);
    try {
      PascalModuleEditor(CurrentLink()->Editor())->SyncImplDecl();
      ADD_FAILURE() << "no refusal at line " << line;
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), message);
    }
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

// --- deleting a pair -------------------------------------------------------------------------------

TEST_F(PascalEditorTest, DeletingARoutineRemovesBothParts) {
  Open(QStringLiteral("sync.pas"));
  auto& editor = dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor());
  auto* calc = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Calc")));
  ASSERT_NE(calc, nullptr);
  // The lookup by name yields one of the two parts, and DeleteProc has to reach the other from it.
  // The check that follows therefore searches the whole text for the name.
  editor.DeleteProc(calc);
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("Calc"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("procedure Keep(A: Integer); // keep")));
}

TEST_F(PascalEditorTest, OverlappingPartsAreNotDeleted) {
  Open(QStringLiteral("sync.pas"));
  auto& editor = dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor());
  auto* calc = dynamic_cast<TProcData*>(FindItem(QStringLiteral("Calc")));
  ASSERT_NE(calc, nullptr);
  // The item found may be either part. A part that has no link in one direction is itself that end
  // of the pair, so both pointers are set whichever part was found.
  TProcItem* impl = calc->Impl() ? calc->Impl() : calc;
  TProcItem* decl = calc->Decl() ? calc->Decl() : calc;
  ASSERT_NE(impl, decl);
  // Changes just the model and not the text: the declaration's range now reaches the
  // implementation's heading line, so the two ranges share a line.
  decl->SetEndLine(impl->LineNr());  // an implementation nested in its own declaration's range
  const QStringList before = CurrentLink()->Buffer()->ToStringList();
  try {
    editor.DeleteProc(calc);
    ADD_FAILURE() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot delete internally redefined procedure"));
  }
  EXPECT_EQ(CurrentLink()->Buffer()->ToStringList(), before);
}

// --- empty implementations ---------------------------------------------------------------------------

TEST_F(PascalEditorTest, OnlyABareBeginEndHoldsNoCode) {
  LinkText({QStringLiteral("unit Bodies;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("procedure Empty;"), QStringLiteral("begin"), QStringLiteral("end;"),
            QStringLiteral("procedure OneLine;"), QStringLiteral("begin end;"),
            QStringLiteral("procedure Stmt;"), QStringLiteral("begin"), QStringLiteral("  X := 1;"), QStringLiteral("end;"),
            QStringLiteral("procedure Call;"), QStringLiteral("begin"), QStringLiteral("  Beep;"), QStringLiteral("end;"),
            QStringLiteral("procedure Broken;"), QStringLiteral("begin"), QStringLiteral("  S := 'open;"),
            QStringLiteral("end;"), QStringLiteral("end.")});
  auto& editor = dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor());
  TModuleEditBatch batch(editor);
  // A body counts as empty whether begin and end share a line or not. "Broken" has a string that
  // is never closed and counts as code, so text that cannot be read properly is not taken for an
  // empty body.
  const std::vector<std::pair<const char*, bool>> cases{
      {"Empty", false}, {"OneLine", false}, {"Stmt", true}, {"Call", true}, {"Broken", true}};
  for (const auto& [name, hasCode] : cases) {
    auto* proc = dynamic_cast<TProcItem*>(FindItem(QString::fromUtf8(name)));
    ASSERT_NE(proc, nullptr) << name;
    EXPECT_EQ(editor.ProcContainsCode(proc), hasCode) << name << " " << proc->LineNr() << " " << proc->HeaderEndLine() << " " << proc->BeginLine() << " " << proc->EndLine();
  }
  // An item that was never parsed has no lines to look at, and the answer leans to "has code" for
  // the same reason.
  TProcData unplaced;
  EXPECT_TRUE(editor.ProcContainsCode(&unplaced)) << "a routine without valid positions counts as code";
}

// --- interface, options, tools -----------------------------------------------------------------------

TEST_F(PascalEditorTest, OnlyPascalEditorsAnswerThePascalInterface) {
  // The lookup answers with an object even for a null editor, so callers test IsNull() and not the
  // pointer. Commands on that object throw.
  EXPECT_TRUE(PascalModuleEditor(nullptr)->IsNull());
  EXPECT_THROW(PascalModuleEditor(nullptr)->AddProcedureAtCurLine(), EKvToolsException);
  TModuleEditor plain(nullptr, nullptr);
  EXPECT_TRUE(PascalModuleEditor(&plain)->IsNull());
  EXPECT_EQ(PascalModuleEditor(&plain), PascalModuleEditor(nullptr)) << "one null object";

  TPascalModuleEditor& editor = Open(QStringLiteral("unit_types.pas"));
  EXPECT_FALSE(PascalModuleEditor(&editor)->IsNull());
  EXPECT_EQ(editor.LanguageKind(), lanPascal);
  EXPECT_EQ(editor.DefaultProcRenameScope(), rsModule);

  TPascalEditorTool tool(&editor);
  EXPECT_EQ(tool.PascalEditor(), &editor);
  // The wizard can be built on an editor that is not a Pascal one; the type is checked when
  // PascalEditor() is called, and the failure is an EInvalidCast.
  TPascalEditorWizard wizard(&plain);
  EXPECT_THROW(wizard.PascalEditor(), EInvalidCast);
}

TEST_F(PascalEditorTest, PascalOptionsPublishRemoveModuleFromImplUses) {
  auto* options = dynamic_cast<TPascalEditorOptions*>(TModuleEditorOptions::Instance(lanPascal));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->RemoveModuleFromImplUses(), afmConfirm);
  const TPropInfo* found = nullptr;
  for (const TPropInfo* prop : options->PublishedClass().Properties())
    if (prop->Name() == QStringLiteral("RemoveModuleFromImplUses")) found = prop;
  ASSERT_NE(found, nullptr);
  // The Pascal table consists of the general editor options plus exactly one property. Publishing
  // another Pascal option means raising this number.
  EXPECT_EQ(options->PublishedClass().Properties().size(),
            TModuleEditorOptions::PublishedTable().Properties().size() + 1)
      << "the module editor options are published too";
}

// --- declarations of types ----------------------------------------------------------------------

QStringList TypelessUnit() {
  return {QStringLiteral("unit Types;"), QStringLiteral("interface"), QStringLiteral("implementation"),
          QStringLiteral("end.")};
}

std::unique_ptr<TDelegateItem> Delegate(const QString& Name) {
  // The item stands outside any module, so its name and language are set by hand. AddDeclaration
  // is given a raw pointer, and the unique_ptr held by the test keeps the ownership.
  auto result = std::make_unique<TDelegateItem>();
  result->SetName(Name);
  result->SetLanguage(TSourceLanguage::Instance(lanPascal));
  return result;
}

TEST_F(PascalEditorTest, AProceduralTypeOpensATypeSectionOnlyWhenNoneIsThere) {
  LinkText(TypelessUnit());
  std::unique_ptr<TDelegateItem> first = Delegate(QStringLiteral("TFirst"));
  {
    TModuleEditBatch batch(Editor());
    // Inserting at 2 puts a blank line on 2 and "type" on 3, which leaves 4 for the declaration;
    // the result is the line of the declaration and not the insert position.
    EXPECT_EQ(Editor().AddDeclaration(first.get(), 2, nullptr), 4) << "behind the blank line and \"type\"";
  }
  QStringList lines = Lines();
  // The declaration line is taken from the result itself, so this comparison pins down the layout
  // around it and leaves its exact wording open.
  EXPECT_EQ(lines.mid(1, 5).join(u'|').toStdString(),
            QStringList({QStringLiteral("interface"), QString(), QStringLiteral("type"), lines.at(4), QString()})
                .join(u'|')
                .toStdString());
  EXPECT_TRUE(lines.at(4).contains(QStringLiteral("TFirst"))) << lines.at(4).toStdString();

  // The re-parsed module has a procedural type now: the next one needs no "type".
  std::unique_ptr<TDelegateItem> second = Delegate(QStringLiteral("TSecond"));
  {
    // The second declaration needs a batch of its own: the first one has to end so that the module
    // is parsed again and knows TFirst.
    TModuleEditBatch batch(Editor());
    Editor().AddDeclaration(second.get(), 5, nullptr);
  }
  lines = Lines();
  EXPECT_EQ(lines.count(QStringLiteral("type")), 1) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.at(5).contains(QStringLiteral("TSecond"))) << lines.join(u'|').toStdString();
}

TEST_F(PascalEditorTest, AClassRightAfterTheTypeKeywordGetsNoBlankLine) {
  // The keyword is recognised in capitals and with blanks around it. A class inserted at 3 stays
  // on 3 right below it, whereas after the constant a blank line takes 3 and the class moves to 4.
  const std::vector<std::pair<QStringList, int>> cases{
      {{QStringLiteral("unit C;"), QStringLiteral("interface"), QStringLiteral("  TYPE "), QStringLiteral("implementation"),
        QStringLiteral("end.")},
       3},
      {{QStringLiteral("unit C;"), QStringLiteral("interface"), QStringLiteral("const X = 1;"),
        QStringLiteral("implementation"), QStringLiteral("end.")},
       4},
  };
  for (const auto& [text, declLine] : cases) {
    LinkText(text);
    TClassItem cls;
    cls.SetName(QStringLiteral("TNew"));
    cls.SetLanguage(TSourceLanguage::Instance(lanPascal));
    // Declared after cls, so the batch is destroyed first and the class item is still alive when
    // it ends.
    TModuleEditBatch batch(Editor());
    EXPECT_EQ(Editor().AddDeclaration(&cls, 3, nullptr), declLine) << text.at(2).toStdString();
    // The batch is still open, so the text is read through the editor's Code(). The line above the
    // class must be blank in the second case and the keyword in the first.
    EXPECT_EQ(Editor().Code()->Strings(declLine - 1).trimmed().isEmpty(), declLine == 4) << text.at(2).toStdString();
  }
}

}  // namespace
}  // namespace kyx::test
