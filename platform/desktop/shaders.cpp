/*
 * Holds the GLSL text of the scene's programs and turns sources into linked OpenGL programs. Each
 * source is put together on request from a dialect prefix and a body; a mesh fragment shader also
 * gets the paint function of one surface style. The source functions just build strings and need
 * no context, while BuildProgram calls OpenGL and needs a current one. No state is kept here: a
 * finished program belongs to the caller, and a failure comes back as 0 with a log.
 */
#include "platform/desktop/shaders.h"

#include <vector>

namespace tw::desktop {
namespace {

// GLSL wants the #version line ahead of all other code, so this text goes in front of a body. ES
// fragment shaders have no default precision for float, hence the extra line there.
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
layout(location = 7) in float aLit;  // 1 when the sun lights it, 0 when it shows its own colour
uniform mat4 uViewProjection;
uniform vec3 uSunDirection;  // towards the sun, normalised
uniform float uAmbient;
out vec3 vWorld;
out vec3 vLocal;  // on the unit shape, each axis in [-0.5, 0.5]
flat out vec3 vSize;  // the shape's size in world units along its own axes
out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
  vSize = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
  // The model is a rotation of a scaling, so its inverse transpose turns a normal as the
  // rotation does after dividing by the scale: the same as inverse(), at a fraction of the cost.
  vec3 normal = normalize(mat3(aModel) * (aNormal / (vSize * vSize)));
  float light = uAmbient + (1.0 - uAmbient) * max(dot(normal, uSunDirection), 0.0);
  vColor = vec4(aColor.rgb * mix(1.0, light, aLit), aColor.a);
  vWorld = world.xyz;
  vLocal = aPosition;
}
)";

// What every surface shares: its inputs, the fog, and a band smoothed over about a pixel. Each
// surface style then adds its own Paint(), so that a pixel runs only its own surface's paint: a
// software rasteriser runs every branch of a shader for every pixel.
const char* kMeshFragmentCommon = R"(
in vec3 vWorld;
in vec3 vLocal;
flat in vec3 vSize;
in vec4 vColor;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
// Where the fog starts, one over the distance it takes to close in, one over where it is total:
// a pixel multiplies where it would divide.
uniform vec3 uFogShape;
layout(location = 0) out vec4 fragColor;

// 1 within halfWidth of centre, 0 outside, smoothed over a pixel either side of the edge.
// `perPixel` is HalfPerPixel(x): bands on the same x share it, so a pixel divides once for them.
float Band(float x, float centre, float halfWidth, float perPixel) {
  float t = clamp((abs(x - centre) - halfWidth) * perPixel + 0.5, 0.0, 1.0);
  return 1.0 - t * t * (3.0 - 2.0 * t);  // smoothstep's curve
}

float PixelWidth(float x) { return max(fwidth(x), 1e-4); }
float HalfPerPixel(float x) { return 0.5 / PixelWidth(x); }

vec4 Paint(vec4 c);

void main() {
  vec4 c = Paint(vColor);
  // A thin haze that thickens with distance, then the fog that closes in before the end.
  float away = distance(vWorld, uCameraPosition);
  float haze = 0.15 * min(away * uFogShape.z, 1.0);
  float closing = clamp((away - uFogShape.x) * uFogShape.y, 0.0, 1.0);
  closing *= closing * (3.0 - 2.0 * closing);  // smoothstep's curve
  float fog = 1.0 - (1.0 - haze) * (1.0 - closing);
  fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

// The colour already carries the sunlight from the vertex stage, and the shared main() still adds
// the fog.
const char* kPlainPaint = R"(
vec4 Paint(vec4 c) { return c; }
)";

// `side` folds the left half onto the right, so one Band() draws a mark on both sides. On a road 9
// units wide halfWidth is 4.5: the inner edge lines run from 3.99 to 4.31 and the lane lines are
// centred at 1.5. A dash covers 0.03 to 0.47 of its period, about 3.5 of 8 units. The fade is 1
// until a pixel spans 0.67 units along the road and 0 from 2 units on.
const char* kRoadPaint = R"(
// Marks in a colour that reads on the road: darker on a light road, lighter on a dark one.
vec3 MarkColour(vec3 road) {
  float brightness = dot(road, vec3(0.2126, 0.7152, 0.0722));
  return brightness > 0.45 ? road * 0.55 : mix(road, vec3(1.0), 0.75);
}

