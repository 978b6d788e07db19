// The stand-in IDE's theming, splash screen, About box and package services.
//
// Decisions of this host:
// - Theming: enabled by default. The active theme is one of the IDE style stand-in's ("Kyx Dark"
//   by default, or "Kyx Light"); ActiveThemeName answers its name and ApplyTheme gives a widget
//   its palette and records it. A theme change (driver) tells every notifier ChangingTheme, then
//   every notifier ChangedTheme. Notifier ids count from 1.
// - Splash screen and About box entries are recorded, images as deep copies.
// - Packages: installing or uninstalling one (drivers) delivers ofnPackageInstalled /
//   ofnPackageUninstalled with its file name to the IDE notifiers.
#pragma once

#include "Platform/ToolsAPI/IDEServices.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kyx {
class TCustomStyleServices;
}

namespace kyx::ota::host {

struct THostCore;
class TServicesRoot;

// A recorded splash screen or About box entry.
struct THostPluginEntry {
  QString Caption;
  std::vector<QImage> Images;
  QString Text;  // version or edition
};

// A package as the host holds it.
struct THostPackage {
  QString FileName;
  QString SymbolFileName;
  bool IDEPackage = false;
  std::int32_t ComponentCount = 0;
  QList<TOTAPackageType> Types;
};

// The state of these services (the host's side).
class THostIDEState {
 public:
  explicit THostIDEState(const std::shared_ptr<THostCore>& Core);

  // Theming.
  void SetThemingEnabled(bool Value) { FThemingEnabled = Value; }
  bool ThemingEnabled() const { return FThemingEnabled; }
  // ChangingTheme to every notifier, then ChangedTheme to every notifier.
  void ChangeTheme();
  // The style of the active theme (the host's instance of the IDE style stand-in).
  const TCustomStyleServices* ActiveStyle() const { return FStyle; }
  // Makes the theme named ThemeName the active one (IDEStyleServicesOfTheme: "Kyx Light" or
  // else "Kyx Dark") and, when that changed it, tells the notifiers (ChangeTheme). False when
  // it was active already.
  bool SetActiveTheme(const QString& ThemeName);
  QStringList ThemedComponents() const { return FThemed; }
  QStringList RegisteredFormClasses() const { return FFormClasses; }
  // Splash screen and About box.
  QStringList SplashStatus() const { return FStatus; }
  const std::vector<THostPluginEntry>& SplashEntries() const { return FSplash; }
  const std::vector<THostPluginEntry>& AboutEntries() const { return FAbout; }
  // Packages.
  void InstallPackage(const THostPackage& Package);
  // False when no package of that file name is installed.
  bool UninstallPackage(const QString& FileName);
  const std::vector<THostPackage>& Packages() const { return FPackages; }

  QStringList Leftovers() const;
  void ShutDown();

 private:
  friend class THostIDEServices;
  std::weak_ptr<THostCore> FCore;
  bool FThemingEnabled = true;
  const TCustomStyleServices* FStyle;
  std::vector<std::shared_ptr<INTAIDEThemingServicesNotifier>> FNotifiers;  // id - 1
  QStringList FThemed;
  QStringList FFormClasses;
  QStringList FStatus;
  std::vector<THostPluginEntry> FSplash;
  std::vector<THostPluginEntry> FAbout;
  std::vector<THostPackage> FPackages;
};

class THostIDEServices final : public IOTAIDEThemingServices,
                               public IOTASplashScreenServices,
                               public IOTAAboutBoxServices,
                               public IOTAPackageServices {
 public:
  explicit THostIDEServices(TServicesRoot& Root) : FRoot(Root) {}
  void* QueryInterface(const char* Id) override;
  // The root's answer for these services; null for other ids.
  void* QueryService(const char* Id);

  bool IDEThemingEnabled() override;
  QString ActiveThemeName() override;
  std::int32_t AddNotifier(const std::shared_ptr<INTAIDEThemingServicesNotifier>& Notifier) override;
  void RemoveNotifier(std::int32_t Id) override;
  void ApplyTheme(QObject* Component) override;
  void RegisterFormClass(const QString& ClassName) override;

  void ShowStatus(const QString& Text) override;
  void AddPluginEntry(const QString& Caption, const QList<QImage>& Images, const QString& VersionText) override;
  std::int32_t AddPluginInfo(const QString& Title, const QList<QImage>& Images, const QString& EditionText) override;

  std::int32_t PackageCount() override;
  QString PackageFileName(std::int32_t Index) override;
  QString SymbolFileName(std::int32_t Index) override;
  bool IsIDEPackage(std::int32_t Index) override;
  std::int32_t ComponentCount(std::int32_t Index) override;
  QList<TOTAPackageType> PackageTypes(std::int32_t Index) override;

 private:
  THostIDEState* Enter(const char* Entry);
  const THostPackage* Package(const char* Entry, std::int32_t Index);

  TServicesRoot& FRoot;
};

}  // namespace kyx::ota::host
