// Copying, cutting and pasting global routines, types and uses clauses of a Pascal unit
// through the copy buffer: the selection's nested routines, the buffer writer, and the paste
// of a buffer into a module (routines and uses clauses, methods turned into procedures,
// nested routines), and the class members of a type declared in another file.
#include "Editing/PascalEditors.h"

#include "Caches/ModuleCaches.h"
#include "Editing/EditResults.h"
#include "Editing/PascalEditors.TextBlocks.h"
#include "Editing/PascalEntityCopier.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/UsesClauses.h"
#include "Parser/DelphiExplorers.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kyx {

namespace {

// Transfers routines, types and uses clauses between a Pascal unit and a text buffer. For copying,
// NormalizeNestedProcs reduces the selection and TPascalEntityCopier writes what remains; cutting
// and multiple deletion pass their selection through the same reduction. For pasting, the mask
// read from the buffer and the kind of target select a method that inserts the text and records in
// EditResult what the editor should show. These paste methods depend on the batch that
// InternalPasteItemsFromStrings opens. GetRefTypeAsCode stands apart and works on the parsed code
// of another file.
TProcData* NestedRoutine(TCodeItem* Item) {
  auto* proc = dynamic_cast<TProcData*>(Item);
  return proc && proc->Kind() == ckProcedure && proc->IsNested() ? proc : nullptr;
}

// The routine that holds Item, outside any other routine.
TProcItem* OutermostRoutine(TCodeItem* Item) {
  TProcItem* result = nullptr;
  // The loop goes on to the top and keeps the last routine it meets: for C inside B inside A the
  // result is A.
  for (TCodeItem* parent = Item->Parent(); parent; parent = parent->Parent())
    if (auto* proc = dynamic_cast<TProcItem*>(parent)) result = proc;
  return result;
}

// A fresh parse of a copy buffer; with ForceImplementation every routine is read as an
// implementation.
std::unique_ptr<TDelphiModuleExplorer> ParseBuffer(TStrings& Strings, bool ForceImplementation) {
  auto explorer = TDelphiModuleExplorer::Create();
  explorer->SetForceImplementation(ForceImplementation);
  explorer->Refresh(&Strings);
  return explorer;
}

// The module's children that have a line, in line order.
std::vector<TCodeItem*> ChildrenInLineOrder(const TCodeItem* Parent) {
  std::vector<TCodeItem*> result;
  for (int i = 0; i < Parent->ChildCount(); ++i)
    if (Parent->Children(i)->LineNr() >= 0) result.push_back(Parent->Children(i));
  // The stable sort keeps items that share a line in their original order.
  std::stable_sort(result.begin(), result.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  return result;
}

QStringList PrologLines(const TCodeItem* Item, const TStrings& Source) {
  QStringList result;
  if (!Item || !Item->HasProlog()) return result;
  // Takes the lines from the start of the prolog up to, but not including, the heading. The test
  // against Count guards against positions beyond the end of the buffer.
  for (int line = Item->PrologLine(); line < Item->LineNr() && line < Source.Count(); ++line)
    result << Source.Strings(line);
  return result;
}

}  // namespace

// --- copying and cutting --------------------------------------------------------------------------

void TPascalModuleEditor::CollectDefaultModuleCopyMembers(TCodeItem* Parent, TList& List) {
  if (!Parent) return;
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    // An item with a negative line has no text in the module that could be copied or deleted.
    if (child->Kind() == ckProcedure && child->LineNr() >= 0) List.Add(child);
  }
}

