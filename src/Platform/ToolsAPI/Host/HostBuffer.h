// The stand-in IDE's buffers and their views.
#pragma once

#include "Platform/ToolsAPI/Host/HostCore.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace kyx::ota::host {

class THostModule;
class THostView;

// One replacement of a change, in the bytes before it: [Start, End) gave way to Inserted bytes.
struct TByteEdit {
  std::int32_t Start = 0;
  std::int32_t End = 0;
  std::int32_t Inserted = 0;
};
// The replacements of one change, in order and apart.
using TByteEdits = std::vector<TByteEdit>;

// How a file's text was stored on disk; the buffer holds its UTF-8 form without a byte order
// mark, and a save writes it back the same way.
enum class TFileEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Latin1 };

class THostBuffer final : public IOTAEditBuffer, public std::enable_shared_from_this<THostBuffer> {
 public:
  THostBuffer(const std::shared_ptr<THostCore>& Core, QString FileName, std::string Bytes)
      : FCore(Core), FFileName(std::move(FileName)), FBytes(std::move(Bytes)) {
    FLines.Rebuild(FBytes);
  }

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditBuffer::IID) || SameInterfaceId(Id, IOTAEditor::IID) ||
        SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTAEditBuffer*>(this);
    return nullptr;
  }

  // Answers the core when the call may go on; records misuse.
  std::shared_ptr<THostCore> Enter(const char* Entry) {
    auto Core = FCore.lock();
    if (!Core || !Core->OnMainThread(Entry)) return nullptr;
    if (FClosed) {
      Core->Fail(QStringLiteral("%1 on the closed buffer %2").arg(QLatin1String(Entry), ShortName(FFileName)));
      return nullptr;
    }
    return Core;
  }

  QString FileName() override { return Enter("FileName") ? FFileName : QString(); }
  std::shared_ptr<IOTAEditReader> CreateReader() override;
  std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() override;
  std::int32_t GetLinesInBuffer() override {
    return Enter("GetLinesInBuffer") ? FLines.Count() : 0;
  }
  bool IsReadOnly() override { return Enter("IsReadOnly") && FReadOnly; }
  void SetIsReadOnly(bool Value) override {
    if (Enter("SetIsReadOnly")) FReadOnly = Value;
  }
  bool IsModified() override { return Enter("IsModified") && FModified; }
  bool Undo() override { return Step("Undo", FUndo, FRedo, true); }
  bool Redo() override { return Step("Redo", FRedo, FUndo, false); }
  void MarkModified() override {
    if (Enter("MarkModified")) FModified = true;
  }
  std::int32_t AddNotifier(const std::shared_ptr<IOTAEditorNotifier>& Notifier) override {
    const auto Core = Enter("AddNotifier");
    return Core ? FNotifiers.Add(*Core, Notifier) : -1;
  }
  void RemoveNotifier(std::int32_t Index) override { FNotifiers.RemoveAt(FCore, Index, FClosed); }
  std::shared_ptr<IOTAEditView> TopView() override;

  std::shared_ptr<IOTABufferOptions> BufferOptions() override;
  QDateTime GetCurrentDate() override { return Enter("GetCurrentDate") ? FDate : QDateTime(); }
  void Show() override;

  // Host side.
  const std::string& Bytes() const { return FBytes; }
  // The bytes of line LineNo (from 1) and the offset of its first byte; false for a line that
  // does not exist.
  bool LineAt(std::int32_t LineNo, std::string_view& Line, std::int32_t& Start) const;
  std::int32_t LineCount() const { return FLines.Count(); }
  // The line (from 1) holding byte Pos.
  std::int32_t LineOfByte(std::int32_t Pos) const { return FLines.LineOf(Pos) + 1; }
  // The line break a new line gets: the buffer's first one, CR LF when it has none.
  std::string LineBreak() const;
  // Replaces bytes [Start, End) by Text through an undoable writer, as the add-in writes: one
  // undo step and the Modified notifications. False (recorded) for a read-only buffer.
  // Join: an add-in's change, which joins the command's undo step (see Replace).
  bool Write(THostCore& Core, std::int32_t Start, std::int32_t End, const std::string& Text, bool Join = false);
  // Counts the changes of the bytes: a writer made before a change may not commit after it.
  std::uint64_t Generation() const { return FGeneration; }
  TFileEncoding Encoding() const { return FEncoding; }
  void SetEncoding(TFileEncoding Value) { FEncoding = Value; }
  // The byte offset of an edit position (past a line's end: the line's end); -1 for a line that
  // does not exist.
  std::int32_t EditToByte(const TOTAEditPos& Pos, const TTabStops& Stops) const;
  // The edit position of a byte offset.
  TOTAEditPos ByteToEdit(std::int32_t Pos, const TTabStops& Stops) const;
  // Inserts Text at the view's cursor as one undo step (a cursor past the line's end fills the
  // gap with spaces); the cursor follows the text.
  void InsertAtCursor(THostCore& Core, const std::string& Text, bool Join = false);
  // False (recorded) when the buffer is read-only.
  bool Writable(THostCore& Core, const char* Entry) {
    if (!FReadOnly) return true;
    Core.Fail(QStringLiteral("%1 on the read-only buffer %2").arg(QLatin1String(Entry), ShortName(FFileName)));
    return false;
  }
  void SetDate(const QDateTime& Date) { FDate = Date; }
  const QString& Name() const { return FFileName; }
  bool Closed() const { return FClosed; }
  // A buffer without a view (a unit kept loaded without an editor tab) answers no top view.
  bool Viewless() const { return FViewless; }
  void SetViewless(bool Value) { FViewless = Value; }
  // The top view (made on first use, in the main edit window).
  std::shared_ptr<THostView> View();
  // The views, the top one last.
  const std::vector<std::shared_ptr<THostView>>& Views() const { return FViews; }
  // A new view in edit window Window (from 0), at the cursor of the top view; it becomes the
  // top view: ViewNotification(opInsert).
  std::shared_ptr<THostView> AddView(THostCore& Core, std::int32_t Window);
  // Makes View the top view.
  void ActivateView(const std::shared_ptr<THostView>& View);
  // Closes View: ViewNotification(opRemove); it then answers nothing.
  void RemoveView(THostCore& Core, const std::shared_ptr<THostView>& View);
  std::shared_ptr<THostCore> CoreOf() const { return FCore.lock(); }

  // Replaces the bytes of Edits[I] by Texts[I] (Edits in order and apart) as one undo step and
  // delivers Modified; nothing when they are the same. In place: the cost follows the edits'
  // size, not the buffer's. A writer's change (Join) joins the undo step of the writer changes
  // made before it in the same undo group of the core (one command: see THostCore::UndoGroup).
  void Replace(THostCore& Core, TByteEdits Edits, std::vector<std::string> Texts, bool Join = false) {
    Join = Join && Core.UndoGrouping;
    TPart Item = MakePart(std::move(Edits), std::move(Texts));
    if (Item.Removed == Item.Inserted) return;
    FRedo.clear();
    ReplaceBytes(Item.Edits, Item.Inserted);
    // Typed text: one plain insertion of characters that follow the ones typed last.
    const bool Typed = FTyping && Core.UndoGrouping && Item.Edits.size() == 1 && Item.Removed.front().empty() && !Item.Inserted.front().empty() &&
                       Item.Inserted.front().find_first_of("\r\n") == std::string::npos;
    if (Join && FJoinGroup == Core.UndoGroup && !FUndo.empty()) {
      FUndo.back().Parts.push_back(std::move(Item));
    } else if (Typed && JoinsTyping(Item)) {
      FUndo.back().Parts.push_back(std::move(Item));
    } else {
      FUndo.push_back(TStep{{std::move(Item)}});
      Core.Count(QStringLiteral("undo steps"));
      FJoinGroup = Join ? Core.OpenUndoGroup(FCore) : 0;
    }
    if (Typed) {
      const TByteEdit& Edit = FUndo.back().Parts.back().Edits.front();
      const std::string& Text = FUndo.back().Parts.back().Inserted.front();
      FTypedEnd = Edit.Start + Edit.Inserted;
      FTypedWord = IsWordByte(static_cast<unsigned char>(Text.back()));
      FTypedSteps = FUndo.size();
      FTypedClock.start();
    } else {
      FTypedSteps = 0;
    }
    FDate = QDateTime::currentDateTime();
    DeliverModified(Core);
  }

  void DeliverModified(THostCore& Core) {
    FModified = true;
    Notify(Core, QStringLiteral("Editor Modified"), [](IOTAEditorNotifier& N) { N.Modified(); });
    DeliverModuleModified(Core);
  }
  void DeliverModuleModified(THostCore& Core);  // after THostModule

  template <class TCall>
  void Notify(THostCore& Core, const QString& Line, TCall&& Call) {
    Core.Journal << QStringLiteral("%1 %2").arg(Line, ShortName(FFileName));
    FNotifiers.Each(Core, Line, Call);
  }

  // While on, a change is typed text: typing without a pause joins one undo step per word.
  void SetTyping(bool Value) { FTyping = Value; }

  // Replaces the bytes by a file's new ones: no undo step, the stacks dropped.
  void Reload(THostCore& Core, std::string NewBytes, const QDateTime& Date) {
    FJoinGroup = 0;
    FTypedSteps = 0;
    FUndo.clear();
    FRedo.clear();
    const TByteEdits Edits = DiffEdits(FBytes, NewBytes);
    SetBytes(std::move(NewBytes), Edits);
    FDate = Date;
    Core.Count(QStringLiteral("reloads"));
    DeliverModified(Core);
    FModified = false;
  }

  // Closing: the editor's part (the module's comes from the module).
  void Close(THostCore& Core);
  void ReleaseNotifiers(THostCore& Core) { FNotifiers.Release(Core); }
  QStringList Leftovers() const { return FNotifiers.Leftovers(QStringLiteral("editor notifier"), ShortName(FFileName)); }
  void SetModule(const std::shared_ptr<THostModule>& Module) { FModule = Module; }
  void Rename(const QString& FileName) { FFileName = FileName; }
  void Saved() { FModified = false; }
  bool Modified() const { return FModified; }

 private:
  // One change: the edits from the bytes before to those after, and the bytes each edit
  // removed and inserted.
  struct TPart {
    TByteEdits Edits;
    std::vector<std::string> Removed;
    std::vector<std::string> Inserted;
  };
  // One undo step: its changes in the order they were made.
  struct TStep {
    std::vector<TPart> Parts;
  };
  // The change of Edits giving way to Texts, with the bytes they remove.
  TPart MakePart(TByteEdits Edits, std::vector<std::string> Texts) const;

  // The one edit between the bytes both ends of Old and New share.
  static TByteEdits DiffEdits(const std::string& Old, const std::string& New);
  // The edits that take the bytes after Edits back to those before.
  static TByteEdits InverseEdits(const TByteEdits& Edits);
  // True when a view has bookmarks, which then must follow an edit's lines.
  bool AnyViewBookmarked() const;
  // Takes the new bytes; the views' bookmarks follow the lines they were on.
  void SetBytes(std::string NewBytes, const TByteEdits& Edits);
  // Replaces the bytes of each edit by its text in place; the line index and the views'
  // bookmarks follow.
  void ReplaceBytes(const TByteEdits& Edits, const std::vector<std::string>& Texts);

  // Whether a typed insertion joins the undo step of the text typed before it: the step is still
  // the last one, the insertion follows it without a pause, and it starts no new word (a word
  // and the blanks and signs after it are one step, as editors group typing).
  bool JoinsTyping(const TPart& Item) const {
    if (FTypedSteps == 0 || FTypedSteps != FUndo.size()) return false;
    if (Item.Edits.front().Start != FTypedEnd || !FTypedClock.isValid() || FTypedClock.elapsed() > TypingPause) return false;
    const bool Word = IsWordByte(static_cast<unsigned char>(Item.Inserted.front().front()));
    return !(Word && !FTypedWord);
  }
  static bool IsWordByte(unsigned char C) {
    return C >= 0x80 || C == '_' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
  }

  bool Step(const char* Entry, std::vector<TStep>& From, std::vector<TStep>& To, bool Backward) {
    const auto Core = Enter(Entry);
    if (!Core || From.empty()) return false;
    if (!Writable(*Core, Entry)) return false;
    FJoinGroup = 0;
    FTypedSteps = 0;
    TStep Item = std::move(From.back());
    From.pop_back();
    // Backward: the last change first, each taken back; forward: in the order made.
    TByteEdits Last;
    const std::size_t Count = Item.Parts.size();
    for (std::size_t I = 0; I < Count; ++I) {
      const TPart& Part = Item.Parts[Backward ? Count - 1 - I : I];
      Last = Backward ? InverseEdits(Part.Edits) : Part.Edits;
      ReplaceBytes(Last, Backward ? Part.Removed : Part.Inserted);
    }
    PlaceCursorAfter(*Core, Last);
    FDate = QDateTime::currentDateTime();
    To.push_back(std::move(Item));
    Core->Count(Backward ? QStringLiteral("undos") : QStringLiteral("redos"));
    DeliverModified(*Core);
    return true;
  }

  // The cursor goes to the end of the text an undo or redo put back, and the view follows it.
  void PlaceCursorAfter(THostCore& Core, const TByteEdits& Edits);

  std::weak_ptr<THostCore> FCore;
  QString FFileName;
  std::string FBytes;
  TLineIndex FLines;
  std::uint64_t FGeneration = 0;
  TFileEncoding FEncoding = TFileEncoding::Utf8;
  bool FReadOnly = false;
  bool FModified = false;
  bool FClosed = false;
  bool FViewless = false;
  std::vector<TStep> FUndo;
  std::vector<TStep> FRedo;
  // The core's undo group the last undo step was opened in by a writer; 0: none open.
  std::uint64_t FJoinGroup = 0;
  // Typing (see SetTyping): the undo steps there were after the last typed insertion (0: the
  // last change was no typing), the byte after it, whether its last character was a word's, and
  // the time since.
  static constexpr qint64 TypingPause = 1000;  // ms
  bool FTyping = false;
  std::size_t FTypedSteps = 0;
  std::int32_t FTypedEnd = 0;
  bool FTypedWord = false;
  QElapsedTimer FTypedClock;
  TNotifierList<IOTAEditorNotifier> FNotifiers;
  std::vector<std::shared_ptr<THostView>> FViews;
  std::weak_ptr<THostModule> FModule;
  QDateTime FDate = QDateTime::currentDateTime();
};

