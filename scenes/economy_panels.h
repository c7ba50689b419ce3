#pragma once
// The economy's part of both scenes: the shop window with its three pages, the upgrade panel
// with the doubled-chance button (Game), the free reward (Main Menu), and their materials.
#include <array>

#include "scenes/game_objects.h"

namespace tw::scenes {

// Scene values of the upgrade panel and the doubled power-up chance, in whole seconds.
inline constexpr int kMaxMagnetSeconds = 15;
inline constexpr int kMaxMultiplierSeconds = 12;
inline constexpr int kMaxBoostSeconds = 10;
inline constexpr int kDoubleChanceSeconds = 600;

// The shop's materials, in the order of the shop's tables (ball "mat" 1 to 9, and so on).
struct ShopLooks {
  std::array<MaterialPtr, 9> balls, trails;
  std::array<MaterialPtr, 4> roads, skies;
};
ShopLooks MakeShopLooks();

void BuildGameEconomy(Engine& e, GameObjects& g);

void BuildMainMenuEconomy(Engine& e, const MenuObjects& menu);

}  // namespace tw::scenes
