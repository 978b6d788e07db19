// Editor interfaces: base bodies, the strings interface, the headless text view and the
// fixture reader it is driven with.
#include "EditingTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/FocusServices.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// --- fixture reader ----------------------------------------------------------------------

TEST(FixtureReaderTest, MarksAreStrippedAndTheirRawPositionsRecorded) {
  // U+27E6 and U+27E7 enclose the selection and U+2380 is the cursor. The cursor mark follows
  // "efg", which gives column 3, because the selection end removed before it does not count. Both
  // CR LF and LF end a line, and the last break adds no empty line.
  const TFixture f = ParseFixture(u"ab\u27E6cd\r\nef\u27E7g\u2380h\n"_qs);
  EXPECT_EQ(f.Lines, (QStringList{u"abcd"_qs, u"efgh"_qs}));
  ASSERT_TRUE(f.Selection);
  EXPECT_EQ(*f.Selection, (TRect{2, 0, 2, 1}));
  ASSERT_TRUE(f.Cursor);
  EXPECT_EQ(*f.Cursor, (TPoint{3, 1}));
}

TEST(FixtureReaderTest, WithoutACursorMarkTheCursorStandsAtTheSelectionsEnd) {
  const TFixture f = ParseFixture(u"x\n  \u27E6y := 1;\n\u27E7z"_qs);
  EXPECT_EQ(f.Lines, (QStringList{u"x"_qs, u"  y := 1;"_qs, u"z"_qs}));
  // The rectangle holds two text positions, not a box, so Right 0 may be smaller than Left 2 when
  // the end is on a lower line.
  EXPECT_EQ(*f.Selection, (TRect{2, 1, 0, 2}));
  EXPECT_EQ(*f.Cursor, (TPoint{0, 2}));
  const TFixture plain = ParseFixture(u"a\nb"_qs);
  EXPECT_FALSE(plain.Cursor);
  EXPECT_FALSE(plain.Selection);
}

TEST(FixtureReaderTest, MalformedMarksAreReportedWithTheirLine) {
  struct TCase {
    QString Text;
    QString Message;
  };
  // The messages count lines from 1, whereas recorded positions count from 0.
  const TCase cases[] = {
      {u"\u2380a\n\u2380b"_qs, u"A second cursor mark in fixture line 2"_qs},
      {u"a\u27E7b"_qs, u"A selection end without its start in fixture line 1"_qs},
      {u"x\n\u27E6a"_qs, u"A selection start without its end in fixture line 2"_qs},
      {u"\u27E6a\u27E7\u27E6b\u27E7"_qs, u"A second selection start in fixture line 1"_qs},
  };
  for (const TCase& c : cases) {
    try {
      ParseFixture(c.Text);
      // Reached only when ParseFixture accepts the malformed text; the loop still goes on to the
      // other cases.
      ADD_FAILURE() << "no error for " << c.Message.toStdString();
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), c.Message);
    }
  }
}

TEST(FixtureReaderTest, SameLinesNamesTheFirstDifference) {
  // Spelling out QStringList for the second argument picks the overload for plain lists, so no
  // buffer is needed.
  EXPECT_TRUE(SameLines({u"a"_qs, u"b"_qs}, QStringList{u"a"_qs, u"b"_qs}));
  const auto differs = SameLines({u"a"_qs, u"b"_qs}, QStringList{u"a"_qs, u"c"_qs});
  EXPECT_FALSE(differs);
  EXPECT_NE(std::string(differs.message()).find("line 1 differs"), std::string::npos);
  const auto shorter = SameLines({u"a"_qs, u"b"_qs}, QStringList{u"a"_qs});
  EXPECT_FALSE(shorter);
  EXPECT_NE(std::string(shorter.message()).find("expected 2 lines, got 1"), std::string::npos);
  EXPECT_FALSE(SameLines({u"a"_qs}, QStringList{u"a "_qs}));  // exact, blanks count
}

