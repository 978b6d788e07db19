// Argument, expression and assignment analysis: the argument texts of a call, the names and
// types that arguments and expressions suggest, and the sides of an assignment.
#include "Parser/PascalParamDetectors.h"

#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/DelphiExplorers.h"
#include "World/DataTyp.h"
#include "support/TempDir.h"
#include "support/TestStrings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace kyx::test {
namespace {

// SetText cuts the text at its line breaks. The tests use this both for source code and for
// argument lists, where each line is one argument.
std::unique_ptr<TStringList> Lines(const QString& Text) {
  auto lines = std::make_unique<TStringList>();
  lines->SetText(Text);
  return lines;
}

// Copies the strings into a Qt list, which can be compared with a braced list and is printed by
// gtest when a check fails.
QStringList ToList(const TStrings& Strings) {
  QStringList result;
  for (int i = 0; i < Strings.Count(); ++i) result << Strings[i];
  return result;
}

// "Name: Type" of every parameter, with the specifier in front when there is one.
QStringList Describe(const TParamList& List) {
  QStringList result;
  for (int i = 0; i < List.Count(); ++i) result << List.Params(i)->Text();
  return result;
}

// The code model and the Hungarian prefixes s (string) and b (Boolean), replaced by "A".
class ParamDetectorBase : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    InitHungarianLooksups();
    // The lookup is emptied first, so that the expected names rest on the two prefixes added here
    // and on no other entries.
    THungarianLookup& lookup = HungarianLookups(lanPascal);
    lookup.Clear();
    lookup.Add(Q("s=string"));
    lookup.Add(Q("b=Boolean"));
    // With both settings a known prefix is cut off and "A" put in its place: sCaption becomes
    // ACaption.
    lookup.ReplacePrefix = true;
    lookup.ReplaceWith = Q("A");
  }
  void TearDown() override {
    FreeHungarianLooksups();
    FinalizeSourceLanguages();
    FreePreferences();
    DelphiLanguageMode.store(dlmDelphi12Win32);
  }
};

// --- argument texts -------------------------------------------------------------------------

struct TArgsCase {
  const char* Name;
  const char* Code;
  // Line and Column count from 0 and must point at the name whose argument list is wanted.
  int Line;
  int Column;
  QStringList Expected;
};

TEST_F(ParamDetectorBase, ValueParamParserCollectsTheArgumentTextsOfTheCallAtThePosition) {
  // A comma separates arguments only at the outermost level of the list, so "Bar(1, 2)" and "A[1,
  // 2]" stay whole. Nine arguments are the most that are accepted, and a tenth empties the result
  // instead of cutting it short. The list has to follow the name at the position: "Foo.Bar(1)"
  // gives nothing at column 0, where a dot follows Foo, and "1" at column 4. Broken text keeps the
  // arguments read before the break.
  const TArgsCase cases[] = {
      {"simple call", "Foo(a, 'x', 3.5, True);", 0, 0, {"a", "'x'", "3.5", "True"}},
      {"nested call keeps its commas", "Foo(Bar(1, 2), 3)", 0, 0, {"Bar(1, 2)", "3"}},
      {"brackets keep their commas", "  X := Foo(A[1, 2], B);", 0, 7, {"A[1, 2]", "B"}},
      {"nine arguments", "Foo(1, 2, 3, 4, 5, 6, 7, 8, 9)", 0, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"ten arguments are too many", "Foo(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", 0, 0, {}},
      {"eleven arguments are too many", "Foo(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)", 0, 0, {}},
      {"a dot before the list", "Foo.Bar(1)", 0, 0, {}},
      {"qualified name at its last part", "Foo.Bar(1)", 0, 4, {"1"}},
      {"no list", "Foo;", 0, 0, {}},
      {"empty list", "Foo()", 0, 0, {}},
      {"blank arguments are dropped", "Foo(a, , b)", 0, 0, {"a", "b"}},
      {"arguments over several lines", "Foo(A,\n    B + 1,\n  C)", 0, 0, {"A", "B + 1", "C"}},
      {"call on a later line", "begin\n  Foo(X);\nend;", 1, 2, {"X"}},
      {"comment before the list", "Foo { note } (X)", 0, 0, {"X"}},
      {"semicolon ends the list", "Foo(a; b)", 0, 0, {"a"}},
      {"unterminated list keeps what it has", "Foo(a, b", 0, 0, {"a", "b"}},
      {"unterminated bracket", "Foo(a, [1, 2", 0, 0, {"a", "[1, 2"}},
      {"error token stops", "Foo(a, 'b\n, c)", 0, 0, {"a"}},
      {"line outside the text", "Foo(a)", 3, 0, {}},
      {"negative line", "Foo(a)", -1, 0, {}},
      {"column beyond the line", "Foo(a)", 0, 40, {}},
  };
  // One parser runs through the whole table, so arguments left over from one row would show up in
  // the rows that expect an empty list.
  TPascalValueParamParser parser;
  for (const TArgsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto code = Lines(Q(c.Code));
    parser.ExtractParamsAtCurLine(code.get(), c.Line, c.Column);
    EXPECT_EQ(ToList(parser.Params()), c.Expected);
  }
}

