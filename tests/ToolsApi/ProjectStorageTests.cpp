// The per-project settings in the section "Kyx" of the active project's file.
#include "ToolsApi/Kyx.ProjectStorage.Impl.h"

#include "ToolsApi/OTAUtilsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kyx;
using namespace kyx::ota;

// Runs every test with the project storage registered on the fixture's test host. The tests write
// through ProjectStorage() and then look at the result from the host's side, as a dump of the
// stored nodes and a count of module marks.
class ProjectStorageTest : public kyx::test::OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    // Starts after the base fixture and stops before it in TearDown, so the registration begins
    // and ends within the base's lifetime.
    ProjectStorageImplStartUp();
  }
  void TearDown() override {
    ProjectStorageImplShutDown();
    OTAUtilsTest::TearDown();
  }
  std::shared_ptr<IOTAProject> OpenProject() {
    return Host.OpenProject(QStringLiteral("/p/P.dproj"), "program P;\r\nbegin\r\nend.");
  }
  // One text per node, indented two spaces per level, with attributes as Name="value" and the
  // node's text after a colon. An empty list means nothing was stored.
  QStringList Dump(const std::shared_ptr<IOTAProject>& Project) { return Host.ProjectStorageDump(Project); }
  int Marks() { return Host.Counter(QStringLiteral("module marks")); }
};

TEST_F(ProjectStorageTest, TheRegisteredClassServesProjectStorage) {
  EXPECT_NE(dynamic_cast<TDelphiProjectStorage*>(ProjectStorage()), nullptr);
  // A dynamic_cast of null is null too, so the check below holds whether ProjectStorage() then
  // gives nothing or an object of another class.
  ProjectStorageImplShutDown();
  EXPECT_EQ(dynamic_cast<TDelphiProjectStorage*>(ProjectStorage()), nullptr);
  // Registers the class again so that the shutdown in TearDown has its matching start.
  ProjectStorageImplStartUp();
}

