/*
 * Opens files and makes folders while refusing a symbolic link as the last part of the path, and
 * puts errors into words.
 */
#include "platform/engine/no_follow.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace tw {

int OpenForWritingNoFollow(const std::filesystem::path& file, int flags) {
  return open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | flags, 0644);
}

std::optional<std::string> MakeFolderNoFollow(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_symlink(folder, error))
    return "cannot use the folder " + folder.string() + ": it is a symbolic link";
  std::filesystem::create_directories(folder.parent_path(), error);  // the data folder, as given
  // A folder that already exists is no error here, so repeated calls succeed. A failure above
  // skips this step and keeps its error.
  if (!error) std::filesystem::create_directory(folder, error);
  if (error) return "cannot create the folder " + folder.string() + ": " + error.message();
  return std::nullopt;
}

std::string OpenErrorText(int error) {
  return error == ELOOP ? "it is a symbolic link" : std::strerror(error);
}

}  // namespace tw
