#pragma once
// The scene's shader programs. Their bodies are written once; a prefix picks desktop GLSL 3.30
// or OpenGL ES 3.00, so the same sources serve the phone builds.
#include <string>

#include "platform/desktop/gl.h"

namespace tw::desktop {

enum class GlslDialect { Desktop330, Es300 };

// Meshes drawn instanced: one model matrix, colour, lit flag and surface style per instance,
// shaded by the sun and faded into the fog per pixel.
std::string MeshVertexShader(GlslDialect dialect);
std::string MeshFragmentShader(GlslDialect dialect);
// Vertices that carry their own colour: the sky gradient, trails, particles.
std::string ColorVertexShader(GlslDialect dialect);
std::string ColorFragmentShader(GlslDialect dialect);

// Compiles and links; on failure returns 0 and puts the compiler's log in `error`.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* error);

}  // namespace tw::desktop
