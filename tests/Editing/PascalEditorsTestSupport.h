// The fixture of the Pascal module editor tests: links fixtures of "procs/" to a
// TPascalModuleEditor.
#pragma once

#include "Editing/GoldenTextRunner.h"
#include "Editing/PascalEditors.h"
#include "Editing/TextHost/TextEditorInterfaces.h"
#include "World/DataTyp.h"

#include <gtest/gtest.h>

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
  // Puts the cursor on the first line holding Text, Offset characters into it.
  void CursorAt(const QString& Text, int Offset = 0) {
    const QStringList lines = Lines();
    for (int i = 0; i < lines.size(); ++i)
      if (const qsizetype column = lines[i].indexOf(Text); column >= 0) {
        CurrentLink()->EditorInterface()->SetCursor(i, static_cast<int>(column) + Offset);
        return;
      }
    ADD_FAILURE() << "no line holds " << Text.toStdString();
  }
};

// With the Hungarian prefixes and the local-variable names loaded, as the type detection of
// new variables and parameters needs them.
class PascalTypeLookupTest : public PascalEditorTest {
protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitHungarianLooksups();
  }
  void TearDown() override {
    FreeHungarianLooksups();
    PascalEditorTest::TearDown();
  }
};

}  // namespace kyx::test
