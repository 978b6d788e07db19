/*
 * Keeps a document's text as one byte string with a line index, and hands out the views, reader
 * and writer through which an add-in works on it. A writer only collects edits while it lives; its
 * destruction passes them to Replace, which records the undo step, has ReplaceBytes change the
 * text and then tells the editor's and the module's notifiers. Reload goes through SetBytes
 * instead. Both paths keep bytes, line index and view positions in step and raise the generation,
 * which exposes a writer made before the change. Reader, writer and option calls pass Enter, which
 * refuses a closed buffer.
 */
#include "Platform/ToolsAPI/Host/HostBuffer.h"

#include "Platform/ToolsAPI/Host/HostEditorKeys.h"
#include "Platform/ToolsAPI/Host/HostModule.h"

#include <cstring>

namespace kyx::ota::host {

// The last entry of FViews is the top view, so an empty list is filled first and the result is
// never null. The buffer must already be owned by a shared_ptr, since shared_from_this throws
// otherwise.
std::shared_ptr<THostView> THostBuffer::View() {
  if (FViews.empty()) FViews.push_back(std::make_shared<THostView>(shared_from_this()));
  return FViews.back();
}

// View() runs before the new view exists, so there is a top view to copy from even on a buffer not
// shown yet. The new view is in the list before the notifiers run, so they already find it on top.
std::shared_ptr<THostView> THostBuffer::AddView(THostCore& Core, std::int32_t Window) {
  const auto Top = View();
  auto Added = std::make_shared<THostView>(shared_from_this());
  Added->EditWindow = Window;
  Added->Cursor() = Top->Cursor();
  Added->PlaceTop(Top->TopPosition());
  FViews.push_back(Added);
  const std::shared_ptr<IOTAEditView> Shown = Added;
  Notify(Core, QStringLiteral("Editor ViewNotification opInsert"), [&](IOTAEditorNotifier& N) { N.ViewNotification(Shown, opInsert); });
  return Added;
}

// The order of FViews is the stacking order, so moving the entry to the end is all it takes. A
// view that is not in the list is ignored, not added.
void THostBuffer::ActivateView(const std::shared_ptr<THostView>& View) {
  const auto Found = std::find(FViews.begin(), FViews.end(), View);
  if (Found == FViews.end()) return;
  FViews.erase(Found);
  FViews.push_back(View);
}

// Removing a view that is not in the list, for instance a second time, does nothing and sends no
// notification.
void THostBuffer::RemoveView(THostCore& Core, const std::shared_ptr<THostView>& View) {
  if (std::erase(FViews, View) == 0) return;
  const std::shared_ptr<IOTAEditView> Gone = View;
  Notify(Core, QStringLiteral("Editor ViewNotification opRemove"), [&](IOTAEditorNotifier& N) { N.ViewNotification(Gone, opRemove); });
  // Set only after the notifiers ran, so the view is not yet marked closed while they are told of
  // its removal.
  View->Closed = true;
}

std::shared_ptr<IOTAEditView> THostBuffer::TopView() {
  // Enter comes first, so misuse is recorded for a viewless buffer too.
  if (!Enter("TopView") || FViewless) return nullptr;
  return View();
}

void THostBuffer::Close(THostCore& Core) {
  View();  // a buffer closes with at least one view
  // Walks a copy of the list, because a notifier may add or remove views, which would invalidate
  // iterators into FViews.
  for (const auto& Each : std::vector<std::shared_ptr<THostView>>(FViews)) {
    const std::shared_ptr<IOTAEditView> TheView = Each;
    Notify(Core, QStringLiteral("Editor ViewNotification opRemove"),
           [&](IOTAEditorNotifier& N) { N.ViewNotification(TheView, opRemove); });
  }
  Core.Journal << QStringLiteral("Editor Destroyed %1").arg(ShortName(FFileName));
  ReleaseNotifiers(Core);
  // Last, since from here on Enter records a failure and refuses; the notifiers called above can
  // still use the buffer.
  FClosed = true;
}

// Line points into FBytes, not to a copy, so it must not be used after the next change of the
// bytes.
bool THostBuffer::LineAt(std::int32_t LineNo, std::string_view& Line, std::int32_t& Start) const {
  if (LineNo < 1 || LineNo > FLines.Count()) return false;
  const TLineSpan Span = FLines.Span(FBytes, LineNo - 1);
  Line = std::string_view(FBytes).substr(static_cast<std::size_t>(Span.Start), static_cast<std::size_t>(Span.Length));
  Start = Span.Start;
  return true;
}

// Goes from column to character index to byte, because tabs widen columns and a character can take
// several UTF-8 bytes. A column below 1 counts as 1.
std::int32_t THostBuffer::EditToByte(const TOTAEditPos& Pos, const TTabStops& Stops) const {
  std::string_view Line;
  std::int32_t Start = 0;
  if (!LineAt(Pos.Line, Line, Start)) return -1;
  return Start + CharIndexToByte(Line, ColumnToCharIndex(Line, std::max(Pos.Col, 1), Stops));
}

namespace {

}  // namespace

// "abcd" to "abXd" shares two bytes in front and one behind, which gives {2, 3, 1}. Equal strings
// give one empty edit at the end.
TByteEdits THostBuffer::DiffEdits(const std::string& Old, const std::string& New) {
  const std::size_t Shorter = std::min(Old.size(), New.size());
  std::size_t Prefix = 0;
  while (Prefix < Shorter && Old[Prefix] == New[Prefix]) ++Prefix;
  // The suffix may only use what the prefix left of the shorter string, or the two would overlap:
  // "aa" to "aaa" has prefix 2 and suffix 0, so one byte is inserted at 2.
  std::size_t Suffix = 0;
  while (Suffix < Shorter - Prefix && Old[Old.size() - 1 - Suffix] == New[New.size() - 1 - Suffix]) ++Suffix;
  return {{static_cast<std::int32_t>(Prefix), static_cast<std::int32_t>(Old.size() - Suffix),
           static_cast<std::int32_t>(New.size() - Suffix - Prefix)}};
}

// Delta is how far the earlier edits shifted the text, as the result must be in positions after
// the change. {2, 4, 5} and {10, 10, 1} become {2, 7, 2} and {13, 14, 0}: the first adds three
// bytes, so the second starts at 13.
TByteEdits THostBuffer::InverseEdits(const TByteEdits& Edits) {
  TByteEdits Inverse;
  std::int32_t Delta = 0;
  for (const TByteEdit& Edit : Edits) {
    Inverse.push_back({Edit.Start + Delta, Edit.Start + Delta + Edit.Inserted, Edit.End - Edit.Start});
    Delta += Edit.Inserted - (Edit.End - Edit.Start);
  }
  return Inverse;
}

bool THostBuffer::AnyViewBookmarked() const {
  return std::any_of(FViews.begin(), FViews.end(), [](const auto& Each) { return Each->HasBookmarks(); });
}

void THostBuffer::SetBytes(std::string NewBytes, const TByteEdits& Edits) {
  const std::string_view New(NewBytes);
  if (AnyViewBookmarked()) {
    // The new index is built beside the old one because the bookmarks need the line spans from
    // before and after the change. A single edit updates the index; with several it is rebuilt.
    TLineIndex NewLines = FLines;
    if (Edits.size() == 1) NewLines.Update(New, Edits.front().Start, Edits.front().End, Edits.front().Inserted);
    else NewLines.Rebuild(New);
    const auto OldSpans = FLines.Spans(FBytes);
    const auto NewSpans = NewLines.Spans(New);
    for (const auto& Each : FViews) Each->FollowEdits(FBytes, OldSpans, NewBytes, NewSpans, Edits);
    FLines = std::move(NewLines);
  } else if (Edits.size() == 1) {
    FLines.Update(New, Edits.front().Start, Edits.front().End, Edits.front().Inserted);
  } else {
    FLines.Rebuild(New);
  }
  // The bytes are replaced only now, since FollowEdits above still reads the old ones. New refers
  // to NewBytes and must not be used after this move.
  FBytes = std::move(NewBytes);
  for (const auto& Each : FViews) Each->KeepOnLines(LineCount());
  ++FGeneration;
}

// Must run before the edits are applied: the removed text, which undo puts back, is read from the
// current bytes.
THostBuffer::TPart THostBuffer::MakePart(TByteEdits Edits, std::vector<std::string> Texts) const {
  TPart Item;
  for (const TByteEdit& Edit : Edits)
    Item.Removed.push_back(FBytes.substr(static_cast<std::size_t>(Edit.Start), static_cast<std::size_t>(Edit.End - Edit.Start)));
  Item.Edits = std::move(Edits);
  Item.Inserted = std::move(Texts);
  return Item;
}

void THostBuffer::ReplaceBytes(const TByteEdits& Edits, const std::vector<std::string>& Texts) {
  // From the last edit back: the positions of the earlier ones stay those of the old bytes, and
  // the line index stays the index of the bytes as they are after each edit.
  const auto InPlace = [&] {
    for (std::size_t I = Edits.size(); I-- > 0;) {
      const TByteEdit& Edit = Edits[I];
      FBytes.replace(static_cast<std::size_t>(Edit.Start), static_cast<std::size_t>(Edit.End - Edit.Start), Texts[I]);
      // The index is given the changed bytes but the edit's old range, so this has to follow the
      // replacement directly.
      FLines.Update(FBytes, Edit.Start, Edit.End, static_cast<std::int32_t>(Texts[I].size()));
    }
  };
  if (AnyViewBookmarked()) {
    // The whole text is copied only when a bookmark has to be carried along; otherwise the cost
    // stays with the edits.
    const std::string Old = FBytes;
    const std::vector<TLineSpan> OldLines = FLines.Spans(Old);
    InPlace();
    const std::vector<TLineSpan> NewLines = FLines.Spans(FBytes);
    for (const auto& Each : FViews) Each->FollowEdits(Old, OldLines, FBytes, NewLines, Edits);
  } else {
    InPlace();
  }
  for (const auto& Each : FViews) Each->KeepOnLines(LineCount());
  ++FGeneration;
}

// With {2, 4, 5} and {10, 12, 1} the first edit shifts the text by 3, so the cursor lands at byte
// 10 + 3 + 1 = 14, right after the last text put in.
void THostBuffer::PlaceCursorAfter(THostCore& Core, const TByteEdits& Edits) {
  if (Edits.empty()) return;
  // The edits are in the positions before the change: the last one's end moved by the others.
  std::int32_t Delta = 0;
  for (std::size_t I = 0; I + 1 < Edits.size(); ++I) Delta += Edits[I].Inserted - (Edits[I].End - Edits[I].Start);
  const TByteEdit& Last = Edits.back();
  View()->Cursor() = ByteToEdit(Last.Start + Delta + Last.Inserted, Core.TabStops);
  KeepCursorVisible(Core, *this);
}

// An offset outside the buffer is clamped to its ends, and one beyond the line's span counts as
// the end of that line.
TOTAEditPos THostBuffer::ByteToEdit(std::int32_t Pos, const TTabStops& Stops) const {
  Pos = std::clamp(Pos, 0, static_cast<std::int32_t>(FBytes.size()));
  const std::int32_t Index = FLines.LineOf(Pos);
  const TLineSpan Span = FLines.Span(FBytes, Index);
  const std::string_view Line = std::string_view(FBytes).substr(static_cast<std::size_t>(Span.Start), static_cast<std::size_t>(Span.Length));
  const std::int32_t InLine = std::clamp(Pos - Span.Start, 0, Span.Length);
  // Character indexes count UTF-16 units, so the bytes before the position are decoded to count
  // them: in "aéb", byte offset 3 is index 2.
  const auto Prefix = QString::fromUtf8(Line.data(), InLine).size();
  return {CharIndexToColumn(Line, static_cast<std::int32_t>(Prefix), Stops), Index + 1};
}

// Only the first break decides, even when the buffer mixes several kinds. A CR that is the very
// last byte counts as a lone CR.
std::string THostBuffer::LineBreak() const {
  const std::size_t At = FBytes.find_first_of("\r\n");
  if (At == std::string::npos) return "\r\n";
  if (FBytes[At] == '\n') return "\n";
  return At + 1 < FBytes.size() && FBytes[At + 1] == '\n' ? "\r\n" : "\r";
}

void THostBuffer::InsertAtCursor(THostCore& Core, const std::string& Text, bool Join) {
  TOTAEditPos& Cursor = View()->Cursor();
  // An undo may have taken the cursor's line away: it stays on the last line then.
  Cursor.Line = std::clamp(Cursor.Line, 1, LineCount());
  std::string_view Line;
  std::int32_t Start = 0;
  LineAt(Cursor.Line, Line, Start);
  const std::int32_t Index = ColumnToCharIndex(Line, Cursor.Col, Core.TabStops);
  const std::int32_t At = Start + CharIndexToByte(Line, Index);
  // Typing past the line's end fills the gap with spaces.
  const std::int32_t Units = static_cast<std::int32_t>(QString::fromUtf8(Line.data(), static_cast<qsizetype>(Line.size())).size());
  // An index of 5 on a line of 3 units puts two spaces before Text; within the line the difference
  // is not positive and nothing is added.
  const std::string Inserted = std::string(static_cast<std::size_t>(std::max(Index - Units, 0)), ' ') + Text;
  // Write changes the bytes and runs notifiers, so Line is stale afterwards and the view is
  // fetched anew instead of reusing Cursor.
  if (!Write(Core, At, At, Inserted, Join)) return;
  // The cursor follows the inserted text.
  View()->Cursor() = ByteToEdit(At + static_cast<std::int32_t>(Inserted.size()), Core.TabStops);
}

void THostBuffer::Show() {
  const auto Core = Enter("Show");
  if (!Core) return;
  if (const auto Module = FModule.lock()) ActivateModule(*Core, Module);
}

namespace {

// The editor options of a buffer: the host's.
class THostBufferOptions final : public IOTABufferOptions {
 public:
  explicit THostBufferOptions(std::shared_ptr<THostBuffer> Buffer) : FBuffer(std::move(Buffer)) {}
  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTABufferOptions::IID) || SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTABufferOptions*>(this);
    return nullptr;
  }
  // The options hold no values of their own: each call reads the core's current setting, and
  // answers empty, zero or false when Enter refuses.
  QString TabStops() override {
    const auto Core = FBuffer->Enter("TabStops");
    return Core ? Core->TabStops.Text() : QString();
  }
  std::int32_t BlockIndent() override {
    const auto Core = FBuffer->Enter("BlockIndent");
    return Core ? Core->BlockIndent : 0;
  }
  bool UseTabCharacter() override {
    const auto Core = FBuffer->Enter("UseTabCharacter");
    return Core && Core->UseTabCharacter;
  }

