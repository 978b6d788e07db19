// Integer helpers.
#pragma once

#include <initializer_list>
#include <span>

namespace kyx {

// The smaller of X and Y.
int Min2Int(int X, int Y);
// The largest of Values; Values must hold at least one value (assertion).
int MaxNInt(std::span<const int> Values);
int MaxNInt(std::initializer_list<int> Values);

}  // namespace kyx
