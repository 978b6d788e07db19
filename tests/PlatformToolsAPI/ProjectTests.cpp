// The stand-in IDE's wizards, environment options, root macros, projects, the project group,
// build configurations, project file storage and the form-name quirk.
#include "HostTestSupport.h"

namespace kyx::test {
namespace {

using namespace kyx::ota;

// Writes into a log owned by the test body, so the host must let go of the wizard, by removal or
// ShutDown, before that log leaves scope.
class TLogWizard final : public IOTAWizard {
 public:
  TLogWizard(QString Id, QStringList& Log) : FId(std::move(Id)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    // The cast picks the address of the interface that was asked for. A void pointer carries no
    // type, so the caller can only turn it back into exactly that interface.
    return SameInterfaceId(Id, IOTAWizard::IID) ? static_cast<IOTAWizard*>(this) : nullptr;
  }
  QString GetIDString() override { return FId; }
  QString GetName() override { return QStringLiteral("Kyx"); }
  std::int32_t GetState() override { return wsEnabled; }
  void Execute() override {}
  void Destroyed() override { FLog << FId + QStringLiteral(" Destroyed"); }

 private:
  QString FId;
  QStringList& FLog;
};

using WizardTest = THostTest;

TEST_F(WizardTest, RemovalDestroysThenReleasesAndShutDownEndsTheRest) {
  QStringList Log;
  const auto Wizards = Supports<IOTAWizardServices>(Host.Services());
  ASSERT_TRUE(Wizards);
  auto First = std::make_shared<TLogWizard>(QStringLiteral("Kyx.First"), Log);
  auto Second = std::make_shared<TLogWizard>(QStringLiteral("Kyx.Second"), Log);
  // Weak references are taken before the pointers are moved away. They let the test see when the
  // host drops its own reference without keeping the wizards alive.
  const std::weak_ptr<TLogWizard> FirstAlive = First, SecondAlive = Second;
  // Moving gives up the test's only strong reference, so from this point the host alone decides
  // how long the wizard lives.
  EXPECT_EQ(Wizards->AddWizard(std::move(First)), 0);
  EXPECT_EQ(Wizards->AddWizard(std::move(Second)), 1);
  // Each row is the index, the ID string, the name and the state.
  EXPECT_EQ(Host.Wizards(), QStringList({QStringLiteral("0 Kyx.First Kyx 1"), QStringLiteral("1 Kyx.Second Kyx 1")}));
  Wizards->RemoveWizard(0);
  EXPECT_EQ(Log, QStringList({QStringLiteral("Kyx.First Destroyed")}));
  EXPECT_TRUE(FirstAlive.expired());
  // An index is not handed on after a removal: the second wizard stays at 1, so 0 is now unknown
  // and the call is recorded as a failure instead of removing the wrong wizard.
  Wizards->RemoveWizard(0);
  ExpectFailure(QStringLiteral("unknown index 0"));
  EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("wizard 1 on the services")}));
  Host.ShutDown();
  // The repeated call must change nothing. A second "Destroyed" in the log below would show that
  // the host ended the wizard twice.
  Host.ShutDown();
  EXPECT_EQ(Log, QStringList({QStringLiteral("Kyx.First Destroyed"), QStringLiteral("Kyx.Second Destroyed")}));
  EXPECT_TRUE(SecondAlive.expired());
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(WizardTest, RootReleasedFirstLeavesTheWizardUntilShutDown) {
  QStringList Log;
  const std::weak_ptr<IInterface> Root = Host.Services();
  // The services pointer is a temporary that dies with the statement. A named one could keep the
  // root alive and make the expiry check below fail.
  Supports<IOTAWizardServices>(Host.Services())->AddWizard(std::make_shared<TLogWizard>(QStringLiteral("Kyx.Wizard"), Log));
  Host.ReleaseRoot();
  EXPECT_TRUE(Root.expired());
  // Releasing the root alone does not reach the wizard: it has not been told Destroyed and still
  // counts as a leftover until ShutDown.
  EXPECT_TRUE(Log.isEmpty());
  EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("wizard 0 on the services")}));
  Host.ShutDown();
  EXPECT_EQ(Log, QStringList({QStringLiteral("Kyx.Wizard Destroyed")}));
}

