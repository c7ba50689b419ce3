#pragma once
// The dark outline under large text, drawn once per glyph.
//
// An outline used to be the text drawn eight more times, shifted a little each way, before the
// text itself. A software rasteriser pays for every one of those copies' pixels. Here each glyph
// of the UI's font is grown by its outline instead: the eight shifted copies are laid over each
// other once, in the font's own texels, into a texture of outline glyphs, and the text's outline
// is then drawn with those glyphs, one quad per glyph.
//
// The outline's width is a fixed share of the text's size, so in the font's texels it is the
// same for every size; text so small that its outline would be thinner than a pixel keeps a
// one-pixel outline and is not covered. A glyph is baked the first time a text needs it.
#include <imgui.h>

#include <cstdint>
#include <vector>

namespace tw::desktop {

class OutlinedFont {
 public:
  // The outline's width as a share of the text's pixel size.
  static constexpr float kWidthShare = 0.06f;

  // `fill` is the UI's font; its atlas must be built and still hold its pixels.
  explicit OutlinedFont(const ImFont& fill);
  OutlinedFont(const OutlinedFont&) = delete;
  OutlinedFont& operator=(const OutlinedFont&) = delete;

  // Whether text of this size gets its outline from here (else it is at least a pixel wide,
  // wider than the baked one).
  static bool Covers(float pixelSize) { return pixelSize * kWidthShare >= 1; }

  // Bakes the glyphs of [begin, end) not yet baked, and returns the font whose glyphs are the
  // outlines, to draw the text's outline with at the text's own size and position. Its texture
  // is TextureId(): push it on the draw list around the text.
  const ImFont& Prepare(const char* begin, const char* end);
  ImTextureID TextureId() const { return atlas_.TexID; }

  // The baked texture, white with the outline's coverage in alpha, `width` x `height`.
  const std::vector<uint32_t>& pixels() const { return pixels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Rows [first, end) changed since TakeChangedRows() was last called; both 0 if none did.
  void TakeChangedRows(int* first, int* end);

 private:
  struct Source {  // where a glyph's pixels are in the fill font's atlas, in texels
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int margin = 0;                // how far its outline glyph reaches beyond it on each side
    int atX = 0, atY = 0;          // where its outline glyph starts in pixels_
    float reachX = 0, reachY = 0;  // the outline's width in texels
    bool baked = false;
  };
  void Layout(const ImFontAtlas& fillAtlas);
  void Bake(Source& glyph);

  ImFontAtlas atlas_;  // holds no fonts: it only names the texture, as ImGui's draw lists ask
  ImFont font_;
  std::vector<Source> sources_;              // one per glyph of font_
  std::vector<unsigned char> fillCoverage_;  // the fill atlas' alpha, kept: ImGui may drop it
  int fillWidth_ = 0;
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
  int changedFirst_ = 0, changedEnd_ = 0;
};

}  // namespace tw::desktop
