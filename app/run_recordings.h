#pragma once
// The recording of a session's runs: in play, in the browser and in autoplay every run is
// recorded (a best score is reported with its run's recording); in a script only with
// --record. With --record DIR each run's recording is also written there as run-N.twr.
#include <memory>

#include "app/game_app.h"
#include "app/service_installers.h"
#include "content/tile_layout.h"
#include "replay/recorder.h"

namespace tw::app {

enum class SessionKind;

// Sets the recorder between the game and its ad network and games service; nullptr when this
// session records nothing.
std::shared_ptr<replay::Recorder> RecordRuns(Engine& engine, ServiceContext& services,
                                             const content::TileSet& tiles, const Options& options,
                                             SessionKind kind);

}  // namespace tw::app
