#pragma once
// Draws the scene's floating texts where their points of the world are on the screen, rising
// and fading as they age.
#include <imgui.h>

#include "platform/desktop/canvas.h"
#include "platform/engine/engine.h"

namespace tw::desktop {

void PaintFloatingTexts(const Engine& engine, const CanvasMapping& canvas, ImFont* font,
                        float width, float height, ImDrawList& list);

}  // namespace tw::desktop
