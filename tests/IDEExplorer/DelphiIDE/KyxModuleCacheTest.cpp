// The add-in's module cache against the stand-in IDE: buffers before files, typing, closing,
// the IDE's file notifications, renames, the editor and project files, the published
// properties, and a destruction that leaves nothing in the IDE.
#include "KyxModuleCacheTestSupport.h"

#include "Caches/ModuleCacheTestSupport.h"

#include "Caches/CachedTypes.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Rtl/SysUtils.h"
#include "OptionsModel/JarnexOpts.h"
#include "World/PropInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>

#include <thread>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// The bytes of a fixture in tests/data/delphiide.
std::string Fixture(const QString& Name) {
  // An unreadable fixture gives an empty string instead of an error here, so the using test has to
  // notice; the rename test does so by requiring that the parsed tree has children.
  QFile File(TestDataDir() + QStringLiteral("/delphiide/") + Name);
  return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : std::string();
}

// Some callers use the result without a check, so the file must be open in the host at that point.
std::shared_ptr<IOTAModule> ModuleOf(const QString& FileName) {
  return ToolsAPIUtils().GetModuleServices()->FindModule(FileName);
}

// --- buffers before files --------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, AnOpenUnitIsParsedFromItsBufferWithTheBuffersAge) {
  // Disk and buffer declare different classes, so the class name in the tree tells which text was
  // parsed.
  const QString File = WriteUnit(QStringLiteral("Unit1"), {QStringLiteral("TOnDisk")});
  const auto Buffer = Host.OpenBuffer(File, UnitText(QStringLiteral("Unit1"), {QStringLiteral("TInBuffer")}).toStdString());
  // The typed text is a Pascal brace comment: it edits the buffer without adding a class to the
  // expected list.
  Host.TypeText(Buffer, "{typed}");
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(ClassNames(Cache()->ReferToModule(File)), QStringList{QStringLiteral("TInBuffer")});
  EXPECT_EQ(Info->TimeStamp(), TToolsAPIUtils::GetEditorTimeStamp(Buffer));
  // Without this check the comparisons around it could succeed with zero on both sides.
  EXPECT_NE(Info->TimeStamp(), 0);
  int32_t Age = 0;
  EXPECT_TRUE(Cache()->GetBufferedTimeStamp(Info, Age));
  EXPECT_EQ(Age, Info->TimeStamp());
}

TEST_F(KyxModuleCacheTest, IsBufferedFileOnlyWhileTheUnitIsOpen) {
  const QString File = WriteUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  EXPECT_FALSE(Cache()->IsBufferedFile(File));
  const auto Buffer = Host.OpenBuffer(File, UnitText(QStringLiteral("Unit1"), {}).toStdString());
  EXPECT_TRUE(Cache()->IsBufferedFile(File));
  EXPECT_TRUE(Cache()->IsBufferedFile(File.toUpper())) << "file names compare ignoring case";
  Host.CloseBuffer(Buffer);
  EXPECT_FALSE(Cache()->IsBufferedFile(File));
  QString Code;
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  ASSERT_NE(Info, nullptr);
  // Once the buffer is gone both hooks answer false, which tells the caller to turn to the file
  // instead.
  EXPECT_FALSE(Cache()->GetBufferedModuleCode(Info, Code));
  EXPECT_FALSE(Cache()->SaveBufferedModuleCode(Info, QStringLiteral("x")));
}

