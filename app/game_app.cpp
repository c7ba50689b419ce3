/*
 * Runs a scenario script or the content check and turns the outcome into an exit status. A script
 * is read and parsed before a session is opened, so a file or line that cannot be used ends with 2
 * and no session. For a script the audio, device and log objects write through the same
 * ScriptOutput as the runner, which keeps their lines in one stream. Where the session has a
 * window, it takes over running and showing frames through the functions in RunnerOptions.
 */
#include "app/game_app.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/script_parser.h"
#include "app/script_runner.h"
#include "app/script_services.h"
#include "app/service_installers.h"
#include "app/session.h"
#include "content/content_proofs.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/printable_text.h"

namespace tw::app {

namespace {

// Returns the error text, or nullopt with *text filled; on an error *text is left as it was.
std::optional<std::string> ReadScript(const std::string& file, std::string* text) {
  if (file == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    *text = s.str();
    return std::nullopt;
  }
  // A folder opens as a stream that reads as empty: an empty script that would play, and make a
  // store, without a word.
  std::error_code error;
  // With an error_code the test does not throw: a path that cannot be examined counts as no folder
  // and is left to the open below.
  if (std::filesystem::is_directory(file, error))
    return "script FILE: \"" + file + "\" is a folder, not a script";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the script \"" + file + "\"";
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return std::nullopt;
}

}  // namespace

int RunScript(const std::string& file, const Options& options) {
  std::string text;
  if (auto e = ReadScript(file, &text)) {
    std::cerr << "error: " << PrintableText(*e) << '\n';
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
  script::ScriptAudio audio(out);
  script::ScriptDevice device(out, options.platform);
  script::ScriptLogSink logLines(out, nullptr);
  return WithSession(
      options, SessionKind::Script,
      [&](Session& s) {
        script::RunnerOptions runnerOptions;
        runnerOptions.dt = options.dt;
        // Without a window these functions stay empty and the runner steps the engine itself.
        if (s.window) {
          // In the window the script plays in real time and can take screenshots.
          runnerOptions.runFrame = [&s](float dt) { s.window->Frame(s.engine, dt); };
          runnerOptions.presentFrame = [&s] {
            s.window->Poll(s.engine);
            s.window->Pace(s.engine);
          };
          runnerOptions.screenshot = [&s](const std::string& f) { return s.window->Screenshot(f); };
        }
        script::Runner runner(s.engine, out, runnerOptions);
        return runner.Run(commands);
      },
      &audio, &device, &logLines, &out);
}

// 0 when no proof fails; 2 for failures, listed on stdout, and for a ContentError, told on stderr.
int RunCheckContent(const std::optional<std::string>& file) {
  try {
    std::filesystem::path path = file ? std::filesystem::path(*file) : content::DefaultTilesFile();
    content::TileSet tiles = content::LoadTileSet(path);
    const std::vector<std::string> failures = content::ProofFailures(tiles);
    if (failures.empty()) {
      std::cout << PrintableText(path.string()) << ": all " << tiles.layouts.size()
                << " layouts are passable, and fair to a new player\n";
      return 0;
    }
    for (const std::string& failure : failures)
      std::cout << PrintableText(path.string() + ": " + failure) << '\n';
    return 2;
  } catch (const content::ContentError& e) {
    std::cerr << "error: " << PrintableText(e.what()) << '\n';
    return 2;
  }
}

}  // namespace tw::app
