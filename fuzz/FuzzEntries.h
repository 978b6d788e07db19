// The entry functions of the fuzz targets: each feeds one input to one reader of outside
// input and checks what it made. The libFuzzer targets (fuzz/FuzzTarget.cpp, built by
// scripts/fuzz.sh) and the replay test of kept inputs (tests/Fuzz) call the same functions.
// A fault shows as a crash, a sanitizer report or an uncaught exception: every failure the
// reader reports the ordinary way (an error message, an exception of the system's own kind)
// is a right answer to a bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kyx::fuzz {

using TFuzzEntry = void (*)(const uint8_t* Data, size_t Size);

struct TFuzzTarget {
  const char* Name;   // the folder of its kept inputs below tests/data/fuzz/
  TFuzzEntry Run;
};

// Every target, in a fixed order.
const std::vector<TFuzzTarget>& FuzzTargets();
// The target of that name; nullptr when there is none.
const TFuzzTarget* FindFuzzTarget(const char* Name);
// Brings up what the targets need, once per process.
void StartFuzzing();

}  // namespace kyx::fuzz
