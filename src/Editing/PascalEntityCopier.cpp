/*
 * Turns a list of code items into copy buffer text by quoting their source lines unchanged. Each
 * copy first rebuilds the selection, without duplicates and sorted by line, then lets the mask
 * choose between a pseudo unit and plain lines. In the pseudo unit an item's visibility decides
 * whether it lands in the interface or the implementation part, and types written on the way leave
 * their method implementations in a list that is written last.
 */
#include "Editing/PascalEntityCopier.h"

#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodeItems.h"
#include "Engine/ProcItems.h"
#include "World/DebugLog.h"
#include "World/TextStrm.h"

#include <algorithm>

namespace kyx {

namespace {

constexpr TCodeItems CopiedTypeKinds = DelegateKinds + TCodeItems{ckEnum, ckUnhandledType} + ClassKinds;
constexpr TCodeItems SelectableKinds = CopiedTypeKinds + TCodeItems{ckUses, ckProcedure};

}  // namespace

TPascalEntityCopier::TPascalEntityCopier(TTextStream* AOutput, const TStrings* ASource)
    : FOutput(AOutput), FSource(ASource) {}

TPascalEntityCopier::~TPascalEntityCopier() = default;

void TPascalEntityCopier::AddItemToSelection(TCodeItem* Item) {
  // Items with a negative line number have no source text to copy. The duplicate check matters
  // because a routine picked through both its declaration and its implementation arrives here
  // twice.
  if (!Item || Item->LineNr() < 0 || FSelection.IndexOf(Item) >= 0) return;
  FSelection.Add(Item);
}

void TPascalEntityCopier::SetSelection(const TList& Entities) {
  FSelection.Clear();
  for (int i = 0; i < Entities.Count(); ++i) {
    TCodeItem* item = ItemOf(Entities, i);
    auto* proc = dynamic_cast<TProcData*>(item);
    // A routine that isn't nested brings both its declaration and its implementation, whichever
    // was picked; a nested one falls through to the kind check and is added alone.
    if (proc && proc->Kind() == ckProcedure && !proc->IsNested()) {
      AddItemToSelection(proc->GetProcDecl());
      AddItemToSelection(proc->GetProcImpl());
    } else if (item && SelectableKinds.Contains(item->Kind())) {
      AddItemToSelection(item);
    }
  }
  FSelection.Sort(CodeItemLineNrSort);
}

void TPascalEntityCopier::EmitLines(const TCodeItem* Item) {
  const int count = FSource ? FSource->Count() : 0;
  for (int line = std::max(Item->StartLine(), 0); line <= Item->EndLine() && line < count; ++line)
    FOutput->WriteLine(FSource->Strings(line));
  FOutput->WriteLine(QString());
}

void TPascalEntityCopier::EmitEntity(TCodeItem* Item) {
  if (CopiedTypeKinds.Contains(Item->Kind())) {
    if (!FInTypeRun) FOutput->WriteLine(QStringLiteral("type"));
    FInTypeRun = true;
    if (auto* classItem = dynamic_cast<TClassItem*>(Item)) {
      TCodeItemList implementations;
      classItem->CollectMethodImplementations(implementations);
      for (TCodeItem* implementation : implementations) {
        if (implementation->LineNr() >= 0 && FImplementations.IndexOf(implementation) < 0)
          FImplementations.Add(implementation);
      }
    }
  } else {
    FInTypeRun = false;
  }
  EmitLines(Item);
}

void TPascalEntityCopier::EmitEntities(TVisibilities Visibilities) {
  // Each part of the unit needs its own type keyword, so a run must not carry over from the
  // interface into the implementation.
  FInTypeRun = false;
  for (int i = 0; i < FSelection.Count(); ++i) {
    TCodeItem* item = ItemOf(FSelection, i);
    if (Visibilities.Contains(item->Visibility())) EmitEntity(item);
  }
}

void TPascalEntityCopier::EmitMethodImplementations() {
  // Implementations were gathered type by type over two passes, so they need sorting again.
  FImplementations.Sort(CodeItemLineNrSort);
  for (int i = 0; i < FImplementations.Count(); ++i) EmitLines(ItemOf(FImplementations, i));
}

void TPascalEntityCopier::CopyPseudoUnit(TCodeItemMask Mask) {
  FImplementations.Clear();
  FOutput->WriteLine(CopyMaskSignature(Mask, lanPascal));
  FOutput->WriteLine(QStringLiteral("unit _Kv_Copy_Buffer_;"));
  FOutput->WriteLine(QString());
  FOutput->WriteLine(QStringLiteral("interface"));
  FOutput->WriteLine(QString());
  // This pass and the private one use disjoint visibility sets, so no item is written twice. Both
  // must run before EmitMethodImplementations because they fill its list.
  EmitEntities(AllVisibilities - PrivateVisibilities);
  FOutput->WriteLine(QString());
  FOutput->WriteLine(QStringLiteral("implementation"));
  FOutput->WriteLine(QString());
  EmitEntities(PrivateVisibilities);
  FOutput->WriteLine(QString());
  EmitMethodImplementations();
  FOutput->WriteLine(QStringLiteral("end."));
}

void TPascalEntityCopier::CopyEntities(const TList& Entities, TCodeItemMask Mask) {
  SetSelection(Entities);
  switch (Mask) {
    case cimClass:
    case cimClassMembers:
    case cimNameSpaceMembers:
      CopyPseudoUnit(Mask);
      break;
    case cimNestedProcedures:
      FOutput->WriteLine(CopyMaskSignature(Mask, lanPascal));
      for (int i = 0; i < FSelection.Count(); ++i) EmitLines(ItemOf(FSelection, i));
      break;
    default:
      OutputDebugStr(QStringLiteral("TPascalEntityCopier: unsupported copy mask"), 0);
      TModuleEditor::NotImplemented(QStringLiteral("Copying this content"));
  }
}

void TPascalEntityCopier::CopyClassMembers(TClassItem* ClassItem) {
  TList entities;
  entities.Add(ClassItem);
  CopyEntities(entities, cimClassMembers);
}

}  // namespace kyx
