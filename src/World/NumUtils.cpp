/*
 * Picks the smaller of two integers or the largest of a list.
 */
#include "World/NumUtils.h"

#include "Platform/Rtl/SysUtils.h"

#include <algorithm>

namespace kyx {

int Min2Int(int X, int Y) {
  return X < Y ? X : Y;
}

int MaxNInt(std::span<const int> Values) {
  // For an empty range max_element returns the end iterator, which must not be dereferenced.
  KYX_ASSERT(!Values.empty(), "MaxNInt needs at least one value");
  return *std::max_element(Values.begin(), Values.end());
}

int MaxNInt(std::initializer_list<int> Values) {
  return MaxNInt(std::span<const int>(Values.begin(), Values.size()));
}

}  // namespace kyx