TEST_F(ParamDetectorBase, ValueParamParserStartsFromScratchOnEachCall) {
  TPascalValueParamParser parser;
  const auto code = Lines(Q("Foo(a, b);\nBar;"));
  parser.ExtractParamsAtCurLine(code.get(), 0, 0);
  ASSERT_EQ(parser.Params().Count(), 2);
  // "Bar;" has no list, so the two arguments of the first call must be gone instead of being kept
  // as the last good result.
  parser.ExtractParamsAtCurLine(code.get(), 1, 0);
  EXPECT_EQ(parser.Params().Count(), 0);
  // Null lines are allowed and count as a call without arguments.
  parser.ExtractParamsAtCurLine(nullptr, 0, 0);
  EXPECT_EQ(parser.Params().Count(), 0);
}

// --- detection without a module -------------------------------------------------------------

TEST_F(ParamDetectorBase, LiteralsAndDefaultNamesWithoutLocals) {
  TCustomPascalParamDetector detector;
  // An argument without a usable name is called Value, then Value1, Value2 and so on; "a" keeps
  // its own name and takes no number. A string literal becomes a const parameter, whereas the
  // result of Format is a string without the specifier.
  const auto args = Lines(Q("a\n'x'\n3.5\nTrue\n$FF\n1e3\n#13\nFormat('%d', [1])"));
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()),
            (QStringList{"a: Integer", "const Value: string", "Value1: Extended", "Value2: Boolean", "Value3: Integer",
                         "Value4: Extended", "const Value5: string", "Value6: string"}));
}

TEST_F(ParamDetectorBase, ReservedWordsGiveTheDefaultTypeAndNoName) {
  // The words are added by hand because the fixture does not put them into the language's list,
  // and the detector consults that list.
  PascalLanguage->ReservedWords().Add(Q("nil"));
  PascalLanguage->ReservedWords().Add(Q("not"));
  TCustomPascalParamDetector detector;
  const auto args = Lines(Q("nil\nnot sFlag"));
  detector.BuildParamList(*args);
  // "not sFlag" is given up at its first word: neither the name sFlag nor its string prefix has
  // any effect.
  EXPECT_EQ(Describe(detector.Params()), (QStringList{"Value: Integer", "Value1: Integer"}));
}

TEST_F(ParamDetectorBase, DefaultParamNameSkipsNamesInUse) {
  TCustomPascalParamDetector detector;
  // Numbers skip names already given: "2" finds Value taken and becomes Value1; "3" finds Value
  // and Value1 taken and becomes Value2.
  const auto args = Lines(Q("1\nValue\n2\nValue1\n3"));
  detector.BuildParamList(*args);
  QStringList names;
  for (int i = 0; i < detector.Params().Count(); ++i) names << detector.Params().Params(i)->Name();
  // The first unnamed one came before "Value" was taken: names may repeat (callers decide).
  EXPECT_EQ(names, (QStringList{"Value", "Value", "Value1", "Value1", "Value2"}));
}

