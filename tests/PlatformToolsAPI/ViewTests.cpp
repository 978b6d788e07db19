// Views of the stand-in IDE: scrolling, blocks, the clipboard, bookmarks, the edit window's
// actions, buffer options and dates, and the conversion hook.
#include "HostTestSupport.h"

#include "support/TempDir.h"

#include <QFile>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Open leaves the buffer in Buffer as well as returning its view, because the tests need the
// buffer itself for typing, undo, closing and reading the bytes. Tests that open through Host
// directly leave Buffer null, so helpers relying on it, such as Write further down, work only
// after Open.
class ViewTest : public THostTest {
 protected:
  // A second call replaces Buffer and uses the same name U.pas again, so tests that call Open in a
  // loop close the buffer at the end of each round.
  std::shared_ptr<IOTAEditView> Open(const std::string& Bytes) {
    Buffer = Host.OpenBuffer(QStringLiteral("U.pas"), Bytes);
    return Buffer->TopView();
  }
  // Selects from (StartLine, StartCol) to (EndLine, EndCol) in Style.
  static void Select(IOTAEditView& View, TOTABlockType Style, TOTAEditPos Start, TOTAEditPos End) {
    const auto Block = View.Block();
    Block->SetStyle(Style);
    View.SetCursorPos(Start);
    Block->BeginBlock();
    View.SetCursorPos(End);
    Block->EndBlock();
  }

  std::shared_ptr<IOTAEditBuffer> Buffer;
};

// Each line ends in a break, so the text has one line more than Count: the last one, which is
// empty.
std::string Lines(int Count) {
  std::string Result;
  for (int I = 1; I <= Count; ++I) Result += "line\r\n";
  return Result;
}

