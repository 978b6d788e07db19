// A weak reference to a module editor. A module editor belongs to its module link and goes
// with it (the unit was closed); whoever keeps an editor it does not own holds it through this
// reference, which answers null once that editor is gone, even when a new editor was later
// made at the same address.
#pragma once

#include <cstdint>

namespace kyx {

class TModuleEditor;

class TModuleEditorRef {
public:
  TModuleEditorRef() = default;
  // A reference to Editor (null: none).
  explicit TModuleEditorRef(TModuleEditor* Editor);

  // The editor while it lives, else null.
  TModuleEditor* Get() const;
  void Reset() { *this = TModuleEditorRef(); }

private:
  TModuleEditor* FEditor = nullptr;
  std::uint64_t FSerial = 0;
};

}  // namespace kyx
