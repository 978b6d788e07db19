/*
 * Checks the unit dependency analysis from its settings to its finished results. The first tests
 * work on a TProjectContext alone: cleaning lists, normalizing paths, locating files, saving and
 * loading. The later ones set a root file and search path in an analyzer's own context, call
 * Refresh, and then read the modules, uses lists and counters it leaves. Their sources are a
 * fixture project on disk or small projects written to a temporary folder. Scan errors and source
 * text pass over a message bus, which the tests subscribe to in order to collect reports or to
 * supply other text.
 */
#include "UnitDeps/DepAnalyzers.h"

#include "Platform/Windows/Registry.h"
#include "World/Kyx.Messaging.h"
#include "World/Kyx.StringList.Helper.h"
#include "support/TempDir.h"
#include "UnitDepsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kyx {
namespace {

using test::ModuleOf;
using test::UnitNames;

// The path is cleaned because the tests compare it as text with the file names the analyzer gives.
QString Data(const QString& Rel) { return QDir::cleanPath(test::TestDataDir() + QStringLiteral("/unitdeps/") + Rel); }

// Turns the string list into a Qt list, so that a failed comparison prints the names.
QStringList Lines(const TStrings* S) { return S->ToStringList(); }

// Collects what the analyzer reports through the message bus.
class TErrorReports {
public:
  // The handler captures this, so the object must stay in place for as long as it is subscribed.
  TErrorReports() {
    FId = TErrorDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      Messages << static_cast<TErrorDialogMessage&>(M).MessageText();
    });
  }
  // Ends the subscription before Messages is destroyed; a later report would otherwise write into
  // a dead object.
  ~TErrorReports() { TErrorDialogMessage::Unsubscribe(FId, true); }
  QStringList Messages;

private:
  // The subscription's number, needed to end exactly this one.
  int FId;
};

// --- the project's settings --------------------------------------------------------------------

TEST(ProjectContext, StartsWithTheDefaultAliasesAndNothingElse) {
  TProjectContext c;
  EXPECT_EQ(c.UnitAliases(), QStringLiteral("WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE"));
  EXPECT_EQ(c.SearchPath(), QString());
  EXPECT_EQ(c.NamespacePrefixes(), QString());
  EXPECT_EQ(c.RootFile(), QString());
  EXPECT_EQ(c.RootPath(), QString());
  // The alias is found without regard to case and the answer keeps the spelling of the setting.
  // Windows is only the target of an alias, so asking for it gives an empty string.
  EXPECT_EQ(c.AliasOf(QStringLiteral("wintypes")), QStringLiteral("Windows"));
  EXPECT_EQ(c.AliasOf(QStringLiteral("Windows")), QString());
}

// One input text with the two results it must give, because aliases are cleaned in another order
// than the other lists.
struct TListCase {
  const char16_t* Input;
  const char16_t* SearchPath;   // as the search path (and every list but the aliases) cleans it
  const char16_t* UnitAliases;  // as the alias list cleans it (trimmed before duplicates go)
};

// Lets GoogleTest show a failing case by its input text; without it the struct would be printed as
// raw bytes.
void PrintTo(const TListCase& C, std::ostream* Os) { *Os << '"' << QString::fromUtf16(C.Input).toStdString() << '"'; }

class ProjectContextLists : public ::testing::TestWithParam<TListCase> {};

// Sends one input through four setters. Three share the expected result and only the aliases have
// their own.
TEST_P(ProjectContextLists, AreSplitCleanedAndJoined) {
  const TListCase& c = GetParam();
  TProjectContext p;
  p.SetSearchPath(QString::fromUtf16(c.Input));
  p.SetNamespacePrefixes(QString::fromUtf16(c.Input));
  p.SetExcludedFiles(QString::fromUtf16(c.Input));
  p.SetUnitAliases(QString::fromUtf16(c.Input));
  EXPECT_EQ(p.SearchPath(), QString::fromUtf16(c.SearchPath));
  EXPECT_EQ(p.NamespacePrefixes(), QString::fromUtf16(c.SearchPath));
  EXPECT_EQ(p.ExcludedFiles(), QString::fromUtf16(c.SearchPath));
  EXPECT_EQ(p.UnitAliases(), QString::fromUtf16(c.UnitAliases));
}

// "src;SRC;;lib;" shows the common rules: SRC repeats src and goes, and so do the empty entries,
// which leaves "src;lib". In the last case " A=B" with its blank differs from "A=B" while
// duplicates are removed, so a plain list keeps both and trims them afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectContextLists,
    ::testing::Values(TListCase{u"", u"", u""}, TListCase{u"a;b", u"a;b", u"a;b"},
                      TListCase{u"src;SRC;;lib;", u"src;lib", u"src;lib"},
                      TListCase{u" x ;y;;", u"x;y", u"x;y"},
                      // duplicates go before trimming for the lists, after it for the aliases
                      TListCase{u"A=B; A=B", u"A=B;A=B", u"A=B"}));

TEST(ProjectContext, RootPathIsTheRootFilesFolderInLocalForm) {
  TProjectContext c;
  // The drive letter is dropped and the backslashes become slashes, but RootFile itself keeps the
  // text as it was set.
  c.SetRootFile(QStringLiteral("C:\\Work\\App.dpr"));
  EXPECT_EQ(c.RootPath(), QStringLiteral("/Work/"));
  c.SetRootFile(QStringLiteral("/home/me/src/App.dpr"));
  EXPECT_EQ(c.RootPath(), QStringLiteral("/home/me/src/"));
  // A bare file name has no folder part, so the path becomes empty and does not keep the value of
  // the previous root.
  c.SetRootFile(QStringLiteral("App.dpr"));
  EXPECT_EQ(c.RootPath(), QString());
  EXPECT_EQ(c.RootFile(), QStringLiteral("App.dpr"));
}

TEST(ProjectContext, AliasesCompareTrimmedNamesWithoutRegardToCase) {
  TProjectContext c;
  // The blanks around "=" belong to neither side. An alias with an empty target gives the same
  // answer as no alias at all.
  c.SetUnitAliases(QStringLiteral("Old = New;Empty=;X=Y"));
  EXPECT_EQ(c.AliasOf(QStringLiteral("OLD")), QStringLiteral("New"));
  EXPECT_EQ(c.AliasOf(QStringLiteral("Empty")), QString());
  EXPECT_EQ(c.AliasOf(QStringLiteral("WinTypes")), QString());  // the defaults were replaced
}

