// The export of the add-in library. This one file is compiled once per IDE version
// (KYX_IDE_VERSION, the IDE's package number: 17 to 23); everything else is shared by the seven
// libraries.
#include "Addin/Kyx_BDS.h"

#include <memory>
#include <type_traits>

#ifndef KYX_IDE_VERSION
#error "KYX_IDE_VERSION names the IDE version the library is built for"
#endif

static_assert(KYX_IDE_VERSION >= 17 && KYX_IDE_VERSION <= 23, "an IDE version from 17 to 23");

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(
    const std::shared_ptr<kyx::ota::IInterface>& Services, kyx::ota::TWizardRegisterProc /*RegisterProc*/,
    kyx::ota::TWizardTerminateProc& Terminate) {
  return kyx::KyxInitWizard(Services, Terminate, kyx::TDelphiIDEVersion(KYX_IDE_VERSION - 17));
}

// The entry has the type the IDE calls it through.
static_assert(std::is_same_v<decltype(&INITWIZARD0001), kyx::ota::TWizardInitProc>);
