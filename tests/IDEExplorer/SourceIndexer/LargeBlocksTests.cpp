// The large blocks of the index builder and their recycling while an index is finished.
#include "IDEExplorer/SourceIndexer/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kyx {
namespace {

constexpr size_t LargeBlocksMB = size_t(1) << 20;

#if defined(__linux__)
TEST(LargeBlocks, ARecyclerHandsFreedBlocksToTheNextLargeBlocks) {
  TLargeBlockRecycler recycler;
  void* first = AllocateLargeBlock(6 * LargeBlocksMB);
  std::memset(first, 1, 6 * LargeBlocksMB);
  FreeLargeBlock(first, 6 * LargeBlocksMB);
  // A smaller block takes the kept one, trimmed to its size.
  void* smaller = AllocateLargeBlock(3 * LargeBlocksMB);
  EXPECT_EQ(smaller, first);
  std::memset(smaller, 2, 3 * LargeBlocksMB);
  void* larger = AllocateLargeBlock(8 * LargeBlocksMB);
  {
    // A recycler inside another leaves the blocks to the outer one.
    TLargeBlockRecycler inner;
    FreeLargeBlock(larger, 8 * LargeBlocksMB);
  }
  void* again = AllocateLargeBlock(5 * LargeBlocksMB);
  EXPECT_EQ(again, larger);
  std::memset(again, 3, 5 * LargeBlocksMB);
  // Small blocks come from the ordinary heap and are never kept.
  void* small = AllocateLargeBlock(1000);
  std::memset(small, 4, 1000);
  FreeLargeBlock(small, 1000);
  FreeLargeBlock(again, 5 * LargeBlocksMB);
  FreeLargeBlock(smaller, 3 * LargeBlocksMB);
}
#endif
}  // namespace
}  // namespace kyx