TEST(ProjectContext, AssignCopiesTheSettingsButNotTheExportFile) {
  TProjectContext a;
  a.SetRootFile(QStringLiteral("/p/App.dpr"));
  a.SetSearchPath(QStringLiteral("lib"));
  a.SetNamespacePrefixes(QStringLiteral("Vcl"));
  a.SetUnitAliases(QStringLiteral("A=B"));
  // The blanks are there to show that the namespace is trimmed: the copy below reads "Ns".
  a.SetDefaultNamespace(QStringLiteral("  Ns  "));
  a.SetExcludedDirectories(QStringLiteral("x"));
  a.SetLDPFile(QStringLiteral("/p/out.ldp"));
  a.CompilerContext()->SetDefines(QStringLiteral("FOO"));
  a.CompilerContext()->SetCompilerVersion(dcmpDelphi11Win32);

  TProjectContext b;
  // RootPath follows from the root file and must be right in the copy too, and the compiler
  // settings have to come along with the project's own.
  b.Assign(&a);
  EXPECT_EQ(b.RootFile(), QStringLiteral("/p/App.dpr"));
  EXPECT_EQ(b.RootPath(), QStringLiteral("/p/"));
  EXPECT_EQ(b.SearchPath(), QStringLiteral("lib"));
  EXPECT_EQ(b.NamespacePrefixes(), QStringLiteral("Vcl"));
  EXPECT_EQ(b.UnitAliases(), QStringLiteral("A=B"));
  EXPECT_EQ(b.DefaultNamespace(), QStringLiteral("Ns"));
  EXPECT_EQ(b.ExcludedDirectories(), QStringLiteral("x"));
  EXPECT_EQ(b.CompilerContext()->Defines(), QStringLiteral("FOO"));
  EXPECT_EQ(b.CompilerContext()->CompilerVersion(), dcmpDelphi11Win32);
  // The export file is the one setting of those made above that stays behind.
  EXPECT_EQ(b.LDPFile(), QString());

  // Reset returns to the state of a new context: most settings become empty, but the aliases go
  // back to the default list.
  b.Reset();
  EXPECT_EQ(b.RootFile(), QString());
  EXPECT_EQ(b.RootPath(), QString());
  EXPECT_EQ(b.SearchPath(), QString());
  EXPECT_EQ(b.ExcludedDirectories(), QString());
  EXPECT_EQ(b.CompilerContext()->Defines(), QString());
  EXPECT_EQ(b.UnitAliases(), TProjectContext().UnitAliases());
}

// A registry file of the test's own, so that the IDE's keys can be set.
class ProjectContextRegistry : public ::testing::Test {
protected:
  // The variable has to be set before a test touches the registry. FDir is declared first, so the
  // folder exists when the body of the constructor asks it for a file name.
  ProjectContextRegistry() : FOld(qgetenv("KYX_REGISTRY_FILE")) {
    qputenv("KYX_REGISTRY_FILE", FDir.File(QStringLiteral("registry.kvreg")).toUtf8());
  }
  ~ProjectContextRegistry() override { qputenv("KYX_REGISTRY_FILE", FOld); }

  test::TempDir FDir;
  // The variable's value from before the test. The environment belongs to the whole process, so
  // later tests would otherwise see this test's registry file.
  QByteArray FOld;
};

TEST_F(ProjectContextRegistry, NormalizeMakesTheSearchPathAbsoluteWithTheIDEsVariables) {
  {
    // The inner block destroys the registry object before the context looks up the key.
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Software\\Embarcadero\\BDS\\22.0"), true));
    r.WriteString(QStringLiteral("RootDir"), QStringLiteral("C:\\Studio\\22.0"));
  }
  TProjectContext c;
  c.SetRootFile(QStringLiteral("C:\\Proj\\App.dpr"));
  c.CompilerContext()->SetCompilerVersion(dcmpDelphi11Win32);  // BDS 22
  // Seven entries become six. $(BDS) is replaced by the RootDir written above, "src" is taken from
  // /Proj/, "..\Shared\" climbs to /Shared/, and "\Abs" is already absolute. "src\" is the same
  // folder as "src" once both are normalized and goes. A variable nobody defines stays in the text
  // and is treated as a folder name.
  c.SetSearchPath(QStringLiteral("$(BDS)\\source\\rtl;src;..\\Shared\\;src\\;lib\\$(Platform);\\Abs;$(KYX_NO_SUCH_VAR)\\x"));
  c.SetNamespacePrefixes(QStringLiteral("Vcl;System."));
  c.SetDefaultNamespace(QStringLiteral("My"));
  c.Normalize();
  EXPECT_EQ(Lines(&c.SearchPathList()),
            (QStringList{QStringLiteral("/Studio/22.0/source/rtl/"), QStringLiteral("/Proj/src/"),
                         QStringLiteral("/Shared/"), QStringLiteral("/Proj/lib/Win32/"), QStringLiteral("/Abs/"),
                         QStringLiteral("/Proj/$(KYX_NO_SUCH_VAR)/x/")}));
  // Each prefix ends with one dot after normalizing: Vcl gets it and System. already has it. A
  // prefix can then be put directly before a unit name.
  EXPECT_EQ(c.NamespacePrefixes(), QStringLiteral("Vcl.;System."));
  EXPECT_EQ(c.DefaultNamespace(), QStringLiteral("My."));
}

TEST(ProjectContext, LocatesFilesInTheRootFolderFirstThenAlongTheSearchPath) {
  test::TempDir dir;
  dir.Write(QStringLiteral("root/Both.pas"), "x");
  dir.Write(QStringLiteral("one/Both.pas"), "x");
  dir.Write(QStringLiteral("one/Twice.pas"), "x");
  dir.Write(QStringLiteral("two/twice.PAS"), "x");
  dir.Write(QStringLiteral("two/Vcl.Only.pas"), "x");
  // A folder that bears a source file's name, to show that the search looks at the kind of entry
  // and not just at its name.
  QDir(dir.Path()).mkpath(QStringLiteral("two/Folder.pas"));
  TProjectContext c;
  c.SetRootFile(dir.File(QStringLiteral("root/App.dpr")));
  // The order of the entries matters: a file that is in both folders is taken from "one".
  c.SetSearchPath(QStringLiteral("..\\one;..\\two"));
  c.SetNamespacePrefixes(QStringLiteral("Vcl"));
  c.Normalize();

  QString full;
  // Both folders hold a Both.pas, and the one beside the root file wins over the search path.
  ASSERT_TRUE(c.LocateSourceFile(QStringLiteral("Both.pas"), full));
  EXPECT_EQ(full, dir.File(QStringLiteral("root/Both.pas")));
  // Neither folder has this exact spelling, so both files match only by ignoring case. The first
  // folder decides, and the answer has the spelling on disk.
  ASSERT_TRUE(c.LocateSourceFile(QStringLiteral("TWICE.pas"), full));
  EXPECT_EQ(full, dir.File(QStringLiteral("one/Twice.pas")));
  EXPECT_FALSE(c.LocateSourceFile(QStringLiteral("Folder.pas"), full));  // a folder is no source
  EXPECT_FALSE(c.LocateSourceFile(QStringLiteral("None.pas"), full));

  QString prefix;
  // Only.pas exists nowhere under its bare name, so the search is repeated with each prefix. The
  // prefix that helped is returned, since the caller needs it for the unit's full name.
  ASSERT_TRUE(c.ResolveFileName(QStringLiteral("Only.pas"), full, prefix));
  EXPECT_EQ(full, dir.File(QStringLiteral("two/Vcl.Only.pas")));
  EXPECT_EQ(prefix, QStringLiteral("Vcl."));
  ASSERT_TRUE(c.ResolveFileName(QStringLiteral("Both.pas"), full, prefix));
  // prefix still held "Vcl." from the call before; a file found under its bare name has to clear
  // it.
  EXPECT_EQ(prefix, QString());
  EXPECT_FALSE(c.ResolveFileName(QStringLiteral("Nowhere.pas"), full, prefix));
}

