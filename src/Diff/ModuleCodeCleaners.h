// Marks lines of a module text by code item and removes the marked ones. The marks live in
// the objects of the text: 0 unmarked, 1 keep, -1 remove (see LineMark in DiffModel).
#pragma once

#include "Platform/Rtl/Classes.h"

namespace kyx {

class TCodeItem;

class TModuleCodeCleaner : public TObject {
public:
  // Strings: the text, not owned; it must not own its objects.
  explicit TModuleCodeCleaner(TStrings& Strings) : FStrings(Strings) {}

  // Marks the item's lines (from its start line when FromStartLine, else from its declaration
  // line, to its end line) for removal, leaving lines marked to keep; a blank line after them
  // goes too. Nothing for an item without a line or read from an include file; lines outside
  // the text are passed over.
  void RemoveItem(const TCodeItem* Item, bool FromStartLine);
  // Marks the same lines to keep, whatever their mark, and a blank line after them.
  void KeepItem(const TCodeItem* Item, bool FromStartLine);
  // Deletes the lines marked for removal.
  void Purge();

  bool RemoveBlankAfter() const { return FRemoveBlankAfter; }

private:
  // The item's lines in the text; False when it has none there. After: the line after its end.
  bool ItemLines(const TCodeItem* Item, bool FromStartLine, int& First, int& Last, int& After) const;
  bool IsBlankLine(int Index) const;

  TStrings& FStrings;
  bool FRemoveBlankAfter = true;
};

}  // namespace kyx
