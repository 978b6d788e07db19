// Deleting class members, classes and types: what is asked first, what goes along with an item
// (implementations, access members), how the form designer's components and event handlers
// are treated, and how a cut or a deletion of several items is prepared.
#include "Editing/JarnexEditors.h"
#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QScopeGuard>

#include <algorithm>

namespace kyx {

namespace {

// TList hands back untyped pointers and the cast is unchecked, so the lists passed here must hold
// TCodeItem pointers and the index must be in range.
TCodeItem* ListedItem(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

// Accepts both halves of a method, and answers false for null so that callers need no test of
// their own.
bool IsMethodEntry(const TCodeItem* X) { return X && (X->Kind() == ckMethod || X->Kind() == ckMethodImpl); }

// The declaration and the implementation of a method entry (either may be nil).
void MethodPair(TMethodItem* M, TMethodItem*& Decl, TMethodItem*& Impl) {
  if (M->Kind() == ckMethodImpl) {
    // The cast yields null when there is no partner or when it is no method, so callers have to
    // test each half before use.
    Decl = dynamic_cast<TMethodItem*>(M->Decl());
    Impl = M;
  } else {
    // Anything but an implementation entry counts as the declaration. Either way M itself is one
    // of the two results, so at least one of them is set.
    Decl = M;
    Impl = dynamic_cast<TMethodItem*>(M->Impl());
  }
}

bool DesignerRestricted(TDesignerRestriction Restriction) {
  return JarnexOptions()->DesignerRestrictions().Contains(Restriction);
}

// The designer forbids deleting event handlers: a component-based designer and the restriction.
bool EventHandlerDeletionBlocked(TDesignerInterface& Designer) {
  return Designer.IsVCLComponentBased() && DesignerRestricted(drDeleteMethod);
}

// Why a component may not be deleted; empty when it may.
QString ComponentDeletionRefusal(TDesignerInterface& Designer) {
  // The text serves two callers: ConfirmDeleteItem shows it in an error dialog, while DeleteField
  // throws it as an exception.
  if (!Designer.Capabilities().Contains(dsgnDeleteComponent)) return QStringLiteral("Cannot delete components");
  if (DesignerRestricted(drDeleteComponent)) return QStringLiteral("Deleting Components is blocked");
  return {};
}

// Hands back the whole answer rather than a yes or no, because callers read both the button
// pressed and the state of the check box. Only callers that want a check box pass CheckCaption.
TQuestionAnswer AskDeletion(TObject* Sender, const QString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                            const QString& CheckCaption = {}) {
  TQuestion question;
  question.DlgType = DlgType;
  question.Buttons = Buttons;
  question.CheckCaption = CheckCaption;
  return TQuestionDialogMessage::Execute(Sender, Text, question);
}

// The type the explorer shows after AClass is gone: its ancestor when the unit declares it,
// else the first class-like type left; nil when none is.
TCodeItem* ClassSelectedAfterDeletion(TModuleItem* Module, const TClassItem* AClass) {
  int index = -1;
  // The ancestor is looked up among types of the same kind as AClass, first under the name as
  // written and then under the name the language resolves it to. AClass is still registered in the
  // module at this point, hence the repeated tests that the hit is not AClass itself.
  const TCodeItems kinds{AClass->Kind()};
  if (!AClass->Ancestor().isEmpty()) {
    if (Module->FindTypeName(AClass->Ancestor(), kinds, index) && Module->TypeItems(index) != AClass)
      return Module->TypeItems(index);
    const QString refName = AClass->Language()->ResolveRefTypeName(AClass->Ancestor());
    if (Module->FindRefTypeName(refName, kinds, index) && Module->TypeItems(index) != AClass)
      return Module->TypeItems(index);
  }
  for (int i = 0; i < Module->TypeCount(); ++i) {
    TCodeItem* type = Module->TypeItems(i);
    // Types with a negative line have no place in the source that could be selected.
    if (type != AClass && ClassKinds.Contains(type->Kind()) && type->LineNr() >= 0) return type;
  }
  return nullptr;
}

// The forward declaration of C among its siblings above it; nil when it has none.
TCodeItem* ForwardDeclarationOf(const TClassItem* C) {
  const TCodeItem* parent = C->Parent();
  for (int i = 0; parent && i < parent->ChildCount(); ++i) {
    TCodeItem* child = parent->Children(i);
    const auto* unhandled = dynamic_cast<const TUnhandledTypeItem*>(child);
    if (unhandled && unhandled->UnhandledTypeKind() == utkForwardDefinition && child->LineNr() >= 0 &&
        child->LineNr() < C->LineNr() && child->Name().compare(C->Name(), Qt::CaseInsensitive) == 0)
      return child;
  }
  return nullptr;
}

// A compiler directive such as "{$IFDEF X}" starts with a brace but is not a comment.
// RemoveLoneTypeKeyword therefore stops at it and, as it ends no type section, keeps the keyword.
bool IsCommentOnlyLine(const QString& Trimmed) {
  return Trimmed.startsWith(u"//") || (Trimmed.startsWith(u'{') && !Trimmed.startsWith(u"{$")) ||
         Trimmed.startsWith(u"(*");
}

// The words that end a unit's type section when they start a line.
bool EndsTypeSection(const QString& Trimmed) {
  static const char16_t* const words[] = {u"implementation", u"initialization", u"finalization", u"var",
                                          u"const",          u"type",           u"resourcestring", u"threadvar",
                                          u"procedure",      u"function",       u"constructor",    u"destructor",
                                          u"operator",       u"class",          u"uses",           u"exports",
                                          u"label",          u"begin",          u"end."};
  // Takes the first word up to a blank or semicolon, in lower case: "Const Max = 5;" gives "const"
  // and matches. "end." keeps its dot and matches as the end of the unit, whereas "end;" gives
  // "end" and does not.
  const QString word = Trimmed.section(u' ', 0, 0).section(u';', 0, 0).toLower();
  for (const char16_t* w : words)
    if (word == QString::fromUtf16(w)) return true;
  return false;
}

}  // namespace

// --- confirmation and dispatch ---------------------------------------------------------------------

bool TJarnexEditor::ConfirmDeleteItem(TCodeItem* Item) {
  TDesignerInterface* designer = Designer();
  if (designer && Item && Item->Kind() == ckField && designer->IsComponent(Item)) {
    if (const QString refusal = ComponentDeletionRefusal(*designer); !refusal.isEmpty()) {
      TMessageDlg::Error(this, refusal);
      return false;
    }
    return TMessageDlg::ConfirmOKCancel(
        this, Format(u"Delete Component %s: %s?", {Item->Name(), static_cast<TFieldItem*>(Item)->DataName()}));
  }
  if (designer && IsMethodEntry(Item) && designer->IsEventHandler(Item)) {
    if (EventHandlerDeletionBlocked(*designer)) {
      TMessageDlg::Error(this, QStringLiteral("Deleting Event Handlers is blocked"));
      return false;
    }
    return TMessageDlg::ConfirmOKCancel(this, Format(u"Delete Event Handler %s?", {Item->Name()}));
  }
  return TPascalModuleEditor::ConfirmDeleteItem(Item);
}

void TJarnexEditor::DeleteItem(TCodeItem* Item) {
  CheckCanDeleteItem(Item);
  TModuleEditBatch batch(*this);
  // A declined question leaves by exception, so nothing after the call runs as if the item were
  // gone. No text has been touched by then.
  if (!ConfirmDeleteItem(Item)) throw EAbort();
  // Picks the deletion by the item's class. Each branch can rely on the confirmation above, so the
  // specific methods do not repeat that question, though some check the designer's restrictions
  // again because they are also called directly.
  if (auto* field = dynamic_cast<TFieldItem*>(Item)) {
    DeleteField(field);
  } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
    DeleteMethod(method);
  } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
    DeleteProperty(property);
  } else if (auto* clause = dynamic_cast<TResClauseItem*>(Item)) {
    DeleteResClause(clause);
  } else if (auto* c = dynamic_cast<TClassItem*>(Item)) {
    DeleteClass(c);
  } else if (auto* delegate = dynamic_cast<TDelegateItem*>(Item)) {
    DeleteDelegate(delegate);
  } else if (dynamic_cast<TUnhandledTypeItem*>(Item)) {
    DeleteUnhandledTypeItem(Item);
  } else {
    TPascalModuleEditor::DeleteItem(Item);
  }
}

