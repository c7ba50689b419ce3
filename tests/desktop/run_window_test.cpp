// A run of the real "Game" scene in the window, played with the mouse as a finger would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/game_names.h"
#include "common/pref_keys.h"
#include "content/tile_layout.h"
#include "content/tile_loader.h"
#include "platform/desktop/scene_renderer.h"
#include "platform/desktop/window.h"
#include "platform/engine/memory_prefs.h"
#include "platform/services.h"
#include "scenes/scenes.h"
#include "tests/desktop/window_fixture.h"

namespace tw {
namespace {

using desktop::Window;

class RunWindowTest : public desktop::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    prefs_.SetInt(keys::kFirstPlay, 1);
    scenes::RegisterScenes(*engine_, tiles_);
    engine_->Seed(1);
    engine_->LoadSceneNow(names::kGameScene);
    window_->PollEvents(*engine_);  // drop whatever the display sent before the test
    ball_ = engine_->FindAny(names::kBallObject);
    ASSERT_NE(ball_, nullptr);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      window_->PollEvents(*engine_);
      engine_->Frame(0.01f);
      window_->Draw(*engine_);
    }
  }
  float W() const { return float(window_->pixelWidth()); }
  float H() const { return float(window_->pixelHeight()); }

  // A finger pressed at fromX, moved to toX over a few frames of the run, and lifted.
  void DragAcross(float fromX, float toX, float y) {
    PushMouse(SDL_MOUSEBUTTONDOWN, fromX, y);
    Frames(1);
    const int steps = 6;
    for (int i = 1; i <= steps; ++i) {
      PushMouse(SDL_MOUSEMOTION, fromX + (toX - fromX) * i / steps, y);
      Frames(1);
    }
    PushMouse(SDL_MOUSEBUTTONUP, toX, y);
    Frames(1);
  }

  const content::TileSet tiles_ = content::LoadTileSet(content::DefaultTilesFile());
  GameObject* ball_ = nullptr;
};

// The ball goes by how far the finger goes, wherever on the lower part it lands: a third of the
// width takes it from one side of the road to the other.
TEST_F(RunWindowTest, ADragOfAThirdOfTheWidthTakesTheBallAcrossTheRoad) {
  Frames(5);
  const float y = 0.8f * H();
  PushMouse(SDL_MOUSEBUTTONDOWN, 0.9f * W(), y);
  PushMouse(SDL_MOUSEBUTTONUP, 0.9f * W(), y);
  Frames(2);
  EXPECT_NEAR(ball_->position().x, 0, 1e-4f) << "a tap moved the ball";

  DragAcross(0.7f * W(), 0.7f * W() - W() / 3, y);
  EXPECT_NEAR(ball_->position().x, content::kSteerMin, 0.05f);
  DragAcross(0.2f * W(), 0.2f * W() + W() / 3, y);
  EXPECT_NEAR(ball_->position().x, content::kSteerMax, 0.05f);
  DragAcross(0.6f * W(), 0.6f * W() - W() / 6, y);
  EXPECT_NEAR(ball_->position().x, 0, 0.05f) << "half the drag, half way back";
}

// From a tall phone to a landscape window, the camera shows the whole steering range at the
// ball with room to spare, and the ball in the lower third of the picture.
TEST_F(RunWindowTest, TheBallIsInThePictureOnTallAndWideScreens) {
  Frames(1);
  desktop::CameraView view = desktop::FindCameraView(*engine_);
  const float height = 1000;
  for (float aspect : {9.0f / 21, 9.0f / 19.5f, 9.0f / 16, 3.0f / 4, 16.0f / 9}) {
    SCOPED_TRACE("aspect " + std::to_string(aspect));
    const float width = height * aspect;
    for (float side : {-1.0f, 1.0f}) {
      Vec3 edge = ball_->position();
      edge.x = side * (content::kSteerMax + content::kBallRadius);
      float x = 0, y = 0;
      ASSERT_TRUE(view.ToPixels(edge, width, height, &x, &y));
      EXPECT_GT(x, width * 0.05f);
      EXPECT_LT(x, width * 0.95f);
      EXPECT_GT(y, height * 2 / 3) << "the ball is above the lower third";
    }
  }
}

}  // namespace
}  // namespace tw
