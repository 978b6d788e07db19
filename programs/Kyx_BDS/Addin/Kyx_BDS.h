// The add-in library's project unit: the entry the IDE calls when it loads the library, the
// terminate callback it calls before it unloads it, and the library's main block.
#pragma once

#include "Common/Kyx.DelphiVersions.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <memory>

namespace kyx {

// The entry of a library built for IDEVersion, what the export INITWIZARD0001 runs: the library's
// start-up (once), its main block, then the entry's steps: the terminate callback stored in
// Terminate, the wizard made (the whole add-in starts there) and registered with the IDE's wizard
// services, its index kept in KvOTAExpertIndex. True when all went through. Nothing raises out of
// it: on a failure everything done is undone (the wizard, the main block, the library's start-up;
// Terminate is cleared again) and the answer is False.
bool KyxInitWizard(const std::shared_ptr<ota::IInterface>& Services, ota::TWizardTerminateProc& Terminate,
                   TDelphiIDEVersion IDEVersion) noexcept;

// The terminate callback: removes the wizard when one is registered (the IDE then destroys it),
// then runs the library's shut-down. A second call does nothing; after the IDE told the wizard
// that it is destroyed, no wizard is removed.
void FinalizeWizard() noexcept;

// The main block: switches the optional log destination on and runs TKyxInitialize.Execute.
void KyxLibraryMainBlock();

}  // namespace kyx
