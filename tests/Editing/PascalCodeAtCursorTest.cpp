// What the Pascal editor reads from the code at the cursor and around a new entity: the
// routine and its body at the cursor, the signature of a call, the types an entity refers
// to, the unit that declares a type, and whether a body holds code.
#include "Editing/PascalEditorsTestSupport.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include "Caches/ModuleCacheTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/DataTyp.h"
#include "World/Editable.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

class PascalCursorTest : public PascalTypeLookupTest {
protected:
  void Cursor(int Line, int Column) { CurrentLink()->EditorInterface()->SetCursor(Line, Column); }
};

// --- the routine at the cursor -------------------------------------------------------------------

struct TAtCursorCase {
  // The expected line result as well as the cursor line, because the position is reported back
  // whether or not a body is found.
  int Line;
  // False does not mean that no routine was found: on a heading or in a var section the answer is
  // false and the routine is still named.
  bool InBody;
  const char* Routine;  // the routine found, "" for none
};

class PascalImplementationAtCursor : public PascalCursorTest, public ::testing::WithParamInterface<TAtCursorCase> {};

TEST_P(PascalImplementationAtCursor, IsTheImplementationWhoseBodyHoldsTheCursor) {
  const TAtCursorCase& c = GetParam();
  Open(QStringLiteral("detect.pas"));
  Cursor(c.Line, 4);
  // Starting at -1, which no case uses as a position, shows that both values are written even when
  // the call returns false.
  int line = -1;
  int column = -1;
  TProcItem* proc = nullptr;
  TPascalEditorTool tool(&Editor());
  EXPECT_EQ(tool.GetImplementationAtCursor(line, column, proc), c.InBody);
  EXPECT_EQ(line, c.Line);
  EXPECT_EQ(column, 4);
  // A null proc becomes an empty QString, which compares equal to the "" of the case without a
  // routine.
  EXPECT_EQ(proc ? proc->Name() : QString(), QString::fromUtf8(c.Routine));
}

INSTANTIATE_TEST_SUITE_P(Lines, PascalImplementationAtCursor,
                         ::testing::Values(TAtCursorCase{4, false, "Run"},   // the declaration
                                           TAtCursorCase{8, false, "Run"},   // the implementation's heading
                                           TAtCursorCase{10, false, "Run"},  // its var section
                                           TAtCursorCase{12, true, "Run"},   // "begin"
                                           TAtCursorCase{13, true, "Run"},   // a statement
                                           TAtCursorCase{15, true, "Run"},   // "end;"
                                           TAtCursorCase{2, false, ""}));    // no routine

TEST_F(PascalCursorTest, WithoutACursorTheQuestionEndsSilently) {
  Open(QStringLiteral("detect.pas"));
  // The link stays open and just its cursor is taken away, so the EAbort below comes from the
  // missing position and not from a missing module.
  CurrentLink()->EditorInterface()->ClearCursor();
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  EXPECT_THROW(Editor().GetImplementationAtCursor(line, column, proc), EAbort);
}

struct TBodyExtentCase {
  int Line;
  bool Found;
  // Compared when Found is true; the cases without a body leave it empty.
  TRect Extent;
};

class PascalBodyExtent : public PascalCursorTest, public ::testing::WithParamInterface<TBodyExtentCase> {};

