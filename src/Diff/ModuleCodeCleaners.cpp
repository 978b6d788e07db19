/*
 * Reduces a text in two phases: code items become keep or remove marks on their lines, then a
 * purge drops the lines marked for removal. Keep wins in either call order, since removal touches
 * only unmarked lines while keeping overwrites. Marking has to come before the purge, because
 * deleting lines shifts the positions the items' line numbers refer to.
 */
#include "Diff/ModuleCodeCleaners.h"

#include "Diff/DiffModel.h"
#include "Engine/CodeItems.h"

#include <algorithm>

namespace kyx {

bool TModuleCodeCleaner::ItemLines(const TCodeItem* Item, bool FromStartLine, int& First, int& Last,
                                   int& After) const {
  if (!Item || Item->LineNr() < 0 || IsIncludedItem(Item)) return false;
  const int end = Item->GetEndLine();
  First = std::max(FromStartLine ? Item->StartLine() : Item->LineNr(), 0);
  Last = std::min(end, FStrings.Count() - 1);
  After = end + 1;
  return true;
}

bool TModuleCodeCleaner::IsBlankLine(int Index) const {
  const QString line = FStrings.Get(Index);
  // An empty line counts as blank, as all_of is true for an empty range.
  return std::all_of(line.begin(), line.end(), [](QChar C) { return C.unicode() <= 32; });
}

void TModuleCodeCleaner::RemoveItem(const TCodeItem* Item, bool FromStartLine) {
  int first = 0, last = 0, after = 0;
  if (!ItemLines(Item, FromStartLine, first, last, after)) return;
  for (int i = first; i <= last; ++i)
    if (LineMark(FStrings, i) == 0) SetLineMark(FStrings, i, -1);
  if (FRemoveBlankAfter && after < FStrings.Count() && LineMark(FStrings, after) == 0 && IsBlankLine(after))
    SetLineMark(FStrings, after, -1);
}

void TModuleCodeCleaner::KeepItem(const TCodeItem* Item, bool FromStartLine) {
  int first = 0, last = 0, after = 0;
  if (!ItemLines(Item, FromStartLine, first, last, after)) return;
  for (int i = first; i <= last; ++i) SetLineMark(FStrings, i, 1);
  if (FRemoveBlankAfter && after < FStrings.Count() && IsBlankLine(after)) SetLineMark(FStrings, after, 1);
}

void TModuleCodeCleaner::Purge() {
  // One pass: the lines after the first removed one are taken off the end and the kept ones
  // added back, so a large text with many removed declarations is not shifted line by line.
  int first = 0;
  while (first < FStrings.Count() && LineMark(FStrings, first) != -1) ++first;
  if (first == FStrings.Count()) return;
  TStringList kept;
  for (int i = first; i < FStrings.Count(); ++i)
    if (LineMark(FStrings, i) != -1) kept.AddObject(FStrings.Get(i), FStrings.Objects(i));
  TStringsUpdate update(FStrings);
  while (FStrings.Count() > first) FStrings.Delete(FStrings.Count() - 1);
  FStrings.AddStrings(kept);
}

}  // namespace kyx
