// Converts a text seed (first line the arguments, the rest the item) into
// the raw wire input of the `fuzz_*_wire` targets, so the fixtures of the
// repository seed those targets as the compiler would hand them over.
//
//   seed_tool <text seed> <wire seed>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/lexer.h"
#include "platform/vec.h"
#include "platform/wire.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_tool <text seed> <wire seed>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  const size_t newline = text.find('\n');
  const std::string args_text = text.substr(0, newline);
  const std::string item_text =
      newline == std::string::npos ? "" : text.substr(newline + 1);
  platform::Result<platform::Lexed> args = platform::lex(args_text, 1);
  if (!args.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], args.error().message.c_str());
    return 1;
  }
  platform::Result<platform::Lexed> item =
      platform::lex(item_text, static_cast<uint32_t>(args->spans.size()));
  if (!item.ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], item.error().message.c_str());
    return 1;
  }
  const platform::Vec<uint8_t> a = platform::wire::encode_stream(args->tokens);
  const platform::Vec<uint8_t> b = platform::wire::encode_stream(item->tokens);
  platform::Vec<uint8_t> out{0};  // mode: raw wire
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(a.size() >> shift));
  }
  out.append(a.begin(), a.end());
  out.append(b.begin(), b.end());
  std::ofstream(argv[2], std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()),
             static_cast<std::streamsize>(out.size()));
  return 0;
}
