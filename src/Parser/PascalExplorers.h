// Registration of the Pascal language's explorer and options with the explorer registry.
#pragma once

namespace kyx {

// Registers TDelphiModuleExplorer and TDelphiExplorerOptions for the Pascal language (the
// registry must exist: InitializeModuleExplorers first). Finalize unregisters both; the
// registry keeps the options object it made until it is destroyed.
void InitializePascalExplorers();
void FinalizePascalExplorers();

}  // namespace kyx
