/*
 * Implements an edit view on a text buffer: its cursor, scroll position, bookmarks and marked
 * block, with the block and position objects an add-in works through. Apart from QueryInterface,
 * the interface calls here first pass THostView::Enter, which hands out the buffer or refuses the
 * call; a refused call returns null, false, zero or another neutral value. Block and position act
 * on the view's cursor and block fields through FView, so a cursor move by one is seen by the
 * other. Positions come in three forms, converted through the line's text: line and display
 * column, line and character index, and byte offset. Text changes go to the buffer as byte edits,
 * and FollowEdits moves the bookmarks along with such edits.
 */
#include "Platform/ToolsAPI/Host/HostBuffer.h"

#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/Vcl/Clipbrd.h"

namespace kyx::ota::host {

namespace {

// Bookmarks a view keeps: 0 to 9 and 12.
bool KnownBookmark(std::int32_t Id) { return (Id >= 0 && Id <= 9) || Id == 12; }

using TRanges = std::vector<std::pair<std::int32_t, std::int32_t>>;  // byte ranges [first, second)

// The byte ranges of View's block, in order; none when the block is not valid.
TRanges BlockRanges(const THostView& View, const THostBuffer& Buffer, const TTabStops& Stops) {
  const TOTAEditPos Start = View.FBlockStart;
  const TOTAEditPos End = View.FBlockEnd;
  // A block whose start is not before its end gives no ranges, which IsValid, Copy and Delete take
  // as no valid block.
  if (!EditPosBefore(Start, End)) return {};
  std::string_view Line;
  std::int32_t LineStart = 0;
  // Both ends must lie on existing lines. The second call overwrites LineStart, which is why the
  // btLine case fetches the start line again.
  if (!Buffer.LineAt(Start.Line, Line, LineStart) || !Buffer.LineAt(End.Line, Line, LineStart)) return {};
  switch (View.FBlockStyle) {
    case btNonInclusive:
      return {{Buffer.EditToByte(Start, Stops), Buffer.EditToByte(End, Stops)}};
    case btLine: {
      Buffer.LineAt(Start.Line, Line, LineStart);
      std::int32_t Stop = static_cast<std::int32_t>(Buffer.Bytes().size());
      std::int32_t Next = 0;
      if (Buffer.LineAt(End.Line + 1, Line, Next)) Stop = Next;
      return {{LineStart, Stop}};
    }
    case btColumn: {
      TRanges Ranges;
      const std::int32_t Left = std::min(Start.Col, End.Col);
      const std::int32_t Right = std::max(Start.Col, End.Col);
      for (std::int32_t Row = Start.Line; Row <= End.Line; ++Row)
        Ranges.emplace_back(Buffer.EditToByte({Left, Row}, Stops), Buffer.EditToByte({Right, Row}, Stops));
      return Ranges;
    }
  }
  return {};
}

// The line (from 1) holding byte Pos.
std::int32_t LineOfByte(const std::vector<TLineSpan>& Lines, std::int32_t Pos) {
  const auto After = std::upper_bound(Lines.begin(), Lines.end(), Pos,
                                      [](std::int32_t P, const TLineSpan& Line) { return P < Line.Start; });
  return std::max(static_cast<std::int32_t>(After - Lines.begin()), 1);
}

bool IsBreak(const std::string& Bytes, std::int32_t Pos) {
  // A position outside the text is no break, so FollowLine may ask about the byte just past the
  // end.
  return Pos >= 0 && Pos < static_cast<std::int32_t>(Bytes.size()) && (Bytes[static_cast<std::size_t>(Pos)] == '\r' || Bytes[static_cast<std::size_t>(Pos)] == '\n');
}

// The new line of old line LineNo (from 1) when Edits change Old into New.
std::int32_t FollowLine(std::int32_t LineNo, const std::string& Old, const std::vector<TLineSpan>& OldLines,
                        const std::string& New, const std::vector<TLineSpan>& NewLines, const TByteEdits& Edits) {
  // LineNo must be a line of the old text; FollowEdits checks that before calling.
  const std::int32_t Start = OldLines[static_cast<std::size_t>(LineNo) - 1].Start;
  // Sums how far the edits before the line shifted it. Edits carry offsets of the old text and
  // must be in ascending order, since the loop stops at the first one beyond the line's start.
  std::int32_t Delta = 0;
  for (const TByteEdit& Edit : Edits) {
    if (Start < Edit.Start) break;
    // An insertion exactly at the line's start counts as before it, so the line moves down with
    // its text: 5 bytes inserted at byte 10 put a line starting there at byte 15.
    if (Start >= Edit.End) {
      Delta += Edit.Inserted - (Edit.End - Edit.Start);
      continue;
    }
    // The edit took the line's start: the line keeps its distance from the edit's first line,
    // within the replacing text, or (nothing replacing it) on the line after the edit.
    const std::int32_t NewStart = Edit.Start + Delta;
    const std::int32_t Kept = LineOfByte(NewLines, NewStart) + (LineNo - LineOfByte(OldLines, Edit.Start));
    if (Edit.Inserted > 0) return std::min(Kept, LineOfByte(NewLines, NewStart + Edit.Inserted - 1));
    // Take lines a, b and c with CR LF breaks, starting at bytes 0, 3 and 6, and delete bytes 1 to
    // 4. Byte 1 is a break before and after, so After goes from 1 to 2 and a bookmark on b lands
    // on c; without that step it would fall back to a.
    std::int32_t After = LineOfByte(NewLines, NewStart);
    // A deletion from a line's end that left that line's end: the next line took the place.
    if (NewStart > NewLines[static_cast<std::size_t>(After) - 1].Start && IsBreak(Old, Edit.Start) && IsBreak(New, NewStart) &&
        After < static_cast<std::int32_t>(NewLines.size()))
      ++After;
    return std::min(Kept, After);
  }
  // No edit took the line's start, so it still exists, shifted by Delta.
  return LineOfByte(NewLines, Start + Delta);
}

}  // namespace

// Moves each bookmark to the line its old line became; the character index within the line stays
// as it was. It needs the text and line table from both before and after the edits, so the caller
// must keep the old ones until this has run.
void THostView::FollowEdits(const std::string& Old, const std::vector<TLineSpan>& OldLines, const std::string& New,
                             const std::vector<TLineSpan>& NewLines, const TByteEdits& Edits) {
  if (FBookmarks.empty()) return;
  const auto NewCount = static_cast<std::int32_t>(NewLines.size());
  for (auto& [Id, Pos] : FBookmarks) {
    if (Pos.Line >= 1 && Pos.Line <= static_cast<std::int32_t>(OldLines.size()))
      Pos.Line = FollowLine(Pos.Line, Old, OldLines, New, NewLines, Edits);
    // A bookmark that was outside the old lines is only brought into range here. NewLines must not
    // be empty, because std::clamp requires the upper bound not to be below the lower.
    Pos.Line = std::clamp(Pos.Line, 1, NewCount);
  }
}

// The casts matter: the caller gets a bare pointer, and each base interface may sit at a different
// address inside the view. A request for IInterface is answered with the IOTAEditView part.
void* THostView::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, IOTAEditView::IID) || SameInterfaceId(Id, IInterface::IID)) return static_cast<IOTAEditView*>(this);
  if (SameInterfaceId(Id, IOTAEditActions::IID)) return static_cast<IOTAEditActions*>(this);
  if (SameInterfaceId(Id, IOTAElideActions::IID)) return static_cast<IOTAElideActions*>(this);
  return nullptr;
}

