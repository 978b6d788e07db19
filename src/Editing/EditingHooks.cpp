/*
 * Holds the single table of service hooks, created with its defaults on the first EditingHooks
 * call and shared by all callers.
 */
#include "Editing/EditingHooks.h"

#include "Engine/Surrounds.h"
#include "World/DebugLog.h"

namespace kyx {

namespace {

TEditingHooks DefaultEditingHooks() {
  TEditingHooks hooks;
  hooks.SurroundWithHandler = [](TSurroundTemplateContext&, TSurroundTemplateData&) { return false; };
  hooks.AddMessage = [](const QString& FileName, const QString& Text, int Column, int Line) {
    OutputDebugStrFmt(u"Kyx: %s(%d,%d): %s", {FileName, Line, Column, Text}, 0);
  };
  return hooks;
}

}  // namespace

TEditingHooks& EditingHooks() {
  static TEditingHooks hooks = DefaultEditingHooks();
  return hooks;
}

// Assigns into the same object, so references obtained from EditingHooks stay valid.
void ResetEditingHooks() { EditingHooks() = DefaultEditingHooks(); }

}  // namespace kyx
