/*
 * Checks TKyxCollection, a list of untyped pointers that can sort its items, refuse equal keys and
 * own what it holds. Small descendants supply what the base leaves open: TIntCollection compares
 * by an integer key, TBadCompareCollection compares without any consistent order, and
 * TRecordCollection frees plain records. TItem reports its destruction to a TFreeLog, and that log
 * is how the tests tell which items were freed, how often and in what order. KeysOf and PointersOf
 * take snapshots, so content can be compared by key or by identity. Items that the collection must
 * not free are often held by a TItemPool, while owned ones are made with new.
 */
#include "World/Containr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace kyx {
namespace {

// Records which items were destroyed, in order.
struct TFreeLog {
  std::vector<int> Ids;
  int TimesFreed(int Id) const { return static_cast<int>(std::count(Ids.begin(), Ids.end(), Id)); }
};

// An item with an integer key; its destruction is logged and may run a hook.
class TItem : public TObject {
public:
  // An item without a log is destroyed unrecorded. A log given here must outlive the item, because
  // the destructor writes to it.
  TItem(int AKey, int AId = -1, TFreeLog* ALog = nullptr) : Key(AKey), Id(AId), Log(ALog) {}
  ~TItem() override {
    // The id is logged before the hook runs, so if the hook destroys another item, that one
    // appears later in the log.
    if (Log) Log->Ids.push_back(Id);
    if (OnDestroy) OnDestroy(this);
  }
  int Key;
  int Id;
  TFreeLog* Log;
  std::function<void(TItem*)> OnDestroy;
};

// Sortable collection keyed by TItem::Key; the flags are set in the constructor as
// descendants do.
class TIntCollection : public TKyxCollection {
public:
  explicit TIntCollection(TContainerDuplicates ADuplicates = dupIgnore, bool ASorted = false, bool AOwns = false) {
    // SetCanSort has to come before SetSorted, since SetSorted(true) has no effect while CanSort
    // is off.
    SetCanSort(true);
    SetDuplicates(ADuplicates);
    SetSorted(ASorted);
    SetOwnesItems(AOwns);
  }
  int Compare(void* Key1, void* Key2) const override {
    // The arguments are the addresses that KeyOf returns, not the items. Comparing instead of
    // subtracting avoids overflow for keys far apart.
    const int A = *static_cast<const int*>(Key1);
    const int B = *static_cast<const int*>(Key2);
    return A < B ? -1 : (A > B ? 1 : 0);
  }
  // The key is the item's own field and not a copy, so a later change to Key counts in the next
  // comparison without the collection being told.
  void* KeyOf(void* Item) const override { return &static_cast<TItem*>(Item)->Key; }
};

TItem* ItemAt(const TKyxCollection& C, int Index) { return static_cast<TItem*>(C.Get(Index)); }

std::vector<int> KeysOf(const TKyxCollection& C) {
  std::vector<int> Keys;
  for (int I = 0; I < C.Count(); ++I) Keys.push_back(ItemAt(C, I)->Key);
  return Keys;
}

// Comparing pointers also shows which of several items with equal keys is held and where, which
// KeysOf cannot tell.
std::vector<void*> PointersOf(const TKyxCollection& C) {
  std::vector<void*> Result;
  for (int I = 0; I < C.Count(); ++I) Result.push_back(C.Get(I));
  return Result;
}

// Items on the heap, held here; a collection under test may share them without owning them.
class TItemPool {
public:
  // Every item has its own allocation, so the returned pointers stay valid while the vector grows.
  // They end with the pool, which remains the owner.
  TItem* New(int Key, int Id = -1) {
    FItems.push_back(std::make_unique<TItem>(Key, Id));
    return FItems.back().get();
  }

private:
  std::vector<std::unique_ptr<TItem>> FItems;
};

// --- basics -----------------------------------------------------------------------------

TEST(ContainrBasics, FreshCollectionKeysByIdentityAndIgnoresTheSameObject) {
  TKyxCollection C;
  EXPECT_EQ(C.Count(), 0);
  EXPECT_FALSE(C.CanSort());
  EXPECT_FALSE(C.Sorted());
  EXPECT_EQ(C.Duplicates(), dupIgnore);
  EXPECT_FALSE(C.OwnesItems());

  TItem A(7), B(7);
  // Without an override the key is the item's address, so the second Add of A is a duplicate.
  // Under dupIgnore it returns -1 and leaves the count alone.
  EXPECT_EQ(C.Add(&A), 0);
  EXPECT_EQ(C.Add(&A), -1);
  EXPECT_EQ(C.Count(), 1);
  // Same key value but another object: identity keys differ.
  EXPECT_EQ(C.Add(&B), 1);
  // CheckDuplicates returns null for an item the policy turns away and the item itself for one
  // that may go in.
  EXPECT_EQ(C.CheckDuplicates(&A), nullptr);
  TItem D(0);
  EXPECT_EQ(C.CheckDuplicates(&D), &D);
}

TEST(ContainrBasics, BadIndicesRaiseTheListIndexError) {
  TItemPool Pool;
  TIntCollection C;
  C.Add(Pool.New(1));
  EXPECT_THROW(C.Get(1), EListError);
  // Both ends are checked: one past the last index fails just like a negative one, and the single
  // item stays in place.
  EXPECT_THROW(C.Get(-1), EListError);
  EXPECT_THROW(C.Delete(1), EListError);
  EXPECT_THROW(C.Remove(5), EListError);
  EXPECT_THROW(C.Exchange(0, 1), EListError);
  EXPECT_THROW(C.Move(3, 0), EListError);
  EXPECT_EQ(C.Count(), 1);
}

TEST(ContainrBasics, InsertAtABadIndexChangesNothingAndFreesNothing) {
  TFreeLog Log;
  // An owning collection with dupDestroy is the strictest setting for this, since it is the one
  // that frees refused duplicates.
  TIntCollection C(dupDestroy, false, true);
  C.Add(new TItem(1, 1, &Log));
  // The key is a duplicate too: the bad position is refused before the policy frees the item.
  auto* Dup = new TItem(1, 2, &Log);
  EXPECT_THROW(C.Insert(2, Dup), EListError);
  EXPECT_THROW(C.Insert(-1, Dup), EListError);
  EXPECT_TRUE(Log.Ids.empty());
  EXPECT_EQ(C.Count(), 1);
  // After the refused calls the item still belongs to the caller; had the collection freed it,
  // this would be a second delete.
  delete Dup;
}

TEST(ContainrBasics, UnsortedInsertPlacesAtIndexAndFindWalksFromTheFront) {
  TItemPool Pool;
  TIntCollection C(dupAccept);
  C.Add(Pool.New(5, 0));
  C.Add(Pool.New(3, 1));
  // The new 3 goes in front of the old one at index 1, which gives 5, 3, 3. An index equal to the
  // count, as in the next call, appends.
  EXPECT_EQ(C.Insert(1, Pool.New(3, 2)), 1);
  EXPECT_EQ(C.Insert(3, Pool.New(9, 3)), 3);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{5, 3, 3, 9}));

  int Index = -1;
  int Key = 3;
  EXPECT_TRUE(C.FindKey(&Key, Index));
  // Of the two items with key 3 the search reports the one nearer the front, the item with id 2
  // inserted last.
  EXPECT_EQ(Index, 1);
  EXPECT_EQ(ItemAt(C, Index)->Id, 2);
  Key = 4;
  EXPECT_FALSE(C.FindKey(&Key, Index));
  // An unsorted search that finds nothing leaves Index at the count, the place where an append
  // would go.
  EXPECT_EQ(Index, 4);
}

