// Writing a block of whole declarations or routines between others, one blank line apart
// (the operations that move or paste routines share it; each needs an open batch).
#pragma once

#include <QStringList>

namespace kyx {

class TModuleEditor;

// True for a line outside the code and for a line of white space only.
bool IsBlankCodeLine(const TModuleEditor& Editor, int Line);
// Inserts Lines at InsPos with a blank line in front when the line above is not blank and a
// blank line after them when the line at InsPos is not blank; returns the line where the
// first of Lines now stands.
int InsertSeparatedLines(TModuleEditor& Editor, QStringList Lines, int InsPos);

}  // namespace kyx