using ServicesOptionsTest = THostTest;

TEST_F(ServicesOptionsTest, EnvironmentOptionsAndRootMacros) {
  const auto Services = Supports<IOTAServices>(Host.Services());
  const auto Options = Services->GetEnvironmentOptions();
  ASSERT_TRUE(Options);
  // These four values are the ones a new host starts with; nothing has been set before this point.
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("VisibleGutter")).toBool(), true);
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("GutterWidth")).toInt(), 30);
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("EditorFont")).toString(), QStringLiteral("Courier New"));
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("FontSize")).toInt(), 10);
  // The options object fetched earlier must show the change, so it reads the host's current values
  // and not a snapshot.
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), false);
  EXPECT_FALSE(Options->GetOptionValue(QStringLiteral("VisibleGutter")).toBool());
  // An unknown name answers an invalid variant, which a caller can tell apart from a stored false
  // or 0, and the host records the question.
  EXPECT_FALSE(Options->GetOptionValue(QStringLiteral("NoSuchOption")).isValid());
  ExpectFailure(QStringLiteral("unknown option NoSuchOption"));

  Host.SetRootMacro(QStringLiteral("BDS"), QStringLiteral("/opt/studio"));
  // Macro names match in any case, so $(bds) expands like $(BDS). A macro that was never set stays
  // in the text as written.
  EXPECT_EQ(Services->ExpandRootMacro(QStringLiteral("$(BDS)/lib;$(bds)/source;$(Platform)")),
            QStringLiteral("/opt/studio/lib;/opt/studio/source;$(Platform)"));
  EXPECT_EQ(Services->ExpandRootMacro(QString()), QString());
}

using ProjectTest = THostTest;

TEST_F(ProjectTest, ProjectIsAModuleOnItsDprojWithTheDprAsSource) {
  const auto Modules = Supports<IOTAModuleServices>(Host.Services());
  // With no project open there is no group at all, not an empty one.
  EXPECT_EQ(Modules->MainProjectGroup(), nullptr);
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "program App;");
  // The project type picks the extension of the source file: "Package" gives .dpk, while the
  // default "Application" gives .dpr. The platform is Win32 unless it is passed.
  const auto Pack = Host.OpenProject(QStringLiteral("/p/Pack.dproj"), "package Pack;", QStringLiteral("Package"), QStringLiteral("Win64"));
  EXPECT_EQ(App->FileName(), QStringLiteral("/p/App.dproj"));
  EXPECT_EQ(App->ModuleFileEditors(0)->FileName(), QStringLiteral("/p/App.dpr"));
  EXPECT_EQ(Pack->ModuleFileEditors(0)->FileName(), QStringLiteral("/p/Pack.dpk"));
  EXPECT_EQ(App->ApplicationType(), QStringLiteral("Application"));
  EXPECT_EQ(Pack->ApplicationType(), QStringLiteral("Package"));
  EXPECT_EQ(App->CurrentPlatform(), QStringLiteral("Win32"));
  EXPECT_EQ(Pack->CurrentPlatform(), QStringLiteral("Win64"));
  // The same module is found by its project file and by its source file, in either case ignoring
  // upper and lower case.
  EXPECT_EQ(Supports<IOTAProject>(Modules->FindModule(QStringLiteral("/P/APP.DPROJ"))), App);
  EXPECT_EQ(Supports<IOTAProject>(Modules->FindModule(QStringLiteral("/p/app.dpr"))), App);
  // A unit's module is no project.
  Host.OpenBuffer(QStringLiteral("/p/U.pas"), "unit U;");
  // The unit opened last is the current module. Its module answers null for the project interface,
  // which is how callers tell a unit from a project.
  EXPECT_EQ(Supports<IOTAProject>(Modules->CurrentModule()), nullptr);

  Host.AddProjectModule(App, QStringLiteral("/p/Main.pas"));
  Host.AddProjectModule(App, QStringLiteral("/p/sub/Data.pas"));
  ASSERT_EQ(App->GetModuleCount(), 2);
  // Modules keep the order in which they were added. The name is the file name without folder and
  // extension.
  EXPECT_EQ(App->GetModule(1)->FileName(), QStringLiteral("/p/sub/Data.pas"));
  EXPECT_EQ(App->GetModule(1)->Name(), QStringLiteral("Data"));
  // The index equal to the count is the first invalid one. It answers null and is recorded.
  EXPECT_EQ(App->GetModule(2), nullptr);
  ExpectFailure(QStringLiteral("GetModule(2) out of range"));

  App->MarkModified();
  App->MarkModified();
  // The counter counts calls, not changes of state: the second mark finds the project modified
  // already and still adds one.
  EXPECT_EQ(Host.Counter(QStringLiteral("module marks")), 2);
  EXPECT_TRUE(App->IsModified());
}

