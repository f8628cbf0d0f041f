// Limits of the core: no input exhausts the stack or takes more than
// linear time. The inputs are built the way the compiler's would arrive:
// as wire bytes through the C ABI, or as source text through the lexer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "expand.h"
#include "platform/lexer.h"
#include "platform/token_tree.h"
#include "platform/wire.h"
#include "test_support.h"

#include "ffi.h"

namespace {

using testing_support::expand_text;
using testing_support::Expanded;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

#if defined(__OPTIMIZE__)
constexpr bool kOptimized = true;
#else
constexpr bool kOptimized = false;
#endif

// The budgets hold for the optimised core that users get; an unoptimised
// or instrumented build of the tests gets proportionally more time.
constexpr double kSlowdown = (kSanitized ? 3.0 : 1.0) * (kOptimized ? 1.0 : 10.0);

// The time budget of one call: a second, stretched under the sanitizers.
constexpr double kBudgetSeconds = 1.0 * kSlowdown;

template <typename F>
double seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// `depth` nested groups of one child each around an identifier, written as
// bytes: building it as a tree first would itself nest that deep.
std::vector<uint8_t> nested_wire(uint32_t depth, uint8_t delimiter) {
  std::vector<uint8_t> out;
  put_u32(out, 1);
  for (uint32_t level = 0; level < depth; ++level) {
    out.push_back(3);  // group
    put_u32(out, level + 1);
    out.push_back(delimiter);
    put_u32(out, 1);
  }
  out.push_back(0);  // ident
  put_u32(out, depth + 1);
  out.push_back(0);
  put_u32(out, 1);
  out.push_back('x');
  return out;
}

struct Answer {
  bool aborted = false;
  std::string message;
  platform::TokenStream tokens;
};

// One call through the C ABI, the answer decoded.
Answer call(MacroKind kind, const std::vector<uint8_t>& args,
            const std::vector<uint8_t>& item) {
  uint8_t* out = nullptr;
  size_t out_len = 0;
  const int32_t code = bitweave_expand(static_cast<uint32_t>(kind), args.data(),
                                       args.size(), item.data(), item.size(),
                                       &out, &out_len);
  Answer answer;
  if (code != 0 || out == nullptr || out_len == 0) {
    ADD_FAILURE() << "bitweave_expand failed with code " << code;
    return answer;
  }
  if (out[0] == 1) {
    answer.aborted = true;
    answer.message.assign(reinterpret_cast<const char*>(out) + 5, out_len - 5);
  } else {
    platform::Result<platform::TokenStream> tokens =
        platform::wire::decode(out + 1, out_len - 1);
    if (tokens.ok()) {
      answer.tokens = std::move(tokens).value();
    } else {
      ADD_FAILURE() << "answer does not decode: " << tokens.error().message;
    }
  }
  bitweave_free(out, out_len);
  return answer;
}

// The message of the first top-level `compile_error!`, or none.
std::string compile_error_message(const platform::TokenStream& tokens) {
  for (size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i].is_ident("compile_error") && tokens[i + 2].is_group() &&
        !tokens[i + 2].stream.empty()) {
      return testing_support::unescape_string_literal(
                 tokens[i + 2].stream[0].text)
          .value_or("<no string>");
    }
  }
  return "";
}

std::vector<uint8_t> wire_of(const std::string& text) {
  return platform::wire::encode_stream(testing_support::lex_or_die(text));
}

// ------------------------------------------------------------ nesting

TEST(LimitsNesting, WireDecoderRefusesDeepGroupsAtTheLimit) {
  // At the limit the stream decodes; one level more is refused at the
  // group that goes too deep.
  platform::Result<platform::TokenStream> at_limit =
      platform::wire::decode(nested_wire(platform::kMaxNesting, 0).data(),
                             nested_wire(platform::kMaxNesting, 0).size());
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;

  const std::vector<uint8_t> too_deep = nested_wire(platform::kMaxNesting + 1, 0);
  platform::Result<platform::TokenStream> refused =
      platform::wire::decode(too_deep.data(), too_deep.size());
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().abort);
  EXPECT_EQ(refused.error().message, platform::wire::kNestingMessage);
  EXPECT_EQ(refused.error().first.id, platform::kMaxNesting + 1);
}