TEST(ProjectContext, ProjectFileKeepsThePublishedPropertiesOnly) {
  test::TempDir dir;
  const QString file = dir.File(QStringLiteral("App.kvdep"));
  TProjectContext a;
  a.SetRootFile(QStringLiteral("/p/App.dpr"));
  a.SetSearchPath(QStringLiteral("lib;$(BDS)\\source"));
  a.SetNamespacePrefixes(QStringLiteral("Vcl;System"));
  a.SetUnitAliases(QStringLiteral("A=B;C=D"));
  a.SetDefaultNamespace(QStringLiteral("Ns"));
  a.SetLDPFile(QStringLiteral("/p/App.ldp"));
  // A value that would be easy to spot in the file, which must not contain it.
  a.SetExcludedDirectories(QStringLiteral("never"));
  a.CompilerContext()->SetCompilerVersion(dcmpDelphi10_4Win32);
  a.CompilerContext()->SetDefines(QStringLiteral("DEBUG;USE_D"));
  a.CompilerContext()->SetIfExpressions(QStringLiteral("Declared(X)"));
  a.CompilerContext()->SetSwitches(u'R', 1);
  a.SaveToFile(file);

  // The raw text is checked as well as the round trip, because a pair of save and load that shared
  // the same mistake would still agree with itself.
  const QString text = QString::fromUtf8(dir.Read(QStringLiteral("App.kvdep")));
  // A value may itself contain "=", as the aliases do, so only the first one on a line separates
  // the key. The switches are written as one directive, in which R+ shows the switch set above.
  for (const char* line :
       {"[Project]", "DefaultNamespace=Ns", "LDPFile=/p/App.ldp", "NamespacePrefixes=Vcl;System", "RootFile=/p/App.dpr",
        "SearchPath=lib;$(BDS)\\source", "UnitAliases=A=B;C=D", "[Compiler]", "CompilerVersion=dcmpDelphi10_4Win32",
        "Defines=DEBUG;USE_D", "IfExpressions=Declared(X)",
        "CompilerSwitches={$A8,B-,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R+,S-,T-,U-,V+,W-,X+,YD,Z1}"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
  EXPECT_FALSE(text.contains(QStringLiteral("never")));

  TProjectContext b;
  b.LoadFromFile(file);
  EXPECT_EQ(b.RootFile(), a.RootFile());
  EXPECT_EQ(b.RootPath(), QStringLiteral("/p/"));
  EXPECT_EQ(b.SearchPath(), a.SearchPath());
  EXPECT_EQ(b.NamespacePrefixes(), a.NamespacePrefixes());
  EXPECT_EQ(b.UnitAliases(), a.UnitAliases());
  EXPECT_EQ(b.DefaultNamespace(), a.DefaultNamespace());
  EXPECT_EQ(b.LDPFile(), a.LDPFile());
  // The directories were set in a but not saved, so a new context has none after loading.
  EXPECT_EQ(b.ExcludedDirectories(), QString());
  EXPECT_EQ(b.CompilerContext()->CompilerVersion(), dcmpDelphi10_4Win32);
  EXPECT_EQ(b.CompilerContext()->Defines(), QStringLiteral("DEBUG;USE_D"));
  EXPECT_EQ(b.CompilerContext()->IfExpressions(), QStringLiteral("Declared(X)"));
  EXPECT_EQ(b.CompilerContext()->Switches(u'R'), 1);
}

TEST(ProjectContext, LoadingKeepsWhatTheFileLacksOrCannotBeRead) {
  test::TempDir dir;
  // The file names a compiler version that does not exist, gives switches outside the directive
  // form, and has no search path.
  const QString file = dir.Write(QStringLiteral("Old.kvdep"),
                                 "[Project]\r\nRootFile=C:\\p\\Old.dpr\r\n[Compiler]\r\nCompilerVersion=dcmpDelphi99Win32\r\n"
                                 "CompilerSwitches=R+\r\n");
  TErrorReports reports;  // the switches that cannot be read are reported
  TProjectContext c;
  c.SetSearchPath(QStringLiteral("keep"));
  c.CompilerContext()->SetCompilerVersion(dcmpDelphi11Win32);
  c.LoadFromFile(file);
  EXPECT_EQ(c.RootFile(), QStringLiteral("C:\\p\\Old.dpr"));
  EXPECT_EQ(c.RootPath(), QStringLiteral("/p/"));
  // A key that is absent from the file leaves the current setting alone; loading does not reset
  // the context first.
  EXPECT_EQ(c.SearchPath(), QStringLiteral("keep"));
  // An unknown version name is passed over and the version set before stays.
  EXPECT_EQ(c.CompilerContext()->CompilerVersion(), dcmpDelphi11Win32);
  EXPECT_EQ(c.CompilerContext()->CompilerSwitches(), TCompilerContext().CompilerSwitches());
  // One message for the switches; the unknown version name adds none.
  EXPECT_EQ(reports.Messages.size(), 1);

  // A file that does not exist changes nothing, so the root file of the previous load remains.
  c.LoadFromFile(dir.File(QStringLiteral("missing.kvdep")));
  EXPECT_EQ(c.RootFile(), QStringLiteral("C:\\p\\Old.dpr"));
}

// --- the analysis of the fixture project ---------------------------------------------------------
//
// proj/App.dpr uses Forms (found as lib/Vcl.Forms.pas through the prefix Vcl), UnitA, UnitB in
// 'sub\UnitB.pas', UnitC (file proj/unitc.pas), WinTypes (alias of Windows), Missing (nowhere),
// Ghost in a file that does not exist, UnitD or UnitE by the define USE_D, and System.Classes.
// UnitA and UnitC use each other; UnitF names Forms again and reads an include file.

class FixtureProject : public ::testing::Test {
protected:
  // Only the settings are made here. Each test calls Refresh itself, so it can change defines or
  // hook events first.
  FixtureProject() {
    TProjectContext* c = FAnalyzer.ProjectContext();
    c->SetRootFile(Data(QStringLiteral("proj/App.dpr")));
    c->SetSearchPath(QStringLiteral("..\\lib"));
    c->SetNamespacePrefixes(QStringLiteral("Vcl"));
  }
  // Gives null for a name without a module, which some tests use to show that a unit was not
  // added.
  TDependencyModule* Module(const char* Name) { return ModuleOf(FAnalyzer, QString::fromUtf8(Name)); }

  // Declared before the analyzer, so it listens from before the analyzer is created until after it
  // is destroyed.
  TErrorReports FReports;
  TUnitDependencyAnalyzer FAnalyzer;
};

TEST_F(FixtureProject, FindsEveryUnitWithItsUses) {
  FAnalyzer.Refresh();
  EXPECT_TRUE(FAnalyzer.IsIdle());
  EXPECT_EQ(UnitNames(FAnalyzer),
            (QStringList{"App", "Ghost", "Missing", "Shared", "System.Classes", "UnitA", "UnitB", "UnitC", "UnitE",
                         "UnitF", "Vcl.Forms", "Windows"}));
  // The two are Missing, which has no file anywhere, and Ghost, whose given file does not exist.
  EXPECT_EQ(FAnalyzer.NotFound(), 2);
  EXPECT_EQ(FAnalyzer.Errors(), 1);
  // Units without a file count as scanned too; otherwise the progress would never reach the number
  // of units.
  EXPECT_EQ(FAnalyzer.ScannedCount(), FAnalyzer.UnitCount());
  // A missing include file is recorded on its unit without a message on the bus, unlike a unit
  // that cannot be scanned.
  EXPECT_TRUE(FReports.Messages.isEmpty());

  TDependencyModule* root = FAnalyzer.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ModuleIdent(), QStringLiteral("App"));
  EXPECT_EQ(root->FileName(), Data(QStringLiteral("proj/App.dpr")));
  // A program has no sections, so its uses go into the interface list and the implementation list
  // stays empty. The names are the resolved ones in alphabetical order: Forms appears as Vcl.Forms
  // and WinTypes as Windows.
  EXPECT_EQ(Lines(root->IntfDep()), (QStringList{"Ghost", "Missing", "System.Classes", "UnitA", "UnitB", "UnitC", "UnitE",
                                                 "Vcl.Forms", "Windows"}));
  EXPECT_EQ(root->ImpDep()->Count(), 0);

  EXPECT_EQ(Module("UnitB")->FileName(), Data(QStringLiteral("proj/sub/UnitB.pas")));
  EXPECT_EQ(Module("UnitC")->FileName(), Data(QStringLiteral("proj/unitc.pas")));
  EXPECT_EQ(Module("Vcl.Forms")->FileName(), Data(QStringLiteral("lib/Vcl.Forms.pas")));
  EXPECT_EQ(Module("Windows")->FileName(), Data(QStringLiteral("lib/Windows.pas")));
  EXPECT_TRUE(Module("Missing")->FileNotFound());
  EXPECT_TRUE(Module("Ghost")->FileNotFound());
  // An alias or a bare name that was resolved leaves no module of its own; the unit exists only
  // under its final name.
  EXPECT_EQ(Module("WinTypes"), nullptr);
  EXPECT_EQ(Module("Forms"), nullptr);
  EXPECT_EQ(Module("Fake"), nullptr);

  EXPECT_EQ(Lines(Module("UnitA")->IntfDep()), (QStringList{"Shared", "UnitC"}));
  EXPECT_EQ(Lines(Module("UnitA")->ImpDep()), (QStringList{"Shared", "UnitF"}));
  EXPECT_EQ(Lines(Module("UnitC")->ImpDep()), (QStringList{"UnitA"}));
  // The bare Forms maps to the module found through the prefix; Windows comes from an include.
  EXPECT_EQ(Lines(Module("UnitF")->IntfDep()), (QStringList{"Vcl.Forms", "Windows"}));
  EXPECT_EQ(Lines(Module("UnitE")->Errors()), (QStringList{"Include file \"notthere.inc\" not found."}));
}

TEST_F(FixtureProject, DefinesChooseTheConditionalUses) {
  // The define has to be set before Refresh, since it decides which branch of the conditional text
  // is read.
  FAnalyzer.ProjectContext()->CompilerContext()->SetDefines(QStringLiteral("USE_D"));
  FAnalyzer.Refresh();
  ASSERT_NE(Module("UnitD"), nullptr);
  EXPECT_FALSE(Module("UnitD")->FileNotFound());
  EXPECT_EQ(Module("UnitE"), nullptr);
  // The only recorded error belonged to UnitE, which is no longer part of the project.
  EXPECT_EQ(FAnalyzer.Errors(), 0);
}

TEST_F(FixtureProject, CycleInformationMarksTheUnitsOnACycle) {
  FAnalyzer.Refresh();
  // Refresh does not look for cycles; CycleInfoNeeded does so on request.
  EXPECT_FALSE(FAnalyzer.CyclesAnalyzed());
  FAnalyzer.CycleInfoNeeded();
  EXPECT_TRUE(FAnalyzer.CyclesAnalyzed());
  QStringList cyclic;
  for (int i = 0; i < FAnalyzer.UnitCount(); ++i)
    if (FAnalyzer.Units(i)->IsCyclic()) cyclic << FAnalyzer.Units(i)->ModuleIdent();
  // UnitA uses UnitC in its interface and UnitC uses UnitA in its implementation. A use in either
  // section counts towards a cycle.
  EXPECT_EQ(cyclic, (QStringList{"UnitA", "UnitC"}));
  EXPECT_EQ(FAnalyzer.ScannedCount(), FAnalyzer.UnitCount());

  // A new analysis makes the cycle results out of date, so the flag has to fall back to false.
  FAnalyzer.Refresh();
  EXPECT_FALSE(FAnalyzer.CyclesAnalyzed());
}

TEST_F(FixtureProject, GetDependenciesListsTheUsersOfAUnit) {
  FAnalyzer.Refresh();
  TStringList intf, imp;
  // An entry left from earlier use; the lists are cleared before they are filled.
  intf.Add(QStringLiteral("stale"));
  // The query runs against the direction of the uses lists: it collects the modules that name
  // UnitA, split by the section in which they do so.
  FAnalyzer.GetDependencies(QStringLiteral("unita"), intf, imp);
  EXPECT_EQ(Lines(&intf), (QStringList{"App", "UnitB"}));
  EXPECT_EQ(Lines(&imp), (QStringList{"UnitC"}));
}

TEST_F(FixtureProject, UnsavedTextComesFromWhoeverAnswersTheRequest) {
  QStringList asked;
  // The analyzer offers the text of each file before scanning it, and a subscriber may replace it.
  // The request is passed by reference, so writing to Code is the whole answer.
  const int id = TProvideCodeMessage::Subscribe([&](TObject* Sender, TMessageBase& M) {
    auto& request = static_cast<TProvideCodeMessage&>(M);
    EXPECT_EQ(Sender, &FAnalyzer);
    asked << QFileInfo(request.FileName()).fileName();
    if (request.FileName().endsWith(QStringLiteral("unitc.pas"))) {
      EXPECT_TRUE(request.Code.contains(QStringLiteral("UnitA")));  // the text on disk
      // This text has no implementation uses, so the results below can come only from the
      // replacement and not from the file on disk.
      request.Code = QStringLiteral("unit UnitC; interface uses Shared; implementation end.");
    }
  });
  FAnalyzer.Refresh();
  // The handler refers to locals of this test and must be gone before they are.
  TProvideCodeMessage::Unsubscribe(id, true);
  EXPECT_EQ(Lines(Module("UnitC")->IntfDep()), (QStringList{"Shared"}));
  EXPECT_EQ(Module("UnitC")->ImpDep()->Count(), 0);
  EXPECT_TRUE(asked.contains(QStringLiteral("App.dpr")));
  // Include files are offered in the same way as units.
  EXPECT_TRUE(asked.contains(QStringLiteral("morelibs.inc")));
  // A unit without a file has no text that could be replaced, so nobody is asked.
  EXPECT_FALSE(asked.contains(QStringLiteral("Missing.pas")));
}

TEST_F(FixtureProject, EventsFrameTheAnalysisAndAbortStopsIt) {
  QStringList events;
  FAnalyzer.OnChanging = [&](TObject*) { events << QStringLiteral("changing"); };
  FAnalyzer.OnChanged = [&](TObject*) {
    // The state is already idle when the event fires, so a handler may read the complete results.
    EXPECT_TRUE(FAnalyzer.IsIdle());
    events << QStringLiteral("changed");
  };
  int progress = 0;
  FAnalyzer.OnScannedChange = [&](TObject*) {
    EXPECT_EQ(FAnalyzer.State(), asAnalyzing);
    ++progress;
    // Called from inside a running analysis. If it started another one, the events would show more
    // than the single pair expected below.
    FAnalyzer.Refresh();  // ignored while busy
    // Aborting only sets a flag that the running analysis looks at, and the handler returns
    // normally.
    if (FAnalyzer.UnitCount() >= 4) FAnalyzer.SetAborted(true);
  };
  FAnalyzer.Refresh();
  // An aborted analysis still ends with "changed", so a listener that waits for the end is not
  // left hanging.
  EXPECT_EQ(events, (QStringList{"changing", "changed"}));
  EXPECT_GE(progress, 2);
  EXPECT_TRUE(FAnalyzer.Aborted());
  // Units that were listed but not yet scanned remain, which shows that the work stopped in
  // between.
  EXPECT_LT(FAnalyzer.ScannedCount(), FAnalyzer.UnitCount());
  EXPECT_LT(FAnalyzer.UnitCount(), 12);

  // A new analysis starts afresh and, left alone, goes to the end.
  FAnalyzer.OnScannedChange = nullptr;
  // Refresh clears the abort flag itself, so the caller need not do it.
  FAnalyzer.Refresh();
  EXPECT_FALSE(FAnalyzer.Aborted());
  EXPECT_EQ(FAnalyzer.UnitCount(), 12);
}

TEST_F(FixtureProject, ResetClearsTheResultsAndTheProject) {
  FAnalyzer.Refresh();
  QStringList events;
  FAnalyzer.OnChanging = [&](TObject*) { events << QStringLiteral("changing"); };
  FAnalyzer.OnScannedChange = [&](TObject*) { events << QStringLiteral("scanned"); };
  FAnalyzer.OnChanged = [&](TObject*) { events << QStringLiteral("changed"); };
  FAnalyzer.Reset();
  // The counter event lies between the two framing events, so a display can set its progress back
  // before it redraws.
  EXPECT_EQ(events, (QStringList{"changing", "scanned", "changed"}));
  EXPECT_EQ(FAnalyzer.UnitCount(), 0);
  EXPECT_EQ(FAnalyzer.Root(), nullptr);
  EXPECT_EQ(FAnalyzer.NotFound(), 0);
  EXPECT_EQ(FAnalyzer.Errors(), 0);
  // Reset also empties the project settings, whereas Refresh keeps them for the next analysis.
  EXPECT_EQ(FAnalyzer.ProjectContext()->RootFile(), QString());
}

TEST_F(FixtureProject, FileNameCapitalizationFollowsTheFileSystem) {
  FAnalyzer.Refresh();
  TDependencyModule* c = Module("UnitC");
  // Replaces the name with one in another case, as a uses clause might have spelled it.
  c->SetFileName(Data(QStringLiteral("proj/UNITC.PAS")));
  // The spelling is taken from the directory. Modules without a file are passed over and stay not
  // found.
  FAnalyzer.CheckFileNameCapitalization();
  EXPECT_EQ(c->FileName(), Data(QStringLiteral("proj/unitc.pas")));
  EXPECT_TRUE(Module("Missing")->FileNotFound());
}

TEST(UnitDependencyAnalyzer, PackageRecordsOnlyItsContainsClause) {
  TUnitDependencyAnalyzer a;
  // The root may be a package as well as a program. Its units are filed in the interface list, and
  // they are then scanned for their own uses like any others.
  a.ProjectContext()->SetRootFile(Data(QStringLiteral("pkg/Pkg.dpk")));
  a.Refresh();
  EXPECT_EQ(UnitNames(a), (QStringList{"Pkg", "PkgUnit1", "PkgUnit2"}));
  EXPECT_EQ(Lines(a.Root()->IntfDep()), (QStringList{"PkgUnit1", "PkgUnit2"}));
  EXPECT_EQ(Lines(ModuleOf(a, QStringLiteral("PkgUnit1"))->IntfDep()), (QStringList{"PkgUnit2"}));
  EXPECT_EQ(a.NotFound(), 0);
}

TEST(UnitDependencyAnalyzer, MissingRootGivesOneUnitNotFound) {
  TUnitDependencyAnalyzer a;
  a.ProjectContext()->SetRootFile(QStringLiteral("/no/such/folder/Nothing.dpr"));
  a.Refresh();
  // The module's name is taken from the file name, so a root that cannot be read still has an
  // entry to show.
  EXPECT_EQ(UnitNames(a), (QStringList{"Nothing"}));
  EXPECT_EQ(a.NotFound(), 1);
  EXPECT_TRUE(a.Root()->FileNotFound());
  // The missing root counts as scanned, which lets the analysis end in the regular way.
  EXPECT_EQ(a.ScannedCount(), 1);
}

// --- small projects written by the tests -----------------------------------------------------

class SmallProject : public ::testing::Test {
protected:
  // Writes a file of the project (folders in Name are created) and returns its full name.
  QString Write(const QString& Name, const QByteArray& Text) { return FDir.Write(Name, Text); }
  // Analyses the project whose root file is Root (a file of the project).
  void Analyze(const QString& Root, const QString& SearchPath = QString()) {
    // The settings stay between calls except for the two set here. Refresh drops the former
    // results, so one test can analyze several projects in turn.
    FAnalyzer.ProjectContext()->SetRootFile(FDir.File(Root));
    FAnalyzer.ProjectContext()->SetSearchPath(SearchPath);
    FAnalyzer.Refresh();
  }
  // Intf and Errors use the result without a check, so they may be called only for units that the
  // project contains.
  TDependencyModule* Module(const char* Name) { return ModuleOf(FAnalyzer, QString::fromUtf8(Name)); }
  QStringList Intf(const char* Name) { return Lines(Module(Name)->IntfDep()); }
  QStringList Errors(const char* Name) { return Lines(Module(Name)->Errors()); }

  // The members are destroyed in reverse order: first the analyzer, then the listener, and the
  // folder with the files last.
  test::TempDir FDir;
  TErrorReports FReports;
  TUnitDependencyAnalyzer FAnalyzer;
};

TEST_F(SmallProject, RelativeRootIsTakenFromTheCurrentFolder) {
  Write(QStringLiteral("P.dpr"), "program P; uses A, B in 'b.pas'; begin end.");
  const QString a = Write(QStringLiteral("a.pas"), "unit A; interface implementation end.");
  const QString b = Write(QStringLiteral("B.pas"), "unit B; interface implementation end.");
  // The current folder belongs to the whole process, so it is kept and restored right after the
  // analysis, before any check.
  const QString old = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(FDir.Path()));
  FAnalyzer.ProjectContext()->SetRootFile(QStringLiteral("p.DPR"));
  FAnalyzer.Refresh();
  QDir::setCurrent(old);
  EXPECT_EQ(FAnalyzer.ProjectContext()->RootPath(), QString());
  // The root is called "p" after the setting's "p.DPR" and not after the file P.dpr, which is
  // found without regard to case.
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"A", "B", "p"}));
  // The current folder may be spelled through a link.
  EXPECT_EQ(QFileInfo(Module("A")->FileName()).canonicalFilePath(), QFileInfo(a).canonicalFilePath());
  EXPECT_EQ(QFileInfo(Module("B")->FileName()).canonicalFilePath(), QFileInfo(b).canonicalFilePath());
}

