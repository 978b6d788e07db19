// Diagnostics for the developers: one call sends a message with a category to the debugger
// output and to a hook that can copy it into a log file.
//
// The debugger output is the Qt logging category "kyx.debugoutput" at debug level, off
// unless switched on (QT_LOGGING_RULES="kyx.debugoutput.debug=true").
//
// Any thread may log. Messages are delivered one at a time, so lines from two threads never
// mix, and nothing raised by the hook or the output ever reaches the caller.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace kyx {

// The category mask: a message is output when its category is 0 or shares a bit with it.
extern std::atomic<uint32_t> DebugLogCategories;
// When true, nothing is output at all.
extern std::atomic<bool> BlockDebugOutput;

// Receives every message that is output, before the debugger output does.
using TDebugLogHook = std::function<void(const QString& Msg)>;

// Installs Hook; an empty hook installs the hook that does nothing. When the call returns,
// no thread is inside the previous hook any more (except a hook that installs another).
void SetDebugLogHook(TDebugLogHook Hook);
// Frees the logger's process-wide state when no hook is set (a loadable module's last shut-down
// step: once the module is unmapped nothing could free it); the next message makes it anew.
// Only while no other thread logs.
void FreeDebugLogState();

// Outputs Msg unless output is blocked or the category is masked out. Always returns true,
// so that it can stand as the condition of an assertion. Never raises.
bool OutputDebugStr(const QString& Msg, uint32_t Category);
// The same with Msg filled with Args first (one pass: text in Args is never read as
// directives). A format that does not fit the arguments outputs Msg as it is.
bool OutputDebugStrFmt(QStringView Msg, std::initializer_list<TVarRec> Args, uint32_t Category);

}  // namespace kyx
