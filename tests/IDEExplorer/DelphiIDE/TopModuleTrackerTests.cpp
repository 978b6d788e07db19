// The top-module tracker on the stand-in host: delayed switches driven by a test clock and the
// pool's tick, the order observers hear a switch in, queued view messages, saves and edits.
#include "TopModuleTrackerTestSupport.h"

#include "Editing/KyxHistories.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Timers.h"

#include <QCoreApplication>
#include <QFile>

namespace kyx::test {
namespace {

// Looks the module up in the host by file name, because the hub's saved and modified notifications
// take a module and not a name.
std::shared_ptr<ota::IOTAModule> HostModuleOf(const QString& FileName) {
  return ToolsAPIUtils().GetModuleServices()->FindModule(FileName);
}

// IDE integration options with a fixed un-elide mode.
class TTrackerUnElideOptions : public TIDEIntegrationOptions {
 public:
  // The mode is fixed at construction, so a test installs a new object for each mode it tries. The
  // base fixture's TearDown takes the last one out again.
  explicit TTrackerUnElideOptions(TAutoUnElideMode AMode) : Mode(AMode) {}
  TAutoUnElideMode GetUnElideMode() const override { return Mode; }
  TAutoUnElideMode Mode;
};

// A host-neutral tracker whose hooks can fail: Initialize raises when asked, and message 1030
// is a message method that raises.
class TFailingTracker : public TTopModuleTracker {
 public:
  explicit TFailingTracker(bool AFailInitialize) : FFailInitialize(AFailInitialize) {}

 protected:
  // The link is the Delphi one although the tracker derives from the neutral base, which leaves
  // the failing hooks as the part under test.
  std::unique_ptr<TKyxModuleLink> CreateModuleLink() override { return std::make_unique<TDelphiModuleLink>(); }
  // An empty name reports no top module, so this tracker names no unit to link.
  QString GetTopModuleName() override { return QString(); }
  void Initialize() override {
    if (FFailInitialize) throw EKvToolsException(QStringLiteral("no hub"));
  }
  // The exception leaves from inside the message dispatch, as it would from a real message method.
  // Other messages keep the base class's handling.
  int WndProc(int Msg) override {
    if (Msg == 1030) throw EKvToolsException(QStringLiteral("message 1030 failed"));
    return TTopModuleTracker::WndProc(Msg);
  }

 private:
  bool FFailInitialize;
};

// Adds a borrowed pointer to the running tracker and a set of recording observers to the base
// fixture. Tests feed the tracker through SwitchToModule, the host or the hub, then move the clock
// or run posted events, and compare the linked file, the pending name and the recorded events.
class TopModuleTrackerTest : public TopModuleTrackerTestBase {
 protected:
  // The pointer is valid until the tracker is shut down. A test that shuts it down has to start
  // another and fetch the pointer again.
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    Tracker = TopModuleTracker();
  }
  // Observers go first, while the tracker they observe still exists; the base TearDown shuts it
  // down.
  void TearDown() override {
    Observers.clear();
    TopModuleTrackerTestBase::TearDown();
  }

  // Opens the unit and lets the tracker settle on it.
  std::shared_ptr<ota::IOTAEditBuffer> OpenSettled(const QString& Name) {
    // Hides the base fixture's method of the same name: the unit is made by OpenUnit under the
    // given name and not read from the fixture file.
    const auto Buffer = OpenUnit(Name, {});
    Host.SwitchTo(Buffer);
    // 1000 ms is well over the 200 ms delay set by the base SetUp, so one tick is enough for the
    // delayed switch.
    Advance(1000);
    return Buffer;
  }
  QString Linked() const { return QFileInfo(Tracker->ModuleLink()->GetModuleID()).fileName(); }
  // The cast holds for the tracker started by TopModuleTrackerStartUp, not for a TFailingTracker
  // installed in its place.
  TDelphiTopModuleTracker* Delphi() const { return static_cast<TDelphiTopModuleTracker*>(Tracker); }

