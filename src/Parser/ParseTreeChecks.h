// A check of the tree a module explorer built: the links between the items and their lines
// agree with the text that was read. Used by the corpus tool and the fuzz tests.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace kyx {

class TCodeItem;
class TIncludeFileItem;
class TModuleItem;

// Checks a parsed tree:
//   - every child's parent is the item it hangs under;
//   - each item's line is -1 or a line of the file its section belongs to (the module's file,
//     or the include file whose item it stands under), and its end line is not before it;
//   - declaration, implementation and parent references point into the same tree.
// Items read from an include file carry lines of that file: the ones under its include-file
// item, and also those the grammar hangs elsewhere while reading it (a module section or a
// declaration after a block closed inside the file goes to the module). So an item under an
// include-file item must have a line of that file (or of the file whose directive opened it),
// and any other item a line of the module's file or of one of its include files.
// ModuleLines and the include lines count lines as TTokenizerLines::CountLines does.
class TParseTreeCheck {
public:
  // The number of lines of an include file; -1 when unknown (its lines are not checked).
  using TIncludeLines = std::function<int(const TIncludeFileItem*)>;

  TParseTreeCheck(int ModuleLines, TIncludeLines IncludeLines)
      : FModuleLines(ModuleLines), FIncludeLines(std::move(IncludeLines)) {}

  // Empty when the tree is sound, else what is wrong with it (the first problem found).
  QString Check(TModuleItem* Module);
  // The items walked by the last Check.
  int64_t ItemCount() const { return FItemCount; }

private:
  void CollectIncludes(TCodeItem* Item);
  bool InTree(const TCodeItem* Item) const;
  void Fail(const TCodeItem* Item, const QString& What);
  void Walk(TCodeItem* Item, int FileLines);

  int FModuleLines;
  TIncludeLines FIncludeLines;
  int FAnyFileLines = 0;
  TModuleItem* FModule = nullptr;
  int64_t FItemCount = 0;
  QString FProblem;
};

}  // namespace kyx
