// The class member editor on declarations cut down from real units: a command that would write
// a heading the parser could not read whole refuses with the text untouched, instead of losing
// the part of the heading the model lacks; a rewritten heading keeps the code before it on its
// line; a class whose "end" stands on its heading's line gets that "end" a line of its own; a
// new property goes below new access methods in the class; members added to a record with a
// variant part go before that part, which must stay last.
#include "Editing/JarnexTestSupport.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace jarnex_real_units {

// A Free Pascal heritage ("specialize") the Delphi grammar cannot read: the class is marked
// bad-format and the rest of its heading is read as a member on the heading's line.
const QStringList BadHeritageUnit = {
    QStringLiteral("unit integerlist;"),
    QStringLiteral("{$mode objfpc}"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TByteList = class(specialize TFPGList<Byte>)"),
    QStringLiteral("  public"),
    QStringLiteral("    procedure Sort; overload;"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("procedure TByteList.Sort;"),
    QStringLiteral("begin"),
    QStringLiteral("end;"),
    QStringLiteral("end."),
};

// A record whose variant part ends its field list (fpexprpars.pp).
const QStringList VariantRecordUnit = {
    QStringLiteral("unit fpexprpars;"),
    QStringLiteral("interface"),
    QStringLiteral("type"),
    QStringLiteral("  TFPExpressionResult = record"),
    QStringLiteral("    ResString   : String;"),
    QStringLiteral("    Case ResultType : TResultType of"),
    QStringLiteral("      rtBoolean  : (ResBoolean  : Boolean);"),
    QStringLiteral("      rtString   : ();"),
    QStringLiteral("  end;"),
    QStringLiteral("implementation"),
    QStringLiteral("end."),
};

// The tests build the expected text by editing a copy of the source list and then compare it with
// the whole buffer. List indexes, cursor rows and selection rows count from zero: in
// BadHeritageUnit, row 4 is the TByteList heading, and SetCursor(4, 2) puts the cursor on that
// row.
class JarnexRealUnitsTest : public JarnexMemberEditorTest {
protected:
  // The child of Class on the class's own heading line, if the parser made one.
  static TCodeItem* MemberOnHeading(TCodeItem* Class) {
    // The first child in order that shares the class's row is returned. A class with its members
    // on rows below gives nullptr, so a caller has to assert the result before using it.
    for (int i = 0; i < Class->ChildCount(); ++i)
      if (Class->Children(i)->LineNr() == Class->LineNr()) return Class->Children(i);
    return nullptr;
  }
};

// The refusal has two halves that are checked apart: the exception with its wording, and a buffer
// equal to the source. An exception thrown after a partial edit would pass the first check and
// fail the last.
TEST_F(JarnexRealUnitsTest, RenamingABadFormatClassRefusesAndKeepsItsHeritage) {
  LinkText(BadHeritageUnit);
  TCodeItem* c = FindItem(QStringLiteral("TByteList"));
  ASSERT_NE(c, nullptr);
  // This guards the premise. If the grammar learned to read "specialize", the class would no
  // longer be badly formatted and the refusal below would be tested on nothing.
  ASSERT_TRUE(c->BadFormat());
  try {
    CurrentLink()->Editor()->RenameItem(c, c->Name(), QStringLiteral("TBytes"));
    // Reached when RenameItem returns normally. ADD_FAILURE records the failure without leaving
    // the test, so the text comparison below still runs and shows what the rename did.
    ADD_FAILURE() << "the rename was not refused";
  } catch (const EKvToolsException& E) {
    // A written-out catch is used here in place of EXPECT_THROW because the wording matters too:
    // it must name the class the user tried to rename.
    EXPECT_EQ(E.Message(), QStringLiteral("Operation not allowed on bad formatted or combined entity TByteList"));
  }
  EXPECT_TRUE(SameLines(BadHeritageUnit, *CurrentLink()->Buffer()));
}

// The same bad heading reached from the other side: the item renamed is the pseudo-member the
// parser made of the heading's remains, not the class. Writing that member back would rewrite part
// of the heading row.
TEST_F(JarnexRealUnitsTest, RenamingWhatTheParserReadFromABadHeadingRefusesAndKeepsTheHeading) {
  LinkText(BadHeritageUnit);
  TCodeItem* c = FindItem(QStringLiteral("TByteList"));
  ASSERT_NE(c, nullptr);
  TCodeItem* member = MemberOnHeading(c);
  ASSERT_NE(member, nullptr) << "the grammar reads the rest of the heading as a member";
  // Whatever text the parser took as the name, adding X gives a different one, so the refusal
  // cannot be confused with a rename that has nothing to do.
  EXPECT_THROW(CurrentLink()->Editor()->RenameItem(member, member->Name(), member->Name() + QStringLiteral("X")),
               EKvToolsException);
  EXPECT_TRUE(SameLines(BadHeritageUnit, *CurrentLink()->Buffer()));
}

// A badly formatted heading does not rule out an addition. This class has rows of its own below
// the heading, so the new section can be put there without rewriting the heading.
TEST_F(JarnexRealUnitsTest, AFieldAddedToABadFormatClassKeepsItsHeadingAndAlignsWithItsMembers) {
  LinkText(BadHeritageUnit);
  CurrentLink()->EditorInterface()->SetCursor(4, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckField);
  QStringList expected = BadHeritageUnit;
  // The order of the inserts matters. The first pushes "public" from row 5 to row 6, and the
  // second goes in at row 6 between the two keywords, giving heading 4, "private" 5, FField 6,
  // "public" 7.
  expected.insert(5, QStringLiteral("  private"));
  expected.insert(6, QStringLiteral("    FField: Integer;"));
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

// The refusal belongs to the badly read item and does not spread to its children: Sort has a row
// of its own that was read whole, so it can be rewritten.
TEST_F(JarnexRealUnitsTest, ReadableMembersOfABadFormatClassStillRename) {
  LinkText(BadHeritageUnit);
  TCodeItem* sort = FindItem(QStringLiteral("Sort"));
  ASSERT_NE(sort, nullptr);
  // Without this check the test could pass or fail for the wrong reason, since Sort's parent is
  // marked bad-format.
  ASSERT_FALSE(sort->BadFormat());
  CurrentLink()->Editor()->RenameItem(sort, sort->Name(), QStringLiteral("SortUp"));
  QStringList expected = BadHeritageUnit;
  // Row 6 is the declaration and row 9 the implementation heading. Both change in one rename,
  // "overload" is kept, and the TByteList qualifier stays as it was.
  expected[6] = QStringLiteral("    procedure SortUp; overload;");
  expected[9] = QStringLiteral("procedure TByteList.SortUp;");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRealUnitsTest, APropertyWithNewAccessMethodsGoesBelowThemInTheClass) {
  // A record helper has no fields, so the new property reads and writes through new methods
  // (generics.helpers.pas); the property went below the first method's body instead.
  LinkText({QStringLiteral("unit helpers;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TValueAnsiStringHelper = record helper for AnsiString"),
            QStringLiteral("    function ToLower: AnsiString; inline;"), QStringLiteral("  end;"),
            QStringLiteral("implementation"), QStringLiteral("function TValueAnsiStringHelper.ToLower: AnsiString;"),
            QStringLiteral("begin"), QStringLiteral("end;"), QStringLiteral("end.")});
  // Row 3 is the helper's heading. The class to extend is chosen by the cursor, so it must be
  // placed before the command runs.
  CurrentLink()->EditorInterface()->SetCursor(3, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckProperty);
  const QStringList lines = CurrentLink()->Buffer()->ToStringList();
  // The slice covers the helper and the "implementation" row after it. The bodies written for the
  // two new methods are left out of this comparison.
  const QStringList head = {
      QStringLiteral("  TValueAnsiStringHelper = record helper for AnsiString"),
      QStringLiteral("    function ToLower: AnsiString; inline;"),
      QStringLiteral("  public"),
      QStringLiteral("    function GetNewProperty: Integer;"),
      QStringLiteral("    procedure SetNewProperty(const Value: Integer);"),
      QStringLiteral("    property NewProperty: Integer read GetNewProperty write SetNewProperty;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
  };
  // Nothing is inserted above the heading, so it is still at row 3 and the eight expected rows are
  // rows 3 to 10. Ending on "implementation" shows that no stray row follows the helper's "end".
  EXPECT_TRUE(SameLines(head, lines.mid(3, head.size())));
  // The slice cannot see a second copy of the property among the method bodies, so the declaration
  // is counted over the whole unit.
  EXPECT_EQ(lines.filter(QStringLiteral("property NewProperty")).size(), 1);
}

// A class whose body ends on its heading's line (forms.pp).
const QStringList OneLineClassUnit = {
    QStringLiteral("unit forms;"),   QStringLiteral("interface"), QStringLiteral("uses SysUtils;"),
    QStringLiteral("type"),          QStringLiteral("  EScrollBar = class(Exception) end;"),
    QStringLiteral("implementation"), QStringLiteral("end."),
};

// Two commands are run on the same one-line class, since adding a member and rewriting the heading
// both have to split the row that holds heading and "end".
TEST_F(JarnexRealUnitsTest, AClassEndingOnItsHeadingLineGetsItsEndOnALineOfItsOwn) {
  struct {
    const char* Name;
    std::function<void(TTextModuleLink&)> Command;
    // The rows that take the place of the single heading row. The closing empty string is expected
    // output as well: a blank row follows the new "end;".
    QStringList Expected;
  } const cases[] = {
      {"Add Field",
       [](TTextModuleLink& L) {
         L.EditorInterface()->SetCursor(4, 2);
         L.Editor()->AddMemberAtCurLine(ckField);
       },
       {QStringLiteral("  EScrollBar = class(Exception)"), QStringLiteral("  private"),
        QStringLiteral("    FField: Integer;"), QStringLiteral("  end;"), QStringLiteral("")}},
      {"rename",
       [](TTextModuleLink& L) {
         TCodeItem* c = nullptr;
         // The loop stops at the first module child with the name, through the !c in its
         // condition.
         for (int i = 0; i < L.Module()->ChildCount() && !c; ++i)
           if (L.Module()->Children(i)->Name() == QStringLiteral("EScrollBar")) c = L.Module()->Children(i);
         // A failed ASSERT inside a lambda leaves just the lambda. The test body goes on to
         // compare the buffer, and the rename below is skipped instead of using a null item.
         ASSERT_NE(c, nullptr);
         L.Editor()->RenameItem(c, c->Name(), QStringLiteral("EScrollBarError"));
       },
       {QStringLiteral("  EScrollBarError = class(Exception)"), QStringLiteral("  end;"), QStringLiteral("")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The text is linked again for each case, so the rename starts from the one-line class and not
    // from the result of Add Field.
    LinkText(OneLineClassUnit);
    c.Command(*CurrentLink());
    QStringList expected = OneLineClassUnit;
    // The joined row goes out first, then the new rows go in from index 4. For the rename that
    // gives heading 4, "end;" 5, blank 6, and "implementation" moves from row 5 to row 7.
    expected.removeAt(4);
    for (qsizetype i = 0; i < c.Expected.size(); ++i) expected.insert(4 + i, c.Expected[i]);
    EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  }
}

// Unlike the empty one-line class, this one has X, Y and Z between the heading and "end".
// Splitting the row would have to move those fields as well, so the command refuses.
TEST_F(JarnexRealUnitsTest, AOneLineClassWithMembersOnItsHeadingLineIsRefusedUntouched) {
  const QStringList unit = {QStringLiteral("unit oneline;"), QStringLiteral("interface"), QStringLiteral("type"),
                            QStringLiteral("  TPoint3 = class X, Y, Z: Integer; end;"),
                            QStringLiteral("implementation"), QStringLiteral("end.")};
  LinkText(unit);
  CurrentLink()->EditorInterface()->SetCursor(3, 2);
  EXPECT_THROW(CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod), EKvToolsException);
  // The row must come through unsplit: a refusal raised after "end" had been moved to a new row
  // would fail here.
  EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRealUnitsTest, RenamingAConstantKeepsTheSectionKeywordOnItsLine) {
  // pparser.pp: "const" and the constant share a line; the rename rewrote the line without it.
  const QStringList unit = {QStringLiteral("unit pparser;"),
                            QStringLiteral("interface"),
                            QStringLiteral("type"),
                            QStringLiteral("  TPasParser = class"),
                            QStringLiteral("  private"),
                            QStringLiteral("    const FTokenRingSize = 32;"),
                            QStringLiteral("  private"),
                            QStringLiteral("    FCount: Integer;"),
                            QStringLiteral("  end;"),
                            QStringLiteral("implementation"),
                            QStringLiteral("end.")};
  LinkText(unit);
  TCodeItem* size = FindItem(QStringLiteral("FTokenRingSize"));
  ASSERT_NE(size, nullptr);
  CurrentLink()->Editor()->RenameItem(size, size->Name(), QStringLiteral("FRingSize"));
  QStringList expected = unit;
  // Row 5 is compared whole, so the indent, the "const" keyword, the value and the semicolon must
  // all survive, with nothing but the name replaced.
  expected[5] = QStringLiteral("    const FRingSize = 32;");
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

struct TVariantRecordCase {
  const char* Name;
  // Passed to the add command, and also decides whether the test expects a method body in the
  // implementation section.
  TCodeItemKind Kind;
  // The lines written between the fixed fields and the variant part.
  QStringList Inserted;
};

// Both bases are needed: the fixture supplies the linking and lookup helpers, and
// WithParamInterface supplies GetParam for the table of cases.
class JarnexVariantRecordTest : public JarnexRealUnitsTest,
                                public ::testing::WithParamInterface<TVariantRecordCase> {};

TEST_P(JarnexVariantRecordTest, NewMembersGoBeforeTheVariantPartWhichKeepsItsVisibility) {
  LinkText(VariantRecordUnit);
  CurrentLink()->EditorInterface()->SetCursor(3, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(GetParam().Kind);
  QStringList expected = VariantRecordUnit;
  // Index 5 is the "Case" row, so inserting from there keeps the new rows after ResString. The
  // Field case puts three rows at 5 to 7 and moves "Case" to row 8.
  for (qsizetype i = 0; i < GetParam().Inserted.size(); ++i) expected.insert(5 + i, GetParam().Inserted[i]);
  const QStringList implementation = {QStringLiteral(""), QStringLiteral("procedure TFPExpressionResult.NewMethod;"),
                                      QStringLiteral("begin"),
                                      QStringLiteral("  // TODO -cKv: TFPExpressionResult.NewMethod default body inserted"),
                                      QStringLiteral("end;"), QStringLiteral("")};
  // A field or a property over a field needs no body. For a method, "implementation" has moved
  // from row 9 to row 11, and the six rows go to 12 through 17. The search can be repeated on each
  // pass because the inserts are below the row it finds.
  if (GetParam().Kind == ckMethod)
    for (qsizetype i = 0; i < implementation.size(); ++i)
      expected.insert(expected.indexOf(QStringLiteral("implementation")) + 1 + i, implementation[i]);
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
  // The record reads whole again, its variant part last.
  auto* record = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TFPExpressionResult")));
  // This covers two failures: an item that was not found, and one that is not a TClassItem, since
  // dynamic_cast gives null for both.
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->BadFormat());
  // The text comparison cannot show how the parser sees the result. A field placed after the
  // variant part would end that part's place as the last thing in the record.
  EXPECT_TRUE(record->IsVariantRecord());
}

// The trailing "public" in the Field case puts the variant part back under the visibility it had;
// without it, ResBoolean would fall into the new private section. The Property case gets the same
// effect from the "public" that holds the property, and the Method case from the one above
// NewMethod. Name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Members, JarnexVariantRecordTest,
    ::testing::Values(
        TVariantRecordCase{"Field", ckField,
                           {QStringLiteral("  private"), QStringLiteral("    FField: Integer;"),
                            QStringLiteral("  public")}},
        TVariantRecordCase{"Method", ckMethod, {QStringLiteral("  public"), QStringLiteral("    procedure NewMethod;")}},
        TVariantRecordCase{"Property", ckProperty,
                           {QStringLiteral("  private"), QStringLiteral("    FNewProperty: Integer;"),
                            QStringLiteral("  public"),
                            QStringLiteral("    property NewProperty: Integer read FNewProperty write FNewProperty;")}}),
    [](const ::testing::TestParamInfo<TVariantRecordCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JarnexRealUnitsTest, ExtractingFromAClassTheEditorCannotWriteIntoIsRefusedBeforeAnyEdit) {
  // cocoatabcontrols.pas: an Objective-C class, which the model holds without a declaration it
  // could write into; the selection was commented out and the call written before the refusal.
  const QStringList unit = {QStringLiteral("unit cocoatabs;"),
                            QStringLiteral("{$modeswitch objectivec1}"),
                            QStringLiteral("interface"),
                            QStringLiteral("type"),
                            QStringLiteral("  TCocoaTabPage = objcclass(NSTabViewItem)"),
                            QStringLiteral("  public"),
                            QStringLiteral("    function lclGetCallback: Integer; override;"),
                            QStringLiteral("  end;"),
                            QStringLiteral("implementation"),
                            QStringLiteral("function TCocoaTabPage.lclGetCallback: Integer;"),
                            QStringLiteral("begin"),
                            QStringLiteral("  Result := 1;"),
                            QStringLiteral("end;"),
                            QStringLiteral("end.")};
  LinkText(unit);
  TRect selection;
  // Columns 2 to 14 on row 11 span exactly "Result := 1;": two blanks of indent, then twelve
  // characters. ExtractMethod works on this selection, so it must be set before the call.
  selection.Left = 2;
  selection.Top = 11;
  selection.Right = 14;
  selection.Bottom = 11;
  CurrentLink()->EditorInterface()->SetSelRect(selection);
  try {
    RefactoringModuleEditor(CurrentLink()->Editor())->ExtractMethod();
    ADD_FAILURE() << "the extraction was not refused";
  } catch (const EKvToolsException& E) {
    // The wording differs from the refusal for adding and renaming, so this comparison also shows
    // which check stopped the extraction.
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot perform operation on bad formatted item TCocoaTabPage"));
  }
  // Checks both places an extraction would write to: the selected statement in the body and the
  // class declaration.
  EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRealUnitsTest, MovingAMemberIntoOrOutOfAConditionalBlockIsRefusedUntouched) {
  // lmessages.pp: moving Msg below its next field put it inside the "{$ifdef}" block.
  const QStringList unit = {QStringLiteral("unit lmsg;"),
                            QStringLiteral("{$define cpu64}"),
                            QStringLiteral("interface"),
                            QStringLiteral("type"),
                            QStringLiteral("  TLMKey = record"),
                            QStringLiteral("    Msg: Cardinal;"),
                            QStringLiteral("    {$ifdef cpu64}"),
                            QStringLiteral("    UnusedMsg: Cardinal;"),
                            QStringLiteral("    Spare: Cardinal;"),
                            QStringLiteral("    {$endif}"),
                            QStringLiteral("    CharCode: Word;"),
                            QStringLiteral("  end;"),
                            QStringLiteral("implementation"),
                            QStringLiteral("end.")};
  // The two names cover the two directions. Msg is the last field before "{$ifdef}", so moving it
  // down would take it in; Spare is the last one before "{$endif}", so moving it down would take
  // it out.
  for (const char* name : {"Msg", "Spare"}) {
    SCOPED_TRACE(name);
    LinkText(unit);
    TCodeItem* item = FindItem(QString::fromUtf8(name));
    ASSERT_NE(item, nullptr);
    try {
      CurrentLink()->Editor()->MoveItemDown(item);
      ADD_FAILURE() << "the move was not refused";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Cannot move an entity into or out of a conditional compilation block"));
    }
    EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
  }
  // Inside the block the members change places as before.
  LinkText(unit);
  TCodeItem* unused = FindItem(QStringLiteral("UnusedMsg"));
  ASSERT_NE(unused, nullptr);
  CurrentLink()->Editor()->MoveItemDown(unused);
  QStringList expected = unit;
  // Rows 7 and 8 are UnusedMsg and Spare. Both are within the block, so the swap changes neither
  // field's condition, and the directives at rows 6 and 9 stay where they are.
  expected.swapItemsAt(7, 8);
  EXPECT_TRUE(SameLines(expected, *CurrentLink()->Buffer()));
}

TEST_F(JarnexRealUnitsTest, AShortClassWithAnUnreadableHeritageTakesNoMemberOutsideIt) {
  // tests.generics.queue.pas: the parser reads the next type as a member of the class, and
  // the declaration went below the next class's comment, outside every class.
  const QStringList unit = {QStringLiteral("unit queues;"),
                            QStringLiteral("{$mode objfpc}"),
                            QStringLiteral("interface"),
                            QStringLiteral("type"),
                            QStringLiteral("  TMySimpleQueue = Class(Specialize TQueue<String>);"),
                            QStringLiteral(""),
                            QStringLiteral("  { TOther }"),
                            QStringLiteral(""),
                            QStringLiteral("  TOther = class"),
                            QStringLiteral("  end;"),
                            QStringLiteral(""),
                            QStringLiteral("implementation"),
                            QStringLiteral(""),
                            QStringLiteral("end.")};
  // The three kinds are tried separately because each writes something different into a class.
  // This class has no "end" of its own, so there is no row inside it for any of them, unlike
  // TByteList above.
  for (const TCodeItemKind kind : {ckMethod, ckField, ckProperty}) {
    SCOPED_TRACE(static_cast<int>(kind));
    LinkText(unit);
    CurrentLink()->EditorInterface()->SetCursor(4, 2);
    try {
      CurrentLink()->Editor()->AddMemberAtCurLine(kind);
      ADD_FAILURE() << "the addition was not refused";
    } catch (const EKvToolsException& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Operation not allowed on bad formatted or combined entity TMySimpleQueue"));
    }
    EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
  }
  // What the parser read from the heading as members keeps its place too.
  LinkText(unit);
  // The item is looked up after the relink, so it belongs to the tree of the text now in the
  // buffer.
  TCodeItem* c = FindItem(QStringLiteral("TMySimpleQueue"));
  ASSERT_NE(c, nullptr);
  // The premise for Children(0): the next type was read as part of this class, which gives it at
  // least one child.
  ASSERT_GT(c->ChildCount(), 0);
  TList selection;
  selection.Add(c->Children(0));
  // Changing visibility would move the child under a "protected" heading. What was read as that
  // child is heading text or a neighbouring type, so moving it would damage the unit.
  EXPECT_THROW(EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scProtected),
               EKvToolsException);
  EXPECT_TRUE(SameLines(unit, *CurrentLink()->Buffer()));
}

}  // namespace jarnex_real_units
}  // namespace kyx::test