// Scroll takes rows first and columns second, while a position is column first. Scroll(10, 0) from
// {1, 1} therefore gives {1, 11}, and Scroll(500, 2) stops at the last line but still moves two
// columns, giving {3, 100}.
TEST_F(ViewTest, ScrollingKeepsTheTopOnExistingLines) {
  Host.SetViewSize(40, 80);
  const auto View = Open(Lines(99));  // 100 lines with the empty last one
  EXPECT_EQ(View->VisibleRows(), 40);
  EXPECT_EQ(View->VisibleColumns(), 80);
  struct TRow {
    const char* Name;
    TOTAEditPos Cursor;
    std::function<void(IOTAEditView&)> Act;
    TOTAEditPos Top;
  };
  const TRow Rows[] = {
      {"scroll down", {1, 1}, [](IOTAEditView& V) { V.Scroll(10, 0); }, {1, 11}},
      {"scroll above the first line", {1, 1}, [](IOTAEditView& V) { V.Scroll(-50, -3); }, {1, 1}},
      {"scroll past the last line", {1, 1}, [](IOTAEditView& V) { V.Scroll(500, 2); }, {3, 100}},
      {"cursor below the view", {1, 100}, [](IOTAEditView& V) { V.MoveViewToCursor(); }, {1, 61}},
      {"cursor right of the view", {100, 1}, [](IOTAEditView& V) { V.MoveViewToCursor(); }, {21, 1}},
      {"cursor inside the view", {5, 30}, [](IOTAEditView& V) { V.MoveViewToCursor(); }, {1, 1}},
      {"set top past the end", {1, 1}, [](IOTAEditView& V) { V.SetTopPos({0, 300}); }, {1, 100}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    // The rows share one view, so the top is put back before each; otherwise a row would start
    // from where the last one scrolled to.
    View->SetTopPos({1, 1});
    View->SetCursorPos(Row.Cursor);
    Row.Act(*View);
    EXPECT_EQ(View->TopPos(), Row.Top);
  }
  // Above the top, the cursor's line becomes the top.
  View->SetTopPos({1, 50});
  View->SetCursorPos({1, 20});
  View->MoveViewToCursor();
  EXPECT_EQ(View->TopPos(), (TOTAEditPos{1, 20}));
  View->Paint();
  View->Paint();
  EXPECT_EQ(Host.Counter(QStringLiteral("paints")), 2);
  // Only the three rows that call Scroll count. SetTopPos and MoveViewToCursor change the top
  // without adding to this counter.
  EXPECT_EQ(Host.Counter(QStringLiteral("scrolls")), 3);
}

TEST_F(ViewTest, BlockTextAndSizeByStyle) {
  // The last line starts with a character of two bytes and has no break after it, which gives the
  // rows below both a size that differs from the character count and a line block without a final
  // CR LF.
  const auto View = Open("ab\r\ncd\r\n\xC3\xA4" "f");
  struct TRow {
    const char* Name;
    TOTABlockType Style;
    TOTAEditPos Start, End;
    QString Text;
    std::int32_t Size;
  };
  const TRow Rows[] = {
      {"stream", btNonInclusive, {2, 1}, {2, 2}, QStringLiteral("b\r\nc"), 4},
      {"stream past the line's end", {}, {5, 1}, {1, 2}, QStringLiteral("\r\n"), 2},
      {"line", btLine, {2, 1}, {1, 2}, QStringLiteral("ab\r\ncd\r\n"), 8},
      {"last line without a break", btLine, {1, 3}, {2, 3}, QStringLiteral("\u00E4f"), 3},
      {"column", btColumn, {1, 1}, {3, 3}, QStringLiteral("ab\r\ncd\r\n\u00E4"), 10},
      {"column edge inside a two-byte character", btColumn, {1, 2}, {2, 3}, QStringLiteral("c\r\n"), 3},
      {"multi-byte stream", btNonInclusive, {1, 3}, {4, 3}, QStringLiteral("\u00E4f"), 3},
      {"end before start", btNonInclusive, {2, 2}, {1, 2}, QString(), 0},
      {"empty", btNonInclusive, {2, 2}, {2, 2}, QString(), 0},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    Select(*View, Row.Style, Row.Start, Row.End);
    const auto Block = View->Block();
    // A block is valid only when it holds text, so an end at or before the start makes it invalid
    // without moving either end.
    EXPECT_EQ(Block->IsValid(), !Row.Text.isEmpty());
    EXPECT_EQ(Block->Text(), Row.Text);
    EXPECT_EQ(Block->Size(), Row.Size);
    EXPECT_EQ(Block->Style(), Row.Style);
    // The block reports the ends as they were set, even where the text was limited: the row
    // starting past the line's end still answers column 5, and the reversed one keeps its reversed
    // order.
    EXPECT_EQ(Block->StartingRow(), Row.Start.Line);
    EXPECT_EQ(Block->StartingColumn(), Row.Start.Col);
    EXPECT_EQ(Block->EndingRow(), Row.End.Line);
    EXPECT_EQ(Block->EndingColumn(), Row.End.Col);
  }
}

TEST_F(ViewTest, BlockDeleteIsOneUndoStepPerStyle) {
  const std::string Original = "ab\r\ncd\r\nef";
  struct TRow {
    const char* Name;
    TOTABlockType Style;
    TOTAEditPos Start, End;
    std::string Expected;
    TOTAEditPos Cursor;
  };
  // After the delete the cursor stands at the block's start, or in column 1 for a line block,
  // which ignores the columns of its ends. The column row takes the second character of each line,
  // so "ab", "cd", "ef" become "a", "c", "e" and the breaks stay.
  const TRow Rows[] = {
      {"stream", btNonInclusive, {2, 1}, {2, 2}, "ad\r\nef", {2, 1}},
      {"line", btLine, {2, 1}, {1, 2}, "ef", {1, 1}},
      {"column", btColumn, {2, 1}, {3, 3}, "a\r\nc\r\ne", {2, 1}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    // A host for each row starts the undo counter at zero, so the check for exactly one step holds
    // in every round.
    kyx::ota::host::TToolsAPIHost Fresh;
    const auto Fixture = Fresh.OpenBuffer(QStringLiteral("U.pas"), Original);
    const auto View = Fixture->TopView();
    Select(*View, Row.Style, Row.Start, Row.End);
    ASSERT_TRUE(View->Block()->Delete());
    EXPECT_EQ(Fresh.BufferBytes(Fixture), Row.Expected);
    EXPECT_EQ(View->CursorPos(), Row.Cursor);
    EXPECT_FALSE(View->Block()->IsValid());
    // The column block changes three separate places, yet it has to count as one step, so that the
    // single Undo below brings the whole text back.
    EXPECT_EQ(Fresh.Counter(QStringLiteral("undo steps")), 1);
    ASSERT_TRUE(Fixture->Undo());
    EXPECT_EQ(Fresh.BufferBytes(Fixture), Original);
    // Fresh is not the fixture's Host, so what it recorded is checked here.
    EXPECT_TRUE(Fresh.Failures().isEmpty()) << Fresh.Failures().join(QLatin1Char('\n')).toStdString();
  }
}

// The argument of Copy and Cut says whether to append to the clipboard: true turns "one" into "one
// two", and the following Cut with false replaces that with " two".
TEST_F(ViewTest, CopyCutAndPasteGoThroughTheClipboard) {
  const auto View = Open("one two\r\nthree");
  Select(*View, btNonInclusive, {1, 1}, {4, 1});
  ASSERT_TRUE(View->Block()->Copy(false));
  EXPECT_EQ(kyx::Clipboard().GetText(), QStringLiteral("one"));
  Select(*View, btNonInclusive, {4, 1}, {8, 1});
  ASSERT_TRUE(View->Block()->Copy(true));
  EXPECT_EQ(kyx::Clipboard().GetText(), QStringLiteral("one two"));
  ASSERT_TRUE(View->Block()->Cut(false));
  EXPECT_EQ(kyx::Clipboard().GetText(), QStringLiteral(" two"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\nthree");
  const auto Position = View->Position();
  // Move takes the row first, unlike the positions in braces. Column 6 is just behind the five
  // letters of "three", so the paste adds to the line's end and leaves the cursor at column 6 + 4
  // = 10.
  ASSERT_TRUE(Position->Move(2, 6));
  EXPECT_EQ(Position->Row(), 2);
  EXPECT_EQ(Position->Column(), 6);
  ASSERT_TRUE(Position->Paste());
  EXPECT_EQ(Host.BufferBytes(Buffer), "one\r\nthree two");
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{10, 2}));
  // The text has two lines, so a move to row 3 is refused.
  EXPECT_FALSE(Position->Move(3, 1));
  // Without a valid block nothing is copied.
  View->Block()->Reset();
  EXPECT_FALSE(View->Block()->Copy(false));
  EXPECT_EQ(kyx::Clipboard().GetText(), QStringLiteral(" two"));
  // The cut and the paste are the two steps; the copies change no text and add none.
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), 2);
}