TEST_F(ParamDetectorBase, HungarianPrefixesGiveTypeAndName) {
  TCustomPascalParamDetector detector;
  // "Count" starts with neither prefix, so it keeps its name and falls back to the default type.
  const auto args = Lines(Q("sCaption\nbDone\nCount"));
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()),
            (QStringList{"ACaption: string", "ADone: Boolean", "Count: Integer"}));
}

struct TParamTypeCase {
  const char* Expression;
  const char* Type;
};

TEST_F(ParamDetectorBase, ExpressionTypesWithoutModule) {
  // A "<" opens type arguments only if a matching ">" closes them; otherwise it is a comparison,
  // which makes "TList<" and "A < B.C" Boolean. "Unit1.TFoo.Create" yields the part before the
  // constructor. Owner has no known type without a module, so that row gets the default, Integer.
  // The broken expressions at the end must come to an end and give the default as well, apart from
  // "TList<".
  const TParamTypeCase cases[] = {
      {"x < y", "Boolean"},
      {"TList<Integer>", "TList<Integer>"},
      {"TDictionary<string, TList<Integer>>", "TDictionary<string, TList<Integer>>"},
      {"Sender as TButton", "TButton"},
      {"Sender as Vcl.StdCtrls.TButton", "Vcl.StdCtrls.TButton"},
      {"TFoo.Create(nil)", "TFoo"},
      {"Unit1.TFoo.Create", "TFoo"},
      {"(Sender as TButton).Owner", "Integer"},
      {"GetObject(1) as TItem", "TItem"},
      {"False", "Boolean"},
      {"'a' + S", "string"},
      {"", "Integer"},
      {"((((", "Integer"},
      {"Foo((((", "Integer"},
      {"Foo[[[", "Integer"},
      {"A.", "Integer"},
      {"A < B.C", "Boolean"},
      {"TList<", "Boolean"},
      {"X as", "Integer"},
      {"{ unterminated", "Integer"},
      {"'unterminated", "Integer"},
  };
  TCustomPascalParamDetector detector;
  for (const TParamTypeCase& c : cases) {
    SCOPED_TRACE(c.Expression);
    EXPECT_EQ(detector.GetExpressionType(Q(c.Expression)), Q(c.Type));
  }
}

TEST_F(ParamDetectorBase, DefaultTypeNamesAndStringLists) {
  TCustomPascalParamDetector detector;
  // An empty type name counts as the default, just like Integer in any case.
  EXPECT_TRUE(detector.IsDefaultTypeName(QString()));
  EXPECT_TRUE(detector.IsDefaultTypeName(Q("integer")));
  EXPECT_FALSE(detector.IsDefaultTypeName(Q("Int64")));
  // The decision is made on the name alone, without regard to case and without a module to look
  // the type up in.
  EXPECT_TRUE(TCustomPascalParamDetector::IsTStrings(Q("tstringlist")));
  EXPECT_TRUE(TCustomPascalParamDetector::IsTStrings(Q("IStringList")));
  EXPECT_FALSE(TCustomPascalParamDetector::IsTStrings(Q("TList")));
}

// --- detection with a module built by hand --------------------------------------------------

