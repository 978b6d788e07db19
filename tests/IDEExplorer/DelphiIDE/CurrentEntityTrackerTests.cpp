// The current-entity tracker on the stand-in host: the item under the cursor and its signature,
// changes and samples driven by a test clock and the pool's tick, the method sampler and the
// history navigator.
#include "TopModuleTrackerTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/KyxHistories.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/DelphiModLinks.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/Timers.h"

#include <QFile>

namespace kyx::test {
namespace {

// Lines (1-based) of tests/data/delphiide/EntitySignatures.pas.
constexpr int EntityDoItDeclLine = 20;
constexpr int EntityDoItImplFirstCallLine = 49;
constexpr int EntityDoItImplSecondCallLine = 50;
constexpr int EntityOtherImplLine = 54;
// No item covers this line, which makes it the neutral spot for ending a stay in a routine.
constexpr int EntityBlankLine = 25;

// Runs the current-entity tracker on top of the base's top-module tracker and collects what
// observers hear. Time moves only when a test advances the clock, so a moved cursor goes unnoticed
// until a sample or an explicit update.
class CurrentEntityTrackerTest : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // The options outlive the fixture, so the interval is kept here and put back in TearDown;
    // otherwise later tests would run with this one's value.
    FSavedInterval = JarnexOptions()->EntityTrackInterval();
    JarnexOptions()->SetEntityTrackInterval(200);
    // This has to follow the base's SetUp, because the start-up asserts when there is no
    // top-module tracker.
    CurrentEntityTrackerStartUp();
    Tracker = CurrentEntityTracker();
    Link = TopModuleTracker()->ModuleLink();
  }
  void TearDown() override {
    // The observers are registered with the tracker, so they are destroyed while it still exists.
    Observers.clear();
    CurrentEntityTrackerShutDown();
    JarnexOptions()->SetEntityTrackInterval(FSavedInterval);
    TopModuleTrackerTestBase::TearDown();
  }

  // One tick of the sample timer.
  void Sample() { Advance(static_cast<uint32_t>(JarnexOptions()->EntityTrackInterval()) + 1); }

  // Puts the cursor on a 1-based line and column of the buffer's view.
  static void MoveCursor(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer, int Line, int Col = 5) {
    ota::TOTAEditPos Pos;
    Pos.Line = Line;
    Pos.Col = Col;
    // This moves the view's cursor without telling the tracker; the caller follows with Sample()
    // or UpdateCurrentEntity().
    Buffer->TopView()->SetCursorPos(Pos);
  }
  // An observer recording the changes it hears (their infos) and counting samples.
  TCurrentEntityObserver* AddObserver(const QString& Tag = QString()) {
    // Creating the observer is enough to register it, and it needs a running tracker. Tag is put
    // before each word in Heard, so one list shows the order of calls across several observers.
    auto Observer = std::make_unique<TCurrentEntityObserver>();
    Observer->OnChange = [this, Tag](TObject*, const TCurrentEntityInfo& Info) {
      Changes.push_back(Info);
      Heard << Tag + QStringLiteral("Change");
    };
    Observer->OnEntitySampled = [this, Tag](TObject*, const TCurrentEntityInfo&) {
      ++Samples;
      Heard << Tag + QStringLiteral("Sampled");
    };
    // The fixture owns the observer. The returned raw pointer survives growth of the vector, since
    // only the owning pointers move, but it dangles once the slot is reset or cleared.
    Observers.push_back(std::move(Observer));
    return Observers.back().get();
  }
  // Forgets what was recorded during preparation, so that the next expectations count from zero;
  // the observers stay registered.
  void ClearHeard() {
    Changes.clear();
    Heard.clear();
    Samples = 0;
  }

  // Not owned. A test that shuts the tracker down and starts it again must fetch this pointer
  // anew, and Link too if the top-module tracker was restarted.
  TCurrentEntityTracker* Tracker = nullptr;
  TKyxModuleLink* Link = nullptr;
  std::vector<std::unique_ptr<TCurrentEntityObserver>> Observers;
  std::vector<TCurrentEntityInfo> Changes;
  QStringList Heard;
  int Samples = 0;

