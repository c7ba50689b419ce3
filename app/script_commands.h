#pragma once
// The commands of the scenario scripts, one table for the parser and the runner. The runner's
// own commands are its rows (app/script_runner.cpp); each outside service's stand-in adds the
// rows that drive it beside its own code (app/services/).
#include <optional>
#include <string>
#include <vector>

#include "app/script_parser.h"

namespace tw::script {

// Every command of this build.
const CommandTable& Commands();

// Adds rows at start-up: `static const bool added = AddCommands({...});`. A name already in the
// table, or a row without a handler, throws std::logic_error (and so stops the start).
bool AddCommands(std::vector<CommandSpec> rows);

// Parses a script against this build's commands.
std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error);

}  // namespace tw::script
