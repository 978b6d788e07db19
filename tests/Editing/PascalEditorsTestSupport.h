// The fixture of the Pascal module editor tests: links fixtures of "procs/" to a
// TPascalModuleEditor.
#pragma once

#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"

namespace kyx::test {

class PascalEditorTest : public ModuleEditorTest {
protected:
  void SetUp() override {
    ModuleEditorTest::SetUp();
    ModuleEditorFactory() = [](TModuleItem* Module, TEditSynchronizer* Synchronizer) -> std::unique_ptr<TModuleEditor> {
      return std::make_unique<TPascalModuleEditor>(Module, Synchronizer);
    };
  }

  TPascalModuleEditor& Open(const QString& FixtureName) {
    Link(QStringLiteral("procs/") + FixtureName);
    return Editor();
  }
  TPascalModuleEditor& Editor() const { return dynamic_cast<TPascalModuleEditor&>(*CurrentLink()->Editor()); }
  QStringList Lines() const { return CurrentLink()->Buffer()->ToStringList(); }
};

}  // namespace kyx::test
