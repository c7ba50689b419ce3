// Every text of both scenes against what it is drawn on: at least 4.5:1, or 3:1 for large text
// (24 px and up on the 540 x 960 window, 48 on the reference canvas). A text on a button is seen
// on each of the button's faces; on a panel, on the panel's colour (a see-through one over black
// and over white, the worst worlds behind it); over the world, it must be outlined and is seen
// against the outline. Button labels are checked on their own faces.
#include "platform/engine/contrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_names.h"
#include "content/tile_loader.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/sdk/games_screen.h"
#include "platform/sdk/local_ads.h"
#include "platform/sdk/local_review.h"
#include "platform/services.h"
#include "scenes/panel_looks.h"
#include "scenes/scenes.h"
#include "scenes/ui_palette.h"
#include "tests/scenes/each_scene.h"

namespace tw::scenes {
namespace {

constexpr float kLargeText = 48;
constexpr Color kOutline{20 / 255.0f, 20 / 255.0f, 28 / 255.0f, 1};  // the painter's outline
constexpr Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

Color Over(const Color& top, const Color& below) {
  return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
          top.b * top.a + below.b * (1 - top.a), 1};
}
float Needed(float fontSize) { return fontSize >= kLargeText ? 3.0f : 4.5f; }

bool Contains(const Rect& outer, const Rect& inner) {
  float cx = inner.x + inner.w / 2, cy = inner.y + inner.h / 2;
  return cx >= outer.x && cx <= outer.x + outer.w && cy >= outer.y && cy <= outer.y + outer.h;
}

struct Seen {
  std::string where;  // the text's object and what it was seen on
  Color ink, backdrop;
  float fontSize;
};

// The colours a text is seen on: the nearest button or panel around it, in its own object or
// above; none when it lies over the world.
std::vector<Color> BackdropsOf(const Text& text) {
  for (const GameObject* o = text.gameObject; o; o = o->parent()) {
    const auto& components = o->components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
      const auto* widget = dynamic_cast<const Widget*>(it->get());
      if (!widget || widget == &text || !Contains(widget->rect, text.rect)) continue;
      if (const auto* button = dynamic_cast<const Button*>(widget))
        return {button->normalColor, button->pressedColor, button->disabledColor};
      if (const auto* image = dynamic_cast<const Image*>(widget); image && image->color.a > 0.5f) {
        if (image->color.a >= 1) return {image->color};
        return {Over(image->color, kBlack), Over(image->color, kWhite)};
      }
    }
  }
  return {};
}

std::vector<Seen> WhatTheTextsAreSeenOn(const Engine& engine, const std::string& scene) {
  std::vector<Seen> seen;
  for (const auto& object : engine.objects()) {
    if (object->isTemplate) continue;
    std::string where = scene + " " + object->name;
    for (const auto& component : object->components()) {
      if (const auto* text = dynamic_cast<const Text*>(component.get())) {
        if (text->text.empty() && text->fontSize <= 0) continue;
        std::vector<Color> backdrops = BackdropsOf(*text);
        if (backdrops.empty()) {
          EXPECT_TRUE(text->outline) << where << " lies over the world without an outline";
          backdrops = {kOutline};
        }
        for (const Color& backdrop : backdrops)
          seen.push_back({where, text->color, backdrop, text->fontSize});
      }
      if (const auto* b = dynamic_cast<const Button*>(component.get()); b && !b->label.empty()) {
        seen.push_back({where + " (normal)", b->textColor, b->normalColor, b->fontSize});
        seen.push_back({where + " (pressed)", b->textColor, b->pressedColor, b->fontSize});
        seen.push_back(
            {where + " (selected)", b->selectedTextColor, b->selectedColor, b->fontSize});
        seen.push_back(
            {where + " (disabled)", b->disabledTextColor, b->disabledColor, b->fontSize});
      }
    }
  }
  return seen;
}

class ContrastTest : public testing::EachSceneTest {};

TEST_P(ContrastTest, EveryTextReadsOnWhatItIsDrawnOn) {
  LoadTheScene();
  std::vector<Seen> seen = WhatTheTextsAreSeenOn(engine_, GetParam());
  ASSERT_GT(seen.size(), 50u);  // the walk found the scene's texts
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.ink.a >= 1) << s.where << ": see-through text";
    EXPECT_GE(ContrastRatio(s.ink, s.backdrop), Needed(s.fontSize))
        << s.where << " at " << s.fontSize << ": " << ContrastRatio(s.ink, s.backdrop) << ":1";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ContrastTest, testing::EveryScene(), testing::SceneName);

// The screens the platform's stand-ins draw over the game: the ad, the games service's lists and
// the rating dialog.
TEST(ContrastTest, ThePlatformsScreensReadToo) {
  MemoryPrefStore prefs;
  Services services{};
  Engine engine{prefs, services};
  engine.RegisterScene("Empty", [](Engine&) {});
  engine.LoadSceneNow("Empty");
  sdk::OpenGamesScreen(engine, "LEADERBOARDS", {"TARNWICK HIGH SCORE", "1. You 42"});
  sdk::LocalReviewApi review(engine);
  std::unique_ptr<ReviewClient> client = review.NewClient();
  client->LaunchReviewFlow(ReviewInfo{});
  sdk::LocalAdNetwork ads(engine, sdk::LocalAdSettings{0, 5});
  std::shared_ptr<RewardedAd> ad;
  ads.LoadRewardedAd("unit", AdRequest{},
                     [&](std::shared_ptr<RewardedAd> loaded, auto) { ad = std::move(loaded); });
  for (int i = 0; i < 3 && !ad; ++i) engine.Frame(0.01f);
  ASSERT_NE(ad, nullptr);
  ad->Show([](const AdReward&) {});
  engine.Frame(0.01f);
  std::vector<Seen> seen = WhatTheTextsAreSeenOn(engine, "stand-in");
  ASSERT_GT(seen.size(), 20u);
  for (const Seen& s : seen)
    EXPECT_GE(ContrastRatio(s.ink, s.backdrop), Needed(s.fontSize))
        << s.where << " at " << s.fontSize << ": " << ContrastRatio(s.ink, s.backdrop) << ":1";
}

// The colours a shop tile's look gives its texts, on the tile's faces.
TEST(ContrastTest, ShopTileTextsReadInEveryLookOfTheTile) {
  struct Case {
    const char* look;
    Color ink, face;
  };
  for (const Case& c : {Case{"price", kDiamondColor, kTileButton.normal},
                        Case{"price pressed", kDiamondColor, kTileButton.pressed},
                        Case{"short price", kShortColor, kTileButton.normal},
                        Case{"owned", kTextColor, kTileButton.normal},
                        Case{"selected", kDarkInk, kTileButton.selected},
                        Case{"short button", kShortButton.text, kShortButton.normal},
                        Case{"short button pressed", kShortButton.text, kShortButton.pressed}})
    EXPECT_GE(ContrastRatio(c.ink, c.face), 4.5f) << c.look;
}

}  // namespace
}  // namespace tw::scenes
