#include "app/session.h"

#include <iostream>

#include "app/service_installers.h"
#include "content/tile_loader.h"
#include "platform/engine/data_dir.h"
#include "platform/engine/log_sinks.h"
#include "platform/engine/sqlite_prefs.h"
#include "platform/log.h"
#include "platform/services.h"
#include "run/pref_keys.h"
#include "scenes/scenes.h"

namespace tw::app {

namespace {

PrefCatalogue StoreCatalogue() {
  PrefCatalogue catalogue;
  for (const auto& [key, type] : keys::Catalogue())
    catalogue[key] = type == keys::KeyType::Int ? PrefType::Int : PrefType::Float;
  return catalogue;
}

// Sends the log to the file and on to a second sink (the script's output) when there is one.
class LogRoute {
 public:
  LogRoute(const std::filesystem::path& dataDir, LogSink* extra) : file_(dataDir / kLogFileName) {
    if (extra) {
      tee_.emplace(*extra, file_);
      log::SetSink(&*tee_);
    } else {
      log::SetSink(&file_);
    }
  }
  ~LogRoute() { log::SetSink(nullptr); }

 private:
  FileAndStderrSink file_;
  std::optional<TeeSink> tee_;
};

}  // namespace

int WithSession(const Options& options, SessionKind kind, const std::function<int(Session&)>& body,
                AudioOut* scriptAudio, Device* scriptDevice, LogSink* scriptLog,
                script::ScriptOutput* scriptOut) {
  content::TileSet tiles;
  try {
    tiles = content::LoadTileSet(options.contentFile ? std::filesystem::path(*options.contentFile)
                                                     : content::DefaultTilesFile());
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 2;
  }
  std::unique_ptr<WindowFrontEnd> window;
  if (kind == SessionKind::Play || options.window) {
    std::string error;
    window = OpenWindowFrontEnd(options, &error);
    if (!window) {
      std::cerr << "error: " << error << '\n';
      return 2;
    }
  }
  try {
    auto dataDir = ResolveDataDir(options.dataDir);
    DataDirLock lock(dataDir);  // before the log and the store: a second copy changes nothing
    LogRoute logRoute(dataDir, scriptLog);
    SqlitePrefStore store(dataDir / kStoreFileName, StoreCatalogue());
    Services services;
    services.audio = scriptAudio ? scriptAudio : window ? &window->audio() : nullptr;
    services.device = scriptDevice ? scriptDevice : window ? &window->device() : nullptr;
    // Declared before the engine, so that the scene's objects are gone before the stand-ins.
    ServiceContext stand_ins{services, nullptr, dataDir, scriptOut, window.get(), {}, {}};
    Engine engine(store, services);
    if (options.seed) engine.Seed(*options.seed);
    stand_ins.engine = &engine;
    InstallServices(stand_ins);
    scenes::RegisterScenes(engine, tiles);
    if (window) window->Attach(engine);
    Session session{engine, window.get(), stand_ins};
    return body(session);
  } catch (const DataDirBusy& e) {
    std::cerr << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace tw::app
