// The field parser and the bit-argument state machine.
#include <gtest/gtest.h>

#include <string>

#include "bitfield/parsing.h"
#include "platform/lexer.h"
#include "platform/syntax.h"
#include "platform/vec.h"
#include "test_support.h"

namespace {

using bitfield::ArgumentParser;
using bitfield::FieldDefinition;
using platform::Error;
using platform::TokenStream;

// The source text that an error's span range covers; "<call site>" for a
// generated span.
std::string covered(const platform::Lexed& lexed, const std::string& source,
                    const Error& error) {
  // Id 0 marks a span with no place in the source, so it has to be caught before the table lookup
  // below. Either end being generated is enough to give the marker.
  if (error.first.id == 0 || error.last.id == 0) return "<call site>";
  // The text runs from the start of the first token to the end of the last and keeps the blanks
  // between them, so an error over several tokens reads as it was typed, for example "bits(5..=6,
  // rw, stride = 8)".
  uint32_t begin = lexed.spans.at(error.first.id).begin;
  uint32_t end = lexed.spans.at(error.last.id).end;
  return source.substr(begin, end - begin);
}

// ------------------------------------------------------------ state machine

std::string kind_name(ArgumentParser::Kind kind) {
  using Kind = ArgumentParser::Kind;
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a state is added. A state that is not listed prints as "?", which none of the expected
  // call lists contains.
  switch (kind) {
    case Kind::Start: return "Start";
    case Kind::ArrayStart: return "ArrayStart";
    case Kind::Number: return "Number";
    case Kind::NumberDot: return "NumberDot";
    case Kind::NumberDotDot: return "NumberDotDot";
    case Kind::RangeOpen: return "RangeOpen";
    case Kind::BitRange: return "BitRange";
    case Kind::Stride: return "Stride";
    case Kind::StrideAssign: return "StrideAssign";
    case Kind::StrideValue: return "StrideValue";
    case Kind::Read: return "Read";
    case Kind::Write: return "Write";
    case Kind::ReadWrite: return "ReadWrite";
  }
  return "?";
}

// One `on_argument` call: state with payload, "[]" when inside a bracketed
// group, and the group number after "@".
std::string describe_call(const ArgumentParser& state, bool in_array,
                          uint32_t group) {
  using Kind = ArgumentParser::Kind;
  std::string text = kind_name(state.kind);
  // Payload is printed just for these states, and `m` for a finished range alone. "5..=6"
  // therefore gives "BitRange(5,6)" and "5..=" gives "RangeOpen(5)", while a state such as
  // `Stride` shows its bare name.
  switch (state.kind) {
    case Kind::Number:
    case Kind::NumberDot:
    case Kind::NumberDotDot:
    case Kind::RangeOpen:
    case Kind::StrideValue:
      text += "(" + std::to_string(state.n) + ")";
      break;
    case Kind::BitRange:
      text += "(" + std::to_string(state.n) + "," + std::to_string(state.m) +
              ")";
      break;
    default:
      break;
  }
  // The bracket mark goes between the payload and the group number, so the element 4 of "r, [4,
  // 5,]" reads "Number(4)[]@2". The expected strings in the tables depend on this order.
  if (in_array) text += "[]";
  return text + "@" + std::to_string(group);
}

// What one run of the state machine left behind. `calls` keeps the calls made before a failure,
// and `covered` stays empty unless `status` holds an error.
struct WalkResult {
  platform::Vec<std::string> calls;
  platform::Status status = platform::ok_status();
  std::string covered;
};

// Feeds a source text to the state machine as if it stood between the parentheses of an attribute,
// and records each callback as a string. No field, type or storage width is involved here, so
// rules that need them are checked through `parse_one` instead.
WalkResult walk(const std::string& source) {
  WalkResult result;
  platform::Result<platform::Lexed> lexed = platform::lex(source);
  EXPECT_TRUE(lexed.ok()) << source;
  // The expectation above records a failure but does not leave the function, and gtest's fatal
  // assertions cannot be used in a function that returns a value. This return keeps the failed
  // result from being dereferenced.
  if (!lexed.ok()) return result;
  result.status = ArgumentParser::parse_argument_tokens(
      lexed->tokens, false,
      [&result](const ArgumentParser& state, bool in_array, uint32_t group) {
        result.calls.push_back(describe_call(state, in_array, group));
        // The callback accepts every argument, so an error in `status` can only come from the
        // state machine itself.
        return platform::ok_status();
      },
      platform::none);
  if (!result.status.ok()) {
    // The span table belongs to the local `lexed`, so the covered text has to be worked out before
    // this function returns.
    result.covered = covered(*lexed, source, result.status.error());
  }
  return result;
}

// Pins which states reach the callback, in what order and with which group number. The table holds
// accepted input only; unfinished arguments are part of it because they are not refused at this
// level.
TEST(BitfieldArgumentParser, HandsEachFinishedArgumentToTheCallback) {
  struct Case {
    std::string source;
    platform::Vec<std::string> calls;
  };
  // Positions count tokens, and `..=` is three of them. In "5..=6, rw, stride = 8" the number, the
  // operator and the second number take 0 to 4, so the first comma is at 5; `rw` is 6 and the next
  // comma 7; `stride`, `=` and `8` take 8 to 10, so the last argument gets the token count, 11. A
  // trailing comma still yields a final call, in state `Start`, whereas an empty group yields none
  // for its inside.
  const Case cases[] = {
      // The group number of a top-level argument is the position of the
      // comma that ends it, or the token count for the last one.
      {"5..=6, rw, stride = 8",
       {"BitRange(5,6)@5", "ReadWrite@7", "StrideValue(8)@11"}},
      {"5 ..= 6", {"BitRange(5,6)@5"}},
      {"05..=06", {"BitRange(5,6)@5"}},
      {"3", {"Number(3)@1"}},
      {"stride: 8", {"StrideValue(8)@3"}},
      {"r, w", {"Read@1", "Write@3"}},
      // Elements of a group are numbered by the group's position; a group
      // leaves the state of its level untouched and needs no comma.
      {"[0..=3, 8..=11], r",
       {"BitRange(0,3)[]@0", "BitRange(8,11)[]@0", "Start@1", "Read@3"}},
      {"[0..=3, 8..=11] rw",
       {"BitRange(0,3)[]@0", "BitRange(8,11)[]@0", "ReadWrite@2"}},
      {"r, [4, 5,]", {"Read@1", "Number(4)[]@2", "Number(5)[]@2", "Start@3"}},
      // A nested group ends its element in ArrayStart.
      {"[[1, 2]]",
       {"Number(1)[]@0", "Number(2)[]@0", "ArrayStart[]@0", "Start@1"}},
      // Unfinished arguments reach the callback as they stand.
      {"5..", {"NumberDotDot(5)@3"}},
      {"5..=", {"RangeOpen(5)@4"}},
      {"stride", {"Stride@1"}},
      {"stride =", {"StrideAssign@2"}},
      {"", {"Start@0"}},
      {"[]", {"Start@1"}},
      {", 5..=6", {"Start@0", "BitRange(5,6)@6"}},
      {"5..=6,", {"BitRange(5,6)@5", "Start@6"}},
  };
  for (const Case& c : cases) {
    WalkResult result = walk(c.source);
    // gtest evaluates the streamed text only when the expectation fails, so `error()` is not
    // called on a successful status.
    EXPECT_TRUE(result.status.ok())
        << c.source << ": " << result.status.error().message;
    // The whole list is compared, so a missing, extra or reordered call fails the row as much as a
    // wrong state does.
    EXPECT_EQ(result.calls, c.calls) << c.source;
  }
}

// Each row must be refused with one of three messages: an unknown or misplaced word, a token that
// breaks the range syntax, or a literal that is no plain decimal number. The covered text pins the
// error to the single offending token.
TEST(BitfieldArgumentParser, RefusesTokensThatFitNoState) {
  const std::string ident =
      "bitfield!: Invalid ident '{}'. Expected r, rw, w or stride";
  const std::string range =
      "bitfield!: Invalid bit-range. Expected x..=y, for example 6..=10.";
  const std::string number = "bitfield!: Not a valid number in bitrange.";
  auto ident_message = [&ident](const std::string& name) {
    // `replace` changes the string in place, so it works on a copy and the template stays usable
    // for the next row. The 2 is the length of the "{}" placeholder.
    std::string text = ident;
    return text.replace(text.find("{}"), 2, name);
  };
  struct Case {
    std::string source;
    std::string message;
    std::string covered;
  };
  // Which message applies depends on how the text splits into tokens. "1.5" is one literal and
  // fails as a number, while "-1" starts with a separate `-` and fails as a range. In "5..6" the
  // two dots are accepted and the error falls on the 6, where `=` was due. A word that is valid by
  // itself is still refused after a finished argument, as `rw` is in "5..=6 rw".
  const Case cases[] = {
      {"x", ident_message("x"), "x"},
      {"r w", ident_message("w"), "w"},
      {"5..=6 rw", ident_message("rw"), "rw"},
      {"r#rw", ident_message("r#rw"), "r#rw"},
      {"true", ident_message("true"), "true"},
      // Inside a group identifiers are never read.
      {"[r]", ident_message("r"), "r"},
      {"[stride = 8]", ident_message("stride"), "stride"},
      {"5..6", range, "6"},
      {"..=6", range, "."},
      {"5..=6..", range, "."},
      {"5 + 6", range, "+"},
      {"-1", range, "-"},
      {"r 5", range, "5"},
      {"0..=3, stride 8", range, "8"},
      {"stride = 8 9", range, "9"},
      {"0x10..=0x12", number, "0x10"},
      {"1_0..=12", number, "1_0"},
      {"5usize", number, "5usize"},
      {"5u8", number, "5u8"},
      {"1.5", number, "1.5"},
      {"\"5\"", number, "\"5\""},
      {"'5'", number, "'5'"},
      {"[3..=0x4]", number, "0x4"},
      {"99999999999999999999", number, "99999999999999999999"},
      {"stride = 0b1", number, "0b1"},
  };
  for (const Case& c : cases) {
    WalkResult result = walk(c.source);
    // This has to be a fatal assertion, because the lines below read the error, which exists only
    // after a failure.
    ASSERT_FALSE(result.status.ok()) << c.source;
    // `abort` separates two kinds of failure: false for an error reported at a span in the user's
    // source, true for one that ends the parse with a bare message. Everything in this table is of
    // the first kind.
    EXPECT_FALSE(result.status.error().abort) << c.source;
    EXPECT_EQ(result.status.error().message, c.message) << c.source;
    EXPECT_EQ(result.covered, c.covered) << c.source;
  }
}

// `r` is handed over when its comma is reached, `x` is refused as soon as it is read, and `w` is
// never looked at. Calls made before an error are not taken back, so a callback with side effects
// has already acted on the earlier arguments.
TEST(BitfieldArgumentParser, StopsAtTheFirstError) {
  WalkResult result = walk("r, x, w");
  ASSERT_FALSE(result.status.ok());
  EXPECT_EQ(result.covered, "x");
  EXPECT_EQ(result.calls, platform::Vec<std::string>{"Read@1"});
}

// Only square brackets form a group of bit ranges. Parentheses and braces abort instead of giving
// an error at a span, and do so after a finished argument too, as in "r, (1)". No covered text is
// checked, since the abort is judged by its message.
TEST(BitfieldArgumentParser, AbortsOnAGroupThatIsNoArrayExpression) {
  for (std::string source : {"(5..=6)", "{5}", "r, (1)"}) {
    WalkResult result = walk(source);
    ASSERT_FALSE(result.status.ok()) << source;
    EXPECT_TRUE(result.status.error().abort) << source;
    EXPECT_EQ(result.status.error().message,
              "called `Result::unwrap()` on an `Err` value: expected square "
              "brackets")
        << source;
  }
}

// Calls the number reader directly, without the state machine around it. Leading zeros do not
// switch to octal, so "007" is 7, and suffixes, prefixes, underscores and exponents are refused.
// The largest accepted value is 2^64 - 1; one more is refused rather than wrapped to 0. The table
// relies on a 64-bit `size_t`.
TEST(BitfieldArgumentParser, ReadsOnlyPlainDecimalNumbers) {
  struct Case {
    std::string text;
    platform::Optional<size_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"5", 5},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", platform::none},
      {"5usize", platform::none},
      {"0x10", platform::none},
      {"1_0", platform::none},
      {"1e3", platform::none},
  };
  for (const Case& c : cases) {
    platform::Result<size_t> value =
        ArgumentParser::parse_literal_number(platform::make_literal(c.text));
    // An empty `value` in the table means that the text must be refused. The fatal check in this
    // branch guards the dereference after it.
    if (c.value.has_value()) {
      ASSERT_TRUE(value.ok()) << c.text;
      EXPECT_EQ(*value, *c.value) << c.text;
    } else {
      EXPECT_FALSE(value.ok()) << c.text;
    }
  }
}

