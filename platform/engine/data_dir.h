#pragma once
// The folder where the game keeps its preferences and its log.
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// The --data-dir folder when given, else $XDG_DATA_HOME/tarnwick, else
// $HOME/.local/share/tarnwick. Creates it when missing. Throws std::runtime_error naming the
// folder when it cannot be found or created.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& overrideDir);

}  // namespace tw
