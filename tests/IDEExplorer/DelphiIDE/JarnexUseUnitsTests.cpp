// The use-units service against the stand-in IDE: the active unit and platform, opening files,
// the files of the projects, the folders of the search paths from the registry stand-in and the
// project, the answer to the parser's worker thread, and the global's installation and release.
#include "IDEExplorer/DelphiIDE/JarnexDM.h"

#include "Common/Kyx.Common.Types.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/Registry.h"
#include "PlatformToolsAPI/HostIdeSupport.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace kyx_use_units_test {

using namespace kyx;
using namespace kyx::ota;

const QString UseUnitsIDEKey = QStringLiteral("Software\\Embarcadero\\BDS\\23.0");

// The folder as the service lists it: absolute, with a trailing delimiter.
QString Folder(const QString& Path) { return QDir::cleanPath(Path) + QLatin1Char('/'); }

QStringList Lines(const TStrings& Strings) { return Strings.ToStringList(); }

class JarnexUseUnitsTest : public kyx::test::OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    SetUseUnitsServices(nullptr);
    // The IDE's library: "$(BDS)" is the root folder of the registry stand-in.
    kyx::test::SeedRootDir(UseUnitsIDEKey, QStringLiteral("/ide"));
    kyx::test::SeedLibraryPaths(UseUnitsIDEKey, QStringLiteral("Win32"), QStringLiteral("$(BDS)/lib/$(Platform);/common"),
                                QStringLiteral("/browse; /common ;;"));
    kyx::test::SeedLibraryPaths(UseUnitsIDEKey, QStringLiteral("Win64"), QStringLiteral("$(BDS)/lib/$(Platform);/ABS;/common64"),
                                QStringLiteral("/browse64"));
  }
  void TearDown() override {
    ReleaseKyxUseUnitsServices();
    SetUseUnitsServices(nullptr);
    OTAUtilsTest::TearDown();
  }

  // A project in the temporary folder with a search path in its active configuration.
  std::shared_ptr<IOTAProject> OpenProject(const QString& Name, const QString& SearchPath = QString(),
                                           const QString& Platform = QStringLiteral("Win32")) {
    const auto Project = Host.OpenProject(Dir.File(Name + QStringLiteral(".dproj")), "program P;\r\nbegin\r\nend.",
                                          QStringLiteral("Application"), Platform);
    if (!SearchPath.isEmpty()) Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_UnitSearchPath"), SearchPath);
    return Project;
  }
  // The folders of Kinds, asked on this thread.
  static QStringList Paths(TKyxUseUnitsServices& Services, TUseUnitSearchPaths Kinds) {
    TStringList Result;
    Services.GetProjectSearchPaths(&Result, Kinds);
    return Lines(Result);
  }
  // The folders of Kinds, asked on a thread of its own.
  static QStringList PathsFromWorker(TKyxUseUnitsServices& Services, TUseUnitSearchPaths Kinds) {
    QStringList Result;
    std::thread Worker([&] { Result = Paths(Services, Kinds); });
    Worker.join();
    return Result;
  }

  kyx::test::TempDir Dir;
};

// ---- the active unit, the platform, opening files ------------------------------------------------

TEST_F(JarnexUseUnitsTest, CurrentModuleAndPlatformFollowTheIDE) {
  const auto Services = TKyxUseUnitsServices::Create();
  EXPECT_EQ(Services->GetCurrentModuleName(), QString());
  EXPECT_EQ(Services->GetPlatform(), QStringLiteral("Win32"));  // no project

  const auto A = Host.OpenBuffer(QStringLiteral("/p/A.pas"), "unit A;\r\nend.");
  Host.OpenBuffer(QStringLiteral("/p/B.pas"), "unit B;\r\nend.");
  EXPECT_EQ(Services->GetCurrentModuleName(), QStringLiteral("/p/B.pas"));
  Host.SwitchTo(A);
  EXPECT_EQ(Services->GetCurrentModuleName(), QStringLiteral("/p/A.pas"));

  OpenProject(QStringLiteral("Mobile"), QString(), QStringLiteral("Android64"));
  EXPECT_EQ(Services->GetPlatform(), QStringLiteral("Android64"));
}

