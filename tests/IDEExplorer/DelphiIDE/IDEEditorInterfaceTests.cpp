// The editor and view interfaces over the stand-in IDE: scrolling, selections, bookmarks, the
// cursor's conversions between character columns and edit positions, clipboard, focus and the
// editor options.
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "PlatformToolsAPI/HostIdeSupport.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using namespace kyx;
using namespace kyx::ota;

// Keeps the messages added to the message server.
class TRecordingMessageServer : public TKyxMessageServer {
 public:
  explicit TRecordingMessageServer(QStringList& Lines) : FLines(Lines) {}
  void AddMessage(const QString&, const QString& Text, std::int32_t, std::int32_t) override { FLines << Text; }

 private:
  // Only a reference is kept, so the list belongs to the test and has to exist for as long as
  // messages can still arrive.
  QStringList& FLines;
};

class IDEEditorInterfaceTest : public kyx::test::OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    // ScrollEditorViewsToCenter is a global that some tests overwrite, so its value is kept here
    // and put back in TearDown. Otherwise the scroll positions expected by later tests would
    // depend on the order of the run.
    SavedCenter = ScrollEditorViewsToCenter;
  }
  void TearDown() override {
    ScrollEditorViewsToCenter = SavedCenter;
    // Drops a server that a test installed. It writes into a list local to that test, so leaving
    // it in place would send later messages to a list that no longer exists.
    SetKyxMessageServer(nullptr);
    OTAUtilsTest::TearDown();
  }
  // A buffer of Count lines "line0", "line1", ... joined with CR LF.
  std::shared_ptr<IOTAEditBuffer> OpenLines(int Count) {
    std::string Text;
    // The last line gets no line break, so OpenLines(4) gives three CR LF pairs and ends in
    // "line3". A break there would add an empty fifth line and change what GetCode returns.
    for (int I = 0; I < Count; ++I) Text += "line" + std::to_string(I) + (I + 1 < Count ? "\r\n" : "");
    return Host.OpenBuffer(QStringLiteral("/p/Lines.pas"), Text);
  }
  std::shared_ptr<IKyxHostPlatform> Platform() { return Supports<IKyxHostPlatform>(Host.Services()); }

  // Bound to no view of its own. It follows the current editor, which is why the tests can open a
  // buffer and use this object straight away.
  TIDEEditorInterface Editor;
  bool SavedCenter = false;
};

// Runs without opening a buffer. The two kinds of getter fail differently: the cursor getters
// leave their arguments alone, which the -7 start values reveal, while the rectangle getters reset
// theirs to zeros. R is refilled before the second call so that the zeros left by the first cannot
// pass for its result.
TEST_F(IDEEditorInterfaceTest, NoViewAnswersNothing) {
  int Line = -7, Column = -7;
  EXPECT_FALSE(Editor.GetCursorPos(Line, Column));
  EXPECT_FALSE(Editor.GetVirtualCursorPos(Line, Column));
  EXPECT_EQ(Line, -7);
  TRect R{1, 2, 3, 4};
  EXPECT_FALSE(Editor.GetSelRect(R));
  EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
  R = TRect{1, 2, 3, 4};
  EXPECT_FALSE(Editor.GetVirtualSelRect(R));
  EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
  EXPECT_EQ(Editor.GetCode(), QString());
  EXPECT_EQ(Editor.ModuleName(), QString());
  EXPECT_FALSE(Editor.IsCursorBeyondEOL());
  TEditorInterfaceOptions Options;
  EXPECT_FALSE(Editor.GetEditorOptions(lanPascal, Options));
  // None of these may reach a view.
  Editor.SetCursorPos(1, 1);
  // These calls return nothing, so the check is simply that they come back without a view to work
  // on.
  Editor.SetScrollPos(1, 1, 1);
  Editor.SelectLines(0, 1);
  Editor.DropBookmark(0, 0, 0);
  Editor.CutSelection();
  Editor.PasteSelection();
  Editor.FocusEditor();
  Editor.ShowEditor();
  Editor.CloseCurModule();
  EXPECT_FALSE(Editor.SetSelRect(TRect{0, 0, 1, 1}));
  EXPECT_FALSE(Editor.AutoUnElideCursor());
  EXPECT_FALSE(Editor.AutoUnElideModule());
}