// Each refused call both returns false and records a failure, which is checked straight after the
// call it belongs to. The clipboard is filled beforehand to show that a refused Cut does not copy
// either.
TEST_F(ViewTest, ReadOnlyBufferRefusesCutDeleteAndPaste) {
  const auto View = Open("abc");
  Select(*View, btNonInclusive, {1, 1}, {3, 1});
  kyx::Clipboard().SetText(QStringLiteral("kept"));
  Buffer->SetIsReadOnly(true);
  EXPECT_FALSE(View->Block()->Cut(false));
  ExpectFailure(QStringLiteral("Cut on the read-only buffer U.pas"));
  EXPECT_FALSE(View->Block()->Delete());
  ExpectFailure(QStringLiteral("Delete on the read-only buffer"));
  EXPECT_FALSE(View->Position()->Paste());
  ExpectFailure(QStringLiteral("Paste on the read-only buffer"));
  EXPECT_EQ(Host.BufferBytes(Buffer), "abc");
  EXPECT_EQ(kyx::Clipboard().GetText(), QStringLiteral("kept"));
}

TEST_F(ViewTest, BookmarksZeroToNineAndTwelve) {
  const auto View = Open("\tab\r\ncd");
  // With the first tab stop at column 5 the tab covers columns 1 to 4, so "a" is in column 5 and
  // "b" in column 6. The cursor at {6, 1} thus becomes character index 2, counted from 0: the tab,
  // "a", then "b".
  Host.SetTabStops(QStringLiteral("5"));
  View->SetCursorPos({6, 1});
  EXPECT_TRUE(View->BookmarkRecord(0));
  View->SetCursorPos({2, 2});
  EXPECT_TRUE(View->BookmarkRecord(12));
  EXPECT_EQ(View->BookmarkPos(0), (TOTACharPos{2, 1}));
  EXPECT_EQ(View->BookmarkPos(12), (TOTACharPos{1, 2}));
  // A bookmark that was not recorded answers {0, 0}. Lines start at 1, so this cannot be mistaken
  // for a real position.
  EXPECT_EQ(View->BookmarkPos(5), (TOTACharPos{0, 0}));
  EXPECT_TRUE(View->BookmarkGoto(0));
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{6, 1}));
  EXPECT_FALSE(View->BookmarkGoto(5));
  // The ids next to the valid ones: -1 below 0, then 10, 11 and 13 around 12. Refused ids leave
  // the counter below at the two recorded bookmarks.
  for (const std::int32_t Id : {10, -1, 11, 13}) {
    EXPECT_FALSE(View->BookmarkRecord(Id));
    ExpectFailure(QStringLiteral("BookmarkRecord of the unknown bookmark %1").arg(Id));
  }
  EXPECT_EQ(Host.Counter(QStringLiteral("bookmarks")), 2);
}

