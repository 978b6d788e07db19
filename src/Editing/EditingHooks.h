// The services of the refactoring, wizard and template layers that the editing engine calls,
// one function each, named after the service. Each has a headless default; the real
// implementations install themselves at start-up and tests install their own.
#pragma once

#include <functional>

namespace kyx {

class TSurroundTemplateContext;
struct TSurroundTemplateData;

struct TEditingHooks {
  // Shows the templates of the context's store and fills Data from the chosen one; False when
  // nothing was chosen. Default: nothing chosen.
  std::function<bool(TSurroundTemplateContext& Context, TSurroundTemplateData& Data)> SurroundWithHandler;
};

// The one table of hooks.
TEditingHooks& EditingHooks();
// Puts every hook back to its default.
void ResetEditingHooks();

}  // namespace kyx
