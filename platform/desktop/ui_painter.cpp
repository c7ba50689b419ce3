/*
 * Paints the interface into an ImGui draw list from the widgets' present state. PaintWidgets walks
 * them in draw order and hands each to the painter for its kind, which maps its rectangle to the
 * window, fills the shapes and leaves the writing to PaintLabel. PaintLabel wraps and places the
 * lines, calling PaintOutline before the letters where an outline is asked for. PaintSpeedLines is
 * a separate entry that works on the whole picture. Pulses and streaks are computed from the
 * engine's clock, so no animation state is stored between frames.
 */
#include "platform/desktop/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/desktop/gl_math.h"
#include "platform/desktop/touch_targets.h"
#include "platform/engine/lighting.h"
#include "platform/engine/render.h"

namespace tw::desktop {
namespace {

// Pulsing text swings by 8% either way, 1.2 times a second: size 50 moves between 46 and 54.
constexpr float kTextPulseAmount = 0.08f, kTextPulseHz = 1.2f;

// alphaScale multiplies the colour's own alpha, so a see-through colour stays see-through when
// dimmed.
ImU32 ToImColor(const Color& c, float alphaScale = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alphaScale));
}

// The weights add up to 1, so white gives 1 and black 0.
float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Rounded corners: a fifth of a small widget's height, at most a few pixels on a big panel (its
// corners would cut into what it holds), and none on an image across the whole screen.
float Rounding(const ScreenRect& r, const CanvasMapping& canvas) {
  // The 1 taken off allows for rounding when the canvas is scaled to the window.
  if (r.width() >= canvas.ToScreen(kCanvasWidth) - 1) return 0;
  // In canvas units, a shorter side of 100 gives a radius of 18; the cap of 36 is reached at 200.
  return std::min(std::min(r.width(), r.height()) * 0.18f, canvas.ToScreen(36));
}

// A pie slice from twelve o'clock, clockwise. It is filled in convex pieces without ImGui's
// edge smoothing, which would leave faint seams between them; one smoothed stroke then softens
// the round edge.
void FillPie(ImDrawList& list, ImVec2 centre, float radius, float fraction, ImU32 color) {
  // Screen y grows downwards, so -pi/2 points up and growing angles run clockwise. A fraction of
  // 0.25 ends at angle 0, three o'clock.
  const float start = -kPi / 2, end = start + 2 * kPi * std::clamp(fraction, 0.0f, 1.0f);
  if (end - start < 1e-4f) return;
  // PathFillConvex needs a convex outline, which a slice of more than half a circle is not. Pieces
  // of 45 degrees are convex, and a full pie takes eight.
  const float maxPiece = kPi / 4;
  const ImDrawListFlags flags = list.Flags;
  list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
  // The small margin keeps rounding in the repeated additions from adding a sliver at the end.
  for (float a = start; a < end - 1e-4f; a += maxPiece) {
    float b = std::min(a + maxPiece, end);
    list.PathLineTo(centre);
    list.PathArcTo(centre, radius, a, b, 8);
    list.PathFillConvex(color);
  }
  // Put back before the stroke, and so that shapes added later to the same list are smoothed
  // again.
  list.Flags = flags;
  list.PathArcTo(centre, radius - 0.5f, start, end, 48);
  list.PathStroke(color, false, 1.0f);
}

// The vector must not have zero length.
Vec3 Unit(const Vec3& v) { return v * (1 / v.Length()); }