  // An observer recording its events, each prefixed with Tag.
  TTopModuleObserver* AddObserver(const QString& Tag) {
    // The handlers capture Tag by value, since they outlive this call, and write to the shared
    // Events list. That makes the order between several observers visible.
    auto Observer = std::make_unique<TTopModuleObserver>();
    Observer->OnModuleChanging = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Changing"); };
    Observer->OnChange = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Change"); };
    Observer->OnModuleStateChange = [this, Tag](TObject*, TModuleInfoState S) {
      Events << Tag + QStringLiteral("State:") + QString::number(S);
    };
    Observer->OnModuleChanged = [this, Tag](TObject*) { Events << Tag + QStringLiteral("Changed"); };
    Observers.push_back(std::move(Observer));
    // The raw pointer stays good when the vector grows, because only the owning pointers move and
    // not the observers.
    return Observers.back().get();
  }

  TTopModuleTracker* Tracker = nullptr;
  // Owns the observers, so a test destroys one by resetting its entry.
  std::vector<std::unique_ptr<TTopModuleObserver>> Observers;
  QStringList Events;
};

// Counted from the first request, A is asked for at 0, B at 100 and A again at 150 ms. The last
// request sets the wait, so with a delay of 200 the switch is still open at 350 and happens at
// 351.
TEST_F(TopModuleTrackerTest, TabsABAWithinTheDelayEndOnAOneFullDelayAfterTheRequestForA) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  const auto B = OpenSettled(QStringLiteral("UnitB"));
  ASSERT_EQ(Linked(), QStringLiteral("UnitB.pas"));
  Host.SwitchTo(A);
  EXPECT_EQ(Tracker->ModuleLink()->InfoID(), 0) << "the old unit goes at once";
  Advance(100);
  Host.SwitchTo(B);
  Advance(50);
  Host.SwitchTo(A);
  EXPECT_EQ(Tracker->PendingModule(), A->FileName());
  Advance(150);
  Tracker->SwitchToModule(A->FileName());  // a repeated request does not restart the wait
  Advance(50);  // the pool fires once more than the interval has passed
  EXPECT_EQ(Tracker->ModuleLink()->InfoID(), 0);
  Advance(1);
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas"));
  EXPECT_TRUE(Tracker->PendingModule().isEmpty());
}

// The request names the file that is already linked, so it ends before the delay timer or the
// pending name is touched.
TEST_F(TopModuleTrackerTest, ActivatingTheLinkedTabStartsNoTimer) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  ASSERT_EQ(Linked(), QStringLiteral("UnitA.pas"));
  Host.SwitchTo(A);
  EXPECT_FALSE(Tracker->DelayTimer()->Enabled());
  EXPECT_TRUE(Tracker->PendingModule().isEmpty());
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas"));
}

TEST_F(TopModuleTrackerTest, SwitchOrderReachesObservers) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  AddObserver(QString());
  // An empty name unlinks at once: the events are complete without moving the clock.
  Tracker->SwitchToModule(QString());
  EXPECT_EQ(Events, QStringList({"Changing", "Change", "State:" + QString::number(msUnavailable), "Changed"}));
  Events.clear();
  // Links the host's current unit again without the delay, so the same four events arrive, this
  // time with the state of a real module entry.
  Tracker->SyncWithTopModule();
  TModuleInfo* Info = Tracker->ModuleLink()->ModuleInfo();
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Events, QStringList({"Changing", "Change", "State:" + QString::number(Info->State()), "Changed"}));
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas"));
}

