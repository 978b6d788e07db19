#include "Editing/EditingHooks.h"

#include "Engine/Surrounds.h"

namespace kyx {

namespace {

TEditingHooks DefaultEditingHooks() {
  TEditingHooks hooks;
  hooks.SurroundWithHandler = [](TSurroundTemplateContext&, TSurroundTemplateData&) { return false; };
  return hooks;
}

}  // namespace

TEditingHooks& EditingHooks() {
  static TEditingHooks hooks = DefaultEditingHooks();
  return hooks;
}

void ResetEditingHooks() { EditingHooks() = DefaultEditingHooks(); }

}  // namespace kyx