TEST_F(SmallProject, TextEndingAfterUsesEndsTheScan) {
  // The text stops where a name is expected. The scan has to end there without an entry and
  // without reading past the end.
  Write(QStringLiteral("Solo.pas"), "unit Solo; interface uses");
  Analyze(QStringLiteral("Solo.pas"));
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"Solo"}));
  EXPECT_EQ(Module("Solo")->IntfDep()->Count(), 0);

  // The name breaks off after its dot. An incomplete name is dropped, so no unit System is added.
  Write(QStringLiteral("Dotted.pas"), "unit Dotted; interface uses System.");
  Analyze(QStringLiteral("Dotted.pas"));
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"Dotted"}));
}

TEST_F(SmallProject, MalformedClauseKeepsTheEntriesReadBeforeIt) {
  // Three clauses that each break at another place. What follows the break, such as D, H and K, is
  // dropped, but the next clause is read afresh.
  Write(QStringLiteral("P.dpr"),
        "program P; uses A, B in C, D; uses E as F, G as 'x', H; uses I J, K; begin end.");
  Analyze(QStringLiteral("P.dpr"));
  // "B in C" lacks the string: the clause ends before B; "G as 'x'" ends the second one
  // after E; "I J" lacks the comma.
  EXPECT_EQ(Intf("P"), (QStringList{"A", "E", "I"}));
}

