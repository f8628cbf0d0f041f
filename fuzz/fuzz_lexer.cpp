// libFuzzer entry of the `fuzz_lexer` target; the body is in targets.h.
#include <cstdio>
#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fault = fuzz::run_target("fuzz_lexer", data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "fuzz_lexer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
