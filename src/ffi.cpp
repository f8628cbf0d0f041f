// The C ABI that the Rust bridge (src/lib.rs) calls.
//
// One call per macro use: the two input streams arrive in the wire format
// of platform/wire.h, the answer leaves in a buffer from malloc that the
// bridge hands back to `bitweave_free`. Nothing may unwind across this
// boundary, so every exception becomes an abort message, and the only
// failure without an answer is running out of memory for the answer
// itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "ffi.h"

#include "expand.h"
#include "platform/error.h"
#include "platform/int128.h"
#include "platform/vec.h"
#include "platform/wire.h"

namespace {

// Return codes of `bitweave_expand`.
constexpr int32_t kOk = 0;
constexpr int32_t kOutOfMemory = 1;
constexpr int32_t kBadArguments = 2;

Expansion run(uint32_t macro_kind, const uint8_t* args, size_t args_len,
              const uint8_t* item, size_t item_len) {
  if (macro_kind > static_cast<uint32_t>(MacroKind::Bitenum)) {
    return internal_error("unknown macro kind " + platform::to_decimal(macro_kind));
  }
  platform::Result<platform::TokenStream> decoded_args =
      platform::wire::decode(args, args_len);
  if (!decoded_args.ok()) return expansion_of(std::move(decoded_args).error());
  platform::Result<platform::TokenStream> decoded_item =
      platform::wire::decode(item, item_len);
  if (!decoded_item.ok()) return expansion_of(std::move(decoded_item).error());
  return expand(static_cast<MacroKind>(macro_kind), decoded_args.value(),
                decoded_item.value());
}

platform::Vec<uint8_t> encode(const Expansion& expansion) {
  return expansion.aborted ? platform::wire::encode_abort(expansion.message)
                           : platform::wire::encode_answer(expansion.tokens);
}

int32_t hand_out(const platform::Vec<uint8_t>& bytes, uint8_t** out,
                 size_t* out_len) {
  // malloc(0) may return null; the bridge takes null as failure.
  void* buffer = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (buffer == nullptr) return kOutOfMemory;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  *out = static_cast<uint8_t*>(buffer);
  *out_len = bytes.size();
  return kOk;
}

// The answer for a fault that escaped `run` or the encoder; when even
// that cannot be built, no answer.
int32_t hand_out_internal_error(const char* what, uint8_t** out,
                                size_t* out_len) noexcept {
  try {
    return hand_out(encode(internal_error(what)), out, out_len);
  } catch (...) {
    return kOutOfMemory;
  }
}

}  // namespace

extern "C" int32_t bitweave_expand(uint32_t macro_kind, const uint8_t* args,
                                   size_t args_len, const uint8_t* item,
                                   size_t item_len, uint8_t** out,
                                   size_t* out_len) noexcept {
  if (out == nullptr || out_len == nullptr) return kBadArguments;
  *out = nullptr;
  *out_len = 0;
  try {
    return hand_out(encode(run(macro_kind, args, args_len, item, item_len)),
                    out, out_len);
  } catch (const std::exception& e) {
    return hand_out_internal_error(e.what(), out, out_len);
  } catch (...) {
    return hand_out_internal_error("unknown exception", out, out_len);
  }
}

extern "C" void bitweave_free(uint8_t* data, size_t /*size*/) noexcept {
  std::free(data);
}