void TJarnexEditor::DeleteDelegate(TDelegateItem* D) { DeleteTypeText(D); }

void TJarnexEditor::DeleteResClause(TResClauseItem* R) { DoDeleteItem(R); }

void TJarnexEditor::DeleteUnhandledTypeItem(TCodeItem* U) { DeleteTypeText(U); }

void TJarnexEditor::DeleteTypeText(TCodeItem* X) {
  TModuleEditBatch batch(*this);
  // Only types directly under the module can leave a lone "type" keyword behind. For nested types
  // and for items without a line the keyword is left alone.
  const bool unitLevel = X && X->LineNr() >= 0 && X->Parent() && X->Parent()->Kind() == ckModule;
  // Read before the deletion, while the item still has its lines. Afterwards this index denotes
  // the first line that followed the removed text.
  const int removedAt = unitLevel ? X->StartLine() : -1;
  DoDeleteItem(X);
  if (unitLevel) RemoveLoneTypeKeyword(removedAt);
}

// --- members ---------------------------------------------------------------------------------------

void TJarnexEditor::RemoveMemberText(TCodeItem* X) {
  // Makes the call harmless for a missing half of a method and for an item already removed, whose
  // line was set to -1 below. DeleteMethod relies on this and passes both halves untested.
  if (!X || X->LineNr() < 0) return;
  RemoveItem(X, nullptr, false);
  // Out of the line order: no later step of the batch may take its old lines for its own.
  X->SetLineNr(-1);
  X->SetPrologLine(-1);
}

