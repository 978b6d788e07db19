// The services of the refactoring, wizard and template layers that the editing engine calls,
// one function each, named after the service. Each has a headless default; the real
// implementations install themselves at start-up and tests install their own.
#pragma once

#include "World/DataTyp.h"

#include <functional>

namespace kyx {

class TEditorInterface;
class TSurroundTemplateContext;
struct TSurroundTemplateData;

struct TEditingHooks {
  // Shows the templates of the context's store and fills Data from the chosen one; False when
  // nothing was chosen. Default: nothing chosen.
  std::function<bool(TSurroundTemplateContext& Context, TSurroundTemplateData& Data)> SurroundWithHandler;

  // --- text commands and surround templates ---
  // Runs the multi-line surround dialog on Data (prefix, postfix and flags); False when it was
  // cancelled. Default: cancelled.
  std::function<bool(TSurroundTemplateData& Data)> MultiLineSurroundDialog = [](TSurroundTemplateData&) {
    return false;
  };
  // Moves the editor's selection to the next or previous occurrence of the identifier at the
  // cursor; CustomSearch: of an identifier the searcher asks for first. Default: nothing.
  std::function<void(TEditorInterface* Editor, TSourceLanguageKind Language, bool Forward, bool CustomSearch)>
      IdentifierSearcher = [](TEditorInterface*, TSourceLanguageKind, bool, bool) {};
};

// The one table of hooks.
TEditingHooks& EditingHooks();
// Puts every hook back to its default.
void ResetEditingHooks();

}  // namespace kyx
