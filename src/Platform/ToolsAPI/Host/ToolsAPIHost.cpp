#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include "Platform/ToolsAPI/Host/HostPositions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kyx::ota::host {

class THostBuffer;
class THostModule;
struct THostCore;

// The notifiers of one kind registered at one place: held by their counted reference; indexes
// from 0 stay valid after removals.
template <class TNotifier>
struct TNotifierList {
  std::vector<std::shared_ptr<TNotifier>> Items;

  std::int32_t Add(THostCore& Core, const std::shared_ptr<TNotifier>& Notifier);
  // Quiet: a removal after the place was released (nothing to do, nothing recorded).
  void Remove(THostCore& Core, std::int32_t Index, bool Quiet);
  // Delivers Call to each notifier; a callback may remove notifiers meanwhile.
  template <class TCall>
  void Each(THostCore& Core, const QString& What, TCall&& Call) const;
  // Destroyed to each notifier still registered, then release.
  void Release(THostCore& Core);
  QStringList Leftovers(const QString& Kind, const QString& Place) const {
    QStringList Result;
    for (std::size_t I = 0; I < Items.size(); ++I)
      if (Items[I]) Result << QStringLiteral("%1 %2 on %3").arg(Kind).arg(I).arg(Place);
    return Result;
  }
};

struct THostCore {
  std::thread::id MainThread = std::this_thread::get_id();
  mutable std::mutex FailureLock;  // failures may be recorded from any thread
  QStringList Failures;
  QStringList Journal;
  std::map<QString, std::int32_t> Counters;
  TTabStops TabStops;
  std::int32_t HookCount = 0;
  std::int32_t HookTimes = 0;
  std::vector<std::shared_ptr<THostModule>> Modules;  // open modules, the top one last
  TNotifierList<IOTAIDENotifier> IDENotifiers;
  std::set<std::string> Disabled;  // ids of the services switched off
  std::vector<std::shared_ptr<IOTAMessageGroup>> MessageGroups;
  std::vector<TToolMessage> Messages;
  QStringList ShownGroups;
  TToolsAPIHost::TSaveAnswer SaveAnswer = TToolsAPIHost::TSaveAnswer::Cancel;
  bool ShutDown = false;

  bool Enabled(const char* Id) const { return Disabled.count(Id) == 0; }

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
  // True when Index lies in a list of Size items; records the call of Entry otherwise.
  bool InRange(const char* Entry, std::int32_t Index, std::size_t Size) {
    if (Index >= 0 && static_cast<std::size_t>(Index) < Size) return true;
    Fail(QStringLiteral("%1(%2) out of range").arg(QLatin1String(Entry)).arg(Index));
    return false;
  }
  // Delivers a file notification to the IDE notifiers.
  void FileNotification(TOTAFileNotification Code, const QString& FileName);
  // The open module of FileName (compared case-insensitively), or null.
  std::shared_ptr<THostModule> ModuleOf(const QString& FileName) const;
};

template <class TNotifier>
std::int32_t TNotifierList<TNotifier>::Add(THostCore& Core, const std::shared_ptr<TNotifier>& Notifier) {
  if (!Notifier) {
    Core.Fail(QStringLiteral("AddNotifier without a notifier"));
    return -1;
  }
  Core.Count(QStringLiteral("registrations"));
  Items.push_back(Notifier);
  return static_cast<std::int32_t>(Items.size()) - 1;
}

template <class TNotifier>
void TNotifierList<TNotifier>::Remove(THostCore& Core, std::int32_t Index, bool Quiet) {
  if (Index < 0 || Index >= static_cast<std::int32_t>(Items.size()) || !Items[static_cast<std::size_t>(Index)]) {
    if (!Quiet) Core.Fail(QStringLiteral("RemoveNotifier of the unknown index %1").arg(Index));
    return;
  }
  Items[static_cast<std::size_t>(Index)].reset();
}

template <class TNotifier>
template <class TCall>
void TNotifierList<TNotifier>::Each(THostCore& Core, const QString& What, TCall&& Call) const {
  const auto Listeners = Items;
  for (const auto& Notifier : Listeners)
    if (Notifier) Core.Deliver(What, [&] { Call(*Notifier); });
}