TEST_F(IDEEditorInterfaceTest, CodeAndModule) {
  OpenLines(4);
  EXPECT_EQ(Editor.GetCode(), QStringLiteral("line0\r\nline1\r\nline2\r\nline3"));
  EXPECT_EQ(Editor.GetCodeLines(1, 2), QStringLiteral("line1\r\nline2\r\n"));
  EXPECT_EQ(Editor.ModuleName(), QStringLiteral("/p/Lines.pas"));
}

TEST_F(IDEEditorInterfaceTest, SetScrollPosTable) {
  const auto View = OpenLines(200)->TopView();
  // The expected top rows below are worked out for a view of 40 rows, so another height has to
  // stop the test here.
  ASSERT_EQ(View->VisibleRows(), 40);
  struct TRow {
    int TopLine, FocusLine, SelPos;
    bool Center;
    int TopRow;
  };
  const TRow Rows[] = {
      {100, 100, 0, true, 81}, {100, 100, 0, false, 101}, {0, 100, 0, true, 63},
      {0, 100, 0, false, 63},  {-5, 2, 0, false, 1},      {-5, 2, 0, true, 1},
      {10, 12, 3, false, 11},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << Row.TopLine << " " << Row.FocusLine << " " << Row.Center);
    ScrollEditorViewsToCenter = Row.Center;
    Editor.SetScrollPos(Row.TopLine, Row.FocusLine, Row.SelPos);
    EXPECT_EQ(View->TopPos().Line, Row.TopRow);
    int Line = -1, Column = -1;
    // The cursor has to land on FocusLine and SelPos in every row of the table, however the view
    // was scrolled. ASSERT is used because the values below mean nothing if the call fails.
    ASSERT_TRUE(Editor.GetCursorPos(Line, Column));
    EXPECT_EQ(Line, Row.FocusLine);
    EXPECT_EQ(Column, Row.SelPos);
  }
  // The centred form restores the switch.
  ScrollEditorViewsToCenter = false;
  Editor.SetCenteredScrollPos(100, 100, 0);
  EXPECT_EQ(View->TopPos().Line, 81);
  EXPECT_FALSE(ScrollEditorViewsToCenter);
}

TEST_F(IDEEditorInterfaceTest, SelectLines) {
  const auto Buffer = OpenLines(10);
  const auto View = Buffer->TopView();
  Editor.SelectLines(5, 5);
  // The block is fetched once and read again after each later selection, so it is a live object
  // that shows the view's present selection and not a copy of the first one.
  const auto Block = View->Block();
  ASSERT_TRUE(Block->IsValid());
  EXPECT_EQ(Block->Text(), QStringLiteral("line5\r\n"));
  EXPECT_EQ(Block->Size(), 7);
  EXPECT_TRUE(Block->Visible());
  EXPECT_EQ(View->TopPos().Line, 6);
  EXPECT_EQ(Editor.GetSelText(), QStringLiteral("line5\r\n"));
  TRect R;
  ASSERT_TRUE(Editor.GetSelRect(R));
  EXPECT_EQ(R, (TRect{0, 5, 0, 6}));
  Host.Ui().FocusEditor();
  kyx::test::SaveScreenshot(Host.Ui().EditWindow(), QStringLiteral("TIDEEditorInterface-selected line 5"));

  Editor.SelectLines(2, 4);
  EXPECT_EQ(Block->Text(), QStringLiteral("line2\r\nline3\r\nline4\r\n"));
  // The end before the start: an empty block at the start of the start line.
  Editor.SelectLinesEx(6, 3, 0);
  EXPECT_FALSE(Block->IsValid());
  EXPECT_EQ(Block->StartingRow(), 7);
  EXPECT_EQ(Block->StartingColumn(), 1);
  EXPECT_EQ(Block->EndingRow(), 7);
  EXPECT_EQ(Block->EndingColumn(), 1);
  EXPECT_EQ(View->TopPos().Line, 1);
  // Out-of-range lines start at the first row.
  Editor.SelectLinesEx(-1, INT_MAX, INT_MAX);
  EXPECT_EQ(Block->StartingRow(), 1);
  EXPECT_EQ(Block->EndingRow(), 2);
  EXPECT_EQ(Block->Text(), QStringLiteral("line0\r\n"));
  EXPECT_EQ(View->TopPos().Line, 1);
}

