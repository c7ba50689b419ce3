#include "app/script_parser.h"

#include <map>
#include <sstream>

namespace tw::script {

std::optional<std::vector<std::string>> SplitLine(const std::string& line, std::string* error) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char ch = line[i];
    if (inQuotes) {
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

namespace {
struct Arity {
  size_t min, max;
  const char* usage;
};
const std::map<std::string, Arity>& Commands() {
  static const std::map<std::string, Arity> commands = {
      {"load", {1, 1, "load \"SCENE\""}},
      {"frames", {1, 1, "frames N"}},
      {"seconds", {1, 1, "seconds S"}},
      {"call", {1, 16, "call TYPE.OP [ARG ...]"}},
      {"press", {1, 1, "press TYPE.FIELD"}},
      {"steer", {1, 1, "steer X"}},
      {"get", {1, 1, "get TYPE.FIELD"}},
      {"set", {2, 2, "set TYPE.FIELD VALUE"}},
      {"pref", {2, 4, "pref get KEY | pref set KEY int|float VALUE"}},
      {"ball", {0, 1, "ball [Z]"}},
      {"contact", {2, 2, "contact collision|trigger TAG"}},
      {"ad", {1, 1, "ad loaded|failed|reward|closed"}},
      {"signin", {1, 1, "signin ok|fail"}},
      {"push", {2, 2, "push token TEXT | push message SENDER"}},
      {"share", {2, 2, "share shared|cancelled APP"}},
      {"review", {1, 1, "review ok|fail"}},
      {"screenshot", {1, 1, "screenshot FILE"}},
  };
  return commands;
}
}  // namespace

std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error) {
  std::vector<Command> commands;
  std::istringstream in(text);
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
    auto it = Commands().find(c.name);
    if (it == Commands().end()) {
      *error = ParseError{number, "unknown command \"" + c.name + "\""};
      return {};
    }
    if (c.args.size() < it->second.min || c.args.size() > it->second.max) {
      *error = ParseError{number, "expected: " + std::string(it->second.usage)};
      return {};
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

}  // namespace tw::script
