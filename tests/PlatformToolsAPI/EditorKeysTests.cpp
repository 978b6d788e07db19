// The edit control's own keys on the host's key path, the line index a buffer keeps through its
// changes, and a unit's file text (encodings, line ends) read and written back.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFileText.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostPositions.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

#include <random>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

// Runs the host's edit control, line index and file text conversion against expected results. In
// the key table, strokes go through the host's keyboard into a buffer opened from a marked
// fixture, and the resulting bytes and cursor are compared with a second marked fixture before the
// edits are undone. A further test counts writer commits and journal entries to see which keys
// write. The line index is held against a fresh split through random edits, and file bytes are
// decoded and encoded again with the encoding that was detected.
constexpr TOTAShortCut Key(Qt::KeyboardModifiers Modifiers, Qt::Key Code) { return static_cast<int>(Modifiers) | static_cast<int>(Code); }

// A key to press, or text to type (one key per character).
struct TStroke {
  // Read only when Text is null, so a stroke that types text can leave it at 0.
  TOTAShortCut Code = 0;
  const char* Text = nullptr;
};
TStroke K(Qt::Key Code, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) { return {Key(Modifiers, Code), nullptr}; }
TStroke T(const char* Text) { return {0, Text}; }

// Fixture and Expected share one notation, and the markers are parsed out before anything is
// compared. A null Clipboard empties the clipboard for the case.
struct TKeyCase {
  const char* Name;
  const char* Fixture;  // lines joined with CR LF; "⎀" the cursor, "⟦" "⟧" the block
  std::vector<TStroke> Strokes;
  const char* Expected;  // the text after, with "⎀" where the cursor is
  const char* Clipboard = nullptr;
};

class EditorKeysTest : public THostTest {
 protected:
  // Chooses by Text and not by Code: a null Text sends the shortcut through PressKey, while other
  // text goes through Dispatch with key code 0.
  void Press(const TStroke& Stroke) {
    THostKeyboard& Keyboard = Host.Ui().Keyboard();
    if (Stroke.Text == nullptr) {
      Keyboard.PressKey(Stroke.Code);
      return;
    }
    // Walks UTF-16 units, so a character outside the basic plane would arrive as two strokes. The
    // texts typed in the table are plain ASCII.
    for (const QChar C : QString::fromUtf8(Stroke.Text)) Keyboard.Dispatch(0, QString(C));
  }
};

