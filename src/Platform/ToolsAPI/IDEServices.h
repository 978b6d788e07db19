// The IDE's theming, splash screen, About box and package services as the add-in sees them.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QList>

class QImage;
class QObject;

namespace kyx::ota {

// Told when the IDE changes its theme: ChangingTheme, then ChangedTheme.
class INTAIDEThemingServicesNotifier : public IOTANotifier {
 public:
  static constexpr const char* IID = "INTAIDEThemingServicesNotifier";
  virtual void ChangingTheme() = 0;
  virtual void ChangedTheme() = 0;
};

class IOTAIDEThemingServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAIDEThemingServices";
  virtual bool IDEThemingEnabled() = 0;
  // The active style's name; the add-in draws with its own instance of that style.
  virtual QString ActiveThemeName() = 0;
  // Answers the notifier's id (from 1), -1 when refused.
  virtual std::int32_t AddNotifier(const std::shared_ptr<INTAIDEThemingServicesNotifier>& Notifier) = 0;
  virtual void RemoveNotifier(std::int32_t Id) = 0;
  // Gives Component (a widget) and its children the IDE theme's colours.
  virtual void ApplyTheme(QObject* Component) = 0;
  // Registers a form class for theming by its class name.
  virtual void RegisterFormClass(const QString& ClassName) = 0;
};

// The splash screen while the IDE starts.
class IOTASplashScreenServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTASplashScreenServices";
  virtual void ShowStatus(const QString& Text) = 0;
  virtual void AddPluginEntry(const QString& Caption, const QList<QImage>& Images, const QString& VersionText) = 0;
};

// The About box's list of add-ins.
class IOTAAboutBoxServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAAboutBoxServices";
  // Answers the entry's index (from 0).
  virtual std::int32_t AddPluginInfo(const QString& Title, const QList<QImage>& Images, const QString& EditionText) = 0;
};

// A type in a package's type table.
enum TOTAPackageTypeKind : std::int32_t { ptkClass = 0, ptkInterface = 1, ptkOther = 2 };
struct TOTAPackageType {
  TOTAPackageTypeKind Kind = ptkOther;
  QString Name;
  QString UnitName;
};

// The packages loaded in the IDE.
class IOTAPackageServices : public IInterface {
 public:
  static constexpr const char* IID = "IOTAPackageServices";
  virtual std::int32_t PackageCount() = 0;
  // The package's file name ("" out of range), its symbol file name, whether it is one of the
  // IDE's own, how many components it registers, and its type table.
  virtual QString PackageFileName(std::int32_t Index) = 0;
  virtual QString SymbolFileName(std::int32_t Index) = 0;
  virtual bool IsIDEPackage(std::int32_t Index) = 0;
  virtual std::int32_t ComponentCount(std::int32_t Index) = 0;
  virtual QList<TOTAPackageType> PackageTypes(std::int32_t Index) = 0;
};

}  // namespace kyx::ota