TEST_F(KyxModuleCacheTest, SavingIntoABufferIsOneUndoStepThatUndoTakesBackByteForByte) {
  // Dir.File only builds a path. No file is written, which is what lets the later check prove that
  // saving went to the buffer.
  const QString File = Dir.File(QStringLiteral("Unit1.pas"));
  const std::string Before = "unit Unit1;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.";
  const auto Buffer = Host.OpenBuffer(File, Before);
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  ASSERT_NE(Info, nullptr);
  // The counter runs for the whole life of the host, so the test compares the difference, not the
  // value.
  const int Commits = Host.Counter(QStringLiteral("writer commits"));
  // The added letter is one character in the string but two bytes in UTF-8, so a save that counted
  // characters as bytes would damage the text behind it.
  const QString After = QStringLiteral("unit Unit1; // \u00e4\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.");
  Cache()->SaveFileCode(File, After);
  EXPECT_EQ(Host.BufferBytes(Buffer), After.toStdString());
  EXPECT_EQ(Host.Counter(QStringLiteral("writer commits")) - Commits, 1);
  EXPECT_EQ(Info->TimeStamp(), TToolsAPIUtils::GetEditorTimeStamp(Buffer));
  EXPECT_FALSE(QFile::exists(File)) << "the text went to the buffer, not to a file";
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  // A second undo finds nothing left. Together with the single commit this shows that the save was
  // not split into several steps.
  EXPECT_FALSE(Buffer->Undo());
}

// --- typing and closing ----------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, TypingMarksTheEntryDelayModifiedAndBringsItToTheFront) {
  const auto A = OpenUnit(QStringLiteral("A"), {});
  OpenUnit(QStringLiteral("B"), {});
  const auto C = OpenUnit(QStringLiteral("C"), {});
  ASSERT_EQ(EntryNames(), QStringList({"A.pas", "B.pas", "C.pas"}));
  // Parsing the units first gives them a common starting state, so a later msDelayModified can
  // only come from the typing.
  for (int i = 0; i < Cache()->Count(); ++i) {
    Cache()->ReferToModule(Cache()->Modules(i)->ModuleName());
    ASSERT_EQ(Cache()->Modules(i)->State(), msSynchronized);
  }
  // Typing in C moves it from last to first and gives C, A, B. Typing in A then gives A, C, B. B
  // is not touched, so it ends up last and is the one entry still synchronized.
  Host.TypeText(C, "{c}");
  EXPECT_EQ(EntryNames(), QStringList({"C.pas", "A.pas", "B.pas"}));
  Host.TypeText(A, "{a}");
  EXPECT_EQ(EntryNames(), QStringList({"A.pas", "C.pas", "B.pas"}));
  EXPECT_EQ(Cache()->Modules(0)->State(), msDelayModified);
  EXPECT_EQ(Cache()->Modules(1)->State(), msDelayModified);
  EXPECT_EQ(Cache()->Modules(2)->State(), msSynchronized);
}

TEST_F(KyxModuleCacheTest, ClosingAModifiedUnitWithoutSavingTakesTheNextTreeFromDisk) {
  const QString File = WriteUnit(QStringLiteral("Unit1"), {QStringLiteral("TOnDisk")});
  const auto Buffer = Host.OpenBuffer(File, UnitText(QStringLiteral("Unit1"), {QStringLiteral("TInBuffer")}).toStdString());
  Host.TypeText(Buffer, "{typed}");
  EXPECT_EQ(ClassNames(Cache()->ReferToModule(File)), QStringList{QStringLiteral("TInBuffer")});
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  // The entry is in step with the buffer at this point, so nothing but the close can explain the
  // state change that follows.
  ASSERT_EQ(Info->State(), msSynchronized);
  // The answer is set before the close, because the host needs it for a buffer with unsaved edits.
  // Discard leaves the file as it was on disk.
  Host.SetSaveAnswer(ota::host::TToolsAPIHost::TSaveAnswer::Discard);
  ASSERT_TRUE(ModuleOf(File)->Close(false));
  // The tree still describes the discarded text. Marking the entry modified makes the next
  // ReferToModule parse again, now from the file, and TOnDisk replaces TInBuffer.
  EXPECT_EQ(Info->State(), msModified);
  EXPECT_EQ(ClassNames(Cache()->ReferToModule(File)), QStringList{QStringLiteral("TOnDisk")});
}