// Rewrites List in place so that no routine's text occurs in it twice. If only nested routines are
// selected, the mask changes to cimNestedProcedures and those inside another selected routine are
// dropped. In a mixed selection the mask stays, and each nested routine gives way to the outermost
// routine around it.
void TPascalModuleEditor::NormalizeNestedProcs(TList* List, TCodeItemMask& Mask) {
  if (!List || List->Count() == 0) return;
  bool allNested = true;
  for (int i = 0; i < List->Count() && allNested; ++i) allNested = NestedRoutine(ItemOf(*List, i)) != nullptr;
  if (allNested) {
    Mask = cimNestedProcedures;
    TList kept;
    for (int i = 0; i < List->Count(); ++i) {
      TCodeItem* item = ItemOf(*List, i);
      bool enclosed = false;
      for (TCodeItem* parent = item->Parent(); parent && !enclosed; parent = parent->Parent()) {
        // The parent chain runs through implementations, while the selection may hold the
        // declaration of the same routine, so both are looked up.
        const TCodeItem* decl = parent->LinkedDeclaration();
        enclosed = List->IndexOf(parent) >= 0 || (decl && List->IndexOf(decl) >= 0);
      }
      if (!enclosed) kept.Add(item);
    }
    List->Clear();
    for (int i = 0; i < kept.Count(); ++i) List->Add(kept.Get(i));
    return;
  }
  // Runs from the end, because deleting entry i and appending its replacement leave the entries
  // still to be visited in place. From [P, N], with N nested in Q, N is removed and Q is appended,
  // which gives [P, Q].
  for (int i = List->Count(); i-- > 0;) {
    TCodeItem* item = ItemOf(*List, i);
    if (!NestedRoutine(item)) continue;
    List->Delete(i);
    TProcItem* outer = OutermostRoutine(item);
    // The outer routine is already selected, and its text includes the nested one.
    if (!outer || List->IndexOf(outer) >= 0) continue;
    TProcItem* decl = outer->Decl();
    // The routine itself stands for a routine without a separate declaration, so that the
    // nested routine's text is not lost.
    TProcItem* replacement = decl ? decl : outer;
    if (List->IndexOf(replacement) < 0) List->Add(replacement);
  }
}

void TPascalModuleEditor::InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items,
                                                    TTextStream& Output) {
  if (Mask == cimClassMembers) return;
  TList defaults;
  // Without a selection the class itself is copied for cimClass, and for other masks the routines
  // directly below Parent.
  if (!Items) {
    Items = &defaults;
    if (Mask == cimClass) {
      if (Parent) defaults.Add(Parent);
    } else {
      CollectDefaultModuleCopyMembers(Parent, defaults);
    }
  }
  if (Items->Count() == 0) return;
  TModuleEditBatch batch(*this, true);
  // A changeable copy of the mask, since the reduction may turn it into cimNestedProcedures and
  // the copier has to see that result. A list passed by the caller is reduced in place as well.
  TCodeItemMask mask = Mask;
  NormalizeNestedProcs(Items, mask);
  TPascalEntityCopier copier(&Output, Code());
  copier.CopyEntities(*Items, mask);
}

void TPascalModuleEditor::PrepareCutItems(TCodeItemMask Mask, TCodeItem* Parent, TList* Selection) {
  TModuleEditor::PrepareCutItems(Mask, Parent, Selection);
  // Mask is a local copy here, so a change to it is lost on return; what the caller gets back is
  // the reduced Selection.
  NormalizeNestedProcs(Selection, Mask);
}

void TPascalModuleEditor::PrepareMultipleDelete(TList* Selection) {
  TCodeItemMask mask = cimNameSpaceMembers;
  // The mask is only needed for the call. Reducing the list before the base class handles it keeps
  // a nested routine and the routine around it from both being listed for deletion.
  NormalizeNestedProcs(Selection, mask);
  TModuleEditor::PrepareMultipleDelete(Selection);
}

void TPascalModuleEditor::CutDeleteItems(TCodeItemMask, TCodeItem* Parent, TList* Items) {
  TList defaults;
  // No list means the routines directly below Parent, whereas an empty list means that nothing is
  // deleted.
  if (!Items) {
    CollectDefaultModuleCopyMembers(Parent, defaults);
    Items = &defaults;
  }
  if (Items->Count() == 0) return;
  DeleteItems(*Items);
}

// --- pasting ------------------------------------------------------------------------------------------

