#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include "Platform/ToolsAPI/Host/HostPositions.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kyx::ota::host {

class THostBuffer;

struct THostCore {
  std::thread::id MainThread = std::this_thread::get_id();
  mutable std::mutex FailureLock;  // failures may be recorded from any thread
  QStringList Failures;
  QStringList Journal;
  std::map<QString, std::int32_t> Counters;
  TTabStops TabStops;
  std::int32_t HookCount = 0;
  std::int32_t HookTimes = 0;
  std::vector<std::shared_ptr<THostBuffer>> Buffers;  // open buffers, the top one last
  bool ShutDown = false;

  void Fail(const QString& Text) {
    const std::lock_guard<std::mutex> Guard(FailureLock);
    Failures << Text;
  }
  bool OnMainThread(const char* Entry) {
    if (std::this_thread::get_id() == MainThread) return true;
    Fail(QStringLiteral("%1 called outside the main thread").arg(QLatin1String(Entry)));
    return false;
  }
  void Count(const QString& Name) { ++Counters[Name]; }
  // Runs a callback into a notifier; what it raises is recorded, never passed on.
  void Deliver(const QString& What, const std::function<void()>& Call) {
    try {
      Call();
    } catch (...) {
      Fail(QStringLiteral("a notifier raised during %1").arg(What));
    }
  }
};

namespace {

QString ShortName(const QString& FileName) { return QFileInfo(FileName).fileName(); }

}  // namespace

class THostView;

class THostBuffer final : public IOTAEditBuffer, public std::enable_shared_from_this<THostBuffer> {
 public:
  THostBuffer(const std::shared_ptr<THostCore>& Core, QString FileName, std::string Bytes)
      : FCore(Core), FFileName(std::move(FileName)), FBytes(std::move(Bytes)) {}

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditBuffer::IID) || SameInterfaceId(Id, IInterface::IID))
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
  std::int32_t AddNotifier(const std::shared_ptr<IOTAEditorNotifier>& Notifier) override {
    const auto Core = Enter("AddNotifier");
    if (!Core) return -1;
    if (!Notifier) {
      Core->Fail(QStringLiteral("AddNotifier without a notifier"));
      return -1;
    }
    Core->Count(QStringLiteral("registrations"));
    FNotifiers.push_back(Notifier);
    return static_cast<std::int32_t>(FNotifiers.size()) - 1;
  }
  void RemoveNotifier(std::int32_t Index) override {
    const auto Core = FCore.lock();
    if (!Core || !Core->OnMainThread("RemoveNotifier")) return;
    // Removing after the close (the notifiers are released then) is harmless: nothing to do.
    if (Index < 0 || Index >= static_cast<std::int32_t>(FNotifiers.size()) || !FNotifiers[static_cast<std::size_t>(Index)]) {
      if (!FClosed) Core->Fail(QStringLiteral("RemoveNotifier of the unknown index %1").arg(Index));
      return;
    }
    FNotifiers[static_cast<std::size_t>(Index)].reset();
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
    Core.Journal << QStringLiteral("Module Modified %1").arg(ShortName(FFileName));
  }

  void Notify(THostCore& Core, const QString& Line, const std::function<void(IOTAEditorNotifier&)>& Call) {
    Core.Journal << QStringLiteral("%1 %2").arg(Line, ShortName(FFileName));
    const auto Listeners = FNotifiers;  // a callback may remove a notifier
    for (const auto& Notifier : Listeners)
      if (Notifier) Core.Deliver(Line, [&] { Call(*Notifier); });
  }

  // Destroyed to each notifier still registered, then release.
  void ReleaseNotifiers(THostCore& Core) {
    auto Listeners = std::move(FNotifiers);
    FNotifiers.clear();
    for (const auto& Notifier : Listeners)
      if (Notifier) Core.Deliver(QStringLiteral("Destroyed"), [&] { Notifier->Destroyed(); });
  }

  void Close(THostCore& Core);

  QStringList Leftovers() const {
    QStringList Result;
    for (std::size_t I = 0; I < FNotifiers.size(); ++I)
      if (FNotifiers[I]) Result << QStringLiteral("editor notifier %1 on %2").arg(I).arg(ShortName(FFileName));
    return Result;
  }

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
  std::vector<std::shared_ptr<IOTAEditorNotifier>> FNotifiers;
  std::shared_ptr<THostView> FView;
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

std::shared_ptr<THostView> THostBuffer::View() {
  if (!FView) FView = std::make_shared<THostView>(shared_from_this());
  return FView;
}

std::shared_ptr<IOTAEditView> THostBuffer::TopView() {
  if (!Enter("TopView")) return nullptr;
  return View();
}

