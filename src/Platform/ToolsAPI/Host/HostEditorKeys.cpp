/*
 * Carries out the editor's own keys on a buffer and its view: cursor moves, deletion, line breaks,
 * tabs, clipboard and select all. RunEditorKey clamps the cursor's line, then either works out a
 * target position and passes it to MoveCursor, or turns the cursor into byte offsets and edits
 * through Replace, TypeAtCursor or the view's block. Positions are edit columns, in which a tab
 * may span several, so the helpers go from column to character index to byte and back by way of
 * the core's tab stops. The view's cursor and block are shared state: the cursor is set first,
 * because dropping the block collapses it onto the cursor.
 */
#include "Platform/ToolsAPI/Host/HostEditorKeys.h"

#include "Platform/ToolsAPI/Host/HostBuffer.h"
#include "Platform/Vcl/Clipbrd.h"

#include <QKeyCombination>

namespace kyx::ota::host {

namespace {

// One line of the buffer as the keys see it.
struct TKeyLine {
  // Points into storage this struct does not own, so whatever is needed from it has to be computed
  // or copied before the buffer is written.
  std::string_view Bytes;
  std::int32_t Start = 0;   // byte offset of its first byte
  std::int32_t Units = 0;   // UTF-16 units
  std::int32_t EndCol = 1;  // edit column of its end
  // Character indexes count the UTF-16 units of this copy, so a character stored as a surrogate
  // pair takes two of them.
  QString Text;
};

TKeyLine KeyLine(const THostCore& Core, const THostBuffer& Buffer, std::int32_t LineNo) {
  TKeyLine Line;
  Buffer.LineAt(LineNo, Line.Bytes, Line.Start);
  Line.Text = QString::fromUtf8(Line.Bytes.data(), static_cast<qsizetype>(Line.Bytes.size()));
  Line.Units = static_cast<std::int32_t>(Line.Text.size());
  Line.EndCol = CharIndexToColumn(Line.Bytes, Line.Units, Core.TabStops);
  return Line;
}

// A block flagged visible whose start is not before its end counts as no block, so an empty
// selection never swallows a Backspace or Delete.
bool BlockShown(const THostView& View) { return View.FBlockVisible && EditPosBefore(View.FBlockStart, View.FBlockEnd); }

// The edit column of character index Index on Line.
std::int32_t ColumnOf(const THostCore& Core, const TKeyLine& Line, std::int32_t Index) {
  return CharIndexToColumn(Line.Bytes, Index, Core.TabStops);
}

// The byte offset of the cursor, at most its line's end.
std::int32_t CursorByte(const THostCore& Core, const TOTAEditPos& Cursor, const TKeyLine& Line) {
  return Line.Start + CharIndexToByte(Line.Bytes, ColumnToCharIndex(Line.Bytes, std::max(Cursor.Col, 1), Core.TabStops));
}

// The byte range of a shown stream or line block; false for a column block or none.
bool StreamRange(const THostCore& Core, const THostBuffer& Buffer, const THostView& View, std::int32_t& From, std::int32_t& To) {
  if (!BlockShown(View)) return false;
  if (View.FBlockStyle == btNonInclusive) {
    From = Buffer.EditToByte(View.FBlockStart, Core.TabStops);
    To = Buffer.EditToByte(View.FBlockEnd, Core.TabStops);
  } else if (View.FBlockStyle == btLine) {
    std::string_view Bytes;
    Buffer.LineAt(View.FBlockStart.Line, Bytes, From);
    To = static_cast<std::int32_t>(Buffer.Bytes().size());
    Buffer.LineAt(View.FBlockEnd.Line + 1, Bytes, To);
  } else {
    return false;
  }
  return From >= 0 && To >= From;
}

// Both ends take the cursor's present position, so the cursor must be in its final place before
// this runs.
void DropBlock(THostView& View) {
  View.FBlockStart = View.FBlockEnd = View.Cursor();
  View.FBlockVisible = false;
}

// Replaces bytes [From, To) by Text; the cursor goes to byte Cursor of the new text.
void Replace(THostCore& Core, THostBuffer& Buffer, std::int32_t From, std::int32_t To, const std::string& Text, std::int32_t Cursor) {
  // A refused write leaves cursor and block as they were. Cursor counts bytes in the text after
  // the change, which is why it is converted to an edit position below the write.
  if (!Buffer.Write(Core, From, To, Text)) return;
  THostView& View = *Buffer.View();
  View.Cursor() = Buffer.ByteToEdit(Cursor, Core.TabStops);
  DropBlock(View);
}

// Deletes the shown block; false when none is shown.
bool DeleteBlock(THostCore& Core, THostBuffer& Buffer) {
  THostView& View = *Buffer.View();
  if (!BlockShown(View)) return false;
  std::int32_t From = 0;
  std::int32_t To = 0;
  // Stream and line blocks go as one byte range; a column block has no single range, so the view's
  // block deletes it itself.
  if (StreamRange(Core, Buffer, View, From, To)) Replace(Core, Buffer, From, To, std::string(), From);
  else View.Block()->Delete();
  return true;
}

// Text with each of its line breaks made the buffer's.
std::string WithBufferBreaks(const THostBuffer& Buffer, const QString& Text) {
  const std::string Break = Buffer.LineBreak();
  const std::string Bytes = Text.toStdString();
  std::string Result;
  for (std::size_t I = 0; I < Bytes.size(); ++I) {
    if (Bytes[I] == '\r' || Bytes[I] == '\n') {
      // A CR LF pair is taken as one break, while a lone CR or LF is a break of its own:
      // "a\r\nb\rc" gets two breaks, not three.
      if (Bytes[I] == '\r' && I + 1 < Bytes.size() && Bytes[I + 1] == '\n') ++I;
      Result += Break;
    } else {
      Result += Bytes[I];
    }
  }
  return Result;
}

// Column 1 leads to the end of the line above, and the buffer's first position stays put. In the
// empty space past a line's end the step is one column.
TOTAEditPos Left(const THostCore& Core, const THostBuffer& Buffer, const TOTAEditPos& Cursor) {
  if (Cursor.Col <= 1) {
    if (Cursor.Line <= 1) return Cursor;
    return {KeyLine(Core, Buffer, Cursor.Line - 1).EndCol, Cursor.Line - 1};
  }
  const TKeyLine Line = KeyLine(Core, Buffer, Cursor.Line);
  if (Cursor.Col > Line.EndCol) return {Cursor.Col - 1, Cursor.Line};
  // With a tab filling columns 1 to 8, a cursor at column 5 goes to column 1. From column 9, just
  // after the tab, the index is stepped back first and the result is column 1 too.
  std::int32_t Index = ColumnToCharIndex(Line.Bytes, Cursor.Col, Core.TabStops);
  // Inside a tab or a multi-byte character: to its start.
  if (ColumnOf(Core, Line, Index) < Cursor.Col) return {ColumnOf(Core, Line, Index), Cursor.Line};
  --Index;
  // Landing on the second half of a surrogate pair would split the character, so the step takes
  // both halves.
  if (Index > 0 && Line.Text[Index].isLowSurrogate()) --Index;
  return {ColumnOf(Core, Line, std::max(Index, 0)), Cursor.Line};
}

TOTAEditPos Right(const THostCore& Core, const THostBuffer& Buffer, const TOTAEditPos& Cursor) {
  const TKeyLine Line = KeyLine(Core, Buffer, Cursor.Line);
  // Unlike Left, this does not change lines: the cursor goes on into the empty space past the end.
  // The test also guarantees that the index below refers to an existing character.
  if (Cursor.Col >= Line.EndCol) return {Cursor.Col + 1, Cursor.Line};
  std::int32_t Index = ColumnToCharIndex(Line.Bytes, Cursor.Col, Core.TabStops);
  Index += Line.Text[Index].isHighSurrogate() && Index + 1 < Line.Units ? 2 : 1;
  return {ColumnOf(Core, Line, Index), Cursor.Line};
}

// What a word move tells apart: blanks, word characters (letters, digits, "_") and the others.
enum class TCharKind { Blank, Word, Other };
TCharKind KindOf(QChar C) {
  if (C == QLatin1Char(' ') || C == QLatin1Char('\t')) return TCharKind::Blank;
  // Surrogates count as word characters so that both halves of a pair fall into the same run and a
  // word move cannot stop between them.
  if (C.isLetterOrNumber() || C == QLatin1Char('_') || C.isSurrogate()) return TCharKind::Word;
  return TCharKind::Other;
}

// Ctrl+Right: past the run of word (or other) characters at the cursor and the blanks after it;
// from a line's end (or past it) to the first non-blank of the next line.
TOTAEditPos WordRight(const THostCore& Core, const THostBuffer& Buffer, const TOTAEditPos& Cursor) {
  // In "foo  bar" a cursor at column 1 passes "foo" and both blanks and stops at column 6. A
  // cursor on a blank passes just the blanks.
  const TKeyLine Line = KeyLine(Core, Buffer, Cursor.Line);
  if (Cursor.Col >= Line.EndCol) {
    if (Cursor.Line >= Buffer.LineCount()) return Cursor;
    // If the next line holds nothing but blanks, the move stops at that line's end.
    const TKeyLine Next = KeyLine(Core, Buffer, Cursor.Line + 1);
    std::int32_t Index = 0;
    while (Index < Next.Units && KindOf(Next.Text[Index]) == TCharKind::Blank) ++Index;
    return {ColumnOf(Core, Next, Index), Cursor.Line + 1};
  }
  std::int32_t Index = ColumnToCharIndex(Line.Bytes, Cursor.Col, Core.TabStops);
  const TCharKind Kind = KindOf(Line.Text[Index]);
  if (Kind != TCharKind::Blank)
    while (Index < Line.Units && KindOf(Line.Text[Index]) == Kind) ++Index;
  while (Index < Line.Units && KindOf(Line.Text[Index]) == TCharKind::Blank) ++Index;
  return {ColumnOf(Core, Line, Index), Cursor.Line};
}

// Ctrl+Left: back over blanks, then to the start of the run of word (or other) characters
// before them; from column 1 to the end of the line above, from past a line's end to its end.
TOTAEditPos WordLeft(const THostCore& Core, const THostBuffer& Buffer, const TOTAEditPos& Cursor) {
  if (Cursor.Col <= 1) return Left(Core, Buffer, Cursor);
  const TKeyLine Line = KeyLine(Core, Buffer, Cursor.Line);
  if (Cursor.Col > Line.EndCol) return {Line.EndCol, Cursor.Line};
  // In "foo  bar" the end, column 9, leads to column 6, and from there the blanks and "foo" are
  // passed to column 1. With nothing but blanks before the cursor the move stops at column 1 of
  // the same line.
  std::int32_t Index = ColumnToCharIndex(Line.Bytes, Cursor.Col, Core.TabStops);
  while (Index > 0 && KindOf(Line.Text[Index - 1]) == TCharKind::Blank) --Index;
  if (Index > 0) {
    const TCharKind Kind = KindOf(Line.Text[Index - 1]);
    while (Index > 0 && KindOf(Line.Text[Index - 1]) == Kind) --Index;
  }
  return {ColumnOf(Core, Line, Index), Cursor.Line};
}

// The edit column of the first non-blank character of Line (its end for a blank line).
std::int32_t FirstNonBlank(const THostCore& Core, const TKeyLine& Line) {
  std::int32_t Index = 0;
  while (Index < Line.Units && (Line.Text[Index] == QLatin1Char(' ') || Line.Text[Index] == QLatin1Char('\t'))) ++Index;
  return ColumnOf(Core, Line, Index);
}

// These are constexpr and give a plain int so that the combinations can serve as case labels
// beside the bare keys.
constexpr int Ctrl(Qt::Key Key) { return static_cast<int>(Qt::ControlModifier) | static_cast<int>(Key); }
constexpr int Shifted(Qt::Key Key) { return static_cast<int>(Qt::ShiftModifier) | static_cast<int>(Key); }

// The key without the key pad's flag.
TOTAShortCut Normal(TOTAShortCut Key) { return Key & ~static_cast<int>(Qt::KeypadModifier); }

// The key without Shift, and whether Shift was held.
int Plain(TOTAShortCut Key, bool& Shift) {
  Shift = (Key & static_cast<int>(Qt::ShiftModifier)) != 0;
  return Key & ~static_cast<int>(Qt::ShiftModifier);
}

// Expects a key already stripped of Shift, so that a move and its selecting form share one entry.
bool IsMove(int Key) {
  switch (Key) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Ctrl(Qt::Key_Home): case Ctrl(Qt::Key_End): case Ctrl(Qt::Key_Left): case Ctrl(Qt::Key_Right):
      return true;
    default:
      return false;
  }
}

}  // namespace

