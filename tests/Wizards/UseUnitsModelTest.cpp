// The model of the use-unit and open-unit dialog: the list built from project files, search
// folders and the history; the filter with its completion; the key moves; the checks of OK and
// "Open &File"; the history of used units; the custom form state.
#include "Wizards/UseUnitsModel.h"

#include "Wizards/UseUnitsTestServices.h"
#include "support/ExceptionMessages.h"
#include "support/TempDir.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace kyx::test {
namespace {

// "Name -> file" of every unit, in list order; the folder of each file relative to Root.
QStringList Listed(const TUseUnitsModel& Model, const QString& Root) {
  QStringList lines;
  for (int i = 0; i < Model.Count(); ++i) {
    QString file = Model.Unit(i).FileName;
    if (file.startsWith(Root)) file = file.mid(Root.size() + 1);
    lines << Model.Unit(i).Name + QStringLiteral(" -> ") + file;
  }
  return lines;
}


class UseUnitsModelBuild : public ::testing::Test {
protected:
  void SetUp() override {
    Dir.Write(QStringLiteral("project/Foo.pas"), "unit Foo;");
    Dir.Write(QStringLiteral("project/Main.pas"), "unit Main;");
    Dir.Write(QStringLiteral("project/Notes.txt"), "");
    Dir.Write(QStringLiteral("project/Old.pas.bak"), "");
    Dir.Write(QStringLiteral("project/Sub/Deep.pas"), "unit Deep;");
    Dir.Write(QStringLiteral("lib/Foo.dcu"), "");
    Dir.Write(QStringLiteral("lib/Bar.PAS"), "unit Bar;");
    Dir.Write(QStringLiteral("lib/Baz.DCU"), "");
    Dir.Write(QStringLiteral("lib/Main.dcu"), "");
    Dir.Write(QStringLiteral("lib/Defines.inc"), "");
    Dir.Write(QStringLiteral("browse/Qux.pas"), "unit Qux;");
    Dir.Write(QStringLiteral("app/App.pas"), "unit App;");
    Dir.Write(QStringLiteral("app/App.dpr"), "program App;");
    Dir.Write(QStringLiteral("group/Other.pas"), "unit Other;");
    Services.CurrentModuleName = Dir.File(QStringLiteral("project/Main.pas"));
    Services.ActiveProjectFiles = {Dir.File(QStringLiteral("app/App.pas")), Dir.File(QStringLiteral("app/App.dpr"))};
    Services.GroupFiles = {Dir.File(QStringLiteral("group/Other.pas"))};
    // The library folder comes first, so its ".dcu" file is found before the project's source.
    Services.Folders = {{uuspLibraryPath, Dir.File(QStringLiteral("lib"))},
                        {uuspProjectPath, Dir.File(QStringLiteral("project"))},
                        {uuspBrowsingPath, Dir.File(QStringLiteral("browse"))}};
  }

  QStringList Build(bool OpenUnitMode, TUseUnitProjectFiles ProjectFiles, TUseUnitSearchPaths SearchPaths,
                    const QStringList& History = {}) {
    TUseUnitsModel model(OpenUnitMode);
    TStringList history;
  history.AddStrings(QStringList(History));
    model.Build(&Services, ProjectFiles, SearchPaths, &history);
    return Listed(model, Dir.Path());
  }