// A uses list holds each name once, without regard to case, spelled as it came first, in
// alphabetical order; a later clause of the same section adds to it.
TEST_F(SmallProject, UsesListsKeepTheFirstSpellingOfEachName) {
  // The first clause gives Zeta, alpha and Beta, each in its first spelling. The second adds only
  // Gamma and a.b, because BETA is there already.
  Write(QStringLiteral("P.dpr"), "program P; uses Zeta, alpha, ALPHA, Beta, zeta; uses BETA, Gamma, a.b; begin end.");
  Analyze(QStringLiteral("P.dpr"));
  EXPECT_EQ(Intf("P"), (QStringList{"a.b", "alpha", "Beta", "Gamma", "Zeta"}));
}

// Clauses of thousands of names, many of them again in another case, give exactly the list
// that adding every name in turn to the list gives.
TEST_F(SmallProject, LongClausesGiveTheListOfAddingEachNameInTurn) {
  // The reference list is filled one name at a time with the same names and in the same order as
  // the program text.
  TUniqueStringList expected(false);
  QByteArray text = "program P;";
  // Runs on through both clauses, so the second one repeats names of the first.
  int next = 0;
  for (int clause = 0; clause < 2; ++clause) {
    text += "\nuses ";
    for (int i = 0; i < 3000; ++i, ++next) {
      // 7919 and 2000 have no common factor, so 2000 steps in a row give each number once in
      // shuffled order. The 6000 names therefore contain each number three times; step 1 gives
      // 7919 % 2000 = 1919.
      QString name = QStringLiteral("Unit%1x").arg((next * 7919) % 2000);
      // 2000 leaves the remainder 2 when divided by 3, so the three occurrences of a number fall
      // on different remainders and exactly one of them is in upper case.
      if (next % 3 == 1) name = name.toUpper();
      if (i > 0) text += ", ";
      text += name.toUtf8();
      expected.Add(name);
    }
    text += ";";
  }
  text += "\nbegin end.";
  Write(QStringLiteral("P.dpr"), text);
  Analyze(QStringLiteral("P.dpr"));
  EXPECT_EQ(Intf("P"), Lines(&expected));
  // Makes sure that the repeated spellings were really merged: 6000 names leave 2000 entries.
  EXPECT_EQ(Module("P")->IntfDep()->Count(), 2000);
}