// --- duplicate policy -------------------------------------------------------------------

struct TPolicyCase {
  // One row of the policy table. Expected is the index Add returns, -1 for a duplicate that is
  // ignored, or kRaises; NewItemFreed says whether the refused item is destroyed by the
  // collection.
  TContainerDuplicates Policy;
  bool Sorted;
  int Expected;  // result of Add, or kRaises
  bool NewItemFreed;
};
// Distinct from -1 and from any index, so it cannot be mistaken for a result of Add.
constexpr int kRaises = -100;

class ContainrPolicy : public ::testing::TestWithParam<TPolicyCase> {};

TEST_P(ContainrPolicy, AddingAnEqualKeyFollowsThePolicy) {
  const TPolicyCase& P = GetParam();
  TFreeLog Log;
  auto C = std::make_unique<TIntCollection>(P.Policy, P.Sorted, true);
  C->Add(new TItem(1, 1, &Log));
  C->Add(new TItem(3, 3, &Log));
  // The id 99 tells the new item apart from the held one with the same key.
  auto* New = new TItem(3, 99, &Log);

  // Keeps kRaises if Add throws, so one comparison covers both outcomes.
  int Result = kRaises;
  QString Message;
  try {
    Result = C->Add(New);
  } catch (const EContainerError& E) {
    Message = E.Message();
  }
  EXPECT_EQ(Result, P.Expected);
  EXPECT_EQ(Log.TimesFreed(99), P.NewItemFreed ? 1 : 0);
  if (P.Expected == kRaises) {
    EXPECT_EQ(Message, QStringLiteral("Container error: 0"));
  }
  if (P.Expected >= 0) {
    EXPECT_EQ(C->Count(), 3);
    EXPECT_EQ(C->Get(P.Expected), New);
  } else {
    EXPECT_EQ(C->Count(), 2);
    // An item that was neither taken in nor freed is still the test's to delete. Under dupDestroy
    // the collection has already done so.
    if (!P.NewItemFreed) delete New;
  }
  // The log is emptied first, so what follows counts just the items freed by the collection's own
  // destruction.
  Log.Ids.clear();
  C.reset();
  EXPECT_EQ(Log.TimesFreed(1), 1);
  EXPECT_EQ(Log.TimesFreed(3), 1);
}

// Under dupAccept the unsorted list 1, 3 takes the new 3 at the end, index 2. The sorted one puts
// it before the equal key, index 1.
INSTANTIATE_TEST_SUITE_P(Table, ContainrPolicy,
                         ::testing::Values(TPolicyCase{dupIgnore, false, -1, false},
                                           TPolicyCase{dupIgnore, true, -1, false},
                                           TPolicyCase{dupAccept, false, 2, false},
                                           TPolicyCase{dupAccept, true, 1, false},
                                           TPolicyCase{dupDestroy, false, kRaises, true},
                                           TPolicyCase{dupDestroy, true, kRaises, true},
                                           TPolicyCase{dupError, false, kRaises, false},
                                           TPolicyCase{dupError, true, kRaises, false}));

TEST(ContainrPolicyMend, DestroyPolicyNeverFreesAnItemTheCollectionHolds) {
  TFreeLog Log;
  {
    // With identity keys, adding A again makes it a duplicate of itself. Freeing the refused item
    // here would leave the collection holding a dead pointer.
    TKyxCollection Identity;
    Identity.SetDuplicates(dupDestroy);
    Identity.SetOwnesItems(true);
    auto* A = new TItem(1, 1, &Log);
    Identity.Add(A);
    EXPECT_THROW(Identity.Add(A), EContainerError);
    EXPECT_TRUE(Log.Ids.empty());
    ASSERT_EQ(Identity.Count(), 1);
    EXPECT_EQ(static_cast<TItem*>(Identity.Get(0))->Key, 1);

    TIntCollection Keyed(dupDestroy, true, true);
    auto* B = new TItem(2, 2, &Log);
    Keyed.Add(B);
    // The same rule through Insert, in a sorted collection that compares by key.
    EXPECT_THROW(Keyed.Insert(0, B), EContainerError);
    EXPECT_TRUE(Log.Ids.empty());
  }
  // Both collections are gone by now and freed their item once, so the refusals did not disturb
  // ownership either.
  EXPECT_EQ(Log.TimesFreed(1), 1);
  EXPECT_EQ(Log.TimesFreed(2), 1);
}