TEST_F(KyxModuleCacheTest, ClosingAnUnmodifiedUnitLeavesItsEntryAlone) {
  const QString File = WriteUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  // Opened from disk and not edited, the buffer equals the file, so the tree stays correct after
  // the close and a new parse would be wasted work.
  ASSERT_TRUE(ToolsAPIUtils().GetActionServices()->OpenFile(File));
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  Cache()->ReferToModule(File);
  ASSERT_EQ(Info->State(), msSynchronized);
  ASSERT_TRUE(ModuleOf(File)->Close(false));
  EXPECT_EQ(Info->State(), msSynchronized);
}

// --- file notifications ----------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, FileNotificationsByCode) {
  const QString Opened = WriteUnit(QStringLiteral("Opened"), {});
  const QString ProjectUnit = WriteUnit(QStringLiteral("InProject"), {});
  const QString Outside = QStringLiteral("/pkgs/Comps.bpl");
  const QString InIDE = IDEFolder() + QStringLiteral("/IdeOwn.bpl");
  const QList<TOTAPackageType> Types = {{ptkClass, QStringLiteral("TWidget"), QStringLiteral("Comps.Widgets")},
                                        {ptkInterface, QStringLiteral("IWidget"), QStringLiteral("Comps.Widgets")},
                                        {ptkOther, QStringLiteral("TWidgetKind"), QStringLiteral("Comps.Widgets")}};
  // The packages go in before the first Cache() call, to show that the cache picks up what was
  // installed earlier. The one outside the IDE folder lists three types and leaves two records;
  // the one inside leaves none.
  Host.Ui().IDE().InstallPackage(Package(Outside, QStringLiteral("/pkgs/Comps.dcp"), 2, Types));
  Host.Ui().IDE().InstallPackage(Package(InIDE, QStringLiteral("/ide/lib/IdeOwn.dcp"), 2,
                                         {{ptkClass, QStringLiteral("TIdeThing"), QStringLiteral("Ide.Things")}}));
  ASSERT_EQ(Cache()->Count(), 0);
  // The static cast does not check the type, so the assertion below catches a null pointer but not
  // a different implementation.
  const auto Store = std::static_pointer_cast<TLoadedPackagesTypeInfo>(Cache()->PackagesInfo());
  ASSERT_TRUE(Store);
  // Both were installed before the cache: the one outside the IDE folder is loaded.
  ASSERT_EQ(Store->TypeInfoRecs().size(), 2u);
  // Taking the package out of the store sets the records to zero, so the installation row in the
  // table has to add them itself. The host still has the package installed.
  Store->RemovePackageInfo(Outside);
  ASSERT_EQ(Store->TypeInfoRecs().size(), 0u);

  // One row is an optional preparation, one notification and the state expected after it: the
  // entries in sorted order, the number of type records, and whether the Pascal type names became
  // dirty.
  struct TCase {
    const char* Name;
    TOTAFileNotification Code;
    QString FileName;
    std::function<void()> Prepare;
    QStringList Entries;
    int Records;
    bool TypesDirty;
  };
  // The rows share one cache and build on each other, so their order matters. Opened.pas appears
  // in the second row and stays to the end, and the two records added by the package from
  // elsewhere last until that package is uninstalled two rows later. Moving or removing a row
  // changes what the following ones must expect.
  const TCase Cases[] = {
      {"opened, editor files off", ofnFileOpened, Opened, [this] { Cache()->SetLoadEditorFiles(false); }, {}, 0, false},
      {"opened, editor files on", ofnFileOpened, Opened, [this] { Cache()->SetLoadEditorFiles(true); }, {"Opened.pas"}, 0, false},
      {"package from the IDE folder", ofnPackageInstalled, InIDE, {}, {"Opened.pas"}, 0, false},
      {"package from elsewhere", ofnPackageInstalled, Outside, {}, {"Opened.pas"}, 2, true},
      {"package uninstalled from the IDE folder", ofnPackageUninstalled, InIDE, {}, {"Opened.pas"}, 2, false},
      {"package uninstalled", ofnPackageUninstalled, Outside, {}, {"Opened.pas"}, 0, true},
      {"project changed, project files off", ofnActiveProjectChanged, QString(), {}, {"Opened.pas"}, 0, false},
      {"project changed, project files on", ofnActiveProjectChanged, QString(),
       [&] {
         // The option is switched on before the project exists, and the project is complete with
         // its unit before the notification under test is sent.
         Cache()->SetLoadProjectFiles(true);
         const auto Project = Host.OpenProject(Dir.File(QStringLiteral("App.dproj")), "program App;\r\nbegin\r\nend.");
         Host.AddProjectModule(Project, ProjectUnit);
       },
       {"App.dpr", "InProject.pas", "Opened.pas"}, 0, false},
      {"closing", ofnFileClosing, Opened, {}, {"App.dpr", "InProject.pas", "Opened.pas"}, 0, false},
      {"desktop load", ofnDefaultDesktopLoad, Opened, {}, {"App.dpr", "InProject.pas", "Opened.pas"}, 0, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Case.Prepare) Case.Prepare();
    // Clears the dirty flag after the preparation, so that a flag found set below was set by this
    // notification and not by an earlier row.
    TypeNamesStore->TypeNames(lanPascal).ValidateTypes();
    ASSERT_FALSE(TypeNamesStore->TypeNames(lanPascal).TypesDirty());
    bool Cancel = false;
    Cache()->IDEFileNotification(Case.Code, Case.FileName, Cancel);
    EXPECT_FALSE(Cancel);
    QStringList Entries = EntryNames();
    // The cache orders its entries by use, which is not what this test is about, so the names are
    // sorted before they are compared.
    Entries.sort();
    EXPECT_EQ(Entries, Case.Entries);
    EXPECT_EQ(Store->TypeInfoRecs().size(), static_cast<size_t>(Case.Records));
    EXPECT_EQ(TypeNamesStore->TypeNames(lanPascal).TypesDirty(), Case.TypesDirty);
  }
}

