// The module editor's text commands over the headless text host: whole-line commands, token
// selection, comment toggling, identifier replacement, assignment reversal, favorites and the
// small text services, compared line by line with their golden texts.

#include "EditingTestSupport.h"
#include "TextCommandTestSupport.h"

#include "Editing/EditingHooks.h"
#include "Editing/EditingOptions.h"
#include "Editing/ModuleEditors.TextCommands.h"
#include "Editing/ModuleEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace kyx {
namespace {

using namespace kyx::test;

// The editor of a Pascal module as the Pascal editor will be: the language is what the
// Pascal-only commands ask for.
class TTextCommandTestOptions : public TModuleEditorOptions {
public:
  static TSourceLanguageKind LanguageKind() { return lanPascal; }
};

// Stands in for the editor of a Pascal module. It inherits the constructors so that
// MakePascalTestEditor can build it from a module and a synchronizer, and it overrides the two
// things the tests ask for: the language and the item at the cursor.
class TPascalTestEditor : public TModuleEditor {
public:
  using TModuleEditor::TModuleEditor;
  // ReverseAssignment depends on this answer: over the plain editor the same command ends with "is
  // not implemented".
  TSourceLanguageKind LanguageKind() const override { return lanPascal; }
  // The item under the cursor as the model has it (ForceDecl not needed by the tests).
  TCodeItem* GetItemAtCursor(bool /*ForceDecl*/) override {
    // The cursor position is read first and the module is asked only when there is one. A missing
    // cursor or module gives null, which callers must take as "no item here".
    int line = 0;
    int column = 0;
    if (!EditorInterface()->GetCursorPos(line, column) || !GetModule()) return nullptr;
    return GetModule()->LineColumnToItem(line, column);
  }
};

// Has the signature ModuleEditorFactory() takes, so it can be assigned there as it stands. The
// unique_ptr hands the new editor to whoever calls the factory.
std::unique_ptr<TModuleEditor> MakePascalTestEditor(TModuleItem* Module, TEditSynchronizer* Synchronizer) {
  return std::make_unique<TPascalTestEditor>(Module, Synchronizer);
}

// Fixture of the text command tests. A test loads its text through LoadText or LoadFile, which
// choose the kind of editor first, then works through Editor() and View() and compares Lines()
// with the expected text.
class TextCommandTest : public TextCommandTestBase {
protected:
  void SetUp() override {
    TextCommandTestBase::SetUp();
    RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TTextCommandTestOptions>());
  }
  // Undoes SetUp in reverse order: the options class goes before the base fixture is taken down,
  // so the registration does not last beyond the test.
  void TearDown() override {
    UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TTextCommandTestOptions>());
    TextCommandTestBase::TearDown();
  }

  // Links made from now on get the editor of a Pascal module (True) or the plain one.
  static void UsePascal(bool Pascal) {
    // The factory is shared state and is read when a link is made, so a call after LinkText would
    // not change the editor already there. The else branch matters to tests that load twice: it
    // takes back the Pascal editor of the first load.
    if (Pascal)
      ModuleEditorFactory() = MakePascalTestEditor;
    else
      ResetModuleEditorFactory();
  }
  // A link over the fixture text's lines with its marks.
  void LoadText(const QString& Text, bool Pascal = false) {
    // The order counts: the factory must be set before LinkText makes the editor, and the marks
    // come last because they place the cursor or selection in the view over the new lines.
    UsePascal(Pascal);
    const TFixture fixture = ParseFixture(Text);
    LinkText(fixture.Lines);
    ApplyMarks(fixture, View());
  }
  void LoadFile(const QString& Path, bool Pascal = false) {
    UsePascal(Pascal);
    Link(Path);
  }
};

// Each line carries its own zero-based index, so an expected list shows where every line came
// from. The lines are joined without a final break: 3 gives "L0\nL1\nL2", three lines and no empty
// fourth one.
QString NumberedLines(int Count) {
  QStringList lines;
  for (int i = 0; i < Count; ++i) lines << QStringLiteral("L%1").arg(i);
  return lines.join(u'\n');
}

// --- whole-line commands ------------------------------------------------------------------------

TEST_F(TextCommandTest, DuplicateLinesCopiesTheSelectedLinesBelowThemselves) {
  LoadText(NumberedLines(7));
  // From column 4 of line 2 to column 0 of line 5: lines 2 to 4.
  View().SetSelRect(TRect{4, 2, 0, 5});
  // The start column plays no part, as 4 lies behind the end of "L2" and the whole line is still
  // copied. The end at column 0 leaves L5 out, so the copies of L2 to L4 land at indices 5 to 7,
  // in front of L5.
  Editor().DuplicateLines();
  EXPECT_TRUE(SameLines({"L0", "L1", "L2", "L3", "L4", "L2", "L3", "L4", "L5", "L6"}, Lines()));
}