 private:
  int FSavedInterval = 200;
};

TEST_F(CurrentEntityTrackerTest, SignaturesOfTheFixtureUnit) {
  const auto Buffer = OpenSettled();
  struct TCase {
    int Line;
    TCurrentEntityState State;
    const char* Path;
    const char* Signature;
  };
  const TCase Cases[] = {
      {EntityBlankLine, cesNull, "", ""},
      {6, cesEntity, "Uses clause>>EntitySignatures", "EntitySignatures.Uses clause"},
      {9, cesEntity, "TOuter", "TOuter"},
      {14, cesEntity, "Nested>>TInner>>TOuter", "TOuter.TInner.Nested+I"},
      {16, cesEntity, "private>>TOuter", "TOuter.private"},
      {17, cesEntity, "FCount>>TOuter", "TOuter.FCount"},
      {EntityDoItDeclLine, cesEntity, "DoIt>>TOuter", "TOuter.DoIt+I+S"},
      {22, cesEntity, "Items>>TOuter", "TOuter.Items+I"},
      {26, cesEntity, "TPlain", "TPlain"},
      {27, cesEntity, "DoIt>>TPlain", "TPlain.DoIt+I+S"},
      {32, cesEntity, "variant section>>TShape", "TShape.variant section"},
      {39, cesEntity, "Nested>>TInner>>TOuter", "TOuter.TInner.Nested+I|"},
      {EntityDoItImplFirstCallLine, cesEntity, "DoIt>>TOuter", "TOuter.DoIt+I+S|"},
      {EntityOtherImplLine, cesEntity, "Other>>TOuter", "TOuter.Other+|"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "line " << Case.Line);
    MoveCursor(Buffer, Case.Line);
    // A direct update, so the table needs no clock and no observer.
    Tracker->UpdateCurrentEntity();
    const TCurrentEntityInfo& Info = Tracker->EntityInfo();
    EXPECT_EQ(Info.State, Case.State);
    EXPECT_EQ(Info.ItemPath, QString::fromUtf8(Case.Path));
    EXPECT_EQ(Info.Signature, QString::fromUtf8(Case.Signature));
    // This holds for the blank line as well: cesNull inside a linked unit still names the unit,
    // unlike cesNull with no module linked, where the name is empty.
    EXPECT_EQ(Info.ModuleName, Buffer->FileName());
    EXPECT_EQ(Info.LineNumber, Case.Line - 1);
    EXPECT_EQ(Info.Column, 4);
    // Compares two truth values: the item is null exactly in the cases whose state is not
    // cesEntity.
    EXPECT_EQ(Info.Item == nullptr, Case.State != cesEntity);
  }
}

TEST_F(CurrentEntityTrackerTest, ADeclarationAndItsImplementationDifferOnlyByTheBar) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, EntityDoItDeclLine);
  Tracker->UpdateCurrentEntity();
  // Taken by value, so the second update below cannot alter the first answer.
  const TCurrentEntityInfo Decl = Tracker->EntityInfo();
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Tracker->UpdateCurrentEntity();
  const TCurrentEntityInfo Impl = Tracker->EntityInfo();
  ASSERT_EQ(Decl.State, cesEntity);
  ASSERT_EQ(Impl.State, cesEntity);
  EXPECT_EQ(Impl.Signature, Decl.Signature + QLatin1Char('|'));
  EXPECT_EQ(Impl.ItemPath, Decl.ItemPath);
  EXPECT_NE(Impl.Item, Decl.Item);
  // The two are separate items in the model, and the implementation leads back to its declaration
  // through Decl(). The cast relies on the cursor being in a routine, which the signature check
  // above confirms.
  EXPECT_EQ(static_cast<TProcItem*>(Impl.Item)->Decl(), Decl.Item);
}

