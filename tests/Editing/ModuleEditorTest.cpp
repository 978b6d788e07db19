// The module editor core: batches, dispatch of line changes to the model, the line tracks and
// the edit result, and the text primitives.
#include "Editing/GoldenTextRunner.h"

#include "Editing/EditSynchronizers.h"
#include "Editing/TextHost/TextBufferSynchronizers.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "World/IntLists32.h"

#include <optional>

namespace kyx::test {
namespace {

// A module that writes every line change it is told into a journal ("3 deleted at 11").
class TJournalModule : public TModuleItem {
public:
  // Both overrides write to the journal and then call the base, so the model still shifts its
  // items while a test sees exactly which dispatches reached it. An empty journal means that the
  // model was told nothing.
  void CodeLinesInserted(const TCodeItem* RefItem, int InsPos, int NrLines) override {
    Journal << QStringLiteral("%1 inserted at %2").arg(NrLines).arg(InsPos);
    TModuleItem::CodeLinesInserted(RefItem, InsPos, NrLines);
  }
  void CodeLinesDeleted(const TCodeItem* RefItem, int StartPos, int NrLines) override {
    Journal << QStringLiteral("%1 deleted at %2").arg(NrLines).arg(StartPos);
    TModuleItem::CodeLinesDeleted(RefItem, StartPos, NrLines);
  }
  QStringList Journal;
};

// Shared by the ReplaceBlock and DeleteBlock tables. The delete test reads neither Merge nor Text,
// so its rows carry false and an empty string there.
struct TBlockCase {
  const char* Name;
  QStringList Lines;
  // Filled as start line, start column, end line, end column. Lines count from 0 and columns from
  // 1, and the end column is exclusive: {0, 2, 0, 4} on "abcdef" covers "bc".
  TCodeBlockInfo Block;
  bool Merge;
  QString Text;
  QStringList Expected;
};

// An editor over a plain string list of numbered lines ("line 0" ...), with a journal module
// and an editor view for the cursor.
class ModuleEditorPrimitivesTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    for (int i = 0; i < 20; ++i) Buffer.Add(QStringLiteral("line %1").arg(i));
    // A modifying batch is refused while the module type is mtNone, so the type has to be set
    // before a test opens its first batch.
    Module.SetModuleType(mtUnit);
    Editor = std::make_unique<TModuleEditor>(&Module, &Synchronizer);
    Editor->SetEditorInterface(&View);
  }
  void TearDown() override {
    // The editor holds pointers to the module, the synchronizer and the view, so it goes first.
    // Resetting is harmless when a test has already destroyed the editor itself.
    Editor.reset();
    ModuleEditorTest::TearDown();
  }
  // Each case on its lines, in a batch; the shared fragment must come back as it was.
  template <size_t N>
  void RunBlockCases(const TBlockCase (&Cases)[N], const std::function<void(const TBlockCase&)>& Operation) {
    // The buffer is refilled directly, before the batch opens, and the batch closes at the end of
    // each pass, so no case sees the text or the edit level of the one before it. SCOPED_TRACE
    // puts the case name into any failure message.
    for (const TBlockCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      Buffer.Clear();
      Buffer.AddStrings(c.Lines);
      // A marker for the fragment check below: an operation that borrows the editor's fragment for
      // its own text has to put this line back.
      SetFragment({QStringLiteral("kept")});
      TModuleEditBatch batch(*Editor);
      Operation(c);
      EXPECT_EQ(Buffer.ToStringList(), c.Expected);
      EXPECT_EQ(Editor->Fragment()->ToStringList(), QStringList{QStringLiteral("kept")});
    }
  }
  void SetFragment(const QStringList& Lines) {
    Editor->Fragment()->Clear();
    Editor->Fragment()->AddStrings(Lines);
  }

  // Members are initialised in the order they are declared. The synchronizer and the view take the
  // buffer's address, so the buffer stays above them, and the editor comes last because SetUp
  // builds it on all the others.
  TStringList Buffer;
  TStringsSynchronizer Synchronizer{&Buffer};
  TTextEditorInterface View{&Buffer};
  TJournalModule Module;
  std::unique_ptr<TModuleEditor> Editor;
};

