/*
 * Packs flags 32 to a word, so flag 35 is bit 3 of word 1. Bits past the count are kept at zero,
 * which lets the array grow without clearing old words.
 */
#include "World/BitArrays.h"

namespace kyx {

void TBitArray::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount)
    throw ERangeError(Format(u"BitArray Index Out of bounds (%d)", {Index}));
}

void TBitArray::SetCount(int Value) {
  if (Value < 0) throw ERangeError(QStringLiteral("Illegal value for Count"));
  if (Value == FCount) return;
  const size_t slots = static_cast<size_t>(Value / SlotSize + (Value % SlotSize != 0 ? 1 : 0));
  FValues.resize(slots, 0u);
  // Shrinking from 40 to 35 keeps two slots; 35 % 32 = 3 gives the mask 7, which clears flags 35
  // and up.
  if (Value < FCount && Value % SlotSize != 0)
    FValues.back() &= (uint32_t(1) << (Value % SlotSize)) - 1u;
  FCount = Value;
}

bool TBitArray::Items(int Index) const {
  CheckIndex(Index);
  return (FValues[static_cast<size_t>(Index / SlotSize)] >> (Index % SlotSize)) & 1u;
}

void TBitArray::SetItems(int Index, bool Value) {
  CheckIndex(Index);
  uint32_t& slot = FValues[static_cast<size_t>(Index / SlotSize)];
  const uint32_t bit = uint32_t(1) << (Index % SlotSize);
  if (Value)
    slot |= bit;
  else
    slot &= ~bit;
}

}  // namespace kyx
