// The explorer's own tree nodes that are no declarations: references to an ancestor or an
// implemented interface, regions and groups of search results.
#pragma once

#include "Engine/ParseMessages.h"

#include <cstdint>

namespace kyx {

enum TKyxCustomItemKind : uint8_t { xckNone, xckAncestorRef, xckInterfaceRef, xckRegionRef, xckSearchResults };

// A code item of kind ckCustom that carries what kind of explorer node it is. Made through
// TCodeItem::NewItem / NewChild with the custom kind.
class TKyxCustomItem : public TCustomCodeItem {
public:
  explicit TKyxCustomItem(TKyxCustomItemKind ACustomKind) : FCustomKind(ACustomKind) {}
  const char* ClassName() const override { return "TKyxCustomItem"; }

  TKyxCustomItemKind CustomKind() const { return FCustomKind; }
  void SetCustomKind(TKyxCustomItemKind Value) { FCustomKind = Value; }

private:
  TKyxCustomItemKind FCustomKind;
};

}  // namespace kyx