TEST_P(PascalBodyExtent, CoversTheStatementLinesOfTheRoutineAtTheCursor) {
  const TBodyExtentCase& c = GetParam();
  LinkText({QStringLiteral("unit Bodies;"), QStringLiteral("interface"), QStringLiteral("procedure Full;"),
            QStringLiteral("implementation"), QStringLiteral("procedure Full;"), QStringLiteral("begin"),
            QStringLiteral("  A;"), QStringLiteral("  B;"), QStringLiteral("end;"), QStringLiteral("procedure Empty;"),
            QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("end.")});
  Cursor(c.Line, 2);
  TRect extent{-1, -1, -1, -1};
  EXPECT_EQ(Editor().GetMethodBodyExtent(extent), c.Found);
  if (c.Found) {
    EXPECT_EQ(extent, c.Extent);
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, PascalBodyExtent,
                         ::testing::Values(TBodyExtentCase{6, true, TRect{0, 6, 0, 8}},   // in the body
                                           TBodyExtentCase{2, true, TRect{0, 6, 0, 8}},   // on the declaration
                                           TBodyExtentCase{10, false, {}},                // an empty body
                                           TBodyExtentCase{1, false, {}}));               // no routine

TEST_F(PascalCursorTest, SelectingTheMethodBodyUsesTheExtent) {
  Open(QStringLiteral("detect.pas"));
  Cursor(13, 4);
  Editor().SelectMethodBody();
  TRect selection;
  // Asserted, since the rectangle means nothing if the editor reports no selection.
  ASSERT_TRUE(CurrentLink()->EditorInterface()->GetSelRect(selection));
  EXPECT_EQ(selection, (TRect{0, 13, 0, 15}));
}

// --- the signature of a new routine -------------------------------------------------------------------

TEST_F(PascalCursorTest, ACallOnTheRightOfAnAssignmentProposesAFunctionWithItsArguments) {
  Open(QStringLiteral("detect.pas"));
  Cursor(13, 14);  // on "Compute" in "Count := Compute(Name);"
  TProcData proc;
  // The new routine is tied to the module before detection, and nothing else is filled in: name,
  // kind, result type and parameters checked below come from the statement at the cursor.
  proc.SetParentRef(Editor().Module());
  {
    // The batch is closed before the checks; they read proc, which belongs to the test and
    // outlives it.
    TModuleEditBatch batch(Editor());
    Editor().DetectMethodSignature(&proc);
  }
  EXPECT_EQ(proc.Name(), QStringLiteral("Compute")) << "the identifier at the cursor";
  // The call supplies a value to an assignment, which makes it a function; its result type is that
  // of Count, Integer. The argument Name is turned into a parameter with its own name and its
  // declared type.
  EXPECT_EQ(proc.MethodKind(), mkFunction);
  EXPECT_EQ(proc.DataName(), QStringLiteral("Integer")) << "the type of the left side";
  // Looks for the name and type alone, so a modifier in front of the parameter would not break the
  // test.
  EXPECT_TRUE(proc.Parameters().contains(QStringLiteral("Name: string"))) << proc.Parameters().toStdString();
}

TEST_F(PascalCursorTest, AddingAProcedureAtACallWritesTheDetectedSignature) {
  Open(QStringLiteral("detect.pas"));
  Cursor(14, 4);  // on "Report" in "Report(Count, Name);"
  Editor().AddProcedureAtCurLine();
  const QStringList lines = Lines();
  QString heading;
  // Both the declaration and the implementation match, and the later match wins. That is enough
  // because the count below compares whole lines: it reaches 2 just when both headings are the
  // same text.
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("procedure Report("))) heading = line;
  // Also covers the case where the loop found nothing, as heading is then empty; the message shows
  // the whole module.
  EXPECT_TRUE(heading.startsWith(QStringLiteral("procedure Report("))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(heading.contains(QStringLiteral("Count: Integer"))) << heading.toStdString();
  EXPECT_TRUE(heading.contains(QStringLiteral("Name: string"))) << heading.toStdString();
  EXPECT_EQ(lines.count(heading), 2) << "declaration and implementation";
}

TEST_F(PascalCursorTest, OutsideABodyOnlyTheSelectionNamesTheRoutine) {
  Open(QStringLiteral("detect.pas"));
  Cursor(4, 12);  // on "Run" of the declaration
  TProcData proc;
  // A name set beforehand shows that detection replaces it with the identifier under the cursor.
  proc.SetName(QStringLiteral("Kept"));
  {
    TModuleEditBatch batch(Editor());
    Editor().DetectMethodSignature(&proc);
  }
  EXPECT_EQ(proc.Name(), QStringLiteral("Run"));
  // "Run" is the name in a declaration here and not a call, so there are no arguments to turn into
  // parameters and no assignment that would make it a function.
  EXPECT_EQ(proc.Parameters(), QString());
  EXPECT_EQ(proc.MethodKind(), mkProcedure);
}

