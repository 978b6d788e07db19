/*
 * Answers each query from one static set of functions, testing the matching member at the time of
 * the call and falling back to a default when it is empty. A replaced set therefore takes effect
 * at the next call.
 */
#include "Platform/Windows/SystemInput.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace kyx {

namespace {

TSystemInput& Current() {
  static TSystemInput Input;
  return Input;
}

}  // namespace

Qt::KeyboardModifiers SystemKeysDown() {
  if (Current().KeysDown) return Current().KeysDown();
  // Needs a GUI application: under a plain QCoreApplication, or none, no modifiers are reported.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr ? QGuiApplication::queryKeyboardModifiers()
                                                                                 : Qt::NoModifier;
}

void SystemSendKey(int Key) {
  // Nothing is sent to the system by default.
  if (Current().SendKey) Current().SendKey(Key);
}

QString SystemExecutableFolder() {
  if (Current().ExecutableFolder) return Current().ExecutableFolder();
  return QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
}

TSystemInput SetSystemInput(TSystemInput Input) { return std::exchange(Current(), std::move(Input)); }

void ResetSystemInput() { Current() = TSystemInput(); }

}  // namespace kyx