 private:
  std::shared_ptr<THostBuffer> FBuffer;
};

// Reads the buffer's bytes as they are at each call, so a reader made before a change sees the new
// text. It shares ownership of the buffer, but once that is closed GetText answers -1.
class THostReader final : public IOTAEditReader {
 public:
  explicit THostReader(std::shared_ptr<THostBuffer> Buffer) : FBuffer(std::move(Buffer)) {}
  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditReader::IID) || SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTAEditReader*>(this);
    return nullptr;
  }
  std::int32_t GetText(std::int32_t Pos, char* Buffer, std::int32_t Count) override {
    const auto Core = FBuffer->Enter("GetText");
    if (!Core) return -1;
    if (Pos < 0 || Count < 0 || (Buffer == nullptr && Count > 0)) {
      Core->Fail(QStringLiteral("GetText(%1, %2) with a bad argument").arg(Pos).arg(Count));
      return -1;
    }
    Core->Count(QStringLiteral("reads"));
    const std::string& Bytes = FBuffer->Bytes();
    const auto Size = static_cast<std::int32_t>(Bytes.size());
    // Reading at or past the end gives 0, and a read across it is cut short: with 10 bytes,
    // position 8 and count 5 yield 2. No terminating zero is written.
    const std::int32_t Read = Pos >= Size ? 0 : std::min(Count, Size - Pos);
    if (Read > 0) std::copy_n(Bytes.data() + Pos, Read, Buffer);
    // While HookTimes lasts, the caller is told HookCount instead of the real count, although the
    // bytes were copied as usual.
    if (Core->HookTimes > 0) {
      --Core->HookTimes;
      return Core->HookCount;
    }
    return Read;
  }

 private:
  std::shared_ptr<THostBuffer> FBuffer;
};