TEST_F(TextCommandTest, DuplicateLinesWithoutSelectionCopiesTheCursorLine) {
  // In fixture texts ⎀ marks the cursor, and ⟦ and ⟧ enclose the selection. The marks are taken
  // out of the lines when the text is parsed.
  LoadText(QStringLiteral("a\nb⎀\nc"));
  Editor().DuplicateLines();
  EXPECT_TRUE(SameLines({"a", "b", "b", "c"}, Lines()));
  View().ClearCursor();
  ExpectSilentNoChange([&] { Editor().DuplicateLines(); });
}

TEST_F(TextCommandTest, CommandsOnPlainTextNeedNoSourceModule) {
  // A generic batch opens on any buffer; commenting is a source edit and does not.
  LoadText(QStringLiteral("one\n⟦two\nthree⟧"));
  // The module of a buffer that holds no source (each batch's close parses it again).
  Editor().GetModule()->SetModuleType(mtNone);
  Editor().ReverseLines();
  EXPECT_TRUE(SameLines({"one", "three", "two"}, Lines()));
  Editor().GetModule()->SetModuleType(mtNone);
  ExpectRefusal([&] { Editor().ToggleCommentSelection(); }, QStringLiteral("Cannot modify source for unknown module type"));
}

TEST_F(TextCommandTest, ReverseLinesWritesTheLinesBackwardsAndSelectsThem) {
  LoadText(QStringLiteral("a\n⟦b\nc\nd\n⟧e"));
  Editor().ReverseLines();
  EXPECT_TRUE(SameLines({"a", "d", "c", "b", "e"}, Lines()));
  TRect r;
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r.Top, 1);
  EXPECT_EQ(r.Bottom, 3);
}

TEST_F(TextCommandTest, ReverseLinesNeedsSeveralLines) {
  const QString message = QStringLiteral("Please, select multiple lines of text to reverse");
  LoadText(QStringLiteral("a\n⟦b⟧\nc"));
  ExpectRefusal([&] { Editor().ReverseLines(); }, message);
  // Ending at column 0 of the next line is still one line.
  View().SetSelRect(TRect{0, 1, 0, 2});
  ExpectRefusal([&] { Editor().ReverseLines(); }, message);
  View().ClearSelection();
  // Without a selection the command does not fall back on the cursor line as DuplicateLines does;
  // it refuses with the same message.
  ExpectRefusal([&] { Editor().ReverseLines(); }, message);
  EXPECT_TRUE(SameLines({"a", "b", "c"}, Lines()));
}

TEST_F(TextCommandTest, SortSelectionComparesTrimmedLinesWithoutCase) {
  LoadText(QStringLiteral("first\n⟦cherry\n  banana\n  Apple\nBerry\n⟧last"));
  // The keys compared are apple, banana, berry and cherry, but the lines are written back with
  // their own indentation and case.
  Editor().SortSelection();
  EXPECT_TRUE(SameLines({"first", "  Apple", "  banana", "Berry", "cherry", "last"}, Lines()));
  // Selected as whole lines: column 0 of the first to column 0 of the line after the last.
  TRect r;
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{0, 1, 0, 5}));
}

TEST_F(TextCommandTest, SortSelectionWithNothingToSortEndsSilently) {
  LoadText(QStringLiteral("b\na⎀\nc"));
  ExpectSilentNoChange([&] { Editor().SortSelection(); });  // no selection
  View().SetSelRect(TRect{0, 0, 0, 1});                     // one line
  ExpectSilentNoChange([&] { Editor().SortSelection(); });
}

TEST_F(TextCommandTest, MoveSelectionAtTheBufferEndsChangesNothing) {
  LoadText(QStringLiteral("⎀a\nb\nc"));
  ExpectSilentNoChange([&] { Editor().MoveSelectionUp(); });
  View().SetCursor(2, 1);
  ExpectSilentNoChange([&] { Editor().MoveSelectionDown(); });
  View().SetSelRect(TRect{0, 1, 1, 2});
  ExpectSilentNoChange([&] { Editor().MoveSelectionDown(); });
}

TEST_F(TextCommandTest, MoveSelectionTakesTheCursorWithTheLine) {
  LoadText(QStringLiteral("a\nb\nc\nd"));
  View().SetCursor(1, 1);
  Editor().MoveSelectionDown();
  EXPECT_TRUE(SameLines({"a", "c", "b", "d"}, Lines()));
  EXPECT_TRUE(CursorAt(2, 1));
  Editor().MoveSelectionUp();
  Editor().MoveSelectionUp();
  EXPECT_TRUE(SameLines({"b", "a", "c", "d"}, Lines()));
  EXPECT_TRUE(CursorAt(0, 1));
}

TEST_F(TextCommandTest, MoveSelectionKeepsAnEndAtColumnZero) {
  LoadText(QStringLiteral("a\n⟦b\nc\n⟧d\ne"));
  // The block is "b" and "c", with its end at column 0 of the "d" line. Moving down puts "d" above
  // the block, and both ends of the selection shift by one line, from 1 and 3 to 2 and 4. If the
  // end line counted as selected, "d" would travel along.
  Editor().MoveSelectionDown();
  EXPECT_TRUE(SameLines({"a", "d", "b", "c", "e"}, Lines()));
  TRect r;
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{0, 2, 0, 4}));
  Editor().MoveSelectionUp();
  Editor().MoveSelectionUp();
  EXPECT_TRUE(SameLines({"b", "c", "a", "d", "e"}, Lines()));
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{0, 0, 0, 2}));
}

