// Shortcut texts as the add-in shows and stores them, and the shortcuts of an action list in
// a registry key.
//
// A shortcut is stored as "#<number>;<text>": the number is what is read back, the text is for
// the person reading the registry. Older releases stored the text alone; it still reads.
#pragma once

#include "Platform/Vcl/Menus.h"

#include <QString>

namespace kyx {

class TActionList;
class TRegistry;

// The shortcut's text; a key code of 0x2F or 0x3D shows as "/" or "=" after the modifiers
// ("Ctrl+/", "Shift+Ctrl+=").
QString ShortcutToTextEx(TShortCut ShortCut);
// "#16449;Ctrl+A" for Ctrl+A; "" for no shortcut.
QString GetShortcutStorageStr(TShortCut ShortCut);
// The shortcut of a stored text: "#<number>;..." reads the number (0 when it is none), any
// other text reads as a shortcut text.
TShortCut StorageStrToShortcut(const QString& Text);

// Each action whose name is a value of the open key gets the shortcut stored there. A registry
// error on one action leaves that action as it is.
void LoadActionShortcuts(TActionList* ActionList, TRegistry& Registry);
// Writes the storage text of every action's shortcut under its name into the open key. A
// registry error on one action skips that action.
void SaveActionShortcuts(TActionList* ActionList, TRegistry& Registry);

}  // namespace kyx
