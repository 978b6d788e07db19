// The stand-in IDE's theming, splash screen, About box and package services.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Vcl/Themes.h"

#include <QLabel>
#include <QPalette>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::THostPackage;

// Writes each theming call into a list shared by several notifiers, with the notifier's name in
// front, so a test can check the order across all of them.
class TThemeLog final : public INTAIDEThemingServicesNotifier {
 public:
  TThemeLog(QString Name, QStringList& Log) : FName(std::move(Name)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    // The cast fixes which base the untyped pointer refers to, as the caller will turn it back
    // into that interface.
    return SameInterfaceId(Id, INTAIDEThemingServicesNotifier::IID) ? static_cast<INTAIDEThemingServicesNotifier*>(this) : nullptr;
  }
  void ChangingTheme() override { FLog << FName + QStringLiteral(" ChangingTheme"); }
  void ChangedTheme() override { FLog << FName + QStringLiteral(" ChangedTheme"); }
  void Destroyed() override { FLog << FName + QStringLiteral(" Destroyed"); }

 private:
  QString FName;
  // Held by reference, so the list must outlive each call the host makes to this notifier.
  QStringList& FLog;
};

// Records file notifications as the code's name, a space and the file name.
class TFileLog final : public IOTAIDENotifier {
 public:
  explicit TFileLog(QStringList& Log) : FLog(Log) {}
  void* QueryInterface(const char* Id) override { return SameInterfaceId(Id, IOTAIDENotifier::IID) ? static_cast<IOTAIDENotifier*>(this) : nullptr; }
  // The last parameter is left unnamed and untouched, so logging has no influence on what the host
  // does next.
  void FileNotification(TOTAFileNotification Code, const QString& FileName, bool&) override {
    FLog << FileNotificationName(Code) + QLatin1Char(' ') + FileName;
  }

 private:
  QStringList& FLog;
};

using IDEServicesTest = THostTest;

TEST_F(IDEServicesTest, ThemingNotifiersHearChangingBeforeChangedAndApplyThemeRecolours) {
  const auto Theming = Supports<IOTAIDEThemingServices>(Host.Services());
  ASSERT_TRUE(Theming);
  EXPECT_TRUE(Theming->IDEThemingEnabled());
  Host.Ui().IDE().SetThemingEnabled(false);
  EXPECT_FALSE(Theming->IDEThemingEnabled());
  // Switching theming off doesn't take the theme's name away, and ApplyTheme further down still
  // recolours.
  EXPECT_EQ(Theming->ActiveThemeName(), IDEStyleServices()->Name());

  QStringList Log;
  const auto First = std::make_shared<TThemeLog>(QStringLiteral("first"), Log);
  const auto Second = std::make_shared<TThemeLog>(QStringLiteral("second"), Log);
  const std::int32_t FirstId = Theming->AddNotifier(First);
  const std::int32_t SecondId = Theming->AddNotifier(Second);
  // Ids start at 1, which leaves 0 free as an id that is never valid; the removal of 0 below
  // relies on it.
  EXPECT_EQ(FirstId, 1);
  EXPECT_EQ(SecondId, 2);
  Host.Ui().IDE().ChangeTheme();
  // The change goes out in two rounds: both notifiers hear ChangingTheme before either hears
  // ChangedTheme.
  EXPECT_EQ(Log, QStringList({"first ChangingTheme", "second ChangingTheme", "first ChangedTheme", "second ChangedTheme"}));
  // Leftovers names what is still registered, here both notifiers by id.
  EXPECT_EQ(Host.Leftovers(), QStringList({"theming notifier 1", "theming notifier 2"}));

  QLabel Label(QStringLiteral("themed"));
  // The host records a themed widget by its object name, so the label needs one.
  Label.setObjectName(QStringLiteral("KyxExplorerFrame"));
  Theming->ApplyTheme(&Label);
  EXPECT_EQ(Label.palette().color(QPalette::Window), IDEStyleServices()->Palette().color(QPalette::Window));
  // Guards the line above: if the theme's window colour equalled the application's default, that
  // check would pass without any recolouring.
  EXPECT_NE(Label.palette().color(QPalette::Window), QPalette().color(QPalette::Window));
  EXPECT_EQ(Host.Ui().IDE().ThemedComponents(), QStringList({"KyxExplorerFrame"}));
  EXPECT_EQ(Host.Counter(QStringLiteral("theme applications")), 1);
  Theming->ApplyTheme(nullptr);
  // Each expected failure is taken right after the call that causes it, because ExpectFailure
  // wants exactly one in the record and TearDown wants none left.
  ExpectFailure(QStringLiteral("without a widget"));
  Theming->RegisterFormClass(QStringLiteral("TOTADockForm"));
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList({"TOTADockForm"}));

  Theming->RemoveNotifier(FirstId);
  // The first removal succeeded, so the same id is now unknown and the second is recorded as a
  // failure.
  Theming->RemoveNotifier(FirstId);
  ExpectFailure(QStringLiteral("unknown theming id 1"));
  Theming->RemoveNotifier(0);
  ExpectFailure(QStringLiteral("unknown theming id 0"));
  // A count of 1 means this local pointer is the last owner, so the host let go of the notifier
  // when it was removed.
  EXPECT_EQ(First.use_count(), 1);
  Log.clear();
  // Shut down while Log is still in scope, since the second notifier writes to it. The first was
  // removed and hears nothing.
  Host.ShutDown();
  EXPECT_EQ(Log, QStringList({"second Destroyed"}));
}