template <class TNotifier>
void TNotifierList<TNotifier>::Release(THostCore& Core) {
  auto Listeners = std::move(Items);
  Items.clear();
  for (const auto& Notifier : Listeners)
    if (Notifier) Core.Deliver(QStringLiteral("Destroyed"), [&] { Notifier->Destroyed(); });
}

void THostCore::FileNotification(TOTAFileNotification Code, const QString& FileName) {
  Journal << QStringLiteral("IDE FileNotification %1 %2").arg(FileNotificationName(Code), QFileInfo(FileName).fileName());
  IDENotifiers.Each(*this, QStringLiteral("FileNotification"), [&](IOTAIDENotifier& N) {
    bool Cancel = false;
    N.FileNotification(Code, FileName, Cancel);
  });
}

namespace {

QString ShortName(const QString& FileName) { return QFileInfo(FileName).fileName(); }

}  // namespace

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

std::shared_ptr<THostView> THostBuffer::View() {
  if (!FView) FView = std::make_shared<THostView>(shared_from_this());
  return FView;
}

std::shared_ptr<IOTAEditView> THostBuffer::TopView() {
  if (!Enter("TopView")) return nullptr;
  return View();
}

void THostBuffer::Close(THostCore& Core) {
  const std::shared_ptr<IOTAEditView> TheView = View();
  Notify(Core, QStringLiteral("Editor ViewNotification opRemove"),
         [&](IOTAEditorNotifier& N) { N.ViewNotification(TheView, opRemove); });
  Core.Journal << QStringLiteral("Editor Destroyed %1").arg(ShortName(FFileName));
  ReleaseNotifiers(Core);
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

// A module: one source file and its buffer (a project's module file is its ".dproj", its
// buffer the ".dpr").
class THostModule final : public IOTAModule, public std::enable_shared_from_this<THostModule> {
 public:
  THostModule(const std::shared_ptr<THostCore>& Core, std::shared_ptr<THostBuffer> Buffer)
      : FCore(Core), FBuffer(std::move(Buffer)) {}

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAModule::IID) || SameInterfaceId(Id, IInterface::IID)) return static_cast<IOTAModule*>(this);
    return nullptr;
  }
  std::shared_ptr<THostCore> Enter(const char* Entry) {
    auto Core = FCore.lock();
    if (!Core || !Core->OnMainThread(Entry)) return nullptr;
    if (FClosed) {
      Core->Fail(QStringLiteral("%1 on the closed module %2").arg(QLatin1String(Entry), ShortName(FBuffer->Name())));
      return nullptr;
    }
    return Core;
  }

  QString FileName() override { return Enter("FileName") ? FBuffer->Name() : QString(); }
  std::int32_t ModuleFileCount() override { return Enter("ModuleFileCount") ? 1 : 0; }
  std::shared_ptr<IOTAEditor> ModuleFileEditors(std::int32_t Index) override {
    const auto Core = Enter("ModuleFileEditors");
    if (!Core || !Core->InRange("ModuleFileEditors", Index, 1)) return nullptr;
    return FBuffer;
  }
  std::int32_t AddNotifier(const std::shared_ptr<IOTAModuleNotifier>& Notifier) override {
    const auto Core = Enter("AddNotifier");
    return Core ? FNotifiers.Add(*Core, Notifier) : -1;
  }
  void RemoveNotifier(std::int32_t Index) override {
    const auto Core = FCore.lock();
    if (Core && Core->OnMainThread("RemoveNotifier")) FNotifiers.Remove(*Core, Index, FClosed);
  }
  bool Save() override {
    const auto Core = Enter("Save");
    return Core && SaveFile(*Core);
  }
  void MarkModified() override {
    if (const auto Core = Enter("MarkModified")) {
      Core->Count(QStringLiteral("module marks"));
      FMarked = true;
    }
  }
  bool IsModified() override { return Enter("IsModified") && Modified(); }
  bool Close(bool Force) override;

  // Host side.
  const std::shared_ptr<THostBuffer>& Buffer() const { return FBuffer; }
  bool Modified() const { return FMarked || FBuffer->Modified(); }
  template <class TCall>
  void Notify(THostCore& Core, const QString& Line, TCall&& Call) {
    Core.Journal << QStringLiteral("%1 %2").arg(Line, ShortName(FBuffer->Name()));
    FNotifiers.Each(Core, Line, Call);
  }
  // BeforeSave, the file written atomically, AfterSave.
  bool SaveFile(THostCore& Core) {
    Notify(Core, QStringLiteral("Module BeforeSave"), [](IOTAModuleNotifier& N) { N.BeforeSave(); });
    QSaveFile File(FBuffer->Name());
    const std::string& Bytes = FBuffer->Bytes();
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size()) ||
        !File.commit()) {
      Core.Fail(QStringLiteral("Save could not write %1: %2").arg(FBuffer->Name(), File.errorString()));
      return false;
    }
    Core.Count(QStringLiteral("saves"));
    FMarked = false;
    FBuffer->Saved();
    Notify(Core, QStringLiteral("Module AfterSave"), [](IOTAModuleNotifier& N) { N.AfterSave(); });
    return true;
  }
  void Rename(THostCore& Core, const QString& NewName) {
    FBuffer->Rename(NewName);
    Notify(Core, QStringLiteral("Module ModuleRenamed"), [&](IOTAModuleNotifier& N) { N.ModuleRenamed(NewName); });
  }
  // The closing notifications; the module then answers nothing.
  void CloseNow(THostCore& Core) {
    Core.FileNotification(ofnFileClosing, FBuffer->Name());
    FBuffer->Close(Core);
    Core.Journal << QStringLiteral("Module Destroyed %1").arg(ShortName(FBuffer->Name()));
    FNotifiers.Release(Core);
    FClosed = true;
  }
  void ReleaseNotifiers(THostCore& Core) {
    FNotifiers.Release(Core);
    FBuffer->ReleaseNotifiers(Core);
  }
  QStringList Leftovers() const {
    return FBuffer->Leftovers() + FNotifiers.Leftovers(QStringLiteral("module notifier"), ShortName(FBuffer->Name()));
  }

 private:
  std::weak_ptr<THostCore> FCore;
  std::shared_ptr<THostBuffer> FBuffer;
  TNotifierList<IOTAModuleNotifier> FNotifiers;
  bool FMarked = false;
  bool FClosed = false;
};