void TPascalModuleEditor::InternalPasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                                                        TPastePrototypeSettings* PrototypeOptions) {
  OptimalFillStrings(Strings, Options()->TabWidth(), Options()->UseTabs());
  CheckPastePrototypeSettings(PrototypeOptions);
  TCodeItemMask mask = cimClass;
  ReadPasteItemMask(Strings, mask);

  TModuleEditBatch batch(*this);
  TModuleItem* module = Module();
  TClassItem* classTarget = nullptr;
  if (Container && ClassKinds.Contains(Container->Kind())) {
    classTarget = dynamic_cast<TClassItem*>(Container);
    // A class given both as Parent and as Container counts only as the target. With Parent
    // cleared, the cimClass case below pastes into this class; otherwise its test on the kind of
    // Parent would send the text to the module.
    if (Parent == Container) Parent = nullptr;
  } else if (!Container || Container->Kind() != ckModule) {
    OutputDebugStr(QStringLiteral("InternalPasteItemsFromStrings: unexpected paste container"), 0);
    NotImplemented(QStringLiteral("Pasting into this content"));
  }
  // A class given as Parent takes precedence over the one found through Container.
  if (Parent && ClassKinds.Contains(Parent->Kind())) classTarget = dynamic_cast<TClassItem*>(Parent);

  switch (mask) {
    case cimClass:
      // The buffer goes to the module when there is no class target or when Parent itself is a
      // module or a class. What remains is a class target with no Parent or with one of its
      // members as Parent, and there the buffer is read as members.
      if (!classTarget || (Parent && (Parent->Kind() == ckModule || ClassKinds.Contains(Parent->Kind()))))
        PasteEntitiesInModule(Strings, false);
      else
        PasteMembers(classTarget, Strings, PrototypeOptions);
      break;
    case cimClassMembers:
      if (classTarget)
        PasteMembers(classTarget, Strings, PrototypeOptions);
      else
        PasteMethodsAsProcs(module, Strings);
      break;
    case cimNameSpaceMembers:
      if (classTarget)
        PasteProcsAsMethods(classTarget, Strings, false);
      else
        PasteEntitiesInModule(Strings, false);
      break;
    case cimNestedProcedures:
      // Nested routines stay nested only if the target is a routine. In a class they are handled
      // as methods, and in a module they are parsed as implementations.
      if (auto* proc = dynamic_cast<TProcItem*>(Parent))
        PasteNestedProcs(Container, proc, Strings);
      else if (classTarget)
        PasteProcsAsMethods(classTarget, Strings, true);
      else
        PasteEntitiesInModule(Strings, true);
      break;
    default:
      OutputDebugStr(QStringLiteral("InternalPasteItemsFromStrings: unsupported copy mask"), 0);
      NotImplemented(QStringLiteral("Pasting this content"));
  }
}

void TPascalModuleEditor::CheckHasEntitiesToPaste(TModuleItem* ImportModule, TCodeItems Kinds) {
  // One child of an accepted kind is enough. A missing module skips the loop and ends in the same
  // exception as an empty one.
  for (int i = 0; ImportModule && i < ImportModule->ChildCount(); ++i)
    if (Kinds.Contains(ImportModule->Children(i)->Kind())) return;
  throw EKvToolsException(QStringLiteral("Nothing found to insert"));
}

void TPascalModuleEditor::PasteEntitiesInModule(TStrings& Source, bool SourceNested) {
  // Text copied from nested routines has no interface part, so SourceNested makes the parser read
  // its routines as implementations.
  const std::unique_ptr<TDelphiModuleExplorer> explorer = ParseBuffer(Source, SourceNested);
  TModuleItem* buffer = explorer->Module();
  CheckHasEntitiesToPaste(buffer, TCodeItems{ckUses, ckProcedure});
  EditResult()->SelectModule();
  InsertPastedProcedures(buffer, Source);
  InsertPastedUsesClauses(buffer);
}

