// The module cache without its worker: entries and their states, the edit lock, observers,
// delayed marking, code provision, immediate refresh and the idle swap.
#include "Caches/ModuleCaches.h"
#include "ModuleCacheTestSupport.h"

#include "Engine/ClassItems.h"
#include "Engine/Kyx.PascalPreprocessors.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SlotHeaps.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Drives the cache by hand, with no worker: the tests mark entries, run provision passes, tick the
// timer pool and deliver posted messages themselves. AddText leaves an entry msModified with its
// text not yet fetched, while AddParsed also builds its tree. ProvideCode hands out snapshots,
// ImmediateRefresh and ForceSynchronization parse within the call, and ApplicationIdle puts a
// reparsed tree in place of the current one. List and state changes are posted, so observers hear
// of them only after Dispatch or a run of the event loop. The singleton tests at the end use no
// fixture and set up and undo everything themselves.
class ModuleCacheTest : public ModuleCacheFixture {
protected:
  void SetUp() override {
    ModuleCacheFixture::SetUp();
    StartCache(false, false);
  }
  // Handles the messages posted so far.
  void Dispatch() { Cache->Handle()->DispatchPending(); }
};

// Records what observers hear.
struct TRecorder {
  // An observer registers when it is made and leaves when it is destroyed, so a recorder hears
  // just the messages delivered during its own life.
  TModuleObserver Observer;
  QStringList Heard;
  TRecorder() {
    // The handlers capture this, so a recorder has to stay where it was made.
    Observer.OnModuleStateChange = [this](TModuleInfo* Info) {
      Heard.append(QStringLiteral("state %1 %2").arg(Info->ID()).arg(ToString(Info->State())));
    };
    // Whatever is not opInsert is recorded as a removal.
    Observer.OnModulesChange = [this](TOperation Operation, int ModuleID) {
      Heard.append(QStringLiteral("%1 %2").arg(Operation == opInsert ? "insert" : "remove").arg(ModuleID));
    };
  }
};

TEST_F(ModuleCacheTest, StateChangesEmptyTheSnapshotAsTheStateRequiresAndAnnounceEachChangeOnce) {
  struct TCase {
    TModuleInfoState State;
    bool KeepsCode;
  };
  // KeepsCode tells whether the snapshot taken by AssignCode survives the change to that state.
  // Each row starts from msCodeAssigned with the text x.
  const TCase cases[] = {
      {msDelayModified, true}, {msCodeAssigned, true}, {msParsing, true},      {msModified, false},
      {msReparsed, false},     {msSynchronized, false}, {msUnavailable, false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(ToString(c.State).toStdString());
    // Every row gets an entry of its own, m1.pas, m2.pas and so on, so no state is carried over
    // from the row before.
    TModuleInfo* info = Texts->AddText(QStringLiteral("m%1.pas").arg(++n), QStringLiteral("x"));
    info->SetState(msDelayModified);
    Texts->AssignCode(info);  // msCodeAssigned with the text as snapshot
    ASSERT_EQ(info->Code(), QStringLiteral("x"));
    // Delivers the messages of the preparation before the recorder exists, so that it hears only
    // the change under test.
    Dispatch();
    TRecorder recorder;
    info->SetState(c.State);
    info->SetState(c.State);  // the same state again announces nothing
    Dispatch();
    EXPECT_EQ(info->Code().isEmpty(), !c.KeepsCode);
    // The entry is already msCodeAssigned at this point, so setting that state is no change and
    // nothing is announced.
    const QStringList expected =
        c.State == msCodeAssigned ? QStringList{}
                                  : QStringList{QStringLiteral("state %1 %2").arg(info->ID()).arg(ToString(c.State))};
    EXPECT_EQ(recorder.Heard, expected);
  }
}

TEST_F(ModuleCacheTest, AnEntryThatLeftTheCacheIsDestroyedForGoodButLivesForItsHolder) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("x"));
  TRefHolder<TModuleInfo> holder(info);
  EXPECT_TRUE(info->Alive());
  // Clear takes the entry off the list and marks it msDestroyed, but the holder's reference keeps
  // the object itself alive, so info may still be read.
  Cache->Clear();
  EXPECT_EQ(info->State(), msDestroyed);
  EXPECT_FALSE(info->Alive());
  EXPECT_EQ(info->Index(), -1);
  // msDestroyed is final: a later change of state has no effect, so late callers cannot revive an
  // entry.
  info->SetState(msModified);
  EXPECT_EQ(info->State(), msDestroyed);
  EXPECT_EQ(TTestModuleInfo::Freed().load(), 0);
  // The holder had the last reference. The count of freed entries goes from 0 to 1 here and not at
  // Clear.
  holder.Reset();
  EXPECT_EQ(TTestModuleInfo::Freed().load(), 1);
}

