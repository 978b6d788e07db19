// The type information of the IDE's packages: which packages are taken, duplicates, the unit of
// a type with and without its source on the library path, excluded package units, the cache's
// fallback, missing package services, the trace file and the delayed load with its cancel.
#include "KyxModuleCacheTestSupport.h"

#include "Caches/CachedTypes.h"
#include "Caches/ModuleCacheTestSupport.h"
#include "PlatformToolsAPI/HostIdeSupport.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace kyx::test {
namespace {

using namespace kyx::ota;

// SetUp and the table in LocateModuleContainingType both seed library paths under this key.
const QString IDEBaseKey = QStringLiteral("Software\\Embarcadero\\BDS\\23.0");

QStringList Describe(const TTypeInfoRecArray& Recs) {
  QStringList Result;
  for (const TTypeInfoRec& R : Recs)
    Result << QStringLiteral("%1.%2 %3").arg(R.ModuleIdent(), R.Name(), QFileInfo(R.PackageName()).fileName());
  Result.sort();
  return Result;
}

TOTAPackageType Class(const QString& Name, const QString& Unit) { return {ptkClass, Name, Unit}; }

// Adds a recorder for debug traces to the base fixture, since several tests can tell which path
// was taken only from the messages logged on the way.
class LoadedPackagesTypeInfoTest : public KyxModuleCacheTest {
 protected:
  // The base comes first because it brings up the host and the module caches. The library paths
  // start out empty, so a source file can be found through them only after a test seeds its own
  // folders.
  void SetUp() override {
    KyxModuleCacheTest::SetUp();
    SeedLibraryPaths(IDEBaseKey, QStringLiteral("Win32"), QString(), QString());
    SetDebugLogHook([this](const QString& Msg) { Traces << Msg; });
    FSavedCategories = DebugLogCategories.load();
    // Sets all 32 category bits, so no trace is dropped for its category and the tests can look
    // messages up by exact text.
    DebugLogCategories = 0xFFFFFFFF;
  }
  // The hook captures this fixture, so it is removed before anything else is taken down. Messages
  // logged by the base TearDown no longer reach Traces.
  void TearDown() override {
    SetDebugLogHook({});
    DebugLogCategories = FSavedCategories;
    KyxModuleCacheTest::TearDown();
  }
  void Install(const QString& FileName, const QString& Symbol, int Components, QList<TOTAPackageType> Types,
               bool IDEPackage = false) {
    Host.Ui().IDE().InstallPackage(Package(FileName, Symbol, Components, std::move(Types), IDEPackage));
  }
  // A store filled at once from the installed packages.
  static std::shared_ptr<TLoadedPackagesTypeInfo> LoadedStore() {
    // Loads synchronously, so the records can be checked as soon as the store is returned; the
    // delayed load has its own tests further down.
    auto Store = std::make_shared<TLoadedPackagesTypeInfo>();
    Store->LoadPackageInfo();
    return Store;
  }

  // Messages in the order they were logged. The list is not cleared between the rows of a table
  // test, so it covers the whole test.
  QStringList Traces;

