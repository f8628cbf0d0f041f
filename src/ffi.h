// The C ABI that the Rust bridge (src/lib.rs) calls; defined in ffi.cpp.
//
// `bitweave_expand` takes the two input streams in the wire format of
// platform/wire.h and hands back a malloc'd answer, which the caller
// returns through `bitweave_free`. It returns 0 on success and nonzero only
// when no answer could be made (out of memory, null out-pointers).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int32_t bitweave_expand(uint32_t macro_kind, const uint8_t* args,
                                   size_t args_len, const uint8_t* item,
                                   size_t item_len, uint8_t** out,
                                   size_t* out_len) noexcept;
extern "C" void bitweave_free(uint8_t* data, size_t size) noexcept;
