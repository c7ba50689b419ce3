#include "platform/desktop/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <iterator>

#include "platform/desktop/meshes.h"
#include "platform/desktop/program_cache.h"
#include "platform/desktop/shaders.h"
#include "platform/engine/lighting.h"
#include "platform/engine/render.h"

namespace tw::desktop {
namespace {

constexpr Color kDefaultSky{0.45f, 0.70f, 0.95f, 1};
constexpr float kNearPlane = 0.1f, kFarPlane = 400.0f;
constexpr float kDesignAspect = 9.0f / 16.0f;
constexpr float kSpinDegreesPerSecond = 120.0f;
// A jump longer than this between two frames is a teleport (a restart), not motion to trail.
constexpr float kTrailTeleportDistance = 15.0f;

bool IsDrawn(const GameObject& o) { return !o.isTemplate && o.activeInHierarchy(); }

Vec3 Scaled(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

Mat4 ModelMatrix(const GameObject& o, const MeshRenderer& r, double time) {
  const Transform& t = o.transform;
  float yaw = t.localEuler.y;
  if (r.spin || r.mesh == MeshKind::Diamond)
    yaw += static_cast<float>(time) * kSpinDegreesPerSecond;
  // Yaw, then pitch, then roll, as the game's euler angles are meant.
  Mat4 rotation = RotationY(Radians(yaw)) * RotationX(Radians(t.localEuler.x)) *
                  RotationZ(Radians(t.localEuler.z));
  return Translation(o.position()) * rotation * Scaling(Scaled(r.size, t.localScale));
}

// A repeatable pseudo-random number in [0, 1) for particle `index` of one burst.
float Hash01(long long seed, int index, int salt) {
  uint32_t h = static_cast<uint32_t>(seed * 2654435761u) ^ static_cast<uint32_t>(index * 40503u) ^
               static_cast<uint32_t>(salt * 9973u);
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return (h & 0xffffff) / 16777216.0f;
}

// Whether a mesh cannot show at all: wholly behind the camera, or wholly beyond the end of the
// fog, where every pixel of it would be drawn in the fog's colour, which is the sky's own there.
// Half the game's diamonds lie that far ahead; each costs its vertices every frame.
bool OutOfSight(const Mat4& model, const CameraView& camera) {
  // Every mesh fits in the unit cube, and a model turns and scales it without shear, so a
  // sphere of half the scaled cube's diagonal holds it.
  float squares = 0;
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) squares += model.at(row, column) * model.at(row, column);
  const float radius = 0.5f * std::sqrt(squares);
  const Vec3 centre{model.at(0, 3), model.at(1, 3), model.at(2, 3)};
  const Vec3 toCentre = centre - camera.position;
  const Vec3 forward = camera.Forward();
  if (toCentre.x * forward.x + toCentre.y * forward.y + toCentre.z * forward.z < -radius)
    return true;
  const bool fogCloses = camera.fogEnd > camera.fogStart && camera.fogEnd > 0;
  return fogCloses && toCentre.Length() - radius > camera.fogEnd;
}

// One over a distance the fog shader multiplies by; a distance of none makes a sharp edge there.
float Reciprocal(float distance) { return distance > 0 ? 1 / distance : 1e30f; }

GLuint MakeBuffer() {
  GLuint b = 0;
  glGenBuffers(1, &b);
  return b;
}

}  // namespace

Vec3 CameraView::Up() const {
  float p = Radians(pitchDegrees);
  return {0, std::cos(p), std::sin(p)};
}

Vec3 CameraView::Forward() const {
  float p = Radians(pitchDegrees);
  return {0, -std::sin(p), std::cos(p)};
}

float CameraView::VerticalFieldOfView(float aspect) const {
  if (aspect >= kDesignAspect || aspect <= 0) return fieldOfView;
  float halfTan = std::tan(Radians(fieldOfView) / 2) * kDesignAspect / aspect;
  return 2 * std::atan(halfTan) * 180 / kPi;
}

float CameraView::HorizonHeight(float aspect) const {
  return std::tan(Radians(pitchDegrees)) / std::tan(Radians(VerticalFieldOfView(aspect)) / 2);
}

// The world has x to the right, y up and z ahead; OpenGL's eye looks down its -z.
Mat4 CameraView::ViewProjection(float aspect) const {
  Vec3 rows[3] = {Right(), Up(), Forward() * -1.0f};
  Mat4 view = Mat4::Identity();
  for (int r = 0; r < 3; ++r) {
    view.at(r, 0) = rows[r].x;
    view.at(r, 1) = rows[r].y;
    view.at(r, 2) = rows[r].z;
    view.at(r, 3) = -(rows[r].x * position.x + rows[r].y * position.y + rows[r].z * position.z);
  }
  return Perspective(VerticalFieldOfView(aspect), aspect, kNearPlane, kFarPlane) * view;
}

bool CameraView::ToPixels(const Vec3& point, float width, float height, float* x, float* y) const {
  Mat4 m = ViewProjection(height > 0 ? width / height : 1);
  float clip[4];
  for (int row = 0; row < 4; ++row)
    clip[row] =
        m.at(row, 0) * point.x + m.at(row, 1) * point.y + m.at(row, 2) * point.z + m.at(row, 3);
  if (clip[3] <= 1e-4f) return false;
  *x = (clip[0] / clip[3] + 1) / 2 * width;
  *y = (1 - clip[1] / clip[3]) / 2 * height;
  return true;
}

CameraView FindCameraView(const Engine& engine) {
  CameraView view;
  if (const Camera* camera = engine.FindObjectOfType<Camera>()) {
    view.position = camera->gameObject->position() + camera->shakeOffset;
    view.pitchDegrees = camera->pitchDegrees;
    view.fieldOfView = camera->fieldOfView + camera->extraFieldOfView;
    view.fogStart = camera->fogStart;
    view.fogEnd = camera->fogEnd;
    view.flash = camera->flash;
  }
  return view;
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::string* error) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  if (!renderer->Init(error)) return nullptr;
  return renderer;
}