void THostBuffer::DeliverModuleModified(THostCore& Core) {
  if (const auto Module = FModule.lock()) Module->Notify(Core, QStringLiteral("Module Modified"), [](IOTAModuleNotifier& N) { N.Modified(); });
}

namespace {

std::shared_ptr<THostModule> HostModuleOf(THostCore& Core, const void* Object) {
  for (const auto& Open : Core.Modules)
    if (Open.get() == Object || Open->Buffer().get() == Object) return Open;
  return nullptr;
}

std::shared_ptr<THostBuffer> HostBufferOf(THostCore& Core, const void* Object) {
  const auto Module = HostModuleOf(Core, Object);
  return Module ? Module->Buffer() : nullptr;
}

// Closes Module: the closing notifications, then the most recent other buffer becomes top.
void CloseModule(THostCore& Core, const std::shared_ptr<THostModule>& Module) {
  Module->CloseNow(Core);
  std::erase(Core.Modules, Module);
  if (!Core.Modules.empty()) {
    const auto& Top = Core.Modules.back()->Buffer();
    Top->Notify(Core, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(Top->View()); });
  }
}

}  // namespace

std::shared_ptr<THostModule> THostCore::ModuleOf(const QString& FileName) const {
  for (const auto& Module : Modules)
    if (Module->Buffer()->Name().compare(FileName, Qt::CaseInsensitive) == 0) return Module;
  return nullptr;
}

bool THostModule::Close(bool Force) {
  const auto Core = Enter("Close");
  if (!Core) return false;
  if (!Force && Modified()) {
    Core->Count(QStringLiteral("save questions"));
    switch (Core->SaveAnswer) {
      case TToolsAPIHost::TSaveAnswer::Cancel:
        return false;
      case TToolsAPIHost::TSaveAnswer::Save:
        if (!SaveFile(*Core)) return false;
        break;
      case TToolsAPIHost::TSaveAnswer::Discard:
        break;
    }
  }
  CloseModule(*Core, shared_from_this());
  return true;
}

// The services: one object of the root each.
class TServicesRoot;

