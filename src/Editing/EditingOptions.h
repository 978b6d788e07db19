// The process-wide options objects of the editing engine, back to their built-in defaults in
// one call (tests and the golden-text runner call it before each case).
#pragma once

namespace kyx {

// Frees the module editor options instances (they carry the rename options), the sorting
// options, the code-generation preferences and the options model; each is made afresh with
// its defaults on next use. Nobody may hold a pointer to one of them across the call.
void ResetEditingOptions();

}  // namespace kyx