// interface: TItem; TBag with the default array property Objects: TItem; TFoo with FName,
// Items[]: TItem, GetCount: Integer, the procedure Clear and the procedural type TNotify.
// implementation: TFoo.Run with parameters and a nested routine Inner(X: Double; N: Int64).
class ParamDetectorModuleTest : public ParamDetectorBase {
protected:
  void SetUp() override {
    ParamDetectorBase::SetUp();
    Module = TCodeItem::NewItem<TModuleItem>();
    TCodeItem* intf = Module->AddModuleSection(msInterface);
    Add<TClassItem>(intf, "TItem");
    auto* bag = Add<TClassItem>(intf, "TBag");
    auto* objects = Add<TPropertyItem>(bag, "Objects");
    objects->SetDataName(Q("TItem"));
    // prDefaultArray is what lets "Bag[1]" stand for Bag.Objects[1]. Items of TFoo is declared
    // without it and can be indexed only by its own name.
    objects->SetDirectives({prArray, prDefaultArray});
    Foo = Add<TClassItem>(intf, "TFoo");
    Add<TFieldItem>(Foo, "FName")->SetDataName(Q("string"));
    auto* items = Add<TPropertyItem>(Foo, "Items");
    items->SetDataName(Q("TItem"));
    items->SetDirectives({prArray});
    auto* count = Add<TMethodItem>(Foo, "GetCount");
    count->SetMethodKind(mkFunction);
    count->SetDataName(Q("Integer"));
    // Clear gets no type, unlike GetCount, and so stands for a member that yields no value.
    Add<TMethodItem>(Foo, "Clear");
    Add<TDelegateItem>(intf, "TNotify");
    TCodeItem* impl = Module->AddModuleSection(msImplementation);
    Run = Add<TMethodImplItem>(impl, "Run");
    // sTitle and sCount carry the same prefix, but only sTitle has the type the prefix stands for.
    // N appears again in Inner with another type, to show which declaration is found.
    Run->SetParameters(Q("List: TStringList; Bag: TBag; var N: Integer; const sTitle: string; sCount: Integer"));
    // Inner is a child of Run, which is how the detector gets from a nested routine to the
    // parameters around it.
    Inner = Add<TProcData>(Run, "Inner");
    Inner->SetParameters(Q("X: Double; N: Int64"));
  }
  void TearDown() override {
    // Releasing the module frees the tree that Foo, Run and Inner point into, and it happens
    // before the base class shuts the languages down.
    Module.reset();
    ParamDetectorBase::TearDown();
  }

  template <class T>
  static T* Add(TCodeItem* Parent, const char* Name) {
    // The new item belongs to its parent; the pointer returned is for setting it up and for
    // reference.
    T* item = TCodeItem::NewChild<T>(Parent);
    item->SetName(Q(Name));
    return item;
  }

  std::unique_ptr<TModuleItem> Module;
  TClassItem* Foo = nullptr;
  TMethodImplItem* Run = nullptr;
  TProcData* Inner = nullptr;
};

TEST_F(ParamDetectorModuleTest, LocalsAreTheParametersOfTheRoutineAndOfTheRoutinesAroundIt) {
  // No source lines are passed, so the locals come from the parameters in the tree alone. They run
  // from the inside out: Inner's X and N first, then those of Run. A search from the front
  // therefore meets Inner's N, an Int64, before Run's Integer.
  TPascalParamDetector detector(nullptr, Module.get(), Foo, Inner);
  EXPECT_EQ(Describe(detector.Locals()),
            (QStringList{"X: Double", "N: Int64", "List: TStringList", "Bag: TBag", "var N: Integer",
                         "const sTitle: string", "sCount: Integer"}));
  // Names are compared without regard to case, as Pascal does: "list" finds List.
  EXPECT_TRUE(detector.IsLocal(Q("list")));
  EXPECT_FALSE(detector.IsLocal(Q("FName")));
  // The innermost N wins.
  EXPECT_EQ(detector.GetExpressionType(Q("N")), Q("Int64"));

  TPascalParamDetector none(nullptr, Module.get(), Foo, nullptr);
  EXPECT_EQ(none.Locals().Count(), 0);
}

TEST_F(ParamDetectorModuleTest, ParametersWhoseTextDoesNotParseGiveNoLocals) {
  // The damage stays with Inner: its parameters are left out, while those of Run around it are
  // still read.
  Inner->SetParameters(Q("X: ; ; ("));
  TPascalParamDetector detector(nullptr, Module.get(), Foo, Inner);
  EXPECT_FALSE(detector.IsLocal(Q("X")));
  EXPECT_TRUE(detector.IsLocal(Q("List")));
}

