// A replaceable handler that any thread may call: the program or a test installs another in
// place of the default and gets back the one it replaced.
#pragma once

#include <mutex>
#include <utility>

namespace kyx {

template <typename F>
class TSharedProc {
public:
  // A copy of the installed handler, to be called outside the lock (empty when none is).
  F Get() const {
    std::lock_guard<std::mutex> guard(FLock);
    return FProc;
  }
  // Installs Proc and returns the handler it replaces.
  F Set(F Proc) {
    std::lock_guard<std::mutex> guard(FLock);
    F previous = std::move(FProc);
    FProc = std::move(Proc);
    return previous;
  }

private:
  mutable std::mutex FLock;
  F FProc;
};

}  // namespace kyx
