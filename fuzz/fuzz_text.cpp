// libFuzzer entry of the `fuzz_text` target; the body is in targets.h.
#include <cstdio>
#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::run_target("fuzz_text", data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "fuzz_text: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