bool TPascalModuleEditor::InsertPastedProcedures(TModuleItem* Parent, TStrings& Source) {
  bool result = false;
  const std::vector<TCodeItem*> children = ChildrenInLineOrder(Parent);
  // A module without interface section (a program, a library) takes no declarations of
  // routines whose implementation comes along; other declarations go with the implementations.
  const bool hasInterface = Module()->ModuleType() == mtUnit;
  // The first pass writes the public routines and the second the others. The position is
  // determined anew in each pass, so the second takes account of the lines written by the first.
  for (const bool isPublic : {true, false}) {
    const int insPos = isPublic && hasInterface ? DefDeclInsPos(Module(), true) : DefImplInsPos(Module());
    QStringList lines;
    std::vector<int> members;
    for (TCodeItem* child : children) {
      if (child->Kind() != ckProcedure || child->IsPublic() != isPublic) continue;
      if (isPublic && !hasInterface && child->LinkedImplementation()) continue;
      if (!child->LinkedDeclaration())
        members.push_back(static_cast<int>(lines.size()) + child->LineNr() - child->StartLine());
      for (int line = child->StartLine(); line <= child->EndLine() && line < Source.Count(); ++line)
        lines << Source.Strings(line);
      lines << QString();
    }
    if (lines.isEmpty()) continue;
    // Each routine was followed by a blank line, and the one after the last is not part of the
    // block.
    lines.removeLast();
    const int first = InsertSeparatedLines(*this, lines, insPos);
    for (int offset : members) EditResult()->AddMember(first + offset);
    EditResult()->SetEditorLines(first, first, -1);
    result = true;
  }
  return result;
}

bool TPascalModuleEditor::InsertPastedUsesClauses(TModuleItem* BufferModule) {
  bool result = false;
  for (int i = 0; BufferModule && i < BufferModule->ChildCount(); ++i) {
    auto* uses = dynamic_cast<TUsesClause*>(BufferModule->Children(i));
    // A clause without units has nothing to add. The others keep their section, as IsPublic
    // selects the clause that receives the joined list, such as "A, B".
    if (!uses || uses->UnitCount() == 0) continue;
    QStringList units;
    for (int u = 0; u < uses->UnitCount(); ++u) units << uses->Units(u);
    if (AddToUsesClause(uses->IsPublic(), units.join(QStringLiteral(", ")), true) >= 0) result = true;
  }
  return result;
}

namespace {

// One method of the buffer as a global procedure: its declaration and its implementation.
struct TPastedProc {
  std::unique_ptr<TProcData> Decl;
  std::unique_ptr<TProcData> Impl;
  QStringList DeclProlog;
  QStringList ImplProlog;
  // The buffer's implementation of the method; nil when it has none.
  TProcItem* BufferImpl = nullptr;
};

// Strips what only makes sense inside a class. Directives outside the list, such as virtual or
// override, are dropped, constructors, destructors and plain methods become procedures, and an
// operator becomes a function because it returns a value.
void MakeGlobalProcedure(TProcData& Proc) {
  TMethodDirectives kept;
  for (TMethodDirective d : {pdForward, pdExternal, pdOverload, pdUnsafe, pdInline, pdDelayed, pdAsync, pdLocked})
    if (Proc.Directive(d)) kept.Include(d);
  Proc.SetDirectives(kept);
  const TMethodKind kind = Proc.MethodKind();
  if (kind == mkConstructor || kind == mkDestructor || kind == mkMethod) Proc.SetMethodKind(mkProcedure);
  if (kind == mkOperator) Proc.SetMethodKind(mkFunction);
  Proc.SetIndention(0);
}

// The name without its generic type parameters.
QString WithoutTypeParams(const QString& Name) {
  // "Map<T>" becomes "Map"; a name without "<" is returned unchanged.
  const qsizetype at = Name.indexOf(u'<');
  return at < 0 ? Name : Name.left(at);
}

}  // namespace