// ------------------------------------------------------------ field parser

// The item refers to `lexed.tokens`. A moved vector keeps its trees where
// they are, so a parsed struct may be moved but not copied.
struct ParsedStruct {
  ParsedStruct() = default;
  ParsedStruct(ParsedStruct&&) = default;
  ParsedStruct& operator=(ParsedStruct&&) = default;
  // A copy would own new tokens while its item still pointed at the trees of the object it was
  // copied from, and those references would dangle once that object was gone.
  ParsedStruct(const ParsedStruct&) = delete;
  ParsedStruct& operator=(const ParsedStruct&) = delete;

  std::string source;
  platform::Lexed lexed;
  platform::Item item;
};

// `fields` is the inside of a struct's braces.
ParsedStruct parse_struct(const std::string& fields) {
  ParsedStruct parsed;
  // The complete text is stored, wrapper included, because span offsets count from its first
  // character. Keeping only `fields` would shift everything `covered` cuts out by the length of
  // "struct S { ".
  parsed.source = "struct S { " + fields + " }";
  platform::Result<platform::Lexed> lexed = platform::lex(parsed.source);
  EXPECT_TRUE(lexed.ok()) << parsed.source;
  if (!lexed.ok()) return parsed;
  // The tokens move to their final owner before the item is parsed from them. Parsing from the
  // local result first would work only as long as the move left the trees in place.
  parsed.lexed = std::move(lexed).value();
  platform::Result<platform::Item> item =
      platform::parse_item(parsed.lexed.tokens);
  EXPECT_TRUE(item.ok()) << parsed.source << ": " << item.error().message;
  // On a failed parse the item stays default-constructed. Callers still get a `ParsedStruct`, so
  // they check the number of fields before they index into them.
  if (item.ok()) parsed.item = std::move(item).value();
  return parsed;
}