// A ball seen from the front, lit by the world's sun: a disc of rings whose corners each take
// the colour of the sphere's surface there (the sun on it, a highlight where the sun is
// reflected towards the eye), filled with the colours blended between the corners.
void FillLitSphere(ImDrawList& list, ImVec2 centre, float radius, const Image& image) {
  constexpr int kRings = 14, kSegments = 40;
  constexpr float kShadowSide = 0.28f;  // the share of the colour on the side away from the sun
  // The sun seen from the screen: x to the right, y up, z towards the eye.
  const Vec3 sun = Unit({kSunDirection.x, kSunDirection.y, -kSunDirection.z});
  // The direction halfway between the sun and the eye at (0, 0, 1): a surface facing it mirrors
  // the sun to the eye, so the highlight peaks there.
  const Vec3 half = Unit({sun.x, sun.y, sun.z + 1});
  // Gloss 0 gives a wide, weak spot (exponent 6, strength 0.15), gloss 1 a small, strong one (96
  // and 0.9).
  const float shininess = 6 + 90 * image.gloss * image.gloss, shine = 0.15f + 0.75f * image.gloss;
  // A glow of 0 leaves the shadow side at 0.28 of the colour; a glow of 1 lifts it to 0.28 + 0.72
  // * 0.6 = 0.712.
  const float ambient = kShadowSide + (1 - kShadowSide) * 0.6f * image.glow;
  auto colourAt = [&](float x, float y) {  // x, y on the unit disc, y up
    // z follows from the unit sphere, x² + y² + z² = 1. At the rim rounding can push the
    // difference just below 0, where the square root would give NaN.
    const Vec3 n{x, y, std::sqrt(std::max(0.0f, 1 - x * x - y * y))};
    const float facing = std::max(0.0f, n.x * sun.x + n.y * sun.y + n.z * sun.z);
    const float lit = ambient + (1 - ambient) * facing;
    const float spot =
        shine * std::pow(std::max(0.0f, n.x * half.x + n.y * half.y + n.z * half.z), shininess);
    const Color& c = image.color;
    return ToImColor({std::min(1.0f, c.r * lit + spot), std::min(1.0f, c.g * lit + spot),
                      std::min(1.0f, c.b * lit + spot), c.a});
  };
  // The list's triangles are textured, so these point at a white texel, which leaves the vertex
  // colours unchanged.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const int vertices = 1 + kRings * kSegments;
  // Must match what is written below exactly: 1 + 14 * 40 = 561 vertices and 120 + 3120 = 3240
  // indices.
  list.PrimReserve(3 * kSegments + 6 * kSegments * (kRings - 1), vertices);
  // Read after the reservation, which may start a new vertex range and reset this index, and
  // before the writes, which advance it.
  const auto first = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  list.PrimWriteVtx(centre, uv, colourAt(0, 0));
  for (int ring = 1; ring <= kRings; ++ring) {
    const float rho = static_cast<float>(ring) / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kSegments;
      const float x = rho * std::cos(a), y = rho * std::sin(a);
      list.PrimWriteVtx({centre.x + x * radius, centre.y - y * radius}, uv, colourAt(x, y));
    }
  }
  // Rings count from 1, after the centre vertex. The modulo closes each ring: at(1, 40) is at(1,
  // 0), and at(2, 0) is first + 41.
  auto at = [first](int ring, int s) {
    return static_cast<ImDrawIdx>(first + 1 + (ring - 1) * kSegments + (s % kSegments));
  };
  // The innermost ring is a fan of triangles around the centre.
  for (int s = 0; s < kSegments; ++s) {
    list.PrimWriteIdx(first);
    list.PrimWriteIdx(at(1, s));
    list.PrimWriteIdx(at(1, s + 1));
  }
  // Between two neighbouring rings each segment is a quad, split into two triangles.
  for (int ring = 1; ring < kRings; ++ring) {
    for (int s = 0; s < kSegments; ++s) {
      list.PrimWriteIdx(at(ring, s));
      list.PrimWriteIdx(at(ring + 1, s));
      list.PrimWriteIdx(at(ring + 1, s + 1));
      list.PrimWriteIdx(at(ring, s));
      list.PrimWriteIdx(at(ring + 1, s + 1));
      list.PrimWriteIdx(at(ring, s + 1));
    }
  }
  // The mesh's edge is not smoothed; a thin smoothed stroke in the rim's colour is.
  list.AddCircle(centre, radius - 0.5f, colourAt(0, -1), kSegments, 1.0f);
}

// A disabled SpeedLines object counts as none.
bool SceneHasSpeedLines(const Engine& engine) {
  const SpeedLines* lines = engine.FindObjectOfType<SpeedLines>();
  return lines && lines->enabled;
}

// Rounding down keeps the result in [0, 1) for negative values too: -0.25 gives 0.75.
float Fraction(float v) { return v - std::floor(v); }

}  // namespace

