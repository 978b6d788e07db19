/*
 * Brings the add-in up inside the IDE and takes it down again. Init works through numbered steps,
 * and steps 2 to 7 leave behind an owning pointer, a flag or a count once their work has
 * succeeded. The destructor goes by these records, so it can also clean up after a start-up that
 * stopped halfway. The remaining methods answer the IDE through the wizard interface.
 */
#include "IDEExplorer/DelphiIDE/JarnexExpert.h"

#include "Caches/ModuleCaches.h"
#include "Common/JarnexLog.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/JarnexDM.h"
#include "IDEExplorer/DelphiIDE/KyxStartupSteps.h"
#include "Platform/Vcl/ThemeImages.h"
#include "World/DebugLog.h"
#include "World/VersRes.h"

namespace kyx {

std::int32_t KvOTAExpertIndex = -1;

// The order matters: the destructor treats the number of registered windows as a prefix of this
// array.
const std::array<QStringView, 7> KyxDockableFormRegistrars{
    u"TKyxExplorer", u"TKyxSourceIndexerIDE",  u"TKyxEventInfoIDE",       u"TKyxLiveDocIDE",
    u"TKyxUnitDeps", u"TKyxModuleAnalyzerIDE", u"TKyxMultiFileWizardIDE",
};

namespace {

// The trace line before start-up step Pos, then the test hook of that step.
void ExpertStep(int Pos) {
  OutputDebugStr(QStringLiteral("TJarnexExpert.Create: pos %1").arg(Pos), ExpertTrace);
  StartupStep(ExpertStartupSequence, Pos);
}

}  // namespace

TJarnexExpert::TJarnexExpert() = default;

TJarnexExpert::~TJarnexExpert() {
  TerminateModuleCache();
  KvOTAExpertIndex = -1;
  // Goes before the images module, which was made first.
  FDataModule.reset();
  FImagesDM.reset();
  // The process-wide icon theme goes back to the host's before the library is unloaded.
  TThemeImages::Uninstall();
  // What the IDE's application would free later goes now, in the reverse order of its
  // creation: the library is unmapped once the wizard is gone.
  TAddinSubsystems& Subsystems = AddinSubsystems();
  // If the fourth registration raised, the count is 3 and this loop unregisters indexes 2, 1 and
  // 0.
  for (int i = FDockFormsRegistered - 1; i >= 0; --i)
    Subsystems.Decorations()->UnregisterDockableForm(KyxDockableFormRegistrars[size_t(i)].toString());
  if (FSourceIndexerCreated) Subsystems.Analysis()->FreeSourceIndexer();
  if (FSpellCheckerCreated) Subsystems.Wizards()->FreeSpellChecker();
  if (FServicesClassDefined) ReleaseKyxIDEServices();
}

void TJarnexExpert::Init() {
  TAddinSubsystems& Subsystems = AddinSubsystems();
  ExpertStep(1);
  InitExpert();
  ExpertStep(2);
  TThemeImages::Install();
  FImagesDM = std::make_unique<TJarnexImagesDM>();
  ExpertStep(3);
  Subsystems.Wizards()->CreateSpellChecker();
  FSpellCheckerCreated = true;
  ExpertStep(4);
  // When Create raises, the pointer stays null while the spell checker's flag is already set, so
  // the destructor still frees the spell checker.
  FDataModule = TJarnexDataModule::Create();
  ExpertStep(5);
  Subsystems.Analysis()->CreateSourceIndexer();
  // Set before the settings are loaded, so that an exception from loading them still gets the
  // indexer freed.
  FSourceIndexerCreated = true;
  Subsystems.Analysis()->LoadSourceIndexerSettings(Subsystems.Decorations()->SourceIndexerRegistryPath());
  ExpertStep(6);
  for (QStringView Registrar : KyxDockableFormRegistrars) {
    Subsystems.Decorations()->RegisterDockableForm(Registrar.toString());
    ++FDockFormsRegistered;
  }
  ExpertStep(7);
  // Init runs after the constructor has finished, so this virtual call reaches a descendant's
  // override.
  DefineKyxIDEServicesClass(IDEServicesClass());
  FServicesClassDefined = true;
}

void TJarnexExpert::InitExpert() {}

void TJarnexExpert::DiscardSettings() {
  // Before step 4 has succeeded there is no module, and the call does nothing.
  if (FDataModule) FDataModule->DiscardSettings();
}

void* TJarnexExpert::QueryInterface(const char* Id) {
  // All three ids get the same IOTAWizard pointer; the cast fixes which address the untyped result
  // carries.
  if (ota::SameInterfaceId(Id, ota::IOTAWizard::IID) || ota::SameInterfaceId(Id, ota::IOTANotifier::IID) ||
      ota::SameInterfaceId(Id, ota::IInterface::IID))
    return static_cast<ota::IOTAWizard*>(this);
  return nullptr;
}

QString TJarnexExpert::GetIDString() { return KyxWizardIDString.toString(); }

QString TJarnexExpert::GetName() {
  const QString Description = VersionResource().FileDescription();
  if (!Description.isEmpty()) return Description;
  OutputDebugStr(QStringLiteral("Internal error: the library's version information has no file description"), 0);
  return SKyxProductName.toString();
}

std::int32_t TJarnexExpert::GetState() { return 0; }

void TJarnexExpert::Execute() {}

void TJarnexExpert::AfterSave() {}

void TJarnexExpert::BeforeSave() {}

void TJarnexExpert::Modified() {}

void TJarnexExpert::Destroyed() {
  OutputDebugStr(QStringLiteral("TJarnexExpert.Destroyed: pos 1"), ExpertTrace);
  KvOTAExpertIndex = -1;
}

TKyxIDEServicesClass TJarnexExpert::IDEServicesClass() const { return &TDelphiIDEServices::Create; }

}  // namespace kyx
