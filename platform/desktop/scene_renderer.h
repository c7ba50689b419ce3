#pragma once
// Draws the 3D part of a frame from the objects' own state: the sky, every active mesh, the
// trails behind moving objects and particle bursts. Meshes go out as one instanced draw per
// shape and blend mode, so the draw count does not grow with the number of objects.
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/gl.h"
#include "platform/desktop/gl_math.h"
#include "platform/engine/engine.h"

namespace tw::desktop {

// Where the scene is seen from, as the Camera object places it.
struct CameraView {
  Vec3 position{0, 3, -6};
  float pitchDegrees = 20;
  float fieldOfView = 60;
  float fogStart = 90, fogEnd = 260;
  Color flash{1, 1, 1, 0};

  Vec3 Right() const { return {1, 0, 0}; }
  Vec3 Up() const;
  Vec3 Forward() const;
  // The field of view is meant for a 9:16 portrait screen; a narrower one widens it so that
  // the sides (the road's edges) stay in the picture.
  float VerticalFieldOfView(float aspect) const;
  Mat4 ViewProjection(float aspect) const;
  // Where the horizon lies on the screen, from -1 (bottom) to 1 (top); outside when not seen.
  float HorizonHeight(float aspect) const;
  // Where a point of the world is drawn in a picture of width x height pixels (top left 0, 0);
  // false when it is behind the camera.
  bool ToPixels(const Vec3& point, float width, float height, float* x, float* y) const;
};

CameraView FindCameraView(const Engine& engine);

class SceneRenderer {
 public:
  // Needs a current OpenGL 3.3 context.
  static std::unique_ptr<SceneRenderer> Create(std::string* error);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The context these objects lived in was lost: they are forgotten, not deleted, since the
  // names mean nothing to the context that comes back.
  void ForgetLostObjects();

  // Draws into the bound framebuffer and returns the number of draw calls made.
  int Draw(const Engine& engine, int width, int height);

  // How many of the surface styles' programs are built so far: those the first frame drew
  // with, and after the second frame all of them.
  int meshProgramsBuilt() const;

 private:
  struct Instance {
    float model[16];
    float color[4];
    float lit;      // 1 or 0
    float surface;  // the SurfaceStyle, which picks the program it is drawn with
  };
  struct ColorVertex {
    float position[3];
    float color[4];
  };
  struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
  };
  struct TrailSample {
    double time;
    Vec3 position;
  };
  static constexpr int kMeshKinds = 4;
  static constexpr int kSurfaceStyles = 5;

  SceneRenderer() = default;
  bool Init(std::string* error);
  int DrawSky(const Engine& engine, const CameraView& camera, float aspect, Color* horizon);
  int DrawFlash(const Color& flash);
  void CollectInstances(const Engine& engine, const CameraView& camera);
  int DrawInstances(const CameraView& camera, float aspect, const Color& fog);
  void BuildMeshPrograms(bool allStyles);
  void SetMeshUniforms(const CameraView& camera, float aspect, const Color& fog);
  void DrawInstanced(int kind, size_t first, size_t count);
  void AddTrails(const Engine& engine);
  void AddParticles(const Engine& engine, const CameraView& camera);
  int DrawColorVertices(const Mat4& transform, GLenum mode);

  // One mesh program per surface style, in SurfaceStyle's order; 0 until it is built.
  GLuint meshPrograms_[kSurfaceStyles] = {}, colorProgram_ = 0;
  std::filesystem::path keptPrograms_;      // where built programs are kept between starts
  bool stylesDrawn_[kSurfaceStyles] = {};   // by this frame's meshes
  bool failedStyles_[kSurfaceStyles] = {};  // said once, not built again
  int framesDrawn_ = 0;
  // Where the programs' uniforms are, found once: asking by name is a string lookup per call
  // (in a browser, in JavaScript), which a frame need not pay.
  struct MeshUniforms {
    GLint viewProjection = -1, sunDirection = -1, ambient = -1, cameraPosition = -1, fogColor = -1,
          fogShape = -1;
  } meshUniforms_[kSurfaceStyles];
  GLint colorTransform_ = -1;
  GpuMesh meshes_[kMeshKinds];
  GLuint instanceBuffer_ = 0;
  GLuint colorVao_ = 0, colorBuffer_ = 0;
  // Per mesh kind: opaque instances, then see-through ones.
  std::vector<Instance> opaque_[kMeshKinds], transparent_[kMeshKinds];
  std::vector<ColorVertex> colorVertices_;
  std::unordered_map<long long, std::deque<TrailSample>> trails_;  // by object id
};

}  // namespace tw::desktop