TEST_F(ParamDetectorModuleTest, ArgumentsBecomeParametersFromLocalsMembersAndTypes) {
  TPascalParamDetector detector(nullptr, Module.get(), Foo, Run);
  // The arguments match the expected parameters one to one. List[0] takes the name Value, so
  // TNotify(P), the next without a name of its own, becomes Value1. sOther is no local, so its
  // prefix alone supplies the type. FName appears twice because names are not made unique here.
  const auto args = Lines(Q("List[0]\nBag[1]\nItems[2]\nBag.Objects[3]\nN\nsTitle\nsCount\nFName\nGetCount\n"
                            "Self\nSelf.FName\nTFoo.Create(nil)\nTNotify(P)\nList.Count\nClear\nsOther\nUnknown[1]"));
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()),
            (QStringList{"const Value: string",  // an index on a string list
                         "Bag: TItem",           // the default array property of a module class
                         "Items: TItem",         // an array property of the context
                         "Objects: TItem",       // a member of a module class
                         "var N: Integer",       // a local keeps its specifier
                         "const ATitle: string",  // the prefix stands for the local's type
                         "sCount: Integer",       // the prefix does not
                         "FName: string", "GetCount: Integer",
                         "Foo: TFoo",  // the instance name of the context class
                         "FName: string",
                         "Create: TFoo",    // a type of the module, then its constructor
                         "Value1: TNotify",  // a procedural type
                         "Count: Integer",  // a member of a type the module does not declare
                         "Clear: Integer",  // a procedure has no type: the default one
                         "AOther: string", "Unknown: Integer"}));
}

TEST_F(ParamDetectorModuleTest, InheritedNamesTheMemberAfterIt) {
  TPascalParamDetector detector(nullptr, Module.get(), Foo, Run);
  // The second entry is "inherited" with nothing after it: there is no member to name the
  // parameter after, so it gets the default name and type.
  const auto args = Lines(Q("inherited GetCount\ninherited"));
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()), (QStringList{"GetCount: Integer", "Value: Integer"}));

  // The same once "inherited" is one of the language's reserved words, as it is after start-up.
  PascalLanguage->ReservedWords().Add(Q("inherited"));
  // The same detector is used again, and its names start from Value once more: each call builds
  // the list anew.
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()), (QStringList{"GetCount: Integer", "Value: Integer"}));
}

TEST_F(ParamDetectorModuleTest, SelfWithoutAClassContext) {
  const auto args = Lines(Q("Self"));
  // Any other context gives its name as the type and no name.
  TPascalParamDetector detector(nullptr, Module.get(), Run, nullptr);
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()), (QStringList{"Value: Run"}));

  // Without module, context and routine the detector still works and falls back to the default
  // name and type.
  TPascalParamDetector noContext(nullptr, nullptr, nullptr, nullptr);
  noContext.BuildParamList(*args);
  EXPECT_EQ(Describe(noContext.Params()), (QStringList{"Value: Integer"}));
}

TEST_F(ParamDetectorModuleTest, UntypedLocalsKeepTheirSpecifier) {
  // A parameter without a type is known to be untyped, which is not the same as unknown: it gets
  // no default Integer, and the text ends after its name.
  Run->SetParameters(Q("var Buffer; const Data"));
  TPascalParamDetector detector(nullptr, Module.get(), Foo, Run);
  const auto args = Lines(Q("Buffer\nData"));
  detector.BuildParamList(*args);
  EXPECT_EQ(Describe(detector.Params()), (QStringList{"var Buffer", "const Data"}));
}

// --- assignments ----------------------------------------------------------------------------

struct TAssignCase {
  const char* Name;
  const char* Code;
  int Line;
  bool Assignment;
  bool ForStatement;
  bool RExpression;
  const char* LValue;
  const char* RExpr;
  // Column and line of the operator's first character, from 0: 2 for "X := Y + 1;". In a for-in
  // statement it is the column of "in".
  QPoint Position;
  // Runs from the start of the left side to the end of the statement, including its ";" if there
  // is one: 0 to 10 for "X := Y + 1;" but 0 to 5 for "X := Y" followed by "end" on the next line.
  // If no right side was accepted, it stops at the operator.
  QRect Extent;  // through setCoords: left, top, right, bottom
};

QRect Coords(int L, int T, int R, int B) {
  // The QRect constructor with four numbers takes a width and a height, so the corners are set
  // with setCoords. Four zeros are not the same as a default QRect, whose right and bottom are -1.
  QRect r;
  r.setCoords(L, T, R, B);
  return r;
}

