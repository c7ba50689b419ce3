#pragma once
// Scenario scripts: one command per line, `#` starts a comment, strings in double quotes.
#include <optional>
#include <string>
#include <vector>

namespace tw::script {

struct Command {
  int line = 0;                   // 1-based line number in the script
  std::string name;               // "load", "frames", "get", ...
  std::vector<std::string> args;  // quoted strings arrive unquoted
};

struct ParseError {
  int line = 0;
  std::string message;
};

// Splits one line into words; quotes group words and `#` outside quotes ends the line.
// Returns nullopt with `error` set on an unterminated string.
std::optional<std::vector<std::string>> SplitLine(const std::string& line, std::string* error);

// Shows control bytes as \xNN: an output line may quote what a script or a service handed in
// (a NUL, a terminal escape sequence), and it must reach QA's terminal or log as plain text.
std::string EscapeControlBytes(const std::string& text);

// Parses a whole script (a leading UTF-8 byte-order mark is skipped). Checks each command's name
// and argument count; the values themselves (numbers, types, fields) are checked when the command
// runs, against the live scene.
std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error);

}  // namespace tw::script
