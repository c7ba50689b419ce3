#include "app/run_recordings.h"

#include <fstream>
#include <iostream>

#include "app/session.h"
#include "platform/log.h"
#include "replay/prover.h"
#include "replay/recorded_services.h"

namespace tw::app {

namespace {

namespace fs = std::filesystem;

// run-1.twr, run-2.twr, ...: the first number not taken, so a relaunch adds to the folder.
fs::path NextRecordingFile(const fs::path& dir, int& counter) {
  fs::path file;
  do {
    file = dir / ("run-" + std::to_string(++counter) + ".twr");
  } while (fs::exists(file));
  return file;
}

void WriteRecording(const fs::path& dir, int& counter, const replay::Recording& recording) {
  std::error_code error;
  fs::create_directories(dir, error);
  const fs::path file = NextRecordingFile(dir, counter);
  const std::vector<uint8_t> bytes = replay::Encode(recording);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) log::Error("could not write the run's recording " + file.string());
}

}  // namespace

std::shared_ptr<replay::Recorder> RecordRuns(Engine& engine, ServiceContext& ctx,
                                             const content::TileSet& tiles, const Options& options,
                                             SessionKind kind) {
  if (kind == SessionKind::Script && !options.recordDir) return nullptr;
  replay::Recorder::Finished onFinished;
  if (options.recordDir)
    onFinished = [dir = fs::path(*options.recordDir),
                  counter = 0](const replay::Recording& recording) mutable {
      WriteRecording(dir, counter, recording);
    };
  // The content's hash (its canonical JSON, written out) is worked out as the first run begins,
  // not before the game's first frame. The copy of the layouts is the session's as it started.
  auto contentHash = [tiles] { return replay::HashOfContent(tiles); };
  auto recorder = std::make_shared<replay::Recorder>(engine, std::move(contentHash),
                                                     options.platform, std::move(onFinished));
  if (ctx.services.ads)
    ctx.services.ads = &ctx.Own<replay::RecordedAdNetwork>(*ctx.services.ads, recorder);
  if (ctx.services.games)
    ctx.services.games = &ctx.Own<replay::RecordedGamesService>(*ctx.services.games, recorder);
  return recorder;
}

}  // namespace tw::app