TEST_F(ModuleCacheTest, TheEditLockBelongsToOneOwnerAndNests) {
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QString());
  TObject first;
  TObject second;
  // The owner is told by its address, and its locks are counted: two calls of Lock need two of
  // Unlock. Another owner gets EAbort from either call and leaves the count as it was.
  info->Lock(&first);
  EXPECT_THROW(info->Lock(&second), EAbort);
  info->Lock(&first);
  EXPECT_THROW(info->Unlock(&second), EAbort);
  info->Unlock(&first);
  EXPECT_TRUE(info->IsLocked());
  info->Unlock(&first);
  EXPECT_FALSE(info->IsLocked());

  // CancelLock drops all of the owner's nested locks at once, here two. From anyone else it does
  // nothing, and unlike Unlock it does not throw.
  info->Lock(&first);
  info->Lock(&first);
  info->CancelLock(&second);
  EXPECT_TRUE(info->IsLocked());
  EXPECT_EQ(info->LockOwner(), &first);
  info->CancelLock(&first);
  EXPECT_FALSE(info->IsLocked());
  EXPECT_EQ(info->LockOwner(), nullptr);
  // The cancelled lock leaves nothing behind that would keep another owner out.
  info->Lock(&second);
  EXPECT_EQ(info->LockOwner(), &second);
  info->Unlock(&second);

  EXPECT_THROW(info->Lock(nullptr), EAssertionFailed);
}

TEST_F(ModuleCacheTest, ObserversHearListAndStateChangesInRegistrationOrderWhenEnabled) {
  TRecorder one;
  TRecorder two;
  two.Observer.SetEnabled(false);
  TModuleInfo* a = Texts->AddText(QStringLiteral("a.pas"), QString());
  TModuleInfo* b = Texts->AddText(QStringLiteral("b.pas"), QString());
  // Moving an entry to the front is announced as another insert of the same module, which is why
  // insert 2 is heard twice.
  Cache->BringToFront(b);
  EXPECT_EQ(Cache->Modules(0), b);
  // This message is still queued when Clear removes the entry.
  a->SetState(msUnavailable);
  Cache->Clear();
  Dispatch();
  // Everything is delivered in the order it was posted. Clear announces itself once with the
  // number 0, not once for each module.
  EXPECT_EQ(one.Heard, (QStringList{QStringLiteral("insert 1"), QStringLiteral("insert 2"), QStringLiteral("insert 2"),
                                    QStringLiteral("remove 0")}))
      << "the state message of a removed entry reaches nobody";
  EXPECT_TRUE(two.Heard.isEmpty());
}

TEST_F(ModuleCacheTest, AnObserverMayUnregisterItselfAndOthersWhileItIsTold) {
  // Held by pointers so that a handler can destroy both observers while the cache is still telling
  // them.
  auto first = std::make_unique<TModuleObserver>();
  auto second = std::make_unique<TModuleObserver>();
  int secondCalls = 0;
  first->OnModulesChange = [&](TOperation, int) {
    // The other observer goes first. Resetting first may destroy the very handler that is running,
    // so nothing it captured is touched after that.
    second.reset();
    first.reset();
  };
  second->OnModulesChange = [&](TOperation, int) { ++secondCalls; };
  Texts->AddText(QStringLiteral("a.pas"), QString());
  Dispatch();
  EXPECT_EQ(first, nullptr);
  // second registered later, so its turn had not come when it was destroyed. The cache has to pass
  // over it and must not call an observer that is gone.
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(Cache->ObserverCount(), 0);
}

