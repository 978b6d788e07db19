// What the tool windows answer from the stand-in IDE: the dependency analyzer's unsaved texts
// and new-project presets, the source indexer's services and commands (the worker reading
// only the texts copied at the scan's start), the module analyzer's context, and the project
// notifiers that follow the active project and go with their windows.
#include "IDEExplorer/ToolWindows/ToolDocksTestSupport.h"

#include "Engine/IdentifierSearchMatches.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "IDEExplorer/SourceIndexer/SourceIndexerEngine.h"
#include "IDEExplorer/ToolWindows/Kyx.Depgraf.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.ModuleAnalyzer.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.MultiFileWizard.IDE.h"
#include "IDEExplorer/ToolWindows/Kyx.SourceIndexer.IDE.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IntErrors.h"
#include "Common/KvEngineDefs.h"
#include "Platform/Windows/Registry.h"
#include "Platform/Windows/RegistryIniFile.h"
#include "IDEExplorer/ModuleAnalyzer/ModuleAnalyzerTestSupport.h"
#include "support/TempDir.h"
#include "UnitDeps/DepAnalyzers.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QThread>

#include <thread>
#include <utility>

namespace kyx::test {
namespace {

using namespace kyx::ota;

class ToolDocksServicesTest : public ToolDocksTest {
 protected:
  // Makes the folder, then opens a minimal program in it: "App", "App" gives "App/App.dproj". The
  // project just opened becomes the active one, which many tests rely on; those that need another
  // one active call SetActiveProject afterwards. Without configurations the options are set with
  // SetProjectOption under their old names.
  std::shared_ptr<IOTAProject> OpenProject(const QString& Folder, const QString& Name, bool WithConfigurations = true,
                                           const QString& Platform = QStringLiteral("Win32")) {
    QDir().mkpath(PathOf(Folder));
    const QString File = PathOf(Folder + u'/' + Name + QStringLiteral(".dproj"));
    return Host.OpenProject(File, "program " + Name.toStdString() + ";\r\nbegin\r\nend.\r\n", QStringLiteral("Application"),
                            Platform, WithConfigurations);
  }
  // Null without module services or without a group. The tests use the result unchecked, so they
  // call this only after opening a project.
  static std::shared_ptr<IOTAProjectGroup> Group() {
    const auto Modules = IDEService<IOTAModuleServices>();
    return Modules ? Modules->MainProjectGroup() : nullptr;
  }
  // Copies the list so that a test can compare all its lines, their order included, in one
  // expectation.
  static QStringList Lines(const TStrings& Strings) {
    QStringList Result;
    for (int I = 0; I < Strings.Count(); ++I) Result << Strings.Strings(I);
    return Result;
  }
  // The form in which the indexer services list folders: ".." resolved and exactly one slash at
  // the end. cleanPath drops a trailing slash, so adding one here never doubles it.
  QString Folder(const QString& Name) const { return QDir::cleanPath(PathOf(Name)) + u'/'; }
};

// --- unit dependencies ------------------------------------------------------------------------

// The analyzer's reading of a unit, as its scan does it.
class TReadingAnalyzer : public TUnitDependencyAnalyzer {
 public:
  using TUnitDependencyAnalyzer::ReadModuleCode;
};

TEST_F(ToolDocksServicesTest, TheAnalyzerReadsAnOpenUnitsUnsavedTextAndAClosedOneFromDisk) {
  Enter();
  const QString Open = WriteFile(QStringLiteral("Open.pas"), "unit Open; { on disk }");
  const QString Closed = WriteFile(QStringLiteral("Closed.pas"), "unit Closed; { on disk }");
  // The same path now has two texts, so the text that comes back tells where it was read.
  Host.OpenBuffer(Open, "unit Open; { typed, not saved }");
  // This analyzer belongs to no window, yet it gets the typed text; no frame has been shown
  // either, so the window object made by Enter is enough.
  TReadingAnalyzer Analyzer;
  EXPECT_EQ(Analyzer.ReadModuleCode(Open), QStringLiteral("unit Open; { typed, not saved }"));
  EXPECT_EQ(Analyzer.ReadModuleCode(Closed), QStringLiteral("unit Closed; { on disk }"));
  // Names are compared without regard to case.
  TProvideCodeMessage Message(Open.toUpper());
  // A text that is neither the file's nor the buffer's: if it is still there after sending, nobody
  // answered.
  Message.Code = QStringLiteral("disk");
  TProvideCodeMessage::SendMessage(nullptr, Message);
  EXPECT_EQ(Message.Code, QStringLiteral("unit Open; { typed, not saved }"));
  // Without the window nobody answers.
  Leave();
  // The same analyzer object falls back to the file once the add-in has stopped, so it has kept
  // nothing from its earlier reading.
  EXPECT_EQ(Analyzer.ReadModuleCode(Open), QStringLiteral("unit Open; { on disk }"));
}

// One compiler switch with the two option names its value can come from: ConfigOption in a project
// with configurations, OldOption in one without.
struct TSwitchCase {
  char Switch;
  const char* ConfigOption;  // null: none read from a configuration
  const char* OldOption;
};

// Both preset tests run over this table, so a new row is checked along both ways of reading. S is
// the one row without a configuration option; the letters E, F, K and N have no row.
constexpr TSwitchCase SwitchCases[] = {
    {'A', "DCC_Alignment", "Align"},
    {'B', "DCC_FullBooleanEvaluations", "BoolEval"},
    {'C', "DCC_AssertionsAtRuntime", "Assertions"},
    {'D', "DCC_DebugInformation", "UnitDebugInfo"},
    {'G', "DCC_ImportedDataReferences", "ImportedData"},
    {'H', "DCC_LongStrings", "LongStrings"},
    {'I', "DCC_IOChecking", "IOChecks"},
    {'J', "DCC_WriteableConstants", "WriteableConst"},
    {'L', "DCC_LocalDebugSymbols", "LocalSymbols"},
    {'M', "DCC_RunTimeTypeInfo", "TypeInfo"},
    {'O', "DCC_Optimize", "Optimization"},
    {'P', "DCC_OpenStringParams", "OpenStrings"},
    {'Q', "DCC_IntegerOverflowCheck", "OverflowChecks"},
    {'R', "DCC_RangeChecking", "RangeChecks"},
    {'S', nullptr, "StackChecks"},
    {'T', "DCC_TypedAtParameter", "TypedAddress"},
    {'U', "DCC_PentiumSafeDivide", "SafeDivide"},
    {'V', "DCC_StrictVarStrings", "VarStringChecks"},
    {'W', "DCC_GenerateStackFrames", "StackFrames"},
    {'X', "DCC_ExtendedSyntax", "ExtendedSyntax"},
    {'Y', "DCC_SymbolReferenceInfo", "ReferenceInfo"},
    {'Z', "DCC_MinimumEnumSize", "MinEnumSize"},
};

// A value per switch that no other switch has.
int SwitchValue(const TSwitchCase& Case) { return 10 + (Case.Switch - 'A'); }

TEST_F(ToolDocksServicesTest, ANewProjectIsPresetFromTheActiveConfigurationsCompilerOptions) {
  Enter();
  const auto Project = OpenProject(QStringLiteral("App"), QStringLiteral("App"));
  // Configuration values are texts: A gets "10", B "11" and Z "35". As no two are equal, a value
  // that lands under the wrong letter is noticed.
  for (const TSwitchCase& Case : SwitchCases)
    if (Case.ConfigOption != nullptr)
      Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QLatin1String(Case.ConfigOption),
                                 QString::number(SwitchValue(Case)));
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("lib;..\\common"));
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_UnitAlias"), QStringLiteral("WinTypes=Windows"));
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_Define"), QStringLiteral("DEBUG;TRACE"));
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_Namespace"), QStringLiteral("System;Vcl"));

