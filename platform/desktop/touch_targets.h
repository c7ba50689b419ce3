#pragma once
// What a player meets on the screen as it is now: the controls a finger can reach and the
// letters an eye can read, with the size the window gives them. A phone player needs both big
// enough (a fingertip, small print at arm's length); the checks of every screen read them here.
#include <string>
#include <vector>

#include "platform/desktop/canvas.h"
#include "platform/engine/engine.h"
#include "platform/engine/widgets.h"

namespace tw::desktop {

// The letters the painter draws inside a widget: a toggle's label is this share of its height,
// an image's glyph this share of its shorter side.
constexpr float kToggleLabelShare = 0.45f;
constexpr float kGlyphShare = 0.6f;

struct MetWidget {
  const Widget* widget = nullptr;
  bool control = false;  // a press on it does something (else it is letters to read)
  ScreenRect rect;       // where it is drawn and pressed, in window units
  float letters = 0;     // the height of its letters in window units; 0 when it has none
};

// The height of the letters drawn on `widget`, on the reference canvas; 0 when it shows none.
float LetterHeight(const Widget& widget);

// Every control that a press at its middle reaches (buttons, toggles, sliders that can be
// dragged, the steering slider) and every other widget with letters whose middle nothing drawn
// above it covers, in draw order. Progress bars are not controls: they take no input.
std::vector<MetWidget> WhatThePlayerMeets(const Engine& engine, const CanvasMapping& canvas);

// "PanelName/ObjectName", for telling which widget a check means.
std::string WidgetPath(const Widget& widget);

}  // namespace tw::desktop
