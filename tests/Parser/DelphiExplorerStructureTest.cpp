// Unit structure and keyword dispatch of the Delphi grammar: module headers, sections, uses
// clauses, code sections, local code of routines, the progress callback and the registration.
#include "DelphiExplorerTestSupport.h"

#include "Platform/Rtl/Classes.h"
#include "support/TempDir.h"

#include <QDir>

using namespace kyx;
using namespace kyx::test;

namespace {

// Adds nothing to the shared fixture; it gives these tests their own suite name. The fixture
// initialises the language and explorer registries before each test and takes them down after it,
// so no test sees the registry or language mode of another.
class DelphiExplorerStructureTest : public DelphiExplorerTest {};

// --- module headers and sections ----------------------------------------------------------------

TEST_F(DelphiExplorerStructureTest, ModuleHeaderWordsGiveTheModuleType) {
  // Code doubles as the trace label of its case. The LIBRARY row is in capitals to show that
  // header words match without regard to case, and the first row that a dotted unit name is kept
  // whole.
  struct TCase {
    const char* Code;
    TModuleType Type;
    const char* Name;
  } cases[] = {
      {"unit Foo.Bar;\ninterface\nimplementation\nend.", mtUnit, "Foo.Bar"},
      {"program P;\nbegin\nend.", mtProgram, "P"},
      {"LIBRARY L;\nbegin\nend.", mtLibrary, "L"},
      {"package Pk;\nrequires rtl;\nend.", mtPackage, "Pk"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    // Parse replaces the fixture's explorer, so m is used only within its own pass of the loop.
    TModuleItem* m = Parse(QString::fromLatin1(c.Code));
    EXPECT_EQ(m->ModuleType(), c.Type);
    EXPECT_EQ(m->Name(), QString::fromLatin1(c.Name));
    EXPECT_EQ(AllMessages(smtError), "");
  }
  // Starts as mtNone so that the failed lookup of "interface" can be shown to leave the output
  // parameter untouched, not merely to return false.
  TModuleType type = mtNone;
  EXPECT_FALSE(StrToModuleType(u"interface", type));
  EXPECT_EQ(type, mtNone);
  EXPECT_TRUE(StrToModuleType(u"Package", type));
  EXPECT_EQ(type, mtPackage);
}

TEST_F(DelphiExplorerStructureTest, InterfaceWithoutHeaderMakesAUnit) {
  TModuleItem* m = Parse(QStringLiteral("// no header\n\ninterface\n\ntype\n  T = Integer;\nimplementation\nend."));
  EXPECT_EQ(m->ModuleType(), mtUnit);
  EXPECT_EQ(m->IntfLineNr(), 2);
  EXPECT_EQ(m->ImplLineNr(), 6);
  auto sections = All<TModuleSectionItem>(m);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0]->Section(), msInterface);
  EXPECT_EQ(sections[0]->LineNr(), 2);
  EXPECT_EQ(sections[1]->Section(), msImplementation);
}

TEST_F(DelphiExplorerStructureTest, SectionsSetLinesAndVisibility) {
  TModuleItem* m = Parse(QStringLiteral(
      "unit U;\n"                 // 0
      "interface\n"               // 1
      "procedure Pub;\n"          // 2
      "implementation\n"          // 3
      "procedure Priv;\n"         // 4
      "begin\n"                   // 5
      "end;\n"                    // 6
      "procedure Pub;\n"          // 7
      "begin\n"                   // 8
      "end;\n"                    // 9
      "initialization\n"          // 10
      "  if True then begin\n"    // 11
      "    Pub;\n"                // 12
      "  end;\n"                  // 13
      "  Priv;\n"                 // 14
      "finalization\n"            // 15
      "  Priv;\n"                 // 16
      "end.\n"));                 // 17
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(m->IntfLineNr(), 1);
  EXPECT_EQ(m->ImplLineNr(), 3);
  auto procs = All<TProcData>(m);
  ASSERT_EQ(procs.size(), 3u);
  EXPECT_EQ(procs[0]->Name(), QStringLiteral("Pub"));
  EXPECT_TRUE(procs[0]->IsPublic());
  EXPECT_EQ(procs[1]->Name(), QStringLiteral("Priv"));
  EXPECT_FALSE(procs[1]->IsPublic());
  EXPECT_EQ(procs[1]->EndLine(), 6);
  // Declaration and body are linked.
  EXPECT_EQ(procs[0]->Impl(), procs[2]);
  auto sections = All<TModuleSectionItem>(m);
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[2]->Section(), msInitialization);
  EXPECT_EQ(sections[2]->LineNr(), 10);
  // A statement block inside the section does not end the section.
  EXPECT_EQ(sections[2]->EndLine(), 14);
  EXPECT_EQ(sections[3]->Section(), msFinalization);
  EXPECT_EQ(sections[3]->EndLine(), 17);
  EXPECT_EQ(m->EndLine(), 17);
}