  TProjectContext Context;
  // No row's value is 7, the lowest being 10, so finding 7 afterwards proves that the preset left
  // S alone.
  Context.CompilerContext()->SetSwitches(u'S', 7);
  TKyxAnalyzerServices().PresetNewProject(&Context);
  // The project was opened as "App.dproj", but the context is given the program source beside it.
  EXPECT_EQ(Context.RootFile(), PathOf(QStringLiteral("App/App.dpr")));
  EXPECT_EQ(Context.CompilerContext()->CompilerVersion(), dcmpDelphi12Win32);
  for (const TSwitchCase& Case : SwitchCases) {
    SCOPED_TRACE(std::string(1, Case.Switch));
    EXPECT_EQ(Context.CompilerContext()->Switches(QChar(Case.Switch)), Case.ConfigOption ? SwitchValue(Case) : 7)
        << "no option is read for switch S";
  }
  // The expected values pass through the same setters as the preset ones, so the comparison holds
  // whatever form the context stores them in.
  TProjectContext Expected;
  Expected.SetSearchPath(QStringLiteral("lib;..\\common"));
  Expected.SetUnitAliases(QStringLiteral("WinTypes=Windows"));
  Expected.CompilerContext()->SetDefines(QStringLiteral("DEBUG;TRACE"));
  Expected.SetNamespacePrefixes(QStringLiteral("System;Vcl"));
  EXPECT_EQ(Context.SearchPath(), Expected.SearchPath());
  EXPECT_EQ(Context.UnitAliases(), Expected.UnitAliases());
  EXPECT_EQ(Context.CompilerContext()->Defines(), Expected.CompilerContext()->Defines());
  EXPECT_EQ(Context.NamespacePrefixes(), Expected.NamespacePrefixes());
  // Two empty values would also have compared equal above, so this makes sure the prefixes were
  // really set.
  EXPECT_FALSE(Context.NamespacePrefixes().isEmpty());

