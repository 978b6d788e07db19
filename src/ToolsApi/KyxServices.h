// The service registry of the add-in: a component owned by the application object that keeps
// one reference to each registered service, in registration order.
#pragma once

#include "ToolsApi/KyxToolsAPI.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kyx {

class TKyxToolServices : public QObject, public IKyxToolServices {
  Q_OBJECT
  Q_INTERFACES(kyx::IKyxToolServices)
public:
  explicit TKyxToolServices(QObject* AOwner);
  // Forgets itself as the add-in's registry, releases every service and drops the locator's
  // cached registry.
  ~TKyxToolServices() override;

  // Appends Service; answers its index from 0.
  std::int32_t AddService(const std::shared_ptr<ota::IInterface>& Service);
  std::int32_t ServiceCount() const { return std::int32_t(FServices.size()); }

  bool SupportsService(const char* ServiceId) override;
  std::shared_ptr<ota::IInterface> GetService(const char* ServiceId) override;
  bool GetService(const char* ServiceId, std::shared_ptr<ota::IInterface>& Service) override;

private:
  std::vector<std::shared_ptr<ota::IInterface>> FServices;
};

// The add-in's registry; null before the start-up and after the shut-down.
TKyxToolServices* KyxToolServices();

// Start-up of the unit: the registry, owned by the application object. The shut-down frees it.
void KyxServicesStartUp();
void KyxServicesShutDown();

}  // namespace kyx
