#include "platform/vec.h"

#include <stdexcept>
#include <string>

namespace platform {

void vec_index_fault(size_t index, size_t size) {
  throw std::out_of_range("index " + std::to_string(index) +
                          " out of range for a Vec of " +
                          std::to_string(size));
}

}  // namespace platform