std::string text_of(platform::TokenSlice tokens) {
  return platform::to_string(tokens);
}

// A whole definition in one line, so a table row states every member.
std::string describe(const FieldDefinition& f) {
  // Optional members print as "-" when absent, so a member that is set by mistake shows up as a
  // difference. The format has to stay in step with the expected strings of the field table, which
  // are compared as whole lines.
  std::string text = "name=" + platform::to_string(f.name) + " ranges=";
  // Ranges are stored half-open, although the attribute syntax is inclusive: `3..=3` prints as
  // [3,4) and `8..=23` as [8,24). Several ranges follow each other in the order they were written.
  for (const bitfield::BitRange& range : f.bit_ranges) {
    text += "[" + std::to_string(range.start) + "," +
            std::to_string(range.end) + ")";
  }
  // Element count first, then stride: `[u2; 2]` with `stride = 8` prints as "2x8".
  if (f.array) {
    text += " array=" + std::to_string(f.array->count) + "x" +
            std::to_string(f.array->stride);
  }
  // "-" and "0" mean different things here. A `bool` has the width 0, while a user type such as
  // `Mode` has no width at all.
  text += " int_width=" +
          (f.int_width ? std::to_string(*f.int_width) : std::string("-"));
  text += " type_bits=" + std::to_string(f.type_bits);
  text += " unsigned=" + (f.unsigned_field_type
                              ? text_of(*f.unsigned_field_type)
                              : std::string("-"));
  text += " read=" + (f.read_type ? text_of(*f.read_type)
                                  : std::string("-"));
  text += " write=" + (f.write_type ? text_of(*f.write_type)
                                    : std::string("-"));
  text += " raw=" + text_of(f.raw_type_tokens);
  text += " enum=";
  // Kind and type have to agree: an `Enum` carries a type and any other kind carries none. The two
  // bracketed markers stand for the combinations that break this, and as no row expects them, such
  // a definition fails its comparison.
  if (f.enum_type.kind == bitfield::CustomType::Kind::Enum) {
    text += f.enum_type.type ? text_of(f.enum_type.type->tokens) : "<none>";
  } else {
    text += f.enum_type.type ? "<type on Absent>" : "-";
  }
  text += " docs=" + std::to_string(f.doc_attrs.size());
  text += f.is_plain_int ? " plain" : " odd";
  return text;
}

// Result of one parse, kept as text so that it can outlive the parsed struct whose tokens the
// definition and the error refer to.
struct FieldOutcome {
  bool ok = false;
  std::string description;  // when ok
  Error error;              // otherwise
  std::string covered;
};

// Parses a struct with one field and reduces the outcome to what the tables compare.
// `built_in_size` is the storage width in bits that the field has to fit into.
FieldOutcome parse_one(size_t built_in_size, const std::string& field) {
  FieldOutcome outcome;
  ParsedStruct parsed = parse_struct(field);
  // Guards the index 0 below, for a text that did not parse or that holds more than one field. The
  // recorded failure names the text, and the outcome returned is one that is not ok.
  if (parsed.item.fields.fields.size() != 1) {
    ADD_FAILURE() << "expected one field in " << field;
    return outcome;
  }
  platform::Result<FieldDefinition> result =
      bitfield::parsing::parse_field(built_in_size,
                                     parsed.item.fields.fields[0]);
  outcome.ok = result.ok();
  if (result.ok()) {
    // The definition can still point into the tokens of `parsed`, so it is turned into text while
    // `parsed` is alive. The same holds for the span table used in the other branch.
    outcome.description = describe(*result);
  } else {
    outcome.error = result.error();
    outcome.covered = covered(parsed.lexed, parsed.source, outcome.error);
  }
  return outcome;
}

