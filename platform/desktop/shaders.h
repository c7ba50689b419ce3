#pragma once
// The scene's shader programs. Their bodies are written once; a prefix picks desktop GLSL 3.30
// or OpenGL ES 3.00, so the same sources serve the phone builds.
#include <string>

#include "platform/desktop/gl.h"
#include "platform/engine/render.h"

namespace tw::desktop {

enum class GlslDialect { Desktop330, Es300 };

// Meshes drawn instanced: one model matrix, colour and lit flag per instance, shaded by the sun
// and faded into the fog per pixel. There is one fragment shader per surface style, each with
// only its own paint, and the meshes of each style are drawn with theirs.
std::string MeshVertexShader(GlslDialect dialect);
std::string MeshFragmentShader(GlslDialect dialect, SurfaceStyle surface);
// Vertices that carry their own colour: the sky gradient, trails, particles.
std::string ColorVertexShader(GlslDialect dialect);
std::string ColorFragmentShader(GlslDialect dialect);

// Compiles and links; on failure returns 0 and puts the compiler's log in `error`.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* error);

}  // namespace tw::desktop