// The gate for calls on the view, its block and its position. The buffer's own check comes before
// the test for a closed view, because reporting that failure needs the core it returns. The
// returned pointer keeps the buffer alive while the caller uses it. Core is optional and set only
// on success.
std::shared_ptr<THostBuffer> THostView::Enter(const char* Entry, std::shared_ptr<THostCore>* Core) {
  auto Buffer = FBuffer.lock();
  if (!Buffer) return nullptr;
  auto Entered = Buffer->Enter(Entry);
  if (!Entered) return nullptr;
  if (Closed) {
    Entered->Fail(QStringLiteral("%1 on a closed view of %2").arg(QLatin1String(Entry), ShortName(Buffer->Name())));
    return nullptr;
  }
  if (Core != nullptr) *Core = std::move(Entered);
  return Buffer;
}

void THostView::PlaceCursor(const THostBuffer& Buffer, const TOTAEditPos& Pos) {
  // The cursor stays on existing lines, possibly past a line's end.
  FCursor.Line = std::clamp(Pos.Line, 1, Buffer.LineCount());
  FCursor.Col = std::max(Pos.Col, 1);
}

void THostView::SetCursorPos(const TOTAEditPos& Pos) {
  std::shared_ptr<THostCore> Core;
  if (const auto Buffer = Enter("SetCursorPos", &Core)) {
    PlaceCursor(*Buffer, Pos);
    Core->ViewChanged();
  }
}