// --- comments ---------------------------------------------------------------------------------------

TEST_F(TextCommandTest, ToggleCommentTwiceGivesTheBlockBack) {
  const QString path = QStringLiteral("text/comment_block.pas");
  LoadFile(path);
  const TFixture original = ReadFixture(path);
  Editor().ToggleCommentSelection();
  EXPECT_TRUE(SameLines({"//A := 1;", "//if A > 0 then", "//  B := 2;"}, Lines().mid(8, 3)));
  // The fixture's marks are set again so that the second toggle covers exactly the lines of the
  // first, whatever selection the first one left behind.
  ApplyMarks(original, View());
  Editor().ToggleCommentSelection();
  EXPECT_TRUE(SameLines(original.Lines, Lines()));
}

TEST_F(TextCommandTest, ToggleCommentWithCommentTextAddsAndRemovesItsLine) {
  const QString path = QStringLiteral("text/comment_block.pas");
  TGoldenCase commented;
  commented.Name = QStringLiteral("commented");
  commented.Options = [](TModuleEditorOptions& Options) { Options.SetCommentText(QStringLiteral("// old code")); };
  commented.Command = [](TTextModuleLink& L) { L.Editor()->ToggleCommentSelection(); };
  // An ASSERT, because the rest of the test goes on with the commented text this run leaves in the
  // editor.
  ASSERT_TRUE(RunGolden(path, commented));
  // The block now runs from the comment text's line over the three commented lines.
  View().SetSelRect(TRect{0, 8, 0, 12});
  Editor().ToggleCommentSelection();
  EXPECT_TRUE(SameLines(ReadFixture(path).Lines, Lines()));
}

TEST_F(TextCommandTest, ToggleCommentOfAShallowLineGivesItTwoMoreBlanks) {
  LoadText(QStringLiteral("unit U;\n⟦X;\n Y;\n\tZ;⟧\nend."));
  // A line that starts with two blanks has them replaced by the slashes, and any other line gets
  // the slashes put in front. So "X;" and " Y;" grow by two characters, while the tab before "Z;"
  // first becomes two blanks, which the slashes then replace.
  Editor().ToggleCommentSelection();
  // Tabs are expanded with the block indention (2).
  EXPECT_TRUE(SameLines({"unit U;", "//X;", "// Y;", "//Z;", "end."}, Lines()));
  View().SetSelRect(TRect{0, 1, 3, 3});
  // Uncommenting puts two blanks where the slashes were. "X;" and " Y;" therefore do not return to
  // their old columns but come back two columns further right; only a line that had two blanks to
  // give up gets its old indentation.
  Editor().ToggleCommentSelection();
  EXPECT_TRUE(SameLines({"unit U;", "  X;", "   Y;", "  Z;", "end."}, Lines()));
}

TEST_F(TextCommandTest, ToggleCommentOfTheCursorLine) {
  LoadText(QStringLiteral("unit U;\n  X;⎀\n  Y;\nend."));
  Editor().ToggleCommentSelection();
  // The slashes take the place of the two leading blanks, so "X;" stays in its column.
  EXPECT_TRUE(SameLines({"unit U;", "//X;", "  Y;", "end."}, Lines()));
  View().ClearCursor();
  ExpectSilentNoChange([&] { Editor().ToggleCommentSelection(); });
}

TEST_F(TextCommandTest, UncommentingLeavesLinesWithoutLeadingCommentAlone) {
  LoadText(QStringLiteral("unit U;\n⟦  // a\n  b; // c\n//d⟧\nend."));
  Editor().Options()->SetCommentText(QStringLiteral("   "));
  // The block is uncommented although its middle line is code with a comment behind it. In "  //
  // a" the slashes turn into two blanks, which with the two before them and the one after them
  // makes five blanks before "a".
  Editor().ToggleCommentSelection();
  // A comment text of blanks only drops no line.
  EXPECT_TRUE(SameLines({"unit U;", "     a", "  b; // c", "  d", "end."}, Lines()));
}

// --- tokens -----------------------------------------------------------------------------------------

TEST_F(TextCommandTest, SelectCurTokenJustAfterAnIdentifierSelectsIt) {
  LoadText(QStringLiteral("unit U;\n  Total⎀;\nend."));
  // The cursor stands at column 7, between "Total" and the semicolon, and the name on its left is
  // taken. The right end of the rectangle lies behind the last letter: 7 - 2 = 5 letters.
  ASSERT_TRUE(Editor().SelectCurToken());
  TRect r;
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{2, 1, 7, 1}));
}

