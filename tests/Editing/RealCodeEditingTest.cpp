// The member editor on small units cut from real code with include files, conditional blocks
// and commented headings: a command makes exactly the change it names or refuses with the
// unit unchanged. An item whose text is in an include file is never edited on the unit's
// lines; a rename changes the name alone in a heading that holds directives or comments; new
// declarations stay out of the conditional blocks of the class and implementations go under
// the conditions of their declarations; a deletion leaves every conditional block whole; a
// rewritten heading keeps its comments in their order.
#include "Editing/RealCodeFixture.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kyx::test {
namespace real_code {

// Runs member editor commands on linked Pascal units and compares the resulting lines with a list
// worked out by hand. A test links a unit first, since items are looked up in the unit now linked,
// then runs its command and checks Lines(). Expected lists start from the untouched lines and are
// patched at 0-based indexes, so a stray change on another line fails too. Commands that must not
// run go through Refusal, whose text is compared, and the lines are then checked for being
// unchanged. Where a command may add or drop lines at places the test leaves open, the two static
// helpers compare order alone.
class RealCodeEditingTest : public RealCodeFixture {
protected:
  // Whether Part's lines stand in Whole in their order (other lines between them).
  static bool InOrderWithin(const QStringList& Part, const QStringList& Whole) {
    // Both lists are walked once, so the cost is linear and a line of Part can only match behind
    // the match of the one before it.
    qsizetype at = 0;
    for (const QString& line : Part) {
      while (at < Whole.size() && Whole[at] != line) ++at;
      // The step past the match happens in the same test: a line that stands twice in Part needs
      // two places in Whole. With Part {a, a} and Whole {a, b}, the second search starts at 1,
      // runs to 2 and fails.
      if (at++ >= Whole.size()) return false;
    }
    // An empty Part gets here at once and counts as in order.
    return true;
  }
  // Lines without the 0-based indexes listed.
  static QStringList Without(QStringList Lines, std::initializer_list<int> Indexes) {
    // An initializer_list cannot be sorted in place, hence the copy.
    std::vector<int> sorted(Indexes);
    std::sort(sorted.rbegin(), sorted.rend());
    // The indexes must be distinct and inside the list: one given twice would also take the line
    // that moved up into the gap.
    for (int i : sorted) Lines.removeAt(i);
    return Lines;
  }
};

// --- include files --------------------------------------------------------------------------------

TEST_F(RealCodeEditingTest, CommandsThatWouldChangeTheIncludeFileRefuseAndChangeNothing) {
  // The commands are stored as functions because they look up their items when they run. An item
  // fetched while this table is built would not belong to the unit that the loop links later.
  const struct {
    const char* Name;
    std::function<void()> Command;
    const char* Message;
  } cases[] = {
      {"rename a method implemented in the include file",
       [this] {
         TCodeItem* zero = Member(QStringLiteral("TBaz"), QStringLiteral("Zero"));
         CurrentLink()->Editor()->RenameItem(zero, zero->Name(), QStringLiteral("ZeroKx"));
       },
       "Cannot change Zero: its text is in the include file incl.inc"},
      {"delete that method",
       [this] {
         CurrentLink()->Editor()->DeleteItem(Member(QStringLiteral("TBaz"), QStringLiteral("Zero")));
       },
       "Cannot change Zero: its text is in the include file incl.inc"},
      {"change the visibility of that method",
       [this] {
         TList selection;
         selection.Add(Member(QStringLiteral("TBaz"), QStringLiteral("Zero")));
         EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scProtected);
       },
       "Cannot change Zero: its text is in the include file incl.inc"},
      {"rename its class",
       [this] {
         // The message names Zero although TBaz is renamed: the class name also stands in the
         // heading of Zero's implementation, and that heading is the part that cannot be changed.
         TCodeItem* baz = FindItem(QStringLiteral("TBaz"));
         CurrentLink()->Editor()->RenameItem(baz, baz->Name(), QStringLiteral("TBazKx"));
       },
       "Cannot change Zero: its text is in the include file incl.inc"},
      {"rename a routine implemented in the include file",
       [this] {
         TCodeItem* helper = FindItem(QStringLiteral("Helper"));
         CurrentLink()->Editor()->RenameItem(helper, helper->Name(), QStringLiteral("HelperKx"));
       },
       "Cannot change Helper: its text is in the include file incl.inc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Linked anew for each case, so that a command which did change something cannot spoil the
    // cases behind it.
    LinkRealCode(QStringLiteral("incl.pas"));
    EXPECT_EQ(Refusal(c.Command), QString::fromUtf8(c.Message));
    // The right message alone is not enough: a command could refuse after it had already changed a
    // first line.
    EXPECT_TRUE(SameLines(RealCodeLines(QStringLiteral("incl.pas")), Lines()));
  }
}

TEST_F(RealCodeEditingTest, TheItemAtTheCursorIsNeverOneOfTheIncludeFile) {
  LinkRealCode(QStringLiteral("incl.pas"));
  // Include file items have line numbers of their own file, and these can equal line numbers of
  // the unit. Walking over the whole buffer tries each such overlap, with the cursor at column 4.
  for (int line = 0; line < CurrentLink()->Buffer()->Count(); ++line) {
    SCOPED_TRACE(line);
    CurrentLink()->EditorInterface()->SetCursor(line, 4);
    EXPECT_EQ(IncludeFileOf(CurrentLink()->Editor()->GetItemAtCursor(true)), nullptr);
  }
  // On "procedure Three;", whose line number the include file's Helper2 also covers.
  Answerer().Answer(QStringLiteral("Three"), mrOk);
  // The answer to the question about Three is set before the command runs, as the deletion asks
  // for it while it works.
  CurrentLink()->EditorInterface()->SetCursor(10, 14);
  CurrentLink()->Editor()->DeleteItemAtCurLine();
  EXPECT_TRUE(SameLines(Without(RealCodeLines(QStringLiteral("incl.pas")), {10, 27, 28, 29, 30}), Lines()));
}

TEST_F(RealCodeEditingTest, AMethodAddedAtTheClassHeadingGoesAmongTheUnitsOwnImplementations) {
  LinkRealCode(QStringLiteral("incl.pas"));
  CurrentLink()->EditorInterface()->SetCursor(5, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  QStringList expected = RealCodeLines(QStringLiteral("incl.pas"));
  // Members go in sorted: before Zero, and the implementation before TBaz.One, below the
  // include directive (not among the include file's lines).
  expected.insert(7, QStringLiteral("    procedure NewMethod;"));
  expected.insert(20, QStringLiteral("procedure TBaz.NewMethod;"));
  expected.insert(21, QStringLiteral("begin"));
  expected.insert(22, QStringLiteral("  // TODO -cKv: TBaz.NewMethod default body inserted"));
  expected.insert(23, QStringLiteral("end;"));
  expected.insert(24, QString());
  EXPECT_TRUE(SameLines(expected, Lines()));
  // The new parse still finds the include file's implementation on its own line.
  TCodeItem* zero = Member(QStringLiteral("TBaz"), QStringLiteral("Zero"));
  ASSERT_NE(zero, nullptr);
  // Without this check a lost link between declaration and implementation would crash the next
  // line instead of failing the test.
  ASSERT_NE(zero->LinkedImplementation(), nullptr);
  EXPECT_EQ(zero->LinkedImplementation()->LineNr(), 5);
}

TEST_F(RealCodeEditingTest, AMemberIsNotAddedToAClassOfAnIncludeFile) {
  TempDir dir;
  // The include file is written before the unit is linked, because the parse reads it then. The
  // unit gets a path in the same folder, so that the bare name in its directive can be found.
  dir.Write(QStringLiteral("decls.inc"), "  TInc = class\n    procedure A;\n  end;\n");
  const QStringList unit = {QStringLiteral("unit u;"),        QStringLiteral("interface"),
                            QStringLiteral("type"),           QStringLiteral("{$I decls.inc}"),
                            QStringLiteral("implementation"), QStringLiteral("procedure TInc.A;"),
                            QStringLiteral("begin"),          QStringLiteral("end;"),
                            QStringLiteral("end.")};
  LinkText(unit, dir.File(QStringLiteral("u.pas")));
  // One link serves the three kinds: each addition must refuse and leave the unit as it was, so
  // the next kind starts from the same lines.
  for (TCodeItemKind kind : {ckField, ckMethod, ckProperty}) {
    auto* c = dynamic_cast<TClassItem*>(FindItem(QStringLiteral("TInc")));
    ASSERT_NE(c, nullptr);
    // Makes sure that the class really comes from the include file; otherwise the refusal below
    // would be tested on the wrong kind of item.
    ASSERT_NE(IncludeFileOf(c), nullptr);
    // The empty name leaves the choice of a default name to the editor, as in the other additions
    // here. The refusal has to come before any declaration is written.
    EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->AddMember(c, kind, QString()); }),
              QStringLiteral("Cannot change TInc: its text is in the include file decls.inc"));
    EXPECT_TRUE(SameLines(unit, Lines()));
  }
}

