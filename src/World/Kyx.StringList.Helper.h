// String lists preset for use as sets of names, and Contains/Remove on every string list.
#pragma once

#include "Platform/Rtl/Classes.h"

namespace kyx {

// Contains and Remove on any string list, by the list's own comparison.
struct TStringListHelper {
  static bool Contains(const TStringList& List, const QString& Value) { return List.IndexOf(Value) >= 0; }
  // Deletes the first line equal to Value; nothing when there is none.
  static void Remove(TStringList& List, const QString& Value);
  // Remove for each line of Values, in order.
  static void Remove(TStringList& List, const TStrings& Values);
};

// A sorted list that ignores a name it already holds.
class TUniqueStringList : public TStringList {
public:
  explicit TUniqueStringList(bool ACaseSensitive);
  const char* ClassName() const override { return "TUniqueStringList"; }
  bool Contains(const QString& Value) const { return TStringListHelper::Contains(*this, Value); }
  void Remove(const QString& Value) { TStringListHelper::Remove(*this, Value); }
  void Remove(const TStrings& Values) { TStringListHelper::Remove(*this, Values); }
};

// An unsorted list that accepts duplicates and compares with regard to case.
class TCaseSensitiveStrList : public TStringList {
public:
  TCaseSensitiveStrList();
  const char* ClassName() const override { return "TCaseSensitiveStrList"; }
  bool Contains(const QString& Value) const { return TStringListHelper::Contains(*this, Value); }
  void Remove(const QString& Value) { TStringListHelper::Remove(*this, Value); }
  void Remove(const TStrings& Values) { TStringListHelper::Remove(*this, Values); }
};

}  // namespace kyx