TEST_F(EditorKeysTest, KeysMoveTheCursorAndEditAsOneUndoStepEach) {
  // Columns may lie past a line's end, and an edit there fills with blanks: Down from index 6 of
  // "abcdef" onto "ab" keeps index 6, so typing x first adds four blanks. Tab works the same way
  // towards a stop at index 8, six blanks after "ab". Word moves count a run of symbols as a word:
  // from the start of "if A1 := B_2;" the four Ctrl+Right moves stop at A1, at :=, at B_2 and at
  // the semicolon.
  const std::vector<TKeyCase> Cases = {
      {"typing replaces the block", "a⟦bc⟧d", {T("X")}, "aX⎀d"},
      {"Enter breaks with the buffer's break and keeps the indentation", "  if A then⎀ B;", {K(Qt::Key_Return)}, "  if A then\r\n  ⎀ B;"},
      {"Backspace at a line's start joins it to the line above", "ab\r\n⎀cd", {K(Qt::Key_Backspace)}, "ab⎀cd"},
      {"Backspace takes a surrogate pair whole", "a😀⎀b", {K(Qt::Key_Backspace)}, "a⎀b"},
      {"Backspace over a block deletes only the block", "a⟦bc⟧d", {K(Qt::Key_Backspace)}, "a⎀d"},
      {"Delete at a line's end joins the next line", "ab⎀\r\ncd", {K(Qt::Key_Delete)}, "ab⎀cd"},
      {"Delete past a line's end fills up to the cursor", "ab\r\ncd", {K(Qt::Key_End), K(Qt::Key_Right), K(Qt::Key_Right), K(Qt::Key_Delete)}, "ab  ⎀cd"},
      {"Delete takes a multi-byte character whole", "a⎀€b", {K(Qt::Key_Delete)}, "a⎀b"},
      {"Left at column 1 goes to the end of the line above", "ab\r\n⎀cd", {K(Qt::Key_Left), T("x")}, "abx⎀\r\ncd"},
      {"Home goes to the first non-blank, then to column 1", "   ab⎀c", {K(Qt::Key_Home), T("x"), K(Qt::Key_Home), K(Qt::Key_Home), T("y")}, "y⎀   xabc"},
      {"Down keeps the column past a shorter line's end; typing fills", "abcdef⎀\r\nab", {K(Qt::Key_Down), T("x")}, "abcdef\r\nab    x⎀"},
      {"Up on the first line stays there", "a⎀b", {K(Qt::Key_Up), T("x")}, "ax⎀b"},
      {"Ctrl+Home and Ctrl+End", "ab\r\nc⎀d\r\nef", {K(Qt::Key_Home, Qt::ControlModifier), T("1"), K(Qt::Key_End, Qt::ControlModifier), T("2")}, "1ab\r\ncd\r\nef2⎀"},
      {"Ctrl+Right goes to the next word's start, over symbols as words", "⎀if A1 := B_2;", {K(Qt::Key_Right, Qt::ControlModifier), T("1"), K(Qt::Key_Right, Qt::ControlModifier), T("2"), K(Qt::Key_Right, Qt::ControlModifier), K(Qt::Key_Right, Qt::ControlModifier), T("3")}, "if 1A1 2:= B_23⎀;"},
      {"Ctrl+Right at a line's end goes to the next line's first non-blank", "ab⎀\r\n  cd", {K(Qt::Key_Right, Qt::ControlModifier), T("x")}, "ab\r\n  x⎀cd"},
      {"Ctrl+Right at the buffer's end stays", "ab⎀", {K(Qt::Key_Right, Qt::ControlModifier), T("x")}, "abx⎀"},
      {"Ctrl+Left goes to a word's start, back over blanks", "a := Foo(Bar)⎀", {K(Qt::Key_Left, Qt::ControlModifier), K(Qt::Key_Left, Qt::ControlModifier), T("1"), K(Qt::Key_Left, Qt::ControlModifier), K(Qt::Key_Left, Qt::ControlModifier), K(Qt::Key_Left, Qt::ControlModifier), T("2")}, "a := 2⎀Foo(1Bar)"},
      {"Ctrl+Left at column 1 goes to the end of the line above", "ab\r\n⎀cd", {K(Qt::Key_Left, Qt::ControlModifier), T("x")}, "abx⎀\r\ncd"},
      {"Ctrl+Left inside a word goes to its start; word characters of any script", "x Ünï⎀cödé", {K(Qt::Key_Left, Qt::ControlModifier), T("[")}, "x [⎀Ünïcödé"},
      {"Ctrl+Shift+Right selects word by word; typing replaces the words", "⎀ab cd ef", {K(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier), K(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier), T("X")}, "X⎀ef"},
      {"Ctrl+Shift+Left selects back to a word's start; Ctrl+X cuts it", "ab cd⎀ ef", {K(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier), K(Qt::Key_X, Qt::ControlModifier), K(Qt::Key_End), K(Qt::Key_V, Qt::ControlModifier)}, "ab  efcd⎀"},
      {"Shift+arrows select, Ctrl+X cuts, Ctrl+V pastes", "⎀abcd", {K(Qt::Key_Right, Qt::ShiftModifier), K(Qt::Key_Right, Qt::ShiftModifier), K(Qt::Key_X, Qt::ControlModifier), K(Qt::Key_End), K(Qt::Key_V, Qt::ControlModifier)}, "cdab⎀"},
      {"Shift+Left then Shift+Right shrinks the block again", "ab⎀cd", {K(Qt::Key_Left, Qt::ShiftModifier), K(Qt::Key_Left, Qt::ShiftModifier), K(Qt::Key_Right, Qt::ShiftModifier), T("X")}, "aX⎀cd"},
      {"Ctrl+C copies, the text stays", "⟦ab⟧c", {K(Qt::Key_C, Qt::ControlModifier), K(Qt::Key_End), K(Qt::Key_V, Qt::ControlModifier)}, "abcab⎀"},
      {"Paste turns the clipboard's line breaks into the buffer's", "a⎀b", {K(Qt::Key_V, Qt::ControlModifier)}, "a1\r\n2\r\n⎀b", "1\n2\r"},
      {"Shift+Insert pastes over the block", "a⟦bc⟧d", {K(Qt::Key_Insert, Qt::ShiftModifier)}, "aZ⎀d", "Z"},
      {"Tab fills to the next tab stop", "ab⎀c", {K(Qt::Key_Tab)}, "ab      ⎀c"},
      {"Ctrl+A and typing replace everything", "ab\r\nc⎀d", {K(Qt::Key_A, Qt::ControlModifier), T("x")}, "x⎀"},
      {"Enter on the key pad is Enter", "a⎀b", {{Key(Qt::KeypadModifier, Qt::Key_Enter), nullptr}}, "a\r\n⎀b"},
  };
  for (const TKeyCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TFixture Expected = ParseFixture(QString::fromUtf8(Case.Expected));
    // Each case opens its own buffer under the same path, which works because the loop closes it
    // at the end. No text or undo history passes from one case to the next.
    const auto Buffer = OpenFixture(Host, QStringLiteral("/work/Keys.pas"), QString::fromUtf8(Case.Fixture));
    // Taken before the first stroke, as the state that undoing everything must lead back to.
    const std::string Original = Host.BufferBytes(Buffer);
    // Set for each case, since the cut and copy cases would otherwise leave their text for a later
    // paste.
    kyx::Clipboard().SetText(Case.Clipboard != nullptr ? QString::fromUtf8(Case.Clipboard) : QString());
    Host.Ui().FocusEditor();
    for (const TStroke& Stroke : Case.Strokes) Press(Stroke);
    EXPECT_EQ(QString::fromStdString(Host.BufferBytes(Buffer)), Expected.Lines.join(QStringLiteral("\r\n")));
    TOTACharPos Cursor;
    // The view's cursor is an edit position, which can lie past the text, so it is converted to a
    // character position before the comparison.
    ASSERT_TRUE(Buffer->TopView()->ConvertEditToChar(Buffer->TopView()->CursorPos(), Cursor));
    // Buffer lines count from 1 and fixture lines from 0, hence the subtraction; the character
    // index needs none.
    EXPECT_EQ(Cursor.Line - 1, Expected.Cursor->Y);
    EXPECT_EQ(Cursor.CharIndex, Expected.Cursor->X);
    // Undo gives the text back whole.
    while (Buffer->Undo()) {
    }
    // Compares bytes, so line breaks must come back exactly as well as the letters.
    EXPECT_EQ(Host.BufferBytes(Buffer), Original);
    Host.CloseBuffer(Buffer);
  }
}

