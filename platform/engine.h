#pragma once
// Everything a game component needs of the engine.
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/signal.h"
#include "platform/engine/widgets.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/services.h"

namespace tw {
// Shorthands for the engine in force.
inline Engine& engine() { return Engine::Current(); }
inline PrefStore& prefs() { return Engine::Current().prefs(); }
inline Services& services() { return Engine::Current().services(); }
}  // namespace tw