// The accepted side of the field parser. Each row gives the storage width, a field as a user would
// write it and the complete definition expected from it, so a change to one member shows even in
// rows written for another.
TEST(BitfieldFieldParser, BuildsTheDefinitionOfEachKindOfField) {
  struct Case {
    size_t built_in_size;
    std::string field;
    std::string expected;
  };
  // The bits of all ranges add up to the field's width: `[0..=3, 8..=11]` is 4 + 4 = 8 and suits a
  // `u8`. A user type has no width of its own, so its raw type is the next built-in integer that
  // holds the bits: 3 bits give `u8` and 33 give `u64`. `Option<Mode>` reads as a `Result` that
  // carries this raw type as its error, but is written as plain `Mode`. A signed integer also
  // records its unsigned counterpart.
  const Case cases[] = {
      {8, "#[bit(3, rw)] flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=bool "
       "write=bool raw=bool enum=- docs=0 plain"},
      {8, "#[bits(3..=3, r)] flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=bool "
       "write=- raw=bool enum=- docs=0 plain"},
      {32, "#[bits(8..=23, w)] pub value: u16",
       "name=value ranges=[8,24) int_width=16 type_bits=16 unsigned=- "
       "read=- write=u16 raw=u16 enum=- docs=0 plain"},
      {8, "#[bits(0..=7, rw)] v: i8",
       "name=v ranges=[0,8) int_width=8 type_bits=8 unsigned=u8 read=i8 "
       "write=i8 raw=i8 enum=- docs=0 plain"},
      {128, "#[bits(0..=127, rw)] v: i128",
       "name=v ranges=[0,128) int_width=128 type_bits=128 unsigned=u128 "
       "read=i128 write=i128 raw=i128 enum=- docs=0 plain"},
      {16, "#[bits(4..=15, rw)] x: u12",
       "name=x ranges=[4,16) int_width=12 type_bits=12 unsigned=- read=u12 "
       "write=u12 raw=u12 enum=- docs=0 odd"},
      // A signed odd width is no built-in type.
      {8, "#[bits(0..=2, r)] x: i3",
       "name=x ranges=[0,3) int_width=- type_bits=3 unsigned=- read=i3 "
       "write=- raw=u8 enum=i3 docs=0 odd"},
      {8, "#[bits(0..=2, rw)] m: Mode",
       "name=m ranges=[0,3) int_width=- type_bits=3 unsigned=- read=Mode "
       "write=Mode raw=u8 enum=Mode docs=0 odd"},
      {16, "#[bits(0..=15, rw)] m: Mode<u8>",
       "name=m ranges=[0,16) int_width=- type_bits=16 unsigned=- "
       "read=Mode<u8> write=Mode<u8> raw=u16 enum=Mode<u8> docs=0 plain"},
      // Built-in names are judged as printed words: a raw name, a leading
      // `::` or a raw `Option` makes a user type.
      {8, "#[bits(0..=7, rw)] x: r#u8",
       "name=x ranges=[0,8) int_width=- type_bits=8 unsigned=- read=r#u8 "
       "write=r#u8 raw=u8 enum=r#u8 docs=0 plain"},
      {8, "#[bits(0..=2, rw)] x: ::u3",
       "name=x ranges=[0,3) int_width=- type_bits=3 unsigned=- read=::u3 "
       "write=::u3 raw=u8 enum=::u3 docs=0 odd"},
      {8, "#[bits(0..=7, rw)] m: r#Option<Mode>",
       "name=m ranges=[0,8) int_width=- type_bits=8 unsigned=- "
       "read=r#Option<Mode> write=r#Option<Mode> raw=u8 enum=r#Option<Mode> "
       "docs=0 plain"},
      // One bit is no plain integer even though u8 holds it.
      {8, "#[bit(5, rw)] m: Mode",
       "name=m ranges=[5,6) int_width=- type_bits=1 unsigned=- read=Mode "
       "write=Mode raw=u8 enum=Mode docs=0 odd"},
      {8, "#[bits(0..=7, rw)] m: Option<Mode>",
       "name=m ranges=[0,8) int_width=- type_bits=8 unsigned=- "
       "read=::core::result::Result<Mode, u8> write=Mode raw=u8 enum=Mode docs=0 plain"},
      {64, "#[bits(0..=32, r)] m: Option<kinds::Mode>",
       "name=m ranges=[0,33) int_width=- type_bits=33 unsigned=- "
       "read=::core::result::Result<kinds::Mode, u64> write=- raw=u64 "
       "enum=kinds::Mode docs=0 odd"},
      // Arrays: the stride defaults to the element's bits; the storage
      // width, not the declared width, bounds the elements.
      {16, "#[bits(0..=2, rw)] a: [u3; 5]",
       "name=a ranges=[0,3) array=5x3 int_width=3 type_bits=3 unsigned=- "
       "read=u3 write=u3 raw=u3 enum=- docs=0 odd"},
      {16, "#[bits(5..=6, rw, stride = 8)] a: [u2; 2]",
       "name=a ranges=[5,7) array=2x8 int_width=2 type_bits=2 unsigned=- "
       "read=u2 write=u2 raw=u2 enum=- docs=0 odd"},
      {16, "#[bits(0..=3, stride: 4, stride = 8, r)] a: [u4; 02]",
       "name=a ranges=[0,4) array=2x8 int_width=4 type_bits=4 unsigned=- "
       "read=u4 write=- raw=u4 enum=- docs=0 odd"},
      {8, "#[bit(0, rw)] a: [bool; 8]",
       "name=a ranges=[0,1) array=8x1 int_width=0 type_bits=0 unsigned=- "
       "read=bool write=bool raw=bool enum=- docs=0 plain"},
      {16, "#[bits(0..=1, rw)] a: [Mode; 3]",
       "name=a ranges=[0,2) array=3x2 int_width=- type_bits=2 unsigned=- "
       "read=Mode write=Mode raw=u8 enum=Mode docs=0 odd"},
      // Non-contiguous fields, also as an array with a stride.
      {16, "#[bits([0..=3, 8..=11], rw)] a: u8",
       "name=a ranges=[0,4)[8,12) int_width=8 type_bits=8 unsigned=- read=u8 "
       "write=u8 raw=u8 enum=- docs=0 plain"},
      {16, "#[bits([0..=3, 8..=11], rw, stride = 4)] a: [u8; 2]",
       "name=a ranges=[0,4)[8,12) array=2x4 int_width=8 type_bits=8 "
       "unsigned=- read=u8 write=u8 raw=u8 enum=- docs=0 plain"},
      {8, "#[bits([1, 3], r)] a: u2",
       "name=a ranges=[1,2)[3,4) int_width=2 type_bits=2 unsigned=- read=u2 "
       "write=- raw=u2 enum=- docs=0 odd"},
      // Documentation is kept whole, in any position among the attributes.
      {8,
       "/// First line\n#[doc = \"second\"] #[bit(3, r)] #[doc(hidden)] "
       "flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=bool "
       "write=- raw=bool enum=- docs=3 plain"},
      // Two attributes of one field share its state.
      {8, "#[bit(3, r)] #[bit(w)] flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=bool "
       "write=bool raw=bool enum=- docs=0 plain"},
      {8, "#[bits(0..=3, r)] #[bits(w)] a: u4",
       "name=a ranges=[0,4) int_width=4 type_bits=4 unsigned=- read=u4 "
       "write=u4 raw=u4 enum=- docs=0 odd"},
      {16, "#[bits([0..=3])] #[bits([8..=11], rw)] a: u8",
       "name=a ranges=[0,4)[8,12) int_width=8 type_bits=8 unsigned=- read=u8 "
       "write=u8 raw=u8 enum=- docs=0 plain"},
      // No access word, no accessor types.
      {8, "#[bits(0..=3)] a: u4",
       "name=a ranges=[0,4) int_width=4 type_bits=4 unsigned=- read=- write=- "
       "raw=u4 enum=- docs=0 odd"},
      // Argument forms that record the same as their plain spelling.
      {8, "#[bit(3, r, w)] flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=bool "
       "write=bool raw=bool enum=- docs=0 plain"},
      {8, "#[bits([3])] flag: bool",
       "name=flag ranges=[3,4) int_width=0 type_bits=0 unsigned=- read=- "
       "write=- raw=bool enum=- docs=0 plain"},
      {8, "#[bit([1..=2])] a: u2",
       "name=a ranges=[1,3) int_width=2 type_bits=2 unsigned=- read=- "
       "write=- raw=u2 enum=- docs=0 odd"},
      {8, "#[bits(, 5..=6)] #[bits()] #[bits([])] a: u2",
       "name=a ranges=[5,7) int_width=2 type_bits=2 unsigned=- read=- "
       "write=- raw=u2 enum=- docs=0 odd"},
      {8, "#[bits(5..=6,)] a: u2",
       "name=a ranges=[5,7) int_width=2 type_bits=2 unsigned=- read=- "
       "write=- raw=u2 enum=- docs=0 odd"},
  };
  for (const Case& c : cases) {
    FieldOutcome outcome = parse_one(c.built_in_size, c.field);
    // Ends the test at the first row that does not parse, and prints the parser's message to show
    // why.
    ASSERT_TRUE(outcome.ok) << c.field << ": " << outcome.error.message;
    EXPECT_EQ(outcome.description, c.expected) << c.field;
  }
}

