// `tarnwick prove FILE...`: replays recordings headless and says, for each, whether its run
// reaches the score it claims, or why it is refused.
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/game_app.h"
#include "content/tile_loader.h"
#include "replay/prover.h"

namespace tw::app {

namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::string& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > limit) break;  // more than a recording may hold: refused as such
  }
  return bytes;
}

}  // namespace

int RunProve(const std::vector<std::string>& files, const ProveOptions& options) {
  replay::ContentLibrary contents;
  try {
    contents.Add(content::LoadTileSet(content::DefaultTilesFile()));
    for (const std::string& file : options.contentFiles) contents.Add(content::LoadTileSet(file));
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 2;
  }
  replay::ProofLimits limits;
  if (options.maxFrames) limits.maxFrames = *options.maxFrames;
  int status = 0;
  for (const std::string& file : files) {
    auto bytes = ReadFile(file, limits.size.maxFileBytes);
    if (!bytes) {
      std::cerr << "error: cannot read the recording \"" << file << "\"\n";
      status = 2;
      continue;
    }
    const replay::Proof proof = replay::Prove(*bytes, contents, limits);
    if (proof.proven) {
      std::cout << file << ": proven, score " << proof.claimedScore << ", " << proof.frames
                << " frames\n";
      continue;
    }
    std::cout << file << ": refused (" << replay::RefusalName(*proof.refusal)
              << "): " << proof.reason << '\n';
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace tw::app
