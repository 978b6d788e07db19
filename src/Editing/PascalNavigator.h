// The navigation command of the Pascal module editor: moves the editor cursor between the
// parts of the code that belong together (a routine's declaration and implementation, the
// overloads of a method, a class's constructors and destructors, a property and its access
// methods, the two uses clauses, the module sections). It never changes the code.
#pragma once

#include "Editing/PascalEditors.h"

#include <vector>

namespace kyx {

class TClassItem;
class TMethodItem;
class TModuleSectionItem;
class TPascalPropertyLinks;
class TPropertyItem;

class TPascalNavigator : public TPascalEditorTool {
public:
  using TPascalEditorTool::TPascalEditorTool;

  // The command: by the kind of the item at the cursor. Runs in a read-only batch; the edit
  // result is cleared before and after, so that nobody takes the navigation for an edit.
  void NavigateItem(bool Down);

  // The cursor on the routine's name in its heading (column 0 of its line when the heading
  // cannot be read).
  void GotoDeclaration(TProcItem* P);
  // The cursor on the first line of the routine's body, column 0.
  void GotoImplementation(TProcItem* P);
  // Between declaration and implementation of the routine at the cursor; a global routine
  // without declaration goes between its heading and its body. False when the item at the
  // cursor is no routine.
  bool ToggleProcDeclImpl();
  // To the other uses clause of the unit, when there is one.
  void ToggleUsesClause(TUsesClause* Item);
  // To the next (previous) module section, wrapping around.
  void NavigateModuleSections(TModuleSectionItem* Item, bool Down);
  void NavigateMethodDeclaration(TMethodItem* Method, bool Down);
  void NavigateMethodImplementation(TMethodItem* Method, bool Down);
  // Cycles between the property and its access methods.
  void NavigateProperty(TPropertyItem* Prop, bool Down);
  bool NavigatePropertyLinks(TCodeItem* Source, TPascalPropertyLinks* Links, bool SelectImplementation);
  // To the routine after Source in List (by line, wrapping around); False when Source is not
  // in the list or the list holds fewer than two routines with a line.
  bool NavigateMethodList(TProcItem* Source, std::vector<TProcItem*> List);
  // The class's constructors and destructors (and the designer's creation and destruction
  // handlers): declarations, or else their implementations; only items with a line, each once.
  std::vector<TProcItem*> GetCtorsDtors(TClassItem* C, bool Declarations);

private:
  // Cycles through the constructors and destructors, the property's links or the overloads
  // that Method (Decl: its declaration) belongs to, over declarations or implementations;
  // False when none of them applies.
  bool NavigateRelatedMethods(TMethodItem* Method, TMethodItem* Decl, bool Implementations);
  // The cursor at Line and Column with Item's first line (its prolog's) in view.
  void PlaceCursor(const TCodeItem* Item, int Line, int Column);

  TCodeItem* FItem = nullptr;
  int FLineNumber = -1;
};

}  // namespace kyx
