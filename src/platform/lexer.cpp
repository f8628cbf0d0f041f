/*
 * Turns Rust source text into nested token trees in one forward pass, and holds the keyword table
 * that the parser queries. The run loop calls step, which looks at the next character or two and
 * hands over to one scanner; that scanner moves the shared position past what it read and emits
 * the result. Tokens land in the top frame of a stack, and closing a delimiter folds that frame
 * into a single group token in the frame below. Span ids are handed out in step with the table of
 * source ranges, so an id is also an index. A Lexer is good for one run, which moves its results
 * out.
 */
#include "platform/lexer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/int128.h"
#include "platform/lexical.h"
#include "platform/str.h"

namespace platform {

static_assert(kMaxNesting == 256, "kNestingMessage names the limit");

namespace {

// The position of an entry is its bit number in kKeywordsByFirstChar, which is built from this
// table, so the order of entries is free. The flags are operand, then weak.
constexpr Keyword kKeywordTable[] = {
    {"as", false},       {"break", false},   {"const", false},
    {"continue", false}, {"crate", true},    {"else", false},
    {"enum", false},     {"extern", false},  {"false", true},
    {"fn", false},       {"for", false},     {"if", false},
    {"impl", false},     {"in", false},      {"let", false},
    {"loop", false},     {"match", false},   {"mod", false},
    {"move", false},     {"mut", false},     {"pub", false},
    {"ref", false},      {"return", false},  {"self", true},
    {"Self", true},      {"static", false},  {"struct", false},
    {"super", true},     {"trait", false},   {"true", true},
    {"type", false},     {"unsafe", false},  {"use", false},
    {"where", false},    {"while", false},   {"async", false},
    {"await", false},    {"dyn", false},     {"abstract", true},
    {"become", true},    {"box", false},     {"do", true},
    {"final", true},     {"macro", true},    {"override", true},
    {"priv", true},      {"typeof", true},   {"unsized", true},
    {"virtual", true},   {"yield", false},   {"try", true},
    {"gen", true},       {"union", false, /*weak=*/true},
};

// For each first character, the entries of the table that begin with it,
// one bit per entry: a lookup compares only those (at most five).
static_assert(std::size(kKeywordTable) <= 64, "one bit per keyword");
constexpr std::array<uint64_t, 256> kKeywordsByFirstChar = [] {
  std::array<uint64_t, 256> entries{};
  for (size_t i = 0; i < std::size(kKeywordTable); ++i) {
    // Words that share a first letter add their bits to one mask: `match`, `mod`, `move`, `mut`
    // and `macro` all set theirs in the entry for `m`. The cast keeps the index from going
    // negative where char is signed.
    entries[static_cast<unsigned char>(kKeywordTable[i].word[0])] |=
        uint64_t{1} << i;
  }
  return entries;
}();

bool is_hex_digit(char c) {
  return is_digit_char(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the UTF-8 sequence that starts with `c` (1 for anything
// malformed, so scanning always moves on).
size_t utf8_length(char c) {
  // Where char is signed, a byte from 0x80 up is negative and would fail all the comparisons
  // below, hence the cast.
  const auto lead = static_cast<unsigned char>(c);
  if (lead >= 0xf0 && lead < 0xf8) return 4;
  // Bytes from 0xf8 up also reach this test and count as 1. Continuation bytes (0x80 to 0xbf) fall
  // through to the last return.
  if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
  if (lead >= 0xc0) return 2;
  return 1;
}

class Lexer {
 public:
  Lexer(Str text, uint32_t first_span_id)
      : text_(text), next_id_(first_span_id) {
    // Fills the ids below the first one with empty ranges, so that the table's size equals
    // next_id_. With a first id of 1 this is just entry 0, and the first token's range is pushed
    // at index 1.
    out_.spans.resize(first_span_id);
    // The bottom frame collects the top-level tokens. It has no delimiter and stays until the end
    // of the run, so emit has a frame to write to.
    stack_.push_back(Frame{});
  }

  Result<Lexed> run() {
    while (pos_ < text_.size()) {
      RETURN_IF_ERROR(step());
    }
    // A frame above the bottom one is a group still open at the end of the text; the error points
    // at the innermost one's opening delimiter.
    if (stack_.size() > 1) {
      return fail("this file contains an unclosed delimiter",
                  stack_.back().open);
    }
    out_.tokens = std::move(stack_.back().tokens);
    return std::move(out_);
  }

 private:
  // A group being read: its delimiter, the byte offset where it opened, the span id reserved for
  // it, and the tokens found so far.
  struct Frame {
    Delimiter delimiter = Delimiter::None;
    size_t open = 0;
    uint32_t id = 0;
    TokenStream tokens;
  };

  // Reads past the end give a NUL, which matches no character the scanners look for, so they can
  // look ahead without checking the length first.
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  // The error carries the call-site span, so the byte offset in the message is what tells where in
  // the text it happened.
  Error fail(String message, size_t byte) const {
    return error_at(call_site,
                    message + " (byte " + to_decimal(byte) + ")");
  }

  // The id taken must equal the index pushed, so nothing else may add to out_.spans or advance
  // next_id_ during a run.
  Span new_span(size_t begin, size_t end) {
    uint32_t id = next_id_++;
    out_.spans.push_back(SourceRange{static_cast<uint32_t>(begin),
                                     static_cast<uint32_t>(end)});
    return Span{id};
  }

  void emit(TokenTree tree) { stack_.back().tokens.push_back(std::move(tree)); }

  void emit_literal(size_t begin) {
    emit(make_literal(text_.substr(begin, pos_ - begin),
                      new_span(begin, pos_)));
  }

  void skip_ident_chars() {
    while (pos_ < text_.size() && is_ident_continue_char(at(pos_))) ++pos_;
  }

  // A literal may carry a suffix written right after it (`1u8`, `"a"x`).
  void skip_suffix() {
    if (is_ident_start_char(at(pos_))) skip_ident_chars();
  }

  // Reads one token, comment or space. Each successful call moves pos_ forward by at least one
  // byte, which is what ends the loop in run.
  Status step() {
    const char c = at(pos_);
    if (is_space_char(c)) {
      ++pos_;
      return ok_status();
    }
    // Comments are tested before punctuation because `/` is a punctuation character too. The same
    // holds for `'` below, which must reach char_or_lifetime and not punct.
    if (c == '/' && at(pos_ + 1) == '/') return line_comment();
    if (c == '/' && at(pos_ + 1) == '*') return block_comment();
    if (c == '(' || c == '[' || c == '{') return open_group(c);
    if (c == ')' || c == ']' || c == '}') return close_group(c);
    if (is_ident_start_char(c)) return ident_or_prefixed_literal();
    if (is_digit_char(c)) return number();
    if (c == '"') return quoted(pos_, pos_ + 1, '"');
    if (c == '\'') return char_or_lifetime();
    if (is_punct_char(c)) return punct();
    return fail("unknown start of token", pos_);
  }

  Status open_group(char c) {
    // Frames above the top level are the nesting depth.
    if (stack_.size() > kMaxNesting) {
      return fail(String(kNestingMessage), pos_);
    }
    Frame frame;
    frame.delimiter = delimiter_of(c);
    frame.open = pos_;
    // The id is reserved at the opening delimiter, so a group's id is lower than those of its
    // contents. The range covers only that delimiter until close_group extends it.
    frame.id = new_span(pos_, pos_ + 1).id;
    stack_.push_back(std::move(frame));
    ++pos_;
    return ok_status();
  }

  Status close_group(char c) {
    const Delimiter delimiter = delimiter_of(c);
    // Only the bottom frame is left, so there is no group to close; popping it would leave emit
    // without a frame.
    if (stack_.size() == 1) {
      return fail(String("unexpected closing delimiter: `") + c + "`",
                  pos_);
    }
    if (stack_.back().delimiter != delimiter) {
      return fail(String("mismatched closing delimiter: `") + c + "`",
                  pos_);
    }
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    ++pos_;
    // For `(a)` at byte 0 the range grows from [0, 1) to [0, 3).
    out_.spans[frame.id].end = static_cast<uint32_t>(pos_);
    // The frame has been popped, so this adds the group to the enclosing frame.
    emit(make_group(frame.delimiter, std::move(frame.tokens),
                    Span{frame.id}));
    return ok_status();
  }

  Status line_comment() {
    const size_t begin = pos_;
    size_t end = text_.find('\n', pos_);
    if (end == Str::npos) end = text_.size();
    // Stops on the newline, which the next step skips as a space.
    pos_ = end;
    // Exactly three slashes make an outer doc comment; `////` is a plain one.
    const bool outer = at(begin + 2) == '/' && at(begin + 3) != '/';
    const bool inner = at(begin + 2) == '!';
    if (!outer && !inner) return ok_status();
    Str body = text_.substr(begin + 3, end - (begin + 3));
    // Keeps the carriage return of a CRLF line ending out of the doc text.
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    emit_doc(body, inner, begin, end);
    return ok_status();
  }

  Status block_comment() {
    const size_t begin = pos_;
    size_t i = pos_ + 2;
    int depth = 1;
    while (i < text_.size()) {
      if (at(i) == '/' && at(i + 1) == '*') {
        ++depth;
        i += 2;
      } else if (at(i) == '*' && at(i + 1) == '/') {
        i += 2;
        if (--depth == 0) break;
      } else {
        ++i;
      }
    }
    if (depth != 0) return fail("unterminated block comment", begin);
    pos_ = i;
    // `/**/` and `/***…` are plain comments.
    const bool outer = at(begin + 2) == '*' && at(begin + 3) != '*' &&
                       i - begin > 4;
    const bool inner = at(begin + 2) == '!';
    if (!outer && !inner) return ok_status();
    emit_doc(text_.substr(begin + 3, i - 2 - (begin + 3)), inner, begin, i);
    return ok_status();
  }

  // The compiler hands doc comments to macros as `#[doc = "…"]`, with the
  // text escaped as `char::escape_debug` does.
  void emit_doc(Str body, bool inner, size_t begin, size_t end) {
    emit(make_punct('#', Spacing::Alone, new_span(begin, end)));
    if (inner) emit(make_punct('!', Spacing::Alone, new_span(begin, end)));
    // Taken before the spans of the contents, to give the same id order as a group read from
    // source. All tokens of one doc comment cover the whole comment but have ids of their own:
    // five for `///x`, six for `//!x`.
    const Span group_span = new_span(begin, end);
    TokenStream inside;
    inside.push_back(make_ident("doc", new_span(begin, end)));
    inside.push_back(make_punct('=', Spacing::Alone, new_span(begin, end)));
    inside.push_back(make_literal(
        "\"" + escape_debug(body, /*escape_single_quote=*/true) + "\"",
        new_span(begin, end)));
    emit(make_group(Delimiter::Bracket, std::move(inside), group_span));
  }

  // `r"…"`, `r#"…"#`, `br…`, `cr…` from `quote_at` (the first `#` or `"`).
  Status raw_string(size_t begin, size_t quote_at) {
    size_t hashes = 0;
    while (at(quote_at + hashes) == '#') ++hashes;
    size_t i = quote_at + hashes + 1;  // past the opening quote
    while (i < text_.size()) {
      if (at(i) == '"') {
        size_t h = 0;
        while (h < hashes && at(i + 1 + h) == '#') ++h;
        // A quote with fewer hashes after it than the opening had is part of the text: in
        // `r##"a"#b"##` the quote after `a` is passed over. Backslashes have no meaning here.
        if (h == hashes) {
          pos_ = i + 1 + hashes;
          skip_suffix();
          emit_literal(begin);
          return ok_status();
        }
      }
      ++i;
    }
    return fail("unterminated raw string", begin);
  }

  // A literal closed by `close` with backslash escapes; `body` is just past
  // the opening quote.
  Status quoted(size_t begin, size_t body, char close) {
    size_t i = body;
    while (i < text_.size()) {
      if (at(i) == '\\') {
        // Steps over the escaped character too, so `\"` does not close the literal. A backslash at
        // the very end takes i past the text, which ends the loop and reports the literal as
        // unterminated.
        i += 2;
        continue;
      }
      if (at(i) == close) {
        pos_ = i + 1;
        skip_suffix();
        emit_literal(begin);
        return ok_status();
      }
      if (close == '\'' && at(i) == '\n') break;
      ++i;
    }
    return fail(close == '"' ? "unterminated double quote string"
                             : "unterminated character literal",
                begin);
  }

  // True when the `#`s from `i` end in a quote: a raw string, not `r#ident`.
  bool raw_string_follows(size_t i) const {
    while (at(i) == '#') ++i;
    return at(i) == '"';
  }

  Status ident_or_prefixed_literal() {
    const size_t begin = pos_;
    const char c = at(pos_);
    const char next = at(pos_ + 1);
    // Prefixed literals are tried before identifiers, since `r`, `b` and `c` also start plain
    // words. `r#type` fails this test because its hash is followed by a letter, and goes on to
    // ident.
    if (c == 'r' && raw_string_follows(pos_ + 1)) {
      return raw_string(begin, pos_ + 1);
    }
    if ((c == 'b' || c == 'c') && next == 'r' &&
        raw_string_follows(pos_ + 2)) {
      return raw_string(begin, pos_ + 2);
    }
    if ((c == 'b' || c == 'c') && next == '"') {
      return quoted(begin, pos_ + 2, '"');
    }
    if (c == 'b' && next == '\'') return quoted(begin, pos_ + 2, '\'');
    return ident();
  }

  void skip_digits(bool hex) {
    while (pos_ < text_.size() &&
           ((hex ? is_hex_digit(at(pos_)) : is_digit_char(at(pos_))) ||
            at(pos_) == '_')) {
      ++pos_;
    }
  }

  Status number() {
    const size_t begin = pos_;
    const char radix = at(pos_ + 1);
    // Returns before the float rules below, so in `0x1e+3` the `e` is a hex digit and the literal
    // ends before the `+`.
    if (at(pos_) == '0' && (radix == 'x' || radix == 'o' || radix == 'b')) {
      pos_ += 2;
      skip_digits(radix == 'x');
      skip_suffix();
      emit_literal(begin);
      return ok_status();
    }
    skip_digits(false);
    // `1.5` and `0.` are floats; `1..2`, `1.foo` and `1.e3` are not.
    const char after_dot = at(pos_ + 1);
    if (at(pos_) == '.' && after_dot != '.' &&
        !is_ident_start_char(after_dot)) {
      ++pos_;
      if (is_digit_char(at(pos_))) skip_digits(false);
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
      size_t i = pos_ + 1;
      if (at(i) == '+' || at(i) == '-') ++i;
      while (at(i) == '_') ++i;
      // Commits to an exponent only once a digit is found. In `1e+x` pos_ stays on the `e`, which
      // skip_suffix then takes as a suffix, leaving `+` as a token of its own.
      if (is_digit_char(at(i))) {
        pos_ = i;
        skip_digits(false);
      }
    }
    skip_suffix();
    emit_literal(begin);
    return ok_status();
  }

  // An identifier from `pos_`, a leading `r#` making it raw.
  Status ident() {
    const size_t begin = pos_;
    bool raw = false;
    if (at(pos_) == 'r' && at(pos_ + 1) == '#' &&
        is_ident_start_char(at(pos_ + 2))) {
      raw = true;
      pos_ += 2;
    }
    const size_t name = pos_;
    skip_ident_chars();
    // The text leaves out `r#` but the span includes it: `r#type` gives the name `type`, marked
    // raw, over six bytes.
    TokenTree tree =
        make_ident(text_.substr(name, pos_ - name), new_span(begin, pos_));
    tree.raw = raw;
    emit(std::move(tree));
    return ok_status();
  }

  Status char_or_lifetime() {
    const size_t begin = pos_;
    if (at(pos_ + 1) == '\\') return quoted(begin, pos_ + 1, '\'');
    const size_t len = utf8_length(at(pos_ + 1));
    // A closing quote right after one whole character decides for a character literal: `'a'` is
    // one, `'a,` a lifetime. Measuring by sequence length lets a multi-byte character such as
    // `'é'` pass.
    if (pos_ + 1 < text_.size() && at(pos_ + 1 + len) == '\'') {
      pos_ += len + 2;
      skip_suffix();
      emit_literal(begin);
      return ok_status();
    }
    if (!is_ident_start_char(at(pos_ + 1))) {
      return fail("unterminated character literal", begin);
    }
    // A lifetime arrives as a joint `'` and an identifier.
    emit(make_punct('\'', Spacing::Joint, new_span(begin, begin + 1)));
    ++pos_;
    return ident();
  }

  Status punct() {
    const size_t begin = pos_;
    const char c = at(pos_);
    ++pos_;
    // pos_ is already past the character, so these are the two that follow it. In `+= ` the `+` is
    // joint and the `=` is alone.
    const bool joint = punct_joins(at(pos_), at(pos_ + 1));
    emit(make_punct(c, joint ? Spacing::Joint : Spacing::Alone,
                    new_span(begin, pos_)));
    return ok_status();
  }

  Str text_;
  size_t pos_ = 0;
  uint32_t next_id_;
  Lexed out_;
  Vec<Frame> stack_;
};

// Recurses once per level of grouping, which kMaxNesting bounds for streams that come from lex.
void reset_spans(TokenStream& stream) {
  for (TokenTree& tree : stream) {
    tree.span = call_site;
    if (tree.is_group()) reset_spans(tree.stream);
  }
}

}  // namespace

const Keyword* find_keyword(Str word) {
  if (word.empty()) return nullptr;
  // The parser asks for every identifier it reads, so the first character
  // picks the entries to compare.
  uint64_t entries = kKeywordsByFirstChar[static_cast<unsigned char>(word[0])];
  // Clearing the lowest set bit moves on to the next candidate in table order: `mut` is compared
  // with `match`, `mod` and `move` before it matches.
  for (; entries != 0; entries &= entries - 1) {
    const Keyword& keyword = kKeywordTable[std::countr_zero(entries)];
    if (keyword.word == word) return &keyword;
  }
  return nullptr;
}

bool is_keyword(Str word) {
  const Keyword* keyword = find_keyword(word);
  return keyword != nullptr && !keyword->weak;
}

// Any character other than a parenthesis or bracket yields Brace, so callers must check first that
// they have a delimiter.
Delimiter delimiter_of(char c) {
  return c == '(' || c == ')'   ? Delimiter::Parenthesis
         : c == '[' || c == ']' ? Delimiter::Bracket
                                : Delimiter::Brace;
}

Result<Lexed> lex(Str text, uint32_t first_span_id) {
  // An id of 0 would make the first token indistinguishable from the call site.
  if (first_span_id == 0) {
    return abort_error("lex: span ids start at 1; 0 is the call site");
  }
  return Lexer(text, first_span_id).run();
}

Result<TokenStream> lex_call_site(Str text) {
  Result<Lexed> lexed = lex(text);
  if (!lexed.ok()) {
    // An ordinary lexing error becomes an abort error here, with the whole text quoted, since its
    // byte offset refers to text the user did not write.
    return abort_error("malformed generated text `" + String(text) +
                       "`: " + lexed.error().message);
  }
  TokenStream tokens = std::move(lexed->tokens);
  // The ranges in lexed->spans are dropped on return, so ids pointing into them must not remain in
  // the tokens.
  reset_spans(tokens);
  return tokens;
}

}  // namespace platform
