// Expansion speed of the C++ core, without rustc: the two macro entries on
// items lexed once up front, so only `expand` is timed. The `wire` cases
// add the C ABI round trip (decode, expand, encode) that every real
// expansion pays on the C++ side of the bridge.
//
// Counters: `fields` (or `variants`) per item, and `ns_per_field` /
// `ns_per_variant`, the time of one expansion divided by that count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "expand.h"
#include "platform/lexer.h"
#include "platform/vec.h"
#include "platform/wire.h"

#include "ffi.h"

namespace {

platform::TokenStream lex_or_die(const std::string& text) {
  auto lexed = platform::lex(text);
  if (!lexed.ok()) std::abort();
  return lexed.value().tokens;
}

// `count` one-bit read-write fields filling a storage of `count` bits,
// alternating `bool` and `u1`, so the builder exists and every size does
// the same work per field.
std::string flag_struct(int count) {
  std::string text = "/// Flags.\npub struct Flags {\n";
  for (int i = 0; i < count; ++i) {
    text += "    #[bit(" + std::to_string(i) + ", rw)]\n";
    text += "    flag" + std::to_string(i) + (i % 2 == 0 ? ": bool,\n" : ": u1,\n");
  }
  return text + "}\n";
}

// The struct of the user-build workload: eight fields of mixed widths.
const char* kRegisterStruct = R"(/// A register.
pub struct Reg {
    #[bit(0, rw)] enable: bool,
    #[bits(1..=3, rw)] mode: u3,
    #[bits(4..=7, rw)] channel: u4,
    #[bits(8..=15, rw)] count: u8,
    #[bits(16..=17, rw)] parity: u2,
    #[bits(18..=23, rw)] level: u6,
    #[bits(24..=28, rw)] slot: u5,
    #[bits(29..=31, rw)] phase: u3,
}
)";

std::string exhaustive_enum(int count) {
  std::string text = "#[derive(Debug, PartialEq, Eq)]\npub enum Code {\n";
  for (int i = 0; i < count; ++i) {
    text += "    V" + std::to_string(i) + " = " + std::to_string(i) + ",\n";
  }
  return text + "}\n";
}

void run_expand(benchmark::State& state, MacroKind kind, const std::string& args_text,
                const std::string& item_text, int count, const char* per) {
  const platform::TokenStream args = lex_or_die(args_text);
  const platform::TokenStream item = lex_or_die(item_text);
  {
    // An error expansion is fast and would flatter the figures.
    Expansion check = expand(kind, args, item);
    std::string printed = platform::to_string(check.tokens);
    if (check.aborted || check.tokens.empty() ||
        printed.find("compile_error") != std::string::npos) {
      state.SkipWithError("the item does not expand cleanly");
      return;
    }
  }
  for (auto _ : state) {
    Expansion expansion = expand(kind, args, item);
    benchmark::DoNotOptimize(expansion.tokens.data());
  }
  state.counters[per] = benchmark::Counter(static_cast<double>(count));
  state.counters[std::string("ns_per_") + per] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}

void BM_Bitfield(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  run_expand(state, MacroKind::Bitfield, "u" + std::to_string(fields), flag_struct(fields),
             fields, "field");
}

void BM_BitfieldRegister(benchmark::State& state) {
  run_expand(state, MacroKind::Bitfield, "u32", kRegisterStruct, 8, "field");
}

void BM_Bitenum(benchmark::State& state) {
  const int variants = static_cast<int>(state.range(0));
  // Exactly as many variants as the storage has values.
  int bits = 1;
  while ((1 << bits) < variants) ++bits;
  run_expand(state, MacroKind::Bitenum, "u" + std::to_string(bits) + ", exhaustive = true",
             exhaustive_enum(variants), variants, "variant");
}

// One call through the C ABI on wire bytes; false when it failed.
bool call_wire(MacroKind kind, const platform::Vec<uint8_t>& args,
               const platform::Vec<uint8_t>& item) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  if (bitweave_expand(static_cast<uint32_t>(kind), args.data(), args.size(),
                      item.data(), item.size(), &out, &out_len) != 0)
    return false;
  benchmark::DoNotOptimize(out);
  bitweave_free(out, out_len);
  return true;
}

