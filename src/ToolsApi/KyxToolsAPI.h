// The add-in's own service interfaces and the locator of the service registry: parts of the
// add-in find optional services by interface id without knowing the classes behind them.
//
// The registry is a component owned by the application object; the locator finds it among the
// application's components (its QObject children) through the Qt interface IKyxToolServices.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace kyx {

// The service registry.
class IKyxToolServices {
public:
  static constexpr const char* IID = "{B8B549CB-97ED-47A4-B249-BA8F84CA9C7D}";
  virtual ~IKyxToolServices() = default;
  virtual bool SupportsService(const char* ServiceId) = 0;
  // The first registered service that answers the interface ServiceId; null when none does.
  virtual std::shared_ptr<ota::IInterface> GetService(const char* ServiceId) = 0;
  virtual bool GetService(const char* ServiceId, std::shared_ptr<ota::IInterface>& Service) = 0;
};

// The captions of the command menu and its groups.
class IKyxMenuCaptionServices : public ota::IInterface {
public:
  static constexpr const char* IID = "{E335BD40-DD62-4370-80B3-D7535F800847}";
  // The number of groups, not counting the caption of the whole menu at index 0.
  virtual std::int32_t GetMenuGroupCount() = 0;
  // The caption of index 0 (the whole menu) to GetMenuGroupCount(); ERangeError outside.
  virtual QString GetMenuGroupCaption(std::int32_t Index) = 0;
};

// The registry: the cached one, else the first component of the application that is one
// (then cached). Null when there is none; the next call searches again.
IKyxToolServices* GetKyxToolServices();
// Drops the cached registry.
void ClearKyxToolServices();

// The registered service of interface I; null without a registry or a service of I.
template <class I>
std::shared_ptr<I> GetKyxService() {
  IKyxToolServices* Services = GetKyxToolServices();
  return Services ? ota::Supports<I>(Services->GetService(I::IID)) : nullptr;
}

// Shut-down of the unit: drops the cached registry.
void KyxToolsAPIShutDown();

}  // namespace kyx

Q_DECLARE_INTERFACE(kyx::IKyxToolServices, "{B8B549CB-97ED-47A4-B249-BA8F84CA9C7D}")