  // An empty "DCC_Namespace" stays empty.
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_Namespace"), QString());
  TProjectContext Empty;
  // The fixed namespace list belongs to projects without configurations; it must not step in for
  // an option that is merely empty.
  TKyxAnalyzerServices().PresetNewProject(&Empty);
  EXPECT_TRUE(Empty.NamespacePrefixes().isEmpty());
}

TEST_F(ToolDocksServicesTest, AProjectWithoutConfigurationsIsReadThroughTheOldNamesWithTheFixedNamespaces) {
  Enter();
  // The last argument leaves the project without configurations, which is what sends the preset to
  // the old names.
  const auto Project = OpenProject(QStringLiteral("Old"), QStringLiteral("Old"), false);
  for (const TSwitchCase& Case : SwitchCases)
    Host.SetProjectOption(Project, QLatin1String(Case.OldOption), SwitchValue(Case));
  Host.SetProjectOption(Project, QStringLiteral("SrcDir"), QStringLiteral("src;units"));
  Host.SetProjectOption(Project, QStringLiteral("UnitAliases"), QStringLiteral("WinProcs=Windows"));
  Host.SetProjectOption(Project, QStringLiteral("Defines"), QStringLiteral("OLD"));
  TProjectContext Context;
  TKyxAnalyzerServices().PresetNewProject(&Context);
  for (const TSwitchCase& Case : SwitchCases) {
    SCOPED_TRACE(std::string(1, Case.Switch));
    // S is no exception here: its old option is read, giving 10 + 18 = 28.
    EXPECT_EQ(Context.CompilerContext()->Switches(QChar(Case.Switch)), SwitchValue(Case));
  }
  TProjectContext Expected;
  Expected.SetSearchPath(QStringLiteral("src;units"));
  Expected.SetUnitAliases(QStringLiteral("WinProcs=Windows"));
  Expected.CompilerContext()->SetDefines(QStringLiteral("OLD"));
  // No namespace option was set on this project, so this list can only come from the services
  // themselves.
  Expected.SetNamespacePrefixes(QStringLiteral("System;System.Win;WinApi;Vcl;Vcl.Imaging;Data;Data.Win"));
  EXPECT_EQ(Context.SearchPath(), Expected.SearchPath());
  EXPECT_EQ(Context.UnitAliases(), Expected.UnitAliases());
  EXPECT_EQ(Context.CompilerContext()->Defines(), Expected.CompilerContext()->Defines());
  EXPECT_EQ(Context.NamespacePrefixes(), Expected.NamespacePrefixes());
  // An option not set counts as 0; a boolean as 0 or 1.
  Host.SetProjectOption(Project, QStringLiteral("Align"), QVariant());
  Host.SetProjectOption(Project, QStringLiteral("BoolEval"), true);
  // The same context is preset a second time: A goes from 10 to 0 and B from 11 to 1. An option
  // that is not set thus overwrites the earlier value instead of keeping it.
  TKyxAnalyzerServices().PresetNewProject(&Context);
  EXPECT_EQ(Context.CompilerContext()->Switches(u'A'), 0);
  EXPECT_EQ(Context.CompilerContext()->Switches(u'B'), 1);
}

TEST_F(ToolDocksServicesTest, ASwitchValueOutsideAByteRaisesInsteadOfWritingAWrongSwitch) {
  Enter();
  // One project for each way of reading the options. Both stay open, and the loop chooses between
  // them by making one active.
  const auto WithConfig = OpenProject(QStringLiteral("New"), QStringLiteral("New"));
  const auto Old = OpenProject(QStringLiteral("Old"), QStringLiteral("Old"), false);
  // One value below the range and two above it. Cut to a byte they would become 0, 255 and 232,
  // all of which look like valid switch values, so nothing later could notice the loss.
  for (const int Value : {256, -1, 1000}) {
    SCOPED_TRACE(Value);
    Group()->SetActiveProject(WithConfig);
    Host.SetConfigurationValue(WithConfig, QStringLiteral("Debug"), QStringLiteral("DCC_Alignment"), QString::number(Value));
    TProjectContext Context;
    EXPECT_THROW(TKyxAnalyzerServices().PresetNewProject(&Context), ERangeError);
    Group()->SetActiveProject(Old);
    Host.SetProjectOption(Old, QStringLiteral("MinEnumSize"), Value);
    EXPECT_THROW(TKyxAnalyzerServices().PresetNewProject(&Context), ERangeError);
  }
  // 255 is the largest value.
  Host.SetProjectOption(Old, QStringLiteral("MinEnumSize"), 255);
  TProjectContext Context;
  // The old project is still active from the loop's last round, so this reads the 255 just set in
  // place of 1000.
  TKyxAnalyzerServices().PresetNewProject(&Context);
  EXPECT_EQ(Context.CompilerContext()->Switches(u'Z'), 255);
}

