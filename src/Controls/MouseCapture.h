// The forms layer's answer to the module cache's question whether the user drags: a widget
// holds the mouse grab.
#pragma once

namespace kyx {

// Installs the answer in the module cache (SetMouseCaptureQuery). A GUI deliverable calls it
// at start-up; without it the cache takes the mouse as never captured.
void InstallMouseCaptureQuery();
// Shutdown: takes the answer out of the module cache again when it is this one.
void FinalizeMouseCaptureQuery();

// Whether a widget of this application holds the mouse grab; False without a QApplication.
bool IsMouseGrabbed();

}  // namespace kyx
