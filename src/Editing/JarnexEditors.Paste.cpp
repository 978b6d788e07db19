// The class member editor's copy, cut and paste of members: the copy at the cursor, the member
// copy buffer of a selection, the paste of a buffer into a class, "Paste Prototype", and the
// helpers the paste needs (the interface in a class heading, overrides of pasted methods, the
// uses clause for the types the members use).
#include "Editing/JarnexEditors.h"

#include "Caches/ModuleCaches.h"
#include "Editing/EditResults.h"
#include "Editing/PascalMemberCopiers.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QSet>

namespace kyx {

namespace {

// Class kinds are not in this set, because CheckCopyNestedTypes refuses a class before it tests
// for these kinds.
constexpr TCodeItems NestedTypeKinds = DelegateKinds + TCodeItems{ckEnum, ckUnhandledType};
constexpr TCodeItems CopiedMemberKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause, ckVariantSection};

}  // namespace

// --- copying and cutting -----------------------------------------------------------------------

void TJarnexEditor::DoCutCopyItemAtLine(bool DoCut) {
  TCodeItem* container = nullptr;
  TCodeItem* item = nullptr;
  GetContainerAndItem(container, item);
  if (!item) throw EAbort();
  TCodeItemMask mask = cimClassMembers;
  const TCodeItemKind kind = item->Kind();
  // These entries belong to the unit as a whole, so the module replaces whatever container was
  // found at the cursor.
  if (kind == ckUses || kind == ckKvTag || kind == ckVar) {
    mask = cimNameSpaceMembers;
    container = Module();
  } else if (NestedTypeKinds.Contains(kind) || kind == ckProcedure || kind == ckMethodImpl) {
    if (!container) throw EAbort();
    // The same kind can stand in a unit or in a class, so the container decides. An enumeration
    // inside a class starts with cimClassMembers, and CheckCopyNestedTypes changes that to
    // cimNameSpaceMembers when the list holds only nested types.
    mask = container->Kind() == ckModule ? cimNameSpaceMembers : cimClassMembers;
  } else if (ClassKinds.Contains(kind)) {
    mask = cimClass;
    // A class is copied as its own container. That lets CheckCopyNestedClass look at the parent of
    // the class and refuse a nested one.
    container = item;
  } else if (CopiedMemberKinds.Contains(kind)) {
    mask = cimClassMembers;
    container = item->Parent();
  } else {
    throw EAbort();
  }
  TList items;
  items.Add(item);
  if (DoCut)
    CutItemsToClipboard(mask, container, &items);
  else
    CopyItemsToClipboard(mask, container, &items);
}

// Splits the copy by mask: class members go through TPascalMemberCopier, every other mask goes to
// the base editor. The checks run before the split because they can throw or change the mask, and
// nothing has been written to Output by this method until then.
void TJarnexEditor::InternalCopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items,
                                              TTextStream& Output) {
  TModuleEditBatch batch(*this, true);
  TCodeItemMask mask = Mask;
  if (mask != cimClass && Items) NormalizeNestedProcs(Items, mask);
  if (mask == cimClass) CheckCopyNestedClass(Parent);
  if (mask == cimClassMembers) CheckCopyNestedTypes(Items, mask);
  // Tests the local mask, not the parameter: a selection of two nested enumerations arrives as
  // cimClassMembers, leaves CheckCopyNestedTypes as cimNameSpaceMembers and so takes this branch.
  if (mask != cimClassMembers) {
    TPascalModuleEditor::InternalCopyItemsToStream(mask, Parent, Items, Output);
    return;
  }
  auto* parentClass = dynamic_cast<TClassItem*>(Parent);
  if (!parentClass || !ClassKinds.Contains(parentClass->Kind()))
    throw EKvToolsException(QStringLiteral("Class members can only be copied from a class"));
  // Declared outside the branch below because Items may point to it until the copier has run. A
  // null Items stands for all children of the class, in child order.
  TList all;
  if (!Items) {
    for (int i = 0; i < parentClass->ChildCount(); ++i) all.Add(parentClass->Children(i));
    Items = &all;
  }
  CompleteSelection(Items, false);
  TPascalMemberCopier copier(this);
  copier.CopyMembersToStream(parentClass, *Items, QString(), Output);
}

// Passes a null item, an item that is no class, and a class whose parent is the module or absent.
// A class with any other parent raises.
void TJarnexEditor::CheckCopyNestedClass(TCodeItem* Item) {
  if (Item && ClassKinds.Contains(Item->Kind()) && Item->Parent() && Item->Parent()->Kind() != ckModule)
    throw EKvToolsException(QStringLiteral("Cannot cut/copy nested classes."));
}