// Common start of the three conversions: a non-null result means that Line, and Start if asked
// for, are filled. A missing line is refused rather than clamped. Line is a view and no copy, so
// it must be used before the text changes.
std::shared_ptr<THostCore> THostView::Line_(const char* Entry, std::int32_t LineNo, std::string_view& Line, std::int32_t* Start) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter(Entry, &Core);
  if (!Buffer || Core->ConversionFails()) return nullptr;
  std::int32_t LineStart = 0;
  if (!Buffer->LineAt(LineNo, Line, LineStart)) return nullptr;
  if (Start != nullptr) *Start = LineStart;
  return Core;
}

// On failure CharPos keeps its old value. A column below 1 counts as 1, while the line must exist.
bool THostView::ConvertEditToChar(const TOTAEditPos& EditPos, TOTACharPos& CharPos) {
  std::string_view Line;
  const auto Core = Line_("ConvertEditToChar", EditPos.Line, Line);
  if (!Core) return false;
  CharPos = {ColumnToCharIndex(Line, std::max(EditPos.Col, 1), Core->TabStops), EditPos.Line};
  return true;
}

bool THostView::ConvertCharToEdit(const TOTACharPos& CharPos, TOTAEditPos& EditPos) {
  std::string_view Line;
  const auto Core = Line_("ConvertCharToEdit", CharPos.Line, Line);
  if (!Core) return false;
  EditPos = {CharIndexToColumn(Line, std::max(CharPos.CharIndex, 0), Core->TabStops), CharPos.Line};
  return true;
}

std::int32_t THostView::CharPosToPos(const TOTACharPos& CharPos) {
  std::string_view Line;
  std::int32_t Start = 0;
  // Failure is -1 because 0 is the valid offset of the first character.
  if (!Line_("CharPosToPos", CharPos.Line, Line, &Start)) return -1;
  return Start + CharIndexToByte(Line, std::max(CharPos.CharIndex, 0));
}

void THostView::SetTopPos(const TOTAEditPos& Pos) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter("SetTopPos", &Core);
  if (!Buffer) return;
  // Only the line has an upper limit; the column may lie beyond the text, as the cursor's may.
  FTop = {std::max(Pos.Col, 1), std::clamp(Pos.Line, 1, Buffer->LineCount())};
  Core->ViewChanged();
}

std::int32_t THostView::VisibleRows() {
  std::shared_ptr<THostCore> Core;
  return Enter("VisibleRows", &Core) ? Core->VisibleRows : 0;
}

std::int32_t THostView::VisibleColumns() {
  std::shared_ptr<THostCore> Core;
  return Enter("VisibleColumns", &Core) ? Core->VisibleColumns : 0;
}