// The modules that long clauses add are the modules of adding each name in turn: each once,
// spelled as it came first, found or not found, scanned in the order the names came, and the
// progress is told as each fourth module joins the list. A later unit's clause finds the
// modules of an earlier one.
TEST_F(SmallProject, LongClausesAddTheirModulesAsAddingEachInTurnDoes) {
  QByteArray root = "program P; uses ";
  QStringList expectedUnits{"P"};
  // Only files that exist are read, so this list holds the root and the units written below, in
  // the order in which their names first appear.
  QStringList expectedScan{"P.dpr"};
  for (int i = 0; i < 400; ++i) {
    // 263 and 400 have no common factor, so no number repeats. The names start with U0, U263 and
    // U126, far from alphabetical order, and a scan that followed a sorted list would be noticed.
    const int n = (i * 263) % 400;  // every number once, shuffled
    const QString name = QStringLiteral("U%1").arg(n);
    root += (i > 0 ? ", " : "") + name.toUtf8();
    if (i % 5 == 0) root += ", " + name.toLower().toUtf8();  // again, in another case
    expectedUnits << name;
    // These 100 units each add one new module, Extra with their own number. The other name, n + 1,
    // is never a multiple of 4, so it is a unit of the root's clause that has no file.
    if (n % 4 == 0) {
      // Every fourth unit exists and uses a unit of the root's clause and one of its own.
      Write(name + QStringLiteral(".pas"), QStringLiteral("unit %1; interface uses U%2, Extra%3; implementation end.")
                                               .arg(name).arg((n + 1) % 400).arg(n)
                                               .toUtf8());
      expectedScan << name + QStringLiteral(".pas");
    }
  }
  for (int n = 0; n < 400; n += 4) expectedUnits << QStringLiteral("Extra%1").arg(n);
  root += "; begin end.";
  Write(QStringLiteral("P.dpr"), root);

  QStringList scanned;
  // The request for a file's text comes once per file read, so its order is the order of the scan.
  const int id = TProvideCodeMessage::Subscribe([&](TObject*, TMessageBase& M) {
    scanned << QFileInfo(static_cast<TProvideCodeMessage&>(M).FileName()).fileName();
  });
  QList<int> toldAt;
  FAnalyzer.OnScannedChange = [&](TObject*) { toldAt << FAnalyzer.UnitCount(); };
  Analyze(QStringLiteral("P.dpr"));
  TProvideCodeMessage::Unsubscribe(id, true);

  expectedUnits.sort(Qt::CaseInsensitive);
  EXPECT_EQ(UnitNames(FAnalyzer), expectedUnits);
  // The root, the 400 units of its clause, and one Extra for each of the 100 units that exist.
  EXPECT_EQ(FAnalyzer.UnitCount(), 1 + 400 + 100);
  // 300 of the 400 numbered units have no file, and neither does any of the 100 Extra units.
  EXPECT_EQ(FAnalyzer.NotFound(), 300 + 100);
  EXPECT_EQ(FAnalyzer.ScannedCount(), FAnalyzer.UnitCount());
  EXPECT_EQ(scanned, expectedScan);
  EXPECT_EQ(Intf("U8"), (QStringList{"Extra8", "U9"}));
  EXPECT_FALSE(Module("U8")->FileNotFound());
  EXPECT_TRUE(Module("U9")->FileNotFound());
  // Told at the start, once the root's clause has filed its modules, once for each fourth
  // module added by the other clauses (one each), and at the end.
  ASSERT_GE(toldAt.size(), 3);
  // The second call comes after the root's whole clause: one root and 400 units, with no calls in
  // between while the names were filed.
  EXPECT_EQ(toldAt[1], 401);
  // The later units add their modules one by one from 402 to 501, and a call comes at 404, 408 and
  // so on. The last entry is left out because it is the final call, at 501.
  for (int i = 2; i + 1 < toldAt.size(); ++i) EXPECT_EQ(toldAt[i] % 4, 0) << toldAt[i];
  EXPECT_EQ(toldAt.last(), FAnalyzer.UnitCount());
}