TEST_F(KyxModuleCacheTest, TheHostsNotificationsReachTheCache) {
  // The call is made for its effect: the cache has to exist before the host sends anything, or
  // there would be no listener. The earlier test called the handler directly; here the events take
  // the real route.
  Cache();
  const QString File = WriteUnit(QStringLiteral("Opened"), {});
  ASSERT_TRUE(ToolsAPIUtils().GetActionServices()->OpenFile(File));
  EXPECT_EQ(EntryNames(), QStringList{QStringLiteral("Opened.pas")});
  const QString Outside = QStringLiteral("/pkgs/Comps.bpl");
  Host.Ui().IDE().InstallPackage(Package(Outside, QStringLiteral("/pkgs/Comps.dcp"), 1,
                                         {{ptkClass, QStringLiteral("TWidget"), QStringLiteral("Comps.Widgets")}}));
  QString Unit;
  // Finding the class by name shows that the package's types became usable, not merely that an
  // event came in. After the uninstall the same question must fail.
  EXPECT_TRUE(Cache()->LocateModuleContainingClass(lanPascal, QStringLiteral("TWidget"), TCodeItems{ckClass}, Unit, true));
  EXPECT_EQ(Unit, QStringLiteral("Comps.Widgets"));
  ASSERT_TRUE(Host.Ui().IDE().UninstallPackage(Outside));
  EXPECT_FALSE(Cache()->LocateModuleContainingClass(lanPascal, QStringLiteral("TWidget"), TCodeItems{ckClass}, Unit, true));
}

