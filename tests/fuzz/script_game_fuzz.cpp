// Whole scenario scripts run through the real game: scenes, physics, store, service stand-ins.
// The inputs are script texts; the mutator edits them a command at a time, writing only valid
// commands (loads, frames, seconds, every operation of every component, contacts, steering,
// the ball, pausing, the services' replies, the store), so that runs go deep into the game
// instead of stopping at the parser. Built with AddressSanitizer and UndefinedBehaviorSanitizer:
// a finding is a memory fault or undefined behaviour somewhere in the game, or an exit status
// other than 0 (ran) and 2 (a line was refused).
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/script_commands.h"
#include "app/script_parser.h"
#include "common/pref_keys.h"
#include "platform/engine/reflect.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

namespace fs = std::filesystem;
using Random = std::mt19937;

// A run's size: enough for a crash, its pause, a continue and the results, small enough for
// many runs a second.
constexpr double kMaxSecondsPerRun = 40;
constexpr int kMaxLoadsPerRun = 12;
constexpr double kFrame = 0.01;

fs::path workDir;

[[noreturn]] void Fail(const std::string& what, const std::string& script) {
  std::fprintf(stderr, "%s\n--- script ---\n%s\n--------------\n", what.c_str(), script.c_str());
  std::abort();
}

// ---- what a generated command can name ----

struct Operation {
  std::string path;  // TYPE.OP
  size_t arity;
};

struct Grammar {
  std::vector<Operation> operations;
  std::vector<std::string> fields;                 // TYPE.FIELD
  std::vector<std::pair<std::string, bool>> keys;  // store key, is int
};

const Grammar& TheGrammar() {
  static const Grammar grammar = [] {
    Grammar g;
    for (const auto& [name, type] : tw::TypeRegistry::Get().types()) {
      for (const auto& [op, info] : type.ops) g.operations.push_back({name + "." + op, info.arity});
      for (const auto& [field, info] : type.fields) g.fields.push_back(name + "." + field);
    }
    for (const auto& [key, type] : tw::keys::Catalogue())
      g.keys.emplace_back(key, type == tw::keys::KeyType::Int);
    return g;
  }();
  return grammar;
}

template <class T>
const T& Pick(Random& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
}

int Between(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

std::string Decimal(Random& random, double low, double high) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                std::uniform_real_distribution<double>(low, high)(random));
  return text;
}

// Store values from the everyday to the edges of a 32-bit int.
std::string StoreValue(Random& random, bool isInt) {
  static const std::vector<std::string> edges = {
      "0", "1", "2", "-1", "200", "5000", "2147483647", "-2147483648", "2147483000"};
  if (Between(random, 0, 3) == 0) return Pick(random, edges);
  return isInt ? std::to_string(Between(random, -10, 20000)) : Decimal(random, -1, 400);
}

std::string Argument(Random& random) {
  static const std::vector<std::string> values = {"0", "1", "2", "3", "-1", "true", "false"};
  return Pick(random, values);
}

std::string GenerateCommand(Random& random) {
  const Grammar& g = TheGrammar();
  static const std::vector<std::string> tags = {
      "Enemy",  "Diamonds", "CollectMagnet", "CollectBoost", "CollectMultiplier",
      "Magnet", "finish",   "music",         "nothing"};
  static const std::vector<std::string> services = {"ad loaded",         "ad failed",
                                                    "ad reward",         "ad closed",
                                                    "signin ok",         "signin fail",
                                                    "push token abc",    "push message tester",
                                                    "share shared mail", "share cancelled mail",
                                                    "review ok",         "review fail"};
  switch (Between(random, 0, 15)) {
    case 0:
      return Between(random, 0, 3) == 0 ? "load \"Main Menu\"" : "load \"Game\"";
    case 1:
    case 2:
      return "frames " + std::to_string(Between(random, 0, 160));
    case 3:
      return "seconds " + Decimal(random, 0, 3);
    case 4:
    case 5:
    case 6: {
      const Operation& op = Pick(random, g.operations);
      std::string line = "call " + op.path;
      for (size_t i = 0; i < op.arity; ++i) line += " " + Argument(random);
      return line;
    }
    case 7:
      return "contact " + std::string(Between(random, 0, 1) ? "collision " : "trigger ") +
             Pick(random, tags);
    case 8:
      return "steer " + Decimal(random, -3.5, 3.5);
    case 9:
      // Ahead, far ahead (the track lays and removes tiles), or back.
      return Between(random, 0, 4) == 0 ? "ball" : "ball " + Decimal(random, -20, 3000);
    case 10:
      return Pick(random, services);
    case 11:
      return "get " + Pick(random, g.fields);
    case 12: {
      const auto& [key, isInt] = Pick(random, g.keys);
      return "pref set " + key + (isInt ? " int " : " float ") + StoreValue(random, isInt);
    }
    case 13:
      return "pref get " + Pick(random, g.keys).first;
    case 14:
      // Pausing and resuming: the options panel opens and closes over the run.
      return "call mechanics.Settings";
    default:
      return "frames 1";
  }
}