// Bookmarks 1 to 5 on the five lines "l1" to "l5" (CR LF), each after the line's first character.
class BookmarkMoveTest : public ViewTest {
 protected:
  // The id doubles as the line number, so the list from MarkedLines starts as 1, 2, 3, 4, 5 and
  // each change in it shows directly which line moved. Column 2 is character index 1.
  std::shared_ptr<IOTAEditView> OpenMarked() {
    const auto View = Open("l1\r\nl2\r\nl3\r\nl4\r\nl5");
    for (std::int32_t Id = 1; Id <= 5; ++Id) {
      View->SetCursorPos({2, Id});
      EXPECT_TRUE(View->BookmarkRecord(Id));
    }
    return View;
  }
  // The lines of bookmarks 1 to 5; the character index stays 1.
  static std::vector<std::int32_t> MarkedLines(IOTAEditView& View) {
    std::vector<std::int32_t> Lines;
    for (std::int32_t Id = 1; Id <= 5; ++Id) {
      const TOTACharPos Pos = View.BookmarkPos(Id);
      EXPECT_EQ(Pos.CharIndex, 1) << "bookmark " << Id;
      Lines.push_back(Pos.Line);
    }
    return Lines;
  }
  // Replaces Count bytes at Offset by Text through a writer.
  void Write(std::int32_t Offset, std::int32_t Count, const char* Text) {
    const auto Writer = Buffer->CreateUndoableWriter();
    Writer->CopyTo(Offset);
    Writer->DeleteTo(Offset + Count);
    Writer->Insert(Text);
  }
};

