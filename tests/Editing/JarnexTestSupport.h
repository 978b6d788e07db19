// The fixture of the class member editor tests: links fixtures to a TJarnexEditor with the
// member editor started, property links registered and options at their defaults, and on
// demand a module cache holding fixture units for the cross-unit lookups.
#pragma once

#include "Caches/ModuleCacheTestSupport.h"
#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"
#include "Editing/PascalEditorsTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemModels.h"
#include "Engine/PropLinks.h"
#include "Editing/TextHost/TextEditorInterfaces.h"

#include <gtest/gtest.h>

namespace kyx::test {

class JarnexMemberEditorTest : public PascalEditorTest {
protected:
  // The member Name of class ClassName (the class for an empty Name) in the link's newest parse.
  static TCodeItem* Member(TTextModuleLink& L, const QString& ClassName, const QString& Name) {
    TModuleItem* module = L.Module().get();
    for (int i = 0; i < module->ChildCount(); ++i) {
      TCodeItem* c = module->Children(i);
      if (c->Name() != ClassName) continue;
      if (Name.isEmpty()) return c;
      int index = -1;
      if (c->FindChildOnName(Name, index)) return c->Children(index);
    }
    ADD_FAILURE() << "no member " << ClassName.toStdString() << "." << Name.toStdString();
    return nullptr;
  }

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
    if (FCacheMade) {
      SetCodeItemModel(nullptr);
      FinalizeModuleCaches();
      DebugOptions().SetCreateThread(true);
      DebugOptions().SetAppEvents(true);
    }
    FinalizePropLinks();
    FinalizeJarnexEditors();
  }

  static TJarnexEditor& Jarnex(TTextModuleLink& L) { return dynamic_cast<TJarnexEditor&>(*L.Editor()); }
  TJarnexEditor& Jarnex() const { return Jarnex(*CurrentLink()); }
  TClassItem* ClassNamed(const QString& Name) const { return dynamic_cast<TClassItem*>(FindItem(Name)); }

  // Puts the cursor on the first line of the link's buffer holding Text.
  static void PutCursor(TTextModuleLink& L, const QString& Text) {
    for (int i = 0; i < L.Buffer()->Count(); ++i)
      if (const qsizetype column = L.Buffer()->Strings(i).indexOf(Text); column >= 0) {
        L.EditorInterface()->SetCursor(i, static_cast<int>(column));
        return;
      }
    ADD_FAILURE() << "no line holds " << Text.toStdString();
  }

  // The module cache (made without its worker) holds the fixtures, each as "/src/<file name>",
  // and the code model asks it its cross-module questions.
  void CacheFixtureUnits(const QStringList& Fixtures) {
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> {
      return std::make_unique<TTextModuleCache>();
    });
    FCacheMade = true;
    auto& cache = static_cast<TTextModuleCache&>(*ModuleCache());
    for (const QString& fixture : Fixtures)
      cache.AddParsed(QStringLiteral("/src/") + fixture.section(u'/', -1), ReadFixture(fixture).Lines.join(u'\n'));
    SetCodeItemModel(std::make_unique<TModCacheCodeItemModel>());
  }

private:
  bool FCacheMade = false;
};

}  // namespace kyx::test