// Whether edit position A comes before B (by line, then column).
inline bool EditPosBefore(const TOTAEditPos& A, const TOTAEditPos& B) {
  return A.Line < B.Line || (A.Line == B.Line && A.Col < B.Col);
}

class THostView;

// The block of a view (its state lives in the view).
class THostBlock final : public IOTAEditBlock {
 public:
  explicit THostBlock(THostView& View) : FView(View) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t StartingRow() override;
  std::int32_t StartingColumn() override;
  std::int32_t EndingRow() override;
  std::int32_t EndingColumn() override;
  void BeginBlock() override;
  void EndBlock() override;
  void Reset() override;
  bool IsValid() override;
  QString Text() override;
  std::int32_t Size() override;
  TOTABlockType Style() override;
  void SetStyle(TOTABlockType Style) override;
  bool Visible() override;
  void SetVisible(bool Value) override;
  bool Copy(bool Append) override;
  bool Cut(bool Append) override;
  bool Delete() override;

 private:
  THostView& FView;
};

// The editing position of a view: its cursor.
class THostPosition final : public IOTAEditPosition {
 public:
  explicit THostPosition(THostView& View) : FView(View) {}
  void* QueryInterface(const char* Id) override;
  bool Move(std::int32_t Line, std::int32_t Col) override;
  std::int32_t Row() override;
  std::int32_t Column() override;
  bool Paste() override;