void TJarnexEditor::DeleteField(TFieldItem* F) {
  if (!F) return;
  TDesignerInterface* designer = Designer();
  // Checked here as well as in ConfirmDeleteItem, since DeleteProperty reaches this method without
  // that confirmation. A refusal is thrown, which also stops the caller's remaining steps.
  if (designer && designer->IsComponent(F)) {
    if (const QString refusal = ComponentDeletionRefusal(*designer); !refusal.isEmpty())
      throw EKvToolsException(refusal);
    TModuleEditBatch batch(*this);
    // The designer removes the component and its declaration.
    designer->DeleteComponent(F->ParentName(), F->Name());
    EditResult()->ClearMembers();
    return;
  }
  DoDeleteItem(F);
}

void TJarnexEditor::DeleteMethod(TMethodItem* M) {
  if (!M) return;
  TModuleEditBatch batch(*this);
  TMethodItem* decl = nullptr;
  TMethodItem* impl = nullptr;
  MethodPair(M, decl, impl);
  // Both checks stand before the first change, so that a method they object to is still whole.
  CheckNotInIncludeFile(M);
  CheckConditionalBlocksWhole(M);
  TDesignerInterface* designer = Designer();
  // The designer is asked about the declaration whenever there is one. An implementation without a
  // declaration stands for itself.
  TMethodItem* handler = decl ? decl : M;
  if (designer && designer->IsEventHandler(handler)) {
    if (EventHandlerDeletionBlocked(*designer))
      throw EKvToolsException(QStringLiteral("Deleting Event Handlers is blocked"));
    if (designer->IsWiredEventHandler(handler)) {
      // The designer still names the handler: it keeps its declaration and an empty body.
      ClearEventHandlerImpl(impl);
      return;
    }
  }
  // The implementation goes first. In a unit it lies below the declaration, so taking it out does
  // not move the declaration's lines.
  RemoveMemberText(impl);
  RemoveMemberText(decl);
  // Cuts the links in both directions, so that neither item leads to its removed partner.
  if (decl && impl) {
    decl->SetImpl(nullptr);
    impl->SetDecl(nullptr);
  }
  EditResult()->ClearMembers();
}