// RunEditorKey relies on this list: a key accepted here without a case there would do nothing and
// still be reported as handled. Outside the moves Shift is part of the comparison, so Shift+Return
// is not accepted, while Shift+Delete has its own entry.
bool IsEditorKey(TOTAShortCut Key) {
  Key = Normal(Key);
  bool Shift = false;
  if (IsMove(Plain(Key, Shift))) return true;
  switch (Key) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Tab:
    case Ctrl(Qt::Key_C): case Ctrl(Qt::Key_Insert): case Ctrl(Qt::Key_X): case Shifted(Qt::Key_Delete):
    case Ctrl(Qt::Key_V): case Shifted(Qt::Key_Insert): case Ctrl(Qt::Key_A):
      return true;
    default:
      return false;
  }
}

void KeepCursorVisible(THostCore& Core, THostBuffer& Buffer) {
  THostView& View = *Buffer.View();
  TOTAEditPos Top = View.TopPos();
  const TOTAEditPos Cursor = View.Cursor();
  const std::int32_t Rows = std::max(Core.VisibleRows, 1);
  const std::int32_t Cols = std::max(Core.VisibleColumns, 1);
  if (Cursor.Line < Top.Line) Top.Line = Cursor.Line;
  else if (Cursor.Line > Top.Line + Rows - 1) Top.Line = Cursor.Line - Rows + 1;
  if (Cursor.Col < Top.Col) Top.Col = Cursor.Col;
  else if (Cursor.Col > Top.Col + Cols - 1) Top.Col = Cursor.Col - Cols + 1;
  View.SetTopPos({std::max(Top.Col, 1), std::max(Top.Line, 1)});
}