// Decides from the whole list whether Mask must change. Only nested types, such as two
// enumerations, switch it to cimNameSpaceMembers; an enumeration with a field raises; only
// ordinary members, an empty list or a null list leave it alone.
void TJarnexEditor::CheckCopyNestedTypes(TList* Members, TCodeItemMask& Mask) {
  if (!Members) return;
  bool nestedTypes = false;
  bool others = false;
  for (int i = 0; i < Members->Count(); ++i) {
    const TCodeItem* member = ItemOf(*Members, i);
    if (ClassKinds.Contains(member->Kind())) throw EKvToolsException(QStringLiteral("Cannot cut/copy nested classes."));
    if (NestedTypeKinds.Contains(member->Kind()))
      nestedTypes = true;
    else
      others = true;
  }
  if (nestedTypes && others)
    throw EKvToolsException(QStringLiteral("Cannot cut/copy mixture of members and nested types."));
  if (nestedTypes) Mask = cimNameSpaceMembers;
}

// --- pasting -----------------------------------------------------------------------------------

void TJarnexEditor::PasteMembers(TClassItem* C, TStrings& Strings, TPastePrototypeSettings* PrototypeOptions) {
  // The batch has to be open while the paster works on this editor: InternalAddInterfaceSupport,
  // for one, asserts it.
  TModuleEditBatch batch(*this);
  TPascalMemberPaster paster(this);
  paster.PasteMembers(C, Strings, PrototypeOptions);
}

void TJarnexEditor::PastePrototypeAtCurLine() {
  TCodeItem* container = nullptr;
  TCodeItem* item = nullptr;
  GetContainerAndItem(container, item);
  if (!container || !item) throw EAbort();
  const TCodeItemKind kind = container->Kind();
  if (kind != ckModule && kind != ckNameSpace && kind != ckEnum && !ClassKinds.Contains(kind)) throw EAbort();
  // The batch is open before the dialog, so a read-only buffer is refused first.
  TModuleEditBatch batch(*this);
  TPastePrototypeSettings settings(LanguageKind());
  // Cancelling the dialog aborts before anything is pasted. The settings live on the stack and are
  // lent to the paste for the length of the call.
  if (!settings.Edit()) throw EAbort();
  PasteItemsFromClipboard(item, container, &settings);
}

// Fits a method to the kind of type it is pasted into. It changes only the item and writes no
// text, so PasteProcsAsMethods calls it before AddDeclaration. Kinds without a case keep the
// method as it is.
void TJarnexEditor::PatchPastedMethod(TClassKind ClassKind, TMethodItem* Method) {
  const auto remove = [Method](std::initializer_list<TMethodDirective> Directives) {
    for (TMethodDirective d : Directives) Method->SetDirective(d, false);
  };
  switch (ClassKind) {
    case clInterface:
    case clDispInterface:
      remove({pdForward, pdExternal, pdUnsafe, pdInline, pdVirtual, pdDynamic, pdAbstract, pdMessage, pdOverride,
              pdStatic, pdReintroduce, pdClassMethod});
      // An interface can declare neither constructors, destructors nor operators, so they become a
      // plain procedure or function.
      if (Method->MethodKind() == mkConstructor || Method->MethodKind() == mkDestructor)
        Method->SetMethodKind(mkProcedure);
      if (Method->MethodKind() == mkOperator) Method->SetMethodKind(mkFunction);
      break;
    case clRecord: {
      remove({pdForward, pdExternal, pdAbstract, pdReintroduce});
      // Delphi accepts class methods in a record only as static ones; class operators are declared
      // without that directive.
      if (Method->IsClassMethod() && Method->MethodKind() != mkOperator) Method->SetDirective(pdStatic, true);
      // Must come before the binding is replaced below, since afterwards the method would no
      // longer be recognised as a message method.
      if (Method->BindingKind() == bkMessage) Method->SetDataName(QString());
      const TClassifierKind* classifier = TSourceLanguage::Instance(lanPascal)->ClassifierKind(clRecord);
      if (classifier && !classifier->SupportedMethodBindings().Contains(Method->BindingKind()))
        Method->SetBindingKind(bkStatic);
      break;
    }
    case clObject:
      remove({pdForward, pdExternal, pdOverload, pdUnsafe, pdInline, pdAbstract, pdStatic, pdReintroduce});
      Method->SetHintDirectives(THintDirectives{});
      if (Method->MethodKind() == mkOperator) Method->SetMethodKind(mkFunction);
      Method->SetIsClassMethod(false);
      // Override and dynamic both turn into virtual here, while a message method becomes static
      // and loses its data name.
      if (Method->BindingKind() == bkOverride || Method->BindingKind() == bkDynamic) {
        Method->SetBindingKind(bkVirtual);
      } else if (Method->BindingKind() == bkMessage) {
        Method->SetBindingKind(bkStatic);
        Method->SetDataName(QString());
      }
      break;
    default:
      break;
  }
}