TEST_F(SmallProject, AliasesApplyBeforeAnyFileIsLookedFor) {
  Write(QStringLiteral("P.dpr"), "program P; uses WinTypes, Old; begin end.");
  // This file would be found under the bare name. That it does not become a module shows that the
  // alias is applied first.
  Write(QStringLiteral("WinTypes.pas"), "unit WinTypes; interface implementation end.");
  Write(QStringLiteral("Windows.pas"), "unit Windows; interface implementation end.");
  Write(QStringLiteral("NewName.pas"), "unit NewName; interface implementation end.");
  // Replaces the default aliases. The second entry has blanks around "=" and still has to match
  // Old.
  FAnalyzer.ProjectContext()->SetUnitAliases(QStringLiteral("WinTypes=Windows; Old = NewName"));
  Analyze(QStringLiteral("P.dpr"));
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"NewName", "P", "Windows"}));
  EXPECT_EQ(FAnalyzer.NotFound(), 0);
}

TEST_F(SmallProject, InFilesAreFoundFromTheRootFolder) {
  // Paths after "in" are relative to the folder of the root file, here app, with backslashes and
  // in any case. A's file is app/units/a.pas, and B's path climbs out of app to shared/B.pas.
  Write(QStringLiteral("app/P.dpr"),
        "program P; uses A in 'Units\\A.pas', B in '..\\shared\\b.pas', C in 'nothere.pas', D in 'Dir.pas'; begin end.");
  const QString a = Write(QStringLiteral("app/units/a.pas"), "unit A; interface implementation end.");
  const QString b = Write(QStringLiteral("shared/B.pas"), "unit B; interface implementation end.");
  // C has no file at all and D has only a folder of that name; both count as not found.
  QDir(FDir.Path()).mkpath(QStringLiteral("app/Dir.pas"));
  Analyze(QStringLiteral("app/P.dpr"));
  EXPECT_EQ(Module("A")->FileName(), a);
  EXPECT_EQ(Module("B")->FileName(), b);
  EXPECT_TRUE(Module("C")->FileNotFound());
  EXPECT_TRUE(Module("D")->FileNotFound());
  EXPECT_EQ(FAnalyzer.NotFound(), 2);
  EXPECT_EQ(FAnalyzer.ScannedCount(), FAnalyzer.UnitCount());
}

TEST_F(SmallProject, RedefiningAUnitWithAnotherInFileIsAnError) {
  // The second entry names the same file in another case and is accepted quietly. The third points
  // to a different file, and only that one is an error.
  Write(QStringLiteral("P.dpr"),
        "program P; uses A in 'one\\A.pas', A in 'one\\a.pas', A in 'two\\A.pas'; begin end.");
  const QString one = Write(QStringLiteral("one/A.pas"), "unit A; interface implementation end.");
  Write(QStringLiteral("two/A.pas"), "unit A; interface implementation end.");
  Analyze(QStringLiteral("P.dpr"));
  // The first definition stays in force; the later one changes nothing but the error list.
  EXPECT_EQ(Module("A")->FileName(), one);
  // The error is recorded on the unit that was defined twice, and quotes the path as it was
  // written.
  EXPECT_EQ(Errors("A"), (QStringList{"Attempt to redefine with unit \"A in two\\A.pas\" from project uses clause"}));
  EXPECT_EQ(FAnalyzer.Errors(), 1);
}

TEST_F(SmallProject, PrefixedUnitIsFoundOnceForEveryBareName) {
  // Forms is first met under its bare name and found through the second prefix. After that FORMS
  // and Vcl.Forms in U must lead to the same module, not to new ones.
  Write(QStringLiteral("P.dpr"), "program P; uses Forms, U; begin end.");
  Write(QStringLiteral("U.pas"), "unit U; interface uses FORMS, Vcl.Forms; implementation end.");
  Write(QStringLiteral("lib/Vcl.Forms.pas"), "unit Vcl.Forms; interface implementation end.");
  FAnalyzer.ProjectContext()->SetNamespacePrefixes(QStringLiteral("System;Vcl"));
  Analyze(QStringLiteral("P.dpr"), QStringLiteral("lib"));
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"P", "U", "Vcl.Forms"}));
  EXPECT_EQ(Intf("P"), (QStringList{"U", "Vcl.Forms"}));
  // Both names in U's clause resolve to one module, so its uses list holds a single entry.
  EXPECT_EQ(Intf("U"), (QStringList{"Vcl.Forms"}));
}

// A used unit's file is "Name.pas" in the root folder, else along the search path, compared
// without regard to case (the exact spelling first), else the same under each namespace prefix.
TEST_F(SmallProject, UnitFilesAreFoundWithoutRegardToCase) {
  // Unit differs from Written only where a prefix was needed; otherwise a module keeps the
  // spelling of the uses clause and not that of its file.
  struct TCase {
    const char* Written;  // as the uses clause names it
    const char* Unit;     // the module's name
    const char* File;     // its file in the project; empty when none is found
  };
  const TCase cases[] = {
      {"Exact", "Exact", "Exact.pas"},
      {"UPPER", "UPPER", "upper.pas"},
      {"lower", "lower", "LOWER.PAS"},
      {"Twin", "Twin", "lib/Twin.pas"},  // the exact spelling among others
      {"pAiR", "pAiR", "lib/PAIR.pas"},  // the first folder that has one
      {"\u00dcnit", "\u00dcnit", "lib/\u00fcNIT.pas"},
      {"Dotted.Name", "Dotted.Name", "lib/dotted.NAME.Pas"},
      {"Grids", "Vcl.Grids", "lib/vcl.grids.pas"},  // through a prefix
      {"Deep", "Deep", "lib/more/Deep.pas"},        // along the search path
      {"Stem", "Stem", ""},                         // "Stem.pas.bak" and "Stem" are not it
      {"Folder", "Folder", ""},                     // a folder is no source
      {"Missing", "Missing", ""},
  };
  // Three files differ only in the case of Twin, so the test needs a file system that tells them
  // apart. PAIR.pas and more/pair.pas lie in different folders, where the order of the search path
  // decides.
  for (const char* file : {"Exact.pas", "upper.pas", "LOWER.PAS", "lib/TWIN.pas", "lib/Twin.pas", "lib/twin.pas",
                           "lib/PAIR.pas", "lib/more/pair.pas", "lib/\u00fcNIT.pas", "lib/dotted.NAME.Pas",
                           "lib/vcl.grids.pas", "lib/more/Deep.pas", "Stem.pas.bak", "Stem"})
    Write(QString::fromUtf8(file), "unit X; interface implementation end.");
  QDir(FDir.Path()).mkpath(QStringLiteral("lib/Folder.pas"));
  // The mark is needed because one of the names has a letter outside ASCII, which has to be read
  // as UTF-8.
  QByteArray root = "\xEF\xBB\xBFprogram P; uses ";  // UTF-8, as its byte-order mark says
  // The address comparison recognizes the last case, which ends the clause instead of adding a
  // comma.
  for (const TCase& c : cases) root += QByteArray(c.Written) + (&c == std::end(cases) - 1 ? "; begin end." : ", ");
  Write(QStringLiteral("P.dpr"), root);
  FAnalyzer.ProjectContext()->SetNamespacePrefixes(QStringLiteral("Vcl"));
  Analyze(QStringLiteral("P.dpr"), QStringLiteral("lib;lib/more"));
  for (const TCase& c : cases) {
    const TDependencyModule* module = Module(c.Unit);
    // A unit without a file still has to have a module. The assertion also keeps the next line
    // from using a null pointer.
    ASSERT_NE(module, nullptr) << c.Written;
    // An empty File in the table stands for not found, and such a module must have an empty file
    // name.
    EXPECT_EQ(module->FileName(), *c.File ? FDir.File(QString::fromUtf8(c.File)) : QString()) << c.Written;
  }
}