TEST_F(ToolDocksServicesTest, WithoutAnActiveProjectTheNewProjectStaysAsItIs) {
  Enter();
  TProjectContext Context;
  // The context is filled first, since on an empty one a preset that cleared the fields would look
  // the same as one that did nothing.
  Context.SetRootFile(QStringLiteral("/keep/Me.dpr"));
  Context.SetSearchPath(QStringLiteral("keep"));
  TKyxAnalyzerServices().PresetNewProject(&Context);
  EXPECT_EQ(Context.RootFile(), QStringLiteral("/keep/Me.dpr"));
  TProjectContext Expected;
  Expected.SetSearchPath(QStringLiteral("keep"));
  EXPECT_EQ(Context.SearchPath(), Expected.SearchPath());
}

// Counts the frame's presets: each InitSettings presets a new project once.
class TCountingAnalyzerServices : public TKyxAnalyzerServices {
 public:
  // Counts first and then presets as usual, so the test can check the frame's new root file as
  // well as the number of calls.
  void PresetNewProject(TProjectContext* Context) override {
    ++Presets;
    TKyxAnalyzerServices::PresetNewProject(Context);
  }
  // Set back to 0 once the cost of a single InitSettings has been measured.
  int Presets = 0;
};

TEST_F(ToolDocksServicesTest, AnActiveProjectChangeAndAModificationOfTheWatchedProjectEachRefreshTheFrameOnce) {
  Enter();
  // This project is active before the window is shown, so that the window later has an earlier
  // project to let go.
  const auto First = OpenProject(QStringLiteral("First"), QStringLiteral("First"));
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxUnitDeps"));
  Pump();
  TDockableDepgraf* Window = TKyxUnitDeps::Window();
  ASSERT_NE(Window->Frame(), nullptr);
  // Hidden, the frame only notes that it needs an analysis.
  DockForm(QStringLiteral("KyxDepgrafAnalyzer"))->hide();
  // The counter is put in only after the frame exists and has been shown, so the presets of that
  // first start are not counted.
  auto Counting = std::make_shared<TCountingAnalyzerServices>();
  Window->Frame()->SetServices(Counting);
  // What one InitSettings presets (a new project presets too).
  Window->Frame()->InitSettings();
  Pump();
  // The number of presets in one InitSettings is measured, not assumed. If it were 2, the counter
  // would read 2 after the project change, 4 after the modification, and still 4 after the change
  // to the first project.
  const int PerInit = std::exchange(Counting->Presets, 0);
  // With 0 the comparisons below would hold even if the frame were never refreshed.
  ASSERT_GT(PerInit, 0);

  // Opening the second project is itself the change of the active project; no further call is
  // needed.
  const auto Second = OpenProject(QStringLiteral("Second"), QStringLiteral("Second"));
  Pump();
  EXPECT_EQ(Counting->Presets, PerInit);
  EXPECT_EQ(Window->Frame()->Analyzer()->ProjectContext()->RootFile(), PathOf(QStringLiteral("Second/Second.dpr")));
  ASSERT_NE(Window->ProjectNotifier(), nullptr);
  // The notifier has moved to the new project, which is why the next modification is seen.
  EXPECT_EQ(Window->ProjectNotifier()->Target(), Second);

  Host.AddProjectModule(Second, PathOf(QStringLiteral("Second/Unit2.pas")));
  Pump();
  EXPECT_EQ(Counting->Presets, 2 * PerInit);
  // The project watched before is let go: its changes refresh nothing.
  Host.AddProjectModule(First, PathOf(QStringLiteral("First/Unit1.pas")));
  Pump();
  EXPECT_EQ(Counting->Presets, 2 * PerInit);
}