  TempDir Dir;
  TTestUseUnitsServices Services;
};

const TUseUnitSearchPaths AllPaths{uuspProjectPath, uuspLibraryPath, uuspBrowsingPath};

TEST_F(UseUnitsModelBuild, ListsEachUnitOnceWithItsSourceSkippingTheCurrentModule) {
  // Foo.dcu (library path, found first) gives way to Foo.pas of the project path; the
  // extensions are compared without regard to case; the sub-folder, the ".bak" and ".inc"
  // files, the project file and Main (the module being edited) are left out.
  EXPECT_EQ(Build(false, uupfActiveProject, AllPaths),
            (QStringList{QStringLiteral("App -> app/App.pas"), QStringLiteral("Bar -> lib/Bar.PAS"),
                         QStringLiteral("Baz -> lib/Baz.DCU"), QStringLiteral("Foo -> project/Foo.pas"),
                         QStringLiteral("Qux -> browse/Qux.pas")}));
  EXPECT_EQ(Services.AskedProjectFiles, uupfActiveProject);
}

TEST_F(UseUnitsModelBuild, ASourceFoundFirstStaysWhenItsDcuFollows) {
  Services.Folders = {{uuspProjectPath, Dir.File(QStringLiteral("project"))},
                      {uuspLibraryPath, Dir.File(QStringLiteral("lib"))}};
  const QStringList listed = Build(false, uupfNone, AllPaths);
  EXPECT_TRUE(listed.contains(QStringLiteral("Foo -> project/Foo.pas"))) << listed.join(u'\n').toStdString();
}

TEST_F(UseUnitsModelBuild, TheChoicesPickTheProjectsAndTheFolders) {
  struct Case {
    TUseUnitProjectFiles ProjectFiles;
    TUseUnitSearchPaths SearchPaths;
    QStringList Expected;
  };
  const Case cases[] = {
      {uupfNone, {}, {}},
      {uupfActiveProject, {}, {QStringLiteral("App -> app/App.pas")}},
      {uupfProjectGroup, {}, {QStringLiteral("App -> app/App.pas"), QStringLiteral("Other -> group/Other.pas")}},
      {uupfNone, {uuspBrowsingPath}, {QStringLiteral("Qux -> browse/Qux.pas")}},
      {uupfNone,
       {uuspLibraryPath},
       {QStringLiteral("Bar -> lib/Bar.PAS"), QStringLiteral("Baz -> lib/Baz.DCU"), QStringLiteral("Foo -> lib/Foo.dcu")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(false, c.ProjectFiles, c.SearchPaths), c.Expected);
}

TEST_F(UseUnitsModelBuild, OpenUnitModeListsFileNamesOfSourcesAndIncludeFiles) {
  // Main is listed too: only the use-unit mode keeps the current module out. No history.
  EXPECT_EQ(Build(true, uupfActiveProject, AllPaths, {QStringLiteral("Remembered")}),
            (QStringList{QStringLiteral("App.pas -> app/App.pas"), QStringLiteral("Bar.PAS -> lib/Bar.PAS"),
                         QStringLiteral("Defines.inc -> lib/Defines.inc"), QStringLiteral("Foo.pas -> project/Foo.pas"),
                         QStringLiteral("Main.pas -> project/Main.pas"), QStringLiteral("Qux.pas -> browse/Qux.pas")}));
}

TEST_F(UseUnitsModelBuild, AUnitChosenOnceIsListedNextTimeWithoutAFile) {
  TStringList history;
  TUseUnitsModel::AddToUsedUnits(TUseUnitsModel::CheckUnits(QStringLiteral("Remembered, foo")), history);
  TUseUnitsModel model;
  model.Build(&Services, uupfNone, {uuspBrowsingPath}, &history);
  // "foo" is not in the browsing path either, so it is listed in the history's spelling.
  EXPECT_EQ(Listed(model, Dir.Path()), (QStringList{QStringLiteral("foo -> "), QStringLiteral("Qux -> browse/Qux.pas"),
                                                    QStringLiteral("Remembered -> ")}));
  // A unit a folder holds is listed once, with its file.
  model.Build(&Services, uupfNone, AllPaths, &history);
  EXPECT_EQ(model.Unit(model.IndexOf(QStringLiteral("FOO"))).FileName, Dir.File(QStringLiteral("project/Foo.pas")));
  EXPECT_EQ(model.Count(), 5);  // Bar, Baz, Foo, Qux, Remembered
}

TEST_F(UseUnitsModelBuild, WithoutServicesOnlyTheHistoryIsListed) {
  TUseUnitsModel model;
  TStringList history;
  history.AddStrings(QStringList{QStringLiteral("SysUtils")});
  model.Build(nullptr, uupfActiveProject, AllPaths, &history);
  EXPECT_EQ(Listed(model, Dir.Path()), QStringList{QStringLiteral("SysUtils -> ")});
}

TEST_F(UseUnitsModelBuild, AMissingFolderListsNothing) {
  Services.Folders = {{uuspProjectPath, Dir.File(QStringLiteral("nowhere"))}, {uuspProjectPath, QString()}};
  EXPECT_EQ(Build(false, uupfNone, {uuspProjectPath}), QStringList{});
}

// --- the filter ---------------------------------------------------------------------------------

class UseUnitsModelFilter : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"Classes", "MyClassesUtil", "SysUtils", "StrUtils", "MyXyzUnit"})
      Model.AddFile(QStringLiteral("/lib/%1.pas").arg(QLatin1String(name)));
    Model.Sort();
  }
  QStringList Shown(const TUseUnitsFilter& Filter) const {
    QStringList names;
    for (int index : Filter.Matches) names << Model.Unit(index).Name;
    return names;
  }
  TUseUnitsModel Model;
};

