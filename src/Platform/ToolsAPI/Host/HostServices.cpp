#include "Platform/ToolsAPI/Host/HostServices.h"

#include "Platform/ToolsAPI/Host/HostModule.h"

#include <QFile>

namespace kyx::ota::host {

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
}  // namespace kyx::ota::host