// --- sorted collections -----------------------------------------------------------------

TEST(ContainrSorted, FindKeyUnderAcceptGivesTheFirstOfEqualKeys) {
  TItemPool Pool;
  TIntCollection C(dupAccept, true);
  for (int Key : {3, 2, 1, 2}) C.Add(Pool.New(Key));
  ASSERT_EQ(KeysOf(C), (std::vector<int>{1, 2, 2, 3}));

  int Index = -1;
  int Key = 2;
  EXPECT_TRUE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 1);
  TItem* Another = Pool.New(2);
  // Among equal keys a new item goes to the front of the run, so the 2 added last lands at index
  // 1.
  EXPECT_EQ(C.Add(Another), 1);
  EXPECT_EQ(C.Get(1), Another);
  // 1, 2, 2, 2, 3: the middle 2 is met first; the search goes on to the first one.
  EXPECT_TRUE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 1);

  // A key that is not there gives the place where it would go: 0 for one below all others, and the
  // count, 5, for one above them.
  Key = 0;
  EXPECT_FALSE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 0);
  Key = 4;
  EXPECT_FALSE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 5);
}

TEST(ContainrSorted, MissingKeyGivesTheInsertionPointAndInsertIgnoresIndex) {
  TItemPool Pool;
  TIntCollection C(dupIgnore, true);
  C.Add(Pool.New(3));
  C.Add(Pool.New(1));
  int Index = -1;
  // The key 2 belongs between 1 and 3, so the search fails with index 1. The key 3 is really found
  // there, so the index alone does not tell the two cases apart.
  int Key = 2;
  EXPECT_FALSE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 1);
  Key = 3;
  EXPECT_TRUE(C.FindKey(&Key, Index));
  EXPECT_EQ(Index, 1);
  // A sorted collection picks the place itself. The index passed in is not even checked: 99 is far
  // outside the list and still raises nothing.
  EXPECT_EQ(C.Insert(0, Pool.New(5)), 2);
  EXPECT_EQ(C.Insert(99, Pool.New(0)), 0);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{0, 1, 3, 5}));
}

// Records the flag at the moment the virtual Sort runs.
class TSortSpy : public TIntCollection {
public:
  // dupAccept lets equal keys in, so the policy does not interfere with what the spy records.
  TSortSpy() : TIntCollection(dupAccept) {}
  void Sort() override {
    SortedWhenCalled.push_back(Sorted());
    TIntCollection::Sort();
  }
  std::vector<bool> SortedWhenCalled;
};

TEST(ContainrSorted, SortedFollowsCanSortAndSortsWhenSwitchedOn) {
  TItemPool Pool;
  TSortSpy C;
  // While CanSort is off, SetSorted(true) and Resort do nothing at all; the virtual Sort is not
  // reached.
  C.SetCanSort(false);
  for (int Key : {3, 1, 2}) C.Add(Pool.New(Key));

  C.SetSorted(true);
  EXPECT_FALSE(C.Sorted());
  EXPECT_EQ(KeysOf(C), (std::vector<int>{3, 1, 2}));
  C.Resort();
  EXPECT_EQ(KeysOf(C), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(C.SortedWhenCalled.empty());

  C.SetCanSort(true);
  C.SetSorted(true);
  EXPECT_TRUE(C.Sorted());
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));
  // Sort ran once and saw Sorted() still false, so the flag is set after sorting has finished. An
  // override of Sort can count on that.
  EXPECT_EQ(C.SortedWhenCalled, std::vector<bool>{false});
  // Switching on a flag that is already on does not sort again.
  C.SetSorted(true);
  EXPECT_EQ(C.SortedWhenCalled.size(), 1u);

  // CanSort off turns Sorted off and keeps the order; new items go to the end again.
  C.Exchange(0, 2);
  C.SetCanSort(false);
  EXPECT_FALSE(C.Sorted());
  EXPECT_EQ(KeysOf(C), (std::vector<int>{3, 2, 1}));
  C.Add(Pool.New(0));
  EXPECT_EQ(KeysOf(C), (std::vector<int>{3, 2, 1, 0}));

  // Resort sorts without flagging the collection as sorted.
  C.SetCanSort(true);
  C.Resort();
  EXPECT_EQ(KeysOf(C), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(C.Sorted());
}

TEST(ContainrSorted, AddNewSortedGivesTheListThatAddingInTurnGives) {
  // A fixed seed makes a failure repeatable with the same library.
  std::mt19937 Random(77);
  // The pairs of held and added counts cover an empty collection, an empty batch, few items among
  // many and the reverse, since the batch may be placed in different ways depending on the
  // proportions.
  for (auto [Held, Added] :
       {std::pair{0, 1}, {0, 300}, {1, 0}, {1, 50}, {3, 300}, {5, 3}, {300, 1}, {300, 1000}, {2000, 40}}) {
    std::vector<int> Keys(static_cast<size_t>(Held + Added));
    // The keys are the numbers from 0 up, shuffled, and so all different; dupError therefore has
    // no reason to raise.
    std::iota(Keys.begin(), Keys.end(), 0);
    std::shuffle(Keys.begin(), Keys.end(), Random);
    TItemPool Pool;
    TIntCollection InTurn(dupError, true);
    TIntCollection Batch(dupError, true);
    std::vector<void*> Items;
    for (int I = 0; I < Held + Added; ++I) {
      TItem* Item = Pool.New(Keys[static_cast<size_t>(I)]);
      // InTurn gets every item through Add and serves as the reference. Batch gets the first Held
      // items the same way and the rest in one call.
      InTurn.Add(Item);
      if (I < Held)
        Batch.Add(Item);
      else
        Items.push_back(Item);
    }
    Batch.AddNewSorted(Items);
    EXPECT_EQ(PointersOf(Batch), PointersOf(InTurn)) << Held << " held, " << Added << " added";
  }
}