// Turns the methods of the first class in the buffer into global routines of M. A declaration and
// an implementation are prepared for every method before anything is written, so a buffer without
// methods raises the exception with the module's text still untouched.
void TPascalModuleEditor::PasteMethodsAsProcs(TModuleItem* M, TStrings& Strings) {
  const std::unique_ptr<TDelphiModuleExplorer> explorer = ParseBuffer(Strings, false);
  TModuleItem* buffer = explorer->Module();
  TClassItem* source = nullptr;
  for (TCodeItem* child : ChildrenInLineOrder(buffer))
    if (ClassKinds.Contains(child->Kind()) && (source = dynamic_cast<TClassItem*>(child))) break;
  const QString noMethods = QStringLiteral("No methods found to convert to procedures");
  if (!source || source->ChildCount() == 0) throw EKvToolsException(noMethods);

  std::vector<TPastedProc> procs;
  for (int i = 0; i < source->ChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(source->Children(i));
    if (!method || method->Kind() != ckMethod) continue;
    TPastedProc pasted;
    pasted.Decl = TCodeItem::NewItem<TProcData>();
    pasted.Decl->AssignDeclaration(method);
    pasted.Decl->SetName(WithoutTypeParams(method->Name()));
    pasted.Decl->SetParentRef(M);
    // If the module does not accept the name, a new one is formed from it. This needs the parent
    // reference to be set and the type parameters to be gone.
    if (!pasted.Decl->IsNameAcceptedInNameSpace(M)) pasted.Decl->SetName(M->ChildNameOnTemplate(pasted.Decl->Name()));
    MakeGlobalProcedure(*pasted.Decl);
    pasted.Decl->SetVisibility(scPublic);
    pasted.DeclProlog = PrologLines(method, Strings);

    pasted.Impl = TCodeItem::NewItem<TProcData>();
    pasted.BufferImpl = method->Impl();
    if (pasted.BufferImpl && pasted.BufferImpl->LineNr() >= 0) {
      pasted.Impl->AssignDeclaration(pasted.BufferImpl);
      pasted.ImplProlog = PrologLines(pasted.BufferImpl, Strings);
    } else {
      // An implementation without a position has no lines to copy. Clearing the pointer makes the
      // writing step below generate a body, with the heading taken from the declaration.
      pasted.BufferImpl = nullptr;
      pasted.Impl->AssignDeclaration(method);
    }
    // The name comes from the finished declaration, so a name changed because of a clash appears
    // in both headings.
    pasted.Impl->SetName(pasted.Decl->Name());
    MakeGlobalProcedure(*pasted.Impl);
    pasted.Impl->SetVisibility(scPrivate);
    procs.push_back(std::move(pasted));
  }
  if (procs.empty()) throw EKvToolsException(noMethods);

  // Takes the list by value and returns the sorted copy, so the order in the class is kept in the
  // original. CompareText ignores case, and the stable sort leaves overloads of one name in the
  // order of the class.
  const auto byName = [](std::vector<TPastedProc*> List, bool Impl) {
    std::stable_sort(List.begin(), List.end(), [Impl](const TPastedProc* A, const TPastedProc* B) {
      return CompareText((Impl ? A->Impl : A->Decl)->Name(), (Impl ? B->Impl : B->Decl)->Name()) < 0;
    });
    return List;
  };
  std::vector<TPastedProc*> all;
  for (TPastedProc& p : procs) all.push_back(&p);

  // Lines of parts each followed by a blank line, written at InsPos; returns the first line.
  const auto writeAt = [this](QStringList Lines, int InsPos) {
    // The parts end with a blank line each, and the last one is dropped from the local copy before
    // the block is inserted.
    Lines.removeLast();
    return InsertSeparatedLines(*this, Lines, InsPos);
  };

  QStringList implLines;
  int firstHeading = -1;
  const QString indent(Options()->BlockIndention(), u' ');
  for (TPastedProc* p : byName(all, true)) {
    implLines << p->ImplProlog;
    if (firstHeading < 0) firstHeading = static_cast<int>(implLines.size());
    TStringList heading;
    WrappedDecl(p->Impl.get(), heading);
    implLines << heading.ToStringList();
    if (p->BufferImpl) {
      // The heading has just been written anew, so the copy starts on the line after the old one
      // and takes over local declarations and body unchanged.
      for (int line = p->BufferImpl->HeaderEndLine() + 1; line <= p->BufferImpl->EndLine() && line < Strings.Count();
           ++line)
        implLines << Strings.Strings(line);
    } else {
      implLines << QStringLiteral("begin") << indent + SDefaultTODOItem(p->Impl->Name()) << QStringLiteral("end;");
    }
    implLines << QString();
  }
  const int implFirst = writeAt(implLines, DefImplInsPos(M));
  EditResult()->SetEditorLines(implFirst + firstHeading, implFirst + firstHeading, -1);

  // Only a unit has an interface section; in a program or library the implementations stand alone.
  if (M->ModuleType() == mtUnit) {
    QStringList declLines;
    std::vector<int> offsets;
    for (TPastedProc* p : byName(all, false)) {
      declLines << p->DeclProlog;
      // Taken after the prolog has been added, so the recorded member line is that of the
      // declaration itself.
      offsets.push_back(static_cast<int>(declLines.size()));
      TStringList decl;
      WrappedDecl(p->Decl.get(), decl);
      declLines << decl.ToStringList() << QString();
    }
    const int declFirst = writeAt(declLines, DefDeclInsPos(M, true));
    for (int offset : offsets) EditResult()->AddMember(declFirst + offset);
  }
  EditResult()->SelectModule();
}

