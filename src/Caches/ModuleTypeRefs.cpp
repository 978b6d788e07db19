/*
 * Fills an owning list with type records, which callers may use but not delete.
 */
#include "Caches/ModuleTypeRefs.h"

#include <memory>

namespace kyx {

TModuleTypeRefs::TModuleTypeRefs() : FItems(true) {}

TModuleTypeRefs::~TModuleTypeRefs() = default;

TModuleTypeRef* TModuleTypeRefs::AddType(const QString& ATypeName, TCodeItemKind AKind, const QString& AModuleName) {
  auto ref = std::make_unique<TModuleTypeRef>(ATypeName, AKind, AModuleName);
  FItems.Add(ref.get());
  // Released only after Add has succeeded, so a throwing Add leaks nothing.
  return ref.release();
}

}  // namespace kyx