TEST_F(ModuleEditorTest, ReplaceFragmentKeepsModelTracksAndResultInStepUntilTheReparse) {
  TTextModuleLink& link = Link(QStringLiteral("core/three_procs.pas"));
  TModuleEditor& editor = *link.Editor();
  ASSERT_NE(FindItem(QStringLiteral("B")), nullptr);
  EXPECT_EQ(FindItem(QStringLiteral("B"))->LineNr(), 11);
  // Taken as a baseline, because the fixture has been parsed by now; the test only looks at how
  // far the count rises.
  const int parsesBefore = link.ParseCount();
  {
    // The inner scope decides when the batch closes, and with it when the module is parsed again.
    // The checks inside see the lines moved by dispatch alone, those after it see the result of
    // the parse.
    TModuleEditBatch batch(editor);
    TLinetrack track = editor.CreateLineTrack(11);
    editor.EditResult()->AddMember(11);
    editor.Fragment()->Clear();
    editor.Fragment()->AddStrings({QStringLiteral("// B writes nothing,"), QStringLiteral("// reads nothing"),
                                   QStringLiteral("// and returns at once")});
    // Insert position 10, no reformatting, one line deleted. The fragment has to be filled before
    // the call, since its lines are what goes in.
    editor.ReplaceFragment(nullptr, 10, false, 1);
    // Before any re-parse the model, the track and the edit result all follow the 2 new lines.
    EXPECT_EQ(FindItem(QStringLiteral("B"))->LineNr(), 13);
    EXPECT_EQ(FindItem(QStringLiteral("A"))->LineNr(), 6);
    EXPECT_EQ(track.Line(), 13);
    // Until the parse the edit result knows its member only as a line number, so that number has
    // to move like a track: 11 + 2 = 13.
    EXPECT_EQ((*editor.EditResult()->MemberLines())[0], 13);
    EXPECT_EQ(link.ParseCount(), parsesBefore);
    editor.FreeLineTrack(track);
  }
  // Exactly one parse for the whole batch, made as it closes.
  EXPECT_EQ(link.ParseCount(), parsesBefore + 1);
  EXPECT_TRUE(SameGolden(ReadExpected(QStringLiteral("core/three_procs.pas"), QStringLiteral("replace")), *link.Buffer(),
                         *link.EditorInterface()));
  ASSERT_EQ(editor.EditResult()->MemberCount(), 1);
  EXPECT_EQ(editor.EditResult()->Members(0)->Name(), QStringLiteral("B"));
  EXPECT_EQ(editor.EditResult()->Members(0), FindItem(QStringLiteral("B")));
}

TEST_F(ModuleEditorTest, GoldenRunnerRunsACaseThroughTheLink) {
  TGoldenCase golden;
  // The case name selects the expected text. It is the same "replace" text as in the test above,
  // so a fragment of one string with breaks has to give the same module as one of three strings.
  golden.Name = QStringLiteral("replace");
  golden.Command = [](TTextModuleLink& Link) {
    TModuleEditor& editor = *Link.Editor();
    TModuleEditBatch batch(editor);
    editor.EditResult()->AddMember(11);
    // One fragment line built with breaks inside becomes three lines.
    editor.Fragment()->Clear();
    editor.Fragment()->Add(QStringLiteral("// B writes nothing,\r\n// reads nothing\n// and returns at once"));
    editor.ReplaceFragment(nullptr, 10, false, 1);
  };
  // The runner calls Verify itself, and a callback that was skipped would make no check fail. The
  // flag turns that into a failure.
  bool verified = false;
  golden.Verify = [&](TTextModuleLink& Link) {
    verified = true;
    ASSERT_EQ(Link.Editor()->EditResult()->MemberCount(), 1);
    EXPECT_EQ(Link.Editor()->EditResult()->Members(0)->Name(), QStringLiteral("B"));
  };
  EXPECT_TRUE(RunGolden(QStringLiteral("core/three_procs.pas"), golden));
  EXPECT_TRUE(verified);
  EXPECT_EQ(FindItem(QStringLiteral("B"))->LineNr(), 13);
}

