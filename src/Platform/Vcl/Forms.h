// Application-level services of the forms layer.
#pragma once

namespace kyx {

// Shows the wait cursor for its lifetime. Guards nest: each one puts the wait cursor over
// whatever cursor was shown before and gives that cursor back when it ends, also when the
// scope is left by an exception. Without a GUI application, or off the GUI thread, it does
// nothing.
class TWaitCursorGuard {
public:
  TWaitCursorGuard();
  ~TWaitCursorGuard();
  TWaitCursorGuard(const TWaitCursorGuard&) = delete;
  TWaitCursorGuard& operator=(const TWaitCursorGuard&) = delete;

private:
  bool FActive = false;
};

}  // namespace kyx