TEST_F(IDEEditorInterfaceTest, SelRectWithoutBlockGivesTheLastPositions) {
  OpenLines(10);
  ASSERT_TRUE(Editor.SetSelRect(TRect{1, 2, 3, 4}));
  EXPECT_EQ(Editor.GetSelText(), QStringLiteral("ine2\r\nline3\r\nlin"));
  TRect R;
  ASSERT_TRUE(Editor.GetSelRect(R));
  EXPECT_EQ(R, (TRect{1, 2, 3, 4}));
  // Moving the cursor ends the selection. The -1 values set next show that GetSelRect writes the
  // rectangle even when it returns false.
  Editor.SetCursorPos(6, 2);
  R = TRect{-1, -1, -1, -1};
  // Without a block the rectangle holds where the last block ended.
  EXPECT_FALSE(Editor.GetSelRect(R));
  EXPECT_EQ(R, (TRect{3, 4, 3, 4}));
  // A rectangle that ends before it starts selects nothing.
  EXPECT_FALSE(Editor.SetSelRect(TRect{3, 4, 1, 2}));
}

// Virtual columns count what a line shows once its tabs are expanded, from 0. With tab stops at 5
// and 9 a leading tab fills view columns 1 to 4, so the first character after it has virtual
// column 4 but character column 1.
TEST_F(IDEEditorInterfaceTest, VirtualPositionsExpandLeadingTabs) {
  Host.SetTabStops(QStringLiteral("5 9"));
  const auto View = Host.OpenBuffer(QStringLiteral("/p/T.pas"), "\tabc;\r\n\t\xC3\xA4=x;")->TopView();
  // Virtual column 5 is view column 6, the "b" of "abc". Counted in characters, the tab is 0, "a"
  // is 1 and "b" is 2, so GetCursorPos gives 2 for the same place.
  Editor.SetVirtualCursorPos(0, 5);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{6, 1}));
  int Line = -1, Column = -1;
  ASSERT_TRUE(Editor.GetVirtualCursorPos(Line, Column));
  EXPECT_EQ(Line, 0);
  EXPECT_EQ(Column, 5);
  ASSERT_TRUE(Editor.GetCursorPos(Line, Column));
  EXPECT_EQ(Column, 2);
  ASSERT_TRUE(Editor.SetVirtualSelRect(TRect{4, 0, 6, 0}));
  EXPECT_EQ(Editor.GetSelText(), QStringLiteral("ab"));
  TRect R;
  ASSERT_TRUE(Editor.GetVirtualSelRect(R));
  EXPECT_EQ(R, (TRect{4, 0, 6, 0}));
  // A two-byte character: the virtual columns count characters, not bytes.
  ASSERT_TRUE(Editor.SetVirtualSelRect(TRect{4, 1, 6, 1}));
  EXPECT_EQ(Editor.GetSelText(), QStringLiteral("\u00E4="));
  ASSERT_TRUE(Editor.GetVirtualSelRect(R));
  EXPECT_EQ(R, (TRect{4, 1, 6, 1}));
  // The negative line takes the cursor to row 1.
  Editor.SetVirtualScrollPos(0, -3, 1);
  EXPECT_EQ(View->CursorPos().Line, 1);
}

