#include "Engine/ParsingLocks.h"

#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kyx;

namespace {

TEST(ParsingLock, AThreadThatHoldsTheLockTakesItAgain) {
  EnterParsingLock();
  {
    TParsingLockGuard nested;
    TParsingLockGuard again;
  }
  LeaveParsingLock();
  // Another thread can take it now; were a hold left over, this would never return.
  std::thread([] { TParsingLockGuard lock; }).join();
}

TEST(ParsingLock, TheGuardReleasesTheLockWhenTheGuardedCodeRaises) {
  try {
    TParsingLockGuard lock;
    throw EAbort();
  } catch (const EAbort&) {
  }
  std::thread([] { TParsingLockGuard lock; }).join();
}

TEST(ParsingLock, HoldersExcludeEachOther) {
  // A plain counter, changed only under the lock by several threads: no update is lost.
  long long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 20000; ++i) {
        TParsingLockGuard lock;
        const long long seen = counter;
        counter = seen + 1;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

}  // namespace