class THostServices final : public IOTAServices {
 public:
  explicit THostServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) override;
  void RemoveNotifier(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

class THostModuleServices final : public IOTAModuleServices {
 public:
  explicit THostModuleServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::shared_ptr<IOTAModule> CurrentModule() override;
  std::shared_ptr<IOTAModule> FindModule(const QString& FileName) override;
  std::int32_t ModuleCount() override;
  std::shared_ptr<IOTAModule> Modules(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

class THostEditorServices final : public IOTAEditorServices, public IOTAEditBufferIterator {
 public:
  explicit THostEditorServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::shared_ptr<IOTAEditBuffer> TopBuffer() override;
  std::shared_ptr<IOTAEditView> TopView() override;
  std::shared_ptr<IOTAEditBufferIterator> GetEditBufferIterator() override;
  std::int32_t Count() override;
  std::shared_ptr<IOTAEditBuffer> EditBuffers(std::int32_t Index) override;

 private:
  TServicesRoot& FRoot;
};

// A message group: its name.
class THostMessageGroup final : public IOTAMessageGroup {
 public:
  explicit THostMessageGroup(QString Name) : FName(std::move(Name)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAMessageGroup::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAMessageGroup*>(this) : nullptr;
  }
  QString Name() override { return FName; }

 private:
  QString FName;
};

class THostMessageServices final : public IOTAMessageServices {
 public:
  explicit THostMessageServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  std::int32_t GroupCount() override;
  std::shared_ptr<IOTAMessageGroup> GetGroup(std::int32_t Index) override;
  std::shared_ptr<IOTAMessageGroup> GetGroup(const QString& Name) override;
  std::shared_ptr<IOTAMessageGroup> AddMessageGroup(const QString& Name) override;
  std::int32_t AddToolMessage(const QString& FileName, const QString& Text, const QString& Prefix, std::int32_t Line,
                              std::int32_t Column, std::int32_t Parent, const std::shared_ptr<IOTAMessageGroup>& Group) override;
  void ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& Group) override;

 private:
  // The host's group behind Group, or null (recorded).
  std::shared_ptr<IOTAMessageGroup> Known(THostCore& Core, const std::shared_ptr<IOTAMessageGroup>& Group, const char* Entry);

  TServicesRoot& FRoot;
};

class THostActionServices final : public IOTAActionServices {
 public:
  THostActionServices(TServicesRoot& Root, TToolsAPIHost& Host) : FRoot(Root), FHost(Host) {}
  void* QueryInterface(const char* Id) override;
  bool OpenFile(const QString& FileName) override;
  bool ReloadFile(const QString& FileName) override;

 private:
  TServicesRoot& FRoot;
  TToolsAPIHost& FHost;
};

// The services root: answers each service that is switched on.
class TServicesRoot final : public IInterface, public std::enable_shared_from_this<TServicesRoot> {
 public:
  TServicesRoot(const std::shared_ptr<THostCore>& Core, TToolsAPIHost& Host) : FCore(Core), FActionServices(*this, Host) {}

  void* QueryInterface(const char* Id) override {
    const auto Core = Enter("QueryInterface");
    if (!Core) return nullptr;
    if (SameInterfaceId(Id, IInterface::IID)) return static_cast<IInterface*>(this);
    if (Id == nullptr || !Core->Enabled(Id)) return nullptr;
    if (SameInterfaceId(Id, IOTAServices::IID)) return static_cast<IOTAServices*>(&FServices);
    if (SameInterfaceId(Id, IOTAModuleServices::IID)) return static_cast<IOTAModuleServices*>(&FModuleServices);
    if (SameInterfaceId(Id, IOTAEditorServices::IID)) return static_cast<IOTAEditorServices*>(&FEditorServices);
    if (SameInterfaceId(Id, IOTAMessageServices::IID)) return static_cast<IOTAMessageServices*>(&FMessageServices);
    if (SameInterfaceId(Id, IOTAActionServices::IID)) return static_cast<IOTAActionServices*>(&FActionServices);
    return nullptr;
  }
  // The core when the call may go on (the host alive, the main thread).
  std::shared_ptr<THostCore> Enter(const char* Entry) {
    auto Core = FCore.lock();
    if (!Core || !Core->OnMainThread(Entry) || Core->ShutDown) return nullptr;
    return Core;
  }
  // A service's own object shares the root's ownership.
  template <class I>
  std::shared_ptr<I> Share(I* Service) {
    return std::shared_ptr<I>(shared_from_this(), Service);
  }

 private:
  std::weak_ptr<THostCore> FCore;
  THostServices FServices{*this};
  THostModuleServices FModuleServices{*this};
  THostEditorServices FEditorServices{*this};
  THostMessageServices FMessageServices{*this};
  THostActionServices FActionServices;
};

void* THostServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAServices::IID) ? static_cast<IOTAServices*>(this) : FRoot.QueryInterface(Id);
}