void MoveCursor(THostCore& Core, THostBuffer& Buffer, const TOTAEditPos& Pos, bool Extend) {
  THostView& View = *Buffer.View();
  const TOTAEditPos Old = View.Cursor();
  View.PlaceCursor(Buffer, Pos);
  if (!Extend) {
    DropBlock(View);
  } else {
    // The anchor: the shown block's end away from the cursor, else where the cursor was.
    TOTAEditPos Anchor = Old;
    // After Shift+Right from column 5 the block is 5 to 6 with the cursor at its end, so
    // Shift+Left finds the anchor 5 and the block becomes empty and hidden. One more Shift+Left
    // anchors at the old cursor, still 5, and shows 4 to 5.
    if (BlockShown(View) && View.FBlockStyle == btNonInclusive) {
      if (Old.Line == View.FBlockEnd.Line && Old.Col == View.FBlockEnd.Col) Anchor = View.FBlockStart;
      else if (Old.Line == View.FBlockStart.Line && Old.Col == View.FBlockStart.Col) Anchor = View.FBlockEnd;
    }
    // Read back from the view instead of using Pos, so the block ends where PlaceCursor really put
    // the cursor.
    const TOTAEditPos Now = View.Cursor();
    View.FBlockStyle = btNonInclusive;
    View.FBlockStart = EditPosBefore(Now, Anchor) ? Now : Anchor;
    View.FBlockEnd = EditPosBefore(Now, Anchor) ? Anchor : Now;
    View.FBlockVisible = EditPosBefore(View.FBlockStart, View.FBlockEnd);
  }
  Core.ViewChanged();
}

