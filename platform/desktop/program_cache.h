#pragma once
// Shader programs kept compiled between starts. Compiling GLSL is the largest part of opening
// the renderers (a process's first compile costs more than the whole rest of the UI's set-up),
// and a program's binary loads in a twentieth of that. Each program is kept as a file that
// holds its sources and the driver's name beside the binary: a changed shader or another driver
// never matches, and a binary the driver refuses (damaged, or from another build of the driver)
// is compiled afresh and replaced. The browser has no program binaries: it always compiles.
#include <filesystem>
#include <string>

#include "platform/desktop/gl.h"

namespace tw::desktop {

// $XDG_CACHE_HOME/tarnwick/programs, or ~/.cache/tarnwick/programs; empty when neither is set.
std::filesystem::path ProgramCacheFolder();

enum class ProgramOrigin { Compiled, Kept };

// As BuildProgram (shaders.h), taken from `folder` when it keeps this program, and kept there
// when it did not. A folder that cannot be read or written only means compiling every time.
GLuint BuildKeptProgram(const std::filesystem::path& folder, const std::string& vertexSource,
                        const std::string& fragmentSource, std::string* error,
                        ProgramOrigin* origin = nullptr);

}  // namespace tw::desktop
