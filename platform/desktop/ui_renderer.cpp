#include "platform/desktop/ui_renderer.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "platform/desktop/outlined_font.h"
#include "platform/desktop/program_cache.h"

namespace tw::desktop {
namespace {

std::string Prefix() {
#ifdef __EMSCRIPTEN__
  return "#version 300 es\nprecision mediump float;\n";
#else
  return "#version 330 core\n";
#endif
}

const char* kVertexBody = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// ImGui's coordinates (pixels, y down, from DisplayPos) to clip space.
void OrthoProjection(const ImDrawData& data, float out[16]) {
  float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // clang-format off
  const float m[16] = {
      2 / (r - l),       0,                 0,  0,
      0,                 2 / (t - b),       0,  0,
      0,                 0,                 -1, 0,
      (r + l) / (l - r), (t + b) / (b - t), 0,  1};
  // clang-format on
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

// A texture of glyphs, bound: sampled smoothly and never repeated past its edges.
GLuint NewSmoothTexture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(std::string* error) {
  std::unique_ptr<UiRenderer> renderer(new UiRenderer());
  if (!renderer->Init(error)) return nullptr;
  return renderer;
}

bool UiRenderer::Init(std::string* error) {
  program_ = BuildKeptProgram(ProgramCacheFolder(), Prefix() + kVertexBody,
                              Prefix() + kFragmentBody, error);
  if (!program_) return false;
  projectionLocation_ = glGetUniformLocation(program_, "uProjection");
  textureLocation_ = glGetUniformLocation(program_, "uTexture");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  PointAttributesAt(0);
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  fontTexture_ = NewSmoothTexture();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  // WebGL cannot swizzle a texture's channels: the atlas goes up as white with its alpha.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
  // The atlas' coverage alone, read as white with that alpha: the same texels the shader saw
  // from an RGBA copy, without making the copy or uploading four times the bytes.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  const GLint whiteWithCoverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, whiteWithCoverage);
#endif
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
  io.BackendRendererName = "tarnwick";
  // Lists longer than 16-bit indices reach are drawn in parts, each from its own first vertex.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void UiRenderer::ForgetLostObjects() {
  program_ = fontTexture_ = outlineTexture_ = vao_ = vertexBuffer_ = indexBuffer_ = 0;
}

UiRenderer::~UiRenderer() {
  glDeleteTextures(1, &fontTexture_);
  glDeleteTextures(1, &outlineTexture_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

// GL ES has no draw call with a base vertex: a part that starts further into the list moves the
// attribute pointers there instead.
void UiRenderer::PointAttributesAt(size_t firstVertex) {
  const size_t base = firstVertex * sizeof(ImDrawVert);
  auto at = [base](size_t field) { return reinterpret_cast<void*>(base + field); };
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        at(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        at(offsetof(ImDrawVert, col)));
}

// The outline glyphs' texture is made with the first outline drawn (a new context makes it
// again, whole); after that only the rows of newly baked glyphs go up.
void UiRenderer::UploadOutlines(OutlinedFont& outlines) {
  int first = 0, end = 0;
  outlines.TakeChangedRows(&first, &end);
  if (!outlineTexture_) {
    if (end == 0) return;  // nothing baked yet: nothing can be drawn with it
    outlineTexture_ = NewSmoothTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, outlines.width(), outlines.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, outlines.pixels().data());
    return;
  }
  if (end <= first) return;
  glBindTexture(GL_TEXTURE_2D, outlineTexture_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, outlines.width(), end - first, GL_RGBA,
                  GL_UNSIGNED_BYTE,
                  outlines.pixels().data() + static_cast<size_t>(first) * outlines.width());
}

void UiRenderer::Draw(const ImDrawData& data, int width, int height, OutlinedFont* outlines) {
  if (data.CmdListsCount == 0 || data.DisplaySize.x <= 0 || data.DisplaySize.y <= 0) return;
  if (outlines) UploadOutlines(*outlines);
  const ImTextureID outlineId = outlines ? outlines->TextureId() : nullptr;
  const ImVec2 scale = data.FramebufferScale;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  float projection[16];
  OrthoProjection(data, projection);
  glUniformMatrix4fv(projectionLocation_, 1, GL_FALSE, projection);
  glUniform1i(textureLocation_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);

  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, list.VtxBuffer.Size * sizeof(ImDrawVert), list.VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.IdxBuffer.Size * sizeof(ImDrawIdx),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    unsigned pointedAt = 0;
    PointAttributesAt(0);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) continue;  // the game adds none
      float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * scale.x;
      float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * scale.y;
      float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * scale.x;
      float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * scale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      // GL's scissor box counts rows from the bottom.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1),
                static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      if (cmd.VtxOffset != pointedAt) {
        PointAttributesAt(cmd.VtxOffset);
        pointedAt = cmd.VtxOffset;
      }
      const ImTextureID id = cmd.GetTexID();
      glBindTexture(GL_TEXTURE_2D, id == outlineId
                                       ? outlineTexture_
                                       : static_cast<GLuint>(reinterpret_cast<intptr_t>(id)));
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }

  // What the scene renderer expects at the start of the next frame.
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace tw::desktop