void THostView::MoveViewToCursor() {
  std::shared_ptr<THostCore> Core;
  if (!Enter("MoveViewToCursor", &Core)) return;
  Core->Count(QStringLiteral("views moved to the cursor"));
  if (FCursor.Line < FTop.Line) FTop.Line = FCursor.Line;
  else if (FCursor.Line > FTop.Line + Core->VisibleRows - 1) FTop.Line = FCursor.Line - Core->VisibleRows + 1;
  if (FCursor.Col < FTop.Col) FTop.Col = FCursor.Col;
  else if (FCursor.Col > FTop.Col + Core->VisibleColumns - 1) FTop.Col = FCursor.Col - Core->VisibleColumns + 1;
  FTop.Line = std::max(FTop.Line, 1);
  FTop.Col = std::max(FTop.Col, 1);
  Core->ViewChanged();
}

void THostView::Scroll(std::int32_t Rows, std::int32_t Cols) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter("Scroll", &Core);
  if (!Buffer) return;
  Core->Count(QStringLiteral("scrolls"));
  FTop = {std::max(FTop.Col + Cols, 1), std::clamp(FTop.Line + Rows, 1, Buffer->LineCount())};
  Core->ViewChanged();
}

void THostView::Counted(const char* Entry, const char* Name) {
  std::shared_ptr<THostCore> Core;
  if (Enter(Entry, &Core)) Core->Count(QLatin1String(Name));
}

void THostView::Paint() {
  Counted("Paint", "paints");
  std::shared_ptr<THostCore> Core;
  if (Enter("Paint", &Core)) Core->ViewChanged();
}
void THostView::ShowObjectInspector() { Counted("ShowObjectInspector", "object inspector shown"); }
void THostView::UnElideAllBlocks() { Counted("UnElideAllBlocks", "un-elide all"); }

void THostView::ClosePage() {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter("ClosePage", &Core);
  if (!Buffer) return;
  Core->Count(QStringLiteral("pages closed"));
  // Closes the module that owns the buffer, not just this view. The local Buffer keeps the buffer
  // object alive meanwhile.
  if (const auto Module = HostModuleOf(*Core, Buffer.get())) Module->Close(false);
}

std::shared_ptr<IOTAEditBlock> THostView::Block() {
  if (!Enter("Block")) return nullptr;
  // The pointer addresses the member but shares ownership of the view, so a block held by the
  // add-in keeps its view alive. The view must itself be owned by a shared_ptr for this. Calls on
  // a held block are still refused once the view is closed or its buffer gone.
  return std::shared_ptr<IOTAEditBlock>(shared_from_this(), &FBlock);
}

std::shared_ptr<IOTAEditPosition> THostView::Position() {
  if (!Enter("Position")) return nullptr;
  return std::shared_ptr<IOTAEditPosition>(shared_from_this(), &FPosition);
}

std::shared_ptr<IOTAEditBuffer> THostView::Buffer() { return Enter("Buffer"); }

bool THostView::BookmarkRecord(std::int32_t Id) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter("BookmarkRecord", &Core);
  if (!Buffer) return false;
  if (!KnownBookmark(Id)) {
    Core->Fail(QStringLiteral("BookmarkRecord of the unknown bookmark %1").arg(Id));
    return false;
  }
  std::string_view Line;
  std::int32_t Start = 0;
  Buffer->LineAt(FCursor.Line, Line, Start);
  // Stored as a character index, not a column; BookmarkGoto turns it back with the tab stops in
  // force at that time. Recording an id again replaces its position.
  FBookmarks[Id] = {ColumnToCharIndex(Line, FCursor.Col, Core->TabStops), FCursor.Line};
  Core->Count(QStringLiteral("bookmarks"));
  return true;
}

