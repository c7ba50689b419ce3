#pragma once
// How the stand-ins call the game back later: on the main thread, between frames, from a helper
// object of the current scene. A scene load drops the calls still waiting, together with the
// scene objects they would have reached.
#include <functional>

#include "platform/engine/engine.h"

namespace tw::sdk {

void RunLater(Engine& engine, double seconds, std::function<void()> call);

}  // namespace tw::sdk
