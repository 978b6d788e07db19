// Test support of the IDE interfaces: the code model and the Delphi parser started for one test,
// Pascal text parsed into a module, items found by name.
#pragma once

#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "Engine/SourceLanguages.h"
#include "Parser/DelphiExplorerOptions.h"
#include "Parser/DelphiExplorers.h"
#include "Parser/PascalExplorers.h"

#include <memory>

namespace kyx::test {

class TParsedUnits {
 public:
  TParsedUnits() {
    InitializeSourceLanguages();
    InitializeModuleExplorers();
    InitializeDelphiExplorers();
    InitializePascalExplorers();
  }
  ~TParsedUnits() {
    FExplorer.reset();
    FinalizePascalExplorers();
    FinalizeDelphiExplorers();
    FinalizeModuleExplorers();
    FinalizeSourceLanguages();
    FreePreferences();
  }
  TParsedUnits(const TParsedUnits&) = delete;
  TParsedUnits& operator=(const TParsedUnits&) = delete;

  // Parses Code with a new explorer; the module lives until the next parse.
  TModuleItem* Parse(const QString& Code) {
    FExplorer = TDelphiModuleExplorer::Create();
    FExplorer->Refresh(Code);
    return FExplorer->Module();
  }
  // The first item named Name below Item, depth first; nullptr when there is none.
  static TCodeItem* Find(TCodeItem* Item, const QString& Name) {
    for (int I = 0; Item != nullptr && I < Item->ChildCount(); ++I) {
      TCodeItem* Child = Item->Children(I);
      if (Child->Name() == Name) return Child;
      if (TCodeItem* Found = Find(Child, Name)) return Found;
    }
    return nullptr;
  }

 private:
  std::unique_ptr<TDelphiModuleExplorer> FExplorer;
};

}  // namespace kyx::test
