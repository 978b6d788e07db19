/*
 * Holds one registry behind a function-local pointer and answers interface lookups by asking the
 * added services in turn, so the earliest match wins.
 */
#include "ToolsApi/KyxServices.h"

#include "Platform/Vcl/Forms.h"

namespace kyx {

namespace {

TKyxToolServices*& Instance() {
  static TKyxToolServices* Registry = nullptr;
  return Registry;
}

}  // namespace

TKyxToolServices::TKyxToolServices(QObject* AOwner) : QObject(AOwner) {}

TKyxToolServices::~TKyxToolServices() {
  // Destroying a registry other than the installed one must leave the pointer alone.
  if (Instance() == this) Instance() = nullptr;
  FServices.clear();
  // The locator may have cached this object and would otherwise go on handing out a freed pointer.
  ClearKyxToolServices();
}

std::int32_t TKyxToolServices::AddService(const std::shared_ptr<ota::IInterface>& Service) {
  FServices.push_back(Service);
  return std::int32_t(FServices.size()) - 1;
}

std::shared_ptr<ota::IInterface> TKyxToolServices::GetService(const char* ServiceId) {
  for (const auto& Service : FServices)
    if (Service && Service->QueryInterface(ServiceId) != nullptr) return Service;
  return nullptr;
}

bool TKyxToolServices::GetService(const char* ServiceId, std::shared_ptr<ota::IInterface>& Service) {
  Service = GetService(ServiceId);
  return Service != nullptr;
}

bool TKyxToolServices::SupportsService(const char* ServiceId) { return GetService(ServiceId) != nullptr; }

TKyxToolServices* KyxToolServices() { return Instance(); }

void KyxServicesStartUp() {
  if (Instance() == nullptr) Instance() = new TKyxToolServices(&Application());
}

// The destructor nulls the pointer, so a second call deletes null, which does nothing.
void KyxServicesShutDown() { delete Instance(); }

}  // namespace kyx
