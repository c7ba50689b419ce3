#include "platform/desktop/shaders.h"

#include <vector>

namespace tw::desktop {
namespace {

std::string Prefix(GlslDialect dialect) {
#ifdef __EMSCRIPTEN__
  dialect = GlslDialect::Es300;  // WebGL 2 compiles GLSL ES only
#endif
  return dialect == GlslDialect::Desktop330 ? "#version 330 core\n"
                                            : "#version 300 es\nprecision highp float;\n";
}

const char* kMeshVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;  // takes locations 2 to 5
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aLit;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;  // towards the light, normalised
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // distance where fog starts, distance where it is total
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
  vec3 normal = normalize(transpose(inverse(mat3(aModel))) * aNormal);
  float light = 0.55 + 0.45 * max(dot(normal, uLightDirection), 0.0);
  vec3 shaded = aColor.rgb * mix(1.0, light, aLit);
  float fog = clamp((distance(world.xyz, uCameraPosition) - uFogRange.x) /
                    (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = vec4(mix(shaded, uFogColor, fog), aColor.a);
}
)";

const char* kColorVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uTransform;
out vec4 vColor;
void main() {
  gl_Position = uTransform * vec4(aPosition, 1.0);
  vColor = aColor;
}
)";

const char* kPassThroughFragmentBody = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint CompileStage(GLenum stage, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length) + 1);
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  if (error) {
    *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             " shader does not compile: " + log.data();
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::string MeshVertexShader(GlslDialect d) { return Prefix(d) + kMeshVertexBody; }
std::string MeshFragmentShader(GlslDialect d) { return Prefix(d) + kPassThroughFragmentBody; }
std::string ColorVertexShader(GlslDialect d) { return Prefix(d) + kColorVertexBody; }
std::string ColorFragmentShader(GlslDialect d) { return Prefix(d) + kPassThroughFragmentBody; }

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* error) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  if (error) *error = std::string("shader program does not link: ") + log;
  glDeleteProgram(program);
  return 0;
}

}  // namespace tw::desktop
