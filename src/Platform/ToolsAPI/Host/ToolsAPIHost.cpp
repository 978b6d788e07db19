#include "Platform/ToolsAPI/Host/ToolsAPIHost.h"

#include "Platform/ToolsAPI/Host/HostModule.h"
#include "Platform/ToolsAPI/Host/HostServices.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

#include <algorithm>

namespace kyx::ota::host {

// The host.

TToolsAPIHost::TToolsAPIHost() : FCore(std::make_shared<THostCore>()), FRoot(std::make_shared<TServicesRoot>(FCore, *this)) {
  FCore->Ui = std::make_shared<THostUi>(FCore);
}

TToolsAPIHost::~TToolsAPIHost() { ShutDown(); }

std::shared_ptr<IInterface> TToolsAPIHost::Services() const { return FRoot; }

THostUi& TToolsAPIHost::Ui() const { return *FCore->Ui; }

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
  Result << FCore->Ui->Leftovers();
  return Result;
}

void TToolsAPIHost::ReleaseRoot() { FRoot.reset(); }

void TToolsAPIHost::ShutDown() {
  if (FCore->ShutDown) return;
  FCore->ShutDown = true;
  FRoot.reset();
  FCore->Ui->ShutDown();
  FCore->IDENotifiers.Release(*FCore);
  for (const auto& Module : FCore->Modules) Module->ReleaseNotifiers(*FCore);
}

}  // namespace kyx::ota::host
