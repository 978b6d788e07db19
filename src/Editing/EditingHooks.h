// The services of the refactoring, wizard and template layers that the editing engine calls,
// one function each, named after the service. Each has a headless default; the real
// implementations install themselves at start-up and tests install their own.
#pragma once

#include "World/DataTyp.h"

#include <QString>
#include <functional>

namespace kyx {

class TCreationalWizardData;
class TStrings;
class TEditorInterface;
class TSurroundTemplateContext;
struct TSurroundTemplateData;

struct TEditingHooks {
  // Shows the templates of the context's store and fills Data from the chosen one; False when
  // nothing was chosen. Default: nothing chosen.
  std::function<bool(TSurroundTemplateContext& Context, TSurroundTemplateData& Data)> SurroundWithHandler;
  // --- Code template import, creational wizard and snippet store ---
  // Load a code template file into Strings with its macros expanded: with the target class
  // name as the class-name macro, or with a macro context. Empty: not available.
  std::function<void(const QString& FileName, const QString& ClassName, TStrings& Strings)> PrepareTemplateImport;
  std::function<void(const QString& FileName, const TStrings& Context, TStrings& Strings)> PrepareTemplateImportEx;
  // Edits the creational wizard's data (class, selection); True when confirmed. Empty:
  // cancelled.
  std::function<bool(TCreationalWizardData& Data)> CreationalWizard;
  // The code of a named snippet of the language's store; raises when there is none. Empty:
  // the stand-in store of CodeSnippetStores.
  std::function<QString(TSourceLanguageKind Language, const QString& SnippetType, const QString& SnippetName)>
      GetSnippetCode;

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