 private:
  // Value of the global DebugLogCategories before SetUp changed it; TearDown puts it back for the
  // tests that follow.
  uint32_t FSavedCategories = 0;
};

// --- which packages ----------------------------------------------------------------------------

TEST_F(LoadedPackagesTypeInfoTest, PackageChoice) {
  struct TCase {
    const char* Name;
    QString FileName;
    QString Symbol;
    int Components;
    bool IDEPackage;
    bool Taken;
  };
  // The first two rows are taken although they have no components, and rtl even though it is an
  // IDE package in the IDE folder. The VCL row shows that the symbol file name is matched without
  // regard to case. The other rows differ in one condition at a time: a package is taken when it
  // is not an IDE package, lies outside the IDE folder and has at least one component.
  const TCase Cases[] = {
      {"rtl, an IDE package in the IDE folder", IDEFolder() + "/rtl290.bpl", "/ide/lib/rtl.dcp", 0, true, true},
      {"vcl by its symbol file, no components", "/pkgs/vcl290.bpl", "/ide/lib/VCL.dcp", 0, false, true},
      {"an IDE package", "/pkgs/ideext.bpl", "/ide/lib/ideext.dcp", 4, true, false},
      {"in the IDE folder", IDEFolder() + "/dclstd.bpl", "/ide/lib/dclstd.dcp", 4, false, false},
      {"without components", "/pkgs/runtimeonly.bpl", "/pkgs/runtimeonly.dcp", 0, false, false},
      {"with components", "/pkgs/comps.bpl", "/pkgs/comps.dcp", 1, false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Gives the row its own unit name, for example "vcl290" from "/pkgs/vcl290.bpl".
    const QString Unit = QFileInfo(Case.FileName).completeBaseName();
    // The ptkOther type is missing from the expected list even for a package that is taken: only
    // classes and interfaces become records.
    Install(Case.FileName, Case.Symbol, Case.Components,
            {Class(QStringLiteral("TC"), Unit), {ptkInterface, QStringLiteral("IC"), Unit}, {ptkOther, QStringLiteral("TO"), Unit}},
            Case.IDEPackage);
    const auto Store = LoadedStore();
    const QStringList Expected = Case.Taken ? QStringList({Unit + ".IC " + QFileInfo(Case.FileName).fileName(),
                                                           Unit + ".TC " + QFileInfo(Case.FileName).fileName()})
                                            : QStringList();
    EXPECT_EQ(Describe(Store->TypeInfoRecs()), Expected);
    // This answer is independent of whether the package is taken. The vcl row is taken but yields
    // false with 0 components; dclstd is skipped but yields true with 4.
    EXPECT_EQ(TLoadedPackagesTypeInfo::HasPackageComponents(Case.FileName), !Case.IDEPackage && Case.Components > 0);
    // Leaves the host empty for the next row, whose store would otherwise pick up this package
    // too. A failure here ends the test, as later rows would be meaningless.
    ASSERT_TRUE(Host.Ui().IDE().UninstallPackage(Case.FileName));
  }
  EXPECT_TRUE(Traces.contains(QStringLiteral("Adding hard coded package: /pkgs/vcl290.bpl")));
  EXPECT_TRUE(Traces.contains(QStringLiteral("Skipping IDE package: /ide/bin/dclstd.bpl")));
}

// Unit and type name together identify a type, compared without regard to case, so TFOO in
// shared.foo collides with TFoo in Shared.Foo. Only the colliding type is dropped: TBar from the
// same second package is still added.
TEST_F(LoadedPackagesTypeInfoTest, ATypeInTwoPackagesKeepsTheFirstWithTheDuplicateTraces) {
  Install(QStringLiteral("/pkgs/first.bpl"), QStringLiteral("first"), 1, {Class(QStringLiteral("TFoo"), QStringLiteral("Shared.Foo"))});
  Install(QStringLiteral("/pkgs/second.bpl"), QStringLiteral("second"), 1,
          {Class(QStringLiteral("TFOO"), QStringLiteral("shared.foo")), Class(QStringLiteral("TBar"), QStringLiteral("Shared.Foo"))});
  const auto Store = LoadedStore();
  EXPECT_EQ(Describe(Store->TypeInfoRecs()), QStringList({"Shared.Foo.TBar second.bpl", "Shared.Foo.TFoo first.bpl"}));
  // The row of asterisks opens the duplicate report. The two asserts make sure it was found and
  // that the three lines after it exist before mid() takes them.
  const int At = static_cast<int>(Traces.indexOf(QStringLiteral("*****************************")));
  ASSERT_GE(At, 0);
  ASSERT_LT(At + 3, Traces.size());
  EXPECT_EQ(Traces.mid(At + 1, 3), QStringList({"Duplicate type found: TFOO", "TFoo in Shared.Foo : /pkgs/first.bpl",
                                                "Duplicate TFOO in shared.foo : /pkgs/second.bpl"}));
}

TEST_F(LoadedPackagesTypeInfoTest, OnePackageLoadsAndRemovesByFileName) {
  // Loaded before anything is installed, so whatever the store holds later came in through the
  // calls that name a file.
  const auto Store = LoadedStore();
  Install(QStringLiteral("/pkgs/late.bpl"), QStringLiteral("late"), 1, {Class(QStringLiteral("TLate"), QStringLiteral("Late.Unit"))});
  Install(QStringLiteral("/pkgs/plain.bpl"), QStringLiteral("plain"), 0, {Class(QStringLiteral("TPlain"), QStringLiteral("Plain"))});
  // The file name matches despite its different case. The next two calls add nothing: plain.bpl
  // has no components and none.bpl is not installed.
  Store->LoadPackageInfo(QStringLiteral("/PKGS/LATE.bpl"));
  Store->LoadPackageInfo(QStringLiteral("/pkgs/plain.bpl"));
  Store->LoadPackageInfo(QStringLiteral("/pkgs/none.bpl"));
  EXPECT_EQ(Describe(Store->TypeInfoRecs()), QStringList{QStringLiteral("Late.Unit.TLate late.bpl")});
  TStringList Names;
  // TLate is a class, so asking for interfaces leaves the list empty; the same list then gains one
  // name when classes are asked for.
  Store->LoadClassesInList(TCodeItems{ckInterface}, Names);
  EXPECT_EQ(Names.Count(), 0);
  Store->LoadClassesInList(TCodeItems{ckClass}, Names);
  EXPECT_EQ(Names.Count(), 1);
  // Removal ignores case as well, and a unit leaves Modules() along with its last type.
  Store->RemovePackageInfo(QStringLiteral("/pkgs/LATE.BPL"));
  EXPECT_TRUE(Store->TypeInfoRecs().empty());
  EXPECT_EQ(Store->Modules().Count(), 0);
}

// --- locating a type -------------------------------------------------------------------------

TEST_F(LoadedPackagesTypeInfoTest, LocateModuleContainingType) {
  // Nothing is written below Lib, so Browse is the only folder holding a source, and it holds one
  // for Comps.Buttons alone.
  const QString Lib = Dir.File(QStringLiteral("lib"));
  const QString Browse = Dir.File(QStringLiteral("browse"));
  Dir.Write(QStringLiteral("browse/Comps.Buttons.pas"), "unit Comps.Buttons;");
  // The order matters: TButton is listed for Comps.Buttons first and Comps.Legacy second, and the
  // table expects the later one to be tried first.
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1,
          {Class(QStringLiteral("TButton"), QStringLiteral("Comps.Buttons")), Class(QStringLiteral("TButton"), QStringLiteral("Comps.Legacy")),
           Class(QStringLiteral("TNoSource"), QStringLiteral("Comps.Hidden")), {ptkInterface, QStringLiteral("IButton"), QStringLiteral("Comps.Buttons")}});
  struct TCase {
    const char* Name;
    QString TypeName;
    TCodeItems Kinds;
    // When true, the unit name is enough for an answer; when false, the unit's source must be
    // found on the search or browsing path and its file name is returned.
    bool JustFileName;
    QString Search, Browsing;
    QStringList Excluded;
    bool Found;
    QString Module;
  };
  const QString Source = Browse + QStringLiteral("/Comps.Buttons.pas");
  // TButton shows how candidates are passed over. By name alone the answer is Comps.Legacy; with
  // that unit excluded it is Comps.Buttons. When a file is required, Comps.Legacy has no source in
  // Browse, so the search moves on to Comps.Buttons.pas. With only Lib on the search path neither
  // candidate has a file and the lookup fails.
  const TCase Cases[] = {
      {"unit name, no file", "tnosource", TCodeItems{ckClass}, true, "", "", {}, true, "Comps.Hidden"},
      {"kind not asked", "IButton", TCodeItems{ckClass}, true, "", "", {}, false, ""},
      {"last candidate first", "TButton", TCodeItems{ckClass}, true, "", "", {}, true, "Comps.Legacy"},
      {"excluded unit passed over", "TButton", TCodeItems{ckClass}, true, "", "", {"Comps.Legacy"}, true, "Comps.Buttons"},
      {"no file on the paths", "TNoSource", TCodeItems{ckClass}, false, Lib, Browse, {}, false, ""},
      {"file on the browsing path", "TButton", TCodeItems{ckClass}, false, Lib, Browse, {}, true, Source},
      {"not on any path", "TButton", TCodeItems{ckClass}, false, Lib, "", {}, false, ""},
      {"interface on the search path", "IButton", TCodeItems{ckInterface}, false, Browse, "", {}, true, Source},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Paths and exclusions are set anew for the row before its store is made, so nothing carries
    // over from the row before.
    SeedLibraryPaths(IDEBaseKey, QStringLiteral("Win32"), Case.Search, Case.Browsing);
    TStringList Excluded;
    for (const QString& E : Case.Excluded) Excluded.Add(E);
    KnownModulesCache->SetExcludedPackageModules(Excluded);
    const auto Store = LoadedStore();
    // Starts with a value no row expects, so a lookup that returns true without setting the module
    // is noticed.
    QString Module = QStringLiteral("stale");
    TCodeItemKind Kind = ckNone;
    EXPECT_EQ(Store->LocateModuleContainingType(Case.TypeName, Case.Kinds, Module, Kind, Case.JustFileName), Case.Found);
    if (Case.Found) {
      EXPECT_EQ(QDir::cleanPath(Module), QDir::cleanPath(Case.Module));
      EXPECT_EQ(Kind, Case.Kinds.Contains(ckInterface) ? ckInterface : ckClass);
    }
  }
}

TEST_F(LoadedPackagesTypeInfoTest, TheCachesFallbackTrapsAnIllegalPackageUnitName) {
  Install(QStringLiteral("/pkgs/odd.bpl"), QStringLiteral("odd"), 1,
          {Class(QStringLiteral("TOdd"), QStringLiteral("Odd Unit")), Class(QStringLiteral("TGood"), QStringLiteral("Good.Unit"))});
  TKyxModuleCache* C = Cache();
  QString Module;
  // A try block instead of EXPECT_THROW, because the message is checked too: it has to name both
  // the unit and the type. ADD_FAILURE is reached only if the call returns.
  try {
    C->LocateModuleContainingClass(lanPascal, QStringLiteral("TOdd"), TCodeItems{ckClass}, Module, true);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Trapped illegal module name Odd Unit in package module for type TOdd"));
  }
  TTypeLocationList Locations;
  // The variant that collects locations throws for the same unit name and leaves the caller's list
  // empty.
  EXPECT_THROW(C->GetModulesContainingType(lanPascal, QStringLiteral("TOdd"), TCodeItems{ckClass}, TClassAspect{}, true, Locations),
               EKvToolsException);
  EXPECT_EQ(Locations.Count(), 0);

  // The illegal unit name does not spoil the rest of its package: TGood from the same odd.bpl is
  // still found, by both lookups.
  C->GetModulesContainingType(lanPascal, QStringLiteral("TGood"), TCodeItems{ckClass}, TClassAspect{}, true, Locations);
  ASSERT_EQ(Locations.Count(), 1);
  EXPECT_EQ(Locations.Types(0)->Module(), QStringLiteral("Good.Unit"));
  EXPECT_TRUE(Locations.Types(0)->JustFileName());
  EXPECT_TRUE(C->LocateModuleContainingClass(lanPascal, QStringLiteral("TGood"), TCodeItems{ckClass}, Module, true));
  EXPECT_EQ(Module, QStringLiteral("Good.Unit"));
  EXPECT_TRUE(Traces.contains(QStringLiteral("Kyx ModCache: PackagesInfo returned: True (Good.Unit)")));

  // Switched off, or asked for another language: the packages are not asked.
  C->SetUsePackageInfo(false);
  // The TOdd lookup that threw above now just returns false, which shows that the package records
  // were not consulted.
  EXPECT_FALSE(C->LocateModuleContainingClass(lanPascal, QStringLiteral("TOdd"), TCodeItems{ckClass}, Module, true));
  const auto Classes = TModuleCache::CreateSortedStringList();
  C->LoadClassesInList(*Classes, TCodeItems{ckClass}, lanPascal);
  EXPECT_EQ(Classes->IndexOf(QStringLiteral("TGood")), -1);
  C->SetUsePackageInfo(true);
  C->LoadClassesInList(*Classes, TCodeItems{ckClass}, lanPascal);
  // Only presence is checked, since the position in the sorted list depends on what other names it
  // holds.
  EXPECT_GE(Classes->IndexOf(QStringLiteral("TGood")), 0);
}

// TFoo exists both in a package and in a source unit. The source unit wins, and the missing trace
// shows that the packages were not even consulted.
TEST_F(LoadedPackagesTypeInfoTest, SourcesAnswerBeforeThePackages) {
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1, {Class(QStringLiteral("TFoo"), QStringLiteral("Pkg.Foo"))});
  const QString File = WriteUnit(QStringLiteral("SrcFoo"), {QStringLiteral("TFoo")});
  TKyxModuleCache* C = Cache();
  C->ReferToModule(File);
  QString Module;
  ASSERT_TRUE(C->LocateModuleContainingClass(lanPascal, QStringLiteral("TFoo"), TCodeItems{ckClass}, Module, true));
  EXPECT_EQ(QFileInfo(Module).completeBaseName(), QStringLiteral("SrcFoo"));
  EXPECT_FALSE(Traces.contains(QStringLiteral("Kyx ModCache: Accessing PackagesInfo")));
}

