// The add-in's door to the IDE: the services root it was given, interface casts of it, and the
// base of the add-in's registrable IDE notifiers.
//
// BorlandIDEServices is a weak reference to the IDE's services root: the add-in's start-up (and
// tests) set it; the services still exist while it has not expired.
#pragma once

#include "Common/Kyx.DelphiVersions.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace kyx {

extern std::weak_ptr<ota::IInterface> BorlandIDEServices;

// The interface I of the services root; null when the root is gone or does not offer it.
template <class I>
std::shared_ptr<I> IDEService() {
  return ota::Supports<I>(BorlandIDEServices.lock());
}

// Raises EIntfCastError "Interface not supported: <name>".
[[noreturn]] void RaiseIntfCastError(const char* InterfaceName);

// The interface I of the services root; raises EIntfCastError when it is not offered.
template <class I>
std::shared_ptr<I> IDEServiceCast() {
  auto Result = IDEService<I>();
  if (!Result) RaiseIntfCastError(I::IID);
  return Result;
}

// Class-only accessors of IDE services; null when not offered.
class OTA {
public:
  OTA() = delete;
  static std::shared_ptr<ota::IOTAKeyboardServices> KeyboardServices();
  static std::shared_ptr<ota::IOTAServices> Services();
};

// Base of the add-in's registrable IDE notifiers. Made through Create, which registers the
// new notifier (DoRegister) once it is complete; the destructor unregisters it.
// A descendant that overrides DoUnregister calls Unregister in its own destructor (the base
// destructor reaches only the base's DoUnregister).
class TCommonNotifier : public ota::IOTANotifier, public std::enable_shared_from_this<TCommonNotifier> {
public:
  template <class T, class... A>
  static std::shared_ptr<T> Create(A&&... Args) {
    auto Result = std::make_shared<T>(std::forward<A>(Args)...);
    Result->AfterConstruction();
    return Result;
  }
  ~TCommonNotifier() override;

  void* QueryInterface(const char* Id) override;

  // The registration index; -1 when not registered.
  std::int32_t ID() const { return FID; }
  // Removes the registration once: a second call does nothing.
  void Unregister();
  // Unregister on an existing notifier; nothing for null.
  static void Release(TCommonNotifier* Notifier);

  void AfterSave() final { InternalAfterSave(); }
  void BeforeSave() final { InternalBeforeSave(); }
  void Destroyed() final { InternalDestroyed(); }
  void Modified() final { InternalModified(); }

protected:
  TCommonNotifier() = default;
  void AfterConstruction();
  // Registers the notifier; answers the index (-1: not registered).
  virtual std::int32_t DoRegister() { return -1; }
  virtual void DoUnregister(std::int32_t /*ID*/) {}
  virtual void InternalAfterSave() {}
  virtual void InternalBeforeSave() {}
  virtual void InternalDestroyed() { Unregister(); }
  virtual void InternalModified() {}

private:
  std::int32_t FID = -1;
};

// Start-up and shut-down of the unit: the start-up sets the IDE version the add-in runs in.
void ToolsApiHelperStartUp(TDelphiIDEVersion IDEVersion = HighBDSIDE);
void ToolsApiHelperShutDown();

}  // namespace kyx