// The command only opens a batch on a read-only synchronizer. That raises the "read only"
// question, the script answers it with mrCancel, and the command ends there. The text is then
// compared with the fixture, so the name "unused" selects no expected text.
TEST_F(ModuleEditorTest, GoldenRunnerComparesTheTextOfAnAbortedCommandWithTheFixture) {
  TGoldenCase golden;
  golden.Name = QStringLiteral("unused");
  golden.ExpectAbort = true;
  golden.Command = [](TTextModuleLink& Link) {
    Link.Synchronizer()->SetReadOnly(true);
    TModuleEditBatch batch(*Link.Editor());
  };
  golden.Script = [](TScriptedAnswerer& Answerer) { Answerer.Answer(QStringLiteral("read only"), mrCancel); };
  EXPECT_TRUE(RunGolden(QStringLiteral("core/three_procs.pas"), golden));
}

// One replacement on the 20 numbered lines. An absent Cursor means that the view has none, and an
// absent CursorAfter expects that there is still none afterwards. An empty Journal expects no
// dispatch at all.
struct TReplaceCase {
  const char* Name;
  int InsPos;
  int DelCount;
  QStringList Fragment;
  std::optional<TPoint> Cursor;  // X column, Y line
  QStringList Journal;
  std::optional<TPoint> CursorAfter;
  int LinesAfter;
};

// The model hears only of the difference between the two counts, placed at InsPos plus the smaller
// count. One line for four at 10 gives 3 deleted at 10 + 1 = 11, and three for one gives 2
// inserted at 11. Items on the overlapping lines keep their numbers, and equal counts send
// nothing.
TEST_F(ModuleEditorPrimitivesTest, ReplaceFragmentDispatchesTheNetChangeBehindTheReplacedRange) {
  const TReplaceCase cases[] = {
      {"1 for 4", 10, 4, {QStringLiteral("x")}, std::nullopt, {QStringLiteral("3 deleted at 11")}, std::nullopt, 17},
      {"3 for 1", 10, 1, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, std::nullopt,
       {QStringLiteral("2 inserted at 11")}, std::nullopt, 22},
      {"equal counts", 10, 2, {QStringLiteral("x"), QStringLiteral("y")}, std::nullopt, {}, std::nullopt, 20},
      {"empty insert", 10, 0, {}, std::nullopt, {}, std::nullopt, 20},
      {"cursor in range", 10, 4, {QStringLiteral("x"), QStringLiteral("y")}, TPoint{40, 12},
       {QStringLiteral("2 deleted at 12")}, TPoint{7, 12}, 18},
      {"cursor above", 10, 4, {QStringLiteral("x"), QStringLiteral("y")}, TPoint{5, 9},
       {QStringLiteral("2 deleted at 12")}, TPoint{5, 9}, 18},
      {"cursor in range, short line", 10, 2, {QStringLiteral("x")}, TPoint{4, 10}, {QStringLiteral("1 deleted at 11")},
       TPoint{1, 10}, 19},
      {"break inside a line", 10, 0, {QStringLiteral("a\r\nb")}, std::nullopt, {QStringLiteral("2 inserted at 10")},
       std::nullopt, 22},
      {"lone CR and LF", 10, 1, {QStringLiteral("a\rb\nc"), QStringLiteral("d")}, std::nullopt,
       {QStringLiteral("3 inserted at 11")}, std::nullopt, 23},
  };
  for (const TReplaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Buffer.Clear();
    for (int i = 0; i < 20; ++i) Buffer.Add(QStringLiteral("line %1").arg(i));
    Module.Journal.clear();
    // The view is shared by the cases, so a cursor left by an earlier one would otherwise show up
    // in a case that expects none.
    View.ClearCursor();
    // SetCursor takes the line first, while TPoint holds the column in X and the line in Y.
    if (c.Cursor) View.SetCursor(c.Cursor->Y, c.Cursor->X);
    TModuleEditBatch batch(*Editor);
    SetFragment(c.Fragment);
    Editor->ReplaceFragment(nullptr, c.InsPos, false, c.DelCount);
    // Breaks inside fragment lines are counted after splitting. "a\rb\nc" and "d" make four lines,
    // so replacing one line is 3 inserted at 11 and the buffer grows from 20 to 23.
    EXPECT_EQ(Module.Journal, c.Journal);
    EXPECT_EQ(Buffer.Count(), c.LinesAfter);
    int line = -1, column = -1;
    const bool hasCursor = View.GetCursorPos(line, column);
    EXPECT_EQ(hasCursor, c.CursorAfter.has_value());
    if (c.CursorAfter && hasCursor) {
      EXPECT_EQ(line, c.CursorAfter->Y);
      EXPECT_EQ(column, c.CursorAfter->X);
    }
  }
}

