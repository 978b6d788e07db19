// The small shared type units: the use-units service, the explorer's outside routines and the
// code alignment tokens.
#include "Common/Kyx.CodeAlignment.Types.h"
#include "Common/Kyx.Common.Types.h"
#include "Common/Kyx.Explorer.Types.h"
#include "Platform/Rtl/Classes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kyx;

namespace {

// A use-units service that serves only the search paths, as the include resolver needs.
class TPathsOnlyService : public IKyxUseUnitsServices {
public:
  // Only this method is overridden, so every other answer in the tests comes from the interface's
  // defaults. The directory is added to the caller's list, whichever search paths are asked for.
  void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths) override {
    Directories->Add(QStringLiteral("/src"));
  }
};

class TCountingExplorer : public IKyxExplorer {
public:
  int Focused = 0;
  void FocusSearchBar() override { ++Focused; }
  void LocateEditorPosForceFocus() override {}
  void SaveShortcuts() override {}
  void StartModuleSearch() override {}
};

}  // namespace

TEST(CodeAlignmentTypes, EveryTokenHasItsTextInOrder) {
  const char* expected[] = {":", ":=", "=", ",", "//", "{", "(*", "+", "-", "read", "write"};
  // The loop below indexes the local array as well, so a difference in length has to end the test
  // before it.
  ASSERT_EQ(CodeAlignmentTokens.size(), std::size(expected));
  for (int i = 0; i < CodeAlignmentTokenCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CodeAlignmentTokens[static_cast<size_t>(i)].toString(), QString::fromLatin1(expected[i]));
  }
  // Ties the enumerators to their places in the table: ":=" is at index 1 and "write" at index 10,
  // so a token added to only one of the two shows up here.
  EXPECT_EQ(CodeAlignmentTokens[catAssignment].toString(), QStringLiteral(":="));
  EXPECT_EQ(CodeAlignmentTokens[catWrite].toString(), QStringLiteral("write"));
  TCodeAlignmentTokens set{catColon, catWrite};
  EXPECT_TRUE(set.Contains(catWrite));
  EXPECT_FALSE(set.Contains(catRead));
}

TEST(UseUnitsServicesTypes, AServiceWithOnlySearchPathsAnswersNothingElse) {
  TPathsOnlyService service;
  EXPECT_TRUE(service.GetCurrentModuleName().isEmpty());
  EXPECT_TRUE(service.GetPlatform().isEmpty());
  TStringList files;
  service.GetProjectFiles(&files, uupfProjectGroup);
  EXPECT_EQ(files.Count(), 0);
  // Nothing to compare: the call only has to return without an override.
  service.OpenFile(QStringLiteral("/src/Unit1.pas"));
  TStringList dirs;
  service.GetProjectSearchPaths(&dirs, {uuspProjectPath});
  EXPECT_EQ(dirs.Count(), 1);
  EXPECT_EQ(int(uupfProjectGroup), 2);
}

TEST(UseUnitsServicesTypes, InstalledServiceIsReleasedWhenCleared) {
  auto service = std::make_shared<TPathsOnlyService>();
  std::weak_ptr<IKyxUseUnitsServices> watch = service;
  // Moving leaves the test without a reference of its own; with a copy, the weak pointer could not
  // expire after the clearing below.
  SetUseUnitsServices(std::move(service));
  EXPECT_EQ(UseUnitsServices().get(), watch.lock().get());
  SetUseUnitsServices(nullptr);
  EXPECT_EQ(UseUnitsServices(), nullptr);
  EXPECT_TRUE(watch.expired());
}

TEST(ExplorerTypes, RoutinesAreEmptyUntilInstalledAndReleasedAtShutdown) {
  EXPECT_FALSE(ShowExplorer);
  EXPECT_FALSE(ForceExplorerVisible);
  auto explorer = std::make_shared<TCountingExplorer>();
  std::weak_ptr<TCountingExplorer> watch = explorer;
  int forced = 0;
  ShowExplorer = [explorer]() -> std::shared_ptr<IKyxExplorer> { return explorer; };
  ForceExplorerVisible = [&forced] { ++forced; };
  // The captured copy in ShowExplorer is now the last owner, so the final check shows whether the
  // routine itself was released.
  explorer.reset();
  ShowExplorer()->FocusSearchBar();
  ForceExplorerVisible();
  EXPECT_EQ(watch.lock()->Focused, 1);
  EXPECT_EQ(forced, 1);
  // ForceExplorerVisible refers to the local counter, so it must not stay installed after this
  // test.
  FinalizeExplorerTypes();
  EXPECT_FALSE(ShowExplorer);
  EXPECT_FALSE(ForceExplorerVisible);
  // The explorer the routine held goes with it.
  EXPECT_TRUE(watch.expired());
}
