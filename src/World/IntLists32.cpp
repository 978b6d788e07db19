/*
 * Keeps 32-bit integers in a vector that is as long as the capacity, while a separate count tells
 * how many leading slots are in use. Add is the way in for new values: on a sorted list Find
 * supplies the place and the duplicate policy decides, then InsertAt shifts the tail and stores.
 * Find relies on ascending order, so SetSorted sorts before it raises the flag and SetValues
 * refuses a sorted list.
 */
#include "World/IntLists32.h"

#include <algorithm>

namespace kyx {

TIntList::~TIntList() { Clear(); }

void TIntList::Error(const QString& Msg, int Data) const {
  throw EListError(Format(Msg, {Data}));
}

void TIntList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) Error(QStringLiteral("List index out of bounds (%d)"), Index);
}

// Steps are 4 up to capacity 8, 16 up to 64 and a quarter beyond, so an empty list goes 0, 4, 8,
// 12, 28, 44, 60, 76, 95.
void TIntList::Grow() {
  int delta;
  if (FCapacity > 64)
    delta = FCapacity / 4;
  else if (FCapacity > 8)
    delta = 16;
  else
    delta = 4;
  SetCapacity(std::min(FCapacity + delta, MaxListSize));
}

void TIntList::SetCapacity(int NewCapacity) {
  if (NewCapacity < FCount || NewCapacity > MaxListSize)
    Error(QStringLiteral("List capacity out of bounds (%d)"), NewCapacity);
  if (NewCapacity != FCapacity) {
    FList.resize(static_cast<size_t>(NewCapacity));
    FList.shrink_to_fit();
    FCapacity = NewCapacity;
  }
}

void TIntList::SetCount(int NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize)
    Error(QStringLiteral("List count out of bounds (%d)"), NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // Delete and a lowered count leave old values in the slots behind them, so slots that come into
  // use again are zeroed.
  if (NewCount > FCount) std::fill(FList.begin() + FCount, FList.begin() + NewCount, 0);
  FCount = NewCount;
}

void TIntList::InsertAt(int Index, int32_t Value) {
  if (FCount == FCapacity) {
    if (FCount == MaxListSize) Error(QStringLiteral("List count out of bounds (%d)"), FCount + 1);
    Grow();
  }
  // The ranges overlap, so the tail moves from its end; the spare slot ensured above receives the
  // last value.
  std::copy_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
  FList[static_cast<size_t>(Index)] = Value;
  ++FCount;
}

int TIntList::Add(int32_t Value) {
  int index;
  if (!FSorted) {
    index = FCount;
  } else if (Find(Value, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: Error(QStringLiteral("Duplicate value"), Value);
      case TDuplicates::dupAccept: break;
    }
  }
  InsertAt(index, Value);
  return index;
}

bool TIntList::Find(int32_t Value, int& Index) const {
  bool result = false;
  int low = 0;
  int high = FCount - 1;
  while (low <= high) {
    const int mid = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) >> 1);
    if (FList[static_cast<size_t>(mid)] < Value) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (FList[static_cast<size_t>(mid)] == Value) {
        result = true;
        // Without dupAccept this ends the loop, as high is already below mid. With it the search
        // goes on to the left: 5 in 3, 5, 5, 5 matches at 1 and ends with Index 1.
        if (FDuplicates != TDuplicates::dupAccept) low = mid;
      }
    }
  }
  Index = low;
  return result;
}

int TIntList::IndexOf(int32_t Value) const {
  if (FSorted) {
    int index;
    return Find(Value, index) ? index : -1;
  }
  for (int i = 0; i < FCount; ++i)
    if (FList[static_cast<size_t>(i)] == Value) return i;
  return -1;
}

void TIntList::Delete(int Index) {
  CheckIndex(Index);
  std::copy(FList.begin() + Index + 1, FList.begin() + FCount, FList.begin() + Index);
  --FCount;
}

void TIntList::Clear() {
  FCount = 0;
  FCapacity = 0;
  std::vector<int32_t>().swap(FList);
}

int32_t TIntList::Last() const { return Values(FCount - 1); }

int32_t TIntList::Values(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)];
}

void TIntList::SetValues(int Index, int32_t Value) {
  if (FSorted) Error(QStringLiteral("Operation not allowed on sorted list"), 0);
  CheckIndex(Index);
  FList[static_cast<size_t>(Index)] = Value;
}

void TIntList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  if (Value) Sort();
  FSorted = Value;
}

void TIntList::Sort() {
  // Ascending, signed. Integers that compare equal are indistinguishable, so any correct
  // sort gives the same list; this one has no deep recursion on unlucky input.
  if (FCount < 2) return;
  std::sort(FList.begin(), FList.begin() + FCount);
}

void TIntList::AssignTo(TPersistent* Dest) const {
  if (auto* list = dynamic_cast<TIntList*>(Dest)) {
    if (list == this) return;
    list->Clear();
    list->SetCapacity(FCount);
    // The target keeps its own sorted flag and policy, so 3, 1, 3 copied into a sorted dupIgnore
    // list becomes 1, 3.
    for (int i = 0; i < FCount; ++i) list->Add(FList[static_cast<size_t>(i)]);
    return;
  }
  TPersistent::AssignTo(Dest);
}

}  // namespace kyx