TEST_F(ModuleEditorPrimitivesTest, SplitFragmentLinesLandInTheBufferInOrder) {
  TModuleEditBatch batch(*Editor);
  // Three strings become four lines. "a\r\nb" splits in two, the break that ends "c\r" adds no
  // empty line after it, and the empty string stays a line of its own.
  SetFragment({QStringLiteral("a\r\nb"), QStringLiteral("c\r"), QStringLiteral("")});
  Editor->InsertFragment(nullptr, 1, false);
  EXPECT_EQ(Buffer.Get(1), QStringLiteral("a"));
  EXPECT_EQ(Buffer.Get(2), QStringLiteral("b"));
  EXPECT_EQ(Buffer.Get(3), QStringLiteral("c"));
  EXPECT_EQ(Buffer.Get(4), QString());
  EXPECT_EQ(Buffer.Get(5), QStringLiteral("line 1"));
  // One dispatch with the count after splitting; a count of the three strings would leave the
  // items below one line short.
  EXPECT_EQ(Module.Journal, QStringList{QStringLiteral("4 inserted at 1")});
}

// Leading white space is measured in columns and written anew. With a block indention of 4, two
// tabs are 8 columns and become 8 spaces, while 6 spaces stay 6 as long as tabs are off.
TEST_F(ModuleEditorPrimitivesTest, ReformatRefillsLeadingWhiteSpace) {
  Editor->Options()->SetBlockIndention(4);
  TModuleEditBatch batch(*Editor);
  SetFragment({QStringLiteral("\t\tx := 1;"), QStringLiteral("      y;")});
  Editor->InsertFragment(nullptr, 0, true);
  EXPECT_EQ(Buffer.Get(0), QStringLiteral("        x := 1;"));
  EXPECT_EQ(Buffer.Get(1), QStringLiteral("      y;"));
  Editor->Options()->SetUseTabs(true);
  Editor->ReplaceLine(1, QStringLiteral("      y;"), true);
  // With tabs on, 6 columns are written as one tab for the first 4 and two spaces for the rest.
  EXPECT_EQ(Buffer.Get(1), QStringLiteral("\t  y;"));
}

TEST_F(ModuleEditorPrimitivesTest, LineTracksFollowInsertionsAndDeletionsAtOrAfterTheirLine) {
  TModuleEditBatch batch(*Editor);
  TLinetrack track = Editor->CreateLineTrack(20);
  TLinetrack above = Editor->CreateLineTrack(4);
  EXPECT_EQ(Editor->LineTrackCount(), 2);
  Editor->DispatchLinesInserted(nullptr, 20, 2);
  EXPECT_EQ(track.Line(), 22);
  Editor->DispatchLinesDeleted(nullptr, 5, 3);
  EXPECT_EQ(track.Line(), 19);
  EXPECT_EQ(above.Line(), 4);
  Editor->FreeLineTrack(above);
  EXPECT_FALSE(above.Assigned());
  EXPECT_EQ(Editor->LineTrackCount(), 1);
  {
    TLinetrack moved = std::move(track);
    EXPECT_EQ(moved.Line(), 19);
  }
  EXPECT_EQ(Editor->LineTrackCount(), 0);
}