TEST_F(EditorKeysTest, EditorKeysWriteThroughTheWriterAndARefusedEditChangesNothing) {
  const auto Buffer = OpenFixture(Host, QStringLiteral("/work/Keys.pas"), QStringLiteral("ab⎀cd"));
  Host.Ui().FocusEditor();
  // Read after the buffer is opened, so the checks below count only what the keys add.
  const auto Commits = Host.Counter(QStringLiteral("writer commits"));
  Host.ClearJournal();
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(Key(Qt::NoModifier, Qt::Key_Return)), TKeyDispatch::EditorKey);
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), Commits + 1);
  // The whole list is compared: one Enter gives these two notifications, in this order and with
  // nothing else.
  EXPECT_EQ(Host.Journal(), QStringList({"Editor Modified Keys.pas", "Module Modified Keys.pas"}));
  // Moves write nothing.
  EXPECT_EQ(Host.Ui().Keyboard().PressKey(Key(Qt::NoModifier, Qt::Key_Up)), TKeyDispatch::EditorKey);
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")), Commits + 1);
  // A read-only buffer keeps its text; the refusal is recorded.
  Buffer->SetIsReadOnly(true);
  const std::string Before = Host.BufferBytes(Buffer);
  Host.Ui().Keyboard().PressKey(Key(Qt::NoModifier, Qt::Key_Delete));
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  ExpectFailure(QStringLiteral("read-only"));
}