// --- renames ---------------------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, RenamesKeepTheEntry) {
  const auto Project = Host.OpenProject(Dir.File(QStringLiteral("Project1.dproj")), Fixture(QStringLiteral("Project1.dpr")));
  const auto Unit = Host.OpenBuffer(Dir.File(QStringLiteral("Unit1.pas")), Fixture(QStringLiteral("Unit1.pas")));
  struct TCase {
    const char* Name;
    QString OpenName;  // the entry's file before
    // Looked up while the table is built, before any rename, since the lookup goes by the old file
    // name.
    std::shared_ptr<IOTAModule> Module;
    QString Prev, New;
    QString Expected;  // the entry's file after
  };
  // In both rows the renamed file is not the one the entry is listed under. A change from
  // Unit1.dfm to Main.dfm must turn the entry Unit1.pas into Main.pas, and a new .dproj name must
  // carry over to the .dpr, so the cache has to map the extension as well as the name.
  const TCase Cases[] = {
      {"project file", Dir.File(QStringLiteral("Project1.dpr")), ModuleOf(Dir.File(QStringLiteral("Project1.dproj"))),
       Dir.File(QStringLiteral("Project1.dproj")), Dir.File(QStringLiteral("Demo.dproj")), Dir.File(QStringLiteral("Demo.dpr"))},
      {"form file", Dir.File(QStringLiteral("Unit1.pas")), ModuleOf(Dir.File(QStringLiteral("Unit1.pas"))),
       Dir.File(QStringLiteral("Unit1.dfm")), Dir.File(QStringLiteral("Main.dfm")), Dir.File(QStringLiteral("Main.pas"))},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_TRUE(Case.Module);
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Case.OpenName);
    ASSERT_NE(Info, nullptr);
    // The tree is built before the rename, so that the pointer comparison below can prove it was
    // kept and not parsed again.
    TModuleItem* Tree = Cache()->ReferToModule(Case.OpenName);
    ASSERT_NE(Tree, nullptr);
    ASSERT_GT(Tree->ChildCount(), 0);
    const int ID = Info->ID();
    const auto State = Info->State();
    // The handler is called directly and the host itself renames nothing, so the result depends on
    // the arguments alone.
    Cache()->IDEModuleRenamed(Case.Module, Case.Prev, Case.New);
    EXPECT_EQ(Info->ModuleName(), Case.Expected);
    EXPECT_EQ(Info->ID(), ID);
    EXPECT_EQ(Info->State(), State);
    EXPECT_EQ(Info->Module(), Tree);
    EXPECT_EQ(Tree->FileName(), Case.Expected);
    // The old name must stop finding the entry; a leftover lookup would return a unit that now has
    // another file name.
    EXPECT_EQ(Cache()->GetModuleInfoOnName(Case.OpenName), nullptr);
  }
  (void)Project;
  (void)Unit;
}

TEST_F(KyxModuleCacheTest, ARenameInTheIDERenamesTheEntry) {
  const auto Unit = OpenUnit(QStringLiteral("Unit1"), {QStringLiteral("TFoo")});
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Dir.File(QStringLiteral("Unit1.pas")));
  ASSERT_NE(Info, nullptr);
  Host.Rename(Unit, Dir.File(QStringLiteral("Main.pas")));
  EXPECT_EQ(Info->ModuleName(), Dir.File(QStringLiteral("Main.pas")));
  // A single name in the list shows that the entry was renamed in place, with no second one added
  // beside it.
  EXPECT_EQ(EntryNames(), QStringList{QStringLiteral("Main.pas")});
}

// --- editor and project files ----------------------------------------------------------------