TEST_F(IDEEditorInterfaceTest, DropBookmark) {
  const auto View = OpenLines(10)->TopView();
  struct TRow {
    int Id;
    bool Recorded;
  };
  // The ids on either side of both limits: 0 and 9 are accepted, -1 and 10 are refused. The cursor
  // is first set to a known place, so a refused id can be seen to leave it there.
  for (const TRow& Row : {TRow{-1, false}, TRow{10, false}, TRow{0, true}, TRow{9, true}}) {
    SCOPED_TRACE(Row.Id);
    View->SetCursorPos({2, 1});
    Editor.DropBookmark(4, 3, Row.Id);
    if (!Row.Recorded) {
      EXPECT_EQ(View->CursorPos(), (TOTAEditPos{2, 1}));
      continue;
    }
    EXPECT_EQ(View->CursorPos(), (TOTAEditPos{4, 5}));
    EXPECT_EQ(View->BookmarkPos(Row.Id), (TOTACharPos{3, 5}));
  }
  // The refused ids left no bookmark and reached no view.
  EXPECT_EQ(Host.Counter(QStringLiteral("bookmarks")), 2);
}

// Every character column of a line with a tab and a two-byte character goes to the view and
// back unchanged.
TEST_F(IDEEditorInterfaceTest, CursorRoundTrip) {
  Host.SetTabStops(QStringLiteral("5 9"));
  const auto View = Host.OpenBuffer(QStringLiteral("/p/T.pas"), "\t\xC3\xA4=x;\r\nnext")->TopView();
  // View columns count bytes, and a character wider than one column stands at its last. The tab
  // fills 1 to 4 and gives 4, the two-byte character fills 5 and 6 and gives 6, and the rest
  // follow one by one. Index 5 is the place after the semicolon.
  const TOTAEditPos Expected[] = {{4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}};
  for (int Col = 0; Col <= 5; ++Col) {
    SCOPED_TRACE(Col);
    Editor.SetCursorPos(0, Col);
    EXPECT_EQ(View->CursorPos(), Expected[Col]);
    int Line = -1, Column = -1, RawLine = -1, RawColumn = -1;
    ASSERT_TRUE(Editor.GetCursorPos(Line, Column));
    ASSERT_TRUE(Editor.GetRawCursorPos(RawLine, RawColumn));
    EXPECT_EQ(Line, 0);
    EXPECT_EQ(Column, Col);
    EXPECT_EQ(RawLine, Line);
    EXPECT_EQ(RawColumn, Column);
  }
  // Negative positions count as 0.
  Editor.SetCursorPos(-3, -3);
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{4, 1}));
}

TEST_F(IDEEditorInterfaceTest, FailedConversionReportedOnce) {
  QStringList Messages;
  SetKyxMessageServer(std::make_unique<TRecordingMessageServer>(Messages));
  const auto View = OpenLines(3)->TopView();
  View->SetCursorPos({4, 2});
  // Makes the next two conversions fail, one for each getter below. Both return false, yet the
  // list holds a single message, since the interface remembers that it has already reported. The
  // message names the position as row and column, 2:4.
  Host.SetConversionFailureHook(2);
  int Line = -1, Column = -1;
  EXPECT_FALSE(Editor.GetCursorPos(Line, Column));
  EXPECT_FALSE(Editor.GetRawCursorPos(Line, Column));
  EXPECT_EQ(Line, -1);
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Caught exception in EditorInterface.InternalGetCursorPos. EditPos (2:4)")});
  // The hook is spent: the conversion works again.
  ASSERT_TRUE(Editor.GetCursorPos(Line, Column));
  EXPECT_EQ(Line, 1);
  EXPECT_EQ(Column, 3);
  // Each interface object reports once.
  TIDEEditorInterface Other;
  Host.SetConversionFailureHook(1);
  EXPECT_FALSE(Other.GetCursorPos(Line, Column));
  EXPECT_EQ(Messages.size(), 2);
}