TEST_F(ProjectStorageTest, StringsAreElementsOfTheirSection) {
  const auto Project = OpenProject();
  TProjectStorage* Storage = ProjectStorage();
  EXPECT_EQ(Storage->ReadString(SParser, SDefines, QStringLiteral("default")), QStringLiteral("default"));
  Storage->WriteString(SParser, SDefines, QStringLiteral("DEBUG;X"));
  EXPECT_EQ(Marks(), 1);
  Storage->WriteString(SParser, SIfExpressions, QStringLiteral("A=1"));
  EXPECT_EQ(Marks(), 2);
  // The default is an empty string here, so the text can only come from the stored element.
  EXPECT_EQ(Storage->ReadString(SParser, SDefines, QString()), QStringLiteral("DEBUG;X"));
  // Reads the same element that was written above as SIfExpressions in SParser.
  EXPECT_EQ(Storage->GetConditionalExpressions(), QStringLiteral("A=1"));
  EXPECT_EQ(Storage->ReadString(QStringLiteral("Other"), SDefines, QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(Dump(Project), QStringList({QStringLiteral("Kyx"), QStringLiteral("  Parser"),
                                        QStringLiteral("    Defines: DEBUG;X"), QStringLiteral("    IfExpressions: A=1")}));
  EXPECT_TRUE(Host.ProjectStorageDump(Project, true).isEmpty()) << "the project file, not its local file";
  EXPECT_EQ(Storage->CurrentProjectName(), QStringLiteral("/p/P.dproj"));
}

TEST_F(ProjectStorageTest, TwoWritesOfOneKeyLeaveOneElementWithTheLastValue) {
  const auto Project = OpenProject();
  ProjectStorage()->WriteString(SParser, SDefines, QStringLiteral("A"));
  ProjectStorage()->WriteString(SParser, SDefines, QStringLiteral("B"));
  EXPECT_EQ(Dump(Project), QStringList({QStringLiteral("Kyx"), QStringLiteral("  Parser"), QStringLiteral("    Defines: B")}));
  // Each write marks the module, even when it replaces the value of an element that is already
  // there.
  EXPECT_EQ(Marks(), 2);
}

TEST_F(ProjectStorageTest, AnAttributeNeedsItsSectionFirst) {
  const auto Project = OpenProject();
  TProjectStorage* Storage = ProjectStorage();
  // WriteAttribute does not create a missing section: no node appears, the module is not marked,
  // and the read answers its default 7.
  Storage->WriteAttribute(SUsesClauseFormatter, SAutoFormat, 1);
  EXPECT_TRUE(Dump(Project).isEmpty());
  EXPECT_EQ(Marks(), 0);
  EXPECT_EQ(Storage->ReadAttribute(SUsesClauseFormatter, SAutoFormat, 7), 7);

  // WriteString does create the section, so the same attribute write now succeeds. The two marks
  // are one for the string and one for the attribute; the refused write added none.
  Storage->WriteString(SUsesClauseFormatter, SGroupNames, QStringLiteral("System;Vcl"));
  Storage->WriteAttribute(SUsesClauseFormatter, SAutoFormat, 1);
  EXPECT_EQ(Marks(), 2);
  EXPECT_EQ(Dump(Project), QStringList({QStringLiteral("Kyx"), QStringLiteral("  UsesClauseFormatter AutoFormat=\"1\""),
                                        QStringLiteral("    GroupNames: System;Vcl")}));
  EXPECT_EQ(Storage->ReadAttribute(SUsesClauseFormatter, SAutoFormat, 7), 1);
  EXPECT_EQ(Storage->ReadAttribute(SUsesClauseFormatter, QStringLiteral("Missing"), 7), 7);
  EXPECT_EQ(Storage->ReadUsesClauseGroupNames(QString()), QStringLiteral("System;Vcl"));
}

TEST_F(ProjectStorageTest, AnAttributeThatIsNoIntegerRaisesTheConversionError) {
  const auto Project = OpenProject();
  ProjectStorage()->WriteString(SUsesClauseFormatter, SGroupNames, QStringLiteral("x"));
  // WriteAttribute is given integers, so the text "yes" is set directly on the host's node. The
  // WriteString above has to come first, because it makes the section that FindChild looks up.
  const auto Storage = Supports<IOTAProjectFileStorage>(Host.Services());
  Storage->GetProjectStorageNode(Project, QStringLiteral("Kyx"), false)
      ->FindChild(SUsesClauseFormatter)
      ->SetAttribute(SAutoFormat, QStringLiteral("yes"));
  // The default stands in for a missing attribute only; one that is present but malformed raises.
  EXPECT_THROW(ProjectStorage()->ReadAttribute(SUsesClauseFormatter, SAutoFormat, 0), EConvertError);
}

TEST_F(ProjectStorageTest, WithoutAnActiveProjectReadsGiveDefaultsAndWritesDoNothing) {
  TProjectStorage* Storage = ProjectStorage();
  // No project was opened in this test, so each call has to cope with having none. The zero marks
  // at the end cover the direct MarkModified() as well.
  Storage->WriteString(SParser, SDefines, QStringLiteral("A"));
  Storage->WriteAttribute(SParser, QStringLiteral("N"), 1);
  Storage->MarkModified();
  EXPECT_EQ(Storage->ReadString(SParser, SDefines, QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(Storage->ReadAttribute(SParser, QStringLiteral("N"), 3), 3);
  EXPECT_EQ(Storage->CurrentProjectName(), QString());
  EXPECT_EQ(Marks(), 0);
}

TEST_F(ProjectStorageTest, WithoutTheStorageServiceReadsGiveDefaultsAndWritesStoreNothing) {
  const auto Project = OpenProject();
  Host.SetServiceEnabled(IOTAProjectFileStorage::IID, false);
  TProjectStorage* Storage = ProjectStorage();
  Storage->WriteString(SParser, SDefines, QStringLiteral("A"));
  EXPECT_EQ(Storage->ReadString(SParser, SDefines, QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(Marks(), 0);
  // The service is back on before the dump, so the empty list is read with storage available.
  Host.SetServiceEnabled(IOTAProjectFileStorage::IID, true);
  EXPECT_TRUE(Dump(Project).isEmpty());
}

TEST_F(ProjectStorageTest, TheActiveProjectIsTheOneWrittenTo) {
  const auto First = OpenProject();
  // Opening a project makes it the active one; the write below names no project and lands in Q.
  const auto Second = Host.OpenProject(QStringLiteral("/p/Q.dproj"), "program Q;\r\nbegin\r\nend.");
  ProjectStorage()->WriteString(SParser, SDefines, QStringLiteral("Q"));
  EXPECT_TRUE(Dump(First).isEmpty());
  // The three lines are the Kyx node, its Parser section and the Defines element.
  EXPECT_EQ(Dump(Second).size(), 3);
}

}  // namespace
