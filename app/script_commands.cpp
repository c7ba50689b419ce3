#include "app/script_commands.h"

namespace tw::script {

namespace {
CommandTable& Table() {
  static CommandTable table;
  return table;
}
}  // namespace

const CommandTable& Commands() { return Table(); }

bool AddCommands(std::vector<CommandSpec> rows) {
  for (CommandSpec& row : rows) {
    std::string name = row.name;
    Table()[name] = std::move(row);
  }
  return true;
}

std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error) {
  return ParseScript(text, Commands(), error);
}

}  // namespace tw::script
