#pragma once
// Paints widgets with Dear ImGui's draw lists, from each widget's own state and rect, and the
// boost's speed lines over the 3D scene. ImGui's layout is not used: the game's rects decide.
#include <imgui.h>

#include "platform/desktop/canvas.h"
#include "platform/desktop/input.h"
#include "platform/desktop/outlined_font.h"
#include "platform/engine/engine.h"

namespace tw::desktop {

class UiPainter {
 public:
  // `outlines` (may be null: then outlines are drawn glyph copy by glyph copy) gives large
  // text its outline in one draw.
  UiPainter(ImFont* font, OutlinedFont* outlines) : font_(font), outlines_(outlines) {}

  void PaintWidgets(const Engine& engine, const InputRouter& input, ImDrawList& list) const;
  // Streaks rushing outwards from the middle of the screen, while an object has SpeedLines.
  void PaintSpeedLines(const Engine& engine, float width, float height, ImDrawList& list) const;

 private:
  void PaintImage(const Image& image, const CanvasMapping& canvas, ImDrawList& list) const;
  void PaintText(const Text& text, const CanvasMapping& canvas, double time,
                 ImDrawList& list) const;
  void PaintButton(const Button& button, bool heldDown, const CanvasMapping& canvas,
                   ImDrawList& list) const;
  void PaintSlider(const Slider& slider, const CanvasMapping& canvas, ImDrawList& list) const;
  void PaintToggle(const Toggle& toggle, const CanvasMapping& canvas, ImDrawList& list) const;
  // Word-wrapped lines, each centred or left-aligned in the box, the block centred vertically.
  void PaintLabel(const std::string& text, float pixelSize, const ScreenRect& box, bool centered,
                  ImU32 color, float outline, ImDrawList& list) const;

  // The outline of one line of text, under it: a line drawn with `outlines_`' glyphs, or eight
  // copies shifted by `outline` pixels each way.
  void PaintOutline(const char* begin, const char* end, float pixelSize, ImVec2 at, ImU32 color,
                    float outline, ImDrawList& list) const;

  ImFont* font_;
  OutlinedFont* outlines_;
};

}  // namespace tw::desktop