// --- referenced types ----------------------------------------------------------------------------------

struct TRefTypesCase {
  // The name given to FindItem. For a generic routine or procedure type it includes the type
  // parameter list exactly as declared, as in "Pick<U>".
  const char* Item;
  // Order counts, because the lists are compared as a whole: parameter types come in their
  // declared order, followed by the type of the property or result.
  QStringList Types;
};

class PascalReferencedTypes : public PascalCursorTest, public ::testing::WithParamInterface<TRefTypesCase> {};

TEST_P(PascalReferencedTypes, NameWhatTheEntityRefersTo) {
  const TRefTypesCase& c = GetParam();
  // The lower half holds the generic cases. Append and Slots use the T of their class, Pick uses
  // that T and its own U, and Lookup has constraints on its own parameters.
  LinkText({QStringLiteral("unit Refs;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TFoo = class(TBase, IOne, IList<TItem>)"),
            QStringLiteral("    property Items[Index: Integer; const Key: TKey]: TItem read GetItem;"),
            QStringLiteral("    property Name: TName read FName;"), QStringLiteral("  end;"),
            QStringLiteral("  TNotify = procedure(Sender: TObject; var Done: Boolean) of object;"),
            QStringLiteral("  TRec = record end;"),
            QStringLiteral("  TList<T: class> = class"),
            QStringLiteral("    procedure Append(Item: T; Index: TIndex);"),
            QStringLiteral("    function Pick<U>(const Default: U): T;"),
            QStringLiteral("    function Lookup<K: IComparable<K>; V: record>(Key: K; Default: TValue): V;"),
            QStringLiteral("    property Slots[Index: TIndex]: T read GetSlot;"),
            QStringLiteral("  end;"),
            QStringLiteral("  TConvert<S> = function(const Value: S): TText;"),
            QStringLiteral("function Convert(A: TA; const B: TB): TResult;"),
            QStringLiteral("procedure Plain;"), QStringLiteral("implementation"), QStringLiteral("end.")});
  TCodeItem* item = FindItem(QString::fromUtf8(c.Item));
  ASSERT_NE(item, nullptr) << c.Item;
  TStringList types;
  Editor().GetReferencedTypes(item, &types);
  EXPECT_EQ(types.ToStringList(), c.Types);
}

// IList<TItem> is reported as one entry, without a separate TItem. For Lookup, K and V drop out
// and the constraint IComparable<K> is not reported either, which leaves TValue. Pick<U> refers to
// U and T alone and so ends up with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Entities, PascalReferencedTypes,
    ::testing::Values(
        TRefTypesCase{"TFoo", {QStringLiteral("TBase"), QStringLiteral("IOne"), QStringLiteral("IList<TItem>")}},
        TRefTypesCase{"Items", {QStringLiteral("Integer"), QStringLiteral("TKey"), QStringLiteral("TItem")}},
        TRefTypesCase{"Name", {QStringLiteral("TName")}},
        TRefTypesCase{"TNotify", {QStringLiteral("TObject"), QStringLiteral("Boolean")}},
        TRefTypesCase{"Convert", {QStringLiteral("TA"), QStringLiteral("TB"), QStringLiteral("TResult")}},
        TRefTypesCase{"Plain", {}}, TRefTypesCase{"TRec", {}},
        // Type parameters of the routine, of its class or of the procedure type are no types a
        // unit declares.
        TRefTypesCase{"Append", {QStringLiteral("TIndex")}}, TRefTypesCase{"Pick<U>", {}},
        TRefTypesCase{"Slots", {QStringLiteral("TIndex")}}, TRefTypesCase{"TConvert<S>", {QStringLiteral("TText")}},
        TRefTypesCase{"Lookup<K: IComparable<K>; V: record>", {QStringLiteral("TValue")}}),
    [](const ::testing::TestParamInfo<TRefTypesCase>& Info) {
      // GoogleTest accepts letters, digits and underscores in a case name, so the text from "<" on
      // is cut off: "Pick<U>" becomes "Pick". Without a "<", find returns npos and substr keeps
      // the whole name. Names must still differ after the cut.
      const std::string item(Info.param.Item);
      return item.substr(0, item.find('<'));
    });

