// Maps keyed by unit names that compare without regard to case, exactly as SameText compares
// them, and are looked up without making folded copies. The keys are views: whoever fills a map
// keeps the names alive while it is used.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kyx {

// Hashes the simple case folding of each code point, as SameText folds.
size_t UnitNameHash(QStringView Name) noexcept;
// UnitNameHash of a name followed by More, from Hash = UnitNameHash of the name, when More does
// not begin with a low surrogate (which could pair with the name's last unit).
size_t UnitNameHashMore(size_t Hash, QStringView More) noexcept;

struct TUnitNameHash {
  size_t operator()(QStringView Name) const noexcept { return UnitNameHash(Name); }
};

struct TUnitNameEqual {
  bool operator()(QStringView A, QStringView B) const noexcept {
    // Most names are spelled as the unit declares itself: the exact match is the cheap case.
    return A.size() == B.size() && (A == B || SameText(A, B));
  }
};

template <class T>
using TUnitNameMap = std::unordered_map<QStringView, T, TUnitNameHash, TUnitNameEqual>;

// The same, owning its keys.
template <class T>
using TUnitNameTable = std::unordered_map<QString, T, TUnitNameHash, TUnitNameEqual>;

// Values by unit name (compared as TUnitNameEqual compares) for names whose UnitNameHash the
// caller has made already: one name hashed once is looked up in several indexes, and growing
// never hashes a name again. Key is QStringView (the caller keeps the names alive) or QString
// (the index keeps its own). Names are only added, never removed; entries keep the order they
// were added in.
template <class T, class Key = QStringView>
class TUnitNameIndex {
public:
  struct TEntry {
    size_t Hash;
    Key Name;
    T Value;
  };

  bool IsEmpty() const { return FEntries.empty(); }
  size_t Size() const { return FEntries.size(); }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  // Entry Number (in the order added). Its value may change, and its name may become the
  // same text held elsewhere; its hash must stay.
  TEntry& EntryAt(size_t Number) { return FEntries[Number]; }

  void Clear() {
    FEntries.clear();
    FSlots.clear();
  }
  void Reserve(size_t Count) {
    FEntries.reserve(Count);
    if (SlotsFor(Count) > FSlots.size()) Rehash(SlotsFor(Count));
  }

  // The value of Name (Hash = UnitNameHash(Name)); null when there is none.
  T* Find(QStringView Name, size_t Hash) {
    const int32_t entry = FindEntry(Name, Hash);
    return entry < 0 ? nullptr : &FEntries[size_t(entry)].Value;
  }
  const T* Find(QStringView Name, size_t Hash) const {
    const int32_t entry = FindEntry(Name, Hash);
    return entry < 0 ? nullptr : &FEntries[size_t(entry)].Value;
  }
  const T* Find(QStringView Name) const { return Find(Name, UnitNameHash(Name)); }

  // Adds Name with Value unless the index holds the name; either way the value the name has.
  T& Add(Key Name, size_t Hash, T Value) {
    const int32_t found = FindEntry(Name, Hash);
    if (found >= 0) return FEntries[size_t(found)].Value;
    return AddAbsent(std::move(Name), Hash, std::move(Value));
  }
  // Adds Name with Value; the caller has found that the index does not hold the name.
  T& AddAbsent(Key Name, size_t Hash, T Value) {
    if (SlotsFor(FEntries.size() + 1) > FSlots.size()) Rehash(SlotsFor(FEntries.size() + 1));
    size_t slot = SlotOf(Hash);
    while (FSlots[slot] != 0) slot = (slot + 1) & (FSlots.size() - 1);
    FSlots[slot] = SlotValue(FEntries.size(), Hash);
    FEntries.push_back(TEntry{Hash, std::move(Name), std::move(Value)});
    return FEntries.back().Value;
  }
  T& Add(Key Name, T Value) {
    const size_t hash = UnitNameHash(Name);
    return Add(std::move(Name), hash, std::move(Value));
  }

private:
  // At most half the slots are used; a power of two.
  static size_t SlotsFor(size_t Count) {
    size_t slots = 16;
    while (slots < 2 * Count) slots *= 2;
    return slots;
  }

  // The first slot to try: the high bits of the hash spread by a multiplication, so that names
  // differing only in their last characters land apart.
  size_t SlotOf(size_t Hash) const { return size_t((uint64_t(Hash) * 0x9E3779B97F4A7C15ull) >> FShift); }

  // A used slot: the entry number + 1 in the low half, the low half of the hash in the high
  // half, so that most slots of other names are passed without reading their entries.
  static uint64_t SlotValue(size_t Entry, size_t Hash) { return (uint64_t(Hash) << 32) | (uint64_t(Entry) + 1); }

  void Rehash(size_t Slots) {
    FSlots.assign(Slots, 0);
    FShift = 64;
    for (size_t n = Slots; n > 1; n /= 2) --FShift;
    for (size_t i = 0; i < FEntries.size(); ++i) {
      size_t slot = SlotOf(FEntries[i].Hash);
      while (FSlots[slot] != 0) slot = (slot + 1) & (Slots - 1);
      FSlots[slot] = SlotValue(i, FEntries[i].Hash);
    }
  }

  int32_t FindEntry(QStringView Name, size_t Hash) const {
    if (FSlots.empty()) return -1;
    const size_t mask = FSlots.size() - 1;
    const uint64_t tag = uint64_t(Hash) << 32;
    for (size_t slot = SlotOf(Hash);; slot = (slot + 1) & mask) {
      const uint64_t value = FSlots[slot];
      if (value == 0) return -1;
      if ((value & 0xFFFFFFFF00000000ull) != tag) continue;
      const size_t entry = size_t(value & 0xFFFFFFFFull) - 1;
      const TEntry& e = FEntries[entry];
      if (e.Hash == Hash && TUnitNameEqual()(QStringView(e.Name), Name)) return int32_t(entry);
    }
  }

  std::vector<TEntry> FEntries;
  std::vector<uint64_t> FSlots;  // 0 for a free slot, else SlotValue
  int FShift = 64;               // 64 - log2 of the slot count
};

}  // namespace kyx
