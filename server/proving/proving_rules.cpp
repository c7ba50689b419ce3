#include "server/proving/proving_rules.h"

#include <stdexcept>

#include "content/tile_loader.h"

namespace tw::server {

ProvingRules LoadProvingRules(const std::vector<std::string>& contentFiles) {
  ProvingRules rules;
  // A recording is at most what a report may carry; its body inflates to a few hundred bytes
  // a second of play.
  rules.limits.size.maxFileBytes = 96 * 1024;
  rules.limits.size.maxBodyBytes = 4 << 20;
  rules.contents.Add(content::LoadTileSet(content::DefaultTilesFile()));
  for (const std::string& file : contentFiles) {
    try {
      rules.contents.Add(content::LoadTileSet(file));
    } catch (const std::exception& e) {
      throw std::runtime_error("--content " + file + ": " + e.what());
    }
  }
  return rules;
}

}  // namespace tw::server