TEST(ContainrSorted, AddNewSortedRefusesAnyKnownKeyAndChangesNothing) {
  struct TCase {
    const char* Name;
    std::vector<int> Added;
  };
  // The collection holds 1, 3 and 5. The rows vary where the clash sits and how many items come
  // along, to reach the different ways of placing a batch.
  const TCase Cases[] = {
      {"a key the collection holds", {0, 3, 8}},
      // As many items as held ones: placed by one walk along both.
      {"a held key met on the walk", {0, 3, 4, 6}},
      {"the last held key met on the walk", {2, 4, 5, 6}},
      // Many items among few held ones: each held one is searched for among the items.
      {"a held key among many items", {0, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"the last held key among many items", {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"the first held key among many items", {0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"a key twice among the items", {0, 4, 4}},
      {"the same item twice", {}},
  };
  for (const TCase& Case : Cases) {
    // A batch with a known key raises whatever the policy, even under dupIgnore and dupAccept,
    // where a single Add would not.
    for (TContainerDuplicates Policy : {dupIgnore, dupAccept, dupError}) {
      TItemPool Pool;
      TIntCollection C(Policy, true, true);
      // The held items belong to the collection, while the refused ones stay in the pool. A call
      // that took in part of a batch would show up in the pointers compared below.
      for (int Key : {1, 3, 5}) C.Add(new TItem(Key));
      const std::vector<void*> Before = PointersOf(C);
      std::vector<void*> Items;
      for (int Key : Case.Added) Items.push_back(Pool.New(Key));
      // The row without keys stands for the same item listed twice. Its key 7 is not held, so the
      // clash lies within the batch itself.
      if (Items.empty()) {
        TItem* Item = Pool.New(7);
        Items = {Item, Item};
      }
      EXPECT_THROW(C.AddNewSorted(Items), EContainerError) << Case.Name;
      EXPECT_EQ(PointersOf(C), Before) << Case.Name;
    }
  }
}

// Items said to come in order are merged as they stand; items that do not are refused before
// anything changes.
TEST(ContainrSorted, AddNewSortedInOrderMergesOrRefusesItemsOutOfOrder) {
  TItemPool Pool;
  TIntCollection C(dupError, true);
  for (int Key : {2, 6}) C.Add(Pool.New(Key));
  std::vector<void*> Items{Pool.New(1), Pool.New(4), Pool.New(9)};
  // The second argument states that the items already come in key order, so 1, 4, 9 can be merged
  // with 2, 6 as they are.
  C.AddNewSorted(Items, true);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 4, 6, 9}));

  const std::vector<void*> Before = PointersOf(C);
  // Breaking that promise is an assertion failure, not the container error raised for a duplicate.
  // The check comes before the merge, so the list is intact afterwards.
  EXPECT_THROW(C.AddNewSorted({Pool.New(8), Pool.New(7)}, true), EAssertionFailed);
  EXPECT_EQ(PointersOf(C), Before);
}

TEST(ContainrSorted, ResortOrdersEqualKeysAsTheQuicksortDoes) {
  // Pivot held as an item, exchanges from both ends: equal keys end up in this order.
  TItemPool Pool;
  TIntCollection C(dupAccept);
  // The sort is not stable: ids 1 and 3 share key 1 and were added in that order, but come out as
  // 3, 1. A different sorting algorithm could order the keys correctly and still fail here.
  for (auto [Key, Id] : {std::pair{2, 0}, {1, 1}, {2, 2}, {1, 3}}) C.Add(Pool.New(Key, Id));
  C.Resort();
  std::vector<int> Ids;
  for (int I = 0; I < C.Count(); ++I) Ids.push_back(ItemAt(C, I)->Id);
  EXPECT_EQ(Ids, (std::vector<int>{3, 1, 0, 2}));
}

TEST(ContainrSorted, ResortSortsAnyInput) {
  std::mt19937 Random(1234);
  for (int N : {2, 3, 10, 257, 5000}) {
    // The four shapes are random keys below 50 with many repeats, rising keys, falling keys, and
    // one key throughout. Sorted and constant input are the classic hard cases for a quicksort.
    for (int Shape = 0; Shape < 4; ++Shape) {
      TItemPool Pool;
      TIntCollection C(dupAccept);
      std::vector<int> Expected;
      for (int I = 0; I < N; ++I) {
        const int Key = Shape == 0 ? static_cast<int>(Random() % 50)
                        : Shape == 1 ? I
                        : Shape == 2 ? N - I
                                     : 7;
        Expected.push_back(Key);
        C.Add(Pool.New(Key));
      }
      C.Resort();
      std::sort(Expected.begin(), Expected.end());
      EXPECT_EQ(KeysOf(C), Expected) << "N=" << N << " shape=" << Shape;
    }
  }
}

