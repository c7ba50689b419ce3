#pragma once
// What the shop sells: the nine balls ("mat" 1 to 9), four roads ("rmat") and four skies
// ("bgmat"). Row n - 1 of each table is the item stored as n. The materials are scene content,
// held by the run controller in the fields named here.
#include <array>

#include "run/mechanics.h"
#include "run/purchase.h"

namespace tw {

struct BallLook {
  ShopItem item;
  MaterialPtr mechanics::*surface;
  MaterialPtr mechanics::*trail;
  void (mechanics::*select)();
};

struct WorldLook {
  ShopItem item;
  MaterialPtr mechanics::*material;
  void (mechanics::*select)();
  bool whiteTexts = false;  // a dark sky: the texts seen against it turn white
};

const std::array<BallLook, 9>& Balls();
const std::array<WorldLook, 4>& Roads();
const std::array<WorldLook, 4>& Backgrounds();

}  // namespace tw
