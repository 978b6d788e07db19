// Data type names, source language kinds and Hungarian prefixes.
#pragma once

#include <cstdint>

namespace kyx {

// The source languages the code model knows.
enum TSourceLanguageKind : uint8_t { lanUndefined, lanPascal };

}  // namespace kyx
