// The add-in's built-in default shortcuts and the commands that may run outside the source
// editor. Set in memory on every start, never stored: a default reaches a command only when
// the command is new to the stored keymap.
#pragma once

#include "Platform/Vcl/Menus.h"

#include <QString>
#include <vector>

namespace kyx {

struct TKyxDefaultKeybinding {
  const char* Action;
  TShortCut ShortCut;
};

// The default shortcuts, in the values in force after DefineDefaultKeybindings.
const std::vector<TKyxDefaultKeybinding>& KyxDefaultKeybindingTable();
// The global commands, in the order they are marked.
const std::vector<const char*>& KyxGlobalCommands();

// Gives every command of the table its default and marks the global commands in the keymap
// (KyxKeyBindings()); a command missing from the keymap is an assertion failure.
void DefineDefaultKeybindings();

}  // namespace kyx
