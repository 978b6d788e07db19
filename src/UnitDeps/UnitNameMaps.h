// Maps keyed by unit names that compare without regard to case, exactly as SameText compares
// them, and are looked up without making folded copies. The keys are views: whoever fills a map
// keeps the names alive while it is used.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <unordered_map>

namespace kyx {

// Hashes the simple case folding of each code point, as SameText folds.
struct TUnitNameHash {
  size_t operator()(QStringView Name) const noexcept;
};

struct TUnitNameEqual {
  bool operator()(QStringView A, QStringView B) const noexcept {
    // Most names are spelled as the unit declares itself: the exact match is the cheap case.
    return A.size() == B.size() && (A == B || SameText(A, B));
  }
};

template <class T>
using TUnitNameMap = std::unordered_map<QStringView, T, TUnitNameHash, TUnitNameEqual>;

// The same, owning its keys.
template <class T>
using TUnitNameTable = std::unordered_map<QString, T, TUnitNameHash, TUnitNameEqual>;

}  // namespace kyx