TEST_F(DelphiExplorerStructureTest, SkipImplementationStopsAtTheKeyword) {
  // The option has to be set before the text is read. Parse creates the explorer and refreshes it
  // in one step, so the test does both itself.
  Explorer = TDelphiModuleExplorer::Create();
  Explorer->SetSkipImplementation(true);
  Explorer->Refresh(QStringLiteral("unit U;\ninterface\nprocedure A;\nimplementation\nprocedure B;\nbegin end;\nend."));
  EXPECT_NE(Find<TProcData>(QStringLiteral("A")), nullptr);
  // B stands after the implementation keyword, so its absence shows that reading stopped there,
  // while A from the interface is still in the tree.
  EXPECT_EQ(Find<TProcData>(QStringLiteral("B")), nullptr);
}

TEST_F(DelphiExplorerStructureTest, ProgressCallbackCanAbort) {
  Explorer = TDelphiModuleExplorer::Create();
  int calls = 0;
  // Sets Stop on the first call. Counting the calls shows that the request is obeyed at once: one
  // call in total, although the text has two classes that could each report progress.
  Explorer->OnProgress = [&](TModuleExplorer*, int, bool& Stop) {
    ++calls;
    Stop = true;
  };
  Explorer->Refresh(UnitWith(QStringLiteral("type\n  TA = class\n  end;\n  TB = class\n  end;")));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TB")), nullptr);
}

// --- uses clauses -------------------------------------------------------------------------------

TEST_F(DelphiExplorerStructureTest, UsesClauseListsUnitsAndPaths) {
  // A program has no interface section, so the clause follows the header directly. One unit has a
  // path and the other a dotted name without one, which covers both forms in one clause.
  Parse(QStringLiteral("program P;\nuses\n  A in 'a.pas',\n  Sys.B;\nbegin\nend."));
  auto clauses = All<TUsesClause>(Module());
  ASSERT_EQ(clauses.size(), 1u);
  TUsesClause* u = clauses[0];
  ASSERT_EQ(u->UnitCount(), 2);
  EXPECT_EQ(u->Units(0), QStringLiteral("A"));
  // Units and ModulePaths share one index. A unit without an "in" part still has an entry there,
  // an empty string, so the indexes stay aligned.
  EXPECT_EQ(u->ModulePaths(0), QStringLiteral("a.pas"));
  EXPECT_EQ(u->Units(1), QStringLiteral("Sys.B"));
  EXPECT_EQ(u->ModulePaths(1), QString());
  // The list is rebuilt on a single line with ", " between units, whatever line breaks the source
  // had, and paths keep their quotes.
  EXPECT_EQ(u->UsesList(), QStringLiteral("A in 'a.pas', Sys.B"));
  EXPECT_FALSE(u->HasDirective());
  EXPECT_FALSE(u->BadFormat());
  EXPECT_EQ(u->LineNr(), 1);
  EXPECT_EQ(AllMessages(), "");
}

TEST_F(DelphiExplorerStructureTest, UsesClauseEvaluatesDirectives) {
  // The comma before B lies inside the inactive branch too, so what remains is "A , C". That gives
  // two units with C at index 1, and the clause still remembers that it contained a directive.
  Parse(UnitWith(QStringLiteral("uses A {$IFDEF NEVER_DEFINED}, B{$ENDIF}, C;")));
  auto clauses = All<TUsesClause>(Module());
  ASSERT_EQ(clauses.size(), 1u);
  EXPECT_EQ(clauses[0]->UnitCount(), 2);
  EXPECT_EQ(clauses[0]->Units(1), QStringLiteral("C"));
  EXPECT_TRUE(clauses[0]->HasDirective());
}

