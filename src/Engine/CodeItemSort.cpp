/*
 * Compares pairs of code items for sorting member lists, each order built as a chain in which the
 * next key is asked only when the one before ties. Kind orders go through ItemKindOrder, which
 * refines equal kinds by method or field kind, and name ties are settled by the language of the
 * first item. The pointers must be non-null TCodeItem objects, as they are cast without a check.
 */
#include "Engine/CodeItemSort.h"

#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"

namespace kyx {

namespace {

const TCodeItem* AsItem(void* P) { return static_cast<const TCodeItem*>(P); }

int Sign(int Value) { return (Value > 0) - (Value < 0); }

}  // namespace

int MethodKindOrder(const TProcItem* M1, const TProcItem* M2) {
  // Functions rank as procedures, so a function Alpha and a procedure Beta tie here and
  // CodeItemKindSort goes on to order them by name.
  return MethodKindOrderValue(M1->MethodKind()) - MethodKindOrderValue(M2->MethodKind());
}

int ItemKindOrder(const TCodeItem* Item1, const TCodeItem* Item2) {
  if (Item1->Kind() != Item2->Kind()) return int(Item1->Kind()) - int(Item2->Kind());
  // Same kind: routines by their method kind rank, fields by their field kind.
  auto* p1 = dynamic_cast<const TProcItem*>(Item1);
  auto* p2 = dynamic_cast<const TProcItem*>(Item2);
  if (p1 && p2) return MethodKindOrder(p1, p2);
  auto* f1 = dynamic_cast<const TFieldItem*>(Item1);
  auto* f2 = dynamic_cast<const TFieldItem*>(Item2);
  if (f1 && f2) return int(f1->FieldKind()) - int(f2->FieldKind());
  return 0;
}

int CodeItemLineNrSort(void* Item1, void* Item2) {
  const TCodeItem* i1 = AsItem(Item1);
  const TCodeItem* i2 = AsItem(Item2);
  // Compared instead of subtracted, so lines far apart cannot overflow the result.
  if (i1->LineNr() != i2->LineNr()) return i1->LineNr() < i2->LineNr() ? -1 : 1;
  if (i1->ItemStartPos() != i2->ItemStartPos()) return i1->ItemStartPos() < i2->ItemStartPos() ? -1 : 1;
  return 0;
}

int CodeItemNameSort(void* Item1, void* Item2) { return AsItem(Item1)->CompareName(AsItem(Item2)); }

int CodeItemKindSort(void* Item1, void* Item2) {
  int result = ItemKindOrder(AsItem(Item1), AsItem(Item2));
  if (result == 0) result = CodeItemNameSort(Item1, Item2);
  return result;
}

int CodeItemVisibilityKindSort(void* Item1, void* Item2) {
  int result = Sign(int(AsItem(Item1)->Visibility()) - int(AsItem(Item2)->Visibility()));
  if (result == 0) result = CodeItemKindSort(Item1, Item2);
  return result;
}

int CodeItemVisSimpleKindSort(void* Item1, void* Item2) {
  const TCodeItem* i1 = AsItem(Item1);
  const TCodeItem* i2 = AsItem(Item2);
  int result = Sign(int(i1->Visibility()) - int(i2->Visibility()));
  if (result == 0) result = Sign(int(i1->Kind()) - int(i2->Kind()));
  if (result == 0) result = i1->CompareName(i2);
  return result;
}

}  // namespace kyx
