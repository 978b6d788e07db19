// Valid declaration forms that must parse with no message into the right items: resolution
// clauses of generic interfaces, arrays of procedural types in every section, and names
// escaped with "&".
#include "DelphiExplorerTestSupport.h"
#include "support/TempDir.h"

#include <QFile>

using namespace kyx;
using namespace kyx::test;

namespace {

// Feeds small Delphi units to the explorer and checks the item tree it builds, for declarations
// whose punctuation or keywords could be taken for the end of the declaration or the start of
// another one. A test calls Parse, usually on text wrapped by UnitWith, then reads the messages
// and looks items up with Find or All. Parse has to come first, because the lookups read the
// result it leaves in the fixture. The table-driven tests parse a new unit for each row and name
// the row with SCOPED_TRACE. Several tests declare something after the form under test, to show
// that reading stopped at the right place.
class DelphiDeclarationFormsTest : public DelphiExplorerTest {};

// --- method resolution clauses of generic interfaces ------------------------------------------

struct TResClauseCase {
  // Source text that replaces %1 in the class body; it also labels the row in failure output.
  const char* Clause;
  // The interface with its type arguments, a dot and the method, without the leading keyword.
  const char* Name;
  // The name to the right of "=". AddItem, GetIt and DoBar are not declared in TImpl, yet their
  // rows expect no message: the target is kept as text and need not exist.
  const char* ImplMethod;
  TMethodKind Kind;
};

// A clause starts like a method header; the qualified name and the "=" set it apart. Commas and
// closing brackets inside the type arguments belong to the name: in the third row ">>>" closes
// TArray, TPair and IMap in turn, and the name goes on with ".Get".
TEST_F(DelphiDeclarationFormsTest, ResolutionClauseOfGenericInterface) {
  const TResClauseCase cases[] = {
      {"function TFunc<T1, IEnumerable<TResult>>.Invoke = Bind;", "TFunc<T1, IEnumerable<TResult>>.Invoke", "Bind",
       mkFunction},
      {"procedure IList<System.TObject>.Add = AddItem;", "IList<System.TObject>.Add", "AddItem", mkProcedure},
      {"function IMap<string, TPair<Integer, TArray<Byte>>>.Get = GetIt;",
       "IMap<string, TPair<Integer, TArray<Byte>>>.Get", "GetIt", mkFunction},
      {"function IFoo<T>.Bar = DoBar;", "IFoo<T>.Bar", "DoBar", mkFunction},
  };
  for (const TResClauseCase& c : cases) {
    SCOPED_TRACE(c.Clause);
    Parse(UnitWith(QStringLiteral("type\n"
                                  "  TImpl<T1, TResult> = class(TInterfacedObject)\n"
                                  "    %1\n"
                                  "    function Bind(const A: T1): IEnumerable<TResult>;\n"
                                  "  end;")
                       .arg(QLatin1String(c.Clause))));
    EXPECT_EQ(AllMessages(), "");
    auto* cls = Find<TClassItem>(QStringLiteral("TImpl<T1, TResult>"));
    ASSERT_NE(cls, nullptr);
    // One clause and Bind. A clause split inside its type arguments would change this count, and
    // the fixed indexes below rely on it. A failed ASSERT leaves the whole test, so the remaining
    // rows are not run.
    ASSERT_EQ(cls->ChildCount(), 2);
    auto* clause = dynamic_cast<TResClauseItem*>(cls->Children(0));
    ASSERT_NE(clause, nullptr);
    EXPECT_EQ(clause->Name(), QLatin1String(c.Name));
    EXPECT_EQ(clause->ImplMethod(), QLatin1String(c.ImplMethod));
    EXPECT_EQ(clause->MethodKind(), c.Kind);
    EXPECT_FALSE(clause->BadFormat());
    auto* bind = dynamic_cast<TMethodItem*>(cls->Children(1));
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->Name(), QStringLiteral("Bind"));
  }
}

// A generic method's own parameter list still takes constraints.
TEST_F(DelphiDeclarationFormsTest, GenericMethodKeepsItsConstraints) {
  // The ";" between the angle brackets separates type parameters and must not end the header, and
  // "constructor" is a constraint here, not the start of a member.
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = class\n"
                                "    function Make<T: class, constructor; U>(const A: U): T;\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  // The name keeps the parameter list as written. Had the header been cut at the first ";", no
  // item would carry this full name.
  EXPECT_NE(Find<TMethodItem>(QStringLiteral("Make<T: class, constructor; U>")), nullptr);
}

// --- arrays of procedural types ---------------------------------------------------------------

struct TTypeCase {
  const char* Declaration;
  // The whole declaration up to its last ";", with the type's name in front.
  const char* TypeDef;
};

