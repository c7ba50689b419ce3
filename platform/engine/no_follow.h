#pragma once
// Files of the data folder are opened without following a symbolic link in their place: a link
// planted there (even a dangling one) would make the game write, or create, a file elsewhere.
// The data folder itself may be a link; only the last part of each path is checked.
#include <filesystem>
#include <optional>
#include <string>

namespace tw {

// open(2) of `file` for writing with O_NOFOLLOW added; `flags` adds O_APPEND or O_TRUNC.
// Returns the descriptor, or -1 with errno set (ELOOP where a link stands).
int OpenForWritingNoFollow(const std::filesystem::path& file, int flags);

// A folder inside the data folder, made when missing; an error text when it cannot be, or when a
// link stands in its place.
std::optional<std::string> MakeFolderNoFollow(const std::filesystem::path& folder);

// "is a symbolic link" for ELOOP, else the system's text for `error`.
std::string OpenErrorText(int error);

}  // namespace tw
