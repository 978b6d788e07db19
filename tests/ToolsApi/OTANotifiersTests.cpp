// The notifier hub against the stand-in IDE: held-back unit openings, the notifiers registered
// on what is open (read from the host's leftovers), the hub's events in order, and destruction
// that leaves nothing registered or wired.
#include "ToolsApi/OTANotifiers.h"

#include "Common/JarnexLog.h"
#include "Platform/Rtl/SysUtils.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/DebugLog.h"
#include "World/Timers.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::test::TempDir;

// Events holds what the hub reported, as one line for each event in the order they came, while
// Registered asks the host what is registered, independent of the hub's own lists. SetUp makes no
// hub, because some tests must open files first to see the hub pick them up when it is made.
class OTANotifiersTest : public kyx::test::OTAUtilsTest {
 protected:
  // The tick source is set before the timers start, so the pool counts from FTicks from the
  // beginning. OTANotifiersStartUp also restarts the numbering of the notifiers for each test.
  void SetUp() override {
    OTAUtilsTest::SetUp();
    SetTickCountSource([this] { return FTicks; });
    InitializeTimers();
    OTANotifiersStartUp();
  }
  // The hub goes first, while the host it is registered with and the pool its retry timer runs in
  // still exist.
  void TearDown() override {
    Hub.reset();
    FinalizeTimers();
    SetTickCountSource({});
    OTAUtilsTest::TearDown();
  }

  // Makes the hub and records each of its events as one line naming the file.
  void MakeHub() {
    // The handlers are set only after Create returns, so Events cannot show anything reported
    // while the hub was being made. They capture this fixture and must not be called after it is
    // gone.
    Hub = TOTANotifications::Create();
    Hub->OnFileNotification = [this](TOTAFileNotification Code, const QString& FileName, bool&) {
      Events << QStringLiteral("File %1 %2").arg(NotifyCodeName(Code), Short(FileName));
    };
    Hub->OnEditorDestroyed = [this](const std::shared_ptr<IOTAEditor>& E) { Events << QStringLiteral("EditorDestroyed ") + Short(E->FileName()); };
    Hub->OnEditorModified = [this](const std::shared_ptr<IOTAEditor>& E) { Events << QStringLiteral("EditorModified ") + Short(E->FileName()); };
    Hub->OnModuleModified = [this](const std::shared_ptr<IOTAModule>& M) { Events << QStringLiteral("ModuleModified ") + Short(M->FileName()); };
    Hub->OnModuleSaved = [this](const std::shared_ptr<IOTAModule>& M) { Events << QStringLiteral("ModuleSaved ") + Short(M->FileName()); };
    Hub->OnModuleRenamed = [this](const std::shared_ptr<IOTAModule>&, const QString& Old, const QString& New) {
      Events << QStringLiteral("ModuleRenamed %1 %2").arg(Short(Old), Short(New));
    };
    Hub->OnViewActivated = [this](const std::shared_ptr<IOTAEditView>& V) { Events << QStringLiteral("ViewActivated ") + Short(V->Buffer()->FileName()); };
    Hub->OnViewNotification = [this](const std::shared_ptr<IOTAEditView>& V, TOperation Op) {
      Events << QStringLiteral("ViewNotification %1 %2").arg(Op == opInsert ? QStringLiteral("opInsert") : QStringLiteral("opRemove"), Short(V->Buffer()->FileName()));
    };
  }
  // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name stays;
  // "/p/U.pas" gives "U.pas".
  static QString Short(const QString& FileName) { return FileName.mid(FileName.lastIndexOf(u'/') + 1); }
  std::shared_ptr<IOTAEditBuffer> Open(const QString& Name, const std::string& Text = "unit U;") {
    return Host.OpenBuffer(Dir.File(Name), Text);
  }
  // How many registrations of a kind ("IDE notifier", "editor notifier", "module notifier")
  // the host lists, and those on one file.
  int Registered(const QString& Kind, const QString& On = {}) {
    // Counts lines of the form "kind ... on file". The space added after the kind and the " on "
    // before the file keep longer names from matching by accident: "D.pas" does not match a line
    // ending in " on AD.pas". The file is given without its folder.
    int Count = 0;
    for (const QString& Line : Host.Leftovers())
      if (Line.startsWith(Kind + u' ') && (On.isEmpty() || Line.endsWith(QStringLiteral(" on ") + On))) ++Count;
    return Count;
  }
  // Needs MakeHub first, since the hub pointer is empty until then.
  TOTAIDENotifier& IDE() { return *Hub->IDENotifier(); }
  void Advance(std::uint32_t Ms) {
    FTicks += Ms;
    TimerPool()->Tick();
  }

