// The top module after the module types changed (the Pascal options' file extensions, as the
// options dialog applies them): a unit of a type added is linked at once, without switching
// tabs, and one of a type removed is let go.
#include "TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

class ModuleTypesTrackerTest : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    FSaved = Options()->FileExtensions();
  }
  void TearDown() override {
    Options()->SetFileExtensions(FSaved);
    TopModuleTrackerTestBase::TearDown();
  }
  static TModuleExplorerOptions* Options() { return ExplorerRegistry->Options(lanPascal); }
  QString FSaved;
};

TEST_F(ModuleTypesTrackerTest, AUnitOfATypeAddedIsLinkedAtOnceAndOfATypeRemovedLetGo) {
  ASSERT_FALSE(Options()->IsAssociatedFileExt(QStringLiteral("pp")));
  const auto Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("Shapes.pp")),
                                      "unit Shapes;\ninterface\ntype\n  TShape = class\n  end;\nimplementation\nend.\n");
  Host.SwitchTo(Buffer);
  Advance(1000);
  TKyxModuleLink* Link = TopModuleTracker()->ModuleLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->ModuleInfo(), nullptr) << "a .pp file is no module yet";
  // "pp" added, as the options dialog's OK applies it.
  Options()->SetFileExtensions(FSaved + QStringLiteral(";pp"));
  TopModuleTracker()->ModuleTypesChanged();
  ASSERT_NE(Link->ModuleInfo(), nullptr) << "linked without a switch of tabs";
  EXPECT_EQ(Link->ModuleInfo()->ModuleName(), Buffer->FileName());
  // Nothing changed for a linked unit whose type stays.
  TopModuleTracker()->ModuleTypesChanged();
  EXPECT_NE(Link->ModuleInfo(), nullptr);
  // "pp" taken away again: the unit is let go.
  Options()->SetFileExtensions(FSaved);
  TopModuleTracker()->ModuleTypesChanged();
  EXPECT_EQ(Link->ModuleInfo(), nullptr);
}

}  // namespace
}  // namespace kyx::test