TEST_F(LoadedPackagesTypeInfoTest, WithoutPackageServicesTheCacheAnswersFromSourcesOnly) {
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1, {Class(QStringLiteral("TPkg"), QStringLiteral("Pkg.Unit"))});
  // Switched off before Cache() first makes the cache, so the cache has to start up without the
  // service. The installed package is there, but its types cannot be read.
  Host.SetServiceEnabled(IOTAPackageServices::IID, false);
  EXPECT_THROW(TLoadedPackagesTypeInfo::GetOTAPackageServices(), EKyxException);
  const QString File = WriteUnit(QStringLiteral("Src"), {QStringLiteral("TSrc")});
  TKyxModuleCache* C = Cache();
  ASSERT_NE(C, nullptr);
  // Asking for the service directly throws, but making the cache does not: it ends up with an
  // empty package store and a trace giving the reason.
  ASSERT_TRUE(C->PackagesInfo());
  EXPECT_TRUE(C->PackagesInfo()->TypeInfoRecs().empty());
  EXPECT_TRUE(Traces.contains(QStringLiteral("Package type information not loaded: IOTAPAckageServices not available")));
  C->ReferToModule(File);
  QString Module;
  EXPECT_TRUE(C->LocateModuleContainingClass(lanPascal, QStringLiteral("TSrc"), TCodeItems{ckClass}, Module, true));
  EXPECT_FALSE(C->LocateModuleContainingClass(lanPascal, QStringLiteral("TPkg"), TCodeItems{ckClass}, Module, true));
  bool Cancel = false;
  // A package notification arriving while the service is missing must not let an exception out to
  // the IDE.
  EXPECT_NO_THROW(C->IDEFileNotification(ofnPackageInstalled, QStringLiteral("/pkgs/more.bpl"), Cancel));
}