TEST_F(CurrentEntityTrackerTest, MovingWithinAMethodOnlySamplesAndIntoAnotherOneChangesOnce) {
  const auto Buffer = OpenSettled();
  AddObserver();
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();
  // Drops the change caused by first entering DoIt, so what follows shows the move alone.
  ClearHeard();
  MoveCursor(Buffer, EntityDoItImplSecondCallLine);
  Sample();
  EXPECT_EQ(Heard, QStringList{QStringLiteral("Sampled")});
  ClearHeard();
  MoveCursor(Buffer, EntityOtherImplLine);
  Sample();
  // Within one tick the change is announced before the sample.
  EXPECT_EQ(Heard, QStringList({"Change", "Sampled"}));
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0].Signature, QStringLiteral("TOuter.Other+|"));
  EXPECT_EQ(Tracker->CurrentSignature(), QStringLiteral("TOuter.Other+|"));
  ClearHeard();
  MoveCursor(Buffer, EntityDoItDeclLine);
  Sample();
  EXPECT_EQ(Changes.size(), 1u) << "a declaration is another entity than its implementation";
}

TEST_F(CurrentEntityTrackerTest, OneSampleOutOfSyncGivesTwoChangesAndKeepsTheSignature) {
  const auto Buffer = OpenSettled();
  AddObserver();
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();
  ClearHeard();
  TModuleInfo* Info = Link->ModuleInfo();
  ASSERT_NE(Info, nullptr);
  // The state is set without letting the cache announce it: only the samples see it.
  Info->SetState(msDelayModified);
  // The unit no longer counts as synchronized, so the sample finds no entity it can vouch for and
  // reports cesUndetermined without an item.
  Sample();
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0].State, cesUndetermined);
  EXPECT_EQ(Changes[0].Item, nullptr);
  EXPECT_EQ(Tracker->CurrentSignature(), QStringLiteral("TOuter.DoIt+I+S|")) << "cesUndetermined keeps it";
  Info->SetState(msSynchronized);
  Sample();
  // The way back is a change of its own, although the signature is the one held all along.
  ASSERT_EQ(Changes.size(), 2u);
  EXPECT_EQ(Changes[1].State, cesEntity);
  EXPECT_EQ(Changes[1].Signature, QStringLiteral("TOuter.DoIt+I+S|"));
  // Both ticks were heard as samples, the undetermined one included.
  EXPECT_EQ(Samples, 2);
}

TEST_F(CurrentEntityTrackerTest, AUnitSwitchIsAChangeEvenOntoTheSameSignature) {
  const auto B = OpenFixture(QStringLiteral("EntitySignaturesCopy"));
  const auto A = OpenSettled();
  // Both cursors stand on the same line, so after the switch the module name alone tells the two
  // entities apart.
  MoveCursor(A, EntityDoItImplFirstCallLine);
  MoveCursor(B, EntityDoItImplFirstCallLine);
  Sample();
  ASSERT_EQ(Tracker->CurrentSignature(), QStringLiteral("TOuter.DoIt+I+S|"));
  AddObserver();
  // The change arrives during this call; the clock is not advanced, so it cannot come from the
  // sample timer.
  Link->SwitchToModule(B->FileName());
  ASSERT_EQ(Changes.size(), 1u) << "nothing while the link switches, one change after it";
  EXPECT_EQ(Changes[0].ModuleName, B->FileName());
  EXPECT_EQ(Changes[0].Signature, QStringLiteral("TOuter.DoIt+I+S|"));
}

TEST_F(CurrentEntityTrackerTest, SamplingRunsExactlyWhileAModuleIsLinked) {
  EXPECT_FALSE(Tracker->SampleTimer()->Enabled()) << "created disabled";
  OpenSettled();
  EXPECT_TRUE(Tracker->SampleTimer()->Enabled());
  AddObserver();
  // An empty name unlinks the current module, which stops the timer and reports a last cesNull
  // entity.
  TopModuleTracker()->SwitchToModule(QString());
  EXPECT_FALSE(Tracker->SampleTimer()->Enabled());
  ASSERT_FALSE(Changes.empty());
  EXPECT_EQ(Changes.back().State, cesNull);
  EXPECT_TRUE(Changes.back().ModuleName.isEmpty());
  EXPECT_TRUE(Tracker->CurrentSignature().isEmpty());
  ClearHeard();
  // The clock passes a full interval with the timer disabled, so silence here means that sampling
  // has really stopped.
  Sample();
  EXPECT_EQ(Samples, 0) << "no sample without a module";
}