TEST_F(TopModuleTrackerTest, AnObserverBroughtToTheFrontHearsFirstAndADisabledOneNothing) {
  OpenSettled(QStringLiteral("UnitA"));
  AddObserver(QStringLiteral("1:"));
  TTopModuleObserver* Second = AddObserver(QStringLiteral("2:"));
  TTopModuleObserver* Third = AddObserver(QStringLiteral("3:"));
  // Moves the third observer ahead of the first, which registered earlier.
  Tracker->BringToFront(Third);
  Second->SetEnabled(false);
  Tracker->SwitchToModule(QString());
  EXPECT_EQ(Events.first(), QStringLiteral("3:Changing"));
  // The text "Changing" occurs in neither "Change" nor "Changed", so the filter leaves one entry
  // for each observer that heard the first event.
  EXPECT_EQ(Events.filter(QStringLiteral("Changing")), QStringList({"3:Changing", "1:Changing"}));
  EXPECT_TRUE(Events.filter(QStringLiteral("2:")).isEmpty());
}

TEST_F(TopModuleTrackerTest, AnObserverDestroyingItselfAndAnotherInItsHandlerSkipsNobody) {
  OpenSettled(QStringLiteral("UnitA"));
  TTopModuleObserver* First = AddObserver(QStringLiteral("1:"));
  TTopModuleObserver* Second = AddObserver(QStringLiteral("2:"));
  TTopModuleObserver* Third = AddObserver(QStringLiteral("3:"));
  AddObserver(QStringLiteral("4:"));
  // The handler's own closure goes with its observer: it copies what it needs first.
  Second->OnModuleChanging = [this, Second, Third](TObject*) {
    // Resetting Second destroys the closure that is running, along with its captures. From here on
    // the code uses these locals, which live on the stack.
    QStringList& Log = Events;
    std::vector<std::unique_ptr<TTopModuleObserver>>& All = Observers;
    TTopModuleObserver* const Doomed[] = {Second, Third};
    Log << QStringLiteral("2:Changing");
    // Entries are reset in place and not erased, so the loop over the vector stays valid and null
    // entries remain behind.
    for (auto& O : All)
      if (O.get() == Doomed[0] || O.get() == Doomed[1]) O.reset();
  };
  Tracker->SwitchToModule(QString());
  // The third observer is gone before its turn, and the fourth is still reached although the list
  // shrank during the round.
  EXPECT_EQ(Events.filter(QStringLiteral("Changing")), QStringList({"1:Changing", "2:Changing", "4:Changing"}));
  EXPECT_EQ(Events.filter(QStringLiteral("1:Changed")).size(), 1);
  EXPECT_EQ(Events.filter(QStringLiteral("4:Changed")).size(), 1);
  EXPECT_EQ(Tracker->Observers().size(), 2u);
  (void)First;
}

TEST_F(TopModuleTrackerTest, ClosingTheLastViewUnlinksWhenTheQueuedMessageRuns) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  auto* Tracker1 = static_cast<TDelphiTopModuleTracker*>(Tracker);
  // The hub only queues a message here. The link is looked at again when the posted events run,
  // and by then a view is still open.
  Tracker1->Hub()->OnViewNotification(A->TopView(), ota::opRemove);
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas")) << "nothing before the message runs";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas")) << "a view is still open";
  EXPECT_EQ(Tracker1->WMViewInserted(), 1);
  // The last view goes without a closing notice for the linked file (a view closed on its
  // own): the queued message finds no current view and unlinks.
  Host.CloseBuffer(A);
  // Plants a pending name and stops the timer, so that the clock cannot consume it. If the name
  // disappears later, the queued message did it.
  Tracker->SwitchToModule(QStringLiteral("/elsewhere/Other.pas"));
  Tracker->DelayTimer()->SetEnabled(false);
  Tracker1->Hub()->OnViewNotification(nullptr, ota::opRemove);
  EXPECT_EQ(Tracker->PendingModule(), QStringLiteral("/elsewhere/Other.pas"));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Tracker->PendingModule().isEmpty()) << "the queued message switched to no module";
}

