/*
 * Removes lines by value and presets the two list classes in their constructors.
 */
#include "World/Kyx.StringList.Helper.h"

namespace kyx {

void TStringListHelper::Remove(TStringList& List, const QString& Value) {
  const int index = List.IndexOf(Value);
  if (index >= 0) List.Delete(index);
}

void TStringListHelper::Remove(TStringList& List, const TStrings& Values) {
  // A copy first: Values may be List itself.
  const QStringList lines = Values.ToStringList();
  // Each line removes one match at most: {a, a, b} without {a} leaves {a, b}.
  for (const QString& line : lines) Remove(List, line);
}

TUniqueStringList::TUniqueStringList(bool ACaseSensitive) {
  // Duplicates are ignored only while the list is sorted, so both settings belong together.
  SetDuplicates(TDuplicates::dupIgnore);
  SetSorted(true);
  SetCaseSensitive(ACaseSensitive);
}

TCaseSensitiveStrList::TCaseSensitiveStrList() { SetCaseSensitive(true); }

}  // namespace kyx
