/*
 * Runs the start-up steps in order of dependency: the Pascal registration comes last because it
 * needs the registry to exist, and shut-down therefore begins with it.
 */
#include "Parser/ParserStartup.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/PascalExplorers.h"

namespace kyx {

void InitializeParser() {
  InitializeSourceLanguages();
  InitializeModuleExplorers();
  InitializeDelphiExplorers();
  InitializePascalExplorers();
}

void FinalizeParser() {
  FinalizePascalExplorers();
  FinalizeDelphiExplorers();
  FinalizeModuleExplorers();
  FinalizeSourceLanguages();
  ReleasePreprocessorCaches();
}

}  // namespace kyx