TEST_F(ModuleCacheTest, MarkingThreeTimesWithinTheDelayFetchesOnceAFullDelayAfterTheLastMark) {
  uint32_t now = 10000;
  // The clock reads the local now, so the test moves time on by assigning to it and nothing has to
  // wait.
  SetTickCountSource([&] { return now; });
  ModCacheReparseDelay = 1000;
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("one"));
  ASSERT_EQ(Texts->FetchCount, 1);
  // Each mark starts the delay anew. The last one at 10800 moves its end to 11800, although the
  // first alone would have ended at 11000.
  for (uint32_t at : {10000u, 10400u, 10800u}) {
    now = at;
    info->MarkModified();
    TimerPool()->Tick();
  }
  EXPECT_EQ(info->State(), msDelayModified);
  now = 11500;  // a full delay after the first mark, not after the last
  TimerPool()->Tick();
  EXPECT_EQ(Texts->FetchCount, 1);
  // 1001 after the last mark, just past the delay of 1000.
  now = 11801;
  TimerPool()->Tick();
  EXPECT_EQ(Texts->FetchCount, 2);
  // The end of the delay only fetches the text as a snapshot. The parse is a separate step.
  EXPECT_EQ(info->State(), msCodeAssigned);
  // The entry gives up its timer once it has fired, so the tick at 13000 fetches nothing more.
  EXPECT_EQ(info->Timer(), nullptr);
  now = 13000;
  TimerPool()->Tick();
  EXPECT_EQ(Texts->FetchCount, 2);
}

TEST_F(ModuleCacheTest, ImmediateRefreshBuildsTheTreeAndItsMessages) {
  // A line that begins with !error becomes a message and no item. The three lines therefore give
  // two items and one message, whose line number 2 is counted from 1.
  TModuleInfo* info = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("alpha\n!error bad thing\nbeta"));
  TModuleItem* tree = Cache->RefreshedModuleFromInfo(info);
  EXPECT_EQ(Cache->Thread(), nullptr) << "no worker without the CreateThread option";
  EXPECT_EQ(info->State(), msSynchronized);
  EXPECT_EQ(ItemNames(tree), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
  EXPECT_EQ(tree->FileName(), QStringLiteral("a.pas"));
  ASSERT_EQ(info->Errors()->MsgCount(), 1);
  EXPECT_EQ(info->Errors()->Messages(0)->Message(), QStringLiteral("bad thing"));
  EXPECT_EQ(info->Errors()->Messages(0)->LineNumber(), 2);
  EXPECT_EQ(Cache->RefreshedModuleFromInfo(info), tree) << "a synchronised entry is not parsed again";
  EXPECT_EQ(Texts->FetchCount, 1);
  // A null entry is allowed and gives a null tree.
  EXPECT_EQ(Cache->RefreshedModuleFromInfo(nullptr), nullptr);
}

// The slot heap's part of the cache's trees: items and messages live in slots of their size
// (not under AddressSanitizer, whose build keeps them on the general heap so that it sees each
// use after free). A suite of its own, so that the sanitizer run shows only these as skipped;
// the ThreadSanitizer run of this program runs them.
class ModuleCacheSlotHeapTest : public ModuleCacheTest {};

TEST_F(ModuleCacheSlotHeapTest, CodeItemsLiveInSlotsOfTheirOwnSize) {
  if (!cObjectsInSlotHeap) GTEST_SKIP() << "under AddressSanitizer items live on the general heap";
  auto cls = TCodeItem::NewItem<TClassItem>();
  TCodeItem* field = TCodeItem::NewChild<TFieldItem>(cls.get());
  TCodeItem* method = TCodeItem::NewChild<TMethodItem>(cls.get());
  const struct {
    const void* Object;
    size_t Size;
  } cases[] = {{cls.get(), sizeof(TClassItem)}, {field, sizeof(TFieldItem)}, {method, sizeof(TMethodItem)}};
  // The expected figure is asked of the heap for each sizeof, so a class that grows needs no
  // change here.
  for (const auto& c : cases) EXPECT_EQ(ObjectSlotSize(c.Object), TSlotHeap::SlotSize(c.Size));
}