TEST_F(PascalCursorTest, ANewGenericRoutineRefersToNoneOfItsTypeParameters) {
  Open(QStringLiteral("detect.pas"));
  TProcData proc;
  // The type parameters are known from the name alone here, since this routine is not in the
  // module yet. T and U must be read out of it although T carries a constraint.
  proc.SetName(QStringLiteral("Swap<T: record; U>"));
  proc.SetMethodKind(mkFunction);
  proc.SetParameters(QStringLiteral("var A, B: T; const C: U; D: TFoo"));
  // Lower case on purpose: "u" has to match the type parameter U, or it would appear in the result
  // as a third entry.
  proc.SetDataName(QStringLiteral("u"));
  TStringList types;
  types.Add(QStringLiteral("T"));  // the caller's entries stay
  Editor().GetReferencedTypes(&proc, &types);
  EXPECT_EQ(types.ToStringList(), (QStringList{QStringLiteral("T"), QStringLiteral("TFoo")}))
      << "type parameters compare without case";
}

TEST_F(PascalCursorTest, AParameterListThatDoesNotParseRefersToNothing) {
  Open(QStringLiteral("detect.pas"));
  TProcData proc;
  // The broken list must neither raise an exception nor leave half-read names behind.
  proc.SetParameters(QStringLiteral("A: ; ; const"));
  TStringList types;
  Editor().GetReferencedTypes(&proc, &types);
  EXPECT_EQ(types.Count(), 0) << types.ToStringList().join(u'|').toStdString();
}

// --- the unit that declares a type ------------------------------------------------------------------

class PascalLocateType : public PascalCursorTest {
protected:
  void TearDown() override {
    // The caches go first, while the debug options they were filled under still hold; the base
    // class clean-up comes last. Restoring here instead of in the tests also covers a test that
    // stops early.
    FinalizeModuleCaches();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    PascalCursorTest::TearDown();
  }
  // Two units declaring TShared, one declaring TOwn; the module cache parses them at once.
  void FillCache() {
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    // The factory must be set before ModuleCache() is called: the static_cast below holds just
    // because the cache object is one that this factory made.
    TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
      return std::make_unique<TTextModuleCache>();
    });
    auto& cache = static_cast<TTextModuleCache&>(*ModuleCache());
    // %1 takes the unit name and %2 further type declarations, which land before "implementation"
    // and so stay in the interface. An empty string for %2 leaves TShared as the unit's one type.
    const QString shared = QStringLiteral("unit %1;\ninterface\ntype\n  TShared = class\n  end;\n%2implementation\nend.");
    cache.AddParsed(QStringLiteral("/src/First.pas"), shared.arg(QStringLiteral("First"), QString()));
    cache.AddParsed(QStringLiteral("/src/Second.pas"),
                    shared.arg(QStringLiteral("Second"), QStringLiteral("  TOwn = class\n  end;\n")));
    cache.AddParsed(QStringLiteral("/src/Third.pas"), shared.arg(QStringLiteral("Third"), QString()));
  }
  QString Locate(const QStringList& Lines, const QString& TypeName) {
    LinkText(Lines);
    // The preset text makes a forgotten output visible. If the lookup returns false without
    // clearing fileName, the string is not empty and the comparison of found with it fails.
    QString fileName = QStringLiteral("unchanged");
    const bool found = Editor().LocateModuleContainingRefTypeName(TypeName, ClassKinds, fileName);
    EXPECT_EQ(found, !fileName.isEmpty());
    return fileName;
  }
};