// --- the trace file and the delayed load -----------------------------------------------------

TEST_F(LoadedPackagesTypeInfoTest, LogTypesWritesOneUtf8LinePerRecord) {
  const TTypeInfoRecArray Recs = {TTypeInfoRec(TTypeKind::tkClass, QStringLiteral("TÄpfel"), QStringLiteral("Obst.Äpfel"), QStringLiteral("p")),
                                  TTypeInfoRec(TTypeKind::tkInterface, QStringLiteral("IBirne"), QStringLiteral("Obst"), QStringLiteral("p"))};
  TLoadedPackagesTypeInfo::LogTypes(Recs);
  QFile File(TLoadedPackagesTypeInfo::TypeInfoLogFileName());
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // A line holds unit and type but not the package, in the order of the array. The whole file is
  // compared, so LogTypes has to replace earlier content rather than append to it.
  EXPECT_EQ(QString::fromUtf8(File.readAll()), QStringLiteral("Obst.Äpfel - TÄpfel\nObst - IBirne\n"));
}

TEST_F(LoadedPackagesTypeInfoTest, ADelayedLoadMergesOnTheMainThread) {
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1, {Class(QStringLiteral("TLate"), QStringLiteral("Late.Unit"))});
  int Changes = 0;
  // Subscribed before the load starts, so the message sent by the merge cannot be missed.
  const int Subscription = TClassListChanged::Subscribe([&](TObject*, TMessageBase&) { ++Changes; });
  auto Store = std::make_shared<TLoadedPackagesTypeInfo>();
  Store->DelayLoadPackageInfo();
  QElapsedTimer Waited;
  Waited.start();
  while (Store->DelayLoadPending() && Waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The subscriber refers to the local counter, so it has to be gone before the test returns.
  TClassListChanged::Unsubscribe(Subscription, true);
  EXPECT_FALSE(Store->DelayLoadPending());
  EXPECT_EQ(Describe(Store->TypeInfoRecs()), QStringList{QStringLiteral("Late.Unit.TLate comps.bpl")});
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(QFile::exists(TLoadedPackagesTypeInfo::TypeInfoLogFileName()));
}

