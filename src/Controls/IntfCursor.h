// The add-in's cursors of interface and drag work: adding an interface, the interface wizard,
// and copying while dragging.
#pragma once

#include "Platform/Vcl/Forms.h"

namespace kyx {

inline constexpr TCursor crAddIntf = 1;
inline constexpr TCursor crAddIntfWizard = 2;
inline constexpr TCursor crDragCopy = 3;

// Loads the three cursors ("CURSOR_ADDINTF", "CURSOR_ADDINTFWIZARD", "CURSOR_DRAGCOPY") into
// the screen's cursor table. Nothing without a GUI application. Called once at start-up.
void RegisterIntfCursors();
// Shutdown: the three numbers give the arrow cursor again.
void FinalizeIntfCursors();

}  // namespace kyx