TEST_F(DelphiExplorerStructureTest, UnterminatedPathIsReportedAndTheUnitKept) {
  Parse(QStringLiteral("unit U;\ninterface\nuses A in 'a.pas;\nimplementation\nend."));
  auto clauses = All<TUsesClause>(Module());
  ASSERT_EQ(clauses.size(), 1u);
  // Only a lower bound, because the test fixes what happens to the unit before the broken string
  // and leaves open what the rest of the clause yields.
  ASSERT_GE(clauses[0]->UnitCount(), 1);
  EXPECT_EQ(clauses[0]->Units(0), QStringLiteral("A"));
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Error in uses clause (unterminated string)")));
}

TEST_F(DelphiExplorerStructureTest, MalformedUsesClauseIsMarkedAndParsingGoesOn) {
  // B follows A without a comma, which breaks the clause after one good unit. The class behind it
  // checks that the damage stays inside the clause and the type section is still read.
  Parse(UnitWith(QStringLiteral("uses A B;\ntype\n  TAfter = class end;")));
  auto clauses = All<TUsesClause>(Module());
  ASSERT_EQ(clauses.size(), 1u);
  EXPECT_TRUE(clauses[0]->BadFormat());
  EXPECT_EQ(clauses[0]->Units(0), QStringLiteral("A"));
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"B\"")));
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TAfter")), nullptr);
}

TEST_F(DelphiExplorerStructureTest, UsesClausesTakeTheVisibilityOfTheirSection) {
  Parse(QStringLiteral("unit U;\ninterface\nuses A;\nimplementation\nuses B;\nend."));
  auto clauses = All<TUsesClause>(Module());
  ASSERT_EQ(clauses.size(), 2u);
  EXPECT_TRUE(clauses[0]->IsPublic());
  EXPECT_FALSE(clauses[1]->IsPublic());
  EXPECT_EQ(clauses[1]->Units(0), QStringLiteral("B"));
}

TEST_F(DelphiExplorerStructureTest, DeclarationsOfIncludeFilesHangBelowTheIncludeItem) {
  TempDir dir;
  // The include file opens its own type section, and the main text opens another after the
  // directive, so neither depends on the section state of the other.
  const QString inc = dir.Write(QStringLiteral("types.inc"), QByteArrayLiteral("type\n  TIncAlias = Integer;\n  TInc = class\n  end;\n"));
  Parse(QStringLiteral("unit U;\ninterface\n{$I ") + QDir::toNativeSeparators(inc) +
        QStringLiteral("}\ntype\n  TMain = class\n  end;\nimplementation\nend."));
  EXPECT_EQ(AllMessages(), "");
  auto includes = All<TIncludeFileItem>(Module());
  ASSERT_EQ(includes.size(), 1u);
  TClassItem* incClass = Find<TClassItem>(QStringLiteral("TInc"));
  ASSERT_NE(incClass, nullptr);
  // Items take the include item as parent, not the module, when their text comes from the include
  // file. TMain, declared after the directive, hangs below the module again.
  EXPECT_EQ(incClass->Parent(), includes[0]);
  EXPECT_EQ(Find<TUnhandledTypeItem>(QStringLiteral("TIncAlias"))->Parent(), includes[0]);
  EXPECT_EQ(Find<TClassItem>(QStringLiteral("TMain"))->Parent(), Module());
}

TEST_F(DelphiExplorerStructureTest, OneMethodDeclarationAsTyped) {
  Explorer = TDelphiModuleExplorer::Create();
  // The text is a bare method heading with no module around it, so it goes through DoRefresh with
  // true instead of Refresh. The result still hangs below Module() as a single TMethodItem.
  Explorer->DoRefresh(QStringLiteral("function Calc(const A: Integer): Boolean; virtual; overload;"), true);
  EXPECT_EQ(AllMessages(), "");
  auto methods = All<TMethodItem>(Module());
  ASSERT_EQ(methods.size(), 1u);
  EXPECT_EQ(methods[0]->Name(), QStringLiteral("Calc"));
  EXPECT_EQ(methods[0]->Parameters(), QStringLiteral("const A: Integer"));
  // For a function, DataName holds the result type.
  EXPECT_EQ(methods[0]->DataName(), QStringLiteral("Boolean"));
  EXPECT_TRUE(methods[0]->Directive(pdVirtual));
  EXPECT_TRUE(methods[0]->IsOverload());
}

// --- code sections ------------------------------------------------------------------------------