TEST_F(ModuleCacheSlotHeapTest, ParsingAUnitOverAndOverTakesNoMoreRoomThanTheFirstParses) {
  if (!cObjectsInSlotHeap) GTEST_SKIP() << "under AddressSanitizer items live on the general heap";
  // Classes with members, plain items and messages: objects of several sizes, blocks of each.
  QString text;
  // Each round adds a class with two members, a plain item and one message. That makes 2 * 300 =
  // 600 children of the module, as members count under their class, and 300 messages.
  for (int i = 0; i < 300; ++i)
    text += QStringLiteral("class T%1\nmethod Run%1\nfunc Get%1\nitem%1\n!error bad %1\n").arg(i);
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), text);
  ASSERT_EQ(info->Module()->ChildCount(), 600);
  ASSERT_EQ(info->Errors()->MsgCount(), 300);
  // The counts below would prove nothing if the parsed items lived outside the slot heap.
  EXPECT_NE(ObjectSlotSize(info->Module()->Children(0)), 0u);
  // Each parse builds the new tree while the old one lives, then frees the old one: from the
  // second parse on, the slots freed are all there is to take.
  Cache->ImmediateRefresh(info);
  const TSlotHeap::TUse settled = ObjectHeap().Use();
  for (int round = 0; round < 30; ++round) Cache->ImmediateRefresh(info);
  const TSlotHeap::TUse after = ObjectHeap().Use();
  // Equal blocks show that the heap has not grown over 30 parses, equal live slots that no parse
  // left an object behind.
  EXPECT_EQ(after.Blocks, settled.Blocks);
  EXPECT_EQ(after.LiveSlots, settled.LiveSlots);
  EXPECT_EQ(info->Module()->ChildCount(), 600);
}

TEST_F(ModuleCacheTest, AnUnreadableEncodingGivesAnEmptyTreeWithItsMessage) {
  // Has to be set before AddParsed, which already tries to read the text.
  Texts->UnreadableNames.append(QStringLiteral("u.pas"));
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("u.pas"), QStringLiteral("never read"));
  // The entry still gets a tree, so callers need not expect a null one. Had the text been read,
  // its single line would have made an item.
  EXPECT_EQ(info->Module()->ChildCount(), 0);
  ASSERT_EQ(info->Errors()->MsgCount(), 1);
  EXPECT_EQ(info->Errors()->Messages(0)->Message(), QStringLiteral("Unsupported text encoding"));
  EXPECT_EQ(info->Errors()->Messages(0)->MessageType(), smtError);
  // The message is about the whole text and not a place in it, so line and column are both 0.
  EXPECT_EQ(info->Errors()->Messages(0)->LineNumber(), 0);
  EXPECT_EQ(info->Errors()->Messages(0)->Column(), 0);
}

TEST_F(ModuleCacheTest, ALockedEntryKeepsItsTreeWhateverAsksForSynchronisation) {
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("old"));
  TModuleItem* tree = info->Module();
  TObject editor;
  info->Lock(&editor);
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("new"));
  // The lock does not lose the mark: the text new is taken up after Unlock with no second
  // SetState.
  info->SetState(msModified);
  // Three ways of asking, and the lock stops each in its own manner: this one returns false,
  // RefreshedModuleFromInfo hands back the old tree, and ImmediateRefresh returns having changed
  // nothing.
  EXPECT_FALSE(info->ForceSynchronization());
  EXPECT_EQ(Cache->RefreshedModuleFromInfo(info), tree);
  Cache->ImmediateRefresh(info);
  EXPECT_EQ(info->Module(), tree);
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("old")});
  info->Unlock(&editor);
  EXPECT_TRUE(info->ForceSynchronization());
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("new")});
}

// Classes with members, plain items and blank lines: items on lines of their own.
const char* const PositionsUnit =
    "class TA\nmethod Run\nctor Create\n\nalpha\nclass TB(TA)\nfunc Get\nmethod Put\n\nbeta\nclass TC\nmethod Go\ngamma\n";

// The entry's look-up answers as the tree's own walk at every line (and around it) and column.
void ExpectLookUpAsTheTree(const TModuleInfo* Info) {
  const TModuleItem* tree = Info->Module();
  int found = 0;
  // Goes past both ends of the unit, and column 200 lies beyond the end of every line, so that the
  // two look-ups must also agree where there is nothing to find.
  for (int line = -1; line <= tree->GetEndLine() + 4; ++line)
    for (int column : {0, 1, 6, 200}) {
      const TCodeItem* expected = tree->LineColumnToItem(line, column);
      if (expected) ++found;
      EXPECT_EQ(Info->LineColumnToItem(line, column), expected) << "line " << line << ", column " << column;
    }
  // Counts pairs of line and column: four columns on more than eight lines. Without it the
  // comparison could pass with null on both sides throughout.
  EXPECT_GT(found, 4 * 8) << "most lines hold an item";
}