TEST_F(ProjectTest, GroupHoldsTheProjectsAndTheActiveOne) {
  const auto Modules = Supports<IOTAModuleServices>(Host.Services());
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "");
  const auto Tool = Host.OpenProject(QStringLiteral("/p/Tool.dproj"), "");
  const auto Group = Modules->MainProjectGroup();
  ASSERT_TRUE(Group);
  ASSERT_EQ(Group->ProjectCount(), 2);
  EXPECT_EQ(Group->Projects(0), App);
  // The project opened last is the active one, while the index follows the order of opening.
  EXPECT_EQ(Group->ActiveProject(), Tool);
  Host.ClearJournal();
  Group->SetActiveProject(App);
  // Choosing the project that is active already is silent, so the journal below holds a single
  // notification for the two calls.
  Group->SetActiveProject(App);
  EXPECT_EQ(Group->ActiveProject(), App);
  EXPECT_EQ(Host.Journal(), QStringList({QStringLiteral("IDE FileNotification ofnActiveProjectChanged App.dproj")}));
  // Closing the active project makes the remaining one active.
  Host.ClearJournal();
  ASSERT_TRUE(App->Close(true));
  EXPECT_EQ(Group->ActiveProject(), Tool);
  EXPECT_EQ(Group->ProjectCount(), 1);
  // The closing notification comes before the change of the active project. Other entries lie
  // between them, so the second check only looks for its presence.
  EXPECT_EQ(Host.Journal().first(), QStringLiteral("IDE FileNotification ofnFileClosing App.dproj"));
  EXPECT_TRUE(Host.Journal().contains(QStringLiteral("IDE FileNotification ofnActiveProjectChanged Tool.dproj")));
  // The test's pointer keeps the closed project object alive, but the group no longer holds it, so
  // the call is refused and recorded.
  Group->SetActiveProject(App);
  ExpectFailure(QStringLiteral("SetActiveProject with a project the group does not hold"));
  ASSERT_TRUE(Tool->Close(true));
  // The group goes away with its last project.
  EXPECT_EQ(Modules->MainProjectGroup(), nullptr);
}

TEST_F(ProjectTest, ProjectJournalNamesTheDprojForTheIDEAndTheDprForItsEditor) {
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "program App;");
  ASSERT_TRUE(App->Close(true));
  // The project becomes active before its source editor gets a view. On closing, the view goes
  // first, then the editor, then the module. The list is exact, so closing the last project
  // reports no new active project.
  EXPECT_EQ(Host.Journal(), QStringList({
                                QStringLiteral("IDE FileNotification ofnFileOpened App.dproj"),
                                QStringLiteral("IDE FileNotification ofnActiveProjectChanged App.dproj"),
                                QStringLiteral("Editor ViewNotification opInsert App.dpr"),
                                QStringLiteral("Editor ViewActivated App.dpr"),
                                QStringLiteral("IDE FileNotification ofnFileClosing App.dproj"),
                                QStringLiteral("Editor ViewNotification opRemove App.dpr"),
                                QStringLiteral("Editor Destroyed App.dpr"),
                                QStringLiteral("Module Destroyed App.dproj"),
                            }));
}

