// libFuzzer target: Opens and walks a record file made of the fuzzer's bytes.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillo::fuzz::StartEngineForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillo::fuzz::OpenAndWalk({data, size});
  return 0;
}