// Checks where the tokens of a definition come from, which the printed form cannot show. Tokens
// taken from the input must keep their spans, so that later errors point at the user's code, and
// tokens made by the parser must carry the call site.
TEST(BitfieldFieldParser, KeepsTheUsersTokensAndSpans) {
  ParsedStruct parsed = parse_struct(
      "/// Doc\n#[bits(0..=7, rw)] r#type: Option<Mode>");
  const platform::Field& field = parsed.item.fields.fields.at(0);
  platform::Result<FieldDefinition> result =
      bitfield::parsing::parse_field(8, field);
  ASSERT_TRUE(result.ok()) << result.error().message;
  const FieldDefinition& f = *result;
  // The raw marker has to survive on its own. Without it the name would print as `type`, which is
  // a keyword and cannot name a field.
  EXPECT_TRUE(f.name.raw);
  EXPECT_EQ(platform::to_string(f.name), "r#type");
  EXPECT_EQ(f.name.span, field.ident->span);
  ASSERT_EQ(f.doc_attrs.size(), 1u);
  EXPECT_EQ(text_of(f.doc_attrs[0]), text_of(field.attrs[0].tokens));
  EXPECT_EQ(platform::first_span(f.doc_attrs[0]),
            platform::first_span(field.attrs[0].tokens));
  // Not a copy: the very trees of the input.
  EXPECT_EQ(f.doc_attrs[0].data(), field.attrs[0].tokens.data());
  // `E` of `Option<E>` is the user's tokens, in the written type and in
  // the read type; the rest of the read type and the raw type are made
  // here.
  platform::Span user_mode =
      field.ty.path.segments[0].arguments.args[0].tokens[0].span;
  ASSERT_TRUE(f.write_type.has_value());
  // `front` needs at least one token, so emptiness is ruled out first.
  ASSERT_FALSE(f.write_type->empty());
  EXPECT_EQ(f.write_type->front().span, user_mode);
  ASSERT_TRUE(f.read_type.has_value());
  // Counting the matches matters. If the read type held no `Mode` at all, the loop below would
  // find nothing wrong with it.
  size_t modes = 0;
  for (const platform::TokenTree& tree : *f.read_type) {
    if (tree.is_ident("Mode")) {
      EXPECT_EQ(tree.span, user_mode);
      ++modes;
    } else {
      // In `::core::result::Result<Mode, u8>` this covers everything but `Mode`, punctuation
      // included.
      EXPECT_EQ(tree.span, platform::call_site) << platform::to_string(tree);
    }
  }
  EXPECT_EQ(modes, 1u);
  ASSERT_FALSE(f.raw_type_tokens.empty());
  EXPECT_EQ(f.raw_type_tokens.front().span, platform::call_site);
}

