#include "World/Containr.h"

#include "World/AppExceptions.h"
#include "World/DebugLog.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace kyx {

namespace {

const char16_t SContainerErrorText[] = u"Container error: %s";

[[noreturn]] void ContainerError(const QString& What) {
  throw EContainerError(Format(SContainerErrorText, {What}));
}

[[noreturn]] void DuplicateError() { ContainerError(IntToStr(SDuplicateItem)); }

// Quicksort over positions L..R of List. CompareWithPivot(Item, Pivot) orders an item against
// the pivot item, which is held as the item itself (not its position).
//
// The exchanges are those of the classic quicksort; two things make it safe with comparisons
// that are not a consistent order (which would otherwise run the scans off the range or
// recurse on the same range forever):
// - the scans stop at the ends of the range;
// - a part is sorted further only when it is smaller than the range it came from.
// With a consistent comparison neither ever takes effect. The two parts of a pass are disjoint,
// so sorting the smaller one first (recursion) and the larger one next (loop) gives the same
// result as any other order while keeping the recursion depth logarithmic.
template <typename TCompareWithPivot>
void QuickSort(TList& List, int L, int R, const TCompareWithPivot& CompareWithPivot) {
  while (L < R) {
    void* const Pivot = List.Get((L + R) >> 1);
    int I = L;
    int J = R;
    do {
      while (I <= R && CompareWithPivot(List.Get(I), Pivot) < 0) ++I;
      while (J >= L && CompareWithPivot(List.Get(J), Pivot) > 0) --J;
      if (I <= J) {
        if (I != J) List.Exchange(I, J);
        ++I;
        --J;
      }
    } while (I <= J);

    const bool SortLeft = L < J && J < R;
    const bool SortRight = I < R && I > L;
    if (SortLeft && SortRight) {
      if (J - L < R - I) {
        QuickSort(List, L, J, CompareWithPivot);
        L = I;
      } else {
        QuickSort(List, I, R, CompareWithPivot);
        R = J;
      }
    } else if (SortLeft) {
      R = J;
    } else if (SortRight) {
      L = I;
    } else {
      break;
    }
  }
}

}  // namespace

TKyxCollection::TKyxCollection() = default;

TKyxCollection::~TKyxCollection() {
  if (!FOwnesItems) return;
  // No exception may leave a destructor. Clear takes each item out of the list before freeing
  // it, so an item whose freeing fails is not met again, and the others are still freed.
  while (Count() > 0) {
    try {
      Clear();
    } catch (...) {
      OutputDebugStr(QStringLiteral("Freeing an item of a collection failed: ") + CurrentExceptionText(), 0);
    }
  }
}

int TKyxCollection::Compare(void* Key1, void* Key2) const { return Key1 == Key2 ? 0 : -1; }

void TKyxCollection::FreeItem(void* Item) { delete static_cast<TObject*>(Item); }

void* TKyxCollection::KeyOf(void* Item) const { return Item; }

void TKyxCollection::Sort() {
  if (!FSorted) Resort();
}

void TKyxCollection::Assign(const TPersistent* Source) {
  const auto* Src = dynamic_cast<const TKyxCollection*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  if (Src == this) return;
  if (FOwnesItems && Src->FOwnesItems && Src->Count() > 0)
    ContainerError(QStringLiteral("the items of an owning collection cannot be owned by a second collection"));

  BeginUpdate();
  const std::vector<void*> OldItems(FList.List(), FList.List() + FList.Count());
  const int SrcCount = Src->Count();
  if (FSorted || (FDuplicates != dupAccept && Src->FDuplicates == dupAccept)) {
    // Item by item, so that the order and the duplicate policy apply. Should the policy refuse
    // an item, the old contents come back and nothing has been freed.
    try {
      FList.Clear();
      FList.SetCapacity(Src->Capacity());
      for (int I = 0; I < SrcCount; ++I) {
        void* Item = Src->FList.Get(I);
        InsertChecked(Count(), Item, true);
      }
    } catch (...) {
      FList.Clear();
      for (void* Item : OldItems) FList.Add(Item);
      EndUpdate();
      throw;
    }
  } else {
    FList.Clear();
    FList.SetCapacity(Src->Capacity());
    for (int I = 0; I < SrcCount; ++I) FList.Add(Src->FList.Get(I));
  }

  // The items this collection owned before and that the source does not hold would belong to
  // nobody now. Those the source holds are not freed: this collection holds them again, or
  // the source still does.
  if (FOwnesItems && !OldItems.empty()) {
    std::unordered_set<void*> Held;
    Held.reserve(static_cast<size_t>(SrcCount));
    for (int I = 0; I < SrcCount; ++I) Held.insert(Src->FList.Get(I));
    for (auto It = OldItems.rbegin(); It != OldItems.rend(); ++It)
      if (!Held.contains(*It)) FreeItem(*It);
  }
  EndUpdate();
}

