#include "Engine/SlotHeaps.h"

#include "Engine/ClassItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace kyx;

namespace {

// A slot in use: where it lies, its size and the byte it is filled with.
struct TLive {
  unsigned char* P;
  size_t Size;
  unsigned char Mark;
};

// Fills each slot handed out with a mark of its own and checks, whenever asked, that no two
// live slots overlap and that every live slot still holds its mark: a slot handed out twice,
// or handed out while in use, shows as an overlap or as a mark written over.
class TSlotChecker {
public:
  explicit TSlotChecker(TSlotHeap& AHeap) : FHeap(AHeap) {}
  ~TSlotChecker() {
    for (const TLive& live : FLive) FHeap.Free(live.P, live.Size);
  }

  void Allocate(size_t Size) {
    auto* p = static_cast<unsigned char*>(FHeap.Allocate(Size));
    const auto mark = static_cast<unsigned char>(++FMarks % 251 + 1);
    std::memset(p, mark, Size);
    FLive.push_back({p, Size, mark});
  }
  // Frees the live slot at Index (in the order they were handed out, freed ones left out).
  void Free(size_t Index) {
    FHeap.Free(FLive[Index].P, FLive[Index].Size);
    FLive.erase(FLive.begin() + std::ptrdiff_t(Index));
  }
  size_t Count() const { return FLive.size(); }
  std::set<const void*> Addresses() const {
    std::set<const void*> result;
    for (const TLive& live : FLive) result.insert(live.P);
    return result;
  }

  void Check() const {
    std::vector<TLive> sorted = FLive;
    std::sort(sorted.begin(), sorted.end(), [](const TLive& A, const TLive& B) { return A.P < B.P; });
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
      ASSERT_LE(sorted[i].P + sorted[i].Size, sorted[i + 1].P) << "slots overlap";
    for (const TLive& live : FLive) {
      for (size_t b = 0; b < live.Size; ++b) ASSERT_EQ(live.P[b], live.Mark) << "a live slot was written over";
      ASSERT_EQ(FHeap.SlotSizeAt(live.P), TSlotHeap::Fits(live.Size) ? TSlotHeap::SlotSize(live.Size) : 0u);
    }
    EXPECT_EQ(FHeap.Use().LiveSlots, size_t(std::count_if(FLive.begin(), FLive.end(), [](const TLive& L) {
                return TSlotHeap::Fits(L.Size);
              })));
  }

private:
  TSlotHeap& FHeap;
  std::vector<TLive> FLive;
  unsigned FMarks = 0;
};

TEST(SlotHeap, HandsOutEachSlotOnceAndTakesFreedOnesBack) {
  // Sizes of one class and of neighbouring ones, the smallest and the largest slot, and sizes
  // that go to the general heap.
  const struct {
    std::vector<size_t> Sizes;
  } cases[] = {
      {{88}},
      {{120, 121, 128}},
      {{1, 8, 9, 16}},
      {{TSlotHeap::cMaxSlot, TSlotHeap::cMaxSlot - 7}},
      {{72, 88, 120, 168, TSlotHeap::cMaxSlot + 1, 4096}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Sizes));
    TSlotHeap heap(4096);
    TSlotChecker slots(heap);
    std::mt19937 rng{7};
    // More than a block of each size, then a random half freed and as many handed out again.
    for (int i = 0; i < 300; ++i) slots.Allocate(c.Sizes[size_t(i) % c.Sizes.size()]);
    slots.Check();
    for (int i = 0; i < 150; ++i) slots.Free(rng() % slots.Count());
    slots.Check();
    for (int i = 0; i < 150; ++i) slots.Allocate(c.Sizes[size_t(i) % c.Sizes.size()]);
    slots.Check();
  }
}

