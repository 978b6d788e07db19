// The one process-wide lock around the settings that a background parse reads while the main
// thread may change them (option strings and lists, the identifier validator of a language).
//
// It is a plain mutual-exclusion lock that the holding thread may take again. Holders keep it
// for a short read, write or copy only, never across a parse. The module cache's lock is
// always taken before this one, never the other way round.
#pragma once

namespace kyx {

// Waits for and takes the lock; a thread that holds it already takes it once more.
void EnterParsingLock();
// Releases one hold of the lock; the calling thread must hold it.
void LeaveParsingLock();

// Holds the parsing lock for the lifetime of the object, so it is released also when the
// guarded code raises.
class TParsingLockGuard {
public:
  TParsingLockGuard() { EnterParsingLock(); }
  ~TParsingLockGuard() { LeaveParsingLock(); }
  TParsingLockGuard(const TParsingLockGuard&) = delete;
  TParsingLockGuard& operator=(const TParsingLockGuard&) = delete;
};

}  // namespace kyx
