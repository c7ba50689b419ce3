#include "platform/engine/data_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/engine/no_follow.h"

namespace tw {
namespace fs = std::filesystem;

namespace {

// An environment variable that is set and not empty.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

fs::path ChooseDataDir(const std::optional<std::string>& overrideDir) {
  if (overrideDir) {
    if (overrideDir->empty()) throw std::runtime_error("--data-dir is empty");
    return *overrideDir;
  }
  // The XDG base directory rules say a relative path in these variables is to be ignored; a
  // relative HOME would put the player's progress wherever the game happens to be started.
  if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / "tarnwick";
  if (auto home = Env("HOME"); home && fs::path(*home).is_absolute())
    return fs::path(*home) / ".local" / "share" / "tarnwick";
  throw std::runtime_error(
      "cannot find a data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path (use "
      "--data-dir)");
}

}  // namespace

fs::path ResolveDataDir(const std::optional<std::string>& overrideDir) {
  fs::path dir = ChooseDataDir(overrideDir);
  std::error_code error;
  fs::create_directories(dir, error);
  if (error)
    throw std::runtime_error("cannot create data folder " + dir.string() + ": " + error.message());
  if (!fs::is_directory(dir, error))
    throw std::runtime_error("data folder " + dir.string() + " is not a folder");
  return dir;
}

DataDirLock::DataDirLock(const fs::path& dir) {
  const fs::path file = dir / kFileName;
  fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0)
    throw std::runtime_error("cannot open " + file.string() + ": " + OpenErrorText(errno));
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw DataDirBusy("another Tarnwick is using " + dir.string());
    throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
  }
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) close(fd_);  // closing lets the lock go
}

}  // namespace tw