TEST_F(IDEEditorInterfaceTest, CursorBeyondEndOfLine) {
  Host.SetTabStops(QStringLiteral("5 9"));
  const auto View = Host.OpenBuffer(QStringLiteral("/p/T.pas"), "ab  \r\n\tab")->TopView();
  struct TRow {
    TOTAEditPos Pos;
    bool Beyond;
  };
  // Trailing blanks do not count as text: "ab  " ends after "b", so column 3 is still at its end
  // and column 4 is beyond it, although blanks stand there. In the second line the tab fills
  // columns 1 to 4, so 2 and 4 lie inside the line, and the text ends at column 7.
  const TRow Rows[] = {{{1, 1}, false}, {{3, 1}, false}, {{4, 1}, true}, {{10, 1}, true},
                       {{2, 2}, false}, {{4, 2}, false}, {{8, 2}, true}};
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << Row.Pos.Line << ":" << Row.Pos.Col);
    View->SetCursorPos(Row.Pos);
    EXPECT_EQ(Editor.IsCursorBeyondEOL(), Row.Beyond);
    // The check must not move the cursor, not even off a place in the middle of a tab.
    EXPECT_EQ(View->CursorPos(), Row.Pos);
  }
}

TEST_F(IDEEditorInterfaceTest, CutAndPaste) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/p/C.pas"), "alpha beta gamma\r\nend.");
  ASSERT_TRUE(Editor.SetSelRect(TRect{6, 0, 11, 0}));
  // Read before the copy, so the single extra step found after the cut also shows that copying
  // adds none.
  const std::int32_t Steps = Host.Counter(QStringLiteral("undo steps"));
  Editor.CopySelection();
  EXPECT_EQ(Host.BufferBytes(Buffer), "alpha beta gamma\r\nend.");
  Editor.CutSelection();
  EXPECT_EQ(Host.BufferBytes(Buffer), "alpha gamma\r\nend.");
  EXPECT_EQ(Host.Counter(QStringLiteral("undo steps")), Steps + 1);
  Editor.SetCursorPos(1, 0);
  Editor.PasteSelection();
  EXPECT_EQ(Host.BufferBytes(Buffer), "alpha gamma\r\nbeta end.");
  // Paste replaces a selection.
  ASSERT_TRUE(Editor.SetSelRect(TRect{0, 0, 5, 0}));
  // The clipboard still holds "beta " from the cut. It replaces "alpha" but not the blank after
  // it, so two blanks stand before "gamma".
  Editor.PasteSelection();
  EXPECT_EQ(Host.BufferBytes(Buffer), "beta  gamma\r\nbeta end.");
  // Two undos take back the replacing paste alone; the earlier paste into the second line remains.
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), "alpha gamma\r\nbeta end.");
}

// The escape is sent only while no modifier is held, because with Ctrl, Alt or Shift down the key
// would arrive as a different combination. The focus moves to the editor in all four cases.
TEST_F(IDEEditorInterfaceTest, FocusEditorSendsOneEscape) {
  OpenLines(3);
  const auto Platform_ = Platform();
  const kyx::test::TSystemInputOnHost Seam(Platform_);
  auto& Keyboard = Host.Ui().Keyboard();
  struct TRow {
    const char* Name;
    Qt::KeyboardModifiers Down;
    int Escapes;
  };
  const TRow Rows[] = {{"nothing held", Qt::NoModifier, 1},
                       {"Ctrl", Qt::ControlModifier, 0},
                       {"Alt", Qt::AltModifier, 0},
                       {"Shift", Qt::ShiftModifier, 0}};
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    Host.Ui().FocusToolWindow();
    Keyboard.SetKeysDown(Row.Down);
    // The list of sent keys grows over the whole loop, so each row compares against its length
    // just before the call.
    const qsizetype Before = Keyboard.SentKeys().size();
    Editor.FocusEditor();
    EXPECT_TRUE(Editor.IsEditorFocused());
    EXPECT_EQ(Keyboard.SentKeys().size() - Before, Row.Escapes);
    if (Row.Escapes > 0) {
      EXPECT_EQ(Keyboard.SentKeys().back(), QStringLiteral("Esc"));
    }
  }
  Keyboard.SetKeysDown(Qt::NoModifier);
}