TEST_F(ModuleCacheTest, TheLookUpAtAPositionAnswersAsTheTreeThroughTheIndexUntilAnEditLockChangesTheTree) {
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QString::fromLatin1(PositionsUnit));
  EXPECT_TRUE(info->PositionIndexed());
  ExpectLookUpAsTheTree(info);
  // The editor changes the tree in place under its lock: lines inserted and deleted.
  TObject editor;
  info->Lock(&editor);
  // Taking the lock drops the index at once, before any edit. Edits move items within the tree,
  // and an index built earlier would go on giving their old lines.
  EXPECT_FALSE(info->PositionIndexed());
  info->Module()->CodeLinesInserted(nullptr, 2, 3);
  ExpectLookUpAsTheTree(info);
  info->Module()->CodeLinesDeleted(nullptr, 8, 2);
  ExpectLookUpAsTheTree(info);
  // The edits stay in the tree after the lock is gone, so the look-up must still follow the tree
  // as edited.
  info->Unlock(&editor);
  ExpectLookUpAsTheTree(info);
  // The next parse brings a tree with its index.
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("class TD\nmethod Stop\n") + QString::fromLatin1(PositionsUnit));
  // The new text puts two lines in front of the unit, so an index left over from another tree
  // would give wrong answers.
  info->SetState(msModified);
  ASSERT_TRUE(info->ForceSynchronization());
  EXPECT_TRUE(info->PositionIndexed());
  ExpectLookUpAsTheTree(info);
  // A tree set from outside has none.
  info->SetModule(nullptr);
  EXPECT_FALSE(info->PositionIndexed());
  // With no tree at all, a look-up gives null and does not fail.
  EXPECT_EQ(info->LineColumnToItem(0, 0), nullptr);
}

TEST_F(ModuleCacheTest, AHeldTreeOutlivesTheSwapThatReplacesIt) {
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("old"));
  // Shares ownership of the tree. The raw pointer item is good only as long as held keeps that
  // tree alive.
  std::shared_ptr<TModuleItem> held = info->ModulePtr();
  TCodeItem* item = held->Children(0);
  Texts->SetText(QStringLiteral("a.pas"), QStringLiteral("new"));
  info->SetState(msModified);
  Cache->ImmediateRefresh(info);
  EXPECT_NE(info->Module(), held.get());
  EXPECT_EQ(item->Name(), QStringLiteral("old"));  // still readable
  // Once held lets go, the old tree must be gone, which shows that the entry kept no reference to
  // it after the swap.
  std::weak_ptr<TModuleItem> old = held;
  held.reset();
  EXPECT_TRUE(old.expired());
}

TEST_F(ModuleCacheTest, ProvisionPassesEndOnceTheirSnapshotsReachTheBudget) {
  // The 200000 characters of a.pas alone do not end the pass, since b.pas is still served. The
  // 300000 of both together do, so c.pas has to wait although it is small.
  const QString big(200000, QLatin1Char('a'));
  const QString medium(100000, QLatin1Char('b'));
  TModuleInfo* a = Texts->AddText(QStringLiteral("a.pas"), big);
  TModuleInfo* b = Texts->AddText(QStringLiteral("b.pas"), medium);
  TModuleInfo* c = Texts->AddText(QStringLiteral("c.pas"), QStringLiteral("small"));
  TModuleInfo* d = Texts->AddText(QStringLiteral("d.pas"), QStringLiteral("small"));
  TObject editor;
  d->Lock(&editor);
  Cache->ProvideCode();
  EXPECT_EQ(a->State(), msCodeAssigned);
  EXPECT_EQ(b->State(), msCodeAssigned);
  EXPECT_EQ(c->State(), msModified);
  // The budget decides when a pass ends and never cuts a text short: b.pas gets all of its
  // characters.
  EXPECT_EQ(b->Code().size(), medium.size());
  // A new pass starts with a fresh budget and takes the entries the first one left.
  Cache->ProvideCode();
  EXPECT_EQ(c->State(), msCodeAssigned);
  EXPECT_EQ(d->State(), msCodeAssigned) << "a locked entry gets its code too";
  d->Unlock(&editor);
}