 private:
  THostView& FView;
};

// The one view of a buffer, with its edit window's actions.
class THostView final : public IOTAEditView,
                        public IOTAEditActions,
                        public IOTAElideActions,
                        public std::enable_shared_from_this<THostView> {
 public:
  explicit THostView(const std::shared_ptr<THostBuffer>& Buffer) : FBuffer(Buffer) {}

  void* QueryInterface(const char* Id) override;
  TOTAEditPos CursorPos() override { return Enter("CursorPos") ? FCursor : TOTAEditPos{}; }
  void SetCursorPos(const TOTAEditPos& Pos) override;
  bool ConvertEditToChar(const TOTAEditPos& EditPos, TOTACharPos& CharPos) override;
  bool ConvertCharToEdit(const TOTACharPos& CharPos, TOTAEditPos& EditPos) override;
  std::int32_t CharPosToPos(const TOTACharPos& CharPos) override;
  TOTAEditPos TopPos() override { return Enter("TopPos") ? FTop : TOTAEditPos{}; }
  void SetTopPos(const TOTAEditPos& Pos) override;
  std::int32_t VisibleRows() override;
  std::int32_t VisibleColumns() override;
  void MoveViewToCursor() override;
  void Scroll(std::int32_t Rows, std::int32_t Cols) override;
  void Paint() override;
  std::shared_ptr<IOTAEditBlock> Block() override;
  std::shared_ptr<IOTAEditPosition> Position() override;
  bool BookmarkRecord(std::int32_t Id) override;
  bool BookmarkGoto(std::int32_t Id) override;
  TOTACharPos BookmarkPos(std::int32_t Id) override;
  std::shared_ptr<IOTAEditBuffer> Buffer() override;
  void ClosePage() override;
  void ShowObjectInspector() override;
  void UnElideAllBlocks() override;

  // Host side.
  // The cursor without checks.
  TOTAEditPos& Cursor() { return FCursor; }
  // The top position without checks, and setting it so.
  TOTAEditPos TopPosition() const { return FTop; }
  void PlaceTop(const TOTAEditPos& Pos) { FTop = Pos; }
  // The buffer and the core when the call may go on; records misuse.
  std::shared_ptr<THostBuffer> Enter(const char* Entry, std::shared_ptr<THostCore>* Core = nullptr);
  // Moves the cursor, kept on existing lines.
  void PlaceCursor(const THostBuffer& Buffer, const TOTAEditPos& Pos);
  // Moves the bookmarks with their lines as Edits change Old into New: a line keeps its
  // bookmark wherever it goes; the bookmark of a deleted line goes to the line that takes its
  // place, that of a replaced line stays within the replacing text.
  void FollowEdits(const std::string& Old, const std::vector<TLineSpan>& OldLines, const std::string& New,
                   const std::vector<TLineSpan>& NewLines, const TByteEdits& Edits);
  bool HasBookmarks() const { return !FBookmarks.empty(); }
  // After an edit: the cursor and the top line on lines the buffer still has (LineCount of them).
  void KeepOnLines(std::int32_t LineCount) {
    FCursor.Line = std::clamp(FCursor.Line, 1, std::max(LineCount, 1));
    FTop.Line = std::clamp(FTop.Line, 1, std::max(LineCount, 1));
  }
  // Tells the edit window that the view changed.
  void Touched() const {
    if (const auto Buffer = FBuffer.lock())
      if (const auto Core = Buffer->CoreOf()) Core->ViewChanged();
  }

  // The block's state.
  TOTAEditPos FBlockStart{1, 1};
  TOTAEditPos FBlockEnd{1, 1};
  TOTABlockType FBlockStyle = btNonInclusive;
  bool FBlockVisible = false;
  // The edit window showing the view (from 0, the main one) and whether the view was closed.
  std::int32_t EditWindow = 0;
  bool Closed = false;

 private:
  // The bytes of line LineNo (from 1) and the core; null for a line that does not exist or a
  // conversion failing on purpose.
  std::shared_ptr<THostCore> Line_(const char* Entry, std::int32_t LineNo, std::string_view& Line,
                                   std::int32_t* Start = nullptr);
  // Counts Name (an operation that only the count shows).
  void Counted(const char* Entry, const char* Name);

  std::weak_ptr<THostBuffer> FBuffer;
  TOTAEditPos FCursor{1, 1};
  TOTAEditPos FTop{1, 1};
  std::map<std::int32_t, TOTACharPos> FBookmarks;
  THostBlock FBlock{*this};
  THostPosition FPosition{*this};
};
}  // namespace kyx::ota::host
