#pragma once
// The commands of the scenario scripts, one table for the parser and the runner: the runner's
// own rows (app/script_runner.cpp) and those of each outside service's stand-in, beside its own
// code (app/services/), gathered in Commands().
#include <optional>
#include <string>
#include <vector>

#include "app/script_parser.h"

namespace tw::script {

// Every command of this build.
const CommandTable& Commands();

// A table of `rows`. A name given twice, or a row without a handler, throws std::logic_error
// (and so stops the start).
CommandTable MakeCommandTable(std::vector<CommandSpec> rows);

// Parses a script against this build's commands.
std::vector<Command> ParseScript(const std::string& text, std::optional<ParseError>* error);

}  // namespace tw::script
