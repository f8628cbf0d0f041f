#include "platform/vec.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace platform {

void vec_index_fault(size_t index, size_t size) {
  throw std::out_of_range("index " + std::to_string(index) +
                          " out of range for a Vec of " +
                          std::to_string(size));
}

void vec_bounds_fault(size_t index, size_t size) {
  std::fprintf(stderr, "bitweave: index %zu out of range for an array of %zu\n",
               index, size);
  std::abort();
}

}  // namespace platform