void TPascalModuleEditor::PasteNestedProcs(TCodeItem* Container, TProcItem* Proc, TStrings& Strings) {
  KYX_ASSERT(Code(), "PasteNestedProcs needs an open batch");
  TProcItem* target = Proc->Impl() ? Proc->Impl() : Proc;
  bool containerHasImplementations = true;
  // A class-like container may be of a kind that has no implementations, such as an interface, and
  // then there is no body that could hold local routines.
  if (auto* classItem = dynamic_cast<TClassItem*>(Container))
    containerHasImplementations = classItem->ClassifierKind() && classItem->ClassifierKind()->HasImplementation();
  // The target needs a body in this module: headings that are forward, external or abstract have
  // none, and a negative line means that there is no position to insert at.
  const bool accepted = target->Kind() != ckMethod && !target->Directive(pdForward) &&
                        !target->Directive(pdExternal) && !target->Directive(pdAbstract) &&
                        containerHasImplementations && target->LineNr() >= 0;
  if (!accepted) throw EKvToolsException(Format(u"Cannot paste local procedures in %s", {Proc->Name()}));
  const int insPos = DefImplInsPos(target);
  TStrings* fragment = Fragment();
  fragment->Clear();
  // The buffer's lines go in as they are, without being parsed and without a new indentation.
  fragment->AddStrings(Strings);
  InsertFragment(nullptr, insPos, false);
  EditResult()->SetEditorLines(target->LineNr(), insPos, -1);
  // The result points at the routine that received the text, so no single member remains recorded
  // for selection.
  EditResult()->ClearMembers();
}

void TPascalModuleEditor::PasteProcsAsMethods(TClassItem*, TStrings&, bool) {
  NotImplemented(QStringLiteral("PasteProcsAsMethods"));
}

// --- a type of another file ---------------------------------------------------------------------------

void TPascalModuleEditor::GetRefTypeAsCode(const QString& ModuleFileName, const QString& RefTypeName, TCodeItems Kinds,
                                           TStrings* Buffer) {
  KYX_ASSERT(Buffer != nullptr, "GetRefTypeAsCode needs a buffer");
  QString code;
  ModuleCache()->GetFileCode(ModuleFileName, code);
  TStringList lines;
  lines.SetText(code);
  const auto explorer = TDelphiModuleExplorer::Create();
  explorer->Refresh(&lines);
  int index = -1;
  // EAbort ends the operation by convention without an error message. Both checks come before
  // Buffer is cleared, so a type that is not found, or is not a class item, leaves the caller's
  // content intact.
  if (!explorer->Module()->FindRefTypeName(RefTypeName, Kinds, index)) throw EAbort();
  auto* classItem = dynamic_cast<TClassItem*>(explorer->Module()->TypeItems(index));
  if (!classItem) throw EAbort();
  Buffer->Clear();
  TStringsText output(Buffer, false);
  TPascalEntityCopier copier(&output, &lines);
  copier.CopyClassMembers(classItem);
}

}  // namespace kyx
