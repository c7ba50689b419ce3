#pragma once
// Small helpers for laying out widgets on the 1080 x 1920 reference canvas.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "scenes/ui_palette.h"

namespace tw::scenes {

inline constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

// The roots of a scene's screen layers, bottom to top above the world: the HUD (on the menu, the
// menu's own screen), panels and windows, and messages and pop-ups. Every widget of a scene sits
// under one of them; the full-screen ad makes its own, above them all.
struct Layers {
  GameObject* hud = nullptr;
  GameObject* panels = nullptr;
  GameObject* messages = nullptr;
};
Layers CreateLayers(Engine& e);

Text& AddText(Engine& e, GameObject* parent, const std::string& name, const std::string& text,
              Rect rect, float fontSize = 56, Color color = {1, 1, 1, 1});
Button& AddButton(Engine& e, GameObject* parent, const std::string& name, const std::string& label,
                  Rect rect, std::function<void()> onClick, const ButtonStyle& style = kBlueButton);
Image& AddPanel(Engine& e, GameObject* parent, const std::string& name, Rect rect, Color color);
// A panel that opens over the screen: the world and the HUD behind it are dimmed (and take no
// presses), and the panel itself is opaque, so nothing shows through its texts.
Image& AddWindow(Engine& e, GameObject* parent, const std::string& name, Rect rect,
                 Color color = kPanelColor);
Slider& AddSlider(Engine& e, GameObject* parent, const std::string& name, Rect rect, float min,
                  float max, float value, Color fill = {0.95f, 0.75f, 0.2f, 1});

}  // namespace tw::scenes
