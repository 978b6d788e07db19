#include "IDEExplorer/SourceIndexer/LargeBlocks.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kyx {

namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t RoundUp(size_t Size) { return (Size + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

// A block kept by a recycler: its start and mapped length.
struct TKeptBlock {
  void* Start;
  size_t Length;
};

// The blocks kept on this thread while a recycler lives; null when none does.
thread_local std::vector<TKeptBlock>* KeptBlocks = nullptr;

}  // namespace

TLargeBlockRecycler::TLargeBlockRecycler() {
  if (KeptBlocks != nullptr) return;
  KeptBlocks = new std::vector<TKeptBlock>();
  FOwns = true;
}

TLargeBlockRecycler::~TLargeBlockRecycler() {
  if (!FOwns) return;
  for (const TKeptBlock& block : *KeptBlocks) ::munmap(block.Start, block.Length);
  delete KeptBlocks;
  KeptBlocks = nullptr;
}

void* AllocateLargeBlock(size_t Size) {
  if (Size < HugePage) return ::operator new(Size);
  if (Size > SIZE_MAX - 2 * HugePage) throw std::bad_alloc();
  // Mapped with a huge page of slack, then trimmed to a start on a huge-page boundary.
  const size_t length = RoundUp(Size);
  if (KeptBlocks != nullptr) {
    // The smallest kept block that is large enough, trimmed to the length a fresh block has.
    auto best = KeptBlocks->end();
    for (auto it = KeptBlocks->begin(); it != KeptBlocks->end(); ++it)
      if (it->Length >= length && (best == KeptBlocks->end() || it->Length < best->Length)) best = it;
    if (best != KeptBlocks->end()) {
      char* start = static_cast<char*>(best->Start);
      if (best->Length > length) ::munmap(start + length, best->Length - length);
      KeptBlocks->erase(best);
      return start;
    }
  }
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
  if (Size < HugePage) {
    ::operator delete(Block);
    return;
  }
  if (KeptBlocks != nullptr) {
    try {
      KeptBlocks->push_back(TKeptBlock{Block, RoundUp(Size)});
      return;
    } catch (...) {
      // Without room to keep it, the block is freed.
    }
  }
  ::munmap(Block, RoundUp(Size));
}

#else

TLargeBlockRecycler::TLargeBlockRecycler() = default;
TLargeBlockRecycler::~TLargeBlockRecycler() = default;

void* AllocateLargeBlock(size_t Size) { return ::operator new(Size); }

void FreeLargeBlock(void* Block, size_t) noexcept { ::operator delete(Block); }

#endif

}  // namespace kyx