TEST(FixtureReaderTest, GoldenTextsCompareMarksWhenTheyHoldThem) {
  TStringList buffer;
  LoadLines(ReadFixture(u"channel/five_lines.txt"_qs), buffer);
  TTextEditorInterface editor(&buffer);
  // This reads "channel/five_lines.select_ab.pas", the extension of the fixture being replaced.
  const TFixture expected = ReadExpected(u"channel/five_lines.txt"_qs, u"select_ab"_qs);
  ASSERT_TRUE(expected.Selection);
  // The lines already agree, as the success below with the same buffer shows, so this failure
  // comes from the marks alone.
  EXPECT_FALSE(SameGolden(expected, buffer, editor));  // no selection yet
  // One call satisfies both marks, since it also moves the cursor to the selection's end at 1:1.
  editor.SetSelRect(TRect{0, 0, 1, 1});
  EXPECT_TRUE(SameGolden(expected, buffer, editor));
  editor.SetCursor(0, 0);  // the expected cursor stands at the selection's end
  // SameGolden checks the cursor before the selection, so the message names the cursor whatever
  // happened to the selection.
  const auto moved = SameGolden(expected, buffer, editor);
  EXPECT_FALSE(moved);
  EXPECT_NE(std::string(moved.message()).find("cursor expected at 1:1, is 0:0"), std::string::npos);
  // An expected text without marks compares the lines only.
  TFixture plain;
  plain.Lines = expected.Lines;
  EXPECT_TRUE(SameGolden(plain, buffer, editor));
  // Changes the expected fifth line only; the buffer keeps its text, so even a comparison without
  // marks has to fail.
  plain.Lines[4] = u"e"_qs;
  EXPECT_FALSE(SameGolden(plain, buffer, editor));
}

// --- base bodies -------------------------------------------------------------------------

// The abstract editor with every base body.
class TBareEditor : public TEditorInterface {};

// An editor with a cursor and a recorded SetScrollPos; nothing else overridden.
class TCursorEditor : public TEditorInterface {
public:
  // When false, GetCursorPos fails and leaves its output arguments as they were.
  bool HasCursor = true;
  int Line = 0;
  int Column = 0;
  // Calls in the order they arrive, arguments included, so a test can check both at once.
  QStringList Calls;
  bool Raise = false;
  // The global centering flag as seen inside SetScrollPos. It is stored before the optional throw,
  // so it is valid for a failing call as well.
  bool CenteredDuringCall = false;

  bool GetCursorPos(int& LineNr, int& Col) override {
    if (!HasCursor) return false;
    LineNr = Line;
    Col = Column;
    return true;
  }
  void SetScrollPos(int TopLine, int FocusLine, int SelPos) override {
    CenteredDuringCall = ScrollEditorViewsToCenter;
    Calls << QStringLiteral("%1 %2 %3").arg(TopLine).arg(FocusLine).arg(SelPos);
    if (Raise) throw Exception(u"scroll failed"_qs);
  }
  void SetCursorPos(int L, int C) override { Calls << QStringLiteral("cursor %1 %2").arg(L).arg(C); }
  void SelectLines(int S, int E) override { Calls << QStringLiteral("select %1 %2").arg(S).arg(E); }
  bool GetSelRect(TRect& R) override {
    // A fixed rectangle, enough to recognise a result that was forwarded from here.
    R = TRect{1, 2, 3, 4};
    return true;
  }
};