void TJarnexEditor::DeleteProperty(TPropertyItem* P) {
  if (!P) return;
  TModuleEditBatch batch(*this);
  // With the option off only the property's own text is removed, and its access methods and field
  // stay.
  if (Options()->DeleteAccessMembers()) {
    // Noted before anything goes: the links follow the items.
    TMethodItem* reader = nullptr;
    TMethodItem* writer = nullptr;
    TFieldItem* stateField = nullptr;
    if (const auto* links = dynamic_cast<const TPropertyLinks*>(P->Links())) {
      if (links->ReadAccess() == rwMethod) reader = links->ReadMethod();
      if (links->WriteAccess() == rwMethod) writer = links->WriteMethod();
      if (links->HasStateField()) stateField = links->StateField();
    }
    if (reader) DeleteMethod(reader);
    // One method may serve as both reader and writer, and it must be deleted only once.
    if (writer && writer != reader) DeleteMethod(writer);
    if (stateField) DeleteField(stateField);
  }
  RemoveMemberText(P);
  EditResult()->ClearMembers();
}

// Deletes a method that served a property, but holds back when its implementation contains code:
// the option then decides between deleting, leaving and asking. The question is settled before
// DeleteMethod is called, so "leave" changes nothing.
void TJarnexEditor::DeletePropAccessMethod(TMethodItem* M) {
  if (!M) return;
  TModuleEditBatch batch(*this);
  TMethodItem* decl = nullptr;
  TMethodItem* impl = nullptr;
  MethodPair(M, decl, impl);
  // A declaration without an implementation holds no code to lose.
  if (impl && impl->LineNr() >= 0 && ProcContainsCode(impl)) {
    switch (Options()->AccessMethodDelMode()) {
      case dmDelete: break;
      case dmLeave: return;
      case dmAsk: {
        const TQuestionAnswer answer =
            AskDeletion(this, Format(u"Property access method %s still contains code.\rDelete method?", {M->Name()}),
                        mtConfirmation, {mbYes, mbNo}, DontAskAgainCaption());
        const bool yes = answer.ModalResult == mrYes;
        // Only an explicit Yes or No is remembered. With the box checked, No stores dmLeave and
        // later calls return without asking; closing the dialog in another way stores nothing, yet
        // still leaves the method in place.
        if (answer.Checked && (yes || answer.ModalResult == mrNo))
          Options()->SetAccessMethodDelMode(yes ? dmDelete : dmLeave);
        if (!yes) return;
        break;
      }
    }
  }
  DeleteMethod(M);
}

// Drops the implementation and keeps the declaration. An implementation without code goes unasked;
// one with code is removed only after a Yes and is otherwise commented out.
void TJarnexEditor::RemoveObsoleteImplementation(TMethodItem* Method) {
  if (!Method) return;
  TMethodItem* decl = nullptr;
  TMethodItem* impl = nullptr;
  MethodPair(Method, decl, impl);
  if (!impl || impl->LineNr() < 0) return;
  TModuleEditBatch batch(*this);
  if (ProcContainsCode(impl)) {
    const TQuestionAnswer answer = AskDeletion(this, Format(u"Remove method %s implementation?", {Method->Name()}),
                                               mtConfirmation, {mbYes, mbNo});
    if (answer.ModalResult != mrYes) {
      // The code stays, commented out, and the editor shows it.
      const int top = impl->StartLine();
      const int header = impl->LineNr();
      CommentEntity(impl);
      EditResult()->SetEditorLines(top, header, -1);
      return;
    }
  }
  RemoveMemberText(impl);
  if (decl) {
    decl->SetImpl(nullptr);
    impl->SetDecl(nullptr);
  }
}

// --- classes -------------------------------------------------------------------------------------