bool SceneRenderer::Init(std::string* error) {
  keptPrograms_ = ProgramCacheFolder();
  colorProgram_ = BuildKeptProgram(keptPrograms_, ColorVertexShader(GlslDialect::Desktop330),
                                   ColorFragmentShader(GlslDialect::Desktop330), error);
  if (!colorProgram_) return false;
  colorTransform_ = glGetUniformLocation(colorProgram_, "uTransform");

  instanceBuffer_ = MakeBuffer();
  for (int kind = 0; kind < kMeshKinds; ++kind) {
    MeshData data = BuildMesh(static_cast<MeshKind>(kind));
    GpuMesh& mesh = meshes_[kind];
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    mesh.vertexBuffer = MakeBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(MeshVertex), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    mesh.indexBuffer = MakeBuffer();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint32_t),
                 data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    // Instance attributes: model matrix columns (2..5), colour (6), lit flag (7).
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }

  glGenVertexArrays(1, &colorVao_);
  glBindVertexArray(colorVao_);
  colorBuffer_ = MakeBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                        reinterpret_cast<void*>(offsetof(ColorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                        reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);
  return true;
}

// A mesh program is built the first time a frame draws its style: the first frame, which the
// player waits for, builds only the styles it shows. The frame after it builds the rest, so that
// none is built in the middle of a run (a browser, or a first start, compiles each afresh).
void SceneRenderer::BuildMeshPrograms(bool allStyles) {
  for (int style = 0; style < kSurfaceStyles; ++style) {
    if (meshPrograms_[style] || failedStyles_[style] || !(allStyles || stylesDrawn_[style]))
      continue;
    std::string error;
    GLuint program = BuildKeptProgram(
        keptPrograms_, MeshVertexShader(GlslDialect::Desktop330),
        MeshFragmentShader(GlslDialect::Desktop330, static_cast<SurfaceStyle>(style)), &error);
    if (!program) {
      // Said once; that style's meshes are left out rather than drawn with no program.
      failedStyles_[style] = true;
      std::cerr << "error: the surface style " << style << " cannot be drawn: " << error << '\n';
      continue;
    }
    meshPrograms_[style] = program;
    meshUniforms_[style] = {glGetUniformLocation(program, "uViewProjection"),
                            glGetUniformLocation(program, "uSunDirection"),
                            glGetUniformLocation(program, "uAmbient"),
                            glGetUniformLocation(program, "uCameraPosition"),
                            glGetUniformLocation(program, "uFogColor"),
                            glGetUniformLocation(program, "uFogShape")};
  }
}

int SceneRenderer::meshProgramsBuilt() const {
  return static_cast<int>(std::count_if(std::begin(meshPrograms_), std::end(meshPrograms_),
                                        [](GLuint program) { return program != 0; }));
}

