#pragma once
// A checksum of where a run stands: the random draws so far and every moving body's place and
// velocity. The outside services' own objects (an ad's page) move nothing, so a session and its
// replay agree on it while they play the same run.
#include <cstdint>

#include "platform/engine/engine.h"

namespace tw::replay {

uint32_t RunChecksum(const Engine& engine);

}  // namespace tw::replay
