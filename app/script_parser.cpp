/*
 * Turns script text into commands, checking their form but not their values. ParseScript goes line
 * by line: SplitLine cuts a line into words, the first word is looked up in the table and the
 * number of the others is checked. The first error ends the parse with an empty list, so a script
 * is accepted whole or not at all.
 */
#include "app/script_parser.h"

#include <sstream>
#include <string_view>

namespace tw::script {

std::optional<std::vector<std::string>> SplitLine(const std::string& line, std::string* error) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (inQuotes) {
      // A backslash escapes only a quote or another backslash; elsewhere it is kept, so "C:\maps"
      // arrives unchanged.
      if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else if (ch == '"') {
        inQuotes = false;
      } else {
        word += ch;
      }
      continue;
    }
    if (ch == '#') break;
    if (ch == '"') {
      // A quote starts a word even if nothing is in it, so "" gives an empty argument; a"b c"d is
      // the one word ab cd.
      inQuotes = inWord = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += ch;
      inWord = true;
    }
  }
  if (inQuotes) {
    *error = "unterminated string";
    return std::nullopt;
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<Command> ParseScript(const std::string& text, const CommandTable& table,
                                 std::optional<ParseError>* error) {
  std::vector<Command> commands;
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                         : text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string splitError;
    auto words = SplitLine(line, &splitError);
    if (!words) {
      *error = ParseError{number, splitError};
      return {};
    }
    if (words->empty()) continue;
    Command c{number, (*words)[0], {words->begin() + 1, words->end()}};
    auto it = table.find(c.name);
    if (it == table.end()) {
      *error = ParseError{number, "unknown command \"" + c.name + "\""};
      return {};
    }
    if (c.args.size() < it->second.minArgs || c.args.size() > it->second.maxArgs) {
      *error = ParseError{number, "expected: " + std::string(it->second.usage)};
      return {};
    }
    commands.push_back(std::move(c));
  }
  // An empty script gives an empty list too, so callers tell a failure by `error`, which is not
  // touched on success.
  return commands;
}

}  // namespace tw::script