TEST_F(TopModuleTrackerTest, SavingTheLinkedModuleReparsesItAndAnotherDoesNot) {
  const auto B = OpenUnit(QStringLiteral("UnitB"), {});
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  TModuleInfo* Info = Tracker->ModuleLink()->ModuleInfo();
  ASSERT_NE(Info, nullptr);
  {
    // Marking the entry needs the cache lock. The block ends before the save notification, so the
    // reparse does not start with this lock held.
    TModuleCacheLock Lock(Cache());
    Info->MarkDelayModified();
  }
  auto* Delphi = static_cast<TDelphiTopModuleTracker*>(Tracker);
  // The entry was marked msDelayModified, so a reparse would show as msSynchronized. The save of B
  // has to leave the mark in place.
  Delphi->Hub()->OnModuleSaved(HostModuleOf(B->FileName()));
  EXPECT_EQ(Info->State(), msDelayModified) << "another unit's save triggers nothing";
  Delphi->Hub()->OnModuleSaved(HostModuleOf(A->FileName()));
  EXPECT_EQ(Info->State(), msSynchronized);
}

TEST_F(TopModuleTrackerTest, SavingAProjectComparesItsDprName) {
  const QString Dproj = Dir.File(QStringLiteral("Project1.dproj"));
  const auto Project = Host.OpenProject(Dproj, "program Project1;\r\nbegin\r\nend.");
  const QString Dpr = Dir.File(QStringLiteral("Project1.dpr"));
  // The linked file is the .dpr, while the module saved below is the project opened as .dproj. The
  // two match only when the project's .dpr name is compared.
  Tracker->SwitchToModule(Dpr);
  Advance(1000);
  ASSERT_EQ(Linked(), QStringLiteral("Project1.dpr"));
  TModuleInfo* Info = Tracker->ModuleLink()->ModuleInfo();
  {
    TModuleCacheLock Lock(Cache());
    Info->MarkDelayModified();
  }
  static_cast<TDelphiTopModuleTracker*>(Tracker)->Hub()->OnModuleSaved(Project);
  EXPECT_EQ(Info->State(), msSynchronized);
}

TEST_F(TopModuleTrackerTest, AModifiedModuleRecordsTheLastEditPosition) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  ota::TOTAEditPos Cursor;
  Cursor.Line = 4;
  Cursor.Col = 1;
  A->TopView()->SetCursorPos(Cursor);
  static_cast<TDelphiTopModuleTracker*>(Tracker)->Hub()->OnModuleModified(HostModuleOf(A->FileName()));
  TKyxLastEditingPosition* Last = KyxHistoryManager().LastEditPosition();
  EXPECT_EQ(Last->FileName(), A->FileName());
  EXPECT_EQ(Last->TopLine(), A->TopView()->TopPos().Line - 1);
  EXPECT_EQ(Last->LineNumber(), 3);
}

TEST_F(TopModuleTrackerTest, ADelayedSwitchMeetingAnOpenBatchIsConsumed) {
  const auto B = OpenUnit(QStringLiteral("UnitB"), {});
  // B gets a cache entry first, so a missing entry cannot be the reason why the switch to it does
  // not happen.
  Cache()->ReferToModuleInfo(B->FileName());
  OpenSettled(QStringLiteral("UnitA"));
  ASSERT_EQ(Linked(), QStringLiteral("UnitA.pas"));
  TKyxModuleLink* Link = Tracker->ModuleLink();
  ASSERT_TRUE(Link->ForceSynchronization());
  Link->Synchronizer()->BeginEdit(false, false);
  // The link's module stays: a switch request while editing goes nowhere.
  Tracker->SwitchToModule(B->FileName());
  // The delay runs out while the batch is open. The request is used up at that point and not kept
  // for later, so EndEdit below finds no pending name and A stays linked.
  Advance(1000);
  EXPECT_TRUE(Link->Synchronizer()->GetEditing()) << "the request cancels no batch";
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas"));
  Link->Synchronizer()->EndEdit();
  EXPECT_TRUE(Tracker->PendingModule().isEmpty());
  EXPECT_FALSE(Link->Synchronizer()->GetEditing());
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas"));
  EXPECT_FALSE(Tracker->DelayTimer()->Enabled());
}