TEST_F(ModuleEditorPrimitivesTest, ATrackOutlivingItsEditorIsReportedAndStopsMoving) {
  TLinetrack track = Editor->CreateLineTrack(3);
  // The track is still registered when its editor goes. It keeps its last line number and can be
  // read and cleared afterwards without the editor.
  Editor.reset();
  EXPECT_EQ(track.Line(), 3);
  track = TLinetrack();
  EXPECT_FALSE(track.Assigned());
}

TEST_F(ModuleEditorPrimitivesTest, DontUpdateCodeItemsMovesTracksAndResultButNotTheModel) {
  TModuleEditBatch batch(*Editor);
  TLinetrack track = Editor->CreateLineTrack(8);
  Editor->EditResult()->AddMember(8);
  // DontUpdateCodeItems stands in the place of the reference item and holds back the call to the
  // module. The track and the member line still move from 8 to 11.
  Editor->DispatchLinesInserted(DontUpdateCodeItems, 2, 3);
  EXPECT_TRUE(Module.Journal.isEmpty());
  EXPECT_EQ(track.Line(), 11);
  EXPECT_EQ((*Editor->EditResult()->MemberLines())[0], 11);
  Editor->FreeLineTrack(track);
}

TEST_F(ModuleEditorPrimitivesTest, DeleteLinesWithNoCountLeavesTheBufferAlone) {
  TModuleEditBatch batch(*Editor);
  Editor->DeleteLines(nullptr, 3, 0);
  Editor->DeleteLines(nullptr, 3, -2);
  EXPECT_EQ(Buffer.Count(), 20);
  EXPECT_TRUE(Module.Journal.isEmpty());
  Editor->DeleteLines(nullptr, 3, 2);
  EXPECT_EQ(Buffer.Get(3), QStringLiteral("line 5"));
  EXPECT_EQ(Module.Journal, QStringList{QStringLiteral("2 deleted at 3")});
}

// Reading outside the buffer gives an empty string, yet such a line does not count as an empty
// code line. A loop that skips empty lines therefore stops at the end of the text instead of
// running past it.
TEST_F(ModuleEditorPrimitivesTest, LinesOutsideTheBufferReadEmpty) {
  // Spaces and tabs alone make a line count as empty.
  Buffer.Put(2, QStringLiteral(" \t "));
  TModuleEditBatch batch(*Editor);
  EXPECT_EQ(Editor->GetCodeLine(-1), QString());
  EXPECT_EQ(Editor->GetCodeLine(20), QString());
  EXPECT_FALSE(Editor->IsEmptyCodeLine(-1));
  EXPECT_FALSE(Editor->IsEmptyCodeLine(20));
  EXPECT_TRUE(Editor->IsEmptyCodeLine(2));
  EXPECT_FALSE(Editor->IsEmptyCodeLine(3));
}

// Both reading and writing need an open batch. The assertion comes before the write, so the buffer
// line is unchanged.
TEST_F(ModuleEditorPrimitivesTest, PrimitivesOutsideABatchAreAssertions) {
  EXPECT_THROW(Editor->GetCodeLine(0), EAssertionFailed);
  EXPECT_THROW(Editor->ReplaceLine(0, QStringLiteral("x"), false), EAssertionFailed);
  EXPECT_EQ(Buffer.Get(0), QStringLiteral("line 0"));
}


// Text before the start column and from the end column on survives. Merging joins both around the
// new text, "begin " + "X" + "end". Without merging the tail gets its own line and the indention
// of the last line, "  end". A first line left blank is dropped, as with "  foo" cut at column 3.
TEST_F(ModuleEditorPrimitivesTest, ReplaceBlockReplacesTheCharacterRange) {
  const TBlockCase cases[] = {
      {"one line", {QStringLiteral("abcdef")}, {0, 2, 0, 4}, false, QStringLiteral("XY"), {QStringLiteral("aXYdef")}},
      {"merged", {QStringLiteral("begin foo"), QStringLiteral("  bar end")}, {0, 7, 1, 7}, true, QStringLiteral("X"),
       {QStringLiteral("begin Xend")}},
      {"head and tail", {QStringLiteral("begin foo"), QStringLiteral("  bar end")}, {0, 7, 1, 7}, false,
       QStringLiteral("X"), {QStringLiteral("begin X"), QStringLiteral("  end")}},
      {"blank head dropped", {QStringLiteral("  foo"), QStringLiteral("  bar;")}, {0, 3, 1, 6}, false, QString(),
       {QStringLiteral("  ;")}},
  };
  RunBlockCases(cases, [&](const TBlockCase& c) { Editor->ReplaceBlock(nullptr, c.Block, c.Merge, c.Text); });
}

