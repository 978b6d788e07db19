#include "IDEExplorer/SourceIndexer/LargeBlocks.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kyx {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t RoundUp(size_t Size) { return (Size + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

void* AllocateLargeBlock(size_t Size) {
  if (Size < HugePage) return ::operator new(Size);
  if (Size > SIZE_MAX - 2 * HugePage) throw std::bad_alloc();
  // Mapped with a huge page of slack, then trimmed to a start on a huge-page boundary.
  const size_t length = RoundUp(Size);
  void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t start = (base + HugePage - 1) & ~uintptr_t(HugePage - 1);
  if (start > base) ::munmap(mapped, start - base);
  const uintptr_t end = start + length;
  if (base + length + HugePage > end) ::munmap(reinterpret_cast<void*>(end), base + length + HugePage - end);
  // Only advice: without huge pages the block works in ordinary pages.
  ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeLargeBlock(void* Block, size_t Size) noexcept {
  if (Block == nullptr) return;
  if (Size < HugePage)
    ::operator delete(Block);
  else
    ::munmap(Block, RoundUp(Size));
}

#else

void* AllocateLargeBlock(size_t Size) { return ::operator new(Size); }

void FreeLargeBlock(void* Block, size_t) noexcept { ::operator delete(Block); }

#endif

}  // namespace kyx