void UiPainter::PaintWidgets(const Engine& engine, const InputRouter& input,
                             ImDrawList& list) const {
  // The mapping comes from the input router, so widgets are drawn with the same canvas mapping
  // that it holds.
  const CanvasMapping& canvas = input.canvas();
  for (const Widget* w : WidgetsInDrawOrder(engine)) {
    if (auto* image = dynamic_cast<const Image*>(w)) PaintImage(*image, canvas, list);
    if (auto* text = dynamic_cast<const Text*>(w)) PaintText(*text, canvas, engine.time(), list);
    if (auto* button = dynamic_cast<const Button*>(w))
      PaintButton(*button, input.IsHeldDown(w), canvas, list);
    if (auto* slider = dynamic_cast<const Slider*>(w)) PaintSlider(*slider, canvas, list);
    if (auto* toggle = dynamic_cast<const Toggle*>(w)) PaintToggle(*toggle, canvas, list);
  }
}

// A sphere takes precedence over a radial fill, and that over a plain rectangle. The glyph is
// added last, on top, and is drawn even when a fill of 0 leaves the shape empty.
void UiPainter::PaintImage(const Image& image, const CanvasMapping& canvas,
                           ImDrawList& list) const {
  ScreenRect r = canvas.ToScreen(image);
  ImU32 color = ToImColor(image.color);
  if (image.sphere) {
    ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    FillLitSphere(list, centre, std::min(r.width(), r.height()) / 2, image);
  } else if (image.radialFill) {
    ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    FillPie(list, centre, std::min(r.width(), r.height()) / 2, image.fillAmount, color);
  } else if (image.fillAmount > 0) {
    // A partly filled plain image empties from the right, like a bar.
    float right = r.x0 + r.width() * std::clamp(image.fillAmount, 0.0f, 1.0f);
    list.AddRectFilled({r.x0, r.y0}, {right, r.y1}, color, Rounding(r, canvas));
  }
  if (!image.glyph.empty()) {
    // A light colour counts only when it is more than half opaque: white at alpha 0.3 still gets a
    // white glyph, since what lies behind it shows through.
    bool lightBehind = image.color.a > 0.5f && Luminance(image.color) > 0.6f;
    Color ink = lightBehind ? Color{0.1f, 0.1f, 0.12f, 1} : Color{1, 1, 1, 1};
    PaintLabel(image.glyph, std::min(r.width(), r.height()) * kGlyphShare, r, true, ToImColor(ink),
               0, list);
  }
}

void UiPainter::PaintText(const Text& text, const CanvasMapping& canvas, double time,
                          ImDrawList& list) const {
  ScreenRect r = canvas.ToScreen(text);
  float size = canvas.ToScreen(text.fontSize);
  if (text.animation) {
    float pulse =
        1 + kTextPulseAmount * std::sin(static_cast<float>(time) * 2 * kPi * kTextPulseHz);
    size *= pulse;
  }
  // Taken from the size after the pulse, so the outline grows with the letters, but is at least 1
  // unit wide.
  float outline = text.outline ? std::max(1.0f, size * OutlinedFont::kWidthShare) : 0;
  PaintLabel(text.text, size, r, text.centered, ToImColor(text.color), outline, list);
}

void UiPainter::PaintButton(const Button& button, bool heldDown, const CanvasMapping& canvas,
                            ImDrawList& list) const {
  ScreenRect r = canvas.ToScreen(button);
  Color face = button.normalColor, ink = button.textColor;
  // Disabled wins over held down, and held down over selected. A selected button therefore shows
  // the plain text colour while it is pressed.
  if (!button.interactable) {
    face = button.disabledColor;
    ink = button.disabledTextColor;
  } else if (heldDown) {
    face = button.pressedColor;
  } else if (button.selected) {
    face = button.selectedColor;
    ink = button.selectedTextColor;
  }
  list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, ToImColor(face), Rounding(r, canvas));
  if (!button.label.empty())
    PaintLabel(button.label, canvas.ToScreen(button.fontSize), r, true, ToImColor(ink), 0, list);
}

