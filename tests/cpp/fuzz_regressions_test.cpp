// Replays every saved fuzzer finding through the body of its target, so a
// fixed crash, leak or malformed answer stays fixed. The inputs live in
// fuzz/regressions/<target>/, one file each. The seed corpus (the
// repository's fixtures in each target's form) is replayed the same way,
// so the answer checks also run on every real expansion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/targets.h"
#include "platform/vec.h"

namespace {

namespace fs = std::filesystem;

const char* const kTargets[] = {"fuzz_lexer", "fuzz_bitfield_wire",
                                "fuzz_bitenum_wire", "fuzz_text"};

fs::path fuzz_dir() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz";
}
fs::path regressions_dir() { return fuzz_dir() / "regressions"; }

platform::Vec<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return platform::Vec<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

TEST(FuzzRegressions, EverySavedInputEndsCleanly) {
  ASSERT_TRUE(fs::is_directory(regressions_dir())) << regressions_dir();
  size_t replayed = 0;
  for (const char* target : kTargets) {
    const fs::path dir = regressions_dir() / target;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".gitkeep") continue;
      const platform::Vec<uint8_t> data = read_file(entry.path());
      EXPECT_EQ(fuzz::run_target(target, data.data(), data.size()), "")
          << target << "/" << entry.path().filename().string();
      ++replayed;
    }
  }
  // Only directories the fuzzers never wrote to may be empty; every other
  // file must have been seen.
  for (const fs::directory_entry& entry : fs::directory_iterator(regressions_dir())) {
    if (!entry.is_directory()) continue;
    EXPECT_NE(std::find(std::begin(kTargets), std::end(kTargets),
                        entry.path().filename().string()),
              std::end(kTargets))
        << "regressions of an unknown target: " << entry.path();
  }
  RecordProperty("replayed", static_cast<int>(replayed));
}

TEST(FuzzRegressions, EverySeedEndsCleanly) {
  size_t replayed = 0;
  for (const char* target : kTargets) {
    const fs::path dir = fuzz_dir() / "corpus" / target;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const platform::Vec<uint8_t> data = read_file(entry.path());
      EXPECT_EQ(fuzz::run_target(target, data.data(), data.size()), "")
          << target << "/" << entry.path().filename().string();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u);
}

// The checks the replay relies on must see a fault when there is one.
TEST(FuzzRegressions, ChecksCatchMalformedAnswers) {
  fuzz::InputFacts facts;
  fuzz::finish_facts(facts);
  platform::TokenStream made;
  made.push_back(platform::make_ident("compile_error"));
  made.push_back(platform::make_punct('!'));
  made.push_back(platform::make_group(platform::Delimiter::Brace,
                                      {platform::make_literal("\"\"")}));
  EXPECT_EQ(fuzz::check_tokens(made, facts), "compile error without a message");

  platform::TokenStream bad_ident{platform::make_ident("1x")};
  EXPECT_NE(fuzz::check_tokens(bad_ident, facts), "");
  platform::TokenStream bad_literal{platform::make_literal("\"open")};
  EXPECT_NE(fuzz::check_tokens(bad_literal, facts), "");
  platform::TokenStream foreign_span{platform::make_ident("x", platform::Span{7})};
  EXPECT_NE(fuzz::check_tokens(foreign_span, facts), "");
  platform::TokenStream fine{platform::make_ident("x"), platform::make_literal("0x1F"),
                             platform::make_punct(':', platform::Spacing::Joint)};
  EXPECT_EQ(fuzz::check_tokens(fine, facts), "");

  const uint8_t empty_abort[] = {1, 0, 0, 0, 0};
  EXPECT_EQ(fuzz::check_answer(empty_abort, sizeof empty_abort, facts, nullptr),
            "abort without a message");

  // The answer must read back as exactly the expansion's trees.
  const platform::Vec<uint8_t> answer = platform::wire::encode_answer(fine);
  Expansion expected;
  expected.tokens = fine;
  EXPECT_EQ(fuzz::check_answer(answer.data(), answer.size(), facts, &expected), "");
  expected.tokens.back().spacing = platform::Spacing::Alone;
  EXPECT_EQ(fuzz::check_answer(answer.data(), answer.size(), facts, &expected),
            "answer reads back as other trees than the expansion made");
  expected.aborted = true;
  EXPECT_EQ(fuzz::check_answer(answer.data(), answer.size(), facts, &expected),
            "answer has tokens, the expansion aborts");
}

}  // namespace