TEST_F(SmallProject, UnitUsedInBothSectionsIsListedInBoth) {
  // The root can be a plain unit. The record between the two clauses has an end of its own, which
  // must not be taken for the end of the unit.
  Write(QStringLiteral("A.pas"),
        "unit A; interface uses B; type T = record U: Integer; end; implementation uses B, C; end.");
  Analyze(QStringLiteral("A.pas"));
  EXPECT_EQ(Intf("A"), (QStringList{"B"}));
  // Names are unique only within one section, so B stays in the second list although the interface
  // has it already.
  EXPECT_EQ(Lines(Module("A")->ImpDep()), (QStringList{"B", "C"}));
}

TEST_F(SmallProject, IncludeFilesAreFoundBesideTheUnitThenAlongTheSearchPath) {
  // The first directive has a backslash and another case than the file. The second has no
  // extension and is found as common.pas, through the search path.
  Write(QStringLiteral("P.dpr"), "program P; uses {$I Inc\\Units.INC} {$I common} Last; begin end.");
  Write(QStringLiteral("inc/units.inc"), "First,");
  Write(QStringLiteral("lib/common.pas"), "Middle,");
  Analyze(QStringLiteral("P.dpr"), QStringLiteral("lib"));
  // Included text is read as if it stood in the clause. Each file brings its own comma, which
  // gives First, Middle and Last before sorting.
  EXPECT_EQ(Intf("P"), (QStringList{"First", "Last", "Middle"}));
  EXPECT_TRUE(Module("P")->Errors()->Count() == 0) << Errors("P").join(u'|').toStdString();
}

TEST_F(SmallProject, IncludeProblemsAreRecordedOnTheUnit) {
  // Three directives that each fail in another way. The clause must go on after them, so that B is
  // still read.
  Write(QStringLiteral("P.dpr"),
        "program P; uses A {$I self.inc} {$I dir.inc} {$I bad.inc}, B; begin end.");
  // The file contributes ", C" once and then includes itself; the inner directive is refused
  // instead of being followed without end.
  Write(QStringLiteral("self.inc"), ", C {$I self.inc}");
  QDir(FDir.Path()).mkpath(QStringLiteral("dir.inc"));
  // The length is given because the data contains zero bytes, at which a plain string would end.
  Write(QStringLiteral("bad.inc"), QByteArray("\xFE\xFF\x00,\x00X", 6));  // big-endian UTF-16
  Analyze(QStringLiteral("P.dpr"));
  EXPECT_EQ(Intf("P"), (QStringList{"A", "B", "C"}));
  const QStringList errors = Errors("P");
  // The errors come in the order of the directives in the text, so each can be checked by its
  // index.
  ASSERT_EQ(errors.size(), 3) << errors.join(u'|').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Recursive include file"))) << errors[0].toStdString();
  EXPECT_EQ(errors[1], QStringLiteral("Include file \"dir.inc\" not found."));
  EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Error reading include file ") + FDir.File(QStringLiteral("bad.inc"))))
      << errors[2].toStdString();
  // Include problems stay on the unit; none of the three is sent over the bus.
  EXPECT_TRUE(FReports.Messages.isEmpty());
}

TEST_F(SmallProject, ScanErrorIsRecordedAndReportedAndTheAnalysisGoesOn) {
  // Bad comes before Good, so finding Good and its unit Deep shows that the failure did not end
  // the analysis.
  Write(QStringLiteral("P.dpr"), "program P; uses Bad, Good; begin end.");
  // Four bytes with zeros among them, hence the explicit length: a big-endian byte-order mark and
  // a single letter.
  const QString bad = Write(QStringLiteral("Bad.pas"), QByteArray("\xFE\xFF\x00u", 4));
  Write(QStringLiteral("Good.pas"), "unit Good; interface uses Deep; implementation end.");
  Write(QStringLiteral("Deep.pas"), "unit Deep; interface implementation end.");
  Analyze(QStringLiteral("P.dpr"));
  EXPECT_EQ(UnitNames(FAnalyzer), (QStringList{"Bad", "Deep", "Good", "P"}));
  ASSERT_EQ(Errors("Bad").size(), 1);
  EXPECT_EQ(FAnalyzer.Errors(), 1);
  ASSERT_EQ(FReports.Messages.size(), 1);
  // The message is the recorded error followed by the file's full name on a line of its own, since
  // a reader of the dialog does not see which unit it belongs to.
  EXPECT_EQ(FReports.Messages[0], Errors("Bad")[0] + u'\n' + bad);
}

TEST_F(SmallProject, SpecialFilesAreNeverOpened) {
  Write(QStringLiteral("P.dpr"), "program P; uses Pipe, Other in 'pipe2.pas' {$I pipe.inc}; begin end.");
  // Opening a pipe for reading waits until someone writes to it, so an analyzer that opened one
  // would hang here instead of failing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(FDir.File(QStringLiteral("Pipe.pas"))).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(FDir.File(QStringLiteral("pipe2.pas"))).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(FDir.File(QStringLiteral("pipe.inc"))).constData(), 0600), 0);
  Analyze(QStringLiteral("P.dpr"));
  // The three pipes cover the three ways to a file: by unit name, by the path after "in", and by
  // an include directive. Each is treated as if the file were not there.
  EXPECT_TRUE(Module("Pipe")->FileNotFound());
  EXPECT_TRUE(Module("Other")->FileNotFound());
  EXPECT_EQ(Errors("P"), (QStringList{"Include file \"pipe.inc\" not found."}));
}

}  // namespace
}  // namespace kyx
