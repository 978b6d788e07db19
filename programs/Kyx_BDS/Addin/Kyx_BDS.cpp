#include "Kyx_BDS.h"

#include "KyxInitialize.h"
#include "KyxLibrary.h"

#include "Common/CodeSiteInit.h"
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"
#include "IDEExplorer/DelphiIDE/KyxBDSExperts.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "World/DebugLog.h"

#include <QString>

#include <exception>

namespace kyx {

namespace {

// A failure of the entry or of the shut-down: to the debug log and, when it is on, the optional
// log destination; nothing of the add-in may be left to show it otherwise.
void ReportFailure(const char* Where, const QString& Text) {
  const QString Line = QStringLiteral("%1: %2").arg(QLatin1String(Where), Text);
  OutputDebugStr(Line, 0);
  CodeSite().SendError(Line);
}

// Runs Step; reports what it raises instead of letting it go on.
template <class F>
void Guarded(const char* Where, F&& Step) noexcept {
  try {
    Step();
  } catch (const std::exception& E) {
    ReportFailure(Where, QString::fromUtf8(E.what()));
  } catch (...) {
    ReportFailure(Where, QStringLiteral("unknown exception"));
  }
}

}  // namespace

void KyxLibraryMainBlock() {
  EnableCodeSite();
  TKyxInitialize::Execute();
}

bool KyxInitWizard(const std::shared_ptr<ota::IInterface>& Services, ota::TWizardTerminateProc& Terminate,
                   TDelphiIDEVersion IDEVersion) noexcept {
  if (KyxLibraryStarted()) {
    ReportFailure("INITWIZARD0001", QStringLiteral("the add-in is started already"));
    return false;
  }
  try {
    BorlandIDEServices = Services;
    KyxLibraryStartUp(IDEVersion);
    KyxLibraryMainBlock();
    Terminate = &FinalizeWizard;
    // The whole add-in starts while the wizard is made; a failing step frees it again.
    const std::shared_ptr<TKyxBDSExpert> Expert = TKyxBDSExpert::Create();
    KvOTAExpertIndex = IDEServiceCast<ota::IOTAWizardServices>()->AddWizard(Expert);
    return true;
  } catch (const std::exception& E) {
    ReportFailure("INITWIZARD0001", QString::fromUtf8(E.what()));
  } catch (...) {
    ReportFailure("INITWIZARD0001", QStringLiteral("unknown exception"));
  }
  // The wizard, when it was made, is freed by now (nothing else holds it).
  Terminate = nullptr;
  Guarded("INITWIZARD0001", [] { KyxLibraryShutDown(); });
  BorlandIDEServices.reset();
  return false;
}

void FinalizeWizard() noexcept {
  Guarded("FinalizeWizard", [] {
    if (KvOTAExpertIndex != -1) {
      const std::int32_t Index = KvOTAExpertIndex;
      KvOTAExpertIndex = -1;
      if (const auto Wizards = IDEService<ota::IOTAWizardServices>()) Wizards->RemoveWizard(Index);
    }
  });
  KvOTAExpertIndex = -1;
  Guarded("FinalizeWizard", [] { KyxLibraryShutDown(); });
  BorlandIDEServices.reset();
}

}  // namespace kyx