TEST_F(BookmarkMoveTest, WriterCommitsMoveBookmarksWithTheirLines) {
  struct TCase {
    const char* Name;
    std::int32_t Offset;
    std::int32_t Count;
    const char* Text;
    std::vector<std::int32_t> Lines;
  };
  // Line starts: l1 0, l2 4, l3 8, l4 12, l5 16.
  const TCase Cases[] = {
      {"a line inserted above line 2", 4, 0, "new\r\n", {1, 3, 4, 5, 6}},
      {"two lines inserted at the end of line 1", 2, 0, "\r\nx\r\ny", {1, 4, 5, 6, 7}},
      {"text inserted inside line 2", 5, 0, "x", {1, 2, 3, 4, 5}},
      {"line 2 split after its first character", 5, 0, "a\r\nb", {1, 2, 4, 5, 6}},
      {"line 3 deleted", 8, 4, "", {1, 2, 3, 3, 4}},
      {"line 3 deleted with the break before it", 6, 4, "", {1, 2, 3, 3, 4}},
      {"from inside line 2 to inside line 4 deleted", 5, 8, "", {1, 2, 2, 2, 3}},
      {"the last line deleted with the break before it", 14, 4, "", {1, 2, 3, 4, 4}},
      {"lines 2 to 4 replaced by one line", 4, 12, "one\r\n", {1, 2, 2, 2, 3}},
      {"lines 2 and 3 replaced by two others", 4, 8, "a\r\nb\r\n", {1, 2, 3, 4, 5}},
      {"everything deleted", 0, 18, "", {1, 1, 1, 1, 1}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto View = OpenMarked();
    Write(Case.Offset, Case.Count, Case.Text);
    // MarkedLines also checks the character index, which has to stay 1 even where the line no
    // longer has that many characters, as after everything is deleted.
    EXPECT_EQ(MarkedLines(*View), Case.Lines);
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(BookmarkMoveTest, TypingUndoRedoAndBlockDeletesMoveBookmarks) {
  const auto View = OpenMarked();
  View->SetCursorPos({1, 2});
  Host.TypeText(Buffer, "a\r\nb\r\n");
  EXPECT_EQ(Host.BufferBytes(Buffer), "l1\r\na\r\nb\r\nl2\r\nl3\r\nl4\r\nl5");
  EXPECT_EQ(MarkedLines(*View), (std::vector<std::int32_t>{1, 4, 5, 6, 7}));
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(MarkedLines(*View), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  ASSERT_TRUE(Buffer->Redo());
  EXPECT_EQ(MarkedLines(*View), (std::vector<std::int32_t>{1, 4, 5, 6, 7}));
  // Lines 3 and 4 ("b", "l2") as a line block: "l3" takes the place of bookmark 2's line.
  Select(*View, btLine, {1, 3}, {1, 4});
  ASSERT_TRUE(View->Block()->Delete());
  EXPECT_EQ(Host.BufferBytes(Buffer), "l1\r\na\r\nl3\r\nl4\r\nl5");
  EXPECT_EQ(MarkedLines(*View), (std::vector<std::int32_t>{1, 3, 3, 4, 5}));
  EXPECT_TRUE(View->BookmarkGoto(2));
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{2, 3}));
  // A column block over lines 1 to 3 takes the first character of each: no line goes.
  Select(*View, btColumn, {1, 1}, {2, 3});
  ASSERT_TRUE(View->Block()->Delete());
  EXPECT_EQ(Host.BufferBytes(Buffer), "1\r\n\r\n3\r\nl4\r\nl5");
  EXPECT_EQ(MarkedLines(*View), (std::vector<std::int32_t>{1, 3, 3, 4, 5}));
}

TEST_F(BookmarkMoveTest, ABookmarkAmongEqualLinesStaysOnItsLineThroughAnEditAndItsUndo) {
  // Lines "a", "", "", "b": the bookmark on the second empty line; the first one is deleted.
  const auto View = Open("a\r\n\r\n\r\nb");
  View->SetCursorPos({1, 3});
  ASSERT_TRUE(View->BookmarkRecord(0));
  Write(3, 2, "");
  EXPECT_EQ(Host.BufferBytes(Buffer), "a\r\n\r\nb");
  EXPECT_EQ(View->BookmarkPos(0).Line, 2) << "still on an empty line, not on \"b\"";
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(View->BookmarkPos(0).Line, 3);
}

TEST_F(BookmarkMoveTest, AReloadMovesBookmarksWithTheirLines) {
  TempDir Dir;
  const QString File = Dir.Write(QStringLiteral("U.pas"), "unit U;\r\nuses A;\r\nend.");
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(File));
  const auto View = Supports<IOTAEditorServices>(Host.Services())->TopBuffer()->TopView();
  ASSERT_TRUE(View);
  View->SetCursorPos({1, 3});  // "end."
  ASSERT_TRUE(View->BookmarkRecord(0));
  Dir.Write(QStringLiteral("U.pas"), "unit U;\r\n// one\r\n// two\r\nuses A;\r\nend.");
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->ReloadFile(File));
  EXPECT_EQ(View->BookmarkPos(0).Line, 5);
}