TEST_F(ParamDetectorBase, AssignmentAnalyzerSplitsTheStatement) {
  // The line has to begin with the left side or with "for"; "if", "end else" and the like are
  // turned down even where ":=" follows. A right side counts only when something proper ends it,
  // such as ";", "end" or "else". At the end of the text, at a second ":=" or at "begin", the left
  // side is kept and the right one dropped. Parts on several lines are joined with one blank, as
  // in "Obj .Name" and "Foo(1, 2)". A for statement yields its loop variable and no right side.
  const TAssignCase cases[] = {
      {"simple", "X := Y + 1;", 0, true, false, true, "X", "Y + 1", {2, 0}, Coords(0, 0, 10, 0)},
      {"indented", "    A.B[1] := Foo(2) ;", 0, true, false, true, "A.B[1]", "Foo(2)", {11, 0}, Coords(4, 0, 21, 0)},
      {"for to", "  for I := 0 to 9 do", 0, true, true, false, "I", "", {8, 0}, Coords(6, 0, 8, 0)},
      {"for in", "for S in List do", 0, true, true, false, "S", "", {6, 0}, Coords(4, 0, 6, 0)},
      {"if is no assignment", "if A then B := 1;", 0, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"end else is no assignment", "end else X := 1;", 0, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"plain call", "Foo(1);", 0, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"operators inside the expression", "X := A mod B xor C in S;", 0, true, false, true, "X", "A mod B xor C in S",
       {2, 0}, Coords(0, 0, 23, 0)},
      {"expression ended by end", "X := Y\nend;", 0, true, false, true, "X", "Y", {2, 0}, Coords(0, 0, 5, 0)},
      {"expression ended by else", "if C then X := Y + Z else", 0, false, false, false, "", "", {0, 0},
       Coords(0, 0, 0, 0)},
      {"expression ended by else on its own line", "X := Y + Z\nelse", 0, true, false, true, "X", "Y + Z", {2, 0},
       Coords(0, 0, 9, 0)},
      {"over several lines", "Obj.Items[I] :=\n  Foo(1,\n    2);", 0, true, false, true, "Obj.Items[I]", "Foo(1, 2)",
       {13, 0}, Coords(0, 0, 6, 2)},
      {"left side over two lines", "Obj\n  .Name := 'x';", 0, true, false, true, "Obj .Name", "'x'", {8, 1},
       Coords(0, 0, 14, 1)},
      {"end of text ends without expression", "X := Y", 0, true, false, false, "X", "", {2, 0}, Coords(0, 0, 2, 0)},
      {"a second := ends without expression", "X := Y := Z;", 0, true, false, false, "X", "", {2, 0},
       Coords(0, 0, 2, 0)},
      {"a statement word ends without expression", "X := begin", 0, true, false, false, "X", "", {2, 0},
       Coords(0, 0, 2, 0)},
      {"nothing on the right", "X := ;", 0, true, false, false, "X", "", {2, 0}, Coords(0, 0, 2, 0)},
      {"comments are passed", "X { c } := (* d *) 1;", 0, true, false, true, "X { c }", "(* d *) 1", {8, 0},
       Coords(0, 0, 20, 0)},
      {"second for ends", "for for X := 1", 0, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"second line", "begin\n  Total := Total + 1;\nend;", 1, true, false, true, "Total", "Total + 1", {8, 1},
       Coords(2, 1, 20, 1)},
      {"line outside the text", "X := 1;", 5, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"negative line", "X := 1;", -1, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"error token", "X 'abc\n := 1;", 0, false, false, false, "", "", {0, 0}, Coords(0, 0, 0, 0)},
      {"unterminated string on the right", "X := 'abc", 0, true, false, false, "X", "", {2, 0}, Coords(0, 0, 2, 0)},
  };
  for (const TAssignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto code = Lines(Q(c.Code));
    // Each row gets its own analyzer; that a result is replaced by the next one is checked in
    // AssignmentSides.
    TPascalAssignmentAnalyzer analyzer(code.get());
    analyzer.AnalyzeLine(c.Line);
    EXPECT_EQ(analyzer.IsAssignment(), c.Assignment);
    EXPECT_EQ(analyzer.IsForStatement(), c.ForStatement);
    EXPECT_EQ(analyzer.HasRExpression(), c.RExpression);
    EXPECT_EQ(analyzer.LValue(), Q(c.LValue));
    EXPECT_EQ(analyzer.RExpression(), Q(c.RExpr));
    EXPECT_EQ(analyzer.Position(), c.Position);
    EXPECT_EQ(analyzer.Extent(), c.Extent);
  }
}

