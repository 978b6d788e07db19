/*
 * Checks a module tree in two recursive passes. The first visits the include-file items to find
 * the highest line number that can occur in the tree; the second counts the items and tests their
 * lines, parent links and references. A failed test does not stop the walk, but only the first
 * message is kept.
 */
#include "Parser/ParseTreeChecks.h"

#include "Engine/CodeItems.h"
#include "Engine/CodeModelTypeInfo.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"

#include <algorithm>

namespace kyx {

QString TParseTreeCheck::Check(TModuleItem* Module) {
  FModule = Module;
  FItemCount = 0;
  FProblem.clear();
  FAnyFileLines = FModuleLines;
  CollectIncludes(Module);
  Walk(Module, FAnyFileLines);
  return FProblem;
}

void TParseTreeCheck::CollectIncludes(TCodeItem* Item) {
  if (auto* include = dynamic_cast<TIncludeFileItem*>(Item)) {
    const int lines = FIncludeLines ? FIncludeLines(include) : -1;
    // An unknown length is sticky: once the bound is -1 it stays -1, and Walk then skips the upper
    // limit. A module of 100 lines with includes of 40 and 250 lines gives 250.
    FAnyFileLines = lines < 0 || FAnyFileLines < 0 ? -1 : std::max(FAnyFileLines, lines);
  }
  for (int i = 0; i < Item->ChildCount(); ++i) CollectIncludes(Item->Children(i));
}

// Climbs the Parent links to the root, so Item must not be null; Walk tests each reference before
// it asks.
bool TParseTreeCheck::InTree(const TCodeItem* Item) const {
  while (Item->Parent()) Item = Item->Parent();
  return Item == FModule;
}

void TParseTreeCheck::Fail(const TCodeItem* Item, const QString& What) {
  if (!FProblem.isEmpty()) return;
  FProblem = QStringLiteral("broken invariant at %1 \"%2\" (line %3): %4")
                 .arg(CodeItemKindTypeInfo().NameOf(Item->Kind()), Item->Name())
                 .arg(Item->LineNr())
                 .arg(What);
}

void TParseTreeCheck::Walk(TCodeItem* Item, int FileLines) {
  ++FItemCount;
  const int line = Item->LineNr();
  // Exactly -1 means "no line" and passes; other negative values fail even when the file length is
  // unknown.
  if (line != -1 && (line < 0 || (FileLines >= 0 && line > FileLines)))
    Fail(Item, QStringLiteral("line outside the file (%1 lines)").arg(FileLines));
  if (line >= 0 && Item->EndLine() < line) Fail(Item, QStringLiteral("end line %1 before the line").arg(Item->EndLine()));
  if (TCodeItem* ref = Item->ParentRef(); ref && !InTree(ref)) Fail(Item, QStringLiteral("parent reference outside the tree"));
  if (auto* proc = dynamic_cast<TProcItem*>(Item)) {
    if (proc->Decl() && !InTree(proc->Decl())) Fail(Item, QStringLiteral("declaration outside the tree"));
    if (proc->Impl() && !InTree(proc->Impl())) Fail(Item, QStringLiteral("implementation outside the tree"));
  }
  int childLines = FileLines;
  if (auto* include = dynamic_cast<TIncludeFileItem*>(Item)) {
    // A declaration that begins before the include directive and goes on in the file ("T =
    // {$I body.inc}") is made after the file was entered: it keeps the line of the file
    // that holds the directive.
    const int lines = FIncludeLines ? FIncludeLines(include) : -1;
    childLines = lines < 0 || FileLines < 0 ? -1 : std::max(lines, FileLines);
  }
  for (int i = 0; i < Item->ChildCount(); ++i) {
    TCodeItem* child = Item->Children(i);
    // A child with a wrong parent is reported but still walked, so ItemCount includes everything
    // below it.
    if (child->Parent() != Item) Fail(child, QStringLiteral("parent is not the item it hangs under"));
    Walk(child, childLines);
  }
}

}  // namespace kyx