// The worker drops an entry's code when its parse is done: that code shares no data with the
// provider's text, whose last reference may go on the main thread at the same time.
TEST_F(ModuleCacheTest, AssignedCodeIsTheEntrysOwnCopyOfTheProvidersText) {
  const QString text = QStringLiteral("unit a;");
  TModuleInfo* a = Texts->AddText(QStringLiteral("a.pas"), text);
  Cache->ProvideCode();
  ASSERT_EQ(a->State(), msCodeAssigned);
  EXPECT_EQ(a->Code(), text);
  // Equal content would also hold for two QStrings that share their data. Different addresses show
  // a real copy, and constData does not itself detach either string.
  EXPECT_NE(a->Code().constData(), text.constData());
}

TEST_F(ModuleCacheTest, WithoutBackgroundParsingAProvisionPassAssignsNothing) {
  DebugOptions().SetBkGndParsing(false);
  TModuleInfo* a = Texts->AddText(QStringLiteral("a.pas"), QStringLiteral("x"));
  Cache->ProvideCode();
  EXPECT_EQ(a->State(), msModified);
  // The provider is not even asked for the text, and the entry keeps the state that lets a later
  // pass pick it up.
  EXPECT_EQ(Texts->FetchCount, 0);
}

// Gives an entry a reparsed tree as the worker would, and announces it.
void FakeReparse(TModuleCache& Cache, TModuleInfo* Info, const QString& Name) {
  // Held over the whole change, so that tree, messages and state appear together to whoever takes
  // the lock next.
  Cache.Lock();
  auto tree = TCodeItem::NewItem<TModuleItem>();
  auto item = TCodeItem::NewItem<TCodeItem>();
  item->SetName(Name);
  tree->InsertChild(std::move(item));
  Info->SetState(msParsing);
  // The new tree and its messages wait beside the current ones, which stay in use until the swap.
  // The state msReparsed is set only when both are in place.
  Info->SetReparsedModule(std::move(tree));
  Info->ReparseErrors()->AddMessage(QStringLiteral("from the reparse"), 1, 1, smtWarning);
  Info->SetState(msReparsed);
  // Carries the ID, not a pointer to the entry. Delivering it is what makes ModuleReparsed() true.
  Cache.PostCacheMessage(WM_MODULEREPARSED, 0, Info->ID());
  Cache.Unlock();
}

TEST_F(ModuleCacheTest, TheIdleSwapWaitsForTheEditLockAndTheMouseCapture) {
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("old"));
  TObject editor;
  info->Lock(&editor);
  FakeReparse(*Cache, info, QStringLiteral("new"));
  // Delivery only notes that a swap is due. The tree itself is replaced in ApplicationIdle.
  Dispatch();
  EXPECT_TRUE(Cache->ModuleReparsed());
  Cache->ApplicationIdle();
  EXPECT_EQ(info->State(), msReparsed);
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("old")});
  EXPECT_TRUE(Cache->ModuleReparsed()) << "the next idle moment tries again";
  // With the edit lock gone, the mouse capture is the only thing left that can hold back the swap.
  info->Unlock(&editor);
  // The answer comes from the query the forms layer installs.
  SetMouseCaptureQuery([] { return true; });
  Cache->ApplicationIdle();
  EXPECT_EQ(info->State(), msReparsed);
  SetMouseCaptureQuery([] { return false; });
  Cache->ApplicationIdle();
  EXPECT_EQ(info->State(), msSynchronized);
  EXPECT_EQ(ItemNames(info->Module()), QStringList{QStringLiteral("new")});
  // The swap brings the messages along with the tree and leaves the waiting side empty, with no
  // messages and a null tree.
  ASSERT_EQ(info->Errors()->MsgCount(), 1);
  EXPECT_EQ(info->Errors()->Messages(0)->Message(), QStringLiteral("from the reparse"));
  EXPECT_EQ(info->ReparseErrors()->MsgCount(), 0);
  EXPECT_EQ(info->ReparsedModule(), nullptr);
  EXPECT_FALSE(Cache->ModuleReparsed());
}