// --- interface support and the helpers of the member paste -------------------------------------

void TJarnexEditor::InternalAddInterfaceSupport(TClassItem* C, const QString& InterfaceName) {
  KYX_ASSERT(Code(), "InternalAddInterfaceSupport needs an open batch");
  TStringList interfaces;
  C->GetInterfaces(interfaces);
  // A name already listed, compared without case or outer blanks, ends the call with the heading
  // untouched. Otherwise "IFirst" plus "ISecond" is written back as "IFirst, ISecond".
  for (int i = 0; i < interfaces.Count(); ++i)
    if (SameText(interfaces.Strings(i).trimmed(), InterfaceName)) return;
  interfaces.Add(InterfaceName);
  C->SetInterfaces(interfaces.ToStringList().join(QStringLiteral(", ")));
  ReplaceHeader(C);
}

// Works in two ways. With ppoOverrideVirtuals the method's own binding decides and no ancestor is
// looked up; without it, the method becomes an override only if an ancestor has a method of that
// name that can be overridden.
void TJarnexEditor::CheckMethodOverride(TClassItem* C, TMethodItem* M, TPastePrototypeSettings* PrototypeOptions) {
  CheckPastePrototypeSettings(PrototypeOptions);
  if (PrototypeOptions->Options().Contains(ppoOverrideVirtuals)) {
    const TBindingKind binding = M->BindingKind();
    if (binding == bkVirtual || binding == bkAbstract || binding == bkDynamic || M->IsAbstract()) {
      M->SetIsAbstract(false);
      M->SetBindingKind(bkOverride);
    }
    return;
  }
  // A chain of ancestors that leads back to a class already seen stops the walk.
  QSet<const TClassItem*> seen;
  const TClassItem* current = C;
  while (current && !seen.contains(current)) {
    seen.insert(current);
    if (current->Ancestor().isEmpty()) return;
    const QString refName = current->Language()->ResolveRefTypeName(current->Ancestor());
    const TCodeItems kinds{C->Kind()};
    TClassItem* ancestor = nullptr;
    int index = -1;
    // The edited module is asked first, and the cache only when no class was found there. An
    // ancestor found in neither ends the search with M unchanged.
    if (Module()->FindRefTypeName(refName, kinds, index)) ancestor = dynamic_cast<TClassItem*>(Module()->TypeItems(index));
    if (!ancestor) {
      if (TModuleCache* cache = ModuleCacheIfExists()) ancestor = cache->FindClassByRefTypeName(refName, kinds);
    }
    if (!ancestor) return;
    for (int i = 0; i < ancestor->ChildCount(); ++i) {
      auto* inherited = dynamic_cast<TMethodItem*>(ancestor->Children(i));
      // The nearest ancestor with the name decides, even when it changes nothing: if the parent
      // has a static Foo and the grandparent a virtual one, M keeps its binding.
      if (!inherited || inherited->Kind() != ckMethod || !SameText(inherited->Name(), M->Name())) continue;
      const TBindingKind binding = inherited->BindingKind();
      if (binding != bkStatic && binding != bkMessage) {
        M->SetIsAbstract(false);
        M->SetBindingKind(bkOverride);
      }
      return;
    }
    current = ancestor;
  }
}

void TJarnexEditor::CheckTypesUsedInClass(TClassItem* C, bool IsPublic, bool IncludeClass) {
  if (!Options()->AutoCompleteUsedUnits()) return;
  TStringList types;
  GetTypesUsedInClass(C, IncludeClass, &types);
  if (types.Count() > 0) AutoCompleteUsedUnits(&types, IsPublic);
}

// Adds to Types without clearing it, so PasteEntitiesInModule can collect over several classes in
// one list. Names are compared without case: after "TList", a found "tlist" is dropped and the
// first spelling stays.
void TJarnexEditor::GetTypesUsedInClass(TCodeItem* C, bool IncludeClass, TStrings* Types) {
  if (!C || !Types) return;
  const auto addFrom = [this, Types](TCodeItem* Item) {
    TStringList found;
    GetReferencedTypes(Item, &found);
    for (int i = 0; i < found.Count(); ++i) {
      bool known = false;
      for (int k = 0; k < Types->Count() && !known; ++k) known = SameText(Types->Strings(k), found.Strings(i));
      if (!known) Types->Add(found.Strings(i));
    }
  };
  if (IncludeClass) addFrom(C);
  for (int i = 0; i < C->ChildCount(); ++i) addFrom(C->Children(i));
}

}  // namespace kyx
