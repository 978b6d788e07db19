/*
 * Holds the one installed focus service and falls back to a default that saves nothing, so callers
 * of FocusService need no null check.
 */
#include "Editing/FocusServices.h"

namespace kyx {

namespace {

std::unique_ptr<TFocusService>& InstalledService() {
  static std::unique_ptr<TFocusService> service;
  return service;
}

}  // namespace

TSavedFocus::~TSavedFocus() = default;

TFocusService::~TFocusService() = default;

std::unique_ptr<TSavedFocus> TFocusService::SaveFocus() { return nullptr; }

TFocusService& FocusService() {
  static TFocusService headless;
  TFocusService* service = InstalledService().get();
  return service ? *service : headless;
}

std::unique_ptr<TFocusService> SetFocusService(std::unique_ptr<TFocusService> Service) {
  // The old service is moved out first, since the assignment would otherwise destroy it instead of
  // returning it.
  std::unique_ptr<TFocusService> previous = std::move(InstalledService());
  InstalledService() = std::move(Service);
  return previous;
}

}  // namespace kyx
