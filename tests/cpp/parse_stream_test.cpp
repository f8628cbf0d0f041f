// The parser's toolkit: the lookahead's message, the list readers and the
// reading of a group's contents, on small fixtures with real spans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lexer.h"
#include "platform/syntax.h"

namespace platform {
namespace {

// Keeps a fixture's text beside its tokens and span table, so that a test can check an error's
// position as the source text it covers instead of as a bare span id.
struct Source {
  std::string text;
  Lexed lexed;

  explicit Source(std::string source) : text(std::move(source)) {
    // Lexes the member `text`, because the parameter `source` has already been moved from. A lex
    // failure is recorded without ending the test: `lexed` stays empty and the checks that follow
    // run on no tokens.
    Result<Lexed> result = lex(text);
    EXPECT_TRUE(result.ok()) << text << ": " << result.error().message;
    if (result.ok()) lexed = std::move(result).value();
  }
  const TokenStream& tokens() const { return lexed.tokens; }
  // The source text under `span`; "<call site>" for span 0.
  std::string at(Span span) const {
    // Span ids index `lexed.spans` directly, with 0 reserved for the call site. An id past the
    // table gives the same answer instead of reading out of bounds.
    if (span.id == 0 || span.id >= lexed.spans.size()) return "<call site>";
    SourceRange r = lexed.spans[span.id];
    // The range is half-open: `fn` in `fn f` is 0 to 2, so substr takes two characters from 0.
    return text.substr(r.begin, r.end - r.begin);
  }
};

// ---------------------------------------------------------------- lookahead

// Which peeks a case makes, in order, before giving up.
enum class Peek { Comma, Struct, Enum, Union, Paren, Brace, Bracket, Invisible };

// Turns a table's Peek value into the real call on `la`, so that a case can hold its sequence of
// peeks as data.
bool peek(Lookahead& la, Peek p) {
  switch (p) {
    case Peek::Comma: return la.peek_punct(',');
    case Peek::Struct: return la.peek_ident("struct");
    case Peek::Enum: return la.peek_ident("enum");
    case Peek::Union: return la.peek_ident("union");
    case Peek::Paren: return la.peek_group(Delimiter::Parenthesis);
    case Peek::Brace: return la.peek_group(Delimiter::Brace);
    case Peek::Bracket: return la.peek_group(Delimiter::Bracket);
    case Peek::Invisible: return la.peek_group(Delimiter::None);
  }
  // Each enumerator returns from the switch; this covers a value outside the enum.
  return false;
}

TEST(Lookahead, MessageListsEveryPeekInOrder) {
  struct Case {
    const char* text;
    std::vector<Peek> peeks;
    const char* message;
    const char* at;
  };
  // Two alternatives are joined by `or`; from three on, commas come first and `or` stands before
  // the last. Punctuation, words and opening delimiters are quoted, but the invisible group has no
  // character to show and is described in words.
  const Case cases[] = {
      {"x", {Peek::Comma}, "expected `,`", "x"},
      {"x", {Peek::Struct, Peek::Enum}, "expected `struct` or `enum`", "x"},
      {"fn f", {Peek::Struct, Peek::Enum, Peek::Union},
       "expected `struct`, `enum` or `union`", "fn"},
      {"x", {Peek::Paren, Peek::Brace, Peek::Bracket, Peek::Comma},
       "expected `(`, `{`, `[` or `,`", "x"},
      {"x", {Peek::Invisible, Peek::Comma},
       "expected invisible group or `,`", "x"},
      // At the end the message says so and points at the scope.
      {"", {Peek::Brace, Peek::Comma},
       "unexpected end of input, expected `{` or `,`", "<call site>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Lookahead la(in);
    // All peeks of a case go to the same Lookahead, since its error lists what that object was
    // asked, in that order. Each fixture is chosen so that none of them match.
    for (Peek p : c.peeks) EXPECT_FALSE(peek(la, p));
    Error error = la.error();
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(src.at(error.first), c.at);
    EXPECT_FALSE(error.abort);
  }
}

TEST(Lookahead, AMatchingPeekIsStillListed) {
  // `union` matches as a word, but the parser wants a name after it: the
  // message must still offer `union`.
  Source src("union;");
  ParseStream in(src.tokens());
  Lookahead la(in);
  EXPECT_FALSE(la.peek_ident("struct"));
  EXPECT_TRUE(la.peek_ident("union"));
  EXPECT_EQ(la.error().message, "expected `struct` or `union`");
}

TEST(Lookahead, PeeksTakeNothing) {
  Source src("{} ,");
  ParseStream in(src.tokens());
  Lookahead la(in);
  EXPECT_FALSE(la.peek_punct(','));
  EXPECT_TRUE(la.peek_group(Delimiter::Brace));
  // remaining() counts top-level trees: the empty brace group is one and the comma the other, so
  // neither the failed peek nor the successful one advanced the stream.
  EXPECT_EQ(in.remaining(), 2u);
}

TEST(Lookahead, SingleTokensAndDescriptionsReadLikeTheLookahead) {
  Source src("x");
  ParseStream in(src.tokens());
  // expected_token puts its argument in backticks, while expected uses the description as it
  // stands.
  EXPECT_EQ(in.expected_token("::").message, "expected `::`");
  EXPECT_EQ(in.expected("identifier").message, "expected identifier");
  // Takes the only token, so the next message is made at the end of the stream and gains the
  // end-of-input prefix.
  in.step();
  EXPECT_EQ(in.expected_token(">").message,
            "unexpected end of input, expected `>`");
}

// ---------------------------------------------------------------- lists

// Reads identifiers as elements, collecting them.
struct Idents {
  std::vector<std::string> read;
  Status operator()(ParseStream& in) {
    // Returns on failure before the push, so `read` holds just the elements that parsed: `a,, b`
    // leaves only `a`.
    ASSIGN_OR_RETURN(TokenTree ident, in.parse_ident());
    read.push_back(ident.text);
    return ok_status();
  }
};

// One row for both list readers. A null `error` means the row must parse; `trailing` is checked
// only by the terminated test and `left` only by the separated one.
struct ListCase {
  const char* text;
  std::vector<std::string> read;  // the elements read before success or error
  size_t left = 0;                // trees left after success
  bool trailing = false;          // terminated: ends in a separator
  const char* error = nullptr;
  const char* at = nullptr;
};

TEST(ListReader, TerminatedRunsToTheEndAndAllowsATrailingSeparator) {
  const ListCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,", {"a"}, 0, true},
      {"a, b, c", {"a", "b", "c"}},
      {"a, b,", {"a", "b"}, 0, true},
      {"a b", {"a"}, 0, false, "expected `,`", "b"},
      {"a; b", {"a"}, 0, false, "expected `,`", ";"},
      {", a", {}, 0, false, "expected identifier", ","},
      {"a,, b", {"a"}, 0, false, "expected identifier", ","},
      {"a, type", {"a"}, 0, false, "expected identifier, found keyword `type`",
       "type"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Idents idents;
    // `idents` is inspected after the call, so the reader has to invoke this very object and not a
    // copy of it.
    Result<ListShape> shape = parse_terminated(in, ',', idents);
    // Compared before the branch, so failing rows also check which elements were read ahead of the
    // error.
    EXPECT_EQ(idents.read, c.read);
    if (c.error == nullptr) {
      ASSERT_TRUE(shape.ok()) << shape.error().message;
      // A trailing separator adds no element: `a, b,` gives two elements with trailing_separator
      // set.
      EXPECT_EQ(shape->elements, c.read.size());
      EXPECT_EQ(shape->trailing_separator, c.trailing);
      EXPECT_TRUE(in.at_end());
    } else {
      ASSERT_FALSE(shape.ok());
      EXPECT_EQ(shape.error().message, c.error);
      EXPECT_EQ(src.at(shape.error().first), c.at);
    }
  }
}

TEST(ListReader, SeparatedNonemptyStopsWhereNoSeparatorFollows) {
  // This reader leaves what it can't use to its caller. In `a + b , c` it reads `a` and `b`, sees
  // a comma where a `+` would continue the list, and succeeds with the comma and `c` still in the
  // stream.
  const ListCase cases[] = {
      {"a", {"a"}},
      {"a + b + c", {"a", "b", "c"}},
      {"a b", {"a"}, 1},
      {"a + b , c", {"a", "b"}, 2},
      {"", {}, 0, false, "unexpected end of input, expected identifier",
       "<call site>"},
      {"+ a", {}, 0, false, "expected identifier", "+"},
      // A separator promises another element.
      {"a +", {"a"}, 0, false, "unexpected end of input, expected identifier",
       "<call site>"},
      {"a + + b", {"a"}, 0, false, "expected identifier", "+"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    Idents idents;
    Status status = parse_separated_nonempty(in, '+', idents);
    EXPECT_EQ(idents.read, c.read);
    if (c.error == nullptr) {
      ASSERT_TRUE(status.ok()) << status.error().message;
      EXPECT_EQ(in.remaining(), c.left);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.error);
      EXPECT_EQ(src.at(status.error().first), c.at);
    }
  }
}

// ---------------------------------------------------------------- groups

TEST(ParseGroup, LeftoverTreesAreAnErrorAtTheFirst) {
  struct Case {
    const char* text;  // one group
    const char* error;  // nullptr: parses
    const char* at;
  };
  // The callback takes a single identifier, so in `(a b c)` both `b` and `c` are left over and the
  // error names `b`. A leftover group is reported whole, as `(b)`.
  const Case cases[] = {
      {"(a)", nullptr, nullptr},
      {"(a b c)", "unexpected token", "b"},
      {"[a (b)]", "unexpected token", "(b)"},
      // An error at the group's end points at the group.
      {"()", "unexpected end of input, expected identifier", "()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Source src(c.text);
    ParseStream in(src.tokens());
    std::string read;
    // step() takes the group out of `in`, and parse_group runs the callback on a stream over the
    // group's contents. `in` is passed as well because the inner stream inherits state from it.
    Status status = parse_group(in.step(), in, [&read](ParseStream& inner) -> Status {
      ASSIGN_OR_RETURN(TokenTree ident, inner.parse_ident());
      read = ident.text;
      return ok_status();
    });
    if (c.error == nullptr) {
      EXPECT_TRUE(status.ok()) << status.error().message;
      // Shows that the callback really ran, since `read` starts out empty.
      EXPECT_EQ(read, "a");
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.error);
      EXPECT_EQ(src.at(status.error().first), c.at);
    }
  }
}

TEST(ParseGroup, InnerStreamKeepsTheDepthAndTheWorkCounter) {
  Source src("(a, b)");
  uint64_t work = 0;
  ParseStream in(src.tokens());
  // A nonzero depth tells an inherited value from a fresh one. The callback must see exactly 7, so
  // parse_group itself adds no level.
  in.depth = 7;
  // The stream holds only a pointer to the counter, so `work` is declared first and outlives it.
  in.work = &work;
  uint32_t inner_depth = 0;
  Status status = parse_group(in.step(), in, [&](ParseStream& inner) -> Status {
    inner_depth = inner.depth;
    Idents idents;
    RETURN_IF_ERROR(parse_terminated(inner, ',', idents));
    return ok_status();
  });
  ASSERT_TRUE(status.ok()) << status.error().message;
  EXPECT_EQ(inner_depth, 7u);
  // The group, its three trees and their peeks were counted.
  EXPECT_GT(work, 4u);
}

}  // namespace
}  // namespace platform