TEST_F(RealCodeEditingTest, MembersOfAClassOfAnIncludeFileNeitherChangeVisibilityNorMove) {
  // The include file's class stands on lines 0-4 of its file; the unit has other text there.
  TempDir dir;
  dir.Write(QStringLiteral("decls.inc"),
            "  TInc = class\n    A: Integer;\n    B: Integer;\n    procedure C;\n  end;\n");
  const QStringList unit = {QStringLiteral("unit u;"),        QStringLiteral("interface"),
                            QStringLiteral("type"),           QStringLiteral("{$I decls.inc}"),
                            QStringLiteral("implementation"), QStringLiteral("procedure TInc.C;"),
                            QStringLiteral("begin"),          QStringLiteral("end;"),
                            QStringLiteral("end.")};
  const struct {
    const char* Name;
    std::function<void()> Command;
  } cases[] = {
      {"make a field private",
       [this] {
         TList selection;
         selection.Add(Member(QStringLiteral("TInc"), QStringLiteral("A")));
         EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scPrivate);
       }},
      {"make a method private",
       [this] {
         TList selection;
         selection.Add(Member(QStringLiteral("TInc"), QStringLiteral("C")));
         EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scPrivate);
       }},
      {"move a field down",
       [this] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TInc"), QStringLiteral("A"))); }},
      {"move a field up",
       [this] { CurrentLink()->Editor()->MoveItemUp(Member(QStringLiteral("TInc"), QStringLiteral("B"))); }},
  };
  // The table mixes two ways in, the visibility change through EntityInsightModuleEditor and the
  // moves through the editor itself; both have to hold the same rule.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LinkText(unit, dir.File(QStringLiteral("u.pas")));
    ASSERT_NE(Member(QStringLiteral("TInc"), QStringLiteral("A")), nullptr);
    ASSERT_NE(IncludeFileOf(FindItem(QStringLiteral("TInc"))), nullptr);
    // Only the end of the message is compared, so the test does not fix which item the editor
    // names in front of it.
    EXPECT_TRUE(Refusal(c.Command).endsWith(QStringLiteral(": its text is in the include file decls.inc")));
    EXPECT_TRUE(SameLines(unit, Lines()));
  }
}