TEST_F(ToolDocksServicesTest, AWindowDestroyedWithALiveProjectNotifierIsNeverCalledAgain) {
  Enter();
  // The windows exist before the project does, so their notifiers are attached by the change of
  // the active project.
  for (const char* Registrar : {"TKyxUnitDeps", "TKyxModuleAnalyzerIDE", "TKyxMultiFileWizardIDE"})
    AddinSubsystems().Decorations()->ShowDockableForm(QLatin1String(Registrar));
  Pump();
  const auto Project = OpenProject(QStringLiteral("Watched"), QStringLiteral("Watched"));
  Pump();
  ASSERT_NE(TKyxUnitDeps::Window()->ProjectNotifier(), nullptr);
  ASSERT_NE(TKyxModuleAnalyzerIDE::Window()->ProjectNotifier(), nullptr);
  ASSERT_NE(TKyxMultiFileWizardIDE::Window()->ProjectNotifier(), nullptr);
  // While the add-in runs, Leftovers lists what is still registered with the host. Its module
  // notifier lines are counted before and after, because the windows' lines are not the only ones.
  const auto ModuleNotifiers = [this] {
    QStringList Result;
    for (const QString& Line : Host.Leftovers())
      if (Line.contains(QStringLiteral("module notifier"))) Result << Line;
    return Result;
  };
  // Three of the project's module notifiers are the windows' (the others the add-in's hub's).
  const qsizetype WithWindows = ModuleNotifiers().size();
  // Unregistering frees the three windows while the add-in and the project live on, so their
  // notifiers must go with the windows and cannot wait for the add-in to stop.
  for (const char* Registrar : {"TKyxUnitDeps", "TKyxModuleAnalyzerIDE", "TKyxMultiFileWizardIDE"})
    AddinSubsystems().Decorations()->UnregisterDockableForm(QLatin1String(Registrar));
  EXPECT_EQ(ModuleNotifiers().size(), WithWindows - 3) << LeftoversText().toStdString();
  // Modifying and closing the project reaches no freed window (the sanitizer would tell).
  Host.AddProjectModule(Project, PathOf(QStringLiteral("Watched/Unit1.pas")));
  Host.SetProjectOption(Project, QStringLiteral("Align"), 8);
  Pump();
  EXPECT_TRUE(Project->Close(true));
  Pump();
}

// --- source indexer ---------------------------------------------------------------------------

TEST_F(ToolDocksServicesTest, TheSourceIndexerWindowInstallsItselfForItsLifetime) {
  Enter();
  // The window object installs the interface when the add-in starts; its dock form does not exist
  // yet, as the check further down shows.
  EXPECT_FALSE(SourceIndexerInterface()->IsNull());
  EXPECT_EQ(IndexerServices()->HostType(), siBorlandIDE);
  EXPECT_TRUE(IndexerServices()->Available());
  // The commands that need the frame do nothing before it exists.
  SourceIndexerInterface()->SearchIdentifier(QStringLiteral("Foo"));
  SourceIndexerInterface()->SearchCurTokenInCurFile();
  // The two calls above have not made the window on the way.
  EXPECT_EQ(DockForm(QStringLiteral("KyxSourceIndexerView")), nullptr);
  // ForceVisible makes it.
  IndexerServices()->ForceVisible();
  EXPECT_NE(DockForm(QStringLiteral("KyxSourceIndexerView")), nullptr);
  AddinSubsystems().Decorations()->UnregisterDockableForm(QStringLiteral("TKyxSourceIndexerIDE"));
  // After the window is gone there is still an interface to ask, one that answers IsNull. This is
  // why the test calls IsNull and does not compare a pointer.
  EXPECT_TRUE(SourceIndexerInterface()->IsNull());
  EXPECT_EQ(IndexerServices()->HostType(), siNullHost);
}

TEST_F(ToolDocksServicesTest, TheIndexerSeesBufferOnlyFilesAndUnsavedText) {
  Enter();
  const QString OnDisk = WriteFile(QStringLiteral("Disk.pas"), "unit Disk; { saved }");
  // Only a path: no file is written, so the buffer is the one place where this unit exists.
  const QString Ghost = PathOf(QStringLiteral("Ghost.pas"));
  Host.OpenBuffer(Ghost, "unit Ghost;");
  // Opened last, which makes it the current module that the final check expects.
  Host.OpenBuffer(OnDisk, "unit Disk; { unsaved }");
  const auto Services = IndexerServices();
  EXPECT_TRUE(Services->FileExists(Ghost)) << "open only in a buffer";
  EXPECT_TRUE(Services->FileExists(OnDisk));
  EXPECT_FALSE(Services->FileExists(PathOf(QStringLiteral("None.pas"))));
  QString Code;
  Services->GetFileCode(OnDisk, Code);
  EXPECT_EQ(Code, QStringLiteral("unit Disk; { unsaved }"));
  Services->GetFileCode(Ghost, Code);
  EXPECT_EQ(Code, QStringLiteral("unit Ghost;"));
  EXPECT_EQ(Services->GetCurModuleName(), OnDisk);
}

