// Writes the core's answer to each item of a workload as source text, for
// the bench's floor macro, which hands the same text to the compiler with
// one `TokenStream::from_str` and nothing else.
//
//     capture_answers IN OUT
//
// IN holds records `<kind> <args bytes> <item bytes>\n<args><item>` (kind 0
// bitfield, 1 bitenum). Each item is lexed as the tests lex one (arguments
// numbered from span id 1, the item after them) and expanded; OUT gets, per
// record in order, `<answer bytes>\n<answer>\n`, the answer being the
// printer's text of the output tokens. An item that does not lex, aborts
// or expands to a compile error ends the run with a message: the floor is
// only meaningful for a workload that expands cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "expand.h"
#include "platform/lexer.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "capture_answers: %s\n", message.c_str());
  std::exit(1);
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(std::string("cannot read ") + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

platform::TokenStream lex_or_fail(std::string_view text, uint32_t first_id, uint32_t* next_id,
                                  size_t record) {
  platform::Result<platform::Lexed> lexed = platform::lex(text, first_id);
  if (!lexed.ok()) {
    fail("record " + std::to_string(record) + " does not lex: " + lexed.error().message);
  }
  if (next_id != nullptr) *next_id = static_cast<uint32_t>(lexed->spans.size());
  return std::move(lexed->tokens);
}

std::string answer_text(MacroKind kind, std::string_view args_text, std::string_view item_text,
                        size_t record) {
  uint32_t item_first = 0;
  const platform::TokenStream args = lex_or_fail(args_text, 1, &item_first, record);
  const platform::TokenStream item = lex_or_fail(item_text, item_first, nullptr, record);
  const Expansion expansion = expand(kind, args, item);
  if (expansion.aborted) fail("record " + std::to_string(record) + " aborts: " + expansion.message);
  std::string text = platform::to_string(expansion.tokens);
  if (text.find("compile_error") != std::string::npos) {
    fail("record " + std::to_string(record) + " expands to a compile error: " + text);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: capture_answers IN OUT");
  const std::string input = read_file(argv[1]);
  std::ostringstream output;
  size_t at = 0;
  for (size_t record = 0; at < input.size(); ++record) {
    const size_t end = input.find('\n', at);
    if (end == std::string::npos) fail("record " + std::to_string(record) + " has no header line");
    std::istringstream header(input.substr(at, end - at));
    unsigned kind = 0;
    size_t args_len = 0;
    size_t item_len = 0;
    if (!(header >> kind >> args_len >> item_len) || kind > 1 ||
        input.size() - (end + 1) < args_len + item_len) {
      fail("record " + std::to_string(record) + " has a malformed header");
    }
    const std::string_view body = std::string_view(input).substr(end + 1, args_len + item_len);
    const std::string text = answer_text(static_cast<MacroKind>(kind), body.substr(0, args_len),
                                         body.substr(args_len), record);
    output << text.size() << '\n' << text << '\n';
    at = end + 1 + args_len + item_len;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << output.str();
  if (!out.flush()) fail(std::string("cannot write ") + argv[2]);
  return 0;
}
