// Any bytes as a tile layouts file: the loader never crashes or hangs, every rejection is a
// ContentError that names the file and what is wrong, whatever it accepts it writes back to a
// file that reads as the same layouts, and the passability proof of what it accepts ends (the
// fuzzer's -timeout) with a verdict that names a layout of the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/passability.h"
#include "content/tile_loader.h"

namespace {

constexpr char kFileName[] = "fuzzed.json";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  tw::content::TileSet tiles;
  try {
    tiles = tw::content::ParseTileSet(json, kFileName);
  } catch (const tw::content::ContentError& e) {
    const std::string message = e.what();
    // "fuzzed.json: [layout 3 "gates": ][gates[1].period: ]expected a number", or
    // "fuzzed.json: malformed JSON: ... at line 2, column 7": the file, the place, the problem.
    const std::string prefix = std::string(kFileName) + ": ";
    const size_t lastColon = message.rfind(": ");
    if (message.rfind(prefix, 0) != 0 || lastColon + 2 >= message.size())
      Fail("a rejection that does not say where and what", message);
    return 0;
  }
  // Anything else thrown escapes and is reported as a crash.
  if (tiles.layouts.empty()) Fail("accepted a file without layouts", json);
  const std::string saved = tw::content::SaveTileSet(tiles);
  tw::content::TileSet again;
  try {
    again = tw::content::ParseTileSet(saved, kFileName);
  } catch (const tw::content::ContentError& e) {
    Fail("what was saved does not load", e.what());
  }
  if (!(again == tiles)) Fail("saving and loading changed the layouts", saved);
  for (const tw::content::PassFailure& failure : tw::content::CheckPassable(tiles)) {
    if (failure.layoutIndex < 0 || failure.layoutIndex >= static_cast<int>(tiles.layouts.size()) ||
        failure.message.rfind("layout " + std::to_string(failure.layoutIndex) + " ", 0) != 0)
      Fail("a proof failure that names no layout of the file", failure.message);
  }
  return 0;
}