// After "of" a routine keyword begins a type, not a routine. The TConv row has a ";" before
// "cdecl": the calling convention still belongs to the type, so the text has to run on to the
// second ";".
TEST_F(DelphiDeclarationFormsTest, ArrayOfProceduralTypeInTypeSection) {
  const TTypeCase cases[] = {
      {"TTable = array[TOrd] of function(P: Pointer): Int64;", "TTable = array[TOrd] of function(P: Pointer): Int64;"},
      {"TEvents = array[0..1] of procedure(Sender: TObject) of object;",
       "TEvents = array[0..1] of procedure(Sender: TObject) of object;"},
      {"TRefs = array of reference to procedure(const S: string);",
       "TRefs = array of reference to procedure(const S: string);"},
      {"TPlain = array of procedure;", "TPlain = array of procedure;"},
      {"TConv = array[Boolean] of function: Integer; cdecl;", "TConv = array[Boolean] of function: Integer; cdecl;"},
  };
  for (const TTypeCase& c : cases) {
    SCOPED_TRACE(c.Declaration);
    Parse(UnitWith(QStringLiteral("type\n  %1\n  TNext = Integer;\n").arg(QLatin1String(c.Declaration))));
    EXPECT_EQ(AllMessages(), "");
    const auto types = All<TUnhandledTypeItem>(Module());
    // The tested type and TNext. A declaration that ended too early or too late would lose TNext
    // or add an item.
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0]->TypeDef(), QLatin1String(c.TypeDef));
    EXPECT_FALSE(types[0]->BadFormat());
    EXPECT_EQ(types[0]->LineNr(), 3);
    EXPECT_EQ(types[0]->EndLine(), 3);
    EXPECT_EQ(types[1]->TypeDef(), QStringLiteral("TNext = Integer;"));
  }
}

// One class-level variable or constant. The initializer is kept apart from the type, so each has
// its own expected text.
struct TFieldCase {
  const char* Section;
  const char* Declaration;
  const char* DataName;
  // Text after "=" without the closing ";", or empty for a variable without a value.
  const char* Initializer;
};

// In the Procs row the initializer has semicolons inside its parentheses. They must neither end
// the field nor turn "Data: nil" into a field of its own.
TEST_F(DelphiDeclarationFormsTest, ArrayOfProceduralTypeInClassSections) {
  const TFieldCase cases[] = {
      {"var", "Table: array[TOrd] of function(P: Pointer): Int64;", "array[TOrd] of function(P: Pointer): Int64", ""},
      {"var", "Events: array[0..1] of procedure(Sender: TObject) of object;",
       "array[0..1] of procedure(Sender: TObject) of object", ""},
      {"var", "Refs: array[Boolean] of reference to procedure;", "array[Boolean] of reference to procedure", ""},
      {"const", "Handlers: array[TTypeKind] of function(const V: TValue): Integer = (nil, nil);",
       "array[TTypeKind] of function(const V: TValue): Integer", "(nil, nil)"},
      {"const", "Procs: array[0..1] of procedure of object = ((Code: nil; Data: nil), (Code: nil; Data: nil));",
       "array[0..1] of procedure of object", "((Code: nil; Data: nil), (Code: nil; Data: nil))"},
  };
  for (const TFieldCase& c : cases) {
    SCOPED_TRACE(c.Declaration);
    // Next follows in the same section, so it is read as a second field in the "var" rows and in
    // the "const" rows alike, though it has no value.
    Parse(UnitWith(QStringLiteral("type\n"
                                  "  TFoo = class\n"
                                  "  public\n"
                                  "    %1\n"
                                  "      %2\n"
                                  "      Next: Integer;\n"
                                  "  end;")
                       .arg(QLatin1String(c.Section), QLatin1String(c.Declaration))));
    EXPECT_EQ(AllMessages(), "");
    const auto fields = All<TFieldItem>(Module());
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->DataName(), QLatin1String(c.DataName));
    EXPECT_EQ(fields[0]->Initializer(), QLatin1String(c.Initializer));
    EXPECT_FALSE(fields[0]->BadFormat());
    EXPECT_EQ(fields[1]->Name(), QStringLiteral("Next"));
  }
}