void TJarnexEditor::DeleteClass(TClassItem* AClass) {
  if (!AClass) return;
  // Tested before the batch opens, so a refused class leaves the unit untouched.
  if (TDesignerInterface* designer = Designer(); designer && designer->IsDesignerClass(AClass->Name()))
    throw EKvToolsException(Format(u"Cannot delete designer class %s", {AClass->Name()}));
  TModuleEditBatch batch(*this);
  // Noted before the removal, because it is needed later to look for a "type" keyword left above
  // the class.
  int removedAt = AClass->StartLine();
  TCodeItemList implementations;
  AClass->CollectMethodImplementations(implementations);
  TList removals;
  // The class and the implementations of its methods are gathered in one list and removed in one
  // call. Implementations without a line have no text to remove, and the IndexOf test keeps
  // duplicates out.
  removals.Add(AClass);
  for (TCodeItem* impl : implementations)
    if (impl->LineNr() >= 0 && removals.IndexOf(impl) < 0) removals.Add(impl);
  // Looked up before the removal, since the search compares its line with the line of the class.
  // It lies above everything in the list, so its own line number still holds afterwards.
  TCodeItem* forward = ForwardDeclarationOf(AClass);
  RemoveDeclarations(removals);
  // The class's forward declaration ("TFoo = class;") above it goes with it. On a line of its
  // own only that line goes, and the blank line below when it stood alone in its block.
  if (forward) {
    const int line = forward->LineNr();
    QString text = GetCodeLine(line).trimmed();
    // A trailing comment must not hide the semicolon: "TFoo = class; // later" is cut to "TFoo =
    // class;" and passes the test below. "TFoo = class; TBar = class;" has two semicolons, so only
    // the item's own text is removed and TBar survives.
    if (const qsizetype comment = text.indexOf(QStringLiteral("//")); comment >= 0) text = text.left(comment).trimmed();
    if (forward->EndLine() == line && text.endsWith(u';') && text.count(u';') == 1) {
      const bool alone = line == 0 || IsEmptyCodeLine(line - 1) ||
                         GetCodeLine(line - 1).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) == 0;
      DeleteLines(nullptr, line, alone && IsEmptyCodeLine(line + 1) ? 2 : 1);
    } else {
      RemoveItem(forward, nullptr, false);
    }
    forward->SetLineNr(-1);
    // The keyword search must start at the topmost removed line: with the class at 40 and its
    // forward declaration at 12 it starts at 12.
    removedAt = std::min(removedAt, line);
  }
  if (AClass->Parent() && AClass->Parent()->Kind() == ckModule) RemoveLoneTypeKeyword(removedAt);

  TModuleItem* module = Module();
  if (TCodeItem* next = module ? ClassSelectedAfterDeletion(module, AClass) : nullptr)
    EditResult()->SetContentsLine(next->LineNr());
  else
    EditResult()->SelectModule();
  // Comes last, because the steps above still read the parent, kind and ancestor of AClass.
  if (TCodeItem* parent = AClass->Parent()) parent->DeleteChild(AClass);
}

// Expects the text to be gone already: RemovedAt is where it began and now holds whatever
// followed. The keyword is deleted only if the code above is a bare "type" and the code below can
// no longer belong to it.
void TJarnexEditor::RemoveLoneTypeKeyword(int RemovedAt) {
  // The "type" keyword right above the removed lines, with nothing but blank lines between.
  int keyword = RemovedAt - 1;
  while (keyword >= 0 && IsEmptyCodeLine(keyword)) --keyword;
  // The whole line has to be the keyword. A line such as "type TBar = Integer;" carries a
  // declaration and is kept.
  if (keyword < 0 || GetCodeLine(keyword).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) != 0) return;
  // The next code line below starts another section: no type is left under the keyword.
  const int count = Code()->Count();
  int next = RemovedAt;
  while (next < count && (IsEmptyCodeLine(next) || IsCommentOnlyLine(GetCodeLine(next).trimmed()))) ++next;
  // A further type such as "TBar = class" starts with no section word, so the keyword stays. It
  // also stays when no code line follows at all.
  if (next >= count || !EndsTypeSection(GetCodeLine(next).trimmed())) return;
  DeleteLines(nullptr, keyword, 1);
}

void TJarnexEditor::RemoveVoidClassSections(TList* List) {
  if (!List) return;
  TModuleEditBatch batch(*this);
  RemoveItems(*List, true);
}

// --- event handlers ----------------------------------------------------------------------------------