TEST_F(CurrentEntityTrackerTest, TheSampleIntervalFollowsTheOptions) {
  EXPECT_EQ(Tracker->SampleTimer()->Interval(), 200);
  // The running timer takes over the new interval at once, without a restart of the tracker.
  JarnexOptions()->SetEntityTrackInterval(350);
  EXPECT_EQ(Tracker->SampleTimer()->Interval(), 350);
}

TEST_F(CurrentEntityTrackerTest, AnActivatedEditorForcesAnUpdateAfterTwentyMilliseconds) {
  const auto Buffer = OpenSettled();
  MoveCursor(Buffer, EntityDoItDeclLine);
  // Settles the entity first, so an ordinary update would have nothing new to report and the
  // change below must come from the forced one.
  Sample();
  AddObserver();
  Host.SwitchTo(Buffer);  // the linked unit's tab again: the editor was activated
  EXPECT_TRUE(Tracker->EditorActivatedTimer()->Enabled());
  EXPECT_TRUE(Changes.empty());
  // Just past the 20 ms delay and far below the 200 ms sample interval, so the regular sample is
  // not what fires here.
  Advance(21);
  ASSERT_EQ(Changes.size(), 1u) << "a forced update reports a change";
  EXPECT_EQ(Changes[0].Signature, QStringLiteral("TOuter.DoIt+I+S"));
  EXPECT_FALSE(Tracker->EditorActivatedTimer()->Enabled()) << "every update stops it";
}

TEST_F(CurrentEntityTrackerTest, ADisabledObserverHearsNothing) {
  const auto Buffer = OpenSettled();
  TCurrentEntityObserver* First = AddObserver(QStringLiteral("1:"));
  AddObserver(QStringLiteral("2:"));
  First->SetEnabled(false);
  // A forced update reports a change and a sample even though the cursor has not moved.
  Tracker->ForceUpdateEntity();
  EXPECT_EQ(Heard, QStringList({"2:Change", "2:Sampled"}));
}

TEST_F(CurrentEntityTrackerTest, AnObserverDestroyingItselfAndAnotherInItsHandlerSkipsNobody) {
  OpenSettled();
  AddObserver(QStringLiteral("1:"));
  TCurrentEntityObserver* Second = AddObserver(QStringLiteral("2:"));
  TCurrentEntityObserver* Third = AddObserver(QStringLiteral("3:"));
  AddObserver(QStringLiteral("4:"));
  // The handler's own closure goes with its observer: it copies what it needs first.
  Second->OnChange = [this, Second, Third](TObject*, const TCurrentEntityInfo&) {
    // Resetting Second destroys this very closure and its captures while it runs. From there on
    // the code may use nothing but the locals prepared here.
    QStringList& Log = Heard;
    std::vector<std::unique_ptr<TCurrentEntityObserver>>& All = Observers;
    TCurrentEntityObserver* const Doomed[] = {Second, Third};
    Log << QStringLiteral("2:Change");
    // The slots are emptied, not erased, so the loop's iterators stay valid.
    for (auto& O : All)
      if (O.get() == Doomed[0] || O.get() == Doomed[1]) O.reset();
  };
  Tracker->ForceUpdateEntity();
  // Observer 3 is gone before its turn and hears nothing, while 4 still hears both events although
  // two entries before it vanished during the round.
  EXPECT_EQ(Heard, QStringList({"1:Change", "2:Change", "4:Change", "1:Sampled", "4:Sampled"}));
  // The tracker's own list has dropped both; the fixture's vector still has four slots, two of
  // them null.
  EXPECT_EQ(Tracker->Observers().size(), 2u);
}

TEST_F(CurrentEntityTrackerTest, ASecondTrackerIsAnAssertionFailure) {
  EXPECT_THROW(CurrentEntityTrackerStartUp(), EAssertionFailed);
  // The refused start-up leaves the running tracker in place.
  EXPECT_EQ(CurrentEntityTracker(), Tracker);
}

