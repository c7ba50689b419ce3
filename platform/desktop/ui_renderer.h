#pragma once
// Draws ImGui's draw lists (the widgets, texts and speed lines) over the scene with OpenGL 3.3 /
// WebGL 2, and owns the font atlas' texture.
//
// ImGui's own OpenGL backend saves and restores the whole GL state around every frame with
// glGet* queries; in a browser each is a round trip to the GPU process that stalls the frame.
// This one knows the state the scene renderer leaves and the state it must hand back (no
// blending, no scissor, nothing bound), so it sets what it needs and resets only that.
#include <memory>
#include <string>

#include "platform/desktop/gl.h"

struct ImDrawData;

namespace tw::desktop {

class OutlinedFont;

class UiRenderer {
 public:
  // Needs a current OpenGL context and ImGui's font atlas built with its fonts; uploads the
  // atlas and hands its texture to ImGui.
  static std::unique_ptr<UiRenderer> Create(std::string* error);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // The context these objects lived in was lost: they are forgotten, not deleted.
  void ForgetLostObjects();

  // Draws into the bound framebuffer, `width` x `height` pixels. `outlines` (may be null) are
  // the outline glyphs the lists may draw with; what was baked into them since is uploaded.
  void Draw(const ImDrawData& data, int width, int height, OutlinedFont* outlines);

 private:
  UiRenderer() = default;
  bool Init(std::string* error);
  void PointAttributesAt(size_t firstVertex);
  void UploadOutlines(OutlinedFont& outlines);

  GLuint program_ = 0, fontTexture_ = 0, outlineTexture_ = 0;
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  GLint projectionLocation_ = -1, textureLocation_ = -1;
};

}  // namespace tw::desktop