bool TKyxCollection::AcceptItem(void* Item, bool InAssign) {
  if (FDuplicates == dupAccept) return true;
  int Index;
  if (!Find(Item, Index)) return true;
  switch (FDuplicates) {
    case dupIgnore:
      return false;
    case dupDestroy:
      // Never free an item the collection already holds (the same pointer added again), nor
      // one that still belongs to the source of an Assign.
      if (!InAssign && FList.IndexOf(Item) < 0) FreeItem(Item);
      DuplicateError();
    default:
      DuplicateError();
  }
}

void* TKyxCollection::CheckDuplicates(void* Item) { return AcceptItem(Item, false) ? Item : nullptr; }

int TKyxCollection::InsertAccepted(int Index, void* Item) {
  if (FSorted) FindKey(KeyOf(Item), Index);
  FList.Insert(Index, Item);
  return Index;
}

int TKyxCollection::InsertChecked(int Index, void* Item, bool InAssign) {
  // A bad position is refused before the policy can free the item.
  if (!FSorted && (Index < 0 || Index > Count())) TList::IndexError(Index);
  if (!AcceptItem(Item, InAssign)) return -1;
  return InsertAccepted(Index, Item);
}

int TKyxCollection::Add(void* Item) { return InsertChecked(Count(), Item, false); }

int TKyxCollection::Insert(int Index, void* Item) { return InsertChecked(Index, Item, false); }

void TKyxCollection::AddNewSorted(std::vector<void*> Items, bool InOrder) {
  KYX_ASSERT(FSorted, "AddNewSorted needs a sorted collection");
  if (Items.empty()) return;
  if (!InOrder)
    std::stable_sort(Items.begin(), Items.end(),
                     [this](void* A, void* B) { return Compare(KeyOf(A), KeyOf(B)) < 0; });
  for (size_t I = 1; I < Items.size(); ++I) {
    const int Order = Compare(KeyOf(Items[I - 1]), KeyOf(Items[I]));
    if (Order == 0) DuplicateError();
    KYX_ASSERT(Order < 0, "AddNewSorted: the items are not in the collection's order");
  }
  // Where each item goes among the held ones; the positions ascend with the items. They are
  // found by whichever takes the fewest comparisons: a search among the held ones for each
  // item, a search among the items for each held one, or one walk along both.
  const int OldCount = Count();
  const size_t NewCount = Items.size();
  const auto Depth = [](size_t N) {
    size_t D = 1;
    while (D < 63 && (size_t(1) << D) <= N) ++D;
    return D;
  };
  const size_t SearchHeld = NewCount * Depth(static_cast<size_t>(OldCount));
  const size_t SearchItems = static_cast<size_t>(OldCount) * Depth(NewCount);
  const size_t Walk = NewCount + static_cast<size_t>(OldCount);
  std::vector<int> Positions(NewCount);
  if (SearchHeld <= SearchItems && SearchHeld <= Walk) {
    for (size_t I = 0; I < NewCount; ++I)
      if (FindKey(KeyOf(Items[I]), Positions[I])) DuplicateError();
  } else if (SearchItems <= Walk) {
    // The items before each held one, by a binary search among the items after the last.
    size_t First = 0;
    for (int H = 0; H < OldCount; ++H) {
      void* Key = KeyOf(FList.Get(H));
      size_t L = First, R = NewCount;
      while (L < R) {
        const size_t M = L + (R - L) / 2;
        const int Order = Compare(KeyOf(Items[M]), Key);
        if (Order == 0) DuplicateError();
        if (Order < 0)
          L = M + 1;
        else
          R = M;
      }
      for (size_t I = First; I < L; ++I) Positions[I] = H;
      First = L;
    }
    for (size_t I = First; I < NewCount; ++I) Positions[I] = OldCount;
  } else {
    int At = 0;
    for (size_t I = 0; I < NewCount; ++I) {
      void* Key = KeyOf(Items[I]);
      for (; At < OldCount; ++At) {
        const int Order = Compare(KeyOf(FList.Get(At)), Key);
        if (Order == 0) DuplicateError();
        if (Order > 0) break;
      }
      Positions[I] = At;
    }
  }
  std::vector<void*> Merged;
  Merged.reserve(static_cast<size_t>(OldCount) + Items.size());
  void** Held = FList.List();
  int Next = 0;
  for (size_t I = 0; I < Items.size(); ++I) {
    Merged.insert(Merged.end(), Held + Next, Held + Positions[I]);
    Next = Positions[I];
    Merged.push_back(Items[I]);
  }
  Merged.insert(Merged.end(), Held + Next, Held + OldCount);
  FList.SetCount(static_cast<int>(Merged.size()));
  std::copy(Merged.begin(), Merged.end(), FList.List());
}