TEST_F(CurrentEntityTrackerTest, AStartUpWithoutATopModuleTrackerFailsAndLeavesNone) {
  // Taken down in the reverse order of their start: the entity tracker goes before the top-module
  // tracker it depends on.
  CurrentEntityTrackerShutDown();
  TopModuleTrackerShutDown();
  EXPECT_THROW(CurrentEntityTrackerStartUp(), EAssertionFailed);
  // The failed start-up must not leave a half-made tracker in the global.
  EXPECT_EQ(CurrentEntityTracker(), nullptr);
  TopModuleTrackerStartUp();
  CurrentEntityTrackerStartUp();
  // Both old pointers refer to destroyed objects, so they are fetched again.
  Tracker = CurrentEntityTracker();
  Link = TopModuleTracker()->ModuleLink();
  EXPECT_EQ(Tracker->ModuleLink(), Link);
}

TEST_F(CurrentEntityTrackerTest, ShutdownClearsTheGlobalAndAnObserverNeedsATracker) {
  CurrentEntityTrackerShutDown();
  EXPECT_EQ(CurrentEntityTracker(), nullptr);
  EXPECT_THROW(TCurrentEntityObserver(), EAssertionFailed);
  // Started again so that TearDown meets the state it expects.
  CurrentEntityTrackerStartUp();
  Tracker = CurrentEntityTracker();
  EXPECT_NE(Tracker, nullptr);
}

// --- the method sampler ------------------------------------------------------------------------

TEST_F(CurrentEntityTrackerTest, TheMethodSamplerAddsARoutineOncePerStay) {
  struct TCase {
    const char* Name;
    bool AddSampledMethods;
    int Threshold;
    // History size after each of five samples in the routine.
    int Added[5];
  };
  // The first sample in the routine only starts the stay. With threshold 0 the second one adds the
  // entry and later ones add no more. With threshold 1 the fifth sample comes 4 x 201 = 804 ms
  // after the first, still short of 1000 ms; the sixth would come at 1005 ms.
  const TCase Cases[] = {
      {"off", false, 0, {0, 0, 0, 0, 0}},
      {"threshold 0", true, 0, {0, 1, 1, 1, 1}},
      // 201 ms pass per sample: 1 s has passed at the sixth sample only.
      {"threshold 1", true, 1, {0, 0, 0, 0, 0}},
  };
  const auto Buffer = OpenSettled();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    KyxHistoryManager().Clear();
    KyxHistoryOptions().SetAddSampledMethods(Case.AddSampledMethods);
    KyxHistoryOptions().SetSamplingThreshold(Case.Threshold);
    // Leaves the routine before the next sampler is made, so each case begins its stay with the
    // first sample of the loop.
    MoveCursor(Buffer, EntityBlankLine);
    Sample();
    TMethodSampler Sampler;
    MoveCursor(Buffer, EntityDoItDeclLine);
    for (int I = 0; I < 5; ++I) {
      Sample();
      EXPECT_EQ(KyxHistoryManager().Count(), Case.Added[I]) << "sample " << I + 1;
    }
    // The sampler follows the current routine even when adding is switched off.
    EXPECT_FALSE(Sampler.CurrentSignature().isEmpty());
  }
  // A threshold of one second: added at the first sample at least 1000 ms after the start.
  KyxHistoryManager().Clear();
  KyxHistoryOptions().SetAddSampledMethods(true);
  KyxHistoryOptions().SetSamplingThreshold(1);
  TMethodSampler Sampler;
  MoveCursor(Buffer, EntityBlankLine);
  Sample();
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();
  // The stay is timed from the sample that first saw the routine, not from the moment the cursor
  // moved.
  const uint32_t Start = Sampler.MethodSampleStartTime();
  // Several ticks of the 200 ms timer fall into this span, yet none may add the routine, since the
  // threshold is counted in seconds.
  Advance(999);
  EXPECT_EQ(KyxHistoryManager().Count(), 0);
  EXPECT_FALSE(Sampler.MethodSampled());
  while (ElapsedTimeMS(Start, AccurateTimeMS()) < 1000) Sample();
  EXPECT_EQ(KyxHistoryManager().Count(), 1);
  EXPECT_TRUE(Sampler.MethodSampled());
  EXPECT_EQ(KyxHistoryManager().Items(0)->Name(), QStringLiteral("DoIt"));
  // Leaving the routine ends the stay: coming back starts a new one.
  MoveCursor(Buffer, 17);
  Sample();
  EXPECT_TRUE(Sampler.CurrentSignature().isEmpty()) << "a field is no routine";
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();
  // The flag belongs to the stay, not to the routine: it is down again although DoIt is still in
  // the history.
  EXPECT_FALSE(Sampler.MethodSampled());
}