// Moves forward through the original bytes and collects edits in their positions. On "abcdef",
// CopyTo(2), DeleteTo(4), Insert("X"), CopyTo(5), Insert("Y") gives {2, 4, 1} and {5, 5, 1}, hence
// "abXeYf". Nothing reaches the buffer until the writer is destroyed, so whoever holds it must let
// go before reading the result.
class THostWriter final : public IOTAEditWriter {
 public:
  // Join: the writer is one the add-in made, whose change joins the command's undo step.
  THostWriter(std::shared_ptr<THostBuffer> Buffer, bool Join)
      : FBuffer(std::move(Buffer)), FGeneration(FBuffer->Generation()), FJoin(Join) {}
  ~THostWriter() override { Commit(); }

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditWriter::IID) || SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTAEditWriter*>(this);
    return nullptr;
  }
  void CopyTo(std::int32_t Pos) override {
    // Move also clamps Pos through its reference, so the position stored below never lies past the
    // end.
    if (!Move("CopyTo", Pos) || !Current("CopyTo")) return;
    FPos = Pos;
  }
  void DeleteTo(std::int32_t Pos) override {
    if (Writable("DeleteTo") && Move("DeleteTo", Pos)) {
      Edited(std::min(Pos, Size()), nullptr);
      FPos = std::min(Pos, Size());
      FChanged = true;
    }
  }
  void Insert(const char* Text) override {
    if (!Writable("Insert") || Text == nullptr) return;
    Edited(FPos, Text);
    FChanged = true;
  }
  std::int32_t CurrentPos() override { return FBuffer->Enter("CurrentPos") ? FPos : -1; }

 private:
  // The bytes the writer was made on: the buffer's, as long as nothing else changed them.
  const std::string& Original() const { return FBuffer->Bytes(); }
  std::int32_t Size() const { return static_cast<std::int32_t>(Original().size()); }
  // False (recorded) when the buffer changed after the writer was made.
  bool Current(const char* Entry) {
    if (FBuffer->Generation() == FGeneration) return true;
    if (const auto Core = FBuffer->Enter(Entry))
      Core->Fail(QStringLiteral("a writer of %1 used after a change made after its creation").arg(ShortName(FBuffer->Name())));
    FStale = true;
    return false;
  }
  // Records that the original bytes from the position up to End gave way to Text (may be
  // null); an edit right after the last one joins it. The buffer's bytes are not copied: the
  // commit replaces the edited spans in place.
  void Edited(std::int32_t End, const char* Text) {
    // Comparing with the last edit's end keeps the edits in order and apart, as Replace requires:
    // a deletion and the insertion after it become one replacement, while copied bytes in between
    // start a new one.
    if (FEdits.empty() || FEdits.back().End != FPos) {
      FEdits.push_back({FPos, FPos, 0});
      FTexts.emplace_back();
    }
    FEdits.back().End = End;
    if (Text != nullptr) FTexts.back() += Text;
    FEdits.back().Inserted = static_cast<std::int32_t>(FTexts.back().size());
  }

  // Checks a forward move to Pos (clamped to the end); refuses a backward one.
  std::shared_ptr<THostCore> Move(const char* Entry, std::int32_t& Pos) {
    auto Core = FBuffer->Enter(Entry);
    if (!Core) return nullptr;
    Pos = std::min(Pos, Size());
    if (Pos < FPos) {
      Core->Fail(QStringLiteral("%1(%2) moves back from %3").arg(QLatin1String(Entry)).arg(Pos).arg(FPos));
      return nullptr;
    }
    return Core;
  }
  bool Writable(const char* Entry) {
    const auto Core = FBuffer->Enter(Entry);
    return Core && FBuffer->Writable(*Core, Entry);
  }
  void Commit() {
    // A stale writer has already recorded its failure, so it drops its edits without a second one.
    if (!FChanged || FStale) return;
    const auto Core = FBuffer->Enter("the writer's commit");
    if (!Core) return;
    // The collected positions belong to the bytes of FGeneration; applied to later bytes they
    // would hit the wrong text.
    if (FBuffer->Generation() != FGeneration) {
      Core->Fail(QStringLiteral("a writer of %1 committed over a change made after its creation").arg(ShortName(FBuffer->Name())));
      return;
    }
    Core->Count(QStringLiteral("writer commits"));
    FBuffer->Replace(*Core, std::move(FEdits), std::move(FTexts), FJoin);
  }

  std::shared_ptr<THostBuffer> FBuffer;
  std::uint64_t FGeneration;
  bool FJoin;
  bool FStale = false;
  std::int32_t FPos = 0;
  bool FChanged = false;
  TByteEdits FEdits;
  std::vector<std::string> FTexts;  // the bytes each of FEdits inserts
};

}  // namespace

