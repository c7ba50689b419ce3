#include "platform/desktop/program_cache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/desktop/kept_files.h"
#include "platform/desktop/shaders.h"

namespace tw::desktop {

namespace fs = std::filesystem;

#ifndef __EMSCRIPTEN__
namespace {

// A kept program's file: the magic, the binary's format, the key (driver and sources) and the
// binary, each of the last two after its length.
constexpr char kMagic[8] = {'T', 'W', 'P', 'R', 'O', 'G', '1', '\n'};
// Far above any real program (the game's are 5-30 KB): a bigger file is not read.
constexpr uintmax_t kMaxFileBytes = 4 << 20;

struct KeptProgram {
  uint32_t format = 0;
  std::string key;
  std::vector<char> binary;
};

// Whatever decides the binary: the driver and the sources.
std::string KeyOf(const std::string& vertexSource, const std::string& fragmentSource) {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  return text(GL_VENDOR) + '\n' + text(GL_RENDERER) + '\n' + text(GL_VERSION) + '\n' +
         vertexSource + '\0' + fragmentSource;
}

// The file's name only; the key inside the file is what must match.
std::string FileNameOf(const std::string& key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin",
                static_cast<unsigned long long>(KeptHash(key.data(), key.size())));
  return name;
}

void PutWord(std::string& out, uint32_t word) { out.append(reinterpret_cast<char*>(&word), 4); }

bool TakeWord(const std::vector<char>& in, size_t& at, uint32_t* word) {
  if (in.size() - at < 4) return false;
  std::memcpy(word, in.data() + at, 4);
  at += 4;
  return true;
}

std::optional<KeptProgram> ReadKept(const fs::path& file) {
  std::optional<std::string> read = ReadKeptFile(file, kMaxFileBytes);
  if (!read) return std::nullopt;
  const std::vector<char> bytes(read->begin(), read->end());
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  KeptProgram kept;
  size_t at = sizeof kMagic;
  uint32_t keyLength = 0, binaryLength = 0;
  if (!TakeWord(bytes, at, &kept.format) || !TakeWord(bytes, at, &keyLength) ||
      bytes.size() - at < keyLength)
    return std::nullopt;
  kept.key.assign(bytes.data() + at, keyLength);
  at += keyLength;
  if (!TakeWord(bytes, at, &binaryLength) || bytes.size() - at != binaryLength) return std::nullopt;
  kept.binary.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return kept;
}

GLuint LoadKept(const KeptProgram& kept) {
  GLuint program = glCreateProgram();
  glProgramBinary(program, kept.format, kept.binary.data(),
                  static_cast<GLsizei>(kept.binary.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  glDeleteProgram(program);
  while (glGetError() != GL_NO_ERROR) {
  }  // a refused binary may leave an error behind; it is not the caller's
  return 0;
}

void Keep(const fs::path& file, GLuint program, const std::string& key) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;  // this driver gives no binary of it
  std::vector<char> binary(static_cast<size_t>(length));
  GLenum format = 0;
  glGetProgramBinary(program, length, &length, &format, binary.data());
  std::string bytes(kMagic, sizeof kMagic);
  PutWord(bytes, format);
  PutWord(bytes, static_cast<uint32_t>(key.size()));
  bytes += key;
  PutWord(bytes, static_cast<uint32_t>(length));
  bytes.append(binary.data(), static_cast<size_t>(length));

  WriteKeptFile(file, bytes);
}

}  // namespace
#endif

fs::path ProgramCacheFolder() { return KeptFilesFolder("programs"); }

GLuint BuildKeptProgram(const fs::path& folder, const std::string& vertexSource,
                        const std::string& fragmentSource, std::string* error,
                        ProgramOrigin* origin) {
  if (origin) *origin = ProgramOrigin::Compiled;
#ifdef __EMSCRIPTEN__
  return BuildProgram(vertexSource, fragmentSource, error);
#else
  if (folder.empty()) return BuildProgram(vertexSource, fragmentSource, error);
  const std::string key = KeyOf(vertexSource, fragmentSource);
  const fs::path file = folder / FileNameOf(key);
  if (std::optional<KeptProgram> kept = ReadKept(file); kept && kept->key == key) {
    if (GLuint program = LoadKept(*kept)) {
      if (origin) *origin = ProgramOrigin::Kept;
      return program;
    }
  }
  GLuint program = BuildProgram(vertexSource, fragmentSource, error);
  if (program) Keep(file, program, key);
  return program;
#endif
}

}  // namespace tw::desktop
