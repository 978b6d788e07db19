// The module analyzer engine: projects, the search path, locating units, the analysis of the
// fixture project, sorting and the reports.
#include "IDEExplorer/ModuleAnalyzer/Kyx.ModuleAnalyzer.Engine.h"

#include "Engine/UsesClauses.h"
#include "ModuleAnalyzerTestSupport.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/DelphiIDESearchPaths.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "World/TextStrm.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace kyx {
namespace {

using test::TempDir;

// Copies the fixture folder Name of tests/data/moduleanalyzer into Dir.
void CopyFixture(const QString& Name, const TempDir& Dir) {
  // Assertion failures in this helper return from the helper alone, so a caller carries on with a
  // partly copied folder unless it checks for itself.
  const QString source = test::TestDataDir() + QStringLiteral("/moduleanalyzer/") + Name;
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    // The path relative to the fixture root keeps subfolders such as lib and forms in place, which
    // the "in" paths and the search path of the project rely on.
    Dir.Write(QDir(source).relativeFilePath(file), in.readAll());
  }
}

// Collects the error messages sent through the message bus while it lives.
class TMessageCatcher {
public:
  // The handler captures this, so the catcher has to stay where it was built until its destructor
  // unsubscribes; a handler left behind would write into a dead list.
  TMessageCatcher() {
    FId = TErrorDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      // The cast is unchecked and relies on a subscription made through TErrorDialogMessage
      // delivering messages of that type.
      Messages << static_cast<TErrorDialogMessage&>(M).MessageText();
    });
  }
  ~TMessageCatcher() { TErrorDialogMessage::Unsubscribe(FId, true); }
  QStringList Messages;

private:
  int FId;
};

// Renders each row as caption|path|resource|kind, with the path relative to Folder so that the
// expected texts do not depend on the temporary directory. An empty path stays empty, which gives
// "System|||Not found" for a unit that was not located.
QStringList RowTexts(const TModuleAnalyzerEngine& Engine, const QString& Folder) {
  QStringList rows;
  for (const TModuleRow& r : Engine.Modules())
    rows << r.Caption + u'|' + (r.Path.isEmpty() ? QString() : QDir(Folder).relativeFilePath(r.Path)) + u'|' + r.Resource +
                u'|' + r.KindText();
  return rows;
}

