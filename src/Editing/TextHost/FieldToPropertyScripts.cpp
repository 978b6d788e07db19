/*
 * Keeps one process-wide queue of scripts that stand in for the options dialog: installing the
 * hook routes the dialog's calls to Run, which counts the call and uses up the front script.
 */
#include "Editing/TextHost/FieldToPropertyScripts.h"

#include "Editing/ModuleEditors.Items.h"

#include <deque>

namespace kyx {

namespace {

struct TFieldToPropertyScriptState {
  std::deque<TFieldToPropertyScript> Scripts;
  int Runs = 0;
};

TFieldToPropertyScriptState& State() {
  static TFieldToPropertyScriptState state;
  return state;
}

}  // namespace

void TFieldToPropertyScripts::Add(TFieldToPropertyScript Script) { State().Scripts.push_back(std::move(Script)); }

void TFieldToPropertyScripts::Clear() { State() = TFieldToPropertyScriptState(); }

int TFieldToPropertyScripts::Pending() { return static_cast<int>(State().Scripts.size()); }

int TFieldToPropertyScripts::Runs() { return State().Runs; }

bool TFieldToPropertyScripts::Run(TFieldToPropertyOptions& Options) {
  TFieldToPropertyScriptState& state = State();
  ++state.Runs;
  if (state.Scripts.empty()) return true;
  // Taken off the queue before it is called, so a script that adds or clears scripts does not
  // disturb the one running. An empty function counts as accepted.
  const TFieldToPropertyScript script = std::move(state.Scripts.front());
  state.Scripts.pop_front();
  return !script || script(Options);
}

void InstallScriptedFieldToPropertyOptions() {
  FieldToPropertyOptionsHook = [](TFieldToPropertyOptions& Options) { return TFieldToPropertyScripts::Run(Options); };
}

void UninstallScriptedFieldToPropertyOptions() { FieldToPropertyOptionsHook = nullptr; }

}  // namespace kyx