TEST_F(JarnexUseUnitsTest, OpenFileShowsTheFileInTheSourceEditor) {
  const auto Services = TKyxUseUnitsServices::Create();
  const QString OnDisk = Dir.Write(QStringLiteral("Disk.pas"), "unit Disk;\r\nend.");
  const auto Open = Host.OpenBuffer(QStringLiteral("/p/Open.pas"), "unit Open;\r\nend.");
  Host.OpenBuffer(QStringLiteral("/p/Top.pas"), "unit Top;\r\nend.");

  // A file on disk opens and becomes the active unit.
  Services->OpenFile(OnDisk);
  EXPECT_EQ(Services->GetCurrentModuleName(), OnDisk);
  EXPECT_EQ(Host.BufferBytes(Utils().GetSourceEditor(OnDisk)), "unit Disk;\r\nend.");
  // A file already open comes to the front, with its text as it is.
  Services->OpenFile(QStringLiteral("/P/open.pas"));
  EXPECT_EQ(Services->GetCurrentModuleName(), QStringLiteral("/p/Open.pas"));
  EXPECT_EQ(Host.BufferBytes(Open), "unit Open;\r\nend.");
  // A file that is neither open nor on disk opens nothing.
  Services->OpenFile(Dir.File(QStringLiteral("Missing.pas")));
  EXPECT_EQ(Services->GetCurrentModuleName(), QStringLiteral("/p/Open.pas"));
  EXPECT_EQ(Utils().GetSourceEditor(Dir.File(QStringLiteral("Missing.pas"))), nullptr);
}

// ---- the files of the projects ---------------------------------------------------------------------