void UiPainter::PaintSlider(const Slider& slider, const CanvasMapping& canvas,
                            ImDrawList& list) const {
  ScreenRect r = canvas.ToScreen(slider);
  float range = slider.maxValue - slider.minValue;
  // With limits 2 and 10 a value of 4 gives 0.25. Equal limits would divide by zero, so they count
  // as empty.
  float fraction =
      range != 0 ? std::clamp((slider.value - slider.minValue) / range, 0.0f, 1.0f) : 0;
  // Past the progress bar branch, the dimmed case is a steering slider that is not interactable.
  float alpha = slider.interactable ? 1.0f : 0.5f;
  float midY = (r.y0 + r.y1) / 2, half = r.height() * 0.18f;
  float knobX = r.x0 + r.width() * fraction;
  if (!slider.interactable && !slider.steeringControl) {
    // A progress bar: the whole height, a dark track and the filled part, no knob.
    float radius = r.height() / 2;
    list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, ToImColor({0.04f, 0.05f, 0.10f, 0.85f}), radius);
    // The filled part is at least as wide as its two round ends: on a bar 200 wide and 20 high, 1%
    // is drawn 20 wide instead of 2. At 0 it is left out.
    if (fraction > 0)
      list.AddRectFilled({r.x0, r.y0}, {std::max(knobX, r.x0 + 2 * radius), r.y1},
                         ToImColor(slider.fillColor), radius);
    return;
  }
  list.AddRectFilled({r.x0, midY - half}, {r.x1, midY + half}, ToImColor({0, 0, 0, 0.35f}, alpha),
                     half);
  list.AddRectFilled({r.x0, midY - half}, {knobX, midY + half}, ToImColor(slider.fillColor, alpha),
                     half);
  // The knob is centred on the value, so at either end half of it reaches past the widget's
  // rectangle.
  list.AddCircleFilled({knobX, midY}, r.height() * 0.45f, ToImColor({1, 1, 1, 1}, alpha), 24);
}

void UiPainter::PaintToggle(const Toggle& toggle, const CanvasMapping& canvas,
                            ImDrawList& list) const {
  ScreenRect r = canvas.ToScreen(toggle);
  // A toggle 100 high gets a pill 60 high and 108 wide, set against its right edge.
  float pillH = r.height() * 0.6f, pillW = pillH * 1.8f;
  float midY = (r.y0 + r.y1) / 2;
  ImVec2 p0(r.x1 - pillW, midY - pillH / 2), p1(r.x1, midY + pillH / 2);
  Color track = toggle.isOn ? Color{0.30f, 0.78f, 0.40f, 1} : Color{0.55f, 0.55f, 0.58f, 1};
  list.AddRectFilled(p0, p1, ToImColor(track), pillH / 2);
  float knobX = toggle.isOn ? p1.x - pillH / 2 : p0.x + pillH / 2;
  list.AddCircleFilled({knobX, midY}, pillH * 0.42f, ToImColor({1, 1, 1, 1}), 24);
  if (!toggle.label.empty()) {
    // The label wraps within what is left of the pill, less a gap of 0.3 of the pill's height.
    ScreenRect labelBox{r.x0, r.y0, p0.x - pillH * 0.3f, r.y1};
    PaintLabel(toggle.label, r.height() * kToggleLabelShare, labelBox, false,
               ToImColor({1, 1, 1, 1}), 0, list);
  }
}