TEST_F(ToolDocksServicesTest, TheIDEPathsListAFolderThatBothProjectKindsGiveOnceAtItsFirstPlace) {
  Enter();
  QDir().mkpath(PathOf(QStringLiteral("Shared")));
  const auto First = OpenProject(QStringLiteral("First"), QStringLiteral("First"));
  // Relative to the project's own folder: from "First" as from "Second", "../Shared" leads to the
  // same folder. The two entries are therefore recognized as equal only once they are resolved.
  Host.SetConfigurationValue(First, QStringLiteral("Base"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("../Shared"));
  const auto Second = OpenProject(QStringLiteral("Second"), QStringLiteral("Second"));
  Host.SetConfigurationValue(Second, QStringLiteral("Base"), QStringLiteral("DCC_UnitSearchPath"),
                             QStringLiteral("../Shared;lib"));
  // Opening the second project made it active; the expected order needs the first one in that
  // place.
  Group()->SetActiveProject(First);
  TStringList Paths;
  // The active project gives First and Shared. The whole group then gives both again, followed by
  // Second, Shared once more and Second/lib; only the two new folders are added, at the end.
  IndexerServices()->GetIDEPaths(TIndexerIDEPaths{iipProject, iipAllProjects}, Paths);
  EXPECT_EQ(Lines(Paths), (QStringList{Folder(QStringLiteral("First")), Folder(QStringLiteral("Shared")),
                                       Folder(QStringLiteral("Second")), Folder(QStringLiteral("Second/lib"))}));
  TStringList OnlyActive;
  IndexerServices()->GetIDEPaths(TIndexerIDEPaths{iipProject}, OnlyActive);
  EXPECT_EQ(Lines(OnlyActive), (QStringList{Folder(QStringLiteral("First")), Folder(QStringLiteral("Shared"))}));
}

TEST_F(ToolDocksServicesTest, TheProjectFilesOfTheActiveProjectOrTheGroupEachFileOnce) {
  Enter();
  std::shared_ptr<IOTAProject> Projects[3];
  // Each project gets a unit of its own and the common one, so that a file is repeated across the
  // group as well as within one project.
  for (int I = 0; I < 3; ++I) {
    const QString Name = QStringLiteral("P%1").arg(I);
    Projects[I] = OpenProject(Name, Name);
    Host.AddProjectModule(Projects[I], PathOf(Name + QStringLiteral("/Own.pas")));
    Host.AddProjectModule(Projects[I], PathOf(QStringLiteral("Common.pas")));
  }
  // The second project lists one file twice, the second time in other case.
  Host.AddProjectModule(Projects[1], PathOf(QStringLiteral("COMMON.PAS")));
  // The third project is active after the loop, so the one to be asked has to be chosen.
  Group()->SetActiveProject(Projects[1]);
  TStringList Active;
  IndexerServices()->GetProjectFiles(Active, ipfActiveProject);
  // Modules come in the order they were added and the project's source last. "COMMON.PAS" counts
  // as the file already listed, and the first spelling stays.
  EXPECT_EQ(Lines(Active), (QStringList{PathOf(QStringLiteral("P1/Own.pas")), PathOf(QStringLiteral("Common.pas")),
                                        PathOf(QStringLiteral("P1/P1.dpr"))}));
  TStringList All;
  IndexerServices()->GetProjectFiles(All, ipfProjectGroup);
  // The group has ten entries: three for each project and the one in other case. Common.pas is
  // kept where the first project lists it and skipped after that, which leaves seven.
  EXPECT_EQ(Lines(All), (QStringList{PathOf(QStringLiteral("P0/Own.pas")), PathOf(QStringLiteral("Common.pas")),
                                     PathOf(QStringLiteral("P0/P0.dpr")), PathOf(QStringLiteral("P1/Own.pas")),
                                     PathOf(QStringLiteral("P1/P1.dpr")), PathOf(QStringLiteral("P2/Own.pas")),
                                     PathOf(QStringLiteral("P2/P2.dpr"))}));
  TStringList None;
  IndexerServices()->GetProjectFiles(None, ipfNone);
  EXPECT_EQ(None.Count(), 0);
}

TEST_F(ToolDocksServicesTest, TheWordAtTheCursorIsAnIdentifierOrNothing) {
  Enter();
  const struct {
    const char* Name;
    QString Text;
    QString Expected;
  } Cases[] = {
      {"no selection", QStringLiteral("begin Fo\u2380obar := 1; end."), QStringLiteral("Foobar")},
      {"an identifier selected", QStringLiteral("begin \u27E6Foo\u27E7bar := 1; end."), QStringLiteral("Foo")},
      {"a blank selected", QStringLiteral("begin Foobar\u27E6 \u27E7:= 1; end."), QString()},
      {"an operator selected", QStringLiteral("begin Foobar \u27E6:=\u27E7 1; end."), QString()},
      {"a number selected", QStringLiteral("begin Foobar := \u27E612\u27E7; end."), QString()},
  };
  int Index = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Every case gets a file of its own ("Word0.pas", "Word1.pas" and so on), so no buffer keeps
    // the text or selection of the case before.
    OpenFixture(Host, PathOf(QStringLiteral("Word%1.pas").arg(Index++)), Case.Text);
    EXPECT_EQ(IndexerServices()->WordAtCursor(), Case.Expected);
  }
}