TEST(LimitsNesting, FiftyThousandLevelsEndInACompileErrorQuickly) {
  const std::vector<uint8_t> args = wire_of("u32");
  for (uint8_t delimiter : {0, 1, 2, 3}) {
    const std::vector<uint8_t> deep = nested_wire(50000, delimiter);
    for (MacroKind kind : {MacroKind::Bitfield, MacroKind::Bitenum}) {
      Answer in_item;
      Answer in_args;
      const double took = seconds([&] {
        in_item = call(kind, args, deep);
        in_args = call(kind, deep, wire_of("enum E { A }"));
      });
      EXPECT_LT(took, 2 * kBudgetSeconds);
      for (const Answer* answer : {&in_item, &in_args}) {
        EXPECT_FALSE(answer->aborted) << answer->message;
        EXPECT_EQ(compile_error_message(answer->tokens),
                  platform::wire::kNestingMessage);
      }
    }
  }
}

TEST(LimitsNesting, LexerRefusesFiftyThousandLevelsQuickly) {
  for (const std::string& open : {std::string("("), std::string("["), std::string("{")}) {
    const char close = open[0] == '(' ? ')' : open[0] == '[' ? ']' : '}';
    const std::string text =
        std::string(50000, open[0]) + "x" + std::string(50000, close);
    platform::Result<platform::Lexed> lexed = platform::lex("");
    const double took = seconds([&] { lexed = platform::lex(text); });
    EXPECT_LT(took, kBudgetSeconds);
    ASSERT_FALSE(lexed.ok());
    EXPECT_FALSE(lexed.error().abort);
    EXPECT_NE(lexed.error().message.find("nested deeper than 256 levels"),
              std::string::npos)
        << lexed.error().message;
  }
  // The limit itself still lexes.
  const std::string at_limit = std::string(platform::kMaxNesting, '(') +
                               std::string(platform::kMaxNesting, ')');
  EXPECT_TRUE(platform::lex(at_limit).ok());
}