TEST_F(PascalLocateType, PrefersTheUnitsOfTheUsesClauses) {
  FillCache();
  // Builds a client unit whose two uses clauses are left out when their argument is empty, since
  // "uses ;" is not valid Pascal.
  const auto unit = [](const QString& IntfUses, const QString& ImplUses) {
    QStringList lines{QStringLiteral("unit Client;"), QStringLiteral("interface")};
    if (!IntfUses.isEmpty()) lines << QStringLiteral("uses %1;").arg(IntfUses);
    lines << QStringLiteral("implementation");
    if (!ImplUses.isEmpty()) lines << QStringLiteral("uses %1;").arg(ImplUses);
    lines << QStringLiteral("end.");
    return lines;
  };
  EXPECT_EQ(Locate(unit(QString(), QString()), QStringLiteral("TShared")), QStringLiteral("/src/First.pas"))
      << "no uses clause names one: the first found";
  // Second and Third both declare TShared, and the last unit in the clause wins, as it does for
  // identifiers in Pascal itself.
  EXPECT_EQ(Locate(unit(QStringLiteral("Second, Third"), QString()), QStringLiteral("TShared")),
            QStringLiteral("/src/Third.pas"))
      << "the interface clause, from its last unit on";
  // SysUtils is not among the three cached units, so the interface clause gives no match and the
  // search goes on to the implementation clause.
  EXPECT_EQ(Locate(unit(QStringLiteral("SysUtils"), QStringLiteral("Second")), QStringLiteral("TShared")),
            QStringLiteral("/src/Second.pas"))
      << "the implementation clause";
  // The client uses First, which has no TOwn. The search then falls back to units outside the uses
  // clauses.
  EXPECT_EQ(Locate(unit(QStringLiteral("First"), QString()), QStringLiteral("TOwn")), QStringLiteral("/src/Second.pas"))
      << "the only one";
  EXPECT_EQ(Locate(unit(QString(), QString()), QStringLiteral("TMissing")), QString());
}

// --- empty bodies ------------------------------------------------------------------------------------

TEST_F(PascalEditorTest, ABodyIsEmptyOnlyWhenBeginAndEndFollowTheHeadingDirectly) {
  // WithVar has an empty block, but its var section stands between heading and "begin" and counts
  // as code. The other three show what does not count: indentation, a comment inside the block and
  // a comment after "end;".
  LinkText({QStringLiteral("unit Bodies;"), QStringLiteral("interface"), QStringLiteral("implementation"),
            QStringLiteral("procedure WithVar;"), QStringLiteral("var"), QStringLiteral("  I: Integer;"),
            QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("procedure Indented;"),
            QStringLiteral("  begin"), QStringLiteral("  end;"), QStringLiteral("procedure Comment;"),
            QStringLiteral("begin"), QStringLiteral("  { nothing }"), QStringLiteral("end;"),
            QStringLiteral("procedure Trailing;"), QStringLiteral("begin"), QStringLiteral("end; // done"),
            QStringLiteral("end.")});
  TModuleEditBatch batch(Editor());
  const std::vector<std::pair<const char*, bool>> cases{
      {"WithVar", true}, {"Indented", false}, {"Comment", false}, {"Trailing", false}};
  for (const auto& [name, hasCode] : cases) {
    // The cast gives null both for a missing item and for one that is no routine, so the assertion
    // below covers both before proc is used.
    auto* proc = dynamic_cast<TProcItem*>(FindItem(QString::fromUtf8(name)));
    ASSERT_NE(proc, nullptr) << name;
    EXPECT_EQ(Editor().ProcContainsCode(proc), hasCode) << name;
  }
}

}  // namespace
}  // namespace kyx::test