bool THostView::BookmarkGoto(std::int32_t Id) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = Enter("BookmarkGoto", &Core);
  if (!Buffer) return false;
  const auto Found = FBookmarks.find(Id);
  // An id that was never recorded, even an unknown one, gives false without the failure that
  // BookmarkRecord reports.
  if (Found == FBookmarks.end()) return false;
  std::string_view Line;
  std::int32_t Start = 0;
  if (!Buffer->LineAt(Found->second.Line, Line, Start)) return false;
  FCursor = {CharIndexToColumn(Line, Found->second.CharIndex, Core->TabStops), Found->second.Line};
  return true;
}

// A default position stands both for a bookmark that is not set and for a refused call.
TOTACharPos THostView::BookmarkPos(std::int32_t Id) {
  if (!Enter("BookmarkPos")) return {};
  const auto Found = FBookmarks.find(Id);
  return Found == FBookmarks.end() ? TOTACharPos{} : Found->second;
}

// The block.

void* THostBlock::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAEditBlock::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAEditBlock*>(this) : nullptr;
}

// Rows and columns count from 1, so 0 can mark a refused call.
std::int32_t THostBlock::StartingRow() { return FView.Enter("StartingRow") ? FView.FBlockStart.Line : 0; }
std::int32_t THostBlock::StartingColumn() { return FView.Enter("StartingColumn") ? FView.FBlockStart.Col : 0; }
std::int32_t THostBlock::EndingRow() { return FView.Enter("EndingRow") ? FView.FBlockEnd.Line : 0; }
std::int32_t THostBlock::EndingColumn() { return FView.Enter("EndingColumn") ? FView.FBlockEnd.Col : 0; }

// Marks only the start, at the cursor. A block is made by placing the cursor, calling this, moving
// the cursor and calling EndBlock.
void THostBlock::BeginBlock() {
  if (!FView.Enter("BeginBlock")) return;
  FView.FBlockStart = FView.Cursor();
  FView.Touched();
}

void THostBlock::EndBlock() {
  if (!FView.Enter("EndBlock")) return;
  FView.FBlockEnd = FView.Cursor();
  FView.Touched();
}

void THostBlock::Reset() {
  if (!FView.Enter("Reset")) return;
  // Collapses the block onto the cursor; its style is kept.
  FView.FBlockStart = FView.FBlockEnd = FView.Cursor();
  FView.FBlockVisible = false;
  FView.Touched();
}

bool THostBlock::IsValid() {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = FView.Enter("IsValid", &Core);
  // Worked out anew on each call, since the text may have changed under the stored positions.
  return Buffer && !BlockRanges(FView, *Buffer, Core->TabStops).empty();
}

QString THostBlock::Text() {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = FView.Enter("Text", &Core);
  if (!Buffer) return QString();
  std::string Result;
  const TRanges Ranges = BlockRanges(FView, *Buffer, Core->TabStops);
  for (std::size_t I = 0; I < Ranges.size(); ++I) {
    // Only a column block has more than one range. Its rows are joined with CR LF whatever breaks
    // the buffer uses, and an empty row still gets its break.
    if (I > 0) Result += "\r\n";
    Result.append(Buffer->Bytes(), static_cast<std::size_t>(Ranges[I].first), static_cast<std::size_t>(Ranges[I].second - Ranges[I].first));
  }
  return QString::fromStdString(Result);
}

std::int32_t THostBlock::Size() {
  if (!FView.Enter("Size")) return 0;
  // Counts UTF-8 bytes of the block's text, including the breaks Text adds: rows "ab", empty and
  // "cd" give 2 + 2 + 0 + 2 + 2 = 8.
  return static_cast<std::int32_t>(Text().toUtf8().size());
}

TOTABlockType THostBlock::Style() { return FView.Enter("Style") ? FView.FBlockStyle : btNonInclusive; }

void THostBlock::SetStyle(TOTABlockType Style) {
  std::shared_ptr<THostCore> Core;
  if (!FView.Enter("SetStyle", &Core)) return;
  // An enum can carry any number a caller casts to it; a value with no case in BlockRanges is
  // refused and the former style stays.
  if (Style != btNonInclusive && Style != btLine && Style != btColumn) {
    Core->Fail(QStringLiteral("SetStyle of the unknown block style %1").arg(static_cast<std::int32_t>(Style)));
    return;
  }
  FView.FBlockStyle = Style;
  FView.Touched();
}