TEST_F(ModuleCacheTest, MessagesReachTheCacheThroughTheEventLoop) {
  TRecorder recorder;
  Texts->AddText(QStringLiteral("a.pas"), QString());
  EXPECT_TRUE(recorder.Heard.isEmpty()) << "announced later, not from inside the change";
  // Runs the real event loop where other tests call Dispatch, to show that a posted message
  // arrives without anyone asking for it.
  ASSERT_TRUE(RunEventsUntil([&] { return !recorder.Heard.isEmpty(); }));
  EXPECT_EQ(recorder.Heard, QStringList{QStringLiteral("insert 1")});
}

TEST_F(ModuleCacheTest, AnExceptionWhileHandlingAMessageGoesToTheApplicationHandler) {
  QStringList handled;
  // The old handler is kept and put back below, because the new one refers to the local list
  // handled.
  const TExceptionEvent previous = SetApplicationExceptionHandler(
      [&](const std::exception& E) { handled.append(ExceptionMessage(E)); });
  TModuleObserver observer;
  observer.OnModulesChange = [](TOperation, int) { throw Exception(QStringLiteral("observer failed")); };
  // Two entries post two messages, and both failures must be recorded: an exception from the first
  // must not keep the second from being delivered.
  Texts->AddText(QStringLiteral("a.pas"), QString());
  Texts->AddText(QStringLiteral("b.pas"), QString());
  Dispatch();
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(handled, (QStringList{QStringLiteral("observer failed"), QStringLiteral("observer failed")}));
}

TEST_F(ModuleCacheTest, ALanguageChangeMarksTheModulesOfThatLanguage) {
  TModuleInfo* info = Texts->AddParsed(QStringLiteral("a.pas"), QStringLiteral("x"));
  ASSERT_EQ(info->Module()->Language(), PascalLanguage);
  PascalLanguage->Change();
  // The entry is only marked with the delay, as by an edit, and is not parsed again inside the
  // call to Change.
  EXPECT_EQ(info->State(), msDelayModified);
}

TEST(ModuleCacheSingletonTest, TheRegisteredClassMakesTheSingletonAndTheUnitFreesIt) {
  // Has to come before the first call of ModuleCache(), which makes the singleton. The option is
  // shared by the whole program, so the last line turns it on again.
  DebugOptions().SetCreateThread(false);
  TModuleCache::DefineModuleCacheClass([]() -> std::unique_ptr<TModuleCache> { return std::make_unique<TTextModuleCache>(); });
  // Asking in this way does not make the singleton, while ModuleCache() makes it on the first call
  // and returns the same one afterwards.
  ASSERT_EQ(ModuleCacheIfExists(), nullptr);
  TModuleCache* cache = ModuleCache();
  EXPECT_STREQ(cache->ClassName(), "TTextModuleCache");
  EXPECT_EQ(ModuleCache(), cache);
  {
    // Observers made anywhere register with the singleton by themselves and leave it at the end of
    // their scope.
    TModuleObserver observer;
    EXPECT_EQ(cache->ObserverCount(), 1);
  }
  EXPECT_EQ(cache->ObserverCount(), 0);
  FinalizeModuleCaches();
  EXPECT_EQ(ModuleCacheIfExists(), nullptr);
  // Takes the registration back, so later tests do not get this class. With none registered,
  // ModuleCache() asserts and does not return null.
  TModuleCache::DefineModuleCacheClass(nullptr);
  EXPECT_THROW(ModuleCache(), EAssertionFailed);
  DebugOptions().SetCreateThread(true);
}

TEST(ModuleCacheSingletonTest, TheUnitsShutDownFreesTheIncludeFileCaches) {
  ReleasePreprocessorCaches();  // whatever earlier tests of this run left
  TempDir dir;
  // Written as Defs.inc but asked for as DEFS.INC, so that a name in another case has to be
  // resolved.
  dir.Write(QStringLiteral("Defs.inc"), "{$DEFINE X}");
  QString name = QStringLiteral("DEFS.INC");  // found through the folder's listing
  QString code;
  ASSERT_TRUE(LoadIncludeFile(name, code, dir.Path()));
  // Shows first that something is cached, since a count of 0 after the shutdown would otherwise
  // prove nothing.
  EXPECT_EQ(IncludeFileCacheEntries(), 2);
  FinalizeModuleCaches();  // with no singleton made
  EXPECT_EQ(IncludeFileCacheEntries(), 0);
}

}  // namespace
}  // namespace kyx::test
