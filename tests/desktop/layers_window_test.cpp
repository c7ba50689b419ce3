// The real scenes in the window: panels stack in the screen's layers (HUD, panels and windows,
// messages and pop-ups), and a click presses only the topmost button under the finger.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_loader.h"
#include "platform/desktop/canvas.h"
#include "platform/desktop/window.h"
#include "platform/engine/engine.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "scenes/scenes.h"
#include "tests/desktop/window_fixture.h"

namespace tw::desktop {
namespace {

class LayersWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    engine_->SetDrawHook([this] { window_->Draw(*engine_); });
    scenes::RegisterScenes(*engine_, tiles_);
    window_->PollEvents(*engine_);  // drop whatever the display sent before the test
  }

  void Load(const std::string& scene) {
    engine_->LoadSceneNow(scene);
    Frames(3);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->Frame(0.01f);
  }
  GameObject& Object(const std::string& name) {
    GameObject* o = engine_->FindAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool Shown(const std::string& name) { return Object(name).activeInHierarchy(); }

  // Every button of the scene notes its name when its binding runs, then does what it did.
  void RecordPresses() {
    for (const auto& object : engine_->objects())
      if (auto* button = object->GetComponent<Button>()) {
        std::string name = object->name;
        button->onClick = [this, name, original = button->onClick] {
          pressed_.push_back(name);
          if (original) original();
        };
      }
  }
  ScreenRect OnScreen(const Rect& r) const {
    return CanvasMapping::ForWindow(float(window_->pixelWidth()), float(window_->pixelHeight()))
        .ToScreen(r);
  }
  // A tap in the middle of the named widget, and the frame that follows it.
  void Tap(const std::string& name) {
    const Widget* widget = Object(name).GetComponent<Widget>();
    ASSERT_NE(widget, nullptr) << name;
    ScreenRect r = OnScreen(widget->rect);
    PushMouse(SDL_MOUSEBUTTONDOWN, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    PushMouse(SDL_MOUSEBUTTONUP, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    window_->PollEvents(*engine_);
    Frames(1);
  }
  // White pixels (text) inside a widget's rect in the last drawn frame.
  int WhitePixelsIn(const std::string& name) {
    ScreenRect r = OnScreen(Object(name).GetComponent<Widget>()->rect);
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = window_->CaptureRGB(&width, &height);
    int white = 0;
    for (int y = std::max(0, int(r.y0)); y < std::min(height, int(r.y1)); ++y)
      for (int x = std::max(0, int(r.x0)); x < std::min(width, int(r.x1)); ++x) {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++white;
      }
    return white;
  }

  content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
  std::vector<std::string> pressed_;
};

using Presses = std::vector<std::string>;

// With no diamonds, a purchase in either economy window opens the not-enough-diamonds panel
// over the window; its OK is pressable and closes it, and the window stays open beneath.
struct ShortPurchase {
  const char* window;    // the window's object
  const char* openWith;  // a button of the results panel that opens it
  const char* item;      // a button in it that costs diamonds
};

class NotEnoughDiamondsTest : public LayersWindowTest,
                              public ::testing::WithParamInterface<ShortPurchase> {};

TEST_P(NotEnoughDiamondsTest, OkIsPressableOverTheWindowThatOpenedIt) {
  const ShortPurchase& c = GetParam();
  Load(names::kGameScene);
  Object("ResultsPanel").SetActive(true);  // where the player opens the windows between runs
  Frames(1);
  RecordPresses();
  Tap(c.openWith);
  ASSERT_TRUE(Shown(c.window));
  Tap(c.item);
  ASSERT_TRUE(Shown("NoMoneyPanel"));
  Tap("NoMoneyClose");
  EXPECT_EQ(pressed_, (Presses{c.openWith, c.item, "NoMoneyClose"}));
  EXPECT_FALSE(Shown("NoMoneyPanel"));
  EXPECT_TRUE(Shown(c.window));
}

INSTANTIATE_TEST_SUITE_P(Windows, NotEnoughDiamondsTest,
                         ::testing::Values(ShortPurchase{"ShopWindow", "ResultsShop", "BallRED"},
                                           ShortPurchase{"PowerUpPanel", "ResultsPowerUps",
                                                         "MAGNETBuy"}),
                         [](const auto& info) { return std::string(info.param.window); });

TEST_F(LayersWindowTest, SettingsCloseOnTheMenuClosesTheSettingsAndOpensNothingElse) {
  Load(names::kMainMenuScene);
  RecordPresses();
  Tap("SettingsButton");
  ASSERT_TRUE(Shown("SettingsPanel"));
  Tap("SettingsClose");
  EXPECT_EQ(pressed_, (Presses{"SettingsButton", "SettingsClose"}));
  EXPECT_FALSE(Shown("SettingsPanel"));
  EXPECT_FALSE(Shown("StatisticsPanel"));
  EXPECT_FALSE(Shown("AchievementsPanel"));
}

TEST_F(LayersWindowTest, AchievementPopUpLeavesTheResultsTitleInSight) {
  // A best the run does not beat: the title, not the NEW BEST banner, heads the results.
  engine_->prefs().SetInt(keys::kFirstPlay, 1);
  engine_->prefs().SetInt(keys::kHighScore, 1000);
  Load(names::kGameScene);
  Object("ResultsPanel").SetActive(true);
  Frames(1);
  int titleAlone = WhitePixelsIn("GameOverTitle");
  ASSERT_GT(titleAlone, 100) << "the title is not drawn";
  Object("AchievementPopUp").SetActive(true);
  Frames(1);
  ASSERT_GT(WhitePixelsIn("PopUpOk"), 0) << "the pop-up is not drawn";
  EXPECT_GE(WhitePixelsIn("GameOverTitle"), titleAlone * 9 / 10);
}

}  // namespace
}  // namespace tw::desktop
