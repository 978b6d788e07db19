// A fixed-size array of flags.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/IntErrors.h"
#include "Platform/Rtl/SysUtils.h"

#include <cstdint>
#include <vector>

namespace kyx {

class TBitArray : public TObject {
public:
  static constexpr int SlotSize = 32;

  explicit TBitArray(int ACount = 0) { SetCount(ACount); }

  int Count() const { return FCount; }
  // Negative raises ERangeError "Illegal value for Count". Flags beyond the new count are
  // cleared, so flags that come back with a larger count are False.
  void SetCount(int Value);
  bool Items(int Index) const;
  void SetItems(int Index, bool Value);
  bool operator[](int Index) const { return Items(Index); }
  // Storage elements in use: one per SlotSize flags.
  int SlotCount() const { return static_cast<int>(FValues.size()); }

private:
  // Raises ERangeError "BitArray Index Out of bounds (%d)".
  void CheckIndex(int Index) const;

  int FCount = 0;
  std::vector<uint32_t> FValues;
};

}  // namespace kyx
