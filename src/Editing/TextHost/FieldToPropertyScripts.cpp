#include "Editing/TextHost/FieldToPropertyScripts.h"

#include "Editing/ModuleEditors.Items.h"

#include <deque>

namespace kyx {

namespace {

struct TScriptState {
  std::deque<TFieldToPropertyScript> Scripts;
  int Runs = 0;
};

TScriptState& State() {
  static TScriptState state;
  return state;
}

}  // namespace

void TFieldToPropertyScripts::Add(TFieldToPropertyScript Script) { State().Scripts.push_back(std::move(Script)); }

void TFieldToPropertyScripts::Clear() { State() = TScriptState(); }

int TFieldToPropertyScripts::Pending() { return static_cast<int>(State().Scripts.size()); }

int TFieldToPropertyScripts::Runs() { return State().Runs; }

bool TFieldToPropertyScripts::Run(TFieldToPropertyOptions& Options) {
  TScriptState& state = State();
  ++state.Runs;
  if (state.Scripts.empty()) return true;
  const TFieldToPropertyScript script = std::move(state.Scripts.front());
  state.Scripts.pop_front();
  return !script || script(Options);
}

void InstallScriptedFieldToPropertyOptions() {
  FieldToPropertyOptionsHook = [](TFieldToPropertyOptions& Options) { return TFieldToPropertyScripts::Run(Options); };
}

void UninstallScriptedFieldToPropertyOptions() { FieldToPropertyOptionsHook = nullptr; }

}  // namespace kyx
