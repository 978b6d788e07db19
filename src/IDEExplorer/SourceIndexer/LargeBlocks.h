// Memory for the index builder's large tables. A table of several megabytes that is filled
// once is cheaper in pages of 2 MB: far fewer page faults while it fills and far fewer
// address-translation misses when it is read at random. Small blocks come from the ordinary
// heap.
#pragma once

#include <cstddef>

namespace kyx {

// A block of at least Size bytes for large tables; raises std::bad_alloc when there is no memory.
void* AllocateLargeBlock(size_t Size);
// Gives back a block of AllocateLargeBlock, with the Size it was asked for.
void FreeLargeBlock(void* Block, size_t Size) noexcept;

// While it lives, the large blocks that its thread gives back are kept, and that thread's next
// large blocks are taken from them where one is large enough: memory in use already costs no
// page faults, as fresh memory does. The blocks not taken again are freed when it ends.
class TLargeBlockRecycler {
public:
  TLargeBlockRecycler();
  ~TLargeBlockRecycler();
  TLargeBlockRecycler(const TLargeBlockRecycler&) = delete;
  TLargeBlockRecycler& operator=(const TLargeBlockRecycler&) = delete;

private:
  bool FOwns = false;  // false inside another recycler of the thread, which keeps the blocks
};

// An allocator for standard containers that takes its blocks from AllocateLargeBlock.
template <typename T>
struct TLargeBlockAllocator {
  using value_type = T;
  TLargeBlockAllocator() = default;
  template <typename U>
  TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}
  T* allocate(size_t N) { return static_cast<T*>(AllocateLargeBlock(N * sizeof(T))); }
  void deallocate(T* P, size_t N) noexcept { FreeLargeBlock(P, N * sizeof(T)); }
  template <typename U>
  bool operator==(const TLargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kyx
