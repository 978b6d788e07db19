/*
 * Pins down how TIntList, a growable list of ints, behaves unsorted and sorted. Values copies a
 * list out through Count and the indexed getter, so that whole contents fit in one expectation.
 * The tests fill lists through Add, switch sorting and the duplicate policy on the way, and
 * compare returned indices, contents, capacity and the EListError texts. Each test builds its own
 * lists, so no state passes between them.
 */
#include "World/IntLists32.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace {

std::vector<int> Values(const TIntList& L) {
  std::vector<int> v;
  for (int i = 0; i < L.Count(); ++i) v.push_back(L.Values(i));
  return v;
}

}  // namespace

TEST(IntList, UnsortedAppendsAndAcceptsDuplicates) {
  TIntList l;
  EXPECT_EQ(l.Add(5), 0);
  EXPECT_EQ(l.Add(-3), 1);
  EXPECT_EQ(l.Add(5), 2);
  EXPECT_EQ(Values(l), (std::vector<int>{5, -3, 5}));
  EXPECT_EQ(l.IndexOf(5), 0);
  EXPECT_EQ(l.IndexOf(7), -1);
  EXPECT_TRUE(l.Contains(-3));
  EXPECT_EQ(l.Last(), 5);
  l.SetValues(1, 9);
  l.Delete(0);
  EXPECT_EQ(Values(l), (std::vector<int>{9, 5}));
}

TEST(IntList, SortedUnderTheDuplicatePolicies) {
  TIntList l;
  l.SetSorted(true);
  l.Add(5);
  l.Add(3);
  EXPECT_EQ(l.Add(5), 1);  // dupIgnore: the existing index
  EXPECT_EQ(l.Count(), 2);
  // 4 belongs between 3 and 5, so a sorted Add returns the insertion index 1 and not the last
  // index.
  EXPECT_EQ(l.Add(4), 1);
  EXPECT_EQ(Values(l), (std::vector<int>{3, 4, 5}));

  l.SetDuplicates(TDuplicates::dupError);
  try {
    l.Add(4);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicate value"));
  }
  EXPECT_EQ(l.Count(), 3);

  TIntList a;
  a.SetDuplicates(TDuplicates::dupAccept);
  a.SetSorted(true);
  a.Add(5);
  a.Add(5);
  int index = -1;
  EXPECT_TRUE(a.Find(5, index));
  EXPECT_EQ(index, 0);  // the first of the equal values
  EXPECT_EQ(a.Add(5), 0);
  // A miss still writes index: it is the place where the value would go. The list is {5, 5, 5}
  // here, so 6 would go at 3.
  EXPECT_FALSE(a.Find(6, index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(a.IndexOf(5), 0);
  EXPECT_EQ(a.IndexOf(1), -1);
}

TEST(IntList, SortingOnAndWritingSortedValues) {
  TIntList l;
  for (int v : {7, -2, 7, 100, INT32_MIN, 0}) l.Add(v);
  l.SetSorted(true);
  // Turning sorting on keeps the duplicates already present, so both 7s stay. INT32_MIN beside 100
  // would expose a comparison done by subtraction, because that difference overflows.
  EXPECT_EQ(Values(l), (std::vector<int>{INT32_MIN, -2, 0, 7, 7, 100}));
  try {
    l.SetValues(0, INT32_MIN);  // even a value that keeps the order
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Operation not allowed on sorted list"));
  }
}

TEST(IntList, GrowsByTheRule) {
  TIntList l;
  std::vector<int> capacities;
  for (int i = 0; i < 90; ++i) {
    l.Add(i);
    if (capacities.empty() || capacities.back() != l.Capacity()) capacities.push_back(l.Capacity());
  }
  // The capacity grows by 4 at first, by 16 from 12 on, and by a quarter at 76: 76 + 19 = 95.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(IntList, BoundsErrors) {
  struct TCase {
    const char* Name;
    std::function<void(TIntList&)> Op;
    const char* Message;
  } cases[] = {
      {"read beyond", [](TIntList& l) { l.Values(2); }, "List index out of bounds (2)"},
      {"negative index", [](TIntList& l) { l.Delete(-1); }, "List index out of bounds (-1)"},
      {"count below 0", [](TIntList& l) { l.SetCount(-1); }, "List count out of bounds (-1)"},
      {"count above the limit", [](TIntList& l) { l.SetCount(TIntList::MaxListSize + 1); }, "List count out of bounds (134217728)"},
      {"capacity below the count", [](TIntList& l) { l.SetCapacity(1); }, "List capacity out of bounds (1)"},
  };
  // A fresh list of two values per case makes index 2 the first one out of range, and a capacity
  // of 1 too small for the count.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TIntList l;
    l.Add(1);
    l.Add(2);
    try {
      c.Op(l);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
    EXPECT_EQ(Values(l), (std::vector<int>{1, 2}));  // unchanged
  }
  TIntList empty;
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(IntList, CountAndClear) {
  TIntList l;
  l.Add(9);
  l.SetCount(3);
  EXPECT_EQ(Values(l), (std::vector<int>{9, 0, 0}));
  l.SetCount(1);
  l.SetCount(2);
  EXPECT_EQ(Values(l), (std::vector<int>{9, 0}));  // slots added again are 0
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Capacity(), 0);
}

TEST(IntList, AssignAddsThroughTheTargetsOwnRules) {
  TIntList source;
  for (int v : {3, 1, 3, 2}) source.Add(v);
  TIntList target;
  target.SetSorted(true);  // dupIgnore
  target.Add(99);
  target.Assign(&source);
  // 99 is gone, so Assign replaces the old contents. The target sorts the values and drops the
  // second 3, although the source holds it twice.
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));
  TIntList plain;
  plain.Assign(&source);
  EXPECT_EQ(Values(plain), (std::vector<int>{3, 1, 3, 2}));
  // Source and target are the same object here, so emptying the target before reading the source
  // would lose the four values.
  plain.Assign(&plain);
  EXPECT_EQ(plain.Count(), 4);
}
