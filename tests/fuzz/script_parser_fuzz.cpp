// Any bytes as a scenario script: the parser never crashes or hangs, and every rejection says
// which line is wrong and why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "app/script_parser.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// Rows with each shape of word count the game's commands have: exactly one, two, none or one,
// a range, a long list. Their handlers never run here.
const tw::script::CommandTable& Table() {
  static const tw::script::CommandTable table = [] {
    tw::script::CommandTable t;
    for (auto [name, minArgs, maxArgs] :
         {std::tuple{"load", 1, 1}, std::tuple{"set", 2, 2}, std::tuple{"ball", 0, 1},
          std::tuple{"pref", 2, 4}, std::tuple{"call", 1, 16}})
      t[name] = {name, static_cast<size_t>(minArgs), static_cast<size_t>(maxArgs),
                 std::string(name) + " ...", nullptr};
    return t;
  }();
  return table;
}

int LineCount(const std::string& text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<tw::script::ParseError> error;
  const auto commands = tw::script::ParseScript(text, Table(), &error);
  if (error) {
    if (error->message.empty()) Fail("a rejection without a message", text);
    if (error->line < 1 || error->line > LineCount(text))
      Fail("a rejection that names no line of the script", std::to_string(error->line));
    return 0;
  }
  int lastLine = 0;
  for (const auto& c : commands) {
    if (c.name.empty()) Fail("a command without a name", text);
    if (c.line <= lastLine || c.line > LineCount(text))
      Fail("a command on a line out of order", std::to_string(c.line));
    lastLine = c.line;
  }
  return 0;
}
