#pragma once
// Files the game keeps between starts to save work it would otherwise redo (compiled shader
// programs, the UI font's atlas), in the user's cache folder. Each holds what it was made from,
// checked on reading; a file that cannot be read or written only means making it again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tw::desktop {

// $XDG_CACHE_HOME/tarnwick/`kind`, or ~/.cache/tarnwick/`kind`; empty when neither is set
// (and always in the browser, which keeps nothing of this sort).
std::filesystem::path KeptFilesFolder(const char* kind);

// The file's bytes, or nullopt when it is missing, unreadable or larger than `maxBytes`.
std::optional<std::string> ReadKeptFile(const std::filesystem::path& file, uintmax_t maxBytes);

// Written beside its place and renamed, so that a start reading it at the same moment (another
// copy of the game, a test) never sees half a file. A folder that cannot be written is left be.
void WriteKeptFile(const std::filesystem::path& file, const std::string& bytes);

// FNV-1a: a file's name from what it was made from, and a check of its contents.
uint64_t KeptHash(const char* bytes, size_t size);

}  // namespace tw::desktop