void TJarnexEditor::ClearEventHandlerImpl(TMethodItem* MethodImpl) {
  // A handler without an implementation has nothing to empty, and its declaration is not touched
  // here.
  if (!MethodImpl || MethodImpl->LineNr() < 0) return;
  TModuleEditBatch batch(*this);
  // Only the heading and the body are replaced: comments and attributes above the heading,
  // and the blank line after the routine, stay where they are.
  const int line = MethodImpl->LineNr();
  const int end = std::max(MethodImpl->EndLine(), line);
  // Keeps the heading's end within the routine, so that comments are gathered only from lines
  // about to be replaced.
  const int headerEnd = std::clamp(MethodImpl->HeaderEndLine(), line, end);
  MethodImpl->SetIndention(GetLeadWhiteSpaceCnt(line));
  const QString first = GetCodeLine(line);
  qsizetype lead = 0;
  while (lead < first.size() && first[lead].isSpace()) ++lead;
  // The leading white space is copied as it stands, tabs included, so that "begin" and "end;" line
  // up with the old heading.
  const QString indent = first.left(lead);
  TStringList heading;
  WrappedDecl(MethodImpl, heading);
  // The comments behind the old heading's code stay behind the new heading.
  if (const QString comments = CommentsBehindCode(line, headerEnd); !comments.isEmpty() && heading.Count() > 0)
    heading.SetStrings(heading.Count() - 1, heading.Strings(heading.Count() - 1) + u' ' + comments);
  TStrings& fragment = *Fragment();
  fragment.Clear();
  for (int i = 0; i < heading.Count(); ++i) fragment.Add(heading.Strings(i));
  fragment.Add(indent + QStringLiteral("begin"));
  fragment.Add(indent + QStringLiteral("end;"));
  ReplaceFragment(MethodImpl, line, false, end - line + 1);
  fragment.Clear();
  // The item's lines are set by hand so that later steps of the batch see the shortened routine. A
  // two-line heading starting at 20 ends at 21, "begin" is on 22 and "end;" on 23.
  const int newHeaderEnd = line + heading.Count() - 1;
  MethodImpl->SetHeaderEndLine(newHeaderEnd);
  if (auto* proc = dynamic_cast<TProcItem*>(MethodImpl)) {
    proc->SetBeginLine(newHeaderEnd + 1);
    proc->SetBodyEndLine(newHeaderEnd + 2);
  }
  MethodImpl->SetEndLine(newHeaderEnd + 2);

  // The code is already cleared by now. The message only informs, and its check box turns it off
  // for later calls.
  if (!Options()->WarnClearEventHandler()) return;
  const QString text = QStringLiteral("The IDE does not support deleting Event Handlers.\r\n") +
                       Format(u"Kyx cleared %s.%s implementation instead.\r\n",
                              {MethodImpl->ParentName(), MethodImpl->Name()}) +
                       QStringLiteral("Save will let the IDE remove it.");
  const TQuestionAnswer answer =
      AskDeletion(this, text, mtInformation, {mbOK}, QStringLiteral("Don't show again"));
  Options()->SetWarnClearEventHandler(!answer.Checked);
}

// Empties the handlers the designer still refers to and takes both their halves off the list, so
// that the deletion that follows passes them by. Handlers that are not wired stay listed and are
// deleted like other methods.
void TJarnexEditor::ClearWiredEventHandlers(TList* List) {
  if (!List || List->Count() == 0) return;
  TDesignerInterface* designer = Designer();
  if (!designer) return;
  TModuleEditBatch batch(*this);
  designer->AquireDesigner();
  // Releases the designer on an exception too. The guard is declared after the batch and is
  // therefore destroyed before it.
  const auto release = qScopeGuard([designer] { designer->ReleaseDesigner(); });
  int i = List->Count() - 1;
  while (i >= 0) {
    auto* method = dynamic_cast<TMethodItem*>(ListedItem(*List, i));
    if (!method || !IsMethodEntry(method) || !designer->IsEventHandler(method)) {
      --i;
      continue;
    }
    TMethodItem* decl = nullptr;
    TMethodItem* impl = nullptr;
    MethodPair(method, decl, impl);
    TMethodItem* handler = decl ? decl : method;
    if (!designer->IsWiredEventHandler(handler)) {
      --i;
      continue;
    }
    ClearEventHandlerImpl(impl);
    // Either half may be missing, or may not be in the list, so each is looked up on its own. The
    // current entry is one of the two, which means the list shrinks on each pass through here.
    for (TCodeItem* x : {static_cast<TCodeItem*>(decl), static_cast<TCodeItem*>(impl)})
      if (const int index = x ? List->IndexOf(x) : -1; index >= 0) List->Delete(index);
    // Up to two entries have gone, possibly from below i. With five entries and hits at 4 and 1,
    // three remain and the walk goes on at min(4, 3) - 1 = 2. An entry may be looked at twice this
    // way, but none is skipped.
    i = std::min(i, List->Count()) - 1;
  }
}