TEST_F(JarnexUseUnitsTest, ProjectFilesListEachUnitOnce) {
  const auto Services = TKyxUseUnitsServices::Create();
  const auto App = OpenProject(QStringLiteral("App"));
  Host.AddProjectModule(App, QStringLiteral("/src/U1.pas"));
  Host.AddProjectModule(App, QStringLiteral("/src/Shared.pas"));
  const auto Pkg = OpenProject(QStringLiteral("Pkg"));  // the active one: opened last
  Host.AddProjectModule(Pkg, QStringLiteral("/src/P1.pas"));
  Host.AddProjectModule(Pkg, QStringLiteral("/SRC/shared.pas"));  // the same unit, written otherwise
  Host.AddProjectModule(Pkg, QStringLiteral("/src/P2.pas"));

  struct TCase {
    const char* Name;
    TUseUnitProjectFiles Scope;
    std::shared_ptr<IOTAProject> Active;
    QStringList Expected;
  };
  const TCase Cases[] = {
      {"the group: a unit of two projects once, where it came first", uupfProjectGroup, Pkg,
       {"/src/U1.pas", "/src/Shared.pas", "/src/P1.pas", "/src/P2.pas"}},
      {"the active project", uupfActiveProject, Pkg, {"/src/P1.pas", "/SRC/shared.pas", "/src/P2.pas"}},
      {"another active project", uupfActiveProject, App, {"/src/U1.pas", "/src/Shared.pas"}},
      {"none", uupfNone, Pkg, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Utils().GetProjectGroup()->SetActiveProject(Case.Active);
    TStringList Files;
    Services->GetProjectFiles(&Files, Case.Scope);
    EXPECT_EQ(Lines(Files), Case.Expected);
  }
}

TEST_F(JarnexUseUnitsTest, ProjectFilesWithoutProjectsAddNothing) {
  const auto Services = TKyxUseUnitsServices::Create();
  TStringList Files;
  Files.Add(QStringLiteral("kept.pas"));
  Services->GetProjectFiles(&Files, uupfProjectGroup);
  Services->GetProjectFiles(&Files, uupfNone);
  EXPECT_EQ(Lines(Files), QStringList{"kept.pas"});
}

// ---- the folders of the search paths ---------------------------------------------------------------

TEST_F(JarnexUseUnitsTest, SearchPathsOfEachKind) {
  const auto Services = TKyxUseUnitsServices::Create();
  const QString Root = Dir.Path();
  OpenProject(QStringLiteral("App"), QStringLiteral("src; ..\\shared;$(Platform)\\units;/abs;;/Common;$(NoSuchVar)/x"),
              QStringLiteral("Win64"));
  const QStringList ProjectFolders{Folder(Root), Folder(Root + "/src"), Folder(QFileInfo(Root).path() + "/shared"),
                                   Folder(Root + "/Win64/units"), Folder("/abs"), Folder("/Common"),
                                   Folder(Root + "/$(NoSuchVar)/x")};
  const QStringList LibraryFolders{Folder("/ide/lib/Win64"), Folder("/ABS"), Folder("/common64")};
  // "/ABS/" of the library path is the project's "/abs/": listed once, where it came first.
  const QStringList LibraryAfterProject{Folder("/ide/lib/Win64"), Folder("/common64")};
  const QStringList BrowsingFolders{Folder("/browse64")};

  struct TCase {
    const char* Name;
    TUseUnitSearchPaths Kinds;
    QStringList Expected;
  };
  const TCase Cases[] = {
      {"project: its folder, then its search path relative to it", {uuspProjectPath}, ProjectFolders},
      {"library path of the project's platform", {uuspLibraryPath}, LibraryFolders},
      {"browsing path", {uuspBrowsingPath}, BrowsingFolders},
      {"the include resolver's kinds", {uuspProjectPath, uuspLibraryPath}, ProjectFolders + LibraryAfterProject},
      {"library and browsing", {uuspLibraryPath, uuspBrowsingPath}, LibraryFolders + BrowsingFolders},
      {"all three", {uuspProjectPath, uuspLibraryPath, uuspBrowsingPath}, ProjectFolders + LibraryAfterProject + BrowsingFolders},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TStringList Result;
    Result.Add(QStringLiteral("/stale/"));  // the list's content is replaced
    Services->GetProjectSearchPaths(&Result, Case.Kinds);
    EXPECT_EQ(Lines(Result), Case.Expected);
  }
  // No kind: the list is left as it is.
  TStringList Untouched;
  Untouched.Add(QStringLiteral("/stale/"));
  Services->GetProjectSearchPaths(&Untouched, {});
  EXPECT_EQ(Lines(Untouched), QStringList{"/stale/"});
}

TEST_F(JarnexUseUnitsTest, SearchPathsWithoutProjectUseTheDefaultPlatform) {
  const auto Services = TKyxUseUnitsServices::Create();
  EXPECT_EQ(Paths(*Services, {uuspProjectPath}), QStringList());
  // "/common" of the browsing path is listed once, where the library path put it.
  EXPECT_EQ(Paths(*Services, {uuspProjectPath, uuspLibraryPath, uuspBrowsingPath}),
            (QStringList{Folder("/ide/lib/Win32"), Folder("/common"), Folder("/browse")}));
}

TEST_F(JarnexUseUnitsTest, SearchPathsWithoutLibraryKeyStillListTheProject) {
  const auto Services = TKyxUseUnitsServices::Create();
  // No "Library\Linux64" and no "Library\Win32" to fall back on.
  {
    TRegistry Registry;
    Registry.DeleteKey(kyx::test::IDEKey(UseUnitsIDEKey, QStringLiteral("Library")));
  }
  OpenProject(QStringLiteral("App"), QStringLiteral("src"), QStringLiteral("Linux64"));
  EXPECT_EQ(Paths(*Services, {uuspProjectPath, uuspLibraryPath, uuspBrowsingPath}),
            (QStringList{Folder(Dir.Path()), Folder(Dir.Path() + "/src")}));
}

// ---- the parser's worker thread --------------------------------------------------------------------

TEST_F(JarnexUseUnitsTest, WorkerThreadGetsTheLastMainThreadAnswerWithoutReachingTheIDE) {
  const auto Services = TKyxUseUnitsServices::Create();
  const auto App = OpenProject(QStringLiteral("App"), QStringLiteral("one"));
  const TUseUnitSearchPaths Kinds{uuspProjectPath, uuspLibraryPath};
  const QStringList First{Folder(Dir.Path()), Folder(Dir.Path() + "/one"), Folder("/ide/lib/Win32"), Folder("/common")};
  EXPECT_EQ(Paths(*Services, Kinds), First);

  // A change the IDE does not announce: the worker keeps the last answer of the main thread.
  Host.SetConfigurationValue(App, QStringLiteral("Debug"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("two"));
  kyx::test::SeedLibraryPaths(UseUnitsIDEKey, QStringLiteral("Win32"), QStringLiteral("/newlib"), QString());
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), First);
  // Any call there would have been recorded by the host.
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join('\n').toStdString();

  // The next main-thread call computes them again, and the worker then has those.
  const QStringList Second{Folder(Dir.Path()), Folder(Dir.Path() + "/two"), Folder("/newlib")};
  EXPECT_EQ(Paths(*Services, Kinds), Second);
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), Second);
}

TEST_F(JarnexUseUnitsTest, WorkerThreadFollowsTheActiveProject) {
  const auto Services = TKyxUseUnitsServices::Create();
  const TUseUnitSearchPaths Kinds{uuspProjectPath};
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), QStringList());

  // Opening a project makes it the active one (each project in a folder of its own).
  const auto App = OpenProject(QStringLiteral("app/App"));
  const QStringList AppFolders{Folder(Dir.Path() + "/app")};
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), AppFolders);
  const auto Lib = OpenProject(QStringLiteral("lib/Lib"));
  const QStringList LibFolders{Folder(Dir.Path() + "/lib")};
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), LibFolders);

  // Switching projects.
  Utils().GetProjectGroup()->SetActiveProject(App);
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), AppFolders);

  // Closing the active project: the other one takes its place; closing the last leaves none.
  Host.CloseBuffer(TToolsAPIUtils::LookupModuleEditor(App));
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), LibFolders);
  Host.CloseBuffer(TToolsAPIUtils::LookupModuleEditor(Lib));
  EXPECT_EQ(PathsFromWorker(*Services, Kinds), QStringList());
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join('\n').toStdString();
}