TEST(EditorInterfaceTest, BaseBodiesAreHarmlessDefaults) {
  TBareEditor ed;
  // The outputs start with distinct non-zero values so that a getter that fails but still writes
  // to them is noticed.
  int line = 5, column = 6;
  TRect r{1, 2, 3, 4};
  TPoint p{7, 8};
  TEditorInterfaceOptions options;
  options.BlockIndention = 4;
  options.FontName = u"Mono"_qs;
  EXPECT_FALSE(ed.GetCursorPos(line, column));
  EXPECT_FALSE(ed.GetRawCursorPos(line, column));
  EXPECT_FALSE(ed.GetVirtualCursorPos(line, column));
  EXPECT_FALSE(ed.GetCurLineNr(line));
  EXPECT_EQ(line, 5);
  EXPECT_FALSE(ed.GetSelRect(r));
  EXPECT_FALSE(ed.GetVirtualSelRect(r));
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  EXPECT_FALSE(ed.GetCursorScreenPos(p));
  EXPECT_FALSE(ed.GetEditorOptions(lanPascal, options));
  EXPECT_EQ(options.BlockIndention, 4);
  EXPECT_FALSE(ed.HasSelection());
  EXPECT_FALSE(ed.IsCursorBeyondEOL());
  EXPECT_FALSE(ed.IsEditorFocused());
  EXPECT_FALSE(ed.OpenModule(u"x.pas"_qs));
  EXPECT_FALSE(ed.SetSelRect(r));
  EXPECT_FALSE(ed.SetVirtualSelRect(r));
  EXPECT_TRUE(ed.GetCode().isEmpty());
  EXPECT_TRUE(ed.GetCodeLines(0, 3).isEmpty());
  EXPECT_TRUE(ed.GetSelText().isEmpty());
  EXPECT_TRUE(ed.ModuleName().isEmpty());
  EXPECT_EQ(ed.CursorPosition(), (TPoint{0, 0}));
  // These calls have no result to check; the test only requires that they return without throwing.
  ed.MakeCursorVisible();
  ed.ShowEditor();
  ed.CloseCurModule();
  ed.CopySelection();
  ed.CutSelection();
  ed.PasteSelection();
  ed.DropBookmark(1, 1, 1);
  ed.ScrollLine(3);
  ed.SelectLinesEx(1, 2, 0);
  ed.SetVirtualCursorPos(1, 1);
  ed.SetVirtualScrollPos(1, 1, 1);
  // The options still hold 4 and "Mono" here, so the checks below prove a real reset.
  InitEditorInterfaceOptions(options);
  EXPECT_EQ(options.BlockIndention, 0);
  EXPECT_TRUE(options.FontName.isEmpty());
  EXPECT_FALSE(options.UseTabs);
}

TEST(EditorInterfaceTest, BaseBodiesForwardToTheRawOperations) {
  TCursorEditor ed;
  ed.Line = 4;
  ed.Column = 9;
  int line = 0, column = 0;
  // The base body does no tab expansion: raw column 9 comes back as virtual column 9.
  EXPECT_TRUE(ed.GetVirtualCursorPos(line, column));
  EXPECT_EQ(column, 9);
  EXPECT_TRUE(ed.GetRawCursorPos(line, column));
  EXPECT_EQ(line, 4);
  EXPECT_EQ(ed.CursorPosition(), (TPoint{9, 4}));
  TRect r;
  EXPECT_TRUE(ed.GetVirtualSelRect(r));
  EXPECT_EQ(r, (TRect{1, 2, 3, 4}));
  // TCursorEditor does not override HasSelection, so the answer has to come from the rectangle its
  // GetSelRect supplies.
  EXPECT_TRUE(ed.HasSelection());
  ed.SetVirtualCursorPos(1, 2);
  ed.SetVirtualScrollPos(3, 4, 5);
  // The base body drops the third argument: 99 does not show up in the recorded call.
  ed.SelectLinesEx(6, 7, 99);
  EXPECT_EQ(ed.Calls, (QStringList{u"cursor 1 2"_qs, u"3 4 5"_qs, u"select 6 7"_qs}));
}

TEST(EditorInterfaceTest, MakeCursorVisibleScrollsThreeLinesAboveTheCursor) {
  struct TCase {
    int Line;
    QString Call;
  };
  for (const TCase& c : {TCase{2, u"0 2 3"_qs}, TCase{3, u"0 3 3"_qs}, TCase{10, u"7 10 3"_qs}}) {
    TCursorEditor ed;
    ed.Line = c.Line;
    ed.Column = 3;
    ed.MakeCursorVisible();
    EXPECT_EQ(ed.Calls, QStringList{c.Call});
  }
  TCursorEditor none;
  none.HasCursor = false;
  none.MakeCursorVisible();
  EXPECT_TRUE(none.Calls.isEmpty());
}

