/*
 * Finds the user's cache folder, reads a whole file under a size limit, and replaces a file by
 * writing a temporary one and renaming it. Failures raise no error: reading gives nullopt and
 * writing just returns.
 */
#include "platform/desktop/kept_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace tw::desktop {

namespace fs = std::filesystem;

fs::path KeptFilesFolder(const char* kind) {
#ifdef __EMSCRIPTEN__
  (void)kind;
  return {};
#else
  // A variable that is set but empty counts as unset.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    return fs::path(cache) / "tarnwick" / kind;
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".cache" / "tarnwick" / kind;
  return {};
#endif
}

std::optional<std::string> ReadKeptFile(const fs::path& file, uintmax_t maxBytes) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  // One read: a character at a time costs more than the rest of loading a kept atlas.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

void WriteKeptFile(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path partial = file;
  // The process id keeps two running copies from writing the same partial file, and staying in the
  // same folder lets the rename replace the old file in one step.
  partial += "." + std::to_string(getpid()) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      out.close();
      fs::remove(partial, ec);
      return;
    }
  }
  fs::rename(partial, file, ec);
  if (ec) fs::remove(partial, ec);
}

uint64_t KeptHash(const char* bytes, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i)
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return hash;
}

}  // namespace tw::desktop