TEST_F(TopModuleTrackerTest, ALanguageCheckWithoutAnEntryKeepsTheLanguage) {
  OpenSettled(QStringLiteral("UnitA"));
  EXPECT_EQ(Tracker->CurLanguage(), lanPascal);
  Tracker->SwitchToModule(QString());
  // With no module linked there is no language to read, and the last known one is kept instead of
  // being reset.
  Tracker->CheckLanguage();
  EXPECT_EQ(Tracker->CurLanguage(), lanPascal);
}

TEST_F(TopModuleTrackerTest, AFileTheAddInOpensIsLinkedAtOnceAndObserversHearIt) {
  OpenSettled(QStringLiteral("UnitA"));
  // The unit is written to disk and not opened in the host, so the opening has to come from the
  // link's editor interface.
  const QString File = WriteUnit(QStringLiteral("UnitC"), {QStringLiteral("TC")});
  QStringList Opened;
  TTopModuleObserver* Observer = AddObserver(QString());
  Observer->OnModuleOpened = [&Opened](TObject*, const QString& FileName) { Opened << FileName; };
  ASSERT_TRUE(Tracker->ModuleLink()->EditorInterface()->OpenModule(File));
  EXPECT_EQ(Linked(), QStringLiteral("UnitC.pas")) << "no delay";
  EXPECT_TRUE(Tracker->PendingModule().isEmpty());
  // Comparing the whole list also proves that the observer heard the opening exactly once, with
  // the full path.
  EXPECT_EQ(Opened, QStringList{File});
}

TEST_F(TopModuleTrackerTest, TheSyncDelayFollowsTheOptions) {
  EXPECT_EQ(Tracker->DelayTimer()->Interval(), 200);
  // The running tracker's timer takes the new interval without a restart. The base TearDown puts
  // the saved delay back.
  JarnexOptions()->SetGeneralSyncDelay(350);
  EXPECT_EQ(Tracker->DelayTimer()->Interval(), 350);
}

TEST_F(TopModuleTrackerTest, ASecondTrackerIsAnAssertionFailure) {
  EXPECT_THROW(TopModuleTrackerStartUp(), EAssertionFailed);
  // The failed second start leaves the first tracker in place as the global one.
  EXPECT_EQ(TopModuleTracker(), Tracker);
}

TEST_F(TopModuleTrackerTest, AModifiedModuleWritesTheNavigationLog) {
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  KyxHistoryOptions().SetLogNavigation(true);
  NavigationLogger().SetLogFileName(Dir.File(QStringLiteral("navigation.log")));
  ota::TOTAEditPos Cursor;
  Cursor.Line = 4;
  Cursor.Col = 1;
  A->TopView()->SetCursorPos(Cursor);
  Delphi()->Hub()->OnModuleModified(HostModuleOf(A->FileName()));
  // Log lines are buffered, so they have to be flushed before the file is read.
  NavigationLogger().FlushBuffer();
  QFile Log(NavigationLogger().LogFileName());
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QStringLiteral("Module modified: ") + A->FileName() + QStringLiteral(" line 4")));
  KyxHistoryOptions().SetLogNavigation(false);
}