TEST_F(RealCodeEditingTest, FieldsThatShareALineDoNotChangePlaces) {
  // As in a register map: several fields on one line.
  const QStringList unit = {QStringLiteral("unit u;"),
                            QStringLiteral("interface"),
                            QStringLiteral("type"),
                            QStringLiteral("  TPort = record"),
                            QStringLiteral("    data: array[0..3] of dword; dir, ibe,"),
                            QStringLiteral("    afsel: dword; lock: dword;"),
                            QStringLiteral("  end;"),
                            QStringLiteral("implementation"),
                            QStringLiteral("end.")};
  for (const char* name : {"data", "lock"}) {
    SCOPED_TRACE(name);
    LinkText(unit);
    TCodeItem* field = Member(QStringLiteral("TPort"), QString::fromUtf8(name));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Refusal([&] {
                // The direction is the one towards the group. The other direction would have no
                // field to swap with, and the overlap would not be tested.
                if (QString::fromUtf8(name) == u"data")
                  CurrentLink()->Editor()->MoveItemDown(field);
                else
                  CurrentLink()->Editor()->MoveItemUp(field);
              }),
              QStringLiteral("Cannot move bad formatted or overlapping entities"));
    EXPECT_TRUE(SameLines(unit, Lines()));
  }
}

// --- conditional compilation ------------------------------------------------------------------

TEST_F(RealCodeEditingTest, ARenameChangesTheNameAloneInAHeadingWithDirectives) {
  LinkRealCode(QStringLiteral("inl.pas"));
  TCodeItem* get = Member(QStringLiteral("TFoo"), QStringLiteral("Get"));
  ASSERT_NE(get, nullptr);
  CurrentLink()->Editor()->RenameItem(get, get->Name(), QStringLiteral("GetKx"));
  QStringList expected = RealCodeLines(QStringLiteral("inl.pas"));
  expected[11] = QStringLiteral("    function GetKx(index: integer): pointer;");
  expected[22] = QStringLiteral("function TFoo.GetKx(index: integer): pointer;");
  EXPECT_TRUE(SameLines(expected, Lines()));
}

TEST_F(RealCodeEditingTest, DeletingAMethodLeavesDirectivesCommentsAndInactiveCode) {
  // Decl is the line of the declaration, Impl the first of four lines to go. For del.pas that
  // makes 12 and 28 to 31, for del2.pas 13 and 29 to 32.
  const struct {
    const char* Unit;
    int Decl;
    int Impl;
  } cases[] = {{"del.pas", 12, 28}, {"del2.pas", 13, 29}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Unit);
    LinkRealCode(QString::fromUtf8(c.Unit));
    // Set again for each unit, since each deletion asks its own question about Ticks.
    Answerer().Answer(QStringLiteral("Ticks"), mrOk);
    CurrentLink()->Editor()->DeleteItem(Member(QStringLiteral("TBar"), QStringLiteral("Ticks")));
    // The expected list is the old unit less exactly five lines. A directive, comment or inactive
    // line lost along with the method would shift the rest and fail here.
    EXPECT_TRUE(SameLines(Without(RealCodeLines(QString::fromUtf8(c.Unit)),
                                  {c.Decl, c.Impl, c.Impl + 1, c.Impl + 2, c.Impl + 3}),
                          Lines()));
  }
}

