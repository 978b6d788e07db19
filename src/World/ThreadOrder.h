// The order of two threads' work that a synchronisation inside an uninstrumented library
// gives, told to ThreadSanitizer where the code relies on it.
//
// QThread::wait() and the posted-event list of a Qt thread synchronise through futexes inside
// Qt, which ThreadSanitizer does not see: to it, what a worker did before it ended and what the
// thread that waited for it does afterwards are unordered. The worker calls
// ThreadOrderRelease(Key) after the last thing the waiting thread relies on, and the waiting
// thread ThreadOrderAcquire(Key) once wait() has returned; everything before the release then
// happens before everything after the acquire. In other builds both do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* Addr);
extern "C" void __tsan_release(void* Addr);
#endif

namespace kyx {

inline void ThreadOrderRelease([[maybe_unused]] const void* Key) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(Key));
#endif
}

inline void ThreadOrderAcquire([[maybe_unused]] const void* Key) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(Key));
#endif
}

}  // namespace kyx
