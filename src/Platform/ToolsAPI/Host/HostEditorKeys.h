// The edit control's own keys: what a key that no binding handled does in the top buffer.
//
// Decisions of this host:
// - Arrows, Home/End, Page Up/Down, Ctrl+Home/End and Ctrl+Left/Right (word by word: a run of
//   letters, digits and "_", or of other non-blank characters, is a word) move the cursor; with Shift they extend the
//   block (a non-inclusive stream from where the cursor was), without it they drop the block. The
//   cursor may stand past a line's end (Right goes on past it; Left at column 1 goes to the end of
//   the line above); Home goes to the line's first non-blank character, then to column 1.
// - Enter, Backspace, Delete, Tab, typing, Cut and Paste edit through an undoable writer, one undo
//   step each (Paste over a block: two). Typing and Tab replace a shown block; Enter breaks the
//   line with the buffer's own line break and indents the new line as the old one; typing past a
//   line's end fills the gap with spaces.
// - Ctrl+C / Ctrl+Insert copy the block, Ctrl+X / Shift+Delete cut it, Ctrl+V / Shift+Insert
//   paste (line breaks of the clipboard's text become the buffer's), Ctrl+A selects all.
// - After each key the view's top line and column follow the cursor.
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"

#include <string>

namespace kyx::ota::host {

struct THostCore;
class THostBuffer;

// Whether Key is one of the edit control's own keys.
bool IsEditorKey(TOTAShortCut Key);
// Runs the editor key Key on Buffer's view; false when Key is none of them.
bool RunEditorKey(THostCore& Core, THostBuffer& Buffer, TOTAShortCut Key);
// Types Text (no line breaks) at the cursor, over the block when one is shown.
void TypeAtCursor(THostCore& Core, THostBuffer& Buffer, const std::string& Text);
// Moves the view's top line and column so that the cursor is visible.
void KeepCursorVisible(THostCore& Core, THostBuffer& Buffer);
// Places the cursor at Pos; with Extend the block runs from where the cursor was (or from the
// shown block's other end) to Pos, otherwise no block is left.
void MoveCursor(THostCore& Core, THostBuffer& Buffer, const TOTAEditPos& Pos, bool Extend);

}  // namespace kyx::ota::host
