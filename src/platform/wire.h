// The byte format in which token streams cross the C ABI.
//
// The Rust bridge (src/lib.rs) flattens the compiler's streams into bytes
// and rebuilds the answer; this is the C++ end, and the one description of
// the format. Little-endian throughout:
//
//   stream  := u32 count, tree*count             (top-level trees)
//   tree    := u8 tag, u32 span id, payload
//     tag 0 ident:   u8 raw (0/1), u32 len, utf-8 name without `r#`
//     tag 1 punct:   u8 char, u8 spacing (0 alone, 1 joint)
//     tag 2 literal: u32 len, text as the compiler prints the literal
//     tag 3 group:   u8 delimiter (0 paren, 1 brace, 2 bracket, 3 none),
//                    u32 child count, tree*count
//     tag 4 text:    u32 len, source text of one or more trees (span id 0)
//   answer  := u8 kind; kind 0: stream; kind 1: u32 len, abort message
//
// Counts are of records, so a text record counts once however many trees
// it holds. Only the answer uses text: each maximal run of consecutive
// trees that carry the call-site span throughout (a group only with all
// of its contents, and never an invisible group) goes as one record that
// the bridge turns into tokens with one parse. A text tree (what prepared
// templates expand to, token_tree.h) is such a tree already: its text is
// copied in, with a space against its neighbours wherever the characters
// at its ends leave one in doubt. The text lexes back to
// exactly those trees, spacing included, and has a space only where two
// tokens would lex as others without one; trees that cannot be written so
// (a negative literal, a joint punctuation before anything but
// punctuation other than `'`, `/` joint before `/` or `*`, a `'` other
// than the tick of a lifetime with a plain name) stay single records.
// Groups within a text record count towards the nesting limit like any
// others.
//
// Why runs and not one text for the whole answer: in the compiler a
// parse costs about what its tokens cost, however many parses there are,
// while a span can only be set on a tree the bridge holds, and taking a
// parsed stream apart to reach one tree carries every tree of that stream
// across and back. Runs cut at the user's tokens carry only those.
//
// Span id 0 is the call site; the bridge numbers every input token from 1
// (groups included) and maps the ids of the answer back. Input is
// untrusted in the sense that a bug on either side must not become
// undefined behaviour here, so decoding checks every length and walks
// with an explicit stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"
#include "platform/optional.h"
#include "platform/str.h"
#include "platform/token_tree.h"
#include "platform/vec.h"

namespace platform::wire {

// A malformed or truncated buffer is an abort error naming the fault;
// a group nested deeper than `kMaxNesting` is a compile error at that
// group's span with `kNestingMessage` (platform/lexical.h).
Result<TokenStream> decode(const uint8_t* data, size_t size);

// One stream in the format above (what `decode` reads back); text trees
// go as the trees they stand for.
Vec<uint8_t> encode_stream(const TokenStream& stream);

// The answer carrying `tokens`, with text runs.
Vec<uint8_t> encode_answer(const TokenStream& tokens);

// The text that trees at the call site go as in an answer's text record,
// as `encode_answer` prints them; none when some tree cannot go as text.
// Templates prepare their hole-free stretches with it.
Optional<String> call_site_text(const TokenStream& trees);

// The answer that aborts the expansion with `message`.
Vec<uint8_t> encode_abort(Str message);

// An answer read back, its text records lexed by this library's lexer in
// place of the compiler's parser: the tests and the fuzz targets check
// with it that an answer gives back exactly the trees that were encoded.
struct Answer {
  bool aborted = false;
  TokenStream tokens;
  String message;
};

// Faults are those of `decode`; byte positions in their messages count
// from the byte after the kind.
Result<Answer> decode_answer(const uint8_t* data, size_t size);

}  // namespace platform::wire
