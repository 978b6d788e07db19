/*
 * Reaches IDE services through one weak reference and manages the registration of notifiers. A
 * notifier's index in FID is the sole record of its registration: AfterConstruction stores it and
 * Unregister takes it back.
 */
#include "ToolsApi/Kyx.ToolsApiHelper.h"

#include "Common/Kyx.DelphiVersions.h"
#include "ToolsApi/DelphiIDESearchPaths.h"

namespace kyx {

std::weak_ptr<ota::IInterface> BorlandIDEServices;

void RaiseIntfCastError(const char* InterfaceName) {
  throw EIntfCastError(QStringLiteral("Interface not supported: %1").arg(QString::fromLatin1(InterfaceName)));
}

std::shared_ptr<ota::IOTAKeyboardServices> OTA::KeyboardServices() {
  return IDEService<ota::IOTAKeyboardServices>();
}

std::shared_ptr<ota::IOTAServices> OTA::Services() { return IDEService<ota::IOTAServices>(); }

TCommonNotifier::~TCommonNotifier() { Unregister(); }

void* TCommonNotifier::QueryInterface(const char* Id) {
  if (ota::SameInterfaceId(Id, ota::IOTANotifier::IID) || ota::SameInterfaceId(Id, ota::IInterface::IID))
    return static_cast<ota::IOTANotifier*>(this);
  return nullptr;
}

// Called after the constructor has finished, so the virtual DoRegister reaches the descendant and
// can use shared_from_this.
void TCommonNotifier::AfterConstruction() { FID = DoRegister(); }

void TCommonNotifier::Unregister() {
  if (FID < 0) return;
  const std::int32_t Old = FID;
  // Cleared before the call: if DoUnregister leads back here, as through Destroyed, the second
  // pass finds -1 and stops.
  FID = -1;
  DoUnregister(Old);
}

void TCommonNotifier::Release(TCommonNotifier* Notifier) {
  if (Notifier != nullptr) Notifier->Unregister();
}

void ToolsApiHelperStartUp(TDelphiIDEVersion IDEVersion) { SetLocalDelphiIDEVersion(IDEVersion); }

void ToolsApiHelperShutDown() { LocalIDEVersion.reset(); }

}  // namespace kyx