// A random span of Bytes replaced by random text of line breaks and letters: the updated index
// equals a fresh one, every time.
TEST(LineIndexTest, UpdatesMatchAFreshSplitThroughRandomEdits) {
  // The fixed seed repeats the same edits on each run with a given standard library, so a failing
  // round can be reproduced.
  std::mt19937 Random(20261218);
  // Lone CR and LF pieces let an edit join or split a CR LF pair at its edges, as when LF is
  // inserted right after an existing CR. The empty piece adds nothing.
  const std::string Pieces[] = {"\r\n", "\r", "\n", "a", "bc", "\r\r\n", "\n\r", ""};
  std::string Bytes = "ab\r\ncd\ref\n\ngh";
  TLineIndex Index;
  Index.Rebuild(Bytes);
  for (int Round = 0; Round < 2000; ++Round) {
    const auto Size = static_cast<std::int32_t>(Bytes.size());
    // Start may equal Size, which makes the edit an append.
    const std::int32_t Start = std::uniform_int_distribution<std::int32_t>(0, Size)(Random);
    // At most four bytes are replaced; End equal to Start gives a pure insertion.
    const std::int32_t End = std::uniform_int_distribution<std::int32_t>(Start, std::min(Start + 4, Size))(Random);
    std::string Text;
    // Takes zero to three pieces. Both bounds are inclusive, so 7 must stay the last index of
    // Pieces if the array changes.
    for (int I = std::uniform_int_distribution<int>(0, 3)(Random); I > 0; --I) Text += Pieces[std::uniform_int_distribution<int>(0, 7)(Random)];
    Bytes.replace(static_cast<std::size_t>(Start), static_cast<std::size_t>(End - Start), Text);
    // Update runs after the bytes have changed, but Start and End are offsets in the old text.
    // Replacing bytes 2 to 4 by "a" passes 2, 4 and the new length 1.
    Index.Update(Bytes, Start, End, static_cast<std::int32_t>(Text.size()));
    const auto Fresh = SplitLines(Bytes);
    const auto Kept = Index.Spans(Bytes);
    // The sizes must agree before the loop below may index both lists.
    ASSERT_EQ(Kept.size(), Fresh.size()) << "round " << Round;
    for (std::size_t I = 0; I < Fresh.size(); ++I) {
      ASSERT_EQ(Kept[I].Start, Fresh[I].Start) << "round " << Round << " line " << I;
      ASSERT_EQ(Kept[I].Length, Fresh[I].Length) << "round " << Round << " line " << I;
    }
    // Samples every third position and allows the one just past the last byte, which must still
    // belong to a line.
    for (std::int32_t Pos = 0; Pos <= static_cast<std::int32_t>(Bytes.size()); Pos += 3) {
      const std::int32_t Line = Index.LineOf(Pos);
      ASSERT_LE(Fresh[static_cast<std::size_t>(Line)].Start, Pos);
      // With the check above, this places Pos between its line's start and the next one's, so the
      // bytes of a line break count to the line they end.
      ASSERT_TRUE(static_cast<std::size_t>(Line) + 1 == Fresh.size() || Fresh[static_cast<std::size_t>(Line) + 1].Start > Pos);
    }
  }
}

TEST(FileTextTest, EachEncodingComesBackByteForByte) {
  struct TCase {
    const char* Name;
    QByteArray File;
    TFileEncoding Encoding;
    std::string Text;  // the buffer's UTF-8
  };
  // The UTF-16 entries give their lengths, 10 and 8, because QByteArray would otherwise stop at
  // the first zero byte. Bytes that are not valid UTF-8 are read one to one as Latin-1: E9 becomes
  // C3 A9 in the buffer, and a mark in front of such bytes is kept as three ordinary characters.
  const TCase Cases[] = {
      {"UTF-8", QByteArray("unit \xC3\x84;\r\n"), TFileEncoding::Utf8, "unit \xC3\x84;\r\n"},
      {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBFunit A;\n"), TFileEncoding::Utf8Bom, "unit A;\n"},
      {"UTF-16 LE", QByteArray("\xFF\xFEu\0\xC4\0\r\0\n\0", 10), TFileEncoding::Utf16LE, "u\xC3\x84\r\n"},
      {"UTF-16 BE", QByteArray("\xFE\xFF\0u\0\xC4\0\r", 8), TFileEncoding::Utf16BE, "u\xC3\x84\r"},
      {"Latin-1: not UTF-8", QByteArray("Caf\xE9\r\n\x80\xFF"), TFileEncoding::Latin1, "Caf\xC3\xA9\r\n\xC2\x80\xC3\xBF"},
      {"a mark before bytes that are not UTF-8", QByteArray("\xEF\xBB\xBF\xFF"), TFileEncoding::Latin1, "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xBF"},
      {"empty", QByteArray(), TFileEncoding::Utf8, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Starts at a value that most cases do not expect, so decoding has to set it, even for an
    // empty file.
    TFileEncoding Encoding = TFileEncoding::Utf8Bom;
    EXPECT_EQ(DecodeFileText(Case.File, Encoding), Case.Text);
    EXPECT_EQ(Encoding, Case.Encoding);
    QByteArray Data;
    // Encodes with the encoding just detected, the way a file would be saved in the form it was
    // read.
    ASSERT_TRUE(EncodeFileText(Case.Text, Encoding, Data));
    EXPECT_EQ(Data, Case.File);
  }
  // Latin-1 cannot hold "€".
  QByteArray Data("x");
  EXPECT_FALSE(EncodeFileText("\xE2\x82\xAC", TFileEncoding::Latin1, Data));
  // Data held "x" before the call, so this shows that a failed encoding clears the output.
  EXPECT_TRUE(Data.isEmpty());
}

}  // namespace
}  // namespace kyx::test
