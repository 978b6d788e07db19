#include "Platform/ToolsAPI/Host/HostBuffer.h"

#include "Platform/ToolsAPI/Host/HostModule.h"

namespace kyx::ota::host {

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

void THostBuffer::DeliverModuleModified(THostCore& Core) {
  if (const auto Module = FModule.lock()) Module->Notify(Core, QStringLiteral("Module Modified"), [](IOTAModuleNotifier& N) { N.Modified(); });
}
}  // namespace kyx::ota::host
