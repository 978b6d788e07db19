#include "Platform/ToolsAPI/Host/HostCore.h"

#include "Platform/ToolsAPI/Host/HostModule.h"

namespace kyx::ota::host {

void THostCore::FileNotification(TOTAFileNotification Code, const QString& FileName) {
  Journal << QStringLiteral("IDE FileNotification %1 %2").arg(FileNotificationName(Code), QFileInfo(FileName).fileName());
  IDENotifiers.Each(*this, QStringLiteral("FileNotification"), [&](IOTAIDENotifier& N) {
    bool Cancel = false;
    N.FileNotification(Code, FileName, Cancel);
  });
}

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

std::shared_ptr<THostModule> THostCore::ModuleOf(const QString& FileName) const {
  for (const auto& Module : Modules)
    if (Module->Buffer()->Name().compare(FileName, Qt::CaseInsensitive) == 0) return Module;
  return nullptr;
}
}  // namespace kyx::ota::host