TEST_F(ToolDocksServicesTest, TheIndexerKeepsItsSettingsUnderTheVersion15KeyAndTheIDEsShortName) {
  Enter();
  // Spelled out in full, because settings already stored lie under this path: a change in how it
  // is put together has to fail here. The window class and the decoration subsystem must give the
  // same path.
  const QString Expected = QStringLiteral("Software\\Torvel Software\\Kyx\\15.0\\SourceIndexer\\BDS 23");
  EXPECT_EQ(TKyxSourceIndexerIDE::GetRegistryPath(), Expected);
  EXPECT_EQ(AddinSubsystems().Decorations()->SourceIndexerRegistryPath(), Expected);
}

// Processes the main thread's events until the scan has ended. Answers false after 60 seconds, so
// a scan that hangs fails the test instead of blocking it. Refreshing is asked again before the
// sleep, to leave at once when the events have ended the scan.
bool WaitForScanEnd(const TSourceIndexerEngine& Engine) {
  QDeadlineTimer Deadline(60000);
  while (Engine.Refreshing() && !Deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (Engine.Refreshing()) QThread::msleep(1);
  }
  return !Engine.Refreshing();
}

TEST_F(ToolDocksServicesTest, TheWorkerReadsTheBufferTextsOfTheScansStartAndNeverTheHost) {
  Enter();
  // Each text has a word of its own: DiskOnlyWord is in the file, StartWord in the buffer as
  // opened, and LaterWord is typed afterwards. The word that is found tells which text was read.
  const QString Unit = WriteFile(QStringLiteral("Scan/Typed.pas"), "unit Typed; { DiskOnlyWord }");
  // Forty more files give the scan enough work for the typing below to fall into it, and a known
  // number of hits.
  for (int I = 0; I < 40; ++I)
    WriteFile(QStringLiteral("Scan/Filler%1.pas").arg(I), "unit Filler" + std::to_string(I) + "; var FillerWord: Integer;");
  const auto Buffer = Host.OpenBuffer(Unit, "unit Typed; { StartWord }");
  // The copy of the scan's start answers the worker; the main thread reads the buffer itself.
  const auto Services = IndexerServices();
  // The copy is taken here, on the main thread, so it must come before the typing that it is not
  // to contain.
  Services->BeginScan();
  Host.TypeText(Buffer, "LaterWord ");
  QString OnWorker;
  // It has to be a real second thread: the same call with the same file is answered from the copy
  // there and from the buffer on the main thread. The join must come before OnWorker is read.
  std::thread Worker([&] { Services->GetFileCode(Unit, OnWorker); });
  Worker.join();
  EXPECT_EQ(OnWorker, QStringLiteral("unit Typed; { StartWord }"));
  QString OnMain;
  Services->GetFileCode(Unit, OnMain);
  EXPECT_TRUE(OnMain.contains(QStringLiteral("LaterWord")));

  // A whole scan while the main thread types into the open unit.
  TSourceIndexerEngine Engine;
  Engine.ScanOptions().SetSearchPath(PathOf(QStringLiteral("Scan")));
  Engine.Refresh();
  // Types at most 20 times and stops early when the scan is already over.
  for (int I = 0; I < 20 && Engine.Refreshing(); ++I) {
    Host.TypeText(Buffer, "TypedDuringScan ");
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(WaitForScanEnd(Engine));
  // The word was typed once, hence one hit.
  EXPECT_EQ(Engine.Search(QStringLiteral("LaterWord"), iimExact).size(), 1u) << "the text of the scan's start";
  EXPECT_TRUE(Engine.Search(QStringLiteral("DiskOnlyWord"), iimExact).empty()) << "the buffer, not the disk";
  EXPECT_TRUE(Engine.Search(QStringLiteral("TypedDuringScan"), iimExact).empty());
  // One hit for each filler file shows that the whole folder was scanned, so the empty results
  // above do not come from a scan that broke off.
  EXPECT_EQ(Engine.Search(QStringLiteral("FillerWord"), iimExact).size(), 40u);
  EXPECT_TRUE(Host.Failures().isEmpty()) << Host.Failures().join(QLatin1Char('\n')).toStdString();
}

// --- module analyzer --------------------------------------------------------------------------

TEST_F(ToolDocksServicesTest, TheAnalyzerContextAnswersFromTheActiveProject) {
  Enter();
  // The same context object is asked before and after the project is opened, so its answers must
  // be fetched at each call and not kept from its creation.
  TDelphiIDEAnalyzerContext Context;
  EXPECT_TRUE(Context.CurrentProject().isEmpty());
  EXPECT_TRUE(Context.CurrentTarget().isEmpty());
  EXPECT_EQ(Context.PlatformVar(), QStringLiteral("Win32"));

  // This project is never opened in the IDE; its ".dof" is all there is to read.
  WriteFile(QStringLiteral("Other/Other.dof"), "[Directories]\r\nSearchPath=c:\\other\\lib\r\n");
  const auto Project = OpenProject(QStringLiteral("App"), QStringLiteral("App"), true, QStringLiteral("Win64"));
  Host.SetConfigurationValue(Project, QStringLiteral("Base"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("ide\\lib"));
  // The active project has a ".dof" as well, with another path in it. Getting "ide\\lib" below
  // thus proves that the file is passed over for the active project.
  WriteFile(QStringLiteral("App/App.dof"), "[Directories]\r\nSearchPath=from\\dof\r\n");
  EXPECT_EQ(Context.CurrentProject(), PathOf(QStringLiteral("App/App.dpr")));
  EXPECT_EQ(Context.CurrentTarget(), PathOf(QStringLiteral("App/App.exe")));
  EXPECT_EQ(Context.PlatformVar(), QStringLiteral("Win64"));
  // The active project's path comes from the IDE, whatever extension the name has.
  EXPECT_EQ(Context.GetProjectSearchPath(PathOf(QStringLiteral("App/App.dpr"))), QStringLiteral("ide\\lib"));
  // The name also differs in case from "App", and the project is still recognized as the active
  // one.
  EXPECT_EQ(Context.GetProjectSearchPath(PathOf(QStringLiteral("App/app.dproj"))), QStringLiteral("ide\\lib"));
  // Any other project's from its ".dof".
  EXPECT_EQ(Context.GetProjectSearchPath(PathOf(QStringLiteral("Other/Other.dpr"))), QStringLiteral("c:\\other\\lib"));
  // Every frame made now creates this context.
  EXPECT_NE(dynamic_cast<TDelphiIDEAnalyzerContext*>(ModuleAnalyzerContextClass().get()), nullptr);
  Leave();
  // With the add-in stopped, new frames no longer get a context that asks the IDE.
  EXPECT_EQ(dynamic_cast<TDelphiIDEAnalyzerContext*>(ModuleAnalyzerContextClass().get()), nullptr);
}

TEST_F(ToolDocksServicesTest, ASuccessfulCompileReanalysesTheProjectAndAFailedOneChangesNothing) {
  {
    // Both settings must be stored before the window is shown further down, because its first
    // analysis starts right then.
    TRegistryIniFile Ini(JarnexBaseRegistryKey(JarnexVersion));
    Ini.WriteString(TKyxModuleAnalyzerFrame::SettingsSection(), QStringLiteral("ShowStartMsg"), QStringLiteral("False"));
    // The IDE's library, which the analysis reads.
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\23.0\\Library\\Win32"), true));
    Reg.WriteString(QStringLiteral("Search Path"), PathOf(QStringLiteral("rtl")));
  }
  const QString Source = TestDataDir() + QStringLiteral("/moduleanalyzer/Project1");
  QDirIterator Files(Source, QDir::Files, QDirIterator::Subdirectories);
  while (Files.hasNext()) {
    const QString File = Files.next();
    QFile In(File);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly)) << File.toStdString();
    WriteFile(QStringLiteral("Map/") + QDir(Source).relativeFilePath(File), In.readAll().toStdString());
  }
  // The analysis needs the compiled target; it is built beside the project file, where the context
  // expects the executable of a Win32 project.
  WriteFile(QStringLiteral("Map/Project1.exe"),
            BuildTestExecutable({QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO")}, {1}).Bytes.toStdString());
  Enter();
  const auto Project = OpenProject(QStringLiteral("Map"), QStringLiteral("Project1"));
  AddinSubsystems().Decorations()->ShowDockableForm(QStringLiteral("TKyxModuleAnalyzerIDE"));
  Pump();
  TKyxModuleAnalyzerFrame* Frame = TKyxModuleAnalyzerIDE::Window()->Frame();
  ASSERT_NE(Frame, nullptr);
  // Showing the window was enough: the active project is analyzed without a further command.
  EXPECT_EQ(Frame->Engine().ProjectState(), psAnalyzed);
  // Kept as the measure for the later analysis. It must not be 0, or an analysis that found
  // nothing would pass as equal.
  const std::size_t Modules = Frame->Engine().Modules().size();
  EXPECT_GT(Modules, 0u);

  // Closing first makes the two outcomes differ: psNone after the failed compile means that
  // nothing was started, and psAnalyzed after the successful one can only come from a new
  // analysis.
  Frame->CloseProject();
  Host.Compile(Project, false);
  Pump();
  EXPECT_EQ(Frame->Engine().ProjectState(), psNone);
  Host.Compile(Project, true);
  Pump();
  EXPECT_EQ(Frame->Engine().ProjectState(), psAnalyzed);
  EXPECT_EQ(Frame->Engine().Modules().size(), Modules);

  // Another active project: the old analysis is closed and the new project opened.
  const auto Other = OpenProject(QStringLiteral("Other"), QStringLiteral("Other"));
  Pump();
  EXPECT_EQ(Frame->Engine().Project(), PathOf(QStringLiteral("Other/Other.dpr")));
  EXPECT_TRUE(Frame->Engine().Modules().empty());
}

}  // namespace
}  // namespace kyx::test