TEST_F(TextCommandTest, SelectCurTokenFollowsTheLanguageTokensWhenAsked) {
  LoadText(QStringLiteral("unit U;\n  X :⎀= 'text';\nend."), true);
  Editor().Options()->SetSelectLanguageToken(true);
  ASSERT_TRUE(Editor().SelectCurToken());
  TRect r;
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{4, 1, 6, 1}));  // ":="
  // Needed before the next try, because SelectCurToken leaves an existing selection as it is and
  // reports success. With the cursor inside the text, the literal is then taken with both quotes,
  // columns 7 to 12.
  View().ClearSelection();
  View().SetCursor(1, 9);
  ASSERT_TRUE(Editor().SelectCurToken());
  ASSERT_TRUE(View().GetSelRect(r));
  EXPECT_EQ(r, (TRect{7, 1, 13, 1}));  // the string
}

TEST_F(TextCommandTest, SelectCurTokenKeepsASelectionAndNeedsACursor) {
  LoadText(QStringLiteral("unit U;\n  ⟦Total⟧ := 1;\nend."));
  EXPECT_TRUE(Editor().SelectCurToken());
  View().ClearSelection();
  View().ClearCursor();
  EXPECT_FALSE(Editor().SelectCurToken());
  View().SetCursor(1, 0);  // blanks to the left, "Total" to the right
  EXPECT_TRUE(Editor().SelectCurToken());
  // Only blanks surround the cursor on its line, and the search does not go on to the "x" on the
  // next line.
  LoadText(QStringLiteral("⎀   \nx"));
  EXPECT_FALSE(Editor().SelectCurToken());
}

TEST_F(TextCommandTest, SelectCopyCutAndPasteWorkOnTheTokenAtTheCursor) {
  const struct {
    void (TModuleEditor::*Command)();
    const char* Event;
  } cases[] = {{&TModuleEditor::SelectCopy, "CopySelection"},
               {&TModuleEditor::SelectCut, "CutSelection"},
               {&TModuleEditor::SelectPaste, "PasteSelection"}};
  for (const auto& c : cases) {
    LoadText(QStringLiteral("unit U;\n  Tot⎀al := 1;\nend."));
    // Loading places the cursor through the view, so the log is emptied to hold only what the
    // command itself does.
    View().ClearEvents();
    (Editor().*c.Command)();
    EXPECT_EQ(View().GetSelText(), QStringLiteral("Total")) << c.Event;
    // The token has to be selected before the clipboard action runs, since that action works on
    // the selection. The log writes line before column, so TRect{2, 1, 7, 1} appears as "1 2 1 7".
    EXPECT_EQ(View().Events().join(u'|'), QStringLiteral("SetSelRect 1 2 1 7|") + QString::fromUtf8(c.Event));
  }
}

TEST_F(TextCommandTest, SelectMethodBodyNeedsABody) {
  LoadText(QStringLiteral("unit U;\n⎀end."));
  ExpectRefusal([&] { Editor().SelectMethodBody(); }, QStringLiteral("Cannot select method body at this position"));
}

// --- identifier replacement --------------------------------------------------------------------------