TEST_F(UseUnitsModelFilter, ShowsTheNamesContainingTheTextAndCompletesByTheRule) {
  struct Case {
    const char* Text;
    int LastKey;
    QStringList Shown;
    const char* Selected;  // nullptr: none
    bool Complete;
    int SelStart;
    int SelLength;
  };
  const QStringList all{QStringLiteral("Classes"), QStringLiteral("MyClassesUtil"), QStringLiteral("MyXyzUnit"),
                        QStringLiteral("StrUtils"), QStringLiteral("SysUtils")};
  const Case cases[] = {
      // Classes starts with the text and is selected; "sses" is left selected in the edit.
      {"cla", 'a', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", true, 3, 4},
      {"CLA", 'A', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", true, 3, 4},
      // One name contains the text: completed although it does not start with it.
      {"xyz", 'z', {QStringLiteral("MyXyzUnit")}, "MyXyzUnit", true, 3, 6},
      // No name starts with the text: the first shown is selected, nothing completed.
      {"utils", 's', {QStringLiteral("StrUtils"), QStringLiteral("SysUtils")}, "StrUtils", false, 0, 0},
      // Backspace and Delete never complete, not even a single match.
      {"cla", 8, {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", false, 0, 0},
      {"xyz", 8, {QStringLiteral("MyXyzUnit")}, "MyXyzUnit", false, 0, 0},
      {"xyz", 127, {QStringLiteral("MyXyzUnit")}, "MyXyzUnit", false, 0, 0},
      // Characters below 48 but the blank (".", "!") and changes without a key complete
      // only a single match.
      {"cla", '.', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", false, 0, 0},
      {"cla", 0, {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", false, 0, 0},
      {"clas", '!', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", false, 0, 0},
      {"myx", 0, {QStringLiteral("MyXyzUnit")}, "MyXyzUnit", true, 3, 6},
      // A typed word that is a whole name: nothing left to select.
      {"classes", 's', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil")}, "Classes", true, 7, 0},
      // In list order; the first name starting with the text wins over earlier matches.
      {"s", 's', {QStringLiteral("Classes"), QStringLiteral("MyClassesUtil"), QStringLiteral("StrUtils"), QStringLiteral("SysUtils")}, "StrUtils", true, 1, 7},
      {"qqq", 'q', {}, nullptr, false, 0, 0},
      {"", 0, all, nullptr, false, 0, 0},
      {"  ", ' ', all, nullptr, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    SCOPED_TRACE(c.LastKey);
    const TUseUnitsFilter filter = Model.Filter(QString::fromLatin1(c.Text), c.LastKey);
    EXPECT_EQ(Shown(filter), c.Shown);
    if (c.Selected) {
      ASSERT_GE(filter.Selected, 0);
      EXPECT_EQ(Model.Unit(filter.Matches[filter.Selected]).Name, QLatin1String(c.Selected));
    } else {
      EXPECT_EQ(filter.Selected, -1);
    }
    EXPECT_EQ(filter.Complete, c.Complete);
    EXPECT_EQ(filter.SelStart, c.SelStart);
    EXPECT_EQ(filter.SelLength, c.SelLength);
  }
}

TEST(UseUnitsModelKeys, MoveTheCurrentItemByTheRule) {
  using K = TUseUnitsKey;
  struct Case {
    K Key;
    int Current;
    bool EditDiffers;
    int Expected;
  };
  const Case cases[] = {
      // No current item: the first, the last for Ctrl+End.
      {K::Up, -1, false, 0}, {K::Down, -1, false, 0}, {K::F4, -1, true, 0}, {K::CtrlEnd, -1, false, 4},
      // The edit differs from the current name: the item stays (the edit takes its name).
      {K::Up, 2, true, 2}, {K::Down, 2, true, 2}, {K::CtrlEnd, 2, true, 2}, {K::F4, 2, true, 2},
      // Otherwise Up and Down move by one within the list, F4 stays, Ctrl+End goes last.
      {K::Up, 2, false, 1}, {K::Down, 2, false, 3}, {K::Up, 0, false, 0}, {K::Down, 4, false, 4},
      {K::F4, 2, false, 2}, {K::CtrlEnd, 1, false, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TUseUnitsModel::MoveCurrent(c.Key, c.Current, 5, c.EditDiffers), c.Expected)
        << int(c.Key) << " from " << c.Current << (c.EditDiffers ? " (edit differs)" : "");
  }
  EXPECT_EQ(TUseUnitsModel::MoveCurrent(K::Down, -1, 0, false), -1);
  EXPECT_EQ(TUseUnitsModel::MoveCurrent(K::CtrlEnd, -1, 0, false), -1);
}

// --- closing ------------------------------------------------------------------------------------

TEST(UseUnitsModelClose, OkNeedsAUnitAndOpenFileASourceFile) {
  EXPECT_EQ(MessageOf<EKvToolsException>([] { TUseUnitsModel::CheckUnits(QStringLiteral(", ,")); }),
            QStringLiteral("No modules to add"));
  EXPECT_EQ(MessageOf<EKvToolsException>([] { TUseUnitsModel::CheckUnits(QString()); }), QStringLiteral("No modules to add"));
  EXPECT_EQ(TUseUnitsModel::CheckUnits(QStringLiteral(" Classes ,, SysUtils,")),
            (QStringList{QStringLiteral("Classes"), QStringLiteral("SysUtils")}));

  for (bool openUnitMode : {false, true}) {
    TUseUnitsModel model(openUnitMode);
    model.AddFile(QStringLiteral("/lib/Foo.dcu"));
    model.AddFile(QStringLiteral("/lib/Bar.pas"));
    model.AddFile(QStringLiteral("/lib/Defs.inc"));
    TStringList history;
  history.AddStrings(QStringList{QStringLiteral("Remembered")});
    model.AddHistory(history);
    model.Sort();
    const QString note = openUnitMode ? QString() : QStringLiteral("\r\nNote: .dcu file cannot be opened.");
    std::vector<int> nothingToOpen;
    for (const char* name : {"Foo", "Remembered"})
      if (model.IndexOf(QLatin1String(name)) >= 0) nothingToOpen.push_back(model.IndexOf(QLatin1String(name)));
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { model.CheckSourceFiles(nothingToOpen); }),
              QStringLiteral("No source file(s) selected to open.") + note);
    EXPECT_EQ(MessageOf<EKvToolsException>([&] { model.CheckSourceFiles({}); }),
              QStringLiteral("No source file(s) selected to open.") + note);
    std::vector<int> all;
    for (int i = 0; i < model.Count(); ++i) all.push_back(i);
    EXPECT_EQ(model.CheckSourceFiles(all), (QStringList{QStringLiteral("/lib/Bar.pas"), QStringLiteral("/lib/Defs.inc")}))
        << openUnitMode;
  }
}

TEST(UseUnitsModelClose, UnitsAreJoinedAndAppendedWithoutDuplicates) {
  struct Case {
    const char* Current;
    const char* Added;
    const char* Expected;
  };
  const Case cases[] = {
      {"", "Windows,Messages", "Windows, Messages"},
      {"Classes, SysUtils", "Windows,sysutils, ,Forms", "Classes, SysUtils, Windows, Forms"},
      {" , Classes,,", "classes", "Classes"},
      {"A", "", "A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TUseUnitsModel::AppendUnits(QString::fromLatin1(c.Current), QString::fromLatin1(c.Added)),
              QLatin1String(c.Expected));

  TUseUnitsModel model;
  for (const char* name : {"Classes", "SysUtils", "Forms"}) model.AddFile(QStringLiteral("/lib/%1.pas").arg(QLatin1String(name)));
  model.Sort();
  EXPECT_EQ(model.JoinNames({2, 0}), QStringLiteral("SysUtils, Classes"));
}

TEST(UseUnitsModelClose, TheHistoryPutsTheLastUnitFirstAndKeepsThirty) {
  TStringList history;
  history.AddStrings(QStringList{QStringLiteral("Old"), QStringLiteral("Forms")});
  TUseUnitsModel::AddToUsedUnits({QStringLiteral("Forms"), QStringLiteral("Classes")}, history);
  EXPECT_EQ(history.ToStringList(), (QStringList{QStringLiteral("Classes"), QStringLiteral("Forms"), QStringLiteral("Old")}));
  QStringList many;
  for (int i = 1; i <= 35; ++i) many << QStringLiteral("Unit%1").arg(i);
  TUseUnitsModel::AddToUsedUnits(many, history);
  ASSERT_EQ(history.Count(), UsedUnitsHistorySize);
  EXPECT_EQ(history[0], QStringLiteral("Unit35"));
  EXPECT_EQ(history[29], QStringLiteral("Unit6"));
}

// --- the custom form state ----------------------------------------------------------------------

TEST(UseUnitsState, RoundTripsAndKeepsTheDefaultsOfUnreadableEntries) {
  const TUseUnitsState defaults;
  EXPECT_EQ(defaults.ToText(), QStringLiteral("Columns=0\r\nShowPaths=True\r\n"
                                              "SearchPaths=[uuspProjectPath,uuspLibraryPath,uuspBrowsingPath]\r\n"
                                              "ProjectFiles=uupfActiveProject"));
  TUseUnitsState state;
  state.Columns = 3;
  state.ShowPaths = false;
  state.SearchPaths = {uuspLibraryPath};
  state.ProjectFiles = uupfProjectGroup;
  TUseUnitsState read;
  read.FromText(state.ToText());
  EXPECT_EQ(read.ToText(), state.ToText());
  EXPECT_EQ(read.Columns, 3);

  struct Case {
    const char* Text;
    int Columns;
    bool ShowPaths;
    TUseUnitSearchPaths SearchPaths;
    TUseUnitProjectFiles ProjectFiles;
  };
  const TUseUnitSearchPaths all = defaults.SearchPaths;
  const Case cases[] = {
      {"", 1, true, all, uupfActiveProject},
      {"Columns=7\r\nShowPaths=maybe\r\nSearchPaths=[uuspNowhere]\r\nProjectFiles=uupfAll", 1, true, all, uupfActiveProject},
      {"Columns=x\r\nSearchPaths=uuspLibraryPath\r\nProjectFiles=", 1, true, all, uupfActiveProject},
      {"Columns=-1", 1, true, all, uupfActiveProject},
      {"Columns=5\r\nShowPaths=false\r\nSearchPaths=[]\r\nProjectFiles=uupfNone", 5, false, {}, uupfNone},
      {"Columns=1\r\nSearchPaths=[ uuspBrowsingPath , uuspProjectPath ]", 1, true, {uuspProjectPath, uuspBrowsingPath},
       uupfActiveProject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TUseUnitsState s;
    s.FromText(QString::fromLatin1(c.Text));
    EXPECT_EQ(s.Columns, c.Columns);
    EXPECT_EQ(s.ShowPaths, c.ShowPaths);
    EXPECT_TRUE(s.SearchPaths == c.SearchPaths);
    EXPECT_EQ(s.ProjectFiles, c.ProjectFiles);
  }
}

}  // namespace
}  // namespace kyx::test
