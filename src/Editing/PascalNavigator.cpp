/*
 * Finds the item under the cursor and moves the cursor to a related place in the unit: from
 * heading to body and back, between the uses clauses, through the sections, or around a ring of
 * related methods and property accessors. NavigateItem stores the cursor line and the item, then
 * chooses the route by the kind of the item. Routes that find no relative report false, and method
 * routes then fall back to ToggleProcDeclImpl, which reads the stored line and item and so depends
 * on NavigateItem having set them. Jumps end in PlaceCursor, with lines counted from 0.
 */
#include "Editing/PascalNavigator.h"

#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/Tokenizers.h"
#include "Engine/UsesClauses.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"

#include <algorithm>

namespace kyx {

namespace {

// A negative line marks an item that has no place in the text, so it cannot be a target.
bool HasLine(const TCodeItem* Item) { return Item && Item->LineNr() >= 0; }

void SortByLine(std::vector<TProcItem*>& List) {
  std::stable_sort(List.begin(), List.end(),
                   [](const TProcItem* A, const TProcItem* B) { return A->LineNr() < B->LineNr(); });
}

// A duplicate would stop the ring: in A, A, B the step from A finds the first A and lands on the
// second, never on B.
void AddOnce(std::vector<TProcItem*>& List, TProcItem* Item) {
  if (Item && std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
}

TClassItem* OwningClass(const TCodeItem* Item) { return Item ? dynamic_cast<TClassItem*>(Item->ParentRef()) : nullptr; }

}  // namespace

void TPascalModuleEditor::NavigateItem(bool Down) {
  TPascalNavigator navigator(this);
  navigator.NavigateItem(Down);
}

void TPascalNavigator::PlaceCursor(const TCodeItem* Item, int Line, int Column) {
  if (TEditorInterface* view = EditorInterface()) view->SetScrollPos(std::max(Item->StartLine(), 0), Line, Column);
}

void TPascalNavigator::NavigateItem(bool Down) {
  TEditorInterface* view = EditorInterface();
  int line = -1;
  int column = 0;
  if (!view || !view->GetCursorPos(line, column)) return;
  FLineNumber = line;
  // The model has to match the text on screen before the cursor position is looked up in it, or
  // the wrong item is found.
  if (TEditSynchronizer* synchronizer = Synchronizer()) synchronizer->ForceSynchronization();
  TModuleEditBatch batch(*Editor(), true);
  if (TEditResult* result = Editor()->EditResult()) result->Clear();
  FItem = Module() ? Module()->LineColumnToItem(line, column) : nullptr;
  if (FItem) {
    switch (FItem->Kind()) {
      case ckModuleSection:
        NavigateModuleSections(static_cast<TModuleSectionItem*>(FItem), Down);
        break;
      case ckUses:
        ToggleUsesClause(dynamic_cast<TUsesClause*>(FItem));
        break;
      case ckMethod:
        if (auto* method = dynamic_cast<TMethodItem*>(FItem))
          NavigateMethodDeclaration(method, Down);
        break;
      case ckProperty:
      case ckEvent:
        if (auto* prop = dynamic_cast<TPropertyItem*>(FItem)) NavigateProperty(prop, Down);
        break;
      case ckMethodImpl:
        if (auto* method = dynamic_cast<TMethodItem*>(FItem))
          NavigateMethodImplementation(method, Down);
        else
          ToggleProcDeclImpl();
        break;
      default:
        ToggleProcDeclImpl();
    }
  }
  if (TEditResult* result = Editor()->EditResult()) result->Clear();
}

void TPascalNavigator::GotoDeclaration(TProcItem* P) {
  if (!HasLine(P)) return;
  try {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Editor()->Code());
    tokenizer->SetFilter(TTokens{tkComment, tkDirective});
    tokenizer->SetUseErrorToken(true);
    // Model lines count from 0 and tokenizer lines from 1, so 41 becomes 42 here and is turned
    // back for PlaceCursor.
    tokenizer->SetLinePos(P->LineNr() + 1, std::max(P->ItemStartPos(), 1), false);
    tokenizer->ReadToken();
    const auto* method = dynamic_cast<const TMethodItem*>(P);
    bool found = true;
    // The optional word class comes before the kind. For "class function Make" the reads give
    // class, function and Make, and the cursor lands on Make. Once a token does not fit, found
    // stays false and the cursor goes to the start of the line.
    if (method && method->IsClassMethod()) {
      found = tokenizer->IsIdentToken(u"class");
      tokenizer->ReadToken();
    }
    TMethodKind kind = mkProcedure;
    if (found) found = tokenizer->TokenKind() == tkIdent && StrToPascalMethodKind(tokenizer->TokenView(), kind);
    if (found) found = tokenizer->ReadToken() == tkIdent;
    if (found) {
      PlaceCursor(P, tokenizer->TokenStartLine() - 1, tokenizer->TokenStartPos() - 1);
      return;
    }
  } catch (const Exception&) {
    // A heading the tokenizer cannot read: the start of the line will do.
  }
  PlaceCursor(P, P->LineNr(), 0);
}

void TPascalNavigator::GotoImplementation(TProcItem* P) {
  if (!HasLine(P)) return;
  int target = P->BeginLine() + 1;
  target = std::min(target, P->EndLine() - 1);
  target = std::max(target, P->LineNr());
  PlaceCursor(P, target, 0);
}

// The result tells whether the item is a routine, not whether the cursor moved: a heading without
// a body returns true and stays put.
bool TPascalNavigator::ToggleProcDeclImpl() {
  auto* proc = dynamic_cast<TProcItem*>(FItem);
  if (!proc) return false;
  if (proc->Decl()) {
    GotoDeclaration(proc->Decl());
  } else if (proc->Impl()) {
    GotoImplementation(proc->Impl());
  } else {
    // A routine of its own: from the heading into the body and back to the name.
    const bool hasBody = proc->BeginLine() <= proc->EndLine() && proc->BeginLine() > proc->HeaderEndLine();
    if (!hasBody) return true;
    if (FLineNumber < proc->BeginLine())
      GotoImplementation(proc);
    else
      GotoDeclaration(proc);
  }
  return true;
}

void TPascalNavigator::ToggleUsesClause(TUsesClause* Item) {
  if (!Item) return;
  TUsesClause* publicClause = PascalEditor()->FindUsesClause(true);
  // From the public clause the way leads to the other one, and from anything else to the public
  // one. If the target is missing, the cursor stays.
  TUsesClause* target = Item == publicClause ? PascalEditor()->FindUsesClause(false) : publicClause;
  if (HasLine(target) && target != Item) PlaceCursor(target, target->LineNr(), 0);
}

void TPascalNavigator::NavigateModuleSections(TModuleSectionItem* Item, bool Down) {
  TCodeItem* module = Item ? Item->Parent() : nullptr;
  if (!module) return;
  std::vector<TCodeItem*> sections;
  for (int i = 0; i < module->ChildCount(); ++i)
    if (module->Children(i)->Kind() == ckModuleSection) sections.push_back(module->Children(i));
  const auto current = std::find(sections.begin(), sections.end(), Item);
  if (current == sections.end()) return;
  const int index = static_cast<int>(current - sections.begin());
  const int count = static_cast<int>(sections.size());
  // Both directions wrap around. Of three sections, down from index 2 gives 0 and up from 0 gives
  // 2; a single section leaves -1 and no jump.
  int target = -1;
  if (Down)
    target = index + 1 < count ? index + 1 : (index > 0 ? 0 : -1);
  else
    target = index > 0 ? index - 1 : (count - 1 > index ? count - 1 : -1);
  if (target >= 0 && HasLine(sections[target])) PlaceCursor(sections[target], sections[target]->LineNr(), 0);
}

// Takes the list by value because it filters and sorts it. It returns false when Source is not in
// the list or stands alone there, so that the caller can try another relation.
bool TPascalNavigator::NavigateMethodList(TProcItem* Source, std::vector<TProcItem*> List) {
  List.erase(std::remove_if(List.begin(), List.end(), [](const TProcItem* P) { return !HasLine(P); }), List.end());
  SortByLine(List);
  const auto current = std::find(List.begin(), List.end(), Source);
  if (current == List.end() || List.size() < 2) return false;
  TProcItem* target = List[(static_cast<size_t>(current - List.begin()) + 1) % List.size()];
  if (Source->Impl())
    GotoImplementation(target);
  else
    GotoDeclaration(target);
  return true;
}

std::vector<TProcItem*> TPascalNavigator::GetCtorsDtors(TClassItem* C, bool Declarations) {
  std::vector<TProcItem*> result;
  if (!C) return result;
  auto add = [&](TProcItem* Method) {
    if (!Method) return;
    TProcItem* entry = Declarations ? Method : Method->Impl();
    if (HasLine(entry)) AddOnce(result, entry);
  };
  for (int i = 0; i < C->ChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(C->Children(i));
    if (method && method->Kind() == ckMethod &&
        (method->MethodKind() == mkConstructor || method->MethodKind() == mkDestructor))
      add(method);
  }
  // The methods that the designer names as its constructor and destructor join the same ring as
  // the real ones. A method found both ways is entered once.
  if (TDesignerInterface* designer = Editor()->Designer()) {
    for (const QString& handler : {designer->GetDesignerConstructor(), designer->GetDesignerDestructor()}) {
      if (handler.isEmpty()) continue;
      TCodeItemList named;
      C->GetItemsOnName(handler, named, TCodeItems{ckMethod}, false);
      for (TCodeItem* item : named) add(dynamic_cast<TMethodItem*>(item));
    }
  }
  return result;
}

// Tries three relations in turn and stops at the first that moves the cursor: constructors and
// destructors, accessors of the same property, then overloads. Decl is used for the lookups and
// Method is the entry sought in the rings, so for an implementation the two differ.
bool TPascalNavigator::NavigateRelatedMethods(TMethodItem* Method, TMethodItem* Decl, bool Implementations) {
  TClassItem* owner = OwningClass(Decl);
  if (!owner) return false;
  const std::vector<TProcItem*> ctorsDtors = GetCtorsDtors(owner, !Implementations);
  if (std::find(ctorsDtors.begin(), ctorsDtors.end(), Method) != ctorsDtors.end() &&
      NavigateMethodList(Method, ctorsDtors))
    return true;
  // PropRef depends on the analysed links, so this must come first.
  owner->AssurePropLinksAnalyzed();
  if (TPropertyItem* prop = Decl->PropRef())
    if (NavigatePropertyLinks(Method, dynamic_cast<TPascalPropertyLinks*>(prop->Links()), Implementations))
      return true;
  TCodeItemList overloads;
  owner->GetItemsOnName(Decl->Name(), overloads, TCodeItems{Decl->Kind()}, false);
  if (overloads.size() < 2) return false;
  std::vector<TProcItem*> list;
  for (TCodeItem* item : overloads)
    if (auto* overload = dynamic_cast<TProcItem*>(item)) AddOnce(list, Implementations ? overload->Impl() : overload);
  return NavigateMethodList(Method, list);
}

void TPascalNavigator::NavigateMethodDeclaration(TMethodItem* Method, bool Down) {
  // Down from a declaration goes to its body, while up tries the related declarations first. In
  // NavigateMethodImplementation it is the other way round: down goes through related bodies and
  // up returns to the declaration.
  if (Down || !NavigateRelatedMethods(Method, Method, false)) ToggleProcDeclImpl();
}

void TPascalNavigator::NavigateMethodImplementation(TMethodItem* Method, bool Down) {
  if (Down) {
    auto* decl = dynamic_cast<TMethodItem*>(Method->Decl());
    if (!decl)
      OutputDebugStrFmt(u"Navigator: method implementation %s without declaration", {Method->Name()}, 0);
    else if (NavigateRelatedMethods(Method, decl, true))
      return;
  }
  ToggleProcDeclImpl();
}

void TPascalNavigator::NavigateProperty(TPropertyItem* Prop, bool /*Down*/) {
  TClassItem* owner = OwningClass(Prop);
  if (!owner) return;
  owner->AssurePropLinksAnalyzed();
  NavigatePropertyLinks(Prop, dynamic_cast<TPascalPropertyLinks*>(Prop->Links()), false);
}

bool TPascalNavigator::NavigatePropertyLinks(TCodeItem* Source, TPascalPropertyLinks* Links,
                                             bool SelectImplementation) {
  if (!Links) return false;
  std::vector<TCodeItem*> list;
  auto add = [&list](TCodeItem* Item) {
    if (Item && std::find(list.begin(), list.end(), Item) == list.end()) list.push_back(Item);
  };
  for (TMemberItem* access : {Links->ReadMember(), Links->WriteMember()}) {
    auto* method = dynamic_cast<TMethodItem*>(access);
    // An accessor that is a field is left out. A property that reads and writes fields directly is
    // then alone in the list, and no jump follows.
    if (!method) continue;
    add(SelectImplementation && method->Impl() ? method->Impl() : method);
  }
  add(Links->Prop());
  std::stable_sort(list.begin(), list.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  const auto current = std::find(list.begin(), list.end(), Source);
  if (current == list.end() || list.size() < 2) return false;
  TCodeItem* target = list[(static_cast<size_t>(current - list.begin()) + 1) % list.size()];
  if (!HasLine(target)) return false;
  auto* proc = dynamic_cast<TProcItem*>(target);
  if (proc && proc->Kind() == ckMethodImpl)
    GotoImplementation(proc);
  else if (proc)
    GotoDeclaration(proc);
  else
    PlaceCursor(target, target->LineNr(), 0);
  return true;
}

}  // namespace kyx