TEST_F(TopModuleTrackerTest, AnInsertedViewIsUnElidedAsTheOptionSays) {
  // Both numbers count from before the notification. For aueModule, 1 and then 2 means one
  // un-elide at once and one more when the queued message runs.
  struct TCase {
    TAutoUnElideMode Mode;
    int AtOnce;
    int AfterTheMessage;
  };
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  for (const TCase& Case : {TCase{aueDisabled, 0, 0}, TCase{aueCursor, 0, 0}, TCase{aueModule, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << "mode " << Case.Mode);
    SetIDEIntegrationOptions(std::make_unique<TTrackerUnElideOptions>(Case.Mode));
    // The host's counter keeps growing over the cases, so each case is measured as a difference
    // from its own start.
    const int Before = Host.Counter(QStringLiteral("un-elide all"));
    Delphi()->Hub()->OnViewNotification(A->TopView(), ota::opInsert);
    EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")) - Before, Case.AtOnce);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")) - Before, Case.AfterTheMessage) << "message 1027";
  }
  // An insert notification without a view does nothing, and posts nothing.
  const int Before = Host.Counter(QStringLiteral("un-elide all"));
  Delphi()->Hub()->OnViewNotification(nullptr, ota::opInsert);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Host.Counter(QStringLiteral("un-elide all")), Before);
}

TEST_F(TopModuleTrackerTest, AnActivatedViewReachesObserversAfterTheSwitchRequest) {
  const auto B = OpenUnit(QStringLiteral("UnitB"), {});
  OpenSettled(QStringLiteral("UnitA"));
  TTopModuleObserver* Observer = AddObserver(QString());
  Observer->OnEditorActivated = [this, Observer](TObject* Sender) {
    // The pending name is read at the moment of the event. Finding B there shows that the switch
    // request was made before observers were told.
    Events << QStringLiteral("Activated:") + Tracker->PendingModule();
    // The sender is the observer itself and not the tracker.
    EXPECT_EQ(Sender, Observer);
  };
  Delphi()->Hub()->OnViewActivated(B->TopView());
  ASSERT_FALSE(Events.isEmpty());
  EXPECT_EQ(Events.last(), QStringLiteral("Activated:") + B->FileName());
  EXPECT_EQ(Events.filter(QStringLiteral("Activated")).size(), 1);
}

TEST_F(TopModuleTrackerTest, FileNotificationsSwitchAsTheirCodeSays) {
  const auto B = OpenUnit(QStringLiteral("UnitB"), {});
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  bool Cancel = false;
  Delphi()->Hub()->OnFileNotification(ota::ofnFileClosing, B->FileName(), Cancel);
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas")) << "another file closing";
  // Uses the linked file's own name, so the code alone decides that nothing happens.
  Delphi()->Hub()->OnFileNotification(ota::ofnPackageInstalled, A->FileName(), Cancel);
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas")) << "other codes are ignored";
  Delphi()->Hub()->OnFileNotification(ota::ofnFileClosing, A->FileName().toUpper(), Cancel);
  EXPECT_EQ(Tracker->ModuleLink()->InfoID(), 0) << "the linked file closing, compared ignoring case";
  EXPECT_TRUE(Tracker->PendingModule().isEmpty());
  // The notification only triggers the switch. The target is taken from the IDE's current editor
  // and not from the file name passed in.
  Delphi()->Hub()->OnFileNotification(ota::ofnFileOpened, B->FileName(), Cancel);
  EXPECT_EQ(Tracker->PendingModule(), ToolsAPIUtils().GetCurEditor()->FileName()) << "the IDE's current editor";
}

TEST_F(TopModuleTrackerTest, TheTrackerTracesItsSteps) {
  QStringList Lines;
  // Set before the unit is opened, so the delayed switch and the first language change are
  // recorded as well.
  SetDebugLogHook([&Lines](const QString& Msg) { Lines << Msg; });
  const auto A = OpenSettled(QStringLiteral("UnitA"));
  const QString File = A->FileName();
  // The unit is already linked, which produces the "Avoided re-switch" line.
  Tracker->SwitchToModule(File);
  Host.CloseBuffer(A);
  Delphi()->Perform(TDelphiTopModuleTracker::WM_MODULECLOSED);
  // The hook holds a reference to the local list, so it has to be removed before the test ends.
  SetDebugLogHook({});
  EXPECT_TRUE(Lines.contains(QStringLiteral("SwitchToModule: ") + File));
  EXPECT_TRUE(Lines.contains(QStringLiteral("Delayed switch to ") + File));
  EXPECT_TRUE(Lines.contains(QStringLiteral("Avoided re-switch to ") + File));
  EXPECT_TRUE(Lines.contains(QStringLiteral("TopModuleTracker: LANGUAGE CHANGE: Object Pascal")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("Last view: CurEditor reset to nil")));
}