TEST_F(IDEEditorInterfaceTest, ShowEditorKeepsTheToolWindowFocused) {
  const auto First = Host.OpenBuffer(QStringLiteral("/p/A.pas"), "unit A;");
  const auto Second = Host.OpenBuffer(QStringLiteral("/p/B.pas"), "unit B;");
  ASSERT_EQ(Utils().GetCurEditor(), Second);
  auto* Tool = Host.Ui().FocusToolWindow();
  QWidget* Focused = QApplication::focusWidget();
  ASSERT_NE(Focused, nullptr);
  ASSERT_TRUE(Tool->isAncestorOf(Focused) || Focused == Tool);
  // Unlike the fixture's object, this one is tied to the view it was given. It can therefore bring
  // A.pas to the front while B.pas is current.
  TIDEViewInterface ViewEditor(First->TopView());
  ViewEditor.ShowEditor();
  EXPECT_EQ(Utils().GetCurEditor(), First);
  // Changing the shown page must leave the keyboard focus in the tool window, down to the very
  // widget that had it.
  EXPECT_EQ(QApplication::focusWidget(), Focused);
  EXPECT_FALSE(Editor.IsEditorFocused());
  // The view interface keeps its view whatever is current.
  EXPECT_EQ(ViewEditor.ModuleName(), QStringLiteral("/p/A.pas"));
  Host.SwitchTo(Second);
  EXPECT_EQ(ViewEditor.ModuleName(), QStringLiteral("/p/A.pas"));
  EXPECT_EQ(Editor.ModuleName(), QStringLiteral("/p/B.pas"));
}

TEST_F(IDEEditorInterfaceTest, CloseCurModuleClosesTheCurrentPage) {
  const auto First = Host.OpenBuffer(QStringLiteral("/p/A.pas"), "unit A;");
  // The buffer opened last is the current one, so B.pas is closed and A.pas becomes current again.
  Host.OpenBuffer(QStringLiteral("/p/B.pas"), "unit B;");
  Editor.CloseCurModule();
  EXPECT_EQ(Utils().GetModuleServices()->FindModule(QStringLiteral("/p/B.pas")), nullptr);
  EXPECT_NE(Utils().GetModuleServices()->FindModule(QStringLiteral("/p/A.pas")), nullptr);
  EXPECT_EQ(Utils().GetCurEditor(), First);
}

TEST_F(IDEEditorInterfaceTest, EditorOptions) {
  Host.SetBlockIndent(4);
  Host.SetUseTabCharacter(true);
  Host.SetEnvironmentOption(QStringLiteral("EditorFont"), QStringLiteral("Consolas"));
  Host.SetEnvironmentOption(QStringLiteral("FontSize"), 13);
  TEditorInterfaceOptions Options;
  // A marker value. GetEditorOptions fills in the indent, the tab setting and the font but leaves
  // the wrap margin as the caller set it, so 77 must survive both calls.
  Options.WrapMargin = 77;
  EXPECT_FALSE(Editor.GetEditorOptions(lanPascal, Options));
  EXPECT_EQ(Options.FontName, QString());
  OpenLines(2);
  ASSERT_TRUE(Editor.GetEditorOptions(lanPascal, Options));
  EXPECT_EQ(Options.BlockIndention, 4);
  EXPECT_TRUE(Options.UseTabs);
  EXPECT_EQ(Options.FontName, QStringLiteral("Consolas"));
  EXPECT_EQ(Options.FontSize, 13);
  EXPECT_EQ(Options.WrapMargin, 77);
}