TEST_F(ParamDetectorBase, AssignmentSides) {
  const auto code = Lines(Q("  X := Y + 1;\n  Obj.Items[I] :=\n    Foo(1);\n  for I := 0 to 9 do"));
  TPascalAssignmentAnalyzer analyzer(code.get());
  analyzer.AnalyzeLine(0);
  // The arguments are line and column, both from 0. X is at column 2 and the operator at 4, and
  // the left side reaches up to and including the ":".
  EXPECT_TRUE(analyzer.IsLeft(0, 2));    // on X
  EXPECT_TRUE(analyzer.IsLeft(0, 4));    // on ":"
  EXPECT_FALSE(analyzer.IsLeft(0, 5));   // on "="
  EXPECT_FALSE(analyzer.IsRight(0, 4));  // on ":"
  EXPECT_TRUE(analyzer.IsRight(0, 7));   // on Y
  EXPECT_FALSE(analyzer.IsLeft(1, 0));
  EXPECT_TRUE(analyzer.IsRight(1, 0));  // the line check alone: the statement ended before

  analyzer.AnalyzeLine(1);
  // On an earlier line the column does not matter, so 30 counts as left although it lies beyond
  // the end of that line.
  EXPECT_TRUE(analyzer.IsLeft(0, 30));  // a line before the operator's line
  EXPECT_TRUE(analyzer.IsLeft(1, 6));
  EXPECT_FALSE(analyzer.IsRight(1, 6));
  EXPECT_TRUE(analyzer.IsRight(2, 4));

  // A for statement has a left side but no right one.
  analyzer.AnalyzeLine(3);
  EXPECT_TRUE(analyzer.IsLeft(3, 6));
  EXPECT_FALSE(analyzer.IsRight(3, 12));

  // No assignment, no side.
  analyzer.AnalyzeLine(10);
  EXPECT_FALSE(analyzer.IsLeft(0, 0));
  EXPECT_FALSE(analyzer.IsRight(0, 0));
  analyzer.Reset();
  EXPECT_FALSE(analyzer.IsAssignment());
  EXPECT_TRUE(analyzer.LValue().isEmpty());
}

// --- a unit read by the Delphi grammar -------------------------------------------------------

// The Delphi explorer unit started as a program starts it: the grammar reads the routine's
// local declarations for the detector.
class ParamDetectorGrammarTest : public ParamDetectorBase {
protected:
  void SetUp() override {
    ParamDetectorBase::SetUp();
    InitializeDelphiExplorers();
    QFile file(TestDataDir() + Q("/parser/params/Detect.pas"));
    // A fatal failure in SetUp keeps the test body from running, but TearDown runs all the same;
    // it therefore has to cope with an Explorer that was not created yet.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The lines are kept because the detector and the analyzers work on the same text and line
    // numbers as the module tree.
    Code = Lines(QString::fromUtf8(file.readAll()));
    Explorer = TDelphiModuleExplorer::Create();
    Explorer->Refresh(Code.get());
    Module = Explorer->Module();
    ASSERT_NE(Module, nullptr);
    // Foo and Run stay null if the unit has no such items, so the tests that depend on them assert
    // them first.
    for (int i = 0; i < Module->TypeCount(); ++i)
      if (Module->TypeItems(i)->Name() == Q("TFoo")) Foo = Module->TypeItems(i);
    Run = FindImpl(Module, Q("Run"));
  }
  void TearDown() override {
    // Module, Foo and Run point into what the explorer holds and are not valid after this.
    Explorer.reset();
    FinalizeDelphiExplorers();
    ParamDetectorBase::TearDown();
  }