// Covers the entry point for a whole struct: no fields, several fields in declaration order, and a
// failure that hides the later ones.
TEST(BitfieldFieldParser, ParsesEveryFieldOrStopsAtTheFirstFailure) {
  ParsedStruct empty = parse_struct("");
  platform::Result<platform::Vec<FieldDefinition>> none =
      bitfield::parsing::parse(empty.item.fields, {8, 8});
  // A struct without fields is accepted and yields an empty list, not an error.
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  ParsedStruct two = parse_struct(
      "#[bit(0, rw)] a: bool, #[bits(1..=7, r)] b: u7");
  // Field `b` takes bits 1 to 7, which are 7 bits for a `u7`. It is accepted with the pair {8, 7}
  // although bit 7 would not fit into 7 bits, so the first number is the one that bounds it.
  platform::Result<platform::Vec<FieldDefinition>> both =
      bitfield::parsing::parse(two.item.fields, {8, 7});
  ASSERT_TRUE(both.ok()) << both.error().message;
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ(platform::to_string((*both)[0].name), "a");
  EXPECT_EQ(platform::to_string((*both)[1].name), "b");

  // The compile error of the first field wins over the abort that the
  // second would raise.
  ParsedStruct failing = parse_struct(
      "#[bits(0..=3, rw)] a: u8, #[bits(0..=3)] b: (u8, u8)");
  platform::Result<platform::Vec<FieldDefinition>> first =
      bitfield::parsing::parse(failing.item.fields, {8, 8});
  ASSERT_FALSE(first.ok());
  // The covered text alone would not tell the two fields apart, since "u8" also occurs in the type
  // of `b`. The missing abort shows that the failure is that of `a`, whose 4 bits do not match its
  // `u8`.
  EXPECT_FALSE(first.error().abort);
  EXPECT_EQ(covered(failing.lexed, failing.source, first.error()), "u8");
}

// One refused field. Rows that abort leave `covered` empty, and it is then not compared.
struct MessageCase {
  size_t built_in_size;
  std::string field;
  bool abort;
  std::string message;
  std::string covered;  // compile errors only
};

// Runs a table of refused fields. The fatal assertion inside ends only this helper, so a test that
// goes on after the call still runs its remaining checks.
void check_messages(const platform::Vec<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    FieldOutcome outcome = parse_one(c.built_in_size, c.field);
    ASSERT_FALSE(outcome.ok) << c.field << " gave " << outcome.description;
    EXPECT_EQ(outcome.error.message, c.message) << c.field;
    EXPECT_EQ(outcome.error.abort, c.abort) << c.field;
    // An abort carries just its message, so the covered text is compared for errors at a span
    // alone.
    if (!c.abort) {
      EXPECT_EQ(outcome.covered, c.covered) << c.field;
    }
  }
}

// Rules about how arguments combine, as opposed to the syntax of a single one. Most rows here
// depend on which rule is checked first or on which tokens are blamed.
TEST(BitfieldFieldParser, ReportsArgumentRulesAtTheirSpans) {
  const std::string multiple =
      "bitfield!: Seen multiple bit-ranges, but only one is allowed";
  const std::string bits_error =
      "bitfield!: bits requires a single bit, for examples bit(10). "
      "bits(10..=12) can be used to specify multiple bits";
  const std::string bit_error =
      "bitfield!: bit requires an inclusive range, for examples "
      "bits(10..=19). bit(10) allows specifying a single bit";
  const std::string stride_error =
      "bitfield!: stride is only supported for indexed properties. Use array "
      "type (e.g. [u8; 8]) to indicate";
  const std::string syntax =
      "bitfield!: Invalid syntax. Supported: bits(5..=6, access, stride = x), "
      "where x is an integer and access can be r, w or rw";
  // The blamed argument is the first one of the attribute at fault, so with two attributes the
  // span lies in the second: `#[bits(0..=3)] #[bits(4..=7)]` covers "4..=7". If that first
  // argument is empty, as in `#[bits(, stride)]`, there is no token to point at and the call site
  // is used. A stride on a field that is no array covers the attribute's content without its `#[`
  // and `]`.
  check_messages({
      {8, "#[bits(5..=6, rw, stride = 8)] a: u2", false, stride_error,
       "bits(5..=6, rw, stride = 8)"},
      {8, "#[bits(3)] a: bool", false, bits_error, "3"},
      {8, "#[bit(1..=2)] a: u2", false, bit_error, "1..=2"},
      // The span is the first argument even when a later one is at fault.
      {16, "#[bits(5..=6, 7..=8)] a: u2", false, multiple, "5..=6"},
      {8, "#[bits(3, 4)] a: bool", false, bits_error, "3"},
      // The one-range rule comes before the bit/bits rules.
      {8, "#[bit(1, 2..=3)] a: bool", false, multiple, "1"},
      {8, "#[bit(1, [2])] a: bool", false, multiple, "1"},
      {8, "#[bits([0..=1], [4..=5])] a: u2", false, multiple, "[0..=1]"},
      {8, "#[bits(0..=3)] #[bits(4..=7)] a: u8", false, multiple, "4..=7"},
      {8, "#[bit(3, r)] #[bit(4, r)] a: bool", false, multiple, "4"},
      {8, "#[bits(r, [0..=1])] #[bits([2..=3])] a: u2", false, multiple,
       "[2..=3]"},
      {8, "#[bits([[1, 2]])] a: u2", false, syntax, "[[1, 2]]"},
      {8, "#[bits(5..)] a: u2", false, syntax, "5.."},
      {8, "#[bits(0..=3, stride)] a: [u4; 2]", false, syntax, "0..=3"},
      {8, "#[bits(0..=3, stride =)] a: [u4; 2]", false, syntax, "0..=3"},
      {8, "#[bits(, stride)] a: [u4; 2]", false, syntax, "<call site>"},
      {8, "#[bits([0..=1, r])] a: u2", false,
       "bitfield!: Invalid ident 'r'. Expected r, rw, w or stride", "r"},
      {8, "#[bits(0x10..=0x12)] a: u3", false,
       "bitfield!: Not a valid number in bitrange.", "0x10"},
      {8, "#[bits((5..=6))] a: u2", true,
       "called `Result::unwrap()` on an `Err` value: expected square brackets",
       ""},
  });
}