TEST_F(IDEServicesTest, SplashAndAboutEntriesAreRecordedAndSwitchable) {
  const auto Splash = Supports<IOTASplashScreenServices>(Host.Services());
  const auto About = Supports<IOTAAboutBoxServices>(Host.Services());
  ASSERT_TRUE(Splash);
  ASSERT_TRUE(About);
  QImage Logo(24, 24, QImage::Format_ARGB32);
  Logo.fill(Qt::darkBlue);
  Splash->ShowStatus(QStringLiteral("Loading Kyx..."));
  Splash->AddPluginEntry(QStringLiteral("Kyx"), {Logo}, QStringLiteral("Version 5.0"));
  Splash->ShowStatus(QStringLiteral("Kyx loaded"));
  EXPECT_EQ(About->AddPluginInfo(QStringLiteral("Kyx"), {Logo, Logo}, QStringLiteral("Professional")), 0);
  // Repaints the image after it was handed over. The recorded splash entry must still be dark blue
  // below, which shows that it doesn't change with the caller's image.
  Logo.fill(Qt::red);
  EXPECT_EQ(Host.Ui().IDE().SplashStatus(), QStringList({"Loading Kyx...", "Kyx loaded"}));
  // Ends the test if the entry is missing, as the lines below index into the list.
  ASSERT_EQ(Host.Ui().IDE().SplashEntries().size(), 1u);
  EXPECT_EQ(Host.Ui().IDE().SplashEntries()[0].Text, QStringLiteral("Version 5.0"));
  EXPECT_EQ(Host.Ui().IDE().SplashEntries()[0].Images.at(0).pixelColor(3, 3), QColor(Qt::darkBlue));
  ASSERT_EQ(Host.Ui().IDE().AboutEntries().size(), 1u);
  EXPECT_EQ(Host.Ui().IDE().AboutEntries()[0].Images.size(), 2u);
  EXPECT_EQ(Host.Ui().IDE().AboutEntries()[0].Text, QStringLiteral("Professional"));

  // Each service is switched off and on by its interface id. While off, a query answers null,
  // which is how an IDE without that service can be imitated.
  for (const char* Id : {IOTASplashScreenServices::IID, IOTAAboutBoxServices::IID, IOTAIDEThemingServices::IID, IOTAPackageServices::IID}) {
    SCOPED_TRACE(Id);
    Host.SetServiceEnabled(Id, false);
    EXPECT_EQ(Host.Services()->QueryInterface(Id), nullptr);
    Host.SetServiceEnabled(Id, true);
    EXPECT_NE(Host.Services()->QueryInterface(Id), nullptr);
  }
}

TEST_F(IDEServicesTest, PackagesReadBackAndInstallingNotifies) {
  QStringList Log;
  const auto Services = Supports<IOTAServices>(Host.Services());
  const std::int32_t Index = Services->AddNotifier(std::make_shared<TFileLog>(Log));
  const auto Packages = Supports<IOTAPackageServices>(Host.Services());
  ASSERT_TRUE(Packages);
  EXPECT_EQ(Packages->PackageCount(), 0);
  THostPackage Package;
  Package.FileName = QStringLiteral("/ide/bin/vclactnband290.bpl");
  Package.SymbolFileName = QStringLiteral("/ide/lib/vclactnband.dcp");
  Package.IDEPackage = true;
  Package.ComponentCount = 3;
  Package.Types = {{ptkClass, QStringLiteral("TActionManager"), QStringLiteral("Vcl.ActnMan")},
                   {ptkInterface, QStringLiteral("IActionBar"), QStringLiteral("Vcl.ActnMan")},
                   {ptkOther, QStringLiteral("TActionBarStyle"), QStringLiteral("Vcl.ActnMenus")}};
  Host.Ui().IDE().InstallPackage(Package);
  EXPECT_EQ(Log, QStringList({"ofnPackageInstalled /ide/bin/vclactnband290.bpl"}));
  // Packages was fetched before the installation, and the same object now reports the new package.
  ASSERT_EQ(Packages->PackageCount(), 1);
  EXPECT_EQ(Packages->PackageFileName(0), Package.FileName);
  EXPECT_EQ(Packages->SymbolFileName(0), Package.SymbolFileName);
  EXPECT_TRUE(Packages->IsIDEPackage(0));
  EXPECT_EQ(Packages->ComponentCount(0), 3);
  const auto Types = Packages->PackageTypes(0);
  // The checks below read elements 1 and 2, so a shorter list must stop the test here.
  ASSERT_EQ(Types.size(), 3);
  EXPECT_EQ(Types[1].Kind, ptkInterface);
  EXPECT_EQ(Types[1].Name, QStringLiteral("IActionBar"));
  EXPECT_EQ(Types[2].UnitName, QStringLiteral("Vcl.ActnMenus"));
  // With one package, index 1 is the first past the end: the answer is an empty string, and the
  // host records a failure.
  EXPECT_EQ(Packages->PackageFileName(1), QString());
  ExpectFailure(QStringLiteral("PackageFileName(1) out of range"));

  Log.clear();
  // An unknown package answers false and sends no notification.
  EXPECT_FALSE(Host.Ui().IDE().UninstallPackage(QStringLiteral("/ide/bin/none.bpl")));
  EXPECT_TRUE(Log.isEmpty());
  // The name differs from the installed one in case and still matches. The notification carries
  // the spelling given at installation, not the one asked for.
  EXPECT_TRUE(Host.Ui().IDE().UninstallPackage(QStringLiteral("/IDE/bin/VCLACTNBAND290.bpl")));
  EXPECT_EQ(Log, QStringList({"ofnPackageUninstalled /ide/bin/vclactnband290.bpl"}));
  EXPECT_EQ(Packages->PackageCount(), 0);
  // The host outlives this function's Log, so the notifier writing to it is taken out before Log
  // goes.
  Services->RemoveNotifier(Index);
}

}  // namespace
}  // namespace kyx::test