TEST_F(CurrentEntityTrackerTest, TheMethodSamplerIgnoresAnUndeterminedSample) {
  const auto Buffer = OpenSettled();
  KyxHistoryOptions().SetAddSampledMethods(true);
  KyxHistoryOptions().SetSamplingThreshold(0);
  TMethodSampler Sampler;
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();
  Link->ModuleInfo()->SetState(msDelayModified);
  Sample();
  EXPECT_EQ(Sampler.CurrentSignature(), QStringLiteral("TOuter.DoIt+I+S|"));
  Link->ModuleInfo()->SetState(msSynchronized);
  // With threshold 0 the second determined sample of a stay adds the routine. Had the undetermined
  // sample ended the stay, this one would merely start a new one and the count would be 0.
  Sample();
  EXPECT_EQ(KyxHistoryManager().Count(), 1) << "the stay went on through the undetermined sample";
}

// --- the history navigator ---------------------------------------------------------------------

class HistoryNavigatorTest : public CurrentEntityTrackerTest {
 protected:
  // A unit of Count lines on disk.
  QString WriteLongUnit(const QString& Name, int Count) {
    // Three heading lines, Count - 4 numbered ones and "end." make Count lines: for 200 that is 3
    // + 196 + 1. The number in a comment line is its 0-based line index. Count must be at least 4.
    QString Text = QStringLiteral("unit %1;\r\ninterface\r\nimplementation\r\n").arg(Name);
    for (int I = 3; I < Count - 1; ++I) Text += QStringLiteral("// line %1\r\n").arg(I);
    Text += QStringLiteral("end.\r\n");
    return Dir.Write(Name + QStringLiteral(".pas"), Text.toUtf8());
  }
  // A listed history item of the file at Line (0-based) with TopLine.
  TKyxHistoryItem* AddItem(const QString& FileName, int Line, int TopLine) {
    auto Item = std::make_unique<TKyxHistoryItem>();
    Item->SetFileName(FileName);
    Item->SetLineNumber(Line);
    Item->SetTopLine(TopLine);
    Item->SetColumn(2);
    Item->SetName(QStringLiteral("Item%1").arg(Line));
    TKyxHistoryItem* Result = Item.get();
    // The manager takes ownership. The returned pointer is good as long as the entry stays listed;
    // adding an equal entry later can remove it.
    KyxHistoryManager().AddHistoryItem(std::move(Item));
    return Result;
  }
};

TEST_F(HistoryNavigatorTest, InstallsItsHandlersAndRemovesThem) {
  {
    // The inner scope destroys the navigator before the checks below, which expect its handlers to
    // be gone.
    THistoryNavigator Navigator;
    EXPECT_TRUE(KyxHistoryManager().CanNavigate());
    EXPECT_TRUE(bool(KyxHistoryManager().OnCaptureCurrentItem));
  }
  EXPECT_FALSE(KyxHistoryManager().CanNavigate());
  EXPECT_FALSE(bool(KyxHistoryManager().OnCaptureCurrentItem));
}