TEST_F(ModuleEditorPrimitivesTest, ReplaceBlockRefusesACarriageReturn) {
  TModuleEditBatch batch(*Editor);
  EXPECT_THROW(Editor->ReplaceBlock(nullptr, {0, 1, 0, 2}, false, QStringLiteral("a\rb")), EAssertionFailed);
  EXPECT_EQ(Buffer.Get(0), QStringLiteral("line 0"));
}

// What is left of the first and last lines is joined: "a" and "z" give "az". If only white space
// remains, the line goes as well; "  abc" cut from column 3 leaves two spaces, and the next line
// moves up.
TEST_F(ModuleEditorPrimitivesTest, DeleteBlockDeletesALineItEmpties) {
  const TBlockCase cases[] = {
      {"part of a line", {QStringLiteral("abcdef"), QStringLiteral("z")}, {0, 2, 0, 4}, false, QString(),
       {QStringLiteral("adef"), QStringLiteral("z")}},
      {"whole line", {QStringLiteral("  abc"), QStringLiteral("z")}, {0, 3, 0, 6}, false, QString(),
       {QStringLiteral("z")}},
      {"several lines joined", {QStringLiteral("abc"), QStringLiteral("mid"), QStringLiteral("xyz")}, {0, 2, 2, 3},
       false, QString(), {QStringLiteral("az")}},
      {"several lines emptied", {QStringLiteral("abc"), QStringLiteral("mid"), QStringLiteral("xyz"), QStringLiteral("z")},
       {0, 1, 2, 4}, false, QString(), {QStringLiteral("z")}},
  };
  RunBlockCases(cases, [&](const TBlockCase& c) { Editor->DeleteBlock(nullptr, c.Block, false); });
}

