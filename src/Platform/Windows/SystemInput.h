// What the program asks the system about its input and its place: the modifier keys down,
// synthetic key input and the executable's folder. Three replaceable functions: by default the
// application's keyboard modifiers, nothing sent, the program's folder. Inside the IDE they
// answer from the IDE's host interface instead (set at start-up, reset at shut-down).
#pragma once

#include <QString>

#include <functional>

namespace kyx {

struct TSystemInput {
  std::function<Qt::KeyboardModifiers()> KeysDown;
  // Sends Key (a Qt key combination) as if typed.
  std::function<void(int Key)> SendKey;
  std::function<QString()> ExecutableFolder;
};

Qt::KeyboardModifiers SystemKeysDown();
void SystemSendKey(int Key);
QString SystemExecutableFolder();

// Replaces the functions; an empty member keeps the default. The previous set is returned.
TSystemInput SetSystemInput(TSystemInput Input);
// Back to the defaults.
void ResetSystemInput();

}  // namespace kyx
