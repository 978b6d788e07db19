/*
 * Tests for a designer class and passes the shown module to its item link.
 */
#include "Editing/Kyx.Explorer.Filter.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/ModuleItems.h"

namespace kyx {

bool TMembersFilter::IsDesignerClass() const { return FDesignerClassType != mctNoComponent; }

void TMembersFilter::SetModule(TModuleItem* Value) { FModule.Set(Value); }

}  // namespace kyx
