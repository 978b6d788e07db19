// The general list of object pointers: optional ownership of its items, optional sorting by a
// key that descendants define, and a duplicate policy applied to every added item.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <cstdint>
#include <vector>

namespace kyx {

// What Add and Insert do with an item whose key is already in the collection.
enum TContainerDuplicates : uint8_t {
  dupIgnore,   // reject the new item silently; the caller keeps it
  dupAccept,   // insert it; no search is made
  dupDestroy,  // free the new item (FreeItem), then raise EContainerError
  dupError,    // raise EContainerError; the caller keeps the item
};

// Error numbers of the message "Container error: %s".
inline constexpr int SDuplicateItem = 0;
inline constexpr int SContainerSortError = 1;  // declared for completeness, never raised

KYX_EXCEPTION_CLASS(EContainerError, Exception)

// A list of untyped item pointers.
//
// Descendants override KeyOf and Compare (the key of an item and the order of two keys) and,
// where items are not TObjects, FreeItem. They set the flags in their own constructors
// (SetCanSort(true) before SetSorted(true)). That is safe although SetSorted and SetDuplicates
// reach the virtual Sort, Compare and KeyOf: while a constructor runs the collection is still
// empty, and sorting or removing duplicates does nothing for fewer than two items. A
// constructor that adds items before setting the flags gets the comparison of its own class
// (C++ dispatches to the class under construction), which is the one it defines.
//
// Destruction: the destructor of this class clears an owning collection with this class's
// FreeItem (the items are deleted as TObjects), because a descendant's override no longer
// exists by then. A descendant that overrides FreeItem must therefore call Clear() in its own
// destructor.
class TKyxCollection : public TPersistent {
public:
  TKyxCollection();
  ~TKyxCollection() override;
  const char* ClassName() const override { return "TKyxCollection"; }

  // The order of two keys: negative, zero or positive. Default: 0 for the same pointer,
  // otherwise -1 (identity only; a descendant that sorts overrides it).
  virtual int Compare(void* Key1, void* Key2) const;
  // Frees an item that an owning collection lets go of. Default: deletes it as a TObject.
  virtual void FreeItem(void* Item);
  // The key of an item. Default: the item itself.
  virtual void* KeyOf(void* Item) const;
  // Brings the items into key order unless the collection is already flagged as sorted.
  virtual void Sort();

  // From a TKyxCollection: takes over the source's item pointers (the items are shared, not
  // copied). Into a sorted collection, or a collection that refuses duplicates from one that
  // accepts them, the items are added one by one so that the order and the policy apply.
  // Refused with EContainerError, changing nothing, when both collections own items and the
  // source holds any: the items would be freed twice. A duplicate that the policy refuses
  // raises EContainerError and leaves this collection as it was; nothing the source holds is
  // ever freed. An owning collection frees the items it held before that the source does not
  // hold. Assigning a collection to itself changes nothing. Other sources: the inherited
  // assign error.
  void Assign(const TPersistent* Source) override;

  // Applies the duplicate policy; -1 when the item is rejected. Otherwise inserts at the
  // sorted position (Sorted) or at the end, and returns the position.
  int Add(void* Item);
  // As Add, but an unsorted collection inserts at Index (0..Count); a sorted one ignores Index.
  int Insert(int Index, void* Item);
  // Puts many items into a sorted collection in one pass: a binary search per item and one
  // move of the held items, where adding them in turn moves the tail once per item. Every key
  // must be new, to the collection and among Items: an equal key raises EContainerError,
  // whatever the duplicate policy, and changes nothing (the items stay the caller's).
  // InOrder says that Items come in the collection's order already, which spares the sort.
  void AddNewSorted(std::vector<void*> Items, bool InOrder = false);
  // Takes the item out of the list, then frees it when owning.
  void Delete(int Index);
  // Takes the item out without freeing it.
  void Remove(int Index);
  // Empties the list without freeing anything.
  void RemoveAll();
  // Empties the list, freeing the items when owning (last to first; items that an item's
  // destruction takes out of the collection are not visited again).
  void Clear();
  void* Get(int Index) const { return FList.Get(Index); }
  void* Items(int Index) const { return FList.Get(Index); }
  void Exchange(int Index1, int Index2) { FList.Exchange(Index1, Index2); }
  // Takes the item out and inserts it again at NewIndex (a sorted collection puts it back in
  // its sorted place). The item was in the collection already, so no duplicate check is made.
  void Move(int CurIndex, int NewIndex);

  // Looks the item's key up: FindKey(KeyOf(Item), Index).
  bool Find(void* Item, int& Index) const;
  // Sorted: binary search; Index is the match (under dupAccept the first of equal items) or the
  // insertion point. Unsorted: the first match from the front, or Count.
  bool FindKey(void* Key, int& Index) const;
  // The duplicate policy for a new item: the item when accepted, nullptr when rejected under
  // dupIgnore; raises EContainerError under dupDestroy (after freeing it) and dupError.
  void* CheckDuplicates(void* Item);
  // Removes items with equal keys; the lowest position of each key stays.
  void DeleteDuplicates();
  // Sorts the items by key when there are two or more and CanSort; Sorted is left alone.
  void Resort();
  // Sorts the pointers with SortProc; Sorted is left alone, so on a collection flagged as
  // sorted the caller must keep the key order.
  void CustomSort(TList::TListSortCompare SortProc);

  void BeginUpdate() {}
  void EndUpdate() {}

  bool CanSort() const { return FCanSort; }
  void SetCanSort(bool Value);
  int Capacity() const { return FList.Capacity(); }
  void SetCapacity(int Value) { FList.SetCapacity(Value); }
  int Count() const { return FList.Count(); }
  TContainerDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TContainerDuplicates Value);
  bool OwnesItems() const { return FOwnesItems; }
  void SetOwnesItems(bool Value) { FOwnesItems = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);

private:
  // The policy's verdict on a new item. InAssign: the item still belongs to the source of
  // an Assign, so dupDestroy raises without freeing it.
  bool AcceptItem(void* Item, bool InAssign);
  int InsertAccepted(int Index, void* Item);
  int InsertChecked(int Index, void* Item, bool InAssign);

  bool FCanSort = false;
  TContainerDuplicates FDuplicates = dupIgnore;
  TList FList;
  bool FOwnesItems = false;
  bool FSorted = false;
};

}  // namespace kyx