TEST_F(TextCommandTest, ReplaceIdentifierCases) {
  const struct {
    const char* Name;
    const char* Text;
    int StartLine;
    // Exclusive: each case passes the number of lines in its text to cover them all.
    int EndLine;
    const char* OldName;
    const char* NewName;
    // False leaves comments and string literals alone; true replaces whole words there too.
    bool PlainText;
    // Tells whether the text changed. Occurrences are found without regard to case, but the old
    // and new names are compared exactly, so "foo" to "Foo" is a change and "Foo" to "Foo" is
    // none.
    bool Result;
    const char* Expected;
  } cases[] = {
      {"longer name twice on a line", "unit U;\nX := Foo + foo(Foo);\nend.", 0, 3, "Foo", "Longer", false, true,
       "unit U;\nX := Longer + Longer(Longer);\nend."},
      {"shorter name", "unit U;\nFooBar := FooBar;\nend.", 0, 3, "FooBar", "F", false, true, "unit U;\nF := F;\nend."},
      {"comment left alone", "unit U;\nFoo := 1; { Foo } // Foo\nS := 'Foo';\nend.", 0, 4, "Foo", "Bar", false, true,
       "unit U;\nBar := 1; { Foo } // Foo\nS := 'Foo';\nend."},
      {"comment replaced as plain text", "unit U;\nFoo := 1; { Foo } // Foo\nS := 'Foo';\nend.", 0, 4, "Foo", "Bar",
       true, true, "unit U;\nBar := 1; { Bar } // Bar\nS := 'Bar';\nend."},
      {"parts of names stay", "unit U;\nFooX := XFoo + Foo_1;\nend.", 0, 3, "Foo", "Bar", false, false,
       "unit U;\nFooX := XFoo + Foo_1;\nend."},
      {"equal names", "unit U;\nFoo := 1;\nend.", 0, 3, "Foo", "Foo", false, false, "unit U;\nFoo := 1;\nend."},
      {"a case change is a change", "unit U;\nfoo := 1;\nend.", 0, 3, "foo", "Foo", false, true,
       "unit U;\nFoo := 1;\nend."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    LoadText(QString::fromUtf8(c.Text));
    // In the first case each replacement moves the rest of the line by three characters. The names
    // at columns 5, 11 and 15 end up at 5, 14 and 21, so positions found in the old line cannot be
    // used unadjusted.
    EXPECT_EQ(Editor().ReplaceIdentifier(c.StartLine, c.EndLine, QString::fromUtf8(c.OldName),
                                         QString::fromUtf8(c.NewName), c.PlainText),
              c.Result);
    EXPECT_TRUE(SameLines(ParseFixture(QString::fromUtf8(c.Expected)).Lines, Lines()));
  }
}

TEST_F(TextCommandTest, ReplaceIdentifierStaysInsideItsLines) {
  QStringList lines;
  // Every line holds "Foo" twice, once as the start of a longer name such as "Foo12". That one
  // must stay even in plain-text mode, where only whole words match.
  for (int i = 0; i < 25; ++i) lines << QStringLiteral("Foo%1 := Foo;").arg(i);
  LoadText(lines.join(u'\n'));
  // Lines 10 to 20.
  ASSERT_TRUE(Editor().ReplaceIdentifier(10, 21, QStringLiteral("Foo"), QStringLiteral("Bar"), true));
  const QStringList after = Lines();
  for (int i = 0; i < 25; ++i) {
    const QString expected = (i >= 10 && i <= 20) ? QStringLiteral("Foo%1 := Bar;").arg(i) : QStringLiteral("Foo%1 := Foo;").arg(i);
    EXPECT_EQ(after[i], expected) << "line " << i;
  }
}

TEST_F(TextCommandTest, ReplaceIdentifierInARectangleStopsAtItsRightEnd) {
  LoadText(QStringLiteral("Foo Foo\nFoo Foo Foo\nFoo Foo"));
  // From line 0, position 5, to line 1 where an occurrence may end at position 7.
  ASSERT_TRUE(Editor().ReplaceIdentifier(TRect{5, 0, 7, 2}, QStringLiteral("Foo"), QStringLiteral("X"), false));
  EXPECT_TRUE(SameLines({"Foo X", "X X Foo", "Foo Foo"}, Lines()));
}

TEST_F(TextCommandTest, ReplaceIdentifierInText) {
  LoadText(QStringLiteral("unit U;"));
  QString text = QStringLiteral("A := foo;\r\n{ Foo }\r\nfoo");
  EXPECT_TRUE(Editor().ReplaceIdentifier(text, QStringLiteral("Foo"), QStringLiteral("Bar"), false));
  EXPECT_EQ(text, QStringLiteral("A := Bar;\r\n{ Foo }\r\nBar"));
  // When nothing is found the text passed by reference keeps its contents, as the next check
  // shows, and the line breaks stay CR LF in both calls.
  EXPECT_FALSE(Editor().ReplaceIdentifier(text, QStringLiteral("Nothing"), QStringLiteral("Bar"), false));
  EXPECT_EQ(text, QStringLiteral("A := Bar;\r\n{ Foo }\r\nBar"));
}

TEST_F(TextCommandTest, InternalReplaceIdentifierReportsLinesAndPositions) {
  LoadText(QStringLiteral("unit U;"));
  TStringList lines;
  lines.SetText(QStringLiteral("a Foo\nFoo b Foo"));
  QStringList breaks;
  QStringList replaced;
  EXPECT_TRUE(Editor().InternalReplaceIdentifier(
      lines, QStringLiteral("Foo"), 1, 0,
      [&](int Line, int PosAfter) {
        // Called for each word, whether it matches or not, with the position just behind it
        // counted from 1. In "a Foo" the "a" ends before 2 and "Foo" before 6. Returning false
        // lets the scan run on to the end.
        breaks << QStringLiteral("%1:%2").arg(Line).arg(PosAfter);
        return false;
      },
      [&](int Line, const QString& NewLine) { replaced << QStringLiteral("%1:%2").arg(Line).arg(NewLine); }, false,
      QStringLiteral("Bar")));
  EXPECT_EQ(breaks, (QStringList{"0:2", "0:6", "1:4", "1:6", "1:10"}));
  // Handed over instead of stored, every replacement starts from the line as it was.
  EXPECT_EQ(replaced, (QStringList{"0:a Bar", "1:Bar b Foo", "1:Foo b Bar"}));
  EXPECT_TRUE(SameLines({"a Foo", "Foo b Foo"}, lines.ToStringList()));
}

TEST_F(TextCommandTest, LoadSelectionIdentifiersCollectsEachNameOnce) {
  LoadText(QStringLiteral("unit U;\nbegin\n  ⟦if Alpha then Beta := alpha + 12 else\n  Gamma(Beta)⟧; Delta;\nend."));
  TStringList identifiers;
  identifiers.Add(QStringLiteral("old"));
  TRect selection;
  ASSERT_TRUE(View().GetSelRect(selection));
  // The list is filled anew, so "old" disappears. Names are compared without case and keep their
  // first spelling: "alpha" adds nothing to "Alpha". The keywords are left out, and "Delta" lies
  // behind the selection.
  Editor().LoadSelectionIdentifiers(selection, identifiers);
  // Numbers are not extracted: the plain-text tokenizer reads "12" as a word.
  EXPECT_EQ(identifiers.ToStringList(), (QStringList{"Alpha", "Beta", "12", "Gamma"}));
}

// --- assignments --------------------------------------------------------------------------------------

TEST_F(TextCommandTest, ReverseAssignmentGoldenCases) {
  // RunGolden is called here without LoadText or LoadFile, so the Pascal editor has to be chosen
  // by hand before the first link is made.
  UsePascal(true);
  const struct {
    const char* Name;
    TRect Selection;  // empty: the cursor at Left, Top
  } cases[] = {
      {"semicolon", TRect{6, 10, 6, 10}},    // "    A := B;"
      {"two_lines", TRect{0, 10, 0, 12}},    // two statements, the second over a call
      {"terminated", TRect{4, 14, 4, 14}},   // "    A := B" before "  end;"
  };
  for (const auto& c : cases) {
    TGoldenCase golden;
    golden.Name = QString::fromUtf8(c.Name);
    golden.Command = [&c](TTextModuleLink& L) {
      PlaceCursorOrSelection(*L.EditorInterface(), c.Selection);
      L.Editor()->ReverseAssignment();
    };
    EXPECT_TRUE(RunGolden(QStringLiteral("text/assign.pas"), golden)) << c.Name;
  }
}

TEST_F(TextCommandTest, ReverseAssignmentRefusesOtherStatements) {
  const QString path = QStringLiteral("text/assign.pas");
  LoadFile(path, true);
  View().SetCursor(16, 0);
  ExpectRefusal([&] { Editor().ReverseAssignment(); }, QStringLiteral("Unexpected token \"if\" in line 17 : 3"));
  EXPECT_TRUE(SameLines(ReadFixture(path).Lines, Lines()));
  EXPECT_TRUE(CursorAt(16, 2));
}

TEST_F(TextCommandTest, ReverseAssignmentErrors) {
  // The messages give one-based positions. "  A := B" has eight characters, so the missing end of
  // the statement is reported at position 9, just behind the text. A comment between two selected
  // statements is refused, whereas one behind the last reversed statement is simply kept.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"⎀  A := B", "Unexpected token \"\u00ABnone\u00BB\" in line 1 : 9"},
      {"⎀  A;", "Unexpected token \";\" in line 1 : 4"},
      {"⎀  := B;", "Unexpected token \":=\" in line 1 : 3"},
      {"⎀  A := B + X end;", "Unexpected token \"end\" in line 1 : 14"},
      {"⟦  A := B; { note }\n  C := D;⟧", "Unexpected token \"{ note }\" in line 1 : 11"},
      {"⎀  A := for;", "Unexpected token \"for\" in line 1 : 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    LoadText(QString::fromUtf8(c.Text), true);
    // Read back from the editor, because c.Text still contains the cursor and selection marks.
    const QStringList before = Lines();
    ExpectRefusal([&] { Editor().ReverseAssignment(); }, QString::fromUtf8(c.Message));
    EXPECT_TRUE(SameLines(before, Lines()));
  }
}

TEST_F(TextCommandTest, ReverseAssignmentKeepsWhatFollowsTheLastSemicolon) {
  LoadText(QStringLiteral("begin\n⎀  A := B; C := D; // note\nend."), true);
  // With only a cursor, one statement is reversed. "C := D;" and the note stand behind its
  // semicolon and stay as they are.
  Editor().ReverseAssignment();
  EXPECT_TRUE(SameLines({"begin", "  B := A; C := D; // note", "end."}, Lines()));
}

TEST_F(TextCommandTest, ReverseAssignmentWithNothingToReverse) {
  LoadText(QStringLiteral("begin\n  A := B;\n⎀\n\nend."), true);
  // The next code lies below the cursor line.
  ExpectSilentNoChange([&] { Editor().ReverseAssignment(); });
  // Loading without the Pascal flag also puts the plain factory back, which the refusal below
  // depends on.
  LoadText(QStringLiteral("  A := B;"));
  // The base editor serves no language.
  ExpectRefusal([&] { Editor().ReverseAssignment(); }, QStringLiteral("ReverseAssignment is not implemented"));
}

TEST(AssignmentReverserWords, ListsAreSearchedWithoutCase) {
  // The word lists can be searched without an editor, so null is enough here. Find also reports an
  // index, which these checks do not use.
  TAssignmentReverser reverser(nullptr);
  int index = -1;
  EXPECT_TRUE(reverser.FatalIdents().Find(QStringLiteral("IF"), index));
  EXPECT_TRUE(reverser.FatalIdents().Find(QStringLiteral("resourcestring"), index));
  EXPECT_FALSE(reverser.FatalIdents().Find(QStringLiteral("end"), index));
  EXPECT_TRUE(reverser.TerminatingIdents().Find(QStringLiteral("Until"), index));
  EXPECT_EQ(reverser.TerminatingIdents().Count(), 6);
}

// --- favorites ------------------------------------------------------------------------------------------

const char* const FavoriteUnit =
    "unit Fav;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TFoo = class\n"
    "  public\n"
    "    procedure Run(A: Integer);\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TFoo.Run(A: Integer);\n"
    "\n"
    "  procedure Local;\n"
    "  begin\n"
    "  end;\n"
    "\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

TEST_F(TextCommandTest, ToggleFavoriteFlipsEachItemOnce) {
  LoadText(QString::fromUtf8(FavoriteUnit));
  TModuleItem* module = Editor().GetModule();
  ASSERT_NE(module, nullptr);
  // Lines count from 0 in FavoriteUnit: 7 is the declaration in the class, 12 the implementation
  // and 14 the local routine inside it.
  TCodeItem* declaration = module->LineColumnToItem(7, 6);
  TCodeItem* implementation = module->LineColumnToItem(12, 2);
  TCodeItem* local = module->LineColumnToItem(14, 4);
  ASSERT_NE(declaration, nullptr);
  ASSERT_NE(implementation, nullptr);
  ASSERT_NE(local, nullptr);
  ASSERT_EQ(declaration->Kind(), ckMethod);
  ASSERT_EQ(implementation->Kind(), ckMethodImpl);
  ASSERT_EQ(local->Parent(), implementation);  // a local routine stands for its routine
  int changes = 0;
  Editor().OnFavoritesChange = [&](TObject*) { ++changes; };
  TList items;
  for (TCodeItem* item : {declaration, implementation, static_cast<TCodeItem*>(nullptr), local, declaration})
    items.Add(item);
  // The list names both items twice, as "local" counts for "implementation" and "declaration" is
  // repeated. Flipping once per entry would mark and unmark each of them and leave nothing marked.
  // The null entry is passed over, and the whole list is announced once.
  Editor().ToggleFavorite(items);
  EXPECT_TRUE(declaration->IsFavorite());
  EXPECT_TRUE(implementation->IsFavorite());
  EXPECT_FALSE(local->IsFavorite());
  EXPECT_EQ(changes, 1);
  Editor().ToggleFavorite(items);
  EXPECT_FALSE(declaration->IsFavorite());
  EXPECT_FALSE(implementation->IsFavorite());
  EXPECT_EQ(changes, 2);
  // Nothing bookmarkable: no change to announce.
  TList nothing;
  // Neither null nor the module itself can be a favorite, so the counter must stay at 2.
  nothing.Add(nullptr);
  nothing.Add(module);
  Editor().ToggleFavorite(nothing);
  EXPECT_FALSE(module->IsFavorite());
  EXPECT_EQ(changes, 2);
}

TEST_F(TextCommandTest, ToggleFavoriteAtCurLineAnnouncesTheChange) {
  // The Pascal test editor is used because its GetItemAtCursor looks up the item at the cursor in
  // the module.
  LoadText(QString::fromUtf8(FavoriteUnit), true);
  QStringList events;
  Editor().OnFavoritesChanging = [&](TObject*) { events << QStringLiteral("changing"); };
  Editor().OnFavoritesChange = [&](TObject*) { events << QStringLiteral("change"); };
  View().SetCursor(7, 6);
  Editor().ToggleFavoriteAtCurLine();
  EXPECT_EQ(events, (QStringList{"changing", "change"}));
  TCodeItem* declaration = Editor().GetModule()->LineColumnToItem(7, 6);
  ASSERT_NE(declaration, nullptr);
  EXPECT_TRUE(declaration->IsFavorite());
  // On the unit line there is nothing to mark.
  events.clear();
  View().SetCursor(0, 2);
  ExpectRefusal([&] { Editor().ToggleFavoriteAtCurLine(); }, QStringLiteral("Nothing to edit at this position"));
  // The first event fires before the item is looked up, so a refused toggle still announces
  // "changing". A handler must not count on a "change" to follow.
  EXPECT_EQ(events, (QStringList{"changing"}));
}

// --- services ---------------------------------------------------------------------------------------------

TEST_F(TextCommandTest, DefaultToDoItemExpandsTheLocation) {
  LoadText(QStringLiteral("unit U;"));
  EXPECT_EQ(Editor().SDefaultTODOItem(QStringLiteral("TFoo.Run")),
            QStringLiteral("// TODO -cKv: TFoo.Run default body inserted"));
  // The location macro is replaced by the argument, the characters \N become a CR LF break, and
  // the trailing blanks are cut off.
  Editor().Options()->SetToDoText(QStringLiteral("// <!Location!>:\\Nfix   "));
  EXPECT_EQ(Editor().SDefaultTODOItem(QStringLiteral("Run")), QStringLiteral("// Run:\r\nfix"));
}

TEST_F(TextCommandTest, ReplacePrologRewritesTheLinesAboveTheItem) {
  LoadText(QString::fromUtf8(FavoriteUnit));
  TCodeItem* declaration = Editor().GetModule()->LineColumnToItem(7, 6);
  ASSERT_NE(declaration, nullptr);
  TStringList prolog;
  prolog.Add(QStringLiteral("    // Runs."));
  prolog.Add(QStringLiteral("    // Twice."));
  {
    // One outer batch: the model is shifted, not parsed again, so the item stays readable.
    TModuleEditBatch batch(Editor());
    Editor().ReplaceProlog(declaration, prolog);
    EXPECT_TRUE(SameLines({"  public", "    // Runs.", "    // Twice.", "    procedure Run(A: Integer);"},
                          Lines().mid(6, 4)));
    EXPECT_EQ(declaration->LineNr(), 9);
    EXPECT_EQ(declaration->PrologLine(), 7);
    prolog.Clear();
    Editor().ReplaceProlog(declaration, prolog);
    EXPECT_TRUE(SameLines({"  public", "    procedure Run(A: Integer);", "  end;"}, Lines().mid(6, 3)));
    EXPECT_EQ(declaration->LineNr(), 7);
    EXPECT_EQ(declaration->PrologLine(), -1);
    // A line number of -1 marks an item without a place in the text, so there is nowhere to write
    // its prolog.
    declaration->SetLineNr(-1);
    ExpectRefusal([&] { Editor().ReplaceProlog(declaration, prolog); },
                  QStringLiteral("Unable to update virtual item (no line number)."));
  }
}

TEST_F(TextCommandTest, WrappedDeclarationFollowsTheWrapOptions) {
  LoadText(QStringLiteral("unit U;\ninterface\nprocedure Run(AFirstParameter: Integer; ASecondParameter: string; "
                          "AThirdParameter: Boolean);\nimplementation\nend."));
  TCodeItem* routine = FindItem(QStringLiteral("Run"));
  ASSERT_NE(routine, nullptr);
  TModuleEditorOptions& options = *Editor().Options();
  options.SetWrapMargin(40);
  options.SetWrapIndention(6);
  TStringList wrapped;
  Editor().WrappedDeclaration(routine, wrapped);
  TStringList direct;
  routine->WrapDeclaration(direct, 6, options.TabWidth(), 40);
  // Guards the comparison below, which would also hold if neither call wrapped anything. The
  // declaration is much longer than the margin of 40, so it has to take several lines.
  EXPECT_GT(wrapped.Count(), 1);
  EXPECT_TRUE(SameLines(direct.ToStringList(), wrapped.ToStringList()));
}

TEST_F(TextCommandTest, UnwrapDeclarationsIsNotImplementedHere) {
  LoadText(QStringLiteral("unit U;"));
  TList list;
  ExpectRefusal([&] { Editor().UnwrapDeclarations(&list); },
                QStringLiteral("TModuleEditor.UnwrapDeclarations is not implemented"));
}

TEST_F(TextCommandTest, FindIdentifierGoesThroughTheSearcherHook) {
  LoadText(QStringLiteral("unit U;"), true);
  QStringList calls;
  // The hook does the searching; the editor only passes on itself, its language and two flags. "1
  // 1 0 0" is a plain backward search, and "1 1 1 1" shows that the custom search goes forward.
  EditingHooks().IdentifierSearcher = [&](TEditorInterface* Editor, TSourceLanguageKind Language, bool Forward,
                                          bool CustomSearch) {
    calls << QStringLiteral("%1 %2 %3 %4")
                 .arg(int(Editor == &View()))
                 .arg(int(Language))
                 .arg(int(Forward))
                 .arg(int(CustomSearch));
  };
  Editor().FindIdentifier(false);
  Editor().CustomFindIdentifier();
  EXPECT_EQ(calls, (QStringList{"1 1 0 0", "1 1 1 1"}));
  // Takes away the handler, which refers to the local list. Without one the command does nothing
  // and does not fail.
  ResetEditingHooks();
  EXPECT_NO_THROW(Editor().FindIdentifier(true));
}

TEST_F(TextCommandTest, DefaultNamesEndInANumber) {
  auto parent = TCodeItem::NewItem<TCodeItem>();
  TCodeItem* button = TCodeItem::NewChild<TCodeItem>(parent.get());
  button->SetName(QStringLiteral("Button1"));
  // A default name is some text followed by a number: "12" has no text, and "Button1a" does not
  // end in a digit. Zero is accepted, but the fourteen nines, far beyond a 32-bit integer, are
  // not.
  const struct {
    const char* Name;
    bool Default;
  } cases[] = {{"Button2", true}, {"Edit10", true},    {"Label0", true},
               {"Button", false}, {"12", false},       {"Button1a", false},
               {"Button1", false},  // another child has that name and kind
               {"Edit99999999999999", false}};
  for (const auto& c : cases) {
    // The candidate is not added to the parent; it is only compared with the children there, of
    // which "Button1" is the only one.
    auto child = TCodeItem::NewItem<TCodeItem>();
    child->SetName(QString::fromUtf8(c.Name));
    EXPECT_EQ(TModuleEditor::IsDefaultName(parent.get(), child.get()), c.Default) << c.Name;
  }
  // The child itself is no other child.
  EXPECT_TRUE(TModuleEditor::IsDefaultName(parent.get(), button));
  // Without a parent there are no other children to clash with, so the form of the name decides
  // alone. A missing child is never a default name.
  EXPECT_TRUE(TModuleEditor::IsDefaultName(nullptr, button));
  EXPECT_FALSE(TModuleEditor::IsDefaultName(parent.get(), nullptr));
}

}  // namespace
}  // namespace kyx
