// An object that lives until the process ends and is never destroyed, so that code running
// while the process ends (static destructors, late log lines) still finds it. It is made in
// static storage rather than on the heap: a library holding one (the add-in) leaves no block
// behind that nothing points to any more once it is unloaded.
#pragma once

#include <new>
#include <utility>

namespace kyx {

// The one object of type T of the calling library, made on first use (thread-safe) from
// Args. Each list of argument types makes its own object: call it from one place.
template <class T, class... TArgs>
T& NeverDestroyed(TArgs&&... Args) {
  alignas(T) static unsigned char Storage[sizeof(T)];
  static T* const Object = new (Storage) T(std::forward<TArgs>(Args)...);
  return *Object;
}

}  // namespace kyx
