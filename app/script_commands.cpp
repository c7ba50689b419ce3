#include "app/script_commands.h"

#include <stdexcept>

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
    // Two rows of one name would leave one of them dead, whichever was added last.
    if (Table().count(row.name))
      throw std::logic_error("the script command \"" + row.name + "\" is added twice");
    if (!row.run) throw std::logic_error("the script command \"" + row.name + "\" has no handler");
    std::string name = row.name;
    Table()[name] = std::move(row);
  }
  return true;
}

std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error) {
  return ParseScript(text, Commands(), error);
}

}  // namespace tw::script