TEST(EditorInterfaceTest, SetCenteredScrollPosRestoresTheFlagAlsoWhenScrollingRaises) {
  for (bool before : {false, true}) {
    for (bool raise : {false, true}) {
      // The trace number encodes the case: 10 means the flag was set before, 1 means the scroll
      // throws, 11 means both.
      SCOPED_TRACE(before * 10 + raise);
      ScrollEditorViewsToCenter = before;
      TCursorEditor ed;
      ed.Raise = raise;
      if (raise)
        EXPECT_THROW(ed.SetCenteredScrollPos(1, 2, 3), Exception);
      else
        ed.SetCenteredScrollPos(1, 2, 3);
      // The flag has to be on during the scroll even if it was off before, and back at its old
      // value afterwards, thrown or not.
      EXPECT_TRUE(ed.CenteredDuringCall);
      EXPECT_EQ(ScrollEditorViewsToCenter, before);
    }
  }
  // The flag is global and the last pass restores it to true, which would make scrolling in later
  // tests centered.
  ScrollEditorViewsToCenter = false;
}

// A focus service that records what ShowEditor does with the focus.
class TRecordingFocus : public TFocusService {
public:
  // Not owned: the list has to outlive the service and every saved focus made by it.
  QStringList* Log;
  explicit TRecordingFocus(QStringList* ALog) : Log(ALog) {}
  // The saved focus writes to the same list as the service, so one log shows the order of saving
  // and restoring.
  std::unique_ptr<TSavedFocus> SaveFocus() override {
    struct TSaved : TSavedFocus {
      QStringList* Log;
      explicit TSaved(QStringList* L) : Log(L) {}
      void Restore() override { *Log << u"restore"_qs; }
    };
    *Log << u"save"_qs;
    return std::make_unique<TSaved>(Log);
  }
};

TEST(EditorInterfaceTest, ShowEditorGivesTheFocusBack) {
  QStringList log;
  // The service is global and holds a pointer to the local log, so the previous one is kept here
  // and put back before the log goes out of scope.
  auto previous = SetFocusService(std::make_unique<TRecordingFocus>(&log));
  TStringList buffer;
  TTextEditorInterface ed(&buffer);
  ed.ShowEditor();
  SetFocusService(std::move(previous));
  EXPECT_EQ(log, (QStringList{u"save"_qs, u"restore"_qs}));
  // The view was focused between saving and restoring; its own event list shows that, the focus
  // log does not.
  EXPECT_EQ(ed.Events(), QStringList{u"FocusEditor"_qs});
  // Headless: nothing to save, the editor is focused and stays so.
  ed.ShowEditor();
  EXPECT_TRUE(ed.IsEditorFocused());
}

TEST(EditorInterfaceTest, StringsEditorGivesTheCodeOnly) {
  TStringList lines;
  lines.AddStrings(QStringList{u"a"_qs, u"b"_qs, u"c"_qs});
  TStringsEditorInterface ed(&lines);
  // Every line ends with CR LF, the last one included.
  EXPECT_EQ(ed.GetCode(), u"a\r\nb\r\nc\r\n"_qs);
  EXPECT_EQ(ed.GetCodeLines(1, 2), u"b\r\nc\r\n"_qs);
  EXPECT_EQ(ed.GetCodeLines(0, 0), u"a\r\n"_qs);
  // A last line above the first gives an empty text, while a line index past the end raises, as
  // index 3 does with three lines.
  EXPECT_TRUE(ed.GetCodeLines(2, 1).isEmpty());
  EXPECT_THROW(ed.GetCodeLines(2, 3), EStringListError);
  int line, column;
  EXPECT_FALSE(ed.GetCursorPos(line, column));
  EXPECT_FALSE(ed.HasSelection());
}

