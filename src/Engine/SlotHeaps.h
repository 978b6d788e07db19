// Slots of exact sizes for the many small objects of the code model. A tree holds hundreds of
// thousands of items of a few sizes; the general heap hands each a chunk rounded up to its own
// size classes with a header in front, a tenth of what the items take. A slot heap carves the
// objects from large blocks, one block size class per 8 bytes of object size, and keeps the
// freed slots of each class in a list that the next object of that size takes.
//
// The code items and the parse messages take their memory from the process's slot heap
// (ObjectHeap) through their classes' operator new and delete. Under AddressSanitizer they
// take it from the general heap instead, so that the sanitizer sees every object's use after
// free; a TSlotHeap of one's own works in every build.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KYX_OBJECTS_ON_GENERAL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYX_OBJECTS_ON_GENERAL_HEAP 1
#endif
#endif

namespace kyx {

#if defined(KYX_OBJECTS_ON_GENERAL_HEAP)
inline constexpr bool cObjectsInSlotHeap = false;
#else
// Whether ObjectHeap holds the objects of the classes that ask it (not under AddressSanitizer).
inline constexpr bool cObjectsInSlotHeap = true;
#endif

class TSlotHeap {
public:
  // Slot sizes are multiples of this; a slot whose size is a multiple of 16 lies on 16 bytes.
  static constexpr size_t cGranule = 8;
  // Larger objects go to the general heap.
  static constexpr size_t cMaxSlot = 512;
  static constexpr size_t cDefaultBlockBytes = 16 * 1024;

  explicit TSlotHeap(size_t BlockBytes = cDefaultBlockBytes);
  TSlotHeap(const TSlotHeap&) = delete;
  TSlotHeap& operator=(const TSlotHeap&) = delete;
  // Frees the blocks: every slot must have been freed (or be abandoned with them).
  ~TSlotHeap();

  // Room for an object of Size bytes (not 0); std::bad_alloc when there is none.
  void* Allocate(size_t Size);
  // Gives back what Allocate(Size) handed out; nothing for nullptr.
  void Free(void* P, size_t Size) noexcept;
  // The heap is going (its owner's statics end): from now on the blocks are freed as soon as
  // no slot of theirs is in use, by the Free that empties them, or here when none is.
  void Close() noexcept;

  // The bytes a slot for Size bytes takes.
  static constexpr size_t SlotSize(size_t Size) { return (Size + cGranule - 1) / cGranule * cGranule; }
  static constexpr bool Fits(size_t Size) { return Size > 0 && Size <= cMaxSlot; }

  struct TUse {
    size_t Blocks = 0;
    size_t BlockBytes = 0;
    size_t LiveSlots = 0;
    size_t LiveBytes = 0;  // what the slots in use take
  };
  TUse Use() const;
  // The size of the slot that P (an object handed out by this heap) lies in; 0 when P does not
  // lie in one of its blocks.
  size_t SlotSizeAt(const void* P) const;

private:
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  struct TSizeClass {
    TFreeSlot* FreeList = nullptr;
    // The part of the class's newest block that no slot took yet.
    char* Fresh = nullptr;
    char* FreshEnd = nullptr;
    size_t Live = 0;
  };
  struct TBlock {
    char* Start;
    size_t SlotSize;
  };
  static constexpr size_t cClassCount = cMaxSlot / cGranule;

  void* NewSlot(TSizeClass& Class, size_t Slot);
  void FreeBlocks() noexcept;

  const size_t FBlockBytes;
  mutable std::mutex FLock;
  TSizeClass FClasses[cClassCount];
  // By start address.
  std::vector<TBlock> FBlocks;
  size_t FLive = 0;
  bool FClosed = false;
};

// The slot heap of the process. It is never destroyed: objects freed after the statics of
// its module ended (late at exit) still give their slots back, and the last of them frees the
// blocks.
TSlotHeap& ObjectHeap();

// The class-level allocation of the objects that live in ObjectHeap.
void* AllocateObject(size_t Size);
void FreeObject(void* P, size_t Size) noexcept;
// Bytes the object at P takes in ObjectHeap, 0 when it lies elsewhere (for benches).
size_t ObjectSlotSize(const void* P);

}  // namespace kyx

// Declares the operators new and delete of a class whose objects live in ObjectHeap (its
// subclasses' too: the deleting destructor passes the size of the most derived class).
#define KYX_SLOT_HEAP_OBJECT                                                                      \
  static void* operator new(size_t Size) { return ::kyx::AllocateObject(Size); }                 \
  static void operator delete(void* P, size_t Size) noexcept { ::kyx::FreeObject(P, Size); }    \
  static void* operator new(size_t Size, std::align_val_t Align) { return ::operator new(Size, Align); } \
  static void operator delete(void* P, size_t Size, std::align_val_t Align) noexcept {          \
    ::operator delete(P, Size, Align);                                                            \
  }
