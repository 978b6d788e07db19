// The positions a look-up at a line and column is asked at around every item of a tree: the
// lines before, at and after its start, head and end, each at the columns where its text starts
// and its children's head begins, one before each, the line's start and far to the right.
#pragma once

#include "Engine/CodeItems.h"

#include <utility>
#include <vector>

namespace kyx::test {

inline void AddPositionsAroundItems(const TCodeItem* Root, std::vector<std::pair<int, int>>& Positions) {
  std::vector<const TCodeItem*> pending{Root};
  while (!pending.empty()) {
    const TCodeItem* item = pending.back();
    pending.pop_back();
    int headLine, headColumn;
    item->ChildrenStart(headLine, headColumn);
    for (int line : {item->StartLine() - 1, item->StartLine(), item->LineNr(), headLine, item->GetEndLine(),
                     item->GetEndLine() + 1})
      for (int column : {0, item->ItemStartPos() - 2, item->ItemStartPos() - 1, headColumn - 1, headColumn, 200})
        Positions.push_back({line, column});
    for (int i = 0; i < item->ChildCount(); ++i) pending.push_back(item->Children(i));
  }
}

}  // namespace kyx::test