TEST_F(TopModuleTrackerTest, TheWindowProcedureAnswersTheTrackersMessagesOnly) {
  OpenSettled(QStringLiteral("UnitA"));
  // Perform runs the message method at once and returns its result, so no posted events have to be
  // processed. A message without a method gives 0.
  EXPECT_EQ(Delphi()->Perform(TDelphiTopModuleTracker::WM_VIEWINSERTED), 1);
  EXPECT_EQ(Delphi()->Perform(1030), 0) << "a message of the range without a method";
  EXPECT_EQ(Delphi()->Perform(1035), 0);
  EXPECT_EQ(Linked(), QStringLiteral("UnitA.pas")) << "1025 while a view is open changes nothing";
}

TEST_F(TopModuleTrackerTest, AnExceptionOfAMessageMethodGoesToTheApplicationsHandler) {
  // There can be one tracker at a time, so the running one has to go before the failing one is
  // installed.
  TopModuleTrackerShutDown();
  QStringList Handled;
  const TExceptionEvent Previous =
      SetApplicationExceptionHandler([&Handled](const std::exception& E) { Handled << QString::fromUtf8(E.what()); });
  TTopModuleTracker* Failing = InstallTopModuleTracker(std::make_unique<TFailingTracker>(false));
  EXPECT_EQ(TopModuleTracker(), Failing);
  EXPECT_NO_THROW(Failing->Perform(1030));
  // Perform has already reported one exception by now. The posted message adds the second only
  // when the event queue runs, hence the counts 1 and then 2.
  Failing->PostMessage(1030);
  EXPECT_EQ(Handled.size(), 1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Handled.size(), 2) << "the queued message too";
  // The test's handler refers to the local list, so the previous handler is put back before that
  // list goes away.
  SetApplicationExceptionHandler(Previous);
  TopModuleTrackerShutDown();
  // Starts the normal tracker again, so that TearDown and the cast in Delphi() meet the kind they
  // expect.
  TopModuleTrackerStartUp();
  Tracker = TopModuleTracker();
}

TEST_F(TopModuleTrackerTest, AFailingStartUpFreesTheTrackerAndLeavesNone) {
  TopModuleTrackerShutDown();
  // An exception from Initialize reaches the caller, unlike one from a message method, which goes
  // to the application's handler.
  EXPECT_THROW(InstallTopModuleTracker(std::make_unique<TFailingTracker>(true)), EKvToolsException);
  EXPECT_EQ(TopModuleTracker(), nullptr);
  EXPECT_THROW(TTopModuleObserver(), EAssertionFailed) << "no tracker to observe";
  TopModuleTrackerStartUp();
  // The pointer fetched in SetUp refers to the tracker shut down above, so it is replaced.
  Tracker = TopModuleTracker();
  EXPECT_NE(Tracker, nullptr);
}

TEST_F(TopModuleTrackerTest, AQueuedMessageIsDroppedWhenTheTrackerIsGone) {
  OpenSettled(QStringLiteral("UnitA"));
  Tracker->PostMessage(TDelphiTopModuleTracker::WM_MODULECLOSED);
  // The shutdown comes between posting and delivery, so the message is still queued when its
  // target is destroyed.
  TopModuleTrackerShutDown();
  QCoreApplication::sendPostedEvents();  // under ASan: nothing touches the freed tracker
  TopModuleTrackerStartUp();
  Tracker = TopModuleTracker();
  EXPECT_NE(Tracker, nullptr);
}

}  // namespace
}  // namespace kyx::test
