// Golden expansion files: every `tests/expand/NAME.rs` holds one use of an
// attribute; the core's output for it, printed as readable source with the
// user spans it carries, must equal `tests/expand/NAME.expanded.rs`.
// `BLESS=1` in the environment rewrites every golden file instead, so a
// change of the generated code is reviewed as a diff of those files.
//
// A name starting with `fail_` expects a compile error or an abort; any
// other name expects neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "expand.h"
#include "platform/optional.h"
#include "platform/vec.h"
#include "test_support.h"

#ifndef BITWEAVE_EXPAND_DIR
#error "BITWEAVE_EXPAND_DIR must name the directory of the golden files"
#endif

namespace {

namespace fs = std::filesystem;

using testing_support::AttributeUse;
using testing_support::Expanded;
using testing_support::lexes_back;
using testing_support::SourceText;

// Ends in ".rs" as well, so code that sorts files by suffix has to test for this one first.
constexpr std::string_view kGoldenSuffix = ".expanded.rs";

// Unset, empty and "0" all mean off; any other value turns blessing on.
bool blessing() {
  const char* bless = std::getenv("BLESS");
  return bless != nullptr && std::string_view(bless) != "" &&
         std::string_view(bless) != "0";
}

platform::Optional<std::string> read_file(const fs::path& path) {
  // Binary mode keeps line endings as they are on disk, so the comparison with the golden is byte
  // for byte. An empty file gives an empty string, which differs from none, the answer for a file
  // that does not open.
  std::ifstream in(path, std::ios::binary);
  if (!in) return platform::none;
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

bool write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test must come first: for a shorter text the subtraction below would wrap around and
  // substr would throw.
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// `NAME.rs` inputs and `NAME.expanded.rs` goldens, each sorted by name.
struct Files {
  platform::Vec<fs::path> inputs;
  platform::Vec<fs::path> goldens;
};

Files list_files(const fs::path& dir) {
  Files files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    // The iterator does not descend into subdirectories, and this line leaves out their entries
    // too.
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // A golden such as a.expanded.rs would also pass the ".rs" test, so swapping the two branches
    // would make every golden an input.
    if (ends_with(name, kGoldenSuffix)) {
      files.goldens.push_back(entry.path());
    } else if (ends_with(name, ".rs")) {
      files.inputs.push_back(entry.path());
    }
  }
  // A directory is listed in no particular order; sorting makes the order of checks and failures
  // the same on each run.
  std::sort(files.inputs.begin(), files.inputs.end());
  std::sort(files.goldens.begin(), files.goldens.end());
  return files;
}

fs::path golden_path(const fs::path& input) {
  fs::path golden = input;
  // replace_extension puts in the dot itself when it is missing, so a.rs becomes a.expanded.rs.
  golden.replace_extension(kGoldenSuffix.substr(1));
  return golden;
}

// The reverse of golden_path. It cuts the suffix by hand because the extension of a.expanded.rs is
// only ".rs". The name must end in kGoldenSuffix, which holds for the goldens that list_files
// collects.
fs::path input_path(const fs::path& golden) {
  const std::string name = golden.filename().string();
  return golden.parent_path() /
         (name.substr(0, name.size() - kGoldenSuffix.size()) + ".rs");
}

bool has_compile_error(const platform::TokenStream& tokens,
                       const SourceText& source) {
  return testing_support::find_compile_error(tokens, source).has_value();
}

// Being a void function, it can use ASSERT macros: a fatal failure ends the check of this input
// only, and the caller's loop goes on to the next one.
void check_one(const fs::path& input, bool bless) {
  const std::string name = input.filename().string();
  SCOPED_TRACE(name);
  platform::Optional<std::string> text = read_file(input);
  ASSERT_TRUE(text) << "cannot read " << input;
  testing_support::FoundUse found = testing_support::find_attribute_use(*text);
  ASSERT_TRUE(found.use) << name << ": " << found.error;
  const AttributeUse& use = *found.use;

  // Handed to expand_text by pointer and used afterwards to look for compile errors and to render
  // the golden, so it must outlive both steps.
  SourceText source;
  const Expanded expanded =
      testing_support::expand_text(use.kind, use.args, use.item, &source);
  const bool failed =
      expanded.aborted || has_compile_error(expanded.tokens, source);
  // A search from position 0 backwards can match only at the start, which makes this a prefix
  // test.
  if (name.rfind("fail_", 0) == 0) {
    EXPECT_TRUE(failed) << name << " expects a compile error or an abort";
  } else {
    EXPECT_FALSE(failed) << name << " expects no compile error and no abort: "
                         << expanded.message;
  }
  const std::string printed = testing_support::pretty_print(expanded.tokens);
  // Checked before the golden is written or compared, so blessing still reports a printout that
  // does not lex back. As an EXPECT it does not stop the golden from being written.
  EXPECT_TRUE(lexes_back(expanded.tokens, printed)) << printed;

  const std::string rendered =
      testing_support::render_golden(*text, use, expanded, source);
  const fs::path golden = golden_path(input);
  if (bless) {
    // A missing golden reads as none, which differs from any text, so it gets created. A golden
    // that already matches is not touched.
    if (read_file(golden) != rendered) {
      ASSERT_TRUE(write_file(golden, rendered)) << "cannot write " << golden;
    }
    return;
  }
  platform::Optional<std::string> expected = read_file(golden);
  // Fatal, because the comparison below reads through the optional.
  ASSERT_TRUE(expected) << golden.filename().string()
                        << " is missing; BLESS=1 writes it";
  if (*expected != rendered) {
    ADD_FAILURE() << golden.filename().string()
                  << " differs; BLESS=1 rewrites it\n"
                  << testing_support::line_diff(*expected, rendered);
  }
}

TEST(ExpandGolden, EveryInputExpandsToItsGoldenFile) {
  const fs::path dir = BITWEAVE_EXPAND_DIR;
  // Fatal, because iterating over a path that is not a directory would throw.
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  const Files files = list_files(dir);
  // Without this, an empty or wrong directory would pass, as the loop over the inputs would have
  // nothing to check.
  ASSERT_FALSE(files.inputs.empty()) << "no golden inputs in " << dir;
  for (const fs::path& golden : files.goldens) {
    // Inputs drive the comparison, so a golden left behind after its input was renamed or removed
    // would never be looked at again.
    EXPECT_TRUE(fs::exists(input_path(golden)))
        << golden.filename().string() << " has no input "
        << input_path(golden).filename().string();
  }
  const bool bless = blessing();
  for (const fs::path& input : files.inputs) check_one(input, bless);
}

// ------------------------------------------------------------ the printer

struct PrintRow {
  const char* source;
  const char* printed;
};

// Each source prints as given, and the printed text lexes back to the
// same tokens.
template <size_t N>
void expect_printed(const PrintRow (&rows)[N]) {
  for (const PrintRow& row : rows) {
    // Adds the row's source to each failure, as all rows share the same two checks.
    SCOPED_TRACE(row.source);
    const platform::TokenStream tokens = testing_support::lex_or_die(row.source);
    const std::string printed = testing_support::pretty_print(tokens);
    EXPECT_EQ(printed, row.printed);
    // Compares tokens and not text, so a row whose expected text was itself written wrongly is
    // still caught when it changes the tokens.
    EXPECT_TRUE(lexes_back(tokens, printed));
  }
}

// The printer's own rules, on streams that the golden files may not show
// side by side.
TEST(GoldenPrinter, SpacingFollowsTheTokens) {
  const PrintRow rows[] = {
      // A joint character touches the next one, an alone one never does.
      {"a::b", "a::b\n"},
      {"a: :b", "a: : b\n"},
      {"x = 1u32 << 3usize; y = a < b;", "x = 1u32 << 3usize;\ny = a < b;\n"},
      {"f(x) -> u8", "f(x) -> u8\n"},
      {"& &x", "& &x\n"},
      // A float `0.` keeps the space that an integer and `.` do not need.
      {"self.0. with(v)", "self.0. with(v)\n"},
      {"self.0.with(v)", "self.0.with(v)\n"},
      {"t.0 .1", "t.0 .1\n"},
      // Prefix operators and macro calls.
      {"(&self, a & !b, -1, a - b)", "(&self, a & !b, -1, a - b)\n"},
      {"assert!(i < 4usize); m! { x }", "assert!(i < 4usize);\nm! {\n    x\n}\n"},
      // Generics against comparisons.
      {"Result<Self, u8> fn f<T>(x: T) index < 4usize",
       "Result<Self, u8> fn f<T>(x: T) index < 4usize\n"},
      {"struct P<const M: u8>(S);", "struct P<const M: u8>(S);\n"},
      {"slimnum::UInt::<u8, 2usize>::new(x)",
       "slimnum::UInt::<u8, 2usize>::new(x)\n"},
      {"r#type", "r#type\n"},
  };
  expect_printed(rows);
}

TEST(GoldenPrinter, LinesFollowBracesStatementsAndAttributes) {
  // The rows show that a filled brace group takes its own lines, indented by four spaces, while an
  // empty one stays as {}. An else follows the closing brace on its line, and an attribute stands
  // on the line above what it marks.
  const PrintRow rows[] = {
      {"#[derive(Copy)] struct S { a: u8, b: [u4; 2usize], }",
       "#[derive(Copy)]\nstruct S {\n    a: u8,\n    b: [u4; 2usize],\n}\n"},
      {"impl S {} impl T { fn f(&self) -> u8 { self.x } }",
       "impl S {}\nimpl T {\n    fn f(&self) -> u8 {\n        self.x\n    }\n}\n"},
      {"if a { b } else { c } d",
       "if a {\n    b\n} else {\n    c\n}\nd\n"},
      {"match v { (0) => Ok(Self::A), #[cfg(x)] (1) => Ok(Self::B), v => Err(v) }",
       "match v {\n    (0) => Ok(Self::A),\n    #[cfg(x)]\n    (1) => Ok(Self::B),\n"
       "    v => Err(v)\n}\n"},
      {"x = { let t = 1; t };", "x = {\n    let t = 1;\n    t\n};\n"},
      // Braces inside parentheses stay on the line.
      {"f({ a; b })", "f({ a; b })\n"},
      {"#![doc = \"x\"] y", "#![doc = \"x\"]\ny\n"},
  };
  expect_printed(rows);
}

TEST(GoldenPrinter, LexesBackChecksTheSpacingThatTextCanShow) {
  using platform::make_ident;
  using platform::make_literal;
  using platform::make_punct;
  using platform::Spacing;
  // `::x` printed as `: :x` is caught, with the spacing named.
  const platform::TokenStream path = {make_punct(':', Spacing::Joint),
                                      make_punct(':'), make_ident("x")};
  EXPECT_EQ(testing_support::pretty_print(path), "::x\n");
  // Kept in a variable so that the message can be examined: the check must fail, and must fail
  // because of the spacing.
  const ::testing::AssertionResult wrong = lexes_back(path, ": :x");
  EXPECT_FALSE(wrong);
  EXPECT_NE(std::string(wrong.message()).find("(joint)"), std::string::npos)
      << wrong.message();
  // A joint `<` before a literal has no text of its own: it prints
  // touching, as an alone one in generics does, and passes.
  const platform::TokenStream generic = {
      make_ident("P"), make_punct('<', Spacing::Joint), make_literal("0x0"),
      make_punct('>')};
  const std::string printed = testing_support::pretty_print(generic);
  EXPECT_EQ(printed, "P<0x0>\n");
  EXPECT_TRUE(lexes_back(generic, printed));
}

TEST(GoldenFiles, TheAttributeUseIsSplitAsTheCompilerHandsItOver) {
  const std::string file =
      "// A comment first.\n#[bitfield(u8, default = 1)]\n/// Doc\nstruct S;\n";
  testing_support::FoundUse found = testing_support::find_attribute_use(file);
  ASSERT_TRUE(found.use) << found.error;
  EXPECT_EQ(found.use->kind, MacroKind::Bitfield);
  EXPECT_EQ(found.use->args, "u8, default = 1");
  // args_offset counts from the start of the file, not from the attribute, so the comment line
  // above the attribute is included in it.
  EXPECT_EQ(file.substr(found.use->args_offset, 2), "u8");
  // The item begins right after the closing bracket, so it keeps the line break and the doc
  // comment that follow.
  EXPECT_EQ(found.use->item, "\n/// Doc\nstruct S;\n");

  testing_support::FoundUse bare =
      testing_support::find_attribute_use("#[bitenum] enum E {}");
  ASSERT_TRUE(bare.use) << bare.error;
  EXPECT_EQ(bare.use->kind, MacroKind::Bitenum);
  // An attribute without parentheses is accepted and has empty arguments.
  EXPECT_EQ(bare.use->args, "");

  // In order: no attribute, an attribute that is not one of ours, no item after it, a value in
  // place of the parentheses, and an item whose string literal is never closed. Each must be
  // refused with a reason.
  for (const char* bad : {"struct S;", "#[derive(Debug)] struct S;",
                          "#[bitfield(u8)]", "#[bitfield = 1] struct S;",
                          "#[bitfield(u8)] struct S { \"}"}) {
    SCOPED_TRACE(bad);
    testing_support::FoundUse refused = testing_support::find_attribute_use(bad);
    EXPECT_FALSE(refused.use);
    EXPECT_FALSE(refused.error.empty());
  }
}

TEST(GoldenFiles, DiffShowsTheChangedLinesWithContext) {
  const std::string expected = "a\nb\nc\nd\ne\nf\ng\nh\n";
  const std::string actual = "a\nb\nc\nd\nX\nf\ng\nh\ni\n";
  // Equal texts give an empty diff, without even the heading.
  EXPECT_EQ(testing_support::line_diff(expected, expected), "");
  // The heading names the first difference only. Three unchanged lines come before it, so b, c and
  // d are shown and a is left out; f, g and h lie between the change and the added i.
  EXPECT_EQ(testing_support::line_diff(expected, actual),
            "first difference at line 5 (- expected, + actual)\n"
            " b\n c\n d\n-e\n+X\n f\n g\n h\n+i\n");
}

}  // namespace