TEST(EditorInterfaceTest, LeadWhiteSpaceGrowthCountsExpandedLeadingTabs) {
  // The growth is the width of the leading white space less its character count: one tab of width
  // 2 fills two columns, so 2 - 1 = 1.
  EXPECT_EQ(LeadWhiteSpaceGrowth(u"\tx"_qs, 2), 1);
  EXPECT_EQ(LeadWhiteSpaceGrowth(u"\t\tx"_qs, 2), 2);
  // Tabs run to the next tab stop: the blank takes column 0 and the tab reaches column 4, so two
  // characters fill four columns and the growth is 2.
  EXPECT_EQ(LeadWhiteSpaceGrowth(u" \tx"_qs, 4), 2);
  // A tab after the first non-blank character is not leading and adds nothing.
  EXPECT_EQ(LeadWhiteSpaceGrowth(u"  x\ty"_qs, 4), 0);
  EXPECT_EQ(LeadWhiteSpaceGrowth(QString(), 2), 0);
}

// --- the headless text view --------------------------------------------------------------

struct TTextView {
  // Declared before Editor, which receives its address, so that the buffer is built first and
  // destroyed last.
  TStringList Buffer;
  TTextEditorInterface Editor{&Buffer};

  explicit TTextView(const TFixture& F) {
    // Lines before marks, because the marks are positions in these lines.
    LoadLines(F, Buffer);
    ApplyMarks(F, Editor);
  }
};

TEST(TextEditorInterfaceTest, SelTextIsTheIdentifierAtTheCursorWithoutASelection) {
  TTextView v(ReadFixture(u"channel/sel_text.pas"_qs));
  // Guards the fixture file, since the columns below depend on this exact line: "FooBar" covers
  // columns 7 to 12, so 10 is inside it and 13 is right after it.
  ASSERT_EQ(v.Buffer.Get(8), u"  X := FooBar + 1;"_qs);
  int line, column;
  ASSERT_TRUE(v.Editor.GetCursorPos(line, column));
  EXPECT_EQ(line, 8);
  EXPECT_EQ(column, 10);
  EXPECT_FALSE(v.Editor.HasSelection());
  EXPECT_EQ(v.Editor.GetSelText(), u"FooBar"_qs);
  // Right after the identifier, and on a blank line: the nearest identifier, else nothing.
  v.Editor.SetCursorPos(8, 13);
  EXPECT_EQ(v.Editor.GetSelText(), u"FooBar"_qs);
  v.Editor.SetCursorPos(1, 0);
  EXPECT_TRUE(v.Editor.GetSelText().isEmpty());
}

TEST(TextEditorInterfaceTest, SelTextOfASelectionOnTheFixtureLine) {
  TTextView v(ReadFixture(u"channel/sel_text.pas"_qs));
  // The right column is exclusive: columns 2 to 10 give the 8 characters "X := Foo". The cut
  // inside "FooBar" shows that a selection takes precedence over the identifier at the cursor.
  ASSERT_TRUE(v.Editor.SetSelRect(TRect{2, 8, 10, 8}));
  EXPECT_EQ(v.Editor.GetSelText(), u"X := Foo"_qs);
}

TEST(TextEditorInterfaceTest, SelTextIsExactlyTheSelection) {
  TTextView v(ParseFixture(u"begin\n  \u27E6X := Foo\u27E7Bar + 1;\nend;"_qs));
  EXPECT_EQ(v.Editor.GetSelText(), u"X := Foo"_qs);
  TRect r;
  ASSERT_TRUE(v.Editor.GetSelRect(r));
  EXPECT_EQ(r, (TRect{2, 1, 10, 1}));
  EXPECT_EQ(v.Editor.CursorPosition(), (TPoint{10, 1}));
  // Across lines: joined with CR LF; a selection ending at column 0 keeps Right 0 on Bottom.
  TTextView lines(ParseFixture(u"a\n\u27E6bc\nde\n\u27E7fg"_qs));
  ASSERT_TRUE(lines.Editor.GetSelRect(r));
  EXPECT_EQ(r, (TRect{0, 1, 0, 3}));
  EXPECT_EQ(lines.Editor.GetSelText(), u"bc\r\nde\r\n"_qs);
}