// A writer's edit that takes the lines the cursor and the top line are on leaves both on lines
// the buffer still has: a conversion of the cursor's position answers, as in the IDE's editor.
TEST_F(BookmarkMoveTest, AWriterThatTakesTheCursorsLinesLeavesTheCursorOnExistingLines) {
  struct TCase {
    const char* Name;
    std::int32_t Offset;
    std::int32_t Count;
    const char* Text;
  };
  // Line starts: l1 0, l2 4, l3 8, l4 12, l5 16.
  const TCase Cases[] = {
      {"lines 3 to 5 deleted with the break before them", 6, 12, ""},
      {"lines 2 to 5 replaced by one line", 4, 14, "one"},
      {"everything deleted", 0, 18, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto View = Open("l1\r\nl2\r\nl3\r\nl4\r\nl5");
    View->SetCursorPos({2, 5});
    View->SetTopPos({1, 4});
    Write(Case.Offset, Case.Count, Case.Text);
    // Read after the edit, as the limit differs by case: the first two leave two lines, for
    // instance "l1" and "l2".
    const std::int32_t Count = Buffer->GetLinesInBuffer();
    EXPECT_LE(View->CursorPos().Line, Count);
    EXPECT_LE(View->TopPos().Line, Count);
    TOTACharPos Char{};
    EXPECT_TRUE(View->ConvertEditToChar(View->CursorPos(), Char));
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(ViewTest, EditWindowActions) {
  const auto View = Open("x");
  // The view itself is asked for the other interfaces, and Buffer() below confirms that it is
  // still the view of the opened buffer.
  const auto Elide = Supports<IOTAElideActions>(View);
  const auto Actions = Supports<IOTAEditActions>(View);
  ASSERT_TRUE(Elide);
  ASSERT_TRUE(Actions);
  Elide->UnElideAllBlocks();
  Actions->ShowObjectInspector();
  EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")), 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("object inspector shown")), 1);
  EXPECT_EQ(View->Buffer(), Buffer);
  // A modified page asks the save question (Cancel: it stays open).
  Host.TypeText(Buffer, "y");
  Actions->ClosePage();
  EXPECT_EQ(Host.Counter(QStringLiteral("save questions")), 1);
  EXPECT_EQ(Supports<IOTAModuleServices>(Host.Services())->ModuleCount(), 1);
  Host.SetSaveAnswer(kyx::ota::host::TToolsAPIHost::TSaveAnswer::Discard);
  Actions->ClosePage();
  EXPECT_EQ(Supports<IOTAModuleServices>(Host.Services())->ModuleCount(), 0);
  // The counter counts calls to ClosePage, including the cancelled one that left the module open,
  // so it is 2 although one page went.
  EXPECT_EQ(Host.Counter(QStringLiteral("pages closed")), 2);
}

TEST_F(ViewTest, BlockOfAClosedBufferAnswersEmptyAndRecordsEachCall) {
  const auto View = Open("abc");
  // The block and the view are held past the close on purpose: they have to stay callable and give
  // empty answers.
  const auto Block = View->Block();
  Host.CloseBuffer(Buffer);
  EXPECT_EQ(Block->Text(), QString());
  EXPECT_FALSE(Block->Delete());
  EXPECT_EQ(View->TopPos(), (TOTAEditPos{0, 0}));
  EXPECT_EQ(View->Position(), nullptr);
  const QStringList Failures = Host.TakeFailures();
  // Four calls were made on the closed buffer, Text, Delete, TopPos and Position, and each has to
  // leave its own record.
  ASSERT_EQ(Failures.size(), 4) << Failures.join(QLatin1Char('\n')).toStdString();
  for (const QString& Failure : Failures) EXPECT_TRUE(Failure.contains(QStringLiteral("closed buffer U.pas")));
}

TEST_F(ViewTest, BufferOptionsFollowTheHost) {
  // The options object is fetched once and asked again after the host's settings change, so it
  // must read the current values rather than keep those from its creation.
  const auto Options = Host.OpenBuffer(QStringLiteral("U.pas"), "")->BufferOptions();
  ASSERT_TRUE(Options);
  EXPECT_EQ(Options->TabStops(), QStringLiteral("9 17"));
  EXPECT_EQ(Options->BlockIndent(), 2);
  EXPECT_FALSE(Options->UseTabCharacter());
  Host.SetTabStops(QStringLiteral("3 5"));
  Host.SetBlockIndent(4);
  Host.SetUseTabCharacter(true);
  EXPECT_EQ(Options->TabStops(), QStringLiteral("3 5"));
  EXPECT_EQ(Options->BlockIndent(), 4);
  EXPECT_TRUE(Options->UseTabCharacter());
}

TEST_F(ViewTest, CurrentDateIsTheFilesTimeThenTheTimeOfTheChange) {
  TempDir Dir;
  const QString File = Dir.Write(QStringLiteral("U.pas"), "unit U;");
  const QDateTime Old(QDate(2020, 5, 17), QTime(8, 30, 0));
  {
    QFile Touch(File);
    ASSERT_TRUE(Touch.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Touch.setFileTime(Old, QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->OpenFile(File));
  const auto Opened = Supports<IOTAEditorServices>(Host.Services())->TopBuffer();
  EXPECT_EQ(Opened->GetCurrentDate(), Old);
  const QDateTime Before = QDateTime::currentDateTime();
  Host.TypeText(Opened, "x");
  // Typing changes the buffer but not the file, so the date moves to the time of the change here,
  // and the reload below can still find the old time on disk.
  EXPECT_GE(Opened->GetCurrentDate(), Before);
  ASSERT_TRUE(Supports<IOTAActionServices>(Host.Services())->ReloadFile(File));
  EXPECT_EQ(Opened->GetCurrentDate(), Old);
}

TEST_F(ViewTest, ConversionHookFailsTheNextConversionsOnly) {
  const auto View = Open("abc");
  // The hook counts conversions of any kind: the first two calls below use it up, one answering
  // false and the other -1, and the two after them work again.
  Host.SetConversionFailureHook(2);
  TOTACharPos Char;
  TOTAEditPos Edit;
  EXPECT_FALSE(View->ConvertEditToChar({2, 1}, Char));
  EXPECT_EQ(View->CharPosToPos({1, 1}), -1);
  EXPECT_TRUE(View->ConvertCharToEdit({1, 1}, Edit));
  EXPECT_EQ(Edit, (TOTAEditPos{2, 1}));
  EXPECT_EQ(View->CharPosToPos({1, 1}), 1);
}

TEST_F(ViewTest, FixtureMarksBecomeTheCursorAndAVisibleBlock) {
  // The marks are taken out of the text and the line feed becomes CR LF. By the default stops the
  // tab fills columns 1 to 8, the two-byte character takes 9 and 10, and "x" stands in 11, so the
  // block runs from 11 to 12. The six characters after it put the cursor at column 18.
  const auto Fixture = OpenFixture(Host, QStringLiteral("U.pas"), QStringLiteral("\t\u00E4\u27E6x\u27E7 := 1;\u2380\nend."));
  EXPECT_EQ(Host.BufferBytes(Fixture), "\t\xC3\xA4x := 1;\r\nend.");
  const auto View = Fixture->TopView();
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{18, 1}));
  const auto Block = View->Block();
  EXPECT_EQ(Block->StartingColumn(), 11);
  EXPECT_EQ(Block->EndingColumn(), 12);
  EXPECT_EQ(Block->Text(), QStringLiteral("x"));
  EXPECT_TRUE(Block->Visible());
  Host.TypeText(Fixture, "!");
  EXPECT_EQ(Host.BufferBytes(Fixture), "\t\xC3\xA4x := 1;!\r\nend.");
  // Without a cursor mark the cursor stands at the selection's end.
  const auto Selected = OpenFixture(Host, QStringLiteral("V.pas"), QStringLiteral("a\u27E6b\nc\u27E7d"));
  EXPECT_EQ(Selected->TopView()->CursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(Selected->TopView()->Block()->Text(), QStringLiteral("b\r\nc"));
}

TEST_F(ViewTest, ShowBringsTheBufferToTheFront) {
  const auto First = Host.OpenBuffer(QStringLiteral("A.pas"), "");
  Host.OpenBuffer(QStringLiteral("B.pas"), "");
  // Opening the two buffers also writes to the journal, so it is emptied to leave only what Show
  // adds.
  Host.ClearJournal();
  First->Show();
  EXPECT_EQ(Supports<IOTAEditorServices>(Host.Services())->TopBuffer(), First);
  EXPECT_EQ(Host.Journal(), QStringList({QStringLiteral("Editor ViewActivated A.pas")}));
}

TEST_F(ViewTest, ABufferWithoutViewAnswersNoTopView) {
  const auto Hidden = Host.OpenBuffer(QStringLiteral("Hidden.pas"), "unit Hidden;");
  Host.RemoveView(Hidden);
  const auto Services = Supports<IOTAEditorServices>(Host.Services());
  EXPECT_EQ(Hidden->TopView(), nullptr);
  // The buffer remains the top buffer without its view, so code that takes TopBuffer must still
  // expect a null TopView.
  EXPECT_EQ(Services->TopBuffer(), Hidden);
  EXPECT_EQ(Services->TopView(), nullptr);
  // It stays open and readable; another buffer brings a top view again.
  EXPECT_EQ(Host.BufferBytes(Hidden), "unit Hidden;");
  const auto Shown = Host.OpenBuffer(QStringLiteral("Shown.pas"), "");
  EXPECT_NE(Shown->TopView(), nullptr);
  EXPECT_EQ(Services->TopView(), Shown->TopView());
  EXPECT_EQ(Hidden->TopView(), nullptr);
}

}  // namespace
}  // namespace kyx::test