TEST_F(IDEEditorInterfaceTest, MakeCursorVisibleAndScrollLine) {
  const auto View = OpenLines(200)->TopView();
  // Setting the cursor through the view does not scroll, so row 150 is out of sight until
  // MakeCursorVisible runs. With 40 visible rows, any top row from 111 to 150 shows it.
  View->SetCursorPos({1, 150});
  EXPECT_EQ(View->TopPos().Line, 1);
  Editor.MakeCursorVisible();
  const std::int32_t Top = View->TopPos().Line;
  EXPECT_GT(Top, 150 - 40);
  EXPECT_LE(Top, 150);
  Editor.ScrollLine(5);
  EXPECT_EQ(View->TopPos().Line, Top + 5);
  Editor.ScrollLine(-3);
  EXPECT_EQ(View->TopPos().Line, Top + 2);
}

// A path that cannot be opened gives false. For a module already open the call makes its page
// current, here A.pas although B.pas was opened after it.
TEST_F(IDEEditorInterfaceTest, OpenModule) {
  EXPECT_FALSE(Editor.OpenModule(QStringLiteral("/no/such/file.pas")));
  Host.OpenBuffer(QStringLiteral("/p/A.pas"), "unit A;");
  Host.OpenBuffer(QStringLiteral("/p/B.pas"), "unit B;");
  EXPECT_TRUE(Editor.OpenModule(QStringLiteral("/p/A.pas")));
  EXPECT_EQ(Editor.ModuleName(), QStringLiteral("/p/A.pas"));
}

}  // namespace

namespace {

// An interface that opens folded code around each cursor move, as the module link's does when
// its option asks for it.
class TUnElidingEditor : public kyx::TIDEEditorInterface {
 public:
  // The base class answers false to both questions. Answering true makes SetCursorPos and
  // SelectLines un-elide, once for each call.
  bool AutoUnElideCursor() override { return true; }
  bool AutoUnElideModule() override { return true; }
};

TEST_F(IDEEditorInterfaceTest, UnElidingAroundCursorMoves) {
  const auto View = OpenLines(10)->TopView();
  TUnElidingEditor UnEliding;
  const std::int32_t Before = Host.Counter(QStringLiteral("un-elide all"));
  UnEliding.SetCursorPos(4, 2);
  EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")), Before + 1);
  // The region bookmark stands at the cursor, which stays where it was put.
  EXPECT_EQ(View->BookmarkPos(12), (kyx::ota::TOTACharPos{2, 5}));
  EXPECT_EQ(View->CursorPos(), (kyx::ota::TOTAEditPos{3, 5}));
  UnEliding.SelectLines(6, 7);
  EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")), Before + 2);
  EXPECT_EQ(View->BookmarkPos(12), (kyx::ota::TOTACharPos{0, 7}));
  // The plain interface never un-elides.
  Editor.SetCursorPos(1, 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")), Before + 2);
}

}  // namespace

namespace {

TEST_F(IDEEditorInterfaceTest, CursorScreenPosition) {
  const auto View = OpenLines(10)->TopView();
  View->SetCursorPos({3, 2});
  kyx::TPoint P{-7, -7};
  Host.Ui().FocusToolWindow();
  // The position is given only while the editor has the focus. Otherwise the call fails and leaves
  // the point as it was.
  EXPECT_FALSE(Editor.GetCursorScreenPos(P));
  EXPECT_EQ(P, (kyx::TPoint{-7, -7}));
  Host.Ui().FocusEditor();
  QPoint Expected;
  ASSERT_TRUE(kyx::TToolsAPIUtils::GetCursorScreenPosition(View, Expected));
  ASSERT_TRUE(Editor.GetCursorScreenPos(P));
  EXPECT_EQ(P, (kyx::TPoint{Expected.x(), Expected.y()}));
}

}  // namespace