// ---- editing a script a line at a time ----

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Replaces one number in the line with a nearby or an extreme one.
void TweakNumber(Random& random, std::string& line) {
  std::vector<std::pair<size_t, size_t>> numbers;  // start, length
  for (size_t i = 0; i < line.size();) {
    if (std::isdigit(static_cast<unsigned char>(line[i])) ||
        (line[i] == '-' && i + 1 < line.size() &&
         std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
      size_t j = i + 1;
      while (j < line.size() &&
             (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'))
        ++j;
      numbers.emplace_back(i, j - i);
      i = j;
    } else {
      ++i;
    }
  }
  if (numbers.empty()) return;
  auto [start, length] = Pick(random, numbers);
  double value = std::atof(line.substr(start, length).c_str());
  static const std::vector<double> factors = {0, 0.5, 2, -1, 10, 0.1};
  char text[32];
  std::snprintf(text, sizeof text, "%g", value * Pick(random, factors) + Between(random, -2, 2));
  line.replace(start, length, text);
}

std::string Mutate(Random& random, std::vector<std::string> lines) {
  const size_t n = lines.size();
  auto at = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count)(random); };
  switch (Between(random, 0, 6)) {
    case 0:
    case 1:
    case 2:
      lines.insert(lines.begin() + static_cast<long>(at(n)), GenerateCommand(random));
      break;
    case 3:
      if (n > 0) lines[at(n - 1)] = GenerateCommand(random);
      break;
    case 4:
      if (n > 1) lines.erase(lines.begin() + static_cast<long>(at(n - 1)));
      break;
    case 5:
      if (n > 0) lines.insert(lines.begin() + static_cast<long>(at(n)), lines[at(n - 1)]);
      break;
    default:
      if (n > 0) TweakNumber(random, lines[at(n - 1)]);
      break;
  }
  return Join(lines);
}

// ---- running ----

// Game time and scene loads the script asks for; runs past the budget are skipped.
bool WithinBudget(const std::vector<tw::script::Command>& commands) {
  double seconds = 0;
  int loads = 0;
  for (const auto& c : commands) {
    if (c.name == "frames") seconds += std::atof(c.args[0].c_str()) * kFrame;
    if (c.name == "seconds") seconds += std::atof(c.args[0].c_str());
    if (c.name == "load") ++loads;
    if (c.name == "screenshot") return false;  // needs the window
  }
  return seconds <= kMaxSecondsPerRun && loads <= kMaxLoadsPerRun;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "tw-script-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  workDir = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
  });
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  Random random(seed);
  // Now and then the bytes themselves, so that the parser's edges stay covered.
  if (Between(random, 0, 15) == 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::vector<std::string> lines = Lines(std::string(reinterpret_cast<char*>(data), size));
  if (lines.empty()) lines.push_back("load \"Game\"");
  std::string text = Mutate(random, lines);
  while (text.size() > maxSize && !lines.empty()) {
    lines.pop_back();
    text = Join(lines);
  }
  if (text.size() > maxSize) return size;
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<tw::script::ParseError> error;
  const auto commands = tw::script::ParseScript(text, &error);
  if (error || commands.empty() || !WithinBudget(commands)) return -1;  // not worth keeping

  const fs::path script = workDir / "input.tw";
  const fs::path dataDir = workDir / "data";
  std::error_code ignored;
  fs::remove_all(dataDir, ignored);
  std::ofstream(script, std::ios::binary) << text;
  tw::app::Options options;
  options.dataDir = dataDir.string();
  options.seed = 1;
  const int status = tw::app::RunScript(script.string(), options);
  if (status != 0 && status != 2) Fail("exit status " + std::to_string(status), text);
  return 0;
}
