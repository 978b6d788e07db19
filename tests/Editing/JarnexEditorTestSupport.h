// The fixture of the class member editor tests: links texts to a TJarnexEditor, with the
// property links and the editing options at their defaults.
#pragma once

#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/PropLinks.h"

namespace kyx::test {

class JarnexMemberEditorTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitializeJarnexEditors();
    InitializePropLinks();
    ResetEditingOptions();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TJarnexEditor>(Module, Synchronizer);
    };
  }
  void TearDown() override {
    PascalEditorTest::TearDown();
    FinalizePropLinks();
    FinalizeJarnexEditors();
  }
};

}  // namespace kyx::test