TEST(TextEditorInterfaceTest, WithoutACursorThereIsNoCursorPosition) {
  TTextView v(ParseFixture(u"a\nb"_qs));
  // The value -5 cannot be a real position, so it shows whether a failing getter wrote to its
  // outputs.
  int line = -5, column = -5;
  EXPECT_FALSE(v.Editor.GetCursorPos(line, column));
  EXPECT_FALSE(v.Editor.GetCurLineNr(line));
  EXPECT_EQ(line, -5);
  EXPECT_TRUE(v.Editor.GetSelText().isEmpty());
  TPoint p{3, 3};
  EXPECT_FALSE(v.Editor.GetCursorScreenPos(p));
  // With no cursor to scroll to, not even an event is recorded.
  v.Editor.MakeCursorVisible();
  EXPECT_TRUE(v.Editor.Events().isEmpty());
}

TEST(TextEditorInterfaceTest, SetSelRectOrdersTheRectangleAndPutsTheCursorAtItsEnd) {
  struct TCase {
    const char* Name;
    TRect Given;
    bool Result;
    TRect Selection;
  };
  const TCase cases[] = {
      {"ordered", {1, 0, 2, 1}, true, {1, 0, 2, 1}},
      {"bottom above top", {2, 1, 1, 0}, true, {1, 0, 2, 1}},
      {"one line backwards", {4, 1, 1, 1}, true, {1, 1, 4, 1}},
      {"empty", {3, 1, 3, 1}, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTextView v(ParseFixture(u"abcdef\nghijkl"_qs));
    EXPECT_EQ(v.Editor.SetSelRect(c.Given), c.Result);
    TRect r;
    // An empty rectangle is refused and leaves no selection behind, so both calls give the same
    // answer.
    EXPECT_EQ(v.Editor.GetSelRect(r), c.Result);
    if (!c.Result) continue;
    EXPECT_EQ(r, c.Selection);
    // The cursor goes to the end of the ordered rectangle, even when the rectangle was given
    // backwards.
    EXPECT_EQ(v.Editor.CursorPosition(), (TPoint{c.Selection.Right, c.Selection.Bottom}));
  }
}

TEST(TextEditorInterfaceTest, SetCursorPosRemovesTheSelection) {
  TTextView v(ParseFixture(u"\u27E6abc\u27E7"_qs));
  EXPECT_TRUE(v.Editor.HasSelection());
  // The arguments are line, column, whereas the point checked below is column, line.
  v.Editor.SetCursorPos(0, 1);
  EXPECT_FALSE(v.Editor.HasSelection());
  EXPECT_EQ(v.Editor.CursorPosition(), (TPoint{1, 0}));
}

TEST(TextEditorInterfaceTest, VirtualColumnsExpandLeadingTabs) {
  // The cursor is at raw column 2, behind two tabs, so its virtual column follows the tab width: 2
  // * 2 = 4, then 2 * 4 = 8.
  TTextView v(ParseFixture(u"\tx := 1;\n\t\t\u2380y"_qs));
  int line, column;
  ASSERT_TRUE(v.Editor.GetVirtualCursorPos(line, column));
  EXPECT_EQ(column, 4);  // two tabs of width 2
  v.Editor.SetTabWidth(4);
  ASSERT_TRUE(v.Editor.GetVirtualCursorPos(line, column));
  EXPECT_EQ(column, 8);
  v.Editor.SetVirtualCursorPos(0, 4);
  EXPECT_EQ(v.Editor.CursorPosition(), (TPoint{1, 0}));
  EXPECT_TRUE(v.Editor.SetVirtualSelRect(TRect{4, 0, 9, 1}));
  TRect raw, virt;
  ASSERT_TRUE(v.Editor.GetSelRect(raw));
  EXPECT_EQ(raw, (TRect{1, 0, 3, 1}));
  ASSERT_TRUE(v.Editor.GetVirtualSelRect(virt));
  EXPECT_EQ(virt, (TRect{4, 0, 9, 1}));
}

TEST(TextEditorInterfaceTest, MakeCursorVisibleRecordsTheTopLine) {
  QStringList lines;
  for (int i = 0; i < 20; ++i) lines << QString::number(i);
  TFixture f;
  f.Lines = lines;
  struct TCase {
    int Line;
    int Top;
  };
  for (const TCase& c : {TCase{2, 0}, TCase{10, 7}}) {
    SCOPED_TRACE(c.Line);
    TTextView v(f);
    v.Editor.SetCursor(c.Line, 1);
    v.Editor.MakeCursorVisible();
    EXPECT_EQ(v.Editor.TopLine(), c.Top);
    // The trailing 1 is the cursor column passed on as the last scroll argument.
    EXPECT_EQ(v.Editor.Events(), QStringList{QStringLiteral("SetScrollPos %1 %2 1").arg(c.Top).arg(c.Line)});
    // Scrolling must not move the cursor.
    EXPECT_EQ(v.Editor.CursorPosition(), (TPoint{1, c.Line}));
  }
}

TEST(TextEditorInterfaceTest, CenteredScrollingPutsTheFocusLineMidView) {
  TFixture f;
  for (int i = 0; i < 100; ++i) f.Lines << QString();
  TTextView v(f);
  v.Editor.SetViewHeight(20);
  v.Editor.SetCenteredScrollPos(45, 50, 0);
  EXPECT_EQ(v.Editor.TopLine(), 40);
  EXPECT_EQ(v.Editor.Events(), QStringList{u"SetScrollPos 45 50 0 centered"_qs});
  EXPECT_FALSE(ScrollEditorViewsToCenter);
  v.Editor.SetScrollPos(45, 50, 0);
  // Without centering the requested top line holds.
  EXPECT_EQ(v.Editor.TopLine(), 45);
  v.Editor.SetCenteredScrollPos(0, 3, 0);
  EXPECT_EQ(v.Editor.TopLine(), 0);
}

TEST(TextEditorInterfaceTest, SelectLinesSelectsWholeLines) {
  TTextView v(ParseFixture(u"one\ntwo\nthree\nfour"_qs));
  v.Editor.SelectLines(1, 2);
  // The selection ends behind the last character of its last line, so no line break follows
  // "three".
  EXPECT_EQ(v.Editor.GetSelText(), u"two\r\nthree"_qs);
  v.Editor.SelectLines(2, 0);  // an end above the start covers the start line
  EXPECT_EQ(v.Editor.GetSelText(), u"three"_qs);
  v.Editor.SelectLinesEx(0, 0, 2);
  EXPECT_EQ(v.Editor.GetSelText(), u"one"_qs);
  EXPECT_EQ(v.Editor.TopLine(), 2);
  EXPECT_EQ(v.Editor.Events(),
            (QStringList{u"SelectLines 1 2"_qs, u"SelectLines 2 0"_qs, u"SelectLines 0 0"_qs, u"TopLine 2"_qs}));
}

TEST(TextEditorInterfaceTest, BookmarksMoveWithLinesAboveThem) {
  TFixture f;
  for (int i = 0; i < 30; ++i) f.Lines << QString::number(i);
  TTextView v(f);
  // The arguments are line, column, id; the ids used here for stored bookmarks are 1 and 9.
  v.Editor.DropBookmark(10, 2, 1);
  v.Editor.DropBookmark(3, 0, 9);
  v.Editor.DropBookmark(5, 0, 10);  // no such id: recorded only
  v.Editor.LinesInserted(4, 2);
  int line, column;
  ASSERT_TRUE(v.Editor.GetBookmark(1, line, column));
  EXPECT_EQ(line, 12);
  EXPECT_EQ(column, 2);
  ASSERT_TRUE(v.Editor.GetBookmark(9, line, column));
  EXPECT_EQ(line, 3);
  v.Editor.LinesDeleted(0, 2);
  v.Editor.GetBookmark(1, line, column);
  EXPECT_EQ(line, 10);
  v.Editor.GetBookmark(9, line, column);
  EXPECT_EQ(line, 1);
  v.Editor.LinesDeleted(8, 5);  // bookmark 1 was inside: it goes to the range's start
  v.Editor.GetBookmark(1, line, column);
  EXPECT_EQ(line, 8);
  EXPECT_FALSE(v.Editor.GetBookmark(10, line, column));
  EXPECT_FALSE(v.Editor.GetBookmark(0, line, column));
  // Only the three DropBookmark calls are recorded; bookmarks moved by inserted or deleted lines
  // add no event.
  EXPECT_EQ(v.Editor.Events().size(), 3);
  EXPECT_EQ(v.Editor.Events().last(), u"DropBookmark 5 0 10"_qs);
}

TEST(TextEditorInterfaceTest, RecordsWhatAViewWouldDo) {
  TTextView v(ParseFixture(u"  x := 1;  \n"_qs));
  EXPECT_TRUE(v.Editor.OpenModule(u"a.pas"_qs));
  EXPECT_EQ(v.Editor.ModuleName(), u"a.pas"_qs);
  v.Editor.SetOpenModuleResult(false);
  // A refused module is still recorded as an event but does not replace the current module name.
  EXPECT_FALSE(v.Editor.OpenModule(u"b.pas"_qs));
  EXPECT_EQ(v.Editor.ModuleName(), u"a.pas"_qs);
  v.Editor.CloseCurModule();
  v.Editor.ScrollLine(3);
  v.Editor.ScrollLine(-5);
  // Scrolling by 3 and then by -5 would end at -2; the top line does not go below 0.
  EXPECT_EQ(v.Editor.TopLine(), 0);
  v.Editor.CopySelection();
  v.Editor.CutSelection();
  v.Editor.PasteSelection();
  EXPECT_FALSE(v.Editor.IsEditorFocused());
  v.Editor.FocusEditor();
  EXPECT_TRUE(v.Editor.IsEditorFocused());
  // The complete list in call order, which also shows that the failed OpenModule and both scrolls
  // were recorded with their arguments.
  EXPECT_EQ(v.Editor.Events(),
            (QStringList{u"OpenModule a.pas"_qs, u"OpenModule b.pas"_qs, u"CloseCurModule"_qs, u"ScrollLine 3"_qs,
                         u"ScrollLine -5"_qs, u"CopySelection"_qs, u"CutSelection"_qs, u"PasteSelection"_qs,
                         u"FocusEditor"_qs}));
  // Beyond the end: after the last non-blank character.
  v.Editor.SetCursor(0, 8);
  // In "  x := 1;  " the semicolon is at column 8, so 8 is still before it. Column 9 already
  // counts as beyond the end, although trailing blanks follow there.
  EXPECT_FALSE(v.Editor.IsCursorBeyondEOL());
  v.Editor.SetCursor(0, 9);
  EXPECT_TRUE(v.Editor.IsCursorBeyondEOL());
  // Editor options: none until set.
  TEditorInterfaceOptions options;
  EXPECT_FALSE(v.Editor.GetEditorOptions(lanPascal, options));
  options.BlockIndention = 3;
  v.Editor.SetEditorOptions(options);
  // A fresh object, so the 3 read below can only come from the editor.
  TEditorInterfaceOptions read;
  EXPECT_TRUE(v.Editor.GetEditorOptions(lanPascal, read));
  EXPECT_EQ(read.BlockIndention, 3);
}

}  // namespace
}  // namespace kyx::test