TEST_F(ProjectTest, ConfigurationValuesWithInheritedOnes) {
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "");
  // Three cases are set up: a key both configurations have, a key only Base has and a key only
  // Debug has. Debug is active and inherits from Base without further setup.
  Host.SetConfigurationValue(App, QStringLiteral("Base"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("lib;$(BDS)/src"));
  Host.SetConfigurationValue(App, QStringLiteral("Debug"), QStringLiteral("DCC_UnitSearchPath"), QStringLiteral("debug"));
  Host.SetConfigurationValue(App, QStringLiteral("Base"), QStringLiteral("DCC_Namespace"), QStringLiteral("System;Vcl"));
  Host.SetConfigurationValue(App, QStringLiteral("Debug"), QStringLiteral("DCC_UnitAlias"), QStringLiteral("WinTypes=Windows"));
  const auto Config = App->ActiveConfiguration();
  ASSERT_TRUE(Config);
  EXPECT_EQ(Config->Name(), QStringLiteral("Debug"));
  struct TRow {
    const char* Key;
    bool Inherited;
    const char* Expected;
  };
  // The own value comes first and the inherited one follows after a semicolon. Without inheritance
  // a key that only Base has is empty. Root macros come back unexpanded.
  const TRow Rows[] = {
      {"DCC_UnitSearchPath", true, "debug;lib;$(BDS)/src"},
      {"DCC_UnitSearchPath", false, "debug"},
      {"DCC_Namespace", true, "System;Vcl"},
      {"DCC_Namespace", false, ""},
      {"DCC_UnitAlias", true, "WinTypes=Windows"},
      {"DCC_Define", true, ""},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Key);
    EXPECT_EQ(Config->GetValue(QLatin1String(Row.Key), Row.Inherited), QLatin1String(Row.Expected));
  }
  // A parent chain that loops ends where it returns.
  Host.AddConfiguration(App, QStringLiteral("Base"), QStringLiteral("Debug"));
  // The chain is now Debug, Base, Debug. The walk must not add "debug" a second time or run on
  // forever, so the answer equals the first row of the table. It also shows that adding Base again
  // kept its values.
  EXPECT_EQ(Config->GetValue(QStringLiteral("DCC_UnitSearchPath"), true), QStringLiteral("debug;lib;$(BDS)/src"));
  // An empty name stands for no active configuration, and the project then answers null.
  Host.SetActiveConfiguration(App, QString());
  EXPECT_EQ(App->ActiveConfiguration(), nullptr);
}

TEST_F(ProjectTest, StorageTreeBuiltThroughTheInterfaceDumpsExactly) {
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "");
  const auto Storage = Supports<IOTAProjectFileStorage>(Host.Services());
  ASSERT_TRUE(Storage);
  // Asking for a node never creates one, so a project without the section answers null.
  EXPECT_EQ(Storage->GetProjectStorageNode(App, QStringLiteral("Kyx"), false), nullptr);
  const auto Root = Storage->AddNewSection(App, QStringLiteral("Kyx"), false);
  ASSERT_TRUE(Root);
  // Adding a section that exists returns the existing node. Callers may therefore add without
  // asking first and lose nothing.
  EXPECT_EQ(Storage->AddNewSection(App, QStringLiteral("Kyx"), false), Root);
  EXPECT_EQ(Storage->GetProjectStorageNode(App, QStringLiteral("Kyx"), false), Root);
  // The last argument chooses between two separate trees of the project, so a section in one is
  // unknown in the other.
  EXPECT_EQ(Storage->GetProjectStorageNode(App, QStringLiteral("Kyx"), true), nullptr);
  const auto Parser = Root->AddChild(QStringLiteral("Parser"));
  Parser->AddChild(QStringLiteral("Defines"))->SetText(QStringLiteral("DEBUG;KYX"));
  Parser->AddChild(QStringLiteral("IfExpressions"));
  const auto Formatter = Root->AddChild(QStringLiteral("UsesClauseFormatter"));
  Formatter->AddChild(QStringLiteral("GroupNames"))->SetText(QStringLiteral("System;Vcl"));
  Formatter->SetAttribute(QStringLiteral("AutoFormat"), QStringLiteral("0"));
  // Setting an attribute again replaces its value; the dump shows only "1".
  Formatter->SetAttribute(QStringLiteral("AutoFormat"), QStringLiteral("1"));
  // A second element of a name is found after the first one.
  const auto Second = Root->AddChild(QStringLiteral("Parser"));
  // AddChild makes a new element each time, unlike AddNewSection, and FindChild answers the first
  // match. The second "Parser" can thus only be reached by its index.
  EXPECT_EQ(Root->FindChild(QStringLiteral("Parser")), Parser);
  EXPECT_NE(Second, Parser);
  // Node names are compared with case, unlike file names and macros.
  EXPECT_EQ(Root->FindChild(QStringLiteral("parser")), nullptr);
  EXPECT_TRUE(Formatter->HasAttribute(QStringLiteral("AutoFormat")));
  EXPECT_FALSE(Parser->HasAttribute(QStringLiteral("AutoFormat")));
  // A missing attribute reads as an empty string, so HasAttribute is the way to tell it from one
  // set to nothing.
  EXPECT_EQ(Parser->Attribute(QStringLiteral("AutoFormat")), QString());
  // Only direct children count: the two Parser elements and the formatter, not their own children.
  ASSERT_EQ(Root->ChildCount(), 3);
  EXPECT_EQ(Root->Child(1)->NodeName(), QStringLiteral("UsesClauseFormatter"));
  Storage->AddNewSection(App, QStringLiteral("Kyx"), true)->SetText(QStringLiteral("local"));
  // Each level is indented by two spaces, attributes follow the name and the text follows a colon.
  // The order is the order of adding, and the local section does not appear.
  EXPECT_EQ(Host.ProjectStorageDump(App), QStringList({
                                              QStringLiteral("Kyx"),
                                              QStringLiteral("  Parser"),
                                              QStringLiteral("    Defines: DEBUG;KYX"),
                                              QStringLiteral("    IfExpressions"),
                                              QStringLiteral("  UsesClauseFormatter AutoFormat=\"1\""),
                                              QStringLiteral("    GroupNames: System;Vcl"),
                                              QStringLiteral("  Parser"),
                                          }));
  EXPECT_EQ(Host.ProjectStorageDump(App, true), QStringList({QStringLiteral("Kyx: local")}));
}