void THostBuffer::Close(THostCore& Core) {
  Core.Journal << QStringLiteral("IDE FileNotification ofnFileClosing %1").arg(ShortName(FFileName));
  const std::shared_ptr<IOTAEditView> TheView = View();
  Notify(Core, QStringLiteral("Editor ViewNotification opRemove"),
         [&](IOTAEditorNotifier& N) { N.ViewNotification(TheView, opRemove); });
  Core.Journal << QStringLiteral("Editor Destroyed %1").arg(ShortName(FFileName));
  ReleaseNotifiers(Core);
  Core.Journal << QStringLiteral("Module Destroyed %1").arg(ShortName(FFileName));
  FClosed = true;
}

namespace {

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
    const std::int32_t Read = Pos >= Size ? 0 : std::min(Count, Size - Pos);
    if (Read > 0) std::copy_n(Bytes.data() + Pos, Read, Buffer);
    if (Core->HookTimes > 0) {
      --Core->HookTimes;
      return Core->HookCount;
    }
    return Read;
  }

 private:
  std::shared_ptr<THostBuffer> FBuffer;
};

class THostWriter final : public IOTAEditWriter {
 public:
  explicit THostWriter(std::shared_ptr<THostBuffer> Buffer)
      : FBuffer(std::move(Buffer)), FOriginal(FBuffer->Bytes()) {}
  ~THostWriter() override { Commit(); }

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAEditWriter::IID) || SameInterfaceId(Id, IInterface::IID))
      return static_cast<IOTAEditWriter*>(this);
    return nullptr;
  }
  void CopyTo(std::int32_t Pos) override {
    if (!Move("CopyTo", Pos)) return;
    FOutput.append(FOriginal, static_cast<std::size_t>(FPos), static_cast<std::size_t>(Pos - FPos));
    FPos = Pos;
  }
  void DeleteTo(std::int32_t Pos) override {
    if (Writable("DeleteTo") && Move("DeleteTo", Pos)) {
      FPos = std::min(Pos, Size());
      FChanged = true;
    }
  }
  void Insert(const char* Text) override {
    if (!Writable("Insert") || Text == nullptr) return;
    FOutput += Text;
    FChanged = true;
  }
  std::int32_t CurrentPos() override { return FBuffer->Enter("CurrentPos") ? FPos : -1; }

 private:
  std::int32_t Size() const { return static_cast<std::int32_t>(FOriginal.size()); }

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
    if (!Core) return false;
    if (FBuffer->IsReadOnly()) {
      Core->Fail(QStringLiteral("%1 on the read-only buffer %2").arg(QLatin1String(Entry), ShortName(FBuffer->Name())));
      return false;
    }
    return true;
  }
  void Commit() {
    if (!FChanged) return;
    const auto Core = FBuffer->Enter("the writer's commit");
    if (!Core) return;
    if (FBuffer->Bytes() != FOriginal) {
      Core->Fail(QStringLiteral("a writer of %1 committed over a change made after its creation").arg(ShortName(FBuffer->Name())));
      return;
    }
    FOutput.append(FOriginal, static_cast<std::size_t>(FPos), std::string::npos);
    Core->Count(QStringLiteral("writer commits"));
    FBuffer->Change(*Core, std::move(FOutput));
  }

  std::shared_ptr<THostBuffer> FBuffer;
  std::string FOriginal;
  std::string FOutput;
  std::int32_t FPos = 0;
  bool FChanged = false;
};

}  // namespace

std::shared_ptr<IOTAEditReader> THostBuffer::CreateReader() {
  if (!Enter("CreateReader")) return nullptr;
  return std::make_shared<THostReader>(shared_from_this());
}

std::shared_ptr<IOTAEditWriter> THostBuffer::CreateUndoableWriter() {
  if (!Enter("CreateUndoableWriter")) return nullptr;
  return std::make_shared<THostWriter>(shared_from_this());
}

// The host.

TToolsAPIHost::TToolsAPIHost() : FCore(std::make_shared<THostCore>()) {}

TToolsAPIHost::~TToolsAPIHost() { ShutDown(); }

namespace {

std::shared_ptr<THostBuffer> HostBufferOf(THostCore& Core, const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  for (const auto& Open : Core.Buffers)
    if (Open.get() == Buffer.get()) return Open;
  return nullptr;
}

}  // namespace

