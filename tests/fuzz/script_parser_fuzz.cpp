// Any bytes as a scenario script: the parser never crashes or hangs, and every rejection says
// which line is wrong and why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/script_parser.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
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
  const auto commands = tw::script::ParseScript(text, &error);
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