// Nesting that needs no groups (generic arguments, references, prefix
// operators) reaches the parser's own recursion; it must be refused with
// an error at a depth the native stack takes easily.
TEST(LimitsNesting, DeepSyntaxWithoutGroupsIsAnErrorNotACrash) {
  struct Case {
    const char* name;
    std::string field_type;
  };
  std::string generic;
  for (int i = 0; i < 50000; ++i) generic += "Option<";
  generic += "u8";
  for (int i = 0; i < 50000; ++i) generic += ">";
  const Case cases[] = {
      {"generic arguments", generic},
      {"references", std::string(50000, '&') + "u8"},
      {"pointers", [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "*const ";
         return s + "u8";
       }()},
      {"array length", "[u8; " + std::string(50000, '-') + "1]"},
      {"qualified paths", [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += "<";
         s += "u8";
         for (int i = 0; i < 20000; ++i) s += " as T>::X";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    const std::string item =
        "struct S { #[bits(0..=7, rw)] a: " + c.field_type + " }";
    Expanded out;
    const double took =
        seconds([&] { out = expand_text(MacroKind::Bitfield, "u32", item); });
    EXPECT_LT(took, kBudgetSeconds) << c.name;
    EXPECT_FALSE(out.aborted) << c.name << ": " << out.message;
    EXPECT_NE(compile_error_message(out.tokens), "") << c.name;
  }
  // The same through an enum discriminant.
  Expanded out;
  const double took = seconds([&] {
    out = expand_text(MacroKind::Bitenum, "u8",
                      "enum E { A = " + std::string(50000, '!') + "0 }");
  });
  EXPECT_LT(took, kBudgetSeconds);
  EXPECT_FALSE(out.aborted) << out.message;
  EXPECT_NE(compile_error_message(out.tokens), "");
}

// ------------------------------------------------------------ size and time

// A bitfield of `fields` one-bit fields (11 tokens each).
std::string many_fields(int fields) {
  std::string item = "pub struct Big {\n";
  for (int i = 0; i < fields; ++i) {
    item += "  #[bit(" + std::to_string(i % 32) + ", rw)] f" +
            std::to_string(i) + ": bool,\n";
  }
  return item + "}";
}

// A bitenum of `variants` variants with explicit discriminants.
std::string many_variants(int variants) {
  std::string item = "enum Big {\n";
  for (int i = 0; i < variants; ++i) {
    item += "  V" + std::to_string(i) + " = " + std::to_string(i) + ",\n";
  }
  return item + "}";
}

size_t count_tokens(const platform::TokenStream& stream) {
  size_t n = 0;
  for (const platform::TokenTree& tree : stream) {
    n += 1 + (tree.is_group() ? count_tokens(tree.stream) : 0);
  }
  return n;
}

TEST(LimitsSize, HundredThousandTokensFinishWithinTheBudget) {
  const std::string fields = many_fields(9200);
  const std::string variants = many_variants(25000);
  ASSERT_GE(count_tokens(testing_support::lex_or_die(fields)), 100000u);
  ASSERT_GE(count_tokens(testing_support::lex_or_die(variants)), 100000u);

  // Through the wire, as the bridge calls: the lexing of the fixture is
  // not part of the budget.
  const std::vector<uint8_t> field_item = wire_of(fields);
  const std::vector<uint8_t> variant_item = wire_of(variants);
  // Best of two, so one stall of a busy machine does not fail the test.
  Answer bitfield;
  Answer bitenum;
  double bitfield_seconds = 1e9;
  double bitenum_seconds = 1e9;
  for (int run = 0; run < 2; ++run) {
    bitfield_seconds = std::min(bitfield_seconds, seconds([&] {
      bitfield = call(MacroKind::Bitfield, wire_of("u32"), field_item);
    }));
    bitenum_seconds = std::min(bitenum_seconds, seconds([&] {
      bitenum = call(MacroKind::Bitenum, wire_of("u16"), variant_item);
    }));
  }
  EXPECT_LT(bitfield_seconds, kBudgetSeconds);
  EXPECT_LT(bitenum_seconds, kBudgetSeconds);
  for (const Answer* answer : {&bitfield, &bitenum}) {
    EXPECT_FALSE(answer->aborted) << answer->message;
    EXPECT_EQ(compile_error_message(answer->tokens), "");
    EXPECT_GT(answer->tokens.size(), 0u);
  }
}

// Best of a few runs, to keep a busy machine's noise out of the ratio.
double best_of(int runs, const std::vector<uint8_t>& args,
               const std::vector<uint8_t>& item, MacroKind kind) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    best = std::min(best, seconds([&] {
                      Answer answer = call(kind, args, item);
                      EXPECT_FALSE(answer.aborted) << answer.message;
                    }));
  }
  return best;
}

TEST(LimitsSize, TimeGrowsLinearlyWithTheItem) {
  // Ten times the input must cost well under the hundred times a
  // quadratic step would; 30x leaves room for noise and allocation.
  struct Case {
    const char* name;
    MacroKind kind;
    std::string args;
    std::string small;
    std::string large;
  };
  const Case cases[] = {
      {"fields", MacroKind::Bitfield, "u32", many_fields(1000), many_fields(10000)},
      {"variants", MacroKind::Bitenum, "u16", many_variants(5000),
       many_variants(50000)},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> args = wire_of(c.args);
    const double small = best_of(5, args, wire_of(c.small), c.kind);
    const double large = best_of(2, args, wire_of(c.large), c.kind);
    EXPECT_LT(large, 30 * std::max(small, 1e-4))
        << c.name << ": " << small << " s vs " << large << " s";
  }
}

}  // namespace