// The core's side of one real expansion: bytes in, bytes out.
void BM_BitfieldRegisterWire(benchmark::State& state) {
  const platform::Vec<uint8_t> args = platform::wire::encode_stream(lex_or_die("u32"));
  const platform::Vec<uint8_t> item = platform::wire::encode_stream(lex_or_die(kRegisterStruct));
  for (auto _ : state) {
    if (!call_wire(MacroKind::Bitfield, args, item)) {
      state.SkipWithError("bitweave_expand failed");
      return;
    }
  }
  state.counters["field"] = benchmark::Counter(8);
  state.counters["ns_per_field"] = benchmark::Counter(
      8, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `count` one-bit fields sharing a u32 (11 tokens each): the size limit's
// workload, where the time must grow linearly with the item.
std::string shared_bit_struct(int count) {
  std::string text = "pub struct Big {\n";
  for (int i = 0; i < count; ++i) {
    text += "  #[bit(" + std::to_string(i % 32) + ", rw)] f" + std::to_string(i) +
            ": bool,\n";
  }
  return text + "}";
}

std::string counted_enum(int count) {
  std::string text = "enum Big {\n";
  for (int i = 0; i < count; ++i) {
    text += "  V" + std::to_string(i) + " = " + std::to_string(i) + ",\n";
  }
  return text + "}";
}

void run_large(benchmark::State& state, MacroKind kind, const char* args_text,
               const std::string& item_text) {
  const platform::Vec<uint8_t> args = platform::wire::encode_stream(lex_or_die(args_text));
  const platform::Vec<uint8_t> item = platform::wire::encode_stream(lex_or_die(item_text));
  for (auto _ : state) {
    if (!call_wire(kind, args, item)) {
      state.SkipWithError("bitweave_expand failed");
      return;
    }
  }
  state.SetComplexityN(state.range(0));
}

void BM_LargeBitfieldWire(benchmark::State& state) {
  run_large(state, MacroKind::Bitfield, "u32",
            shared_bit_struct(static_cast<int>(state.range(0))));
}

void BM_LargeBitenumWire(benchmark::State& state) {
  run_large(state, MacroKind::Bitenum, "u16",
            counted_enum(static_cast<int>(state.range(0))));
}

// 50000 nested groups of one child each, written as wire bytes (a tree
// that deep could not be built first): refused with a compile error.
platform::Vec<uint8_t> nested_wire(uint32_t depth, uint8_t delimiter) {
  platform::Vec<uint8_t> out;
  auto put_u32 = [&out](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
  };
  put_u32(1);
  for (uint32_t level = 0; level < depth; ++level) {
    out.push_back(3);  // group
    put_u32(level + 1);
    out.push_back(delimiter);
    put_u32(1);
  }
  out.push_back(0);  // ident
  put_u32(depth + 1);
  out.push_back(0);
  put_u32(1);
  out.push_back('x');
  return out;
}

void BM_DeepNestingWire(benchmark::State& state) {
  const platform::Vec<uint8_t> args = platform::wire::encode_stream(lex_or_die("u32"));
  const platform::Vec<uint8_t> deep = nested_wire(50000, 1);
  for (auto _ : state) {
    if (!call_wire(MacroKind::Bitfield, args, deep)) {
      state.SkipWithError("bitweave_expand failed");
      return;
    }
  }
}

// Generic arguments nested without groups, deeper than the parser's limit.
void BM_DeepGenericsRefused(benchmark::State& state) {
  std::string ty;
  for (int i = 0; i < 50000; ++i) ty += "Option<";
  ty += "u8";
  for (int i = 0; i < 50000; ++i) ty += ">";
  const platform::TokenStream args = lex_or_die("u32");
  const platform::TokenStream item =
      lex_or_die("struct S { #[bits(0..=7, rw)] a: " + ty + " }");
  for (auto _ : state) {
    Expansion expansion = expand(MacroKind::Bitfield, args, item);
    benchmark::DoNotOptimize(expansion.tokens.data());
  }
}

}  // namespace

BENCHMARK(BM_Bitfield)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitfieldRegister)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitfieldRegisterWire)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bitenum)->Arg(4)->Arg(256)->Unit(benchmark::kMicrosecond);
// Linear growth: the fitted complexity should read O(N).
BENCHMARK(BM_LargeBitfieldWire)
    ->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeBitenumWire)
    ->Arg(5000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepNestingWire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepGenericsRefused)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
