#include "Editing/EditingOptions.h"
#include "Editing/JarnexEditors.h"

#include "Editing/ModuleEditors.h"
#include "Engine/CodePreferences.h"
#include "Engine/SortingOpts.h"
#include "OptionsModel/JarnexOpts.h"

namespace kyx {

void ResetEditingOptions() {
  FreeModuleEditorOptions();
  if (PascalSortingOptions) {
    // A fresh object; the event dispatcher and its listeners stay.
    delete PascalSortingOptions;
    PascalSortingOptions = new TPascalSortingOptions;
  }
  FreePreferences();
  InitPreferences();
  FinalizeJarnexOpts();
  ResetKyxRedivedErivivoOptions();
}

}  // namespace kyx