TEST_F(RealCodeEditingTest, NewDeclarationsStayOutOfTheConditionalBlocksOfTheClass) {
  // inl.pas: the method sorts behind GetEnumerator, which is in a block of its own; the new
  // method is no conditional one, so it goes below the block, and so does its implementation.
  LinkRealCode(QStringLiteral("inl.pas"));
  CurrentLink()->EditorInterface()->SetCursor(7, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  QStringList expected = RealCodeLines(QStringLiteral("inl.pas"));
  expected.insert(17, QStringLiteral("    procedure NewMethod;"));
  expected.insert(32, QString());
  expected.insert(33, QStringLiteral("procedure TFoo.NewMethod;"));
  expected.insert(34, QStringLiteral("begin"));
  expected.insert(35, QStringLiteral("  // TODO -cKv: TFoo.NewMethod default body inserted"));
  expected.insert(36, QStringLiteral("end;"));
  EXPECT_TRUE(SameLines(expected, Lines()));

  // del.pas: it sorts behind Start, in the first block of the class.
  LinkRealCode(QStringLiteral("del.pas"));
  CurrentLink()->EditorInterface()->SetCursor(6, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  expected = RealCodeLines(QStringLiteral("del.pas"));
  expected.insert(11, QStringLiteral("    procedure NewMethod;"));
  expected.insert(38, QString());
  expected.insert(39, QStringLiteral("procedure TBar.NewMethod;"));
  expected.insert(40, QStringLiteral("begin"));
  expected.insert(41, QStringLiteral("  // TODO -cKv: TBar.NewMethod default body inserted"));
  expected.insert(42, QStringLiteral("end;"));
  EXPECT_TRUE(SameLines(expected, Lines()));
}

TEST_F(RealCodeEditingTest, AClassDeclaredUnderAConditionGetsItsImplementationsUnderIt) {
  // The class parsed is the one of the else part; it has no implementation yet, so the new one
  // gets directives of its own that put it under the same condition.
  LinkText({QStringLiteral("unit c;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("{$ifdef WIN}"), QStringLiteral("  TWin = class"), QStringLiteral("    procedure A;"),
            QStringLiteral("  end;"), QStringLiteral("{$else}"), QStringLiteral("  TWin = class"),
            QStringLiteral("  end;"), QStringLiteral("{$endif}"), QStringLiteral("implementation"),
            QStringLiteral("{$ifdef WIN}"), QStringLiteral("procedure TWin.A;"), QStringLiteral("begin"),
            QStringLiteral("end;"), QStringLiteral("{$endif}"), QString(), QStringLiteral("end.")});
  CurrentLink()->EditorInterface()->SetCursor(8, 2);
  CurrentLink()->Editor()->AddMemberAtCurLine(ckMethod);
  // The condition of an else part has no directive of its own, so it is written as an ifdef with
  // an empty first branch and the body behind the else. The new block stands before the existing
  // one of TWin.A, not inside it, as that one holds for the opposite condition.
  const QStringList expected = {
      QStringLiteral("{$else}"),
      QStringLiteral("  TWin = class"),
      QStringLiteral("  public"),
      QStringLiteral("    procedure NewMethod;"),
      QStringLiteral("  end;"),
      QStringLiteral("{$endif}"),
      QStringLiteral("implementation"),
      QString(),
      QStringLiteral("{$ifdef WIN}"),
      QStringLiteral("{$else}"),
      QString(),
      QStringLiteral("procedure TWin.NewMethod;"),
      QStringLiteral("begin"),
      QStringLiteral("  // TODO -cKv: TWin.NewMethod default body inserted"),
      QStringLiteral("end;"),
      QString(),
      QStringLiteral("{$endif}"),
      QString(),
      QStringLiteral("{$ifdef WIN}"),
      QStringLiteral("procedure TWin.A;"),
  };
  EXPECT_TRUE(SameLines(expected, Lines().mid(7, expected.size())));
}

TEST_F(RealCodeEditingTest, AHeadingThatHoldsPartOfABlockIsRenamedButNeitherDeletedNorRewritten) {
  const QStringList unit = {
      QStringLiteral("unit ub;"),          QStringLiteral("{$define X}"),
      QStringLiteral("interface"),         QStringLiteral("type"),
      QStringLiteral("  TUb = class"),     QStringLiteral("  public"),
      QStringLiteral("    function Get: Integer;"),
      QStringLiteral("      {$ifdef X}"),  QStringLiteral("      inline;"),
      QStringLiteral("      {$endif}"),    QStringLiteral("    procedure Keep;"),
      QStringLiteral("  end;"),            QStringLiteral("implementation"),
      QStringLiteral("function TUb.Get: Integer;"),
      QStringLiteral("begin"),             QStringLiteral("  Result := 0;"),
      QStringLiteral("end;"),              QStringLiteral("procedure TUb.Keep;"),
      QStringLiteral("begin"),             QStringLiteral("end;"),
      QStringLiteral("end."),
  };
  // Linked once for the three steps: the two refused commands must leave the unit fit for the
  // rename at the end.
  LinkText(unit);
  EXPECT_EQ(Refusal([this] { CurrentLink()->Editor()->DeleteItem(Member(QStringLiteral("TUb"), QStringLiteral("Get"))); }),
            QStringLiteral("Cannot delete Get: its lines hold only a part of a conditional compilation block"));
  EXPECT_TRUE(SameLines(unit, Lines()));
  // Rewriting is refused for another reason than deleting: a heading put together anew from its
  // parts has no place for the directives between them. The batch is opened inside the function,
  // so it is closed again by the time the lines are compared.
  EXPECT_EQ(Refusal([this] {
              TModuleEditBatch batch(Jarnex());
              Jarnex().ReplaceHeader(Member(QStringLiteral("TUb"), QStringLiteral("Get")));
            }),
            QStringLiteral("The heading of Get holds compiler directives: it cannot be rewritten"));
  EXPECT_TRUE(SameLines(unit, Lines()));
  TCodeItem* get = Member(QStringLiteral("TUb"), QStringLiteral("Get"));
  ASSERT_NE(get, nullptr);
  CurrentLink()->Editor()->RenameItem(get, get->Name(), QStringLiteral("Fetch"));
  QStringList expected = unit;
  expected[6] = QStringLiteral("    function Fetch: Integer;");
  expected[13] = QStringLiteral("function TUb.Fetch: Integer;");
  EXPECT_TRUE(SameLines(expected, Lines()));
}

TEST_F(RealCodeEditingTest, AnImplementationStaysInsideASectionThatStandsInABlockOfItsOwn) {
  // sec.pas: the implementation section and the unit's "end." stand in one block; the record
  // is declared under another. The body goes before "end." (never behind it, where it would
  // not be compiled), under the record's condition, inside the section's block.
  LinkRealCode(QStringLiteral("sec.pas"));
  auto* record = ClassNamed(QStringLiteral("TRec"));
  ASSERT_NE(record, nullptr);
  // The record is passed directly instead of being found by the cursor, so the test does not
  // depend on where it stands in the unit.
  CurrentLink()->Editor()->AddMember(record, ckMethod, QString());
  // Only the tail of the unit is listed. Two conditions are nested in it: the outer block was
  // there before, the inner one is written for the new body and repeats the condition of the
  // record's declaration.
  const QStringList expected = {
      QStringLiteral("{$IFNDEF OMIT_SECTIONS}"),
      QStringLiteral("implementation"),
      QString(),
      QStringLiteral("{$IFNDEF IMPLEMENTATIONSECTION}"),
      QString(),
      QStringLiteral("procedure TRec.NewMethod;"),
      QStringLiteral("begin"),
      QStringLiteral("  // TODO -cKv: TRec.NewMethod default body inserted"),
      QStringLiteral("end;"),
      QString(),
      QStringLiteral("{$ENDIF IMPLEMENTATIONSECTION}"),
      QString(),
      QStringLiteral("end."),
      QStringLiteral("{$ENDIF OMIT_SECTIONS}"),
  };
  const QStringList lines = Lines();
  // Needed for the subtraction below: a result shorter than the list would give a negative start
  // for mid.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_TRUE(SameLines(expected, lines.mid(lines.size() - expected.size()))) << lines.join(u'\n').toStdString();
  // The part above the tail is checked by order alone: the old lines must still be there in
  // sequence, with the new declaration allowed between them.
  EXPECT_TRUE(InOrderWithin(RealCodeLines(QStringLiteral("sec.pas")), lines));
}

TEST_F(RealCodeEditingTest, AnImplementationGoesBehindTheRoutinesReadAsLocalOnesOfAHeadingWithoutBody) {
  // heads.pas: routine headings without bodies in the implementation section (the text reads
  // the second one as a local routine of the first). The new body goes behind both, so that
  // no heading is parted from what the text reads as its own.
  LinkRealCode(QStringLiteral("heads.pas"));
  auto* record = ClassNamed(QStringLiteral("TStore"));
  ASSERT_NE(record, nullptr);
  CurrentLink()->Editor()->AddMember(record, ckMethod, QString());
  // The new body has to come after Release. Placed between the two headings, it would be read as
  // the body that Alloc lacks or part Alloc from the routine read as its local one.
  const QStringList expected = {
      QStringLiteral("EXTERN function Alloc(Size: Integer): Pointer;"),
      QString(),
      QStringLiteral("EXTERN procedure Release(P: Pointer);"),
      QString(),
      QStringLiteral("procedure TStore.NewMethod;"),
      QStringLiteral("begin"),
      QStringLiteral("  // TODO -cKv: TStore.NewMethod default body inserted"),
      QStringLiteral("end;"),
      QString(),
      QStringLiteral("end."),
  };
  const QStringList lines = Lines();
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_TRUE(SameLines(expected, lines.mid(lines.size() - expected.size())));
  // Both routines must still be found in the unit as it is after the addition; the lines alone
  // would not show a heading that is now read as part of something else.
  EXPECT_NE(FindItem(QStringLiteral("Alloc")), nullptr);
  EXPECT_NE(FindItem(QStringLiteral("Release")), nullptr);
}

// --- headings with comments -------------------------------------------------------------------

TEST_F(RealCodeEditingTest, ARenameKeepsTheCommentsOfTheHeadingsWhereTheyStand) {
  // Decl and Impl are the lines that hold the name. Bar's headings continue on the next line, 13
  // and 23, and since these are not in the table they have to stay as they are, comments included.
  const struct {
    const char* Class;
    const char* Method;
    int Decl;
    const char* DeclText;
    int Impl;
    const char* ImplText;
  } cases[] = {
      {"TCmtA", "Foo", 7, "    procedure FooKx(A: Integer); // does foo", 18,
       "procedure TCmtA.FooKx(A: Integer); // impl comment"},
      {"TCmtB", "Bar", 12, "    procedure BarKx(A: Integer; // first", 22, "procedure TCmtB.BarKx(A: Integer; // first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Method);
    LinkRealCode(QStringLiteral("cmt.pas"));
    // Comments keep their text too: the rename replaces the name in code only.
    KyxRedivedErivivoOptions()->SetPlainText(false);
    TCodeItem* method = Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.Method));
    ASSERT_NE(method, nullptr);
    // The new name is the old one with "Kx" behind it, so a second replacement on the same line
    // would show as "KxKx".
    CurrentLink()->Editor()->RenameItem(method, method->Name(), method->Name() + QStringLiteral("Kx"));
    QStringList expected = RealCodeLines(QStringLiteral("cmt.pas"));
    expected[c.Decl] = QString::fromUtf8(c.DeclText);
    expected[c.Impl] = QString::fromUtf8(c.ImplText);
    EXPECT_TRUE(SameLines(expected, Lines()));
  }
}

TEST_F(RealCodeEditingTest, ARenameChangesTheNameAloneInAPlainHeadingOverSeveralLines) {
  // wrap.pas: headings without comments, their parameters laid out over several lines; the
  // rename keeps the layout (a rewritten heading was wrapped anew, and its new lines could
  // read like another unit's).
  const struct {
    const char* Class;
    const char* Member;
    std::vector<std::pair<int, const char*>> Changed;
  } cases[] = {
      // The other overload keeps its name: it is another method.
      {"IQuery", "Run", {{6, "    function RunKx("}}},
      {"TCallbacks",
       "SetCallbacks",
       {{15, "    class procedure SetCallbacksKx(const AWidget: Pointer; const AInfo: Pointer); virtual;"},
        {22, "class procedure TCallbacks.SetCallbacksKx(const AWidget: Pointer;"},
        {29, "  SetCallbacksKx(nil, nil);"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Member);
    LinkRealCode(QStringLiteral("wrap.pas"));
    TCodeItem* member = Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.Member));
    ASSERT_NE(member, nullptr);
    CurrentLink()->Editor()->RenameItem(member, member->Name(), member->Name() + QStringLiteral("Kx"));
    QStringList expected = RealCodeLines(QStringLiteral("wrap.pas"));
    for (const auto& [line, text] : c.Changed) expected[line] = QString::fromUtf8(text);
    EXPECT_TRUE(SameLines(expected, Lines()));
  }
}

TEST_F(RealCodeEditingTest, ARewrittenHeadingKeepsItsCommentsInTheirOrder) {
  LinkRealCode(QStringLiteral("cmt.pas"));
  {
    // The batch ends with this block, so the lines are compared only after it has been closed.
    TModuleEditBatch batch(Jarnex());
    TCodeItem* bar = Member(QStringLiteral("TCmtB"), QStringLiteral("Bar"));
    ASSERT_NE(bar, nullptr);
    Jarnex().ReplaceHeader(bar->LinkedImplementation());
    Jarnex().ReplaceHeader(bar);
    Jarnex().ReplaceHeader(Member(QStringLiteral("TCmtA"), QStringLiteral("Foo")));
  }
  QStringList expected = RealCodeLines(QStringLiteral("cmt.pas"));
  // "// first" stood behind the first parameter at the end of the line. With both parameters on
  // one line it has to go behind the whole heading, as a line comment in its old place would
  // swallow B.
  expected[22] = QStringLiteral("procedure TCmtB.Bar(A: Integer; B: Integer); // first");
  expected.removeAt(23);
  expected[12] = QStringLiteral("    procedure Bar(A: Integer; B: Integer); virtual; // first // second");
  expected.removeAt(13);
  EXPECT_TRUE(SameLines(expected, Lines()));
}

TEST_F(RealCodeEditingTest, ACommentOverTwoHeadingLinesIsKept) {
  LinkText({QStringLiteral("unit mlc;"), QStringLiteral("interface"), QStringLiteral("type"),
            QStringLiteral("  TMlc = class"), QStringLiteral("  public"),
            QStringLiteral("    procedure Baz(A: Integer); { a comment"),
            QStringLiteral("      over two lines } virtual;"), QStringLiteral("    procedure Qux;"),
            QStringLiteral("  end;"), QStringLiteral("implementation"), QStringLiteral("end.")});
  {
    TModuleEditBatch batch(Jarnex());
    // "virtual" stands behind the end of the comment on the second line. The rewrite moves it in
    // front of the comment, which keeps its line break because it is closed only on the next line.
    Jarnex().ReplaceHeader(Member(QStringLiteral("TMlc"), QStringLiteral("Baz")));
  }
  const QStringList expected = {QStringLiteral("    procedure Baz(A: Integer); virtual; { a comment"),
                                QStringLiteral("      over two lines }"), QStringLiteral("    procedure Qux;")};
  EXPECT_TRUE(SameLines(expected, Lines().mid(5, 3)));
  TCodeItem* baz = Member(QStringLiteral("TMlc"), QStringLiteral("Baz"));
  ASSERT_NE(baz, nullptr);
  // The lines may look right and still be read wrongly, so the new parse is asked too: the
  // parameters must be free of comment text and the binding must still be virtual.
  EXPECT_EQ(dynamic_cast<TProcItem*>(baz)->Parameters(), QStringLiteral("A: Integer"));
  EXPECT_TRUE(dynamic_cast<TMethodItem*>(baz)->BindingKind() == bkVirtual);
  // If the comment had lost its closing brace, it would run on over the next declaration and Qux
  // would not be found.
  EXPECT_NE(Member(QStringLiteral("TMlc"), QStringLiteral("Qux")), nullptr);
}

// --- the last declaration of a field list ---------------------------------------------------------

TEST_F(RealCodeEditingTest, AnAdditionEndsTheLastDeclarationThatHadNoSemicolon) {
  // semi.pas: "scaley: ArbFloat" and a grouped field over three lines, each before "end".
  const struct {
    // Line is the line on which the last declaration ends, and Ended its text with the semicolon
    // added. For ECCR2 the semicolon goes right behind the type, in front of the comment, so the
    // comment stays last on the line.
    const char* Class;
    TCodeItemKind Kind;
    const char* NewMember;
    int Line;
    const char* Ended;
  } cases[] = {
      {"transform", ckMethod, "NewMethod", 6, "                    offsetx, offsety, scalex, scaley: ArbFloat;"},
      {"transform", ckField, "FField", 6, "                    offsetx, offsety, scalex, scaley: ArbFloat;"},
      {"transform", ckProperty, "NewProperty", 6, "                    offsetx, offsety, scalex, scaley: ArbFloat;"},
      {"TFSMC_Bank2", ckMethod, "NewMethod", 12, "    ECCR2 : longword; { error correction }"},
      {"TFSMC_Bank2", ckField, "FField", 12, "    ECCR2 : longword; { error correction }"},
  };
  for (const auto& c : cases) {
    // Several cases have the same class, so the trace needs the new member's name to tell them
    // apart.
    SCOPED_TRACE(std::string(c.Class) + " " + c.NewMember);
    LinkRealCode(QStringLiteral("semi.pas"));
    auto* record = ClassNamed(QString::fromUtf8(c.Class));
    ASSERT_NE(record, nullptr);
    CurrentLink()->Editor()->AddMember(record, c.Kind, QString());
    QStringList expected = RealCodeLines(QStringLiteral("semi.pas"));
    expected[c.Line] = QString::fromUtf8(c.Ended);
    // Only the ";" changed an old line; everything else is new lines.
    const QStringList lines = Lines();
    // The list passed as Part already has the ended line in it, so this proves that the semicolon
    // was added and that the old lines kept their order. Where the new lines stand is left to the
    // checks below.
    EXPECT_TRUE(InOrderWithin(expected, lines)) << lines.join(u'\n').toStdString();
    // Lines between the expected ones are allowed above, so a leftover copy of the line without
    // its semicolon would pass there. This catches it.
    EXPECT_FALSE(lines.contains(RealCodeLines(QStringLiteral("semi.pas"))[c.Line]));
    // The new parse reads the record whole, with the old members and the new one.
    record = ClassNamed(QString::fromUtf8(c.Class));
    // The record is looked up again because the addition has changed the unit and the item found
    // before it belongs to the earlier parse.
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->BadFormat());
    TCodeItem* added = Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.NewMember));
    ASSERT_NE(added, nullptr);
    // The new member must lie between the line that was ended and the end of the record, so it is
    // inside the record and behind the old last field.
    EXPECT_GT(added->LineNr(), c.Line);
    EXPECT_LT(added->LineNr(), record->EndLine());
  }
}