  // Searches depth first below Item, which is not itself compared, and returns null if there is no
  // match. The check of Kind comes first because the static_cast relies on it.
  static TProcItem* FindImpl(TCodeItem* Item, const QString& Name) {
    for (int i = 0; i < Item->ChildCount(); ++i) {
      TCodeItem* c = Item->Children(i);
      if (c->Kind() == ckMethodImpl && c->Name() == Name) return static_cast<TProcItem*>(c);
      if (TProcItem* found = FindImpl(c, Name)) return found;
    }
    return nullptr;
  }

  // The 0-based line of the first line that holds Text.
  int LineOf(const char* Text) const {
    // The result is -1 if no line holds the text; both the argument parser and the assignment
    // analyzer take that as a position without a result.
    for (int i = 0; i < Code->Count(); ++i)
      if ((*Code)[i].contains(Q(Text))) return i;
    return -1;
  }

  std::unique_ptr<TStringList> Code;
  std::unique_ptr<TDelphiModuleExplorer> Explorer;
  TModuleItem* Module = nullptr;
  TCodeItem* Foo = nullptr;
  TProcItem* Run = nullptr;
};

TEST_F(ParamDetectorGrammarTest, LocalsIncludeTheLocalDeclarationsOfTheRoutine) {
  ASSERT_NE(Foo, nullptr);
  ASSERT_NE(Run, nullptr);
  const int childrenBefore = Run->ChildCount();
  // Unlike the module built by hand, this detector is given the source lines, so constants and
  // variables declared in the routine become locals after its parameters. SHello is marked const
  // because it is a string, while the numeric constants Limit and Pi2 are not.
  TPascalParamDetector detector(Code.get(), Module, Foo, Run);
  EXPECT_EQ(Describe(detector.Locals()),
            (QStringList{"List: TStringList", "Bag: TBag", "var N: Integer", "const sTitle: string",
                         "Limit: Integer", "Pi2: Double", "const SHello: string", "I: Integer", "J: Integer",
                         "Total: Currency", "Twice: Integer"}));
  EXPECT_FALSE(detector.IsLocal(Q("Inner")));
  EXPECT_FALSE(detector.IsLocal(Q("Nothing")));
  // The tree itself is left as it was.
  EXPECT_EQ(Run->ChildCount(), childrenBefore);
}

TEST_F(ParamDetectorGrammarTest, NewMethodFromACallInTheEditedRoutine) {
  ASSERT_NE(Run, nullptr);
  TPascalParamDetector detector(Code.get(), Module, Foo, Run);
  const int line = LineOf("Foo(I,");
  ASSERT_GE(line, 0);
  TPascalValueParamParser parser;
  // Column 2 is where the call's name starts, so the line has to be indented by two blanks. The
  // argument texts found here go straight into BuildParamList, which turns them into the
  // parameters of the new method.
  parser.ExtractParamsAtCurLine(Code.get(), line, 2);
  detector.BuildParamList(parser.Params());
  EXPECT_EQ(Describe(detector.Params()),
            (QStringList{"I: Integer", "const Value: string", "Value1: Extended", "Value2: Boolean", "Limit: Integer",
                         "const SHello: string", "Bag: TItem", "Items: TItem"}));

  // The statement above it: the type of its left side is what a new function returns.
  TPascalAssignmentAnalyzer analyzer(Code.get());
  analyzer.AnalyzeLine(LineOf("Total :="));
  ASSERT_TRUE(analyzer.IsAssignment());
  EXPECT_EQ(analyzer.RExpression(), Q("Twice(I) + J"));
  // The two sides differ on purpose: Total is declared as Currency, while the right side takes the
  // Integer of Twice, its first operand.
  EXPECT_EQ(detector.GetExpressionType(analyzer.LValue()), Q("Currency"));
  EXPECT_EQ(detector.GetExpressionType(analyzer.RExpression()), Q("Integer"));

  analyzer.AnalyzeLine(LineOf("for I :="));
  EXPECT_TRUE(analyzer.IsForStatement());
  EXPECT_EQ(analyzer.LValue(), Q("I"));
  // "mod" is a word but also an operator, so it must not end the expression as "end" or "else"
  // would.
  analyzer.AnalyzeLine(LineOf("N mod 7"));
  EXPECT_EQ(analyzer.RExpression(), Q("N mod 7"));
}

}  // namespace
}  // namespace kyx::test
