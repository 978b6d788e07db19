// Test support for the IDE around the add-in: the IDE keys of the registry stand-in, and the
// system-input seam pointed at the host's platform interface.
#pragma once

#include "Platform/ToolsAPI/KeyboardServices.h"
#include "Platform/Windows/Registry.h"
#include "Platform/Windows/SystemInput.h"

#include <optional>

namespace kyx::test {

// The IDE's registry key of the host ("Software\...\BDS\23.0").
inline QString IDEKey(const QString& BaseKey, const QString& Sub = {}) {
  return QStringLiteral("\\") + BaseKey + (Sub.isEmpty() ? QString() : QStringLiteral("\\") + Sub);
}

// "\Quality Insight", value "Ignore Exception Classes".
inline void SeedIgnoredExceptionClasses(const QString& BaseKey, const QString& Text) {
  TRegistry Registry;
  Registry.OpenKey(IDEKey(BaseKey, QStringLiteral("Quality Insight")), true);
  Registry.WriteString(QStringLiteral("Ignore Exception Classes"), Text);
}

// "\Editor\Options\Known Editor Enhancements\<Name>" with "Priority" (none: no value) and
// "Enabled".
inline void SeedEditorEnhancement(const QString& BaseKey, const QString& Name, std::optional<int> Priority, bool Enabled = true) {
  TRegistry Registry;
  Registry.OpenKey(IDEKey(BaseKey, QStringLiteral("Editor\\Options\\Known Editor Enhancements\\") + Name), true);
  if (Priority) Registry.WriteInteger(QStringLiteral("Priority"), *Priority);
  else Registry.DeleteValue(QStringLiteral("Priority"));
  Registry.WriteBool(QStringLiteral("Enabled"), Enabled);
}

inline void RemoveEditorEnhancement(const QString& BaseKey, const QString& Name) {
  TRegistry Registry;
  Registry.DeleteKey(IDEKey(BaseKey, QStringLiteral("Editor\\Options\\Known Editor Enhancements\\") + Name));
}

// "\Library\<Platform>" with "Search Path" and "Browsing Path".
inline void SeedLibraryPaths(const QString& BaseKey, const QString& Platform, const QString& SearchPath, const QString& BrowsingPath) {
  TRegistry Registry;
  Registry.OpenKey(IDEKey(BaseKey, QStringLiteral("Library\\") + Platform), true);
  Registry.WriteString(QStringLiteral("Search Path"), SearchPath);
  Registry.WriteString(QStringLiteral("Browsing Path"), BrowsingPath);
}

// "RootDir" of the IDE's key under HKEY_LOCAL_MACHINE.
inline void SeedRootDir(const QString& BaseKey, const QString& Folder) {
  TRegistry Registry;
  Registry.SetRootKey(HKEY_LOCAL_MACHINE);
  Registry.OpenKey(IDEKey(BaseKey), true);
  Registry.WriteString(QStringLiteral("RootDir"), Folder);
}

// Points the system-input seam at the host's platform interface while it lives.
class TSystemInputOnHost {
 public:
  explicit TSystemInputOnHost(const std::shared_ptr<kyx::ota::IKyxHostPlatform>& Platform) {
    const std::weak_ptr<kyx::ota::IKyxHostPlatform> Weak = Platform;
    SetSystemInput({[Weak] {
                      const auto P = Weak.lock();
                      return P ? P->KeysDown() : Qt::KeyboardModifiers();
                    },
                    [Weak](int Key) {
                      if (const auto P = Weak.lock()) P->SendKey(Key);
                    },
                    [Weak] {
                      const auto P = Weak.lock();
                      return P ? P->ExecutableFolder() : QString();
                    }});
  }
  ~TSystemInputOnHost() { ResetSystemInput(); }
  TSystemInputOnHost(const TSystemInputOnHost&) = delete;
  TSystemInputOnHost& operator=(const TSystemInputOnHost&) = delete;
};

}  // namespace kyx::test