std::shared_ptr<IOTAEditBuffer> TToolsAPIHost::OpenBuffer(const QString& FileName, const std::string& Bytes) {
  auto Buffer = std::make_shared<THostBuffer>(FCore, FileName, Bytes);
  FCore->Buffers.push_back(Buffer);
  const QString Name = ShortName(FileName);
  FCore->Journal << QStringLiteral("IDE FileNotification ofnFileOpened %1").arg(Name)
                 << QStringLiteral("Editor ViewNotification opInsert %1").arg(Name)
                 << QStringLiteral("Editor ViewActivated %1").arg(Name);
  return Buffer;
}

void TToolsAPIHost::TypeText(const std::shared_ptr<IOTAEditBuffer>& Buffer, const std::string& Text) {
  const auto Host = HostBufferOf(*FCore, Buffer);
  if (!Host || Text.empty()) return;
  const std::string& Bytes = Host->Bytes();
  TOTAEditPos& Cursor = Host->View()->Cursor();
  const TLineSpan Span = SplitLines(Bytes)[static_cast<std::size_t>(Cursor.Line) - 1];
  const std::string_view Line = std::string_view(Bytes).substr(static_cast<std::size_t>(Span.Start), static_cast<std::size_t>(Span.Length));
  const std::int32_t Index = ColumnToCharIndex(Line, Cursor.Col, FCore->TabStops);
  const std::int32_t At = Span.Start + CharIndexToByte(Line, Index);
  // Typing past the line's end fills the gap with spaces.
  const std::int32_t Units = static_cast<std::int32_t>(QString::fromUtf8(Line.data(), static_cast<qsizetype>(Line.size())).size());
  const std::string Fill(static_cast<std::size_t>(std::max(Index - Units, 0)), ' ');
  std::string NewBytes = Bytes;
  NewBytes.insert(static_cast<std::size_t>(At), Fill + Text);
  // The cursor follows the typed text.
  const std::int32_t End = At + static_cast<std::int32_t>(Fill.size() + Text.size());
  const auto Lines = SplitLines(NewBytes);
  for (std::size_t I = 0; I < Lines.size(); ++I)
    if (End <= Lines[I].Start + Lines[I].Length || I + 1 == Lines.size()) {
      const std::string_view NewLine = std::string_view(NewBytes).substr(static_cast<std::size_t>(Lines[I].Start), static_cast<std::size_t>(Lines[I].Length));
      const auto Prefix = QString::fromUtf8(NewLine.data(), End - Lines[I].Start).size();
      Cursor = {CharIndexToColumn(NewLine, static_cast<std::int32_t>(Prefix), FCore->TabStops), static_cast<std::int32_t>(I) + 1};
      break;
    }
  Host->Change(*FCore, std::move(NewBytes));
}

void TToolsAPIHost::CloseBuffer(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Host = HostBufferOf(*FCore, Buffer);
  if (!Host) return;
  Host->Close(*FCore);
  std::erase(FCore->Buffers, Host);
  // The most recent other buffer becomes top.
  if (!FCore->Buffers.empty())
    FCore->Journal << QStringLiteral("Editor ViewActivated %1").arg(ShortName(FCore->Buffers.back()->Name()));
}

std::string TToolsAPIHost::BufferBytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const {
  const auto Host = HostBufferOf(*FCore, Buffer);
  return Host ? Host->Bytes() : std::string();
}

void TToolsAPIHost::SetTabStops(const QString& Text) { FCore->TabStops = TTabStops(Text); }
QString TToolsAPIHost::TabStops() const { return FCore->TabStops.Text(); }

void TToolsAPIHost::SetReaderCountHook(std::int32_t Count, std::int32_t Times) {
  FCore->HookCount = Count;
  FCore->HookTimes = Times;
}

QStringList TToolsAPIHost::Journal() const { return FCore->Journal; }
void TToolsAPIHost::ClearJournal() { FCore->Journal.clear(); }

QStringList TToolsAPIHost::Failures() const {
  const std::lock_guard<std::mutex> Guard(FCore->FailureLock);
  return FCore->Failures;
}

QStringList TToolsAPIHost::TakeFailures() {
  const std::lock_guard<std::mutex> Guard(FCore->FailureLock);
  return std::exchange(FCore->Failures, {});
}

std::int32_t TToolsAPIHost::Counter(const QString& Name) const {
  const auto Found = FCore->Counters.find(Name);
  return Found == FCore->Counters.end() ? 0 : Found->second;
}

QStringList TToolsAPIHost::Leftovers() const {
  QStringList Result;
  for (const auto& Buffer : FCore->Buffers) Result << Buffer->Leftovers();
  return Result;
}

void TToolsAPIHost::ShutDown() {
  if (FCore->ShutDown) return;
  FCore->ShutDown = true;
  for (const auto& Buffer : FCore->Buffers) Buffer->ReleaseNotifiers(*FCore);
}

}  // namespace kyx::ota::host
