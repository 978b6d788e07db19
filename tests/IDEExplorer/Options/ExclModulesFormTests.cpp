// The "Excluded" option page over the file module cache's excluded modules.
#include "Caches/FileModuleCaches.h"
#include "Caches/KnownModules.h"
#include "Common/JarnexLog.h"
#include "Controls/RichEditEx.h"
#include "IDEExplorer/Options/ExclModulesFrm.h"
#include "Platform/Windows/Registry.h"
#include "World/Timers.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <memory>

namespace kyx {
namespace {

// Runs the excluded-modules option page against a real file module cache whose list lives under a
// registry key of its own. The loading and applying tests put a list into the settings through the
// cache, let the page load or apply it, and read the result back from the settings instead of from
// memory. Timers, known modules and the caches must be up before the page is created; the teardown
// drops the page first, then the caches, and deletes the key last.
class ExcludedModulesPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeTimers();
    InitializeKnownModules();
    // Both switches are set before the caches are created. The teardown puts them back to true,
    // not to a remembered value.
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    InitializeFileModuleCaches();
    // Must come before the first load or save, or Store would write its names under the cache's
    // usual key.
    FileModuleCache()->SetExclModulesRegPath(Key);
    Page.reset(TBaseFrame::Create<TKyxExcludedModulesForm>());
  }
  void TearDown() override {
    Page.reset();
    FinalizeModuleCaches();
    TModuleCache::DefineModuleCacheClass(nullptr);
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    FinalizeKnownModules();
    TRegistry reg;
    reg.DeleteKey(Key);
  }
  void Store(const QStringList& Names) {
    FileModuleCache()->ExcludedModules().Clear();
    for (const QString& name : Names) FileModuleCache()->ExcludedModules().Add(name);
    FileModuleCache()->SaveExcludedModules();
  }
  // Clears the list in memory before loading, so the names can come only from the settings. The
  // cache keeps the reloaded list, and later IsExcludedModule calls answer from it.
  QStringList Stored() const {
    TFileModuleCache* cache = FileModuleCache();
    cache->ExcludedModules().Clear();
    cache->LoadExcludedModules();
    QStringList names;
    for (int i = 0; i < cache->ExcludedModules().Count(); ++i) names << cache->ExcludedModules()[i];
    return names;
  }

  const QString Key = QStringLiteral("Software\\KyxTest\\ExclModulesPage");
  std::unique_ptr<TKyxExcludedModulesForm> Page;
};

TEST_F(ExcludedModulesPageTest, ThePageDescribesItself) {
  EXPECT_EQ(TKyxExcludedModulesForm::Class()->Description(), "Excluded");
  EXPECT_EQ(TKyxExcludedModulesForm::Class()->OptionsID(), "ExcludedModules");
  std::unique_ptr<TOptionsFrame> made(TKyxExcludedModulesForm::Class()->Create(nullptr));
  EXPECT_NE(dynamic_cast<TKyxExcludedModulesForm*>(made.get()), nullptr);
  EXPECT_TRUE(Page->NotePanel()->Caption().startsWith(QStringLiteral("Exclude very large modules to improve navigation.\n\n")));
}

TEST_F(ExcludedModulesPageTest, LoadingShowsTheStoredListAndApplyingSavesTheMemo) {
  Store({QStringLiteral("/big/Generated.pas"), QStringLiteral("HugeUnit")});
  FileModuleCache()->ExcludedModules().Clear();  // the page reloads from the settings
  Page->LoadSettings();
  EXPECT_EQ(Page->ExcludedMemo()->toPlainText().split(QChar(u'\n'), Qt::SkipEmptyParts),
            (QStringList{"/big/Generated.pas", "HugeUnit"}));
  Page->resize(440, 320);
  test::SaveScreenshot(Page.get(), QStringLiteral("TKyxExcludedModulesForm"));

  Page->ExcludedMemo()->setPlainText(QStringLiteral("HugeUnit\nOther\n"));
  Page->ApplySettings();
  EXPECT_EQ(Stored(), (QStringList{"HugeUnit", "Other"}));
  // The bare name "Other" also excludes a module given by its full path and extension.
  EXPECT_TRUE(FileModuleCache()->IsExcludedModule(QStringLiteral("/src/Other.pas")));
}

TEST_F(ExcludedModulesPageTest, AnEmptyMemoSavesAnEmptyList) {
  Store({QStringLiteral("HugeUnit")});
  Page->LoadSettings();
  Page->ExcludedMemo()->clear();
  Page->ApplySettings();
  EXPECT_EQ(Stored(), QStringList{});
  EXPECT_FALSE(FileModuleCache()->IsExcludedModule(QStringLiteral("HugeUnit")));
}

}  // namespace
}  // namespace kyx