// Comparisons that are no order at all: sorting must end, stay in range and keep every item.
class TBadCompareCollection : public TKyxCollection {
public:
  // LessThanItself is a proper order by address except that an item compares less than itself, so
  // a scan that counts on stopping at the pivot would run past it.
  enum TMode { AlwaysLess, AlwaysGreater, Random, Zero, LessThanItself };
  explicit TBadCompareCollection(TMode AMode) : Mode(AMode) { SetCanSort(true); SetDuplicates(dupAccept); }
  int Compare(void* Key1, void* Key2) const override {
    switch (Mode) {
      case AlwaysLess: return -1;
      case AlwaysGreater: return 1;
      case Random: return static_cast<int>(Gen() % 3) - 1;
      case Zero: return 0;
      // std::less gives a total order over pointers, which a plain < does not promise for
      // unrelated objects.
      case LessThanItself: return Key1 == Key2 ? -1 : (std::less<void*>()(Key1, Key2) ? -1 : 1);
    }
    return 0;
  }
  TMode Mode;
  // Mutable because Compare is const, and seeded with a constant so that the random answers repeat
  // from run to run.
  mutable std::mt19937 Gen{42};
};

TEST(ContainrSorted, ResortWithAnInconsistentComparisonKeepsEveryItem) {
  for (auto Mode : {TBadCompareCollection::AlwaysLess, TBadCompareCollection::AlwaysGreater,
                    TBadCompareCollection::Random, TBadCompareCollection::Zero,
                    TBadCompareCollection::LessThanItself}) {
    for (int N : {2, 3, 17, 1000}) {
      TItemPool Pool;
      TBadCompareCollection C(Mode);
      for (int I = 0; I < N; ++I) C.Add(Pool.New(I));
      std::vector<void*> Before = PointersOf(C);
      // A sort that relied on the comparison to stop its scans could leave the range, which would
      // show here as an index error.
      ASSERT_NO_THROW(C.Resort()) << "mode " << Mode << " N=" << N;
      // Also through the flag and through the binary search afterwards.
      C.SetSorted(true);
      // With such a comparison nobody can say whether the item is found. What must hold is that
      // the reported index lies between 0 and N.
      int Index = -1;
      C.Find(C.Get(0), Index);
      EXPECT_GE(Index, 0);
      EXPECT_LE(Index, N);
      std::vector<void*> After = PointersOf(C);
      // The order after sorting is arbitrary, so both snapshots are sorted by address and compared
      // as sets of items.
      std::sort(Before.begin(), Before.end());
      std::sort(After.begin(), After.end());
      EXPECT_EQ(After, Before) << "mode " << Mode << " N=" << N;
    }
  }
}

int CompareKeysDescending(void* Item1, void* Item2) {
  // A custom function receives the items themselves, not their keys as Compare does. The keys in
  // this test are small, so the subtraction cannot overflow.
  return static_cast<TItem*>(Item2)->Key - static_cast<TItem*>(Item1)->Key;
}
int CompareAlwaysLess(void*, void*) { return -1; }
int CompareAlwaysGreater(void*, void*) { return 1; }

TEST(ContainrSorted, CustomSortUsesTheFunctionAndLeavesTheFlag) {
  TItemPool Pool;
  TIntCollection C(dupAccept, true);
  for (int Key : {2, 5, 1, 4, 3}) C.Add(Pool.New(Key));
  // The function reverses the order the collection would keep, yet Sorted stays on. After a custom
  // sort the flag alone does not say that the keys are ascending.
  C.CustomSort(CompareKeysDescending);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(C.Sorted());

  for (auto Proc : {CompareAlwaysLess, CompareAlwaysGreater}) {
    // The two inconsistent functions may leave any order; the test checks that the same items are
    // still there.
    std::vector<void*> Before = PointersOf(C);
    ASSERT_NO_THROW(C.CustomSort(Proc));
    std::vector<void*> After = PointersOf(C);
    std::sort(Before.begin(), Before.end());
    std::sort(After.begin(), After.end());
    EXPECT_EQ(After, Before);
  }
  // A missing function is refused by an assertion.
  EXPECT_THROW(C.CustomSort(nullptr), EAssertionFailed);
}

// --- deleting, clearing, ownership ------------------------------------------------------

TEST(ContainrOwnership, DeleteTakesOutBeforeFreeingAndRemoveNeverFrees) {
  TFreeLog Log;
  TKyxCollection C;
  C.SetOwnesItems(true);
  auto* A = new TItem(1, 1, &Log);
  auto* B = new TItem(2, 2, &Log);
  auto* D = new TItem(3, 3, &Log);
  C.Add(A);
  C.Add(B);
  C.Add(D);
  // Starts as true so that the test also fails if the hook does not run.
  bool StillListed = true;
  // The hook runs inside A's destructor and looks A up by address. Not finding it shows that the
  // item leaves the list before it is freed, so code run by a destructor does not meet a dying
  // item there.
  A->OnDestroy = [&](TItem* Self) {
    int Index;
    StillListed = C.Find(Self, Index);
  };
  C.Delete(0);
  EXPECT_EQ(Log.Ids, std::vector<int>{1});
  EXPECT_FALSE(StillListed);

  // With A gone, index 0 is B. Remove hands it back even though the collection owns its items, so
  // the test deletes it.
  C.Remove(0);
  EXPECT_EQ(Log.Ids, std::vector<int>{1});
  EXPECT_EQ(C.Count(), 1);
  delete B;

  // Without ownership Delete takes D out and leaves it alive: the log stays at 1 and 2 until the
  // test deletes it.
  C.SetOwnesItems(false);
  C.Delete(0);
  EXPECT_EQ(Log.Ids, (std::vector<int>{1, 2}));
  delete D;
}