// Module-level variables and constants are passed over: the procedural types inside them
// make no routine and no message, and the declarations after them are read.
TEST_F(DelphiDeclarationFormsTest, ArrayOfProceduralTypeAtModuleLevel) {
  // Five declarations hold a routine keyword: three variables and two constants. The class and the
  // routine after them show that reading picked up again at "type" and at "procedure".
  Parse(UnitWith(QStringLiteral(
      "var\n"
      "  Table: array[TOrd] of function(P: Pointer): Int64;\n"
      "  Events: array[0..1] of procedure(Sender: TObject) of object;\n"
      "  Refs: array[Boolean] of reference to procedure;\n"
      "const\n"
      "  Handlers: array[TTypeKind] of function(const V: TValue): Integer = (nil, nil);\n"
      "  Procs: array[0..1] of procedure = (nil, nil);\n"
      "type\n"
      "  TAfter = class\n"
      "  end;\n"
      "procedure After(const V: Integer);")));
  EXPECT_EQ(AllMessages(), "");
  const auto procs = All<TProcItem>(Module());
  // Only After counts. A procedural type taken for a routine header would raise this number.
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_EQ(procs[0]->Name(), QStringLiteral("After"));
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TAfter")), nullptr);
}

// The same arrays inside a routine's own declaration part, where a real nested routine would also
// be allowed. If "procedure" in Events were taken for one, it would claim the "begin" and "end"
// that belong to Run.
TEST_F(DelphiDeclarationFormsTest, ArrayOfProceduralTypeInLocalConstants) {
  Parse(QStringLiteral("unit U;\ninterface\nimplementation\n"
                       "procedure Run;\n"
                       "const\n"
                       "  Table: array[0..1] of function(P: Pointer): Int64 = (nil, nil);\n"
                       "var\n"
                       "  Events: array[0..1] of procedure(Sender: TObject) of object;\n"
                       "begin\n"
                       "end;\n"
                       "procedure After;\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  const auto procs = All<TProcItem>(Module());
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_EQ(procs[0]->Name(), QStringLiteral("Run"));
  EXPECT_EQ(procs[1]->Name(), QStringLiteral("After"));
}

// --- names escaped with "&" -------------------------------------------------------------------

TEST_F(DelphiDeclarationFormsTest, OperatorNameEscapedWithAmpersand) {
  // The operator names carry two ampersands in the source text itself; QStringLiteral does no
  // escaping, so the parser sees both.
  Parse(UnitWith(QStringLiteral("type\n"
                                "  TFoo = record\n"
                                "    A: Integer;\n"
                                "    class function &&op_Equality(const L, R: TFoo): Boolean; static;\n"
                                "    class function &&op_Inequality(const L, R: TFoo): Boolean; static;\n"
                                "  end;")));
  EXPECT_EQ(AllMessages(), "");
  auto* rec = Find<TClassItem>(QStringLiteral("TFoo"));
  ASSERT_NE(rec, nullptr);
  // The field A is child 0, which puts the two operators at 1 and 2.
  ASSERT_EQ(rec->ChildCount(), 3);
  auto* equality = dynamic_cast<TMethodItem*>(rec->Children(1));
  ASSERT_NE(equality, nullptr);
  // Both ampersands stay in the name, so lookups have to include them.
  EXPECT_EQ(equality->Name(), QStringLiteral("&&op_Equality"));
  EXPECT_EQ(equality->MethodKind(), mkFunction);
  EXPECT_TRUE(equality->IsClassMethod());
  EXPECT_TRUE(equality->Directive(pdStatic));
  EXPECT_EQ(equality->Parameters(), QStringLiteral("const L, R: TFoo"));
  // For a function, DataName holds the result type.
  EXPECT_EQ(equality->DataName(), QStringLiteral("Boolean"));
  EXPECT_EQ(rec->Children(2)->Name(), QStringLiteral("&&op_Inequality"));
}

// A reserved word behind "&" is a plain name wherever a name may stand: unit, uses entry, type,
// field, method, parameter, property, enum value, variable and routine. Read as the keyword,
// "&End" would close the class early and "&Begin" would open a body.
TEST_F(DelphiDeclarationFormsTest, EscapedReservedWordsAsNames) {
  Parse(QStringLiteral("unit Lib.&Type;\n"
                       "interface\n"
                       "uses System.&Type, Lib.&End;\n"
                       "type\n"
                       "  &Type = class\n"
                       "    &Begin: Integer;\n"
                       "    procedure &End(const &Type: Integer; var &Array: string);\n"
                       "    property &Property: Integer read &Begin;\n"
                       "  end;\n"
                       "  &Record = (&Begin, &End);\n"
                       "var\n"
                       "  &End: Integer;\n"
                       "procedure &Begin(&Type: Integer);\n"
                       "implementation\n"
                       "procedure &Type.&End(const &Type: Integer; var &Array: string);\n"
                       "begin\n"
                       "end;\n"
                       "procedure &Begin(&Type: Integer);\n"
                       "begin\n"
                       "end;\n"
                       "end.\n"));
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(Module()->Name(), QStringLiteral("Lib.&Type"));
  auto* uses = Find<TUsesClause>(Module(), QString());
  ASSERT_NE(uses, nullptr);
  ASSERT_EQ(uses->UnitCount(), 2);
  EXPECT_EQ(uses->Units(0), QStringLiteral("System.&Type"));
  EXPECT_EQ(uses->Units(1), QStringLiteral("Lib.&End"));
  auto* cls = Find<TClassItem>(QStringLiteral("&Type"));
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->ChildCount(), 3);
  EXPECT_EQ(cls->Children(0)->Name(), QStringLiteral("&Begin"));
  auto* method = dynamic_cast<TMethodItem*>(cls->Children(1));
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->Name(), QStringLiteral("&End"));
  EXPECT_EQ(method->Parameters(), QStringLiteral("const &Type: Integer; var &Array: string"));
  // The header "&Type.&End" in the implementation section has to match the class and the method by
  // their escaped names to be linked here.
  EXPECT_NE(method->Impl(), nullptr);
  EXPECT_EQ(cls->Children(2)->Name(), QStringLiteral("&Property"));
  auto* enumType = Find<TUnhandledTypeItem>(QStringLiteral("&Record"));
  ASSERT_NE(enumType, nullptr);
  EXPECT_EQ(enumType->TypeDef(), QStringLiteral("&Record = (&Begin, &End);"));
  const auto procs = All<TProcItem>(Module());
  // Guards the call to back(), which needs a non-empty result. The number of routines is not fixed
  // here.
  ASSERT_FALSE(procs.empty());
  EXPECT_EQ(procs.back()->Name(), QStringLiteral("&Begin"));
}