TEST_F(KyxModuleCacheTest, ProjectOpenDelayDecidesWhenTheEditorFilesJoin) {
  // The unit is opened before the first Cache() call, because with a delay of 0 the editor files
  // join while the cache is being constructed.
  OpenUnit(QStringLiteral("A"), {});
  EXPECT_EQ(Cache()->ProjectOpenDelay(), 0);
  EXPECT_EQ(EntryNames(), QStringList{QStringLiteral("A.pas")}) << "joined during construction";
  Cache()->SetProjectOpenDelay(3000);
  ASSERT_NE(Cache()->ProjectDelayTimer(), nullptr);
  EXPECT_EQ(Cache()->ProjectOpenDelay(), 3000);
  // With a delay set, NewModel empties the cache and starts the timer instead of loading at once,
  // so the count is 0 until the timer fires.
  Cache()->NewModel();
  EXPECT_EQ(Cache()->Count(), 0);
  EXPECT_TRUE(Cache()->ProjectDelayTimer()->Enabled());
  // Firing the handler by hand avoids a wait of three seconds.
  Cache()->ProjectDelayTimer()->OnTimer(Cache()->ProjectDelayTimer());
  EXPECT_EQ(EntryNames(), QStringList{QStringLiteral("A.pas")});
  // A negative delay counts as 0, and 0 means that there is no timer object, so callers have to
  // check ProjectDelayTimer() for null.
  Cache()->SetProjectOpenDelay(-5);
  EXPECT_EQ(Cache()->ProjectDelayTimer(), nullptr);
  EXPECT_EQ(Cache()->ProjectOpenDelay(), 0);
}

TEST_F(KyxModuleCacheTest, ProjectFilesComeProjectByProjectEachFileOnce) {
  Cache()->SetLoadProjectFiles(true);
  {
    TStringList Files;
    Cache()->GetProjectModules(Files);
    EXPECT_EQ(Files.Count(), 0) << "no project group";
  }
  const QString U1 = WriteUnit(QStringLiteral("U1"), {});
  const QString U2 = WriteUnit(QStringLiteral("U2"), {});
  const QString P1 = WriteUnit(QStringLiteral("P1"), {});
  // The host is given the .dproj, but the list is expected to name the source: App.dpr for a
  // program and Pkg.dpk for a package.
  const auto App = Host.OpenProject(Dir.File(QStringLiteral("App.dproj")), "program App;\r\nbegin\r\nend.");
  Host.AddProjectModule(App, U1);
  Host.AddProjectModule(App, U2);
  const auto Pkg = Host.OpenProject(Dir.File(QStringLiteral("Pkg.dproj")), "package Pkg;\r\nend.", QStringLiteral("Package"));
  Host.AddProjectModule(Pkg, P1);
  // U2 belongs to both projects. It is listed under App, which comes first, and skipped under Pkg.
  Host.AddProjectModule(Pkg, U2);
  // This file was never written, and the cache leaves it out of the list. Of the eight names, two
  // projects and six modules counting U2 twice, five remain.
  Host.AddProjectModule(Pkg, Dir.File(QStringLiteral("Missing.pas")));
  TStringList Files;
  Cache()->GetProjectModules(Files);
  QStringList Names;
  for (int i = 0; i < Files.Count(); ++i) Names << QFileInfo(Files.Get(i)).fileName();
  EXPECT_EQ(Names, QStringList({"App.dpr", "U1.pas", "U2.pas", "Pkg.dpk", "P1.pas"}));
}

TEST_F(KyxModuleCacheTest, WithoutTheEditBufferIteratorNoEditorFilesAreLoadedAndTheCacheStillWorks) {
  // Open buffers are found through the iterator too: without it the text comes from disk.
  WriteUnit(QStringLiteral("A"), {QStringLiteral("TOnDisk")});
  const auto A = OpenUnit(QStringLiteral("A"), {QStringLiteral("TInBuffer")});
  // The service is switched off before the first Cache() call, so the cache has to be constructed
  // without it too.
  Host.SetServiceEnabled(IOTAEditBufferIterator::IID, false);
  EXPECT_EQ(Cache()->Count(), 0);
  EXPECT_FALSE(Cache()->IsBufferedFile(Dir.File(QStringLiteral("A.pas"))));
  EXPECT_EQ(ClassNames(Cache()->ReferToModule(Dir.File(QStringLiteral("A.pas")))), QStringList{QStringLiteral("TOnDisk")});
}

