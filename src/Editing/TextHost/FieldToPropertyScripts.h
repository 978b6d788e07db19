// The scripted field-to-property options dialog of the text host: each call of the dialog
// hook takes the next queued script; with none it answers "accepted, unchanged", so a command
// run with no script takes its own proposal.
#pragma once

#include <functional>

namespace kyx {

struct TFieldToPropertyOptions;

using TFieldToPropertyScript = std::function<bool(TFieldToPropertyOptions& Options)>;

class TFieldToPropertyScripts {
public:
  // Queues the next run of the dialog.
  static void Add(TFieldToPropertyScript Script);
  // Forgets the queued scripts and the number of runs.
  static void Clear();
  // Scripts not used.
  static int Pending();
  // Dialog runs so far.
  static int Runs();
  // The next run (accepted, unchanged without a script).
  static bool Run(TFieldToPropertyOptions& Options);
};

// Installs the scripted dialog as FieldToPropertyOptionsHook; uninstalling empties the hook.
void InstallScriptedFieldToPropertyOptions();
void UninstallScriptedFieldToPropertyOptions();

}  // namespace kyx
