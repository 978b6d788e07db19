/*
 * Keeps the selection scope item's existence as the only record of whether a selection is offered,
 * so flag and object cannot disagree.
 */
#include "Engine/RenameLocalFrm.h"

namespace kyx {

TSelectionScopeItem::TSelectionScopeItem() : FIdentifiers(std::make_unique<TStringList>()) {}

TSelectionScopeItem::~TSelectionScopeItem() = default;

TStrings* TSelectionScopeItem::Identifiers() const { return FIdentifiers.get(); }

TKyxRenameLocalData::TKyxRenameLocalData(TCodeItem* ARefItem, const QString& AInput, TCodeItem* ADefaultScope)
    : FDefaultScope(ADefaultScope), FInput(AInput), FRefItem(ARefItem) {}

TKyxRenameLocalData::~TKyxRenameLocalData() = default;

void TKyxRenameLocalData::SetHasSelection(bool Value) {
  // Setting true again keeps the existing item, with its identifiers and area.
  if (Value == HasSelection()) return;
  if (Value) {
    FSelection = TCodeItem::NewItem<TSelectionScopeItem>();
  } else {
    // Must precede the reset, which would leave FSelectedScope dangling.
    if (FSelectedScope == FSelection.get()) FSelectedScope = nullptr;
    FSelection.reset();
  }
}

}  // namespace kyx