// Splits the text into lines that fit the box's width, then draws them as a block centred on its
// height. Nothing is clipped, so a text with too many lines runs over the top and bottom.
void UiPainter::PaintLabel(const std::string& text, float pixelSize, const ScreenRect& box,
                           bool centered, ImU32 color, float outline, ImDrawList& list) const {
  if (text.empty() || pixelSize < 1) return;
  // The wrapping call takes a scale relative to the font's own size, while measuring and drawing
  // take the size itself.
  const float scale = pixelSize / font_->FontSize;
  const float wrapWidth = std::max(box.width(), pixelSize);
  struct Line {
    const char *begin, *end;
  };
  std::vector<Line> lines;
  const char* s = text.c_str();
  const char* textEnd = s + text.size();
  while (s < textEnd) {
    const char* newline = std::find(s, textEnd, '\n');
    const char* wrap = font_->CalcWordWrapPositionA(scale, s, newline, wrapWidth);
    if (wrap == s) wrap = newline;  // a single word longer than the box stays whole
    lines.push_back({s, wrap});
    s = wrap;
    // Drops the spaces at the break and at most one newline, so an empty line survives: "a\n\nb"
    // becomes three lines. Stopping at the newline also keeps spaces that indent the next line.
    while (s < textEnd && (*s == ' ' || *s == '\n')) {
      bool wasNewline = *s == '\n';
      ++s;
      if (wasNewline) break;
    }
  }
  const float lineHeight = pixelSize;
  // Three lines of 20 make a block 60 high, which starts 30 above the middle.
  float y = (box.y0 + box.y1) / 2 - lineHeight * lines.size() / 2;
  // The outline borrows the text's alpha, so both fade together.
  ImU32 outlineColor = (color & IM_COL32_A_MASK) | IM_COL32(20, 20, 28, 0);
  for (const Line& line : lines) {
    float width = font_->CalcTextSizeA(pixelSize, FLT_MAX, 0, line.begin, line.end).x;
    float x = centered ? (box.x0 + box.x1 - width) / 2 : box.x0;
    if (outline > 0)
      PaintOutline(line.begin, line.end, pixelSize, {x, y}, outlineColor, outline, list);
    list.AddText(font_, pixelSize, {x, y}, color, line.begin, line.end);
    y += lineHeight;
  }
}

// Uses the outline font where there is one that covers this size; its letters are already grown,
// so `outline` plays no part. Otherwise the text is drawn eight times, shifted by `outline` to
// each side and corner.
void UiPainter::PaintOutline(const char* begin, const char* end, float pixelSize, ImVec2 at,
                             ImU32 color, float outline, ImDrawList& list) const {
  if (outlines_ && OutlinedFont::Covers(pixelSize)) {
    const ImFont& grown = outlines_->Prepare(begin, end);
    // ImGui draws text from the current texture, so the outline font's must be set for this call
    // and taken off again before the letters themselves are drawn.
    list.PushTextureID(outlines_->TextureId());
    list.AddText(&grown, pixelSize, at, color, begin, end);
    list.PopTextureID();
    return;
  }
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy)
        list.AddText(font_, pixelSize, {at.x + dx * outline, at.y + dy * outline}, color, begin,
                     end);
}

void UiPainter::PaintSpeedLines(const Engine& engine, float width, float height,
                                ImDrawList& list) const {
  if (!SceneHasSpeedLines(engine)) return;
  const SpeedLines* lines = engine.FindObjectOfType<SpeedLines>();
  const int kStreaks = 36;
  ImVec2 centre(width / 2, height * 0.42f);
  float reach = std::max(width, height) * 0.75f;
  float t = static_cast<float>(engine.time());
  for (int i = 0; i < kStreaks; ++i) {
    // Steps of 0.618 of a turn put neighbouring streaks about 222 degrees apart, which spreads
    // them around the circle without a visible order.
    float angle = 2 * kPi * Fraction(i * 0.618034f);
    // Each streak runs outwards 1.8 times a second, with its own offset so that they do not all
    // start together.
    float phase = Fraction(t * 1.8f + Fraction(i * 0.371f));
    // Over one run the inner end moves from 0.3 to 1 of the reach and the length grows from 0.072
    // to 0.252 of it. The phase also scales the alpha, so a streak starts invisible and fades in
    // as it moves out.
    float inner = reach * (0.3f + 0.7f * phase);
    float outer = inner + reach * 0.18f * (0.4f + phase);
    ImVec2 dir(std::cos(angle), std::sin(angle));
    ImVec2 from(centre.x + dir.x * inner, centre.y + dir.y * inner);
    ImVec2 to(centre.x + dir.x * outer, centre.y + dir.y * outer);
    // A faint dark edge under each streak, so that it shows on a white road as on a black one.
    float thickness = std::max(2.5f, width / 180);
    list.AddLine(from, to, ToImColor({0.05f, 0.06f, 0.12f, 0.35f}, phase), thickness * 2.2f);
    list.AddLine(from, to, ToImColor(lines->color, phase), thickness);
  }
}

}  // namespace tw::desktop