TEST_F(RealCodeEditingTest, AnAdditionRefusesWhereTheMissingSemicolonCannotBeAddedSafely) {
  // TCond and TShared both end with a field B, but the refusals differ: the first has directives
  // around the declaration, the second has "end" on the same line.
  const struct {
    const char* Class;
    const char* Message;
  } cases[] = {
      // Which B is last depends on the condition: a ";" behind one would leave the other open.
      {"TCond", "The last declaration of B has no \";\" and stands among compiler directives: add the \";\" first"},
      {"TShared",
       "The last declaration of B has no \";\" and shares its line with the end of TShared: put it on a line of its own "
       "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    for (TCodeItemKind kind : {ckField, ckMethod, ckProperty}) {
      // Linked for each kind as well as for each class, so an addition that went wrong cannot hide
      // behind the next one.
      LinkRealCode(QStringLiteral("semi.pas"));
      auto* record = ClassNamed(QString::fromUtf8(c.Class));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(Refusal([&] { CurrentLink()->Editor()->AddMember(record, kind, QString()); }), QString::fromUtf8(c.Message));
      EXPECT_TRUE(SameLines(RealCodeLines(QStringLiteral("semi.pas")), Lines()));
    }
  }
}

TEST_F(RealCodeEditingTest, ARenamedFieldChangesItsNameAlone) {
  // A procedure-type field with the next field's comment below it, and a field of a record
  // type over several lines: neither declaration is written anew.
  const QStringList unit = {
      QStringLiteral("unit rf;"),
      QStringLiteral("interface"),
      QStringLiteral("type"),
      QStringLiteral("  TOps = record"),
      QStringLiteral("    getattr : function(const aName : PChar; var aStat : TStat) : cint; cdecl;"),
      QString(),
      QStringLiteral("    { Read the target of a symbolic link }"),
      QStringLiteral("    readlink : function(const aName : PChar) : cint; cdecl;"),
      QStringLiteral("    header: record"),
      QStringLiteral("      type_: Integer;"),
      QStringLiteral("      dwSize: DWORD;"),
      QStringLiteral("    end;"),
      QStringLiteral("  end;"),
      QStringLiteral("implementation"),
      QStringLiteral("end."),
  };
  const struct {
    const char* Field;
    int Line;
    const char* Renamed;
  } cases[] = {
      {"getattr", 4, "    getattrKx : function(const aName : PChar; var aStat : TStat) : cint; cdecl;"},
      {"header", 8, "    headerKx: record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    LinkText(unit);
    TCodeItem* field = Member(QStringLiteral("TOps"), QString::fromUtf8(c.Field));
    ASSERT_NE(field, nullptr);
    CurrentLink()->Editor()->RenameItem(field, field->Name(), field->Name() + QStringLiteral("Kx"));
    QStringList expected = unit;
    expected[c.Line] = QString::fromUtf8(c.Renamed);
    EXPECT_TRUE(SameLines(expected, Lines()));
  }
}

// --- visibility changes -----------------------------------------------------------------------------

TEST_F(RealCodeEditingTest, AVisibilityChangeRefusesAMemberItCouldNotRewriteWhole) {
  // Target differs from case to case, so that moves to public and to private are both refused. The
  // refusal depends on how the declaration is written, not on the visibility asked for.
  const struct {
    const char* Class;
    const char* Member;
    TVisibility Target;
    const char* Message;
  } cases[] = {
      // The calling convention chosen by a condition would be lost in the rewritten heading.
      {"TNoRefCountObject", "QueryInterface", scPublic,
       "The heading of QueryInterface holds compiler directives: it cannot be rewritten"},
      {"TNoRefCountObject", "_AddRef", scPrivate, "The heading of _AddRef holds compiler directives: it cannot be rewritten"},
      // A record declared on one line; fields that share a line.
      {"transformorg", "offset", scPrivate,
       "Cannot change the visibility of offset: its declaration shares a line with other code"},
      {"TTwoOnALine", "FA", scPrivate, "Cannot change the visibility of FA: its declaration shares a line with other code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Member);
    LinkRealCode(QStringLiteral("vis.pas"));
    TCodeItem* member = Member(QString::fromUtf8(c.Class), QString::fromUtf8(c.Member));
    ASSERT_NE(member, nullptr);
    // The selection is built inside the function and lives only as long as the command that uses
    // it.
    EXPECT_EQ(Refusal([&] {
                TList selection;
                selection.Add(member);
                EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, c.Target);
              }),
              QString::fromUtf8(c.Message));
    EXPECT_TRUE(SameLines(RealCodeLines(QStringLiteral("vis.pas")), Lines()));
  }
  // A member of its own lines, beside them, still moves.
  LinkRealCode(QStringLiteral("vis.pas"));
  TList selection;
  selection.Add(Member(QStringLiteral("TNoRefCountObject"), QStringLiteral("Plain")));
  EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&selection, scProtected);
  // Looked up again after the change, so its visibility is the one read from the edited lines and
  // not one kept in the old item.
  TCodeItem* plain = Member(QStringLiteral("TNoRefCountObject"), QStringLiteral("Plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Visibility(), scProtected);
  // (Its "public" section, left empty, may go.)
  EXPECT_TRUE(InOrderWithin(Without(RealCodeLines(QStringLiteral("vis.pas")), {9, 10}), Lines()));
}

}  // namespace real_code
}  // namespace kyx::test
