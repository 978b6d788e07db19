// Writing a block of whole declarations or routines between others, one blank line apart
// (the operations that move or paste routines share it; each needs an open batch).
#pragma once

#include <QStringList>

#include <vector>

namespace kyx {

class TList;
class TModuleEditor;

// What a line holds, read by ClassifyLines.
enum class TLineKind { Blank, Comment, Code, Directive };
// The kinds of lines First..Last, read from a place outside any comment: nothing, comments
// only, code, or a compiler directive (with or without code; a comment that runs on over
// lines is followed).
std::vector<TLineKind> ClassifyLines(const TModuleEditor& Editor, int First, int Last);

// One run of routine bodies written anew: lines First..Last get Lines.
struct TBodyRunWrite {
  int First = -1;
  int Last = -1;
  QStringList Lines;
};
// The writes that put the bodies of Items (in Items' order) in that order, each run of bodies
// that stand next to each other (nothing but blank lines between them, no directive before a
// heading, every conditional block whole, no class separator comment between) reordered
// within its place, the rest left where it is; the runs top down. With Routines, a routine
// whose body is its only declaration is never put below a body of the run that names it: that
// refuses with EKvToolsException.
std::vector<TBodyRunWrite> PlanBodyRuns(const TModuleEditor& Editor, const TList& Items, bool Routines);

// True for a line outside the code and for a line of white space only.
bool IsBlankCodeLine(const TModuleEditor& Editor, int Line);
// Inserts Lines at InsPos with a blank line in front when the line above is not blank and a
// blank line after them when the line at InsPos is not blank; returns the line where the
// first of Lines now stands.
int InsertSeparatedLines(TModuleEditor& Editor, QStringList Lines, int InsPos);

}  // namespace kyx