  TempDir Dir;
  std::unique_ptr<TOTANotifications> Hub;
  QStringList Events;
  std::uint32_t FTicks = 1000;
};

// The parameter is both the value given to SetFormNameQuirk and the number of retry ticks the
// opening must wait. With 3, it is still held back before ticks 0, 1 and 2 and is reported by the
// last of them.
class HoldBackTest : public OTANotifiersTest, public ::testing::WithParamInterface<int> {};

TEST_P(HoldBackTest, AUnitOpeningWaitsUntilItsModuleReportsTheUnit) {
  const int Queries = GetParam();
  MakeHub();
  // Set before the file is opened, because the opening already looks at the module: with 0 the
  // event must be out at once, with no timer running.
  Host.SetFormNameQuirk(Queries);
  Open(QStringLiteral("U.pas"));
  const QString Opened = QStringLiteral("File ofnFileOpened U.pas");
  for (int Tick = 0; Tick < Queries; ++Tick) {
    EXPECT_FALSE(Events.contains(Opened)) << "tick " << Tick;
    EXPECT_EQ(IDE().BugFixFiles(), QStringList({Dir.File(QStringLiteral("U.pas"))}));
    EXPECT_TRUE(IDE().DFMDebugTimer().Enabled());
    EXPECT_EQ(IDE().DFMDebugTimer().Interval(), 50);
    IDE().DFMDebugTimerTick();
  }
  EXPECT_EQ(Events.count(Opened), 1);
  EXPECT_TRUE(IDE().BugFixFiles().isEmpty());
  EXPECT_FALSE(IDE().DFMDebugTimer().Enabled());
  // Holding the opening back also delays its notifiers, and the retries must not install them more
  // than once.
  EXPECT_EQ(Hub->ModuleNotifiers().size(), 1u);
  EXPECT_EQ(Hub->ModuleNotifiers()[0]->FileName(), Dir.File(QStringLiteral("U.pas")));
  EXPECT_EQ(Hub->EditorNotifiers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Queries, HoldBackTest, ::testing::Values(0, 1, 3));

TEST_F(OTANotifiersTest, ThePoolRunsTheRetryEveryFiftyMilliseconds) {
  MakeHub();
  // Two ticks are needed. Each advance of 60 ms passes the 50 ms interval once, so the first
  // leaves the file held back and the second lets it through.
  Host.SetFormNameQuirk(2);
  Open(QStringLiteral("U.pas"));
  Advance(60);
  EXPECT_TRUE(Events.filter(QStringLiteral("ofnFileOpened")).isEmpty());
  Advance(60);
  EXPECT_EQ(Events.filter(QStringLiteral("ofnFileOpened")).size(), 1);
}

TEST_F(OTANotifiersTest, AModuleClosedBeforeTheTickDropsTheOpening) {
  MakeHub();
  // Five is more than the single tick below could use up, so the list can become empty only
  // because the module is gone.
  Host.SetFormNameQuirk(5);
  const auto Buffer = Open(QStringLiteral("U.pas"));
  Host.CloseBuffer(Buffer);
  // Removes the events of the closing, so that whatever is found below comes from the tick itself.
  Events.clear();
  IDE().DFMDebugTimerTick();
  EXPECT_TRUE(Events.isEmpty()) << Events.join(u'\n').toStdString();
  EXPECT_TRUE(IDE().BugFixFiles().isEmpty());
  EXPECT_FALSE(IDE().DFMDebugTimer().Enabled());
}

TEST_F(OTANotifiersTest, MoreThanAHundredHeldBackFilesAreCleared) {
  MakeHub();
  // High enough that no module reports its unit during the test; the files can leave the list only
  // by being cleared.
  Host.SetFormNameQuirk(1000);
  // Opens U0.pas to U100.pas, which is 101 files and so one over the limit of a hundred.
  for (int I = 0; I < 101; ++I) Open(QStringLiteral("U%1.pas").arg(I));
  EXPECT_EQ(IDE().BugFixFiles().size(), 101);
  EXPECT_EQ(IDE().BugFixFiles().front(), Dir.File(QStringLiteral("U100.pas"))) << "newest first";
  // This tick switches the timer on again before it clears the list, so the timer runs once more
  // with nothing to do. The next tick finds the list empty and leaves it off.
  IDE().DFMDebugTimerTick();
  EXPECT_TRUE(IDE().BugFixFiles().isEmpty());
  EXPECT_TRUE(IDE().DFMDebugTimer().Enabled()) << "re-armed before the backlog went";
  IDE().DFMDebugTimerTick();
  EXPECT_TRUE(IDE().BugFixFiles().isEmpty());
  EXPECT_FALSE(IDE().DFMDebugTimer().Enabled());
  // Cleared openings are lost: no event for them is sent later.
  EXPECT_TRUE(Events.filter(QStringLiteral("ofnFileOpened")).isEmpty());
}

TEST_F(OTANotifiersTest, TheHubWatchesWhatIsOpenOnceEach) {
  // Opened before the hub exists, so their notifiers can come only from what the hub installs when
  // it is made.
  Open(QStringLiteral("A.pas"));
  Open(QStringLiteral("B.pas"));
  Open(QStringLiteral("C.pas"));
  MakeHub();
  EXPECT_EQ(Registered(QStringLiteral("IDE notifier")), 1);
  EXPECT_EQ(Registered(QStringLiteral("editor notifier")), 3);
  EXPECT_EQ(Registered(QStringLiteral("module notifier")), 3);
  EXPECT_EQ(Hub->EditorNotifiers().size(), 3u);

  // A second run over the same open files must find them already watched and add nothing.
  Hub->InstallInitialNotifiers();
  EXPECT_EQ(Registered(QStringLiteral("editor notifier")), 3);
  EXPECT_EQ(Registered(QStringLiteral("module notifier")), 3);

  // Opened while the hub is running, so this file gets its two notifiers through the opening event
  // instead.
  Open(QStringLiteral("D.pas"));
  EXPECT_EQ(Registered(QStringLiteral("editor notifier")), 4);
  EXPECT_EQ(Registered(QStringLiteral("module notifier")), 4);

  // Opened again: the event passes, nothing more is installed.
  Events.clear();
  Host.FireFileNotification(ofnFileOpened, Dir.File(QStringLiteral("D.pas")));
  EXPECT_EQ(Events, QStringList({QStringLiteral("File ofnFileOpened D.pas")}));
  EXPECT_EQ(Registered(QStringLiteral("editor notifier"), QStringLiteral("D.pas")), 1);
  EXPECT_EQ(Registered(QStringLiteral("module notifier"), QStringLiteral("D.pas")), 1);
  EXPECT_EQ(Registered(QStringLiteral("IDE notifier")), 1);
}

TEST_F(OTANotifiersTest, AnOpeningWithoutModuleIsDropped) {
  MakeHub();
  Host.FireFileNotification(ofnFileOpened, QStringLiteral("/nowhere/X.pas"));
  // Only openings need a module. The closing of the same unknown file is passed on.
  Host.FireFileNotification(ofnFileClosing, QStringLiteral("/nowhere/X.pas"));
  EXPECT_EQ(Events, QStringList({QStringLiteral("File ofnFileClosing X.pas")}));
}

TEST_F(OTANotifiersTest, AProjectPutsOneEditorNotifierOnItsProgramSource) {
  DebugLogCategories = OTANotifierTrace;
  QStringList Log;
  // The hook holds a reference to the local Log, so it has to be taken out again before this test
  // returns.
  SetDebugLogHook([&Log](const QString& Line) { Log << Line; });
  MakeHub();
  Host.OpenProject(Dir.File(QStringLiteral("P.dproj")), "program P;\r\nbegin\r\nend.");
  SetDebugLogHook({});
  DebugLogCategories = 0;
  // The project file is P.dproj, but the editor notifier sits on the program source P.dpr. The
  // project still counts as one module.
  EXPECT_EQ(Registered(QStringLiteral("editor notifier"), QStringLiteral("P.dpr")), 1);
  EXPECT_EQ(Registered(QStringLiteral("module notifier")), 1);
  EXPECT_TRUE(Log.contains(QStringLiteral("Installed BDS project source notifier: ") + Dir.File(QStringLiteral("P.dpr"))))
      << Log.join(u'\n').toStdString();
  EXPECT_TRUE(Log.contains(QStringLiteral("IDENotification: ") + Dir.File(QStringLiteral("P.dproj")) +
                           QStringLiteral(" : ofnFileOpened")));
}

TEST_F(OTANotifiersTest, TheHubsEventsInOrder) {
  MakeHub();
  const auto A = Open(QStringLiteral("A.pas"));
  // The whole list is compared here and below, not just searched, so an extra event or a changed
  // order fails the test. That is why Events is cleared before each step.
  EXPECT_EQ(Events, QStringList({QStringLiteral("File ofnFileOpened A.pas"), QStringLiteral("ViewNotification opInsert A.pas"),
                                 QStringLiteral("ViewActivated A.pas")}));
  Events.clear();
  // One change to the text is reported twice, first for the editor and then for its module.
  Host.TypeText(A, "x");
  EXPECT_EQ(Events, QStringList({QStringLiteral("EditorModified A.pas"), QStringLiteral("ModuleModified A.pas")}));
  Events.clear();
  ASSERT_TRUE(ToolsAPIUtils().GetModuleServices()->FindModule(Dir.File(QStringLiteral("A.pas")))->Save());
  EXPECT_EQ(Events, QStringList({QStringLiteral("ModuleSaved A.pas")}));

  // Opening B makes it the active view, so that switching back to A is a real change and gives an
  // event.
  const auto B = Open(QStringLiteral("B.pas"));
  Events.clear();
  Host.SwitchTo(A);
  EXPECT_EQ(Events, QStringList({QStringLiteral("ViewActivated A.pas")}));
  Events.clear();
  Host.CloseBuffer(A);
  // The closing is announced while the view is still there; then the view goes, then the editor,
  // and last B becomes active. Afterwards the hub's lists hold only the notifiers of B.
  EXPECT_EQ(Events, QStringList({QStringLiteral("File ofnFileClosing A.pas"), QStringLiteral("ViewNotification opRemove A.pas"),
                                 QStringLiteral("EditorDestroyed A.pas"), QStringLiteral("ViewActivated B.pas")}));
  ASSERT_EQ(Hub->ModuleNotifiers().size(), 1u);
  EXPECT_EQ(Short(Hub->ModuleNotifiers()[0]->FileName()), QStringLiteral("B.pas"));
  ASSERT_EQ(Hub->EditorNotifiers().size(), 1u);

  Events.clear();
  Host.Rename(B, Dir.File(QStringLiteral("C.pas")));
  // The second rename must name C.pas as the old file, so the notifier has to take over the new
  // name after each rename and not keep the one it started with.
  Host.Rename(B, Dir.File(QStringLiteral("D.pas")));
  EXPECT_EQ(Events, QStringList({QStringLiteral("ModuleRenamed B.pas C.pas"), QStringLiteral("ModuleRenamed C.pas D.pas")}));
}

TEST_F(OTANotifiersTest, CheckOverwriteAsksItsHandler) {
  const auto A = Open(QStringLiteral("A.pas"));
  const auto Module = ToolsAPIUtils().GetModuleServices()->FindModule(Dir.File(QStringLiteral("A.pas")));
  // Made directly and without a hub. With no handler set the answer is true; once there is one,
  // its answer is returned and it is given the module passed in here.
  TOTAModuleNotifier Notifier(Module);
  EXPECT_TRUE(Notifier.CheckOverwrite());
  std::shared_ptr<IOTAModule> Asked;
  Notifier.OnCheckOverwrite = [&](const std::shared_ptr<IOTAModule>& M) {
    Asked = M;
    return false;
  };
  EXPECT_FALSE(Notifier.CheckOverwrite());
  EXPECT_EQ(Asked, Module);
}

TEST_F(OTANotifiersTest, NotifiersAreNumberedFromOneAfterTheStartUp) {
  TOTAIDENotifier First;
  TOTAIDENotifier Second;
  EXPECT_EQ(First.InstanceID(), 1u);
  EXPECT_EQ(Second.InstanceID(), 2u);
  // The count starts again although First and Second are still alive, so a number is unique only
  // among notifiers made since the last start-up.
  OTANotifiersStartUp();
  TOTAIDENotifier Third;
  EXPECT_EQ(Third.InstanceID(), 1u);
  // The index stays -1 here because this notifier was never registered with the host.
  EXPECT_EQ(Third.Index(), -1);
}

TEST(OTANotifiersNames, NotifyCodesByName) {
  EXPECT_EQ(NotifyCodeName(ofnFileOpened), QStringLiteral("ofnFileOpened"));
  EXPECT_EQ(NotifyCodeName(ofnActiveProjectChanged), QStringLiteral("ofnActiveProjectChanged"));
  // A code outside the known values must not fail; it gives its number followed by a fixed text.
  EXPECT_EQ(NotifyCodeName(static_cast<TOTAFileNotification>(42)), QStringLiteral("42 (no Type info)"));
}

TEST_F(OTANotifiersTest, DestroyingTheHubLeavesNothingRegistered) {
  Open(QStringLiteral("A.pas"));
  Open(QStringLiteral("B.pas"));
  MakeHub();
  Host.OpenProject(Dir.File(QStringLiteral("P.dproj")), "program P;");
  // The two units and the project's program source have one editor notifier each, and the two
  // units and the project one module notifier each: 1 + 3 + 3 = 7.
  EXPECT_EQ(NotifierLeftovers().size(), 7) << "one IDE notifier, three editor and three module notifiers";
  Hub.reset();
  EXPECT_TRUE(NotifierLeftovers().isEmpty()) << NotifierLeftovers().join(u'\n').toStdString();
}

TEST_F(OTANotifiersTest, AHubFailingItsStartRemovesWhatItRegistered) {
  Open(QStringLiteral("A.pas"));
  // Without the editor services Create throws partway. The caller then has no hub to destroy, so
  // the failed start has to take back its own registrations.
  Host.SetServiceEnabled(IOTAEditorServices::IID, false);
  EXPECT_THROW(TOTANotifications::Create(), EIntfCastError);
  // The services are switched on again before the leftovers are read and the fixture is taken
  // down.
  Host.SetServiceEnabled(IOTAEditorServices::IID, true);
  EXPECT_TRUE(NotifierLeftovers().isEmpty()) << NotifierLeftovers().join(u'\n').toStdString();
}

TEST_F(OTANotifiersTest, AHubDestroyedAfterTheRootWasReleasedUnwiresWhatTheIDEStillHolds) {
  const auto A = Open(QStringLiteral("A.pas"));
  MakeHub();
  // Set after A.pas was opened, so only U.pas is held back, and its retry timer is sure to be
  // running when the hub is destroyed.
  Host.SetFormNameQuirk(1000);
  Open(QStringLiteral("U.pas"));
  ASSERT_TRUE(IDE().DFMDebugTimer().Enabled());
  Events.clear();

  Host.ReleaseRoot();
  // From here the hub can no longer reach the services to unregister itself. It has to cut the
  // links from its notifiers instead, because the host keeps them and goes on calling them.
  ASSERT_TRUE(BorlandIDEServices.expired());
  Hub.reset();
  EXPECT_EQ(Registered(QStringLiteral("IDE notifier")), 1) << "the services are gone: it cannot be removed";

  // The pending retry, typing into a buffer and the IDE's closing reach no freed object.
  Advance(100);
  // Each advance is twice the 50 ms interval, so a retry still wired to the freed hub would fire
  // here.
  Advance(100);
  Host.TypeText(A, "x");
  // Closes the host while the IDE notifier is still registered. The handlers would add a line for
  // each call that got through, so an empty Events shows that none did.
  Host.ShutDown();
  QElapsedTimer Pump;
  Pump.start();
  while (Pump.elapsed() < 100) QCoreApplication::processEvents();
  EXPECT_TRUE(Events.isEmpty()) << Events.join(u'\n').toStdString();
}

}  // namespace