void TKyxCollection::Delete(int Index) {
  void* Item = FList.Get(Index);
  FList.Delete(Index);
  if (FOwnesItems) FreeItem(Item);
}

void TKyxCollection::Remove(int Index) { FList.Delete(Index); }

void TKyxCollection::RemoveAll() { FList.Clear(); }

void TKyxCollection::Clear() {
  if (!FOwnesItems) {
    RemoveAll();
    return;
  }
  // Freeing one item may take others out of the collection: go on below what is left.
  int I = Count() - 1;
  while (I >= 0) {
    Delete(I);
    I = std::min(I, Count()) - 1;
  }
}

void TKyxCollection::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  void* Item = FList.Get(CurIndex);
  if (!FSorted && (NewIndex < 0 || NewIndex >= Count())) TList::IndexError(NewIndex);
  FList.Delete(CurIndex);
  try {
    InsertAccepted(NewIndex, Item);
  } catch (...) {
    FList.Insert(CurIndex, Item);
    throw;
  }
}

bool TKyxCollection::Find(void* Item, int& Index) const { return FindKey(KeyOf(Item), Index); }

bool TKyxCollection::FindKey(void* Key, int& Index) const {
  if (FSorted) {
    bool Result = false;
    int L = 0;
    int H = Count() - 1;
    while (H >= L) {
      const int M = (L + H) >> 1;
      const int C = Compare(KeyOf(FList.Get(M)), Key);
      if (C < 0) {
        L = M + 1;
      } else {
        H = M - 1;
        if (C == 0) {
          Result = true;
          if (FDuplicates != dupAccept) L = M;
        }
      }
    }
    Index = L;
    return Result;
  }
  const int N = Count();
  for (int I = 0; I < N; ++I) {
    if (Compare(KeyOf(FList.Get(I)), Key) == 0) {
      Index = I;
      return true;
    }
  }
  Index = N;
  return false;
}

void TKyxCollection::DeleteDuplicates() {
  if (Count() < 2) return;
  if (FSorted) {
    int Top = Count() - 1;
    while (Top > 0) {
      void* TopKey = KeyOf(FList.Get(Top));
      int Below = Top - 1;
      while (Below >= 0 && Compare(KeyOf(FList.Get(Below)), TopKey) == 0) --Below;
      // The run is Below+1..Top; its lowest item stays.
      for (int I = Top; I > Below + 1; --I) Delete(I);
      Top = Below;
    }
    return;
  }
  for (int I = 0; I < Count() - 1; ++I) {
    void* Key = KeyOf(FList.Get(I));
    for (int J = Count() - 1; J > I; --J)
      if (Compare(KeyOf(FList.Get(J)), Key) == 0) Delete(J);
  }
}

void TKyxCollection::Resort() {
  if (Count() < 2 || !FCanSort) return;
  QuickSort(FList, 0, Count() - 1,
            [this](void* Item, void* Pivot) { return Compare(KeyOf(Item), KeyOf(Pivot)); });
}

void TKyxCollection::CustomSort(TList::TListSortCompare SortProc) {
  KYX_ASSERT(SortProc != nullptr, "CustomSort needs a compare function");
  if (Count() < 2) return;
  QuickSort(FList, 0, Count() - 1, [SortProc](void* Item, void* Pivot) { return SortProc(Item, Pivot); });
}

void TKyxCollection::SetCanSort(bool Value) {
  FCanSort = Value;
  if (!Value) SetSorted(false);
}

void TKyxCollection::SetSorted(bool Value) {
  const bool Effective = Value && FCanSort;
  if (Effective == FSorted) return;
  if (Effective) Sort();
  FSorted = Effective;
}

void TKyxCollection::SetDuplicates(TContainerDuplicates Value) {
  if (Value == FDuplicates) return;
  if (FDuplicates == dupAccept) DeleteDuplicates();
  FDuplicates = Value;
}

}  // namespace kyx