TEST_F(DelphiExplorerStructureTest, ClassSectionsBecomeSectionItems) {
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = class\n"
                                "  public\n"
                                "    class var Count: Integer;\n"
                                "    var Plain: Integer;\n"
                                "    const Max = 10;\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  TClassItem* c = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  auto sections = All<TCodeSectionItem>(c);
  // Three sections come from "class var", "var" and "const"; the "public" line changes visibility
  // and makes no section item.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0]->SectionKind(), cskClassVar);
  // Four spaces of indent put "class" at position 5, counted from 1. Starting the item at "var"
  // instead would give 11 and leave the first word outside it.
  EXPECT_EQ(sections[0]->ItemStartPos(), 5);  // at "class"
  EXPECT_EQ(sections[1]->SectionKind(), cskVar);
  EXPECT_EQ(sections[2]->SectionKind(), cskConst);
  TFieldItem* count = Find<TFieldItem>(c, QStringLiteral("Count"));
  ASSERT_NE(count, nullptr);
  // The section decides the field kind: "class var" gives a static field, plain "var" an instance
  // field and "const" a constant, whose value is kept as source text.
  EXPECT_EQ(count->FieldKind(), fkStatic);
  EXPECT_EQ(Find<TFieldItem>(c, QStringLiteral("Plain"))->FieldKind(), fkInstance);
  TFieldItem* max = Find<TFieldItem>(c, QStringLiteral("Max"));
  ASSERT_NE(max, nullptr);
  EXPECT_EQ(max->FieldKind(), fkConst);
  EXPECT_EQ(max->Initializer(), QStringLiteral("10"));
}

TEST_F(DelphiExplorerStructureTest, ThreadVarSectionsInsideAClass) {
  Parse(UnitWith(QStringLiteral("type\n  TFoo = class\n    class threadvar T1: Integer;\n    threadvar T2: Integer;\n  end;")));
  TClassItem* c = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  TFieldItem* t1 = Find<TFieldItem>(c, QStringLiteral("T1"));
  ASSERT_NE(t1, nullptr);
  // With "class" in front, the thread variable is a valid static member, so it must not be marked
  // as badly formed.
  EXPECT_EQ(t1->FieldKind(), fkStaticThread);
  EXPECT_FALSE(t1->BadFormat());
  // A plain threadvar section cannot hold class fields.
  TFieldItem* t2 = Find<TFieldItem>(c, QStringLiteral("T2"));
  ASSERT_NE(t2, nullptr);
  // The faulty field is kept in the tree and only marked, so code that walks the class still finds
  // T2.
  EXPECT_TRUE(t2->BadFormat());
  // Reported once: the field's first token is not handed back to be read again.
  EXPECT_EQ(Messages().count(QStringLiteral("Unexpected token \"T2\" in line 6 col 15")), 1) << AllMessages();
}

TEST_F(DelphiExplorerStructureTest, ResourceStringInsideAClassIsAnError) {
  Parse(UnitWith(QStringLiteral("type\n  TFoo = class\n  resourcestring\n    S = 'x';\n  end;")));
  EXPECT_TRUE(HasMessageStartingWith(QStringLiteral("Unexpected token \"resourcestring\"")));
  TClassItem* c = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  // The section is refused as a whole: S does not slip in as an ordinary field, while the class
  // itself survives.
  EXPECT_EQ(Find<TFieldItem>(c, QStringLiteral("S")), nullptr);
}

TEST_F(DelphiExplorerStructureTest, Delphi7VarInsideAClassLeavesTheClass) {
  // Must come before Parse, since the mode steers how the text is read. TearDown puts the default
  // mode back, so the change does not reach the next test.
  SetMode(dlmDelphi7Win32);
  Parse(UnitWith(QStringLiteral("type\n  TFoo = class\n    A: Integer;\n  var\n    B: Integer;\n  end;")));
  TClassItem* c = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(Find<TFieldItem>(c, QStringLiteral("A")), nullptr);
  // Searches the whole module, not just the class: in this mode "var" ends TFoo, and B turns up as
  // a field nowhere.
  EXPECT_EQ(Find<TFieldItem>(QStringLiteral("B")), nullptr);
  EXPECT_EQ(All<TCodeSectionItem>(c).size(), 0u);
}

