// The byte format in which token streams cross the C ABI.
//
// The Rust bridge (src/lib.rs) flattens the compiler's streams into bytes
// and rebuilds the answer; this is the C++ end, and the one description of
// the format. Little-endian throughout.
//
// Input, one buffer per stream (the macro's arguments, the item):
//
//   stream  := u32 count, tree*count             (top-level trees)
//   tree    := u8 tag, u32 span id, payload
//     tag 0 ident:   u8 raw (0/1), u32 len, utf-8 name without `r#`
//     tag 1 punct:   u8 char, u8 spacing (0 alone, 1 joint)
//     tag 2 literal: u32 len, text as the compiler prints the literal
//     tag 3 group:   u8 delimiter (0 paren, 1 brace, 2 bracket, 3 none),
//                    u32 child count, tree*count
//
// Span id 0 is the call site; the bridge numbers every input token from 1
// (groups included) and maps the ids of the answer back.
//
// The answer is one source text holding every token, plus an edit script
// for what text cannot carry. The bridge parses the text with one compiler
// call (each parse is a new source file in the compiler, and every token
// built one by one a round trip into it) and walks only the groups the
// script names:
//
//   answer  := u8 kind
//     kind 0: u32 len, text, level
//     kind 1: u32 len, abort message
//   level   := u32 count, edit*count     (child indices strictly ascending)
//   edit    := u32 child index, u8 op, u32 span id, payload
//     op 0 span:    nothing             the child (any tree) takes the span
//     op 1 group:   u8 delimiter, level the child is a group: rebuilt with
//                                       the delimiter and the span, its
//                                       children edited by the level
//     op 2 replace: u8 tag (0, 1 or 2), the payload of that tree record
//                                       the child is a placeholder `_`
//                                       standing for this tree
//
// A child index counts the trees that the text lexes to at that level,
// before any replacement. The text prints each token followed by a space,
// except a joint punctuation character, so words never run together
// (`0. with_x` stays a float and an identifier, `"a" x` no suffixed
// string) and spacing lexes back as it was. An invisible group prints as
// parentheses, which its `group` edit turns back into `None`. Placeholders
// stand for what would not lex back as the same one tree: a run of joint
// punctuation that does not end in an alone character or holds `/` joint
// before `/` or `*` (each of its characters becomes a placeholder), a
// quote other than the joint one of a lifetime (`'a`; a raw name after it
// does not count), and a negative literal (the bridge gives it as `-` and
// the literal, both with the literal's span, as the compiler's parser
// would). A group needs a `group` edit only when something inside it is
// edited or it is invisible; with just a span of its own, a `span` edit.
// Streams without edits pass through the bridge as the parse made them.
//
// Input is untrusted in the sense that a bug on either side must not
// become undefined behaviour here, so decoding checks every length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/token_tree.h"

namespace platform::wire {

// The message of a group nested deeper than `kMaxNesting`.
inline constexpr const char* kNestingMessage =
    "nesting of delimiters is deeper than 256 levels";

// One input stream. A malformed or truncated buffer is an abort error
// naming the fault; a group nested deeper than `kMaxNesting` is a compile
// error at that group's span with `kNestingMessage`.
Result<TokenStream> decode(const uint8_t* data, size_t size);

// One stream in the input format (what `decode` reads back).
std::vector<uint8_t> encode_stream(const TokenStream& stream);

// The answer carrying `tokens`: their text and the edit script.
std::vector<uint8_t> encode_answer(const TokenStream& tokens);

// The answer that aborts the expansion with `message`.
std::vector<uint8_t> encode_abort(std::string_view message);

// An answer read back the way the bridge reads it, with this library's
// lexer in place of the compiler's parser: the tests and the fuzz targets
// check with it that the text and the script give back exactly the trees
// that were encoded.
struct Answer {
  bool aborted = false;
  TokenStream tokens;
  std::string message;
};

// A malformed answer (text that does not lex, an edit that does not fit
// the trees) is an abort error naming the fault.
Result<Answer> decode_answer(const uint8_t* data, size_t size);

}  // namespace platform::wire
