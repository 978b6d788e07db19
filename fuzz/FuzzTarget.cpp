// One libFuzzer target: KYX_FUZZ_TARGET names the entry of FuzzEntries it runs.
#include "FuzzEntries.h"

#include <cstdio>
#include <cstdlib>

#ifndef KYX_FUZZ_TARGET
#error "KYX_FUZZ_TARGET must name the target"
#endif

namespace {
const kyx::fuzz::TFuzzTarget* Target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  kyx::fuzz::StartFuzzing();
  Target = kyx::fuzz::FindFuzzTarget(KYX_FUZZ_TARGET);
  if (!Target) {
    std::fprintf(stderr, "no fuzz target named %s\n", KYX_FUZZ_TARGET);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  Target->Run(Data, Size);
  return 0;
}
