// A fixture of the Pascal module editor tests that looks up the module's own children: a
// routine's declaration and implementation share a name, and a predicate tells them apart.
#pragma once

#include "Editing/PascalEditorsTestSupport.h"

#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"

#include <functional>

namespace kyx::test {

class PascalModuleChildrenTest : public PascalEditorTest {
protected:
  // The module child named Name that fits Which (the first of that name without one).
  TCodeItem* Child(const QString& Name, const std::function<bool(TCodeItem*)>& Which = nullptr) const {
    TModuleItem* module = CurrentLink()->Module().get();
    for (int i = 0; i < module->ChildCount(); ++i) {
      TCodeItem* child = module->Children(i);
      if (child->Name() == Name && (!Which || Which(child))) return child;
    }
    return nullptr;
  }
};

}  // namespace kyx::test