std::int32_t THostServices::AddNotifier(const std::shared_ptr<IOTAIDENotifier>& Notifier) {
  const auto Core = FRoot.Enter("IOTAServices.AddNotifier");
  return Core ? Core->IDENotifiers.Add(*Core, Notifier) : -1;
}

void THostServices::RemoveNotifier(std::int32_t Index) {
  if (const auto Core = FRoot.Enter("IOTAServices.RemoveNotifier")) Core->IDENotifiers.Remove(*Core, Index, false);
}

void* THostModuleServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAModuleServices::IID) ? static_cast<IOTAModuleServices*>(this) : FRoot.QueryInterface(Id);
}

std::shared_ptr<IOTAModule> THostModuleServices::CurrentModule() {
  const auto Core = FRoot.Enter("CurrentModule");
  if (!Core || Core->Modules.empty()) return nullptr;
  return Core->Modules.back();
}

std::shared_ptr<IOTAModule> THostModuleServices::FindModule(const QString& FileName) {
  const auto Core = FRoot.Enter("FindModule");
  return Core ? Core->ModuleOf(FileName) : nullptr;
}

std::int32_t THostModuleServices::ModuleCount() {
  const auto Core = FRoot.Enter("ModuleCount");
  return Core ? static_cast<std::int32_t>(Core->Modules.size()) : 0;
}

std::shared_ptr<IOTAModule> THostModuleServices::Modules(std::int32_t Index) {
  const auto Core = FRoot.Enter("Modules");
  if (!Core || !Core->InRange("Modules", Index, Core->Modules.size())) return nullptr;
  return Core->Modules[static_cast<std::size_t>(Index)];
}

void* THostEditorServices::QueryInterface(const char* Id) {
  if (SameInterfaceId(Id, IOTAEditorServices::IID)) return static_cast<IOTAEditorServices*>(this);
  if (SameInterfaceId(Id, IOTAEditBufferIterator::IID)) {
    const auto Core = FRoot.Enter("QueryInterface");
    return Core && Core->Enabled(IOTAEditBufferIterator::IID) ? static_cast<IOTAEditBufferIterator*>(this) : nullptr;
  }
  return FRoot.QueryInterface(Id);
}

std::shared_ptr<IOTAEditBuffer> THostEditorServices::TopBuffer() {
  const auto Core = FRoot.Enter("TopBuffer");
  if (!Core || Core->Modules.empty()) return nullptr;
  return Core->Modules.back()->Buffer();
}

std::shared_ptr<IOTAEditView> THostEditorServices::TopView() {
  const auto Core = FRoot.Enter("TopView");
  if (!Core || Core->Modules.empty()) return nullptr;
  return Core->Modules.back()->Buffer()->View();
}

std::shared_ptr<IOTAEditBufferIterator> THostEditorServices::GetEditBufferIterator() {
  const auto Core = FRoot.Enter("GetEditBufferIterator");
  if (!Core || !Core->Enabled(IOTAEditBufferIterator::IID)) return nullptr;
  return FRoot.Share<IOTAEditBufferIterator>(this);
}

std::int32_t THostEditorServices::Count() {
  const auto Core = FRoot.Enter("IOTAEditBufferIterator.Count");
  return Core ? static_cast<std::int32_t>(Core->Modules.size()) : 0;
}

std::shared_ptr<IOTAEditBuffer> THostEditorServices::EditBuffers(std::int32_t Index) {
  const auto Core = FRoot.Enter("EditBuffers");
  if (!Core || !Core->InRange("EditBuffers", Index, Core->Modules.size())) return nullptr;
  return Core->Modules[static_cast<std::size_t>(Index)]->Buffer();
}

void* THostMessageServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAMessageServices::IID) ? static_cast<IOTAMessageServices*>(this) : FRoot.QueryInterface(Id);
}

