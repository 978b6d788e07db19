// The stand-in IDE's buffers and their views.
#pragma once

#include "Platform/ToolsAPI/Host/HostCore.h"

#include <algorithm>

namespace kyx::ota::host {

class THostModule;
class THostView;

class THostBuffer final : public IOTAEditBuffer, public std::enable_shared_from_this<THostBuffer> {
 public:
  THostBuffer(const std::shared_ptr<THostCore>& Core, QString FileName, std::string Bytes)
      : FCore(Core), FFileName(std::move(FileName)), FBytes(std::move(Bytes)) {}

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
    return Enter("GetLinesInBuffer") ? static_cast<std::int32_t>(SplitLines(FBytes).size()) : 0;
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
  void RemoveNotifier(std::int32_t Index) override {
    const auto Core = FCore.lock();
    // Removing after the close (the notifiers are released then) is harmless: nothing to do.
    if (Core && Core->OnMainThread("RemoveNotifier")) FNotifiers.Remove(*Core, Index, FClosed);
  }
  std::shared_ptr<IOTAEditView> TopView() override;

  // Host side.
  const std::string& Bytes() const { return FBytes; }
  const QString& Name() const { return FFileName; }
  bool Closed() const { return FClosed; }
  std::shared_ptr<THostView> View();

  // Replaces the bytes as one undo step and delivers Modified; nothing when they are the same.
  void Change(THostCore& Core, std::string NewBytes) {
    if (NewBytes == FBytes) return;
    FUndo.push_back({FBytes, NewBytes});
    FRedo.clear();
    FBytes = std::move(NewBytes);
    Core.Count(QStringLiteral("undo steps"));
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

  // Replaces the bytes by a file's new ones: no undo step, the stacks dropped.
  void Reload(THostCore& Core, std::string NewBytes) {
    FUndo.clear();
    FRedo.clear();
    FBytes = std::move(NewBytes);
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
  using TStep = std::pair<std::string, std::string>;  // bytes before, bytes after

  bool Step(const char* Entry, std::vector<TStep>& From, std::vector<TStep>& To, bool Backward) {
    const auto Core = Enter(Entry);
    if (!Core || From.empty()) return false;
    if (FReadOnly) {
      Core->Fail(QStringLiteral("%1 on the read-only buffer %2").arg(QLatin1String(Entry), ShortName(FFileName)));
      return false;
    }
    TStep Item = std::move(From.back());
    From.pop_back();
    FBytes = Backward ? Item.first : Item.second;
    To.push_back(std::move(Item));
    Core->Count(Backward ? QStringLiteral("undos") : QStringLiteral("redos"));
    DeliverModified(*Core);
    return true;
  }

  std::weak_ptr<THostCore> FCore;
  QString FFileName;
  std::string FBytes;
  bool FReadOnly = false;
  bool FModified = false;
  bool FClosed = false;
  std::vector<TStep> FUndo;
  std::vector<TStep> FRedo;
  TNotifierList<IOTAEditorNotifier> FNotifiers;
  std::shared_ptr<THostView> FView;
  std::weak_ptr<THostModule> FModule;
};

class THostView final : public IOTAEditView {
 public:
  explicit THostView(const std::shared_ptr<THostBuffer>& Buffer) : FBuffer(Buffer) {}

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditView::IID) || SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTAEditView*>(this);
    return nullptr;
  }

  TOTAEditPos CursorPos() override { return Enter("CursorPos") ? FCursor : TOTAEditPos{}; }
  void SetCursorPos(const TOTAEditPos& Pos) override {
    const auto Buffer = Enter("SetCursorPos");
    if (!Buffer) return;
    // The cursor stays on existing lines, possibly past a line's end.
    const auto Lines = static_cast<std::int32_t>(SplitLines(Buffer->Bytes()).size());
    FCursor.Line = std::clamp(Pos.Line, 1, Lines);
    FCursor.Col = std::max(Pos.Col, 1);
  }
  bool ConvertEditToChar(const TOTAEditPos& EditPos, TOTACharPos& CharPos) override {
    std::string_view Line;
    const auto Core = Line_("ConvertEditToChar", EditPos.Line, Line);
    if (!Core) return false;
    CharPos = {ColumnToCharIndex(Line, std::max(EditPos.Col, 1), Core->TabStops), EditPos.Line};
    return true;
  }
  bool ConvertCharToEdit(const TOTACharPos& CharPos, TOTAEditPos& EditPos) override {
    std::string_view Line;
    const auto Core = Line_("ConvertCharToEdit", CharPos.Line, Line);
    if (!Core) return false;
    EditPos = {CharIndexToColumn(Line, std::max(CharPos.CharIndex, 0), Core->TabStops), CharPos.Line};
    return true;
  }
  std::int32_t CharPosToPos(const TOTACharPos& CharPos) override {
    std::string_view Line;
    std::int32_t Start = 0;
    if (!Line_("CharPosToPos", CharPos.Line, Line, &Start)) return -1;
    return Start + CharIndexToByte(Line, std::max(CharPos.CharIndex, 0));
  }

  // Host side: the cursor without checks.
  TOTAEditPos& Cursor() { return FCursor; }

 private:
  std::shared_ptr<THostBuffer> Enter(const char* Entry) {
    auto Buffer = FBuffer.lock();
    if (!Buffer || !Buffer->Enter(Entry)) return nullptr;
    return Buffer;
  }
  // The bytes of line LineNo (from 1) and the core; null for a line that does not exist.
  std::shared_ptr<THostCore> Line_(const char* Entry, std::int32_t LineNo, std::string_view& Line,
                                   std::int32_t* Start = nullptr) {
    const auto Buffer = Enter(Entry);
    if (!Buffer) return nullptr;
    auto Core = Buffer->Enter(Entry);
    const auto Lines = SplitLines(Buffer->Bytes());
    if (LineNo < 1 || LineNo > static_cast<std::int32_t>(Lines.size())) return nullptr;
    const TLineSpan Span = Lines[static_cast<std::size_t>(LineNo) - 1];
    Line = std::string_view(Buffer->Bytes()).substr(static_cast<std::size_t>(Span.Start), static_cast<std::size_t>(Span.Length));
    if (Start != nullptr) *Start = Span.Start;
    return Core;
  }

  std::weak_ptr<THostBuffer> FBuffer;
  TOTAEditPos FCursor{1, 1};
};
}  // namespace kyx::ota::host