std::shared_ptr<IOTABufferOptions> THostBuffer::BufferOptions() {
  if (!Enter("BufferOptions")) return nullptr;
  return std::make_shared<THostBufferOptions>(shared_from_this());
}

std::shared_ptr<IOTAEditReader> THostBuffer::CreateReader() {
  if (!Enter("CreateReader")) return nullptr;
  return std::make_shared<THostReader>(shared_from_this());
}

std::shared_ptr<IOTAEditWriter> THostBuffer::CreateUndoableWriter() {
  if (!Enter("CreateUndoableWriter")) return nullptr;
  // Joining lets several writers of one command share an undo step, provided the core groups undo.
  return std::make_shared<THostWriter>(shared_from_this(), /*Join=*/true);
}

bool THostBuffer::Write(THostCore& Core, std::int32_t Start, std::int32_t End, const std::string& Text, bool Join) {
  if (!Writable(Core, "an edit")) return false;
  // The writer is local, so its destructor commits before the caller goes on; InsertAtCursor
  // relies on this when it places the cursor. For a plain insertion Start equals End, and the
  // empty deletion merges with the inserted text.
  THostWriter Writer(shared_from_this(), Join);
  Writer.CopyTo(Start);
  Writer.DeleteTo(End);
  Writer.Insert(Text.c_str());
  return true;  // the writer commits as it goes
}

// The module is held weakly, so a buffer without a living module still refreshes the view and
// skips the module's notifiers.
void THostBuffer::DeliverModuleModified(THostCore& Core) {
  Core.ViewChanged();
  if (const auto Module = FModule.lock()) Module->Notify(Core, QStringLiteral("Module Modified"), [](IOTAModuleNotifier& N) { N.Modified(); });
}
}  // namespace kyx::ota::host
