#pragma once
// Small helpers for laying out widgets on the 1080 x 1920 reference canvas.
#include <functional>
#include <string>

#include "platform/engine.h"

namespace tw::scenes {

inline constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

// The colours every panel shares, so that a button means the same everywhere.
inline constexpr Color kQuietGrey{0.45f, 0.45f, 0.5f, 1};     // close, home, decline
inline constexpr Color kGoGreen{0.2f, 0.75f, 0.45f, 1};       // play, buy, continue
inline constexpr Color kAdGold{0.98f, 0.72f, 0.15f, 1};       // watch an ad
inline constexpr Color kDiamondCyan{0.35f, 0.95f, 0.95f, 1};  // diamond counts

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
                  Rect rect, std::function<void()> onClick, Color color = {0.20f, 0.55f, 0.95f, 1});
Image& AddPanel(Engine& e, GameObject* parent, const std::string& name, Rect rect, Color color);
Slider& AddSlider(Engine& e, GameObject* parent, const std::string& name, Rect rect, float min,
                  float max, float value, Color fill = {0.95f, 0.75f, 0.2f, 1});

}  // namespace tw::scenes