// Pins message, kind of failure and blamed tokens together, because they vary from check to check:
// the attribute's name, its content, the first attribute, the declared type or the whole field.
// The first attribute may be a documentation comment, so a field with "/// Flag" in front is
// reported there.
TEST(BitfieldFieldParser, ReportsEachFieldMessageOnItsRoute) {
  // An inverted range wraps: `7..=4` is stored with the end 5, and 5 - 7 gives
  // 18446744073709551614. Adding the 10 bits of `0..=9` with wrapping would give 8 and match a
  // `u8`, so the sum has to stop at the top value instead. Other limits traced: 128 + 1 = 129 bits
  // exceed the 128 allowed to a user type, six elements of 3 bits need 18 of 16, and three
  // elements with the largest stride also stop at the top.
  check_messages({
      // 2: the array length is read as plain decimal digits.
      {8, "#[bits(0..=1)] a: [u2; 4usize]", true, "4usize is not a valid number",
       ""},
      {8, "#[bits(0..=1)] a: [u2; 2 + 2]", true, "2 + 2 is not a valid number",
       ""},
      // 3: only one level of array is unwrapped.
      {8, "#[bits(0..=1)] a: [[u8; 2]; 3]", true,
       "bitfield!: Field type [u8; 2] not valid. bool, u8, i8, u16, i16, u32, "
       "i32, u64, i64, u128, i128, slimnum (e.g. u1, u3, u62). Their arrays "
       "are also supported",
       ""},
      {8, "#[bits(0..=1)] a: &'static u8", true,
       "bitfield!: Field type &'static u8 not valid. bool, u8, i8, u16, i16, "
       "u32, i32, u64, i64, u128, i128, slimnum (e.g. u1, u3, u62). Their "
       "arrays are also supported",
       ""},
      // 4: at the attribute's name.
      {8, "#[bit(0, rw)] #[deprecated] a: bool", false,
       "bitfield!: Unhandled attribute 'deprecated'. Only supported attributes "
       "are 'bit' or 'bits'",
       "deprecated"},
      {8, "#[r#bit(0, rw)] a: bool", false,
       "bitfield!: Unhandled attribute 'r#bit'. Only supported attributes are "
       "'bit' or 'bits'",
       "r#bit"},
      {8, "#[serde::skip] #[bit(0, rw)] a: bool", false,
       "bitfield!: Unhandled attribute 'serde'. Only supported attributes are "
       "'bit' or 'bits'",
       "serde"},
      // 7 to 9: the meta as printed, once its arguments are accepted.
      {8, "#[::bit(3)] a: bool", true,
       "assertion failed: token_string.starts_with(\"bit\")", ""},
      {8, "#[bits[3..=4]] a: u2", false, "bitfield!: Expected '(' after 'bits'",
       "bits[3..=4]"},
      {8, "#[bits::x(3..=4)] a: u2", false,
       "bitfield!: Expected '(' after 'bits'", "bits::x(3..=4)"},
      {8, "#[bit{3}] a: bool", false, "bitfield!: Expected '(' after 'bit'",
       "bit{3}"},
      // 10: a user type wider than 128 bits, also through an inverted range.
      {128, "#[bits([0..=127, 200..=200])] m: Mode", true,
       "bitfield!: number_of_bits is too large!", ""},
      {8, "#[bits(7..=4, rw)] m: Mode", true,
       "bitfield!: number_of_bits is too large!", ""},
      // 11: at the first attribute, documentation comments included.
      {8, "#[bits(3..=4, rw)] flag: bool", false,
       "bitfield!: Field flag is a bool, so it should only use a single bit "
       "(use syntax 'bit(3)' instead)",
       "#[bits(3..=4, rw)]"},
      {8, "/// Flag\n#[bits([3, 5], rw)] flag: bool", false,
       "bitfield!: Field flag is a bool, so it should only use a single bit "
       "(use syntax 'bit(3)' instead)",
       "/// Flag"},
      {8, "flag: bool", false,
       "bitfield!: Field flag is a bool, so it should only use a single bit "
       "(use syntax 'bit(N)' instead)",
       "<call site>"},
      {8, "#[bits(r)] m: Mode", false,
       "bitfield!: Field m is a bool, so it should only use a single bit (use "
       "syntax 'bit(N)' instead)",
       "#[bits(r)]"},
      // 12: at the declared type; an inverted range keeps its wrapped
      // length.
      {8, "#[bits(4..=7, rw)] v: u8", false,
       "bitfield!: Field v has type u8, which doesn't match the number of "
       "bits (4) that are being used for it",
       "u8"},
      {8, "#[bits(7..=4, rw)] v: u3", false,
       "bitfield!: Field v has type u3, which doesn't match the number of "
       "bits (18446744073709551614) that are being used for it",
       "u3"},
      {8, "#[bits(0..=2, rw)] v: [u2; 2]", false,
       "bitfield!: Field v has type u2, which doesn't match the number of "
       "bits (3) that are being used for it",
       "[u2; 2]"},
      // Lengths that add up past the top saturate instead of wrapping to a
      // matching sum.
      {8, "#[bits([7..=4, 0..=9], rw)] v: u8", false,
       "bitfield!: Field v has type u8, which doesn't match the number of "
       "bits (18446744073709551615) that are being used for it",
       "u8"},
      // 13: at the first attribute.
      {16, "#[bits(0..=3, rw, stride = 3)] a: [u4; 2]", false,
       "bitfield!: Field a is declared as 4 bits, which is larger than the "
       "stride 3",
       "#[bits(0..=3, rw, stride = 3)]"},
      // 14: over the whole field.
      {16, "#[bits([0..=3, 8..=11], rw)] pub a: [u8; 2]", false,
       "bitfield!: Field a is declared as non-contiguous and array, so it "
       "needs a stride. Specify using \"stride = x\".",
       "#[bits([0..=3, 8..=11], rw)] pub a: [u8; 2]"},
      // 15: against the storage width.
      {16, "#[bits(0..=2, rw)] a: [u3; 6]", false,
       "bitfield!: Array-field a requires 18 bits for the array, but only has "
       "(16)",
       "#[bits(0..=2, rw)]"},
      {8, "#[bits(0..=1, stride = 18446744073709551615)] a: [u2; 3]", false,
       "bitfield!: Array-field a requires 18446744073709551615 bits for the "
       "array, but only has (8)",
       "#[bits(0..=1, stride = 18446744073709551615)]"},
      // 16: at the declared type, whatever the stride.
      {16, "#[bits(0..=2, rw)] a: [u3; 1]", false,
       "bitfield!: Field a is declared as array, but with fewer than 2 "
       "elements.",
       "[u3; 1]"},
      {16, "#[bits(0..=2, rw, stride = 100)] a: [u3; 0]", false,
       "bitfield!: Field a is declared as array, but with fewer than 2 "
       "elements.",
       "[u3; 0]"},
      // 17 to 20: the shape of user types, after the bit checks.
      {8, "#[bits(0..=7, rw)] x: types::u8", true,
       "Invalid path segment. Expected Enumeration or Option<Enumeration>", ""},
      {8, "#[bits(0..=2, rw)] m: a::Mode", true,
       "Invalid path segment. Expected Enumeration or Option<Enumeration>", ""},
      {8, "#[bits(0..=2, rw)] m: Option", true, "Expected < after Option", ""},
      {8, "#[bits(0..=2, rw)] m: Option(Mode)", true, "Expected < after Option",
       ""},
      {8, "#[bits(0..=2, rw)] m: Option<Mode, u8>", true,
       "Invalid Option<T> path. Expected exactly one generic type argument",
       ""},
      {8, "#[bits(0..=2, rw)] m: Option<'a>", true,
       "Invalid Option binding: Expected generic type", ""},
  });
}