TEST_F(DelphiExplorerStructureTest, ArrayOfConstAndTypeAliasStartNoSection) {
  // "const" after "array of" and "type" after the equals sign are words that elsewhere open a
  // section. Here they belong to the type text; TNext checks that the same type section is still
  // open after both.
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TArgs = array of const;\n"
                                "  TMyInt = type Integer;\n"
                                "  TNext = (A, B);")));
  EXPECT_EQ(AllMessages(), "");
  auto types = All<TUnhandledTypeItem>(Module());
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0]->TypeDef(), QStringLiteral("TArgs = array of const;"));
  EXPECT_EQ(types[1]->TypeDef(), QStringLiteral("TMyInt = type Integer;"));
  EXPECT_EQ(types[2]->TypeDef(), QStringLiteral("TNext = (A, B);"));
}

TEST_F(DelphiExplorerStructureTest, ProgramMainBlockAfterATypeSectionIsNoDeclaration) {
  // The "begin" has to close the type section. Otherwise "Foo := 1;" would be read as one more
  // type declaration and show up as an unhandled type.
  Parse(QStringLiteral("program P;\ntype\n  TFoo = class\n  end;\nbegin\n  Foo := 1;\nend."));
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(All<TUnhandledTypeItem>(Module()).size(), 0u);
}

// --- local code ---------------------------------------------------------------------------------

TEST_F(DelphiExplorerStructureTest, LocalCodeReadsLocalsOfOneRoutine) {
  const QString code = QStringLiteral(
      "unit U;\n"
      "interface\n"
      "implementation\n"
      "procedure Outer(A: Integer);\n"
      "const\n"
      "  C: array[0..1] of Integer = (1, 2);\n"
      "resourcestring\n"
      "  SMsg = 'hello';\n"
      "var\n"
      "  X, Y: Integer;\n"
      "  procedure Nested;\n"
      "  var\n"
      "    N: Byte;\n"
      "  begin\n"
      "  end;\n"
      "var\n"
      "  Z: string;\n"
      "begin\n"
      "  X := 1;\n"
      "end;\n"
      "end.\n");
  Parse(code);
  TProcData* outer = Find<TProcData>(QStringLiteral("Outer"));
  ASSERT_NE(outer, nullptr);
  // The full parse models nested routines, not local variables.
  EXPECT_NE(Find<TProcData>(outer, QStringLiteral("Nested")), nullptr);
  EXPECT_EQ(All<TFieldItem>(outer).size(), 0u);

  // A second explorer reads only the locals. It adds its items below outer, which belongs to the
  // tree of the fixture's explorer, so that explorer has to stay alive; messages go to the second
  // one, which is why its own error list is checked.
  auto local = TDelphiModuleExplorer::Create();
  TStringList lines;
  lines.SetText(code);
  local->RefreshLocalCode(outer, &lines);
  TFieldItem* c = Find<TFieldItem>(outer, QStringLiteral("C"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FieldKind(), fkConst);
  EXPECT_EQ(c->DataName(), QStringLiteral("array[0..1] of Integer"));
  EXPECT_EQ(c->Initializer(), QStringLiteral("(1, 2)"));
  TFieldItem* msg = Find<TFieldItem>(outer, QStringLiteral("SMsg"));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->FieldKind(), fkResourceString);
  EXPECT_EQ(msg->Initializer(), QStringLiteral("'hello'"));
  // Variables declared together form one item whose name is the whole list "X, Y", so a search for
  // "X" alone would not match.
  TFieldItem* xy = Find<TFieldItem>(outer, QStringLiteral("X, Y"));
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(xy->DataName(), QStringLiteral("Integer"));
  TProcData* nested = Find<TProcData>(outer, QStringLiteral("Nested"));
  // Looked up again after the local read, and N is then searched below it, which shows that a
  // nested routine's variables go to that routine and not to Outer.
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(Find<TFieldItem>(nested, QStringLiteral("N")), nullptr);
  // After the nested routine the outer var section is read again.
  TFieldItem* z = Find<TFieldItem>(outer, QStringLiteral("Z"));
  ASSERT_NE(z, nullptr);
  // Find also descends into Nested, so finding Z is not enough; the parent proves that the second
  // var section was credited to Outer.
  EXPECT_EQ(z->Parent(), outer);
  // The body is not read.
  EXPECT_EQ(local->Errors()->MsgCount(), 0);
}

