// Code items gathered in untyped lists (the editors' selections and the members they move or
// copy): the list holds nothing but code items.
#pragma once

#include "Platform/Rtl/Classes.h"

namespace kyx {

class TCodeItem;

// The item at Index of a list of code items.
inline TCodeItem* ItemOf(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

}  // namespace kyx