TEST_F(HistoryNavigatorTest, ScrollsTheLineIntoViewAtMostFortyLinesBelowTheTop) {
  const QString File = WriteLongUnit(QStringLiteral("Long"), 200);
  Host.SetViewSize(60, 80);  // the cursor stays in view: the editor keeps the top line asked for
  THistoryNavigator Navigator;
  struct TCase {
    int Line;
    int TopLine;
    int ExpectedTop;
  };
  // The stored top line is used unless it lies more than 40 lines above the target: 100 with top
  // 10 gives 100 - 40 = 60, while top 80 is kept. A top line of -1 means none is stored, and the
  // target line itself becomes the top.
  for (const TCase& Case : {TCase{100, 10, 60}, TCase{100, -1, 100}, TCase{100, 80, 80}}) {
    SCOPED_TRACE(testing::Message() << "line " << Case.Line << " top " << Case.TopLine);
    TKyxHistoryItem* Item = AddItem(File, Case.Line, Case.TopLine);
    Item->SetLineOffset(1);
    Navigator.Navigate(Item);
    const auto View = ToolsAPIUtils().GetSourceEditor(File)->TopView();
    EXPECT_EQ(View->TopPos().Line - 1, Case.ExpectedTop);
    EXPECT_EQ(View->CursorPos().Line - 1, Case.Line + 1) << "the line offset counts";
    EXPECT_EQ(View->CursorPos().Col - 1, 2);
  }
}

TEST_F(HistoryNavigatorTest, AnotherFileIsOpenedAndLinkedAtOnce) {
  OpenSettled();
  const QString File = WriteLongUnit(QStringLiteral("Other"), 20);
  THistoryNavigator Navigator;
  // The unit exists only on disk so far, so navigating has to open it first. The clock is not
  // advanced before the checks.
  Navigator.Navigate(AddItem(File, 5, -1));
  EXPECT_EQ(Link->GetModuleID(), File) << "no delay";
  EXPECT_TRUE(TopModuleTracker()->PendingModule().isEmpty());
  EXPECT_EQ(ToolsAPIUtils().GetCurEditor()->FileName(), File);
}

TEST_F(HistoryNavigatorTest, TheLastEditPositionFocusesTheEditorAndOtherEntriesUpdateTheEntity) {
  const auto Buffer = OpenSettled();
  THistoryNavigator Navigator;
  AddObserver();
  // Any other entry: a forced update and the entry moves to the newest end.
  TKyxHistoryItem* Older = AddItem(Buffer->FileName(), EntityDoItDeclLine - 1, -1);
  // A second, newer entry, without which the move of Older to the newest end could not be seen.
  AddItem(Buffer->FileName(), EntityOtherImplLine - 1, -1);
  // Takes the focus out of the editor, so that the focus checks below can tell the two kinds of
  // navigation apart.
  Host.Ui().FocusToolWindow();
  Navigator.Navigate(Older);
  EXPECT_EQ(KyxHistoryManager().Items(KyxHistoryManager().Count() - 1), Older);
  ASSERT_EQ(Changes.size(), 1u);
  EXPECT_EQ(Changes[0].Signature, QStringLiteral("TOuter.DoIt+I+S"));
  // An ordinary entry moves the cursor but leaves the focus where the user had it.
  EXPECT_FALSE(Link->EditorInterface()->IsEditorFocused());
  // The last edit position: the editor gets the focus, the entity is left to the samples.
  ClearHeard();
  // The 52 comes back below as the 0-based cursor line.
  KyxHistoryManager().LastEditPosition()->CaptureFilePos(Buffer->FileName(), 40, 52);
  KyxHistoryManager().GotoLastEditPosition();
  EXPECT_TRUE(Link->EditorInterface()->IsEditorFocused());
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line - 1, 52);
}

