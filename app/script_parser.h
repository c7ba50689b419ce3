#pragma once
// Scenario scripts: one command per line, `#` starts a comment, strings in double quotes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tw::script {

struct Command {
  int line = 0;                   // 1-based line number in the script
  std::string name;               // "load", "frames", "get", ...
  std::vector<std::string> args;  // quoted strings arrive unquoted
};

class Runner;

// One command of the script format: what a line is checked against, and what runs it.
struct CommandSpec {
  std::string name;  // the first word of the line
  size_t minArgs = 0, maxArgs = 0;
  std::string usage;  // the message of a line with the wrong number of words
  // Runs the command; returns an error text, or nullopt when it ran.
  std::function<std::optional<std::string>(Runner&, const Command&)> run;
  bool needsScene = true;  // refused before the first `load`
};
using CommandTable = std::map<std::string, CommandSpec>;  // by name

struct ParseError {
  int line = 0;
  std::string message;
};

// Splits one line into words; quotes group words and `#` outside quotes ends the line.
// Returns nullopt with `error` set on an unterminated string.
std::optional<std::vector<std::string>> SplitLine(const std::string& line, std::string* error);

// Parses a whole script (a leading UTF-8 byte-order mark is skipped). Checks each command's name
// and argument count against `commands`; the values themselves (numbers, types, fields) are
// checked when the command runs, against the live scene. The game's commands: script_commands.h.
std::vector<Command> ParseScript(const std::string& text, const CommandTable& commands,
                                 std::optional<ParseError>* error);

}  // namespace tw::script