TEST_F(DelphiExplorerStructureTest, LocalCodeWithTheBodyPassesStatementsOver) {
  // The body is built to upset the matching of blocks: "case" and "try" take an "end" without a
  // "begin", and an anonymous procedure brings its own pair inside a call. Five "end" words have
  // to be matched before the routine is finished.
  const QString code = QStringLiteral(
      "program P;\n"
      "procedure Run(A: Integer);\n"
      "var\n"
      "  X: Integer;\n"
      "begin\n"
      "  X := A;\n"
      "  case X of\n"
      "    1: X := 2;\n"
      "  end;\n"
      "  try\n"
      "    if X > 0 then begin X := 0; end;\n"
      "  finally\n"
      "    Call(procedure begin X := 1; end);\n"
      "  end;\n"
      "end;\n"
      "begin\n"
      "end.\n");
  Parse(code);
  TProcData* run = Find<TProcData>(QStringLiteral("Run"));
  ASSERT_NE(run, nullptr);
  auto local = TDelphiModuleExplorer::Create();
  TStringList lines;
  lines.SetText(code);
  // Unlike RefreshLocalCode in the test before, this call is given flags that take the reader
  // through the statements as well.
  local->RefreshProcImplementation(run, &lines, false, true);
  EXPECT_EQ(local->Errors()->MsgCount(), 0);
  auto fields = All<TFieldItem>(run);
  // Exactly one field: neither the assignments nor the parameter A may add a TFieldItem, and the
  // anonymous procedure adds none either.
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->Name(), QStringLiteral("X"));
}

TEST_F(DelphiExplorerStructureTest, LocalLabelsAndTypesArePassedOver) {
  // Each local type carries a trap: the record has a field and an "end" of its own, "reference to
  // function" contains a word that otherwise starts a nested routine, and the enumeration has a
  // list in parentheses. The var section after them is reached only if all three are passed over
  // correctly.
  const QString code = QStringLiteral(
      "program P;\n"
      "procedure Run;\n"
      "label\n"
      "  Done;\n"
      "type\n"
      "  TRec = record A: Integer; end;\n"
      "  TFunc = reference to function: Integer;\n"
      "  TKind = (kA, kB);\n"
      "var\n"
      "  R: TRec;\n"
      "begin\n"
      "end;\n"
      "begin\n"
      "end.\n");
  Parse(code);
  TProcData* run = Find<TProcData>(QStringLiteral("Run"));
  ASSERT_NE(run, nullptr);
  auto local = TDelphiModuleExplorer::Create();
  TStringList lines;
  lines.SetText(code);
  local->RefreshLocalCode(run, &lines);
  EXPECT_EQ(local->Errors()->MsgCount(), 0);
  TFieldItem* r = Find<TFieldItem>(run, QStringLiteral("R"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->DataName(), QStringLiteral("TRec"));
  auto sections = All<TCodeSectionItem>(run);
  // Passed over does not mean dropped: the label and type sections still get their section items,
  // in source order.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0]->SectionKind(), cskLabel);
  EXPECT_EQ(sections[1]->SectionKind(), cskType);
  EXPECT_EQ(sections[2]->SectionKind(), cskVar);
}

// --- registration -------------------------------------------------------------------------------

TEST_F(DelphiExplorerStructureTest, RegistryCreatesTheDelphiExplorerAndOptions) {
  // The choice rests on the file name alone; no such file is needed. The registry is filled by the
  // fixture's SetUp, and the caller owns the explorer it gets.
  std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(QStringLiteral("unit1.pas"));
  ASSERT_NE(explorer, nullptr);
  EXPECT_NE(dynamic_cast<TDelphiModuleExplorer*>(explorer.get()), nullptr);
  EXPECT_NE(dynamic_cast<TDelphiExplorerOptions*>(ExplorerRegistry->Options(lanPascal)), nullptr);
  EXPECT_EQ(ExplorerRegistry->ModuleLanguage(QStringLiteral("x.dpr")), lanPascal);
}

// --- one explorer, many texts ------------------------------------------------------------------

// The tree as text: kind, name and lines of every item, indented by depth.
QString TreeText(const TCodeItem* Item, int Level = 0) {
  // Each level indents by two blanks, and the kind is printed as its number. Lines are part of the
  // text, so two trees compare equal only if their positions match too.
  QString out = QStringLiteral("%1%2 %3 [%4-%5]\n")
                    .arg(QString(Level * 2, u' '))
                    .arg(int(Item->Kind()))
                    .arg(Item->Name())
                    .arg(Item->LineNr())
                    .arg(Item->EndLine());
  // Children are written in their stored order, so a different order also makes the texts differ.
  for (int i = 0; i < Item->ChildCount(); ++i) out += TreeText(Item->Children(i), Level + 1);
  return out;
}

// An explorer that parses one text after another (the difference viewer keeps its explorers)
// gives each text the tree a fresh explorer gives it, whatever the text before ended in.
TEST_F(DelphiExplorerStructureTest, ReusedExplorerGivesTheTreeOfAFreshOne) {
  const QString nested = QStringLiteral(
      "program P;\n"
      "procedure Outer(N: Integer);\n"
      "  function Extract(X: Cardinal): Integer;\n"
      "  begin\n"
      "  end;\n"
      "  function IsSafe: Boolean;\n"
      "  begin\n"
      "  end;\n"
      "begin\n"
      "end;\n"
      "begin\n"
      "end.\n");
  // A routine without a name is an anonymous method only inside initialization and finalization.
  const QString anonymous = QStringLiteral(
      "unit U;\ninterface\nimplementation\n"
      "procedure (A: Integer);\nbegin\nend;\n"
      "end.\n");
  struct TCase {
    const char* Before;
    QString Text;
  };
  // Each Before text breaks off in another state: within initialization, within an open block of
  // finalization, in a private class section or inside a nested routine. The Text that follows
  // must not inherit it. For instance, a leftover finalization section in the fourth case would
  // turn the nameless routine into an anonymous method.
  const TCase cases[] = {
      {"implementation\ninitialization\n", nested},
      {"unit A;\ninterface\nimplementation\ninitialization\n  X := 1;\n", nested},
      {"unit A;\ninterface\nimplementation\ninitialization\nfinalization\n  begin\n", nested},
      {"unit A;\ninterface\nimplementation\nfinalization\n", anonymous},
      {"unit A;\ninterface\ntype\n  TX = class\n  private\n", nested},
      {"program B;\nprocedure Q;\n  procedure R;\n  begin\n", nested},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Before);
    const QString fresh = TreeText(Parse(c.Text));
    const QStringList freshMessages = Messages();
    std::unique_ptr<TDelphiModuleExplorer> reused = TDelphiModuleExplorer::Create();
    // The result of the first text is not looked at; it only leaves the explorer in the state that
    // the second Refresh has to clear.
    reused->Refresh(QString::fromUtf8(c.Before));
    reused->Refresh(c.Text);
    EXPECT_EQ(TreeText(reused->Module()).toStdString(), fresh.toStdString());
    QStringList reusedMessages;
    for (int i = 0; i < reused->Errors()->MsgCount(); ++i) reusedMessages << reused->Errors()->Messages(i)->Message();
    // Comparing the messages as well shows that those of the first text are gone and that the
    // second text is reported just as a fresh explorer reports it.
    EXPECT_EQ(reusedMessages, freshMessages);
  }
}