bool THostBlock::Visible() { return FView.Enter("Visible") && FView.FBlockVisible; }

void THostBlock::SetVisible(bool Value) {
  if (!FView.Enter("SetVisible")) return;
  FView.FBlockVisible = Value;
  FView.Touched();
}

bool THostBlock::Copy(bool Append) {
  // Validity is checked first so that a call without a block leaves the clipboard alone.
  if (!FView.Enter("Copy") || !IsValid()) return false;
  const QString Selected = Text();
  kyx::Clipboard().SetText(Append ? kyx::Clipboard().GetText() + Selected : Selected);
  return true;
}

bool THostBlock::Cut(bool Append) {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = FView.Enter("Cut", &Core);
  // A read-only buffer keeps its text and the clipboard its content.
  if (!Buffer || !Buffer->Writable(*Core, "Cut")) return false;
  // The text is deleted only after it was copied.
  return Copy(Append) && Delete();
}

bool THostBlock::Delete() {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = FView.Enter("Delete", &Core);
  if (!Buffer || !Buffer->Writable(*Core, "Delete")) return false;
  // Taken before the cursor and block change below, as the ranges are computed from the block's
  // fields.
  const TRanges Ranges = BlockRanges(FView, *Buffer, Core->TabStops);
  if (Ranges.empty()) return false;
  TByteEdits Edits;
  for (const auto& [First, Second] : Ranges)
    if (Second > First) Edits.push_back({First, Second, 0});
  // The cursor goes to the block's start; no block is left.
  FView.Cursor() = FView.FBlockStyle == btLine ? TOTAEditPos{1, FView.FBlockStart.Line} : FView.FBlockStart;
  // Collapsed before the text goes, because the old end would point into what is deleted.
  FView.FBlockStart = FView.FBlockEnd = FView.Cursor();
  FView.FBlockVisible = false;
  // Read before the call: Edits is moved in the same argument list, whose order of evaluation is
  // not fixed. Each edit needs one replacing text, here an empty one.
  const std::size_t Count = Edits.size();
  // The add-in's change: one undo step with the rest of its command's changes.
  Buffer->Replace(*Core, std::move(Edits), std::vector<std::string>(Count), /*Join=*/true);
  return true;
}

// The position.

void* THostPosition::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAEditPosition::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAEditPosition*>(this) : nullptr;
}

bool THostPosition::Move(std::int32_t Line, std::int32_t Col) {
  const auto Buffer = FView.Enter("Move");
  if (!Buffer) return false;
  std::string_view Text;
  std::int32_t Start = 0;
  // Unlike SetCursorPos, a missing line is refused and the cursor stays. The column may lie past
  // the line's end, and one below 1 becomes 1 in PlaceCursor.
  if (!Buffer->LineAt(Line, Text, Start)) return false;
  FView.PlaceCursor(*Buffer, {Col, Line});
  FView.Touched();
  return true;
}

std::int32_t THostPosition::Row() { return FView.Enter("Row") ? FView.Cursor().Line : 0; }
std::int32_t THostPosition::Column() { return FView.Enter("Column") ? FView.Cursor().Col : 0; }

bool THostPosition::Paste() {
  std::shared_ptr<THostCore> Core;
  const auto Buffer = FView.Enter("Paste", &Core);
  // A read-only buffer or a clipboard without text ends the call before anything is counted or
  // changed.
  if (!Buffer || !Buffer->Writable(*Core, "Paste") || !kyx::Clipboard().HasText()) return false;
  Core->Count(QStringLiteral("pastes"));
  // Joined to the command's undo step, as in Delete.
  Buffer->InsertAtCursor(*Core, kyx::Clipboard().GetText().toStdString(), /*Join=*/true);
  return true;
}

}  // namespace kyx::ota::host
