#pragma once
// Puts the game together for one mode: data folder, log, store, content, services, scenes.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/new_player.h"
#include "platform/device.h"

namespace tw::app {

struct Options {
  std::optional<std::string> dataDir;
  std::optional<unsigned> seed;
  PlatformKind platform = PlatformKind::Other;
  float dt = 0.01f;
  bool window = false;
  std::pair<int, int> windowSize{540, 960};  // the window's width and height, pixels
  std::optional<std::string> contentFile;
  // The games server to use instead of the local stand-in (--games-server, or the setting
  // TARNWICK_GAMES_SERVER).
  std::optional<std::string> gamesServer;
  std::optional<std::string> recordDir;  // each run's recording is written there
};

// `tarnwick script FILE` ("-" reads standard input). Returns the exit status.
int RunScript(const std::string& file, const Options& options);
// `tarnwick` (play in the window).
int RunPlay(const Options& options);
// `tarnwick check-content [FILE]`: both proofs of content/content_proofs.h.
int RunCheckContent(const std::optional<std::string>& file);

struct AutoplayOptions {
  int runs = 10;
  long long maxFramesPerRun = 60000;  // a run still going after this many frames is stopped
  bool newPlayer = false;             // play as a new player, not as the expert bot
  content::NewPlayerSettings newPlayerSettings;
  unsigned wobbleSeed = 0;  // the new player's hand; the game's generator is left to the game
};
// `tarnwick autoplay`: the bot plays runs and prints one line per run and a summary.
int RunAutoplay(const Options& options, const AutoplayOptions& autoplay);

struct ProveOptions {
  std::vector<std::string> contentFiles;  // known besides the shipped content
  std::optional<uint32_t> maxFrames;
};
// `tarnwick prove FILE...`: 0 when every recording is proven, 1 when one is refused, 2 when one
// cannot be read.
int RunProve(const std::vector<std::string>& files, const ProveOptions& options);

// The store's file inside the data folder.
inline constexpr char kStoreFileName[] = "prefs.db";

}  // namespace tw::app
