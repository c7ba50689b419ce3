/*
 * Gathers the script commands into one table by name and parses scripts against it; a name given
 * twice or an empty handler stops the table from being built.
 */
#include "app/script_commands.h"

#include <stdexcept>

#include "app/script_runner.h"
#include "app/service_installers.h"

namespace tw::script {

const CommandTable& Commands() {
  // Built on the first call and kept for the rest of the program, so iterators into it stay valid.
  static const CommandTable table = [] {
    std::vector<CommandSpec> rows = Runner::OwnCommands();
    for (CommandSpec& row : app::ServiceCommands()) rows.push_back(std::move(row));
    return MakeCommandTable(std::move(rows));
  }();
  return table;
}

CommandTable MakeCommandTable(std::vector<CommandSpec> rows) {
  CommandTable table;
  for (CommandSpec& row : rows) {
    // Two rows of one name would leave one of them dead, whichever came last.
    if (table.count(row.name))
      throw std::logic_error("the script command \"" + row.name + "\" is added twice");
    // Found here, since an empty std::function would otherwise throw only once a script reached
    // the command.
    if (!row.run) throw std::logic_error("the script command \"" + row.name + "\" has no handler");
    std::string name = row.name;
    table[name] = std::move(row);
  }
  return table;
}

std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error) {
  return ParseScript(text, Commands(), error);
}

}  // namespace tw::script