TEST_F(DelphiExplorerStructureTest, MappingHelpersCoverTheirWords) {
  // The helpers with an output parameter return false for a word outside their group, and the
  // parameter is read here only after a true result.
  TClassKind ck;
  EXPECT_TRUE(ResWordToClassKind(rwDispInterface, ck));
  EXPECT_EQ(ck, clDispInterface);
  EXPECT_FALSE(ResWordToClassKind(rwPacked, ck));
  TCallConvention cc;
  EXPECT_TRUE(ResWordToCallConv(rwVarArgs, cc));
  EXPECT_EQ(cc, ccVarArgs);
  EXPECT_FALSE(ResWordToCallConv(rwForward, cc));
  // The word and the directive differ in name here: "final" is mapped to pdSealed.
  EXPECT_EQ(ResWordToProcDir(rwFinal), pdSealed);
  EXPECT_EQ(ResWordToProcDir(rwDelayed), pdDelayed);
  // This helper returns the directive itself and has no false to give back, so a word that is no
  // directive raises an exception.
  EXPECT_THROW(ResWordToProcDir(rwRead), EKyxException);
  TVisibility v;
  EXPECT_TRUE(ResWordToVisibility(rwAutomated, v));
  EXPECT_EQ(v, scAutomated);
  // "strict" only qualifies the visibility word after it and is no visibility by itself.
  EXPECT_FALSE(ResWordToVisibility(rwStrict, v));
  THintDirective hd;
  EXPECT_TRUE(ResWordToHintDirective(rwAlign, hd));
  EXPECT_EQ(hd, hdAlign);
  TMethodKind mk;
  EXPECT_TRUE(ResWordToMethodKind(rwOperator, mk));
  EXPECT_EQ(mk, mkOperator);
}

}  // namespace