void SceneRenderer::ForgetLostObjects() {
  for (GpuMesh& mesh : meshes_) mesh = GpuMesh{};
  instanceBuffer_ = colorVao_ = colorBuffer_ = colorProgram_ = 0;
  for (GLuint& program : meshPrograms_) program = 0;
}

SceneRenderer::~SceneRenderer() {
  for (GpuMesh& mesh : meshes_) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &colorVao_);
  glDeleteBuffers(1, &colorBuffer_);
  for (GLuint program : meshPrograms_) glDeleteProgram(program);
  glDeleteProgram(colorProgram_);
}

int SceneRenderer::Draw(const Engine& engine, int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);  // only the opaque closed meshes are culled (DrawInstances)
  CameraView camera = FindCameraView(engine);
  float aspect = height > 0 ? static_cast<float>(width) / height : 1.0f;
  Color horizon;
  int calls = DrawSky(engine, camera, aspect, &horizon);

  CollectInstances(engine, camera);
  BuildMeshPrograms(/*allStyles=*/framesDrawn_ > 0);
  ++framesDrawn_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClear(GL_DEPTH_BUFFER_BIT);
  calls += DrawInstances(camera, aspect, horizon);

  colorVertices_.clear();
  AddTrails(engine);
  AddParticles(engine, camera);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  calls += DrawColorVertices(camera.ViewProjection(aspect), GL_TRIANGLES);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  calls += DrawFlash(camera.flash);
  glDisable(GL_BLEND);
  return calls;
}

// A colour laid over the whole world at its alpha; the UI is drawn over it afterwards.
int SceneRenderer::DrawFlash(const Color& flash) {
  if (flash.a <= 0) return 0;
  ColorVertex corners[4] = {{{-1, -1, 0}, {flash.r, flash.g, flash.b, flash.a}},
                            {{1, -1, 0}, {flash.r, flash.g, flash.b, flash.a}},
                            {{1, 1, 0}, {flash.r, flash.g, flash.b, flash.a}},
                            {{-1, 1, 0}, {flash.r, flash.g, flash.b, flash.a}}};
  colorVertices_ = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
  return DrawColorVertices(Mat4::Identity(), GL_TRIANGLES);
}

// The sky is the horizon colour up to the horizon, then a gradient to the top colour at the top
// of the screen. `horizon` receives the colour that distant objects fade into, so the far road
// melts into the sky right where they meet.
int SceneRenderer::DrawSky(const Engine& engine, const CameraView& camera, float aspect,
                           Color* horizon) {
  const SkyBox* sky = engine.FindObjectOfType<SkyBox>();
  const Material* material = sky && sky->material ? sky->material.get() : nullptr;
  Color bottom = material ? material->color : kDefaultSky;
  *horizon = bottom;
  glClearColor(bottom.r, bottom.g, bottom.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!material || !material->isGradient) return 0;

  const Color& top = material->gradientTop;
  float from = std::clamp(camera.HorizonHeight(aspect), -1.0f, 1.0f);
  if (from >= 1) return 0;
  auto vertex = [&](float x, float y) {
    float t = std::clamp((y - from) / (1 - from), 0.0f, 1.0f);
    return ColorVertex{{x, y, 0},
                       {bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                        bottom.b + (top.b - bottom.b) * t, 1}};
  };
  colorVertices_ = {vertex(-1, from), vertex(1, from), vertex(1, 1),
                    vertex(-1, from), vertex(1, 1),    vertex(-1, 1)};
  return DrawColorVertices(Mat4::Identity(), GL_TRIANGLES);
}

void SceneRenderer::CollectInstances(const Engine& engine, const CameraView& camera) {
  for (int k = 0; k < kMeshKinds; ++k) {
    opaque_[k].clear();
    transparent_[k].clear();
  }
  std::fill(std::begin(stylesDrawn_), std::end(stylesDrawn_), false);
  for (const auto& object : engine.objects()) {
    if (!IsDrawn(*object)) continue;
    for (const auto& component : object->components()) {
      const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
      if (!renderer || !renderer->enabled) continue;
      Color color = renderer->material ? renderer->material->color : Color{};
      bool lit = renderer->material ? renderer->material->lit : true;
      Mat4 model = ModelMatrix(*object, *renderer, engine.time());
      if (OutOfSight(model, camera)) continue;
      Instance instance;
      std::copy(model.m.begin(), model.m.end(), instance.model);
      instance.color[0] = color.r;
      instance.color[1] = color.g;
      instance.color[2] = color.b;
      instance.color[3] = color.a;
      instance.lit = lit ? 1.0f : 0.0f;
      instance.surface = static_cast<float>(renderer->surface);
      stylesDrawn_[static_cast<int>(renderer->surface)] = true;
      int kind = static_cast<int>(renderer->mesh);
      (color.a < 1 ? transparent_ : opaque_)[kind].push_back(instance);
    }
  }
  // Opaque meshes of one style go together, so that each style of each shape is one draw. The
  // see-through ones keep their order: they blend over each other.
  auto bySurface = [](const Instance& a, const Instance& b) { return a.surface < b.surface; };
  for (auto& group : opaque_) std::stable_sort(group.begin(), group.end(), bySurface);
}

