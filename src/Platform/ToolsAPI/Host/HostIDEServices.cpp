/*
 * Keeps the IDE-wide state behind four services (theming, splash screen, about box, packages) and
 * answers their calls from it. The service methods start by entering through FRoot, which yields
 * the core; without one they do nothing or return a neutral value. The state hangs off the core's
 * Ui and points back to it through FCore, which is locked for each use. Host-side calls change the
 * theme or the packages, and listeners hear of it through the core.
 */
#include "Platform/ToolsAPI/Host/HostIDEServices.h"

#include "Platform/ToolsAPI/Host/HostServices.h"
#include "Platform/Vcl/Themes.h"

#include <QPalette>
#include <QWidget>

namespace kyx::ota::host {

namespace {

// QImage shares its pixels between copies, so copy() is used to detach the stored pictures from
// the caller's. Null images stay in the list as null ones, which keeps count and order.
std::vector<QImage> CopyImages(const QList<QImage>& Images) {
  std::vector<QImage> Copies;
  for (const QImage& Image : Images) Copies.push_back(Image.copy());
  return Copies;
}

}  // namespace

// The state.

THostIDEState::THostIDEState(const std::shared_ptr<THostCore>& Core) : FCore(Core), FStyle(IDEStyleServices()) {}

// Styles are compared by pointer, so a name that resolves to the current style changes nothing and
// returns false. FStyle is replaced before the listeners are called, so ActiveThemeName already
// gives the new name inside ChangingTheme.
bool THostIDEState::SetActiveTheme(const QString& ThemeName) {
  const TCustomStyleServices* Style = IDEStyleServicesOfTheme(ThemeName);
  if (Style == FStyle) return false;
  FStyle = Style;
  if (const auto Core = FCore.lock()) Core->Journal << QStringLiteral("Theme %1").arg(Style->Name());
  ChangeTheme();
  return true;
}

void THostIDEState::ChangeTheme() {
  const auto Core = FCore.lock();
  if (!Core) return;
  // Iterating a copy lets a listener add or remove notifiers during delivery. One removed during
  // ChangingTheme still gets ChangedTheme; one added then hears nothing until the next change.
  const auto Listeners = FNotifiers;
  Core->Journal << QStringLiteral("Theme ChangingTheme");
  for (const auto& Notifier : Listeners)
    if (Notifier) Core->Deliver(QStringLiteral("ChangingTheme"), [&] { Notifier->ChangingTheme(); });
  Core->Journal << QStringLiteral("Theme ChangedTheme");
  for (const auto& Notifier : Listeners)
    if (Notifier) Core->Deliver(QStringLiteral("ChangedTheme"), [&] { Notifier->ChangedTheme(); });
}

void THostIDEState::InstallPackage(const THostPackage& Package) {
  const auto Core = FCore.lock();
  if (!Core) return;
  FPackages.push_back(Package);
  // Sent after the package is in the list, so a listener can already find it there.
  Core->FileNotification(ofnPackageInstalled, Package.FileName);
}

bool THostIDEState::UninstallPackage(const QString& FileName) {
  const auto Core = FCore.lock();
  if (!Core) return false;
  const auto Found = std::find_if(FPackages.begin(), FPackages.end(),
                                  [&](const THostPackage& Package) { return Package.FileName.compare(FileName, Qt::CaseInsensitive) == 0; });
  if (Found == FPackages.end()) return false;
  // The name is copied because erase invalidates Found. The notification thus carries the spelling
  // given at installation, not the caller's. Packages behind the erased one move down an index.
  const QString Name = Found->FileName;
  FPackages.erase(Found);
  Core->FileNotification(ofnPackageUninstalled, Name);
  return true;
}

// Reports the ids AddNotifier gave: with ids 1 to 3 handed out and 2 removed, the lines name 1 and
// 3.
QStringList THostIDEState::Leftovers() const {
  QStringList Result;
  for (std::size_t I = 0; I < FNotifiers.size(); ++I)
    if (FNotifiers[I]) Result << QStringLiteral("theming notifier %1").arg(I + 1);
  return Result;
}

void THostIDEState::ShutDown() {
  const auto Core = FCore.lock();
  // The list is emptied before anyone is called, so Leftovers has nothing to report from here on
  // and a second ShutDown notifies nobody. Without a core the notifiers are released without
  // hearing Destroyed.
  auto Listeners = std::move(FNotifiers);
  FNotifiers.clear();
  for (const auto& Notifier : Listeners)
    if (Notifier && Core) Core->Deliver(QStringLiteral("Destroyed"), [&] { Notifier->Destroyed(); });
}

// The services.

void* THostIDEServices::QueryInterface(const char* Id) {
  // The cast to the exact interface matters: each base may lie at a different address in this
  // object, and a void pointer loses the type that would adjust it.
  if (SameInterfaceId(Id, IOTAIDEThemingServices::IID)) return static_cast<IOTAIDEThemingServices*>(this);
  if (SameInterfaceId(Id, IOTASplashScreenServices::IID)) return static_cast<IOTASplashScreenServices*>(this);
  if (SameInterfaceId(Id, IOTAAboutBoxServices::IID)) return static_cast<IOTAAboutBoxServices*>(this);
  if (SameInterfaceId(Id, IOTAPackageServices::IID)) return static_cast<IOTAPackageServices*>(this);
  return FRoot.QueryInterface(Id);
}

// Unlike QueryInterface, answers just the four service ids and does not fall back to FRoot.
void* THostIDEServices::QueryService(const char* Id) {
  for (const char* Own : {IOTAIDEThemingServices::IID, IOTASplashScreenServices::IID, IOTAAboutBoxServices::IID, IOTAPackageServices::IID})
    if (SameInterfaceId(Id, Own)) return QueryInterface(Id);
  return nullptr;
}

// The returned pointer belongs to the core's Ui and is null without a core, so callers test it
// before use.
THostIDEState* THostIDEServices::Enter(const char* Entry) {
  const auto Core = FRoot.Enter(Entry);
  return Core ? &Core->Ui->IDE() : nullptr;
}

bool THostIDEServices::IDEThemingEnabled() {
  THostIDEState* State = Enter("IDEThemingEnabled");
  return State && State->FThemingEnabled;
}

QString THostIDEServices::ActiveThemeName() {
  THostIDEState* State = Enter("ActiveThemeName");
  return State ? State->FStyle->Name() : QString();
}

std::int32_t THostIDEServices::AddNotifier(const std::shared_ptr<INTAIDEThemingServicesNotifier>& Notifier) {
  const auto Core = FRoot.Enter("IOTAIDEThemingServices.AddNotifier");
  if (!Core) return -1;
  if (!Notifier) {
    Core->Fail(QStringLiteral("AddNotifier without a notifier"));
    return -1;
  }
  auto& Notifiers = Core->Ui->IDE().FNotifiers;
  Notifiers.push_back(Notifier);
  Core->Count(QStringLiteral("registrations"));
  // The id is the slot position plus one, so the first notifier gets 1.
  return static_cast<std::int32_t>(Notifiers.size());
}

void THostIDEServices::RemoveNotifier(std::int32_t Id) {
  const auto Core = FRoot.Enter("IOTAIDEThemingServices.RemoveNotifier");
  if (!Core) return;
  auto& Notifiers = Core->Ui->IDE().FNotifiers;
  // Id < 1 is tested first, since a negative id cast to size_t would become a huge number. An
  // emptied slot counts as unknown, so removing twice fails.
  if (Id < 1 || static_cast<std::size_t>(Id) > Notifiers.size() || !Notifiers[static_cast<std::size_t>(Id) - 1]) {
    Core->Fail(QStringLiteral("RemoveNotifier of the unknown theming id %1").arg(Id));
    return;
  }
  // The slot is emptied, not erased, to keep later ids valid: after removing 2 of 3, id 3 still
  // fits and the next is 4.
  Notifiers[static_cast<std::size_t>(Id) - 1].reset();
}

void THostIDEServices::ApplyTheme(QObject* Component) {
  const auto Core = FRoot.Enter("ApplyTheme");
  if (!Core) return;
  // The cast gives null for a null Component as well as for an object that is no widget.
  auto* Widget = qobject_cast<QWidget*>(Component);
  if (Widget == nullptr) {
    Core->Fail(QStringLiteral("ApplyTheme without a widget"));
    return;
  }
  Widget->setPalette(Core->Ui->IDE().FStyle->Palette());
  Core->Ui->IDE().FThemed << (Widget->objectName().isEmpty() ? QLatin1String(Widget->metaObject()->className()) : Widget->objectName());
  Core->Count(QStringLiteral("theme applications"));
}

void THostIDEServices::RegisterFormClass(const QString& ClassName) {
  if (THostIDEState* State = Enter("RegisterFormClass")) State->FFormClasses << ClassName;
}

void THostIDEServices::ShowStatus(const QString& Text) {
  if (THostIDEState* State = Enter("ShowStatus")) State->FStatus << Text;
}

void THostIDEServices::AddPluginEntry(const QString& Caption, const QList<QImage>& Images, const QString& VersionText) {
  if (THostIDEState* State = Enter("AddPluginEntry")) State->FSplash.push_back({Caption, CopyImages(Images), VersionText});
}

std::int32_t THostIDEServices::AddPluginInfo(const QString& Title, const QList<QImage>& Images, const QString& EditionText) {
  THostIDEState* State = Enter("AddPluginInfo");
  if (!State) return -1;
  State->FAbout.push_back({Title, CopyImages(Images), EditionText});
  // A zero-based index, unlike the notifier ids: the first entry gives 0.
  return static_cast<std::int32_t>(State->FAbout.size()) - 1;
}

std::int32_t THostIDEServices::PackageCount() {
  THostIDEState* State = Enter("PackageCount");
  return State ? static_cast<std::int32_t>(State->FPackages.size()) : 0;
}

// Points into the package vector, so installing or uninstalling may invalidate it; callers read
// their field at once.
const THostPackage* THostIDEServices::Package(const char* Entry, std::int32_t Index) {
  const auto Core = FRoot.Enter(Entry);
  if (!Core) return nullptr;
  const auto& Packages = Core->Ui->IDE().FPackages;
  if (!Core->InRange(Entry, Index, Packages.size())) return nullptr;
  return &Packages[static_cast<std::size_t>(Index)];
}

QString THostIDEServices::PackageFileName(std::int32_t Index) {
  const THostPackage* Found = Package("PackageFileName", Index);
  return Found ? Found->FileName : QString();
}

QString THostIDEServices::SymbolFileName(std::int32_t Index) {
  const THostPackage* Found = Package("SymbolFileName", Index);
  return Found ? Found->SymbolFileName : QString();
}

bool THostIDEServices::IsIDEPackage(std::int32_t Index) {
  const THostPackage* Found = Package("IsIDEPackage", Index);
  return Found && Found->IDEPackage;
}

// 0 may mean a bad index as well as a package without components.
std::int32_t THostIDEServices::ComponentCount(std::int32_t Index) {
  const THostPackage* Found = Package("ComponentCount", Index);
  return Found ? Found->ComponentCount : 0;
}

QList<TOTAPackageType> THostIDEServices::PackageTypes(std::int32_t Index) {
  const THostPackage* Found = Package("PackageTypes", Index);
  return Found ? Found->Types : QList<TOTAPackageType>();
}

}  // namespace kyx::ota::host
