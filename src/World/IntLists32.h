// A growable list of 32-bit signed integers, optionally sorted with a duplicate policy.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <cstdint>
#include <vector>

namespace kyx {

class TIntList : public TPersistent {
public:
  // The largest capacity and count a list may have.
  static constexpr int MaxListSize = 134217727;

  TIntList() = default;
  ~TIntList() override;
  const char* ClassName() const override { return "TIntList"; }

  // Unsorted: appends. Sorted: inserts at its place under the duplicate policy; under
  // dupIgnore an equal value's index is returned and nothing is inserted.
  int Add(int32_t Value);
  // Binary search of a sorted list; Index is the match (the first of equal values under
  // dupAccept) or the insertion point.
  bool Find(int32_t Value, int& Index) const;
  int IndexOf(int32_t Value) const;
  bool Contains(int32_t Value) const { return IndexOf(Value) != -1; }
  void Delete(int Index);
  void Clear();
  int32_t Last() const;
  void Sort();

  int32_t Values(int Index) const;
  void SetValues(int Index, int32_t Value);
  int32_t operator[](int Index) const { return Values(Index); }

  int Count() const { return FCount; }
  void SetCount(int NewCount);
  int Capacity() const { return FCapacity; }
  void SetCapacity(int NewCapacity);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  // The slots (Capacity of them, Count in use).
  const int32_t* List() const { return FList.data(); }

protected:
  void AssignTo(TPersistent* Dest) const override;
  virtual void Grow();
  // Raises EListError with Msg formatted with Data.
  [[noreturn]] virtual void Error(const QString& Msg, int Data) const;

private:
  void CheckIndex(int Index) const;
  void InsertAt(int Index, int32_t Value);

  int FCapacity = 0;
  int FCount = 0;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  std::vector<int32_t> FList;  // FCapacity slots
  bool FSorted = false;
};

}  // namespace kyx