TEST_F(ProjectTest, StorageOfAProjectTheHostDoesNotHoldIsRecordedAndNull) {
  const auto App = Host.OpenProject(QStringLiteral("/p/App.dproj"), "");
  const auto Storage = Supports<IOTAProjectFileStorage>(Host.Services());
  // The project object stays alive through the test's pointer, so the host has to check whether it
  // still holds the project open; a null check would not do.
  App->Close(true);
  EXPECT_EQ(Storage->AddNewSection(App, QStringLiteral("Kyx"), false), nullptr);
  ExpectFailure(QStringLiteral("AddNewSection for a project the host does not hold open"));
  // A null project takes the same way as a closed one: null comes back and the call is recorded
  // under its own method's name.
  EXPECT_EQ(Storage->GetProjectStorageNode(nullptr, QStringLiteral("Kyx"), false), nullptr);
  ExpectFailure(QStringLiteral("GetProjectStorageNode for a project the host does not hold open"));
}

TEST_F(ProjectTest, FormNameQuirkAnswersTheFormFileForTheFirstQueries) {
  // The count is taken up when a file opens. Main keeps its 2 although the setting returns to 0
  // before Other opens.
  Host.SetFormNameQuirk(2);
  Host.OpenBuffer(QStringLiteral("/p/Main.pas"), "");
  Host.SetFormNameQuirk(0);
  Host.OpenBuffer(QStringLiteral("/p/Other.pas"), "");
  const auto Modules = Supports<IOTAModuleServices>(Host.Services());
  const auto Module = Modules->FindModule(QStringLiteral("/p/Main.pas"));
  // Two queries answer the form file and the third the unit. FindModule found the module by its
  // unit name and used up neither of the two answers.
  EXPECT_EQ(Module->FileName(), QStringLiteral("/p/Main.dfm"));
  EXPECT_EQ(Module->FileName(), QStringLiteral("/p/Main.dfm"));
  EXPECT_EQ(Module->FileName(), QStringLiteral("/p/Main.pas"));
  EXPECT_EQ(Modules->FindModule(QStringLiteral("/p/Other.pas"))->FileName(), QStringLiteral("/p/Other.pas"));
}

}  // namespace
}  // namespace kyx::test