TEST(SlotHeap, FreedSlotsAreAllTakenAgainBeforeANewBlock) {
  // Of each size: more than two blocks filled, everything freed and as many objects asked for
  // again. Every slot freed must come back (none lost to the free list), and nothing more is
  // needed.
  const size_t sizes[] = {8, 40, 88, 120, 168, 304};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    TSlotHeap heap(4096);
    const size_t count = 2 * 4096 / TSlotHeap::SlotSize(size) + 3;
    std::vector<void*> first;
    for (size_t i = 0; i < count; ++i) first.push_back(heap.Allocate(size));
    const TSlotHeap::TUse full = heap.Use();
    EXPECT_EQ(full.LiveSlots, count);
    EXPECT_EQ(full.LiveBytes, count * TSlotHeap::SlotSize(size));
    EXPECT_EQ(full.Blocks, 3u);
    for (void* p : first) heap.Free(p, size);
    EXPECT_EQ(heap.Use().LiveSlots, 0u);
    std::vector<void*> second;
    for (size_t i = 0; i < count; ++i) second.push_back(heap.Allocate(size));
    EXPECT_EQ(std::set<void*>(first.begin(), first.end()), std::set<void*>(second.begin(), second.end()));
    EXPECT_EQ(heap.Use().Blocks, full.Blocks);
    for (void* p : second) heap.Free(p, size);
  }
}

TEST(SlotHeap, SlotsOfSixteenBytesLieOnSixteenBytes) {
  TSlotHeap heap(4096);
  std::vector<void*> slots;
  for (int i = 0; i < 100; ++i) {
    slots.push_back(heap.Allocate(i % 2 ? 48 : 24));
    if (i % 2) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(slots.back()) % 16, 0u);
    }
  }
  for (int i = 0; i < 100; ++i) heap.Free(slots[size_t(i)], i % 2 ? 48 : 24);
}

TEST(SlotHeap, AClosedHeapFreesItsBlocksWithItsLastSlot) {
  const struct {
    int Live;  // slots still in use when the heap is closed
  } cases[] = {{0}, {1}, {50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Live);
    TSlotHeap heap(4096);
    std::vector<void*> slots;
    for (int i = 0; i < 100; ++i) slots.push_back(heap.Allocate(64));
    for (int i = c.Live; i < 100; ++i) heap.Free(slots[size_t(i)], 64);
    heap.Close();
    EXPECT_EQ(heap.Use().Blocks == 0, c.Live == 0);
    for (int i = 0; i < c.Live; ++i) {
      EXPECT_NE(heap.Use().Blocks, 0u);
      heap.Free(slots[size_t(i)], 64);
    }
    EXPECT_EQ(heap.Use().Blocks, 0u);
  }
}

TEST(SlotHeap, ThreadsThatTakeAndFreeSlotsAtOnceGetSlotsOfTheirOwn) {
  TSlotHeap heap(4096);
  // Each thread takes slots and frees some of them at random; a slot one thread frees goes to
  // whichever thread asks next, as the slots of items do between the parser's thread and the
  // one that frees old trees.
  constexpr int cThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> failures(cThreads, 0);
  for (int t = 0; t < cThreads; ++t) {
    threads.emplace_back([&heap, &failures, t] {
      std::vector<std::pair<unsigned char*, unsigned char>> mine;
      std::mt19937 rng{unsigned(t)};
      for (int round = 0; round < 4000; ++round) {
        if (mine.size() < 64 || rng() % 3) {
          auto* p = static_cast<unsigned char*>(heap.Allocate(88));
          const auto mark = static_cast<unsigned char>(t * 50 + round % 50 + 1);
          std::memset(p, mark, 88);
          mine.emplace_back(p, mark);
        } else {
          const size_t i = rng() % mine.size();
          for (int b = 0; b < 88; ++b)
            if (mine[i].first[b] != mine[i].second) ++failures[size_t(t)];
          heap.Free(mine[i].first, 88);
          mine.erase(mine.begin() + std::ptrdiff_t(i));
        }
      }
      for (auto& [p, mark] : mine) {
        for (int b = 0; b < 88; ++b)
          if (p[b] != mark) ++failures[size_t(t)];
        heap.Free(p, 88);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < cThreads; ++t) EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
  EXPECT_EQ(heap.Use().LiveSlots, 0u);
}

}  // namespace