// The forced update after a navigation may let the method sampler add the routine the entry
// points into; that removes the older equal entry, the one navigated to. Nothing may touch it
// afterwards (ASan watches).
TEST_F(HistoryNavigatorTest, AnEntryReplacedByTheSampledRoutineIsNotTouchedAfterwards) {
  const auto Buffer = OpenSettled();
  THistoryNavigator Navigator;
  TMethodSampler Sampler;
  KyxHistoryOptions().SetAddSampledMethods(true);
  KyxHistoryOptions().SetSamplingThreshold(0);
  MoveCursor(Buffer, EntityDoItImplFirstCallLine);
  Sample();  // the sampler's stay in DoIt begins
  TModuleItem* Module = Link->GetModule();
  TCodeItem* Impl = Module->LineColumnToItem(EntityDoItImplFirstCallLine - 1, 4);
  ASSERT_NE(Impl, nullptr);
  KyxHistoryManager().AddHistoryItem(
      KyxHistoryManager().CaptureHistoryItem(InitCurrentItemCaptureData(Buffer->FileName(), Impl)));
  ASSERT_EQ(KyxHistoryManager().Count(), 1);
  // The forced update inside this call is the second sample of the stay, which is what threshold 0
  // needs to add the routine. The entry being navigated to is then replaced while the navigation
  // is still running.
  KyxHistoryManager().Navigate(0);
  ASSERT_EQ(KyxHistoryManager().Count(), 1) << "the sampled routine took the entry's place";
  EXPECT_EQ(KyxHistoryManager().Items(0)->Name(), QStringLiteral("DoIt"));
  // Shows that the sampler really did add the routine: the count and the name would look the same
  // if the old entry had simply stayed.
  EXPECT_TRUE(Sampler.MethodSampled());
}

TEST_F(HistoryNavigatorTest, CaptureFillsTheCursorTheItemAndTheModule) {
  const auto Buffer = OpenSettled();
  THistoryNavigator Navigator;
  MoveCursor(Buffer, EntityDoItImplFirstCallLine, 3);
  // Starts with an empty name and no item, so the values checked below must come from the handler.
  TCurrentItemCaptureData Data = InitCurrentItemCaptureData(QString(), nullptr);
  KyxHistoryManager().OnCaptureCurrentItem(Data);
  EXPECT_EQ(Data.LineNumber, EntityDoItImplFirstCallLine - 1);
  EXPECT_EQ(Data.Column, 2);
  EXPECT_EQ(Data.ModuleName, Buffer->FileName());
  ASSERT_NE(Data.CodeItem, nullptr);
  EXPECT_EQ(Data.CodeItem->Kind(), ckMethodImpl) << "not mapped to the declaration";
  EXPECT_EQ(Data.CodeItem->Name(), QStringLiteral("DoIt"));
}

// Without an editor there is no cursor: the capture adds nothing, and a navigation that records
// where the user comes from still goes where it was asked to.
TEST_F(HistoryNavigatorTest, WithoutAnEditorCaptureAddsNothingAndNavigationGoesOn) {
  const QString File = WriteLongUnit(QStringLiteral("Other"), 20);
  THistoryNavigator Navigator;
  KyxHistoryOptions().SetAddSampledMethods(true);
  // The precondition of the whole test: the unit was written to disk but not opened.
  ASSERT_EQ(ToolsAPIUtils().GetCurEditor(), nullptr);
  EXPECT_FALSE(KyxHistoryManager().AddCurrentItem());
  AddItem(File, 5, -1);
  // The navigation first tries to record the current place, which fails here; the failure must
  // neither throw nor stop the jump.
  EXPECT_NO_THROW(KyxHistoryManager().Navigate(0));
  EXPECT_EQ(Link->GetModuleID(), File);
}

TEST_F(HistoryNavigatorTest, NavigationWritesItsTraceLines) {
  const QString File = WriteLongUnit(QStringLiteral("Long"), 200);
  THistoryNavigator Navigator;
  QStringList Lines;
  // The hook holds a reference to the local Lines, so it has to be removed before the test
  // returns.
  SetDebugLogHook([&Lines](const QString& Msg) { Lines << Msg; });
  Navigator.Navigate(AddItem(File, 100, 10));
  // An entry with line -1 has no place to scroll to, which takes the branch that logs "NO
  // SCROLLING".
  TKyxHistoryItem* NoLine = AddItem(File, -1, -1);
  Navigator.Navigate(NoLine);
  SetDebugLogHook({});
  EXPECT_TRUE(Lines.contains(QStringLiteral("BOOKMARK.NAVIGATE:: valid=False line=100 ") + File));
  EXPECT_TRUE(Lines.contains(QStringLiteral("SCROLLING:: Item.TopLine = 10, ActualTopLine = 60")));
  EXPECT_TRUE(Lines.contains(QStringLiteral("NO SCROLLING")));
}

}  // namespace
}  // namespace kyx::test