void SceneRenderer::SetMeshUniforms(const CameraView& camera, float aspect, const Color& fog) {
  Mat4 viewProjection = camera.ViewProjection(aspect);
  for (int style = 0; style < kSurfaceStyles; ++style) {
    if (!meshPrograms_[style]) continue;
    const MeshUniforms& u = meshUniforms_[style];
    glUseProgram(meshPrograms_[style]);
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, viewProjection.m.data());
    glUniform3f(u.sunDirection, kSunDirection.x, kSunDirection.y, kSunDirection.z);
    glUniform1f(u.ambient, kAmbientLight);
    glUniform3f(u.cameraPosition, camera.position.x, camera.position.y, camera.position.z);
    glUniform3f(u.fogColor, fog.r, fog.g, fog.b);
    glUniform3f(u.fogShape, camera.fogStart, Reciprocal(camera.fogEnd - camera.fogStart),
                Reciprocal(camera.fogEnd));
  }
}

int SceneRenderer::DrawInstances(const CameraView& camera, float aspect, const Color& fog) {
  // Every group goes into one buffer, opaque ones first; each draw points at its slice.
  std::vector<Instance> all;
  for (int k = 0; k < kMeshKinds; ++k) all.insert(all.end(), opaque_[k].begin(), opaque_[k].end());
  for (int k = 0; k < kMeshKinds; ++k)
    all.insert(all.end(), transparent_[k].begin(), transparent_[k].end());
  if (all.empty()) return 0;

  SetMeshUniforms(camera, aspect, fog);

  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, all.size() * sizeof(Instance), all.data(), GL_STREAM_DRAW);

  int calls = 0;
  size_t first = 0;  // where the group drawn next starts in the buffer
  // One draw per run of instances of one surface style, with that style's program.
  auto drawGroup = [&](int kind, const std::vector<Instance>& group) {
    for (size_t start = 0; start < group.size();) {
      size_t end = start + 1;
      while (end < group.size() && group[end].surface == group[start].surface) ++end;
      if (GLuint program = meshPrograms_[static_cast<int>(group[start].surface)]) {
        glUseProgram(program);
        DrawInstanced(kind, first, end - start);
        ++calls;
      }
      first += end - start;
      start = end;
    }
  };
  // The back faces of an opaque closed mesh are always behind its front ones, so they are
  // culled. Meshes are wound counter-clockwise seen from outside in the world, which is
  // left-handed: the view mirrors it into OpenGL's eye space, so front faces show clockwise.
  // A plane stays two-sided, and so does everything see-through (its far side shows).
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  for (int k = 0; k < kMeshKinds; ++k) {
    if (static_cast<MeshKind>(k) == MeshKind::Plane)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    drawGroup(k, opaque_[k]);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int k = 0; k < kMeshKinds; ++k) drawGroup(k, transparent_[k]);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return calls;
}

// Draws `count` instances of a mesh kind from the instance buffer, starting at instance `first`.
void SceneRenderer::DrawInstanced(int kind, size_t first, size_t count) {
  glBindVertexArray(meshes_[kind].vao);
  const size_t at = first * sizeof(Instance);
  auto field = [at](size_t offset) { return reinterpret_cast<void*>(at + offset); };
  for (int column = 0; column < 4; ++column) {
    glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          field(offsetof(Instance, model) + column * 4 * sizeof(float)));
  }
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        field(offsetof(Instance, color)));
  glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), field(offsetof(Instance, lit)));
  glDrawElementsInstanced(GL_TRIANGLES, meshes_[kind].indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
}

