/*
 * Adds the Delphi explorer class and then its options class to the shared registry, and removes
 * them in the opposite order; without a registry both functions do nothing.
 */
#include "Parser/PascalExplorers.h"

#include "Engine/ModuleExplorers.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/DelphiExplorers.h"

namespace kyx {

void InitializePascalExplorers() {
  if (!ExplorerRegistry) return;
  ExplorerRegistry->RegisterExplorer(ExplorerClassOf<TDelphiModuleExplorer>());
  ExplorerRegistry->RegisterExplorerOptions(OptionsClassOf<TDelphiExplorerOptions>());
}

void FinalizePascalExplorers() {
  if (!ExplorerRegistry) return;
  ExplorerRegistry->UnregisterExplorerOptions(OptionsClassOf<TDelphiExplorerOptions>());
  ExplorerRegistry->UnregisterExplorer(ExplorerClassOf<TDelphiModuleExplorer>());
}

}  // namespace kyx