// --- cut and multiple deletion -----------------------------------------------------------------------

void TJarnexEditor::PrepareCutItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Selection) {
  TPascalModuleEditor::PrepareCutItems(Mask, Parent, Selection);
  TDesignerInterface* designer = Designer();
  if (Mask == cimClass) {
    // A class the designer works on is refused while the cut is being prepared, before any text is
    // removed. DeleteClass applies the same rule to direct calls.
    if (designer && Parent && designer->IsDesignerClass(Parent->Name()))
      throw EKvToolsException(Format(u"Cannot delete designer class %s", {Parent->Name()}));
    CheckCopyNestedClass(Parent);
  } else if (Mask == cimClassMembers && Selection) {
    // The selection is completed before it is filtered, so the designer's rules also apply to
    // items added on the way.
    CompleteSelection(Selection, true);
    TCodeItemMask mask = Mask;
    CheckCopyNestedTypes(Selection, mask);
    FilterDesignerMembers(*Selection,
                          designer && EventHandlerDeletionBlocked(*designer) ? ehfAllowNone : ehfConfirmWired);
  }
}

void TJarnexEditor::CutDeleteItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Items) {
  switch (Mask) {
    case cimClass: {
      // The class arrives as the parent, and Items is not used: DeleteClass collects the
      // implementations itself.
      auto* c = dynamic_cast<TClassItem*>(Parent);
      KYX_ASSERT(c, "CutDeleteItems: a class cut needs the class as its parent");
      DeleteClass(c);
      return;
    }
    case cimClassMembers:
      // Must precede the inherited deletion, which would otherwise find the wired handlers still
      // in Items.
      ClearWiredEventHandlers(Items);
      TPascalModuleEditor::CutDeleteItems(Mask, Parent, Items);
      return;
    default: TPascalModuleEditor::CutDeleteItems(Mask, Parent, Items); return;
  }
}

void TJarnexEditor::PrepareMultipleDelete(TList* Selection) {
  if (!Selection) return;
  // A class goes with the implementations of its methods.
  for (int i = Selection->Count(); i-- > 0;) {
    // The loop counts down from the size the list had at the start, so the implementations
    // appended below are never visited themselves.
    auto* c = dynamic_cast<TClassItem*>(ListedItem(*Selection, i));
    if (!c || !ClassKinds.Contains(c->Kind())) continue;
    TCodeItemList implementations;
    c->CollectMethodImplementations(implementations);
    for (TCodeItem* impl : implementations)
      if (Selection->IndexOf(impl) < 0) Selection->Add(impl);
  }
  TPascalModuleEditor::PrepareMultipleDelete(Selection);
  CompleteSelection(Selection, true);
  TDesignerInterface* designer = Designer();
  // When deleting handlers is blocked the filter lets none through, and nothing is left to be
  // emptied. Otherwise the user is asked about the wired ones.
  const bool blocked = designer && EventHandlerDeletionBlocked(*designer);
  FilterDesignerMembers(*Selection, blocked ? ehfAllowNone : ehfConfirmWired);
  // Wired handlers the user keeps in the selection are emptied rather than deleted.
  if (!blocked) ClearWiredEventHandlers(Selection);
}

QString TJarnexEditor::CommentsBehindCode(int First, int Last) {
  QStringList comments;
  for (int i = First; i <= Last; ++i)
    if (const QString comment = CommentBehindCode(GetCodeLine(i)); !comment.isEmpty()) comments << comment;
  return comments.join(u' ');
}

}  // namespace kyx