// Neither a bare `bit` nor `bit = 3` has an argument list to read. These abort, unlike
// `#[bit{3}]`, which is a list with the wrong delimiter and gets an error at its span. Only the
// start of the message is compared, so the wording of the inner error stays free.
TEST(BitfieldFieldParser, AbortsOnABitAttributeNotInListForm) {
  for (std::string field : {"#[bit] a: bool", "#[bit = 3] a: bool"}) {
    FieldOutcome outcome = parse_one(8, field);
    ASSERT_FALSE(outcome.ok) << field;
    EXPECT_TRUE(outcome.error.abort) << field;
    EXPECT_TRUE(outcome.error.message.starts_with(
        "called `Result::unwrap()` on an `Err` value: "))
        << field << ": " << outcome.error.message;
  }
}

// A tuple field has no name to build a definition from, and the parse aborts although attribute
// and type are valid by themselves. `parse_struct` writes braces around its fields, so this source
// is lexed and parsed by hand.
TEST(BitfieldFieldParser, AbortsOnATupleStructField) {
  platform::Result<platform::Lexed> lexed =
      platform::lex("struct S(#[bit(0, rw)] bool);");
  ASSERT_TRUE(lexed.ok());
  platform::Result<platform::Item> item = platform::parse_item(lexed->tokens);
  ASSERT_TRUE(item.ok()) << item.error().message;
  platform::Result<platform::Vec<FieldDefinition>> result =
      bitfield::parsing::parse(item->fields, {8, 8});
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().abort);
  EXPECT_EQ(result.error().message,
            "called `Option::unwrap()` on a `None` value");
}

// A field's bits must lie inside the storage; the message names the highest
// bit position that the field touches.
TEST(BitfieldFieldParser, RefusesFieldsOutsideTheStorage) {
  // Builds the expected text. `bit` is a string because several rows name 18446744073709551615,
  // and `name` is given as printed, so a raw name keeps its `r#`.
  auto message = [](const std::string& name, const std::string& bit,
                    const std::string& storage) {
    return "bitfield!: Field " + name + " uses bit " + bit +
           ", but the storage has only " + storage + " bits";
  };
  // These fields pass the width check, so only their position can refuse them.
  // `18446744073709551608..=18446744073709551615` has an end that wraps to 0, and 0 minus the
  // start is 8 bits, just right for a `u8`. `0..=18446744073709551615` wraps to a length of 0 and
  // adds nothing to the 8 bits before it. `20..=19` is empty with start and end at 20, and the
  // message names 20. Any check that looked at lengths alone would let these through.
  check_messages({
      {8, "#[bits(12..=14, rw)] x: u3", false, message("x", "14", "8"),
       "#[bits(12..=14, rw)]"},
      {8, "/// Partly out\n#[bits(6..=8, rw)] x: u3", false,
       message("x", "8", "8"), "/// Partly out"},
      {8, "#[bits(4..=11, rw)] x: u8", false, message("x", "11", "8"),
       "#[bits(4..=11, rw)]"},
      {16, "#[bit(16, rw)] flag: bool", false, message("flag", "16", "16"),
       "#[bit(16, rw)]"},
      {8, "#[bits([0..=3, 9..=12], rw)] r#type: u8", false,
       message("r#type", "12", "8"), "#[bits([0..=3, 9..=12], rw)]"},
      {32, "#[bits(30..=33, rw)] m: Option<Mode>", false,
       message("m", "33", "32"), "#[bits(30..=33, rw)]"},
      // Ends that wrapped past the top reach the top.
      {8, "#[bit(18446744073709551615, rw)] flag: bool", false,
       message("flag", "18446744073709551615", "8"),
       "#[bit(18446744073709551615, rw)]"},
      {8, "#[bit(18446744073709551615, rw)] a: [bool; 2]", false,
       message("a", "18446744073709551615", "8"),
       "#[bit(18446744073709551615, rw)]"},
      {8,
       "#[bits([0..=7, 0..=18446744073709551615], rw)] v: u8", false,
       message("v", "18446744073709551615", "8"),
       "#[bits([0..=7, 0..=18446744073709551615], rw)]"},
      {8, "#[bits(18446744073709551608..=18446744073709551615, rw)] v: u8",
       false, message("v", "18446744073709551615", "8"),
       "#[bits(18446744073709551608..=18446744073709551615, rw)]"},
      // An empty range still has to sit inside.
      {8, "#[bits([0..=7, 20..=19], rw)] v: u8", false,
       message("v", "20", "8"), "#[bits([0..=7, 20..=19], rw)]"},
      // Checked before the shape of a user type.
      {8, "#[bits(8..=15, rw)] m: a::Mode", false, message("m", "15", "8"),
       "#[bits(8..=15, rw)]"},
  });
  // Inside, up to the last bit of the storage, the field parses.
  for (std::string field :
       {"#[bits(5..=7, rw)] x: u3", "#[bit(7, rw)] f: bool",
        "#[bits([0..=7, 3..=2], rw)] v: u8",
        "#[bits([0..=1, 4..=5], rw, stride = 2)] a: [u4; 2]"}) {
    // The accepted border cases for 8 bits of storage. `3..=2` is empty but starts inside, so the
    // sum stays 8 bits. In the array row the first element ends at bit 5, and the stride of 2 puts
    // the end of the second at bit 7, the last one available.
    FieldOutcome outcome = parse_one(8, field);
    EXPECT_TRUE(outcome.ok) << field << ": " << outcome.error.message;
  }
}

}  // namespace
