// Limits of the core: no input exhausts the stack or makes more than
// linear work. The inputs are built the way the compiler's would arrive:
// as wire bytes through the C ABI, or as source text through the lexer.
// Work is counted, not timed (a loaded machine would make a clock flaky):
// the parser counts the trees it looks at, and the expansion's size is
// compared across input sizes. The times themselves are measured by the
// benchmark under bench/.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "expand.h"
#include "platform/lexer.h"
#include "platform/lexical.h"
#include "platform/syntax.h"
#include "platform/token_tree.h"
#include "platform/vec.h"
#include "platform/wire.h"
#include "test_support.h"

#include "ffi.h"

namespace {

using testing_support::expand_text;
using testing_support::Expanded;

void put_u32(platform::Vec<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// `depth` nested groups of one child each around an identifier, written as
// bytes: building it as a tree first would itself nest that deep.
platform::Vec<uint8_t> nested_wire(uint32_t depth, uint8_t delimiter) {
  platform::Vec<uint8_t> out;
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
Answer call(MacroKind kind, const platform::Vec<uint8_t>& args,
            const platform::Vec<uint8_t>& item) {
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
    platform::Result<platform::wire::Answer> back =
        platform::wire::decode_answer(out, out_len);
    if (back.ok()) {
      answer.tokens = std::move(back->tokens);
    } else {
      ADD_FAILURE() << "answer does not decode: " << back.error().message;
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

platform::Vec<uint8_t> wire_of(const std::string& text) {
  return platform::wire::encode_stream(testing_support::lex_or_die(text));
}

std::string repeated(std::string_view piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// ------------------------------------------------------------ nesting

TEST(LimitsNesting, WireDecoderRefusesDeepGroupsAtTheLimit) {
  // At the limit the stream decodes; one level more is refused at the
  // group that goes too deep.
  platform::Result<platform::TokenStream> at_limit =
      platform::wire::decode(nested_wire(platform::kMaxNesting, 0).data(),
                             nested_wire(platform::kMaxNesting, 0).size());
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;

  const platform::Vec<uint8_t> too_deep = nested_wire(platform::kMaxNesting + 1, 0);
  platform::Result<platform::TokenStream> refused =
      platform::wire::decode(too_deep.data(), too_deep.size());
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().abort);
  EXPECT_EQ(refused.error().message, platform::kNestingMessage);
  EXPECT_EQ(refused.error().first.id, platform::kMaxNesting + 1);
}

TEST(LimitsNesting, FiftyThousandLevelsEndInACompileError) {
  const platform::Vec<uint8_t> args = wire_of("u32");
  for (uint8_t delimiter : {0, 1, 2, 3}) {
    const platform::Vec<uint8_t> deep = nested_wire(50000, delimiter);
    for (MacroKind kind : {MacroKind::Bitfield, MacroKind::Bitenum}) {
      const Answer in_item = call(kind, args, deep);
      const Answer in_args = call(kind, deep, wire_of("enum E { A }"));
      for (const Answer* answer : {&in_item, &in_args}) {
        EXPECT_FALSE(answer->aborted) << answer->message;
        EXPECT_EQ(compile_error_message(answer->tokens),
                  platform::kNestingMessage);
      }
    }
  }
}

TEST(LimitsNesting, LexerRefusesFiftyThousandLevels) {
  for (const std::string& open : {std::string("("), std::string("["), std::string("{")}) {
    const char close = open[0] == '(' ? ')' : open[0] == '[' ? ']' : '}';
    const std::string text =
        std::string(50000, open[0]) + "x" + std::string(50000, close);
    const platform::Result<platform::Lexed> lexed = platform::lex(text);
    ASSERT_FALSE(lexed.ok());
    EXPECT_FALSE(lexed.error().abort);
    EXPECT_NE(lexed.error().message.find(platform::kNestingMessage),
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
// The trees the parser looks at and takes to parse `text` as a type (or
// to refuse it).
uint64_t type_parser_work(const std::string& text) {
  const platform::TokenStream tokens = testing_support::lex_or_die(text);
  uint64_t work = 0;
  platform::ParseStream in(tokens);
  in.work = &work;
  (void)platform::parse_type(in);
  return work;
}

// The same for an item, which must parse.
uint64_t item_parser_work(const std::string& text) {
  const platform::TokenStream tokens = testing_support::lex_or_die(text);
  uint64_t work = 0;
  platform::ParseStream in(tokens);
  in.work = &work;
  const platform::Result<platform::Item> item = platform::parse_item(in);
  EXPECT_TRUE(item.ok()) << item.error().message;
  return work;
}

// Nesting that needs no groups (generic arguments, references, prefix
// operators) reaches the parser's own recursion; it must be refused with
// an error at a depth the native stack takes easily, after work that
// grows no faster than the input.
TEST(LimitsNesting, DeepSyntaxWithoutGroupsIsAnErrorNotACrash) {
  struct Case {
    const char* name;
    std::string (*field_type)(int levels);
  };
  const Case cases[] = {
      {"generic arguments",
       [](int n) { return repeated("Option<", n) + "u8" + repeated(">", n); }},
      {"references", [](int n) { return repeated("&", n) + "u8"; }},
      {"pointers", [](int n) { return repeated("*const ", n) + "u8"; }},
      {"array length",
       [](int n) { return "[u8; " + repeated("-", n) + "1]"; }},
      {"qualified paths",
       [](int n) {
         return repeated("<", n) + "u8" + repeated(" as T>::X", n);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string item =
        "struct S { #[bits(0..=7, rw)] a: " + c.field_type(50000) + " }";
    const Expanded out = expand_text(MacroKind::Bitfield, "u32", item);
    EXPECT_FALSE(out.aborted) << out.message;
    EXPECT_NE(compile_error_message(out.tokens), "");
    // Four times the levels: about four times the work, well under the
    // sixteen times a quadratic step would make.
    const uint64_t quarter = type_parser_work(c.field_type(12500));
    const uint64_t whole = type_parser_work(c.field_type(50000));
    EXPECT_LE(whole, quarter * 9 / 2 + 1000) << quarter << " vs " << whole;
  }
  // The same through an enum discriminant.
  const Expanded out = expand_text(
      MacroKind::Bitenum, "u8", "enum E { A = " + repeated("!", 50000) + "0 }");
  EXPECT_FALSE(out.aborted) << out.message;
  EXPECT_NE(compile_error_message(out.tokens), "");
}

// ------------------------------------------------------------ size and work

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

TEST(LimitsSize, HundredThousandTokensExpand) {
  const std::string fields = many_fields(9200);
  const std::string variants = many_variants(25000);
  ASSERT_GE(count_tokens(testing_support::lex_or_die(fields)), 100000u);
  ASSERT_GE(count_tokens(testing_support::lex_or_die(variants)), 100000u);

  // Through the wire, as the bridge calls.
  const Answer bitfield =
      call(MacroKind::Bitfield, wire_of("u32"), wire_of(fields));
  const Answer bitenum =
      call(MacroKind::Bitenum, wire_of("u16"), wire_of(variants));
  for (const Answer* answer : {&bitfield, &bitenum}) {
    EXPECT_FALSE(answer->aborted) << answer->message;
    EXPECT_EQ(compile_error_message(answer->tokens), "");
    EXPECT_GT(answer->tokens.size(), 0u);
  }
}

TEST(LimitsSize, WorkGrowsLinearlyWithTheItem) {
  // Ten times the input: about ten times the parser's work and ten times
  // the output; a quadratic step would show as a hundred.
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
    SCOPED_TRACE(c.name);
    const uint64_t small_work = item_parser_work(c.small);
    const uint64_t large_work = item_parser_work(c.large);
    EXPECT_GT(small_work, 0u);
    EXPECT_LE(large_work, small_work * 11 + 1000)
        << small_work << " vs " << large_work;

    const platform::Vec<uint8_t> args = wire_of(c.args);
    const Answer small = call(c.kind, args, wire_of(c.small));
    const Answer large = call(c.kind, args, wire_of(c.large));
    ASSERT_FALSE(small.aborted) << small.message;
    ASSERT_FALSE(large.aborted) << large.message;
    const size_t small_size = count_tokens(small.tokens);
    const size_t large_size = count_tokens(large.tokens);
    EXPECT_GT(small_size, 0u);
    EXPECT_LE(large_size, small_size * 11 + 1000)
        << small_size << " vs " << large_size;
  }
}

}  // namespace