// The fragment is filled before the batch opens and read while it is still open, so neither
// opening the batch nor ReplaceLine may disturb it.
TEST_F(ModuleEditorPrimitivesTest, ReplaceLineLeavesTheFragmentAsFound) {
  SetFragment({QStringLiteral("one"), QStringLiteral("two")});
  TModuleEditBatch batch(*Editor);
  Editor->ReplaceLine(3, QStringLiteral("three"), false);
  EXPECT_EQ(Buffer.Get(3), QStringLiteral("three"));
  EXPECT_EQ(Buffer.Count(), 20);
  EXPECT_EQ(Editor->Fragment()->ToStringList(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// TRect is given as left, top, right, bottom, so its x values become columns and its y values
// lines. No offset between 0-based and 1-based counting is applied.
TEST_F(ModuleEditorPrimitivesTest, RectToBlockCopiesWithoutConversion) {
  const TCodeBlockInfo block = TModuleEditor::RectToBlock(TRect{3, 1, 7, 2});
  EXPECT_EQ(block.StartLine, 1);
  EXPECT_EQ(block.StartPos, 3);
  EXPECT_EQ(block.EndLine, 2);
  EXPECT_EQ(block.EndPos, 7);
}

TEST_F(ModuleEditorPrimitivesTest, IndentionAsSpacesConvertsAnItemOnce) {
  Buffer.Put(4, QStringLiteral("\t  procedure X;"));
  Editor->Options()->SetBlockIndention(4);
  TCodeItem* item = TCodeItem::NewChild<TCodeItem>(&Module);
  item->SetLineNr(4);
  TModuleEditBatch batch(*Editor);
  // The tab counts 4 columns and the two spaces 2, so the indention is 6 and the item starts at
  // column 7, counted from 1.
  Editor->IndentionAsSpaces(item);
  EXPECT_EQ(item->Indention(), 6);
  EXPECT_EQ(item->ItemStartPos(), 7);
  Buffer.Put(4, QStringLiteral("procedure X;"));
  // The line no longer has any indention, but the item keeps 6: a second conversion would work on
  // columns that have already been converted.
  Editor->IndentionAsSpaces(item);
  EXPECT_EQ(item->Indention(), 6);
  // A null item is accepted and ignored.
  Editor->IndentionAsSpaces(nullptr);
}

// --- batches ---------------------------------------------------------------------------------

TEST_F(ModuleEditorPrimitivesTest, AModifyingBatchOnAnUnknownModuleTypeIsRefused) {
  Module.SetModuleType(mtNone);
  try {
    Editor->BeginEdit(false, false);
    // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
    FAIL() << "no refusal";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot modify source for unknown module type"));
  }
  // The refusal leaves no level open. With either flag set, BeginEdit accepts the unknown module
  // type and returns the buffer.
  EXPECT_FALSE(Editor->Editing());
  EXPECT_EQ(Editor->BeginEdit(false, true), &Buffer);
  EXPECT_TRUE(Editor->Editing());
  Editor->EndEdit();
  EXPECT_EQ(Editor->BeginEdit(true, false), &Buffer);
  Editor->EndEdit();
  EXPECT_FALSE(Editor->Editing());
}

TEST_F(ModuleEditorPrimitivesTest, BeforeEditIsRaisedAtEveryBeginEditAndBeginEditingAtTheOutermost) {
  int before = 0;
  Editor->OnBeforeEdit = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Editor.get());
    ++before;
  };
  // The outermost BeginEdit takes the file name from the view into the module. Renaming the view
  // while a batch is open has no effect on the module, as the third call shows.
  View.SetModuleName(QStringLiteral("/src/unit1.pas"));
  Editor->BeginEdit();
  Editor->BeginEdit();
  EXPECT_EQ(before, 2);
  EXPECT_EQ(Module.FileName(), QStringLiteral("/src/unit1.pas"));
  View.SetModuleName(QStringLiteral("/src/other.pas"));
  Editor->BeginEdit();
  EXPECT_EQ(Module.FileName(), QStringLiteral("/src/unit1.pas"));  // only the outermost
  Editor->EndEdit();
  Editor->EndEdit();
  Editor->EndEdit();
  // Code stays assigned after the last level has closed.
  EXPECT_EQ(Editor->Code(), &Buffer);
}

TEST_F(ModuleEditorPrimitivesTest, SetSynchronizerCancelsABatchAtAnyDepth) {
  TStringList other;
  TStringsSynchronizer otherSynchronizer(&other);
  Editor->BeginEdit();
  Editor->BeginEdit();
  // Setting the synchronizer that is already in place changes nothing, so the batch stays open. A
  // different one closes both levels on the old synchronizer and clears Code until the next
  // BeginEdit.
  Editor->SetSynchronizer(&Synchronizer);
  EXPECT_TRUE(Synchronizer.Editing());
  Editor->SetSynchronizer(&otherSynchronizer);
  EXPECT_FALSE(Synchronizer.Editing());
  EXPECT_EQ(Editor->Code(), nullptr);
  EXPECT_EQ(Editor->Synchronizer(), &otherSynchronizer);
  EXPECT_EQ(Editor->BeginEdit(), &other);
  Editor->EndEdit();
}

TEST_F(ModuleEditorPrimitivesTest, AutoIDESyncTakesTheEditorsOptionsClamped) {
  TModuleEditorOptions* options = Editor->Options();
  TEditorInterfaceOptions fromEditor;
  fromEditor.BlockIndention = 40;
  fromEditor.WrapMargin = 100;
  fromEditor.UseTabs = true;
  View.SetEditorOptions(fromEditor);
  Editor->BeginEdit();
  Editor->EndEdit();
  EXPECT_EQ(options->BlockIndention(), 2);  // not synchronised without CanAutoIDESync
  // This call is what lets the next batch take over the view's options. The block indention of 40
  // is cut to the upper limit of 12, while a wrap margin of 100 passes unchanged.
  options->ThisIDECanSyncOptions();
  EXPECT_TRUE(options->AutoIDESync());
  Editor->BeginEdit();
  Editor->EndEdit();
  EXPECT_EQ(options->BlockIndention(), 12);
  EXPECT_EQ(options->WrapMargin(), 100);
  EXPECT_TRUE(options->UseTabs());
}

// Unwinding destroys the inner guard and then the outer one, so both levels are closed by the time
// the handler runs.
TEST_F(ModuleEditorPrimitivesTest, ABatchGuardClosesItsLevelWhenTheWorkRaises) {
  try {
    TModuleEditBatch batch(*Editor);
    TModuleEditBatch inner(*Editor);
    throw EKvToolsException(QStringLiteral("refused"));
  } catch (const EKvToolsException&) {
  }
  EXPECT_FALSE(Editor->Editing());
}

// An editor whose start of editing fails.
class TFailingStartEditor : public TModuleEditor {
public:
  using TModuleEditor::TModuleEditor;
  void BeginEditing() override { throw EKvToolsException(QStringLiteral("cannot start")); }
};

TEST_F(ModuleEditorPrimitivesTest, AFailingStartOfEditingClosesTheLevelItOpened) {
  TFailingStartEditor failing(&Module, &Synchronizer);
  // The guard's constructor throws, and C++ runs no destructor for an object that was never
  // completed. The level therefore has to be closed on the way out of the failing start.
  EXPECT_THROW(TModuleEditBatch batch(failing), EKvToolsException);
  EXPECT_FALSE(Synchronizer.Editing());
}

TEST(ModuleEditorErrors, ErrorRoutinesRaiseTheirMessages) {
  // Returns the message of the exception, or a marker text when none is raised, so that a silent
  // pass can be compared like any other result.
  auto messageOf = [](const std::function<void()>& F) {
    try {
      F();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QStringLiteral("<nothing raised>");
  };
  std::unique_ptr<TCodeItem> owned = TCodeItem::NewItem<TCodeItem>();
  TCodeItem& item = *owned;
  item.SetName(QStringLiteral("Foo"));
  EXPECT_EQ(messageOf([] { TModuleEditor::NotImplemented(QStringLiteral("GetRefTypeAsCode")); }),
            QStringLiteral("GetRefTypeAsCode is not implemented"));
  EXPECT_EQ(messageOf([] { TModuleEditor::NotImplemented(); }), QStringLiteral("This function is not implemented"));
  EXPECT_EQ(messageOf([&] { TModuleEditor::CheckBadFmt(&item); }), QStringLiteral("<nothing raised>"));
  // The same item passed the check one line earlier; the bad format flag alone makes it refuse.
  item.SetBadFormat(true);
  EXPECT_EQ(messageOf([&] { TModuleEditor::CheckBadFmt(&item); }),
            QStringLiteral("Operation not allowed on bad formatted or combined entity Foo"));
  EXPECT_EQ(messageOf([&] { TModuleEditor::CannotEditItem(&item); }),
            QStringLiteral("Cannot perform operation on bad formatted item Foo"));
  // A null item still gives a complete message, with a placeholder where the name would stand.
  EXPECT_EQ(messageOf([] { TModuleEditor::CannotEditItem(nullptr); }),
            QStringLiteral("Cannot perform operation on bad formatted item \u00ABnone\u00BB"));
  EXPECT_EQ(messageOf([] { TModuleEditor::ClassifierOperationError(); }),
            QStringLiteral("Operation not allowed on this classifier type"));
  try {
    throw ENothingToArrange(QStringLiteral("nothing"));
  } catch (const EKvToolsException& E) {
    // Catching by reference keeps the dynamic type, so a caller can handle all tool exceptions
    // together and still pick this one out.
    EXPECT_NE(dynamic_cast<const ENothingToArrange*>(&E), nullptr);
  }
}

}  // namespace
}  // namespace kyx::test