// --- declarations that cross the end of an include file ------------------------------------

// A type begun in an include file and ended in the includer, and one begun before the file and
// ended in it: the marked text runs on across the end of the file.
TEST_F(DelphiDeclarationFormsTest, DeclarationRunsAcrossIncludeFileEnd) {
  // Both files must exist before Parse, because the unit names them by the paths that Write
  // returns.
  TempDir dir;
  const QString head = dir.Write(QStringLiteral("Head.inc"), "  TPair = array[0..1] of\n");
  // Ends after "TLast =" with no ";", so the type is completed by "Word;" in the including unit.
  const QString body = dir.Write(QStringLiteral("Body.inc"), "array[0..3] of Byte;\n  TInner = Integer;\n  TLast =");
  Parse(UnitWith(QStringLiteral("type\n"
                                "{$I %1}\n"
                                "    Integer;\n"
                                "  TQuad = {$I %2} Word;\n"
                                "  TAfter = class\n"
                                "  end;")
                     .arg(head, body)));
  // Limited to errors, unlike the other tests here, so messages of lower severity do not fail it.
  EXPECT_EQ(AllMessages(smtError), "");
  auto* pair = Find<TUnhandledTypeItem>(QStringLiteral("TPair"));
  ASSERT_NE(pair, nullptr);
  // The line break and the indent between "of" and "Integer" become a single space, and the
  // directive itself leaves no trace in the text.
  EXPECT_EQ(pair->TypeDef(), QStringLiteral("TPair = array[0..1] of Integer;"));
  auto* quad = Find<TUnhandledTypeItem>(QStringLiteral("TQuad"));
  ASSERT_NE(quad, nullptr);
  // Begun in the unit and ended by the first ";" of Body.inc. "Word" after the directive belongs
  // to TLast, not to TQuad.
  EXPECT_EQ(quad->TypeDef(), QStringLiteral("TQuad = array[0..3] of Byte;"));
  auto* last = Find<TUnhandledTypeItem>(QStringLiteral("TLast"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->TypeDef(), QStringLiteral("TLast = Word;"));
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TInner")), nullptr);
  EXPECT_NE(Find<TClassItem>(QStringLiteral("TAfter")), nullptr);
}

// The fixture unit of every declaration form parses with no message (its tree is compared
// with the expected dump by the parser.dump.Delphi12 test).
TEST_F(DelphiDeclarationFormsTest, EveryDeclarationFormParsesClean) {
  // ASSERT stops the test if the file cannot be opened; otherwise the checks would run on an empty
  // text.
  QFile file(TestDataDir() + QStringLiteral("/parser/golden/Delphi12.pas"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  Parse(QString::fromUtf8(file.readAll()));
  EXPECT_EQ(AllMessages(), "");
  // The name and the three lookups prove that a tree was built; an empty message list alone would
  // not.
  EXPECT_EQ(Module()->Name(), QStringLiteral("Delphi12.&Forms"));
  EXPECT_NE(Find<TResClauseItem>(QStringLiteral("TFunc<T1, IEnumerable<TResult>>.Invoke")), nullptr);
  EXPECT_NE(Find<TMethodItem>(QStringLiteral("&&op_Inequality")), nullptr);
  EXPECT_NE(Find<TUnhandledTypeItem>(QStringLiteral("TTable")), nullptr);
}

}  // namespace
