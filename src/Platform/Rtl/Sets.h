// A set over an enumeration, bit n for the member of ordinal n (up to N members).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace kyx {

// Keeps membership as bits in an array of 64-bit words, so a set is a plain value that is copied
// whole and can be built at compile time. Include and Exclude change one bit, while the operators
// between two sets combine whole words. Both ignore ordinals outside 0 to N - 1, which keeps the
// bits from N up clear; Size, IsEmpty and == read whole words and rely on that.
template <typename E, int N = 64>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet is a set over an enumeration");
  // Rounds up to whole words: N = 8 gives 1, N = 65 gives 2.
  static constexpr int Words = (N + 63) / 64;

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Members) {
    for (E m : Members) Include(m);
  }
  // All members from Low to High inclusive.
  static constexpr TSet Range(E Low, E High) {
    TSet s;
    // Low above High leaves the set empty.
    for (int i = Ord(Low); i <= Ord(High); ++i) s.Include(static_cast<E>(i));
    return s;
  }

  constexpr bool Contains(E M) const {
    const int i = Ord(M);
    // The range test comes first, so a foreign ordinal answers False instead of indexing outside
    // FBits.
    return i >= 0 && i < N && (FBits[i / 64] >> (i % 64)) & 1u;
  }
  constexpr TSet& Include(E M) {
    const int i = Ord(M);
    // The 1 is widened before the shift because the bit may lie above 31: ordinal 70 sets bit 6 of
    // word 1.
    if (i >= 0 && i < N) FBits[i / 64] |= uint64_t(1) << (i % 64);
    return *this;
  }
  constexpr TSet& Exclude(E M) {
    const int i = Ord(M);
    if (i >= 0 && i < N) FBits[i / 64] &= ~(uint64_t(1) << (i % 64));
    return *this;
  }
  constexpr bool IsEmpty() const {
    for (uint64_t w : FBits)
      if (w) return false;
    return true;
  }
  constexpr int Size() const {
    int n = 0;
    for (uint64_t w : FBits) n += __builtin_popcountll(w);
    return n;
  }
  // Members in ordinal order.
  template <typename F>
  constexpr void ForEach(F&& Fn) const {
    for (int i = 0; i < N; ++i)
      if ((FBits[i / 64] >> (i % 64)) & 1u) Fn(static_cast<E>(i));
  }

  constexpr TSet operator+(const TSet& O) const { TSet r = *this; for (int i = 0; i < Words; ++i) r.FBits[i] |= O.FBits[i]; return r; }
  constexpr TSet operator-(const TSet& O) const { TSet r = *this; for (int i = 0; i < Words; ++i) r.FBits[i] &= ~O.FBits[i]; return r; }
  constexpr TSet operator*(const TSet& O) const { TSet r = *this; for (int i = 0; i < Words; ++i) r.FBits[i] &= O.FBits[i]; return r; }
  constexpr TSet operator+(E M) const { TSet r = *this; r.Include(M); return r; }
  constexpr TSet operator-(E M) const { TSet r = *this; r.Exclude(M); return r; }
  constexpr TSet& operator+=(const TSet& O) { return *this = *this + O; }
  constexpr TSet& operator-=(const TSet& O) { return *this = *this - O; }
  constexpr TSet& operator*=(const TSet& O) { return *this = *this * O; }
  constexpr TSet& operator+=(E M) { return Include(M); }
  constexpr TSet& operator-=(E M) { return Exclude(M); }
  constexpr bool operator==(const TSet& O) const { return FBits == O.FBits; }
  constexpr bool operator!=(const TSet& O) const { return !(*this == O); }
  // Subset test (Delphi's <=).
  constexpr bool operator<=(const TSet& O) const { return (*this - O).IsEmpty(); }

  // The low 64 bits, for storage.
  constexpr uint64_t ToBits() const { return FBits[0]; }
  // Members from ordinal 64 up are absent from the result. Bits is stored unmasked, so it must
  // have no bit set at N or above.
  static constexpr TSet FromBits(uint64_t Bits) { TSet s; s.FBits[0] = Bits; return s; }

private:
  static constexpr int Ord(E M) { return static_cast<int>(M); }
  std::array<uint64_t, Words> FBits{};
};

}  // namespace kyx
