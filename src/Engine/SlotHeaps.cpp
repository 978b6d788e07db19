/*
 * Serves small memory requests from slots carved out of large blocks and keeps freed slots in one
 * list per slot size. Allocate and Free round the size to a slot, which selects the class, and
 * send sizes that do not fit to the general heap. One lock covers the classes, the block list and
 * the live counts. After Close the blocks go as soon as no slot is live. AllocateObject and
 * FreeObject use the process-wide heap unless the build sends them to the general heap.
 */
#include "Engine/SlotHeaps.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace kyx {

TSlotHeap::TSlotHeap(size_t BlockBytes) : FBlockBytes(std::max(BlockBytes, cMaxSlot)) {}

TSlotHeap::~TSlotHeap() { FreeBlocks(); }

// The caller holds FLock. The slot freed last is reused first; fresh space is cut only when the
// class's list is empty.
void* TSlotHeap::NewSlot(TSizeClass& Class, size_t Slot) {
  if (TFreeSlot* slot = Class.FreeList) {
    Class.FreeList = slot->Next;
    return slot;
  }
  if (size_t(Class.FreshEnd - Class.Fresh) < Slot) {
    // A new block for the class; the general heap aligns it for any object.
    char* start = static_cast<char*>(::operator new(FBlockBytes));
    const TBlock block{start, Slot};
    try {
      // Keeps FBlocks sorted by start address, which the binary search in SlotSizeAt relies on. If
      // the insertion throws, the block is released and the class stays as it was.
      FBlocks.insert(std::upper_bound(FBlocks.begin(), FBlocks.end(), start,
                                      [](const char* P, const TBlock& B) { return P < B.Start; }),
                     block);
    } catch (...) {
      ::operator delete(start);
      throw;
    }
    Class.Fresh = start;
    // Ends at the last whole slot: a 16384-byte block holds 682 slots of 24 bytes, 16368 bytes in
    // all, and the last 16 bytes stay unused.
    Class.FreshEnd = start + FBlockBytes / Slot * Slot;
  }
  void* slot = Class.Fresh;
  Class.Fresh += Slot;
  return slot;
}

void* TSlotHeap::Allocate(size_t Size) {
  if (!Fits(Size)) return ::operator new(Size);
  const size_t slot = SlotSize(Size);
  const std::lock_guard<std::mutex> guard(FLock);
  // A 20-byte object takes a 24-byte slot, so its class is 24 / 8 - 1 = 2.
  TSizeClass& sizeClass = FClasses[slot / cGranule - 1];
  void* result = NewSlot(sizeClass, slot);
  ++sizeClass.Live;
  ++FLive;
  return result;
}

void TSlotHeap::Free(void* P, size_t Size) noexcept {
  if (!P) return;
  if (!Fits(Size)) {
    ::operator delete(P);
    return;
  }
  // Size must round to the same slot as in Allocate, or the memory would join another class's
  // list.
  const size_t slot = SlotSize(Size);
  const std::lock_guard<std::mutex> guard(FLock);
  TSizeClass& sizeClass = FClasses[slot / cGranule - 1];
  assert(sizeClass.Live > 0);
  auto* freed = static_cast<TFreeSlot*>(P);
  freed->Next = sizeClass.FreeList;
  sizeClass.FreeList = freed;
  --sizeClass.Live;
  if (--FLive == 0 && FClosed) FreeBlocks();
}

void TSlotHeap::Close() noexcept {
  const std::lock_guard<std::mutex> guard(FLock);
  FClosed = true;
  if (FLive == 0) FreeBlocks();
}

void TSlotHeap::FreeBlocks() noexcept {
  for (const TBlock& block : FBlocks) ::operator delete(block.Start);
  std::vector<TBlock>().swap(FBlocks);
  // The free lists and fresh ranges point into the blocks just released, so they must be emptied
  // too.
  for (TSizeClass& sizeClass : FClasses) sizeClass = TSizeClass{};
}

TSlotHeap::TUse TSlotHeap::Use() const {
  const std::lock_guard<std::mutex> guard(FLock);
  TUse use;
  use.Blocks = FBlocks.size();
  use.BlockBytes = FBlocks.size() * FBlockBytes;
  use.LiveSlots = FLive;
  for (size_t i = 0; i < cClassCount; ++i) use.LiveBytes += FClasses[i].Live * (i + 1) * cGranule;
  return use;
}

size_t TSlotHeap::SlotSizeAt(const void* P) const {
  const auto* p = static_cast<const char*>(P);
  const std::lock_guard<std::mutex> guard(FLock);
  auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), p,
                             [](const char* A, const TBlock& B) { return A < B.Start; });
  // The search finds the first block that starts after P, so only the one before it can contain P.
  if (it == FBlocks.begin()) return 0;
  --it;
  // Only the part of a block that whole slots fill holds objects.
  const size_t offset = size_t(p - it->Start);
  return offset < FBlockBytes / it->SlotSize * it->SlotSize ? it->SlotSize : 0;
}

namespace {

// Closes the object heap when the statics of its module end (at exit, or when a library
// that holds it is unloaded), so that its blocks do not outlive the last object in them.
struct TObjectHeapCloser {
  ~TObjectHeapCloser() { ObjectHeap().Close(); }
};

}  // namespace

TSlotHeap& ObjectHeap() {
  alignas(TSlotHeap) static unsigned char storage[sizeof(TSlotHeap)];
  static TSlotHeap* const heap = [] {
    auto* made = new (storage) TSlotHeap();
    static TObjectHeapCloser closer;
    return made;
  }();
  return *heap;
}

#if defined(KYX_OBJECTS_ON_GENERAL_HEAP)

void* AllocateObject(size_t Size) { return ::operator new(Size); }
void FreeObject(void* P, size_t Size) noexcept { ::operator delete(P, Size); }
size_t ObjectSlotSize(const void*) { return 0; }

#else

void* AllocateObject(size_t Size) { return ObjectHeap().Allocate(Size); }
void FreeObject(void* P, size_t Size) noexcept { ObjectHeap().Free(P, Size); }
size_t ObjectSlotSize(const void* P) { return ObjectHeap().SlotSizeAt(P); }

#endif

}  // namespace kyx
