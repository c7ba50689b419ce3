#include "app/game_app.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/script_parser.h"
#include "app/script_runner.h"
#include "app/script_services.h"
#include "content/passability.h"
#include "content/tile_loader.h"
#include "platform/engine/data_dir.h"
#include "platform/engine/engine.h"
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

std::optional<std::string> ReadScript(const std::string& file, std::string* text) {
  if (file == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    *text = s.str();
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the script \"" + file + "\"";
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return std::nullopt;
}

// Content first: bad content must stop the game before the store is opened or touched.
std::optional<content::TileSet> LoadContent(const Options& options) {
  try {
    return content::LoadTileSet(options.contentFile ? std::filesystem::path(*options.contentFile)
                                                    : content::DefaultTilesFile());
  } catch (const content::ContentError& e) {
    std::cerr << "error: " << e.what() << '\n';
    return std::nullopt;
  }
}

}  // namespace

int RunScript(const std::string& file, const Options& options) {
  std::string text;
  if (auto e = ReadScript(file, &text)) {
    std::cerr << "error: " << *e << '\n';
    return 2;
  }
  script::ScriptOutput out(std::cout);
  std::optional<script::ParseError> parseError;
  auto commands = script::ParseScript(text, &parseError);
  if (parseError) {
    out.Line("error " + std::to_string(parseError->line) + ": " + parseError->message);
    out.Flush();
    return 2;
  }
  auto tiles = LoadContent(options);
  if (!tiles) return 2;
  try {
    auto dataDir = ResolveDataDir(options.dataDir);
    FileAndStderrSink fileLog(dataDir / kLogFileName);
    script::ScriptLogSink scriptLog(out, &fileLog);
    log::SetSink(&scriptLog);
    int status = 0;
    {
      SqlitePrefStore store(dataDir / kStoreFileName, StoreCatalogue());
      script::ScriptAudio audio(out);
      script::ScriptDevice device(out, options.platform);
      Services services;
      services.audio = &audio;
      services.device = &device;
      Engine engine(store, services);
      if (options.seed) engine.Seed(*options.seed);
      scenes::RegisterScenes(engine, *tiles);
      script::Runner runner(engine, out, {options.dt, nullptr, nullptr});
      status = runner.Run(commands);
    }  // the store is written as at a normal exit
    log::SetSink(nullptr);
    return status;
  } catch (const std::exception& e) {
    log::SetSink(nullptr);
    std::cerr << "error: " << e.what() << '\n';
    return 2;
  }
}

int RunCheckContent(const std::optional<std::string>& file) {
  try {
    std::filesystem::path path = file ? std::filesystem::path(*file) : content::DefaultTilesFile();
    content::TileSet tiles = content::LoadTileSet(path);
    auto failures = content::CheckPassable(tiles);
    if (failures.empty()) {
      std::cout << path.string() << ": all " << tiles.layouts.size() << " layouts are passable\n";
      return 0;
    }
    for (const auto& f : failures) std::cout << path.string() << ": " << f.message << '\n';
    return 2;
  } catch (const content::ContentError& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace tw::app
