#pragma once
// The folder where the game keeps its preferences and its log.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tw {

// The --data-dir folder when given, else $XDG_DATA_HOME/tarnwick, else
// $HOME/.local/share/tarnwick. Creates it when missing. Throws std::runtime_error naming the
// folder when it cannot be found or created.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& overrideDir);

// Another copy of the game holds the data folder.
class DataDirBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One copy of the game per data folder: each copy writes the keys it changed from its own
// memory, so two at once undo each other's purchases. An advisory lock on a file in the folder,
// held for the object's lifetime and let go by the system when the process dies.
class DataDirLock {
 public:
  static constexpr char kFileName[] = "tarnwick.lock";
  // Throws DataDirBusy ("another Tarnwick is using DIR") when another process holds the folder,
  // std::runtime_error when the lock file cannot be opened.
  explicit DataDirLock(const std::filesystem::path& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tw