// --- properties ------------------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, PublishedPropertiesByName) {
  TKyxModuleCache* C = Cache();
  EXPECT_TRUE(C->LoadEditorFiles());
  EXPECT_FALSE(C->LoadProjectFiles());
  EXPECT_TRUE(C->UsePackageInfo());
  struct TCase {
    const char* Name;
    QString Value;
  };
  // Each value differs from the one the property has at the start, so a setter that does nothing
  // would be noticed.
  const TCase Cases[] = {{"LoadEditorFiles", "False"}, {"LoadProjectFiles", "True"}, {"ProjectOpenDelay", "1500"}, {"UsePackageInfo", "False"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The property functions work on the IPublished base and exchange values as text, which is why
    // a number and a boolean are both written as strings here.
    ASSERT_TRUE(SetPropValue(static_cast<IPublished*>(C), QString::fromLatin1(Case.Name), Case.Value));
    QString Read;
    ASSERT_TRUE(GetPropValue(static_cast<IPublished*>(C), QString::fromLatin1(Case.Name), Read));
    EXPECT_EQ(Read, Case.Value);
  }
  // Reading again through the typed getters shows that the names reach the real settings and not a
  // separate store of strings.
  EXPECT_FALSE(C->LoadEditorFiles());
  EXPECT_TRUE(C->LoadProjectFiles());
  EXPECT_EQ(C->ProjectOpenDelay(), 1500);
  EXPECT_FALSE(C->UsePackageInfo());
}

TEST_F(KyxModuleCacheTest, ChangingUsePackageInfoMarksThePascalTypeNamesDirty) {
  TKyxModuleCache* C = Cache();
  // The setting starts out true, so the sequence gives no change, a change, no change, a change.
  // Writing the value it already has must not make the type names dirty, as that would cause a
  // needless rebuild.
  for (const bool Value : {true, false, false, true}) {
    TypeNamesStore->TypeNames(lanPascal).ValidateTypes();
    // Worked out before the setter runs; afterwards the two values would be equal in every round.
    const bool Changes = Value != C->UsePackageInfo();
    C->SetUsePackageInfo(Value);
    EXPECT_EQ(TypeNamesStore->TypeNames(lanPascal).TypesDirty(), Changes);
  }
}

// --- shutdown --------------------------------------------------------------------------------

TEST_F(KyxModuleCacheTest, DestroyingTheCacheLeavesNothingInTheIDE) {
  OpenUnit(QStringLiteral("A"), {});
  OpenUnit(QStringLiteral("B"), {});
  // The delay adds a timer to what the destruction has to clean up.
  Cache()->SetProjectOpenDelay(3000);
  // Shows that something is registered now, so that the empty list after the destruction means it
  // was removed.
  EXPECT_FALSE(NotifierLeftovers().isEmpty());
  FinalizeModuleCaches();
  EXPECT_TRUE(NotifierLeftovers().isEmpty()) << NotifierLeftovers().join(u'\n').toStdString();
}