TEST_F(LoadedPackagesTypeInfoTest, CancellingADelayedLoadMergesNothing) {
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1, {Class(QStringLiteral("TLate"), QStringLiteral("Late.Unit"))});
  // Observes the store without keeping it alive, so expiry shows that the last owner has let go.
  std::weak_ptr<TLoadedPackagesTypeInfo> Weak;
  {
    auto Store = std::make_shared<TLoadedPackagesTypeInfo>();
    Weak = Store;
    Store->DelayLoadPackageInfo();
    Store->CancelDelayLoad();
    EXPECT_FALSE(Store->DelayLoadPending());
    EXPECT_TRUE(Store->TypeInfoRecs().empty());
  }
  // Checked before any events run: once Store leaves its block nothing else may hold the object,
  // so cancelling must already have dropped the task's reference.
  EXPECT_TRUE(Weak.expired()) << "the task let go of the store";
  // Delivers whatever may still be queued for the main thread, so a merge left over from the
  // cancelled load would run while the test is still watching.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Weak.expired());
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

// The task keeps a store that its owner let go of alive until the merge has run on the main
// thread; the merge lets go of it last.
TEST_F(LoadedPackagesTypeInfoTest, ADelayedLoadKeepsAReleasedStoreUntilTheMerge) {
  Install(QStringLiteral("/pkgs/comps.bpl"), QStringLiteral("comps"), 1, {Class(QStringLiteral("TLate"), QStringLiteral("Late.Unit"))});
  int Changes = 0;
  const int Subscription = TClassListChanged::Subscribe([&](TObject*, TMessageBase&) { ++Changes; });
  std::weak_ptr<TLoadedPackagesTypeInfo> Weak;
  {
    auto Store = std::make_shared<TLoadedPackagesTypeInfo>();
    Weak = Store;
    // Unlike the test before, the load is not cancelled; the only owner simply goes away at the
    // end of the block.
    Store->DelayLoadPackageInfo();
  }
  // Events have to be processed here because the merge runs on this thread; after 5000 ms the wait
  // gives up and the test fails instead of hanging.
  EXPECT_TRUE(RunEventsUntil([&] { return Weak.expired(); }, 5000));
  TClassListChanged::Unsubscribe(Subscription, true);
  // Expiry alone would also fit a load that was dropped; the single change message shows that the
  // merge really ran.
  EXPECT_EQ(Changes, 1);
}

}  // namespace
}  // namespace kyx::test
