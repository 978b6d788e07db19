// A stable merge sort whose index arithmetic never depends on the comparison, so a
// comparison that is not a strict weak order gives some order but never a read outside
// the range (std::sort and std::stable_sort assume a consistent comparison).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kyx {

template <typename T, typename Less>
void SafeStableSort(std::vector<T>& Items, Less&& IsLess) {
  const size_t n = Items.size();
  if (n < 2) return;
  std::vector<T> buffer(n);
  std::vector<T>* src = &Items;
  std::vector<T>* dst = &buffer;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n);
      const size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        // Take from the right run only when it is strictly less: keeps equal items stable.
        if (IsLess((*src)[j], (*src)[i]))
          (*dst)[k++] = std::move((*src)[j++]);
        else
          (*dst)[k++] = std::move((*src)[i++]);
      }
      while (i < mid) (*dst)[k++] = std::move((*src)[i++]);
      while (j < hi) (*dst)[k++] = std::move((*src)[j++]);
    }
    std::swap(src, dst);
  }
  if (src != &Items) Items = std::move(*src);
}

}  // namespace kyx
