#include "platform/desktop/outlined_font.h"

#include <imgui_internal.h>  // ImTextCharFromUtf8, to walk a text as ImGui draws it

#include <algorithm>
#include <cmath>

namespace tw::desktop {
namespace {

constexpr int kGap =
    1;  // empty texels between two outline glyphs, so that none blends into another

enum class Axis { Across, Down };

// A glyph's image shifted by a fraction of a texel along one axis, sampled as the GPU does:
// blended linearly between the two nearest texels, nothing beyond the edges.
std::vector<float> Shifted(const std::vector<float>& image, int width, int height, Axis axis,
                           float shift) {
  std::vector<float> out(image.size(), 0.0f);
  const int whole = static_cast<int>(std::floor(shift));
  const float part = shift - static_cast<float>(whole);
  const int stepX = axis == Axis::Across ? 1 : 0, stepY = 1 - stepX;
  auto at = [&](int x, int y) {
    const bool inside = x >= 0 && x < width && y >= 0 && y < height;
    return inside ? image[y * width + x] : 0.0f;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out[y * width + x] = (1 - part) * at(x - whole * stepX, y - whole * stepY) +
                           part * at(x - (whole + 1) * stepX, y - (whole + 1) * stepY);
  return out;
}

}  // namespace

OutlinedFont::OutlinedFont(const ImFont& fill) : font_(fill) {
  atlas_.TexID = reinterpret_cast<ImTextureID>(this);
  font_.ContainerAtlas = &atlas_;
  if (fill.FallbackGlyph)
    font_.FallbackGlyph = &font_.Glyphs[fill.FallbackGlyph - fill.Glyphs.Data];
  const ImFontAtlas& fillAtlas = *fill.ContainerAtlas;
  fillWidth_ = fillAtlas.TexWidth;
  const size_t texels = static_cast<size_t>(fillAtlas.TexWidth) * fillAtlas.TexHeight;
  fillCoverage_.resize(texels, 0);
  if (fillAtlas.TexPixelsRGBA32) {
    for (size_t i = 0; i < texels; ++i)
      fillCoverage_[i] =
          static_cast<unsigned char>(fillAtlas.TexPixelsRGBA32[i] >> IM_COL32_A_SHIFT);
  } else if (fillAtlas.TexPixelsAlpha8) {
    std::copy(fillAtlas.TexPixelsAlpha8, fillAtlas.TexPixelsAlpha8 + texels, fillCoverage_.begin());
  }
  Layout(fillAtlas);
}

// Every glyph gets its place up front, in rows as wide as the fill atlas, so that its quad and
// texture coordinates never change; only its pixels wait until it is first needed.
void OutlinedFont::Layout(const ImFontAtlas& fillAtlas) {
  width_ = fillAtlas.TexWidth;
  int x = kGap, y = kGap, rowHeight = 0;
  for (ImFontGlyph& glyph : font_.Glyphs) {
    Source& s = sources_.emplace_back();
    if (!glyph.Visible || glyph.X1 <= glyph.X0 || glyph.Y1 <= glyph.Y0) continue;
    s.x0 = static_cast<int>(std::lround(glyph.U0 * fillAtlas.TexWidth));
    s.x1 = static_cast<int>(std::lround(glyph.U1 * fillAtlas.TexWidth));
    s.y0 = static_cast<int>(std::lround(glyph.V0 * fillAtlas.TexHeight));
    s.y1 = static_cast<int>(std::lround(glyph.V1 * fillAtlas.TexHeight));
    // The font may be rasterised at more than one texel per pixel (oversampled).
    const float texelsPerPixelX = (s.x1 - s.x0) / (glyph.X1 - glyph.X0);
    const float texelsPerPixelY = (s.y1 - s.y0) / (glyph.Y1 - glyph.Y0);
    s.reachX = kWidthShare * font_.FontSize * texelsPerPixelX;
    s.reachY = kWidthShare * font_.FontSize * texelsPerPixelY;
    // The outline's reach and the texel a blend at its edge reads.
    s.margin = static_cast<int>(std::ceil(std::max(s.reachX, s.reachY))) + 1;
    const int w = s.x1 - s.x0 + 2 * s.margin, h = s.y1 - s.y0 + 2 * s.margin;
    if (x + w + kGap > width_) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    s.atX = x;
    s.atY = y;
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
    glyph.X0 -= s.margin / texelsPerPixelX;
    glyph.X1 += s.margin / texelsPerPixelX;
    glyph.Y0 -= s.margin / texelsPerPixelY;
    glyph.Y1 += s.margin / texelsPerPixelY;
  }
  height_ = y + rowHeight + kGap;
  for (size_t i = 0; i < sources_.size(); ++i) {
    const Source& s = sources_[i];
    if (s.margin == 0) continue;
    ImFontGlyph& glyph = font_.Glyphs[static_cast<int>(i)];
    glyph.U0 = static_cast<float>(s.atX) / width_;
    glyph.V0 = static_cast<float>(s.atY) / height_;
    glyph.U1 = static_cast<float>(s.atX + s.x1 - s.x0 + 2 * s.margin) / width_;
    glyph.V1 = static_cast<float>(s.atY + s.y1 - s.y0 + 2 * s.margin) / height_;
  }
  pixels_.assign(static_cast<size_t>(width_) * height_, IM_COL32(255, 255, 255, 0));
}

const ImFont& OutlinedFont::Prepare(const char* begin, const char* end) {
  for (const char* s = begin; s < end;) {
    unsigned int c = static_cast<unsigned char>(*s);
    if (c < 0x80) {
      ++s;
    } else {
      s += ImTextCharFromUtf8(&c, s, end);
      if (c == 0) break;  // malformed: ImGui stops drawing there too
    }
    const ImFontGlyph* glyph = font_.FindGlyph(static_cast<ImWchar>(c));
    if (!glyph) continue;
    Source& source = sources_[glyph - font_.Glyphs.Data];
    if (source.margin > 0 && !source.baked) Bake(source);
  }
  return font_;
}

// The outline is the glyph drawn shifted by its width in each of the eight directions, each
// copy laid over the others: a texel stays clear only where every copy leaves it clear.
void OutlinedFont::Bake(Source& glyph) {
  const int w = glyph.x1 - glyph.x0 + 2 * glyph.margin, h = glyph.y1 - glyph.y0 + 2 * glyph.margin;
  std::vector<float> fill(static_cast<size_t>(w) * h, 0.0f);
  for (int y = glyph.y0; y < glyph.y1; ++y)
    for (int x = glyph.x0; x < glyph.x1; ++x)
      fill[(y - glyph.y0 + glyph.margin) * w + (x - glyph.x0 + glyph.margin)] =
          fillCoverage_[static_cast<size_t>(y) * fillWidth_ + x] / 255.0f;
  std::vector<float> clear(fill.size(), 1.0f);
  for (int dx = -1; dx <= 1; ++dx) {
    const std::vector<float> across =
        dx == 0 ? fill : Shifted(fill, w, h, Axis::Across, static_cast<float>(dx) * glyph.reachX);
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;  // the text itself is drawn over its outline
      const std::vector<float> copy =
          dy == 0 ? across
                  : Shifted(across, w, h, Axis::Down, static_cast<float>(dy) * glyph.reachY);
      for (size_t i = 0; i < clear.size(); ++i) clear[i] *= 1 - copy[i];
    }
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float covered = 1 - clear[y * w + x];
      const auto alpha = static_cast<ImU32>(std::lround(std::clamp(covered, 0.0f, 1.0f) * 255));
      pixels_[static_cast<size_t>(glyph.atY + y) * width_ + glyph.atX + x] =
          IM_COL32(255, 255, 255, alpha);
    }
  glyph.baked = true;
  if (changedEnd_ == 0) {
    changedFirst_ = glyph.atY;
    changedEnd_ = glyph.atY + h;
  } else {
    changedFirst_ = std::min(changedFirst_, glyph.atY);
    changedEnd_ = std::max(changedEnd_, glyph.atY + h);
  }
}

void OutlinedFont::TakeChangedRows(int* first, int* end) {
  *first = changedFirst_;
  *end = changedEnd_;
  changedFirst_ = changedEnd_ = 0;
}

}  // namespace tw::desktop