vec4 Paint(vec4 c) {
  if (vLocal.y < 0.49) return c;  // only the top face carries marks
  float halfWidth = vSize.x * 0.5;
  float across = vLocal.x * vSize.x;
  float side = abs(across);
  float along = vWorld.z;
  float acrossScale = HalfPerPixel(across), alongPixel = PixelWidth(along);
  // Long bands of slightly different shade, so that speed reads even on an empty stretch.
  c.rgb *= mod(floor(along / 12.0), 2.0) < 1.0 ? 1.0 : 0.94;
  vec3 mark = MarkColour(c.rgb);
  // Marks melt away in the distance before they shimmer.
  float fade = clamp(1.5 - alongPixel * 0.75, 0.0, 1.0);
  float edges = max(Band(side, halfWidth - 0.35, 0.16, acrossScale),
                    Band(side, halfWidth, 0.06, acrossScale));
  // The dash repeats every 8 units; its pixel is measured on `along`, as fract() jumps.
  float dash = Band(fract(along * 0.125), 0.25, 0.22, 4.0 / alongPixel);
  float lanes = Band(side, halfWidth * (1.0 / 3.0), 0.08, acrossScale);
  return vec4(mix(c.rgb, mark, max(edges, lanes * dash * fade)), c.a);
}
)";

// Scaling by vSize keeps the rim 0.08 units wide on a box of whatever size. In a cube of side 2,
// the point (0.48, 0.5, 0) gives distances 0.04, 0 and 1; taking the nearest and farthest from
// their sum leaves 0.04, which is inside the rim.
const char* kEdgedPaint = R"(
vec4 Paint(vec4 c) {
  // How far this point is from each pair of opposite faces, in world units. On a face one of
  // the three is about 0; the rim is where one of the other two is small too.
  vec3 inside = (0.5 - abs(vLocal)) * vSize;
  float nearest = min(inside.x, min(inside.y, inside.z));
  float farthest = max(inside.x, max(inside.y, inside.z));
  float second = inside.x + inside.y + inside.z - nearest - farthest;
  float rim = 1.0 - smoothstep(0.08, 0.08 + 1.5 * PixelWidth(second), second);
  return vec4(mix(c.rgb, mix(c.rgb, vec3(1.0), 0.6), rim), c.a);
}
)";

// On a Plane: 1 at the rim of its round spot or ring.
const char* kSoftSpotPaint = R"(
vec4 Paint(vec4 c) {
  float radius = length(vLocal.xz) * 2.0;
  return vec4(c.rgb, c.a * (1.0 - smoothstep(0.3, 1.0, radius)));
}
)";

// The radius is 1 where the circle touches the plane's sides, so a band from 0.80 to 0.96 stays
// clear of them. The shape is carried by alpha alone and needs blending to show.
const char* kRingPaint = R"(
vec4 Paint(vec4 c) {
  float radius = length(vLocal.xz) * 2.0;
  return vec4(c.rgb, c.a * Band(radius, 0.88, 0.08, HalfPerPixel(radius)));
}
)";

// Picks the text that defines Paint(), which the shared fragment code declares and calls; without
// a definition the shader could not be built.
const char* SurfacePaint(SurfaceStyle surface) {
  switch (surface) {
    case SurfaceStyle::Plain:
      return kPlainPaint;
    case SurfaceStyle::Road:
      return kRoadPaint;
    case SurfaceStyle::Edged:
      return kEdgedPaint;
    case SurfaceStyle::SoftSpot:
      return kSoftSpotPaint;
    case SurfaceStyle::Ring:
      return kRingPaint;
  }
  // A value that matches no case still gets a working Paint().
  return kPlainPaint;
}

// uTransform takes positions straight to clip space, so the caller's matrix decides which space
// the vertices are given in.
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

// vColor has to keep the name and type of the vertex stage's output, or the two stages do not
// link.
const char* kPassThroughFragmentBody = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Returns a shader the caller must delete, or 0 after deleting it here and writing the log to
// `error`, which may be null.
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
  // The extra zeroed byte keeps the text terminated even when the driver reports a log length of
  // 0.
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
// The paint comes last because it uses Band() and the pixel helpers, which the common part
// defines.
std::string MeshFragmentShader(GlslDialect d, SurfaceStyle surface) {
  return Prefix(d) + kMeshFragmentCommon + SurfacePaint(surface);
}
std::string ColorVertexShader(GlslDialect d) { return Prefix(d) + kColorVertexBody; }
std::string ColorFragmentShader(GlslDialect d) { return Prefix(d) + kPassThroughFragmentBody; }

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                    std::string* error) {
  // The stages compile one after the other and the first failure ends the build, so `error`
  // describes a single stage.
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
  // An attached shader is just marked for deletion and goes away with its program, so neither the
  // success nor the failure path has to release it again.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  // A longer log is cut to 1023 characters and stays terminated.
  char log[1024] = {};
  glGetProgramInfoLog(program, sizeof log, nullptr, log);
  if (error) *error = std::string("shader program does not link: ") + log;
  glDeleteProgram(program);
  return 0;
}

}  // namespace tw::desktop