// ---- the global ------------------------------------------------------------------------------------

TEST_F(JarnexUseUnitsTest, InstallAndReleaseTheGlobal) {
  EXPECT_EQ(UseUnitsServices(), nullptr);
  OpenProject(QStringLiteral("App"), QStringLiteral("src"));
  InstallKyxUseUnitsServices();
  const std::shared_ptr<IKyxUseUnitsServices> Installed = UseUnitsServices();
  ASSERT_NE(Installed, nullptr);
  EXPECT_EQ(NotifierLeftovers().size(), 1) << NotifierLeftovers().join('\n').toStdString();

  // Installing again replaces it and leaves one notifier.
  InstallKyxUseUnitsServices();
  EXPECT_NE(UseUnitsServices(), Installed);
  EXPECT_EQ(NotifierLeftovers().size(), 1);

  // A worker still holding the service after the release keeps its answers and reaches nothing.
  const auto Held = std::static_pointer_cast<TKyxUseUnitsServices>(UseUnitsServices());
  ReleaseKyxUseUnitsServices();
  EXPECT_EQ(UseUnitsServices(), nullptr);
  EXPECT_TRUE(NotifierLeftovers().isEmpty()) << NotifierLeftovers().join('\n').toStdString();
  EXPECT_FALSE(Held->Following());
  EXPECT_EQ(PathsFromWorker(*Held, {uuspProjectPath}), (QStringList{Folder(Dir.Path()), Folder(Dir.Path() + "/src")}));
  EXPECT_TRUE(Host.Failures().isEmpty());
  ReleaseKyxUseUnitsServices();  // nothing left to release
}

TEST_F(JarnexUseUnitsTest, ReleaseLeavesAnotherServiceInstalled) {
  InstallKyxUseUnitsServices();
  const auto Ours = UseUnitsServices();
  auto Other = std::make_shared<TKyxUseUnitsServices>();
  SetUseUnitsServices(Other);
  ReleaseKyxUseUnitsServices();
  EXPECT_EQ(UseUnitsServices(), Other);
  EXPECT_FALSE(std::static_pointer_cast<TKyxUseUnitsServices>(Ours)->Following());
  EXPECT_TRUE(NotifierLeftovers().isEmpty());
}

TEST_F(JarnexUseUnitsTest, AnIDEClosingFirstLeavesNothingToRemove) {
  InstallKyxUseUnitsServices();
  const auto Held = std::static_pointer_cast<TKyxUseUnitsServices>(UseUnitsServices());
  Host.ShutDown();
  EXPECT_FALSE(Held->Following());
  ReleaseKyxUseUnitsServices();
  EXPECT_EQ(UseUnitsServices(), nullptr);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join('\n').toStdString();
}

// The global cleared without the release while a worker held the last reference: the object
// goes on that thread, without reaching the IDE, and the notifier it leaves calls nothing of it.
TEST_F(JarnexUseUnitsTest, AServiceGoneWithoutReleaseIsNotCalledAgain) {
  auto Services = TKyxUseUnitsServices::Create();
  std::thread Worker([Held = std::move(Services)]() mutable { Held.reset(); });
  Worker.join();
  EXPECT_EQ(NotifierLeftovers().size(), 1);
  const auto App = OpenProject(QStringLiteral("App"));
  OpenProject(QStringLiteral("Lib"));
  Utils().GetProjectGroup()->SetActiveProject(App);
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join('\n').toStdString();
}


// Without the IDE's general services there is no notifier to follow the project with: the
// creation raises and leaves nothing installed.
TEST_F(JarnexUseUnitsTest, InstallWithoutTheIDEServicesRaisesAndLeavesNothing) {
  Host.SetServiceEnabled(IOTAServices::IID, false);
  EXPECT_THROW(InstallKyxUseUnitsServices(), EIntfCastError);
  EXPECT_EQ(UseUnitsServices(), nullptr);
  Host.SetServiceEnabled(IOTAServices::IID, true);
  EXPECT_TRUE(NotifierLeftovers().isEmpty());
}


}  // namespace kyx_use_units_test
