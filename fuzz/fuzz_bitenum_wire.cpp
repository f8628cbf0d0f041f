// libFuzzer entry of the `fuzz_bitenum_wire` target; the body is in targets.h.
#include <cstdio>
#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::run_target("fuzz_bitenum_wire", data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "fuzz_bitenum_wire: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