// LocalIDEVersion and ModuleAnalyzerContextClass are globals that tests here change, so the
// fixture puts both back after each test. The parser is started before and stopped after
// everything else.
class ModuleAnalyzerEngine : public test::ParserFixture {
protected:
  void SetUp() override {
    ParserFixture::SetUp();
    FOldLocal = LocalIDEVersion;
    // With no running IDE set, library paths stay out of the search path and the expected lists
    // hold just the project's own folders.
    LocalIDEVersion.reset();
  }
  void TearDown() override {
    LocalIDEVersion = FOldLocal;
    // Some tests install TTestContext here; leaving it in place would make later tests ask that
    // context instead of the base one.
    ModuleAnalyzerContextClass = &TModuleAnalyzerContext::Create;
    ParserFixture::TearDown();
  }
  // The fixture project with its executable made here.
  void MakeProject() {
    CopyFixture(QStringLiteral("Project1"), FDir);
    // The two names and the id 1 come back from the engine as "DESCRIPTION", "PACKAGEINFO" and
    // "#1".
    FDir.Write(QStringLiteral("Project1.exe"),
               test::BuildTestExecutable({QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO")}, {1}).Bytes);
  }
  QString Dpr() const { return FDir.File(QStringLiteral("Project1.dpr")); }
  QString Exe() const { return FDir.File(QStringLiteral("Project1.exe")); }

  // The test framework builds a new fixture object per test, so files changed or removed in one
  // test cannot affect the next.
  TempDir FDir;
  std::optional<TDelphiIDEVersion> FOldLocal;
};

// Walks one engine through its states: none, loaded after OpenProject, analyzed after
// AnalyseProject, and none again after CloseProject.
TEST_F(ModuleAnalyzerEngine, FixtureProjectEndToEnd) {
  MakeProject();
  TModuleAnalyzerEngine engine;
  int changes = 0;
  engine.OnProjectStateChange = [&](TObject*) { ++changes; };
  QStringList progress;
  engine.OnProgress = [&](const QString& Text) { progress << Text; };
  EXPECT_EQ(engine.ProjectStateText(), QStringLiteral("No project loaded"));

  engine.OpenProject(Dpr(), Exe());
  EXPECT_EQ(engine.ProjectState(), psLoaded);
  EXPECT_EQ(engine.ProjectStateText(), QStringLiteral("Project: Project1"));
  EXPECT_EQ(engine.Resources(), (QStringList{QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO"), QStringLiteral("#1")}));
  // Checks that opening notified at all, without fixing how many notifications that takes.
  EXPECT_GT(changes, 0);

  // Subscribed after the project is opened, so the list holds messages of the analysis alone.
  TMessageCatcher messages;
  engine.AnalyseProject();
  EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
  EXPECT_EQ(engine.ProjectState(), psAnalyzed);
  EXPECT_EQ(engine.ProjectStateText(), QStringLiteral("Project Analyzed: Project1"));
  // The rows are not in caption order: analysis leaves them unsorted even though column 0 counts
  // as the current sort column. Project1 gets a row of its own with the program source as its
  // path, and the bound resource file comes last.
  EXPECT_EQ(RowTexts(engine, FDir.Path()), (QStringList{
                                               QStringLiteral("System|||Not found"),
                                               QStringLiteral("Utils|lib/Utils.pas||Source"),
                                               QStringLiteral("MainForm|forms/MainForm.pas|TMainWindow|Resource"),
                                               QStringLiteral("Project1|Project1.dpr||Source"),
                                               QStringLiteral("Project1.res|Project1.res|Custom Resource|Custom"),
                                           }));
  // The counts add up to the total: 1 + 2 + 1 + 1 = 5, with Utils and Project1 as the two source
  // rows.
  EXPECT_EQ(engine.ModulesSummaryText(), QStringLiteral("Modules: 5; Not found 1; Source 2; Resource 1; Custom 1"));
  EXPECT_EQ(engine.ProjectUses()->UnitCount(), 3);
  // The project folder comes first, then the entries "..\nowhere" and "lib" of the .dof file in
  // their order. They are resolved against the project folder, cleaned of "..", written with
  // forward slashes and ended with one.
  EXPECT_EQ(engine.SearchPath(),
            (QStringList{FDir.Path() + u'/', QDir::cleanPath(FDir.Path() + QStringLiteral("/../nowhere")) + u'/',
                         FDir.Path() + QStringLiteral("/lib/")}));
  // Five rows give just these two texts, so listeners must not expect a progress call for every
  // module.
  EXPECT_EQ(progress, (QStringList{QStringLiteral("Extracting module 1 from map file"),
                                   QStringLiteral("Locating module 1 (System)")}));

  engine.CloseProject();
  EXPECT_EQ(engine.ProjectState(), psNone);
  EXPECT_TRUE(engine.Modules().empty());
  EXPECT_TRUE(engine.SearchPath().isEmpty());
  EXPECT_EQ(engine.ProjectUses()->UnitCount(), 0);
  EXPECT_EQ(engine.Resources().size(), 3);  // kept until the next project opens
}

TEST_F(ModuleAnalyzerEngine, MissingMapOrProjectSourceIsReportedAndLeavesLoaded) {
  MakeProject();
  struct TCase {
    const char* Remove;
    const char* Message;
  } cases[] = {
      {"Project1.map", "No map file %1/Project1.map found for project"},
      {"Project1.dpr", "No project source file %1/Project1.dpr found for project"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Remove);
    // A folder per case, because each case deletes a different file and must find the other one
    // present.
    TempDir dir;
    CopyFixture(QStringLiteral("Project1"), dir);
    ASSERT_TRUE(QFile::remove(dir.File(QString::fromLatin1(c.Remove))));
    TModuleAnalyzerEngine engine;
    // No executable is built in this folder. Opening still reaches the loaded state, and the
    // target name still decides which map is looked for.
    engine.OpenProject(dir.File(QStringLiteral("Project1.dpr")), dir.File(QStringLiteral("Project1.exe")));
    TMessageCatcher messages;
    engine.AnalyseProject();
    // %1 in the expected text stands for the folder of this case; comparing with a one-element
    // list also proves that nothing else was reported.
    EXPECT_EQ(messages.Messages, QStringList{QString::fromLatin1(c.Message).arg(dir.Path())});
    EXPECT_EQ(engine.ProjectState(), psLoaded);
    EXPECT_TRUE(engine.Modules().empty());
  }
}

TEST_F(ModuleAnalyzerEngine, ResourcesListWithoutNames) {
  MakeProject();
  TModuleAnalyzerEngine engine;
  // A target that cannot be read does not fail the opening. The list then holds one explanatory
  // line, so its entries are not necessarily resource names.
  engine.OpenProject(Dpr(), FDir.File(QStringLiteral("Missing.exe")));
  EXPECT_EQ(engine.Resources(), QStringList{QStringLiteral("No .exe or .dll found to load resources from")});
  // The section data starts at 0x400, so a cut at 0x410 keeps the headers and the 16 bytes of the
  // root directory header but loses the root's entries.
  FDir.Write(QStringLiteral("Broken.exe"), test::BuildTestExecutable({QStringLiteral("A")}, {}).Bytes.left(0x410));
  engine.OpenProject(Dpr(), FDir.File(QStringLiteral("Broken.exe")));
  EXPECT_EQ(engine.Resources(), QStringList{QStringLiteral("No resources found in ") + FDir.File(QStringLiteral("Broken.exe"))});
}

TEST_F(ModuleAnalyzerEngine, WithoutTargetTheMapIsNamedAfterTheProject) {
  MakeProject();
  TModuleAnalyzerEngine engine;
  // An empty target makes the engine derive Project1.map from Project1.dpr; the analysis then
  // finds the same five rows as with an executable.
  engine.OpenProject(Dpr(), QString());
  EXPECT_EQ(engine.MapFileName(), FDir.File(QStringLiteral("Project1.map")));
  engine.AnalyseProject();
  EXPECT_EQ(engine.ProjectState(), psAnalyzed);
  EXPECT_EQ(engine.Modules().size(), 5u);
}

TEST_F(ModuleAnalyzerEngine, LocateModuleFile) {
  MakeProject();
  // Replaces the fixture's source, so this must come after MakeProject. Each unit exercises one
  // way of being found: a good "in" path, a dead one, a blank one, or none.
  FDir.Write(QStringLiteral("Project1.dpr"),
             "program Project1;\r\nuses\r\n  MainForm in 'forms\\MainForm.pas',\r\n  Gone in 'missing\\Gone.pas',\r\n"
             "  Blank in '  ',\r\n  Both, Lower;\r\nbegin\r\nend.\r\n");
  FDir.Write(QStringLiteral("lib/Gone.pas"), "unit Gone; interface implementation end.");
  // Lies in the project folder, which is itself the first entry of the search path.
  FDir.Write(QStringLiteral("Blank.pas"), "unit Blank; interface implementation end.");
  FDir.Write(QStringLiteral("lib/Both.dpr"), "program Both; begin end.");
  FDir.Write(QStringLiteral("lib/Both.pas"), "unit Both; interface implementation end.");
  FDir.Write(QStringLiteral("lib/lower.PAS"), "unit Lower; interface implementation end.");
  TModuleAnalyzerEngine engine;
  engine.OpenProject(Dpr(), Exe());
  // LocateModuleFile draws on the "in" paths read here and on the search path read next. Calling
  // both steps directly sets up the lookup without a full analysis.
  engine.ReadUsesClause();
  engine.ReadPaths(Dpr());
  struct TCase {
    const char* Unit;
    bool Found;
    const char* File;
  } cases[] = {
      {"MainForm", true, "forms/MainForm.pas"},    // the "in" path
      {"mainform", true, "forms/MainForm.pas"},    // unit names in any case
      {"Gone", true, "lib/Gone.pas"},              // "in" path missing: the search path
      {"Blank", true, "Blank.pas"},                // a blank "in" path counts as none
      {"Both", true, "lib/Both.pas"},              // ".pas" before ".dpr"
      {"Project1", true, "Project1.dpr"},          // a program source
      {"Lower", true, "lib/lower.PAS"},            // the file in any case
      {"Nowhere", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Unit);
    // The preset value shows that a failed lookup empties the file name: for "Nowhere" a leftover
    // "untouched" would not match the expected empty text.
    QString file = QStringLiteral("untouched");
    EXPECT_EQ(engine.LocateModuleFile(QString::fromLatin1(c.Unit), file), c.Found);
    EXPECT_EQ(file.isEmpty() ? QString() : QDir(FDir.Path()).relativeFilePath(file), QString::fromLatin1(c.File));
  }
}

TEST_F(ModuleAnalyzerEngine, ExtractResourceName) {
  TempDir dir;
  // No .pas file is written in this test: the class name comes from the form file beside the given
  // unit name, from the text after the colon.
  dir.Write(QStringLiteral("Unit1.dfm"), "object Form1: TForm1\nend\n");
  // An upper-case extension and CRLF line ends must give the class name just the same, with no
  // trailing carriage return.
  dir.Write(QStringLiteral("Unit2.DFM"), "object Form2: TForm2\r\nend\r\n");
  EXPECT_EQ(TModuleAnalyzerEngine::ExtractResourceName(dir.File(QStringLiteral("Unit1.pas"))), QStringLiteral("TForm1"));
  EXPECT_EQ(TModuleAnalyzerEngine::ExtractResourceName(dir.File(QStringLiteral("Unit2.pas"))), QStringLiteral("TForm2"));
  EXPECT_EQ(TModuleAnalyzerEngine::ExtractResourceName(dir.File(QStringLiteral("Unit3.pas"))), QString());
}

TEST_F(ModuleAnalyzerEngine, LibraryPathsOfTheRunningIDEJoinTheSearchPath) {
  MakeProject();
  const QByteArray oldRegistry = qgetenv("KYX_REGISTRY_FILE");
  // Points the registry at a file in the test folder. It has to be set before the TRegistry below
  // is used, so that the keys written and the keys read come from the same store.
  qputenv("KYX_REGISTRY_FILE", FDir.File(QStringLiteral("registry.kvreg")).toUtf8());
  {
    // The inner scope ends the registry object, and with it the writing, before the engine reads
    // the keys.
    TRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\23.0\\Library\\Win32"), true));
    r.WriteString(QStringLiteral("Search Path"), FDir.Path() + QStringLiteral("/rtl"));
    // "lib" is relative and already stands on the search path through the .dof file, so of this
    // value only the browse folder shows up as new.
    r.WriteString(QStringLiteral("Browsing Path"), FDir.Path() + QStringLiteral("/browse;lib"));
  }
  TModuleAnalyzerEngine engine;
  engine.OpenProject(Dpr(), Exe());
  engine.ReadPaths(Dpr());
  EXPECT_EQ(engine.SearchPath().size(), 3);  // no IDE yet: project folder and ".dof" entries
  // The version selects the registry key to read, here the one for 23.0 written above.
  LocalIDEVersion = ideBDS23;
  engine.ReadPaths(Dpr());
  // The second ReadPaths rebuilds the list instead of appending to it: the first three entries
  // stay and exactly two follow, search path before browsing path.
  EXPECT_EQ(engine.SearchPath().mid(3),
            (QStringList{FDir.Path() + QStringLiteral("/rtl/"), FDir.Path() + QStringLiteral("/browse/")}));
  qputenv("KYX_REGISTRY_FILE", oldRegistry);
}

// A host context that names a project and records what it is asked.
class TTestContext : public TModuleAnalyzerContext {
public:
  static inline QString Project;
  static inline QString Target;
  static inline QStringList Opened;
  static std::unique_ptr<TModuleAnalyzerContext> Create() { return std::make_unique<TTestContext>(); }
  QString CurrentProject() override { return Project; }
  QString CurrentTarget() override { return Target; }
  void OpenModule(const QString& FileName) override { Opened << FileName; }
};

TEST_F(ModuleAnalyzerEngine, DefaultProjectOfTheContextIsOpenedAndAnalysed) {
  MakeProject();
  // Must be set before the engine first needs its context, since that is when the factory is
  // called.
  ModuleAnalyzerContextClass = &TTestContext::Create;
  TTestContext::Project = Dpr();
  TTestContext::Target = Exe();
  TTestContext::Opened.clear();
  TModuleAnalyzerEngine engine;
  // Takes project and target from the context, opens them and, as the map exists, goes straight on
  // to the analysis.
  engine.OpenDefaultProject();
  EXPECT_EQ(engine.ProjectState(), psAnalyzed);
  EXPECT_EQ(engine.Modules().size(), 5u);
  // Indexes count rows from zero: row 2 is MainForm and row 4 is Project1.res. Just the first of
  // the three calls reaches the context.
  engine.OpenModule(2);
  engine.OpenModule(4);   // a bound resource file is not opened
  engine.OpenModule(99);  // no such row
  EXPECT_EQ(TTestContext::Opened, QStringList{FDir.File(QStringLiteral("forms/MainForm.pas"))});

  // Without a map the project is only opened; with a project open nothing happens.
  ASSERT_TRUE(QFile::remove(FDir.File(QStringLiteral("Project1.map"))));
  // A new engine is needed because the first one already has a project open and would ignore the
  // call.
  TModuleAnalyzerEngine second;
  second.OpenDefaultProject();
  EXPECT_EQ(second.ProjectState(), psLoaded);
  // The context now names another project, yet the engine keeps the one it has; Project() still
  // giving Dpr() proves it.
  TTestContext::Project = FDir.File(QStringLiteral("Other.dpr"));
  second.OpenDefaultProject();
  EXPECT_EQ(second.Project(), Dpr());

  // An empty project name from the context means there is nothing to open, so the engine stays
  // without a project.
  TTestContext::Project.clear();
  TModuleAnalyzerEngine third;
  third.OpenDefaultProject();
  EXPECT_EQ(third.ProjectState(), psNone);
}

TEST_F(ModuleAnalyzerEngine, BaseContext) {
  MakeProject();
  TModuleAnalyzerContext context;
  EXPECT_EQ(context.CurrentProject(), QString());
  EXPECT_EQ(context.CurrentTarget(), QString());
  EXPECT_EQ(context.PlatformVar(), QString());
  // The value comes unchanged from the .dof file beside the project: not split at semicolons and
  // not resolved to folders, which ReadPaths does later.
  EXPECT_EQ(context.GetProjectSearchPath(Dpr()), QStringLiteral("..\\nowhere;lib"));
  EXPECT_EQ(context.GetProjectSearchPath(FDir.File(QStringLiteral("Other.dpr"))), QString());
  // Extension, section and key are in another case than in the fixture's file, and all three must
  // still be matched.
  FDir.Write(QStringLiteral("Upper.DOF"), "[directories]\r\nsearchpath=x\r\n");
  EXPECT_EQ(context.GetProjectSearchPath(FDir.File(QStringLiteral("Upper.dpr"))), QStringLiteral("x"));
  // Caught by hand rather than with EXPECT_THROW so that the message text can be compared too.
  try {
    context.OpenModule(QStringLiteral("a.pas"));
    FAIL() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("NotImplemented:Open Module"));
  }
  // The engine's context comes from the class variable, on first use.
  TModuleAnalyzerEngine engine;
  // Asking for the context is what creates it, here from the base factory. The pointer cast tells
  // the two classes apart.
  EXPECT_EQ(dynamic_cast<TTestContext*>(engine.Context()), nullptr);
  ModuleAnalyzerContextClass = &TTestContext::Create;
  TModuleAnalyzerEngine other;
  EXPECT_NE(dynamic_cast<TTestContext*>(other.Context()), nullptr);
}

TEST_F(ModuleAnalyzerEngine, AnalysisNeedsAProjectAndErrorsLeaveLoaded) {
  TModuleAnalyzerEngine engine;
  // Without an open project these calls are programming errors and raise an assertion, unlike
  // missing files, which are reported as messages.
  EXPECT_THROW(engine.AnalyseProject(), EAssertionFailed);
  EXPECT_THROW(engine.LoadProjectResources(), EAssertionFailed);
  // An unreadable project source reaches the caller; the state stays loaded.
  MakeProject();
  // The explicit length of 4 is needed because the mark begins with zero bytes, which would
  // otherwise end the string at once.
  FDir.Write(QStringLiteral("Project1.dpr"), QByteArray("\x00\x00\xFE\xFF", 4) + "program");  // UTF-32 mark
  engine.OpenProject(Dpr(), Exe());
  // The map is present, so the analysis gets as far as reading the source. The exception passes
  // through and the engine must not be left half way in another state.
  EXPECT_THROW(engine.AnalyseProject(), Exception);
  EXPECT_EQ(engine.ProjectState(), psLoaded);
}

// --- sorting -----------------------------------------------------------------------------------

TEST(ModuleListCompare, ColumnsAndDirection) {
  // The paths of a and b differ in case alone, so column 1 ties and the caption decides. In c the
  // path is empty and sorts before any other.
  const TModuleRow a{QStringLiteral("alpha"), QStringLiteral("/x/b.pas"), QString(), rmSource};
  const TModuleRow b{QStringLiteral("Beta"), QStringLiteral("/x/B.PAS"), QString(), rmSource};
  const TModuleRow c{QStringLiteral("gamma"), QString(), QStringLiteral("TForm1"), rmResource};
  // Columns are 0 caption, 1 path, 2 resource and 3 kind text. Descending also turns the caption
  // tie-break round: b against a in column 1 gives 1 ascending and so -1 descending.
  struct TCase {
    const TModuleRow* Row1;
    const TModuleRow* Row2;
    int Column;
    bool Descending;
    int Sign;
  } cases[] = {
      {&a, &b, 0, false, -1}, {&b, &a, 0, false, 1},  {&a, &b, 0, true, 1},   {&a, &a, 0, false, 0},
      {&a, &b, 1, false, -1},  // equal paths without regard to case: by caption
      {&b, &a, 1, true, -1},   {&c, &a, 1, false, -1}, {&a, &c, 2, false, -1}, {&c, &a, 3, false, -1},  // "Resource" < "Source"
      {&a, &b, 3, false, -1}, {&a, &b, 3, true, 1},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Row1->Caption.toStdString() + " " + t.Row2->Caption.toStdString() + " column " +
                 std::to_string(t.Column) + (t.Descending ? " descending" : ""));
    const int r = ModuleListCompare(*t.Row1, *t.Row2, t.Column, t.Descending);
    // Reduces the result to -1, 0 or 1, since the size of a comparison result carries no meaning.
    EXPECT_EQ((r > 0) - (r < 0), t.Sign);
  }
}

TEST_F(ModuleAnalyzerEngine, SortByColumnTogglesTheDirection) {
  MakeProject();
  TModuleAnalyzerEngine engine;
  engine.OpenProject(Dpr(), Exe());
  engine.AnalyseProject();
  auto captions = [&] {
    QStringList l;
    for (const TModuleRow& r : engine.Modules()) l << r.Caption;
    return l.join(u',');
  };
  // Analysis left the rows unsorted, so this first call both sorts them and flips the direction.
  engine.SortByColumn(0);  // already the sort column: toggles to descending
  EXPECT_TRUE(engine.Descending());
  EXPECT_EQ(captions(), QStringLiteral("Utils,System,Project1.res,Project1,MainForm"));
  engine.SortByColumn(0);
  EXPECT_EQ(captions(), QStringLiteral("MainForm,Project1,Project1.res,System,Utils"));
  engine.SortByColumn(3);
  EXPECT_EQ(engine.SortColumn(), 3);
  EXPECT_FALSE(engine.Descending());
  // By kind text the order is Custom, Not found, Resource, Source. Project1 and Utils are both
  // Source and follow by caption.
  EXPECT_EQ(captions(), QStringLiteral("Project1.res,System,MainForm,Project1,Utils"));
}

// --- reports -----------------------------------------------------------------------------------

class ModuleReports : public ModuleAnalyzerEngine {
protected:
  // The base SetUp starts the parser and has to run first. MakeProject must precede the writes
  // below, as they overwrite the map and the .dof file it copies.
  void SetUp() override {
    ModuleAnalyzerEngine::SetUp();
    MakeProject();
    FDir.Write(QStringLiteral("forms/Second.pas"), "unit Second; interface implementation end.");
    // The quotes in the class name are there for the report test that doubles them.
    FDir.Write(QStringLiteral("forms/Second.dfm"), "object Dlg: TDialog\"Quoted\"\r\nend\r\n");
    // Rows follow the order of these lines: System, MainForm, Utils, Second, Project1.res. The
    // selection flags in the options test count on these positions.
    FDir.Write(QStringLiteral("Project1.map"), " M=System x\n M=MainForm x\n M=Utils x\n M=Second x\n"
                                               "Bound resource files\nProject1.res\n");
    // Adding forms to the search path lets Second be found there.
    FDir.Write(QStringLiteral("Project1.dof"), "[Directories]\r\nSearchPath=lib;forms\r\n");
    FEngine.OpenProject(Dpr(), Exe());
    FEngine.AnalyseProject();
    // A fatal failure in SetUp keeps the test body from running on an engine without rows.
    ASSERT_EQ(FEngine.ProjectState(), psAnalyzed);
  }
  QString Path(const char* Name) const { return FDir.File(QString::fromLatin1(Name)); }

  TModuleAnalyzerEngine FEngine;
};

TEST_F(ModuleReports, DefaultOptionsListPathAndFormClassOfUnitsWithForms) {
  const TModuleReportOptions options;
  // By default a tab parts the columns and CRLF ends every line, the last one included. Quotes in
  // a value stay as they are while UseQuotes is off.
  EXPECT_EQ(FEngine.ModuleReportText(options),
            Path("forms/MainForm.pas") + QStringLiteral("\tTMainWindow\r\n") + Path("forms/Second.pas") +
                QStringLiteral("\tTDialog\"Quoted\"\r\n"));
}

TEST_F(ModuleReports, OptionsTable) {
  struct TCase {
    const char* Name;
    TModuleReportOptions Options;
    // Flags by row index. Rows beyond the end of the vector count as not selected: {true, false,
    // true} picks System and Utils, while Second and Project1.res drop out.
    std::vector<bool> Selected;
    QString Expected;
  };
  TModuleReportOptions quotes;
  quotes.Modules = {rmNotFound, rmResource};
  quotes.Columns = {rcModule, rcPath, rcResource};
  quotes.UseQuotes = true;
  quotes.ColumnSeparator = seSemiCol;
  TModuleReportOptions names;
  names.Modules = {rmNotFound, rmSource, rmResource, rmCustomRes};
  names.Columns = {rcModule};
  names.LineSeparator = seComma;
  // Copies names, so it has to come after all of that one's settings.
  TModuleReportOptions selected = names;
  selected.SelectedOnly = true;
  selected.LineSeparator = seSpace;
  TModuleReportOptions noColumns;
  // With no columns, each of the two rows with a form gives just its line separator, hence two
  // tabs.
  noColumns.Columns = {};
  noColumns.LineSeparator = seTAB;
  const TCase cases[] = {
      {"quotes wrap empty values and are doubled", quotes, {},
       QStringLiteral("\"System\";\"\";\"\"\r\n\"MainForm\";\"") + Path("forms/MainForm.pas") +
           QStringLiteral("\";\"TMainWindow\"\r\n\"Second\";\"") + Path("forms/Second.pas") +
           QStringLiteral("\";\"TDialog\"\"Quoted\"\"\"\r\n")},
      {"every kind, names only", names, {}, QStringLiteral("System,MainForm,Utils,Second,Project1.res,")},
      {"selected rows only", selected, {true, false, true}, QStringLiteral("System Utils ")},
      {"no columns", noColumns, {}, QStringLiteral("\t\t")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FEngine.ModuleReportText(c.Options, c.Selected), c.Expected);
  }
}

TEST_F(ModuleReports, ReportFileIsCreatedOrOverwritten) {
  const QString file = FDir.File(QStringLiteral("out/report1.txt"));
  QDir().mkpath(QFileInfo(file).absolutePath());
  // The old content is longer than the report, so a file that was overwritten without being
  // truncated would show a leftover tail.
  FDir.Write(QStringLiteral("out/report1.txt"), "old text that is longer than the new one");
  const QString text = FEngine.ModuleReportText(TModuleReportOptions());
  TModuleAnalyzerEngine::SaveReportFile(file, text);
  EXPECT_EQ(FDir.Read(QStringLiteral("out/report1.txt")), text.toUtf8());
  // Saving does not create missing folders; the error reaches the caller.
  EXPECT_THROW(TModuleAnalyzerEngine::SaveReportFile(FDir.Path() + QStringLiteral("/no/such/folder/r.txt"), text),
               EFileStreamError);
}

TEST_F(ModuleReports, ListReportsWriteOneLinePerRow) {
  TStringList lines;
  {
    // The writer's scope closes before the lines are compared, so nothing it might still hold back
    // is missed.
    TStringsText out(&lines, false);
    FEngine.WriteSearchPathReport(out);
  }
  EXPECT_EQ(lines.ToStringList(), FEngine.SearchPath());
  // Needed because the second report would otherwise be added after the search path lines.
  lines.Clear();
  {
    TStringsText out(&lines, false);
    FEngine.WriteResourcesReport(out);
  }
  EXPECT_EQ(lines.ToStringList(), (QStringList{QStringLiteral("DESCRIPTION"), QStringLiteral("PACKAGEINFO"), QStringLiteral("#1")}));
}

}  // namespace
}  // namespace kyx
