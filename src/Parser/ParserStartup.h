// Start-up and shut-down of everything a parse needs, for the programs and tools that read
// Pascal source without the IDE host: the source languages, the explorer registry, the Delphi
// explorer unit (reserved words, tokenizer switches, global delegates list) and the Pascal
// explorer's registration. Shut-down runs the same steps in reverse order and then frees the
// include files' caches that parses filled.
#pragma once

namespace kyx {

void InitializeParser();
void FinalizeParser();

}  // namespace kyx
