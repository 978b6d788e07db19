// Paths into trees of items that keep their children in a vector member Children: a path is the
// indexes of the items from the top level down to one item.
#pragma once

#include <cstddef>
#include <vector>

namespace kyx {

// The item Path leads to; nullptr when it leads nowhere (an index out of range, an empty path).
template <class TItem>
const TItem* ItemAtPath(const std::vector<TItem>& Items, const std::vector<int>& Path) {
  const std::vector<TItem>* level = &Items;
  const TItem* item = nullptr;
  for (const int index : Path) {
    if (index < 0 || index >= static_cast<int>(level->size())) return nullptr;
    item = &(*level)[static_cast<std::size_t>(index)];
    level = &item->Children;
  }
  return item;
}

}  // namespace kyx