TEST(ContainrOwnership, ClearAndDestructionFreeOnlyWhenOwning) {
  TFreeLog Log;
  // Declared after Log, so these items are destroyed first and can still write to it.
  std::vector<std::unique_ptr<TItem>> Kept;
  {
    TKyxCollection NotOwning;
    for (int I = 0; I < 3; ++I) {
      Kept.push_back(std::make_unique<TItem>(I, I, &Log));
      NotOwning.Add(Kept.back().get());
    }
    NotOwning.Clear();
    EXPECT_EQ(NotOwning.Count(), 0);
    // Filled again after Clear, so that the destructor is tried with items in the list as well.
    for (auto& Item : Kept) NotOwning.Add(Item.get());
  }
  EXPECT_TRUE(Log.Ids.empty());

  {
    TKyxCollection Owning;
    Owning.SetOwnesItems(true);
    for (int I = 10; I < 13; ++I) Owning.Add(new TItem(I, I, &Log));
    Owning.Clear();
    // Clear frees from the last item to the first.
    EXPECT_EQ(Log.Ids, (std::vector<int>{12, 11, 10}));
    EXPECT_EQ(Owning.Count(), 0);
    for (int I = 20; I < 23; ++I) Kept.push_back(std::make_unique<TItem>(I, I, &Log));
    for (int I = 3; I < 6; ++I) Owning.Add(Kept[I].get());
    // Kept still owns these three items. Without RemoveAll the collection would free them at the
    // end of the block and Kept would free them again.
    Owning.RemoveAll();  // hands the items back to Kept
    EXPECT_EQ(Owning.Count(), 0);
    EXPECT_EQ(Log.Ids.size(), 3u);
    for (int I = 30; I < 32; ++I) Owning.Add(new TItem(I, I, &Log));
  }
  EXPECT_EQ(Log.Ids, (std::vector<int>{12, 11, 10, 31, 30}));
}

// Items whose destruction deletes their partner from the same owning collection.
class ContainrPartnerClear : public ::testing::TestWithParam<std::vector<std::pair<int, int>>> {};

// A pair {A, B} means that destroying item A deletes item B from the same collection. For {3, 0},
// {2, 1}, freeing 3 takes out 0 and shifts the rest down, so a loop going by the old positions
// would miss items or leave the list.
TEST_P(ContainrPartnerClear, ClearVisitsNoPositionTwiceAndFreesEachItemOnce) {
  for (bool ByDestructor : {false, true}) {
    TFreeLog Log;
    int Size = 0;
    // The number of items follows from the highest index in the pairs.
    for (auto [A, B] : GetParam()) Size = std::max({Size, A + 1, B + 1});
    auto C = std::make_unique<TKyxCollection>();
    C->SetOwnesItems(true);
    std::vector<TItem*> Items;
    for (int I = 0; I < Size; ++I) {
      Items.push_back(new TItem(I, I, &Log));
      C->Add(Items.back());
    }
    // The hooks use the raw pointer because reset() empties C before it runs the destructor;
    // reading C from a hook would then give null.
    TKyxCollection* Collection = C.get();
    for (auto [A, B] : GetParam()) {
      TItem* Partner = Items[B];
      Items[A]->OnDestroy = [Collection, Partner](TItem*) {
        int Index;
        // The partner may be gone already. Find goes by its address without reading the item, so
        // asking about a deleted partner is harmless.
        if (Collection->Find(Partner, Index)) Collection->Delete(Index);
      };
    }
    if (ByDestructor) {
      C.reset();
    } else {
      ASSERT_NO_THROW(C->Clear());
      EXPECT_EQ(C->Count(), 0);
    }
    // The total and the count per id together rule out both a missed item and a double free.
    ASSERT_EQ(static_cast<int>(Log.Ids.size()), Size);
    for (int I = 0; I < Size; ++I) EXPECT_EQ(Log.TimesFreed(I), 1) << I;
  }
}

// The third row nests: freeing 5 deletes 0, which deletes 1, which deletes 2, all within one step
// of the clearing. In the last row, freeing 2 empties the whole list.
INSTANTIATE_TEST_SUITE_P(Pairs, ContainrPartnerClear,
                         ::testing::Values(std::vector<std::pair<int, int>>{{3, 0}, {2, 1}},
                                           std::vector<std::pair<int, int>>{{4, 1}, {3, 0}, {2, 1}},
                                           std::vector<std::pair<int, int>>{{5, 0}, {0, 1}, {1, 2}},
                                           std::vector<std::pair<int, int>>{{2, 1}, {1, 0}}));

// Items that are records, not objects: freed through the overridden FreeItem.
struct TRecord {
  int Key;
};

class TRecordCollection : public TKyxCollection {
public:
  // The counter is passed as a pointer so that it can still be read after the collection is gone.
  // Keys stay the item addresses, so records need no Compare.
  explicit TRecordCollection(int* AFreed) : Freed(AFreed) { SetOwnesItems(true); }
  // The base destructor can no longer reach FreeItem of this class.
  ~TRecordCollection() override { Clear(); }
  void FreeItem(void* Item) override {
    delete static_cast<TRecord*>(Item);
    ++*Freed;
  }
  int* Freed;
};

TEST(ContainrOwnership, OverriddenFreeItemFreesRecordsUpToDestruction) {
  int Freed = 0;
  {
    TRecordCollection C(&Freed);
    for (int I = 0; I < 4; ++I) C.Add(new TRecord{I});
    C.Delete(1);
    EXPECT_EQ(Freed, 1);
    C.SetDuplicates(dupDestroy);
    auto* Same = static_cast<TRecord*>(C.Get(0));
    // The refused record is one the collection holds, so dupDestroy raises without calling
    // FreeItem and the count stays at 1.
    EXPECT_THROW(C.Add(Same), EContainerError);
    EXPECT_EQ(Freed, 1);
  }
  // One record went through Delete and three through Clear in the destructor.
  EXPECT_EQ(Freed, 4);
}

// --- moving -----------------------------------------------------------------------------

