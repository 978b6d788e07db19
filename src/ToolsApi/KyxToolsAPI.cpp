/*
 * Finds the service registry by walking the application's child objects and remembers the hit,
 * which must be cleared before that object is freed.
 */
#include "ToolsApi/KyxToolsAPI.h"

#include "Platform/Vcl/Forms.h"

namespace kyx {

namespace {

IKyxToolServices*& CachedServices() {
  static IKyxToolServices* Cached = nullptr;
  return Cached;
}

}  // namespace

IKyxToolServices* GetKyxToolServices() {
  IKyxToolServices*& Cached = CachedServices();
  if (Cached != nullptr) return Cached;
  for (QObject* Component : Application().children()) {
    // The cast goes by the declared Qt interface, not by class.
    if (auto* Services = qobject_cast<IKyxToolServices*>(Component)) {
      Cached = Services;
      break;
    }
  }
  return Cached;
}

void ClearKyxToolServices() { CachedServices() = nullptr; }

void KyxToolsAPIShutDown() { ClearKyxToolServices(); }

}  // namespace kyx
