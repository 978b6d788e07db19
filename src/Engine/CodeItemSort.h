// Comparison functions that define the orders in which members of classes and routines of
// modules are shown and rearranged. Each takes two code items (TCodeItem pointers stored in
// a pointer list) and returns a negative number, 0 or a positive number; the lists of the
// run-time library sort with a stable sort, so items that compare equal keep their order.
#pragma once

#include "Common/KvEngineDefs.h"

#include <cstdint>

namespace kyx {

class TCodeItem;
class TProcItem;

// The member orders a user can choose: source order, by name, by visibility, by kind, by
// visibility then kind, by kind then visibility.
enum TMemberOrder : uint8_t { moCode, moName, moVisibility, moKind, moVisibilityKind, moKindVisibility };

// By line, then by start position within the line (source order).
int CodeItemLineNrSort(void* Item1, void* Item2);
// The first item's CompareName with the second (the language's name comparison).
int CodeItemNameSort(void* Item1, void* Item2);
// ItemKindOrder, then CompareName.
int CodeItemKindSort(void* Item1, void* Item2);
// Visibility ordinal, then ItemKindOrder, then CompareName.
int CodeItemVisibilityKindSort(void* Item1, void* Item2);
// Visibility ordinal, then item kind ordinal, then CompareName (no method-kind or field-kind
// refinement).
int CodeItemVisSimpleKindSort(void* Item1, void* Item2);

// Different item kinds compare by their kind ordinals; two routines by MethodKindOrder; two
// fields by field kind ordinal; any other pair is equal.
int ItemKindOrder(const TCodeItem* Item1, const TCodeItem* Item2);
// The difference of the sort ranks (MethodKindOrderValue) of the two method kinds.
int MethodKindOrder(const TProcItem* M1, const TProcItem* M2);

}  // namespace kyx