// Keeps each trailing object's recent positions and turns them into a ribbon that narrows and
// fades with age.
void SceneRenderer::AddTrails(const Engine& engine) {
  double now = engine.time();
  std::unordered_map<long long, std::deque<TrailSample>> kept;
  for (const auto& object : engine.objects()) {
    if (!IsDrawn(*object)) continue;
    const auto* trail = object->GetComponent<TrailRenderer>();
    if (!trail || !trail->enabled) continue;
    std::deque<TrailSample> samples = std::move(trails_[object->id]);
    Vec3 here = object->position();
    if (!samples.empty() && Distance(samples.back().position, here) > kTrailTeleportDistance)
      samples.clear();
    if (samples.empty() || samples.back().time < now) samples.push_back({now, here});
    while (!samples.empty() && now - samples.front().time > trail->lifetime) samples.pop_front();

    for (size_t i = 1; i < samples.size(); ++i) {
      const TrailSample& a = samples[i - 1];
      const TrailSample& b = samples[i];
      Vec3 along = b.position - a.position;
      float length = std::hypot(along.x, along.z);
      Vec3 across = length > 1e-4f ? Vec3{-along.z / length, 0, along.x / length} : Vec3{1, 0, 0};
      auto edge = [&](const TrailSample& s, float side) {
        float life =
            trail->lifetime > 0 ? 1.0f - static_cast<float>(now - s.time) / trail->lifetime : 0.0f;
        life = std::clamp(life, 0.0f, 1.0f);
        Vec3 p = s.position + across * (side * trail->width * 0.5f * life);
        const Color& c = trail->color;
        return ColorVertex{{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a * life}};
      };
      ColorVertex a0 = edge(a, -1), a1 = edge(a, 1), b0 = edge(b, -1), b1 = edge(b, 1);
      colorVertices_.insert(colorVertices_.end(), {a0, a1, b1, a0, b1, b0});
    }
    kept[object->id] = std::move(samples);
  }
  trails_ = std::move(kept);  // objects gone or hidden lose their history
}

// A burst flies outwards from its object, falls, shrinks and fades over the effect's duration.
void SceneRenderer::AddParticles(const Engine& engine, const CameraView& camera) {
  double now = engine.time();
  Vec3 right = camera.Right(), up = camera.Up();
  for (const auto& object : engine.objects()) {
    if (!IsDrawn(*object)) continue;
    const auto* effect = object->GetComponent<ParticleEffect>();
    if (!effect || !effect->enabled || effect->playedAt < 0) continue;
    float age = static_cast<float>(now - effect->playedAt);
    if (age < 0 || age > effect->duration || effect->duration <= 0) continue;
    float progress = age / effect->duration;
    Vec3 origin = object->position();
    long long seed = object->id * 1000 + effect->plays;
    for (int i = 0; i < effect->count; ++i) {
      float heading = 2 * kPi * Hash01(seed, i, 1);
      float rise = 0.2f + 0.8f * Hash01(seed, i, 2);
      float speed = (3.0f + 5.0f * Hash01(seed, i, 3)) * effect->speed;
      Vec3 velocity{std::cos(heading) * speed, rise * speed, std::sin(heading) * speed};
      Vec3 p = origin + velocity * age + Vec3{0, -4.9f * age * age, 0};
      float half = effect->size * 0.5f * (1.0f - progress) + 0.03f;
      const Color& c = effect->color;
      auto corner = [&](float sx, float sy) {
        Vec3 q = p + right * (sx * half) + up * (sy * half);
        return ColorVertex{{q.x, q.y, q.z}, {c.r, c.g, c.b, c.a * (1.0f - progress)}};
      };
      ColorVertex a = corner(-1, -1), b = corner(1, -1), cc = corner(1, 1), d = corner(-1, 1);
      colorVertices_.insert(colorVertices_.end(), {a, b, cc, a, cc, d});
    }
  }
}

int SceneRenderer::DrawColorVertices(const Mat4& transform, GLenum mode) {
  if (colorVertices_.empty()) return 0;
  glUseProgram(colorProgram_);
  glUniformMatrix4fv(colorTransform_, 1, GL_FALSE, transform.m.data());
  glBindVertexArray(colorVao_);
  glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
  glBufferData(GL_ARRAY_BUFFER, colorVertices_.size() * sizeof(ColorVertex), colorVertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(mode, 0, static_cast<GLsizei>(colorVertices_.size()));
  glBindVertexArray(0);
  colorVertices_.clear();
  return 1;
}

}  // namespace tw::desktop