TEST(ContainrMove, UnsortedMovesAndSortedGoesBackToItsPlace) {
  TItemPool Pool;
  TIntCollection C;
  for (int Key : {1, 2, 3}) C.Add(Pool.New(Key));
  // The target is the index the item has afterwards: moving 1 from 0 to 2 gives 2, 3, 1.
  C.Move(0, 2);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{2, 3, 1}));
  C.Move(2, 0);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));
  C.Move(1, 1);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));

  // A bad target is refused before the item is taken out.
  EXPECT_THROW(C.Move(0, 3), EListError);
  EXPECT_THROW(C.Move(0, -1), EListError);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));

  C.SetSorted(true);
  // In a sorted collection the item returns to where its key belongs. The target is not checked
  // there, so 99 passes where an unsorted list would raise.
  C.Move(0, 2);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));
  C.Move(2, 99);
  EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));
}

TEST(ContainrMove, MovingNeverLosesOrFreesTheItemWhateverThePolicy) {
  // dupAccept is left out because it turns nothing away. The other three would ignore, free or
  // refuse the item if Move put it back through the ordinary check.
  for (auto Policy : {dupIgnore, dupDestroy, dupError}) {
    for (bool Sorted : {false, true}) {
      TFreeLog Log;
      {
        TIntCollection C(Policy, Sorted, true);
        auto* A = new TItem(1, 1, &Log);
        auto* B = new TItem(2, 2, &Log);
        C.Add(A);
        C.Add(B);
        // B now has the same key as A, so putting it back meets a duplicate.
        B->Key = 1;  // keys may change after insertion
        ASSERT_NO_THROW(C.Move(1, 0)) << Policy << Sorted;
        EXPECT_TRUE(Log.Ids.empty());
        const std::vector<void*> Held = PointersOf(C);
        ASSERT_EQ(Held.size(), 2u);
        EXPECT_NE(std::find(Held.begin(), Held.end(), B), Held.end());
        EXPECT_NE(std::find(Held.begin(), Held.end(), A), Held.end());
        // Unsorted, the item must be at the target index. Sorted, A and B have equal keys and the
        // test leaves their order open.
        if (!Sorted) {
          EXPECT_EQ(Held[0], B);
        }
      }
      EXPECT_EQ(Log.TimesFreed(1), 1);
      EXPECT_EQ(Log.TimesFreed(2), 1);
    }
  }
}

// --- duplicates removal -----------------------------------------------------------------

TEST(ContainrDuplicates, LeavingAcceptRemovesLaterDuplicatesAndFreesThem) {
  TFreeLog Log;
  {
    TIntCollection C(dupAccept, true, true);
    // Equal keys go in at the front of their run, so the first of each run is the item added last.
    // The tests below therefore go by position, not by id.
    for (auto [Key, Id] : {std::pair{2, 0}, {1, 1}, {1, 2}, {1, 3}, {3, 4}, {3, 5}}) C.Add(new TItem(Key, Id, &Log));
    ASSERT_EQ(KeysOf(C), (std::vector<int>{1, 1, 1, 2, 3, 3}));
    TItem* FirstOne = ItemAt(C, 0);
    TItem* FirstThree = ItemAt(C, 4);
    // Leaving dupAccept cuts each run of equal keys down to its first item. Of six items three
    // remain, and the other three are freed because the collection owns them.
    C.SetDuplicates(dupIgnore);
    EXPECT_EQ(KeysOf(C), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ItemAt(C, 0), FirstOne);
    EXPECT_EQ(ItemAt(C, 2), FirstThree);
    EXPECT_EQ(Log.Ids.size(), 3u);
    EXPECT_EQ(Log.TimesFreed(FirstOne->Id), 0);

    // Between the other policies nothing is removed, even where keys became equal.
    ItemAt(C, 1)->Key = 1;
    // Now the keys are 1, 1, 3, yet all three items stay: the cleanup happens on leaving
    // dupAccept, not on other changes of policy.
    C.SetDuplicates(dupError);
    C.SetDuplicates(dupDestroy);
    EXPECT_EQ(C.Count(), 3);
  }
  EXPECT_EQ(Log.Ids.size(), 6u);
}

TEST(ContainrDuplicates, UnsortedKeepsTheFirstOccurrence) {
  TItemPool Pool;
  TIntCollection C(dupAccept);
  for (auto [Key, Id] : {std::pair{2, 0}, {1, 1}, {2, 2}, {1, 3}, {3, 4}, {2, 5}}) C.Add(Pool.New(Key, Id));
  // The first item of each key stays in its place: id 0 for key 2, id 1 for key 1 and id 4 for key
  // 3.
  C.SetDuplicates(dupError);
  std::vector<int> Ids;
  for (int I = 0; I < C.Count(); ++I) Ids.push_back(ItemAt(C, I)->Id);
  EXPECT_EQ(Ids, (std::vector<int>{0, 1, 4}));
}

// --- assign -----------------------------------------------------------------------------

class ContainrAssign : public ::testing::Test {
protected:
  // The caller has to hand the new item to an owning collection or delete it.
  TItem* Make(int Key, int Id) { return new TItem(Key, Id, &Log); }
  TFreeLog Log;
};

TEST_F(ContainrAssign, SharesTheSourceItemsInOrder) {
  TItemPool Pool;
  TIntCollection Source(dupIgnore, false, true);
  for (int Key : {3, 1, 2}) Source.Add(Make(Key, Key));
  // Dest does not own, so sharing the items leaves Source as their one owner.
  TIntCollection Dest;
  Dest.Add(Pool.New(9, 9));
  Dest.Assign(&Source);
  // Dest now holds the same objects, not copies, and its own earlier item is gone from the list.
  EXPECT_EQ(PointersOf(Dest), PointersOf(Source));
  EXPECT_EQ(Source.Count(), 3);
  EXPECT_TRUE(Log.Ids.empty());
}