TEST_F(KyxModuleCacheTest, AfterTerminateTypingMarksNothing) {
  const auto A = OpenUnit(QStringLiteral("A"), {});
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Dir.File(QStringLiteral("A.pas")));
  Cache()->ReferToModule(Dir.File(QStringLiteral("A.pas")));
  ASSERT_EQ(Info->State(), msSynchronized);
  // After this call the cache object can still be used, but it no longer reacts to the IDE: the
  // typing below leaves the entry synchronized.
  TerminateModuleCache();
  Host.TypeText(A, "{a}");
  EXPECT_EQ(Info->State(), msSynchronized);
  bool Cancel = false;
  // An event that arrives late must be harmless too, so the handler is called directly, for a file
  // that was not written.
  EXPECT_NO_THROW(Cache()->OTANotifications()->IDEFileNotification(ofnFileOpened, Dir.File(QStringLiteral("B.pas")), Cancel));
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// The options reach the cache's four properties by name instead of keeping copies.
TEST_F(KyxModuleCacheTest, TheOptionsReadAndWriteTheCachesProperties) {
  TKyxModuleCache* C = Cache();
  TJarnexOptions Options;
  // The first half writes to the cache and reads through the options, the second half goes the
  // other way. Testing both directions would expose a copy kept on either side.
  C->SetProjectOpenDelay(1234);
  C->SetLoadProjectFiles(true);
  EXPECT_EQ(Options.ProjectOpenDelay(), 1234);
  EXPECT_TRUE(Options.LoadProjectFiles());
  Options.SetUsePackageInfo(false);
  Options.SetLoadEditorFiles(false);
  Options.SetProjectOpenDelay(0);
  EXPECT_FALSE(C->UsePackageInfo());
  EXPECT_FALSE(C->LoadEditorFiles());
  // The delay of 1234 had created a timer. That it is gone shows that the option ran the cache's
  // setter with its side effects.
  EXPECT_EQ(C->ProjectDelayTimer(), nullptr);
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {


// With the background parser running, typed text reaches the tree while only the main thread
// reads the buffer: the host records any call from another thread as a failure, and the
// fixture fails a test that leaves one.
TEST_F(KyxModuleCacheTest, TheWorkerParsesTypedTextWithoutReadingTheBuffer) {
  // The thread and event options are set before the unit is opened and before this test first asks
  // for the cache.
  DebugOptions().SetCreateThread(true);
  DebugOptions().SetAppEvents(true);
  // Without a delay the parser may start right after the typing, which keeps the wait below short.
  ModCacheReparseDelay = 0;
  const auto Buffer = OpenUnit(QStringLiteral("Live"), {QStringLiteral("TFirst")});
  const QString File = Dir.File(QStringLiteral("Live.pas"));
  TModuleInfo* Info = Cache()->ReferToModuleInfo(File);
  ASSERT_NE(Info, nullptr);
  // Waiting for the first tree separates the initial parse from the one caused by the typing. The
  // wait runs the event loop, so the main thread can go on handing over text.
  ASSERT_TRUE(RunEventsUntil([&] { return ClassNames(Info->Module()) == QStringList{QStringLiteral("TFirst")}; }));
  TToolsAPIUtils::StringToEditor(Buffer, QString::fromUtf8(UnitText(QStringLiteral("Live"), {QStringLiteral("TFirst"), QStringLiteral("TTyped")})));
  // Both conditions are needed. The state alone may still be synchronized from the first parse,
  // and the new class alone does not show that the entry has settled.
  ASSERT_TRUE(RunEventsUntil([&] {
    return Info->State() == msSynchronized && ClassNames(Info->Module()).contains(QStringLiteral("TTyped"));
  }));
  // The entry must carry the age of the text that was parsed, or the tree would count as out of
  // date.
  EXPECT_EQ(Info->TimeStamp(), TToolsAPIUtils::GetEditorTimeStamp(Buffer));
}

TEST_F(KyxModuleCacheTest, TheBufferHooksRefuseOtherThreads) {
  OpenUnit(QStringLiteral("A"), {});
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Dir.File(QStringLiteral("A.pas")));
  ASSERT_NE(Info, nullptr);
  bool Refused = false;
  std::thread Worker([&] {
    // The exception has to be caught inside the thread, because one that leaves a std::thread
    // function ends the whole program.
    try {
      QString Code;
      Cache()->GetBufferedModuleCode(Info, Code);
    } catch (const EAssertionFailed&) {
      Refused = true;
    }
  });
  // The join comes before Refused is read, so the worker's write is complete and a plain bool is
  // enough.
  Worker.join();
  EXPECT_TRUE(Refused);
}

}  // namespace
}  // namespace kyx::test
