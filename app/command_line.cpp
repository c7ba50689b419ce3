// The command line of tarnwick: play the game, run a scenario script, let the bot play, or check
// the content.
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>

#include "app/game_app.h"
#include "platform/printable_text.h"

namespace {

// Any name besides the two phones maps to Other, so it relies on the IsMember check on --platform
// to turn a misspelling away first. Modes without that option arrive here with the default
// "other".
tw::PlatformKind ParsePlatformName(const std::string& name) {
  if (name == "android") return tw::PlatformKind::Android;
  if (name == "ios") return tw::PlatformKind::IPhone;
  return tw::PlatformKind::Other;
}

// Range checks let NaN through (every comparison with it is false); this one does not.
CLI::Validator FiniteNumber() {
  // The validator follows the library's convention: an empty string accepts the value, and any
  // other text is the refusal shown to the user.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // Three refusals in one: nothing numeric at the start ("abc" leaves `end` where it began),
        // something left over ("0.5s" stops at the s), and a value that parses but is not finite,
        // such as "nan", "inf" or the overflowing "1e999".
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
          return "a finite number is needed, not " + text;
        return "";
      },
      "FINITE");
}

// The window's size as WIDTHxHEIGHT, each side from 120 to 4096 pixels.
constexpr int kSmallestSide = 120, kLargestSide = 4096;
// Reads both numbers strictly and returns nullopt for anything else, including empty text, which
// RunCommandLine relies on when --window-size is not given. "540x960" gives {540, 960}; "540x",
// "540X960" and "540x960px" give nullopt.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
  int width = 0, height = 0;
  const char* const last = text.data() + text.size();
  auto [x, widthError] = std::from_chars(text.data(), last, width);
  // `x` is where the first number stopped. It has to be compared with `last` before it is read,
  // since "540" alone leaves it at the end of the text.
  if (widthError != std::errc() || x == last || *x != 'x') return std::nullopt;
  auto [end, heightError] = std::from_chars(x + 1, last, height);
  if (heightError != std::errc() || end != last) return std::nullopt;
  // from_chars accepts a minus sign for an int, so "-540x960" gets this far and is turned away by
  // the lower bound.
  for (int side : {width, height})
    if (side < kSmallestSide || side > kLargestSide) return std::nullopt;
  return std::pair{width, height};
}
CLI::Validator WindowSize() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (ParseWindowSize(text)) return "";
        return "WIDTHxHEIGHT with each side from " + std::to_string(kSmallestSide) + " to " +
               std::to_string(kLargestSide) + " pixels is needed, not \"" + text + "\"";
      },
      "WIDTHxHEIGHT");
}

// An option given with an empty value is a mistake of its own: it must not stand for "not given"
// (the shipped content) or for a value the parser makes of nothing (seed 0).
CLI::Validator NotEmpty() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text.empty() ? "given but empty" : ""; },
      "NOT EMPTY");
}

// The largest value an integer option takes, in words, so that the refusal of -1 does not print
// the range of a double.
template <typename Integer>
CLI::Validator WholeNumberUpTo(Integer most) {
  // `most` is captured by value because the validator is stored in the option and runs during the
  // parse, long after this function has returned.
  return CLI::Validator(
      [most](std::string& text) -> std::string {
        Integer value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A number too large for Integer sets `error`, so it is refused rather than wrapped. "-1"
        // parses without error when Integer is signed and needs the `value < 0` test; "12x" fails
        // because `end` stops before the x.
        if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
          return "a whole number from 0 to " + std::to_string(most) + " is needed, not \"" + text +
                 "\"";
        return "";
      },
      "0 to " + std::to_string(most));
}

}  // namespace