TEST_F(ContainrAssign, SortedOrDuplicateRefusingTargetsAddItemByItem) {
  TItemPool Pool;
  TIntCollection Source(dupAccept);
  for (auto [Key, Id] : {std::pair{3, 0}, {1, 1}, {2, 2}, {1, 3}}) Source.Add(Pool.New(Key, Id));

  // The items are added one at a time under the target's policy. The second 1, with id 3, meets
  // the first and is ignored, so id 1 is the one kept.
  TIntCollection SortedDest(dupIgnore, true);
  SortedDest.Assign(&Source);
  EXPECT_EQ(KeysOf(SortedDest), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ItemAt(SortedDest, 0)->Id, 1);

  TIntCollection UnsortedDest(dupIgnore);
  UnsortedDest.Assign(&Source);
  EXPECT_EQ(KeysOf(UnsortedDest), (std::vector<int>{3, 1, 2}));
}

TEST_F(ContainrAssign, BetweenTwoOwnersIsRefusedAndChangesNothing) {
  // If two owners held the same item, both would free it, so the assignment has to be refused.
  TIntCollection Source(dupIgnore, false, true);
  Source.Add(Make(1, 1));
  for (bool Sorted : {false, true}) {
    // The Dest of the previous round logged its item when it was destroyed, so the log is emptied
    // for the next one.
    Log.Ids.clear();
    TIntCollection Dest(dupIgnore, Sorted, true);
    Dest.Add(Make(2, 2));
    try {
      Dest.Assign(&Source);
      ADD_FAILURE() << "no error";
    } catch (const EContainerError& E) {
      EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Container error: "))) << E.what();
    }
    // Dest still has its own item, which shows that the refusal comes before its content is
    // cleared.
    EXPECT_EQ(KeysOf(Dest), std::vector<int>{2});
    EXPECT_EQ(KeysOf(Source), std::vector<int>{1});
    EXPECT_TRUE(Log.Ids.empty());
  }
  EXPECT_EQ(Log.Ids, std::vector<int>{2});  // the last Dest freed its own item
  Log.Ids.clear();

  // From an empty owner nothing would be shared: the target just lets its items go.
  TIntCollection Empty(dupIgnore, false, true);
  TIntCollection Dest(dupIgnore, false, true);
  Dest.Add(Make(5, 5));
  Dest.Assign(&Empty);
  EXPECT_EQ(Dest.Count(), 0);
  EXPECT_EQ(Log.Ids, std::vector<int>{5});
}

TEST_F(ContainrAssign, ToItselfChangesNothing) {
  TIntCollection C(dupAccept, true, true);
  for (int Key : {2, 1, 1}) C.Add(Make(Key, Key));
  const std::vector<void*> Before = PointersOf(C);
  // Clearing the target before copying would free the very items to be copied; an owner assigned
  // to itself must keep them all.
  C.Assign(&C);
  EXPECT_EQ(PointersOf(C), Before);
  EXPECT_TRUE(Log.Ids.empty());
}

TEST_F(ContainrAssign, RefusingTargetNeverFreesTheSourceItemsAndStaysAsItWas) {
  for (auto Policy : {dupDestroy, dupError}) {
    for (bool Sorted : {false, true}) {
      Log.Ids.clear();
      TIntCollection Source(dupAccept, false, true);
      // The source contains key 1 twice, so a target that allows no duplicates fails partway, at
      // the third item.
      for (auto [Key, Id] : {std::pair{1, 1}, {2, 2}, {1, 3}}) Source.Add(Make(Key, Id));
      TIntCollection Dest(Policy, Sorted, false);
      TItemPool Pool;
      TItem* Old = Pool.New(7, 7);
      Dest.Add(Old);
      // Under dupDestroy a plain Add would free the refused item, but here it belongs to Source.
      // The assignment raises without freeing it and leaves Dest with its old item.
      EXPECT_THROW(Dest.Assign(&Source), EContainerError);
      EXPECT_TRUE(Log.Ids.empty()) << Policy << Sorted;
      EXPECT_EQ(PointersOf(Dest), std::vector<void*>{Old});
      EXPECT_EQ(Source.Count(), 3);
    }
  }
}

TEST_F(ContainrAssign, OwningTargetFreesOnlyWhatTheSourceDoesNotHold) {
  for (bool Sorted : {false, true}) {
    Log.Ids.clear();
    {
      auto Dest = std::make_unique<TIntCollection>(dupIgnore, Sorted, true);
      TItem* A = Make(1, 1);
      TItem* B = Make(2, 2);
      TItem* D = Make(3, 3);
      Dest->Add(A);
      Dest->Add(B);
      Dest->Add(D);
      TItem* E = Make(4, 4);
      TIntCollection Source;  // a view that does not own
      Source.Add(E);
      Source.Add(B);
      // Dest holds 1, 2, 3 and Source holds 4, 2. Items 1 and 3 are dropped and freed; item 2 is
      // in both, so it must survive the switch.
      Dest->Assign(&Source);
      EXPECT_EQ(Log.TimesFreed(1), 1);
      EXPECT_EQ(Log.TimesFreed(3), 1);
      EXPECT_EQ(Log.TimesFreed(2), 0);
      EXPECT_EQ(Log.TimesFreed(4), 0);
      EXPECT_EQ(KeysOf(*Dest), Sorted ? (std::vector<int>{2, 4}) : (std::vector<int>{4, 2}));
      // Source is emptied before Dest frees the items, so it does not keep pointers to dead ones.
      Source.RemoveAll();
      Dest.reset();
      for (int Id = 1; Id <= 4; ++Id) EXPECT_EQ(Log.TimesFreed(Id), 1) << Id;
    }
  }
}

TEST_F(ContainrAssign, OtherSourcesRaiseTheAssignError) {
  TIntCollection C;
  // A persistent object that is not a collection cannot be copied from. It raises the general
  // conversion error, as null does, and not the container error.
  TPersistent Other;
  EXPECT_THROW(C.Assign(&Other), EConvertError);
  EXPECT_THROW(C.Assign(nullptr), EConvertError);
}

}  // namespace
}  // namespace kyx
