/*
 * Keeps the one installed use-units service in a mutex-guarded slot, hands out shared copies of
 * it, and gives the service interface its do-nothing defaults.
 */
#include "Common/Kyx.Common.Types.h"

#include <mutex>
#include <utility>

namespace kyx {

namespace {

// Function-local statics are built on first use, so a call made during another unit's static
// initialization still finds a constructed mutex and slot.
std::mutex& UseUnitsServicesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<IKyxUseUnitsServices>& UseUnitsServicesSlot() {
  static std::shared_ptr<IKyxUseUnitsServices> slot;
  return slot;
}

}  // namespace

QString IKyxUseUnitsServices::GetCurrentModuleName() { return QString(); }

QString IKyxUseUnitsServices::GetPlatform() { return QString(); }

void IKyxUseUnitsServices::GetProjectFiles(TStrings*, TUseUnitProjectFiles) {}

void IKyxUseUnitsServices::OpenFile(const QString&) {}

std::shared_ptr<IKyxUseUnitsServices> UseUnitsServices() {
  std::lock_guard<std::mutex> lock(UseUnitsServicesMutex());
  return UseUnitsServicesSlot();
}

void SetUseUnitsServices(std::shared_ptr<IKyxUseUnitsServices> Value) {
  std::shared_ptr<IKyxUseUnitsServices> previous;
  {
    std::lock_guard<std::mutex> lock(UseUnitsServicesMutex());
    previous = std::exchange(UseUnitsServicesSlot(), std::move(Value));
  }
  // The previous service is released outside the lock: its destructor may call back.
}

}  // namespace kyx