// A shown stream or line block is replaced in a single write. A column block is deleted first, and
// the text then goes in at the cursor that leaves.
void TypeAtCursor(THostCore& Core, THostBuffer& Buffer, const std::string& Text) {
  THostView& View = *Buffer.View();
  std::int32_t From = 0;
  std::int32_t To = 0;
  if (StreamRange(Core, Buffer, View, From, To)) {
    Replace(Core, Buffer, From, To, Text, From + static_cast<std::int32_t>(Text.size()));
    return;
  }
  if (BlockShown(View)) View.Block()->Delete();
  Buffer.InsertAtCursor(Core, Text);
  DropBlock(View);
}

// True means that the key belongs to the editor, even if it changed nothing, such as Delete at the
// end of the buffer.
bool RunEditorKey(THostCore& Core, THostBuffer& Buffer, TOTAShortCut Key) {
  Key = Normal(Key);
  if (!IsEditorKey(Key)) return false;
  THostView& View = *Buffer.View();
  // The cases below read the cursor's line and its neighbours, so a line number outside the buffer
  // is corrected first. The copy taken next does not follow later edits.
  View.Cursor().Line = std::clamp(View.Cursor().Line, 1, Buffer.LineCount());
  const TOTAEditPos Cursor = View.Cursor();
  bool Shift = false;
  const int Move = Plain(Key, Shift);
  if (IsMove(Move)) {
    // One row less than the view shows, so that a page move keeps a line of the previous page in
    // sight.
    const std::int32_t Rows = std::max(Core.VisibleRows - 1, 1);
    TOTAEditPos To = Cursor;
    switch (Move) {
      case Qt::Key_Left: To = Left(Core, Buffer, Cursor); break;
      case Qt::Key_Right: To = Right(Core, Buffer, Cursor); break;
      case Qt::Key_Up: To.Line = std::max(Cursor.Line - 1, 1); break;
      case Qt::Key_Down: To.Line = std::min(Cursor.Line + 1, Buffer.LineCount()); break;
      case Qt::Key_Home: {
        const std::int32_t First = FirstNonBlank(Core, KeyLine(Core, Buffer, Cursor.Line));
        // Home toggles: in a line indented by four blanks it goes from column 9 to 5, from 5 to 1,
        // and from 1 back to 5.
        To.Col = Cursor.Col == First ? 1 : First;
        break;
      }
      case Qt::Key_End: To.Col = KeyLine(Core, Buffer, Cursor.Line).EndCol; break;
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        // The page moves with the cursor.
        const std::int32_t Delta = Move == Qt::Key_PageUp ? -Rows : Rows;
        To.Line = std::clamp(Cursor.Line + Delta, 1, Buffer.LineCount());
        const TOTAEditPos Top = View.TopPos();
        View.SetTopPos({Top.Col, std::clamp(Top.Line + Delta, 1, std::max(Buffer.LineCount() - Rows, 1))});
        break;
      }
      case Ctrl(Qt::Key_Left): To = WordLeft(Core, Buffer, Cursor); break;
      case Ctrl(Qt::Key_Right): To = WordRight(Core, Buffer, Cursor); break;
      case Ctrl(Qt::Key_Home): To = {1, 1}; break;
      case Ctrl(Qt::Key_End): To = {KeyLine(Core, Buffer, Buffer.LineCount()).EndCol, Buffer.LineCount()}; break;
      default: break;
    }
    MoveCursor(Core, Buffer, To, Shift);
    KeepCursorVisible(Core, Buffer);
    return true;
  }
  const TKeyLine Line = KeyLine(Core, Buffer, Cursor.Line);
  // For a cursor past the line's end this is the offset of that end.
  const std::int32_t At = CursorByte(Core, Cursor, Line);
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (DeleteBlock(Core, Buffer)) {
        RunEditorKey(Core, Buffer, Key);
        return true;
      }
      // The new line starts with the old one's indentation (as far as the cursor).
      const std::int32_t Indent = std::min(FirstNonBlank(Core, Line), Cursor.Col) - 1;
      const std::int32_t IndentBytes = CharIndexToByte(Line.Bytes, ColumnToCharIndex(Line.Bytes, Indent + 1, Core.TabStops));
      // The original bytes are copied, so tabs in the indentation stay tabs.
      const std::string Text = Buffer.LineBreak() + std::string(Line.Bytes.substr(0, static_cast<std::size_t>(IndentBytes)));
      Replace(Core, Buffer, At, At, Text, At + static_cast<std::int32_t>(Text.size()));
      break;
    }
    case Qt::Key_Backspace: {
      if (DeleteBlock(Core, Buffer)) break;
      if (Cursor.Col > Line.EndCol) {
        // There is no text to remove past the line's end, so only the cursor moves.
        MoveCursor(Core, Buffer, {Cursor.Col - 1, Cursor.Line}, false);
      } else if (Cursor.Col <= 1) {
        // Joins the line to the one above.
        if (Cursor.Line > 1) {
          const TKeyLine Above = KeyLine(Core, Buffer, Cursor.Line - 1);
          // The range from here to the start of the current line is exactly the line break,
          // however many bytes it has.
          const std::int32_t End = Above.Start + static_cast<std::int32_t>(Above.Bytes.size());
          Replace(Core, Buffer, End, Line.Start, std::string(), End);
        }
      } else {
        const std::int32_t From = CursorByte(Core, Left(Core, Buffer, Cursor), Line);
        Replace(Core, Buffer, From, At, std::string(), From);
      }
      break;
    }
    case Qt::Key_Delete: {
      if (DeleteBlock(Core, Buffer)) break;
      if (Cursor.Col >= Line.EndCol) {
        // Joins the next line to this one, at the cursor.
        if (Cursor.Line < Buffer.LineCount()) {
          const TKeyLine Below = KeyLine(Core, Buffer, Cursor.Line + 1);
          const std::int32_t End = Line.Start + static_cast<std::int32_t>(Line.Bytes.size());
          // Spaces fill the gap up to the cursor: with "ab" ending at column 3, the cursor at
          // column 6 and "cd" below, three spaces give "ab   cd" with "c" at column 6.
          const std::string Fill(static_cast<std::size_t>(Cursor.Col - Line.EndCol), ' ');
          Replace(Core, Buffer, End, Below.Start, Fill, End + static_cast<std::int32_t>(Fill.size()));
        }
      } else {
        // Taking the end from Right removes a tab or a surrogate pair whole.
        const std::int32_t To = CursorByte(Core, Right(Core, Buffer, Cursor), Line);
        Replace(Core, Buffer, At, To, std::string(), At);
      }
      break;
    }
    case Qt::Key_Tab:
      // Without tab characters, spaces reach the next stop: from column 3 with a stop at column 9,
      // six are typed.
      TypeAtCursor(Core, Buffer, Core.UseTabCharacter ? std::string("\t") : std::string(static_cast<std::size_t>(Core.TabStops.Next(Cursor.Col) - Cursor.Col), ' '));
      break;
    case Ctrl(Qt::Key_C):
    case Ctrl(Qt::Key_Insert):
      if (BlockShown(View)) View.Block()->Copy(false);
      break;
    case Ctrl(Qt::Key_X):
    case Shifted(Qt::Key_Delete):
      // The block is deleted only after Copy has returned true, so a failed copy does not lose the
      // text.
      if (BlockShown(View) && View.Block()->Copy(false)) DeleteBlock(Core, Buffer);
      break;
    case Ctrl(Qt::Key_V):
    case Shifted(Qt::Key_Insert): {
      // Both conditions are tested before the block is deleted; otherwise a paste that cannot
      // happen would still remove the selection.
      if (!kyx::Clipboard().HasText() || !Buffer.Writable(Core, "Paste")) break;
      DeleteBlock(Core, Buffer);
      Buffer.InsertAtCursor(Core, WithBufferBreaks(Buffer, kyx::Clipboard().GetText()));
      break;
    }
    case Ctrl(Qt::Key_A): {
      View.PlaceCursor(Buffer, {1, 1});
      // Without this, a block already starting at the top would hand its far end to MoveCursor as
      // the anchor, and the selection would not begin at the first character.
      DropBlock(View);
      MoveCursor(Core, Buffer, {KeyLine(Core, Buffer, Buffer.LineCount()).EndCol, Buffer.LineCount()}, true);
      break;
    }
    default:
      break;
  }
  // The edits set the cursor without scrolling, so the view catches up here, once for all the
  // cases that break out of the switch.
  KeepCursorVisible(Core, Buffer);
  Core.ViewChanged();
  return true;
}

}  // namespace kyx::ota::host
