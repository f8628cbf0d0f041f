#include "platform/vec.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/int128.h"

namespace platform {

namespace {

// What `Vec::at` throws for an index past the end; its message names the
// index and the size. A `std::exception`, so that the entry's catch-all
// for the core's own faults reports it.
class IndexFault : public std::exception {
 public:
  explicit IndexFault(String message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

}  // namespace

void vec_index_fault(size_t index, size_t size) {
  throw IndexFault("index " + to_decimal(index) + " out of range for a Vec of " +
                   to_decimal(size));
}

void vec_bounds_fault(size_t index, size_t size) {
  std::fprintf(stderr, "bitweave: index %zu out of range for an array of %zu\n",
               index, size);
  std::abort();
}

}  // namespace platform
