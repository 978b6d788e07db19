/*
 * Presents the add-in inside the IDE: status texts and an entry on the splash screen, an entry in
 * the About box, and one class name added to a list of ignored exceptions. Init wraps the
 * inherited start-up in the status texts and times it, while InitExpert supplies the two entries.
 * Both entries take their icon from one shared image module, and a service the IDE does not offer
 * is passed over.
 */
#include "IDEExplorer/DelphiIDE/KyxBDSExperts.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "IDEExplorer/DelphiIDE/Kyx.Images.DM.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/IDEServices.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "World/VersRes.h"

#include <QRegularExpression>
#include <QStringList>

namespace kyx {

namespace {

constexpr QStringView KIgnoredExceptionsValue = u"Ignore Exception Classes";
constexpr QStringView KDefaultIgnoredExceptions = u"EFOpenError;EFilerError";
constexpr QStringView KToolsExceptionClass = u"EKvToolsException";
// The add-in asks for this image; the application icon's module answers with "Kyx".
constexpr QStringView KAppIconImage = u"Kyx_App_Icon";

void ShowSplashStatus(const QString& Text) {
  if (auto Splash = IDEService<ota::IOTASplashScreenServices>()) Splash->ShowStatus(Text);
}

}  // namespace

TKyxBDSExpert::TKyxBDSExpert() = default;

// Defined here because the header only declares TdmImages, and unique_ptr needs the complete type
// to delete it.
TKyxBDSExpert::~TKyxBDSExpert() { FdmImages.reset(); }

std::shared_ptr<TKyxBDSExpert> TKyxBDSExpert::Create() { return CreateExpert<TKyxBDSExpert>(); }

void TKyxBDSExpert::Init() {
  // Started before the first status text, so the time shown covers the inherited start-up and the
  // registry check.
  QElapsedTimer Stopwatch;
  Stopwatch.start();
  ShowSplashStatus(SKyxLoading.toString());
  TJarnexExpert::Init();
  VerifyIgnoredExceptions();
  ShowSplashStatus(Format(SKyxLoaded, {static_cast<long long>(Stopwatch.elapsed())}));
}

void TKyxBDSExpert::InitExpert() {
  InsertSplashBitmap();
  InsertAboutInfo();
}

// Returns the address of the factory; no services object is made here.
TKyxIDEServicesClass TKyxBDSExpert::IDEServicesClass() const { return &TBDS3IDEServices::Create; }

QString TKyxBDSExpert::GetSKUName() { return QStringLiteral("Kyx Quillion for ") + DelphiIDEName(LocalDelphiIDEVersion()); }

void TKyxBDSExpert::VerifyIgnoredExceptions() {
  TRegistry Reg;
  try {
    if (!Reg.OpenKey(DelphiIDEKey(LocalDelphiIDEVersion()) + QStringLiteral("\\Quality Insight"), true)) return;
  } catch (const Exception&) {
    return;
  }
  try {
    const QString Value = Reg.ValueExists(KIgnoredExceptionsValue.toString())
                              ? Reg.ReadString(KIgnoredExceptionsValue.toString())
                              : KDefaultIgnoredExceptions.toString();
    static const QRegularExpression Separators(QStringLiteral("[,;]"));
    const QStringList Words = Value.split(Separators, Qt::KeepEmptyParts);
    QString Written;
    for (const QString& Word : Words) {
      // Returning before the write leaves a list that already names the class exactly as it was,
      // separators included. Otherwise the words are trimmed and joined anew: "EFOpenError,
      // EFilerError" becomes "EFOpenError;EFilerError;EKvToolsException".
      if (SameText(Word.trimmed(), KToolsExceptionClass)) return;
      Written += Word.trimmed() + QLatin1Char(';');
    }
    Reg.WriteString(KIgnoredExceptionsValue.toString(), Written + KToolsExceptionClass.toString());
  } catch (...) {
    // The debugger's list is a convenience: the start-up goes on without it.
  }
}

TdmImages* TKyxBDSExpert::GetdmImages() {
  if (!FdmImages) FdmImages = std::make_unique<TdmImages>();
  return FdmImages.get();
}

void TKyxBDSExpert::InsertSplashBitmap() {
  if (auto Splash = IDEService<ota::IOTASplashScreenServices>())
    Splash->AddPluginEntry(SKyxProductName.toString(), GetdmImages()->GetImageArray(KAppIconImage.toString()),
                           VersionResource().VersionAsStr());
}

void TKyxBDSExpert::InsertAboutInfo() {
  if (auto About = IDEService<ota::IOTAAboutBoxServices>())
    About->AddPluginInfo(SKyxProductName.toString(), GetdmImages()->GetImageArray(KAppIconImage.toString()),
                         GetSKUName() + QLatin1Char(' ') + VersionResource().VersionAsStr());
}

}  // namespace kyx
