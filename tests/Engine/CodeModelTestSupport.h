// Test support of the code model: a fixture that starts the code model (the Pascal language)
// for each test and shuts it down afterwards, and test items of no particular kind.
#pragma once

#include "Engine/CodeItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>

namespace kyx::test {

class CodeModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
  }
  void TearDown() override {
    FinalizeSourceLanguages();
    FreePreferences();
    DelphiLanguageMode.store(dlmDelphi12Win32);
  }
  // Adds words to the Pascal language's reserved words (the grammar fills them in the product).
  static void AddReservedWords(std::initializer_list<const char*> Words) {
    for (const char* w : Words) PascalLanguage->ReservedWords().Add(QString::fromLatin1(w));
  }
};

// A code item of any kind and name.
class TTestItem : public TCodeItem {
public:
  explicit TTestItem(TCodeItemKind AKind = ckField, const QString& AName = QString()) {
    SetKind(AKind);
    SetName(AName);
  }
  const char* ClassName() const override { return "TTestItem"; }
};

}  // namespace kyx::test