std::int32_t THostMessageServices::GroupCount() {
  const auto Core = FRoot.Enter("GroupCount");
  return Core ? static_cast<std::int32_t>(Core->MessageGroups.size()) : 0;
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::GetGroup(std::int32_t Index) {
  const auto Core = FRoot.Enter("GetGroup");
  if (!Core || !Core->InRange("GetGroup", Index, Core->MessageGroups.size())) return nullptr;
  return Core->MessageGroups[static_cast<std::size_t>(Index)];
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::GetGroup(const QString& Name) {
  const auto Core = FRoot.Enter("GetGroup");
  if (!Core) return nullptr;
  for (const auto& Group : Core->MessageGroups)
    if (Group->Name().compare(Name, Qt::CaseInsensitive) == 0) return Group;
  return nullptr;
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::AddMessageGroup(const QString& Name) {
  const auto Core = FRoot.Enter("AddMessageGroup");
  if (!Core) return nullptr;
  if (auto Existing = GetGroup(Name)) return Existing;
  Core->MessageGroups.push_back(std::make_shared<THostMessageGroup>(Name));
  return Core->MessageGroups.back();
}

std::shared_ptr<IOTAMessageGroup> THostMessageServices::Known(THostCore& Core, const std::shared_ptr<IOTAMessageGroup>& Group,
                                                              const char* Entry) {
  for (const auto& Own : Core.MessageGroups)
    if (Own.get() == Group.get()) return Own;
  Core.Fail(QStringLiteral("%1 with a group the host does not know").arg(QLatin1String(Entry)));
  return nullptr;
}

std::int32_t THostMessageServices::AddToolMessage(const QString& FileName, const QString& Text, const QString& Prefix,
                                                  std::int32_t Line, std::int32_t Column, std::int32_t Parent,
                                                  const std::shared_ptr<IOTAMessageGroup>& Group) {
  const auto Core = FRoot.Enter("AddToolMessage");
  if (!Core) return 0;
  if (Parent < 0 || Parent > static_cast<std::int32_t>(Core->Messages.size())) {
    Core->Fail(QStringLiteral("AddToolMessage below the unknown message %1").arg(Parent));
    return 0;
  }
  std::shared_ptr<IOTAMessageGroup> Target;
  if (Group) Target = Known(*Core, Group, "AddToolMessage");
  else if (!Core->MessageGroups.empty()) Target = Core->MessageGroups.front();
  else Target = AddMessageGroup(QStringLiteral("Build"));
  if (!Target) return 0;
  Core->Messages.push_back({FileName, Text, Prefix, Line, Column, Parent, Target->Name()});
  Core->Count(QStringLiteral("messages"));
  return static_cast<std::int32_t>(Core->Messages.size());
}

void THostMessageServices::ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& Group) {
  const auto Core = FRoot.Enter("ShowMessageView");
  if (!Core) return;
  if (!Group) {
    Core->ShownGroups << QString();
    return;
  }
  if (const auto Own = Known(*Core, Group, "ShowMessageView")) Core->ShownGroups << Own->Name();
}

namespace {

// The bytes of a file; false when it cannot be read.
bool ReadFileBytes(const QString& FileName, std::string& Bytes) {
  QFile File(FileName);
  if (!File.open(QIODevice::ReadOnly)) return false;
  const QByteArray Data = File.readAll();
  Bytes.assign(Data.constData(), static_cast<std::size_t>(Data.size()));
  return File.error() == QFileDevice::NoError;
}

}  // namespace

void* THostActionServices::QueryInterface(const char* Id) {
  return SameInterfaceId(Id, IOTAActionServices::IID) ? static_cast<IOTAActionServices*>(this) : FRoot.QueryInterface(Id);
}

bool THostActionServices::OpenFile(const QString& FileName) {
  const auto Core = FRoot.Enter("OpenFile");
  if (!Core) return false;
  if (const auto Module = Core->ModuleOf(FileName)) {
    FHost.SwitchTo(Module->Buffer());
    return true;
  }
  std::string Bytes;
  if (!QFileInfo(FileName).isFile() || !ReadFileBytes(FileName, Bytes)) return false;
  FHost.OpenBuffer(FileName, Bytes);
  return true;
}

bool THostActionServices::ReloadFile(const QString& FileName) {
  const auto Core = FRoot.Enter("ReloadFile");
  if (!Core) return false;
  const auto Module = Core->ModuleOf(FileName);
  std::string Bytes;
  if (!Module || !ReadFileBytes(Module->Buffer()->Name(), Bytes)) return false;
  Module->Buffer()->Reload(*Core, std::move(Bytes));
  return true;
}

// The host.

TToolsAPIHost::TToolsAPIHost() : FCore(std::make_shared<THostCore>()), FRoot(std::make_shared<TServicesRoot>(FCore, *this)) {}

TToolsAPIHost::~TToolsAPIHost() { ShutDown(); }

std::shared_ptr<IInterface> TToolsAPIHost::Services() const { return FRoot; }

void TToolsAPIHost::SetServiceEnabled(const char* Id, bool Enabled) {
  if (Enabled) FCore->Disabled.erase(Id);
  else FCore->Disabled.insert(Id);
}

std::shared_ptr<IOTAEditBuffer> TToolsAPIHost::OpenBuffer(const QString& FileName, const std::string& Bytes) {
  auto Buffer = std::make_shared<THostBuffer>(FCore, FileName, Bytes);
  auto Module = std::make_shared<THostModule>(FCore, Buffer);
  Buffer->SetModule(Module);
  FCore->Modules.push_back(Module);
  FCore->FileNotification(ofnFileOpened, FileName);
  const std::shared_ptr<IOTAEditView> View = Buffer->View();
  Buffer->Notify(*FCore, QStringLiteral("Editor ViewNotification opInsert"), [&](IOTAEditorNotifier& N) { N.ViewNotification(View, opInsert); });
  Buffer->Notify(*FCore, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(View); });
  return Buffer;
}

void TToolsAPIHost::TypeText(const std::shared_ptr<IOTAEditBuffer>& Buffer, const std::string& Text) {
  const auto Host = HostBufferOf(*FCore, Buffer.get());
  if (!Host || Text.empty()) return;
  const std::string& Bytes = Host->Bytes();
  TOTAEditPos& Cursor = Host->View()->Cursor();
  // An undo may have taken the cursor's line away: it stays on the last line then.
  const auto OldLines = SplitLines(Bytes);
  Cursor.Line = std::clamp(Cursor.Line, 1, static_cast<std::int32_t>(OldLines.size()));
  const TLineSpan Span = OldLines[static_cast<std::size_t>(Cursor.Line) - 1];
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
  if (const auto Module = HostModuleOf(*FCore, Buffer.get())) CloseModule(*FCore, Module);
}

void TToolsAPIHost::SwitchTo(const std::shared_ptr<IOTAEditBuffer>& Buffer) {
  const auto Module = HostModuleOf(*FCore, Buffer.get());
  if (!Module) return;
  std::erase(FCore->Modules, Module);
  FCore->Modules.push_back(Module);
  const auto& Host = Module->Buffer();
  Host->Notify(*FCore, QStringLiteral("Editor ViewActivated"), [&](IOTAEditorNotifier& N) { N.ViewActivated(Host->View()); });
}

void TToolsAPIHost::Rename(const std::shared_ptr<IOTAEditBuffer>& Buffer, const QString& NewName) {
  if (const auto Module = HostModuleOf(*FCore, Buffer.get())) Module->Rename(*FCore, NewName);
}

void TToolsAPIHost::FireFileNotification(TOTAFileNotification Code, const QString& FileName) {
  FCore->FileNotification(Code, FileName);
}

std::vector<TToolMessage> TToolsAPIHost::Messages() const { return FCore->Messages; }
QStringList TToolsAPIHost::ShownMessageGroups() const { return FCore->ShownGroups; }

void TToolsAPIHost::SetSaveAnswer(TSaveAnswer Answer) { FCore->SaveAnswer = Answer; }

std::string TToolsAPIHost::BufferBytes(const std::shared_ptr<IOTAEditBuffer>& Buffer) const {
  const auto Host = HostBufferOf(*FCore, Buffer.get());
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
  QStringList Result = FCore->IDENotifiers.Leftovers(QStringLiteral("IDE notifier"), QStringLiteral("the services"));
  for (const auto& Module : FCore->Modules) Result << Module->Leftovers();
  return Result;
}

void TToolsAPIHost::ReleaseRoot() { FRoot.reset(); }

void TToolsAPIHost::ShutDown() {
  if (FCore->ShutDown) return;
  FCore->ShutDown = true;
  FRoot.reset();
  FCore->IDENotifiers.Release(*FCore);
  for (const auto& Module : FCore->Modules) Module->ReleaseNotifiers(*FCore);
}

}  // namespace kyx::ota::host