namespace tw::app {

// Works in three steps: declare the options, parse once, then copy what was given into the option
// structs and hand over to one mode. Returns that mode's result, 2 for a refused command line, or
// 0 after --help.
int RunCommandLine(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past the limit on file size (ulimit -f) a write fails with EFBIG, which the store reports,
  // rather than the signal killing the game without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  CLI::App cli{"Tarnwick: roll the ball down the endless road."};
  // At most one subcommand may be named; with none, control falls through to the last return and
  // the game is played.
  cli.require_subcommand(0, 1);
  tw::app::Options options;
  // The parser keeps references to these variables and writes through them, so they must outlive
  // cli.parse. An option that is not given leaves its variable at the value set here.
  std::string dataDir, platform = "other", contentFile, gamesServer;
  unsigned seed = 0;

  std::string recordDir;
  // Registered on the main command as well as on script and autoplay, with the same variables
  // behind them, so "--data-dir D autoplay" and "autoplay --data-dir D" both work.
  auto addCommon = [&](CLI::App* cmd) {
    cmd->add_option("--data-dir", dataDir, "folder of the store, the log and the services' files");
    cmd->add_option("--content", contentFile, "tile layouts file (default: the shipped content)")
        ->check(CLI::ExistingFile);
    cmd->add_option("--games-server", gamesServer,
                    "the games server's address, http://HOST:PORT (default: the setting "
                    "TARNWICK_GAMES_SERVER, else the local stand-in)");
    cmd->add_option("--record", recordDir, "write each run's recording into this folder");
  };
  addCommon(&cli);

  CLI::App* script =
      cli.add_subcommand("script", "run a scenario script headless and print what happens");
  std::string scriptFile;
  script->add_option("FILE", scriptFile, "the script, or - for standard input")
      ->required()
      ->check(NotEmpty());
  addCommon(script);
  script->add_option("--seed", seed, "seed of the game's random generator")->check(NotEmpty());
  script->add_option("--platform", platform, "android, ios or other")
      ->check(CLI::IsMember({"android", "ios", "other"}));
  script->add_option("--dt", options.dt, "frame length in seconds")
      ->check(FiniteNumber())
      ->check(CLI::Range(0.0001f, 1.0f));
  script->add_flag("--window", options.window, "play the script in the window, in real time");
  std::string windowSize;
  script
      ->add_option("--window-size", windowSize,
                   "the window's size with --window, WIDTHxHEIGHT (default 540x960)")
      ->check(WindowSize());

  CLI::App* autoplay = cli.add_subcommand(
      "autoplay",
      "let the bot play runs and print how they went (without --data-dir it plays "
      "on a fresh temporary store)");
  tw::app::AutoplayOptions autoplayOptions;
  addCommon(autoplay);
  autoplay->add_option("--runs", autoplayOptions.runs, "runs to play")
      ->check(CLI::Range(1, 1000000000));
  autoplay->add_option("--seed", seed, "seed of the game's random generator")->check(NotEmpty());
  autoplay
      ->add_option("--max-frames", autoplayOptions.maxFramesPerRun,
                   "stop a run after this many frames (0: never)")
      ->check(WholeNumberUpTo(std::numeric_limits<long long>::max()));
  autoplay->add_flag("--window", options.window, "watch the bot play in the window");
  std::string player = "expert";
  autoplay->add_option("--player", player, "expert (plans far ahead) or new (a first-time player)")
      ->check(CLI::IsMember({"expert", "new"}));
  // A reference into autoplayOptions, so the four options below write straight into the struct
  // passed to RunAutoplay, and its own defaults stand where an option is absent. The expert bot is
  // built without these settings, so they matter only with --player new.
  tw::content::NewPlayerSettings& newPlayer = autoplayOptions.newPlayerSettings;
  autoplay
      ->add_option("--reaction", newPlayer.reactionSeconds,
                   "the new player's reaction time, seconds")
      ->check(FiniteNumber())
      ->check(CLI::Range(0.0f, 2.0f));
  autoplay
      ->add_option("--attention", newPlayer.attentionDistance,
                   "how far ahead the new player looks, world units")
      ->check(FiniteNumber())
      ->check(CLI::Range(1.0f, 200.0f));
  autoplay
      ->add_option("--wobble", newPlayer.wobble,
                   "how far the new player's hand wobbles either side, world units")
      ->check(FiniteNumber())
      ->check(CLI::Range(0.0f, 2.0f));
  autoplay
      ->add_option("--drag-speed", newPlayer.dragSpeed,
                   "the fastest the new player's finger moves the ball, units per second")
      ->check(FiniteNumber())
      ->check(CLI::Range(0.5f, 100.0f));

  CLI::App* prove =
      cli.add_subcommand("prove", "replay recordings of runs and check the scores they claim");
  std::vector<std::string> proveFiles;
  tw::app::ProveOptions proveOptions;
  prove->add_option("FILE", proveFiles, "recordings (run-N.twr)")->required();
  prove->add_option("--content", proveOptions.contentFiles, "more tile layout files to know")
      ->check(CLI::ExistingFile);
  // Kept apart from proveOptions.maxFrames and copied there only when the option is given, so that
  // the struct's own default survives otherwise.
  uint32_t proveMaxFrames = 0;
  prove->add_option("--max-frames", proveMaxFrames, "refuse runs of more frames than this")
      ->check(CLI::PositiveNumber);

  CLI::App* check = cli.add_subcommand("check-content",
                                       "prove every tile layout passable and fair to a new player");
  std::string checkFile;
  check->add_option("FILE", checkFile, "tile layouts file (default: the shipped content)")
      ->check(NotEmpty());

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The library reports --help by throwing too, with exit code 0; cli.exit then prints the help
    // text and returns that code.
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    // The refusal quotes the value given, which may hold any bytes.
    std::cerr << PrintableText(e.what()) << "\nRun with --help for more information.\n";
    return 2;
  }
  // Given but empty is an error of its own, not "not given": it must not fall back to the
  // player's real data folder.
  auto given = [&](const char* name) {
    // count() throws for an option the command never declared, and this runs outside the try
    // block. Pass only names that addCommon registers on all three commands; --seed, which the
    // main command lacks, is therefore tested separately below.
    return cli.count(name) > 0 || script->count(name) > 0 || autoplay->count(name) > 0;
  };
  // Left unset, dataDir makes RunAutoplay create its temporary store, so whether it is set matters
  // as much as its value.
  if (given("--data-dir")) options.dataDir = dataDir;
  if (!contentFile.empty()) options.contentFile = contentFile;
  if (given("--games-server")) options.gamesServer = gamesServer;
  if (!recordDir.empty()) options.recordDir = recordDir;
  // Script and autoplay share `seed`, which is unambiguous since one subcommand at most can run.
  // Testing the count keeps an explicit "--seed 0" distinct from no seed, which autoplay prints as
  // "none".
  if (script->count("--seed") || autoplay->count("--seed")) options.seed = seed;
  options.platform = ParsePlatformName(platform);
  // A value that was given has already passed the same parse in WindowSize, so nullopt here means
  // the option was absent and the default size stays.
  if (auto size = ParseWindowSize(windowSize)) options.windowSize = *size;

  if (*script) return tw::app::RunScript(scriptFile, options);
  // IsMember has limited `player` to "expert" or "new", so anything but "new" is the expert.
  autoplayOptions.newPlayer = player == "new";
  if (*autoplay) return tw::app::RunAutoplay(options, autoplayOptions);
  if (*prove) {
    if (prove->count("--max-frames")) proveOptions.maxFrames = proveMaxFrames;
    return tw::app::RunProve(proveFiles, proveOptions);
  }
  // With no FILE, nullopt is passed instead of an empty path, which selects the shipped content.
  if (*check)
    return tw::app::RunCheckContent(check->count("FILE") ? std::optional(checkFile) : std::nullopt);
  return tw::app::RunPlay(options);
}

}  // namespace tw::app
