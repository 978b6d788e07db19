#include "Engine/ParsingLocks.h"

#include <mutex>

namespace kyx {

namespace {

// Made on first use, so that no start-up order matters; it lives until the process ends.
std::recursive_mutex& ParsingLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

void EnterParsingLock() { ParsingLock().lock(); }

void LeaveParsingLock() { ParsingLock().unlock(); }

}  // namespace kyx
